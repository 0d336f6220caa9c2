// Start-up time of the main program in a full unit root, against a bare Qt
// program showing one window of the same size (the screen's, which the unit
// takes without a framebuffer) on the same platform.
//
//   scripts/bench.sh bench_ZovHubStartup [runs]     (default 10)
//
// The root is prepared as the demo prepares its own (scripts/demo.sh
// --prepare: the product's configuration, skins and every real plugin built),
// in the benchmark's own folder. Each run starts as after power-on: the
// root's /tmp and /run empty, the MCU and CAN-box simulators on their ports,
// ZovHub started afresh. Figures: exec to the first frame (the "23" written
// to the display driver's "/proc/display"), exec to "ZovHub End init" in its
// log, and the bare program's exec to its first paint, on the offscreen
// platform and on an X server (Xvfb) without OpenGL. Build in Release for
// figures that mean something (see README).
#include "BenchClock.h"
#include "BenchWrapper.h"
#include "ZovTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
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
    window.resize(QGuiApplication::primaryScreen()->size());
    window.show();
    return app.exec();
}

struct Platform {
    const char *name;
    QProcessEnvironment env;   // what the platform adds
    std::vector<double> frame, endInit, bare;
    std::vector<double> rss, rssAnon;   // MB at "End init"
};

QString range(std::vector<double> values)
{
    if (values.empty())
        return QStringLiteral("(not seen)");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1..%2").arg(values.front(), 0, 'f', 1).arg(values.back(), 0, 'f', 1);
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

// A "VmRSS:"-style line of /proc/<pid>/status in MB, -1 without it.
double statusMegabytes(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void emptyFolder(const QString &path)
{
    QDir dir(path);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString entry = dir.filePath(name);
        if (QFileInfo(entry).isDir() && !QFileInfo(entry).isSymLink())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
}

// A simulator on a port of the root: started, and its pseudo-terminal there.
bool startSimulator(QProcess *sim, const char *program, const QString &link, const QStringList &mode)
{
    QFile::remove(link);
    sim->setProcessChannelMode(QProcess::MergedChannels);
    sim->start(ZovTest::binPath(program), QStringList{ QStringLiteral("--link"), link, QStringLiteral("--stay") } + mode);
    if (!sim->waitForStarted(5000) || !waitFor([&] { return QFile::exists(link); }, 5000)) {
        std::fprintf(stderr, "%s did not start\n", program);
        return false;
    }
    return true;
}

void stopSimulator(QProcess *sim)
{
    sim->write("quit\n");
    if (!sim->waitForFinished(3000)) {
        sim->kill();
        sim->waitForFinished(3000);
    }
}

bool runUnit(const QString &root, Platform *platform)
{
    // As after power-on.
    emptyFolder(root + QStringLiteral("/tmp"));
    emptyFolder(root + QStringLiteral("/run"));
    const QString display = root + QStringLiteral("/proc/display");
    QFile(display).open(QIODevice::WriteOnly | QIODevice::Truncate);
    QFileSystemWatcher watcher({ display });

    QProcess mcu, can;
    if (!startSimulator(&mcu, "/mcu-sim", root + QStringLiteral("/dev/ttyS2"), {})
            || !startSimulator(&can, "/can-sim", root + QStringLiteral("/dev/ttyHS0"),
                               { QStringLiteral("--profile"), QStringLiteral("honda") }))
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOV_ROOT"), root);
    env.insert(QStringLiteral("ZOV_FAKE_LOG"), root + QStringLiteral("/fake-calls.log"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(platform->env);

    QProcess hub;
    hub.setProcessEnvironment(env);
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer clock;
    double frame = -1, endInit = -1;
    QObject::connect(&hub, &QProcess::readyRead, [&] {
        output += hub.readAll();
        if (endInit < 0 && output.contains("ZovHub End init"))
            endInit = clock.nsecsElapsed() / 1e6;
    });
    // Other commands go to the same file before it (the camera's OSD layer
    // "24 1"): the first frame is the "23".
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [&] {
        QFile file(display);
        if (frame < 0 && file.open(QIODevice::ReadOnly) && file.read(2) == "23")
            frame = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    hub.start(ZovTest::binPath("/ZovHub"), QStringList());
    const bool done = waitFor([&] { return frame >= 0 && endInit >= 0; }, 30000);
    if (!done)
        std::fprintf(stderr, "ZovHub run incomplete; its output:\n%s\n", output.constData());
    QFile status(QStringLiteral("/proc/%1/status").arg(hub.processId()));
    if (done && status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        platform->rss.push_back(statusMegabytes(text, "VmRSS:"));
        platform->rssAnon.push_back(statusMegabytes(text, "RssAnon:"));
    }
    ::kill(pid_t(hub.processId()), SIGHUP);
    if (!hub.waitForFinished(5000)) {
        hub.kill();
        hub.waitForFinished(5000);
    }
    stopSimulator(&mcu);
    stopSimulator(&can);
    if (frame >= 0)
        platform->frame.push_back(frame);
    if (endInit >= 0)
        platform->endInit.push_back(endInit);
    return done;
}

double runBareOnce(const QString &self, const Platform &platform)
{
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(platform.env);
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

// An X server of our own for the runs on xcb; its display number.
QString startXServer(QProcess *server)
{
    server->start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("800x480x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp") });
    QByteArray number;
    if (!server->waitForStarted(5000)
            || !waitFor([&] {
                   number += server->readAllStandardOutput();
                   return number.contains('\n') || server->state() == QProcess::NotRunning;
               }, 10000)
            || !number.contains('\n'))
        return QString();
    return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv);
    if (!benchInTestWrapper("bench_ZovHubStartup"))
        return 2;

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    // The unit's root, as the demo prepares it.
    const QString root = ZovTest::rootPath(QStringLiteral("/unit"));
    int exitCode = -1;
    QByteArray output, errors;
    if (!ZovTest::prepareDemoRoot(root, {}, &exitCode, &output, &errors) || exitCode != 0
            || !QFile::exists(root + QStringLiteral("/data/zovcfg/ZovProductInfo.ini"))) {
        std::fprintf(stderr, "preparing the unit root failed:\n%s\n", (output + errors).constData());
        return 1;
    }
    const int plugins = QDir(ZovTest::buildPath("/plugins")).entryList({ QStringLiteral("lib*.so") }).size();

    QProcess xServer;
    const QString xDisplay = startXServer(&xServer);
    if (xDisplay.isEmpty())
        std::fprintf(stderr, "Xvfb did not start: the xcb runs are left out\n");

    std::vector<Platform> platforms;
    platforms.push_back({ "offscreen", {}, {}, {}, {}, {}, {} });
    platforms.back().env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!xDisplay.isEmpty()) {
        platforms.push_back({ "xcb without GL", {}, {}, {}, {}, {}, {} });
        platforms.back().env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        platforms.back().env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        platforms.back().env.insert(QStringLiteral("DISPLAY"), xDisplay);
    }

    // Unit and bare runs take turns, so that a change of the machine's load
    // touches both.
    for (int i = 0; i < runs; ++i) {
        for (Platform &platform : platforms) {
            runUnit(root, &platform);
            const double painted = runBareOnce(QCoreApplication::applicationFilePath(), platform);
            if (painted >= 0)
                platform.bare.push_back(painted);
        }
    }
    if (xServer.state() != QProcess::NotRunning) {
        xServer.terminate();
        xServer.waitForFinished(5000);
    }

    std::printf("ZovHub start-up in a full unit root (%d real plugins, mcu-sim and can-sim on their "
                "ports), medians of %d runs, ms from exec:\n", plugins, runs);
    std::printf("  %-15s %12s %12s %12s %7s\n", "platform", "first frame", "End init", "bare window", "ratio");
    for (const Platform &platform : platforms) {
        const double frame = median(platform.frame), bare = median(platform.bare);
        std::printf("  %-15s %12.1f %12.1f %12.1f %6.2fx\n", platform.name, frame, median(platform.endInit),
                    bare, frame > 0 && bare > 0 ? frame / bare : 0.0);
        std::printf("  %-15s %12s %12s %12s   (min..max, %zu/%zu/%zu runs)\n", "", qPrintable(range(platform.frame)),
                    qPrintable(range(platform.endInit)), qPrintable(range(platform.bare)), platform.frame.size(),
                    platform.endInit.size(), platform.bare.size());
    }
    std::printf("ZovHub memory at \"End init\", medians, MB:\n");
    for (const Platform &platform : platforms)
        std::printf("  %-15s VmRSS %.1f, RssAnon %.1f\n", platform.name, median(platform.rss),
                    median(platform.rssAnon));
    return 0;
}
