// Start-up of the home screen: from the first 51001 to app 10 to the first
// paint of the launcher window (plugin load, skin bundle, form or tile model
// with its pictures), for the grid, clock and mini-player, paged, clock and
// EQ and box launchers on an 800x480 and a 1280x720 screen; beside it an
// empty ZovMainWindow from creation to its first paint. Each measurement is
// a fresh process (the screen size and the launcher window are once per
// process). Then the cost per mouse event of the paged launcher's
// application-wide swipe filter (1280x720), beside the same events once the
// filter is removed.
//
//   scripts/bench.sh bench_LauncherFirstPaint [runs]      (default 15 per case)
//
// Each run prepares a root of its own (a temporary folder as ZOV_ROOT) with
// the launcher as libLauncher.so and its skin bundles, on the offscreen
// platform.
#include "BenchWrapper.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ZovEvent.h"
#include "ZovFramebuffer.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QSize s_screen;

bool screenQuery(int, int *width, int *height)
{
    *width = s_screen.width();
    *height = s_screen.height();
    return true;
}

// Stops the clock at the first paint event of the watched window or a
// widget inside it (for a launcher, once its form is there).
class FirstPaint : public QObject
{
public:
    QMainWindow *window = nullptr;
    bool needsForm = false;
    qint64 atNanos = -1;
    QElapsedTimer *clock = nullptr;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (atNanos < 0 && event->type() == QEvent::Paint && window && object->isWidgetType()
            && (!needsForm || window->centralWidget())) {
            auto *widget = static_cast<QWidget *>(object);
            if (widget == window || window->isAncestorOf(widget))
                atNanos = clock->nsecsElapsed();
        }
        return false;
    }
};

class EmptyWindow : public ZovMainWindow
{
public:
    EmptyWindow() : ZovMainWindow(APP_ID_LAUNCHER) {}
    void onLoadUiSkin() override {}
    void onHomeEvent() override {}
    void onBackEvent() override {}
};

bool prepareRoot(const QString &root, const QString &launcher)
{
    for (const char *sub : { "/tmp", "/dev", "/usr/lib", "/data/zovcfg", "/zovprofile/resources" })
        QDir().mkpath(root + QLatin1String(sub));
    QFile(root + QStringLiteral("/dev/fb0")).open(QIODevice::WriteOnly);
    if (launcher == QLatin1String("empty"))
        return true;
    if (!QFile::copy(QString(ZovTest::pluginPath("/lib%1.so")).arg(launcher),
                     root + QStringLiteral("/usr/lib/libLauncher.so")))
        return false;
    // The grid and box launchers' bundles under their own names (the window
    // falls back to them), the others' as the product's launcher skin.
    const bool ownName = launcher == QLatin1String("Dashhome") || launcher == QLatin1String("Cratehome");
    const QDir built(ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources"));
    for (const QString &bundle : built.entryList({ launcher + QStringLiteral("-*.rcc") })) {
        QString name = bundle;
        if (!ownName)
            name.replace(0, launcher.size(), QStringLiteral("Launcher"));
        QFile::copy(built.filePath(bundle), root + QStringLiteral("/zovprofile/resources/") + name);
    }
    return true;
}

// One measurement in this process: prints the microseconds.
int child(int argc, char **argv, const QString &launcher, const QSize &screen)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !prepareRoot(dir.path(), launcher)) {
        std::fprintf(stderr, "cannot prepare a root for %s\n", qPrintable(launcher));
        return 1;
    }
    qputenv("ZOV_ROOT", QFile::encodeName(dir.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
    s_screen = screen;
    SetFramebufferSizeQuery(screenQuery);

    TestHostApp app(argc, argv);
    ZovWindowManager::instance()->show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    FirstPaint watch;
    watch.clock = &clock;
    app.installEventFilter(&watch);
    clock.start();
    if (launcher == QLatin1String("empty")) {
        auto *window = new EmptyWindow;
        watch.window = window;
        window->show();
    } else {
        ZovEvent show(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(&app, &show);
        ZovPlugin *plugin = app.getPlugin(APP_ID_LAUNCHER);
        watch.window = plugin ? plugin->getMainWindow() : nullptr;
        watch.needsForm = true;
        if (!watch.window) {
            std::fprintf(stderr, "lib%s.so did not load\n", qPrintable(launcher));
            return 1;
        }
    }
    QElapsedTimer limit;
    limit.start();
    while (watch.atNanos < 0 && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (watch.atNanos < 0)
        return 1;
    std::printf("%.1f\n", watch.atNanos / 1000.0);
    return 0;
}

// Nanoseconds per mouse event delivered to a tile of the paged launcher:
// swipes of a press, eight moves and a release, with the window as the
// application's event filter and then without it.
int swipeChild(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !prepareRoot(dir.path(), QStringLiteral("Pagehome"))) {
        std::fprintf(stderr, "cannot prepare a root for Pagehome\n");
        return 1;
    }
    qputenv("ZOV_ROOT", QFile::encodeName(dir.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
    s_screen = QSize(1280, 720);
    SetFramebufferSizeQuery(screenQuery);

    TestHostApp app(argc, argv);
    ZovWindowManager::instance()->show();
    ZovEvent show(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(&app, &show);
    ZovPlugin *plugin = app.getPlugin(APP_ID_LAUNCHER);
    QMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    QElapsedTimer limit;
    limit.start();
    QPushButton *tile = nullptr;
    while (!tile && limit.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tile = window ? window->findChild<QPushButton *>(QStringLiteral("btnRadio")) : nullptr;
    }
    if (!tile || !window->isVisible()) {
        std::fprintf(stderr, "the paged launcher did not come up\n");
        return 1;
    }
    // Short moves: no swipe turns the page, so every round is alike.
    auto run = [&](int swipes) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < swipes; ++i) {
            const QPoint at(tile->width() / 2, tile->height() / 2);
            QMouseEvent press(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tile, &press);
            for (int m = 1; m <= 8; ++m) {
                const QPoint to = at + QPoint(m, 0);
                QMouseEvent move(QEvent::MouseMove, to, tile->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(tile, &move);
            }
            QMouseEvent release(QEvent::MouseButtonRelease, at, tile->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tile, &release);
            tile->setDown(false);
        }
        return double(clock.nsecsElapsed()) / (swipes * 10.0);
    };
    const int swipes = 2000;
    run(200);
    const double with = run(swipes);
    app.removeEventFilter(window);
    run(200);
    const double without = run(swipes);
    std::printf("%.1f %.1f\n", with, without);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_LauncherFirstPaint"))
        return 2;
    if (argc == 2 && QByteArray(argv[1]) == "--swipe-child")
        return swipeChild(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QList<QByteArray> size = QByteArray(argv[3]).split('x');
        return child(argc, argv, QString::fromLatin1(argv[2]),
                     QSize(size.value(0).toInt(), size.value(1).toInt()));
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::printf("first 51001 to first paint, %d fresh processes per case\n", runs);
    for (const char *screen : { "800x480", "1280x720" }) {
        for (const char *launcher : { "empty", "Dashhome", "Clockhome", "Pagehome", "Tunehome", "Cratehome" }) {
            std::vector<double> us;
            for (int i = 0; i < runs; ++i) {
                QProcess run;
                run.start(QString::fromLocal8Bit(argv[0]),
                          { QStringLiteral("--child"), QString::fromLatin1(launcher), QString::fromLatin1(screen) });
                if (!run.waitForFinished(30000) || run.exitCode() != 0) {
                    std::fprintf(stderr, "%s %s: %s\n", launcher, screen, run.readAllStandardError().constData());
                    return 1;
                }
                us.push_back(run.readAllStandardOutput().trimmed().toDouble());
            }
            std::sort(us.begin(), us.end());
            const QString label = launcher == QByteArray("empty")
                ? QStringLiteral("empty ZovMainWindow (creation)")
                : QStringLiteral("%1").arg(QLatin1String(launcher));
            std::printf("%-9s %-32s median %9.1f us   best %9.1f us   worst %9.1f us\n", screen,
                        qPrintable(label), us[us.size() / 2], us.front(), us.back());
        }
    }

    std::printf("paged launcher's swipe filter, 1280x720, ns per mouse event (press, 8 moves, release),"
                " %d fresh processes\n", runs);
    std::vector<double> with, without;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.start(QString::fromLocal8Bit(argv[0]), { QStringLiteral("--swipe-child") });
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            std::fprintf(stderr, "swipe filter: %s\n", run.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
        with.push_back(figures.value(0).toDouble());
        without.push_back(figures.value(1).toDouble());
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    std::printf("%-42s median %9.1f ns   best %9.1f ns   worst %9.1f ns\n", "with the swipe filter",
                with[with.size() / 2], with.front(), with.back());
    std::printf("%-42s median %9.1f ns   best %9.1f ns   worst %9.1f ns\n", "without it",
                without[without.size() / 2], without.front(), without.back());
    return 0;
}
