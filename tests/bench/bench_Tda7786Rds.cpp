// The TDA7786's RDS reader and AF measurements on the modelled chip.
//
//   scripts/bench.sh bench_Tda7786Rds [seconds]
//
// First it plays a station's groups at the on-air rate (1187.5 bit/s, 26 bits a
// block: about 45.7 blocks per second) for a minute of the chip's clock and
// runs the reader's timer ticks on that clock: 20 ms each, and with seek steps
// one tick in ten stretched to 500 ms. It prints the blocks the chip received,
// the blocks that reached the window inside groups, and the blocks lost,
// beside the on-air rate and the reader's one block a tick (50 a second).
// Then it measures how long the GUI thread is blocked by one seek step (the
// step command and the seek-status readings) and by an AF sort of 5 and 25
// codes, with the real pauses of the driver, beside the sums of the pauses
// and I2C write delays the driver is built from.

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "FMAdapter_ST7786.h"
#include "FakeTda7786Chip.h"
#include "TestHostApp.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool writeRootFile(const QString &path)
{
    const QString full = ZovPath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

struct RdsRun {
    qint64 produced = 0;
    qint64 handedOver = 0;
    int groups = 0;
};

RdsRun runRds(int seconds, bool seekSteps)
{
    FakeI2cBus bus;
    bus.setKeepTranscript(false);
    FakeTda7786Chip chip;
    bus.attach(2, 0x61, &chip);
    qint64 now = 0;
    FakeTda7786Chip::Station station;
    station.level = 220;
    station.groups = FakeTda7786Chip::nameGroups(0xC201, 10, "ZOV POP", { 12, 60, 111 });
    chip.setStation(0, station);   // nothing tuned: the chip sits at 0
    FMAdapter_ST7786 adapter;
    adapter.initAdpater();
    chip.setOnAir(true, [&now] { return now; });
    int groups = 0;
    QObject::connect(&adapter, &FMAdapter::rdsDataRecvice, [&groups] { ++groups; });
    int tick = 0;
    while (now < qint64(seconds) * 1000) {
        now += (seekSteps && tick % 10 == 9) ? 500 : 20;
        QMetaObject::invokeMethod(&adapter, "onRDSTimer");
        ++tick;
    }
    return { chip.blocksProduced(), chip.blocksHandedOver(), groups };
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Tda7786Rds"))
        return 2;
    TestHostApp app(argc, argv);
    qInstallMessageHandler(quiet);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 60;
    for (const char *f : { "/sys/class/gpio/export", "/sys/class/gpio/gpio36/direction",
                           "/sys/class/gpio/gpio36/value" })
        writeRootFile(QLatin1String(f));

    std::printf("RDS over %d s of groups (on air %.1f blocks/s; the reader takes 1 block a tick, 50/s at 20 ms)\n",
                seconds, 1187.5 / 26.0);
    std::printf("%-26s %10s %12s %12s %10s %9s\n", "run", "on air", "read off", "to window", "lost", "lost %");
    for (bool seek : { false, true }) {
        const RdsRun r = runRds(seconds, seek);
        const qint64 delivered = 4LL * r.groups;
        const qint64 lost = r.produced - delivered;
        std::printf("%-26s %10lld %12lld %12lld %10lld %8.1f%%\n",
                    seek ? "one tick in ten at 500 ms" : "ticks of 20 ms", static_cast<long long>(r.produced),
                    static_cast<long long>(r.handedOver), static_cast<long long>(delivered),
                    static_cast<long long>(lost), r.produced ? 100.0 * double(lost) / double(r.produced) : 0.0);
    }

    // GUI thread time per operation, real pauses.
    FakeI2cBus bus;
    bus.setKeepTranscript(false);
    FakeTda7786Chip chip;
    bus.attach(2, 0x61, &chip);
    FMAdapter_ST7786 adapter;
    adapter.initAdpater();
    QSignalSpy ready(&adapter, &FMAdapter::powerupInited);
    adapter.powerUp(FMAdapter::POWERUP_FM);
    if (!ready.wait(10000)) {
        std::fprintf(stderr, "the modelled chip did not power up\n");
        return 1;
    }
    adapter.onSetLocation(4);
    adapter.onStartSearch(8750, 1);
    std::vector<double> steps;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        adapter.onSearchFMStation(quint16(8760 + 10 * i));
        QMetaObject::invokeMethod(&adapter, "onSeekTimer");
        steps.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    adapter.onEndSearch();
    // The driver's own pauses: seek end 10 ms + 50 us before its reply; ten
    // readings of 50 us; 200 us after each of the 22 writes.
    const double stepSum = 10.0 + 11 * 0.05 + 22 * 0.2;
    std::printf("\nGUI thread blocked (median of runs, ms)              measured   pauses and write delays\n");
    std::printf("%-52s %8.2f   %8.2f\n", "seek step (FM, 10 readings)", median(steps), stepSum);
    for (int n : { 5, 25 }) {
        std::vector<double> sorts;
        for (int run = 0; run < 10; ++run) {
            uchar list[25];
            for (int i = 0; i < n; ++i)
                list[i] = uchar(10 + 4 * i);
            QElapsedTimer t;
            t.start();
            adapter.onSortAFList(list, uchar(n));
            sorts.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // Per code: a start (write), 2.5 ms, the set-up (2 commands: 2 writes and
        // a reply-address write each, 50 us), a quality read (2 writes, 100 us);
        // then measure, one more read, the end and its set-up.
        const double perCode = 2.5 + 0.2 + 2 * (3 * 0.2 + 0.05) + (2 * 0.2 + 0.1);
        const double sum = n * perCode + 0.2 + (2 * 0.2 + 0.1) + 0.2 + 2 * (3 * 0.2 + 0.05) - (2 * 0.2 + 0.1);
        char label[64];
        std::snprintf(label, sizeof label, "AF sort of %d codes (%.1f ms of them in 2.5 ms pauses)", n, n * 2.5);
        std::printf("%-52s %8.2f   %8.2f\n", label, median(sorts), sum);
    }
    return 0;
}
