// The XinHang box's F0 frame through the XinHang adapter's hooks, beside the
// Raise 2E frame through a Raise adapter's (as bench_RaiseFrame runs it) and
// the 115200 baud line of the XinHang box.
//
//   scripts/bench.sh bench_XinHangFrame [megabytes]
//
// Feeds a stream of F0 frames to the adapter's onReadDeviceDatas in
// reader-sized chunks, clean and as garbage full of 0xF0 bytes and damaged
// frames, and prints frames per second and CPU time per megabyte; the 2E
// cutter runs the same amount of its frames, clean and noisy.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "Kanvio_Raise_Honda.h"
#include "RaiseFrame.h"
#include "XinHangFrame.h"
#include "xinhang/Kanvio_XinHang.h"

#include "TestHostApp.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <stdio.h>
#include <stdlib.h>

namespace {

// Frames of 0..15 data bytes; with garbage about a third is noise, half of
// it start bytes, plus damaged frames.
BenchStream frameStream(int targetBytes, bool garbage, bool f0)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    const char start = f0 ? char(XinHangFrame::StartByte) : char(RaiseFrame::StartByte);
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(int(rng.bounded(16)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        const quint8 cmd = quint8(1 + rng.bounded(12));
        const auto *raw = reinterpret_cast<const quint8 *>(data.constData());
        const QByteArray frame = f0 ? XinHangFrame::make(cmd, raw, data.size())
                                    : RaiseFrame::make(quint8(0x20 + cmd), raw, data.size());
        if (garbage) {
            const int noise = int(rng.bounded(8));
            for (int i = 0; i < noise; ++i)
                stream.bytes.append(rng.bounded(2) == 0 ? start : char(rng.bounded(256)));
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

const double kXinHangLine = 115200.0 / 10.0;   // 8N1
const double kRaiseLine = 38400.0 / 10.0;

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_XinHangFrame"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;

    const BenchStream cleanF0 = frameStream(megabytes * 1024 * 1024, false, true);
    const BenchStream noisyF0 = frameStream(megabytes * 1024 * 1024, true, true);
    const BenchStream clean2E = frameStream(megabytes * 1024 * 1024, false, false);
    const BenchStream noisy2E = frameStream(megabytes * 1024 * 1024, true, false);
    const double avg = double(cleanF0.bytes.size()) / cleanF0.goodFrames;
    printf("XinHang line 115200 8N1: %.0f bytes/s, %.0f frames/s at the mean F0 frame of %.1f bytes\n",
           kXinHangLine, kXinHangLine / avg, avg);
    printf("Raise line 38400 8N1: %.0f bytes/s (the 2E rows' x line and CPU share are against it)\n\n",
           kRaiseLine);
    printf("stream           chunk      MB  frames cut/sent    frames/s  ms CPU/MB    x line  CPU at line rate\n");
    for (int chunk : { 64, 4096 }) {
        // The hooks alone: each run a fresh adapter with its decoding unhooked.
        Kanvio_XinHang f0Clean;
        Kanvio_XinHang f0Noisy;
        Kanvio_Raise_Honda raiseClean;
        Kanvio_Raise_Honda raiseNoisy;
        for (ProtocolUtils *cutter : { static_cast<ProtocolUtils *>(&f0Clean), static_cast<ProtocolUtils *>(&f0Noisy),
                                       static_cast<ProtocolUtils *>(&raiseClean),
                                       static_cast<ProtocolUtils *>(&raiseNoisy) })
            unhookDecoder(cutter);
        benchCutter("F0 clean", &f0Clean, cleanF0, chunk, kXinHangLine);
        benchCutter("F0 garbage", &f0Noisy, noisyF0, chunk, kXinHangLine);
        benchCutter("2E clean", &raiseClean, clean2E, chunk, kRaiseLine);
        benchCutter("2E garbage", &raiseNoisy, noisy2E, chunk, kRaiseLine);
    }
    return 0;
}
