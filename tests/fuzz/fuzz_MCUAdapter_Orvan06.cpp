// The camera box of McuType 6: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; every frame the main
// program gets is a whole key or touch frame; the receive buffer stays
// bounded.
#include "FuzzWorld.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "carsetting/MCUAdapter_Orvan06.h"

#include <QByteArray>

namespace {

class Box : public MCUAdapter_Orvan06
{
public:
    int buffered() const { return m_recvBuffer.size(); }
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
    g_app->setTag(APP_TAG_MCU_TYPE, 6);
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19 && (view.command() == 33 || view.command() == 35),
                       "an internal frame other than a key or a touch");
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
