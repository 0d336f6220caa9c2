// The Si47xx and QN8035 drivers on their modelled chips: how long the GUI
// thread is blocked by one power-up, one tune and one search step, and the
// power-up's time from the call to powerupInited with the real timers.
//
//   scripts/bench.sh bench_TunerChips [runs]
//
// Beside each figure stands what the driver's own waits add up to: the
// Si47xx's 10 ms after the power-up command (61 ms with the 1 ms and 50 ms
// timers), its 50 us clear-to-send rounds and the I2C layer's 200 us after
// each write; the QN8035's delay units (50 us each: 20 at initialisation
// plus 10 ms, about 11 ms; 500 per tune on chip id 1, 200 and a 20-unit
// pulse on others) and its check polls. The TDA7708 (types 3, 6, 7): the
// blocked time per seek step on FM and AM and per band change, powerUp to
// powerupInited on the real timers and the bytes written per power-up,
// beside the pauses (about 30 ms per FM and 95 ms per AM step). The
// TDA7703 (type 9): the same figures beside its pauses (the power-up's
// timers of 1000, 200, 10, 300 and 5 ms with 10 + 5 ms inside the stages;
// 155 ms per FM and 55 ms per AM band change; 100 us before each reply
// read, eleven per seek step).

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "FMAdapter_QN8035.h"
#include "FMAdapter_ST7703.h"
#include "FMAdapter_ST7708.h"
#include "FMAdapter_Zov4730.h"
#include "FakeQn8035Chip.h"
#include "FakeSi47xxChip.h"
#include "FakeTda7703Chip.h"
#include "FakeTda7708Chip.h"
#include "TestHostApp.h"
#include "ZovRoot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <functional>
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

double msecs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> powerUpBlocked, powerUpWall, tune, step;
};

// Power-up: the call and each step of its timer, run by hand, summed; then
// once more on the real timers to the signal.
void measure(FMAdapter &adapter, int runs, Figures *f)
{
    for (int run = 0; run < runs; ++run) {
        double blocked = msecs([&] { adapter.powerUp(FMAdapter::POWERUP_FM); });
        blocked += msecs([&] { QMetaObject::invokeMethod(&adapter, "onTimer"); });
        blocked += msecs([&] { QMetaObject::invokeMethod(&adapter, "onTimer"); });
        f->powerUpBlocked.push_back(blocked);
        QSignalSpy ready(&adapter, &FMAdapter::powerupInited);
        QElapsedTimer t;
        t.start();
        adapter.powerUp(FMAdapter::POWERUP_FM);
        ready.wait(5000);
        f->powerUpWall.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    adapter.onSetLocation(4);
    for (int i = 0; i < runs; ++i) {
        const quint16 frequency = quint16(8750 + 10 * (i % 200));
        f->tune.push_back(msecs([&] { adapter.onSetFMFrequency(frequency); }));
        f->step.push_back(msecs([&] {
            adapter.onSearchFMStation(frequency);
            QMetaObject::invokeMethod(&adapter, "onSeekTimer");
        }));
    }
}

void print(const char *chip, const Figures &f, double upBlocked, double upWall, double tune, double step)
{
    std::printf("%-22s %-26s %9.2f   %9.2f\n", chip, "power-up, blocked", median(f.powerUpBlocked), upBlocked);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "power-up, to the signal", median(f.powerUpWall), upWall);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "tune", median(f.tune), tune);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "search step (2 busy polls)", median(f.step), step);
}

// Blocked time of one seek step (the next-step command and the status read).
double seekStep(FMAdapter_ST7708 &adapter, quint16 frequency)
{
    return msecs([&] {
        adapter.onSearchFMStation(frequency);
        QMetaObject::invokeMethod(&adapter, "onSeekTimer");
    });
}

void measure7708(int type, int runs)
{
    FakeI2cBus bus;
    FakeTda7708Chip chip;
    chip.setImage(FMAdapter_ST7708::bootImage(type));
    bus.attach(2, 0x61, &chip);
    FMAdapter_ST7708 adapter{ FMAdapter::FMAdapterType(type) };
    adapter.initAdpater();
    std::vector<double> wall, fmStep, amStep, band;
    qint64 bytes = 0;
    for (int run = 0; run < qMin(runs, 3); ++run) {   // two seconds each
        adapter.powerDown();
        bus.clearTranscript();
        QSignalSpy ready(&adapter, &FMAdapter::powerupInited);
        QElapsedTimer t;
        t.start();
        adapter.powerUp(FMAdapter::POWERUP_FM);
        ready.wait(10000);
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        bytes = 0;
        for (const FakeI2cTransfer &x : bus.transfers()) {
            if (x.kind == FakeI2cTransfer::Write)
                bytes += x.bytes.size();
        }
    }
    bus.setKeepTranscript(false);
    for (int i = 0; i < runs; ++i) {
        adapter.powerUp(FMAdapter::POWERUP_FM);
        band.push_back(msecs([&] { adapter.onSetLocation(4); }));
        fmStep.push_back(seekStep(adapter, quint16(8750 + 10 * (i % 200))));
    }
    adapter.powerUp(FMAdapter::POWERUP_AM);
    adapter.onSetLocation(4);
    for (int i = 0; i < runs; ++i)
        amStep.push_back(seekStep(adapter, quint16(530 + 10 * (i % 100))));
    char name[32];
    std::snprintf(name, sizeof name, "TDA7708, type %d", type);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", name, "powerUp to powerupInited", median(wall), 2020.0);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "band change", median(band), 10.0 + 0.1 + 1 + 0.2);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "seek step, FM", median(fmStep), 5 + 10 * 2.5 + 1.3);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "seek step, AM", median(amStep), 70 + 10 * 2.5 + 1.3);
    std::printf("%-22s %-26s %9lld bytes written\n", "", "power-up", static_cast<long long>(bytes));
}

// The chip's alignment reports busy for two polls in each stage.
void measure7703(int runs)
{
    FakeI2cBus bus;
    FakeTda7703Chip chip;
    chip.setImage(FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode));
    chip.setAlignBusyPolls(2);
    bus.attach(2, 0x61, &chip);
    FMAdapter_ST7703 adapter;
    adapter.initAdpater();
    std::vector<double> wall, fmStep, amStep, fmBand, amBand;
    qint64 bytes = 0;
    for (int run = 0; run < qMin(runs, 3); ++run) {   // 1.5 seconds each
        adapter.powerDown();
        bus.clearTranscript();
        QSignalSpy ready(&adapter, &FMAdapter::powerupInited);
        QElapsedTimer t;
        t.start();
        adapter.powerUp(FMAdapter::POWERUP_FM);
        ready.wait(10000);
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        bytes = 0;
        for (const FakeI2cTransfer &x : bus.transfers()) {
            if (x.kind == FakeI2cTransfer::Write)
                bytes += x.bytes.size();
        }
    }
    bus.setKeepTranscript(false);
    const int bandRuns = qMin(runs, 10);   // 155 ms each
    for (int i = 0; i < bandRuns; ++i) {
        adapter.powerUp(FMAdapter::POWERUP_FM);
        fmBand.push_back(msecs([&] { adapter.onSetLocation(4); }));
    }
    for (int i = 0; i < runs; ++i) {
        adapter.onSetFMFrequency(quint16(8750 + 10 * (i % 200)));
        fmStep.push_back(msecs([&] {
            adapter.onSearchFMStation(quint16(8760 + 10 * (i % 200)));
            QMetaObject::invokeMethod(&adapter, "onSeekTimer");
        }));
    }
    for (int i = 0; i < bandRuns; ++i) {
        adapter.powerUp(FMAdapter::POWERUP_AM);
        amBand.push_back(msecs([&] { adapter.onSetLocation(4); }));
    }
    for (int i = 0; i < runs; ++i) {
        amStep.push_back(msecs([&] {
            adapter.onSearchAMStation(quint16(530 + 10 * (i % 100)));
            QMetaObject::invokeMethod(&adapter, "onSeekTimer");
        }));
    }
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "TDA7703, type 9", "powerUp to powerupInited", median(wall),
                1000.0 + 200 + 10 + 10 + 5 + 300 + 2 * 10 + 5 + 3 * 0.1);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "band change, FM", median(fmBand), 155.0 + 0.1 * (135 + 3));
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "band change, AM", median(amBand), 55.0 + 0.1 * (21 + 3));
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "seek step, FM", median(fmStep), 11 * 0.1);
    std::printf("%-22s %-26s %9.2f   %9.2f\n", "", "seek step, AM", median(amStep), 11 * 0.1);
    std::printf("%-22s %-26s %9lld bytes written\n", "", "power-up", static_cast<long long>(bytes));
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_TunerChips"))
        return 2;
    TestHostApp app(argc, argv);
    qInstallMessageHandler(quiet);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    for (const char *path : { "/sys/class/gpio/export", "/sys/class/gpio/gpio36/direction",
                              "/sys/class/gpio/gpio36/value" })
        writeRootFile(QLatin1String(path));

    std::printf("GUI thread per operation (median of %d runs, ms)    measured   driver's waits\n", runs);
    {
        FakeI2cBus bus;
        bus.setKeepTranscript(false);
        FakeSi47xxChip chip;
        chip.setBusyReads(2);
        chip.setStation(FakeSi47xxChip::FM, 9810);
        bus.attach(2, 0x11, &chip);
        FMAdapter_Zov4730 adapter;
        adapter.initAdpater();
        Figures f;
        measure(adapter, runs, &f);
        // Tune: write (200 us after it), three 50 us rounds. Step: the tune,
        // then the status write and its three rounds.
        print("Si47xx (2 busy reads)", f, 10.2, 61.2, 0.2 + 3 * 0.05, 2 * (0.2 + 3 * 0.05));
    }
    for (int chipId : { 1, 0 }) {
        FakeI2cBus bus;
        bus.setKeepTranscript(false);
        FakeQn8035Chip chip(chipId);
        chip.setBusyPolls(2);
        chip.setStation(9810);
        bus.attach(2, 0x10, &chip);
        FMAdapter_QN8035 adapter;
        adapter.initAdpater();
        Figures f;
        measure(adapter, runs, &f);
        const double unit = 0.05;
        const double tune = chipId == 1 ? 500 * unit : (200 + 20) * unit;
        print(chipId == 1 ? "QN8035, chip id 1" : "QN8035, chip id 0", f, 20 * unit + 10, 11 + 20 * unit + 10,
              tune, 2 * 5 * unit);
    }
    for (int type : { 3, 6, 7 })
        measure7708(type, runs);
    measure7703(runs);
    std::printf("\nThe blocked power-up includes the reset line's two writes to its value file.\n"
                "A QN8035 register write waits nothing more; an Si47xx command write 200 us.\n");
    return 0;
}
