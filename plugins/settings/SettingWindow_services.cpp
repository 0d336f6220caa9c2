// The store, the services and the system actions of the settings window
// that its pages, pop-ups and the factory tools call.

#include "SettingLogging.h"
#include "SettingFactory.h"
#include "SettingWindow.h"
#include "Ui_SettingWindow.h"
#include "factory/FKLearnWindow.h"
#include "factory/VKLearnWindow.h"
#include "pages/VolumeOverlay.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "ZovChooseDialog.h"
#include "ZovPanel.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"
#include "ZovSettingText.h"

#include <QCoreApplication>
#include <QPoint>
#include <QThread>

namespace {

const quint64 kStateCall = APP_STATE_BT_CALL_TALKING | APP_STATE_OTHER_CALL_TALKING;
const quint64 kStatePhoneAudio = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;

const int kDisplayLayers = 5;

const unsigned kSoundProcessorApp = 403;

unsigned long long states()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_APP_STATE, 0).toULongLong() : 0;
}

// The value goes through text, so a stored number and a stored string parse alike. Text that is no
// unsigned number, such as "abc" or "-1", gives the default instead of 0.
unsigned factoryNumber(const char *key, unsigned defaultValue)
{
    bool ok = false;
    const unsigned value = settingFactory(key, defaultValue).toString().toUInt(&ok);
    return ok ? value : defaultValue;
}

// A type key: a negative value is a type of its own (none), not the default.
int factoryType(const char *key)
{
    return settingFactory(key, 0).toString().toInt();
}

void notifyMain(quint64 code, quint64 value)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    QCoreApplication::sendEvent(app, &event);
}

void notifyMuteState(bool mute)
{
    notifyMain(mute ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_USER_MUTE);
}

QString maxSoundPath()
{
    return FileSystemService::GetUserDataAbsolutePath(QStringLiteral("MaxSoundValue.config"));
}

// The order is that of the bytes in the limits frame: data[0] is stored as Volume, data[5] as
// Subwoofer. Writer and reader walk this list with loops to a literal 6, so a new entry or a new
// order must change both together.
const char *const kSoundMaxKeys[] = { "Volume", "EQCount", "EQValue", "SoundField", "Loudness", "Subwoofer" };
// Written beside "Code": the check byte is valid even when it is 0.
const char kSoundMaxMarker[] = "CodeValid";

// High byte first: 1000, which is 0x03E8, is appended as 03 E8. Bits above the low 16 are dropped,
// so values up to 65535 survive.
void appendWord(QByteArray &bytes, unsigned value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

} // namespace

// Store ----------------------------------------------------------------------

QVariant SettingWindow::getSettingValue(const QString &key, const QVariant &defaultValue)
{
    // Volume is answered without the caller's default: it comes from the live volume or the stored
    // ones, with m_defaultVolume behind them. The 20 that resetVolume passes is therefore not
    // used.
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

// The store is written before the side effects because they read it back:
// resetConfigBackLightValue asks getSettingValue for AutoBacklight and would otherwise apply the
// old choice. Keys without a branch below are just stored.
void SettingWindow::setSettingValue(const QString &key, const QVariant &value)
{
    m_settingConfig->setValue(key, value);
    if (key == QLatin1String("Mute")) {
        const bool mute = value.toBool();
        const char byte = mute ? 1 : 0;
        sendSoundData(19, 83, &byte, 1);
        notifyMuteState(mute);
        if (m_volumeOverlay && m_volumeOverlay->isVisible())
            m_volumeOverlay->update();
        if (centralWidget()) {
            if (ZovPanel *page = findChildPanel(QStringLiteral("Common")))
                page->updateUiValues();
        }
    } else if (key == QLatin1String("Beep")) {
        const bool beep = value.toBool();
        if (ZovApplication *app = ZovApplication::instance())
            app->setTag(AppTagId(0x11000), beep);
        notifyMain(0x5008, beep ? 1 : 0);
    } else if (key == QLatin1String("AutoBacklight")) {
        resetConfigBackLightValue();
        if (ZovApplication *app = ZovApplication::instance())
            app->setTag(AppTagId(0x11019), value.toBool());
    } else if (key == QLatin1String("VolumeWithSpeed")) {
        // Switched on at volume 12, the base becomes 12, the level that onVehicleSpeed returns to
        // once the car is slow again.
        m_speedVolumeOn = value.toBool();
        m_speedVolumeSuspended = !m_speedVolumeOn;
        if (m_speedVolumeOn)
            m_volumeBase = m_currentVolume;
    }
}

QVariant SettingWindow::getSoundMaxValue(const QString &key, const QVariant &defaultValue) const
{
    return m_soundMaxValues.value(key, defaultValue);
}

// Values are read into a local array and replace the map after the check has passed. A missing or
// damaged file leaves the map as it was; if it was empty, initSoundParams sees that and asks for
// the limits.
void SettingWindow::readSoundMaxValue()
{
    const QString path = maxSoundPath();
    if (!QFile::exists(path))
        return;
    ZovIniConfig config(path, 0);
    quint8 values[6];
    quint8 check = 0;
    for (int i = 0; i < 6; ++i) {
        values[i] = quint8(config.value(QLatin1String(kSoundMaxKeys[i]), 0).toUInt());
        check ^= values[i];
    }
    const quint8 code = quint8(config.value(QStringLiteral("Code"), 0).toUInt());
    const bool marked = config.value(QLatin1String(kSoundMaxMarker), 0).toInt() == 1;
    // The check is the XOR of the six bytes: 40, 10, 24, 32, 1 and 0 give 27. Missing keys read as
    // 0, so a file without them would match code 0 too; the marker tells it from six real values
    // whose XOR happens to be 0. A nonzero code passes without the marker.
    if (code != check || (code == 0 && !marked)) {
        qCWarning(lcSetting) << "sound limits rejected, code" << code << "check" << check;
        return;
    }
    m_soundMaxValues.clear();
    for (int i = 0; i < 6; ++i)
        m_soundMaxValues.insert(QLatin1String(kSoundMaxKeys[i]), unsigned(values[i]));
}

void SettingWindow::onSaveMaxSoundConfig(const char *data, unsigned char length)
{
    if (!data || length < 6)
        return;
    // The check covers the six values kept, as the reader checks it: bytes
    // past them would fail every read and ask for the limits for ever.
    quint8 code = 0;
    for (int i = 0; i < 6; ++i)
        code ^= quint8(data[i]);
    {
        ZovIniConfig config(maxSoundPath(), 1);
        for (int i = 0; i < 6; ++i)
            config.setValue(QLatin1String(kSoundMaxKeys[i]), unsigned(quint8(data[i])));
        config.setValue(QStringLiteral("Code"), unsigned(code));
        config.setValue(QLatin1String(kSoundMaxMarker), 1);
    }
    // Kept from the frame too: the file may not be writable (full or
    // read-only partition), and a failed read-back keeps these.
    m_soundMaxValues.clear();
    for (int i = 0; i < 6; ++i)
        m_soundMaxValues.insert(QLatin1String(kSoundMaxKeys[i]), unsigned(quint8(data[i])));
    // Both were chosen within the previous limits. With the stored point gone, initSoundParams
    // falls back to the middle of the new range, 16,16 for a limit of 32. The live volume in
    // m_currentVolume is not touched.
    m_settingConfig->remove(QStringLiteral("Volume"));
    m_settingConfig->remove(QStringLiteral("SoundField"));
}

// Backlight and display ------------------------------------------------------

bool SettingWindow::isEnableBackLight()
{
    static const bool enabled =
            settingFactory("EnableBackLight", ZovApplication::isBoxProduct() ? 0 : 1).toInt() == 1;
    return enabled;
}

void SettingWindow::initBackLightValue()
{
    // With these defaults the scale runs backwards: 55 at 0 percent, 0 at 100 percent, and the
    // close level 60 lies beyond the dim end. setBackLightValue therefore has to accept a minimum
    // above the maximum.
    m_backLightMin = factoryNumber("BackLightMin", 55);
    m_backLightMax = factoryNumber("BackLightMax", 0);
    m_backLightClose = factoryNumber("BackLightClose", 60);
    m_backLightType = factoryType("BackLightType");
    // The cast turns -1 into 255, which is neither 0 nor 1, so resetConfigBackLightValue then
    // switches nothing off.
    m_backLightCloseType = quint8(factoryType("BackLightCloseType"));
    qDebug() << "initBackLightValue" << m_backLightMin << m_backLightMax << m_backLightClose;
}

// Turns a percentage into a level, then sends it where m_backLightType says: 0 writes the PWM
// file, 1 notifies the MCU, 2 the CAN side, and other types send nothing. With close set, percent
// is ignored and the factory close level goes out.
void SettingWindow::setBackLightValue(int percent, bool close)
{
    unsigned level;
    if (close) {
        level = m_backLightClose;
        m_backLightPercent = -1;
    } else {
        percent = qBound(0, percent, 100);   // a stored value may be anything
        m_backLightPercent = percent;
        const float min = float(m_backLightMin);
        const float max = float(m_backLightMax);
        const float ratio = float(percent) / 100.0f;
        // Upward, 10 to 110 at 25 percent gives 10 + 0.25 * 100 = 35. Downward, 55 to 0 at 30
        // percent gives 55 - 16.5 = 38.5, cut to 38. Equal ends give that one level at any
        // percentage.
        if (m_backLightMin < m_backLightMax)
            level = unsigned(min + ratio * (max - min));
        else if (m_backLightMax < m_backLightMin)
            level = unsigned(min - ratio * (min - max));
        else
            level = m_backLightMax;
    }
    if (m_backLightType == 1 || m_backLightType == 2) {
        ZovApplication *app = ZovApplication::instance();
        if (!app)
            return;
        ZovEvent event(APP_ID_SETTING, m_backLightType == 1 ? APP_ID_MCU : APP_ID_CAN, ZOV_EVENT_NOTIFY);
        event.setParams(0x5020, level);
        QCoreApplication::sendEvent(app, &event);
        return;
    }
    if (m_backLightType != 0)
        return;
    if (!m_backLightFile.isOpen()) {
        qDebug() << "BackLight PWM is not open!";
        return;
    }
    // The file holds exactly the last level.
    m_backLightFile.seek(0);
    // Without the cut, a 5 written over 38 would leave 58 in the file.
    m_backLightFile.resize(0);
    m_backLightFile.write(QByteArray::number(level));
    m_backLightFile.flush();
    qDebug() << "setBackLightValue" << level << m_backLightMin << m_backLightMax << percent;
}

// The order of the tests is a priority: reversing beats a screen switched off, which beats the
// normal levels; what is left is power-off. The result follows from the current states and
// settings, not from what was applied before, so it can be called after any change to them.
void SettingWindow::resetConfigBackLightValue()
{
    if (!isEnableBackLight())
        return;
    const quint32 s = quint32(states());
    if (s & APP_STATE_BACKSIGHT) {
        int percent;
        if (s & APP_STATE_HEADLIGHT) {
            // A factory value of 0 means the user's own level: with ReversingNightBackLight 0 and
            // NightBackLight 30 the light goes to 30. A missing key gives 100.
            percent = int(factoryNumber("ReversingNightBackLight", 100));
            if (percent == 0)
                percent = getSettingValue(QStringLiteral("NightBackLight"), 30).toInt();
        } else {
            percent = int(factoryNumber("ReversingDayBackLight", 100));
            if (percent == 0)
                percent = getSettingValue(QStringLiteral("DayBackLight"), 100).toInt();
        }
        // Close type 0 turns the light off by the pin, so the pin has to be raised again here.
        // Type 1 closes by level, and the next setBackLightValue undoes that by itself.
        if (m_backLightCloseType == 0)
            m_backLightGpio.setValue(1);
        setBackLightValue(percent, false);
        qDebug() << "initBackLightValue" << " Reversing Backlight change!";
    } else if ((s & APP_STATE_UNIT_ON) && (s & APP_STATE_SCREEN_OFF)) {
        if (m_backLightCloseType == 0)
            m_backLightGpio.setValue(0);
        else if (m_backLightCloseType == 1)
            setBackLightValue(0, true);
        qDebug() << "initBackLightValue" << " Screen close Backlight change!";
    } else if (s & APP_STATE_UNIT_ON) {
        const bool night = getSettingValue(QStringLiteral("AutoBacklight"), false).toBool() && (s & APP_STATE_HEADLIGHT);
        const int percent = night ? getSettingValue(QStringLiteral("NightBackLight"), 30).toInt()
                                  : getSettingValue(QStringLiteral("DayBackLight"), 100).toInt();
        if (m_backLightCloseType == 0)
            m_backLightGpio.setValue(1);
        setBackLightValue(percent, false);
    } else {
        if (m_backLightCloseType == 0)
            m_backLightGpio.setValue(0);
        else if (m_backLightCloseType == 1)
            setBackLightValue(0, true);
        qDebug() << "initBackLightValue" << " PowerOff Backlight change!";
    }
}

void SettingWindow::setDayBackLightValue(int percent)
{
    setSettingValue(QStringLiteral("DayBackLight"), percent);
    if (!(states() & APP_STATE_HEADLIGHT))
        resetConfigBackLightValue();
}

void SettingWindow::setNightBackLightValue(int percent)
{
    setSettingValue(QStringLiteral("NightBackLight"), percent);
    if (states() & APP_STATE_HEADLIGHT)
        resetConfigBackLightValue();
}

void SettingWindow::initDisplayParams()
{
    // The defaults come from layer 0 and must be read before the setters below overwrite the
    // layers, or resetDisplayParams would bring back the user's values. The getters use them too
    // while nothing is stored.
    m_defBrightness = quint8(vyrapi_get_layer_brightness(0));
    m_defContrast = quint8(vyrapi_get_layer_contrast(0));
    m_defSaturation = quint8(vyrapi_get_layer_saturation(0));
    setBrightnessValue(getBrightnessValue());
    setContrastValue(getContrastValue());
    setSaturationValue(getSaturationValue());
}

void SettingWindow::setBrightnessValue(int value)
{
    setSettingValue(QStringLiteral("Brightness"), value);
    for (int layer = 0; layer < kDisplayLayers; ++layer)
        vyrapi_set_layer_brightness(layer, value);
}

void SettingWindow::setContrastValue(int value)
{
    setSettingValue(QStringLiteral("Contrast"), value);
    for (int layer = 0; layer < kDisplayLayers; ++layer)
        vyrapi_set_layer_contrast(layer, value);
}

void SettingWindow::setSaturationValue(int value)
{
    setSettingValue(QStringLiteral("Saturation"), value);
    for (int layer = 0; layer < kDisplayLayers; ++layer)
        vyrapi_set_layer_saturation(layer, value);
}

unsigned char SettingWindow::getBrightnessValue()
{
    return quint8(getSettingValue(QStringLiteral("Brightness"), unsigned(m_defBrightness)).toUInt());
}

unsigned char SettingWindow::getContrastValue()
{
    return quint8(getSettingValue(QStringLiteral("Contrast"), unsigned(m_defContrast)).toUInt());
}

unsigned char SettingWindow::getSaturationValue()
{
    return quint8(getSettingValue(QStringLiteral("Saturation"), unsigned(m_defSaturation)).toUInt());
}

void SettingWindow::resetDisplayParams()
{
    setBrightnessValue(m_defBrightness);
    setContrastValue(m_defContrast);
    setSaturationValue(m_defSaturation);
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

// Volume and sound -----------------------------------------------------------

void SettingWindow::sendSoundData(unsigned char group, unsigned char command, const char *data,
                                  unsigned char length)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // Null data with length 0 gives a frame without data bytes; initSoundParams uses one to ask
    // for the limits.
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

// While talking on a unit with a sound processor, the value is stored as CallVolume and
// m_currentVolume stays, so the live volume is intact after the call. That path also works while
// reversing. Outside it, reversing refuses the change, and that is the one case that returns
// false.
bool SettingWindow::setVolume(int value, bool userAction)
{
    const unsigned long long s = states();
    const char byte = char(value);
    if ((s & kStateCall) && m_hasSoundProcessor) {
        setSettingValue(QStringLiteral("CallVolume"), value);
        sendSoundData(17, 88, &byte, 1);
    } else {
        if (s & APP_STATE_BACKSIGHT)
            return false;
        if (userAction && m_speedVolumeOn) {
            m_speedVolumeSuspended = true;
            qDebug() << "speed volume break";
        }
        // Set before the store and the panel update, because getSettingValue answers Volume from
        // it. A speed step leaves the base and the stored volume at the user's choice.
        m_currentVolume = quint8(value);
        qDebug() << "set volume:" << value << " is user action:" << userAction;
        if (userAction) {
            m_volumeBase = quint8(value);
            setSettingValue(QStringLiteral("Volume"), value);
        }
        sendSoundData(17, 88, &byte, 1);
        // The new level has gone out before the unmute, so the sound comes back at that level.
        // Zero sets Mute; a nonzero value clears it just when the mute flag is set, which spares a
        // mute frame and a store write on the other changes.
        if (value != 0) {
            if (s & APP_STATE_USER_MUTE)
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
    Q_UNUSED(changed);
    char byte;
    // The argument picks the branch and hides the states() function, while getSettingValue looks
    // at the live flags for the call volume. Pass the current flags, so that both agree.
    if (states & (kStateCall | kStatePhoneAudio)) {
        // The call volume during a call, else the live volume.
        if (!m_hasSoundProcessor)
            return;
        byte = char(getSettingValue(QStringLiteral("Volume"), 20).toUInt());
    } else {
        unsigned v = getSettingValue(QStringLiteral("Volume"), 20).toUInt();
        if (states & APP_STATE_BACKSIGHT) {
            // The cut is a percentage taken off: 20 with a cut of 30 gives 14, and 15 with 50
            // gives 7.5, sent as 7. The default 100 sends 0. Stored and live volume stay, so a
            // later call without the reversing flag brings the full level back.
            const unsigned cut = factoryNumber("ReversingVolumeCut", 100) & 0xFF;
            if (cut < 100)
                v = unsigned(v - double(v) * cut / 100.0);
            else
                v = 0;
        }
        byte = char(v);
    }
    sendSoundData(17, 88, &byte, 1);
}

void SettingWindow::initSoundParams()
{
    if (!m_hasSoundProcessor)
        return;
    readSoundMaxValue();
    // Without limits nothing else is sent: the empty command 80 asks for them, and the frame that
    // brings them (group 17, command 16) makes onRecvProtocol save them and call this method
    // again.
    if (m_soundMaxValues.isEmpty()) {
        sendSoundData(17, 80, nullptr, 0);
        return;
    }
    const char unmute = 0;
    sendSoundData(19, 83, &unmute, 1);
    // The volume the app state calls for: cut while reversing.
    resetVolume(states(), 0);

    const unsigned limit = getSoundMaxValue(QStringLiteral("SoundField"), 32).toUInt();
    const QPoint half(int(limit / 2), int(limit / 2));
    QPoint point = getSettingValue(QStringLiteral("SoundField"), half).toPoint();
    if (settingFactory("RearSpeaker", 1).toInt() == 0)
        point.setY(int(limit / 2));
    const char field[2] = { char(point.x()), char(point.y()) };
    sendSoundData(17, 83, field, 2);

    QByteArray gains;
    const QStringList eq = ZovSettingList(getSettingValue(QStringLiteral("EQValues"), QStringList()));
    for (const QString &gain : eq)
        gains.append(char(gain.toInt() & 0xFF));
    if (!gains.isEmpty())
        sendSoundData(17, 81, gains.constData(), quint8(gains.size()));

    // A limit of 0, which is also the default, means no subwoofer frame. Otherwise an unset level
    // starts at half: 7 for a limit of 15.
    const unsigned sub = getSoundMaxValue(QStringLiteral("Subwoofer"), 0).toUInt();
    if (sub > 0) {
        const char level = char(getSettingValue(QStringLiteral("Subwoofer"), sub / 2).toUInt());
        sendSoundData(17, 85, &level, 1);
    }

    const int mode = getSettingValue(QStringLiteral("EQMode"), 0).toInt();
    ZovApplication *app = ZovApplication::instance();
    const bool freqSet = app && app->getFactorySetting(QStringLiteral("EnableFreqSet"), 0,
                                                       QStringLiteral("Sound"), false).toInt() == 1;
    if (freqSet && mode >= 0 && mode <= 7) {
        QStringList freqs = ZovSettingList(
                app->getFactorySetting(QStringLiteral("EQFreqList"), QStringList(), QStringLiteral("Sound"), false));
        // Mode 7 uses the frequencies the user stored, 0 to 6 the factory list. Each takes two
        // bytes and the frame length is one byte, so a list may hold up to 127 entries.
        if (mode == 7)
            freqs = ZovSettingList(getSettingValue(QStringLiteral("EQFreqList"), QStringList()));
        QByteArray bytes;
        for (const QString &f : freqs)
            appendWord(bytes, f.toUInt());
        sendSoundData(17, 112, bytes.constData(), quint8(bytes.size()));

        QByteArray qs;
        const QStringList qList =
                ZovSettingList(getSettingValue(QStringLiteral("EQQValueList"), QStringList()));
        for (const QString &q : qList)
            appendWord(qs, mode == 7 ? q.toUInt() : 0x51);
        sendSoundData(17, 113, qs.constData(), quint8(qs.size()));
    }

    // Comes last, so that the stored choice replaces the unmute sent at the start, which left the
    // store alone. The main app is told here because this path bypasses setSettingValue.
    const bool mute = getSettingValue(QStringLiteral("Mute"), false).toBool();
    const char muteByte = mute ? 1 : 0;
    sendSoundData(19, 83, &muteByte, 1);
    notifyMuteState(mute);
}

void SettingWindow::onVehicleSpeed(unsigned speed)
{
    // A step of 0 would divide by zero below.
    if (!m_speedVolumeOn || m_speedVolumeValues.size() < 2 || m_speedVolumeStep == 0)
        return;
    // Under a user mute a step would go through setVolume, whose nonzero value clears Mute:
    // driving faster would turn the sound back on.
    if (states() & (APP_STATE_BACKSIGHT | APP_STATE_USER_MUTE | kStateCall))
        return;
    // After a change by hand nothing moves until the speed is down to 1 or less; the volume at
    // that moment becomes the new base.
    if (m_speedVolumeSuspended) {
        if (speed <= 1) {
            m_volumeBase = m_currentVolume;
            m_speedVolumeSuspended = false;
        }
        return;
    }
    // With start 40, step 20 and values 10, 14, 18, speed 85 gives index 45 / 20 = 2 and target
    // 18; a volume of 12 rises to 18. Speed 200 gives index 8, capped to 2.
    if (speed >= m_speedVolumeStart) {
        const int index = qMin(int((speed - m_speedVolumeStart) / m_speedVolumeStep),
                               m_speedVolumeValues.size() - 1);
        const unsigned target = m_speedVolumeValues.at(index);
        // Going down stops at the user's base: from 18 with base 12, a target of 10 gives 12. A
        // volume above the target but not above the base stays as it is.
        if (m_currentVolume < target)
            setVolume(int(target), false);
        else if (m_currentVolume > m_volumeBase)
            setVolume(int(qMax<unsigned>(target, m_volumeBase)), false);
    } else if (m_currentVolume > m_volumeBase) {
        setVolume(m_volumeBase, false);
    }
}

// System actions -------------------------------------------------------------

namespace {

// Milliseconds that onReboot waits after sync; 0 or less skips the wait.
int s_rebootDelayMs = 2000;

const quint8 kGroupSystem = 19;
const quint8 kGroupSound = 17;
const quint8 kGroupPass = 80;

// An internal frame for the MCU, wrapped in a group-80 frame that the MCU
// plugin writes to the line unchanged:
//   FA 00 50 <command> <n> [FA 00 13 <inner command> ...] <xor> AF
void sendToMcu(quint8 outerCommand, quint8 innerCommand, const QByteArray &data)
{
    // Each frame adds 7 bytes around its data: 8 data bytes make an inner frame of 15 and an outer
    // one of 22. The outer length byte must hold the inner size, so data may have up to 248 bytes.
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    const QByteArray inner = makeProtocolPackage(0, kGroupSystem, innerCommand,
                                                 reinterpret_cast<const quint8 *>(data.constData()),
                                                 quint8(data.size()));
    ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
    event.setByteArrayParams(makeProtocolPackage(0, kGroupPass, outerCommand,
                                                 reinterpret_cast<const quint8 *>(inner.constData()),
                                                 quint8(inner.size())));
    QCoreApplication::sendEvent(app, &event);
}

// Whether a received frame holds every data byte its length byte announces
// (7 bytes of frame around them); a cut frame is logged and dropped.
bool holdsItsData(const QByteArray &frame, const char *what)
{
    // The length byte is at index 4, so callers have to check the frame size first, as
    // onRecvProtocol does. With length 6 the frame needs 13 bytes; extra bytes are accepted.
    const int length = quint8(frame.at(4));
    if (frame.size() >= 7 + length)
        return true;
    qCWarning(lcSetting) << what << "frame too short:" << frame.size() << "bytes for" << length
                         << "data bytes";
    return false;
}

} // namespace

void SettingWindow::resetSWCBaseVoltage()
{
    if (!hasSWCSwitchHardware())
        return;
    // The size is passed below because the array starts with a zero byte, at which a QByteArray
    // built from the pointer alone would end. The char casts are needed where char is signed: 0x80
    // does not fit, and braces forbid narrowing.
    static const char kBaseVoltage[] = { 0x00, 0x00, 0x00, 0x00, 0x0C, char(0x80), 0x0C, char(0x80) };
    sendToMcu(112, 86, QByteArray(kBaseVoltage, sizeof kBaseVoltage));
}

void SettingWindow::setResistanceValue(bool high)
{
    if (!hasSWCSwitchHardware())
        return;
    m_resistanceGpio.setDir("out");
    m_resistanceGpio.setValue(high ? 1 : 0);
    resetSWCBaseVoltage();
}

void SettingWindow::setRebootDelay(int milliseconds)
{
    s_rebootDelayMs = milliseconds;
}

void SettingWindow::onRecvProtocol(const QByteArray &byteArray)
{
    // The smallest frame: five bytes of head, the check byte and the end byte. The test also keeps
    // the at() calls below in range.
    if (byteArray.size() < 7)
        return;
    const quint8 group = quint8(byteArray.at(2));
    const quint8 command = quint8(byteArray.at(3));
    const quint8 length = quint8(byteArray.at(4));
    const char *data = length ? byteArray.constData() + 5 : nullptr;
    if (group == kGroupSystem) {
        switch (command) {
        case 16:
        case 17:
        case 21:
        case 26:
        case 27:
        case 28:
            // Key samples of the panel, steering-wheel and CAN keys.
            if (FKLearnWindow *window = FKLearnWindow::getInstance()) {
                if (holdsItsData(byteArray, "key sample"))
                    window->onRecvKeyDatas(command, data, length);
            }
            return;
        case 24:
        case 35:
            // Virtual and IR key codes.
            if (VKLearnWindow *window = VKLearnWindow::getInstance()) {
                if (holdsItsData(byteArray, "virtual key"))
                    window->onRecvProtocol(byteArray);
            }
            return;
        default:
            return;
        }
    }
    if (group == kGroupSound && command == 16) {
        if (!holdsItsData(byteArray, "sound limits"))
            return;
        // Saving comes first, so that initSoundParams finds the limits and sends the sound
        // settings instead of asking again.
        onSaveMaxSoundConfig(data, length);
        initSoundParams();
    }
}

void SettingWindow::onRestoryFactorySettings()
{
    if (!ui)
        return;
    {
        ZovChooseDialog dialog;
        dialog.setStyleSheet(ui->rightPanel->styleSheet());
        dialog.setTipsText(tr("Restore the system to factory settings?"));
        // Has no parent, so it outlives the window: onBackEvent ends it.
        m_factoryQuestion = &dialog;
        const int answer = dialog.showModel();
        // Only a yes given over this window resets the unit.
        if (answer != 1 || isHidden())
            return;
    }
    ZovWindowManager::backAllAppWindow(APP_ID_SETTING);
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent notice(APP_ID_SETTING, APP_ID_ALL, ZOV_EVENT_NOTIFY);
        notice.setParams(0x501F, 0);
        QCoreApplication::sendEvent(app, &notice);
    }
    if (settingFactory("EnableFKLearn", ZovApplication::isBoxProduct() ? 0 : 1).toInt() != 0)
        resetSWCBaseVoltage();
    // The next boot restores the factory state; without the mark a reboot
    // would only restart the unit as it is. The tool writes flash: it is
    // left to end past its time limit.
    const int status = RunProgram(QStringLiteral("fw_setenv"), { QStringLiteral("factory_reset"), QStringLiteral("1") },
                                  30000, nullptr, ProgramAtLimit::LeaveRunning);
    if (status != 0) {
        qCWarning(lcSetting) << "factory reset: fw_setenv ended with" << status << "- the unit is not rebooted";
        ZovWindowManager::showAlertTips(tr("Restore factory settings failed!"), 2000);
        return;
    }
    onReboot();
}

void SettingWindow::onReboot()
{
    // A program that must not be cut off, such as a boot logo tool left running, can hold the
    // lock. The request is dropped, not queued; after a factory reset the mark stays set for the
    // next boot.
    if (GetRebootSystemLockCount() != 0) {
        qDebug() << "System reboot locked, canot reboot!";
        return;
    }
    // Every store written; none is written again before the reboot.
    ZovIniConfig::setAccOff();
    sendToMcu(36, 84, QByteArray());
    // Comes after the stores are written, so that sync carries their data from the system's cache
    // to the storage before the restart.
    RunProgram(QStringLiteral("sync"));
    if (s_rebootDelayMs > 0)
        QThread::msleep(unsigned(s_rebootDelayMs));
    RequestRebootSystem();
}
