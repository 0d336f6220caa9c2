// The 2E frame of the car-setting boxes through the Orvan26 adapter's
// cutter hooks, beside the internal frame cutter and the 38400 baud line of
// the box.
//
//   scripts/bench.sh bench_CarSetFrame [megabytes]
//
// The first table feeds streams of 2E frames to the adapter's
// onReadDeviceDatas in reader-sized chunks, clean and with false 0x2E starts
// whose length byte announces a large frame (0xF0 to 0xFF data bytes), and
// prints frames per second and CPU time per megabyte; the internal cutter
// runs the same amount of its own frames. The second feeds the same streams
// in 16-byte chunks (about 4 ms of line each) and prints the latency of every
// frame through the cutter: the CPU time from the chunk that completes it to
// its emission, and how many bytes later than its own last byte it came out
// (held behind a false start), in milliseconds of line.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "carsetting/MCUAdapter_Orvan26.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1

// Frames of type 0x20 with a 4-byte frame number and 0..12 more data bytes;
// with falseStarts, every third frame or so follows "2E xx N" with N from
// 0xF0 to 0xFF and a few bytes of noise.
BenchStream boxStream(int targetBytes, bool falseStarts)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    quint32 number = 0;
    while (stream.bytes.size() < targetBytes) {
        if (falseStarts && rng.bounded(3) == 0) {
            stream.bytes.append(char(0x2E));
            stream.bytes.append(char(rng.bounded(256)));
            stream.bytes.append(char(0xF0 + rng.bounded(16)));
            const int noise = int(rng.bounded(4));
            for (int i = 0; i < noise; ++i)
                stream.bytes.append(char(rng.bounded(256)));
        }
        QByteArray data(4 + int(rng.bounded(13)), '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = char(number >> (24 - 8 * i));
        for (int i = 4; i < data.size(); ++i)
            data[i] = char(rng.bounded(256));
        stream.bytes.append(RaiseFrame::make(0x20, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
        stream.ends.insert(number, stream.bytes.size());
        ++number;
        ++stream.goodFrames;
    }
    return stream;
}

double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void latency(const char *name, ProtocolUtils *cutter, const BenchStream &stream)
{
    const int chunk = 16;
    std::vector<double> cpuMicros;
    std::vector<double> lineMillis;
    int fedUpTo = 0;
    double chunkStart = 0;
    int spurious = 0;
    const QMetaObject::Connection timing = QObject::connect(
            cutter, &ProtocolUtils::recvProtocolData, [&](const QByteArray &frame) {
                const double now = cpuSeconds();
                const int length = RaiseFrame::dataLength(frame);
                if (length < 4 || quint8(frame.at(1)) != 0x20) {
                    ++spurious;
                    return;
                }
                const quint32 number = quint32(quint8(frame.at(3))) << 24 | quint32(quint8(frame.at(4))) << 16
                        | quint32(quint8(frame.at(5))) << 8 | quint32(quint8(frame.at(6)));
                const auto end = stream.ends.constFind(number);
                if (end == stream.ends.constEnd()) {
                    ++spurious;
                    return;
                }
                cpuMicros.push_back((now - chunkStart) * 1e6);
                lineMillis.push_back(double(fedUpTo - *end) * 1000.0 / kLineBytesPerSecond);
            });
    const char *p = stream.bytes.constData();
    const int size = stream.bytes.size();
    for (int off = 0; off < size; off += chunk) {
        const int n = qMin(chunk, size - off);
        fedUpTo = off + n;
        chunkStart = cpuSeconds();
        cutter->onReadDeviceDatas(QByteArray::fromRawData(p + off, n));
    }
    QObject::disconnect(timing);

    const int lost = stream.goodFrames - int(cpuMicros.size());
    const double cpuMedian = percentile(cpuMicros, 0.5);
    const double cpu99 = percentile(cpuMicros, 0.99);
    const double cpuWorst = cpuMicros.empty() ? 0 : cpuMicros.back();
    const double lineMedian = percentile(lineMillis, 0.5);
    const double line99 = percentile(lineMillis, 0.99);
    const double lineWorst = lineMillis.empty() ? 0 : lineMillis.back();
    printf("%-22s %8zu  %6d  %6d   %7.1f  %7.1f  %7.1f    %6.1f  %6.1f  %6.1f\n", name, cpuMicros.size(), lost,
           spurious, cpuMedian, cpu99, cpuWorst, lineMedian, line99, lineWorst);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_CarSetFrame"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;

    const BenchStream clean = boxStream(megabytes * 1024 * 1024, false);
    const BenchStream falseStarts = boxStream(megabytes * 1024 * 1024, true);
    const BenchStream internal = internalBenchStream(megabytes * 1024 * 1024, 4, 13);
    printCutterHeader("box line", clean, kLineBytesPerSecond);
    for (int chunk : { 64, 8192 }) {
        // The hooks alone: the adapters' decoding unhooked.
        MCUAdapter_Orvan26 clean2E;
        MCUAdapter_Orvan26 falseStarts2E;
        ProtocolUtils internalCutter;
        unhookDecoder(&clean2E);
        unhookDecoder(&falseStarts2E);
        benchCutter("2E clean", &clean2E, clean, chunk, kLineBytesPerSecond);
        benchCutter("2E false starts", &falseStarts2E, falseStarts, chunk, kLineBytesPerSecond);
        benchCutter("internal frame", &internalCutter, internal, chunk, kLineBytesPerSecond);
    }

    printf("\nlatency, 16-byte chunks   frames    lost  spurious  CPU us: median   p99    worst   "
           "line ms: median  p99  worst\n");
    MCUAdapter_Orvan26 clean2E;
    MCUAdapter_Orvan26 falseStarts2E;
    unhookDecoder(&clean2E);
    unhookDecoder(&falseStarts2E);
    latency("2E clean", &clean2E, clean);
    latency("2E false starts", &falseStarts2E, falseStarts);
    printf("\nA false start announcing N data bytes holds the frames behind it until N + 4 bytes are in\n"
           "(up to 259 bytes, %.0f ms of line); a candidate whose check byte happens to match (1 in 256)\n"
           "is taken as a frame and the frames inside it are lost.\n",
           259 * 1000.0 / kLineBytesPerSecond);
    return 0;
}
