// The car-setting box of McuType 18: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; the box writes nothing
// back; every internal frame for the main program is a touch with a known
// state; the receive buffer stays bounded.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "carsetting/MCUAdapter_Orvan18.h"

#include <QByteArray>
#include <QDir>

namespace {

class Box : public MCUAdapter_Orvan18
{
public:
    int buffered() const { return m_recvBuffer.size(); }

    quint8 writeDatas_direct(const QByteArray &bytes) override
    {
        ZOV_FUZZ_CHECK(false, "the decoder wrote to the box");
        return quint8(bytes.size());
    }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of 255 data bytes waiting for its end.
const int kMaxPending = 255 + 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 18);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        // group 19, command 35, five bytes: state 1, 2 or 3, x, y
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid() && view.group() == 19 && view.command() == 35 && view.dataLength() == 5,
                       "the box sent the main program something other than a touch");
        ZOV_FUZZ_CHECK(view.dataAt(0) >= 1 && view.dataAt(0) <= 3, "a touch with an unknown state");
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
