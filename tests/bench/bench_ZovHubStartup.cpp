// Start-up time of the main program: from exec of ZovHub to its first paint
// (the "23" it writes to the display driver's "/proc/display") and to the
// open input gate (its "input open" log line), with the MCU simulator on the
// MCU port answering nothing; the simulator's first ready frame too. Beside
// it a bare Qt program showing one 800x480 window, exec to first paint.
//
//   scripts/bench.sh bench_ZovHubStartup [runs] [root]     (default 5, build/demo-root)
//
// The root is the demo's (run scripts/demo.sh once to make it). Both programs
// run on the offscreen platform; the recording fakes come first on PATH.
#include "BenchWrapper.h"
#include "ZovTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

#include <signal.h>

namespace {

// The bare program: one window, exit after its first paint.
class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted)
            return;
        m_painted = true;
        std::printf("painted\n");
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    bool m_painted = false;
};

int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(800, 480);
    window.show();
    return app.exec();
}

struct Figures {
    std::vector<double> paint, input, ready;
};

void print(const char *what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("  %-38s   (not seen)\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-38s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)\n", what,
                values[values.size() / 2], values.front(), values.back(), values.size());
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QProcessEnvironment unitEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOV_ROOT"), root);
    env.insert(QStringLiteral("ZOV_FAKE_LOG"), root + QStringLiteral("/fake-calls.log"));
    env.insert(QStringLiteral("PATH"), ZovTest::buildPath(ZOV_FAKE_BIN_DIR ":") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

bool runUnit(const QString &root, Figures *figures)
{
    const QString display = root + QStringLiteral("/proc/display");
    QFile::remove(display);
    QFile(display).open(QIODevice::WriteOnly);
    QFileSystemWatcher watcher({ display });

    QProcess sim;
    QByteArray simOutput;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] { simOutput += sim.readAllStandardOutput(); });
    QFile::remove(root + QStringLiteral("/dev/ttyS2"));
    sim.start(ZovTest::binPath("/mcu-sim"),
              { QStringLiteral("--link"), root + QStringLiteral("/dev/ttyS2"), QStringLiteral("--stay") });
    if (!sim.waitForStarted(5000) || !waitFor([&] { return simOutput.contains("pty: "); }, 5000)) {
        std::fprintf(stderr, "mcu-sim did not start\n");
        return false;
    }

    QProcess hub;
    hub.setProcessEnvironment(unitEnvironment(root));
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer clock;
    double paint = -1, input = -1, ready = -1;
    QObject::connect(&hub, &QProcess::readyRead, [&] {
        output += hub.readAll();
        if (input < 0 && output.contains("input open"))
            input = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [&] {
        if (paint < 0 && QFile(display).size() > 0)
            paint = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] {
        if (ready < 0 && simOutput.contains(" ok ready"))
            ready = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    hub.start(ZovTest::binPath("/ZovHub"), QStringList());
    const bool done = waitFor([&] { return paint >= 0 && input >= 0 && ready >= 0; }, 30000);
    if (!done)
        std::fprintf(stderr, "ZovHub run incomplete; its output:\n%s\n", output.constData());
    ::kill(pid_t(hub.processId()), SIGHUP);
    if (!hub.waitForFinished(5000)) {
        hub.kill();
        hub.waitForFinished(5000);
    }
    sim.write("quit\n");
    if (!sim.waitForFinished(5000))
        sim.kill();
    if (paint >= 0)
        figures->paint.push_back(paint);
    if (input >= 0)
        figures->input.push_back(input);
    if (ready >= 0)
        figures->ready.push_back(ready);
    return done;
}

double runBareOnce(const QString &self)
{
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bare.setProcessEnvironment(env);
    QElapsedTimer clock;
    double painted = -1;
    QByteArray output;
    QObject::connect(&bare, &QProcess::readyReadStandardOutput, [&] {
        output += bare.readAllStandardOutput();
        if (painted < 0 && output.contains("painted"))
            painted = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    bare.start(self, { QStringLiteral("--bare") });
    waitFor([&] { return painted >= 0 || bare.state() == QProcess::NotRunning; }, 30000);
    bare.waitForFinished(5000);
    return painted;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_ZovHubStartup"))
        return 2;
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : ZovTest::buildPath(ZOV_DEMO_ROOT);
    if (!QFile::exists(root + QStringLiteral("/data/zovcfg/ZovProductInfo.ini"))) {
        std::fprintf(stderr, "no demo root at %s: run scripts/demo.sh once\n", qPrintable(root));
        return 1;
    }

    Figures unit;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        runUnit(root, &unit);
        const double painted = runBareOnce(QCoreApplication::applicationFilePath());
        if (painted >= 0)
            bare.push_back(painted);
    }

    std::printf("ZovHub start-up in %s with mcu-sim, offscreen:\n", qPrintable(root));
    print("exec to first paint", unit.paint);
    print("exec to first ready frame on the line", unit.ready);
    print("exec to open input gate", unit.input);
    std::printf("Bare Qt program, one 800x480 window, offscreen:\n");
    print("exec to first paint", bare);
    return 0;
}
