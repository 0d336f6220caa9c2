// One key box of fixed-length frames (the class FUZZ_KEYBOX_ADAPTER): any
// bytes from its line, cut with the adapter's own hooks and decoded, then the
// same bytes handed to the decoder as one frame. Every frame cut passes the
// box's framing (six bytes with a good check, or five after a start byte);
// every frame the main program gets is a whole key frame; the receive buffer
// stays bounded. The data-set request only ever names a file of the data-set
// folder (the folder is empty here: nothing is switched).
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "KeyBoxFrame.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include FUZZ_KEYBOX_HEADER

#include <QByteArray>
#include <QTimer>

namespace {

class Box : public FUZZ_KEYBOX_ADAPTER
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    ZovWindowManager::instance()->show();
    // No port: the cutter and the decoder, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &ProtocolUtils::recvProtocolData, [](const QByteArray &frame) {
        const int size = g_adapter->getPackageMinSize();
        ZOV_FUZZ_CHECK(frame.size() == size, "a frame of the wrong length was cut");
        if (size == KeyBoxFrame::Size)
            ZOV_FUZZ_CHECK(KeyBoxFrame::isAvailable(frame, 0, size - 1, size), "a frame with a bad check was cut");
        else
            ZOV_FUZZ_CHECK(KeyBoxFrame::findShortStart(frame, 0) == 0, "a frame without its start byte was cut");
    });
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19 && view.command() == 33 && view.data().size() == 2,
                       "an internal frame other than a key");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_adapter->onReadDeviceDatas(bytes);
    ZOV_FUZZ_CHECK(g_adapter->buffered() < g_adapter->getPackageMinSize(), "the receive buffer kept a whole frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    // The long-press and LED timers of box 9 run no longer than the input.
    for (QTimer *timer : g_adapter->findChildren<QTimer *>())
        timer->stop();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
