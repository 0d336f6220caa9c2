#include "ZovHub.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "MediaDatabase.h"
#include "MediaFileScanner.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovIniConfig.h"
#include "ZovThread.h"

#include <QDebug>
#include <QFile>
#include <QMutex>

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

// Scan threads and the GUI thread each write "DiskIdentify.config": one key
// at a time, under one lock, so that no slot's value is lost.
QMutex s_identityLock;

void storeDiskIdentity(int disk, const QString &identity)
{
    QMutexLocker lock(&s_identityLock);
    ZovIniConfig store(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config")), 0);
    store.setValue(QStringLiteral("Disk-%1").arg(disk), identity);
    store.flush();
}

QString storedDiskIdentity(int disk)
{
    QMutexLocker lock(&s_identityLock);
    ZovIniConfig store(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config")), 0);
    return store.value(QStringLiteral("Disk-%1").arg(disk), QString()).toString();
}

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
        addAppStates(APP_STATE_DISK_MOUNTED);
        checkDiskFactoryConfigs(diskType);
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
    if (ZovThread *old = m_scanThreads.take(device)) {
        disconnect(old, nullptr, this, nullptr);
        old->interrupt();
    }
    if (status != DISK_STATUS_MOUNTED)
        return;
    // The thread gets the disk's paths by value: the registry is the GUI
    // thread's.
    auto *thread = new ZovThread;
    thread->setLongParam(device);
    thread->setStringParam((QStringList(FileSystemService::GetDiskMountedPath(device))
                            + FileSystemService::getDiskPartitionPaths(device))
                                   .join(QLatin1Char('\n')));
    thread->connectRunMeoth(this, SLOT(onScannerThreadMeoth()));
    m_scanThreads.insert(device, thread);
    connect(thread, &QThread::finished, this, &ZovHub::onScannerFinished);
    // Every scan thread is deleted once it ended, interrupted or not.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void ZovHub::onScannerDiskDeviceStatusChange(int device, int status)
{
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
        MediaFileScanner scanner(disk);
        const QString stored = storedDiskIdentity(disk);
        if (!stored.trimmed().isEmpty() && stored == getDiskIdentifyString(params) && !scanner.isEmptyDataBase()) {
            qDebug() << "Insert Same Disk, Do not scanner!";
        } else {
            // Empty while scanning: a scan cut short is repeated next time.
            storeDiskIdentity(disk, QString());
            connect(&scanner, &MediaFileScanner::mediaFileScanning, this,
                    &ZovHub::onScannerDiskDeviceStatusChange, Qt::QueuedConnection);
            thread->setPriority(QThread::IdlePriority);
            scanner.startScannerFiles(mountedPath);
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
        storeDiskIdentity(disk, getDiskIdentifyString(params));
        FileSystemService::UpdateDiskDeviceScanerStatus(DiskDeviceType(disk), DISK_STATUS_SCANNED);
        emit diskDeviceStatusChange(disk, DISK_STATUS_SCANNED);
    }
    if (m_scanThreads.value(disk) == thread)
        m_scanThreads.remove(disk);
}

// Factory-configuration copy from a disk: a hook until that work lands.
void ZovHub::checkDiskFactoryConfigs(int diskType)
{
    qCInfo(lcZovHub) << "ZovHub::checkDiskFactoryConfigs" << diskType;
}

void ZovHub::onAutoCopyConfigsTimer()
{
}
