// The store and the services of the settings window that its pages, pop-ups
// and the factory tools call. Calls marked "pending" are answered by their
// owners as those land; until then they only log that they were made.

#include "SettingLogging.h"
#include "SettingWindow.h"
#include "pages/VolumeOverlay.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"

#include <QCoreApplication>

namespace {

const quint64 kStateReversing = 0x4;
const quint64 kStateNight = 0x8;
const quint64 kStateMute = 0x10000;
const quint64 kStateCall = 0x4000000 | 0x8000000;

const unsigned kSoundProcessorApp = 403;

QVariant factory(const char *key, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(QLatin1String(key), defaultValue, QString(), false)
               : defaultValue;
}

unsigned long long states()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_APP_STATE, 0).toULongLong() : 0;
}

void pending(const QString &call)
{
    qCInfo(lcSetting).noquote() << "pending" << call;
}

unsigned factoryNumber(const char *key, unsigned defaultValue)
{
    bool ok = false;
    const unsigned value = factory(key, defaultValue).toString().toUInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

// Store ----------------------------------------------------------------------

QVariant SettingWindow::getSettingValue(const QString &key, const QVariant &defaultValue)
{
    if (key == QLatin1String("Volume")) {
        // During a call with a sound processor the keys give the call volume;
        // otherwise the live volume.
        if (m_hasSoundProcessor && (states() & kStateCall)) {
            const QVariant volume = m_settingConfig->value(QStringLiteral("Volume"), m_defaultVolume);
            return m_settingConfig->value(QStringLiteral("CallVolume"), volume);
        }
        return unsigned(m_currentVolume);
    }
    return m_settingConfig->value(key, defaultValue);
}

void SettingWindow::setSettingValue(const QString &key, const QVariant &value)
{
    m_settingConfig->setValue(key, value);
}

QVariant SettingWindow::getSoundMaxValue(const QString &key, const QVariant &defaultValue) const
{
    return m_soundMaxValues.value(key, defaultValue);
}

// Backlight and display ------------------------------------------------------

bool SettingWindow::isEnableBackLight()
{
    static const bool enabled =
            factory("EnableBackLight", ZovApplication::isBoxProduct() ? 0 : 1).toInt() == 1;
    return enabled;
}

void SettingWindow::initBackLightValue()
{
    m_backLightMin = factoryNumber("BackLightMin", 55);
    m_backLightMax = factoryNumber("BackLightMax", 0);
    m_backLightClose = factoryNumber("BackLightClose", 60);
    qDebug() << "initBackLightValue" << m_backLightMin << m_backLightMax << m_backLightClose;
}

void SettingWindow::resetConfigBackLightValue()
{
    pending(QStringLiteral("resetConfigBackLightValue"));
}

void SettingWindow::setDayBackLightValue(int percent)
{
    setSettingValue(QStringLiteral("DayBackLight"), percent);
    if (!(states() & kStateNight))
        resetConfigBackLightValue();
}

void SettingWindow::setNightBackLightValue(int percent)
{
    setSettingValue(QStringLiteral("NightBackLight"), percent);
    if (states() & kStateNight)
        resetConfigBackLightValue();
}

void SettingWindow::initDisplayParams()
{
    pending(QStringLiteral("initDisplayParams"));
}

void SettingWindow::setWallpaper(const QString &path)
{
    setSettingValue(QStringLiteral("Wallpaper"), path);
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_WALLPAPER, 0);
    event.setStringParams(path);
    if (ZovApplication *app = ZovApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}

void SettingWindow::setResistanceValue(bool high)
{
    pending(QStringLiteral("setResistanceValue(%1)").arg(high ? 1 : 0));
}

// Volume and sound -----------------------------------------------------------

void SettingWindow::sendSoundData(unsigned char group, unsigned char command, const char *data,
                                  unsigned char length)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    const QByteArray frame = makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data), length);
    ZovEvent event(APP_ID_SETTING, kSoundProcessorApp, ZOV_EVENT_PROTOCOL);
    event.setByteArrayParams(frame);
    app->dispatchZovEvent(&event);
    // The box adapters of the MCU plugin take the equaliser and mute too.
    if ((group == 17 && command == 81) || (group == 19 && command == 83)) {
        ZovEvent box(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
        box.setByteArrayParams(frame);
        app->dispatchZovEvent(&box);
    }
}

bool SettingWindow::setVolume(int value, bool userAction)
{
    const unsigned long long s = states();
    const char byte = char(value);
    if ((s & kStateCall) && m_hasSoundProcessor) {
        setSettingValue(QStringLiteral("CallVolume"), value);
        sendSoundData(17, 88, &byte, 1);
    } else {
        if (s & kStateReversing)
            return false;
        if (userAction && m_speedVolumeOn) {
            m_speedVolumeSuspended = true;
            qDebug() << "speed volume break";
        }
        m_currentVolume = quint8(value);
        qDebug() << "set volume:" << value << " is user action:" << userAction;
        if (userAction) {
            m_volumeBase = quint8(value);
            setSettingValue(QStringLiteral("Volume"), value);
        }
        sendSoundData(17, 88, &byte, 1);
        if (value != 0) {
            if (s & kStateMute)
                setSettingValue(QStringLiteral("Mute"), false);
        } else {
            setSettingValue(QStringLiteral("Mute"), true);
        }
        updateCommonPanelDatas();
    }
    if (m_volumeOverlay && m_volumeOverlay->isVisible())
        m_volumeOverlay->updateVolumeDatas();
    return true;
}

void SettingWindow::resetVolume(unsigned long long states, unsigned long long changed)
{
    pending(QStringLiteral("resetVolume(0x%1, 0x%2)").arg(states, 0, 16).arg(changed, 0, 16));
}

void SettingWindow::initSoundParams()
{
    pending(QStringLiteral("initSoundParams"));
}

void SettingWindow::onVehicleSpeed(unsigned speed)
{
    pending(QStringLiteral("speed volume %1").arg(speed));
}

// System actions -------------------------------------------------------------

void SettingWindow::onRecvProtocol(const QByteArray &byteArray)
{
    pending(QStringLiteral("onRecvProtocol %1").arg(QString::fromLatin1(byteArray.toHex())));
}

void SettingWindow::onRestoryFactorySettings()
{
    pending(QStringLiteral("onRestoryFactorySettings"));
}

void SettingWindow::onReboot()
{
    pending(QStringLiteral("onReboot"));
}
