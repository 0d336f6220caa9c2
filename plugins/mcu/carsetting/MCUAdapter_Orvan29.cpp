#include "MCUAdapter_Orvan29.h"

#include "AppIdDefine.h"
#include "CarSettingBox.h"
#include "GPIOOperater.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

enum Orvan29FrameType : quint8 {
    // from the box
    Orvan29Key = 0x02,
    Orvan29CarStatus = 0x03,
    Orvan29Clock = 0x04,
    Orvan29Touch = 0x05,
    Orvan29PanelTiming = 0x30,
    Orvan29Version = 0x71,
    // to the box
    Orvan29Request = 0xF1,
};

const int kOrvan29PanelBytes = 39;
const unsigned short kOrvan29LedGpio = 37;
const quint64 kOrvan29CameraState = 0x4;
const quint64 kOrvan29NightState = 0x8;
enum : int { Orvan29RadarItem = 7, Orvan29TrajectoryItem = 8 };
enum : quint8 { Orvan29HeldCode = 16 };

const char kOrvan29Context[] = "MCUAdapter_Orvan29";

int s_orvan29LedMs = 500;
int s_orvan29LongPressMs = 2000;

// Process-wide: the LED level, the values whose changes are reported, the
// touch state and whether the status bar's clock was switched on.
unsigned s_orvan29LedLevel = 1;
quint8 s_orvan29Lights = 0;
quint8 s_orvan29FrontRadar = 0;
quint8 s_orvan29RearRadar = 0;
quint8 s_orvan29Doors = 0;
BoxTouch s_orvan29Touch;
bool s_orvan29ClockShown = false;

// The Qt key of a box key code; Qt::Key_unknown for a code without one.
// Code 16 is Enter here; held, it becomes the voice key.
unsigned orvan29Key(quint8 code)
{
    switch (code) {
    case 4: return Qt::Key_Home;
    case 5: return Qt::Key_Back;
    case 16: return Qt::Key_Enter;
    case 17: return Qt::Key_Up;
    case 18: return Qt::Key_Down;
    case 19: return Qt::Key_Launch5;
    case 20: return Qt::Key_Launch6;
    case 25: return Qt::Key_Left;
    case 26: return Qt::Key_Right;
    case 32: return Qt::Key_ToggleCallHangup;
    case 33: return Qt::Key_MediaPrevious;
    case 34: return Qt::Key_MediaNext;
    case 35: return Qt::Key_Enter;
    case 36: return Qt::Key_VolumeUp;
    case 37: return Qt::Key_VolumeDown;
    case 38: return Qt::Key_Mode_switch;
    case 39: return Qt::Key_VoiceDial;
    default: return Qt::Key_unknown;
    }
}

// The levels of the four sensors of a radar byte, sensor i in bits 2i and
// 2i+1: 0 none, 1 far (5), 2 middle (3), 3 near (1).
QByteArray orvan29RadarLevels(quint8 bits)
{
    static const char levels[4] = { 0, 5, 3, 1 };
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = levels[(bits >> (2 * i)) & 0x03];
    return bytes;
}

// -40 .. 39 degrees from the steering byte, 128 straight ahead.
int orvan29SteeringAngle(quint8 s)
{
    if (s > 128)
        return int(float(s - 128) / 128.0f * 40.0f);
    if (s < 128)
        return int(float(128 - s) / 128.0f * -40.0f);
    return 0;
}

// Panel timing, every number little-endian 32-bit: 0..3 pixel clock, 4
// width, 8 height, 12 HFP, 16 HBP, 20 VFP, 24 VBP, 28 HSW, 32 VSW; 36 and
// 37 the sync polarities (1: active low), 38 the clock polarity.
const VyrdataLayout &orvan29Layout()
{
    static const VyrdataLayout layout = {
        kOrvan29PanelBytes, false, 0,
        {
            { "LCD_CLOCK", "CLKPolarity", 38, 1, VyrdataField::AboveOneIsSet, 0, 0 },
            { "LCD_TIMMING", "Width", 4, 4, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "Height", 8, 4, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "HFP", 12, 4, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HBP", 16, 4, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VFP", 20, 4, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VBP", 24, 4, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HSW", 28, 4, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VSW", 32, 4, VyrdataField::Number, 0, 255 },
            { "LCD_TIMMING", "IHS", 36, 1, VyrdataField::OneIsClear, 0, 0 },
            { "LCD_TIMMING", "IVS", 37, 1, VyrdataField::OneIsClear, 0, 0 },
            { "LCD_TIMMING", "IOE", 0, 0, VyrdataField::Fixed, 0, 0 },
        },
    };
    return layout;
}

void orvan29Notice(unsigned target, quint64 code, quint64 value)
{
    ZovEvent event(APP_ID_MCU, target, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

} // namespace

void MCUAdapter_Orvan29::setLedPeriod(int milliseconds)
{
    s_orvan29LedMs = milliseconds;
}

void MCUAdapter_Orvan29::setLongPressDelay(int milliseconds)
{
    s_orvan29LongPressMs = milliseconds;
}

MCUAdapter_Orvan29::MCUAdapter_Orvan29()
    : RaiseFramed<MCUAdapter>(nullptr)
    , m_longPressTimer(this)
    , m_ledTimer(this)
    , m_led(new GPIOOperater(kOrvan29LedGpio))
    , m_list(*CarSettingFamily::of(29), this, this)
{
    m_longPressTimer.setObjectName(QStringLiteral("longPressTimer"));
    m_ledTimer.setObjectName(QStringLiteral("ledTimer"));
    m_led->setDir("out");
    m_led->setValue(1);
    setWritePackageIntval(m_list.family()->writeInterval);
}

MCUAdapter_Orvan29::~MCUAdapter_Orvan29()
{
    // The pin stays exported at its last level.
    delete m_led;
}

void MCUAdapter_Orvan29::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 19200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

//   0xF1: the type wanted (0x71 version, 0x04 clock, 0x30 panel timing)
void MCUAdapter_Orvan29::sendRequest(quint8 type)
{
    const quint8 data[1] = { type };
    writeDatas(RaiseFrame::make(Orvan29Request, data, 1));
}

QString MCUAdapter_Orvan29::setItemName(int id) const
{
    switch (id) {
    case Orvan29RadarItem: return QCoreApplication::translate(kOrvan29Context, "Radar");
    case Orvan29TrajectoryItem: return QCoreApplication::translate(kOrvan29Context, "Trajectory");
    default: return QString();
    }
}

QStringList MCUAdapter_Orvan29::setItemValueTexts(int id) const
{
    if (id != Orvan29RadarItem && id != Orvan29TrajectoryItem)
        return QStringList();
    return { QCoreApplication::translate(kOrvan29Context, "Off"), QCoreApplication::translate(kOrvan29Context, "On") };
}

// Both items are overlays of the reversing camera; the box never gets them.
void MCUAdapter_Orvan29::sendSettingToMcu(int id, int valueIndex)
{
    const quint64 on = valueIndex == 1 ? 1 : 0;
    if (id == Orvan29RadarItem)
        orvan29Notice(APP_ID_BACKSIGHT, APP_NOTIFY_DRIVER_RADAR, on);
    else if (id == Orvan29TrajectoryItem)
        orvan29Notice(APP_ID_BACKSIGHT, APP_NOTIFY_DRIVER_TRACK, on);
}

void MCUAdapter_Orvan29::translateApp()
{
    m_list.translateApp();
}

void MCUAdapter_Orvan29::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

void MCUAdapter_Orvan29::onInited()
{
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(s_orvan29LongPressMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, &MCUAdapter_Orvan29::onLongPressTime);
    m_ledTimer.setInterval(s_orvan29LedMs);
    connect(&m_ledTimer, &QTimer::timeout, this, &MCUAdapter_Orvan29::onLEDTimeout);
    m_ledTimer.start();

    sendRequest(Orvan29Version);
    sendRequest(Orvan29Clock);
    sendRequest(Orvan29PanelTiming);

    m_list.initPage();
}

void MCUAdapter_Orvan29::onLEDTimeout()
{
    s_orvan29LedLevel = s_orvan29LedLevel == 1 ? 0 : 1;
    m_led->setValue(s_orvan29LedLevel);
}

void MCUAdapter_Orvan29::onRecvAppProtocol(const QByteArray &)
{
}

void MCUAdapter_Orvan29::onKeyEvent(uint, bool, bool)
{
}

// The camera flag follows a change of the camera bit alone.
void MCUAdapter_Orvan29::zovAppStateChange(quint64 states, quint64 changed)
{
    if (changed == kOrvan29CameraState)
        m_cameraShown = (states & kOrvan29CameraState) != 0;
}

void MCUAdapter_Orvan29::onRecvMcuProtocol(const QByteArray &frame)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan29::*)(const quint8 *, int)>;
    static const Rule rules[] = {
        { Orvan29Key, 2, &MCUAdapter_Orvan29::onKey },
        { Orvan29CarStatus, 7, &MCUAdapter_Orvan29::onCarStatus },
        { Orvan29Clock, 7, &MCUAdapter_Orvan29::onClock },
        { Orvan29Touch, 5, &MCUAdapter_Orvan29::onTouch },
        { Orvan29PanelTiming, 0, &MCUAdapter_Orvan29::onPanelTiming },
        { Orvan29Version, 9, &MCUAdapter_Orvan29::onVersion },
    };
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    if (const Rule *rule = RaiseFrame::ruleFor(frame, length, rules, "MCUAdapter_Orvan29"))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(frame.constData()) + 3, length);
}

void MCUAdapter_Orvan29::click(unsigned key)
{
    ZovApplication *app = ZovApplication::instance();
    app->simulateKey(key, true, false);
    app->simulateKey(key, false, false);
}

//   d[0] key code, d[1] 0 released, anything else pressed
// Code 16 is held: Enter when released within the long-press time, the
// voice key once when held longer. While it is held, other codes only end
// the hold (their release clicks their key).
void MCUAdapter_Orvan29::onKey(const quint8 *d, int)
{
    const quint8 code = d[0];
    const bool pressed = d[1] != 0;
    const unsigned key = orvan29Key(code);
    if (code == Orvan29HeldCode)
        m_heldKey = Qt::Key_VoiceDial;

    if (m_heldKey == unsigned(Qt::Key_unknown)) {
        if (key == unsigned(Qt::Key_unknown))
            return;
        if (code == 25 || code == 26)
            click(key);
        else
            ZovApplication::instance()->simulateKey(key, pressed, false);
        return;
    }

    if (pressed) {
        if (!m_longPressTimer.isActive() && !m_longPressed) {
            m_longPressTimer.setInterval(s_orvan29LongPressMs);
            m_longPressTimer.start();
        }
        return;
    }
    m_longPressTimer.stop();
    m_heldKey = Qt::Key_unknown;
    if (!m_longPressed)
        click(key);
    m_longPressed = false;
}

void MCUAdapter_Orvan29::onLongPressTime()
{
    if (m_heldKey == unsigned(Qt::Key_unknown))
        return;
    click(m_heldKey);
    m_longPressed = true;
}

//   d[0] bit 2 lights on, d[3] steering position (128 straight), d[4] front
//   radar, d[5] rear radar (two bits a sensor), d[6] doors (low four bits)
void MCUAdapter_Orvan29::onCarStatus(const quint8 *d, int)
{
    ZovApplication *app = ZovApplication::instance();
    const quint8 lights = (d[0] >> 2) & 0x01;
    if (lights != s_orvan29Lights) {
        s_orvan29Lights = lights;
        ZovEvent event(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(lights ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, kOrvan29NightState);
        QCoreApplication::sendEvent(app, &event);
    }
    if (m_cameraShown) {
        ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
        event.setVariantParam(orvan29SteeringAngle(d[3]));
        app->dispatchZovEvent(&event);
    }
    const struct {
        quint8 *last;
        quint8 value;
        quint64 code;
    } radars[] = {
        { &s_orvan29FrontRadar, d[4], APP_NOTIFY_FRONT_RADAR },
        { &s_orvan29RearRadar, d[5], APP_NOTIFY_REAR_RADAR },
    };
    for (const auto &radar : radars) {
        if (radar.value == *radar.last)
            continue;
        *radar.last = radar.value;
        ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
        event.setParams(radar.code, 0);
        event.setByteArrayParams(orvan29RadarLevels(radar.value));
        app->dispatchZovEvent(&event);
    }
    if (d[6] != s_orvan29Doors) {
        s_orvan29Doors = d[6];
        orvan29Notice(APP_ID_BACKSIGHT, APP_NOTIFY_DOORS, d[6] & 0x0F);
    }
}

void MCUAdapter_Orvan29::onClock(const quint8 *d, int)
{
    setBoxClock(d, &s_orvan29ClockShown, kOrvan29Context);
}

void MCUAdapter_Orvan29::onTouch(const quint8 *d, int)
{
    s_orvan29Touch.inject(d);
}

// A data set built from the box's panel, installed (and the unit rebooted)
// when it is not the one in use.
void MCUAdapter_Orvan29::onPanelTiming(const quint8 *d, int n)
{
    QString path;
    if (buildVyrdata(orvan29Layout(), d, n, kOrvan29Context, &path) == VyrdataBuild::Written)
        switchVyrdata(path, nullptr);
}

//   d[2] year - 2000, d[3] month, d[4] day, d[6..8] version, big-endian;
//   d[0], d[1], d[5] unused
// The text's date is unpadded, as the version readers show it; the log
// line names its parts apart.
void MCUAdapter_Orvan29::onVersion(const quint8 *d, int)
{
    const unsigned version = unsigned(d[6]) * 65536 + unsigned(d[7]) * 256 + d[8];
    const QString text = QStringLiteral("V%1_%2%3%4").arg(version).arg(2000 + d[2]).arg(d[3]).arg(d[4]);
    qDebug("MCUAdapter_Orvan29: box version %u, built year %d month %d day %d", version, 2000 + d[2], d[3], d[4]);
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), text);
}
