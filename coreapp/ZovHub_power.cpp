#include "ZovHub.h"

#include "LinkDefine.h"
#include "SystemHelpers.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"

#include <QDebug>

namespace {

// The link client's link type of a linked phone-link app (tag 0x1100D). An app
// without a link type keeps its id, which the client only logs.
int linkTypeOfApp(unsigned app)
{
    switch (app) {
    case APP_ID_CARPLAY: return LinkType::CarPlay;
    case APP_ID_CARLIFE: return LinkType::CarLife;
    case APP_ID_MIRRORING:
    case APP_ID_MIRRORING2: return LinkType::Mirror;
    case APP_ID_ANDROID_AUTO: return LinkType::AndroidAuto;
    case APP_ID_ECLINK: return LinkType::ECLink;
    default: return int(app);
    }
}

bool hasTvOut()
{
    return !qEnvironmentVariableIsEmpty("VYRTVOUT");
}

} // namespace

void ZovHub::onPowerOn()
{
    if (m_appStates & APP_STATE_UNIT_ON)
        return;
    qCInfo(lcZovHub) << "ZovHub::onPowerOn";
    if (m_appStates & APP_STATE_SCREEN_OFF)
        removeAppStates(APP_STATE_SCREEN_OFF);
    addAppStates(APP_STATE_UNIT_ON);
    // Lift the forced mute now, as at ACC on, not when a source next asks.
    refreshAppAudioChannel();
    onLoadStartupApp();
    if (hasTvOut())
        vyrapi_tvout_enable(1);
}

// The unit goes off: app windows close, the phone link ends its session, the
// access point and the WLAN stop and TV-out goes dark. The process, the MCU
// link and the launcher keep running.
void ZovHub::onPowerOff()
{
    if (!(m_appStates & APP_STATE_UNIT_ON))
        return;
    qCInfo(lcZovHub) << "ZovHub::onPowerOff";
    removeAppStates(APP_STATE_UNIT_ON);
    refreshAppAudioChannel();
    setTag(APP_TAG_MODE_APP, QVariant::fromValue<uint>(APP_ID_MAIN));
    ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);

    ZovEvent back(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_BACK);
    QCoreApplication::sendEvent(this, &back);

    const unsigned linked = getTag(APP_TAG_LINKED_APP, 0).toUInt();
    if (m_link && linked != 0) {
        int type = linkTypeOfApp(linked);
        // Mirroring is Android or iPhone, by cable or Wi-Fi: the window
        // keeps which, and that service holds the link.
        const int mirroring = getTag(APP_TAG_MIRRORING_TYPE, 0).toInt();
        if (type == LinkType::Mirror && mirroring != 0)
            type = mirroring;
        m_link->requestLinkStatus(type, LinkCommand::SwitchOff);
    }

    if (m_apTimerId != 0) {
        killTimer(m_apTimerId);
        m_apTimerId = 0;
    }
    enableHostApd(0, 0);
    enableWLAN(false);
    if (hasTvOut())
        vyrapi_tvout_enable(0);
}

void ZovHub::onPowerKeyEvent()
{
    qDebug() << "onPowerKeyEvent";
    if (m_appStates & APP_STATE_UNIT_ON)
        onPowerOff();
    else
        onPowerOn();
}

// The three power-down keys: held past 1000 ms they toggle the unit once per
// press (their auto-repeats arrive here); a short press acts on release.
void ZovHub::onPowerDownKeyEvent(quint32 keycode, bool isPress)
{
    qDebug() << "onPowerDownKeyEvent" << Qt::hex << keycode << Qt::dec << isPress
             << int(m_powerDownKeyState) << m_powerDownPressTimeStamp;

    if (isPress) {
        if (m_powerDownPressTimeStamp == 0) {
            m_powerDownPressTimeStamp = GetTickCountMs();
            return;
        }
        if (GetTickCountMs() - m_powerDownPressTimeStamp > 1000 && m_powerDownKeyState == 0) {
            m_powerDownKeyState = 1;
            onPowerKeyEvent();
        }
        return;
    }

    const bool toggled = m_powerDownKeyState == 1;
    m_powerDownKeyState = 0;
    m_powerDownPressTimeStamp = 0;
    if (toggled)
        return;
    if (!(m_appStates & APP_STATE_UNIT_ON)) {
        onPowerKeyEvent();
        return;
    }
    switch (keycode) {
    case Qt::Key_LaunchH:
        simulateKey(Qt::Key_VolumeMute, true, false);
        break;
    case Qt::Key_LaunchG:
        if (m_appStates & APP_STATE_SCREEN_OFF)
            removeAppStates(APP_STATE_SCREEN_OFF);
        else
            addAppStates(APP_STATE_SCREEN_OFF);
        break;
    default:
        break;
    }
}

// The input gate dropped a power-down key's release: the press is forgotten
// without acting, so the key's next tap starts afresh.
void ZovHub::forgetPowerDownPress(int key)
{
    if (key != Qt::Key_PowerDown && key != Qt::Key_LaunchG && key != Qt::Key_LaunchH)
        return;
    m_powerDownKeyState = 0;
    m_powerDownPressTimeStamp = 0;
}
