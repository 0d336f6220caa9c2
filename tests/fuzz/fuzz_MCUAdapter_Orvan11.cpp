// The Orvan11 box of McuType 11: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Every frame cut starts with 0D 24, is L + 4 bytes long and
// passes its check; every frame the main program gets is a whole key frame;
// the receive buffer stays below the largest frame. The decoder never reads
// past a short frame (the sanitizers watch); version texts land in the
// version file and run nothing.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "MCUAdapter_Orvan11.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDir>

namespace {

class Box : public MCUAdapter_Orvan11
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of L = 255 waiting for its last byte.
const int kMaxFrame = 255 + 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 11);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    // No port: the cutter and the decoder, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &ProtocolUtils::recvProtocolData, [](const QByteArray &frame) {
        const int size = frame.size();
        ZOV_FUZZ_CHECK(size >= 4 && size <= kMaxFrame, "a frame of an impossible length was cut");
        ZOV_FUZZ_CHECK(quint8(frame.at(0)) == 0x0D && quint8(frame.at(1)) == 0x24, "a frame without its start was cut");
        ZOV_FUZZ_CHECK(quint8(frame.at(2)) + 4 == size, "a frame of the wrong length was cut");
        ZOV_FUZZ_CHECK(quint8(frame.at(size - 1)) == MCUAdapter_Orvan11::makeMcuProtocolCheckSum(frame, 2, size - 3),
                       "a frame with a bad check was cut");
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
    ZOV_FUZZ_CHECK(g_adapter->buffered() < kMaxFrame, "the receive buffer kept a whole frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
