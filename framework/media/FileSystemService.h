#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Disk slots: 1 and 2 SD cards, 3 to 10 USB disks; 0 no slot.
enum DiskDeviceType {
    DISK_TYPE_NONE   = 0,
    DISK_TYPE_SDISK  = 1,
    DISK_TYPE_SDISK2 = 2,
    DISK_TYPE_UDISK  = 3,
    DISK_TYPE_UDISK2 = 4,
    DISK_TYPE_UDISK3 = 5,
    DISK_TYPE_UDISK4 = 6,
    DISK_TYPE_UDISK5 = 7,
    DISK_TYPE_UDISK6 = 8,
    DISK_TYPE_UDISK7 = 9,
    DISK_TYPE_UDISK8 = 10,
};

enum DiskDeviceStatus {
    DISK_STATUS_UNMOUNTED = 0,
    DISK_STATUS_MOUNTED   = 1,
    DISK_STATUS_SCANNING  = 2,
    DISK_STATUS_SCANNED   = 3,
};

// The USB port a disk was reported on.
enum USBDeviceType {
    USB_DEVICE_NONE  = 0,
    USB_DEVICE_PORT1 = 1,
    USB_DEVICE_PORT2 = 2,
};

enum MediaFileType {
    MEDIA_FILE_MUSIC = 257,
    MEDIA_FILE_VIDEO = 258,
    MEDIA_FILE_IMAGE = 259,
};

// Registry of the removable disks by slot and the fixed paths of the system.
// The disk watcher binds, mounts and unbinds; everyone else reads. Paths are
// given inside the root (ZovPath). Not locked: written on the GUI thread.
class FileSystemService
{
public:
    static void Inited();
    static bool IsInited();

    static QString GetUserDataAbsolutePath(const QString &relativePath);
    static QString GetDiskDevRootPath(QString devicePath);
    static QString GetDiskBindDevPath(DiskDeviceType type);
    static QString GetDiskWillMountPath(DiskDeviceType type);
    static QString GetDiskWillMountPathEx(DiskDeviceType type, QString partitionPath);
    static DiskDeviceStatus GetDiskDeviceStatus(DiskDeviceType type);
    static QString GetDiskMountedPath(DiskDeviceType type);
    static int GetMounteDiskCount();
    static int GetDiskTypeCount();
    static QList<DiskDeviceType> GetMounteDiskTypes();
    static QString GetTableNameFromMediaFileType(MediaFileType type);
    static bool CheckPath(const QString &path);
    // "<partition>/<folderName>/" on the first mounted disk (SD cards before
    // USB disks, partitions in order) where the folder exists or can be
    // made; empty when none.
    static QString FindDiskFolder(const QString &folderName);

    static DiskDeviceType GetDiskBindType(QString devicePath);
    static DiskDeviceType GetUSBDiskType(QString devicePath, USBDeviceType port);
    static void BindDiskType(QString devicePath, DiskDeviceType type);
    static void BindDiskMountedDiskPath(DiskDeviceType type, QString path);
    static void UpdateDiskDeviceScanerStatus(DiskDeviceType type, DiskDeviceStatus status);
    static QStringList getDiskPartitionPaths(DiskDeviceType type);
    static void BindDiskPartitionPaths(DiskDeviceType type, const QStringList &paths);
    static void UnBindDiskMountedDiskPath(DiskDeviceType type);

    static QMap<DiskDeviceType, QString> DiskTypeBindMap;
    static QMap<DiskDeviceType, QString> DiskMountedBindMap;
    static QMap<DiskDeviceType, QStringList> DiskPartitionsMap;
    static QMap<DiskDeviceType, DiskDeviceStatus> DiskStatus;
    static bool s_IsInited;
};
