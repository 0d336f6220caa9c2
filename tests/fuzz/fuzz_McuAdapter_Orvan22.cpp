// The CAN pass-through box of McuType 22: any bytes from its line, cut with
// the adapter's own hooks and decoded, then the same bytes handed to the
// decoder as one frame. Nothing may be read past a frame; what reaches the
// main program is only a touch frame of five data bytes; the receive buffer
// stays bounded.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "carsetting/McuAdapter_Orvan22.h"

#include <QByteArray>
#include <QDir>

namespace {

class Box : public McuAdapter_Orvan22
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

const int kMaxPending = 255 + 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 22);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        // group 19, command 35, five data bytes, action 1 to 3
        ZOV_FUZZ_CHECK(frame.size() >= 10 && quint8(frame.at(2)) == 19 && quint8(frame.at(3)) == 35
                               && quint8(frame.at(4)) == 5 && quint8(frame.at(5)) >= 1 && quint8(frame.at(5)) <= 3,
                       "the box sent the main program something other than a touch");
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
