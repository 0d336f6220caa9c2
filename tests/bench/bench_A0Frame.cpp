// The A0 frame of the McuType 4 box through its adapter's cutter hooks,
// beside the internal frame cutter and the 19200 baud line of the box.
//
//   scripts/bench.sh bench_A0Frame [megabytes]
//
// Streams of A0 frames go to the adapter's onReadDeviceDatas in
// reader-sized chunks: clean, and among garbage full of 0xA0 (every third
// frame or so behind an A0 with a random length byte and a few bytes of
// noise, half of them 0xA0); the internal cutter runs the same amount of its
// own frames. Each row prints frames per second, CPU time per megabyte, how
// many times the line's rate it cuts and its CPU share at that rate.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "TestHostApp.h"
#include "carsetting/MCUAdapter_Orvan04.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <stdio.h>
#include <stdlib.h>

namespace {

const double kLineBytesPerSecond = 19200.0 / 10.0;   // 8N1

// Key frames (80 05) with 1 to 8 data bytes; with garbage, A0 false starts
// and noise rich in 0xA0 between them.
BenchStream a0Stream(int targetBytes, bool garbage)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    while (stream.bytes.size() < targetBytes) {
        if (garbage && rng.bounded(3) == 0) {
            stream.bytes.append(char(0xA0));
            stream.bytes.append(char(rng.bounded(256)));
            const int noise = int(rng.bounded(6));
            for (int i = 0; i < noise; ++i)
                stream.bytes.append(rng.bounded(2) ? char(0xA0) : char(rng.bounded(256)));
        }
        QByteArray data(1 + int(rng.bounded(8)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        stream.bytes.append(MCUAdapter_Orvan04::makeMcuProtocolPackage(0x80, 0x05, data.constData(),
                                                                       uchar(data.size())));
        ++stream.goodFrames;
    }
    return stream;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_A0Frame"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;

    const BenchStream clean = a0Stream(megabytes * 1024 * 1024, false);
    const BenchStream garbage = a0Stream(megabytes * 1024 * 1024, true);
    const BenchStream internal = internalBenchStream(megabytes * 1024 * 1024, 1, 8);
    const double mean = double(clean.bytes.size()) / clean.goodFrames;
    printf("box line 19200 8N1: %.0f bytes/s, %.0f frames/s at the mean A0 frame of %.1f bytes\n\n",
           kLineBytesPerSecond, kLineBytesPerSecond / mean, mean);
    printf("stream           chunk      MB  frames cut/sent    frames/s  ms CPU/MB    x line  CPU at line rate\n");
    for (int chunk : { 64, 8192 }) {
        // The hooks alone: the adapters' decoding unhooked.
        MCUAdapter_Orvan04 cleanA0;
        MCUAdapter_Orvan04 garbageA0;
        ProtocolUtils internalCutter;
        unhookDecoder(&cleanA0);
        unhookDecoder(&garbageA0);
        benchCutter("A0 clean", &cleanA0, clean, chunk, kLineBytesPerSecond);
        benchCutter("A0 among A0s", &garbageA0, garbage, chunk, kLineBytesPerSecond);
        benchCutter("internal frame", &internalCutter, internal, chunk, kLineBytesPerSecond);
    }
    printf("\nA false start announcing L holds the frames behind it until L + 3 bytes are in (up to 258\n"
           "bytes, %.0f ms of line); a candidate whose sum happens to match (1 in 256) is taken as a\n"
           "frame and the frames inside it are lost.\n",
           258 * 1000.0 / kLineBytesPerSecond);
    return 0;
}
