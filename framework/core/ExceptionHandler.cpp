#include "ExceptionHandler.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic_flag s_handling = ATOMIC_FLAG_INIT;   // set when the handler starts, never cleared
pthread_t s_handlingThread;

// Paths inside the root, fixed at init() so the handler need not build them.
char s_tmpLog[1024];
char s_logDir[1024];

useconds_t s_settleUs = 200000;
useconds_t s_pollUs = 100000;

void copyPath(char *to, size_t size, const QString &path)
{
    const QByteArray native = ZovPathNative(path);
    snprintf(to, size, "%s", native.constData());
}

// The signal's own action: ends the process (core for the faults).
[[noreturn]] void takeDefaultAction(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

// Copies the file at from to the descriptor to.
void copyFileTo(const char *from, int to)
{
    const int in = open(from, O_RDONLY);
    if (in < 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(in, buffer, sizeof(buffer))) > 0)
        writeAll(to, buffer, size_t(n));
    close(in);
}

// Appends the kernel log to fd: dmesg with its output on the file.
void appendKernelLog(int fd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, STDOUT_FILENO);
        execlp("dmesg", "dmesg", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void crashHandler(int sig)
{
    if (s_handling.test_and_set()) {
        // The handler itself failed: end here. Another thread's fault waits
        // for the handling thread, which ends the process; returning would
        // run the faulting code again.
        if (pthread_equal(pthread_self(), s_handlingThread))
            takeDefaultAction(sig);
        for (;;)
            pause();
    }
    s_handlingThread = pthread_self();

    srand(unsigned(GetTickCountMs()));
    char logPath[1100];
    snprintf(logPath, sizeof(logPath), "%s/err-%d.log", s_logDir, rand() % 10);

    const QString header = QStringLiteral("AppVer:%1\nSystemVer:%2\nHardwareInfos:%3\n"
                                          "ErrorCode:%4\nCallStack:\n")
                                   .arg(GetAppVersionString(), GetSystemVersionString(),
                                        GetHardwareInfoString())
                                   .arg(sig);
    void *frames[512];
    const int frameCount = backtrace(frames, 512);

    const int fd = open(s_tmpLog, O_RDWR | O_CREAT | O_TRUNC, 0664);
    if (fd < 0) {
        qDebug() << "Create TMP Error Log Failed!";
    } else {
        const QByteArray text = header.toLocal8Bit();
        writeAll(fd, text.constData(), size_t(text.size()));
        backtrace_symbols_fd(frames, frameCount, fd);
        appendKernelLog(fd);
        close(fd);
    }

    FileSystemService::CheckPath(QString::fromLocal8Bit(s_logDir));
    qDebug() << "Record Error Log:" << logPath;

    const int out = open(logPath, O_WRONLY | O_CREAT | O_TRUNC, 0664);
    if (out >= 0) {
        copyFileTo(s_tmpLog, out);
        close(out);
    }
    system("sync");
    usleep(s_settleUs);
    copyFileTo(s_tmpLog, STDOUT_FILENO);

    if (sig == SIGTERM)
        takeDefaultAction(sig);

    // Wait for the reboot: at once without holders of the reboot lock, else
    // when the last holder unlocks. Returning would only fault again.
    const int rebootsBefore = RebootSystemRunCount();
    RequestRebootSystem();
    while (RebootSystemRunCount() == rebootsBefore)
        usleep(s_pollUs);
    takeDefaultAction(sig);
}

} // namespace

ExceptionHandler::ExceptionHandler()
{
}

void ExceptionHandler::setPauses(int settleMs, int pollMs)
{
    s_settleUs = useconds_t(settleMs) * 1000;
    s_pollUs = useconds_t(pollMs) * 1000;
}

void ExceptionHandler::init()
{
    copyPath(s_tmpLog, sizeof(s_tmpLog), QStringLiteral("/tmp/minidump"));
    copyPath(s_logDir, sizeof(s_logDir), QStringLiteral("/data/minidump"));

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = crashHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int sig : { SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGTERM })
        sigaction(sig, &action, nullptr);
    // SIGCHLD keeps its default action (it never ends the process): ignoring
    // it makes the kernel reap children itself, and then QProcess and
    // system() can no longer learn how a child ended.
    signal(SIGPIPE, SIG_IGN);
}

void ExceptionHandler::printCallStack()
{
    void *frames[128];
    const int count = backtrace(frames, 128);
    char **symbols = backtrace_symbols(frames, count);
    qDebug() << "printCallStack";
    for (int i = 0; i < count; ++i)
        qDebug() << QStringLiteral("[%1] %2 \n").arg(i).arg(QString::fromLocal8Bit(symbols ? symbols[i] : ""));
    free(symbols);
}
