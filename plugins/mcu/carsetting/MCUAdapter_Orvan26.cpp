#include "MCUAdapter_Orvan26.h"

#include "AirConditionDlg.h"
#include "AppTagId.h"
#include "BoxFirmwareUpdate.h"
#include "CarSettingBox.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

enum FrameType : quint8 {
    // from the box
    TypeCarStatus = 0x01,
    TypeKey = 0x02,
    TypeClimate = 0x03,
    TypeRearRadar = 0x04,
    TypeFrontRadar = 0x05,
    TypeDoors = 0x06,
    TypeSteeringAngle = 0x0A,
    TypeSensorView = 0x12,
    TypeTouch = 0x20,
    TypeVyrdata = 0x30,
    TypeVersion = 0x7F,
    // to the box
    TypeStart = 0x81,
    TypeSource = 0x82,
    TypeEqualiser = 0x83,
    TypeMute = 0x84,
    TypeSetting = 0xA0,
};

// Internal frames of the main program (group 19) and of the settings.
const quint8 kGroupSound = 17;
const quint8 kGroupInput = 19;
const quint8 kCommandEqualiser = 81;
const quint8 kCommandMute = 83;
const quint8 kCommandKey = 33;
const quint8 kCommandTouch = 35;

const quint64 kCallStates = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;
const quint64 kNightState = APP_STATE_HEADLIGHT;
const quint64 kSettingCarVolume = 0x1013;
const unsigned kAppMeter = 515;
const unsigned kAppAvIn = 514;

// ---------------------------------------------------------------- decoding

enum KeyAction : int { KeyIgnored = -1, KeyShowMeter = -2, KeyCall = -3 };

// The main program's protocol key code of a box key, or a KeyAction.
int keyProtocolCode(quint8 key)
{
    switch (key) {
    case 0x01: case 0x11: return 0x11;   // volume up
    case 0x02: case 0x12: return 0x12;   // volume down
    case 0x03: return 0x09;              // next
    case 0x04: return 0x08;              // previous
    case 0x06: return 0x13;              // mute
    case 0x07: return 0x18;              // call or hang up
    case 0x08: return 0x15;              // call
    case 0x09: return 0x16;              // hang up
    case 0x0A: return 0x01;              // up
    case 0x0B: return 0x02;              // down
    case 0x0C: return 0x07;              // home
    case 0x0D: return 0x05;              // enter
    case 0x0E: return 0x0D;
    case 0x0F: return 0x0C;
    case 0x10: return 0x06;              // back
    case 0x19: return 0x17;              // voice dial
    case 0x22: return 0x20;
    case 0x23: return 0x21;
    case 0x24: return KeyCall;           // hang up in a call, voice dial outside
    case 0x25: return KeyShowMeter;
    case 0x40: return 0x03;              // wheel step left
    case 0x41: return 0x04;              // wheel step right
    default: return KeyIgnored;
    }
}

bool isWheelStep(quint8 key)
{
    return key == 0x40 || key == 0x41;
}

// A wheel step repeating the last one sooner than the delay is dropped; a
// step of the other direction always goes.
bool dropWheelStep(quint8 key, quint8 lastKey, quint64 lastTime, quint64 now, unsigned delay)
{
    return key == lastKey && now - lastTime < delay;
}

// d[0] bits 6, 7, 4, 5 become bits 0 to 3 of the door word.
quint64 doorWord(quint8 flags)
{
    return ((flags >> 6) & 1) | (((flags >> 7) & 1) << 1) | (((flags >> 4) & 1) << 2) | (((flags >> 5) & 1) << 3);
}

// d[1] + 256 d[2] of 2560 is 40 degrees (raw / 64, truncated); d[0] bit 0
// turns it to the other side.
int steeringAngle(const quint8 *d)
{
    const int raw = d[1] + 256 * d[2];
    const int angle = raw / 64;
    return (d[0] & 0x01) ? -angle : angle;
}

// The internal touch data: state, x high, x low, y high, y low; empty for a
// state the main program does not know.
QByteArray touchData(const quint8 *d)
{
    quint8 state = d[4];
    if (state > 2)
        return QByteArray();
    if (state == 0)
        state = 3;
    const char data[5] = { char(state), char(d[1]), char(d[0]), char(d[3]), char(d[2]) };
    return QByteArray(data, 5);
}

quint64 carVolumeParam(quint8 volume)
{
    return 0x4000 + ((volume & 0x80) ? 0 : volume);
}

QString temperatureText(quint8 code, bool fahrenheit)
{
    const QString unit = QString::fromUtf8(fahrenheit ? "°F" : "°C");
    if (code == 0)
        return QStringLiteral("LO");
    if (code == 0x1F)
        return QStringLiteral("HI");
    if (code > 28)
        return QString();
    if (fahrenheit)
        return QString::number(code + 59) + unit;
    return QString::number(16 + code / 2.0, 'f', 1) + unit;
}

// The climate overlay's values of one climate frame (eight data bytes).
struct ClimateView {
    bool on;
    bool ac;
    quint8 circulation;   // 0 outer, 1 inner, 255 automatic, 3 none
    quint8 leftDirection;
    quint8 rightDirection;
    quint8 fan;           // 255 automatic
    bool acVisible;
    QString left;
    QString right;
};

quint8 directionCode(quint8 bits)
{
    return quint8(4 * ((bits >> 7) & 1) + 2 * ((bits >> 6) & 1) + ((bits >> 5) & 1));
}

ClimateView climateView(const quint8 *d)
{
    ClimateView view;
    view.on = d[0] & 0x80;
    view.ac = d[0] & 0x40;
    if (!(d[4] & 0x04))
        view.circulation = 3;
    else if (d[4] & 0x20)
        view.circulation = 255;
    else
        view.circulation = (d[0] >> 5) & 1;
    view.leftDirection = (d[0] & 0x10) ? 0 : directionCode(d[1]);
    view.rightDirection = (d[0] & 0x08) ? 0 : directionCode(d[7]);
    view.fan = d[1] & 0x0F;
    if (view.fan == 0)
        view.fan = 255;
    const bool fahrenheit = d[4] & 0x01;
    view.acVisible = d[4] & 0x02;
    view.left = temperatureText(d[2], fahrenheit);
    view.right = temperatureText(d[3], fahrenheit);
    return view;
}

const char kContext[] = "MCUAdapter_Orvan26";

struct SetItem {
    int id;
    const char *name;
    QStringList (*values)();   // translated in kContext, except the plain ones
};

QStringList translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QCoreApplication::translate(kContext, text);
    return list;
}

QStringList plain(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

QStringList onOff() { return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "ON"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OFF") }); }
QStringList offOn() { return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "On") }); }
QStringList sideCamera()
{
    return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "On"),
                QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "12V Active") });
}

const SetItem kItems[] = {
    { 0, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Backup Camera"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Camera"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "AfterMarket Camera"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Panoramic Camera") });
      } },
    { 7, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Parking Sensor"), onOff },
    { 8, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Guideline"), onOff },
    { 9, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Backup Detection"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "KANVIO"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "12V"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "P Button") });
      } },
    { 10, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Panoramic Camera"), [] {
          QStringList list;
          for (int i = 1; i <= 15; ++i)
              list << QString::number(i);
          return list;
      } },
    { 11, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Front Camera"), [] {
          return QStringList{ QCoreApplication::translate(kContext, "0FF") } + plain({ "5 Seconds", "10 Seconds" });
      } },
    { 12, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Front camera time"), [] { return plain({ "5 s", "10 s", "15 s" }); } },
    { 13, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Speech button"), offOn },
    { 14, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "DVR"), offOn },
    { 15, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Right Camera"), sideCamera },
    { 16, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Left Camera"), sideCamera },
    { 17, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Microphone"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "AfterMarket Microphone"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Microphone") });
      } },
    { 18, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Parking Sensor View"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OFF"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Parking Sensor View"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Aftermarket Parking Sensor View") });
      } },
    { 19, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Volume Control"), offOn },
};

const SetItem *findItem(int id)
{
    for (const SetItem &item : kItems) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

MCUAdapter_Orvan26::MCUAdapter_Orvan26(QObject *parent)
    : RaiseFramed<MCUAdapter>(parent)
    , m_list(*CarSettingFamily::of(26), this)
    , m_airDialog(new AirConditionDlg(nullptr))
    , m_update(new BoxFirmwareUpdate(this, &m_updateReadyTimer, { QStringLiteral("can_app.bin") },
                                     ZovWindowManager::instance(), this))
{
    connect(m_update, &BoxFirmwareUpdate::accepted, this, &MCUAdapter_Orvan26::onStartUpdateMCU);
    setWritePackageIntval(m_list.family()->writeInterval);
    m_wheelDelay = ZovApplication::instance()->getFactorySetting(QStringLiteral("WhellDelay"), 0).toUInt();
}

MCUAdapter_Orvan26::~MCUAdapter_Orvan26() = default;

void MCUAdapter_Orvan26::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QByteArray MCUAdapter_Orvan26::makeMCUProtocol(unsigned char type, const char *data, unsigned char length)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data), data ? length : 0);
}

void MCUAdapter_Orvan26::translateApp()
{
    m_list.translateApp();
}

QString MCUAdapter_Orvan26::setItemName(int id) const
{
    const SetItem *item = findItem(id);
    return item ? QCoreApplication::translate(kContext, item->name) : QString();
}

QStringList MCUAdapter_Orvan26::setItemValueTexts(int id) const
{
    const SetItem *item = findItem(id);
    return item ? item->values() : QStringList();
}

void MCUAdapter_Orvan26::sendSettingToMcu(int id, int valueIndex)
{
    const char data[2] = { char(id), char(valueIndex) };
    writeDatas(makeMCUProtocol(TypeSetting, data, 2));
    switch (id) {
    case 7:
        sendNotice(APP_NOTIFY_DRIVER_RADAR, valueIndex == 0 ? 1 : 0);
        break;
    case 8:
        sendNotice(APP_NOTIFY_DRIVER_TRACK, valueIndex == 0 ? 1 : 0);
        break;
    case 18:
        sendNotice(APP_NOTIFY_RADAR_DOOR_SWITCH, valueIndex > 1 ? 1 : 0);
        break;
    default:
        break;
    }
}

void MCUAdapter_Orvan26::sendNotice(quint64 code, quint64 value)
{
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan26::sendFrame(quint8 type, const QByteArray &data)
{
    writeDatas(makeMCUProtocol(type, data.constData(), quint8(data.size())));
}

void MCUAdapter_Orvan26::onInited()
{
    sendFrame(TypeStart, QByteArray(1, 0x01));
    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &MCUAdapter_Orvan26::onModeAppChanged);
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &MCUAdapter_Orvan26::onDiskStatusChange);
    m_list.initPage();
    m_updateReadyTimer.setInterval(BoxFirmwareUpdate::readyInterval());
    connect(&m_updateReadyTimer, &QTimer::timeout, this, &MCUAdapter_Orvan26::onSendUpdateReadyTimer);
}

void MCUAdapter_Orvan26::onDiskStatusChange(int disk, int status)
{
    m_update->diskStatusChanged(disk, status);
}

void MCUAdapter_Orvan26::onStartUpdateMCU()
{
    m_update->start();
}

void MCUAdapter_Orvan26::onSendUpdateReadyTimer()
{
    m_update->sendReady();
}

//   0x82: 01, source, seven 00 - the audio source the box plays
void MCUAdapter_Orvan26::onModeAppChanged(uint modeApp, uint previousModeApp)
{
    Q_UNUSED(previousModeApp);
    quint8 source;
    switch (modeApp) {
    case APP_ID_MUSIC: case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_VIDEO: case APP_ID_ANDROID_AUTO:
        source = 0x08;
        break;
    case APP_ID_DVR:
        source = 0x0A;
        break;
    default:
        return;
    }
    QByteArray data(9, 0);
    data[0] = 0x01;
    data[1] = char(source);
    sendFrame(TypeSource, data);
}

// A call coming or going: the box plays the unit's source.
void MCUAdapter_Orvan26::zovAppStateChange(quint64 states, quint64 changed)
{
    if ((changed == APP_STATE_BT_CALL || changed == APP_STATE_OTHER_CALL) && (states & changed))
        onModeAppChanged(APP_ID_CARPLAY, APP_ID_MAIN);
}

void MCUAdapter_Orvan26::showApp(unsigned appId)
{
    if (appId == kAppAvIn) {
        ZovEvent event(APP_ID_MCU, APP_ID_AVIN, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    } else if (appId == APP_ID_EXIT) {
        sendFrame(TypeSource, QByteArray::fromHex("020b0000"));
    }
}

void MCUAdapter_Orvan26::onRecvMcuProtocol(const QByteArray &frame)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan26::*)(const quint8 *, int)>;
    static const Rule rules[] = {
        { TypeCarStatus, 3, &MCUAdapter_Orvan26::onCarStatus },
        { TypeKey, 2, &MCUAdapter_Orvan26::onKey },
        { TypeClimate, 8, &MCUAdapter_Orvan26::onClimate },
        { TypeRearRadar, 4, &MCUAdapter_Orvan26::onRearRadar },
        { TypeFrontRadar, 4, &MCUAdapter_Orvan26::onFrontRadar },
        { TypeDoors, 1, &MCUAdapter_Orvan26::onDoors },
        { TypeSteeringAngle, 3, &MCUAdapter_Orvan26::onSteeringAngle },
        { TypeSensorView, 2, &MCUAdapter_Orvan26::onSensorViewEnd },
        { TypeTouch, 5, &MCUAdapter_Orvan26::onTouch },
        { TypeVyrdata, -2, &MCUAdapter_Orvan26::onVyrdata },
        { TypeVersion, 0, &MCUAdapter_Orvan26::onVersion },
    };
    if (m_update->handleFrame(frame))
        return;
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    if (const Rule *rule = RaiseFrame::ruleFor(frame, length, rules, "MCUAdapter_Orvan26"))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(frame.constData()) + 3, length);
}

//   d[0] bit 1 lights on, bit 2 sensor display forced on; d[2] car volume
//   (bit 7: none)
void MCUAdapter_Orvan26::onCarStatus(const quint8 *d, int)
{
    if (d[0] & 0x04)
        sendNotice(APP_NOTIFY_TRACK_RADAR_ENABLE, 1);
    const bool lightsOn = d[0] & 0x02;
    if (lightsOn != m_lightsOn) {
        m_lightsOn = lightsOn;
        ZovEvent event(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(lightsOn ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, kNightState);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
    if (d[2] != 0) {
        ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING);
        event.setParams(kSettingCarVolume, carVolumeParam(d[2]));
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
}

void MCUAdapter_Orvan26::sendKeyToCore(quint8 state, quint8 protocolCode)
{
    const quint8 data[2] = { state, protocolCode };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kGroupInput, kCommandKey, data, 2));
}

//   d[0] key code, d[1] state (1 press, 2 held, 0 or 3 release)
void MCUAdapter_Orvan26::onKey(const quint8 *d, int)
{
    const quint8 key = d[0];
    quint8 state = d[1] == 0 ? 3 : d[1];
    int code = keyProtocolCode(key);
    if (code == KeyIgnored)
        return;
    if (code == KeyShowMeter) {
        ZovEvent event(APP_ID_MCU, kAppMeter, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
        return;
    }
    if (code == KeyCall) {
        const quint64 states = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        code = (states & kCallStates) ? 0x18 : 0x17;
    }
    if (isWheelStep(key)) {
        const quint64 now = GetTickCountMs();
        if (dropWheelStep(key, m_wheelKey, m_wheelTime, now, m_wheelDelay))
            return;
        m_wheelKey = key;
        m_wheelTime = now;
        state = 1;
    }
    sendKeyToCore(state, quint8(code));
}

//   d[0] bits 7 on, 6 AC, 5 inner air, 4 left auto, 3 right auto
//   d[1] bits 7..5 left direction, 3..0 fan; d[2], d[3] temperatures
//   d[4] bits 0 Fahrenheit, 1 AC shown, 2 circulation shown, 5 auto air
//   d[7] bits 7..5 right direction
void MCUAdapter_Orvan26::onClimate(const quint8 *d, int)
{
    const ClimateView view = climateView(d);
    m_airDialog->setAirConditionEnable(view.on);
    m_airDialog->setACEnable(view.ac);
    m_airDialog->setCirculationMode(view.circulation);
    m_airDialog->setWindDirectEx(view.leftDirection);
    m_airDialog->setWindDirectEx_right(view.rightDirection);
    m_airDialog->setAirVolume(view.fan);
    m_airDialog->setACVisible(view.acVisible);
    m_airDialog->setTemperature(view.left, view.right);
    m_airDialog->setVisible(true);
}

void MCUAdapter_Orvan26::sendRadar(quint64 code, const quint8 *d)
{
    QByteArray levels(4, 0);
    for (int i = 0; i < 4; ++i)
        levels[i] = char(transRadarLevel(d[i]));
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(levels);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan26::onRearRadar(const quint8 *d, int)
{
    sendRadar(APP_NOTIFY_REAR_RADAR, d);
}

void MCUAdapter_Orvan26::onFrontRadar(const quint8 *d, int)
{
    sendRadar(APP_NOTIFY_FRONT_RADAR, d);
}

// Sent as the CAN plugin sends its doors; the camera does not look at the
// source.
void MCUAdapter_Orvan26::onDoors(const quint8 *d, int)
{
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_DOORS, doorWord(d[0]));
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan26::onSteeringAngle(const quint8 *d, int)
{
    const int angle = steeringAngle(d);
    qDebug() << "recv track:" << angle << (d[1] + 256 * d[2]);
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
    event.setVariantParam(angle);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan26::onSensorViewEnd(const quint8 *d, int)
{
    if (d[1] == 0x11)
        sendNotice(APP_NOTIFY_TRACK_RADAR_ENABLE, 0);
}

//   d[0..1] x, d[2..3] y, low byte first; d[4] 1 press, 2 move, 0 release
void MCUAdapter_Orvan26::onTouch(const quint8 *d, int)
{
    const QByteArray data = touchData(d);
    if (data.isEmpty())
        return;
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kGroupInput, kCommandTouch,
                                                   reinterpret_cast<const quint8 *>(data.constData()), 5));
}

//   0C, n: the box wants the display data set "vyrdata<n>.ini"
void MCUAdapter_Orvan26::onVyrdata(const quint8 *d, int)
{
    if (d[0] != 0x0C)
        return;
    const QString path = QStringLiteral("/zovprofile/vyrdata/vyrdata%1.ini").arg(d[1]);
    switchVyrdata(path, m_update->dialog());
}

void MCUAdapter_Orvan26::onVersion(const quint8 *d, int n)
{
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(reinterpret_cast<const char *>(d), n));
}

//   group 17 command 81: three equaliser values; group 19 command 83: mute
void MCUAdapter_Orvan26::onRecvAppProtocol(const QByteArray &frame)
{
    if (frame.size() <= 6)
        return;
    const quint8 group = quint8(frame.at(2));
    const quint8 command = quint8(frame.at(3));
    const int length = quint8(frame.at(4));
    if (5 + length > frame.size())
        return;
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + 5;
    if (group == kGroupSound && command == kCommandEqualiser && length == 3) {
        QByteArray data(7, 0);
        for (int i = 0; i < 3; ++i)
            data[1 + i] = char(qMin<quint8>(d[i], 20));
        sendFrame(TypeEqualiser, data);
    } else if (group == kGroupInput && command == kCommandMute) {
        const bool mute = length != 0 && d[0] == 1;
        sendFrame(TypeMute, QByteArray::fromHex(mute ? "a00000" : "200000"));
    }
}
