// The LiHang climate box's 55 AA frames: the first input byte sets the chunk
// size, the rest goes through the adapter's framing hooks in chunks of that
// size as the serial reader hands them on; every frame cut must be whole and
// checked, and each goes to the decoder. The input is also given to the
// decoder as one frame. Nothing may be read past a frame (AddressSanitizer).
#include "FuzzWorld.h"

#include "LiHangFrame.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"
#include "lihang/Kanvio_LiHang_JMCE200N.h"

#include <QByteArray>
#include <QObject>

namespace {

Kanvio_LiHang_JMCE200N *g_adapter = nullptr;

void checkFrame(const QByteArray &frame)
{
    ZOV_FUZZ_CHECK(frame.size() >= LiHangFrame::MinSize, "a frame below the minimum size");
    ZOV_FUZZ_CHECK(quint8(frame.at(0)) == LiHangFrame::Start1 && quint8(frame.at(1)) == LiHangFrame::Start2,
                   "a frame without its start bytes");
    ZOV_FUZZ_CHECK(frame.size() == quint8(frame.at(2)) + LiHangFrame::MinSize,
                   "a frame of another size than its length byte");
    ZOV_FUZZ_CHECK(LiHangFrame::checkSum(frame, 2, frame.size() - 3) == quint8(frame.at(frame.size() - 1)),
                   "a frame with a bad check");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    ZovWindowManager::instance()->show();
    // Not opened: hooks and decoder alone, without a port or start-up.
    g_adapter = new Kanvio_LiHang_JMCE200N;
    QObject::connect(g_adapter, &ProtocolUtils::recvProtocolData, checkFrame);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1200)
        return 0;
    const int chunk = qMax(1, int(data[0]));
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    for (int at = 0; at < stream.size(); at += chunk)
        g_adapter->onReadDeviceDatas(stream.mid(at, chunk));
    // The exact size, so a read past the input is a read past the heap block.
    g_adapter->onRecvMcuProtocol(stream);
    g_adapter->syncTimer()->stop();
    ZovFuzz::drainEvents();
    return 0;
}
