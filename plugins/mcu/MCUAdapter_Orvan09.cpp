/*
 * Turns the key box's frames into Qt keys, mouse events and requests to the main program. The flag
 * bits of a frame make it a key or a touch. Keys go through the qtKey table, with a timer that
 * tells a short press of enter from a long one; touches pass through a small press state that also
 * counts taps for the calibration. Touch and LED state are file statics shared by the whole
 * process, while longPressKey and the timers belong to the adapter. Frames to the box are built by
 * sendToBox.
 */
#include "MCUAdapter_Orvan09.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "KeyBoxFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>

namespace {

// Frames to the box: 51 00 88 d3 00.
const quint8 kCommandState = 0x51;
const quint8 kBoxState = 0x88;
const quint8 kBoxStart = 0x01;
const quint8 kBoxExit = 0xA0;
const quint8 kBoxMediaOn = 0x02;
const quint8 kBoxMediaOff = 0x00;

const unsigned kCodeEnter = 7;
const unsigned kCodeLightsOn = 208;
const unsigned kCodeLightsOff = 209;
const unsigned kCodeMusic = 170;

const unsigned kKeyVoiceDial = 0x01100008;
const unsigned kKeyCallToggle = 0x01100007;
const int kLongPressMs = 1000;
const int kLedBlinkMs = 1000;

// The window is measured from the tap that opened it, not from the latest one.
const quint64 kTapWindowMs = 3000;
const int kTapsForCalibration = 10;

const unsigned kAppExit = APP_ID_MCU_SUB_FIRST;   // 513, the launcher's "Exit" icon

// One box per process.
int s_ledLevel = 1;
quint8 s_touchState = KeyBoxFrame::ActionRelease;
int s_tapCount = 0;
quint64 s_tapWindowStart = 0;
int s_lastX = 0;
int s_lastY = 0;
bool s_productIdRead = false;
QString s_productId;

void sendToMain(unsigned target, ZovEventType type, quint64 p1, quint64 p2)
{
    ZovEvent event(APP_ID_MCU, target, type);
    event.setParams(p1, p2);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

} // namespace

MCUAdapter_Orvan09::MCUAdapter_Orvan09(QObject *parent)
    : KeyBoxAdapter(parent, 9600, KeyBoxFrame::SixBytes)
    , longPressTimer(this)
    , ledTimer(this)
    , ledGpio(37)
    , secondGpio(96)
{
    longPressTimer.setSingleShot(true);
    longPressTimer.setInterval(kLongPressMs);
    connect(&longPressTimer, &QTimer::timeout, this, &MCUAdapter_Orvan09::onLongPressTimeout);
    ledTimer.setInterval(kLedBlinkMs);
    connect(&ledTimer, &QTimer::timeout, this, &MCUAdapter_Orvan09::onLEDTimer);
}

MCUAdapter_Orvan09::~MCUAdapter_Orvan09() = default;

quint8 MCUAdapter_Orvan09::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::checkSum(bytes, start, count);
}

quint8 MCUAdapter_Orvan09::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::checkSum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan09::makeMcuProtocol(char command, const char *data)
{
    return KeyBoxFrame::make(quint8(command), data);
}

void MCUAdapter_Orvan09::sendToBox(quint8 d2, quint8 d3)
{
    const char data[4] = { 0x00, char(d2), char(d3), 0x00 };
    writeDatas(makeMcuProtocol(char(kCommandState), data));
}

void MCUAdapter_Orvan09::onInited()
{
    ZovApplication *app = ZovApplication::instance();
    sendToBox(kBoxState, kBoxStart);
    // Outside the setting's check: the title exists with or without the icon, and translateApp
    // renews it either way.
    AppendAppTitle(kAppExit, AppTitleFromAppId(APP_ID_EXIT));
    if (app->getFactorySetting(QStringLiteral("EnableBackToCar"), 1).toInt() == 1) {
        // Sent as the CAN plugin's; the launcher does not look at the source.
        auto *event = new ZovEvent(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
        event->setParams(kAppExit, 0);
        event->setStringParams(QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/exitcar_di_n.png"),
                                                           QStringLiteral(":/launcher/exitcar_di_h.png")));
        QCoreApplication::postEvent(app, event);
    }
    if (app->getZovProductValue(QStringLiteral("ProductId")).toString() == QLatin1String("Orvan-L3")) {
        ledTimer.start();
        ledGpio.setDir("out");
        // Matches the initial s_ledLevel of 1, so the first tick, a second later, turns the level
        // to 0.
        ledGpio.setValue(1);
        secondGpio.setDir("out");
        secondGpio.setValue(1);
    }
}

void MCUAdapter_Orvan09::translateApp()
{
    TranslateAppTitle(kAppExit, AppTitleFromAppId(APP_ID_EXIT));
}

//   51 00 88 A0 00: back to the car's own screen
void MCUAdapter_Orvan09::showApp(unsigned appId)
{
    if (appId == kAppExit)
        sendToBox(kBoxState, kBoxExit);
}

//   51 00 88 02 00 / 51 00 88 00 00: a media source came or went (Orvan-L2)
void MCUAdapter_Orvan09::zovAppStateChange(quint64 states, quint64 changed)
{
    // Read at the first state change and kept, so the tag must be set by then.
    if (!s_productIdRead) {
        s_productIdRead = true;
        s_productId = ZovApplication::instance()->getTag(APP_TAG_PRODUCT_ID).toString();
    }
    // Compared for equality, so changed must hold exactly one of these bits; a change of two at
    // once sends nothing.
    if (changed != APP_STATE_ANDROID_PHONE_USB && changed != APP_STATE_APPLE_PHONE_USB
            && changed != APP_STATE_DISK_MOUNTED)
        return;
    if (s_productId != QLatin1String("Orvan-L2"))
        return;
    sendToBox(kBoxState, (states & changed) ? kBoxMediaOn : kBoxMediaOff);
}

void MCUAdapter_Orvan09::onLEDTimer()
{
    s_ledLevel = s_ledLevel == 1 ? 0 : 1;
    ledGpio.setValue(unsigned(s_ledLevel));
}

// Gives the Qt::Key value of a box code. NoKey is the answer for codes with an action of their own
// (170, 208, 209) as well as for unknown ones, so onKeyFrame tests those after it.
unsigned MCUAdapter_Orvan09::qtKey(unsigned code)
{
    switch (code) {
    case 1: return 0x01000013;     // Up
    case 2: return 0x01000015;     // Down
    case 3: return 0x010000A7;
    case 4: return 0x010000A8;
    case 5: return 0x01000061;     // Back
    case 6: return 0x01000010;     // Home
    case 7: return 0x01000005;     // Enter
    case 8: return 0x01000014;     // Right
    case 9: return 0x01000012;     // Left
    case 161: return 0x01000086;   // MediaTogglePlayPause
    case 162: return 0x01000082;   // MediaPrevious
    case 163: return 0x01000083;   // MediaNext
    case 164: return 0x01000072;   // VolumeUp
    case 165: return 0x01000070;   // VolumeDown
    case 166: return 0x01100007;   // ToggleCallHangup
    case 167: return 0x01000071;   // VolumeMute
    case 168: return 0x01100008;   // VoiceDial
    case 169: return 0x010000D7;
    default: return NoKey;
    }
}

void MCUAdapter_Orvan09::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < KeyBoxFrame::Size)
        return;
    const quint8 flags = quint8(frame.at(0));
    const int action = KeyBoxFrame::action(flags);
    // The key flag goes first: a frame with both flags is a key.
    if (flags & KeyBoxFrame::FlagKey)
        onKeyFrame(KeyBoxFrame::word(frame, 2), action);
    else if (flags & KeyBoxFrame::FlagTouch)
        onTouchFrame(int(KeyBoxFrame::word(frame, 1)), int(KeyBoxFrame::word(frame, 3)), action);
}

// Enter released after 400 ms stops the 1000 ms timer and is clicked as Enter. Held for 1500 ms,
// the timer fires first, onLongPressTimeout clicks the long-press key, and the release finds the
// timer stopped and sends nothing. So one press gives one or the other. Keys arriving with nothing
// armed are passed on frame by frame.
void MCUAdapter_Orvan09::onKeyFrame(unsigned code, int action)
{
    const unsigned key = qtKey(code);
    if (key != NoKey) {
        // Every frame of the enter key arms voice dialling for a long press.
        if (code == kCodeEnter)
            longPressKey = kKeyVoiceDial;
        if (action == KeyBoxFrame::ActionNone)
            return;
        if (longPressKey == NoKey) {
            ZovApplication::instance()->simulateKey(int(key), action != KeyBoxFrame::ActionRelease,
                                                    action == KeyBoxFrame::ActionHeld);
            return;
        }
        // A long press pending: the key itself goes at a release in time.
        if (action == KeyBoxFrame::ActionPress) {
            longPressTimer.start();
        } else if (action == KeyBoxFrame::ActionRelease && longPressTimer.isActive()) {
            longPressTimer.stop();
            // Disarms, or the next key would also wait for its release.
            longPressKey = NoKey;
            clickKey(key);
        }
        return;
    }
    // The code alone says on or off; the action is not looked at, so press and release both set
    // the same state.
    if (code == kCodeLightsOn || code == kCodeLightsOff) {
        sendHeadlights(code == kCodeLightsOn, APP_ID_MCU);
    } else if (code == kCodeMusic && action == KeyBoxFrame::ActionPress) {
        sendToMain(APP_ID_MUSIC, ZOV_EVENT_SHOW_APP, 0, 0);
    }
}

void MCUAdapter_Orvan09::onLongPressTimeout()
{
    if (longPressKey == NoKey)
        return;
    unsigned key = longPressKey;
    // Enter held during a call toggles the call instead of starting voice dialling.
    if (key == kKeyVoiceDial && callActive())
        key = kKeyCallToggle;
    clickKey(key);
    longPressKey = NoKey;
}

void MCUAdapter_Orvan09::touch(int type, int x, int y)
{
    s_lastX = x;
    s_lastY = y;
    ZovApplication::instance()->simulateMouse(type, x, y);
}

void MCUAdapter_Orvan09::onTouchFrame(int x, int y, int action)
{
    const bool down = s_touchState == KeyBoxFrame::ActionPress;
    switch (action) {
    case KeyBoxFrame::ActionPress:
        if (down)
            break;   // a second press: a move
        s_touchState = KeyBoxFrame::ActionPress;
        {
            // Ten taps within 3 s: the touch calibration, while nothing
            // else needs the screen.
            const quint64 now = GetTickCountMs();
            // With taps every 250 ms from 1000 ms, the first sets the count to 1 and the window
            // start to 1000; the tenth, at 3250, is 2250 ms in and brings the count to 10.
            if (s_tapWindowStart == 0) {
                ++s_tapCount;
                s_tapWindowStart = now;
            } else if (now - s_tapWindowStart > kTapWindowMs) {
                s_tapCount = 0;
                s_tapWindowStart = now;
            } else {
                ++s_tapCount;
            }
            if (s_tapCount >= kTapsForCalibration) {
                // Reset before the check below, so when a disk or a linked app prevents the
                // calibration, a whole new series is needed.
                s_tapCount = 0;
                s_tapWindowStart = now;
                if (FileSystemService::GetMounteDiskCount() == 0
                        && ZovApplication::instance()->getTag(APP_TAG_LINKED_APP, 0).toUInt() == 0) {
                    sendToMain(APP_ID_MAIN, ZOV_EVENT_NOTIFY, APP_NOTIFY_CALIBRATE_SHOW, 0);
                    // The tap that opens the calibration is not injected as a press.
                    return;
                }
            }
        }
        touch(2, x, y);
        return;
    // A held frame is a move, even with no press seen before it.
    case KeyBoxFrame::ActionHeld:
        break;
    case KeyBoxFrame::ActionRelease:
        s_touchState = KeyBoxFrame::ActionRelease;
        // 0,0 is taken as a release without a position: after a touch at 400,240 the release is
        // injected there, not in the corner.
        if (x == 0 && y == 0) {
            x = s_lastX;
            y = s_lastY;
        }
        touch(3, x, y);
        return;
    default:
        if (!down)
            return;
        break;
    }
    touch(5, x, y);
}

// Frames from the main program are not passed on to the box.
void MCUAdapter_Orvan09::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
