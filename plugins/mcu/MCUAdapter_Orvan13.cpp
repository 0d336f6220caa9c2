/*
 * Turns the frames of a serial box into input and state for the main program: keys and touches are
 * simulated, headlight state and steering angle go out as events, and the clock, an output pin,
 * the display data set and a version file follow the box. onInited starts the box and asks for
 * version, clock and display timing; onRecvMcuProtocol looks each frame up in a table and hands
 * its data bytes to one handler. The long-press members link onKey with the timer, and
 * zovAppStateChange sets the flag that lets onCarStatus send steering angles.
 */
#include "MCUAdapter_Orvan13.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "carsetting/CarSettingBox.h"
#include "RaiseFrame.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QTime>

namespace {

enum Orvan13FrameType : quint8 {
    // from the box
    Orvan13Key = 0x02,
    Orvan13Status = 0x03,
    Orvan13Clock = 0x04,
    Orvan13Touch = 0x05,
    Orvan13Output = 0x09,
    Orvan13DisplayTiming = 0x0B,
    Orvan13Version = 0x71,
    // to the box
    Orvan13Start = 0x81,
    // The data byte of a request is the type of the frame wanted: F1 with 71 asks for the version.
    Orvan13Request = 0xF1,
};

const unsigned kOrvan13NoKey = 0x1FFFFFF;
const quint8 kOrvan13LongKeyCode = 16;
const unsigned short kOrvan13OutputGpio = 102;
const float kOrvan13TouchScale = 4096.0f;
// The data set is named by this many data bytes of the timing frame.
const int kOrvan13DisplayBytes = 32;
const char kOrvan13Context[] = "MCUAdapter_Orvan13";

unsigned orvan13Key(quint8 code)
{
    switch (code) {
    case 4: return Qt::Key_Home;
    case 5: return Qt::Key_Back;
    case 11: return Qt::Key_VoiceDial;
    case 17: return Qt::Key_Up;
    case 18: return Qt::Key_Down;
    case 19: return Qt::Key_MediaPrevious;
    case 20: return Qt::Key_MediaNext;
    case 25: return Qt::Key_Left;
    case 26: return Qt::Key_Right;
    default: return kOrvan13NoKey;
    }
}

// The steering position (0x80 straight ahead) as degrees, -40 to 39.
int orvan13SteeringAngle(quint8 v)
{
    // 0xC0 gives 64 / 128 * 40 = 20 and 0x40 gives -20. The cast cuts toward zero, so 0xFF gives
    // 39 (from 39.69), while 0x00 reaches -40. The divisor has to be a floating-point number: in
    // integers 0x81 to 0xFF would all come out as 0.
    if (v > 0x80)
        return int((v - 128) / 128.0 * 40);
    if (v < 0x80)
        return int((128 - v) / 128.0 * -40);
    return 0;
}

// Display timing, big-endian: 1..4 pixel clock, 5..6 width, 7..8 height,
// 9..10 HFP, 11..12 HSW, 13..14 HBP, 15 IHS, 16..17 VFP, 18..19 VSW,
// 20..21 VBP, 22 IVS, 26 clock polarity.
const VyrdataLayout &orvan13Layout()
{
    static const VyrdataLayout layout = {
        kOrvan13DisplayBytes, true, 1,
        {
            { "LCD_CLOCK", "CLKPolarity", 26, 1, VyrdataField::AboveOneIsSet, 0, 0 },
            { "LCD_TIMMING", "Width", 5, 2, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "Height", 7, 2, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "HFP", 9, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HSW", 11, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HBP", 13, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "IHS", 15, 1, VyrdataField::OneIsSet, 0, 0 },
            { "LCD_TIMMING", "VFP", 16, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VSW", 18, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VBP", 20, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "IVS", 22, 1, VyrdataField::OneIsSet, 0, 0 },
            { "LCD_TIMMING", "IOE", 0, 0, VyrdataField::Fixed, 0, 0 },
        },
    };
    return layout;
}

} // namespace

MCUAdapter_Orvan13::MCUAdapter_Orvan13(QObject *parent)
    : RaiseFramed<MCUAdapter>(parent)
    , m_longPressTimer(this)
    , m_longKey(kOrvan13NoKey)
    , m_outputPin(kOrvan13OutputGpio)
{
    m_longPressTimer.setObjectName(QStringLiteral("longPressTimer"));
    m_longPressTimer.setInterval(LongPressTickMs);
    m_outputPin.setDir("out");
    m_outputPin.setValue(0);
}

MCUAdapter_Orvan13::~MCUAdapter_Orvan13() = default;

void MCUAdapter_Orvan13::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 19200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

void MCUAdapter_Orvan13::sendFrame(quint8 type, quint8 data)
{
    writeDatas(RaiseFrame::make(type, &data, 1));
}

void MCUAdapter_Orvan13::onInited()
{
    connect(&m_longPressTimer, &QTimer::timeout, this, &MCUAdapter_Orvan13::onLongPressTick, Qt::UniqueConnection);
    sendFrame(Orvan13Start, 0x01);
    sendFrame(Orvan13Request, Orvan13Version);
    sendFrame(Orvan13Request, Orvan13Clock);
    sendFrame(Orvan13Request, Orvan13DisplayTiming);
}

// The camera flag follows bit 0x4 only when that bit alone changed.
void MCUAdapter_Orvan13::zovAppStateChange(quint64 states, quint64 changed)
{
    if (changed == APP_STATE_BACKSIGHT)
        m_cameraShown = states & APP_STATE_BACKSIGHT;
}

void MCUAdapter_Orvan13::onRecvAppProtocol(const QByteArray &)
{
}

void MCUAdapter_Orvan13::onKeyEvent(unsigned, bool, bool)
{
}

void MCUAdapter_Orvan13::onRecvMcuProtocol(const QByteArray &byteArray)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan13::*)(const quint8 *, int)>;
    // The second column has to cover the highest index the handler reads: onCarStatus reads d[3],
    // hence 4. The handlers ignore the length they are given, so one that reads further needs a
    // larger number here.
    static const Rule rules[] = {
        { Orvan13Key, 2, &MCUAdapter_Orvan13::onKey },
        { Orvan13Status, 4, &MCUAdapter_Orvan13::onCarStatus },
        { Orvan13Clock, 7, &MCUAdapter_Orvan13::onClock },
        { Orvan13Touch, 5, &MCUAdapter_Orvan13::onTouch },
        { Orvan13Output, 1, &MCUAdapter_Orvan13::onOutput },
        { Orvan13DisplayTiming, kOrvan13DisplayBytes, &MCUAdapter_Orvan13::onDisplayTiming },
        { Orvan13Version, 9, &MCUAdapter_Orvan13::onVersion },
    };
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0)
        return;
    // The data starts after three leading bytes. The pointer looks into byteArray, so a handler
    // must not keep it after the call.
    if (const Rule *rule = RaiseFrame::ruleFor(byteArray, length, rules, kOrvan13Context))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(byteArray.constData()) + 3, length);
}

//   d[0] key code, d[1] 0 released, else pressed
void MCUAdapter_Orvan13::onKey(const quint8 *d, int)
{
    const bool pressed = d[1] != 0;
    unsigned key = orvan13Key(d[0]);
    // Code 16 sets the long key on its press and on its release, so both reach the part below.
    // Other codes are forwarded at once while no long key is pending.
    if (d[0] == kOrvan13LongKeyCode) {
        m_longKey = Qt::Key_VoiceDial;
        key = Qt::Key_Enter;
    } else if (m_longKey == kOrvan13NoKey) {
        if (key != kOrvan13NoKey)
            ZovApplication::instance()->simulateKey(key, pressed, false);
        return;
    }

    // A long key is pending.
    if (pressed) {
        // Repeated press frames must not restart a running timer, or the held time would be
        // counted anew. Once the long key has fired, m_longFired blocks another start until the
        // release.
        if (!m_longPressTimer.isActive() && !m_longFired)
            startLongPress();
        return;
    }
    // The release decides: if the long key has not fired, a full press and release of Enter goes
    // out, otherwise nothing more. While a long key is pending, the release of another code lands
    // here too and sends that code's key.
    m_longPressTimer.stop();
    m_longKey = kOrvan13NoKey;
    if (!m_longFired && key != kOrvan13NoKey) {
        ZovApplication *app = ZovApplication::instance();
        app->simulateKey(key, true, false);
        app->simulateKey(key, false, false);
    }
    m_longFired = false;
}

void MCUAdapter_Orvan13::startLongPress()
{
    m_longPressStart = GetTickCountMs();
    m_longPressTimer.start();
}

void MCUAdapter_Orvan13::onLongPressTick()
{
    // The tick only polls; the held time comes from the clock, so the key fires on the first tick
    // at or after LongPressMs.
    if (GetTickCountMs() - m_longPressStart < quint64(LongPressMs))
        return;
    m_longPressTimer.stop();
    onLongPressTime();
}

void MCUAdapter_Orvan13::onLongPressTime()
{
    if (m_longKey == kOrvan13NoKey)
        return;
    ZovApplication *app = ZovApplication::instance();
    app->simulateKey(m_longKey, true, false);
    app->simulateKey(m_longKey, false, false);
    m_longFired = true;
}

//   d[0] bit 2 headlights on, d[3] steering position
void MCUAdapter_Orvan13::onCarStatus(const quint8 *d, int)
{
    const bool headlights = d[0] & 0x04;
    if (headlights != m_headlights) {
        m_headlights = headlights;
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        ZovEvent event(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(headlights ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
    if (m_cameraShown) {
        ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
        event.setVariantParam(orvan13SteeringAngle(d[3]));
        ZovApplication::instance()->dispatchZovEvent(&event);
    }
}

//   d[0] bit 0 12-hour clock, d[1] year - 2000, d[2] month, d[3] day,
//   d[4] hour, d[5] minute, d[6] second
void MCUAdapter_Orvan13::onClock(const quint8 *d, int)
{
    const int year = 2000 + d[1];
    // Checked before anything is set, so a frame with 30 February or hour 24 changes neither the
    // 12-hour tag nor the time.
    if (!QDate::isValid(year, d[2], d[3]) || !QTime::isValid(d[4], d[5], d[6])) {
        qWarning("%s: clock %d-%d-%d %d:%d:%d dropped", kOrvan13Context, year, d[2], d[3], d[4], d[5], d[6]);
        return;
    }
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, (d[0] & 0x01) ? 1 : 0);
    ZovApplication::setDateTime(year, d[2], d[3], d[4], d[5], d[6], false);
    // The flag is set only when a status bar was there, so later clock frames try again until one
    // is.
    if (!m_clockShown) {
        if (StatusBar *bar = ZovWindowManager::getStatusBar()) {
            bar->setTimeVisible(true);
            m_clockShown = true;
        }
    }
}

//   d[0] touching, d[1..2] x, d[3..4] y, big-endian on a scale of 4096
void MCUAdapter_Orvan13::onTouch(const quint8 *d, int)
{
    // Kept once valid, so a later change of the window size is not followed.
    if (!m_windowSize.isValid())
        m_windowSize = ZovApplication::getAppWindowSize();
    int type;
    if (d[0] != 0) {
        m_touchX = unsigned(d[1]) << 8 | d[2];
        m_touchY = unsigned(d[3]) << 8 | d[4];
        type = m_touching ? 5 : 2;
        m_touching = true;
    } else {
        m_touching = false;
        type = 3;
    }
    // On a release these are the last stored coordinates, as the release frame's own are not read.
    // In a window 1024 wide, 2048 gives x 512 and 4095 gives 1023, the last column.
    const int x = int(float(m_touchX) / kOrvan13TouchScale * float(m_windowSize.width()));
    const int y = int(float(m_touchY) / kOrvan13TouchScale * float(m_windowSize.height()));
    ZovApplication::instance()->simulateMouse(type, x, y);
}

//   d[0] 0x00 low, 0x10 high
void MCUAdapter_Orvan13::onOutput(const quint8 *d, int)
{
    // Other values leave the pin as it is.
    if (d[0] == 0x00)
        m_outputPin.setValue(0);
    else if (d[0] == 0x10)
        m_outputPin.setValue(1);
}

// The data set is written in full before it is switched to; the reboot
// waits for the reboot lock.
void MCUAdapter_Orvan13::onDisplayTiming(const quint8 *d, int)
{
    QString path;
    // onInited asks for this frame at every start, so each result but Written has to end here;
    // otherwise a start without a new data set would go on to the switch.
    if (buildVyrdata(orvan13Layout(), d, kOrvan13DisplayBytes, kOrvan13Context, &path) != VyrdataBuild::Written)
        return;
    qDebug() << kOrvan13Context << "display data set written:" << path;
    switchVyrdata(path, nullptr);
}

//   d[2..4] date (year - 2000, month, day), d[6..8] version digits
void MCUAdapter_Orvan13::onVersion(const quint8 *d, int)
{
    // d[6] to d[8] are one digit each: 1, 0, 5 with the date bytes 23, 11, 25 give V105_20231125.
    const QString text = QStringLiteral("V%1_%2%3%4")
            .arg(d[6] * 100 + d[7] * 10 + d[8]).arg(d[2] + 2000).arg(d[3]).arg(d[4]);
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), text);
}
