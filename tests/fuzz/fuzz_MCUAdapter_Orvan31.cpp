// The Orvan31 box of McuType 31: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; the box never sends the
// main program an internal frame; the receive buffer stays bounded. The
// data-set switch, the register tool and the reboot run through the
// recording fakes; the camera shows, so steering frames are decoded too.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "MCUAdapter_Orvan31.h"
#include "TestHostApp.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class Box : public MCUAdapter_Orvan31
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of 253 data bytes waiting for its end.
const int kMaxPending = 255 + 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 31);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    QDir().mkpath(ZovPath(QStringLiteral("/zovprofile/vyrdata")));
    for (const char *name : { "vyrdata_1.ini", "vyrdata_2.ini" }) {
        QFile file(ZovPath(QStringLiteral("/zovprofile/vyrdata/") + QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("lcd\n");
    }
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
    g_adapter->zovAppStateChange(0x7, 0x4);
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &) {
        ZOV_FUZZ_CHECK(false, "the box sent the main program an internal frame");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_adapter->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_adapter->buffered() <= kMaxPending, "the receive buffer grew past one frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
