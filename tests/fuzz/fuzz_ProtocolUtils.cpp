// The serial frame cutter: frame mode with the internal MCU frame, line mode,
// and frame mode with the hooks of the Raise 2E frame that the CAN-box and
// key-box adapters use. Input: a mode byte (0, 1, 2 modulo 3), a split
// byte, then the bytes from the port. The same bytes are fed once
// whole and once in chunks whose sizes the split byte decides; every frame
// emitted must pass its check, both feeds must give the same frames and the
// receive buffer must stay bounded.
#include "FuzzWorld.h"

#include "ProtocolUtils.h"
#include "RaiseFrame.h"
#include "ZovProtocol.h"

#include <QByteArray>
#include <QList>

#include <memory>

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

// The Raise adapters' hooks.
class RaiseCutter : public Cutter
{
public:
    RaiseCutter() : Cutter(PROTOCOL_TYPE_PACKAGE) {}
    int getPackageMinSize() override { return RaiseFrame::MinSize; }
    int findPackageStartSig(int from) override { return RaiseFrame::findStart(m_recvBuffer, from); }
    int getPackageSize(int start) override { return RaiseFrame::packageSize(m_recvBuffer, start); }
    bool isAvaliablePackage(int start, int end, int size) override
    {
        return RaiseFrame::isAvailable(m_recvBuffer, start, end, size);
    }
};

enum Mode { InternalFrames, Lines, RaiseFrames };

Cutter *makeCutter(Mode mode)
{
    if (mode == RaiseFrames)
        return new RaiseCutter;
    return new Cutter(mode == Lines ? ProtocolUtils::PROTOCOL_TYPE_LINES : ProtocolUtils::PROTOCOL_TYPE_PACKAGE);
}

// Largest pending frame with the default hooks: length byte 255 + 7.
const int kMaxPendingFrame = 255 + ZOV_FRAME_MIN_SIZE;

void checkFrame(const QByteArray &frame, Mode mode)
{
    if (mode == RaiseFrames) {
        ZOV_FUZZ_CHECK(frame.size() >= RaiseFrame::MinSize, "short frame");
        ZOV_FUZZ_CHECK(quint8(frame.at(0)) == RaiseFrame::StartByte, "start byte");
        ZOV_FUZZ_CHECK(frame.size() == int(quint8(frame.at(2))) + RaiseFrame::MinSize, "length byte");
        ZOV_FUZZ_CHECK(quint8(frame.at(frame.size() - 1)) == RaiseFrame::checkSum(frame, 1, frame.size() - 2),
                       "check byte");
        return;
    }
    if (mode == Lines) {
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
    const Mode mode = Mode(data[0] % 3);
    uint32_t split = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const int bound = mode == Lines ? int(ProtocolUtils::MaxLineSize)
                      : mode == RaiseFrames ? 255 + RaiseFrame::MinSize : kMaxPendingFrame;

    std::unique_ptr<Cutter> whole(makeCutter(mode));
    whole->onReadDeviceDatas(bytes);
    ZOV_FUZZ_CHECK(whole->buffered() <= bound, "buffer grew past its bound");

    std::unique_ptr<Cutter> chunked(makeCutter(mode));
    for (int at = 0; at < bytes.size();) {
        split = split * 1103515245u + 12345u;
        const int chunk = 1 + int((split >> 16) % 64);
        chunked->onReadDeviceDatas(bytes.mid(at, chunk));
        ZOV_FUZZ_CHECK(chunked->buffered() <= bound, "buffer grew past its bound");
        at += chunk;
    }

    for (const QByteArray &frame : whole->frames)
        checkFrame(frame, mode);
    ZOV_FUZZ_CHECK(whole->frames == chunked->frames, "frames depend on how the bytes were split");
    return 0;
}
