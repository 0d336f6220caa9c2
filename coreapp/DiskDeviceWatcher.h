#pragma once

#include "FileSystemService.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;
struct usb_device;
struct usb_host_context;
struct UsbTouchDevice;

// Follows the kernel's device events for removable disks, binds each disk to
// a slot of the disk registry, mounts its partitions 300 ms after the last
// one appeared and reports mounted and removed slots; detects phones on the
// first USB bus; watches "/dev/input/" for a USB touch screen.
class DiskDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    enum Action { Add = 0, Remove = 1 };

    explicit DiskDeviceWatcher(QObject *parent = nullptr);
    ~DiskDeviceWatcher() override;

    void startWatcher();
    void initialize();
    // Tests: read uevent messages from fd (one end of a socket pair, kernel
    // message text) instead of the kernel's netlink socket.
    void setUeventSource(int fd);
    bool isWatching() const { return mUeventSocket >= 0; }
    bool isBootWaiting() const { return mIsBootWaiting; }
    // Time left of the start-up wait, -1 when it is not running.
    int bootWaitRemainingMs() const { return mWaitDiskTimer.remainingTime(); }

    void parseLine(const QByteArray &line);
    void onDiskDeviceChange(const QString &devPath, Action action);
    static bool isUsbDiskDevPath(QString path);
    static bool isSDDiskDevPath(QString path);

    // Mounting (DiskDeviceWatcher_mount.cpp).
    int mountDiskPartitions(DiskDeviceType slot);
    int mountDiskPartition(DiskDeviceType slot, QString devPath, QString &mountedPath);
    void umountDiskPartitions(DiskDeviceType slot, QString devPath);
    int umountDiskPartition(DiskDeviceType slot, QString devPath);
    QMap<QString, QString> getMountedDevices();
    QStringList getMountedDiskPartitions(QString devPath);
    bool getMountedDiskPartitionInfo(QString devPath, QString &mountPath);
    void mounteInsertedUsb();
    void mounteInsertedSDCard();

    // USB host callbacks; client is the watcher.
    static int usb_device_added(const char *devName, void *client);
    static int usb_device_removed(const char *devName, void *client);
    static int usb_discovery_done(void *client);
    void usbDeviceAdded(const char *devName, void *);
    void usbDeviceRemoved(const char *devName, void *);
    static bool isAccessoryDevice(unsigned short vendorId, unsigned short productId);
    static bool isSupportAcessoryDevice(usb_device *device);

    // USB touch screen (DiskDeviceWatcher_touch.cpp). The capability probe's
    // ioctl can be replaced for tests (null brings the real one back).
    UsbTouchDevice *addInputDevice(const char *name);
    using InputIoctl = int (*)(int fd, unsigned long request, void *arg);
    static void setInputIoctl(InputIoctl call);
    bool hasTouchScreen() const { return mTouchDevice != nullptr; }

signals:
    void diskDeviceStatusChange(int diskType, int diskStatus);
    void usbPhoneStatusChange(int usbType, int usbStatus, int phoneType);

public slots:
    void onSocketNotifier(int socket);
    void onMountTimer();
    void onWaiteDiskTimeout();

private:
    void readUevent();
    // USB touch screen (DiskDeviceWatcher_touch.cpp).
    void readDeviceEventNotify();
    void readInputEvent(int fd);
    void afterMount(const QString &mountPoint);
    void mounteInsertedNodes(const QString &part, const char *label);
    static bool isValidNode(const QString &node);

    bool mStarted = false;
    bool mIsBootWaiting = true;
    int mUeventSocket = -1;
    bool mUeventFromKernel = false;   // netlink: only the kernel's messages count
    QTimer mMountTimer;
    QTimer mWaitDiskTimer;
    QSocketNotifier *mUeventNotifier = nullptr;
    QMap<QString, QString> mMountedPartitions;
    QMap<DiskDeviceType, unsigned int> mPendingMounts;
    QMap<DiskDeviceType, QStringList *> mDiskPartitions;
    int mUsbPhoneType = 0;
    QString mUsbPhoneDevPath;
    QSocketNotifier *mUsbHostNotifier = nullptr;
    usb_host_context *mUsbHostContext = nullptr;
    int mInotifyFd = -1;
    int mInputWatch = -1;
    UsbTouchDevice *mTouchDevice = nullptr;
    QSocketNotifier *mInotifyNotifier = nullptr;
    QSocketNotifier *mTouchNotifier = nullptr;

    Q_DISABLE_COPY(DiskDeviceWatcher)
};
