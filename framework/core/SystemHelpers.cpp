#include "SystemHelpers.h"
#include "SystemHelpers_p.h"

#include "AppTagId.h"
#include "ZovFdIo.h"
#include "ZovLogging.h"
#include "ZovRoot.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {
TickCountSource s_tickSource = nullptr;
}

void SetTickCountSource(TickCountSource source)
{
    s_tickSource = source;
}

quint64 GetTickCountMs()
{
    if (s_tickSource)
        return s_tickSource();
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint64(ts.tv_sec) * 1000 + quint64(ts.tv_nsec) / 1000000;
}

// ---------------------------------------------------------------- versions

QString AppVersionFromBuildDate(const QString &buildDate)
{
    // __DATE__ pads a day below 10 with a space: "Mar  5 2023".
    QString text = buildDate;
    text.replace(QLatin1String("  "), QLatin1String(" 0"));
    const QDate date = QLocale(QLocale::English).toDate(text, QStringLiteral("MMM dd yyyy"));
    return (QStringLiteral("V3.16.00") + date.toString(QStringLiteral(".MMdd"))).trimmed();
}

QString GetAppVersionString()
{
    return AppVersionFromBuildDate(QStringLiteral(__DATE__));
}

QString SystemVersionFromKernelText(const QString &kernelVersion, const QString &label)
{
    QString text = kernelVersion;
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(^#\\S+)")).match(text);
    if (match.hasMatch()) {
        text.remove(match.captured(1));
        text.remove(QLatin1String("UTC"));
        text.remove(QLatin1String("CST"));
    }
    const QDateTime built = QDateTime::fromString(text.trimmed(), Qt::TextDate);
    const QString date = built.date().toString(QStringLiteral("yyyy-MM-dd")).trimmed();

    QString prefix = label;
    if (!prefix.trimmed().isEmpty())
        prefix = prefix.trimmed() + QLatin1Char(' ');
    return prefix + date;
}

static SystemInfoSource s_infoSource;

void SetSystemInfoSource(const SystemInfoSource &source)
{
    s_infoSource = source;
}

QString GetSystemVersionString()
{
    static QString cache;
    if (!cache.isEmpty())
        return cache;

    QFile file(ZovPath(QStringLiteral("/proc/sys/kernel/version")));
    if (!file.open(QIODevice::ReadOnly))
        return cache;
    QByteArray content = file.readAll();
    file.close();
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);

    QString label = QStringLiteral("Linux_3.4.0_");
    if (s_infoSource.versionLabel)
        label = s_infoSource.versionLabel(label);
    cache = SystemVersionFromKernelText(QString::fromUtf8(content), label);
    return cache;
}

QString GetHardwareInfoString()
{
    if (!s_infoSource.tag)
        return QString();
    const auto &tag = s_infoSource.tag;
    const QLatin1Char zero('0');
    return QStringLiteral("%1-%2-%3-%4-%5-%6-%7-%8")
            .arg(tag(APP_TAG_PRODUCT_TYPE) & 0xFF, 2, 16, zero)
            .arg(tag(APP_TAG_MCU_TYPE), 4, 16, zero)
            .arg(tag(APP_TAG_BLUETOOTH_TYPE), 2, 16, zero)
            .arg(tag(APP_TAG_RADIO_TYPE), 2, 16, zero)
            .arg(tag(APP_TAG_CAN_TYPE), 2, 16, zero)
            .arg(tag(APP_TAG_SOUND_TYPE), 2, 16, zero)
            .arg(tag(APP_TAG_TV_TYPE), 2, 16, zero)
            .arg(tag(APP_TAG_DVD_TYPE), 2, 16, zero);
}

// The version files are written as UTF-8 text and a line break; the line
// break stays part of the version read back.
static QString readFirstLine(const QString &path, QString &cache)
{
    if (!cache.isEmpty())
        return cache;
    QFile file(ZovPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return cache;
    QByteArray line = file.readLine();
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    cache = QString::fromUtf8(line);
    return cache;
}

QString GetMCUVersion()
{
    static QString cache;
    return readFirstLine(QStringLiteral("/tmp/mcu_version"), cache);
}

QString GetMCUVersion_ZOV()
{
    static QString cache;
    return readFirstLine(QStringLiteral("/tmp/zov_mcu_version"), cache);
}

bool WriteStatusFile(const QString &path, const QString &text)
{
    return WriteFileSynced(ZovPath(path), text.toUtf8() + '\n');
}

bool WriteFileSynced(const QString &path, const QByteArray &bytes)
{
    // A fresh name beside the file, created new: a link or a leftover at
    // the name (a disk brought in, a world-writable /tmp) is never followed.
    // Named so that a copy a power cut leaves is removed by a later write.
    ZovRemoveStaleTemporaries(QFile::encodeName(path).constData());
    QTemporaryFile file(path + QStringLiteral(".tmp%1.XXXXXX").arg(QString::fromStdString(ZovTemporaryTag())));
    if (!file.open()) {
        qCWarning(lcZovApp) << "cannot write" << path << ":" << file.errorString();
        return false;
    }
    // A write the disk cut short leaves the OS error, not always one on
    // the file.
    QString reason;
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reason = errno != 0 ? QString::fromLocal8Bit(::strerror(errno)) : file.errorString();
    } else {
        // Readable by all, as a file made by open() is; a disk without
        // modes (FAT) keeps its own.
        ::fchmod(file.handle(), 0644);
        if (::fsync(file.handle()) != 0)
            reason = QString::fromLocal8Bit(::strerror(errno));
    }
    file.close();
    if (reason.isEmpty() && file.error() != QFileDevice::NoError)
        reason = file.errorString();
    if (!reason.isEmpty()) {
        qCWarning(lcZovApp) << "cannot write" << file.fileName() << ":" << reason;
        return false;
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcZovApp) << "cannot rename" << file.fileName() << "to" << path << ":" << ::strerror(errno);
        return false;
    }
    file.setAutoRemove(false);
    // The rename itself reaches the disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool TouchFile(const QString &path)
{
    const QByteArray target = QFile::encodeName(ZovPath(path));
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 || futimens(fd, nullptr) != 0) {
        qCWarning(lcZovApp) << "cannot touch" << target << ":" << strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

bool IsAccessCodeKey(QByteArray key)
{
    const int slash = key.lastIndexOf('/');
    if (slash >= 0)
        key = key.mid(slash + 1);
    return key.trimmed().toLower().endsWith("password");
}

bool OpenRegularFileReadOnly(QFile &file)
{
    const QString path = file.fileName();
    // Looked at first without waiting: a FIFO with no writer would block
    // an open for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcZovApp) << "cannot open" << path << ":" << ::strerror(errno);
        return false;
    }
    struct stat checked;
    const bool regular = ::fstat(fd, &checked) == 0 && S_ISREG(checked.st_mode);
    ::close(fd);
    if (!regular) {
        qCWarning(lcZovApp) << "not a regular file, not opened:" << path;
        return false;
    }
    // Opened by name, so that the file keeps it for a reopen; it must still
    // be the file looked at.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcZovApp) << "cannot open" << path << ":" << file.errorString();
        return false;
    }
    struct stat opened;
    if (::fstat(file.handle(), &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino) {
        qCWarning(lcZovApp) << "not a regular file, not opened:" << path;
        file.close();
        return false;
    }
    return true;
}

bool OpenRegularFileWriteOnly(QFile &file)
{
    const QString path = file.fileName();
    // Opened without waiting: a FIFO with no reader would block an open for
    // writing for ever.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        qCWarning(lcZovApp) << "cannot create" << path << ":" << ::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        qCWarning(lcZovApp) << "not a regular file, not written:" << path;
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        qCWarning(lcZovApp) << "cannot open" << path << ":" << file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- commands

QString GetCMDOutput(const QString &cmd)
{
    FILE *stream = popen(cmd.toLocal8Bit().constData(), "r");
    if (!stream) {
        printf("GetCMDOutput popen error!\n");
        fflush(stdout);
        return QString();
    }
    QString output;
    char buffer[1024];
    while (fgets(buffer, sizeof(buffer), stream))
        output += QString::fromUtf8(buffer);
    pclose(stream);
    return output;
}

int get_command_output(const char *cmd, char **lines, int max)
{
    FILE *stream = popen(cmd, "r");
    if (!stream) {
        printf("poepn command:%s error:%s\n", cmd, strerror(errno));
        fflush(stdout);
        return -1;
    }
    int count = 0;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), stream)) {
        const size_t length = strlen(buffer);
        if (length == 0 || buffer[length - 1] != '\n')
            continue;   // a piece without its line break is dropped
        buffer[length - 1] = '\0';
        if (count >= max)
            break;
        if (asprintf(&lines[count], "%s", buffer) < 0)
            break;
        ++count;
    }
    pclose(stream);
    return count;
}

void free_command_output(char **lines, int count)
{
    for (int i = 0; i < count; ++i) {
        free(lines[i]);
        lines[i] = nullptr;
    }
}

// ---------------------------------------------------------------- reboot lock

// Sequentially consistent on both sides: a request that still sees a lock
// and the unlock that clears it cannot both miss each other.
static std::atomic<int> s_rebootLockCount{0};
static std::atomic<bool> s_rebootRequested{false};
static QAtomicInt s_rebootRunCount;

void LockRebootSystem()
{
    ++s_rebootLockCount;
}

void UnLockRebootSystem()
{
    // Never below 0: an unlock without a lock changes nothing.
    int count = s_rebootLockCount.load();
    while (count > 0 && !s_rebootLockCount.compare_exchange_weak(count, count - 1)) {
    }
    if (s_rebootRequested.load())
        RequestRebootSystem();
}

void RequestRebootSystem()
{
    s_rebootRequested.store(true);
    if (s_rebootLockCount.load() == 0) {
        system("sync && sleep 1 && reboot");
        s_rebootRunCount.fetchAndAddOrdered(1);
    }
}

int GetRebootSystemLockCount()
{
    return s_rebootLockCount.load();
}

int RebootSystemRunCount()
{
    return s_rebootRunCount.loadAcquire();
}

// ---------------------------------------------------------------- languages

QStringList LanguageNameList;
QList<unsigned> LanguageValueList;

namespace {
struct Language {
    unsigned value;
    const char *name;   // UTF-8
};
const Language kLanguages[] = {
    { 0x1000, "English" },
    { 0x1001, "简体中文" },
    { 0x1002, "繁體中文" },
    { 0x1003, "Português brasileiro" },
    { 0x1004, "한국의" },
    { 0x1005, "Español" },
    { 0x1006, "Dansk" },
    { 0x1007, "Protuguês" },
    { 0x1008, "Italiano" },
    { 0x1009, "עִבְרִית" },
    { 0x100A, "Русский язык" },
    { 0x100B, "Türkçe" },
    { 0x100D, "Deutsch" },
    { 0x100E, "Français" },
    { 0x100C, "Dutch" },
    { 0x100F, "にほんご" },
};
} // namespace

QStringList GetLanguageNameList()
{
    if (LanguageNameList.isEmpty()) {
        for (const Language &language : kLanguages)
            LanguageNameList << QString::fromUtf8(language.name);
    }
    return LanguageNameList;
}

QList<unsigned> GetLanguageValueList()
{
    if (LanguageValueList.isEmpty()) {
        for (const Language &language : kLanguages)
            LanguageValueList << language.value;
    }
    return LanguageValueList;
}

QString GetLanguageName(unsigned value)
{
    const int index = GetLanguageValueList().indexOf(value);
    if (index < 0)
        return QStringLiteral("Unkown");
    return GetLanguageNameList().value(index);
}

// ---------------------------------------------------------------- outside programs

namespace {

QString commandLineText(const QString &program, const QStringList &arguments)
{
    return (QStringList(program) + arguments).join(QLatin1Char(' '));
}

} // namespace

namespace {

// The program is started with posix_spawnp: the child shares the caller's
// memory until it execs, so nothing of this (large) process is copied and its
// pages are not made copy-on-write, as a fork would.
struct SpawnArguments {
    explicit SpawnArguments(const QString &program, const QStringList &arguments)
    {
        encoded.reserve(arguments.size() + 1);
        encoded.append(QFile::encodeName(program));
        for (const QString &argument : arguments)
            encoded.append(QFile::encodeName(argument));
        for (QByteArray &item : encoded)
            argv.push_back(item.data());
        argv.push_back(nullptr);
    }
    QList<QByteArray> encoded;
    std::vector<char *> argv;
};

// A program run and waited for reads /dev/null and writes its output to
// outFd (or /dev/null), its errors to /dev/null. A detached one keeps ours
// and gets a session of its own. SIGPIPE is back at its default in both.
pid_t spawnProgram(const QString &program, const QStringList &arguments, int outFd, bool detached)
{
    const SpawnArguments args(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!detached) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (detached)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args.argv.front(), &actions, &attributes,
                                   args.argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

qint64 monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Blocks until the child ends and collects it; answers its wait status.
int collectChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Waits for the child until the deadline (-1: none), reading its output from
// outFd meanwhile (closed, and set to -1, at its end). Answers whether the
// child ended; status gets its wait status.
bool waitForChild(pid_t pid, int &outFd, qint64 deadline, QByteArray *output, int *status)
{
    // Most programs run here end within a few milliseconds: looked for every
    // millisecond at first, every 10 ms after the first 50.
    const qint64 started = monotonicMs();
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        const int pauseMs = monotonicMs() - started < 50 ? 1 : 10;
        const qint64 left = deadline < 0 ? pauseMs : deadline - monotonicMs();
        if (left <= 0)
            return false;
        const int slice = int(qMin<qint64>(left, pauseMs));
        if (outFd >= 0) {
            pollfd readable = { outFd, POLLIN, 0 };
            if (poll(&readable, 1, slice) > 0) {
                char buffer[4096];
                const ssize_t n = read(outFd, buffer, sizeof(buffer));
                if (n > 0) {
                    output->append(buffer, int(n));
                    continue;
                }
                if (n == 0) {
                    // End of its output: only the exit is left to wait for.
                    close(outFd);
                    outFd = -1;
                }
            }
        } else {
            const timespec pause = { 0, long(slice) * 1000000L };
            nanosleep(&pause, nullptr);
        }
    }
    // What it wrote before it ended.
    if (outFd >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(outFd, buffer, sizeof(buffer))) > 0)
            output->append(buffer, int(n));
        close(outFd);
        outFd = -1;
    }
    return true;
}

// Programs left running past their time limit that have not ended yet, by
// name, with the number of copies. Never destroyed: a collecting thread may
// still end one while the process exits.
std::mutex s_leftRunningMutex;

QHash<QString, int> &leftRunning()
{
    static auto *programs = new QHash<QString, int>;
    return *programs;
}

void markLeftRunning(const QString &program)
{
    std::lock_guard<std::mutex> lock(s_leftRunningMutex);
    ++leftRunning()[program];
}

void unmarkLeftRunning(const QString &program)
{
    std::lock_guard<std::mutex> lock(s_leftRunningMutex);
    auto it = leftRunning().find(program);
    if (it != leftRunning().end() && --it.value() <= 0)
        leftRunning().erase(it);
}

// A thread of ours collects the child's exit, whenever that comes. What it
// still writes to outFd (taken over) is read meanwhile and dropped at its
// end, so a full or closed pipe does not stop it. With leftProgram (the
// child left running past its limit, marked so) the mark goes and the
// caller's reboot lock is given back once the child is collected; a reboot
// requested meanwhile then runs on this thread.
void collectLater(pid_t pid, int outFd, const QString &leftProgram)
{
    std::thread([pid, outFd, leftProgram] {
        if (outFd < 0) {
            collectChild(pid);
        } else {
            int fd = outFd;
            QByteArray dropped;
            int status = 0;
            waitForChild(pid, fd, -1, &dropped, &status);
        }
        if (!leftProgram.isNull()) {
            unmarkLeftRunning(leftProgram);
            UnLockRebootSystem();
        }
    }).detach();
}

std::atomic<int> s_timeLimitCapMs { 0 };

} // namespace

void SetProgramTimeLimitCap(int ms)
{
    s_timeLimitCapMs = ms;
}

int RunProgram(const QString &program, const QStringList &arguments, int timeoutMs,
               QByteArray *output, ProgramAtLimit atLimit)
{
    if (atLimit == ProgramAtLimit::LeaveRunning && IsProgramLeftRunning(program)) {
        qCWarning(lcZovApp).noquote() << "run:" << commandLineText(program, arguments)
                                      << "not started: an earlier" << program
                                      << "left running at its time limit has not ended";
        return -1;
    }
    const int capMs = s_timeLimitCapMs;
    if (capMs > 0 && (timeoutMs < 0 || timeoutMs > capMs))
        timeoutMs = capMs;
    int pipeFds[2] = { -1, -1 };
    if (output) {
        output->clear();
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            pipeFds[0] = pipeFds[1] = -1;
    }
    const qint64 deadline = timeoutMs < 0 ? -1 : monotonicMs() + timeoutMs;
    const pid_t pid = spawnProgram(program, arguments, pipeFds[1], false);
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    int rc = -1;
    if (pid > 0) {
        if (pipeFds[0] >= 0)
            fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
        int status = -1;   // stays so when the child cannot be waited for
        if (waitForChild(pid, pipeFds[0], deadline, output, &status)) {
            if (WIFEXITED(status))
                rc = WEXITSTATUS(status);
        } else if (atLimit == ProgramAtLimit::LeaveRunning) {
            qCWarning(lcZovApp).noquote() << "run:" << commandLineText(program, arguments)
                                          << "still running at its time limit, left to end, pid" << pid;
            // A reboot now would cut it off all the same: held off until
            // it has ended.
            LockRebootSystem();
            markLeftRunning(program);
            collectLater(pid, pipeFds[0], program);
            pipeFds[0] = -1;
        } else {
            kill(pid, SIGKILL);
            int none = -1;
            waitForChild(pid, none, monotonicMs() + 1000, nullptr, &status);
        }
    }
    if (pipeFds[0] >= 0)
        close(pipeFds[0]);
    qCInfo(lcZovApp).noquote() << "run:" << commandLineText(program, arguments) << "->" << rc;
    return rc;
}

bool IsProgramLeftRunning(const QString &program)
{
    std::lock_guard<std::mutex> lock(s_leftRunningMutex);
    return leftRunning().contains(program);
}

void LeaveProcessRunning(QProcess *process)
{
    if (!process)
        return;
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    const QString program = process->program();
    LockRebootSystem();
    markLeftRunning(program);
    // Given back once, at its end, its failed start or its deletion,
    // whichever comes first.
    auto held = std::make_shared<bool>(true);
    const auto release = [held, program] {
        if (!*held)
            return;
        *held = false;
        unmarkLeftRunning(program);
        UnLockRebootSystem();
    };
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, release] {
                         release();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, release](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        release();
        process->deleteLater();
    });
    QObject::connect(process, &QObject::destroyed, release);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    const pid_t pid = spawnProgram(program, arguments, -1, true);
    const bool started = pid > 0;
    if (started)
        collectLater(pid, -1, QString());
    qCInfo(lcZovApp).noquote() << "start:" << commandLineText(program, arguments)
                                << (started ? "" : "(failed)");
    return started;
}

// The waiting thread hands the end over only while the object lives; the
// object kills the program only while it has not been collected.
struct ChildProgram::Watch {
    std::mutex mutex;
    ChildProgram *receiver = nullptr;
    pid_t pid = -1;
};

namespace {

class ChildEndEvent : public QEvent
{
public:
    static QEvent::Type kind()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    ChildEndEvent(bool started, int status) : QEvent(kind()), started(started), status(status) {}
    const bool started;
    const int status;   // as waitpid gives it
};

} // namespace

ChildProgram::ChildProgram(QObject *parent)
    : QObject(parent)
{
}

ChildProgram::~ChildProgram()
{
    if (!m_watch)
        return;
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    m_watch->receiver = nullptr;
    if (m_watch->pid > 0)
        kill(m_watch->pid, SIGKILL);
}

bool ChildProgram::start(const QString &program, const QStringList &arguments)
{
    if (m_running) {
        qCWarning(lcZovApp).noquote() << "child already running, not started:"
                                      << commandLineText(program, arguments);
        return false;
    }
    const pid_t pid = spawnProgram(program, arguments, -1, false);
    if (pid <= 0) {
        qCWarning(lcZovApp).noquote() << "child not started:" << commandLineText(program, arguments);
        QCoreApplication::postEvent(this, new ChildEndEvent(false, 0));
        return false;
    }
    m_running = true;
    auto watch = std::make_shared<Watch>();
    watch->receiver = this;
    watch->pid = pid;
    m_watch = watch;
    std::thread([watch, pid] {
        const int status = collectChild(pid);
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->pid = -1;
        if (watch->receiver)
            QCoreApplication::postEvent(watch->receiver, new ChildEndEvent(true, status));
    }).detach();
    return true;
}

void ChildProgram::customEvent(QEvent *event)
{
    if (event->type() != ChildEndEvent::kind()) {
        QObject::customEvent(event);
        return;
    }
    const auto *end = static_cast<const ChildEndEvent *>(event);
    if (!end->started) {
        emit errorOccurred();
        return;
    }
    m_running = false;
    if (WIFEXITED(end->status)) {
        emit finished(WEXITSTATUS(end->status));
        return;
    }
    emit errorOccurred();
    emit finished(-1);
}

// ---------------------------------------------------------------- display data set

bool ChangeVyrdata(const QString &name)
{
    // The tool writes the data set to flash: cut off, it would spoil the
    // next boot. One past its time limit is a failure, left to end.
    const bool ok = RunProgram(QStringLiteral("change-vyrdata"), { name }, 30000, nullptr,
                               ProgramAtLimit::LeaveRunning) == 1;
    qDebug() << "\n\nupdate vyrdata:" << name << (ok ? " ok!\n\n" : " failed!\n\n");
    return ok;
}

QString GetVyrdataChangeName()
{
    QProcess process;
    process.start(QStringLiteral("fw_printenv"), { QStringLiteral("change-vyrdata-name") });
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    QByteArray bytes = process.readAllStandardOutput();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString output = QString::fromUtf8(bytes);
    const QStringList parts = output.split(QLatin1Char('='));
    if (parts.size() != 2 || parts.at(0) != QLatin1String("change-vyrdata-name"))
        return QString();
    qDebug() << "GetVyrdataChangeName" << output.trimmed();
    return parts.at(1).trimmed();
}
