// The phone's H.264 packets through the decoder front end, over the SoC
// stand-in. Input: a flag byte (bit 0: wait for a key frame after a return
// to the foreground; bit 1: the link was in the background), then packets,
// each a 16-bit big-endian length and its bytes, into a fresh decoder.
#include "FuzzWorld.h"

#include "LinkEvent.h"
#include "LinkGlobals.h"
#include "VideoDecode.h"
#include "ZovRoot.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(ZovPath(path.left(path.lastIndexOf('/'))));
    QFile f(ZovPath(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        std::abort();
}

void onFrame(int, void *) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    writeFile(QStringLiteral("/tmp/dev/memalloc"), QByteArray());
    writeFile(QStringLiteral("/dev/mem"), QByteArray());
    writeFile(QStringLiteral("/dev/fb0"), "800x480");
    createLinkEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    g_exiting = (flags & 2) != 0;
    // A restart is never pending here: the key-frame wait must not block.
    eventSet(linkEvent(RestartGateEvent));

    std::unique_ptr<VideoDecode> decoder(new VideoDecode);
    decoder->setFrameCallback(&onFrame, nullptr);
    decoder->initVideo(0, 0, 800, 480, 800, 480);
    decoder->setWaitForKeyFrame(flags & 1);

    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
        at += 2;
        // Exactly the packet's size, so that a read past it is caught.
        std::vector<uint8_t> packet(data + at, data + at + length);
        const int frames = decoder->decodePacket(packet.empty() ? nullptr : packet.data(), int(length));
        ZOV_FUZZ_CHECK(frames >= 0 && frames <= 4, "frame count");
        ZOV_FUZZ_CHECK(decoder->headLength() >= 0, "head length");
        at += length;
    }
    decoder->uninit();
    g_exiting = false;
    return 0;
}
