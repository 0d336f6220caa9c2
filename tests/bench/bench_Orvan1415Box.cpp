// The framing hooks of the McuType 14 box (four-byte frames, no check) and
// the McuType 15 box (55 AA frames, XOR) beside the internal-frame cutter,
// against the 9600 and 115200 baud lines.
//
//   scripts/bench.sh bench_Orvan1415Box [megabytes]
//
// Each stream is fed in reader-sized chunks (64 and 4096 bytes) straight to
// onReadDeviceDatas with the decoders unhooked; a row prints the bytes and
// frames per second, the CPU time per megabyte and how many times each
// line's rate the hooks cut. Streams: the box's frames clean, and behind
// garbage rich in 0x55, 0xFF and 0x00 (and 0xAA, damaged frames for the
// 55 AA box). On the four-byte box garbage can form frames: the frames cut
// may exceed the frames sent.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "Box55AAFrame.h"
#include "carsetting/MCUAdapter_Orvan14.h"
#include "carsetting/MCUAdapter_Orvan15.h"

#include "TestHostApp.h"

#include <QRandomGenerator>

#include <stdio.h>
#include <stdlib.h>

namespace {

const double kLine9600 = 9600.0 / 10.0;       // 8N1
const double kLine115200 = 115200.0 / 10.0;

class Box14 : public MCUAdapter_Orvan14
{
public:
    Box14() { unhookDecoder(this); }
};

class Box15 : public MCUAdapter_Orvan15
{
public:
    Box15() { unhookDecoder(this); }
};

void noise(QRandomGenerator &rng, QByteArray *bytes, bool withAA)
{
    const int count = int(rng.bounded(8));
    for (int i = 0; i < count; ++i) {
        switch (rng.bounded(withAA ? 5 : 4)) {
        case 0: bytes->append(char(0x55)); break;
        case 1: bytes->append(char(0xFF)); break;
        case 2: bytes->append(char(0x00)); break;
        case 3: bytes->append(char(rng.bounded(256))); break;
        default: bytes->append(char(0xAA)); break;
        }
    }
}

QByteArray frame14(QRandomGenerator &rng)
{
    QByteArray frame(4, '\0');
    switch (rng.bounded(4)) {
    case 0: {
        const int key = 1 + int(rng.bounded(35));
        frame = QByteArray::fromHex("00ff") + char(key) + char(0xFE);
        break;
    }
    case 1: frame = QByteArray::fromHex("ff0000ff"); break;
    case 2: frame = QByteArray::fromHex("55ff") + char(rng.bounded(256)) + char(rng.bounded(256)); break;
    default: frame = QByteArray::fromHex("ff550000"); break;
    }
    return frame;
}

QByteArray frame15(QRandomGenerator &rng)
{
    switch (rng.bounded(4)) {
    case 0: return Box55AAFrame::makeFromBox(1, 1, QByteArray(1, char(1 + rng.bounded(12))));
    case 1: return Box55AAFrame::makeFromBox(1, 2, QByteArray() + char(rng.bounded(256)) + char(rng.bounded(256)) + char(1));
    case 2: {
        QByteArray levels(8, '\0');
        for (char &c : levels)
            c = char(rng.bounded(7));
        return Box55AAFrame::makeFromBox(0, 3, levels);
    }
    default: return Box55AAFrame::makeFromBox(0, 4, QByteArray() + char(1) + char(rng.bounded(256)));
    }
}

BenchStream stream(int targetBytes, bool garbage, bool box15)
{
    QRandomGenerator rng(2026);
    BenchStream s;
    while (s.bytes.size() < targetBytes) {
        const QByteArray frame = box15 ? frame15(rng) : frame14(rng);
        if (garbage) {
            noise(rng, &s.bytes, box15);
            if (box15 && rng.bounded(4) == 0) {
                QByteArray bad = frame;
                bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x33);
                s.bytes.append(bad);
            }
        }
        s.bytes.append(frame);
        ++s.goodFrames;
    }
    return s;
}

void bench(const char *name, ProtocolUtils *cutter, const BenchStream &s, int chunk)
{
    qint64 frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
            cutter, &ProtocolUtils::recvProtocolData, [&frames](const QByteArray &) { ++frames; });
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    const char *p = s.bytes.constData();
    const int size = s.bytes.size();
    for (int off = 0; off < size; off += chunk)
        cutter->onReadDeviceDatas(QByteArray::fromRawData(p + off, qMin(chunk, size - off)));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = wallSeconds() - wall0;
    QObject::disconnect(counting);
    const double mb = double(size) / (1024.0 * 1024.0);
    const double bytesPerSecond = double(size) / wall;
    printf("%-22s %5d  %6.2f  %8lld/%-8d  %12.0f  %10.0f  %8.2f  %10.0fx  %10.0fx\n", name, chunk, mb, frames,
           s.goodFrames, bytesPerSecond, double(frames) / wall, cpu * 1000.0 / mb, bytesPerSecond / kLine9600,
           bytesPerSecond / kLine115200);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan1415Box"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;
    const int bytes = megabytes * 1024 * 1024;

    const BenchStream clean14 = stream(bytes, false, false);
    const BenchStream noisy14 = stream(bytes, true, false);
    const BenchStream clean15 = stream(bytes, false, true);
    const BenchStream noisy15 = stream(bytes, true, true);
    const BenchStream internal = internalBenchStream(bytes, 2, 12);
    printf("lines 8N1: 9600 baud %.0f bytes/s (McuType 14), 115200 baud %.0f bytes/s (McuType 15, internal)\n\n",
           kLine9600, kLine115200);
    printf("stream                 chunk      MB  frames cut/sent        bytes/s    frames/s  ms CPU/MB"
           "   x 9600 line  x 115200 line\n");
    for (int chunk : { 64, 4096 }) {
        Box14 box14;
        bench("Orvan14 clean", &box14, clean14, chunk);
        Box14 box14b;
        bench("Orvan14 garbage", &box14b, noisy14, chunk);
        Box15 box15;
        bench("Orvan15 clean", &box15, clean15, chunk);
        Box15 box15b;
        bench("Orvan15 garbage", &box15b, noisy15, chunk);
        ProtocolUtils cutter;
        bench("internal frame", &cutter, internal, chunk);
    }
    return 0;
}
