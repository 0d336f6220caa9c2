/*
 * Holds a small in-memory registry of mounted disks, keyed by slot, and fixed lookups for data
 * paths and table names. Binding a mount path marks the slot mounted, scan updates move its status
 * on, and unbinding drops the path. It keeps no device bindings and no partition paths.
 */
#pragma once

// Least form of the disk registry used by the media database and the play
// list until the full file-system service is in this tree. When the real
// header is present it takes over and nothing below is compiled.
#if __has_include("FileSystemService.h")
#include "FileSystemService.h"
#else

#include "ZovRoot.h"

#include <QList>
#include <QMap>
#include <QString>

// The values are the same as in FileSystemService.h, so a slot number means the same disk with
// either header.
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

enum MediaFileType {
    MEDIA_FILE_MUSIC = 257,
    MEDIA_FILE_VIDEO = 258,
    MEDIA_FILE_IMAGE = 259,
};

class FileSystemService
{
public:
    static QString GetUserDataAbsolutePath(const QString &relativePath)
    {
        return ZovPath(QStringLiteral("/data/zovcfg/")) + relativePath;
    }

    static QString GetTableNameFromMediaFileType(MediaFileType type)
    {
        // A value outside the enum falls through to "Unknown".
        switch (type) {
        case MEDIA_FILE_MUSIC: return QStringLiteral("MusicFileList");
        case MEDIA_FILE_VIDEO: return QStringLiteral("VideoFileList");
        case MEDIA_FILE_IMAGE: return QStringLiteral("ImageFileList");
        }
        return QStringLiteral("Unknown");
    }

    static DiskDeviceStatus GetDiskDeviceStatus(DiskDeviceType type)
    {
        // A slot without an entry reads as unmounted.
        return DiskStatus.value(type, DISK_STATUS_UNMOUNTED);
    }

    // Count and list come from the mount paths, not from DiskStatus, which keeps entries for
    // unmounted slots.
    static int GetMounteDiskCount() { return DiskMountedBindMap.size(); }
    static QList<DiskDeviceType> GetMounteDiskTypes() { return DiskMountedBindMap.keys(); }

    static void BindDiskMountedDiskPath(DiskDeviceType type, QString path)
    {
        DiskMountedBindMap.insert(type, path);
        DiskStatus.insert(type, DISK_STATUS_MOUNTED);
    }

    static void UpdateDiskDeviceScanerStatus(DiskDeviceType type, DiskDeviceStatus status)
    {
        // Mounted and unmounted are ignored here; they are set only together with the mount path.
        if (status == DISK_STATUS_SCANNING || status == DISK_STATUS_SCANNED)
            DiskStatus.insert(type, status);
    }

    static void UnBindDiskMountedDiskPath(DiskDeviceType type)
    {
        DiskStatus.insert(type, DISK_STATUS_UNMOUNTED);
        DiskMountedBindMap.remove(type);
    }

    // Inline static members are defined right here, and the sources that include this header share
    // one copy of each map.
    static inline QMap<DiskDeviceType, QString> DiskMountedBindMap;
    static inline QMap<DiskDeviceType, DiskDeviceStatus> DiskStatus;
};

#endif
