// A second process for the framework tests. Roles:
//   screen [WxH]            prints "<w>x<h> <code> <scale> <name> <800x480 scaled>"; with WxH the
//                           framebuffer query answers that size
//   second-instance         prints "running" (exit 1) or "first" (exit 0)
//   singleton NAME          the same for a ZovSingletonApp named NAME
//   crash segv|overflow|abort|fpe|term|term-then-segv|term-in-malloc|locked-segv|pipe|child
//                           installs the crash handler, then fails that way
//                           (child: forked children that have not run a
//                           program yet end by a signal; prints how they ended)
//   tied PIDFILE PROGRAM [ARGS...]
//                           starts PROGRAM as a TiedProcess, writes its pid to
//                           PIDFILE and runs until killed
//   player PIDFILE FILE     plays FILE with MediaPlayer, held paused; writes
//                           the player program's pid to PIDFILE once that has
//                           the file open and runs until killed
#include "ExceptionHandler.h"
#include "MediaPlayer.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "TiedProcess.h"
#include "ZovFramebuffer.h"
#include "ZovRoot.h"
#include "ZovSingletonApp.h"
#include "ZovTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSize>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_fakeWidth = 0;
int g_fakeHeight = 0;

bool fakeFramebuffer(int, int *width, int *height)
{
    *width = g_fakeWidth;
    *height = g_fakeHeight;
    return true;
}

int screen(int argc, char **argv)
{
    if (argc > 2 && sscanf(argv[2], "%dx%d", &g_fakeWidth, &g_fakeHeight) == 2)
        SetFramebufferSizeQuery(fakeFramebuffer);
    TestHostApp app(argc, argv);
    const QSize size = ZovApplication::getScreenSize();
    const SResolutionCode code = ZovApplication::getMostSimilarSRCCode();
    QSize form(800, 480);
    ZovApplication::getUIScaleSize(form);
    printf("%dx%d %d %s %s %dx%d\n", size.width(), size.height(), int(code),
           qPrintable(QString::number(double(ZovApplication::getUIScale()))),
           qPrintable(ZovApplication::getSResolutionName(code)), form.width(), form.height());
    return 0;
}

int secondInstance(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    const bool running = app.isRunning();
    printf("%s\n", running ? "running" : "first");
    return running ? 1 : 0;
}

int singleton(int argc, char **argv)
{
    ZovSingletonApp app(argc > 2 ? argv[2] : "ZovSingletonTest", argc, argv);
    const bool running = app.isRunning();
    printf("%s\n", running ? "running" : "first");
    return running ? 1 : 0;
}

template<typename Condition>
void waitFor(Condition done)
{
    while (!done())
        usleep(10000);
}

// A real fault the compiler cannot see coming (a store through a null
// pointer is undefined, and an optimising build may drop it): a write to a
// page that allows no access.
void segv()
{
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}

// Recurses until the stack runs out (8 MiB, as on the unit).
unsigned long overflow(unsigned long depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    if (depth == 0)
        return 0;
    return overflow(depth - 1) + frame[0];
}

// SIGTERM lands on the main thread while it holds the main heap's lock:
// malloc_stats() keeps it while it writes, here to a full pipe, which blocks.
void termInMalloc()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {};
    while (write(fds[1], block, sizeof(block)) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
    FILE *full = fdopen(fds[1], "w");
    setvbuf(full, nullptr, _IONBF, 0);

    FILE *const saved = stderr;
    const pthread_t mainThread = pthread_self();
    const QByteArray blocked = QByteArray::number(SYS_write) + " 0x" + QByteArray::number(fds[1], 16) + ' ';
    std::thread([saved, mainThread, blocked] {
        // Until the main thread sits in write(2) on the full pipe. Under
        // qemu-user its syscall file shows the host's call numbers; the
        // kernel's wait channel tells a blocked pipe write there.
        const QString task = QStringLiteral("/proc/self/task/%1/").arg(getpid());
        waitFor([&] {
            QFile syscall(task + QLatin1String("syscall"));
            QFile wchan(task + QLatin1String("wchan"));
            return (syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith(blocked))
                    || (wchan.open(QIODevice::ReadOnly) && wchan.readAll().endsWith("pipe_write"));
        });
        stderr = saved;
        pthread_kill(mainThread, SIGTERM);
    }).detach();
    stderr = full;
    malloc_stats();
}

int crash(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    app.setTag(APP_TAG_PRODUCT_TYPE, 0x102);
    app.setTag(APP_TAG_MCU_TYPE, 0x2a);
    app.setTag(APP_TAG_CAN_TYPE, 0x11);

    ExceptionHandler handler;
    handler.init();
    ExceptionHandler::setPauses(10, 5);
    fflush(stdout);

    const char *how = argc > 2 ? argv[2] : "segv";
    if (!strcmp(how, "segv")) {
        segv();
    } else if (!strcmp(how, "overflow")) {
        struct rlimit stack = { 8 << 20, 8 << 20 };
        setrlimit(RLIMIT_STACK, &stack);
        printf("%lu\n", overflow(~0UL));
    } else if (!strcmp(how, "abort")) {
        abort();
    } else if (!strcmp(how, "fpe")) {
        raise(SIGFPE);
    } else if (!strcmp(how, "term")) {
        raise(SIGTERM);
    } else if (!strcmp(how, "term-then-segv")) {
        raise(SIGTERM);
        segv();
    } else if (!strcmp(how, "term-in-malloc")) {
        termInMalloc();
    } else if (!strcmp(how, "pipe")) {
        int fds[2];
        if (pipe(fds) != 0)
            return 3;
        close(fds[0]);
        const bool broken = write(fds[1], "x", 1) < 0 && errno == EPIPE;
        printf("%s\n", broken ? "EPIPE" : "no EPIPE");
        // Children can still be waited for.
        QProcess child;
        child.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 3") });
        child.waitForFinished(10000);
        printf("qprocess=%d %d\n", int(child.exitStatus()), child.exitCode());
        printf("system=%d\n", system("exit 3"));
        return 0;
    } else if (!strcmp(how, "child")) {
        // As a QProcess child between fork and exec: one is terminated,
        // one faults. The first is stopped once it runs its own code, not
        // while the fork itself still ends in it.
        int ready[2];
        if (pipe(ready) != 0)
            return 1;
        const pid_t waiting = fork();
        if (waiting == 0) {
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1)
            return 1;
        const pid_t faulting = fork();
        if (faulting == 0) {
            raise(SIGSEGV);
            _exit(0);
        }
        kill(waiting, SIGTERM);
        int status = 0;
        waitpid(waiting, &status, 0);
        printf("terminated=%d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -1);
        waitpid(faulting, &status, 0);
        printf("faulted=%d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -1);
        return 0;
    } else if (!strcmp(how, "locked-segv")) {
        // An update holds the reboot lock; a second thread faults while the
        // first fault is being handled; the update ends later.
        LockRebootSystem();
        const QString tmpLog = ZovPath(QStringLiteral("/tmp/minidump"));
        const QString logDir = ZovPath(QStringLiteral("/data/minidump"));
        std::thread([tmpLog] {
            waitFor([&] { return QFileInfo::exists(tmpLog); });
            raise(SIGABRT);
        }).detach();
        std::thread([logDir] {
            waitFor([&] { return !QDir(logDir).entryList({ QStringLiteral("err-*.log") }).isEmpty(); });
            usleep(300000);
            QFile marker(ZovPath(QStringLiteral("/tmp/unlocked")));
            marker.open(QIODevice::WriteOnly);
            marker.close();
            UnLockRebootSystem();
        }).detach();
        segv();
    }
    printf("still running\n");
    return 0;
}

bool writePid(const char *path, qint64 pid)
{
    QSaveFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(pid)) > 0 && file.commit();
}

int tied(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    QStringList arguments;
    for (int i = 4; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TiedProcess child;
    child.start(QString::fromLocal8Bit(argv[3]), arguments);
    if (!child.waitForStarted(30000) || !writePid(argv[2], child.processId()))
        return 1;
    return app.exec();
}

bool hasFileOpen(qint64 pid, const QString &path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}

int player(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[3])).canonicalFilePath();
    MediaPlayer player;
    player.playMusicFile(file, 0);
    // Unpaced test output would play the file out at once.
    player.pause();
    const QList<qint64> players = ZovTest::childProcesses(QStringLiteral("mplayer"));
    if (players.size() != 1)
        return 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!hasFileOpen(players.first(), file))
            return;
        poll.stop();
        if (!writePid(argv[2], players.first()))
            app.exit(1);
    });
    poll.start(20);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    const char *role = argc > 1 ? argv[1] : "";
    if (!strcmp(role, "screen"))
        return screen(argc, argv);
    if (!strcmp(role, "second-instance"))
        return secondInstance(argc, argv);
    if (!strcmp(role, "singleton"))
        return singleton(argc, argv);
    if (!strcmp(role, "crash"))
        return crash(argc, argv);
    if (!strcmp(role, "tied"))
        return tied(argc, argv);
    if (!strcmp(role, "player"))
        return player(argc, argv);
    fprintf(stderr, "usage: zovtesthelper screen|second-instance|singleton|crash|tied|player ...\n");
    return 2;
}
