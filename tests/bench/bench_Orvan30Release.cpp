// The Orvan30 steering-wheel box on a pseudo-terminal: how long after the
// last byte of a held key the click comes. The box repeats a key's byte
// while it is held; the adapter ends the hold when no byte came for 150 ms,
// checked by a 10 ms timer on the GUI thread, and only then clicks Enter
// for a short press of byte 9. Each hold here is three 09 bytes 50 ms apart
// written into the pty master; the figure is the time from the last write to
// the Enter press reaching the unit's window (serial reader thread, queued
// chunk, release timer, injected key), with the GUI thread idle and with it
// busy with other events of 2 ms and of 8 ms each, back to back. "late":
// holds the writer could not keep 50 ms apart (a loaded machine), not
// counted; "extra": second clicks (a hold broken in two).
//
//   scripts/bench.sh bench_Orvan30Release [holds]      (default 100 per row)

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "MCUAdapter_Orvan30.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

const double kGapMs = 150.0;

void sleepSeconds(double seconds)
{
    struct timespec ts;
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// Enter presses reaching a window: the first of each hold, with the time
// since that hold's last byte; holds whose bytes the loaded machine wrote
// late (a gap near the 150 ms) or that clicked twice are not counted.
class EnterWatch : public QObject
{
public:
    std::atomic<double> lastByte{ 0 };
    std::atomic<int> hold{ -1 };
    std::atomic<int> clickedHold{ -1 };
    std::atomic<bool> counted{ true };
    std::atomic<int> extra{ 0 };
    std::vector<double> millis;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter) {
            if (clickedHold.load() == hold.load()) {
                extra.fetch_add(1);
            } else {
                clickedHold.store(hold.load());
                if (counted.load())
                    millis.push_back((wallSeconds() - lastByte.load()) * 1000.0);
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// One row: holds of 09 09 09, the GUI thread busy with events of busyMs
// each (0: idle).
void row(const char *name, const PtyPair &pty, EnterWatch *watch, int holds, double busyMs)
{
    watch->millis.clear();
    watch->extra.store(0);
    QTimer load;
    QObject::connect(&load, &QTimer::timeout, [busyMs] {
        const double until = wallSeconds() + busyMs / 1000.0;
        while (wallSeconds() < until) {
        }
    });
    if (busyMs > 0)
        load.start(0);
    std::atomic<bool> done{ false };
    int lost = 0;
    int late = 0;
    std::thread writer([&] {
        for (int i = 0; i < holds; ++i) {
            watch->counted.store(true);
            watch->hold.store(i);
            double previous = 0;
            for (int b = 0; b < 3; ++b) {
                if (b > 0)
                    sleepSeconds(0.050);
                const double now = wallSeconds();
                if (b > 0 && now - previous > 0.120)
                    watch->counted.store(false);
                previous = now;
                watch->lastByte.store(now);
                pty.write(QByteArray(1, '\x09'));
            }
            const double giveUp = wallSeconds() + 2.0;
            while (watch->clickedHold.load() != i && wallSeconds() < giveUp)
                sleepSeconds(0.001);
            if (watch->clickedHold.load() != i)
                ++lost;
            if (!watch->counted.load()) {
                ++late;
                sleepSeconds(0.5);   // a second click of a broken hold comes before the next
            }
            sleepSeconds(0.030);
        }
        done.store(true);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&done] {
        if (done.load())
            QCoreApplication::exit(0);
    });
    poll.start(10);
    QCoreApplication::exec();
    writer.join();
    load.stop();
    std::vector<double> v = watch->millis;
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        printf("%-20s %5d  %4d  %4d  %5d   (no clicks)\n", name, 0, lost, late, watch->extra.load());
        return;
    }
    printf("%-20s %5zu  %4d  %4d  %5d   %7.1f  %7.1f  %7.1f   %+6.1f\n", name, v.size(), lost, late,
           watch->extra.load(), v.front(), v[v.size() / 2], v.back(), v[v.size() / 2] - kGapMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan30Release"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int holds = argc > 1 ? qMax(10, atoi(argv[1])) : 100;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    const QString runtime = root.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    TestHostApp app(argc, argv);
    ZovWindowManager::instance()->show();

    PtyPair pty;
    if (!pty.isValid() || !pty.link(QStringLiteral("/dev/ttyS2"))) {
        fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    MCUAdapter_Orvan30 adapter;
    if (!adapter.initAdapter()) {
        fprintf(stderr, "cannot open the box line\n");
        return 1;
    }
    EnterWatch watch;
    app.installEventFilter(&watch);

    printf("Enter after the last 09 of a short hold (three bytes 50 ms apart); the adapter's gap: %.0f ms,\n"
           "checked every 10 ms\n\n", kGapMs);
    printf("GUI thread           holds  lost  late  extra   ms: min   median    worst   median-gap\n");
    row("idle", pty, &watch, holds, 0);
    row("busy, 2 ms events", pty, &watch, holds, 2);
    row("busy, 8 ms events", pty, &watch, holds, 8);
    return 0;
}
