/*
 * Switches the display between the normal GUI and the camera picture as the car goes in and out of
 * reverse. The constructor opens the camera driver and posts itself an event; the handshake it
 * triggers reads the current state and then installs a notifier on the driver's descriptor. Each
 * state byte read there leads to startBacksight or endBacksight, whose steps run in a deliberate
 * order. Radar, door and steering notices come in separately through zovAppNotify, and the stored
 * levels go to the driver while reversing, otherwise to the radar dialog.
 */
#include "BacksightWindow.h"

#include "DVRSetDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"
#include "carback.h"
#include "vyrapi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

BacksightWindow::BacksightWindow()
    : ZovMainWindow(APP_ID_BACKSIGHT)
{
    // The window manager is the parent, not this window, so the overlay can show while the camera
    // window is hidden.
    mRadarDialog = new RadarDialog(ZovWindowManager::instance());

    ZovApplication *app = ZovApplication::instance();
    mTrackMaxAngle = quint8(app->getFactorySetting(QStringLiteral("CarTrackImgMaxAngle"), 40).toUInt());
    mTrackType = quint8(app->getFactorySetting(QStringLiteral("ReversingTrackType"), 1).toUInt());

    hideStatusBar();
    enableWindowEffect(false);
    // The pair marks a top window for the window manager; Qt 5 gives
    // X11BypassWindowManagerHint no effect on a child widget.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    // Changing the parent also hides a widget, so the window stays out of sight until
    // startBacksight shows it.
    setParent(ZovWindowManager::instance());
    resize(ZovWindowManager::windowSize());

    mDetectTimer.setInterval(3000);
    connect(&mDetectTimer, SIGNAL(timeout()), this, SLOT(onDetectSignal()));

    mCarbackFd = carback_open(ZovPathNative(QStringLiteral("/dev/carback")).constData());
    // The driver's open would hand the device to every program started later.
    if (mCarbackFd >= 0)
        ::fcntl(mCarbackFd, F_SETFD, ::fcntl(mCarbackFd, F_GETFD) | FD_CLOEXEC);
    // Posted and not called, so the handshake, which may show the window at once, runs from the
    // event loop on a fully built object.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EventHandshake)));
}

BacksightWindow::~BacksightWindow()
{
    qApp->removeEventFilter(this);
    // The dialog has another parent, so it would not go with this window. If that parent deleted
    // it first, the QPointer is null and the delete does nothing.
    delete mRadarDialog;
    // Deleted by hand because the notifier must stop watching the descriptor before it is closed;
    // as a child object it would only go afterwards.
    delete m_stateNotifier;
    if (mCarbackFd >= 0)
        ::close(mCarbackFd);
}

void BacksightWindow::customEvent(QEvent *event)
{
    ZovMainWindow::customEvent(event);
    if (event && int(event->type()) == EventHandshake)
        handshake();
}

int BacksightWindow::driverRequest(unsigned long request, void *arg)
{
    return carback_ioctl(mCarbackFd, request, arg);
}

// The driver is told the app is up, asked whether the car is in reverse
// now, and from then on makes the device readable at each change.
void BacksightWindow::handshake()
{
    if (mCarbackFd < 0) {
        qWarning() << "\n\nOpen reversing dev handle failed!\n\n";
        return;
    }
    // A failure here is only printed, and the handshake goes on to ask for the state.
    if (driverRequest(CARBACK_IOCTL_SET_APP_READY, nullptr) != 0)
        puts("CARBACK_IOCTL_SET_APP_READY fail.");

    qint32 status = 0;
    if (driverRequest(VYRDISP_GET_BACKCAR_STATUS, &status) != 0) {
        status = 0;
        qDebug() << "VYRDISP_GET_BACKCAR_STATUS Failed!";
    }
    // Only 1 means reverse. Any other answer, and a failed request, takes the exit path, which
    // also makes sure the GUI layer is visible at startup.
    if (status == 1)
        startBacksight();
    else
        endBacksight();

    // Listening starts only after the initial state has been applied, so a change report cannot be
    // overtaken by the older answer.
    m_stateNotifier = new QSocketNotifier(mCarbackFd, QSocketNotifier::Read, this);
    connect(m_stateNotifier, SIGNAL(activated(int)), this, SLOT(onReverseSignalActive(int)));
}

void BacksightWindow::onReverseSignalActive(int socket)
{
    unsigned char state = 0;
    const ssize_t got = ::read(socket, &state, 1);
    // Saved at once, since the debug output below may overwrite errno.
    const int error = errno;
    if (got != 1) {
        qDebug() << "read car reversing status fail!";
        // A device that only fails stays readable: listen again a second
        // later rather than read it in a loop.
        if (got == 0 || (error != EAGAIN && error != EINTR)) {
            // End of file is tested by the count, because read sets no errno for it. EAGAIN and
            // EINTR are passing conditions and leave the notifier on.
            m_stateNotifier->setEnabled(false);
            QSocketNotifier *notifier = m_stateNotifier;
            // The notifier is also the context object, so the call is dropped if the notifier is
            // deleted within that second.
            QTimer::singleShot(1000, notifier, [notifier] { notifier->setEnabled(true); });
        }
        return;
    }
    if (state == 1)
        startBacksight();
    else
        endBacksight();
}

void BacksightWindow::startBacksight()
{
    // A repeated reverse report must not enter camera view or add the app state twice.
    if (mReversing)
        return;
    qDebug() << "startBacksight";
    // Set early so that radar and steering notices go to the driver from here on.
    mReversing = true;
    mDetectTimer.start();
    set_osd1_visible(false);
    if (mRadarDialog)
        mRadarDialog->setReversing(true);
    setVisible(true);
    vyrapi_enter_carback();
    // The driver hears that entry is done only after the GUI layer is off and the display library
    // has switched over.
    if (mCarbackFd >= 0 && driverRequest(CARBACK_IOCTL_APP_ENTER_DONE, nullptr) != 0)
        qDebug() << "CARBACK_IOCTL_APP_ENTER_DONE ioctl failed!";
    sendAppStates(true);
    setTrackOSDVisible(true);
}

// Runs in full in any state, so a repeated "not in reverse" hands the
// display back again; only a real exit tells the main program.
void BacksightWindow::endBacksight()
{
    qDebug() << "endBacksight";
    mDetectTimer.stop();
    if (mCarbackFd >= 0 && driverRequest(CARBACK_IOCTL_APP_EXIT_DONE, nullptr) != 0)
        qDebug() << "CARBACK_IOCTL_APP_EXIT_DONE ioctl failed!";
    vyrapi_exit_carback();
    // Closing the dialog comes before the two layer calls below: a dlgVisibleChange(false) from it
    // would switch the GUI layer off and the track on, and the later calls then set the final
    // state.
    setDVRSettingDlgVisible(false);
    setTrackOSDVisible(false);
    // The flag still holds the state before this call, which is why it is cleared only at the end;
    // clearing it earlier would lose the notice.
    if (mReversing)
        sendAppStates(false);
    setVisible(false);
    set_osd1_visible(true);
    if (mRadarDialog)
        mRadarDialog->setReversing(false);
    mReversing = false;
}

// App-state bit 4 (camera view) in the main program.
void BacksightWindow::sendAppStates(bool add)
{
    ZovEvent event(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(add ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, 4);
    // sendEvent delivers before it returns, so the event can live on the stack; a posted one would
    // have to be on the heap.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// Layer 24 of the display is the OSD1 layer the GUI is drawn on; the
// command is the text with its terminating zero.
int BacksightWindow::set_osd1_visible(bool visible)
{
    qDebug() << "set_osd1_visible" << (visible ? "true" : "false");
    const int fd = ::open(ZovPathNative(QStringLiteral("/proc/display")).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const char *command = visible ? "24 1" : "24 0";
    // Four characters and the terminating zero make 5 bytes; a shorter write counts as failed.
    if (::write(fd, command, 5) != 5)
        puts(visible ? "show osd1 fail!" : "hide osd1 fail!");
    // The result is that of close, so 0 does not prove that the layer changed: a failed write is
    // only printed.
    return ::close(fd);
}

void BacksightWindow::setDVRSettingDlgVisible(bool visible)
{
    // Read once, at the first call, and then fixed for the life of the process.
    static const bool enabled =
            ZovApplication::instance()->getFactorySetting(QStringLiteral("EnableDVRSetting"), 1).toInt() == 1;
    // The dialog does not exist until onLoadUiSkin has run, and endBacksight calls this in any
    // state.
    if (!enabled || !mDVRSetDialog)
        return;
    if (visible) {
        mDVRSetDialog->setVisible(true);
        mDVRSetDialog->raise();
    } else {
        mDVRSetDialog->setVisible(false);
    }
}

// The dialog lives on the OSD1 layer: while it shows, that layer is on and
// the driver's track is off.
void BacksightWindow::onDVRSettingDlgVisibleChange(bool visible)
{
    set_osd1_visible(visible);
    setTrackOSDVisible(!visible);
}

void BacksightWindow::updateRadarView()
{
    // Steering changes arrive here as well. In reverse the driver draws track and bars from one
    // record, otherwise the dialog shows the levels.
    if (mReversing)
        updateTrackView();
    else if (mRadarDialog)
        mRadarDialog->updateRadarDatas(mRadarLevels);
}

void BacksightWindow::onDetectSignal()
{
    if (mCarbackFd < 0)
        return;
    ++mDetectCount;
    if (mDetectCount >= 2 && mVideoSignal) {
        mVideoSignal = false;
        qDebug() << "Reverse video signal detect change:" << "false";
    }
}

void BacksightWindow::onLoadUiSkin()
{
    const QString title = AppTitleFromAppId(APP_ID_BACKSIGHT);
    setObjectName(title);
    setWindowTitle(title);
    const int handle = vyrapi_open_dvr();
    mDVRSetDialog = new DVRSetDialog(handle, this);
    mDVRSetDialog->setVisible(false);
    // Connected after the initial hide, so that hiding the new dialog cannot reach the slot and
    // switch the GUI layer off.
    connect(mDVRSetDialog, SIGNAL(dlgVisibleChange(bool)), this, SLOT(onDVRSettingDlgVisibleChange(bool)));
    connect(mDVRSetDialog, SIGNAL(showCameraConfigDlg()), this, SLOT(onCameraConfig()));
}

void BacksightWindow::setVisible(bool visible)
{
    ZovMainWindow::setVisible(visible);
}

void BacksightWindow::onVisibleChange(bool visible)
{
    // On the application object the filter sees the events of every widget, so it is installed
    // only while the camera window is visible.
    if (visible)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool BacksightWindow::isKeyPassed(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Back:
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeMute:
    case Qt::Key_VolumeUp:
    case Qt::Key_Select:
        return true;
    case Qt::Key_Call:
    case Qt::Key_Hangup:
    case Qt::Key_ToggleCallHangup: {
        // Either bit 24 or bit 25 is enough: 0x2000010 & 0x3000000 leaves 0x2000000, so the key
        // passes. Without a stored state the default 0 blocks it.
        const quint64 states = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        return (states & (0x1000000ull | 0x2000000ull)) != 0;
    }
    default:
        return false;
    }
}

// In camera view only navigation, volume and (during a call) the call keys
// reach the rest of the system.
bool BacksightWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // Returning true swallows the event. Releases are filtered like presses, so no receiver
        // gets half of a blocked key.
        if (!isKeyPassed(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void BacksightWindow::mousePressEvent(QMouseEvent *)
{
    setDVRSettingDlgVisible(true);
}

void BacksightWindow::keyPressEvent(QKeyEvent *event)
{
    ZovMainWindow::keyPressEvent(event);
    if (!event)
        return;
    // Opens the dialog only while it is hidden.
    if ((event->key() == Qt::Key_Select || event->key() == Qt::Key_Enter) && mDVRSetDialog
        && !mDVRSetDialog->isVisible())
        setDVRSettingDlgVisible(true);
}

// Home and back never leave camera view: they only close the dialog.
void BacksightWindow::home()
{
    if (mDVRSetDialog && mDVRSetDialog->isVisible())
        setDVRSettingDlgVisible(false);
}

void BacksightWindow::back()
{
    if (mDVRSetDialog && mDVRSetDialog->isVisible())
        setDVRSettingDlgVisible(false);
}

void BacksightWindow::zovAppNotify(ZovEvent *event)
{
    if (!event || !ZovEvent::isSameType(event->type(), ZOV_EVENT_NOTIFY))
        return;
    const quint64 value = event->getParam2();
    const QByteArray &bytes = event->getByteArrayParam();
    switch (event->getParam()) {
    case APP_NOTIFY_RADAR_LEVELS:
        // A short payload is dropped whole, so the levels are never half updated; bytes past the
        // eighth are ignored.
        if (bytes.size() < 8)
            return;
        for (int i = 0; i < 8; ++i)
            mRadarLevels[i] = quint8(bytes.at(i));
        updateRadarView();
        break;
    case APP_NOTIFY_FRONT_RADAR:
    case APP_NOTIFY_REAR_RADAR: {
        if (bytes.size() < 4)
            return;
        // Front levels fill slots 0 to 3 and rear levels 4 to 7, so rear byte 2 lands in slot 6.
        // The other half keeps its last values.
        const int first = event->getParam() == APP_NOTIFY_FRONT_RADAR ? 0 : 4;
        for (int i = 0; i < 4; ++i)
            mRadarLevels[first + i] = quint8(bytes.at(i));
        updateRadarView();
        break;
    }
    case APP_NOTIFY_DOORS:
        if (mRadarDialog)
            mRadarDialog->updateDoorStatus(int(value));
        break;
    case APP_NOTIFY_RADAR_DOOR_SWITCH:
        // Bits 0 and 1 are two separate switches: 3 turns both on, 2 only the second.
        if (mRadarDialog)
            mRadarDialog->setConfig(value & 1, value & 2);
        break;
    case APP_NOTIFY_STEERING_ANGLE:
        setSteeringAngle(event->getVariantParam());
        break;
    case APP_NOTIFY_DRIVER_RADAR:
        setReverseRadarVisible(value == 1);
        break;
    case APP_NOTIFY_DRIVER_TRACK:
        setReverseTrackVisible(value == 1);
        break;
    case APP_NOTIFY_TRACK_MAX_ANGLE:
        // The stored angle is not clamped again here; updateTrackView bounds the index. With angle
        // 40 and a new maximum of 30, 30 + 40 = 70 becomes 60.
        mTrackMaxAngle = quint8(value);
        qDebug() << "Recv reverse track max img angle:" << int(mTrackMaxAngle);
        break;
    case APP_NOTIFY_TRACK_RADAR_ENABLE:
        mOverlayEnable = value == 1;
        qDebug() << "recv track and radar foce visible:" << (mOverlayEnable ? "true" : "false");
        // Sends the new visibility at once. The separate radar and track choices are kept, so
        // switching the overlay on again restores them.
        resetReverseTrackRadarVisible();
        break;
    default:
        break;
    }
}
