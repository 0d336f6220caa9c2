/*
 * Drives the HiCar window from link reports: onLinkStatusChange stores the state, and
 * updateLinkStatus derives from it the linked flag, the form to show and the notice to the rest of
 * the program. The window hooks send state requests to the adapter as the window is shown, sent
 * home or left. Keys and pointer input reach the adapter only while m_link is set and m_linked is
 * true. m_link is taken in setVisible, on the first showing that no other linked app blocks; until
 * then state requests are dropped.
 */
#include "HICarWindow.h"

#include "ConnectFaileForm.h"
#include "ConnectTipsForm.h"
#include "ConnectingForm.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "LinkDefine.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"
#include "vyradapt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

namespace {

// Every adapter call names HiCar by link type 9, whatever the connect type.
const int kAdapterLinkType = LinkType::HiCar;

bool isHiCarLinkType(int type)
{
    return type == LinkType::HiCar || type == LinkType::HiCar2;
}

// Read anew at each call, so the callers, which test single APP_STATE_ bits, do not work on an old
// copy.
unsigned long long appState()
{
    return ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 3).toULongLong();
}

void sendToMain(ZovEventType type, quint64 param1, quint64 param2)
{
    ZovEvent event(APP_ID_HICAR, APP_ID_MAIN, type);
    event.setParams(param1, param2);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

} // namespace

HICarWindow::HICarWindow()
    : ZovMainWindow(APP_ID_HICAR)
{
    // Lets the window hold keyboard focus, which onVisibleChange asks for so that keyPressEvent
    // receives the keys.
    setFocusPolicy(Qt::StrongFocus);
}

// The three forms are created with this window as parent, so Qt deletes them with it.
HICarWindow::~HICarWindow() = default;

// A result of 0 makes keyPressEvent send nothing. Key_Enter is the keypad key; Key_Return is not
// listed and gives 0.
int HICarWindow::hiCarKeyValue(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Home: return 2;
    case Qt::Key_Back: return 3;
    case Qt::Key_VoiceDial: return 4;
    case Qt::Key_MediaPlay: return 5;
    case Qt::Key_MediaPause: return 6;
    case Qt::Key_MediaNext: return 7;
    case Qt::Key_MediaPrevious: return 8;
    case Qt::Key_Call: return 9;
    case Qt::Key_Hangup: return 10;
    case Qt::Key_Go: return 11;
    case Qt::Key_MediaTogglePlayPause: return 160;
    case Qt::Key_Up: return 164;
    case Qt::Key_Down: return 165;
    case Qt::Key_Left: return 166;
    case Qt::Key_Right: return 167;
    case Qt::Key_Launch5: return 170;
    case Qt::Key_Launch6: return 171;
    case Qt::Key_Enter:
    case Qt::Key_Select: return 172;
    default: return 0;
    }
}

// Describes a single finger in slot 0; the other nine slots keep their zeros. A press at 120, 46
// gives action 0, count 1, id 0, x 120, y 46.
HICarWindow::TouchRecord HICarWindow::makeTouchRecord(int action, int x, int y)
{
    TouchRecord record;
    record.action = action;
    record.count = 1;
    record.ids[0] = 0;
    record.x[0] = x;
    record.y[0] = y;
    return record;
}

// Link and state

void HICarWindow::onLinkStatusChange(int type, int status)
{
    if (!isHiCarLinkType(type))
        return;
    qDebug() << "\r\n==========HiCar onLinkStatusChange:" << type << status << "==========\r\n";

    switch (status) {
    case 2:
        // With connect type 16 a report of 2 leaves the old state in place, and updateLinkStatus
        // below runs again on that one.
        if (m_connectType == LinkType::HiCar)
            m_linkState = 2;
        break;
    case 3:
        m_linkState = 3;
        requestHiCarLinkStatus(3);
        break;
    case 4:
        m_linkState = 4;
        break;
    case 5:
        m_linkState = 5;
        // This form stays up only if there was no link before; when a link drops, updateLinkStatus
        // replaces it with the connection tips.
        showConnectFailedTips();
        break;
    case 6:
        // Stored before home(): onHomeEvent sends request 6 only in state 4, so a home event
        // caused by this report does not send one back.
        m_linkState = 6;
        if (!(appState() & APP_STATE_BACKSIGHT))
            home();
        break;
    case 7:
        m_linkState = 7;
        setVisible(false);
        break;
    case 8:
        m_linkState = 8;
        break;
    default:
        break;
    }
    updateLinkStatus();
}

// Works in two steps: the state sets m_linked and the form, then a change of m_linked is
// announced. States 6 and 7 leave m_linked alone, so the link outlives them. For reports 3, 4, 4
// the spinner shows, then the first 4 posts one notice with value 1 and the second 4 posts none.
void HICarWindow::updateLinkStatus()
{
    const bool wasLinked = m_linked;
    switch (m_linkState) {
    case 4:
        m_linked = true;
        setStatusBarVisible(false);
        repaint();
        // Called with false, this hides all three forms, so none covers the video.
        showConnectingTips(QString(), false);
        break;
    case 2:
    case 5:
    case 8:
        m_linked = false;
        setStatusBarVisible(true);
        repaint();
        // Leaves the window only when a link is lost. m_linked is already false here, so
        // onBackEvent would not send request 7 for the dead link.
        if (wasLinked) {
            showConnectionTips();
            back();
        }
        break;
    case 3:
        showConnectingTips(tr("Connecting to %1 ...").arg(QStringLiteral("HUAWEI HiCar")), true);
        break;
    default:
        break;
    }

    ZovApplication *app = ZovApplication::instance();
    // The tag is set before the notice is posted, so whoever handles the notice can already read
    // the new value.
    app->setTag(APP_TAG_HICAR_LINKED, m_linked);
    if (m_linked == wasLinked)
        return;

    setStatusBarVisible(!m_linked);
    qDebug() << "APP_NOTIFY_HICAR_LINKCHANGE" << (m_linked ? "true" : "false");
    // postEvent takes ownership and deletes the event after delivery, so it must come from the
    // heap.
    auto *notice = new ZovEvent(APP_ID_HICAR, 0, ZOV_EVENT_NOTIFY);
    notice->setParams(APP_NOTIFY_HICAR_LINKCHANGE, m_linked ? 1 : 0);
    QCoreApplication::postEvent(app, notice);

    if (m_linked) {
        // Headlight changes are dropped while unlinked, so the present state is sent once when the
        // link comes up.
        switchHeadLightState();
        if (!isAppForeground() && app->getCurModeApp() != APP_ID_HICAR) {
            requestHiCarLinkStatus(7);
            requestAudio();
        }
    }
}

void HICarWindow::requestHiCarLinkStatus(int request)
{
    if (!m_link)
        return;
    qDebug() << "==================== requestHiCarLinkStatus===================" << request;
    vyr_hicar_link_state_change(kAdapterLinkType, request);
}

// Sends 31 when the headlight bit is set and 32 when it is clear.
void HICarWindow::switchHeadLightState()
{
    if (!m_link || !m_linked)
        return;
    requestHiCarLinkStatus((appState() & APP_STATE_HEADLIGHT) ? 31 : 32);
}

// m_advertising filters repeats: on, on, off calls the adapter once with 1 and once with 0.
void HICarWindow::enabletWirelessHiCar(bool on)
{
    qDebug() << "enabletWirelessHiCar" << (on ? "true" : "false");
    if (on && !m_advertising) {
        m_advertising = true;
        vyr_hicar_advertisement(1);
    } else if (!on && m_advertising) {
        m_advertising = false;
        vyr_hicar_advertisement(0);
    }
}

void HICarWindow::retryConnect()
{
    if (!m_link)
        return;
    qDebug() << "HICarWindow::retryConnect()";
    // A live link is tested first and just gets request 3, whatever the phone bits say. Without a
    // link, the tips appear if no phone is connected by USB or Bluetooth.
    if (m_linked) {
        hideStatusBar();
        requestHiCarLinkStatus(3);
    } else if (!isPhoneConnected()) {
        showConnectionTips();
    } else {
        // The main program starts the Wi-Fi access point.
        ZovEvent event(APP_ID_HICAR, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_AP_SWITCH, 1);
        ZovApplication::instance()->dispatchZovEvent(&event);
        showStatusBar();
    }
}

bool HICarWindow::isUSBConnected() const
{
    return appState() & APP_STATE_ANDROID_PHONE_USB;
}

bool HICarWindow::isBluetoothConnected() const
{
    // A tag value of 1 overrides the connected bit: bit set and tag 1 gives false.
    return (appState() & APP_STATE_BT_CONNECTED)
            && ZovApplication::instance()->getTag(APP_TAG_BT_NOT_USABLE, 0).toInt() != 1;
}

bool HICarWindow::isPhoneConnected() const
{
    return isUSBConnected() || isBluetoothConnected();
}

void HICarWindow::requestAudio()
{
    sendToMain(ZOV_EVENT_AUDIO_REQUEST, ZOV_AUDIO_UNMUTE, 0);
}

// Forms. Only one is on screen at a time. A form's own state decides
// whether it is hidden: while the window is in the background every form
// counts as invisible, and one left shown then would appear with the next.

void HICarWindow::showConnectionTips()
{
    // The form is built once and kept. It takes its page from m_connectType at that moment; a
    // later change of the type does not reach it.
    if (!m_connectTipsForm)
        m_connectTipsForm = new ConnectTipsForm(this, m_connectType);
    if (m_connectingForm && !m_connectingForm->isHidden())
        m_connectingForm->setVisible(false);
    if (m_connectFaileForm && !m_connectFaileForm->isHidden())
        m_connectFaileForm->setVisible(false);
    m_connectTipsForm->setVisible(true);
}

void HICarWindow::showConnectingTips(const QString &text, bool show)
{
    if (!m_connectingForm)
        m_connectingForm = new ConnectingForm(this);
    if (m_connectTipsForm && !m_connectTipsForm->isHidden())
        m_connectTipsForm->setVisible(false);
    if (m_connectFaileForm && !m_connectFaileForm->isHidden())
        m_connectFaileForm->setVisible(false);
    m_connectingForm->setVisible(show);
    // Set even when hiding, so an empty text clears the last message.
    m_connectingForm->setLoadingText(text);
}

void HICarWindow::showConnectFailedTips()
{
    if (!m_connectFaileForm)
        m_connectFaileForm = new ConnectFaileForm(this);
    if (m_connectingForm && !m_connectingForm->isHidden())
        m_connectingForm->setVisible(false);
    if (m_connectTipsForm && !m_connectTipsForm->isHidden())
        m_connectTipsForm->setVisible(false);
    // No phone name is at hand: the headline names the link.
    m_connectFaileForm->setConnectTipsType(ConnectFaileForm::ConnectFailed, AppTitleFromAppId(APP_ID_HICAR));
    m_connectFaileForm->setVisible(true);
}

// Window hooks

void HICarWindow::setVisible(bool visible)
{
    if (!visible) {
        ZovMainWindow::setVisible(false);
        return;
    }

    ZovApplication *app = ZovApplication::instance();
    const unsigned linkedApp = app->getTag(APP_TAG_LINKED_APP, 0).toUInt();
    if (linkedApp != 0 && linkedApp != APP_ID_HICAR) {
        ZovWindowManager::showAlertTips(AppTitleFromAppId(linkedApp) + QLatin1Char(' ')
                                                + tr("is connected, please disconnect and try again"),
                                        2000);
        return;
    }

    // The null check also keeps the signal from being connected twice, which would deliver each
    // report twice.
    if (!m_link) {
        m_link = ZovLink::instance();
        connect(m_link, SIGNAL(onLinkStatusChange(int,int)), this, SLOT(onLinkStatusChange(int,int)));
    }

    // The window stays hidden here, but m_link is already connected, so link reports still arrive.
    if (app->getTag(APP_TAG_BT_MAC).toString().isEmpty()) {
        qDebug() << "Bluetooth is not inited, cannot start hicar";
        return;
    }
    m_link->checkServiceRunningState(LinkType::HiCar);
    ZovMainWindow::setVisible(true);
}

void HICarWindow::onLoadUiSkin()
{
    const QString title = AppTitleFromAppId(APP_ID_HICAR);
    setObjectName(title);
    setWindowTitle(title);
    // Must precede showConnectionTips, which may create the tips form: 16 selects the wireless
    // page, the initial 9 the wired one.
    m_connectType = 16;
    showConnectionTips();
    if (ZovApplication::instance()->getTag(APP_TAG_BT_MAC).toString().isEmpty()) {
        qDebug() << "Bluetooth is not inited, cannot start hicar";
        return;
    }
    // The skin may load before the first showing took the link object.
    ZovLink *link = m_link ? m_link : ZovLink::instance();
    link->checkServiceRunningState(LinkType::HiCar);
}

void HICarWindow::onVisibleChange(bool visible)
{
    if (!visible || !isAppForeground())
        return;
    setFocus(Qt::OtherFocusReason);
    // Advertising goes on when the user presses Home; onBackEvent ends it.
    if (m_connectType == LinkType::HiCar2)
        enabletWirelessHiCar(true);
    retryConnect();
    onSwitchToModeApp();
    requestAudio();
}

void HICarWindow::onHomeEvent()
{
    if (m_connectingForm)
        m_connectingForm->setVisible(false);
    // m_linked may still be true in states 6 and 7, so the test for state 4 keeps request 6 from
    // being sent there.
    if (m_link && m_linked && m_linkState == 4)
        requestHiCarLinkStatus(6);
}

void HICarWindow::onBackEvent()
{
    if (m_connectingForm)
        m_connectingForm->setVisible(false);
    if (!m_link)
        return;
    enabletWirelessHiCar(false);
    if (m_linked)
        requestHiCarLinkStatus(7);
}

void HICarWindow::zovAppStateChange(unsigned long long states, unsigned long long changed)
{
    // Only a change of exactly one of the two bits acts.
    if (changed == APP_STATE_HEADLIGHT) {
        // The bit is read from the application tag, not from states, so the tag must already hold
        // the new value when this hook runs.
        switchHeadLightState();
    } else if (changed == APP_STATE_BACKSIGHT) {
        // A set bit sends 6, as onHomeEvent does; a cleared one sends 3, as retryConnect does for
        // a live link.
        if (m_linked)
            requestHiCarLinkStatus((states & APP_STATE_BACKSIGHT) ? 6 : 3);
    }
}

void HICarWindow::zovAppNotify(ZovEvent *event)
{
    if (!event)
        return;
    switch (event->getParam()) {
    case APP_NOTIFY_HICAR_BT_AT_CMD:
        if (m_link) {
            // toLatin1 keeps one byte per character, NUL-terminated.
            const QByteArray command = event->getStringParams().toLatin1();
            VyrHicarRcvBtStackAtCmd(command.constData());
        }
        break;
    case APP_NOTIFY_HICAR_PINCODE:
        // A code that comes before the tips form exists is dropped, not kept for later.
        if (m_connectTipsForm)
            m_connectTipsForm->setPinCode(event->getStringParams());
        break;
    default:
        break;
    }
}

void HICarWindow::retranslateUi()
{
    if (m_connectTipsForm)
        m_connectTipsForm->retranslateUi();
}

void HICarWindow::timerEvent(QTimerEvent *event)
{
    // Makes any timer started with startTimer on this window fire once.
    killTimer(event->timerId());
}

// Input

void HICarWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_link || !m_linked) {
        ZovMainWindow::keyPressEvent(event);
        return;
    }
    // While linked, keys without a HiCar value are accepted too, so they do not travel on to a
    // parent. A held key sends its value once, as repeats are dropped.
    event->accept();
    if (event->isAutoRepeat())
        return;
    const int value = hiCarKeyValue(event->key());
    if (value)
        vyr_hicar_key_value_change(kAdapterLinkType, 0, value);
}

void HICarWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_link || !m_linked) {
        ZovMainWindow::keyReleaseEvent(event);
        return;
    }
    // Nothing is sent, since the press has already passed on the key value.
    event->accept();
}

void HICarWindow::forwardMouse(QMouseEvent *event, int action)
{
    if (!m_link || !m_linked)
        return;
    TouchRecord record = makeTouchRecord(action, event->pos().x(), event->pos().y());
    // Two words plus three arrays of ten make 32 words of 4 bytes, 128 in all.
    static_assert(sizeof(TouchRecord) == 128, "the adapter takes a 128-byte record");
    vyr_hicar_touch_state_change(&record, int(sizeof record));
}

void HICarWindow::mousePressEvent(QMouseEvent *event)
{
    // Actions here count from 0, unlike the phases 1 to 3 that forwardTouch gives the link client.
    forwardMouse(event, 0);
}

void HICarWindow::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(event, 1);
}

void HICarWindow::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(event, 2);
}
