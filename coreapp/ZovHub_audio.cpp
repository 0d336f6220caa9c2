/*
 * Decides which source is heard and how loud. Call states and link sound changes lead to
 * refreshAppAudioChannel, which picks one source by priority, sets the soft-volume controls for it
 * and passes the app to switchToAppAudioChannel. That method turns the app into a channel number
 * and informs the sound processor or the MCU. The state word, the mute requests and the link flags
 * are shared members, so they must be updated before the refresh reads them.
 */
#include "ZovHub.h"

#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include <QDebug>

namespace {

// The link client's link type whose sound changes are followed here.
const int kLinkTypeECLink = 6;

// Step 0 to 32 to the ALSA soft-volume value 0 to 127.
const unsigned char SoftVolumeValueMap[33] = {
    0, 7, 14, 21, 28, 35, 42, 49,
    54, 59, 64, 69, 74, 79, 84, 89,
    92, 95, 98, 101, 104, 107, 109, 111,
    113, 115, 117, 119, 121, 123, 125, 126, 127,
};

} // namespace

// Steps above 32 are held at the last entry, so 40 gives 127 just as 32 does. The curve is steeper
// at the low end: step 8 gives 54, step 16 already 92.
unsigned char ZovHub::softVolumeValue(unsigned step)
{
    return SoftVolumeValueMap[qMin(step, 32u)];
}

// The number is the member's suffix, not a SoftVolType: navigation is type 1 but control 4.
SoftVolCtrl *ZovHub::softVolControl(int number)
{
    switch (number) {
    case 1: return &m_softVol1;
    case 2: return &m_softVol2;
    case 3: return &m_softVol3;
    case 4: return &m_softVol4;
    case 5: return &m_softVol5;
    case 6: return &m_softVol6;
    default: return nullptr;
    }
}

// Media drives three controls together because different apps play through different ones, see
// getAppSoftVolCtrl. An unknown type changes nothing and saves nothing.
void ZovHub::setSoftVolume(SoftVolType type, unsigned char step, bool save, bool smooth)
{
    step = qMin<unsigned char>(step, 32);
    const int value = softVolumeValue(step);
    switch (type) {
    case SOFT_VOL_NAVI:
        softVolControl(4)->setVolume(value, smooth);
        break;
    case SOFT_VOL_VOICE:
        softVolControl(3)->setVolume(value, smooth);
        break;
    case SOFT_VOL_CALL:
        softVolControl(1)->setVolume(value, smooth);
        break;
    case SOFT_VOL_MEDIA:
        softVolControl(2)->setVolume(value, smooth);
        softVolControl(5)->setVolume(value, smooth);
        softVolControl(6)->setVolume(value, smooth);
        break;
    default:
        return;
    }
    // Temporary levels, such as ducking or silence during a call, come with save false, so the
    // user's step stays in its member and can be restored later.
    if (save)
        keepSoftVolumeStep(type, step);
}

// The class's step as member, tag and stored value, without touching a control.
void ZovHub::keepSoftVolumeStep(SoftVolType type, unsigned char step)
{
    step = qMin<unsigned char>(step, 32);
    QString key;
    AppTagId tag = 0;
    unsigned char *member = nullptr;
    switch (type) {
    case SOFT_VOL_NAVI:
        key = QStringLiteral("NaviVolume");
        tag = APP_TAG_NAVI_VOLUME;
        member = &m_naviVolume;
        break;
    case SOFT_VOL_VOICE:
        key = QStringLiteral("VoiceVolume");
        tag = APP_TAG_VOICE_VOLUME;
        member = &m_voiceVolume;
        break;
    case SOFT_VOL_CALL:
        key = QStringLiteral("CallVolume");
        tag = APP_TAG_CALL_VOLUME;
        member = &m_callVolume;
        break;
    case SOFT_VOL_MEDIA:
        key = QStringLiteral("MediaVolume");
        tag = APP_TAG_MEDIA_VOLUME;
        member = &m_mediaVolume;
        break;
    default:
        return;
    }
    *member = step;
    setTag(tag, int(step));
    m_stateConfig.setValue(key, int(step));
}

// Sets control number (1 to 6) to the value of a stored step, at once.
void ZovHub::setSoftVolControl(int number, unsigned char step)
{
    softVolControl(number)->setVolume(softVolumeValue(step), false);
}

// The returned control is one of the three that SOFT_VOL_MEDIA sets. Apps without one, such as the
// radio, give null; muting them here does nothing and they report as not muted.
SoftVolCtrl *ZovHub::getAppSoftVolCtrl(unsigned int app)
{
    switch (app) {
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_ANDROID_AUTO: case APP_ID_HICAR:
        return &m_softVol2;
    case APP_ID_MUSIC: case APP_ID_BLUETOOTH: case APP_ID_VIDEO: case APP_ID_MIRRORING:
    case APP_ID_ECLINK: case APP_ID_BT_MUSIC: case APP_ID_ECHO_CANCEL:
        return &m_softVol5;
    case APP_ID_MIRRORING2:
        return &m_softVol6;
    default:
        return nullptr;
    }
}

bool ZovHub::isAppSoftVolumeIsMute(unsigned int app)
{
    SoftVolCtrl *ctrl = getAppSoftVolCtrl(app);
    return ctrl && ctrl->isMute();
}

void ZovHub::setAppSoftVolumeMute(unsigned int app, bool mute)
{
    if (SoftVolCtrl *ctrl = getAppSoftVolCtrl(app))
        ctrl->setMute(mute);
}

// The request is remembered for every app, but the control is touched only when the app is the
// current mode app. The stored value is used again when switchToAppAudioChannel runs for that app
// with request false.
void ZovHub::setAppVolumeMute(unsigned int app, bool mute)
{
    m_audioRequests.insert(app, mute);
    if (app == m_modeApp)
        setAppSoftVolumeMute(app, mute);
    qDebug() << "setAppVolumeMute" << AppNameFromAppId(app) << (mute ? "true" : "false");
}

namespace {

// Audio channel of an app; 0 is no source (muted).
int audioChannelOfApp(unsigned int app)
{
    switch (app) {
    case APP_ID_MUSIC: case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_VIDEO:
    case APP_ID_ANDROID_AUTO: case APP_ID_DVR: case APP_ID_MIRRORING2: case APP_ID_HICAR:
    case APP_ID_OTHER_CALL: case APP_ID_ECHO_CANCEL:
        return 3;
    case APP_ID_BLUETOOTH: case APP_ID_MIRRORING: case APP_ID_ECLINK: case APP_ID_BT_MUSIC:
        return 2;
    case APP_ID_RADIO:
        return 4;
    case APP_ID_AVIN: case APP_ID_AUX:
        return 5;
    case APP_ID_DTV:
        return 6;
    default:
        return 0;
    }
}

// Frames to the sound-processor plugin.
enum {
    SOUND_GROUP_CHANNEL = 17, SOUND_CMD_CHANNEL = 87,
    SOUND_GROUP_MUTE = 19, SOUND_CMD_FORCE_MUTE = 83,
};

void sendToSoundProcessor(quint8 group, quint8 command, quint8 value)
{
    // sendEvent delivers before it returns, so the frame can live on the stack.
    ZovEvent frame(APP_ID_MAIN, APP_ID_SOUND, ZOV_EVENT_PROTOCOL);
    frame.setByteArrayParams(makeProtocolPackage(0, group, command, &value, 1));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &frame);
}

} // namespace

// With request true the app gets its channel without asking m_audioRequests, as calls and link
// sounds need. With false, the app's own mute request decides. The function-local statics remember
// what was last sent, across all calls.
void ZovHub::switchToAppAudioChannel(unsigned int app, bool request)
{
    static bool hasSoundIC = false;
    static bool soundICRead = false;
    static int LastChannel = 0;
    static int LastForceMute = 0;

    int channel = audioChannelOfApp(app);
    bool forceMute = false;
    const unsigned long long onAndAcc = APP_STATE_UNIT_ON | APP_STATE_ACC_ON;
    // Both bits must be set. If either is missing, the channel becomes 0 and the force mute
    // applies, even for a call.
    if ((m_appStates & onAndAcc) != onAndAcc) {
        channel = 0;
        forceMute = true;
    } else if (!request) {
        auto it = m_audioRequests.constFind(app);
        // An app that has never made a request counts as muted; it gets its channel only after
        // setAppVolumeMute stored false for it.
        if (it == m_audioRequests.constEnd() || it.value()) {
            channel = 0;
        } else if (isAppSoftVolumeIsMute(m_modeApp)) {
            // The user's media step is written before the mute is lifted, so that sound returns at
            // that level.
            setSoftVolume(SOFT_VOL_MEDIA, m_mediaVolume, false, false);
            setAppSoftVolumeMute(m_modeApp, false);
        }
    }
    m_audioApp = app;

    // The sound type is read once, on the first call, so the tag has to be set by then; a later
    // change has no effect.
    if (!soundICRead) {
        soundICRead = true;
        hasSoundIC = getTag(APP_TAG_SOUND_TYPE, 0).toInt() != 0;
    }

    // Only a change of channel is sent. The start value is 0, so a first call that ends at channel
    // 0 sends nothing here.
    if (channel != LastChannel) {
        LastChannel = channel;
        if (hasSoundIC) {
            sendToSoundProcessor(SOUND_GROUP_CHANNEL, SOUND_CMD_CHANNEL, quint8(channel));
        } else {
            ZovEvent notice(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
            // The MCU is told only whether there is no source (1) or some source (0), not which
            // channel.
            notice.setParams(APP_NOTIFY_AUDIO_CHANNEL, channel == 0 ? 1 : 0);
            dispatchZovEvent(&notice);
        }
    }
    if (hasSoundIC) {
        // The mute is sent again on each call while the unit or ACC is off, but its release only
        // once, after a mute was sent.
        if (forceMute) {
            LastForceMute = 1;
            sendToSoundProcessor(SOUND_GROUP_MUTE, SOUND_CMD_FORCE_MUTE, 1);
        } else if (LastForceMute == 1) {
            LastForceMute = 0;
            sendToSoundProcessor(SOUND_GROUP_MUTE, SOUND_CMD_FORCE_MUTE, 0);
        }
    }

    qDebug() << "switchToAppAudioChannel, ModeApp:" << AppNameFromAppId(m_modeApp)
             << " AudioApp:" << AppNameFromAppId(app) << " Channel:" << channel
             << "Request:" << (request ? "true" : "false");
}

// The order of the tests is the priority: Bluetooth call, other call, link voice, link audio, then
// the mode app. The first match wins, so a prompt during a call does not change the routing.
void ZovHub::refreshAppAudioChannel()
{
    qDebug() << "\n========" << "refreshAppAudioChannel" << m_appStates << m_linkSoundFlags;

    if (m_appStates & (APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING)) {
        setSoftVolume(SOFT_VOL_MEDIA, 0, false, false);
        setSoftVolControl(3, m_callVolume);
        switchToAppAudioChannel(APP_ID_BLUETOOTH, true);
    } else if (m_appStates & (APP_STATE_OTHER_CALL | APP_STATE_OTHER_CALL_TALKING)) {
        setAppSoftVolumeMute(m_modeApp, true);
        setSoftVolControl(3, m_callVolume);
        switchToAppAudioChannel(APP_ID_OTHER_CALL, true);
    } else if (m_linkSoundFlags & LinkSoundVoice) {
        // Ducked to 45 %, truncated.
        const unsigned char ducked = static_cast<unsigned char>(float(m_mediaVolume) * 0.45f);
        // With a media step of 32, 32 * 0.45 is 14.4, cut to step 14, which is value 84. It is not
        // saved, so m_mediaVolume still holds 32 for the last branch.
        setSoftVolume(SOFT_VOL_MEDIA, ducked, false, false);
        setSoftVolControl(4, m_naviVolume);
        switchToAppAudioChannel(APP_ID_CARPLAY, true);
    } else if (m_linkSoundFlags & LinkSoundAudio) {
        setAppSoftVolumeMute(m_modeApp, true);
        setSoftVolControl(3, m_voiceVolume);
        switchToAppAudioChannel(APP_ID_CARPLAY, true);
    } else {
        // Nothing overrides the mode app any more: media returns to the user's step, and the app's
        // own mute request decides about its channel.
        setSoftVolume(SOFT_VOL_MEDIA, m_mediaVolume, false, true);
        switchToAppAudioChannel(m_modeApp, false);
    }
}

// Receivers get the whole new word and the bits that changed; testing one against the other tells
// an addition from a removal.
void ZovHub::broadcastAppStates(unsigned long long bits)
{
    ZovEvent states(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_APP_STATE);
    states.setParams(m_appStates, bits);
    sendBordcastEvent(&states);
}

// The audio steps compare bits for equality, so a call state must be added alone; combined with
// other bits it is only stored and broadcast.
void ZovHub::addAppStates(unsigned long long bits)
{
    m_appStates |= bits;
    setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(m_appStates));

    if (bits == APP_STATE_BT_CALL) {
        if (!isSoftBluetooth())
            m_gpio35.setValue(1);
        // The window manager gets only the low 32 bits of the state word.
        ZovWindowManager::appStateChange((unsigned long)(m_appStates & 0xFFFFFFFFu));
        refreshAppAudioChannel();
    } else {
        ZovWindowManager::appStateChange((unsigned long)(m_appStates & 0xFFFFFFFFu));
        if (bits == APP_STATE_OTHER_CALL)
            refreshAppAudioChannel();
        else if (bits == APP_STATE_BT_CALL_TALKING || bits == APP_STATE_OTHER_CALL_TALKING)
            m_softVol1.setVolume(softVolumeValue(m_callVolume), true);
    }
    broadcastAppStates(bits);
}

void ZovHub::removeAppStates(unsigned long long bits)
{
    // Each state needs its own call, because the audio steps below match a single state only.
    // Talking is removed before the call itself, so the refresh for the ended call no longer finds
    // a talking bit.
    if (bits == APP_STATE_BT_CONNECTED) {
        // Losing the phone ends its calls, each with its own notice.
        if (m_appStates & APP_STATE_BT_CALL_TALKING)
            removeAppStates(APP_STATE_BT_CALL_TALKING);
        if (m_appStates & APP_STATE_BT_CALL)
            removeAppStates(APP_STATE_BT_CALL);
    }

    const unsigned long long before = m_appStates;
    m_appStates &= ~bits;
    setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(m_appStates));
    ZovWindowManager::appStateChange((unsigned long)(m_appStates & 0xFFFFFFFFu));
    broadcastAppStates(bits);

    // The call path goes back to its idle level.
    const int callIdleValue = 106;
    // The earlier word is checked so that removing a call that was not active leaves the volume
    // and the routing alone.
    if (bits == APP_STATE_BT_CALL && (before & APP_STATE_BT_CALL)) {
        if (!isSoftBluetooth())
            m_gpio35.setValue(0);
        // This is a raw control value, not a step; it lies between step 20 (104) and step 21 (107)
        // and does not depend on m_callVolume.
        m_softVol1.setVolume(callIdleValue, true);
        refreshAppAudioChannel();
    } else if (bits == APP_STATE_OTHER_CALL && (before & APP_STATE_OTHER_CALL)) {
        m_softVol1.setVolume(callIdleValue, true);
        refreshAppAudioChannel();
    }
}

void ZovHub::onLinkSoundChange(int type, int soundType)
{
    if (type != kLinkTypeECLink)
        return;
    int flags = m_linkSoundFlags;
    // Each report replaces the flags instead of adding to them, so voice and audio are never set
    // together. Unknown sound types leave the current state as it is.
    switch (soundType) {
    case 1: flags = LinkSoundAudio; break;
    case 2: flags = 0; break;
    case 3: flags = LinkSoundVoice; break;
    default: return;
    }
    // A repeated report stops here, so the volumes are not set again.
    if (flags == m_linkSoundFlags)
        return;
    m_linkSoundFlags = flags;
    refreshAppAudioChannel();
}
