// The A0-frame box of McuType 4: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; every frame the main
// program gets is a whole key, clock or play/pause frame; the receive buffer
// stays bounded.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "carsetting/MCUAdapter_Orvan04.h"

#include <QByteArray>

namespace {

class A0Box : public MCUAdapter_Orvan04
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

A0Box *g_a0Box = nullptr;
TestHostApp *g_a0App = nullptr;

// A frame of 255 + 3 bytes waiting for its end.
const int kA0MaxPending = 255 + 3;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_a0App = new TestHostApp(appArgc, appArgv);
    g_a0App->setTag(APP_TAG_MCU_TYPE, 4);
    // No port: the decoder only, fed by hand.
    g_a0Box = new A0Box;
    QObject::connect(g_a0Box, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19 && (view.command() == 33 || view.command() == 34 || view.command() == 48),
                       "an internal frame other than a key, the clock or play/pause");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_a0Box->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_a0Box->buffered() <= kA0MaxPending, "the receive buffer grew past one frame");
    g_a0Box->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_a0App->calls.clear();
    g_a0App->received.clear();
    return 0;
}
