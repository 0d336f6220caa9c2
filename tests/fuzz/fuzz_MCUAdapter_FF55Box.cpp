// One FF 55 key box (the class FUZZ_FF55_ADAPTER): any bytes from its line,
// cut by the adapter's reader (FF 55 and 2E frames mixed, or FF 55 frames
// alone) and decoded, then the same bytes handed to the decoder as one
// frame. Every FF 55 frame cut passes its framing (start, length, sum);
// every 2E frame handed on passes its check; the receive buffer stays below
// the longest frame; the main program gets whole touch and key frames only.
// The decoders never read past a short frame (the sanitizers watch).
#include "FuzzWorld.h"

#include "KeyBoxFrame.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include FUZZ_FF55_HEADER

#include <QByteArray>
#include <QWidget>

namespace {

class Box : public FUZZ_FF55_ADAPTER
{
public:
    int buffered() const { return m_recvBuffer.size(); }

protected:
    void onRecvData2(const QByteArray &frame) override
    {
        const int size = frame.size();
        ZOV_FUZZ_CHECK(size >= RaiseFrame::MinSize && RaiseFrame::findStart(frame, 0) == 0,
                       "a 2E frame without its start was handed on");
        ZOV_FUZZ_CHECK(RaiseFrame::packageSize(frame, 0) == size, "a 2E frame of the wrong length was handed on");
        ZOV_FUZZ_CHECK(RaiseFrame::isAvailable(frame, 0, size - 1, size), "a 2E frame with a bad check was handed on");
        FUZZ_FF55_ADAPTER::onRecvData2(frame);
    }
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
    // No port: the reader and the decoders, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &ProtocolUtils::recvProtocolData, [](const QByteArray &frame) {
        const KeyBoxFrame::Shape &shape = KeyBoxFrame::FrameFF55;
        const int size = frame.size();
        ZOV_FUZZ_CHECK(size >= 5 && size <= shape.maxSize, "a frame of an impossible length was cut");
        ZOV_FUZZ_CHECK(shape.findStart(frame, 0) == 0, "a frame without its start was cut");
        ZOV_FUZZ_CHECK(shape.size(frame, 0) == size, "a frame of the wrong length was cut");
        ZOV_FUZZ_CHECK(shape.isAvailable(frame, 0, size - 1, size), "a frame with a bad sum was cut");
    });
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19
                               && ((view.command() == 32 && view.data().size() == 5)
                                   || (view.command() == 33 && view.data().size() == 2)),
                       "an internal frame other than a touch or a key");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_adapter->onReadDeviceDatas(bytes);
    ZOV_FUZZ_CHECK(g_adapter->buffered() < KeyBoxFrame::FrameFF55.maxSize + 1, "the receive buffer kept a whole frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    // The update dialog a start request shows goes with the input.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("UpdateDialog"))
            widget->hide();
    }
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
