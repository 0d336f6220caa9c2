/*
 * Tracks phones that arrive over USB and the link sessions they run, and turns both into app
 * states, sound flags, notices and window requests. A USB notice records the phone's state bit and
 * may post an event asking for the matching link app. Once that app reports itself linked, its id
 * is kept in the APP_TAG_LINKED_APP tag, and sound statuses are handled only while that tag is
 * non-zero. Audio and voice each hold a bit in m_linkSoundFlags, which unlinking clears along with
 * the tag.
 */
#include "ZovHub.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "LinkDefine.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovWindowManager.h"

#include <QDebug>

namespace {

void notifyMcu(quint64 code, quint64 value)
{
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack. A posted event would have to be on the heap.
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

} // namespace

void ZovHub::onLinkStatusChange(int type, int status)
{
    qDebug() << "ZovHub::onLinkStatusChange" << type << status;
    // Only while a link window has reported that it is linked.
    if (getTag(APP_TAG_LINKED_APP, 0).toUInt() == 0)
        return;
    switch (status) {
    // Changes no sound bit and leaves the linked-app tag alone; the tag is cleared by
    // onPhoneLinkAppLinkStateChange.
    case LinkStatus::Removed:
        if (type == LinkType::CarPlay)
            removeAppStates(APP_STATE_APPLE_PHONE_USB);
        break;
    // Audio and voice are separate bits: if audio stops while voice is still on, the flags stay
    // non-zero and the volume step after the switch is skipped. The notice goes out even when the
    // bit already had that value.
    case LinkStatus::AudioOn:
    case LinkStatus::AudioOff:
        if (status == LinkStatus::AudioOn)
            m_linkSoundFlags |= LinkSoundAudio;
        else
            m_linkSoundFlags &= ~LinkSoundAudio;
        refreshAppAudioChannel();
        notifyMcu(APP_NOTIFY_LINK_AUDIO, status == LinkStatus::AudioOn ? 1 : 0);
        break;
    case LinkStatus::VoiceOn:
    case LinkStatus::VoiceOff:
        if (status == LinkStatus::VoiceOn)
            m_linkSoundFlags |= LinkSoundVoice;
        else
            m_linkSoundFlags &= ~LinkSoundVoice;
        refreshAppAudioChannel();
        notifyMcu(APP_NOTIFY_LINK_VOICE, status == LinkStatus::VoiceOn ? 1 : 0);
        break;
    default:
        break;
    }
    // No link sound left: the media volume comes back from a duck, unless a
    // Bluetooth call holds it at 0.
    if (m_linkSoundFlags == 0 && !(m_appStates & (APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING)))
        setSoftVolume(SOFT_VOL_MEDIA, m_mediaVolume, false, true);
}

void ZovHub::onUSBPhoneStatusChange(int usbType, int usbStatus, int phoneType)
{
    qDebug() << "onUSBPhoneStatusChange" << usbType << usbStatus << phoneType;
    if (usbType != 1)
        return;
    // A snapshot from before this notice changes any bit. If both phone bits are set, the first
    // removal notice clears the Apple one and the next clears the Android one.
    const quint64 states = getTag(APP_TAG_APP_STATE, 0).toULongLong();
    if (usbStatus == 0) {
        // One bit per notice.
        if (states & APP_STATE_APPLE_PHONE_USB)
            removeAppStates(APP_STATE_APPLE_PHONE_USB);
        else if (states & APP_STATE_ANDROID_PHONE_USB)
            removeAppStates(APP_STATE_ANDROID_PHONE_USB);
        return;
    }
    if (usbStatus != 1)
        return;

    const bool start = getTag(APP_TAG_AUTO_START_CARLINK, false).toBool()
            && getTag(APP_TAG_LINKED_APP, 0).toUInt() == 0 && (states & 0x1);
    // Static, so the setting is read once, on the first arrival that gets this far, and a later
    // change has no effect until the program restarts.
    static const bool IsEnableECLink = getFactorySetting(QStringLiteral("EnableECLink"), 0).toInt() == 1;
    unsigned linkApp = APP_ID_MAIN;
    if (phoneType == 1) {
        addAppStates(APP_STATE_APPLE_PHONE_USB);
        static const int iPhonLinkType = getFactorySetting(QStringLiteral("IphoneLinkType"), 1).toInt();
        linkApp = linkAppOfType(LinkPathUsbPhone, true, iPhonLinkType);
    } else if (phoneType == 2) {
        addAppStates(APP_STATE_ANDROID_PHONE_USB);
        static const int androidLinkType = getFactorySetting(QStringLiteral("AndroidLinkType"), 1).toInt();
        linkApp = linkAppOfType(LinkPathUsbPhone, false, androidLinkType);
        // With ECLink disabled, Android type 3 goes from APP_ID_ECLINK to APP_ID_MAIN, which means
        // no app, so nothing is started.
        if (linkApp == APP_ID_ECLINK && !IsEnableECLink)
            linkApp = APP_ID_MAIN;
    } else {
        return;
    }
    // The phone's state bit is already set by now, so a phone that starts nothing is still
    // recorded as attached.
    if (linkApp == APP_ID_MAIN || !start || isPhoneLinkApp(ZovWindowManager::getCurWindowAppId()))
        return;
    // The event queue owns a posted event and deletes it after delivery, hence the new.
    QCoreApplication::postEvent(this, new ZovEvent(APP_ID_MAIN, linkApp, ZOV_EVENT_SHOW_APP));
}

// The app a factory link type stands for, 1 for none. The three paths that
// read the link types keep their own tables, one column each:
//
//   Apple phone   mode-app list   automatic start   USB phone
//   1             4               -                 4
//   2             4               4                 -
//   3             4               4                 4
//
//   Android       mode-app list   automatic start   USB phone
//   1             5               -                 5
//   2             13              -                 13
//   3             5               5                 19 (ECLink fall-back)
//   4             5               5                 5
//   5             13              13                19 (ECLink fall-back)
//   6             13              13                13
//   7             29              29                29
//   other         -               -                 19 (ECLink fall-back)
//
// The USB path shows the ECLink fall-back only where ECLink is enabled.
unsigned int ZovHub::linkAppOfType(LinkTypePath path, bool apple, int linkType)
{
    if (apple) {
        switch (path) {
        case LinkPathModeAppList:
            return linkType >= 1 && linkType <= 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        case LinkPathAutoStart:
            return linkType == 2 || linkType == 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        case LinkPathUsbPhone:
            return linkType == 1 || linkType == 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        }
        // Reached only if path holds a value outside the three cases above.
        return APP_ID_MAIN;
    }

    switch (linkType) {
    case 1:
        return path == LinkPathAutoStart ? APP_ID_MAIN : APP_ID_CARLIFE;
    case 2:
        return path == LinkPathAutoStart ? APP_ID_MAIN : APP_ID_ANDROID_AUTO;
    case 3:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_CARLIFE;
    case 4:
        return APP_ID_CARLIFE;
    case 5:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_ANDROID_AUTO;
    case 6:
        return APP_ID_ANDROID_AUTO;
    case 7:
        return APP_ID_HICAR;
    default:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_MAIN;
    }
}

void ZovHub::onPhoneLinkAppLinkStateChange(unsigned int app, bool linked)
{
    qCInfo(lcZovHub) << "ZovHub::onPhoneLinkAppLinkStateChange" << app << linked;
    if (linked) {
        setTag(APP_TAG_LINKED_APP, app);
        return;
    }
    // Only the app that holds the tag can clear it. If A links, then B, a late unlink from A is
    // ignored and B stays linked.
    if (getTag(APP_TAG_LINKED_APP, 0).toUInt() != app)
        return;
    setTag(APP_TAG_LINKED_APP, 0);
    if (m_linkSoundFlags == 0)
        return;
    // With the tag now 0, onLinkStatusChange drops any later off status, so the off notices for
    // sounds still on must be sent here and the bits cleared, or they would carry over into the
    // next link.
    if (m_linkSoundFlags & LinkSoundVoice)
        notifyMcu(APP_NOTIFY_LINK_VOICE, 0);
    if (m_linkSoundFlags & LinkSoundAudio)
        notifyMcu(APP_NOTIFY_LINK_AUDIO, 0);
    m_linkSoundFlags = 0;
    refreshAppAudioChannel();
}
