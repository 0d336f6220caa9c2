// The FF 55 key boxes' mixed reader (FF 55 and 2E frames on one line, as
// McuType 2, 8 and 28 read it) beside the 2E cutter alone, as a Raise
// adapter cuts with RaiseFrame's hooks, and the 115200 baud line.
//
//   scripts/bench.sh bench_FF55Box [megabytes]
//
// Each stream is fed in reader-sized chunks (64 and 4096 bytes) straight to
// onReadDeviceDatas with the decoders unhooked; a row prints the bytes and
// frames per second, the CPU time per megabyte and the CPU share the reader
// would take at the line's rate. Streams: touches and keys interleaved and
// clean; the same behind garbage full of 0x2E bytes, FF 55 pairs and
// damaged frames; 2E frames alone for both cutters.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "KeyBoxFrame.h"
#include "MCUAdapter_Orvan02.h"
#include "RaiseFrame.h"
#include "ZovProtocol.h"

#include "TestHostApp.h"

#include <QApplication>
#include <QRandomGenerator>

#include <stdio.h>
#include <stdlib.h>

namespace {

const double kLineBytesPerSecond = 115200.0 / 10.0;   // 8N1

// The mixed reader with its decoders unhooked: FF 55 frames counted at
// recvProtocolData, 2E frames here.
class MixedReader : public MCUAdapter_Orvan02
{
public:
    MixedReader() { unhookDecoder(this); }
    qint64 frames2 = 0;

protected:
    void onRecvData2(const QByteArray &) override { ++frames2; }
};

// A Raise adapter's cutter: the framework's parser on RaiseFrame's hooks.
class RaiseCutter : public ProtocolUtils
{
public:
    int getPackageMinSize() override { return RaiseFrame::MinSize; }
    int findPackageStartSig(int from) override { return RaiseFrame::findStart(m_recvBuffer, from); }
    int getPackageSize(int start) override { return RaiseFrame::packageSize(m_recvBuffer, start); }
    bool isAvaliablePackage(int start, int end, int size) override
    {
        return RaiseFrame::isAvailable(m_recvBuffer, start, end, size);
    }
};

QByteArray touchFrame(QRandomGenerator &rng)
{
    char data[7] = { char(1 + rng.bounded(3)), char(rng.bounded(256)), char(rng.bounded(256)),
                     char(rng.bounded(256)), char(1 + rng.bounded(255)), 0, char(1 + rng.bounded(255)) };
    return KeyBoxFrame::makeFF55(0x05, data, 7);
}

QByteArray keyFrame(QRandomGenerator &rng)
{
    const quint8 data[2] = { quint8(3 + rng.bounded(19)), quint8(rng.bounded(2)) };
    return RaiseFrame::make(6, data, 2);
}

// Touches and keys at random, one in three a key; with garbage, noise of
// 0x2E bytes, FF 55 pairs and random bytes, and damaged frames, between them.
BenchStream mixedStream(int targetBytes, bool garbage, bool keysOnly)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    while (stream.bytes.size() < targetBytes) {
        const QByteArray frame = keysOnly || rng.bounded(3) == 0 ? keyFrame(rng) : touchFrame(rng);
        if (garbage) {
            const int noise = int(rng.bounded(8));
            for (int i = 0; i < noise; ++i) {
                switch (rng.bounded(3)) {
                case 0: stream.bytes.append(char(0x2E)); break;
                case 1: stream.bytes.append("\xFF\x55", 2); break;
                default: stream.bytes.append(char(rng.bounded(256))); break;
                }
            }
            if (rng.bounded(4) == 0) {
                QByteArray bad = frame;
                bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x33);
                stream.bytes.append(bad);
            }
        }
        stream.bytes.append(frame);
        ++stream.goodFrames;
    }
    return stream;
}

void row(const char *name, int chunk, const BenchStream &stream, qint64 frames, double cpu, double wall)
{
    const double mb = double(stream.bytes.size()) / (1024.0 * 1024.0);
    const double bytesPerSecond = double(stream.bytes.size()) / wall;
    printf("%-20s %5d  %6.2f  %8lld/%-8d  %12.0f  %10.0f  %8.2f  %8.0fx  %8.4f%%\n", name, chunk, mb, frames,
           stream.goodFrames, bytesPerSecond, double(frames) / wall, cpu * 1000.0 / mb,
           bytesPerSecond / kLineBytesPerSecond, cpu / double(stream.bytes.size()) * kLineBytesPerSecond * 100.0);
}

void benchMixed(const char *name, const BenchStream &stream, int chunk)
{
    MixedReader reader;
    qint64 frames = 0;
    QObject::connect(&reader, &ProtocolUtils::recvProtocolData, [&frames](const QByteArray &) { ++frames; });
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    const char *p = stream.bytes.constData();
    const int size = stream.bytes.size();
    for (int off = 0; off < size; off += chunk)
        reader.onReadDeviceDatas(QByteArray::fromRawData(p + off, qMin(chunk, size - off)));
    row(name, chunk, stream, frames + reader.frames2, cpuSeconds() - cpu0, wallSeconds() - wall0);
}

void benchRaise(const char *name, const BenchStream &stream, int chunk)
{
    RaiseCutter cutter;
    qint64 frames = 0;
    QObject::connect(&cutter, &ProtocolUtils::recvProtocolData, [&frames](const QByteArray &) { ++frames; });
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    const char *p = stream.bytes.constData();
    const int size = stream.bytes.size();
    for (int off = 0; off < size; off += chunk)
        cutter.onReadDeviceDatas(QByteArray::fromRawData(p + off, qMin(chunk, size - off)));
    row(name, chunk, stream, frames, cpuSeconds() - cpu0, wallSeconds() - wall0);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_FF55Box"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;
    const int bytes = megabytes * 1024 * 1024;

    const BenchStream clean = mixedStream(bytes, false, false);
    const BenchStream noisy = mixedStream(bytes, true, false);
    const BenchStream keys = mixedStream(bytes, false, true);
    const BenchStream noisyKeys = mixedStream(bytes, true, true);
    printf("MCU line 115200 8N1: %.0f bytes/s; mean frame %.1f bytes (mixed), %.1f (2E alone)\n\n",
           kLineBytesPerSecond, double(clean.bytes.size()) / clean.goodFrames,
           double(keys.bytes.size()) / keys.goodFrames);
    printf("stream               chunk      MB  frames cut/sent        bytes/s    frames/s  ms CPU/MB    x line"
           "  CPU at line rate\n");
    for (int chunk : { 64, 4096 }) {
        benchMixed("mixed clean", clean, chunk);
        benchMixed("mixed garbage", noisy, chunk);
        benchMixed("mixed, 2E alone", keys, chunk);
        benchMixed("mixed, 2E garbage", noisyKeys, chunk);
        benchRaise("2E cutter clean", keys, chunk);
        benchRaise("2E cutter garbage", noisyKeys, chunk);
    }
    return 0;
}
