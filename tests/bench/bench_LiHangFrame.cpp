// The LiHang climate box's 55 AA frame through its adapter's hooks, beside
// the 2E cutter and the 38400 baud line, and the GUI thread while climate
// commands are paced.
//
//   scripts/bench.sh bench_LiHangFrame [megabytes] [bursts]
//
// Part 1 feeds 55 AA frames to the LiHang adapter's onReadDeviceDatas in
// reader-sized chunks, clean and with false starts that claim 255 data bytes
// (each holds the cutter until 261 bytes are in, then it searches again from
// the byte after), and prints frames per second and CPU time per megabyte
// (about one false start in 256 passes its 8-bit check and is cut with the
// frames it covers, so fewer frames are cut than sent);
// the Honda adapter's 2E cutter runs a clean stream of the same size. Part 2
// runs a 1 ms timer on the GUI thread, idle and while bursts of ten climate
// commands are paced out (50 ms apart), and prints its lateness, median and
// worst.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "Kanvio_Raise_Honda.h"
#include "LiHangFrame.h"
#include "RaiseFrame.h"
#include "lihang/Kanvio_LiHang_JMCE200N.h"

#include "TestHostApp.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1

// Box reports of 1..3 data bytes; with false starts, about one frame in
// eight is preceded by 55 AA FF and a few bytes.
BenchStream lihangStream(int targetBytes, bool falseStarts)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(1 + int(rng.bounded(3)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        if (falseStarts && rng.bounded(8) == 0)
            stream.bytes.append(QByteArray::fromHex("55aaff8e07"));
        stream.bytes.append(LiHangFrame::make(quint16(0x8E00 | rng.bounded(0x1D)),
                                              reinterpret_cast<const quint8 *>(data.constData()), data.size()));
        ++stream.goodFrames;
    }
    return stream;
}

BenchStream raiseStream(int targetBytes)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(1 + int(rng.bounded(3)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        stream.bytes.append(RaiseFrame::make(quint8(0x20 + rng.bounded(16)),
                                             reinterpret_cast<const quint8 *>(data.constData()), data.size()));
        ++stream.goodFrames;
    }
    return stream;
}

// Lateness of a 1 ms timer over the given time, in microseconds; during
// runs for each tick.
std::vector<double> timerLateness(int milliseconds, const std::function<void(qint64)> &during)
{
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    double last = wallSeconds();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = wallSeconds();
        late.push_back(qMax(0.0, (now - last) * 1e6 - 1000.0));
        last = now;
        if (during)
            during(clock.elapsed());
    });
    tick.start(1);
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    std::sort(late.begin(), late.end());
    return late;
}

void printLateness(const char *name, const std::vector<double> &late)
{
    if (late.empty())
        return;
    printf("%-34s ticks %6zu  median %6.0f us  worst %8.0f us\n", name, late.size(), late[late.size() / 2],
           late.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_LiHangFrame"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 4;
    const int bursts = argc > 2 ? qMax(1, atoi(argv[2])) : 10;

    const BenchStream clean = lihangStream(megabytes * 1024 * 1024, false);
    const BenchStream falseStarts = lihangStream(megabytes * 1024 * 1024, true);
    const BenchStream raise = raiseStream(megabytes * 1024 * 1024);
    printCutterHeader("CAN line", clean, kLineBytesPerSecond);
    for (int chunk : { 64, 4096 }) {
        Kanvio_LiHang_JMCE200N cleanCutter;
        Kanvio_LiHang_JMCE200N falseCutter;
        Kanvio_Raise_Honda raiseCutter;
        unhookDecoder(&cleanCutter);
        unhookDecoder(&falseCutter);
        unhookDecoder(&raiseCutter);
        benchCutter("55AA clean", &cleanCutter, clean, chunk, kLineBytesPerSecond);
        benchCutter("55AA false 255", &falseCutter, falseStarts, chunk, kLineBytesPerSecond);
        benchCutter("2E clean", &raiseCutter, raise, chunk, kLineBytesPerSecond);
    }
    printf("\n");

    // The GUI thread: no port is open, so the paced frames go nowhere.
    Kanvio_LiHang_JMCE200N adapter;
    adapter.onRecvMcuProtocol(LiHangFrame::make(0x8E10, reinterpret_cast<const quint8 *>("\x01"), 1));
    adapter.syncTimer()->stop();
    const int span = bursts * 600;
    printLateness("idle loop", timerLateness(span, {}));
    int sent = 0;
    printLateness("climate bursts paced", timerLateness(span, [&](qint64 ms) {
        // A burst of ten commands every 600 ms: 450 ms of pacing each.
        if (ms / 600 >= sent / 10 && sent < bursts * 10 && adapter.pendingCommands() == 0) {
            for (int i = 0; i < 10; ++i, ++sent)
                adapter.setTemperature(quint8(17 + sent % 15));
        }
    }));
    printf("commands paced: %d\n", sent);
    return 0;
}
