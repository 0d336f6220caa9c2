// One key box (the class FUZZ_KEYBOX_ADAPTER): any bytes from its line, cut
// with the adapter's own hooks and decoded, then the same bytes handed to the
// decoder as one frame. Every frame cut passes the box's framing (its start,
// its size and its check, KeyBoxFrame::Shape); a box without frames
// (FUZZ_KEYBOX_WHOLE_CHUNKS) hands each chunk on whole; every frame the main
// program gets is a whole key frame; the receive buffer stays below the
// largest frame. The decoders never read past a short frame (the sanitizers
// watch). The data-set request only ever names a file of the data-set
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
QByteArray g_input;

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
#ifdef FUZZ_KEYBOX_WHOLE_CHUNKS
        ZOV_FUZZ_CHECK(frame == g_input, "a chunk was not handed on whole");
#else
        const KeyBoxFrame::Shape &shape = g_adapter->frameShape();
        const int size = frame.size();
        ZOV_FUZZ_CHECK(size >= shape.minSize && size <= shape.maxSize, "a frame of an impossible length was cut");
        ZOV_FUZZ_CHECK(shape.findStart(frame, 0) == 0, "a frame without its start was cut");
        ZOV_FUZZ_CHECK(shape.size(frame, 0) == size, "a frame of the wrong length was cut");
        ZOV_FUZZ_CHECK(shape.isAvailable(frame, 0, size - 1, size), "a frame with a bad check was cut");
#endif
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
    g_input = bytes;
    g_adapter->onReadDeviceDatas(bytes);
    ZOV_FUZZ_CHECK(g_adapter->buffered() < g_adapter->frameShape().maxSize, "the receive buffer kept a whole frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    // The long-press and LED timers of box 9 and the release timer of box
    // 30 run no longer than the input.
    for (QTimer *timer : g_adapter->findChildren<QTimer *>())
        timer->stop();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
