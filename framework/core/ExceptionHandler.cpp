#include "ExceptionHandler.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "ZovFdIo.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic_flag s_handling = ATOMIC_FLAG_INIT;   // set when the handler starts, never cleared
pthread_t s_handlingThread;

// Paths inside the root, fixed at init() so the handler need not build them.
char s_tmpLog[1024];
char s_logDir[1024];

useconds_t s_settleUs = 200000;
useconds_t s_pollUs = 100000;

// The faulting thread's call stack, taken in the handler.
void *s_frames[512];
int s_frameCount = 0;

// The handler wakes the crash thread through this pipe and waits: the crash
// thread writes the log and ends the process. It holds no lock that the
// interrupted code may hold (a signal landing inside malloc must not stop
// the log, the reboot or the end).
int s_wakeFds[2] = { -1, -1 };
pthread_t s_crashThread;

const int kSignals[] = { SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGTERM };

// The handler's own stack for the thread that installed it: a fault from a
// stack that ran out still gets its log and its reboot.
void *s_altStack = nullptr;

// The process that installed the handler. A forked child keeps the handler
// and the pipe until it runs its program; its signals are its own.
pid_t s_pid = 0;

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

// Copies the file at from to the descriptor to.
void copyFileTo(const char *from, int to)
{
    const int in = open(from, O_RDONLY);
    if (in < 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(in, buffer, sizeof(buffer))) > 0)
        ZovWriteFull(to, buffer, size_t(n));
    close(in);
}

// Appends the kernel log to fd (dmesg's output).
void appendKernelLog(int fd)
{
    QByteArray log;
    RunProgram(QStringLiteral("dmesg"), QStringList(), 10000, &log);
    ZovWriteFull(fd, log.constData(), size_t(log.size()));
}

// The crash log, the reboot and the end, for the signal sig.
[[noreturn]] void writeLogAndEnd(int sig)
{
    srand(unsigned(GetTickCountMs()));
    char logPath[1100];
    snprintf(logPath, sizeof(logPath), "%s/err-%d.log", s_logDir, rand() % 10);

    const QString header = QStringLiteral("AppVer:%1\nSystemVer:%2\nHardwareInfos:%3\n"
                                          "ErrorCode:%4\nCallStack:\n")
                                   .arg(GetAppVersionString(), GetSystemVersionString(),
                                        GetHardwareInfoString())
                                   .arg(sig);

    // Made afresh: a link left at the name in /tmp is not written through.
    unlink(s_tmpLog);
    const int fd = open(s_tmpLog, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0) {
        qDebug() << "Create TMP Error Log Failed!";
    } else {
        const QByteArray text = header.toLocal8Bit();
        ZovWriteFull(fd, text.constData(), size_t(text.size()));
        backtrace_symbols_fd(s_frames, s_frameCount, fd);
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

void *crashThread(void *)
{
    free(malloc(1));   // this thread's own heap from the start
    for (;;) {
        int sig = 0;
        if (!ZovReadFull(s_wakeFds[0], &sig, sizeof(sig)))
            return nullptr;
        writeLogAndEnd(sig);
    }
}

void crashHandler(int sig)
{
    if (getpid() != s_pid)
        takeDefaultAction(sig);
    if (s_handling.test_and_set()) {
        // The handling itself failed (an abort() in the crash thread
        // unblocks its signal): end here. Another thread's fault waits for
        // the handling, which ends the process; returning would run the
        // faulting code again.
        if (pthread_equal(pthread_self(), s_handlingThread)
                || (s_wakeFds[1] >= 0 && pthread_equal(pthread_self(), s_crashThread)))
            takeDefaultAction(sig);
        for (;;)
            pause();
    }
    s_handlingThread = pthread_self();
    s_frameCount = backtrace(s_frames, 512);

    // Only write(2) and pause(2) here: the crash thread does the rest.
    if (s_wakeFds[1] >= 0 && ZovWriteFull(s_wakeFds[1], &sig, sizeof(sig))) {
        for (;;)
            pause();
    }
    writeLogAndEnd(sig);   // no crash thread: here, as well as it goes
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
    s_pid = getpid();
    copyPath(s_tmpLog, sizeof(s_tmpLog), QStringLiteral("/tmp/minidump"));
    copyPath(s_logDir, sizeof(s_logDir), QStringLiteral("/data/minidump"));

    // backtrace() loads its unwinder on first use: not in the handler.
    void *frame = nullptr;
    backtrace(&frame, 1);

    // The crash thread, with the caught signals blocked: they never run the
    // handler there.
    if (s_wakeFds[0] < 0 && pipe2(s_wakeFds, O_CLOEXEC) == 0) {
        sigset_t caught, before;
        sigemptyset(&caught);
        for (int sig : kSignals)
            sigaddset(&caught, sig);
        pthread_sigmask(SIG_BLOCK, &caught, &before);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (pthread_create(&s_crashThread, &attributes, crashThread, nullptr) != 0) {
            close(s_wakeFds[0]);
            close(s_wakeFds[1]);
            s_wakeFds[0] = s_wakeFds[1] = -1;
        }
        pthread_attr_destroy(&attributes);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    if (!s_altStack) {
        const size_t size = std::max<size_t>(256 * 1024, 4 * size_t(SIGSTKSZ));
        s_altStack = malloc(size);
        if (s_altStack) {
            stack_t stack;
            memset(&stack, 0, sizeof(stack));
            stack.ss_sp = s_altStack;
            stack.ss_size = size;
            if (sigaltstack(&stack, nullptr) != 0) {
                free(s_altStack);
                s_altStack = nullptr;
            }
        }
    }

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = crashHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int sig : kSignals)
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
