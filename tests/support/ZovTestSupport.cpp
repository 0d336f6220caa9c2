/*
 * Gives tests their files, programs and clock. The test's own files are reached through
 * rootPath(), which first checks that a root exists, and the logs of fakes and stubs are read back
 * from files as lists. prepareDemoRoot() and makeTone() take their paths as given. Processes are
 * looked up in /proc, and the framework's tick count can be swapped for a clock the test moves by
 * hand.
 */
#include "ZovTestSupport.h"

#include "SystemHelpers_p.h"
#include "ZovRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <link.h>
#include <linux/input.h>

#include <cstring>
#include <unistd.h>

namespace ZovTest {

// qFatal ends the program, so a caller never gets an empty path or a missing folder.
QString root()
{
    const QString dir = ZovRootDir();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        qFatal("ZOV_ROOT is not set: run this test through zov-test-run (ctest does)");
    return dir;
}

QString rootPath(const QString &absolutePath)
{
    // Called for its check alone: without a root the test ends here, before the path is used.
    root();
    return ZovPath(absolutePath);
}

// The folder is fixed when this file is compiled; nothing checks that the result exists.
QString binPath(const char *relative)
{
    return QStringLiteral(ZOV_BIN_DIR) + QLatin1String(relative);
}

QString pluginPath(const char *relative)
{
    return QStringLiteral(ZOV_PLUGIN_DIR) + QLatin1String(relative);
}

QString testPluginPath(const char *relative)
{
    return QStringLiteral(ZOV_TEST_PLUGIN_DIR) + QLatin1String(relative);
}

QString sourcePath(const char *relative)
{
    return QStringLiteral(ZOV_SOURCE_DIR) + QLatin1String(relative);
}

QString buildPath(const char *relative)
{
    return QStringLiteral(ZOV_BUILD_DIR) + QLatin1String(relative);
}

// The out parameters are written only when the script has ended; on false they keep what the
// caller put there.
bool prepareDemoRoot(const QString &root, const QStringList &options, int *exitCode,
                     QByteArray *output, QByteArray *errors)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOV_BUILD_DIR"), buildPath(""));
    env.insert(QStringLiteral("ZOV_DEMO_ROOT"), root);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"),
                 QStringList{ sourcePath("/scripts/demo.sh"), QStringLiteral("--prepare") } + options);
    if (!script.waitForFinished(120000)) {
        script.kill();
        // Gives the killed script time to be collected before its QProcess is destroyed.
        script.waitForFinished(5000);
        return false;
    }
    *exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    *output = script.readAllStandardOutput();
    *errors = script.readAllStandardError();
    return true;
}

// Without an installName the built name is kept: "a" alone goes to /usr/lib/liba.so, "a" with "b"
// to /usr/lib/libb.so.
static bool copyPlugin(const QString &from, const QString &builtName, const QString &installName)
{
    const QString to = rootPath(QStringLiteral("/usr/lib/lib%1.so")
                                        .arg(installName.isEmpty() ? builtName : installName));
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite. Removing first also gives the copy a new inode, so a library
    // still mapped from the old file is not changed.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool installPlugin(const QString &builtName, const QString &installName)
{
    // Test plugins first, then the real ones.
    QString from = QStringLiteral(ZOV_TEST_PLUGIN_DIR "/lib%1.so").arg(builtName);
    // When neither folder has the plugin, the copy from the second one fails and the result is
    // false.
    if (!QFileInfo::exists(from))
        from = QStringLiteral(ZOV_PLUGIN_DIR "/lib%1.so").arg(builtName);
    return copyPlugin(from, builtName, installName);
}

bool installBuiltPlugin(const QString &name, const QString &installName)
{
    return copyPlugin(QStringLiteral(ZOV_PLUGIN_DIR "/lib%1.so").arg(name), name, installName);
}

// Takes the highest p_offset + p_filesz of the PT_LOAD segments: one at 0 of 0x800 bytes and one
// at 0x1000 of 0x300 give 0x1300. Data shorter than the ELF header, or a program header reaching
// past the end, gives 0.
qint64 elfLoadsEnd(const QByteArray &elf)
{
    ElfW(Ehdr) header;
    if (elf.size() < int(sizeof header))
        return 0;
    std::memcpy(&header, elf.constData(), sizeof header);
    qint64 end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        const qint64 at = qint64(header.e_phoff) + i * qint64(sizeof(ElfW(Phdr)));
        if (at + qint64(sizeof(ElfW(Phdr))) > elf.size())
            return 0;
        ElfW(Phdr) segment;
        // Copied out because the bytes at this offset need not be aligned for the struct.
        std::memcpy(&segment, elf.constData() + at, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = qMax(end, qint64(segment.p_offset + segment.p_filesz));
    }
    return end;
}

static QString fakeLogPath()
{
    const QByteArray env = qgetenv("ZOV_FAKE_LOG");
    return env.isEmpty() ? root() + QStringLiteral("/fake-calls.log") : QString::fromLocal8Bit(env);
}

// One line is one call, its words split at tabs. An empty argument stays as an empty entry, while
// the empty piece after the last newline is dropped. No log file means no calls.
QList<QStringList> fakeCalls()
{
    QList<QStringList> calls;
    QFile file(fakeLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            calls.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    }
    return calls;
}

QList<QStringList> fakeCalls(const QString &program)
{
    QList<QStringList> calls;
    for (const QStringList &call : fakeCalls()) {
        if (call.value(0) == program)
            calls.append(call);
    }
    return calls;
}

void clearFakeCalls()
{
    QFile::remove(fakeLogPath());
}

// For "date" with rc 3, /fake/date.out under the root gets the output and /fake/date.rc the text
// "3".
void scriptFake(const QString &program, const QByteArray &output, int rc)
{
    writeFile(QStringLiteral("/fake/%1.out").arg(program), output);
    writeFile(QStringLiteral("/fake/%1.rc").arg(program), QByteArray::number(rc));
}

QList<qint64> childProcesses(const QString &program)
{
    // /proc/<pid>/stat: "pid (name) state ppid ...", the name cut to 15 bytes.
    QList<qint64> pids;
    // Cut like the kernel's own copy, or a longer name would never match: "a-very-long-program" is
    // compared as "a-very-long-pro".
    const QByteArray name = QFile::encodeName(program).left(15);
    const QByteArray self = QByteArray::number(qint64(getpid()));
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // /proc also holds folders such as "sys" that are no process.
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open; it is then passed over.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const int open = stat.indexOf('(');
        // The last bracket, since the name may itself hold brackets and spaces. Past it and one
        // space, field 0 is the state and field 1 the parent: "12 (a b) S 7" gives 7.
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == name && fields.value(1) == self)
            pids << pid;
    }
    return pids;
}

bool processRunning(qint64 pid)
{
    // A zombie ("Z" in /proc/<pid>/stat) has ended; its parent (init, for an
    // orphan) has not collected it yet.
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const int close = stat.lastIndexOf(')');
    // In "7 (a b) Z 1" the last bracket is at 6 and the state at 8, so the answer is false.
    return close >= 0 && stat.mid(close + 2, 1) != "Z";
}

bool installRecordingScript(const QString &absolutePath)
{
    QFile source(QStringLiteral(ZOV_RECORDING_FAKE));
    if (!source.open(QIODevice::ReadOnly) || !writeFile(absolutePath, source.readAll()))
        return false;
    // Mode 0755: writeFile() does not set the execute bits a script needs to be started by path.
    return QFile::setPermissions(rootPath(absolutePath),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadGroup | QFile::ExeGroup
                                         | QFile::ReadOther | QFile::ExeOther);
}

QStringList stubLog()
{
    const QString text = QString::fromUtf8(readFile(QStringLiteral("/stub-events.log")));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void clearStubLog()
{
    QFile::remove(rootPath(QStringLiteral("/stub-events.log")));
}

// Without the variable nothing is written and the result is true, so an ordinary run goes on.
bool writeFactoryConfigFromEnv()
{
    const QByteArray config = qgetenv("ZOV_TEST_FACTORY_CONFIG");
    return config.isEmpty()
            || writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), config + '\n');
}

bool factoryConfigHas(const char *setting)
{
    return qgetenv("ZOV_TEST_FACTORY_CONFIG").contains(setting);
}

// The path is used as it is, not put under the root. Blocks until sox ends; a sox that cannot be
// started gives false too.
bool makeTone(const QString &path, int seconds)
{
    QDir().mkpath(QFileInfo(path).path());
    return QProcess::execute(QStringLiteral("sox"),
                             { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
                               QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path,
                               QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                               QStringLiteral("440") })
            == 0;
}

bool writeFile(const QString &absolutePath, const QByteArray &content)
{
    const QString path = rootPath(absolutePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

// A file that cannot be opened looks the same as an empty one.
QByteArray readFile(const QString &absolutePath)
{
    QFile file(rootPath(absolutePath));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool passTimers(int milliseconds)
{
    QTimer sentinel;
    sentinel.setSingleShot(true);
    QSignalSpy fired(&sentinel, &QTimer::timeout);
    sentinel.start(milliseconds);
    // Returns as soon as the timer fires; the extra ten seconds only bound the wait on a slow
    // machine.
    return fired.wait(milliseconds + 10000);
}

// Returned by reference so that a test can move it: from the start, tickClockMs() += 500 makes it
// 100500.
quint64 &tickClockMs()
{
    static quint64 now = 100000;
    return now;
}

static quint64 tickClockSource()
{
    return tickClockMs();
}

void useTickClock(bool use)
{
    SetTickCountSource(use ? tickClockSource : nullptr);
}

// With "emu -x" in the variable, program p and argument a give {emu, -x, p, a}; without it {p, a}.
// The split is at spaces, so an emulator argument cannot contain one.
QStringList programCommand(const QString &program, const QStringList &arguments)
{
    QStringList command = QString::fromLocal8Bit(qgetenv("ZOV_TEST_EMULATOR"))
                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command << program << arguments;
    return command;
}

bool underEmulator()
{
    return !qEnvironmentVariableIsEmpty("ZOV_TEST_EMULATOR");
}

void setProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    QStringList command = programCommand(program, arguments);
    // The list holds at least the program, so there is a first entry to take. Under an emulator
    // that entry is the emulator, and the program becomes an argument.
    process.setProgram(command.takeFirst());
    process.setArguments(command);
}

QStringList injectedTouches()
{
    // Shared by all callers in the process: each call starts where the last one stopped, with
    // position, pressure and touch unknown (-1) again.
    static int seen = 0;
    const QByteArray bytes = readFile(QStringLiteral("/dev/input/event0"));
    QStringList out;
    int x = -1;
    int y = -1;
    int pressure = -1;
    int touch = -1;
    bool afterPress = false;
    for (int at = seen; at + int(sizeof(input_event)) <= bytes.size(); at += int(sizeof(input_event))) {
        input_event record;
        std::memcpy(&record, bytes.constData() + at, sizeof record);
        if (record.type == EV_ABS && record.code == ABS_X)
            x = record.value;
        else if (record.type == EV_ABS && record.code == ABS_Y)
            y = record.value;
        else if (record.type == EV_ABS && record.code == ABS_PRESSURE)
            pressure = record.value;
        else if (record.type == EV_KEY && record.code == BTN_TOUCH)
            touch = record.value;
        // Values are only gathered until a sync closes the report. X 10, Y 20, pressure 255, touch
        // 1, sync gives "press 10 20"; the next report with another pressure gives nothing; X 30,
        // sync then gives "move 30 20".
        if (record.type != EV_SYN)
            continue;
        // Tested before the pressure, so a lift counts as a release even if the last pressure seen
        // was 255.
        if (touch == 0) {
            out << QStringLiteral("release");
            afterPress = false;
        } else if (pressure == 255) {
            out << QStringLiteral("press %1 %2").arg(x).arg(y);
            afterPress = true;
        } else if (afterPress) {
            afterPress = false;   // the press's second report
        } else {
            out << QStringLiteral("move %1 %2").arg(x).arg(y);
        }
    }
    // Stops at the last whole record, leaving a partly written one for the next call: with 24-byte
    // records, 60 bytes give 48.
    seen = bytes.size() - bytes.size() % int(sizeof(input_event));
    return out;
}

} // namespace ZovTest
