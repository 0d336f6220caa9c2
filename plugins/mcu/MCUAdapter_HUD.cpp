/*
 * Turns light-sensor readings into a display backlight and rewrites steering-wheel keys, leaving
 * frames of other groups to the base adapter. A reading becomes a target in onLightFrame; larger
 * changes are walked by onAutoBacklightTimer, small ones are set directly, and both end in
 * setBackLightValue, which sends the value on while the tag is on. Key events enter through
 * filterKey and leave as a new press and release of the chosen key. onInited registers the key
 * filter and connects the timer, so neither the keys nor the walk work before it.
 */
#include "MCUAdapter_HUD.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "CtrlKeyPair.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdlib>

namespace {

const AppTagId kTagAutoBacklight = AppTagId(0x11019);

// Group 23 command 17: the light sensor, data {high, low}.
const quint8 kGroupSensor = 0x17;
const quint8 kCommandLight = 0x11;

const int kStepIntervalMs = 100;
// The goal follows a new target only past these distances.
const int kIdleMoveDistance = 5;
const int kWalkingMoveDistance = 14;
// A small change is applied at once at most this often.
const quint64 kDirectChangeGapMs = 5000;
const quint64 kLongPressMs = 1500;

// Steering-wheel keys.
const unsigned kKeyEnter = 0x1000005;
const unsigned kKeyHome = 0x1000010;
const unsigned kKeyLeft = 0x1000012;
const unsigned kKeyUp = 0x1000013;
const unsigned kKeyRight = 0x1000014;
const unsigned kKeyDown = 0x1000015;
const unsigned kKeyBack = 0x1000061;
// What they turn into.
const unsigned kKeyPrevious = 0x1000082;
const unsigned kKeyNext = 0x1000083;
const unsigned kKeyCall = 0x1100004;
const unsigned kKeyHangUp = 0x1100005;
const unsigned kKeyVoiceDial = 0x1100008;
const unsigned kNoKey = 0x1FFFFFF;

const quint64 kCallStates = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;

// One process, one light sensor and one wheel.
bool s_lightSeen = false;
quint64 s_lastDirectChangeMs = 0;
quint64 s_keyPressMs = 0;
bool s_longPressHandled = false;

// The receiver runs before this returns, and sendEvent takes no ownership, so the event can live
// on the stack.
void sendToApp(unsigned source, unsigned target, ZovEventType type, quint64 p1, quint64 p2,
               const QVariant &variant = QVariant(0))
{
    ZovEvent event(source, target, type);
    event.setParams(p1, p2);
    event.setVariantParam(variant);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

} // namespace

MCUAdapter_HUD::MCUAdapter_HUD(QObject *parent)
    : MCUAdapter_Orvan03(parent)
{
    backlightGoal = 0;
    autoBacklight = ZovApplication::instance()->getTag(kTagAutoBacklight, false).toBool();
    setWritePackageIntval(30);
}

MCUAdapter_HUD::~MCUAdapter_HUD()
{
    if (ZovApplication *app = ZovApplication::instance())
        app->unRegisterZovKeyFilterForSWC(this);
}

void MCUAdapter_HUD::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

void MCUAdapter_HUD::translateApp()
{
}

// The product-4 pin of the own MCU does not exist here.
void MCUAdapter_HUD::zovAppStateChange(quint64 states, quint64 changed)
{
    Q_UNUSED(states);
    Q_UNUSED(changed);
}

void MCUAdapter_HUD::zovAppNotify(ZovEvent *event)
{
    if (!event || event->getParam() != APP_NOTIFY_TAG_CHANGED || event->getParam2() != quint64(kTagAutoBacklight))
        return;
    autoBacklight = ZovApplication::instance()->getTag(kTagAutoBacklight, false).toBool();
    // setBackLightValue keeps updating backlightValue while the tag is off, so switching it on
    // sends the current value at once instead of waiting for the next reading.
    if (autoBacklight)
        sendBacklight(backlightValue);
    qDebug() << "recv auto bakclight notifiy" << autoBacklight;
}

void MCUAdapter_HUD::onRecvMcuProtocol(const QByteArray &frame)
{
    // Group 23 ends here: its other commands are dropped, not passed to the base. The size test
    // comes first so that bytes 2 to 6 exist.
    if (frame.size() > 6 && quint8(frame.at(2)) == kGroupSensor) {
        if (quint8(frame.at(3)) == kCommandLight)
            onLightFrame(frame);
        return;
    }
    MCUAdapter_Orvan03::onRecvMcuProtocol(frame);
}

void MCUAdapter_HUD::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_HUD::onInited()
{
    MCUAdapter_Orvan03::onInited();
    ZovApplication *app = ZovApplication::instance();

    // No video app on this product.
    sendToApp(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, APP_ID_VIDEO, 0);

    app->registerZovKeyFilterForSWC(this);
    app->registerTagChangeNotify(kTagAutoBacklight, APP_ID_MCU);

    // The wheel's keys, all on the first line; the main program copies the
    // list, which lives as long as the process.
    static const QList<CtrlKeyPair> wheelKeys = {
        { kKeyUp, 0xFF02BC },      // ADC 700
        { kKeyDown, 0xFF0258 },    // ADC 600
        { kKeyLeft, 0xFF00C8 },    // ADC 200
        { kKeyEnter, 0xFF0064 },   // ADC 100
        { kKeyRight, 0xFF01F4 },   // ADC 500
        { kKeyHome, 0xFF012C },    // ADC 300
        { kKeyBack, 0xFF0190 },    // ADC 400
    };
    sendToApp(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY, APP_NOTIFY_REPLACE_CTRLKEY_MAP, 21,
              QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&wheelKeys))));

    backlightTimer.setInterval(kStepIntervalMs);
    // UniqueConnection keeps a repeated call from connecting the slot twice, which would double
    // the step per tick.
    connect(&backlightTimer, &QTimer::timeout, this, &MCUAdapter_HUD::onAutoBacklightTimer,
            Qt::UniqueConnection);
}

// Up to 40 the percentage falls by one per unit; above that it is 40 * g * g, cut to an integer.
// Light 40 gives 60, light 41 gives 38, and light 1000 gives g 0.5, h 0.75 and so 10. Without the
// cap at 2000, g would turn negative and its square would make the display brighter again.
int MCUAdapter_HUD::backlightForLight(unsigned light)
{
    if (light <= 40)
        return 100 - int(light);
    const float g = 1.0f - float(qMin(light, 2000u)) / 2000.0f;
    const float h = float(1.0 - double(g) * double(g));
    return int(40.0f - 40.0f * h);
}

//  FA seq 17 11 N hi lo ... xor AF: the light reading hi * 256 + lo.
void MCUAdapter_HUD::onLightFrame(const QByteArray &frame)
{
    const int length = quint8(frame.at(4));
    // A frame without data is already seven bytes long, so the size alone is not enough: N must be
    // at least 2 for bytes 5 and 6 to be data rather than the checksum and the end byte.
    if (length < 2 || frame.size() < 5 + 2) {
        qDebug() << "light frame without its two data bytes, ignored:" << frame.toHex().toUpper().constData();
        return;
    }
    // High byte first: 03 E8 gives 3 * 256 + 232 = 1000.
    const unsigned light = quint8(frame.at(5)) * 256u + quint8(frame.at(6));
    const int target = backlightForLight(light);
    backlightTarget = target;

    const quint64 now = GetTickCountMs();
    // The first reading starts the five-second gap, so no small change is applied directly before
    // it has passed.
    if (!s_lightSeen) {
        s_lightSeen = true;
        s_lastDirectChangeMs = now;
    }

    // Measured from the goal, not from the value reached so far. With the goal at 60 and the timer
    // idle, a target of 54 (distance 6) starts a walk. During a walk 48 (distance 12) is ignored,
    // while 40 (distance 20) moves the goal, so small swings do not keep redirecting it.
    const int distance = std::abs(backlightGoal - target);
    if (distance > kIdleMoveDistance) {
        if (!backlightTimer.isActive()) {
            backlightGoal = target;
            backlightTimer.start();
        } else if (distance > kWalkingMoveDistance) {
            backlightGoal = target;
        }
        return;
    }
    // A small change also waits for a running walk to finish, since setting the value here would
    // make the walk jump.
    if (now - s_lastDirectChangeMs < kDirectChangeGapMs || backlightTimer.isActive())
        return;
    backlightGoal = target;
    setBackLightValue(target);
    s_lastDirectChangeMs = now;
}

// The tick that comes within 1 of the goal stops the timer and sets the goal itself. From 0 to 60
// takes 59 ticks, about 5.9 seconds: the last one sets 59 and then 60.
void MCUAdapter_HUD::onAutoBacklightTimer()
{
    if (backlightValue < backlightGoal)
        setBackLightValue(backlightValue + 1);
    else if (backlightValue > backlightGoal)
        setBackLightValue(backlightValue - 1);
    if (std::abs(backlightGoal - backlightValue) <= 1) {
        backlightTimer.stop();
        setBackLightValue(backlightGoal);
    }
}

void MCUAdapter_HUD::setBackLightValue(int value)
{
    backlightValue = value;
    if (autoBacklight)
        sendBacklight(value);
}

// The settings app sets the display's backlight to this percentage.
void MCUAdapter_HUD::sendBacklight(int value)
{
    sendToApp(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_NOTIFY, APP_NOTIFY_BACKLIGHT, quint64(qint64(value)));
}

bool MCUAdapter_HUD::isCallState() const
{
    return ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & kCallStates;
}

void MCUAdapter_HUD::injectClick(unsigned key)
{
    ZovApplication *app = ZovApplication::instance();
    app->simulateKey(key, true, false);
    app->simulateKey(key, false, false);
}

bool MCUAdapter_HUD::filterKey(unsigned key, bool pressed, bool autoRepeat)
{
    qDebug() << "filterKey" << key << pressed << autoRepeat;
    const quint64 now = GetTickCountMs();
    // A press does not click yet, since it may become a long one. The long action fires on the
    // first repeat at least 1500 ms after the initial press, and s_longPressHandled keeps later
    // repeats quiet. Keys without a long action leave the flag unset and still click on release.
    if (pressed) {
        if (!autoRepeat)
            s_keyPressMs = now;
        if (s_longPressHandled || now - s_keyPressMs < kLongPressMs)
            return true;
        switch (key) {
        case kKeyEnter:
            s_longPressHandled = true;
            injectClick(kKeyVoiceDial);
            break;
        case kKeyLeft: {
            s_longPressHandled = true;
            // Toggles the screen: the screen-off state is removed when it is set and added when it
            // is not.
            const quint64 states = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
            const quint64 code = (states & APP_STATE_SCREEN_OFF) ? APP_NOTIFY_REMOVE_APP_STATES
                                                                 : APP_NOTIFY_ADD_APP_STATES;
            sendToApp(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY, code, APP_STATE_SCREEN_OFF);
            break;
        }
        case kKeyUp:
            s_longPressHandled = true;
            injectClick(kKeyPrevious);
            break;
        case kKeyDown:
            s_longPressHandled = true;
            injectClick(kKeyNext);
            break;
        default:
            break;
        }
        return true;
    }

    // The release of a long press was the long press.
    if (s_longPressHandled) {
        s_longPressHandled = false;
        return true;
    }
    if (key == kNoKey)
        return true;
    // Reached only on the release of a short press, so a call changes what Home and Back click but
    // leaves the long presses as they are.
    if (isCallState()) {
        if (key == kKeyHome)
            key = kKeyCall;
        else if (key == kKeyBack)
            key = kKeyHangUp;
    }
    injectClick(key);
    return true;
}
