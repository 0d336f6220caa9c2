/*
 * Checks the static registry that gives disks their slots and follows them from binding through
 * mounting and scanning to removal. Some tests only turn slot numbers, device names or media types
 * into paths and names; others bind disks and check how later answers change. The registry's maps
 * belong to the class and outlive a single test, so init() empties them before each one. Expected
 * paths go through mp(), which places them under the test's own root.
 */
#include "FileSystemService.h"
#include "ZovTestSupport.h"

#include <QTest>

// The disk registry: slots, mount points, bindings and states.
class tst_FileSystemService : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void mountPoint_data();
    void mountPoint();
    void partitionMountPoint_data();
    void partitionMountPoint();
    void rootDevice_data();
    void rootDevice();
    void bindingFindsWholeDisk();
    void usbSlotChoice();
    void furtherSlotsRunOut();
    void diskLifecycle();
    void scannerStatusOnlyScanStates();
    void tableNames_data();
    void tableNames();
    void userDataAndCheckPath();
    void inited();

private:
    // Places a device path under the test root, so the expected values match the folders the
    // service uses in this run.
    static QString mp(const char *path) { return ZovTest::rootPath(QLatin1String(path)); }
};

// Qt Test calls this before each test function and again before each data row. Without it a disk
// bound in one test would still hold its slot in the next.
void tst_FileSystemService::init()
{
    FileSystemService::DiskTypeBindMap.clear();
    FileSystemService::DiskMountedBindMap.clear();
    FileSystemService::DiskPartitionsMap.clear();
    FileSystemService::DiskStatus.clear();
}

// Slots 1 and 2 are SD, 3 and 4 belong to the USB ports, and 5 to 10 are further USB disks. From
// slot 4 on the folder number is the slot less 2, so 5 gives udisk3 and 10 gives udisk8. Numbers
// outside 1 to 10 give an empty path.
void tst_FileSystemService::mountPoint_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("path");

    QTest::newRow("first SD") << 1 << mp("/media/sdisk/");
    QTest::newRow("second SD") << 2 << mp("/media/sdisk2/");
    QTest::newRow("USB port 1") << 3 << mp("/media/udisk/");
    QTest::newRow("USB port 2") << 4 << mp("/media/udisk2/");
    QTest::newRow("further 5") << 5 << mp("/media/udisk3/");
    QTest::newRow("further 10") << 10 << mp("/media/udisk8/");
    QTest::newRow("no slot") << 0 << "";
    QTest::newRow("11") << 11 << "";
    QTest::newRow("negative") << -1 << "";
}

void tst_FileSystemService::mountPoint()
{
    QFETCH(int, slot);
    QFETCH(QString, path);
#ifdef ZOV_SANITIZED
    // A negative value is outside the enum's range: C++ leaves the call
    // undefined and the sanitizer build stops there. The ordinary build
    // checks the answer; the other rows hold in both.
    if (slot < 0)
        QSKIP("undefined in C++: a negative DiskDeviceType (sanitizer build)");
#endif
    QCOMPARE(FileSystemService::GetDiskWillMountPath(DiskDeviceType(slot)), path);
    // The count covers slots 1 to 10, leaves out the "no slot" value 0 and does not depend on what
    // is bound.
    QCOMPARE(FileSystemService::GetDiskTypeCount(), 10);
}

// The path is the slot's mount folder followed by p, the partition number and a slash. The slot
// picks the folder and the device name supplies only the number.
void tst_FileSystemService::partitionMountPoint_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("path");

    QTest::newRow("sda1 on port 1") << 3 << "/dev/sda1" << mp("/media/udisk/p1/");
    // A disk used whole has no partition number and gets p0, so it cannot clash with a first
    // partition at p1.
    QTest::newRow("sda without table") << 3 << "/dev/sda" << mp("/media/udisk/p0/");
    // All the digits count: sdb12 must give p12, not p1 or p2.
    QTest::newRow("sdb12 in slot 6") << 6 << "/dev/sdb12" << mp("/media/udisk4/p12/");
    // For these devices the number after the p counts; the 0 before it is part of the disk's name.
    QTest::newRow("mmcblk0p2 in SD") << 1 << "/dev/mmcblk0p2" << mp("/media/sdisk/p2/");
    QTest::newRow("mmcblk1p1 in SD 2") << 2 << "/dev/mmcblk1p1" << mp("/media/sdisk2/p1/");
    QTest::newRow("unknown slot") << 0 << "/dev/sda1" << "";
}

void tst_FileSystemService::partitionMountPoint()
{
    QFETCH(int, slot);
    QFETCH(QString, device);
    QFETCH(QString, path);
    QCOMPARE(FileSystemService::GetDiskWillMountPathEx(DiskDeviceType(slot), device), path);
}

// For sd devices the trailing digits are the partition and are dropped. An mmcblk name ends in a
// digit of its own, so only the p and its number go: mmcblk0p1 becomes mmcblk0, while mmcblk0
// stays whole. Other names give an empty root.
void tst_FileSystemService::rootDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("root");

    QTest::newRow("sda1") << "/dev/sda1" << "/dev/sda";
    QTest::newRow("sda") << "/dev/sda" << "/dev/sda";
    QTest::newRow("sdb15") << "/dev/sdb15" << "/dev/sdb";
    QTest::newRow("mmcblk0p1") << "/dev/mmcblk0p1" << "/dev/mmcblk0";
    QTest::newRow("mmcblk0") << "/dev/mmcblk0" << "/dev/mmcblk0";
    QTest::newRow("other") << "/dev/hda1" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_FileSystemService::rootDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, root);
    QCOMPARE(FileSystemService::GetDiskDevRootPath(device), root);
}

void tst_FileSystemService::bindingFindsWholeDisk()
{
    // Binding one partition records the whole disk, so sdb2 below finds the slot although only
    // sdb1 was bound.
    FileSystemService::BindDiskType(QStringLiteral("/dev/sdb1"), DISK_TYPE_UDISK3);
    QCOMPARE(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK3), QStringLiteral("/dev/sdb"));
    QCOMPARE(FileSystemService::GetDiskBindType(QStringLiteral("/dev/sdb2")), DISK_TYPE_UDISK3);
    QCOMPARE(FileSystemService::GetDiskBindType(QStringLiteral("/dev/sdc1")), DISK_TYPE_NONE);
    QCOMPARE(FileSystemService::GetDiskBindType(QStringLiteral("/dev/hda")), DISK_TYPE_NONE);

    FileSystemService::BindDiskType(QStringLiteral("/dev/mmcblk0p1"), DISK_TYPE_SDISK);
    QCOMPARE(FileSystemService::GetDiskBindType(QStringLiteral("/dev/mmcblk0p3")), DISK_TYPE_SDISK);

    // An unknown device changes nothing.
    FileSystemService::BindDiskType(QStringLiteral("/dev/loop0"), DISK_TYPE_UDISK4);
    // Slot 6 has no device after the call, so a name without a known root is dropped rather than
    // stored.
    QCOMPARE(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK4), QString());
}

void tst_FileSystemService::usbSlotChoice()
{
    // A port's disk takes its port's slot while it is free, even when bound elsewhere.
    FileSystemService::BindDiskType(QStringLiteral("/dev/sda"), DISK_TYPE_UDISK3);
    // Asking only proposes a slot. The disk still holds slot 5 afterwards, which the later
    // question about sda1 relies on.
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sda1"), USB_DEVICE_PORT1),
             DISK_TYPE_UDISK);
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sdb1"), USB_DEVICE_PORT2),
             DISK_TYPE_UDISK2);

    // Port 1's slot taken by another disk: the disk's own slot, else the first free from 5.
    FileSystemService::BindDiskType(QStringLiteral("/dev/sdc"), DISK_TYPE_UDISK);
    // With port 1's slot held by sdc, sda falls back to slot 5, which it was bound to above.
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sda1"), USB_DEVICE_PORT1),
             DISK_TYPE_UDISK3);
    // This disk has no slot of its own, and slot 5 belongs to sda, so it gets slot 6.
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sdd1"), USB_DEVICE_PORT1),
             DISK_TYPE_UDISK4);
    // Gets slot 6 as well, because the answer to sdd reserved nothing. A slot is taken only once
    // BindDiskType() is called.
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sde"), USB_DEVICE_NONE),
             DISK_TYPE_UDISK4);
}

// Six disks fill the six further slots, 5 to 10, in order; a seventh that names no port gets none.
void tst_FileSystemService::furtherSlotsRunOut()
{
    const char *disks[] = { "/dev/sdc", "/dev/sdd", "/dev/sde", "/dev/sdf", "/dev/sdg", "/dev/sdh" };
    int expected = DISK_TYPE_UDISK3;
    for (const char *disk : disks) {
        const DiskDeviceType slot = FileSystemService::GetUSBDiskType(QLatin1String(disk), USB_DEVICE_NONE);
        QCOMPARE(int(slot), expected++);
        // Without this binding the next question would be offered the same slot again, and the
        // count in expected would no longer match.
        FileSystemService::BindDiskType(QLatin1String(disk), slot);
    }
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sdi"), USB_DEVICE_NONE),
             DISK_TYPE_NONE);
    // The port slots stay for their ports.
    QCOMPARE(FileSystemService::GetUSBDiskType(QStringLiteral("/dev/sdi"), USB_DEVICE_PORT2),
             DISK_TYPE_UDISK2);
}

// Follows one disk through binding, mounting, scanning and removal, with an SD card mounted beside
// it to show that removal touches only the one slot.
void tst_FileSystemService::diskLifecycle()
{
    const DiskDeviceType slot = DISK_TYPE_UDISK;
    // A slot without any entry reads as unmounted, so callers need not set it up first.
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_UNMOUNTED);

    FileSystemService::BindDiskType(QStringLiteral("/dev/sda1"), slot);
    const QString mounted = FileSystemService::GetDiskWillMountPath(slot);
    // Recording the mount path is what makes the slot count as mounted; the test never sets that
    // status directly.
    FileSystemService::BindDiskMountedDiskPath(slot, mounted);
    const QStringList partitions{
        FileSystemService::GetDiskWillMountPathEx(slot, QStringLiteral("/dev/sda1")),
        FileSystemService::GetDiskWillMountPathEx(slot, QStringLiteral("/dev/sda2")),
    };
    FileSystemService::BindDiskPartitionPaths(slot, partitions);
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_SDISK, mp("/media/sdisk/"));

    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_MOUNTED);
    QCOMPARE(FileSystemService::GetDiskMountedPath(slot), mp("/media/udisk/"));
    QCOMPARE(FileSystemService::getDiskPartitionPaths(slot),
             (QStringList{ mp("/media/udisk/p1/"), mp("/media/udisk/p2/") }));
    QCOMPARE(FileSystemService::GetMounteDiskCount(), 2);
    // The list follows slot order, not mounting order: the SD card was recorded last but comes
    // first.
    QCOMPARE(FileSystemService::GetMounteDiskTypes(),
             (QList<DiskDeviceType>{ DISK_TYPE_SDISK, DISK_TYPE_UDISK }));

    FileSystemService::UpdateDiskDeviceScanerStatus(slot, DISK_STATUS_SCANNING);
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_SCANNING);
    FileSystemService::UpdateDiskDeviceScanerStatus(slot, DISK_STATUS_SCANNED);
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_SCANNED);

    // This one call clears the status, the mount path, the partition paths and the device binding.
    // The same disk is then unknown again and can be given a new slot, while the SD card keeps the
    // count at 1.
    FileSystemService::UnBindDiskMountedDiskPath(slot);
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_UNMOUNTED);
    QCOMPARE(FileSystemService::GetDiskMountedPath(slot), QString());
    QCOMPARE(FileSystemService::getDiskPartitionPaths(slot), QStringList());
    QCOMPARE(FileSystemService::GetDiskBindDevPath(slot), QString());
    QCOMPARE(FileSystemService::GetMounteDiskCount(), 1);
    QCOMPARE(FileSystemService::GetDiskBindType(QStringLiteral("/dev/sda1")), DISK_TYPE_NONE);

    // Unknown slots: empty answers, no entries made.
    QCOMPARE(FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK8), QStringList());
    // Reading a missing key through the non-const operator[] of a Qt map inserts an empty entry.
    // This check makes sure that a mere question leaves none behind.
    QVERIFY(!FileSystemService::DiskPartitionsMap.contains(DISK_TYPE_UDISK8));
}

// The scanner may report only the two scan states. Requests for mounted or unmounted are ignored,
// so a mount state changes only through the calls that bind and unbind mount paths.
void tst_FileSystemService::scannerStatusOnlyScanStates()
{
    const DiskDeviceType slot = DISK_TYPE_SDISK;
    FileSystemService::BindDiskMountedDiskPath(slot, mp("/media/sdisk/"));
    FileSystemService::UpdateDiskDeviceScanerStatus(slot, DISK_STATUS_SCANNING);
    FileSystemService::UpdateDiskDeviceScanerStatus(slot, DISK_STATUS_MOUNTED);
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_SCANNING);
    FileSystemService::UpdateDiskDeviceScanerStatus(slot, DISK_STATUS_UNMOUNTED);
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(slot), DISK_STATUS_SCANNING);
}

void tst_FileSystemService::tableNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("table");

    QTest::newRow("music") << 257 << "MusicFileList";
    QTest::newRow("video") << 258 << "VideoFileList";
    QTest::newRow("image") << 259 << "ImageFileList";
    // Types outside 257 to 259 give the text "Unknown" rather than an empty string, so a caller
    // cannot detect them by testing for emptiness.
    QTest::newRow("other") << 260 << "Unknown";
    QTest::newRow("zero") << 0 << "Unknown";
}

void tst_FileSystemService::tableNames()
{
    QFETCH(int, type);
    QFETCH(QString, table);
    QCOMPARE(FileSystemService::GetTableNameFromMediaFileType(MediaFileType(type)), table);
}

void tst_FileSystemService::userDataAndCheckPath()
{
    QCOMPARE(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DoziDeve.config")),
             mp("/data/zovcfg/") + QStringLiteral("DoziDeve.config"));
    // The name is appended as it stands, so a leading slash is kept and not merged with the one
    // that ends the folder.
    QCOMPARE(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("/x")),
             mp("/data/zovcfg/") + QStringLiteral("/x"));

    // Makes sure the folder is absent at first; otherwise the checks below would not prove that
    // CheckPath() creates it, parent folders included.
    QVERIFY(!QFileInfo::exists(mp("/data/minidump/a/b")));
    QVERIFY(FileSystemService::CheckPath(QStringLiteral("/data/minidump/a/b")));
    QVERIFY(QFileInfo(mp("/data/minidump/a/b")).isDir());
    // A second call on the existing folder also succeeds, so callers may repeat it freely.
    QVERIFY(FileSystemService::CheckPath(QStringLiteral("/data/minidump/a/b")));
    // A file in the way cannot become a folder.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/plainfile"), "x"));
    QVERIFY(!FileSystemService::CheckPath(QStringLiteral("/data/plainfile/sub")));
}

// The flag lasts for the whole process and is not among the maps that init() clears. A test that
// called Inited() before this one would break the first check.
void tst_FileSystemService::inited()
{
    QVERIFY(!FileSystemService::IsInited());
    FileSystemService::Inited();
    QVERIFY(FileSystemService::IsInited());
}

QTEST_GUILESS_MAIN(tst_FileSystemService)
#include "tst_FileSystemService.moc"
