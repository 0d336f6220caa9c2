/*
 * Mounts and unmounts the partitions of a disk slot by running the system's programs, and keeps
 * FileSystemService informed. mMountedPartitions, from device node to mount point, is the shared
 * record: mountDiskPartition fills it, umountDiskPartition empties it, and the other steps trust
 * it rather than return values. After a fresh mount, afterMount looks for an update folder or a
 * calibration marker on the disk. Its question runs a nested event loop, so a removal can be
 * handled in the middle of a mount. The functions at the end read the mount table and "/dev".
 */
#include "DiskDeviceWatcher.h"

#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovChooseDialog.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include "detach.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Makes mountDiskPartition call initDetach() once per process, just before the first detection.
bool g_InitDetach = false;

// Exit status of a program run by name with its arguments; the command line
// text for the log.
int run(const QString &program, const QStringList &arguments)
{
    // Blocks until the program ends. No shell is involved, so spaces in an argument need no
    // quoting. Failure to start or a crash gives a negative value, hence callers test for 0.
    return QProcess::execute(program, arguments);
}

QString commandText(const QString &program, const QStringList &arguments)
{
    return (QStringList(program) + arguments).join(QLatin1Char(' '));
}

// "mount -v": the system's mount table, a line per mount, empty parts kept.
QStringList mountTable()
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), { QStringLiteral("-v") });
    // Waits 30 seconds at most. The output's closing line break leaves an empty last entry, which
    // the callers' prefix tests skip.
    mount.waitForFinished(30000);
    return QString::fromLatin1(mount.readAllStandardOutput()).split(QLatin1Char('\n'));
}

const QRegularExpression &mountLine()
{
    // "/dev/sda1 on /mnt/usb1 type vfat (rw)" captures "/dev/sda1" and "/mnt/usb1". Spaces in the
    // mount point are captured too.
    static const QRegularExpression re(QStringLiteral("(.*) on (.*) type"));
    return re;
}

} // namespace

int DiskDeviceWatcher::mountDiskPartitions(DiskDeviceType slot)
{
    // value() gives null for a slot that has had no disk, without adding an entry to the map.
    QStringList *partitions = mDiskPartitions.value(slot);
    if (!partitions || partitions->isEmpty())
        return 0;
    const QString base = FileSystemService::GetDiskWillMountPath(slot);
    // The auto-copy question runs an event loop of its own, in which the
    // disk may be pulled: the walk goes over a copy, and only partitions
    // still there and mounted at its end count.
    const QStringList nodes = *partitions;
    for (const QString &node : nodes) {
        QString mountedPath;
        // Neither the result nor mountedPath is used: the second loop asks mMountedPartitions,
        // which also knows about partitions lost in the meantime.
        if (partitions->contains(node))
            mountDiskPartition(slot, node, mountedPath);
    }
    QStringList paths;
    for (const QString &node : nodes) {
        if (partitions->contains(node) && mMountedPartitions.contains(node))
            paths << mMountedPartitions.value(node);
    }
    // Binds and announces only a slot without a mounted path, so a repeated run over a mounted
    // disk sends no second signal.
    if (!paths.isEmpty() && FileSystemService::GetDiskMountedPath(slot).isEmpty()) {
        FileSystemService::BindDiskPartitionPaths(slot, paths);
        FileSystemService::BindDiskMountedDiskPath(slot, base);
        // During the start-up wait the report is left to onWaiteDiskTimeout.
        if (!mIsBootWaiting)
            emit diskDeviceStatusChange(slot, DISK_STATUS_MOUNTED);
    }
    return paths.size();
}

// Returns 0 after a fresh mount, 1 when the partition was mounted already and -1 when it can't be
// mounted. For a partition already on record mountedPath is left as it was.
int DiskDeviceWatcher::mountDiskPartition(DiskDeviceType slot, QString devPath, QString &mountedPath)
{
    if (mMountedPartitions.contains(devPath))
        return 1;
    const QString mountPoint = FileSystemService::GetDiskWillMountPathEx(slot, devPath);
    if (mountPoint.isEmpty() || !isValidNode(devPath))
        return -1;
    const QString node = ZovPath(devPath);
    // The node can vanish between its uevent and the end of the settle time.
    if (!QFileInfo::exists(node))
        return -1;
    if (!QFileInfo(mountPoint).isDir())
        QDir().mkpath(mountPoint);

    if (!g_InitDetach) {
        g_InitDetach = true;
        initDetach();
    }
    // Yields a text describing the content of the node; the file system is chosen by the names
    // found in it, so an unknown one is turned away without a mount attempt.
    const QString description = QString::fromLocal8Bit(detach(QFile::encodeName(node).constData()));

    QString program;
    QStringList arguments;
    if (description.contains(QLatin1String("FAT (32 bit)"))
        || description.contains(QLatin1String("FAT (16 bit)"))) {
        program = QStringLiteral("mount");
        // The utf8 option makes FAT's long file names appear as UTF-8.
        arguments = QStringList{ node, QStringLiteral("-o"), QStringLiteral("utf8"), mountPoint };
    } else if (description.contains(QLatin1String("NTFS"))) {
        program = QStringLiteral("ntfs-3g");
        arguments = QStringList{ QStringLiteral("-o,ischarset=utf8"), node, mountPoint };
    } else if (description.contains(QLatin1String("ext4")) || description.contains(QLatin1String("ext3"))
               || description.contains(QLatin1String("ext2"))) {
        program = QStringLiteral("mount");
        // No type is given, so mount finds out itself which ext version it is.
        arguments = QStringList{ node, mountPoint };
    } else {
        qDebug() << "unknow disk type:" << description;
        return -1;
    }

    qDebug() << "mount command:" << commandText(program, arguments);
    if (run(program, arguments) == 0) {
        mountedPath = mountPoint;
        // Has to be recorded before afterMount, which looks for the mount point in this map to
        // learn whether the disk survived the question.
        mMountedPartitions.insert(devPath, mountPoint);
        afterMount(mountPoint);
        return 0;
    }
    // Mounted already, by whatever means: adopt that mount point, in the
    // form of our own ones (ending in "/"): readers append file names to it.
    QString existing;
    if (getMountedDiskPartitionInfo(devPath, existing)) {
        if (!existing.endsWith(QLatin1Char('/')))
            existing += QLatin1Char('/');
        mountedPath = existing;
        // afterMount is not run for an adopted mount, so neither the update question nor the
        // calibration notice comes up for it.
        mMountedPartitions.insert(devPath, existing);
        return 1;
    }
    qDebug() << "mount failed, disk type:" << int(slot) << " diskinfo:" << description.trimmed();
    return -1;
}

void DiskDeviceWatcher::afterMount(const QString &mountPoint)
{
    // File names are appended directly, so mountPoint must end in "/". The update folder goes
    // first: with both present, the calibration marker is not looked at.
    if (QFileInfo(mountPoint + QStringLiteral("zov_autocopy/")).isDir()) {
        // Copying over the root filesystem needs the user's yes.
        ZovChooseDialog ask(ZovWindowManager::instance());
        ask.setTipsText(QObject::tr("Copy the update on this disk into the system?"));
        if (auto *cancel = ask.findChild<QPushButton *>(QStringLiteral("btnCancel"))) {
            // Cancel by default: focused once the dialog shows.
            cancel->setDefault(true);
            QMetaObject::invokeMethod(cancel, "setFocus", Qt::QueuedConnection);
        }
        if (ask.showModel() != QDialog::Accepted) {
            qDebug() << "zov autocopy refused";
            return;
        }
        // The question ran an event loop; if the disk was pulled meanwhile, umountDiskPartition
        // has dropped its entry and there is nothing left to copy.
        if (!mMountedPartitions.values().contains(mountPoint)) {
            qDebug() << "zov autocopy: disk removed";
            return;
        }
        // Holds off a reboot while the root is being written. No path between here and
        // UnLockRebootSystem may return early, or the lock would stay.
        LockRebootSystem();
        const QString root = ZovPath(QStringLiteral("/"));
        const int remounted = run(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,rw"), root });
        // No copy onto a root that stayed read-only. Each file is unlinked
        // before it is written: libraries this process has mapped keep their
        // old contents instead of changing under it.
        const int copied = remounted != 0 ? -1
                : run(QStringLiteral("cp"), { QStringLiteral("-rf"), QStringLiteral("--remove-destination"),
                                              mountPoint + QStringLiteral("zov_autocopy/."), root });
        // Runs after a failed copy as well: what was written is flushed, then the root is asked
        // back to read-only.
        run(QStringLiteral("sync"), {});
        run(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,ro"), root });
        if (remounted == 0 && copied == 0) {
            qDebug() << "zov autocopy finished!";
            ZovWindowManager::showAlertTips(QStringLiteral("Zov auto copy finished!"), 2000);
        } else {
            qWarning() << "zov autocopy failed: remount status" << remounted << "copy status" << copied;
            ZovWindowManager::showAlertTips(QStringLiteral("Zov auto copy failed!"), 2000);
        }
        UnLockRebootSystem();
    } else if (QFileInfo::exists(mountPoint + QStringLiteral("auto_touchcalibration"))) {
        // Allocated on the heap because postEvent takes ownership and the event loop deletes the
        // event after delivery.
        auto *notice = new ZovEvent(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        notice->setParams(APP_NOTIFY_CALIBRATE_SHOW, 0);
        QCoreApplication::postEvent(ZovApplication::instance(), notice);
    }
}

// One lost node takes down every partition of the slot. Pulling a disk with sda1 and sda2 brings
// several removals; the first does the work and later ones find the list empty.
void DiskDeviceWatcher::umountDiskPartitions(DiskDeviceType slot, QString devPath)
{
    Q_UNUSED(devPath)
    QStringList *partitions = mDiskPartitions.value(slot);
    if (!partitions)
        return;
    for (const QString &node : qAsConst(*partitions))
        umountDiskPartition(slot, node);
    // Cleared, not deleted: mountDiskPartitions may be further up the call stack, waiting for the
    // user's answer, and goes on to use this same list.
    partitions->clear();
    // The slot is free again even when the disk never mounted (pulled before
    // the settle time, unknown filesystem): the next disk of that name may
    // come in on the other port.
    const bool mounted = !FileSystemService::GetDiskMountedPath(slot).isEmpty();
    // The mounted state has to be read before this call, which releases the slot.
    FileSystemService::UnBindDiskMountedDiskPath(slot);
    // A mount during the start-up wait was not announced, so neither is its end.
    if (mounted && !mIsBootWaiting)
        emit diskDeviceStatusChange(slot, DISK_STATUS_UNMOUNTED);
}

// Returns 0 when unmounted, -1 when the node is not on record and 1 when umount failed, in which
// case the entry stays.
int DiskDeviceWatcher::umountDiskPartition(DiskDeviceType slot, QString devPath)
{
    Q_UNUSED(slot)
    if (!mMountedPartitions.contains(devPath)) {
        qDebug() << "remove unmounted device, " << devPath;
        return -1;
    }
    const QString mountPoint = mMountedPartitions.value(devPath);
    // The lazy form also detaches a disk that is already gone or still has open files.
    if (run(QStringLiteral("umount"), { QStringLiteral("-l"), mountPoint }) == 0) {
        mMountedPartitions.remove(devPath);
        return 0;
    }
    qDebug() << QStringLiteral(" umount -l '%1'").arg(mountPoint) << " failed!";
    return 1;
}

QMap<QString, QString> DiskDeviceWatcher::getMountedDevices()
{
    QMap<QString, QString> devices;
    for (const QString &line : mountTable()) {
        if (!line.startsWith(QLatin1String("/dev/")))
            continue;
        // Both tests look at the start of the text only, so the whole line can be passed.
        if (!isUsbDiskDevPath(line) && !isSDDiskDevPath(line))
            continue;
        const QRegularExpressionMatch match = mountLine().match(line);
        // A device mounted in several places keeps the last line's mount point, since insert
        // replaces the earlier value.
        if (match.hasMatch() && !match.captured(1).isEmpty() && !match.captured(2).isEmpty())
            devices.insert(match.captured(1), match.captured(2));
    }
    return devices;
}

QStringList DiskDeviceWatcher::getMountedDiskPartitions(QString devPath)
{
    QStringList mountPoints;
    for (const QString &line : mountTable()) {
        // A prefix test: "/dev/sda" collects the mounts of "/dev/sda1" and "/dev/sda2" alike.
        if (!line.startsWith(devPath))
            continue;
        const QRegularExpressionMatch match = mountLine().match(line);
        // Nodes that are not bound to a slot are left out.
        if (match.hasMatch()
            && FileSystemService::GetDiskBindType(match.captured(1)) != DISK_TYPE_NONE)
            mountPoints << match.captured(2);
    }
    return mountPoints;
}

bool DiskDeviceWatcher::getMountedDiskPartitionInfo(QString devPath, QString &mountPath)
{
    const QStringList mountPoints = getMountedDiskPartitions(devPath);
    if (mountPoints.isEmpty())
        return false;
    // The first in the table's order; mountPath stays unchanged when there is none.
    mountPath = mountPoints.first();
    return true;
}

namespace {

QStringList devNodesContaining(const QString &part)
{
    QStringList names;
    // QDir lists device nodes only with the System flag.
    const QStringList entries = QDir(ZovPath(QStringLiteral("/dev"))).entryList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        if (name.contains(part))
            names << name;
    }
    return names;
}

} // namespace

void DiskDeviceWatcher::mounteInsertedUsb()
{
    mounteInsertedNodes(QStringLiteral("sd"), "mounteInsertedUsb:");
}

void DiskDeviceWatcher::mounteInsertedSDCard()
{
    mounteInsertedNodes(QStringLiteral("mmcblk"), "mounteInsertedSDCard:");
}

// Announces again the bound nodes of "/dev" whose names contain part.
void DiskDeviceWatcher::mounteInsertedNodes(const QString &part, const char *label)
{
    const QStringList names = devNodesContaining(part);
    qDebug() << label << names;
    for (const QString &name : names) {
        const QString node = QStringLiteral("/dev/") + name;
        // Nothing is mounted here: the node goes through the usual settle time, and onMountTimer
        // mounts it about 300 ms later.
        if (FileSystemService::GetDiskBindType(node) != DISK_TYPE_NONE)
            onDiskDeviceChange(node, Add);
    }
}
