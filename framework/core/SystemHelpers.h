#pragma once

#include "AppTagId.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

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
// break, replacing what was there. No shell is involved.
bool WriteStatusFile(const QString &path, const QString &text);

// Outside programs: by name through PATH (or a full path), with an argument
// list and no shell. RunProgram waits up to timeoutMs and answers the exit
// code, -1 when the program did not start, did not end in time (it is then
// killed) or did not end normally; output, when given, gets its standard
// output. StartProgram leaves the program running on its own, as a shell
// line ending in "&" does, and answers whether it started. Both log the
// command line.
int RunProgram(const QString &program, const QStringList &arguments = QStringList(),
               int timeoutMs = 30000, QByteArray *output = nullptr);
bool StartProgram(const QString &program, const QStringList &arguments = QStringList());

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
