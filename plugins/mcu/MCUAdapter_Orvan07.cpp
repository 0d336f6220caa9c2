#include "MCUAdapter_Orvan07.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KeyBoxFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "carsetting/CarSettingBox.h"

#include <QCoreApplication>

namespace {

// Frames to the box.
const quint8 kCommandState = 0x51;
const quint8 kCommandStart = 0x52;
const quint8 kBoxExit = 0x9C;
const quint8 kBoxCall = 0xFD;
const quint8 kBoxSource = 0xFE;

// Box key codes with an action of their own.
const unsigned kCodeLightsOff = 0x8D;
const unsigned kCodeLightsOn = 0x8E;
const unsigned kCodeVoiceOrHome = 0x9F;   // key 23 when held 750 ms, else 7
const quint64 kVoiceHoldMs = 749;         // more than this: held
const quint8 kKeyHome = 7;
const quint8 kKeyVoice = 23;

const quint8 kGroupInput = 19;
const quint8 kCommandKey = 33;

const unsigned kAppExit = APP_ID_MCU_SUB_FIRST;   // 513, the launcher's "Exit" icon

// The last key press, for 0x9F; one box per process.
quint64 s_lastPressMs = 0;

void postToLauncher(ZovEventType type, quint64 param, const QString &text = QString())
{
    // Sent as the CAN plugin's; the launcher does not look at the source.
    auto *event = new ZovEvent(APP_ID_CAN, APP_ID_LAUNCHER, type);
    event->setParams(param, 0);
    event->setStringParams(text);
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

} // namespace

MCUAdapter_Orvan07::MCUAdapter_Orvan07(QObject *parent)
    : KeyBoxAdapter(parent, 38400, KeyBoxFrame::SixBytes)
    , gpio(9)
{
}

MCUAdapter_Orvan07::~MCUAdapter_Orvan07() = default;

quint8 MCUAdapter_Orvan07::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::checkSum(bytes, start, count);
}

quint8 MCUAdapter_Orvan07::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::checkSum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan07::makeMcuProtocol(char command, const char *data)
{
    return KeyBoxFrame::make(quint8(command), data);
}

void MCUAdapter_Orvan07::sendToBox(quint8 command, quint8 d1, quint8 d2, quint8 d3, quint8 d4)
{
    const char data[4] = { char(d1), char(d2), char(d3), char(d4) };
    writeDatas(makeMcuProtocol(char(command), data));
}

void MCUAdapter_Orvan07::onInited()
{
    sendToBox(kCommandStart, 0x00, 0x26, 0x02, 0x00);
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &MCUAdapter_Orvan07::onModeAppChange, Qt::UniqueConnection);
    // No AV input on this box; an icon that returns to the car's screen.
    postToLauncher(ZOV_EVENT_REMOVE_ICON, APP_ID_AVIN);
    AppendAppTitle(kAppExit, AppTitleFromAppId(APP_ID_EXIT));
    postToLauncher(ZOV_EVENT_ADD_ICON, kAppExit,
                   QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/mycar_di_n.png"),
                                               QStringLiteral(":/launcher/mycar_di_h.png")));
    gpio.setDir("out");
    gpio.setValue(0);
}

void MCUAdapter_Orvan07::translateApp()
{
    TranslateAppTitle(kAppExit, AppTitleFromAppId(APP_ID_EXIT));
}

//   51 00 9C 00 00: back to the car's own screen
void MCUAdapter_Orvan07::showApp(unsigned appId)
{
    if (appId == kAppExit)
        sendToBox(kCommandState, 0x00, kBoxExit, 0x00, 0x00);
}

//   51 00 FD 00 v: v 1 a Bluetooth call, 2 a call of another source, 0 none;
//   only for a change of exactly one call bit.
void MCUAdapter_Orvan07::zovAppStateChange(quint64 states, quint64 changed)
{
    quint8 value;
    if (changed == APP_STATE_BT_CALL)
        value = (states & changed) ? 1 : 0;
    else if (changed == APP_STATE_OTHER_CALL)
        value = (states & changed) ? 2 : 0;
    else
        return;
    sendToBox(kCommandState, 0x00, kBoxCall, 0x00, value);
}

//   51 00 FE 01 v, twice: the audio-channel notice (v 1: channel 0)
void MCUAdapter_Orvan07::zovAppNotify(ZovEvent *event)
{
    if (!event || event->getParam() != APP_NOTIFY_AUDIO_CHANNEL)
        return;
    const quint8 value = quint8(event->getParam2() & 0xFF);
    sendToBox(kCommandState, 0x00, kBoxSource, 0x01, value);
    sendToBox(kCommandState, 0x00, kBoxSource, 0x01, value);
}

quint8 MCUAdapter_Orvan07::modeAppCode(unsigned modeApp)
{
    switch (modeApp) {
    case APP_ID_MUSIC: return 1;
    case APP_ID_VIDEO: return 2;
    case APP_ID_BLUETOOTH: return 3;
    case APP_ID_CARPLAY: return 4;
    case APP_ID_ANDROID_AUTO: return 5;
    case APP_ID_CARLIFE: return 6;
    case APP_ID_MIRRORING: return 7;
    default: return 0;
    }
}

//   51 00 FE 00 m: the source the unit plays
void MCUAdapter_Orvan07::onModeAppChange(uint newModeApp, uint previousModeApp)
{
    Q_UNUSED(previousModeApp);
    sendToBox(kCommandState, 0x00, kBoxSource, 0x00, modeAppCode(newModeApp));
}

quint8 MCUAdapter_Orvan07::keyNumber(unsigned code)
{
    switch (code) {
    case 0x80: return 7;
    case 0x81: return 6;
    case 0x84: return 12;
    case 0x85: return 13;
    case 0x86: return 2;
    case 0x87: return 1;
    case 0x88: return 4;
    case 0x89: return 5;
    case 0x8A: return 3;
    case 0x9C: return 23;
    case 0x9D: return 8;
    case 0x9E: return 9;
    case 0xA0: return 22;
    case 0xA1: return 21;
    case 0xA2: return 24;
    default: return 0;
    }
}

void MCUAdapter_Orvan07::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < KeyBoxFrame::Size)
        return;
    const quint8 flags = quint8(frame.at(0));
    const int action = KeyBoxFrame::action(flags);
    if (flags & KeyBoxFrame::FlagKey)
        onKeyFrame(frame, action);
    else if (flags & KeyBoxFrame::FlagTouch)
        onTouchFrame(frame, action);
}

void MCUAdapter_Orvan07::sendKey(quint8 action, quint8 key)
{
    const quint8 data[2] = { action, key };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kGroupInput, kCommandKey, data, 2));
}

void MCUAdapter_Orvan07::onKeyFrame(const QByteArray &frame, int action)
{
    if (action == KeyBoxFrame::ActionPress) {
        s_lastPressMs = GetTickCountMs();
        //   51 FF FF hi lo: the display data set "vyrdata<hi * 256 + lo>_*.ini"
        if (quint8(frame.at(1)) == 0xFF && quint8(frame.at(2)) == 0xFF) {
            const unsigned set = quint8(frame.at(3)) * 256u + quint8(frame.at(4));
            switchVyrdataByPrefix(QStringLiteral("vyrdata%1_").arg(set), nullptr);
            return;
        }
    }
    const unsigned code = KeyBoxFrame::word(frame, 2);
    if (const quint8 key = keyNumber(code)) {
        if (action != KeyBoxFrame::ActionNone)
            sendKey(quint8(action), key);
        return;
    }
    if (code == kCodeLightsOn || code == kCodeLightsOff) {
        sendHeadlights(code == kCodeLightsOn, APP_ID_MAIN);
        return;
    }
    // Home when released soon, voice when held: one press frame at the release.
    if (code == kCodeVoiceOrHome && action == KeyBoxFrame::ActionRelease) {
        const bool held = s_lastPressMs != 0 && GetTickCountMs() - s_lastPressMs > kVoiceHoldMs;
        s_lastPressMs = 0;
        sendKey(KeyBoxFrame::ActionPress, held ? kKeyVoice : kKeyHome);
    }
}

void MCUAdapter_Orvan07::onTouchFrame(const QByteArray &frame, int action)
{
    static const int types[] = { 0, 2, 5, 3 };   // press, move, release
    if (action == KeyBoxFrame::ActionNone)
        return;
    ZovApplication::instance()->simulateMouse(types[action], int(KeyBoxFrame::word(frame, 1)),
                                              int(KeyBoxFrame::word(frame, 3)));
}

void MCUAdapter_Orvan07::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
