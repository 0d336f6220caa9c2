/*
 * Reads raw input records from a touch device in one of two modes, chosen at construction from the
 * environment. In tslib mode a touch leads to a calibration notice, either after a long still hold
 * or when the first touch finds no usable calibration file. Otherwise a touch position is looked
 * up among the configured virtual keys and passed to a SimulateCtrlKey as press or release.
 * startMonitor() opens the device and connects the notifier; from then on onTouchActive() handles
 * one record per wake-up.
 */
#include "TouchKeyMonitor.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QFile>
#include <QPoint>
#include <QSocketNotifier>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Read when startMonitor() sets up the timer; a later change does not reach a monitor that is
// already running.
int s_calibrationDelay = 10000;

// The window system's pointer is tslib: Qt 4's QWS_MOUSE_PROTO, or Qt 5's own
// tslib input (linuxfb with QT_QPA_FB_TSLIB, or the tslib generic plugin).
bool tslibChosen()
{
    return qEnvironmentVariable("QWS_MOUSE_PROTO").contains(QLatin1String("tslib"))
            || qEnvironmentVariable("QT_QPA_FB_TSLIB") == QLatin1String("1")
            || qEnvironmentVariable("QT_QPA_GENERIC_PLUGINS").contains(QLatin1String("tslib"));
}

// tslib's linear filter reads seven integers from the calibration file.
// ts_calibrate rewrites it in place, so a power loss there leaves it empty
// or cut short: such a file is as good as none.
bool calibrationFileUsable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // simplified() turns line breaks and runs of blanks into single spaces, so the numbers may
    // stand on one line or several. An empty file gives a single empty field and fails the count.
    const QList<QByteArray> fields = file.read(4096).simplified().split(' ');
    if (fields.size() < 7)
        return false;
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        fields.at(i).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void TouchKeyMonitor::setCalibrationDelay(int milliseconds)
{
    s_calibrationDelay = milliseconds;
}

// Channel 255 lets a key through at its first sample. With false the slot timeouts stay
// unconnected, so a finger that rests without new records does not lose its key after 750 ms.
TouchKeyMonitor::TouchKeyMonitor(QObject *parent)
    : QObject(parent)
    , m_tslibMode(tslibChosen())
    , m_key(255, false)
{
}

TouchKeyMonitor::~TouchKeyMonitor()
{
    if (m_device >= 0)
        ::close(m_device);
}

void TouchKeyMonitor::startMonitor()
{
    // A second call does nothing while the device is open; after a failed open it tries again.
    if (m_device >= 0)
        return;
    QString path;
    if (m_tslibMode) {
        // 0 turns the monitor off in tslib mode, 1 waits for a long still touch, 2 checks the
        // calibration file at the first touch.
        m_calibrationAction =
                ZovApplication::instance()->getFactorySetting(QStringLiteral("TouchCalibrateAction"), 1).toUInt();
        if (m_calibrationAction != 0) {
            m_calibrationTimer.setSingleShot(true);
            m_calibrationTimer.setInterval(s_calibrationDelay);
            // UniqueConnection keeps a repeated start after a failed open from connecting the
            // timeout twice.
            connect(&m_calibrationTimer, &QTimer::timeout, this, &TouchKeyMonitor::onTouchCalibrateTimeout,
                    Qt::UniqueConnection);
            path = QStringLiteral("/dev/input/event0");
            m_device = ::open(ZovPathNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            qDebug() << "open touch monitor dev:" << path << m_device;
        } else {
            qDebug() << "Touch Calibrate is disable!";
        }
    } else {
        // The key positions are loaded before the first touch can arrive.
        onReloadConfig();
        path = QStringLiteral("/dev/input/event1");
        m_device = ::open(ZovPathNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        qDebug() << "open mt touch monitor dev:" << path << m_device;
    }

    if (m_device >= 0) {
        m_notifier = new QSocketNotifier(m_device, QSocketNotifier::Read, this);
        connect(m_notifier, SIGNAL(activated(int)), this, SLOT(onTouchActive(int)));
    } else {
        qDebug() << "Open touch input event failed!";
    }
}

void TouchKeyMonitor::onReloadConfig()
{
    qCInfo(lcZovHub) << "TouchKeyMonitor::onReloadConfig";
    // The user's file replaces the one in zovprofile as a whole; the two are not merged.
    const QString user = FileSystemService::GetUserDataAbsolutePath(QStringLiteral("VirKey.config"));
    const QString file = QFile::exists(user) ? user : ZovPath(QStringLiteral("/zovprofile/VirKey.config"));
    ZovIniConfig config(file, 0);
    QList<CtrlKeyPair> keys;
    for (const QString &name : config.allKeys()) {
        if (name.contains(QLatin1Char('/')))
            continue;   // top-level keys only
        const unsigned value = config.value(name, 0xFFFFFFFFu).toUInt();
        bool ok = false;
        // The name is the key code in hex and the value its position, x in the upper 16 bits and y
        // in the lower: the entry 1A with 6553650 (0x00640032) is key 26 at x 100, y 50.
        const unsigned code = name.toUInt(&ok, 16);
        if (ok && value != 0xFFFFFFFFu)
            keys.append(CtrlKeyPair { code, value });
    }
    m_virtualKeys = keys;
}

void TouchKeyMonitor::onTouchActive(int fd)
{
    static QPoint PressPoint;
    static QPoint LastPoint;
    static int count = 0;

    // One record of the running kernel (16 bytes on the unit's 32-bit one).
    struct input_event record;
    std::memset(&record, 0, sizeof record);
    const ssize_t got = ::read(fd, &record, sizeof record);
    qDebug() << "onTouchActive" << record.type << record.code << record.value;
    if (got != ssize_t(sizeof record)) {
        qDebug() << "keypad read error";
        // Failures add up over the life of the process, since a good read does not reset the
        // count; the 102nd one switches the notifier off.
        if (count++ > 100 && m_notifier) {
            // Disabled too: a notifier left on with unread bytes would wake
            // the event loop for ever.
            m_notifier->setEnabled(false);
            disconnect(m_notifier, SIGNAL(activated(int)), this, SLOT(onTouchActive(int)));
        }
        return;
    }

    if (m_tslibMode) {
        if (record.type == EV_ABS && m_calibrationAction == 1) {
            if (record.code == ABS_X) {
                PressPoint.setX(record.value);
            } else if (record.code == ABS_Y) {
                PressPoint.setY(record.value);
                // Compares x + y with that of the start point: from (100, 200) to (150, 220) the
                // sums are 300 and 370, and 70 is over 60, so the hold is given up.
                if (m_calibrationTimer.isActive()
                    && qAbs(LastPoint.manhattanLength() - PressPoint.manhattanLength()) > 60)
                    m_calibrationTimer.stop();
            }
        } else if (record.type == EV_KEY && record.code == BTN_TOUCH && record.value != 1) {
            // Clearing both points lets the next touch set a new start, which is taken only while
            // LastPoint is null.
            PressPoint = QPoint();
            LastPoint = QPoint();
            m_calibrationTimer.stop();
        } else if (record.type == EV_KEY && record.code == BTN_TOUCH) {
            if (m_calibrationAction == 1) {
                if (LastPoint.isNull())
                    LastPoint = PressPoint;
                // The countdown starts only with the launcher's window in front and no other
                // application holding the mode.
                const unsigned modeApp = ZovApplication::instance()->getCurModeApp();
                if (ZovWindowManager::getCurWindowAppId() == APP_ID_LAUNCHER
                    && (modeApp == APP_ID_MAIN || modeApp == APP_ID_LAUNCHER))
                    m_calibrationTimer.start();
            } else if (m_calibrationAction == 2) {
                const QString calibration = qEnvironmentVariable("TSLIB_CALIBFILE");
                if (!QFile::exists(calibration)) {
                    onTouchCalibrateTimeout();
                } else if (!calibrationFileUsable(calibration)) {
                    qCWarning(lcZovHub) << "touch calibration file unusable:" << calibration;
                    onTouchCalibrateTimeout();
                }
                // Only the first touch is checked.
                if (m_notifier) {
                    m_notifier->setEnabled(false);
                    disconnect(m_notifier, SIGNAL(activated(int)), this, SLOT(onTouchActive(int)));
                }
            }
        }
        return;
    }

    if (record.code == 0)
        return;
    const unsigned value = unsigned(record.value);
    // The value packs the position as in the config: 0x01900064 is x 400, y 100. Bit 0 of the code
    // tells press from release.
    const int x = int(value >> 16);
    const int y = int(value & 0xFFFF);
    const bool press = record.code & 1;
    ZovApplication *app = ZovApplication::instance();
    if (app->getTag(APP_TAG_APP_STATE, 0).toULongLong() & 0x800) {
        // The virtual-key learning window records the position.
        if (!press)
            return;
        // High byte first: x 400, y 100 is sent as 1, 1, 144, 0, 100.
        const quint8 data[] = { 1, quint8(x >> 8), quint8(x & 0xFF), quint8(y >> 8), quint8(y & 0xFF) };
        ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_PROTOCOL);
        event.setByteArrayParams(makeProtocolPackage(0, 19, 35, data, 5));
        QCoreApplication::sendEvent(app, &event);
        return;
    }
    // Searched from the end, so where two areas overlap the later entry wins. A key at (400, 100)
    // covers x 370 to 430 and y 75 to 125, borders included.
    for (int i = m_virtualKeys.size() - 1; i >= 0; --i) {
        const CtrlKeyPair &pair = m_virtualKeys.at(i);
        const int cx = int((pair.value >> 16) & 0xFFFF);
        const int cy = int(pair.value & 0xFFFF);
        if (qAbs(cx - x) > 30 || qAbs(cy - y) > 25)
            continue;
        // An entry with key 0 swallows the touch and hides earlier entries beneath it.
        if (pair.key == 0)
            return;
        if (press)
            m_key.preesHightKey(pair.key, GetTickCountMs());
        else
            m_key.releaseHightKey();
        return;
    }
}

void TouchKeyMonitor::onTouchCalibrateTimeout()
{
    m_calibrationTimer.stop();
    // postEvent() takes ownership and deletes the event after delivery, so it must come from the
    // heap.
    auto *notice = new ZovEvent(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    notice->setParams(APP_NOTIFY_CALIBRATE_SHOW, 0);
    QCoreApplication::postEvent(ZovApplication::instance(), notice);
}
