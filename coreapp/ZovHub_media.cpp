#include "ZovHub.h"

#include "AppIdDefine.h"
#include "CopyFactoryConfigDialog.h"
#include "FileSystemService.h"
#include "MediaDatabase.h"
#include "MediaFileScanner.h"
#include "SystemHelpers.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovThread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/vfs.h>

// Opens (creating or replacing a damaged file where needed) the database of
// each media kind once at start-up.
void ZovHub::checkMediaDatabases()
{
    for (MediaFileType type : { MEDIA_FILE_MUSIC, MEDIA_FILE_VIDEO, MEDIA_FILE_IMAGE }) {
        MediaDatabase database(type, MediaDatabase::DB_WRITE);
        database.getMediaFileType();
    }
}

namespace {

bool realDiskStat(const QString &path, quint64 &freeBlocks, quint64 &totalBlocks, quint64 &blockSize)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    freeBlocks = quint64(info.f_bfree);
    totalBlocks = quint64(info.f_blocks);
    blockSize = quint64(info.f_bsize);
    return true;
}

ZovHub::DiskStat s_diskStat = realDiskStat;
QThread::Priority s_scanPriority = QThread::IdlePriority;

// How long the hub's end waits for its scans, all together.
constexpr int kScanStopWaitMs = 3000;

// Scan threads and the GUI thread each write "DiskIdentify.config", and the
// media databases remove it: one key at a time, under their one lock, so
// that no slot's value is lost or written back after the removal.
//
// removals: the count of removed database files read when the scan started
// (-1: not read). When it changed since, the slot's rows may have gone with
// a file: an empty text is stored instead, so that the disk is scanned
// again, and the result is false.
bool storeDiskIdentity(int disk, const QString &identity, int removals = -1)
{
    QMutexLocker lock(&MediaDatabase::diskIdentifyLock());
    const bool rowsKept = removals < 0 || removals == MediaDatabase::removedDbFileCount();
    ZovIniConfig store(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config")), 0);
    store.setValue(QStringLiteral("Disk-%1").arg(disk), rowsKept ? identity : QString());
    store.flush();
    return rowsKept;
}

QString storedDiskIdentity(int disk)
{
    QMutexLocker lock(&MediaDatabase::diskIdentifyLock());
    ZovIniConfig store(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config")), 0);
    return store.value(QStringLiteral("Disk-%1").arg(disk), QString()).toString();
}

// A scan thread that tells the GUI thread whether its database writes
// failed, and how many database files had been removed when it started.
class ScanThread : public ZovThread
{
public:
    std::atomic<bool> writeFailed { false };
    std::atomic<int> removedDbFiles { -1 };
};

// What a scan thread gets at its start: the mounted path, then the
// partition paths, one per line.
QStringList scanParams(const QThread *thread)
{
    auto *zov = qobject_cast<const ZovThread *>(thread);
    return zov ? zov->getStringParam().split(QLatin1Char('\n')) : QStringList();
}

} // namespace

void ZovHub::setDiskStatSource(DiskStat stat)
{
    s_diskStat = stat ? stat : realDiskStat;
}

void ZovHub::setScanPriority(QThread::Priority priority)
{
    s_scanPriority = priority;
}

QString ZovHub::getDiskIdentifyString(const QStringList &partitionPaths)
{
    QStringList parts;
    for (const QString &path : partitionPaths) {
        quint64 freeBlocks = 0;
        quint64 totalBlocks = 0;
        quint64 blockSize = 0;
        s_diskStat(path, freeBlocks, totalBlocks, blockSize);
        parts << path + QStringLiteral(":%1/%2/%3").arg(freeBlocks).arg(totalBlocks).arg(blockSize);
    }
    return parts.join(QLatin1Char(';'));
}

void ZovHub::onDiskDeviceStatusChange(int diskType, int diskStatus)
{
    qDebug() << "ZovHub::onDiskDeviceStatusChange" << diskType << diskStatus;
    if (diskStatus == DISK_STATUS_MOUNTED) {
        const QString mountedPath = FileSystemService::GetDiskMountedPath(DiskDeviceType(diskType));
        // Reported after the disk went (and its removal was reported).
        if (mountedPath.isEmpty()) {
            qDebug() << "disk no longer mounted:" << diskType;
            return;
        }
        addAppStates(APP_STATE_DISK_MOUNTED);
        checkFactoryConfig(DiskDeviceType(diskType));
        // Its questions run event loops of their own: the disk may be gone.
        if (FileSystemService::GetDiskMountedPath(DiskDeviceType(diskType)) != mountedPath) {
            qDebug() << "disk removed during the factory check:" << diskType;
            return;
        }
        onMediaFileChange(DiskDeviceType(diskType), DISK_STATUS_MOUNTED);
        emit diskDeviceStatusChange(diskType, diskStatus);
        const int autoStart = getFactorySetting(QStringLiteral("AutoStartMedia"), 0).toInt();
        if (autoStart != 0) {
            const unsigned app = autoStart == 2 ? APP_ID_VIDEO : autoStart == 3 ? APP_ID_MEDIA : APP_ID_MUSIC;
            ZovEvent show(APP_ID_MAIN, app, ZOV_EVENT_SHOW_APP);
            QCoreApplication::sendEvent(this, &show);
        }
        return;
    }
    if (diskStatus == DISK_STATUS_UNMOUNTED && FileSystemService::GetMounteDiskCount() == 0)
        removeAppStates(APP_STATE_DISK_MOUNTED);
    onMediaFileChange(DiskDeviceType(diskType), DiskDeviceStatus(diskStatus));
    emit diskDeviceStatusChange(diskType, diskStatus);
}

void ZovHub::onMediaFileChange(DiskDeviceType device, DiskDeviceStatus status)
{
    if (ZovThread *current = m_scanThreads.take(device)) {
        disconnect(current, nullptr, this, nullptr);
        current->interrupt();
    }
    if (status != DISK_STATUS_MOUNTED)
        return;
    // The thread gets the disk's paths by value: the registry is the GUI
    // thread's.
    ZovThread *thread = new ScanThread;
    thread->setLongParam(device);
    thread->setStringParam((QStringList(FileSystemService::GetDiskMountedPath(device))
                            + FileSystemService::getDiskPartitionPaths(device))
                                   .join(QLatin1Char('\n')));
    thread->connectRunMeoth(this, SLOT(onScannerThreadMeoth()));
    m_scanThreads.insert(device, thread);
    m_liveScanThreads.removeAll(nullptr);
    m_liveScanThreads << thread;
    connect(thread, &QThread::finished, this, &ZovHub::onScannerFinished);
    // Every scan thread is deleted once it ended, interrupted or not.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The slot's earlier scan may still be in its set-up, about to clear the
    // slot's rows: the new one waits for its end.
    const QPointer<ZovThread> old = m_lastScanThreads.value(device);
    m_lastScanThreads.insert(device, thread);
    const auto start = [thread] {
        if (!thread->isRunning() && !thread->isFinished())   // once only
            thread->start(QThread::InheritPriority);
    };
    if (old && !old->isFinished()) {
        connect(old, &QThread::finished, thread, start);
        if (!old->isFinished())
            return;
    }
    start();
}

// A scan runs a slot of this object and uses the program's statics (the
// scanner's patterns, the identity lock, the loggers): none may outlive the
// hub. A scan waiting for an earlier one of its slot is not started any more.
void ZovHub::stopScanThreads()
{
    for (const QPointer<ZovThread> &thread : qAsConst(m_liveScanThreads)) {
        if (thread)
            thread->interrupt();
    }
    const QDeadlineTimer deadline(kScanStopWaitMs);
    for (const QPointer<ZovThread> &thread : qAsConst(m_liveScanThreads)) {
        if (!thread)
            continue;
        if (!thread->wait(deadline)) {
            qCWarning(lcZovHub) << "scan thread of disk" << thread->getLongParam() << "did not end in"
                                << kScanStopWaitMs << "ms";
            continue;
        }
        delete thread.data();   // ended or never started: its queued start and deleteLater go too
    }
    m_liveScanThreads.clear();
    m_scanThreads.clear();
    m_lastScanThreads.clear();
}

void ZovHub::onScannerDiskDeviceStatusChange(int device, int status)
{
    // A report of a scan that ended with its disk's removal comes late.
    if (FileSystemService::GetDiskMountedPath(DiskDeviceType(device)).isEmpty())
        return;
    FileSystemService::UpdateDiskDeviceScanerStatus(DiskDeviceType(device), DiskDeviceStatus(status));
    emit diskDeviceStatusChange(device, status);
}

void ZovHub::onScannerThreadMeoth()
{
    auto *thread = qobject_cast<ZovThread *>(QThread::currentThread());
    if (!thread)
        return;
    qDebug() << "onScannerFiles thread start:" << thread;
    const auto disk = DiskDeviceType(thread->getLongParam());
    QStringList params = scanParams(thread);
    const QString mountedPath = params.takeFirst();
    if (mountedPath.isEmpty()) {
        qDebug() << "Not find disk mounted path, device:" << disk;
    } else {
        // Read before the databases open: a file removed from then on may
        // hold rows of this scan.
        if (auto *scan = dynamic_cast<ScanThread *>(thread))
            scan->removedDbFiles = MediaDatabase::removedDbFileCount();
        MediaFileScanner scanner(disk);
        const QString stored = storedDiskIdentity(disk);
        if (thread->isInterrupted()) {
            // the disk went while the databases opened: nothing to clear
        } else if (!stored.trimmed().isEmpty() && stored == getDiskIdentifyString(params) && !scanner.isEmptyDataBase()) {
            qDebug() << "Insert Same Disk, Do not scanner!";
        } else {
            // Empty while scanning: a scan cut short is repeated next time.
            storeDiskIdentity(disk, QString());
            // Passed on only while this is the slot's scan: one interrupted
            // (its disk went) may still have reports on their way.
            const QPointer<ZovThread> scan(thread);
            connect(
                    &scanner, &MediaFileScanner::mediaFileScanning, this,
                    [this, scan](int device, int status) {
                        if (scan && m_scanThreads.value(device) == scan.data())
                            onScannerDiskDeviceStatusChange(device, status);
                    },
                    Qt::QueuedConnection);
            thread->setPriority(s_scanPriority);
            scanner.startScannerFiles(mountedPath);
            if (scanner.writeFailed()) {
                if (auto *scan = dynamic_cast<ScanThread *>(thread))
                    scan->writeFailed = true;
            }
        }
    }
    qDebug() << "onScannerFiles thread end:" << thread;
}

void ZovHub::onScannerFinished()
{
    auto *thread = qobject_cast<ZovThread *>(sender());
    if (!thread)
        return;
    disconnect(thread, nullptr, this, nullptr);
    const int disk = int(thread->getLongParam());
    qDebug() << "onScannerFinished" << disk << thread << (thread->isInterrupted() ? "true" : "false");
    QStringList params = scanParams(thread);
    const QString mountedPath = params.takeFirst();
    // A slot that was no longer mounted was not scanned: nothing to record.
    if (!thread->isInterrupted() && !mountedPath.isEmpty()) {
        // A list the database did not take in full is scanned again.
        auto *scan = dynamic_cast<ScanThread *>(thread);
        const bool writeFailed = scan && scan->writeFailed;
        if (writeFailed)
            qCWarning(lcZovHub) << "media scan: database write failed; the disk is scanned again next time";
        const bool recorded = storeDiskIdentity(disk, writeFailed ? QString() : getDiskIdentifyString(params),
                                                scan ? scan->removedDbFiles.load() : -1);
        if (!recorded && !writeFailed)
            qCWarning(lcZovHub) << "media scan: a media database was removed during the scan; the disk is scanned again next time";
        FileSystemService::UpdateDiskDeviceScanerStatus(DiskDeviceType(disk), DISK_STATUS_SCANNED);
        emit diskDeviceStatusChange(disk, DISK_STATUS_SCANNED);
    }
    if (m_scanThreads.value(disk) == thread)
        m_scanThreads.remove(disk);
}

// ---------------------------------------------------------------- factory configuration

CopyFactoryConfigDialog *gAutoCopyDlg = nullptr;
int gAutoCopyTimerCount = 0;

namespace {

// The factory files a service disk may carry in "zov_factory_configs/", in
// the order they are copied; the CarPlay icon goes where the system keeps it.
struct FactoryFile {
    const char *name;
    bool toProfile;   // copied to "/zovprofile/"; its user-data copy then goes
};

const FactoryFile kFactoryFiles[] = {
    { "IRKey.config", true },
    { "VirKey.config", true },
    { "FactoryConfig.ini", true },
    { "ZovProductInfo.ini", true },
    { "carplay_120x120.png", false },
    { "DoziDeve.config", true },
};

const QLatin1String kFactoryFolder("zov_factory_configs/");

QString carPlayIconPath()
{
    const QString path = qEnvironmentVariable("CARPLAY_OEM_ICON_PATH");
    return ZovPath(path.isEmpty() ? QStringLiteral("/etc/icon_120x120.png") : path);
}

QString rootPath()
{
    return ZovPath(QStringLiteral("/"));
}

// The access-code lines at the top level of a factory settings file, as the
// unit reads them, in file order.
QByteArray accessCodeLines(const QString &path)
{
    IniFile ini;
    QByteArray lines;
    if (ini.load(QFile::encodeName(path).toStdString()) != 0)
        return lines;
    if (const inifile::IniSection *top = ini.getSection(std::string())) {
        for (const inifile::IniItem &item : top->items) {
            const QByteArray key = QByteArray::fromStdString(item.key);
            if (IsAccessCodeKey(key))
                lines += key + '=' + QByteArray::fromStdString(item.value) + '\n';
        }
    }
    return lines;
}

// A factory settings copy without access codes, as the unit exports it,
// gets the unit's current ones at its top; one with codes of its own is
// kept as it is. False when the copy cannot be read or written.
bool keepAccessCodes(const QString &copy, const QString &current)
{
    if (!accessCodeLines(copy).isEmpty())
        return true;
    const QByteArray codes = accessCodeLines(current);
    if (codes.isEmpty())
        return true;
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "factory copy: cannot read" << copy << file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "factory copy: cannot read" << copy << file.errorString();
        return false;
    }
    file.close();
    bytes.insert(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0, codes);
    return WriteFileSynced(copy, bytes);
}

} // namespace

// A service disk's factory files replace the unit's after the user said Ok.
// The folder carries no signature: whoever plugs in a disk with it and
// confirms configures the unit.
void ZovHub::checkFactoryConfig(DiskDeviceType disk)
{
    if (gAutoCopyDlg)
        return;

    QList<const FactoryFile *> found;
    QStringList sources;
    for (QString partition : FileSystemService::getDiskPartitionPaths(disk)) {
        if (!partition.endsWith(QLatin1Char('/')))
            partition += QLatin1Char('/');
        const QString folder = partition + kFactoryFolder;
        if (!QFileInfo(folder).isDir())
            continue;
        for (const FactoryFile &file : kFactoryFiles) {
            const QString source = folder + QLatin1String(file.name);
            if (QFileInfo(source).isFile()) {
                found << &file;
                sources << source;
            }
        }
        if (!sources.isEmpty())
            break;
    }
    if (sources.isEmpty())
        return;

    {
        CopyFactoryConfigDialog question;
        QTimer countdown;
        gAutoCopyDlg = &question;
        gAutoCopyTimerCount = 0;
        countdown.setInterval(1000);
        connect(&countdown, &QTimer::timeout, this, &ZovHub::onAutoCopyConfigsTimer);
        countdown.start();
        onAutoCopyConfigsTimer();
        question.setText(tr("Find the factory configuration file, do you upgrade it?"));
        const int answer = question.showModel();
        countdown.stop();
        gAutoCopyDlg = nullptr;
        gAutoCopyTimerCount = 0;
        if (answer != QDialog::Accepted)
            return;
    }

    // Reboots wait while the root is writable; every way out below makes
    // it read-only again and releases the lock.
    LockRebootSystem();
    const int remounted = RunProgram(QStringLiteral("mount"),
                                     { QStringLiteral("-o"), QStringLiteral("remount,rw"), rootPath() });
    qDebug() << "remount rootfs rw:" << remounted;

    // A profile file or the icon is copied beside the one it replaces and
    // renamed over it once on the disk: a power cut or a full disk leaves
    // the old file or the new one, never a part of it.
    int succeeded = 0;
    int failed = 0;
    QStringList copiedProfiles;
    QString copiedIcon;
    for (int i = 0; i < sources.size(); ++i) {
        const FactoryFile &file = *found.at(i);
        const QString profile = ZovPath(QStringLiteral("/zovprofile/")) + QLatin1String(file.name);
        const QString target = file.toProfile ? profile : carPlayIconPath();
        const QString destination = target + QStringLiteral(".new");
        bool copied = RunProgram(QStringLiteral("cp"), { QStringLiteral("-f"), sources.at(i), destination }) == 0;
        // The unit's factory menu codes stay when the disk's file has none.
        if (copied && qstrcmp(file.name, "FactoryConfig.ini") == 0) {
            const QString user = FileSystemService::GetUserDataAbsolutePath(QLatin1String(file.name));
            copied = keepAccessCodes(destination, QFile::exists(user) ? user : profile);
        }
        if (!copied) {
            ++failed;
            QFile::remove(destination);
        } else if (file.toProfile) {
            copiedProfiles << profile;
        } else {
            copiedIcon = target;
        }
    }
    // The user-data copies shadow the profile's; they go only once the new
    // profile copies are on the disk, so neither a failed copy nor a power
    // cut loses both.
    if (!copiedProfiles.isEmpty() || !copiedIcon.isEmpty()) {
        // A sync past its time limit is left to end; until it has ended
        // well the old files stay in use.
        const int synced = RunProgram(QStringLiteral("sync"), QStringList(), 30000, nullptr,
                                      ProgramAtLimit::LeaveRunning);
        if (synced != 0) {
            qWarning() << "factory copy: sync ended with" << synced << "- profiles not replaced, user data kept";
            failed += copiedProfiles.size();
            if (!copiedIcon.isEmpty()) {
                QFile::remove(copiedIcon + QStringLiteral(".new"));
                ++failed;
            }
        } else {
            if (!copiedIcon.isEmpty()) {
                if (::rename(QFile::encodeName(copiedIcon + QStringLiteral(".new")).constData(),
                             QFile::encodeName(copiedIcon).constData()) == 0) {
                    ++succeeded;
                } else {
                    qWarning() << "factory copy: cannot replace" << copiedIcon << ::strerror(errno);
                    QFile::remove(copiedIcon + QStringLiteral(".new"));
                    ++failed;
                }
            }
            QStringList shadowing;
            for (const QString &profile : qAsConst(copiedProfiles)) {
                if (::rename(QFile::encodeName(profile + QStringLiteral(".new")).constData(),
                             QFile::encodeName(profile).constData()) == 0) {
                    ++succeeded;
                    shadowing << FileSystemService::GetUserDataAbsolutePath(QFileInfo(profile).fileName());
                } else {
                    qWarning() << "factory copy: cannot replace" << profile << ::strerror(errno);
                    ++failed;
                }
            }
            // The renames reach the disk before the user-data copies go:
            // the profile folder and /data may be on different disks.
            const int renamesSynced = shadowing.isEmpty()
                    ? 0 : RunProgram(QStringLiteral("sync"), QStringList(), 30000, nullptr,
                                     ProgramAtLimit::LeaveRunning);
            if (renamesSynced != 0) {
                qWarning() << "factory copy: sync ended with" << renamesSynced << "- user data kept";
                succeeded -= shadowing.size();
                failed += shadowing.size();
            } else {
                for (const QString &path : qAsConst(shadowing))
                    RunProgram(QStringLiteral("rm"), { QStringLiteral("-f"), path });
            }
        }
    }

    QString result = tr("Copy factory configuration file %1 successed %2 failed!").arg(succeeded).arg(failed);
    if (succeeded > 0)
        result += QLatin1Char('\n') + tr("Factory configuration upgrade is successful, is it restarted?");

    RunProgram(QStringLiteral("sync"));
    RunProgram(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,ro"), rootPath() });
    UnLockRebootSystem();

    CopyFactoryConfigDialog report;
    report.setText(result);
    if (report.showModel() == QDialog::Accepted)
        RequestRebootSystem();
}

// Once a second while the question is shown: Cancel counts down from 5 and
// answers itself, so a disk left in an unattended unit changes nothing.
void ZovHub::onAutoCopyConfigsTimer()
{
    if (!gAutoCopyDlg)
        return;
    if (gAutoCopyTimerCount > 4) {
        gAutoCopyDlg->reject();
        return;
    }
    if (auto *cancel = gAutoCopyDlg->findChild<QPushButton *>(QStringLiteral("btnCancel"))) {
        cancel->setText(QCoreApplication::translate("CopyFactoryConfigDialog", "Cancel (%1)")
                                .arg(5 - gAutoCopyTimerCount));
        ++gAutoCopyTimerCount;
    }
}
