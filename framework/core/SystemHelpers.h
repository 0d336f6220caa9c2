#pragma once

#include "AppTagId.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class QFile;
class QProcess;

// Milliseconds of the monotonic clock; does not jump when the date is set.
quint64 GetTickCountMs();

// What only the application object knows: the system version label of the
// factory settings and the product configuration tags. It installs them;
// without them (tools, daemons) the label keeps its default and the hardware
// info is empty.
struct SystemInfoSource {
    std::function<QString(const QString &fallback)> versionLabel;
    std::function<unsigned(AppTagId)> tag;
};
void SetSystemInfoSource(const SystemInfoSource &source);

// Version texts and the product configuration.
QString GetAppVersionString();        // "V3.16.00.MMdd" from the library's build date
QString GetSystemVersionString();     // system version label + kernel build date
QString GetHardwareInfoString();      // product-mcu-bt-radio-can-sound-tv-dvd, hex
QString GetMCUVersion();              // first line of /tmp/mcu_version, kept once read
QString GetMCUVersion_ZOV();          // first line of /tmp/zov_mcu_version, kept once read

// The kernel's build date "yyyy-MM-dd" from the text of
// "/proc/sys/kernel/version" (build number, "UTC" and "CST" removed), after
// label and a blank when label is not empty; no date when it does not parse.
QString SystemVersionFromKernelText(const QString &kernelVersion, const QString &label);

// Writes a status file such as "/tmp/mcu_version": the text and a line
// break, replacing what was there, through WriteFileSynced. No shell is
// involved.
bool WriteStatusFile(const QString &path, const QString &text);

// Writes a file that must be whole once this answers true (a picture, a
// file exported to a disk). The bytes go to a new file of a fresh name
// beside path ("<path>.XXXXXX"), which is flushed, synced and closed, each
// step checked, and only then renamed over path, so a failure, a pulled
// disk or a power cut leaves either the old file or the new one whole; a
// link at path is replaced, never followed. path is used as given (no root
// prefix). False, with one warning naming the file and the error, when a
// step fails; the temporary is then removed.
bool WriteFileSynced(const QString &path, const QByteArray &bytes);

// Opens file (by its fileName()) for reading when it names a regular file,
// directly or through links. Anything else (a FIFO, a device node, a
// folder) is refused without waiting: a FIFO with no writer would block
// the open for ever. False, with one warning naming the file and the
// reason, when it is refused or does not open.
bool OpenRegularFileReadOnly(QFile &file);

// Creates or empties file (by its fileName()) for writing when that is, or
// becomes, a regular file; a FIFO, device node or folder of that name is
// refused without waiting. False, with one warning, when refused or not
// opened.
bool OpenRegularFileWriteOnly(QFile &file);

// Whether a key of the factory settings ("FactoryConfig.ini") holds one of
// the factory menu's access codes: FactoryPassword, FactoryAdminPassword and
// any other key ending in "Password" (any case). A "Group/" prefix and
// blanks around the key are ignored. The codes never leave the unit.
bool IsAccessCodeKey(QByteArray key);

// What "touch" does to a file such as "/tmp/zovloaddriver", without running
// it: created empty when missing, its times set to now.
bool TouchFile(const QString &path);

// What RunProgram does with a program still running at its time limit:
// kill it, or leave it to end on its own (a tool writing flash, which must
// not be cut off), collected then by a thread of ours. A program left so
// holds the reboot lock until it has ended.
enum class ProgramAtLimit { Kill, LeaveRunning };

// Outside programs: by name through PATH (or a full path), with an argument
// list and no shell. RunProgram waits up to timeoutMs and answers the exit
// code, -1 when the program did not start, did not end in time (killed or
// left running, as atLimit says) or did not end normally; output, when
// given, gets its standard output. StartProgram leaves the program running
// on its own, as a shell line ending in "&" does, and answers whether it
// started. Both log the command line.
int RunProgram(const QString &program, const QStringList &arguments = QStringList(),
               int timeoutMs = 30000, QByteArray *output = nullptr,
               ProgramAtLimit atLimit = ProgramAtLimit::Kill);
bool StartProgram(const QString &program, const QStringList &arguments = QStringList());

// A program left running at its time limit is not run again beside itself:
// while it has not ended, RunProgram with LeaveRunning answers -1 for the
// same program without starting it.
bool IsProgramLeftRunning(const QString &program);
// Takes over a QProcess whose wait is over while its tool still runs (one
// writing flash): it is left to end on its own, counts as left running and
// holds the reboot lock until then, and is deleted at its end.
void LeaveProcessRunning(QProcess *process);

// A program run as a child whose end matters: started as RunProgram starts
// one (standard input and output on /dev/null) while the caller goes on.
// finished(exitCode) follows a normal end. As with QProcess, a program that
// cannot be started reports errorOccurred(), and one ended by a signal
// reports errorOccurred() and then finished(-1). The signals come in the
// object's thread. A program still running when the object goes is killed.
class ChildProgram : public QObject
{
    Q_OBJECT

public:
    explicit ChildProgram(QObject *parent = nullptr);
    ~ChildProgram() override;

    // False, and errorOccurred() later, when it did not start; false at
    // once while an earlier start still runs.
    bool start(const QString &program, const QStringList &arguments = QStringList());
    bool isRunning() const { return m_running; }

signals:
    void finished(int exitCode);
    void errorOccurred();

protected:
    void customEvent(QEvent *event) override;

private:
    struct Watch;
    std::shared_ptr<Watch> m_watch;
    bool m_running = false;
};

// Command output. get_command_output stores at most max lines (line breaks
// removed, each newly allocated); free them with free_command_output.
QString GetCMDOutput(const QString &cmd);
int get_command_output(const char *cmd, char **lines, int max);
void free_command_output(char **lines, int count);

// Reboot lock: while holders keep the count above 0 a requested reboot waits
// for the last unlock.
void LockRebootSystem();
void UnLockRebootSystem();
void RequestRebootSystem();
int GetRebootSystemLockCount();

// Languages of the user interface, in the order the settings show them.
extern QStringList LanguageNameList;
extern QList<unsigned> LanguageValueList;
QStringList GetLanguageNameList();
QList<unsigned> GetLanguageValueList();
QString GetLanguageName(unsigned value);

// Display data set of the SoC, switched through the boot environment.
bool ChangeVyrdata(const QString &name);
QString GetVyrdataChangeName();
