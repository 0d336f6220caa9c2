#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// Helpers for tests run by zov-test-run: the test's root, the recording fakes'
// log, stub plugins and files inside the root.
namespace ZovTest {

QString root();                                  // $ZOV_ROOT, checked to exist
QString rootPath(const QString &absolutePath);   // same as ZovPath()

// Places in this checkout: the built programs, plugins and test plugins, and
// the source tree (relative starting with "/"). Test programs take them from
// here, not from their own compile flags, so that their objects are alike in
// every checkout and the compiler cache serves a clone in another folder.
QString binPath(const char *relative);
QString pluginPath(const char *relative);
QString testPluginPath(const char *relative);
QString sourcePath(const char *relative);
// Anything else the build made (relative to the build folder, starting with
// "/"; zov_test_build_paths() in CMake defines such names).
QString buildPath(const char *relative);

// Runs scripts/demo.sh --prepare with options into root (no install, no
// build, no unit started); false when it did not end within two minutes.
// Its exit code (-1 for a crash) and output go to the out parameters.
bool prepareDemoRoot(const QString &root, const QStringList &options, int *exitCode,
                     QByteArray *output, QByteArray *errors);

// Copies lib<builtName>.so (test plugins first, then the real plugins) to
// <root>/usr/lib/lib<installName>.so.
bool installPlugin(const QString &builtName, const QString &installName = QString());
// Copies the real plugin lib<name>.so, never a test stub of the same name,
// to <root>/usr/lib/lib<installName>.so (lib<name>.so without one).
bool installBuiltPlugin(const QString &name, const QString &installName = QString());
// Where the loadable segments of a library of this machine's ELF class end in
// its file (0: none found). A cut before it is one dlopen would map past the
// end of the file; section headers and debug data after it are not loaded.
qint64 elfLoadsEnd(const QByteArray &elf);

// Every call the recording fakes saw, oldest first: {program, arg1, ...}.
QList<QStringList> fakeCalls();
// Only the calls of one program.
QList<QStringList> fakeCalls(const QString &program);
void clearFakeCalls();
// Makes the fake <program> print text and exit with rc.
void scriptFake(const QString &program, const QByteArray &output, int rc = 0);

// The processes running program (by file name) whose parent is this one,
// ended ones not yet collected (zombies) too.
QList<qint64> childProcesses(const QString &program);
// Whether process pid is running: false once it has ended, collected or not.
bool processRunning(qint64 pid);

// A recording fake at absolutePath under the root (e.g. "/etc/all.sh"): it
// records its file name and arguments in the fakes' log.
bool installRecordingScript(const QString &absolutePath);

// Lines the stub plugins wrote to <root>/stub-events.log.
QStringList stubLog();

// The touches injected since the last call, as the touch device under the
// root ("/dev/input/event0") got them: "press X Y", "move X Y" or "release"
// per touch (a press's second report is not counted).
QStringList injectedTouches();
void clearStubLog();

// ZOV_TEST_FACTORY_CONFIG ("Key=value" lines) lets ctest run one program
// again with other factory settings: written to FactoryConfig.ini here.
bool writeFactoryConfigFromEnv();
bool factoryConfigHas(const char *setting);   // e.g. "EnableBackgroundMode=1"

// A 440 Hz tone of `seconds` made by sox (8 kHz, mono, 16 bits; the format
// from path's suffix) at path, its folder made first.
bool makeTone(const QString &path, int seconds);

bool writeFile(const QString &absolutePath, const QByteArray &content);   // under the root
QByteArray readFile(const QString &absolutePath);                         // under the root

// The sentinel of "nothing happens": runs the event loop until a timer
// started now for `milliseconds` has fired. Every timer started before it
// with at most half that interval has had its turn by then.
bool passTimers(int milliseconds);

// A millisecond clock the test sets and moves (100000 at the start).
// useTickClock(true) makes it the framework's tick count, false gives the
// real clock back; the clock keeps its time across the two.
quint64 &tickClockMs();
void useTickClock(bool use);

// The command that runs one of the project's own programs (a simulator, a
// peer, a daemon), through ZOV_TEST_EMULATOR in a cross build:
// {emulator..., program, arguments...}.
QStringList programCommand(const QString &program, const QStringList &arguments = QStringList());
// Sets process up to run programCommand(program, arguments).
void setProgram(QProcess &process, const QString &program, const QStringList &arguments = QStringList());
// True when the test runs through an emulator (a cross build).
bool underEmulator();

} // namespace ZovTest

// Skips a test whose timing an emulator cannot keep, there only, with the reason.
#define ZOV_SKIP_UNDER_EMULATOR(reason)                                      \
    do {                                                                     \
        if (ZovTest::underEmulator())                                        \
            QSKIP("not under the emulator of a cross build: " reason);       \
    } while (false)
