// The mirroring window's link control: the link type for the phone at
// hand, connection attempts and retries, the link statuses, and what the
// rest of the unit is told when a phone becomes linked or the link ends.

#include "MirrLinkWindow.h"

#include "FlowButton.h"
#include "PhoneSelectWidget.h"
#include "ToolsDialog.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovLink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimerEvent>

namespace {

// Milliseconds, as startTimer takes them: the pause between dropping one link and asking for the
// next, and between failed attempts.
const int kRetryInterval = 1000;

unsigned long long appState()
{
    return ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 3).toULongLong();
}

bool isIPhoneType(int type)
{
    return type == MirrLinkWindow::IPhoneUsb || type == MirrLinkWindow::IPhoneWireless;
}

bool isAndroidType(int type)
{
    return type == MirrLinkWindow::AndroidUsb || type == MirrLinkWindow::AndroidWireless;
}

void notifyBluetooth(quint64 linked)
{
    ZovEvent event(APP_ID_MIRRORING, APP_ID_BLUETOOTH, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_BT_MIRRORING, linked);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

} // namespace

// True for a phone of either kind on the cable. The masked 64-bit value turns into true when any
// bit is left, so the position of the flags does not matter.
bool MirrLinkWindow::isUSBConnected() const
{
    return appState() & (APP_STATE_ANDROID_PHONE_USB | APP_STATE_APPLE_PHONE_USB);
}

bool MirrLinkWindow::isIPhoneBluetoothConnected() const
{
    return (appState() & APP_STATE_BT_CONNECTED)
            && ZovApplication::instance()->getTag(APP_TAG_BT_NOT_USABLE, 0).toInt() != 1;
}

// Decides whether an attempt makes sense at all. In mode 1 a phone must be on the cable. In mode 2
// the iPhone choice passes at once, since that phone joins the unit's own access point, while the
// Android choice needs Bluetooth. Any other mode gives false, and retryConnect then shows the
// no-phone tips.
bool MirrLinkWindow::isPhoneConnected() const
{
    if (m_connectMode == 1)
        return isUSBConnected();
    if (m_connectMode == 2)
        return m_wirelessChoice == IPhoneWireless || isIPhoneBluetoothConnected();
    return false;
}

// State 4 is the one value taken as connected; zovAppNotify compares with the same number.
bool MirrLinkWindow::isWLANConnected() const
{
    return ZovApplication::instance()->getTag(APP_TAG_WLAN_STATE, 0).toInt() == 4;
}

// Works out the type without storing it, so that retryConnect can compare it with m_linkType and
// drop the old link first. While linked the type is frozen. With both USB bits set Android wins,
// and with neither the result is AndroidUsb.
int MirrLinkWindow::refreshConnectType()
{
    if (m_linked)
        return m_linkType;
    int type = AndroidUsb;
    if (m_connectMode == 1) {
        const unsigned long long states = appState();
        if (states & APP_STATE_ANDROID_PHONE_USB)
            type = AndroidUsb;
        else if (states & APP_STATE_APPLE_PHONE_USB)
            type = IPhoneUsb;
    } else if (m_connectMode == 2) {
        type = m_wirelessChoice;
    }
    qDebug() << "refreshConnectType" << type;
    return type;
}

unsigned MirrLinkWindow::windowAppId() const
{
    return isIPhoneType(m_linkType) ? APP_ID_MIRRORING2 : APP_ID_MIRRORING;
}

void MirrLinkWindow::requestLink(int command)
{
    if (m_link)
        m_link->requestLinkStatus(m_linkType, command);
}

// The event can live on the stack because sendEvent delivers it before returning and does not take
// ownership.
void MirrLinkWindow::notifyMain(unsigned code)
{
    ZovEvent event(APP_ID_MIRRORING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(code, 1);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

// Keeps at most one retry pending: a second call replaces the first timer and the full second
// starts again.
void MirrLinkWindow::startRetryTimer()
{
    if (m_retryTimer)
        killTimer(m_retryTimer);
    m_retryTimer = startTimer(kRetryInterval);
}

bool MirrLinkWindow::isAndroidHotspotCase() const
{
    return m_connectMode == 2 && m_wirelessChoice == AndroidWireless;
}

// The single way into a connection attempt, used by the timer, the notices and the USB changes. It
// either asks for the link with command 3, or stops early and leaves the next attempt to a timer
// or a notice.
void MirrLinkWindow::retryConnect()
{
    if (!m_link)
        return;
    // An attempt made now replaces the pending one; otherwise the timer would fire a second
    // request shortly after.
    if (m_retryTimer) {
        killTimer(m_retryTimer);
        m_retryTimer = 0;
    }
    // Already linked: the window only takes the screen back under its app id and repeats the
    // request, without tips or busy text.
    if (m_linked) {
        hideStatusBar();
        setAppId(windowAppId());
        requestLink(3);
        return;
    }
    if (!isPhoneConnected()) {
        showNoPhoneInsertTips();
        return;
    }
    const int type = refreshConnectType();
    // Command 24 must go out before m_linkType changes, because requestLink sends the stored type.
    // From Android USB to iPhone USB, (2, 24) is sent, m_linkType becomes 240 and the timer
    // starts; a second later the types match and (240, 3) follows.
    if (type != m_linkType) {
        requestLink(24);
        m_linkType = type;
        startRetryTimer();
        return;
    }
    if (type == AndroidWireless)
        notifyMain(APP_NOTIFY_WLAN_SWITCH);
    else if (type == IPhoneWireless)
        notifyMain(APP_NOTIFY_AP_SWITCH);

    if (isIPhoneType(type)) {
        setLoadingTips(tr("Waiting for iPhone Screen Mirroring to connection..."), true);
    } else if (type == AndroidUsb || isWLANConnected()) {
        setLoadingTips(tr("Start connecting Android Mirroring..."), true);
    } else {
        // The WLAN notice starts the next attempt.
        setLoadingTips(tr("Connecting to Android phone hotspot..."), true);
        refresLinkTips();
        return;
    }
    refresLinkTips();
    showStatusBar();
    setAppId(windowAppId());
    requestLink(3);
}

// A status of another type is dropped, so a late answer from the link just left cannot disturb the
// new one. Unlisted statuses change nothing.
void MirrLinkWindow::onLinkStatusChange(int type, int status)
{
    if (type != m_linkType)
        return;
    qDebug() << "MirrLinkWindow::onLinkStatusChange" << type << status;
    switch (status) {
    case 3:
    case 4:
    case 8:
    case 10:
        m_linkStatus = status;
        break;
    case 5:
        m_linkStatus = status;
        setLoadingTips(tr("Connect mirroing failed!"), true);
        break;
    case 6:
        m_linkStatus = status;
        home();
        break;
    case 7:
        m_linkStatus = status;
        // The base class is called directly, passing by this window's own setVisible.
        ZovMainWindow::setVisible(false);
        break;
    case 255:
        m_linkStatus = status;
        setLoadingTips(tr("Phone does not support mirroring!"), true);
        break;
    default:
        return;
    }
    updateLinkStatus();
}

// Turns m_linkStatus into m_linked and tells the others. Status 4 links, 5, 8 and 10 unlink, and
// the rest keep m_linked as it was.
void MirrLinkWindow::updateLinkStatus()
{
    const bool wasLinked = m_linked;
    switch (m_linkStatus) {
    case 4:
        m_linked = true;
        setStatusBarVisible(false);
        repaint();
        setLoadingTips(QString(), false);
        if (m_phoneChooser)
            m_phoneChooser->hide();
        break;
    case 5:
    case 8:
    case 10:
        m_linked = false;
        setStatusBarVisible(true);
        if (m_phoneChooser) {
            m_phoneChooser->show();
            m_phoneChooser->raise();
        }
        if (m_toolsDialog)
            m_toolsDialog->hide();
        if (m_flowButton)
            m_flowButton->hide();
        repaint();
        // The same statuses mean two things: after a link they end it and the window leaves,
        // before one they are a failed attempt and a retry follows.
        if (wasLinked) {
            showNoPhoneInsertTips();
            if (isAndroidType(m_linkType))
                notifyBluetooth(0);
            back();
        } else {
            startRetryTimer();
        }
        break;
    default:
        break;
    }

    ZovApplication *app = ZovApplication::instance();
    app->setTag(APP_TAG_MIRRORING_LINKED, m_linked);
    // Everything below runs on a change only. A second status 4 in a row refreshes the tag and
    // ends here.
    if (m_linked == wasLinked)
        return;

    const unsigned appId = getAppId();
    // Allocated on the heap because postEvent takes ownership and delivers it later, from the
    // event loop.
    auto *notice = new ZovEvent(appId, 0, ZOV_EVENT_NOTIFY);
    notice->setParams(APP_NOTIFY_MIRRORING_LINKCHANGE, m_linked ? 1 : 0);
    QCoreApplication::postEvent(app, notice);

    if (!m_linked) {
        updateCVBSClock(false);
        app->setTag(APP_TAG_MIRRORING_TYPE, 0);
        return;
    }

    updateCVBSClock(true);
    qDebug() << "switch mirrlink to modeapp" << (isVisible() ? "true" : "false") << appId;
    if (isVisible())
        onSwitchToModeApp();
    app->setTag(APP_TAG_MIRRORING_TYPE, m_linkType);

    ZovEvent audio(appId, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
    audio.setParams(ZOV_AUDIO_UNMUTE, 0);
    QCoreApplication::sendEvent(app, &audio);

    if (isAndroidType(m_linkType))
        notifyBluetooth(1);
    else if (isIPhoneType(m_linkType))
        requestLink((appState() & APP_STATE_BT_CALL) ? 14 : 15);

    // A link that came up without this app being the current mode app is not kept in the
    // background: the window leaves.
    const unsigned modeApp = app->getCurModeApp();
    if (modeApp != appId) {
        qDebug() << "mirrlink is run background will exit!" << modeApp << appId;
        back();
    }
}

void MirrLinkWindow::zovAppNotify(ZovEvent *event)
{
    if (!event || !isAppForeground() || m_linked)
        return;
    const quint64 state = event->getParam2();
    switch (event->getParam()) {
    case APP_NOTIFY_WLAN_STATE:
        // In the hotspot case every WLAN notice leads to an attempt; the one that finds the WLAN
        // connected gets as far as the link request.
        if (isAndroidHotspotCase())
            retryConnect();
        if (state != 4)
            refresLinkTips();
        break;
    case APP_NOTIFY_PHONE_AVAILABLE:
        if (state != 1 && isAndroidHotspotCase()) {
            retryConnect();
            refresLinkTips();
        }
        break;
    default:
        break;
    }
}

void MirrLinkWindow::zovAppStateChange(unsigned long long states, unsigned long long changed)
{
    // The comparisons are with the whole mask, so a report is acted on when exactly one bit
    // changed. The same bit in states tells whether it was set or cleared.
    if (changed == APP_STATE_BT_CONNECTED) {
        if ((states & changed) && m_linked && isAndroidType(m_linkType))
            notifyBluetooth(1);
    } else if (changed == APP_STATE_BT_CALL) {
        if (m_linked && isIPhoneType(m_linkType))
            requestLink((states & changed) ? 14 : 15);
    } else if (changed == APP_STATE_APPLE_PHONE_USB || changed == APP_STATE_ANDROID_PHONE_USB) {
        if ((states & changed) && m_connectMode == 1 && isAppForeground() && !m_linked)
            retryConnect();
    }
}

void MirrLinkWindow::timerEvent(QTimerEvent *event)
{
    // Every timer of the window is one-shot.
    killTimer(event->timerId());
    if (event->timerId() != m_retryTimer)
        return;
    // Cleared before retryConnect, which would otherwise kill a timer that is already gone. In the
    // background the attempt is dropped, not postponed.
    m_retryTimer = 0;
    if (isAppForeground())
        retryConnect();
}
