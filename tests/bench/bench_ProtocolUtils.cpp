// Throughput of the frame cutter against the serial line it serves.
//
//   scripts/bench.sh bench_ProtocolUtils [megabytes]
//
// Feeds a stream of internal frames to ProtocolUtils::onReadDeviceDatas in
// chunks the size the reader thread gets (64 bytes: a few milliseconds of
// line; 8192: a full read buffer), clean and mixed with garbage and frames
// with a bad check byte, and prints frames per second and CPU time per
// megabyte beside what a 115200 baud line can carry.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "ProtocolUtils.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <stdio.h>
#include <time.h>

namespace {


struct Stream {
    QByteArray bytes;
    int goodFrames = 0;
};

// Frames of 0..31 data bytes; with garbage, about a third of the stream is
// noise (random bytes, start bytes among them, and damaged frames).
Stream makeStream(int targetBytes, bool garbage)
{
    QRandomGenerator rng(12345);
    Stream stream;
    stream.bytes.reserve(targetBytes + 512);
    quint8 seq = 0;
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(int(rng.bounded(32)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        const QByteArray frame = makeProtocolPackage(seq++, 0x13, quint8(rng.bounded(256)),
                                                     reinterpret_cast<const quint8 *>(data.constData()),
                                                     quint8(data.size()));
        if (garbage) {
            const int noise = int(rng.bounded(12));
            for (int i = 0; i < noise; ++i)
                stream.bytes.append(rng.bounded(8) == 0 ? char(0xFA) : char(rng.bounded(256)));
            if (rng.bounded(4) == 0) {
                QByteArray bad = frame;
                bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 0x5A);
                stream.bytes.append(bad);
            }
        }
        stream.bytes.append(frame);
        ++stream.goodFrames;
    }
    return stream;
}

const double kLineBytesPerSecond = 115200.0 / 10.0;   // 8N1: ten bits per byte

void run(const char *name, const Stream &stream, int chunk)
{
    ProtocolUtils cutter;
    qint64 frames = 0;
    QObject::connect(&cutter, &ProtocolUtils::recvProtocolData, [&frames](const QByteArray &) { ++frames; });

    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    const char *p = stream.bytes.constData();
    const int size = stream.bytes.size();
    for (int off = 0; off < size; off += chunk)
        cutter.onReadDeviceDatas(QByteArray::fromRawData(p + off, qMin(chunk, size - off)));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = wallSeconds() - wall0;

    const double mb = double(size) / (1024.0 * 1024.0);
    const double lineMb = kLineBytesPerSecond / (1024.0 * 1024.0);
    printf("%-8s %5d  %7.2f  %8lld/%-8d  %10.0f  %7.1f  %8.2f  %7.0fx  %8.4f%%\n",
           name, chunk, mb, frames, stream.goodFrames, double(frames) / wall, mb / wall,
           cpu * 1000.0 / mb, (mb / wall) / lineMb, cpu / mb * lineMb * 100.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_ProtocolUtils"))
        return 2;
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 16;

    const Stream clean = makeStream(megabytes * 1024 * 1024, false);
    const Stream noisy = makeStream(megabytes * 1024 * 1024, true);
    const double avgClean = double(clean.bytes.size()) / clean.goodFrames;

    printf("serial line 115200 8N1: %.0f bytes/s, %.0f frames/s at the mean clean frame of %.1f bytes\n\n",
           kLineBytesPerSecond, kLineBytesPerSecond / avgClean, avgClean);
    printf("stream   chunk       MB  frames cut/sent    frames/s     MB/s  ms CPU/MB  x line  CPU at line rate\n");
    for (int chunk : { 64, 8192 }) {
        run("clean", clean, chunk);
        run("garbage", noisy, chunk);
    }
    printf("\nWith garbage a few good frames are lost where a stray start byte plus\n"
           "random bytes happen to pass the one-byte check and swallow them.\n");
    return 0;
}
