// The decoder box of McuType 16: any bytes from its line, cut with the
// internal-frame hooks and decoded, then the same bytes handed to the
// decoder as one frame. Nothing may be read past a frame and the receive
// buffer stays bounded. The data sets are there, so a switch request runs
// the (recording) tools.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovRoot.h"
#include "carsetting/MCUAdapter_ZovDecoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class DecoderBox : public MCUAdapter_ZovDecoder
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

DecoderBox *g_decoder = nullptr;
TestHostApp *g_decoderApp = nullptr;

// A frame of 255 data bytes waiting for its end.
const int kMaxPending = 255 + 7;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_decoderApp = new TestHostApp(appArgc, appArgv);
    g_decoderApp->setTag(APP_TAG_MCU_TYPE, 16);
    QDir().mkpath(ZovPath(QStringLiteral("/zovprofile/vyrdata")));
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    for (const char *name : { "/zovprofile/vyrdata/vyrdata_3.ini", "/zovprofile/vyrdata/vyrdata_258.ini" }) {
        QFile file(ZovPath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("lcd 800x480\n");
    }
    // No port: the decoder only, fed by hand.
    g_decoder = new DecoderBox;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_decoder->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_decoder->buffered() <= kMaxPending, "the receive buffer grew past one frame");
    g_decoder->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_decoderApp->calls.clear();
    g_decoderApp->received.clear();
    return 0;
}
