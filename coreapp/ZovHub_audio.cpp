#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

namespace {

// Step 0 to 32 to the ALSA soft-volume value 0 to 127.
const unsigned char SoftVolumeValueMap[33] = {
    0, 7, 14, 21, 28, 35, 42, 49,
    54, 59, 64, 69, 74, 79, 84, 89,
    92, 95, 98, 101, 104, 107, 109, 111,
    113, 115, 117, 119, 121, 123, 125, 126, 127,
};

} // namespace

unsigned char ZovHub::softVolumeValue(unsigned step)
{
    return SoftVolumeValueMap[qMin(step, 32u)];
}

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

void ZovHub::setSoftVolume(SoftVolType type, unsigned char step, bool save, bool smooth)
{
    step = qMin<unsigned char>(step, 32);
    const int value = softVolumeValue(step);
    QString key;
    AppTagId tag = 0;
    unsigned char *member = nullptr;
    switch (type) {
    case SOFT_VOL_NAVI:
        softVolControl(4)->setVolume(value, smooth);
        key = QStringLiteral("NaviVolume");
        tag = APP_TAG_NAVI_VOLUME;
        member = &m_naviVolume;
        break;
    case SOFT_VOL_VOICE:
        softVolControl(3)->setVolume(value, smooth);
        key = QStringLiteral("VoiceVolume");
        tag = APP_TAG_VOICE_VOLUME;
        member = &m_voiceVolume;
        break;
    case SOFT_VOL_CALL:
        softVolControl(1)->setVolume(value, smooth);
        key = QStringLiteral("CallVolume");
        tag = APP_TAG_CALL_VOLUME;
        member = &m_callVolume;
        break;
    case SOFT_VOL_MEDIA:
        softVolControl(2)->setVolume(value, smooth);
        softVolControl(5)->setVolume(value, smooth);
        softVolControl(6)->setVolume(value, smooth);
        key = QStringLiteral("MediaVolume");
        tag = APP_TAG_MEDIA_VOLUME;
        member = &m_mediaVolume;
        break;
    default:
        return;
    }
    if (save) {
        *member = step;
        setTag(tag, int(step));
        m_stateConfig.setValue(key, int(step));
    }
}

void ZovHub::onLinkSoundChange(int type, int soundType)
{
    qCInfo(lcZovHub) << "ZovHub::onLinkSoundChange" << type << soundType;
}
