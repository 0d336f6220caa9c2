/*
 * Runs a DiskDeviceWatcher through start-up, plugging and pulling, with each test writing scripted
 * events and reading back what the watcher did. init() builds a fresh watcher on one end of a
 * socket pair and send() writes kernel-style messages into the other end. Results come back
 * through two signal spies, the static slot table of FileSystemService and the call log of the
 * fake commands. Watcher and tests share one thread, so a test has to let the event loop run
 * before it can see a result. The slot table, the files under the root and the touch record file
 * outlive a watcher: init() resets the first and part of the second, while the touch tests count
 * from what is already there.
 */
#include "DiskDeviceWatcher.h"

#include "AppTagId.h"
#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "UsbHostScript.h"
#include "ZovChooseDialog.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/netlink.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

// The disk and USB phone watcher with the kernel's uevents written into a
// socket pair, disk images made by mkfs under the root (probed by the real
// blkid), recording fakes for mount, ntfs-3g and umount, a cp that records
// and copies only inside the root, and the USB host stand-in's scripted
// device table.
namespace {

// The prefix ends behind "block/", so a test appends "sda" for the whole disk or "sda/sda1" for a
// partition. A first disk below this controller is expected in slot 3.
const char kPort1[] = "/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1/1-1:1.0/host0/"
                      "target0:0:0/0:0:0:0/block/";
// Differs from kPort1 in the controller and bus numbers, which is what leads the tests to expect
// slot 4 here, even when the kernel reuses the name sda.
const char kPort2[] = "/devices/platform/musb-vyr4726.1/musb-hdrc.1/usb2/2-1/2-1:1.0/host1/"
                      "target1:0:0/1:0:0:0/block/";
// An SD card path has no USB part; a card below mmc1 is expected in slot 2.
const char kSdHost1[] = "/devices/platform/dw_mmc.1/mmc_host/mmc1/mmc1:0001/block/";

// The system directories are named because mkfs often lies in an sbin directory outside a user's
// PATH. An empty string means the program was not found, which initTestCase() checks before a test
// depends on it.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name, { "/usr/sbin", "/sbin", "/usr/bin", "/bin" });
}

// A filesystem image made once per process: "vfat", "ext4" or "zero".
QString image(const QString &kind)
{
    // The file name is built from the kind alone, and the file's existence is the cache: a second
    // call for the same kind returns before mkfs runs. The image therefore has to stay unchanged,
    // which is why makeNode() hands out copies.
    const QString path = QDir::temp().filePath(kind + QStringLiteral(".img"));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    // Growing an empty file to 8 MiB fills it with zeros. The "zero" kind stays like that and so
    // holds no filesystem, while the other two kinds are formatted in place.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
        return QString();
    file.close();
    // "-F 32" asks for FAT32 outright, since mkfs.vfat would pick a smaller FAT type for an image
    // of this size. For mkfs.ext4 "-F" means something else: go on although the target is a plain
    // file and not a block device.
    if (kind == QLatin1String("vfat"))
        QProcess::execute(tool("mkfs.vfat"), { "-F", "32", path });
    else if (kind == QLatin1String("ext4"))
        QProcess::execute(tool("mkfs.ext4"), { "-q", "-F", path });
    return path;
}

// The device node under the root, holding an image of the given kind.
bool makeNode(const QString &node, const QString &kind)
{
    const QString to = ZovTest::rootPath(node);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() does not overwrite, so an old node has to go first. This lets a test swap the
    // content behind a name halfway through, as port2StickAfterOneNeverMounted() does with sda1.
    QFile::remove(to);
    // If image() failed it returns an empty name, the copy then fails too, and the caller's
    // QVERIFY stops the test.
    return QFile::copy(image(kind), to);
}

QString mountPoint(const char *path)
{
    return ZovTest::rootPath(QLatin1String(path));
}

// The capability probe of the input nodes, answered from a table by node
// name: event3 a single-touch screen (0..4095), event4 a keyboard, event5 a
// multi-touch screen (0..1023).
int fakeInputIoctl(int fd, unsigned long request, void *arg)
{
    char link[64];
    // readlink() writes no terminator. The buffer starts zeroed and the call is given one byte
    // less than its size, so the name ends in a NUL even when it is cut.
    char target[512] = {};
    // An ioctl gets a descriptor and no name. The link in /proc/self/fd leads back to the path it
    // was opened with, and its last part, such as "event3", picks the row of the table.
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::readlink(link, target, sizeof target - 1) < 0)
        return -1;
    const QString node = QFileInfo(QString::fromLocal8Bit(target)).fileName();
    // Sets one bit in the kernel's bitmap layout, lowest bit first in each byte. ABS_MT_SLOT is
    // 47, so it lands in byte 47 / 8 = 5 at bit 47 % 8 = 7, inside the 8 bytes asked for below.
    auto set = [arg](int bit) { static_cast<unsigned char *>(arg)[bit / 8] |= quint8(1 << (bit % 8)); };
    const bool single = node == QLatin1String("event3");
    const bool multi = node == QLatin1String("event5");
    // The buffer length is part of an EVIOCGNAME or EVIOCGBIT request number. These branches
    // therefore match only while the watcher asks with lengths 255, 8 and 96; another length falls
    // through to the failure at the end.
    if (request == EVIOCGNAME(255)) {
        qstrncpy(static_cast<char *>(arg), qPrintable(QStringLiteral("Fake ") + node), 255);
    } else if (request == EVIOCGBIT(EV_ABS, 8)) {
        // event4 matches neither condition, so the keyboard gets no absolute axis bit, and further
        // down it reports KEY_A in place of a touch button.
        if (single)
            set(ABS_X), set(ABS_Y);
        if (multi)
            set(ABS_X), set(ABS_Y), set(ABS_MT_SLOT), set(ABS_MT_TRACKING_ID), set(ABS_MT_POSITION_X),
                    set(ABS_MT_POSITION_Y);
    } else if (request == EVIOCGBIT(EV_KEY, 96)) {
        set(single ? BTN_TOUCH : KEY_A);
    } else if (request == EVIOCGABS(ABS_X) || request == EVIOCGABS(ABS_Y)) {
        auto *info = static_cast<input_absinfo *>(arg);
        info->minimum = 0;
        // The touch tests scale with these limits: a raw 4095 on event3 and a raw 1023 on event5
        // both mean the far edge of the screen.
        info->maximum = multi ? 1023 : 4095;
    } else {
        // A request outside the table fails, so a new probe in the watcher shows up as a refused
        // screen until it is answered here.
        return -1;
    }
    return 0;
}

// One input record written by a touch screen.
bool writeInput(int fd, quint16 type, quint16 code, qint32 value)
{
    input_event event {};
    event.type = type;
    event.code = code;
    event.value = value;
    // A record is far smaller than PIPE_BUF, so a write to the FIFO takes it whole or fails. The
    // watcher cannot read half a record from here.
    return ::write(fd, &event, sizeof event) == ssize_t(sizeof event);
}

// What the framework's touch injection wrote: "x=N", "y=N", "touch=N".
QStringList injectedTouches()
{
    // The whole file is read on each call, and no test here empties it. usbTouchScreen() compares
    // from entry 0 and so has to be the first test that injects touches;
    // touchScreenPulledWhileTouched() takes the count at its start as an offset.
    const QByteArray bytes = ZovTest::readFile(QStringLiteral("/dev/input/event0"));
    QStringList out;
    // Whole records only: with 24-byte records, 60 bytes give two of them, at offsets 0 and 24,
    // and the remaining 12 bytes are left for a later call.
    for (int off = 0; off + int(sizeof(input_event)) <= bytes.size(); off += int(sizeof(input_event))) {
        input_event record;
        // Copied out because the bytes of a QByteArray at this offset are no input_event object to
        // point at.
        memcpy(&record, bytes.constData() + off, sizeof record);
        // Records of other kinds, such as the sync reports between touches, are dropped, so the
        // lists compared in the tests hold positions and touch states alone.
        if (record.type == EV_ABS && record.code == ABS_X)
            out << QStringLiteral("x=%1").arg(record.value);
        else if (record.type == EV_ABS && record.code == ABS_Y)
            out << QStringLiteral("y=%1").arg(record.value);
        else if (record.type == EV_KEY && record.code == BTN_TOUCH)
            out << QStringLiteral("touch=%1").arg(record.value);
    }
    return out;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row. The order matters for the touch tests at the end, which share one
// growing record file.
class tst_DiskDeviceWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stickOnPort1MountsOnce();
    void slotChoice_data();
    void slotChoice();
    void mountCommandByFilesystem_data();
    void mountCommandByFilesystem();
    void pulledStickUnmountsAllOnce();
    void partitionMountedLaterNotReportedAgain();
    void port2StickAfterOneNeverMounted_data();
    void port2StickAfterOneNeverMounted();
    void bootWaitReportsAtItsEnd();
    void bootWaitWithoutDisks();
    void stickPulledDuringBootReport_data();
    void stickPulledDuringBootReport();
    void sameBootRestart();
    void existingMountAdopted();
    void failedMountNotReported();
    void autoCopy_data();
    void autoCopy();
    void stickPulledDuringQuestion();
    void otherStickPulledDuringQuestion();
    void calibrationMarker();
    void unexpectedNodesIgnored_data();
    void unexpectedNodesIgnored();
    void umountOfUnmountedNode();
    void usbPhones_data();
    void usbPhones();
    void phoneRemoval();
    void kernelSocketIgnoresOtherSenders();
    void usbTouchScreen();
    void touchScreenPulledWhileTouched();

private:
    void startAfterWait();
    void send(const QByteArray &action, const QByteArray &devPath);
    QList<QStringList> mountCalls() const;
    bool ueventsHandled() const;
    std::shared_ptr<bool> pullWhileAsked(const QList<QByteArray> &removed, const char *button);

    // Made anew for each test or data row, so timers and mounts known to one watcher do not reach
    // the next.
    std::unique_ptr<DiskDeviceWatcher> m_watcher;
    // Each entry is a slot and a status: { 3, 1 } says slot 3 was mounted, { 3, 0 } that it went.
    // { 0, 0 } is what the end of the start-up wait gives when no disk is mounted.
    std::unique_ptr<QSignalSpy> m_disks;
    // Each entry has three numbers. The tests expect { 1, 1, type } when a phone appears, with
    // type 1 for the Apple rows and 2 for the Android rows, and { 1, 0, 0 } when it goes.
    std::unique_ptr<QSignalSpy> m_phones;
    // The watcher reads from index 0 and send() writes to index 1. ueventsHandled() looks at index
    // 0 to see whether something is still unread.
    int m_sockets[2] = { -1, -1 };
};

void tst_DiskDeviceWatcher::initTestCase()
{
    // cp records its calls and copies only inside the root.
    QVERIFY(qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_COPY_DIR).toLocal8Bit() + ':' + qgetenv("PATH")));
    QVERIFY(!tool("mkfs.vfat").isEmpty());
    QVERIFY(!tool("mkfs.ext4").isEmpty());
    // Making all three images here keeps mkfs out of the tests themselves, several of which
    // measure or limit time; from then on makeNode() just copies.
    QVERIFY(!image("vfat").isEmpty() && !image("ext4").isEmpty() && !image("zero").isEmpty());
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev/input"))));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    usbhost_script_enable();
    // autoCopy() and pullWhileAsked() look for the question among the children of this window, so
    // it has to be up before a test can raise one.
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_DiskDeviceWatcher::init()
{
    // The slot table is static and would carry a disk bound by one test into the next, where the
    // same port would then get another slot.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    // sameBootRestart() leaves this file behind. With it present, startWatcher() takes the restart
    // path: it lists and removes old mounts and waits about 5 seconds instead of 10.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/zovloaddriver")));
    // Removes the marker folders of earlier tests as well. A leftover zov_autocopy would raise a
    // question in a test that does not answer one.
    QDir(ZovTest::rootPath(QStringLiteral("/media"))).removeRecursively();
    // Scripted answers for the fakes lie here, such as the mount.rc written by autoCopy(); a
    // leftover would make the next test's mount fail.
    QDir(ZovTest::rootPath(QStringLiteral("/fake"))).removeRecursively();
    ZovTest::clearFakeCalls();

    // Datagrams keep message borders, so one write is one uevent for the reader, as on a netlink
    // socket. Close-on-exec keeps both ends out of the child processes that are started for blkid,
    // mount and the rest.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, m_sockets), 0);
    m_watcher.reset(new DiskDeviceWatcher);
    m_watcher->setUeventSource(m_sockets[0]);
    // The spies connect before the test body runs. Qt calls slots in the order of connection, so a
    // report is recorded before a handler that a test adds later starts its own event loop.
    m_disks.reset(new QSignalSpy(m_watcher.get(), &DiskDeviceWatcher::diskDeviceStatusChange));
    m_phones.reset(new QSignalSpy(m_watcher.get(), &DiskDeviceWatcher::usbPhoneStatusChange));
}

void tst_DiskDeviceWatcher::cleanup()
{
    // The watcher goes before the sockets are closed, since m_sockets[0] is its source for as long
    // as it lives.
    m_disks.reset();
    m_phones.reset();
    m_watcher.reset();
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

// Started, with the start-up wait over and nothing mounted.
void tst_DiskDeviceWatcher::startAfterWait()
{
    // Calling the timeout slot by hand ends the wait at once instead of after about ten seconds.
    // No disk may be mounted before this call, or the report checked below would not be { 0, 0 }.
    m_watcher->startWatcher();
    m_watcher->onWaiteDiskTimeout();
    // Taking the entry out also leaves the spy empty, so the next takeFirst() in a test gets that
    // test's own report.
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 0, 0 }));
}

// One kernel message: header line, then the environment, NUL-separated.
void tst_DiskDeviceWatcher::send(const QByteArray &action, const QByteArray &devPath)
{
    // The part behind the last slash: a path ending in "block/sda/sda1" gives the name "sda1".
    const QByteArray name = devPath.mid(devPath.lastIndexOf('/') + 1);
    QByteArray message = action + '@' + devPath + '\0';
    // The separators are added as single characters, because a NUL inside a string literal would
    // end the text there. The message for sda1 thus reads "add@...sda1", NUL, "ACTION=add", NUL
    // and so on, with a NUL after the last entry too.
    message += "ACTION=" + action + '\0' + "DEVPATH=" + devPath + '\0' + "SUBSYSTEM=block" + '\0'
            + "DEVNAME=" + name + '\0' + "SEQNUM=1" + '\0';
    QCOMPARE(::write(m_sockets[1], message.constData(), size_t(message.size())), ssize_t(message.size()));
}

// Keeps the order of the calls and leaves out the other fakes, cp and sync, which have checks of
// their own. A plain listing such as "mount -v" counts as a mount call here.
QList<QStringList> tst_DiskDeviceWatcher::mountCalls() const
{
    QList<QStringList> calls;
    for (const QStringList &call : ZovTest::fakeCalls()) {
        if (call.first() == "mount" || call.first() == "ntfs-3g" || call.first() == "umount")
            calls << call;
    }
    return calls;
}

void tst_DiskDeviceWatcher::stickOnPort1MountsOnce()
{
    QVERIFY(makeNode("/dev/sda", "zero"));
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    startAfterWait();

    // Started before the first message, so the time measured takes in the whole settle wait. A
    // watcher that mounted at once would miss the 290 ms check.
    QElapsedTimer clock;
    clock.start();
    send("add", QByteArray(kPort1) + "sda");
    send("add", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    // About 300 ms after the last partition.
    QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));

    // The whole disk holds no filesystem: skipped while its partition mounts.
    QCOMPARE(mountCalls(), QList<QStringList>({ { "mount", ZovTest::rootPath("/dev/sda1"), "-o", "utf8",
                                                  mountPoint("/media/udisk/p1/") } }));
    // The path of a disk is the folder above its partitions: /media/udisk/ for slot 3, with
    // partition 1 in p1/ below it.
    QCOMPARE(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK), mountPoint("/media/udisk/"));
    QCOMPARE(FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK),
             QStringList(mountPoint("/media/udisk/p1/")));
    QVERIFY(QFileInfo(mountPoint("/media/udisk/p1/")).isDir());

    // No second report for the same disk.
    QTest::qWait(400);
    // The 400 ms before this check exceed the settle time of about 300 ms, so a second round of
    // mounting would have reported by now.
    QCOMPARE(m_disks->size(), 0);
}

void tst_DiskDeviceWatcher::slotChoice_data()
{
    QTest::addColumn<QByteArray>("taken");   // uevent path of a disk already there
    QTest::addColumn<QByteArray>("devPath");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("port 1 prefers slot 3") << QByteArray() << QByteArray(kPort1) + "sda/sda1"
                                           << "/dev/sda1" << 3 << "/media/udisk/p1/";
    QTest::newRow("port 2 prefers slot 4") << QByteArray() << QByteArray(kPort2) + "sdb/sdb1"
                                           << "/dev/sdb1" << 4 << "/media/udisk2/p1/";
    // The first stick holds slot 3 and the second one on port 1 goes to slot 5, passing over slot
    // 4, which port 2 prefers. Slot 5 mounts under udisk3, and the partition number of sdb2 gives
    // p2.
    QTest::newRow("port 1 with slot 3 taken") << QByteArray(kPort1) + "sda/sda1"
                                              << QByteArray(kPort1) + "sdb/sdb2" << "/dev/sdb2" << 5
                                              << "/media/udisk3/p2/";
    // For a card the partition number follows the "p": mmcblk1p1 is partition 1. Slot 2 mounts
    // under sdisk2.
    QTest::newRow("SD card in host 1") << QByteArray() << QByteArray(kSdHost1) + "mmcblk1/mmcblk1p1"
                                       << "/dev/mmcblk1p1" << 2 << "/media/sdisk2/p1/";
}

void tst_DiskDeviceWatcher::slotChoice()
{
    QFETCH(QByteArray, taken);
    QFETCH(QByteArray, devPath);
    QFETCH(QString, node);
    QFETCH(int, slot);
    QFETCH(QString, mountPoint);

    startAfterWait();
    if (!taken.isEmpty()) {
        QVERIFY(makeNode("/dev/sda1", "vfat"));
        send("add", taken);
        QVERIFY(m_disks->wait(3000));
        // Drops the first disk's report, so that the takeFirst() below checks the disk this row is
        // about.
        m_disks->clear();
    }
    QVERIFY(makeNode(node, "vfat"));
    send("add", devPath);
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ slot, 1 }));
    // Only the last call is compared, because in the row with a taken slot the log also holds the
    // first disk's mount.
    QCOMPARE(mountCalls().last(), QStringList({ "mount", ZovTest::rootPath(node), "-o", "utf8",
                                                ZovTest::rootPath(mountPoint) }));
}

void tst_DiskDeviceWatcher::mountCommandByFilesystem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("command");   // %N the node, %M the mount point

    QTest::newRow("FAT32") << "vfat" << QStringList({ "mount", "%N", "-o", "utf8", "%M" });
    // No utf8 option here: vfat knows it, but ext4 refuses a mount with an option it does not
    // know.
    QTest::newRow("ext4") << "ext4" << QStringList({ "mount", "%N", "%M" });
    QTest::newRow("NTFS") << "ntfs" << QStringList({ "ntfs-3g", "-o,ischarset=utf8", "%N", "%M" });
    // An empty command stands for a partition that must be neither mounted nor reported.
    QTest::newRow("no filesystem") << "zero" << QStringList();
}

void tst_DiskDeviceWatcher::mountCommandByFilesystem()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, command);

    // Kept because the NTFS row changes PATH for the whole process; the last line of the test puts
    // it back so that later rows find the real blkid again.
    const QByteArray path = qgetenv("PATH");
    if (kind == QLatin1String("ntfs")) {
        // No NTFS image can be made here: a blkid that names it.
        const QString bin = ZovTest::rootPath(QStringLiteral("/ntfsbin"));
        QVERIFY(QDir().mkpath(bin));
        // Gives the same answer whatever node it is asked about, so the content of sda1 does not
        // matter in this row.
        QVERIFY(ZovTest::writeFile(QStringLiteral("/ntfsbin/blkid"), "#!/bin/sh\necho TYPE=ntfs\n"));
        QFile(bin + "/blkid").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Put in front, so this blkid is found before the real one, while the fakes for mount and
        // ntfs-3g further along the path stay reachable.
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        QVERIFY(makeNode("/dev/sda1", "zero"));
    } else {
        QVERIFY(makeNode("/dev/sda1", kind));
    }
    startAfterWait();
    // Also a check: Qt Test fails the test when a message announced this way never comes. It has
    // to be set up before the event is sent.
    if (command.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, "unknow disk type: \"data\"");

    send("add", QByteArray(kPort1) + "sda/sda1");
    if (command.isEmpty()) {
        // 700 ms is more than twice the settle time, so the probe has had its turn when the wait
        // ends without a report.
        QVERIFY(!m_disks->wait(700));
        QVERIFY(mountCalls().isEmpty());
    } else {
        QVERIFY(m_disks->wait(3000));
        command.replaceInStrings("%N", ZovTest::rootPath("/dev/sda1"));
        command.replaceInStrings("%M", mountPoint("/media/udisk/p1/"));
        QCOMPARE(mountCalls(), QList<QStringList>({ command }));
    }
    qputenv("PATH", path);
}

void tst_DiskDeviceWatcher::pulledStickUnmountsAllOnce()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/sda2", "ext4"));
    startAfterWait();
    send("add", QByteArray(kPort1) + "sda");
    send("add", QByteArray(kPort1) + "sda/sda1");
    send("add", QByteArray(kPort1) + "sda/sda2");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));
    QCOMPARE(FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK).size(), 2);
    // Forgets the two mounts, so the list compared below holds the unmounts alone.
    ZovTest::clearFakeCalls();

    send("remove", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 0 }));
    // One removed partition is enough to unmount the whole disk. "-l" detaches at once even if
    // something still has files open there, which matters as the device is already gone.
    QCOMPARE(mountCalls(), QList<QStringList>({ { "umount", "-l", mountPoint("/media/udisk/p1/") },
                                                { "umount", "-l", mountPoint("/media/udisk/p2/") } }));
    QVERIFY(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK).isEmpty());
    QVERIFY(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK).isEmpty());

    // The rest of the disk's remove events find nothing.
    send("remove", QByteArray(kPort1) + "sda/sda2");
    send("remove", QByteArray(kPort1) + "sda");
    QVERIFY(!m_disks->wait(500));
    // Still the two unmounts from before: the late remove events started no further command.
    QCOMPARE(mountCalls().size(), 2);
}

// A partition announced after its disk was reported mounted is mounted
// too, without a second report for the slot.
void tst_DiskDeviceWatcher::partitionMountedLaterNotReportedAgain()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/sda2", "ext4"));
    startAfterWait();
    send("add", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));

    send("add", QByteArray(kPort1) + "sda/sda2");
    const QStringList sda2({ "mount", ZovTest::rootPath("/dev/sda2"), mountPoint("/media/udisk/p2/") });
    // The status goes out in the same timer call as the mount.
    QTRY_VERIFY(mountCalls().contains(sda2));
    // QTRY_VERIFY looks at the log between passes of the event loop, so the timer call that did
    // the mount has returned by now and an extra report would already be in the spy.
    QCOMPARE(m_disks->size(), 0);
    QCOMPARE(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK), mountPoint("/media/udisk/"));
}

void tst_DiskDeviceWatcher::port2StickAfterOneNeverMounted_data()
{
    QTest::addColumn<QString>("kind");   // what the first stick's partition holds
    QTest::addColumn<bool>("tried");     // its mount is tried before the pull
    QTest::addColumn<bool>("pulled");    // its remove events arrive

    QTest::newRow("pulled within the settle time, then a stick in port 2") << "vfat" << false << true;
    QTest::newRow("unknown filesystem, pulled, then a stick in port 2") << "zero" << true << true;
    // Here the first stick is still bound when the second arrives under the same name. The
    // differing device path is all that tells the watcher it is another disk.
    QTest::newRow("unknown filesystem, removal lost, then a stick in port 2") << "zero" << true << false;
}

// A stick on port 1 that never mounted, then one on port 2 that the kernel
// names sda again: it gets port 2's slot, and pulling it frees both.
void tst_DiskDeviceWatcher::port2StickAfterOneNeverMounted()
{
    QFETCH(QString, kind);
    QFETCH(bool, tried);
    QFETCH(bool, pulled);

    // The log is captured and not just ignored, because the rows with an unknown filesystem need
    // the moment when the mount was tried.
    LogCapture log;
    log.install();
    QVERIFY(makeNode("/dev/sda1", kind));
    startAfterWait();
    send("add", QByteArray(kPort1) + "sda");
    send("add", QByteArray(kPort1) + "sda/sda1");
    if (tried)
        QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("unknow disk type:")));
    if (pulled) {
        send("remove", QByteArray(kPort1) + "sda/sda1");
        send("remove", QByteArray(kPort1) + "sda");
    }
    // Waits until the removal has been read before the node is replaced below; otherwise the old
    // events could be handled with the new image in place.
    QTRY_VERIFY(ueventsHandled());
    QVERIFY(mountCalls().isEmpty());

    QVERIFY(makeNode("/dev/sda1", "vfat"));
    send("add", QByteArray(kPort2) + "sda");
    send("add", QByteArray(kPort2) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->size(), 1);
    QCOMPARE(m_disks->first().value(0).toInt(), int(DISK_TYPE_UDISK2));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 4, 1 }));
    QCOMPARE(mountCalls(), QList<QStringList>({ { "mount", ZovTest::rootPath("/dev/sda1"), "-o", "utf8",
                                                  mountPoint("/media/udisk2/p1/") } }));
    // Slot 4 is the only one listed, so the stick that never mounted has left no entry in slot 3.
    QCOMPARE(FileSystemService::GetMounteDiskTypes(), QList<DiskDeviceType>({ DISK_TYPE_UDISK2 }));

    send("remove", QByteArray(kPort2) + "sda/sda1");
    send("remove", QByteArray(kPort2) + "sda");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 4, 0 }));
    QTRY_VERIFY(ueventsHandled());
    QVERIFY(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK).isEmpty());
    QVERIFY(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK2).isEmpty());
}

void tst_DiskDeviceWatcher::bootWaitReportsAtItsEnd()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/mmcblk1p1", "vfat"));
    m_watcher->startWatcher();
    QVERIFY(m_watcher->isBootWaiting());
    // The start-up wait is 10 s. A coarse timer may run 5 % long, which gives the upper limit of
    // 10500 ms; the lower one leaves room for a slow start.
    QVERIFY(m_watcher->bootWaitRemainingMs() > 9000 && m_watcher->bootWaitRemainingMs() <= 10500);

    send("add", QByteArray(kPort1) + "sda/sda1");
    send("add", QByteArray(kSdHost1) + "mmcblk1/mmcblk1p1");
    // Mounted meanwhile, reported not yet; the wait now ends 2 s after the mount.
    QTRY_COMPARE(FileSystemService::GetMounteDiskCount(), 2);
    QCOMPARE(m_disks->size(), 0);
    // The same reckoning for the shortened wait: 2000 ms plus 5 % is 2100.
    QVERIFY(m_watcher->bootWaitRemainingMs() > 1500 && m_watcher->bootWaitRemainingMs() <= 2100);

    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->size(), 2);
    // Reports come in slot order, the card in slot 2 before the stick in slot 3, although the
    // stick was announced first.
    QCOMPARE(m_disks->at(0), QVariantList({ 2, 1 }));
    QCOMPARE(m_disks->at(1), QVariantList({ 3, 1 }));
    QVERIFY(!m_watcher->isBootWaiting());
    QVERIFY(FileSystemService::IsInited());
}

void tst_DiskDeviceWatcher::bootWaitWithoutDisks()
{
    m_watcher->startWatcher();
    QVERIFY(m_watcher->bootWaitRemainingMs() > 9000);
    m_watcher->onWaiteDiskTimeout();
    // The end of the wait is reported even without a disk, as a single { 0, 0 }, so a receiver can
    // tell that start-up is over.
    QCOMPARE(m_disks->size(), 1);
    QCOMPARE(m_disks->first(), QVariantList({ 0, 0 }));
}

void tst_DiskDeviceWatcher::stickPulledDuringBootReport_data()
{
    QTest::addColumn<bool>("pull");
    QTest::addColumn<QList<QVariantList>>("reports");
    QTest::newRow("not pulled") << false << QList<QVariantList>({ { 2, 1 }, { 3, 1 } });
    // The removal takes the place of the mount report for slot 3: the stick was never announced as
    // mounted, yet { 3, 0 } is still sent.
    QTest::newRow("pulled") << true << QList<QVariantList>({ { 2, 1 }, { 3, 0 } });
}

// SD card and stick mounted during the start-up wait. The receiver of the
// first report at its end runs an event loop (as a question does), during
// which the stick may be pulled: then it is not reported mounted after its
// removal.
void tst_DiskDeviceWatcher::stickPulledDuringBootReport()
{
    QFETCH(bool, pull);
    QFETCH(QList<QVariantList>, reports);

    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/mmcblk1p1", "vfat"));
    m_watcher->startWatcher();
    send("add", QByteArray(kPort1) + "sda/sda1");
    send("add", QByteArray(kSdHost1) + "mmcblk1/mmcblk1p1");
    QTRY_COMPARE(FileSystemService::GetMounteDiskCount(), 2);

    bool asked = false;
    bool settled = false;
    // Serves as the context of the connection. It is declared after the flags and so destroyed
    // before them, which ends the connection before the lambda's references go stale.
    QObject receiver;
    connect(m_watcher.get(), &DiskDeviceWatcher::diskDeviceStatusChange, &receiver, [&](int disk, int status) {
        if (asked || disk != DISK_TYPE_SDISK2 || status != DISK_STATUS_MOUNTED)
            return;
        // Set before the inner event loop starts, so reports arriving during that loop leave the
        // handler at its first line.
        asked = true;
        if (pull)
            send("remove", QByteArray(kPort1) + "sda/sda1");
        // Runs inside the watcher's own emission, with onWaiteDiskTimeout() still on the stack.
        // The removal is thus handled halfway through the list of reports, which is the case under
        // test.
        settled = QTest::qWaitFor([&] {
            return ueventsHandled()
                    && (!pull || FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK).isEmpty());
        });
    });
    m_watcher->onWaiteDiskTimeout();
    // Can be checked straight away: the handler is called directly, so onWaiteDiskTimeout()
    // returns only after the inner loop has ended.
    QVERIFY(settled);
    QCOMPARE(QList<QVariantList>(*m_disks), reports);
    QCOMPARE(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK).isEmpty(), pull);
}

void tst_DiskDeviceWatcher::sameBootRestart()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zovloaddriver"), QByteArray()));
    // Only the two entries below /media are expected to be unmounted; the root and /tmp lines show
    // that other mounts are left alone. The card is expected first although the listing has the
    // stick first.
    ZovTest::scriptFake(QStringLiteral("mount"),
                        "/dev/root on / type ext4 (ro)\n"
                        "/dev/sda1 on /media/udisk/p1 type vfat (rw)\n"
                        "/dev/mmcblk0p1 on /media/sdisk/p1 type vfat (rw)\n"
                        "tmpfs on /tmp type tmpfs (rw)\n");
    QTest::ignoreMessage(QtDebugMsg, "boot remount disk!");
    m_watcher->startWatcher();

    QCOMPARE(mountCalls(), QList<QStringList>({ { "mount", "-v" },
                                                { "umount", "-l", "/media/sdisk/p1" },
                                                { "umount", "-l", "/media/udisk/p1" } }));
    const int left = m_watcher->bootWaitRemainingMs();
    // Coarse timers may run up to 5 % long.
    QVERIFY2(left > 4000 && left <= 5250, qPrintable(QString::number(left)));
}

void tst_DiskDeviceWatcher::existingMountAdopted()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    // This marker lies at the watcher's own mount point for the slot. It would lead to a
    // calibration event if the watcher looked there although the disk is mounted elsewhere.
    QVERIFY(QDir().mkpath(mountPoint("/media/udisk/p1/auto_touchcalibration")));
    // 32 is the exit status mount uses for a failed mount. The same output serves as the listing,
    // in which sda1 turns up at another place.
    ZovTest::scriptFake(QStringLiteral("mount"), "/dev/sda1 on /media/elsewhere type vfat (rw)\n", 32);
    startAfterWait();
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    app->received.clear();

    send("add", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));
    // In the form of our own mount points: file names are appended to it.
    QCOMPARE(FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK),
             QStringList("/media/elsewhere/"));
    // No after-mount action for a mount that was not ours.
    QCoreApplication::sendPostedEvents();
    // The calibration event is posted, so the queue is emptied first; without that, an event still
    // waiting there would go unnoticed.
    QVERIFY(app->received.isEmpty());

    ZovTest::clearFakeCalls();
    send("remove", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 0 }));
    // An adopted mount is treated like an own one when the stick goes: it is unmounted at the path
    // it was found at.
    QCOMPARE(mountCalls(), QList<QStringList>({ { "umount", "-l", "/media/elsewhere/" } }));
}

// mount fails and the partition is mounted nowhere: no disk is reported,
// the slot stays free and the stick's removal finds nothing to unmount.
void tst_DiskDeviceWatcher::failedMountNotReported()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(QDir().mkpath(mountPoint("/media/udisk/p1/auto_touchcalibration")));
    // The listing names sdb1 and not sda1, so after the failed mount there is nothing to adopt.
    ZovTest::scriptFake(QStringLiteral("mount"), "/dev/sdb1 on /media/other type vfat (rw)\n", 32);
    startAfterWait();
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    app->received.clear();

    send("add", QByteArray(kPort1) + "sda/sda1");
    QTRY_VERIFY(mountCalls().contains(QStringList({ "mount", ZovTest::rootPath("/dev/sda1"), "-o", "utf8",
                                                    mountPoint("/media/udisk/p1/") })));
    // The attempt is already in the log at this point; the extra half second gives a wrong report
    // time to appear.
    QVERIFY(!m_disks->wait(500));
    QCOMPARE(m_disks->size(), 0);
    QVERIFY(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK).isEmpty());
    QVERIFY(FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK).isEmpty());
    QCoreApplication::sendPostedEvents();
    QVERIFY(app->received.isEmpty());

    ZovTest::clearFakeCalls();
    send("remove", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(!m_disks->wait(500));
    QCOMPARE(m_disks->size(), 0);
    QVERIFY(mountCalls().isEmpty());
}

void tst_DiskDeviceWatcher::autoCopy_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("failure");
    QTest::newRow("confirmed") << true << QString();
    // Answered with the Return key on whichever widget has the focus, so this row also checks that
    // the focus starts on the refusing button.
    QTest::newRow("refused by the default button") << false << QString();
    // A folder where the update has a file: cp cannot replace it.
    QTest::newRow("copy fails") << true << QStringLiteral("copy");
    QTest::newRow("root stays read-only") << true << QStringLiteral("remount");
}

void tst_DiskDeviceWatcher::autoCopy()
{
    QFETCH(bool, confirm);
    QFETCH(QString, failure);

    QVERIFY(makeNode("/dev/sda1", "vfat"));
    // The copy goes over the root; the calibration marker is not acted on.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/zov_autocopy/etc/zov-update.txt"),
                               "new\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/auto_touchcalibration"), "1"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/etc/zov-update.txt"), "old\n"));
    if (failure == QLatin1String("copy")) {
        QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/zov_autocopy/etc/zov-blocked"), "new\n"));
        QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/etc/zov-blocked"))));
    }
    // A tip left by an earlier row could otherwise pass for this row's result.
    DialogTestScreen::hideTip();
    // Open during the copy, as the running program has its libraries mapped.
    QFile held(ZovTest::rootPath(QStringLiteral("/etc/zov-update.txt")));
    // Unbuffered, so readAll() below fetches the bytes after the copy and not from a buffer filled
    // earlier. The open descriptor stays with the old file even when the name is given a new one.
    QVERIFY(held.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    startAfterWait();
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    app->received.clear();

    QString asked;
    // The question blocks the watcher in an event loop of its own while the test sits in wait(). A
    // timer still fires in that inner loop and can press the button.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        for (ZovChooseDialog *dialog : ZovWindowManager::instance()->findChildren<ZovChooseDialog *>()) {
            if (!dialog->isVisible())
                continue;
            // Stopped before the answer, so a later tick cannot answer a second time while the
            // copy runs.
            answer.stop();
            asked = dialog->findChild<QLabel *>("labTips")->text();
            // The disk is mounted by now: only the remounts fail.
            if (failure == QLatin1String("remount"))
                QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/mount.rc"), "1\n"));
            if (confirm)
                dialog->findChild<QPushButton *>("btnOk")->click();
            else
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        }
    });
    answer.start(20);

    send("add", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(5000));
    QVERIFY(!asked.isEmpty());
    const QString root = ZovTest::rootPath("/");
    if (!failure.isEmpty()) {
        QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Zov auto copy failed!"));
        if (failure == QLatin1String("remount")) {
            // Nothing is copied onto a root that stayed read-only.
            QVERIFY(ZovTest::fakeCalls(QStringLiteral("cp")).isEmpty());
            QCOMPARE(ZovTest::readFile(QStringLiteral("/etc/zov-update.txt")), QByteArray("old\n"));
        }
        // mid(1) skips the mount of the stick itself. Both failure rows still go through both
        // remounts, so the root is asked to be read-only again whatever went wrong in between.
        QCOMPARE(mountCalls().mid(1), QList<QStringList>({ { "mount", "-o", "remount,rw", root },
                                                           { "mount", "-o", "remount,ro", root } }));
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("sync")).size(), 1);
    } else if (confirm) {
        QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Zov auto copy finished!"));
        QCOMPARE(ZovTest::readFile(QStringLiteral("/etc/zov-update.txt")), QByteArray("new\n"));
        // Replaced, not written into: the open file keeps its old bytes.
        QCOMPARE(held.readAll(), QByteArray("old\n"));
        // The "/." copies what lies in the folder and not the folder itself.
        // "--remove-destination" unlinks each target before writing, which is what keeps the old
        // bytes in the file held open.
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("cp")),
                 QList<QStringList>({ { "cp", "-rf", "--remove-destination",
                                        mountPoint("/media/udisk/p1/") + "zov_autocopy/.", root } }));
        QCOMPARE(mountCalls().mid(1), QList<QStringList>({ { "mount", "-o", "remount,rw", root },
                                                           { "mount", "-o", "remount,ro", root } }));
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("sync")).size(), 1);
    } else {
        QCOMPARE(ZovTest::readFile(QStringLiteral("/etc/zov-update.txt")), QByteArray("old\n"));
        QVERIFY(ZovTest::fakeCalls(QStringLiteral("cp")).isEmpty());
        // Just the stick's own mount: a refusal does not touch the root at all.
        QCOMPARE(mountCalls().size(), 1);
    }
    // A reboot asked for from now on is not held back.
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QCoreApplication::sendPostedEvents();
    // The stick also carries auto_touchcalibration, but no event comes in any row, not even after
    // a refusal: the copy folder takes precedence over that marker.
    QVERIFY(app->received.isEmpty());
}

// Every message written has been read (and handled: the watcher reads one
// at a time on this thread).
bool tst_DiskDeviceWatcher::ueventsHandled() const
{
    int pending = -1;
    // FIONREAD gives the size of the next waiting datagram, or 0 when there is none, so a single
    // leftover message is enough to make this false.
    return ::ioctl(m_sockets[0], FIONREAD, &pending) == 0 && pending == 0;
}

// Once the auto-copy question shows, the kernel reports the removed devices
// gone; once the watcher has read that, the button answers. The flag says
// when it did.
std::shared_ptr<bool> tst_DiskDeviceWatcher::pullWhileAsked(const QList<QByteArray> &removed, const char *button)
{
    // Held by shared pointers because the lambda runs long after this function has returned; the
    // caller keeps one of them to watch the answer.
    auto answered = std::make_shared<bool>(false);
    auto pulled = std::make_shared<bool>(false);
    auto *answer = new QTimer(this);
    // Captures by value, so the removed list is copied but button is copied as a pointer only.
    // Callers have to pass a string that lives on, such as a literal.
    connect(answer, &QTimer::timeout, this, [=] {
        for (ZovChooseDialog *dialog : ZovWindowManager::instance()->findChildren<ZovChooseDialog *>()) {
            if (!dialog->isVisible())
                continue;
            // The work is split over ticks: the first one that sees the question sends the
            // removals, a later one answers. The watcher reads on this same thread, so the lambda
            // has to return before it can see them.
            if (!*pulled) {
                *pulled = true;
                for (const QByteArray &devPath : removed)
                    send("remove", devPath);
                continue;
            }
            if (!ueventsHandled())
                continue;
            answer->stop();
            // deleteLater() and not delete, since this code runs in a slot called by that very
            // timer.
            answer->deleteLater();
            *answered = true;
            dialog->findChild<QPushButton *>(button)->click();
        }
    });
    answer->start(20);
    return answered;
}

// The stick goes while its question is shown (one partition mounted, one
// not yet): nothing is copied from it, nor reported, nor left bound.
void tst_DiskDeviceWatcher::stickPulledDuringQuestion()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/sda2", "ext4"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/zov_autocopy/etc/zov-update.txt"), "new\n"));
    // autoCopy() may have left this file, and the check that nothing was copied needs it gone
    // beforehand.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/etc/zov-update.txt")));
    startAfterWait();
    // Armed before the stick is announced, because the question blocks inside the wait that
    // follows.
    const auto answered = pullWhileAsked({ QByteArray(kPort1) + "sda/sda1", QByteArray(kPort1) + "sda/sda2" }, "btnOk");
    send("add", QByteArray(kPort1) + "sda/sda1");
    send("add", QByteArray(kPort1) + "sda/sda2");
    QTRY_VERIFY_WITH_TIMEOUT(*answered, 5000);
    // Neither a mount nor a removal is reported: receivers never heard of this disk, as it went
    // before its first report.
    QVERIFY(!m_disks->wait(700));
    QVERIFY(FileSystemService::GetDiskMountedPath(DISK_TYPE_UDISK).isEmpty());
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/etc/zov-update.txt"))));
    // The second partition was still waiting when the question came up, so only p1 is mounted and
    // unmounted and sda2 does not appear.
    QCOMPARE(mountCalls(), QList<QStringList>({ { "mount", ZovTest::rootPath("/dev/sda1"), "-o", "utf8",
                                                  mountPoint("/media/udisk/p1/") },
                                                { "umount", "-l", mountPoint("/media/udisk/p1/") } }));

    // The next stick on the port takes the slot again.
    send("add", QByteArray(kPort1) + "sda/sda2");
    // sda2 mounts at p2, where there is no copy folder, so no new question holds up this report.
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));
}

// Two sticks mount together; the second goes while the first one's question
// is shown.
void tst_DiskDeviceWatcher::otherStickPulledDuringQuestion()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(makeNode("/dev/sdb1", "vfat"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/zov_autocopy/etc/zov-update.txt"), "new\n"));
    startAfterWait();
    // Pulls only the stick on port 2 and refuses the copy, so the first stick stays mounted and is
    // reported as usual.
    const auto answered = pullWhileAsked({ QByteArray(kPort2) + "sdb/sdb1" }, "btnCancel");
    send("add", QByteArray(kPort1) + "sda/sda1");
    send("add", QByteArray(kPort2) + "sdb/sdb1");
    QTRY_VERIFY_WITH_TIMEOUT(*answered, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_disks->isEmpty(), 3000);
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 3, 1 }));
    QVERIFY(!m_disks->wait(700));
    // Slot 4 is gone from the table, although its removal came while the watcher was still busy
    // with slot 3.
    QCOMPARE(FileSystemService::GetMounteDiskTypes(), QList<DiskDeviceType>({ DISK_TYPE_UDISK }));
}

void tst_DiskDeviceWatcher::calibrationMarker()
{
    QVERIFY(makeNode("/dev/sda1", "vfat"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/auto_touchcalibration"), "1"));
    startAfterWait();
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    app->received.clear();

    send("add", QByteArray(kPort1) + "sda/sda1");
    QVERIFY(m_disks->wait(3000));
    // Posted, not sent.
    QVERIFY(app->received.isEmpty());
    QCoreApplication::sendPostedEvents();
    // One marker gives exactly one event, delivered by the call above and not during the wait for
    // the disk report.
    QCOMPARE(app->received.size(), 1);
    QCOMPARE(app->received.first().type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(app->received.first().source, 1u);
    QCOMPARE(app->received.first().p1, quint64(0x5021));
}

void tst_DiskDeviceWatcher::unexpectedNodesIgnored_data()
{
    QTest::addColumn<QByteArray>("devPath");
    // Kernel names for these disks consist of lower-case letters and digits. This row and the next
    // two break that pattern, the last one by case alone.
    QTest::newRow("shell text") << QByteArray(kPort1) + "sda/sda1;reboot";
    QTest::newRow("quote") << QByteArray(kPort1) + "sda/sda'1";
    QTest::newRow("upper case") << QByteArray(kPort1) + "sda/SDA1";
    QTest::newRow("not a block device") << QByteArray(
            "/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1/1-1:1.0/tty/ttyUSB0");
    // The name itself is well formed, but the path belongs to neither port nor to an SD host, so
    // there is no slot to give it.
    QTest::newRow("other controller") << QByteArray(
            "/devices/platform/ehci.0/usb3/3-1/3-1:1.0/host2/target2:0:0/2:0:0:0/block/sdc/sdc1");
}

void tst_DiskDeviceWatcher::unexpectedNodesIgnored()
{
    QFETCH(QByteArray, devPath);
    startAfterWait();
    send("add", devPath);
    // A good one behind it shows the first was handled.
    QVERIFY(makeNode("/dev/mmcblk1p1", "vfat"));
    send("add", QByteArray(kSdHost1) + "mmcblk1/mmcblk1p1");
    QVERIFY(m_disks->wait(3000));
    QCOMPARE(m_disks->takeFirst(), QVariantList({ 2, 1 }));
    QCOMPARE(mountCalls().size(), 1);
    QVERIFY(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK).isEmpty());
}

void tst_DiskDeviceWatcher::umountOfUnmountedNode()
{
    QTest::ignoreMessage(QtDebugMsg, "remove unmounted device,  \"/dev/sdz1\"");
    // A node the slot does not know gives -1 and a log line. The watcher was never started here,
    // so the call does not depend on that.
    QCOMPARE(m_watcher->umountDiskPartition(DISK_TYPE_UDISK, QStringLiteral("/dev/sdz1")), -1);
}

void tst_DiskDeviceWatcher::usbPhones_data()
{
    QTest::addColumn<QString>("devName");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("deviceClass");
    QTest::addColumn<int>("aoa");            // -1: the request fails
    QTest::addColumn<int>("openFailures");
    QTest::addColumn<int>("phoneType");      // 0: no signal

    const QString bus1 = QStringLiteral("/dev/bus/usb/001/");
    QTest::newRow("Apple") << bus1 + "002" << 0x05AC << 0x12A8 << 0 << -1 << 0 << 1;
    // Class 9 marks a hub, and the "hub" row below is ignored for it. With Apple's vendor number
    // the class makes no difference.
    QTest::newRow("Apple hub-class device") << bus1 + "003" << 0x05AC << 0x1234 << 9 << -1 << 0 << 1;
    QTest::newRow("Android, AOA 2") << bus1 + "004" << 0x2717 << 0xFF48 << 0 << 2 << 0 << 2;
    // Five failed opens and then a good one: the device is tried six times. The next row fails all
    // six and is given up.
    QTest::newRow("Android, AOA 1, opens on the 6th try") << bus1 + "005" << 0x22D9 << 0x2765 << 0 << 1
                                                          << 5 << 2;
    QTest::newRow("never opens") << bus1 + "006" << 0x2717 << 0xFF48 << 0 << 2 << 6 << 0;
    QTest::newRow("already in accessory mode") << bus1 + "007" << 0x18D1 << 0x2D01 << 0 << 2 << 0 << 0;
    QTest::newRow("accessory mode, product 2D00") << bus1 + "011" << 0x18D1 << 0x2D00 << 0 << 2 << 0 << 0;
    QTest::newRow("accessory mode with audio, product 2D04") << bus1 + "012" << 0x18D1 << 0x2D04 << 0 << 2
                                                             << 0 << 0;
    QTest::newRow("accessory mode with audio and adb, product 2D05") << bus1 + "013" << 0x18D1 << 0x2D05
                                                                     << 0 << 2 << 0 << 0;
    QTest::newRow("hub") << bus1 + "008" << 0x05E3 << 0x0608 << 9 << 2 << 0 << 0;
    // Only accessory protocol versions 1 and 2 count as a phone in these rows; a device that
    // answers 3 is passed over.
    QTest::newRow("AOA 3") << bus1 + "009" << 0x2717 << 0xFF48 << 0 << 3 << 0 << 0;
    QTest::newRow("no accessory protocol") << bus1 + "010" << 0x0781 << 0x5567 << 0 << -1 << 0 << 0;
    // Same vendor and product as the first row, but on bus 002, so no signal is expected.
    QTest::newRow("second bus") << QStringLiteral("/dev/bus/usb/002/002") << 0x05AC << 0x12A8 << 0
                                << -1 << 0 << 0;
}

void tst_DiskDeviceWatcher::usbPhones()
{
    QFETCH(QString, devName);
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(int, deviceClass);
    QFETCH(int, aoa);
    QFETCH(int, openFailures);
    QFETCH(int, phoneType);

    startAfterWait();
    ZovApplication *app = ZovApplication::instance();
    // A value no vendor number can have. If it is still there at the end, the watcher has not
    // written the tag for an ignored device.
    app->setTag(APP_TAG_USB_PHONE_VID, -1);
    const QByteArray name = devName.toLatin1();
    // Static because a message handler is a plain function pointer, so the lambda cannot capture;
    // it is cleared for each row.
    static QStringList s_lines;
    s_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    usbhost_script_add({ name.constData(), quint16(vendor), quint16(product), quint8(deviceClass),
                         aoa, openFailures });
    // The host callback logs first, then handles the device in the same call.
    QTRY_VERIFY(s_lines.contains(QStringLiteral("usb_device_added ") + devName));
    qInstallMessageHandler(previous);

    if (phoneType == 0) {
        QCOMPARE(m_phones->size(), 0);
        QCOMPARE(app->getTag(APP_TAG_USB_PHONE_VID).toInt(), -1);
    } else {
        QCOMPARE(m_phones->size(), 1);
        QCOMPARE(m_phones->first(), QVariantList({ 1, 1, phoneType }));
        QCOMPARE(app->getTag(APP_TAG_USB_PHONE_VID).toInt(), vendor);
        QCOMPARE(app->getTag(APP_TAG_USB_PHONE_PID).toInt(), product);
    }
    if (phoneType == 2) {
        // Shows that the device was really asked: 0xc0 is a vendor request towards the host, and
        // request 51 reads the two-byte version of the accessory protocol.
        QVERIFY(ZovTest::readFile("/tmp/platform-calls.log")
                        .contains("usb_device_control_transfer " + name + " 0xc0 51 0 0 2 2000"));
    }
    usbhost_script_remove(name.constData());
    // A device that was not taken for a phone gives no removal signal either, so there is nothing
    // to wait for in those rows.
    if (phoneType != 0) {
        QVERIFY(m_phones->wait(3000));
        QCOMPARE(m_phones->last(), QVariantList({ 1, 0, 0 }));
    }
}

void tst_DiskDeviceWatcher::phoneRemoval()
{
    startAfterWait();
    ZovApplication *app = ZovApplication::instance();
    usbhost_script_add({ "/dev/bus/usb/001/020", 0x05AC, 0x12A8, 0, -1, 0 });
    QVERIFY(m_phones->wait(3000));
    m_phones->clear();

    // Another device going does not clear the phone.
    usbhost_script_add({ "/dev/bus/usb/001/021", 0x0781, 0x5567, 0, -1, 0 });
    // Removed first, so a wrong signal for it would come ahead of the phone's and the count of one
    // below would fail.
    usbhost_script_remove("/dev/bus/usb/001/021");
    usbhost_script_remove("/dev/bus/usb/001/020");
    QVERIFY(m_phones->wait(3000));
    QCOMPARE(m_phones->size(), 1);
    QCOMPARE(m_phones->first(), QVariantList({ 1, 0, 0 }));
    // The tags fall back to 0 when the phone goes, rather than keeping its numbers.
    QCOMPARE(app->getTag(APP_TAG_USB_PHONE_VID).toInt(), 0);
    QCOMPARE(app->getTag(APP_TAG_USB_PHONE_PID).toInt(), 0);
}

void tst_DiskDeviceWatcher::kernelSocketIgnoresOtherSenders()
{
    // The watcher's own netlink socket, as on the unit.
    DiskDeviceWatcher watcher;
    QStringList warnings;
    // The handler cannot capture, so it reaches the local list through this pointer, which is set
    // back to null before the list goes.
    static QStringList *s_warnings = nullptr;
    s_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtWarningMsg && s_warnings)
                    s_warnings->append(text);
            });
    // No source is set on this watcher, so it opens a netlink socket itself. Where that is not
    // allowed, isWatching() stays false and the test is skipped.
    watcher.initialize();
    if (!watcher.isWatching()) {
        qInstallMessageHandler(previous);
        QSKIP("no netlink uevent socket here");
    }

    // A process sends a disk announcement straight to the watcher's port.
    const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    QVERIFY(sender >= 0);
    sockaddr_nl to {};
    to.nl_family = AF_NETLINK;
    // The process id serves as the port number that reaches the watcher's socket. Real uevents
    // come from port 0, the kernel, while this message carries the sender's own port.
    to.nl_pid = __u32(::getpid());
    const QByteArray forged = QByteArray("add@") + kPort1 + "sda/sda1" + '\0' + "ACTION=add" + '\0';
    const ssize_t sent = ::sendto(sender, forged.constData(), size_t(forged.size()), 0,
                                  reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(sender);
    if (sent < 0) {
        qInstallMessageHandler(previous);
        QSKIP("this machine does not let a process send on the uevent family");
    }
    // The warning proves that the message arrived and was turned down; without it, the empty slot
    // below could also mean that nothing was received.
    QTRY_VERIFY(!warnings.filter("uevent from port").isEmpty());
    qInstallMessageHandler(previous);
    s_warnings = nullptr;
    QVERIFY(FileSystemService::GetDiskBindDevPath(DISK_TYPE_UDISK).isEmpty());
}


void tst_DiskDeviceWatcher::usbTouchScreen()
{
    // Set before the watcher starts, because the input nodes here are FIFOs and could not answer a
    // real capability request.
    DiskDeviceWatcher::setInputIoctl(fakeInputIoctl);
    m_watcher->startWatcher();
    const QString input = ZovTest::rootPath(QStringLiteral("/dev/input/"));
    const auto record = writeInput;

    // A single-touch screen appears and is adopted.
    QCOMPARE(::mkfifo(QFile::encodeName(input + "event3").constData(), 0600), 0);
    QTRY_VERIFY(m_watcher->hasTouchScreen());
    // Opening a FIFO for writing without blocking fails when nobody reads it. It works here
    // because hasTouchScreen() has just shown that the watcher holds the other end.
    const int screen = ::open(QFile::encodeName(input + "event3").constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(screen >= 0);
    const QSize size = ZovApplication::getScreenSize();

    // Press at the middle, two moves, a report that also carries another key,
    // then the lift at the last position.
    QVERIFY(record(screen, EV_ABS, ABS_X, 2048) && record(screen, EV_ABS, ABS_Y, 1024)
            && record(screen, EV_KEY, BTN_TOUCH, 1) && record(screen, EV_SYN, SYN_REPORT, 0));
    // Has to use the same float steps as the expected injection, because the result is cut and not
    // rounded. With a width of 1024, 2048 / 4095 * 1024 is about 512.1 and gives x=512.
    const QString x1 = QStringLiteral("x=%1").arg(int(2048.0f / 4095.0f * float(size.width())));
    const QString y1 = QStringLiteral("y=%1").arg(int(1024.0f / 4095.0f * float(size.height())));
    QTRY_COMPARE(injectedTouches(), QStringList({ x1, y1, "touch=1", "touch=1" }));
    QVERIFY(record(screen, EV_ABS, ABS_X, 4095) && record(screen, EV_SYN, SYN_REPORT, 0));
    // The top of the range maps to the full width, not to the last pixel column.
    const QString x2 = QStringLiteral("x=%1").arg(size.width());
    // A press adds four entries, with the touch state twice, and a move adds three. That gives the
    // offsets used here: 4 after the press, then 7, then 10.
    QTRY_COMPARE(injectedTouches().mid(4), QStringList({ x2, y1, "touch=1" }));
    // Further positions of the same touch are moves as well.
    QVERIFY(record(screen, EV_ABS, ABS_Y, 4095) && record(screen, EV_SYN, SYN_REPORT, 0));
    const QString y2 = QStringLiteral("y=%1").arg(size.height());
    QTRY_COMPARE(injectedTouches().mid(7), QStringList({ x2, y2, "touch=1" }));
    QVERIFY(record(screen, EV_ABS, ABS_X, 100) && record(screen, EV_KEY, BTN_TOOL_PEN, 1)
            && record(screen, EV_SYN, SYN_REPORT, 0));
    // A value outside the range is ignored.
    QVERIFY(record(screen, EV_ABS, ABS_X, 5000) && record(screen, EV_KEY, BTN_TOUCH, 0)
            && record(screen, EV_SYN, SYN_REPORT, 0));
    // Entry 10 is already the lift: the report with BTN_TOOL_PEN and the x of 5000, beyond the
    // 4095 of this screen, injected nothing. A lift carries no position.
    QTRY_COMPARE(injectedTouches().mid(10), QStringList({ "touch=0" }));

    // A keyboard plugged in meanwhile is not even probed; once the screen
    // goes, a keyboard is probed and refused, and a multi-touch screen taken.
    QCOMPARE(::mkfifo(QFile::encodeName(input + "event4").constData(), 0600), 0);
    ::close(screen);
    QVERIFY(QFile::remove(input + "event3"));
    QTRY_VERIFY(!m_watcher->hasTouchScreen());
    // Removed and made again, so that the keyboard appears as a new node once no screen is held.
    QVERIFY(QFile::remove(input + "event4"));
    QCOMPARE(::mkfifo(QFile::encodeName(input + "event4").constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(input + "event5").constData(), 0600), 0);
    QTRY_VERIFY(m_watcher->hasTouchScreen());
    // This opens only if the watcher reads event5, so it also proves that the multi-touch screen
    // was chosen and not the keyboard.
    const int multi = ::open(QFile::encodeName(input + "event5").constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(multi >= 0);
    QVERIFY(record(multi, EV_ABS, ABS_X, 1023) && record(multi, EV_ABS, ABS_Y, 0)
            && record(multi, EV_KEY, BTN_TOUCH, 1) && record(multi, EV_SYN, SYN_REPORT, 0));
    // 1023 is the full range of this screen, so it gives the same x as 4095 did before. The lift
    // added one entry, which moves the offset to 11.
    QTRY_COMPARE(injectedTouches().mid(11), QStringList({ x2, "y=0", "touch=1", "touch=1" }));
    ::close(multi);
    QFile::remove(input + "event4");
    QFile::remove(input + "event5");
    // Waits until the watcher has let go of the node before the probe is handed back, as the
    // function is set for the whole class and not per watcher.
    QTRY_VERIFY(!m_watcher->hasTouchScreen());
    DiskDeviceWatcher::setInputIoctl(nullptr);
}

// A screen pulled while touched: the injected touch is lifted, and the next
// screen's first touch is a press again.
void tst_DiskDeviceWatcher::touchScreenPulledWhileTouched()
{
    DiskDeviceWatcher::setInputIoctl(fakeInputIoctl);
    m_watcher->startWatcher();
    const QString input = ZovTest::rootPath(QStringLiteral("/dev/input/"));
    const QSize size = ZovApplication::getScreenSize();
    // The record file still holds what earlier tests injected, so the entries of this test start
    // at this offset.
    const int before = injectedTouches().size();

    QCOMPARE(::mkfifo(QFile::encodeName(input + "event3").constData(), 0600), 0);
    QTRY_VERIFY(m_watcher->hasTouchScreen());
    const int screen = ::open(QFile::encodeName(input + "event3").constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(screen >= 0);
    QVERIFY(writeInput(screen, EV_ABS, ABS_X, 2048) && writeInput(screen, EV_ABS, ABS_Y, 1024)
            && writeInput(screen, EV_KEY, BTN_TOUCH, 1) && writeInput(screen, EV_SYN, SYN_REPORT, 0));
    const QString x1 = QStringLiteral("x=%1").arg(int(2048.0f / 4095.0f * float(size.width())));
    const QString y1 = QStringLiteral("y=%1").arg(int(1024.0f / 4095.0f * float(size.height())));
    QTRY_COMPARE(injectedTouches().mid(before), QStringList({ x1, y1, "touch=1", "touch=1" }));

    ::close(screen);
    QVERIFY(QFile::remove(input + "event3"));
    QTRY_VERIFY(!m_watcher->hasTouchScreen());
    // No lift was written to the FIFO, so this entry comes from the watcher itself. Without it the
    // framework would go on seeing a finger held down.
    QTRY_COMPARE(injectedTouches().mid(before + 4), QStringList({ "touch=0" }));

    QCOMPARE(::mkfifo(QFile::encodeName(input + "event5").constData(), 0600), 0);
    QTRY_VERIFY(m_watcher->hasTouchScreen());
    const int next = ::open(QFile::encodeName(input + "event5").constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(next >= 0);
    QVERIFY(writeInput(next, EV_ABS, ABS_X, 1023) && writeInput(next, EV_ABS, ABS_Y, 0)
            && writeInput(next, EV_KEY, BTN_TOUCH, 1) && writeInput(next, EV_SYN, SYN_REPORT, 0));
    const QString x2 = QStringLiteral("x=%1").arg(size.width());
    // The state appears twice again, as for a press; a move would show it once. The offset 5 is
    // the first screen's four entries plus its lift.
    QTRY_COMPARE(injectedTouches().mid(before + 5), QStringList({ x2, "y=0", "touch=1", "touch=1" }));
    QVERIFY(writeInput(next, EV_KEY, BTN_TOUCH, 0) && writeInput(next, EV_SYN, SYN_REPORT, 0));
    // An ordinary lift follows, so the test leaves no touch held down.
    QTRY_COMPARE(injectedTouches().mid(before + 9), QStringList({ "touch=0" }));

    ::close(next);
    QFile::remove(input + "event5");
    QTRY_VERIFY(!m_watcher->hasTouchScreen());
    DiskDeviceWatcher::setInputIoctl(nullptr);
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()))
        return 1;
    // QTEST_MAIN would build a plain application object, but several tests cast
    // ZovApplication::instance() to TestHostApp to read the events it received. It must also exist
    // before the test object and its widgets.
    TestHostApp app(argc, argv);
    tst_DiskDeviceWatcher tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_DiskDeviceWatcher.moc"
