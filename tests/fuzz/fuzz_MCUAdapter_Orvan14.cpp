// The key and touch box of McuType 14: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; the box never sends the
// main program an internal frame; the receive buffer keeps at most an
// unfinished frame.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "carsetting/MCUAdapter_Orvan14.h"

#include <QByteArray>

namespace {

class Box : public MCUAdapter_Orvan14
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// Three bytes of a frame waiting for the fourth.
const int kMaxPending = 3;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 14);
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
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
