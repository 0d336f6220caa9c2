/*
 * Keeps the state of removable disks in static maps keyed by slot: the bound device, the mount
 * path, the partition paths and the scan status. A device path is first reduced to its whole disk,
 * a slot is chosen for it and bound, then the mount and partition paths are recorded and the scan
 * status follows. Unbinding clears the slot so that another disk can take it. Folder lookups walk
 * the mounted slots and their recorded partitions.
 */
#include "FileSystemService.h"

#include "ZovRoot.h"

#include <QDir>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

QMap<DiskDeviceType, QString> FileSystemService::DiskTypeBindMap;
QMap<DiskDeviceType, QString> FileSystemService::DiskMountedBindMap;
QMap<DiskDeviceType, QStringList> FileSystemService::DiskPartitionsMap;
QMap<DiskDeviceType, DiskDeviceStatus> FileSystemService::DiskStatus;
bool FileSystemService::s_IsInited = false;

namespace {

const int kDiskTypeCount = 10;

const QStringList &mountPoints()
{
    // Indexed directly by DiskDeviceType, so the order must follow the enum; the empty first entry
    // stands for DISK_TYPE_NONE.
    static const QStringList points = {
        QString(),
        QStringLiteral("/media/sdisk/"),
        QStringLiteral("/media/sdisk2/"),
        QStringLiteral("/media/udisk/"),
        QStringLiteral("/media/udisk2/"),
        QStringLiteral("/media/udisk3/"),
        QStringLiteral("/media/udisk4/"),
        QStringLiteral("/media/udisk5/"),
        QStringLiteral("/media/udisk6/"),
        QStringLiteral("/media/udisk7/"),
        QStringLiteral("/media/udisk8/"),
    };
    return points;
}

const QList<DiskDeviceType> &furtherUsbSlots()
{
    // Slots handed out in this order to disks that get neither of the two port slots.
    static const QList<DiskDeviceType> further = {
        DISK_TYPE_UDISK3, DISK_TYPE_UDISK4, DISK_TYPE_UDISK5,
        DISK_TYPE_UDISK6, DISK_TYPE_UDISK7, DISK_TYPE_UDISK8,
    };
    return further;
}

} // namespace

void FileSystemService::Inited()
{
    s_IsInited = true;
}

bool FileSystemService::IsInited()
{
    return s_IsInited;
}

QString FileSystemService::GetUserDataAbsolutePath(const QString &relativePath)
{
    return ZovPath(QStringLiteral("/data/zovcfg/")) + relativePath;
}

QString FileSystemService::GetDiskDevRootPath(QString devicePath)
{
    // "/dev/sda1" becomes "/dev/sda".
    if (devicePath.startsWith(QLatin1String("/dev/sd")))
        return devicePath.remove(QRegularExpression(QStringLiteral("\\d+$")));
    // The "p" must be part of the match because the disk's own name ends in a digit:
    // "/dev/mmcblk0p1" becomes "/dev/mmcblk0", and "/dev/mmcblk0" stays as it is.
    if (devicePath.startsWith(QLatin1String("/dev/mmcblk")))
        return devicePath.remove(QRegularExpression(QStringLiteral("p\\d+$")));
    // An empty result marks an unknown kind of device; BindDiskType ignores it and GetDiskBindType
    // answers no slot.
    return QString();
}

QString FileSystemService::GetDiskBindDevPath(DiskDeviceType type)
{
    return DiskTypeBindMap.value(type);
}

QString FileSystemService::GetDiskWillMountPath(DiskDeviceType type)
{
    // Keeps the index for mountPoints() within 1 to 10.
    if (type <= DISK_TYPE_NONE || type > kDiskTypeCount)
        return QString();
    return ZovPath(mountPoints().at(type));
}

QString FileSystemService::GetDiskWillMountPathEx(DiskDeviceType type, QString partitionPath)
{
    const QString mountPoint = GetDiskWillMountPath(type);
    if (mountPoint.isEmpty())
        return mountPoint;
    // The trailing digits of the partition name the subfolder: "/dev/sda2" in DISK_TYPE_UDISK
    // gives "/media/udisk/p2/" inside the root, and a bare "/dev/sda" gives "p0/".
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(\\d+)$")).match(partitionPath);
    return mountPoint + QStringLiteral("p%1/").arg(match.hasMatch() ? match.captured(1)
                                                                     : QStringLiteral("0"));
}

DiskDeviceStatus FileSystemService::GetDiskDeviceStatus(DiskDeviceType type)
{
    // A slot that was never touched has no entry and counts as unmounted.
    return DiskStatus.value(type, DISK_STATUS_UNMOUNTED);
}

QString FileSystemService::GetDiskMountedPath(DiskDeviceType type)
{
    return DiskMountedBindMap.value(type);
}

int FileSystemService::GetMounteDiskCount()
{
    return DiskMountedBindMap.size();
}

int FileSystemService::GetDiskTypeCount()
{
    return kDiskTypeCount;
}

QList<DiskDeviceType> FileSystemService::GetMounteDiskTypes()
{
    // QMap keeps its keys sorted, so the slots come in enum order, SD cards first; FindDiskFolder
    // relies on this.
    return DiskMountedBindMap.keys();
}

QString FileSystemService::GetTableNameFromMediaFileType(MediaFileType type)
{
    switch (type) {
    case MEDIA_FILE_MUSIC: return QStringLiteral("MusicFileList");
    case MEDIA_FILE_VIDEO: return QStringLiteral("VideoFileList");
    case MEDIA_FILE_IMAGE: return QStringLiteral("ImageFileList");
    }
    return QStringLiteral("Unknown");
}

bool FileSystemService::CheckPath(const QString &path)
{
    const QString dir = ZovPath(path);
    if (QFileInfo(dir).isDir())
        return true;
    // mkpath also creates missing parent folders.
    return QDir().mkpath(dir);
}

QString FileSystemService::FindDiskFolder(const QString &folderName)
{
    for (DiskDeviceType disk : GetMounteDiskTypes()) {
        // A mounted disk without recorded partition paths contributes nothing to the search.
        for (QString partition : getDiskPartitionPaths(disk)) {
            partition = ZovPath(partition);
            if (!partition.endsWith(QLatin1Char('/')))
                partition += QLatin1Char('/');
            const QString folder = partition + folderName + QLatin1Char('/');
            // A link would lead the writes off the disk, into the unit.
            if (QFileInfo(partition + folderName).isSymLink()) {
                qWarning() << "FileSystemService: folder is a link, not used:" << partition + folderName;
                continue;
            }
            if (CheckPath(folder))
                return folder;
        }
    }
    return QString();
}

DiskDeviceType FileSystemService::GetDiskBindType(QString devicePath)
{
    // Bindings hold whole disks, so any partition of a bound disk finds its slot.
    const QString root = GetDiskDevRootPath(devicePath);
    if (root.isEmpty())
        return DISK_TYPE_NONE;
    for (auto it = DiskTypeBindMap.cbegin(); it != DiskTypeBindMap.cend(); ++it) {
        if (it.value() == root)
            return it.key();
    }
    return DISK_TYPE_NONE;
}

DiskDeviceType FileSystemService::GetUSBDiskType(QString devicePath, USBDeviceType port)
{
    // A free port slot wins even over an existing binding: "/dev/sda" bound to DISK_TYPE_UDISK3
    // and now reported on port 1 gets DISK_TYPE_UDISK, and BindDiskType then drops the old
    // binding.
    if (port == USB_DEVICE_PORT1 && GetDiskBindDevPath(DISK_TYPE_UDISK).isEmpty())
        return DISK_TYPE_UDISK;
    if (port == USB_DEVICE_PORT2 && GetDiskBindDevPath(DISK_TYPE_UDISK2).isEmpty())
        return DISK_TYPE_UDISK2;
    // Reached when the port slot is taken or the port is unknown. With "/dev/sda1" already bound
    // on port 1, "/dev/sda2" gets the same slot here instead of a further one.
    const DiskDeviceType bound = GetDiskBindType(devicePath);
    if (bound != DISK_TYPE_NONE)
        return bound;
    for (DiskDeviceType slot : furtherUsbSlots()) {
        if (GetDiskBindDevPath(slot).isEmpty())
            return slot;
    }
    // No further slot is free either.
    return DISK_TYPE_NONE;
}

void FileSystemService::BindDiskType(QString devicePath, DiskDeviceType type)
{
    const QString root = GetDiskDevRootPath(devicePath);
    if (root.isEmpty())
        return;
    // A disk has one slot: a binding left by a disk of the same name that
    // went unnoticed goes.
    for (auto it = DiskTypeBindMap.begin(); it != DiskTypeBindMap.end();) {
        if (it.key() != type && it.value() == root)
            it = DiskTypeBindMap.erase(it);
        else
            ++it;
    }
    // Replaces whatever disk the slot held before.
    DiskTypeBindMap.insert(type, root);
}

void FileSystemService::BindDiskMountedDiskPath(DiskDeviceType type, QString path)
{
    // Path and status change together; mounting again puts a scanned slot back to mounted.
    DiskMountedBindMap.insert(type, path);
    DiskStatus.insert(type, DISK_STATUS_MOUNTED);
}

void FileSystemService::UpdateDiskDeviceScanerStatus(DiskDeviceType type, DiskDeviceStatus status)
{
    // Mounted and unmounted are set only by the bind and unbind methods, so other values are
    // ignored here.
    if (status == DISK_STATUS_SCANNING || status == DISK_STATUS_SCANNED)
        DiskStatus.insert(type, status);
}

QStringList FileSystemService::getDiskPartitionPaths(DiskDeviceType type)
{
    return DiskPartitionsMap.value(type);
}

void FileSystemService::BindDiskPartitionPaths(DiskDeviceType type, const QStringList &paths)
{
    DiskPartitionsMap.insert(type, paths);
}

void FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType type)
{
    // The status entry stays as unmounted while the three other entries go. Removing the device
    // binding is what makes the slot free again for GetUSBDiskType.
    DiskStatus.insert(type, DISK_STATUS_UNMOUNTED);
    DiskMountedBindMap.remove(type);
    DiskPartitionsMap.remove(type);
    DiskTypeBindMap.remove(type);
}
