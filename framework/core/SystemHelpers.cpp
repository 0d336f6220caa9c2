#include "SystemHelpers.h"
#include "SystemHelpers_p.h"

#include "AppTagId.h"
#include "ZovLogging.h"
#include "ZovRoot.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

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
    const QString target = ZovPath(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcZovApp) << "cannot write" << target << ":" << file.errorString();
        return false;
    }
    file.write(text.toUtf8() + '\n');
    if (!file.commit()) {
        qCWarning(lcZovApp) << "cannot write" << target << ":" << file.errorString();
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

static QAtomicInt s_rebootLockCount;
static volatile bool s_rebootRequested = false;
static QAtomicInt s_rebootRunCount;

void LockRebootSystem()
{
    s_rebootLockCount.fetchAndAddOrdered(1);
}

void UnLockRebootSystem()
{
    // Never below 0: an unlock without a lock changes nothing.
    int count = s_rebootLockCount.loadAcquire();
    while (count > 0 && !s_rebootLockCount.testAndSetOrdered(count, count - 1))
        count = s_rebootLockCount.loadAcquire();
    if (s_rebootRequested)
        RequestRebootSystem();
}

void RequestRebootSystem()
{
    s_rebootRequested = true;
    if (s_rebootLockCount.loadAcquire() == 0) {
        system("sync && sleep 1 && reboot");
        s_rebootRunCount.fetchAndAddOrdered(1);
    }
}

int GetRebootSystemLockCount()
{
    return s_rebootLockCount.loadAcquire();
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

int RunProgram(const QString &program, const QStringList &arguments, int timeoutMs,
               QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    int rc = -1;
    if (!process.waitForFinished(timeoutMs)) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
    } else if (process.exitStatus() == QProcess::NormalExit) {
        rc = process.exitCode();
    }
    if (output)
        *output = process.readAllStandardOutput();
    qCInfo(lcZovApp).noquote() << "run:" << commandLineText(program, arguments) << "->" << rc;
    return rc;
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    const bool started = QProcess::startDetached(program, arguments);
    qCInfo(lcZovApp).noquote() << "start:" << commandLineText(program, arguments)
                                << (started ? "" : "(failed)");
    return started;
}

// ---------------------------------------------------------------- display data set

bool ChangeVyrdata(const QString &name)
{
    QProcess process;
    process.start(QStringLiteral("change-vyrdata"), { name }, QIODevice::ReadWrite);
    bool ok = process.waitForFinished(30000)
            && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 1;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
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
