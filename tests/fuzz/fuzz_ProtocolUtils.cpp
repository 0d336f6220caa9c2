// The serial frame cutter, frame mode and line mode. Input: a mode byte, a
// split byte, then the bytes from the port. The same bytes are fed once
// whole and once in chunks whose sizes the split byte decides; every frame
// emitted must pass its check, both feeds must give the same frames and the
// receive buffer must stay bounded.
#include "FuzzWorld.h"

#include "ProtocolUtils.h"
#include "ZovProtocol.h"

#include <QByteArray>
#include <QList>

namespace {

class Cutter : public ProtocolUtils
{
public:
    explicit Cutter(int type) : ProtocolUtils(nullptr, type)
    {
        connect(this, &ProtocolUtils::recvProtocolData, this,
                [this](const QByteArray &frame) { frames.append(frame); }, Qt::DirectConnection);
    }
    int buffered() const { return m_recvBuffer.size(); }
    QList<QByteArray> frames;
};

// Largest pending frame with the default hooks: length byte 255 + 7.
const int kMaxPendingFrame = 255 + ZOV_FRAME_MIN_SIZE;

void checkFrame(const QByteArray &frame, bool lines)
{
    if (lines) {
        ZOV_FUZZ_CHECK(frame.size() >= 2 && frame.size() <= ProtocolUtils::MaxLineSize, "line size");
        ZOV_FUZZ_CHECK(!frame.contains('\r') && !frame.contains('\n'), "line holds its terminator");
        return;
    }
    ZOV_FUZZ_CHECK(frame.size() >= ZOV_FRAME_MIN_SIZE, "short frame");
    ZOV_FUZZ_CHECK(quint8(frame.at(0)) == ZOV_FRAME_START, "start byte");
    ZOV_FUZZ_CHECK(quint8(frame.at(frame.size() - 1)) == ZOV_FRAME_END, "end byte");
    ZOV_FUZZ_CHECK(frame.size() == int(quint8(frame.at(4))) + ZOV_FRAME_MIN_SIZE, "length byte");
    ZOV_FUZZ_CHECK(quint8(frame.at(frame.size() - 2)) == getProtocolCheckSum(frame, 0, frame.size() - 2),
                   "checksum");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool lines = data[0] & 1;
    uint32_t split = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const int type = lines ? ProtocolUtils::PROTOCOL_TYPE_LINES : ProtocolUtils::PROTOCOL_TYPE_PACKAGE;
    const int bound = lines ? ProtocolUtils::MaxLineSize : kMaxPendingFrame;

    Cutter whole(type);
    whole.onReadDeviceDatas(bytes);
    ZOV_FUZZ_CHECK(whole.buffered() <= bound, "buffer grew past its bound");

    Cutter chunked(type);
    for (int at = 0; at < bytes.size();) {
        split = split * 1103515245u + 12345u;
        const int chunk = 1 + int((split >> 16) % 64);
        chunked.onReadDeviceDatas(bytes.mid(at, chunk));
        ZOV_FUZZ_CHECK(chunked.buffered() <= bound, "buffer grew past its bound");
        at += chunk;
    }

    for (const QByteArray &frame : whole.frames)
        checkFrame(frame, lines);
    ZOV_FUZZ_CHECK(whole.frames == chunked.frames, "frames depend on how the bytes were split");
    return 0;
}
