/*
 * Finds a USB touch screen among the input devices and turns its records into simulated mouse
 * events. readDeviceEventNotify handles nodes that appear or vanish, and addInputDevice opens a
 * node and probes its capabilities. While a screen is held, readInputEvent gathers its records and
 * injects one event per finished report. s_pressState links the two readers, so that unplugging in
 * mid-touch still releases the touch.
 */
#include "DiskDeviceWatcher.h"

#include "UsbTouchDevice.h"
#include "ZovApplication.h"
#include "ZovRoot.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Gives the variadic ioctl the fixed signature that InputIoctl needs.
int realIoctl(int fd, unsigned long request, void *arg)
{
    return ::ioctl(fd, request, arg);
}

// Shared by all watchers in the process, not kept per object.
DiskDeviceWatcher::InputIoctl s_ioctl = realIoctl;

// The last injected touch type: 2 press, 5 move, 3 release.
int s_pressState = 3;

bool testBit(const unsigned char *bits, int bit)
{
    // Bit 0 is the lowest bit of byte 0. ABS_MT_SLOT, 47, is bit 7 of byte 5. The caller's array
    // must reach that far.
    return bits[bit / 8] & (1 << (bit % 8));
}

} // namespace

void DiskDeviceWatcher::setInputIoctl(InputIoctl call)
{
    s_ioctl = call ? call : realIoctl;
}

void DiskDeviceWatcher::readDeviceEventNotify()
{
    if (mInotifyFd < 0)
        return;
    // Aligned because the records are read in place. One record with the longest file name fits,
    // as do several short ones.
    alignas(inotify_event) char buffer[512];
    const ssize_t count = ::read(mInotifyFd, buffer, sizeof buffer);
    if (count < ssize_t(sizeof(inotify_event)))
        return;
    for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= count;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
        // len covers the name and its padding. Stepping on before the tests lets continue move to
        // the next record.
        offset += ssize_t(sizeof(inotify_event)) + event->len;
        if (offset > count)
            break;
        // Also skips notices without a watch of their own, such as a queue overflow with
        // descriptor -1.
        if (event->wd != mInputWatch)
            continue;
        const char *name = event->len ? event->name : "";
        if (event->mask & IN_CREATE) {
            printf("watch create file:%s\n", name);
            // One touch screen at a time: while one is held, further nodes are not even opened.
            // Names such as "mouse0" don't match.
            if (!mTouchDevice && qstrncmp(name, "event", 5) == 0) {
                if (UsbTouchDevice *device = addInputDevice(name)) {
                    if (device->isTouchScreen) {
                        mTouchDevice = device;
                        printf("add usb touch screen, event fd:%d\n", device->fd);
                        mTouchNotifier = new QSocketNotifier(device->fd, QSocketNotifier::Read, this);
                        connect(mTouchNotifier, &QSocketNotifier::activated, this,
                                [this](QSocketDescriptor socket) { onSocketNotifier(int(qintptr(socket))); });
                    } else {
                        ::close(device->fd);
                        // addInputDevice hands over an open descriptor for any input device, so a
                        // keyboard's must be closed here.
                        delete device;
                    }
                }
            }
        } else if (event->mask & IN_DELETE) {
            printf("watch delete file:%s\n", name);
            if (mTouchDevice && qstrcmp(name, mTouchDevice->nodeName) == 0) {
                printf("remove usb touch screen, event fd:%d\n", mTouchDevice->fd);
                // Pulled while touched: lift the injected touch where it was.
                if (s_pressState == 2 || s_pressState == 5) {
                    s_pressState = 3;
                    // Sent while the device still exists, as the last position comes from it.
                    ZovApplication::instance()->simulateMouse(3, mTouchDevice->x, mTouchDevice->y);
                }
                ::close(mTouchDevice->fd);
                mTouchNotifier->setEnabled(false);
                delete mTouchNotifier;
                mTouchNotifier = nullptr;
                delete mTouchDevice;
                mTouchDevice = nullptr;
            }
        }
    }
    fflush(stdout);
}

// The caller owns the returned object and its open descriptor. Null means no name, no memory or a
// node that could not be opened.
UsbTouchDevice *DiskDeviceWatcher::addInputDevice(const char *name)
{
    if (!name)
        return nullptr;
    auto *device = new (std::nothrow) UsbTouchDevice;
    if (!device)
        return nullptr;
    const QByteArray path = ZovPathNative(QStringLiteral("/dev/input/") + QString::fromLocal8Bit(name));
    device->fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0) {
        delete device;
        return nullptr;
    }
    qstrncpy(device->nodeName, name, sizeof device->nodeName);

    char deviceName[256] = {};
    unsigned char absBits[8] = {};
    // 96 bytes hold keys up to 767; BTN_TOUCH, 330, is bit 2 of byte 41.
    unsigned char keyBits[96] = {};
    // The buffers start zeroed, so a failed query reads as an empty name or a missing capability.
    s_ioctl(device->fd, EVIOCGNAME(sizeof deviceName - 1), deviceName);
    s_ioctl(device->fd, EVIOCGBIT(EV_ABS, sizeof absBits), absBits);
    s_ioctl(device->fd, EVIOCGBIT(EV_KEY, sizeof keyBits), keyBits);

    // A multi-touch screen must offer all four of these axes; a single-touch one needs X, Y and
    // the touch key instead.
    if (testBit(absBits, ABS_MT_SLOT) && testBit(absBits, ABS_MT_TRACKING_ID)
        && testBit(absBits, ABS_MT_POSITION_X) && testBit(absBits, ABS_MT_POSITION_Y)) {
        printf("input event:%s name:%s is muilt touch screen\n", device->nodeName, deviceName);
        device->isTouchScreen = true;
    } else if (testBit(absBits, ABS_X) && testBit(absBits, ABS_Y) && testBit(keyBits, BTN_TOUCH)) {
        device->isTouchScreen = true;
    } else {
        return device;
    }

    input_absinfo xInfo {};
    input_absinfo yInfo {};
    // Limits are taken only when both axes answer with a minimum below the maximum, which keeps
    // both ranges above zero.
    if (s_ioctl(device->fd, EVIOCGABS(ABS_X), &xInfo) >= 0 && s_ioctl(device->fd, EVIOCGABS(ABS_Y), &yInfo) >= 0
        && xInfo.minimum < xInfo.maximum && yInfo.minimum < yInfo.maximum) {
        device->xMin = xInfo.minimum;
        device->xMax = xInfo.maximum;
        device->yMin = yInfo.minimum;
        device->yMax = yInfo.maximum;
        device->xRange = float(device->xMax - device->xMin);
        device->yRange = float(device->yMax - device->yMin);
        printf("input event:%s name:%s x:%d->%d y:%d->%d \n", device->nodeName, deviceName, device->xMin,
               device->xMax, device->yMin, device->yMax);
    }
    fflush(stdout);
    return device;
}

void DiskDeviceWatcher::readInputEvent(int fd)
{
    // Read at the first call and kept for the life of the process.
    static QSize screenSize = ZovApplication::getScreenSize();
    if (!mTouchDevice || fd != mTouchDevice->fd)
        return;
    UsbTouchDevice *device = mTouchDevice;

    // One record of the running kernel (16 bytes on the unit's 32-bit one).
    struct input_event record;
    // Takes one record per activation; the notifier fires again while more wait.
    if (::read(fd, &record, sizeof record) != ssize_t(sizeof record))
        return;
    switch (record.type) {
    case EV_ABS:
        if (!device->isTouchScreen)
            break;
        if (record.code == ABS_X && record.value >= device->xMin && record.value <= device->xMax
            && device->xRange > 0) {
            // With limits 0 to 4095 and a width of 1024, a raw 2048 gives 512. Values outside the
            // limits are skipped and the old position stays.
            device->x = int(float(record.value - device->xMin) / device->xRange * float(screenSize.width()));
            device->pending = 1;
        } else if (record.code == ABS_Y && record.value >= device->yMin && record.value <= device->yMax
                   && device->yRange > 0) {
            device->y = int(float(record.value - device->yMin) / device->yRange * float(screenSize.height()));
            device->pending = 1;
        }
        break;
    case EV_KEY:
        if (record.code == BTN_TOUCH) {
            device->touch = record.value;
            device->pending = 1;
        } else {
            // Marks the report as not to be injected, unless a later position or touch record in
            // it sets 1 again.
            device->pending = 2;
        }
        break;
    case EV_SYN:
        if (record.code == SYN_REPORT) {
            const int previous = device->pending;
            // Reset at every report, so one without changes injects nothing.
            device->pending = 0;
            if (previous == 1) {
                // Touch down, two moves and a lift give 2, 5, 5, 3: a touch is a press only if the
                // last injected type was a release.
                const int type = device->touch ? ((s_pressState == 2 || s_pressState == 5) ? 5 : 2) : 3;
                s_pressState = type;
                ZovApplication::instance()->simulateMouse(type, device->x, device->y);
            }
        }
        break;
    default:
        break;
    }
}
