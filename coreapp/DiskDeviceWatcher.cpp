/*
 * Turns kernel uevents into mounts and unmounts of removable disks, and USB host callbacks into
 * phone signals. Qt socket notifiers pass every descriptor to onSocketNotifier, which picks the
 * reader; a uevent then runs through readUevent, parseLine and onDiskDeviceChange. An added node
 * is only noted with a time stamp, and onMountTimer mounts its slot once that stamp has settled.
 * Until onWaiteDiskTimeout ends the start-up wait, mounts are not signalled one by one but
 * reported together at its end. Everything runs on the event loop's thread, so a slow mount or USB
 * request holds up the other sources.
 */
#include "DiskDeviceWatcher.h"

#include "AppTagId.h"
#include "SystemHelpers.h"
#include "UsbTouchDevice.h"
#include "ZovApplication.h"
#include "ZovHubLogging.h"
#include "ZovRoot.h"
#include "ZovUevent.h"

#include "usbhost.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>

#include <linux/netlink.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The USB callbacks compare device names with this prefix: "/dev/bus/usb/001/004" is followed,
// "/dev/bus/usb/002/003" is only logged.
const char kFirstUsbBus[] = "/dev/bus/usb/001/";

// Platform device paths of the two USB controllers and the two SD/MMC hosts.
struct PortRow {
    const char *fragment;
    // USB_DEVICE_NONE marks an SD/MMC row, whose slot is fixed by the table.
    USBDeviceType port;
    // DISK_TYPE_NONE marks a USB row; there the slot depends on the node name too, so parseLine
    // asks FileSystemService for it.
    DiskDeviceType sdSlot;
};
// The closing slash makes a fragment end at a whole path component, so a controller "….10" would
// not be taken for "….1".
const PortRow kPorts[] = {
    { "/devices/platform/musb-vyr4726.0/", USB_DEVICE_PORT1, DISK_TYPE_NONE },
    { "/devices/platform/musb-vyr4726.1/", USB_DEVICE_PORT2, DISK_TYPE_NONE },
    { "/devices/platform/dw_mmc.0/", USB_DEVICE_NONE, DISK_TYPE_SDISK },
    { "/devices/platform/dw_mmc.1/", USB_DEVICE_NONE, DISK_TYPE_SDISK2 },
};

} // namespace

DiskDeviceWatcher::DiskDeviceWatcher(QObject *parent)
    : QObject(parent)
{
    // Never early: an entry less than 300 ms old waits for the next tick.
    mMountTimer.setTimerType(Qt::PreciseTimer);
    mMountTimer.setInterval(300);
    connect(&mMountTimer, &QTimer::timeout, this, &DiskDeviceWatcher::onMountTimer);
    // Single shot, as the start-up wait ends once; onMountTimer may restart it before then.
    mWaitDiskTimer.setSingleShot(true);
    connect(&mWaitDiskTimer, &QTimer::timeout, this, &DiskDeviceWatcher::onWaiteDiskTimeout);
}

DiskDeviceWatcher::~DiskDeviceWatcher()
{
    if (mTouchDevice) {
        ::close(mTouchDevice->fd);
        delete mTouchDevice;
    }
    // The map owns its lists through plain pointers; qDeleteAll deletes the values, not the keys.
    qDeleteAll(mDiskPartitions);
    if (mUsbHostContext)
        usb_host_cleanup(mUsbHostContext);
    if (mInotifyFd >= 0)
        ::close(mInotifyFd);
    // Only the socket opened by initialize() is closed here. A descriptor passed in through
    // setUeventSource() stays the caller's to close.
    if (mUeventSocket >= 0 && mUeventFromKernel)
        ::close(mUeventSocket);
}

void DiskDeviceWatcher::startWatcher()
{
    // A second call would open another USB host context and inotify descriptor over the first
    // ones.
    if (mStarted)
        return;
    mStarted = true;
    qDebug() << "DiskDeviceWatcher::startWatcher";
    // Does nothing when setUeventSource() has already supplied a source, so that one stays in use.
    initialize();

    mUsbHostContext = usb_host_init();
    if (mUsbHostContext) {
        usb_host_load(mUsbHostContext, usb_device_added, usb_device_removed, usb_discovery_done,
                      this);
        mUsbHostNotifier = new QSocketNotifier(usb_host_get_fd(mUsbHostContext),
                                               QSocketNotifier::Read, this);
        connect(mUsbHostNotifier, &QSocketNotifier::activated, this,
                [this](QSocketDescriptor socket) { onSocketNotifier(int(qintptr(socket))); });
    }

    // Non-blocking, so that a read can't stall the event loop; close-on-exec, so that the mount
    // and umount programs started later don't inherit the descriptor.
    mInotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mInotifyFd < 0) {
        printf("inotify_init failed\n");
    } else {
        mInputWatch = ::inotify_add_watch(mInotifyFd, ZovPathNative(QStringLiteral("/dev/input/")),
                                          IN_CREATE | IN_DELETE);
        if (mInputWatch < 0) {
            printf("inotify_add_watch failed\n");
        } else {
            mInotifyNotifier = new QSocketNotifier(mInotifyFd, QSocketNotifier::Read, this);
            connect(mInotifyNotifier, &QSocketNotifier::activated, this,
                    [this](QSocketDescriptor socket) { onSocketNotifier(int(qintptr(socket))); });
        }
    }
    fflush(stdout);

    if (QFile::exists(ZovPath(QStringLiteral("/tmp/zovloaddriver")))) {
        // Restarted within the same boot: forget what the last run mounted.
        qDebug() << "boot remount disk!";
        const QMap<QString, QString> mounted = getMountedDevices();
        // The values of the map are the mount points. The lazy unmount detaches a file system even
        // while files on it are open.
        for (const QString &mountPoint : mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), mountPoint });
        mWaitDiskTimer.start(5000);
    } else {
        mWaitDiskTimer.start(10000);
    }
}

void DiskDeviceWatcher::initialize()
{
    if (mUeventNotifier)
        return;
    // Failing here or at bind leaves mUeventNotifier null: isWatching() stays false, while the USB
    // and input sources still start.
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) {
        qWarning("error getting socket: %s", strerror(errno));
        return;
    }
    // 16 MiB lets a burst of events queue up while the thread is busy with a mount. Exceeding the
    // system limit this way takes a privilege; without it the call fails and the socket keeps its
    // size.
    const int size = 16 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    // The port id must be unique among the netlink sockets of this protocol, so a second one in
    // this process bound to the same id would fail.
    address.nl_pid = __u32(::getpid());
    // Group 1 is the multicast group on which the kernel broadcasts its uevents.
    address.nl_groups = 1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        qWarning("bind failed: %s", strerror(errno));
        ::close(fd);
        return;
    }
    // From here on readUevent drops messages of other senders, and the destructor owns the socket.
    mUeventFromKernel = true;
    setUeventSource(fd);
}

void DiskDeviceWatcher::setUeventSource(int fd)
{
    // The first source wins; a later descriptor is neither watched nor stored.
    if (mUeventNotifier)
        return;
    mUeventSocket = fd;
    mUeventNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mUeventNotifier, &QSocketNotifier::activated, this,
            [this](QSocketDescriptor socket) { onSocketNotifier(int(qintptr(socket))); });
    mUeventNotifier->setEnabled(true);
}

void DiskDeviceWatcher::onSocketNotifier(int socket)
{
    // Each branch checks its notifier first, since any source may have failed to start and the
    // touch screen comes and goes. A descriptor that matches none is ignored.
    if (mUeventNotifier && socket == mUeventSocket)
        readUevent();
    else if (mUsbHostNotifier && socket == int(mUsbHostNotifier->socket()))
        usb_host_read_event(mUsbHostContext);
    else if (mInotifyNotifier && socket == int(mInotifyNotifier->socket()))
        readDeviceEventNotify();
    else if (mTouchNotifier && socket == int(mTouchNotifier->socket()))
        readInputEvent(socket);
}

void DiskDeviceWatcher::readUevent()
{
    char buffer[4096] = {};
    bool fromKernel = false;
    unsigned port = 0;
    // Takes one message per activation. The notifier fires again while more are queued, and
    // MSG_DONTWAIT keeps an empty queue from blocking.
    const ssize_t count = ZovReceiveUevent(mUeventSocket, buffer, sizeof buffer, MSG_DONTWAIT,
                                           &fromKernel, &port);
    if (count <= 0)
        return;

    // Applies to the netlink socket only; messages from a descriptor given to setUeventSource()
    // are taken without this test.
    if (mUeventFromKernel && !fromKernel) {
        qCWarning(lcZovHub) << "DiskDeviceWatcher: uevent from port" << port << "ignored";
        return;
    }

    // A uevent is a run of zero-terminated strings, the first being the "add@/devices/…" header.
    // The explicit length keeps the zeros, which then become line breaks to split at.
    QByteArray text(buffer, int(count));
    text.replace('\0', '\n');
    const QList<QByteArray> lines = text.trimmed().split('\n');
    // Every line but the last was followed by a line break.
    for (int i = 0; i + 1 < lines.size(); ++i)
        parseLine(lines.at(i).trimmed());
}

bool DiskDeviceWatcher::isValidNode(const QString &node)
{
    // Letters and digits directly below "/dev/" only: "/dev/sda1" and "/dev/mmcblk0p1" pass,
    // "/dev/block/sda1" does not. The node later becomes an argument of mount commands.
    static const QRegularExpression valid(QStringLiteral("^/dev/[a-z0-9]+$"));
    return valid.match(node).hasMatch();
}

// Traced example: "add@/devices/platform/musb-vyr4726.0/usb1/1-1/host0/block/sda/sda1" gives the
// action "add", USB_DEVICE_PORT1 and the node "/dev/sda1"; GetUSBDiskType then names the slot.
void DiskDeviceWatcher::parseLine(const QByteArray &line)
{
    // Drops the "KEY=value" lines of the message as well as other actions such as "change@".
    if (!line.startsWith("add@") && !line.startsWith("remove@"))
        return;
    const QString text = QString::fromLocal8Bit(line);
    const QString action = text.section(QLatin1Char('@'), 0, 0).toLower();

    USBDeviceType port = USB_DEVICE_NONE;
    DiskDeviceType slot = DISK_TYPE_NONE;
    for (const PortRow &row : kPorts) {
        if (text.contains(QLatin1String(row.fragment))) {
            port = row.port;
            slot = row.sdSlot;
            break;
        }
    }
    // Plugging in one disk also announces its USB and SCSI devices; only block devices have a node
    // to mount.
    if (!text.contains(QLatin1String("/block/")))
        return;
    const QString node = QStringLiteral("/dev/") + text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isValidNode(node)) {
        qCWarning(lcZovHub) << "DiskDeviceWatcher: unexpected device node ignored:" << node;
        return;
    }
    if (port != USB_DEVICE_NONE)
        slot = FileSystemService::GetUSBDiskType(node, port);
    // Block devices away from the four known ports end here, unbound and unmounted.
    if (slot == DISK_TYPE_NONE)
        return;

    if (action == QLatin1String("add")) {
        // The binding has to come first, because onDiskDeviceChange looks the slot up by node and
        // returns when there is none. A removal relies on the binding made by the earlier "add".
        FileSystemService::BindDiskType(node, slot);
        onDiskDeviceChange(node, Add);
    } else if (action == QLatin1String("remove")) {
        onDiskDeviceChange(node, Remove);
    }
}

void DiskDeviceWatcher::onDiskDeviceChange(const QString &devPath, Action action)
{
    if (!isValidNode(devPath))
        return;
    const DiskDeviceType slot = FileSystemService::GetDiskBindType(devPath);
    if (slot == DISK_TYPE_NONE)
        return;
    if (action == Add) {
        // A reference to the map's own pointer: operator[] inserts a null entry for a new slot,
        // and the assignment below stores the list in the map.
        QStringList *&partitions = mDiskPartitions[slot];
        if (!partitions)
            partitions = new QStringList;
        // A repeated "add" doesn't list the node twice, but it does restart the settle time.
        if (!partitions->contains(devPath))
            partitions->append(devPath);
        mPendingMounts[slot] = unsigned(GetTickCountMs());
        // Restarts the timer shared by all slots. With sda1 at 0 ms and sda2 at 200 ms, the stamp
        // is 200 and the tick comes at 500, so both are mounted in one go.
        mMountTimer.start(300);
    } else {
        // A disk pulled within the settle time is not mounted any more. Losing one node takes down
        // the whole slot.
        mPendingMounts.remove(slot);
        umountDiskPartitions(slot, devPath);
    }
}

bool DiskDeviceWatcher::isUsbDiskDevPath(QString path)
{
    return path.startsWith(QLatin1String("/dev/sd"));
}

bool DiskDeviceWatcher::isSDDiskDevPath(QString path)
{
    return path.startsWith(QLatin1String("/dev/mmcblk"));
}

void DiskDeviceWatcher::onMountTimer()
{
    const unsigned now = unsigned(GetTickCountMs());
    // Taken out first: a mount may ask the user, and uevents handled while
    // the question is shown change the pending list.
    QList<DiskDeviceType> due;
    for (auto it = mPendingMounts.begin(); it != mPendingMounts.end();) {
        // The unsigned difference survives the wrap of the 32-bit tick count: a stamp of
        // 4294967196 and a now of 100 give 200, so the entry still waits.
        if (qint32(now - it.value()) < 300) {
            ++it;
            continue;
        }
        due << it.key();
        it = mPendingMounts.erase(it);
    }
    for (DiskDeviceType slot : qAsConst(due)) {
        // The restart below counts from the end of the mount and can shorten the wait too: of a 10
        // s wait, a mount done at 1 s leaves an end at 3 s, one done at 9.5 s an end at 11.5 s.
        mountDiskPartitions(slot);
        // Each mount run during the start-up wait moves its end.
        if (mIsBootWaiting)
            mWaitDiskTimer.start(2000);
    }
    // Entries that are still too young, or that came in during a mount, keep the timer ticking.
    if (mPendingMounts.isEmpty())
        mMountTimer.stop();
}

void DiskDeviceWatcher::onWaiteDiskTimeout()
{
    mWaitDiskTimer.stop();
    // Cleared before the signals go out, so that mounts and removals from now on report
    // themselves.
    mIsBootWaiting = false;
    FileSystemService::Inited();
    const QList<DiskDeviceType> mounted = FileSystemService::GetMounteDiskTypes();
    for (DiskDeviceType slot : mounted) {
        // A receiver may ask the user and so run an event loop, in which
        // a disk of the list goes and is reported gone.
        if (FileSystemService::GetDiskMountedPath(slot).isEmpty())
            continue;
        emit diskDeviceStatusChange(slot, DISK_STATUS_MOUNTED);
    }
    // With no disk there is still one signal, which tells receivers that the wait is over.
    if (mounted.isEmpty())
        emit diskDeviceStatusChange(DISK_TYPE_NONE, DISK_STATUS_UNMOUNTED);
}

int DiskDeviceWatcher::usb_device_added(const char *devName, void *client)
{
    qDebug() << "usb_device_added" << devName;
    if (client && qstrncmp(devName, kFirstUsbBus, qstrlen(kFirstUsbBus)) == 0)
        static_cast<DiskDeviceWatcher *>(client)->usbDeviceAdded(devName, nullptr);
    // Zero lets the USB host library carry on watching.
    return 0;
}

int DiskDeviceWatcher::usb_device_removed(const char *devName, void *client)
{
    qDebug() << "usb_device_removed" << devName;
    if (client && qstrncmp(devName, kFirstUsbBus, qstrlen(kFirstUsbBus)) == 0)
        static_cast<DiskDeviceWatcher *>(client)->usbDeviceRemoved(devName, nullptr);
    return 0;
}

int DiskDeviceWatcher::usb_discovery_done(void *)
{
    return 0;
}

void DiskDeviceWatcher::usbDeviceAdded(const char *devName, void *)
{
    usb_device *device = nullptr;
    // A node may not be ready to open when it is announced: six tries with 100 ms after each
    // failure, so the thread blocks for about 600 ms at worst.
    for (int attempt = 0; attempt < 6 && !device; ++attempt) {
        device = usb_device_open(devName);
        if (!device) {
            qDebug() << "try open " << devName << " cnt:" << attempt;
            QThread::msleep(100);
        }
    }
    if (!device) {
        printf("%s open dev:%s failed!\n", "usbDeviceAdded", devName);
        fflush(stdout);
        return;
    }

    const unsigned short vendorId = usb_device_get_vendor_id(device);
    const unsigned short productId = usb_device_get_product_id(device);
    printf("insert usb dev:%s vid:0x%04x pid:0x%04x\n", devName, vendorId, productId);
    fflush(stdout);

    int phoneType = 1;
    if (vendorId != 0x05AC) {
        const usb_device_descriptor *descriptor = usb_device_get_device_descriptor(device);
        // Class 9 is the USB hub class. The accessory probe stands last because it is a transfer
        // to the device that may take up to two seconds; the cheaper tests spare it.
        if ((descriptor && descriptor->bDeviceClass == 9) || isAccessoryDevice(vendorId, productId)
            || !isSupportAcessoryDevice(device)) {
            usb_device_close(device);
            return;
        }
        phoneType = 2;
    }

    // Kept so that usbDeviceRemoved can tell this phone from other devices. The tags are set
    // before the signal, so a receiver already finds the new ids.
    mUsbPhoneDevPath = QString::fromLocal8Bit(devName);
    mUsbPhoneType = phoneType;
    if (ZovApplication *app = ZovApplication::instance()) {
        app->setTag(APP_TAG_USB_PHONE_VID, int(vendorId));
        app->setTag(APP_TAG_USB_PHONE_PID, int(productId));
    }
    emit usbPhoneStatusChange(1, 1, phoneType);
    usb_device_close(device);
}

void DiskDeviceWatcher::usbDeviceRemoved(const char *devName, void *)
{
    // The removal of a device that was not announced as a phone, such as a stick or a hub, must
    // not report the phone gone.
    if (mUsbPhoneDevPath.isEmpty() || QString::fromLocal8Bit(devName) != mUsbPhoneDevPath)
        return;
    mUsbPhoneType = 0;
    mUsbPhoneDevPath.clear();
    if (ZovApplication *app = ZovApplication::instance()) {
        app->setTag(APP_TAG_USB_PHONE_VID, 0);
        app->setTag(APP_TAG_USB_PHONE_PID, 0);
    }
    emit usbPhoneStatusChange(1, 0, 0);
}

bool DiskDeviceWatcher::isAccessoryDevice(unsigned short vendorId, unsigned short productId)
{
    // Ids shown by a device already switched to accessory mode; usbDeviceAdded doesn't announce it
    // as a newly found phone.
    return vendorId == 0x18D1
            && (productId == 0x2D00 || productId == 0x2D01 || productId == 0x2D04
                || productId == 0x2D05);
}

bool DiskDeviceWatcher::isSupportAcessoryDevice(usb_device *device)
{
    if (!device)
        return false;
    // The accessory protocol's GET_PROTOCOL request.
    unsigned char version[2] = {};
    // 0xC0 is a vendor request from device to host. An error, a timeout after 2000 ms or a short
    // answer all count as no support.
    if (usb_device_control_transfer(device, 0xC0, 51, 0, 0, version, 2, 2000) != 2)
        return false;
    // The version comes low byte first: the bytes 02 00 give 2.
    const int aoa = version[0] | (version[1] << 8);
    if (aoa == 1 || aoa == 2) {
        printf("Device is support acessory mode, AOA version:%d\n", aoa);
        fflush(stdout);
        return true;
    }
    printf("Device is not support acessory mode, AOA version:%d\n", aoa);
    fflush(stdout);
    return false;
}
