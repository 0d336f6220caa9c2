/*
 * Translates between a box on the serial line and the application's own events. Incoming frames
 * enter at onRecvMcuProtocol, which checks them and passes the data bytes to the handler for their
 * type; the handlers turn them into injected keys, events for the reversing view and other apps,
 * or a touch package for the core app. In the other direction, mode changes, backlight, speaker
 * switching, panel keys and the camera setting all end in writeKanvioData. onInited creates the
 * camera-view button and starts the ready frames, which run until onVersion stops them.
 */
#include "McuAdapter_Orvan22.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "HondaRadioWindow.h"
#include "ModeSelectDialog.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>
#include <QResource>

namespace {

// The type is the second byte of a frame. The types the box sends lie below 0x80 and the ones sent
// to it above, so a type also tells the direction.
enum Orvan22FrameType : quint8 {
    // from the box
    Orvan22CarStatus = 0x01,
    Orvan22WheelKey = 0x02,
    Orvan22RearRadar = 0x04,
    Orvan22FrontRadar = 0x05,
    Orvan22Doors = 0x06,
    Orvan22SteeringAngle = 0x0A,
    Orvan22Touch = 0x20,
    Orvan22Version = 0x7F,
    // to the box
    Orvan22Ready = 0x81,
    Orvan22ModeApp = 0x82,
    Orvan22Speaker = 0x8E,
    Orvan22PanelKey = 0x91,
    Orvan22Setting = 0xA0,
};

// Must stay equal to kAppRadioWindow in ModeSelectDialog.cpp: the strip leaves out an id it has no
// icon for, so a different number here would drop the radio from it.
const unsigned kOrvan22RadioApp = 612;
const quint64 kOrvan22ScreenSaverState = 0x2000;
// Has bit 0 set and so would pass the valid-bit test in onCarStatus; it needs a comparison of its
// own.
const quint8 kOrvan22InvalidStatus = 0xFF;
int s_orvan22ReadyIntervalMs = 200;

const char kOrvan22Context[] = "McuAdapter_Orvan22";

// Wheel key code -> Qt key; 0: nothing injected.
unsigned orvan22WheelKey(quint8 code)
{
    // 0 can stand for "no key" because no Qt key listed here has that value. Code 24 is absent
    // from the table, so it comes back as 0 and processSWCKey goes on to its own test for it.
    switch (code) {
    case 1: return Qt::Key_VolumeUp;
    case 2: return Qt::Key_VolumeDown;
    case 3: return Qt::Key_MediaNext;
    case 4: return Qt::Key_MediaPrevious;
    case 5: case 7: return Qt::Key_Bluetooth;
    case 8: return Qt::Key_Call;
    case 9: return Qt::Key_Hangup;
    case 10: return Qt::Key_Up;
    case 11: return Qt::Key_Down;
    case 12: return Qt::Key_Home;
    case 13: return Qt::Key_Enter;
    case 14: return Qt::Key_Right;
    case 15: return Qt::Key_Left;
    case 16: return Qt::Key_Back;
    case 23: return Qt::Key_Music;
    case 25: return Qt::Key_VoiceDial;
    default: return 0;
    }
}

// Levels 1..4 (4 nearest on the box) turned round; anything else is 0.
quint8 orvan22RadarLevel(quint8 level)
{
    // The scale is mirrored by 5 - level: 4 becomes 1 and 1 becomes 4. Levels 0 and 5 fall outside
    // the range and both give 0, so an odd byte cannot wrap round in the subtraction.
    return level >= 1 && level <= 4 ? quint8(5 - level) : 0;
}

} // namespace

void McuAdapter_Orvan22::setReadyInterval(int milliseconds)
{
    s_orvan22ReadyIntervalMs = milliseconds;
}

// The result of of(22) is dereferenced at once, so a family numbered 22 has to exist. The ready
// timer only gets its interval here; onInited starts it.
McuAdapter_Orvan22::McuAdapter_Orvan22()
    : RaiseFramed<MCUAdapter>(nullptr)
    , m_list(*CarSettingFamily::of(22), this)
{
    setWritePackageIntval(m_list.family()->writeInterval);
    m_readyTimer.setInterval(s_orvan22ReadyIntervalMs);
    connect(&m_readyTimer, &QTimer::timeout, this, &McuAdapter_Orvan22::onSendReadyTimer);
}

McuAdapter_Orvan22::~McuAdapter_Orvan22() = default;

void McuAdapter_Orvan22::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QByteArray McuAdapter_Orvan22::makeKanvioProtocol(unsigned short type, const unsigned char *data, unsigned char length)
{
    return RaiseFrame::make(quint8(type & 0xFF), data, length);
}

void McuAdapter_Orvan22::writeKanvioData(unsigned char type, const unsigned char *data, unsigned char length)
{
    writeDatas(makeKanvioProtocol(type, data, length));
}

void McuAdapter_Orvan22::sendKanvioKeyData(unsigned char key, unsigned char state)
{
    const unsigned char data[2] = { key, state };
    writeKanvioData(Orvan22PanelKey, data, 2);
}

// The flag goes in the first byte, and the second stays 0 in both directions. Callers keep track
// of why the speaker is on; this method holds no state and sends a frame on each call.
void McuAdapter_Orvan22::switchSpeeker(bool on)
{
    const unsigned char data[2] = { quint8(on ? 1 : 0), 0 };
    writeKanvioData(Orvan22Speaker, data, 2);
}

void McuAdapter_Orvan22::onSendReadyTimer()
{
    const unsigned char data[1] = { 0x01 };
    writeKanvioData(Orvan22Ready, data, 1);
}

// One click has to look like a full key stroke, so key 6 goes out with state 1 and then with state
// 0. Without the second frame the key would stay down as far as the frames tell.
void McuAdapter_Orvan22::onSwitchReversingView()
{
    sendKanvioKeyData(6, 1);
    sendKanvioKeyData(6, 0);
}

// ---------------------------------------------------------------- settings

QString McuAdapter_Orvan22::setItemName(int id) const
{
    switch (id) {
    case 1: return QCoreApplication::translate(kOrvan22Context, "Reversing camera");
    case 0xFE: return QCoreApplication::translate(kOrvan22Context, "Radar");
    case 0xFF: return QCoreApplication::translate(kOrvan22Context, "Trajectory");
    default: return QString();
    }
}

// The position of a text is its value index, so the order is part of the protocol:
// sendSettingToMcu sends the index of item 1 to the box, and onCarStatus compares it with 1, "OE
// Camera". A new choice belongs at the end.
QStringList McuAdapter_Orvan22::setItemValueTexts(int id) const
{
    // Fixes the translation context to this adapter's name. QT_TRANSLATE_NOOP leaves the text
    // unchanged and marks the literal for Qt's extraction tool, which could not find it through
    // the lambda's variable.
    auto tr = [](const char *text) { return QCoreApplication::translate(kOrvan22Context, text); };
    switch (id) {
    case 1:
        return { tr(QT_TRANSLATE_NOOP("McuAdapter_Orvan22", "AfterMarket Camera")),
                 tr(QT_TRANSLATE_NOOP("McuAdapter_Orvan22", "OE Camera")),
                 tr(QT_TRANSLATE_NOOP("McuAdapter_Orvan22", "AfterMarket 360")) };
    case 0xFE:
    case 0xFF:
        return { tr(QT_TRANSLATE_NOOP("McuAdapter_Orvan22", "Off")), tr(QT_TRANSLATE_NOOP("McuAdapter_Orvan22", "On")) };
    default:
        return {};
    }
}

//   1: 0xA0 [1, index, 0, 0, 0]; 254, 255: the camera's radar and guide-line
//   overlays
void McuAdapter_Orvan22::sendSettingToMcu(int id, int valueIndex)
{
    switch (id) {
    case 1: {
        const unsigned char data[5] = { 1, quint8(valueIndex), 0, 0, 0 };
        writeKanvioData(Orvan22Setting, data, 5);
        break;
    }
    case 0xFE:
        // The overlays have two values, Off at 0 and On at 1; an index other than 1 counts as Off.
        // Nothing goes to the box for these two ids.
        sendCameraNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_RADAR, valueIndex == 1 ? 1 : 0);
        break;
    case 0xFF:
        sendCameraNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_TRACK, valueIndex == 1 ? 1 : 0);
        break;
    default:
        break;
    }
}

void McuAdapter_Orvan22::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

// The event lives on this stack frame, so whatever dispatchZovEvent does with the pointer has to
// be finished when it returns.
void McuAdapter_Orvan22::sendCameraNotice(unsigned source, quint64 code, quint64 value)
{
    ZovEvent event(source, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

// ---------------------------------------------------------------- start

void McuAdapter_Orvan22::onInited()
{
    setProtocolPackageACKDatas(QByteArray(1, char(RaiseFrame::Ack)));
    // A missing bundle only leaves the pictures out.
    QResource::registerResource(ZovPath(QStringLiteral("/zovprofile/resources/Orvan-L5.rcc")));

    // Being a child of the window manager, the button is deleted along with it, and the adapter's
    // destructor leaves it alone. It stays hidden until a car status asks for it.
    m_cameraViewButton = new QPushButton(ZovWindowManager::instance());
    m_cameraViewButton->setObjectName(QStringLiteral("CameraViewBtn"));
    m_cameraViewButton->setGeometry(0, 440, 160, 160);
    m_cameraViewButton->setStyleSheet(QStringLiteral(
            "QPushButton{border-image: url(:/resources/xbs_honda/cameraview_n.png);}"
            "QPushButton::pressed{border-image: url(:/resources/xbs_honda/cameraview_h.png);}"));
    m_cameraViewButton->hide();
    connect(m_cameraViewButton, &QPushButton::clicked, this, &McuAdapter_Orvan22::onSwitchReversingView);

    // Sends the first ready frame at once; the timer alone would hold it back by a whole interval.
    onSendReadyTimer();
    m_readyTimer.start();

    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &McuAdapter_Orvan22::onModeAppChanged);

    // The radio window's title and launcher icon.
    m_list.addLauncherEntry();

    ZovEvent order(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY);
    order.setParams(APP_NOTIFY_LAUNCHER_APP_ORDER, 0);
    // Places the radio entry added above fifth in the launcher order. The u suffixes and the
    // unsigned constant make each element an unsigned QVariant, so a receiver finds one type
    // throughout the list.
    order.setVariantParam(QVariantList{ 2u, 4u, 5u, 13u, kOrvan22RadioApp, 3u });
    QCoreApplication::sendEvent(app, &order);

    m_list.initPage();
}

void McuAdapter_Orvan22::translateApp()
{
    m_list.translateApp();
}

// ---------------------------------------------------------------- from the box

void McuAdapter_Orvan22::onRecvMcuProtocol(const QByteArray &frame)
{
    struct Orvan22Rule {
        quint8 type;
        int minLength;   // data bytes the type reads
    };
    // The handlers index their data without checking a length, so each minimum must cover the
    // highest index its handler reads: onTouch reads d[4] and needs 5. A handler that starts
    // reading a further byte needs its row raised too. The version may be empty, hence 0.
    static const Orvan22Rule rules[] = {
        { Orvan22CarStatus, 6 }, { Orvan22WheelKey, 2 }, { Orvan22RearRadar, 4 }, { Orvan22FrontRadar, 4 },
        { Orvan22Doors, 1 },     { Orvan22SteeringAngle, 3 }, { Orvan22Touch, 5 }, { Orvan22Version, 0 },
    };
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    if (!RaiseFrame::ruleFor(frame, length, rules))
        return;
    const quint8 type = quint8(frame.at(1));
    // Skips the three header bytes (start byte, type and length), so d[0] is the first data byte.
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + 3;
    switch (type) {
    case Orvan22CarStatus: onCarStatus(d); break;
    case Orvan22WheelKey: processSWCKey(reinterpret_cast<const char *>(d)); break;
    case Orvan22RearRadar: onRadar(APP_NOTIFY_REAR_RADAR, d); break;
    case Orvan22FrontRadar: onRadar(APP_NOTIFY_FRONT_RADAR, d); break;
    case Orvan22Doors: onDoors(d); break;
    case Orvan22SteeringAngle: onSteeringAngle(d); break;
    case Orvan22Touch: onTouch(d); break;
    case Orvan22Version: onVersion(d, length); break;
    default: break;
    }
}

//   d[0] bit 0 valid, bit 1 lights on, bit 2 camera-view button wanted; a
//   byte of 0xFF is no status
void McuAdapter_Orvan22::onCarStatus(const quint8 *d)
{
    // For example, 0x07 is valid with lights on and the button wanted, while 0x06 lacks bit 0 and
    // is dropped, leaving the headlight state and the button as they were.
    const quint8 status = d[0];
    if (!(status & 0x01) || status == kOrvan22InvalidStatus)
        return;
    m_carStatus = status;

    ZovEvent night(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    // Sent for each accepted status, even when the lights have not changed, so the state follows
    // the latest frame rather than a change between two frames.
    night.setParams((status & 0x02) ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
    QCoreApplication::sendEvent(ZovApplication::instance(), &night);

    if (!m_cameraViewButton)
        return;
    // The button belongs to the "OE Camera" choice. After the user picks another camera type, the
    // next accepted status takes the hide branch below, whatever bit 2 says.
    if (m_list.getSetItemValueIndex(1) == 1) {
        if (status & 0x04) {
            m_cameraViewButton->show();
            // Show alone does not change the stacking order, and another child of the window
            // manager could cover the button.
            m_cameraViewButton->raise();
        } else {
            m_cameraViewButton->hide();
        }
    } else if (m_cameraViewButton->isVisible()) {
        m_cameraViewButton->hide();
    }
}

//   d[0] code, d[1] 0 released, 1 pressed, 2 held
void McuAdapter_Orvan22::processSWCKey(const char *data)
{
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    const unsigned key = orvan22WheelKey(code);
    ZovApplication *app = ZovApplication::instance();
    if (key) {
        // State 0 passes false and false, state 1 true and false, state 2 true and true, so a held
        // key arrives as a repeated press.
        app->simulateKey(key, state != 0, state == 2);
        return;
    }
    // Code 24 toggles the screen saver: back when its state bit is set, show when it is not. Only
    // state 1 counts; reacting to held or released frames as well would toggle it again within one
    // key stroke.
    if (code == 24 && state == 1) {
        const quint64 states = app->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        ZovEvent event(APP_ID_MCU, APP_ID_SCREEN_SAVER,
                       (states & kOrvan22ScreenSaverState) ? ZOV_EVENT_BACK : ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(app, &event);
    }
}

// Serves both radars, with code telling the receiver which one it is. The four levels keep the
// box's order: bytes 4, 1, 0, 2 go out as 1, 4, 0, 3.
void McuAdapter_Orvan22::onRadar(quint64 code, const quint8 *d)
{
    QByteArray levels(4, 0);
    for (int i = 0; i < 4; ++i)
        levels[i] = char(orvan22RadarLevel(d[i]));
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(levels);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

//   d[0] bits 6, 7, 4, 5 become bits 0 to 3 of the door word
void McuAdapter_Orvan22::onDoors(const quint8 *d)
{
    const quint8 b = d[0];
    // For example, 0x90 has bits 7 and 4 set, which move to bits 1 and 2, so the word is 6.
    const quint64 word = ((b >> 6) & 1) | (((b >> 7) & 1) << 1) | (((b >> 4) & 1) << 2) | (((b >> 5) & 1) << 3);
    sendCameraNotice(APP_ID_CAN, APP_NOTIFY_DOORS, word);
}

//   d[0] bit 0 the other side; d[1..2] raw, low byte first; 540 is 40 degrees
void McuAdapter_Orvan22::onSteeringAngle(const quint8 *d)
{
    // Data bytes 1, 0x0E, 0x01 give raw 14 + 256 = 270, which is 20 degrees, and the set side bit
    // makes it -20. The cast to int below drops the fraction towards zero.
    const unsigned raw = d[1] + 256u * d[2];
    float angle = float(raw) / 540.0f * 40.0f;
    if (d[0] & 0x01)
        angle = -angle;
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
    event.setVariantParam(int(angle));
    ZovApplication::instance()->dispatchZovEvent(&event);
}

//   d[0..1] x, d[2..3] y, low byte first; d[4] 0 lifted, 1 pressed, 2 moved
void McuAdapter_Orvan22::onTouch(const quint8 *d)
{
    // Indexed by the box's action: lifted 0 becomes 3, while 1 and 2 keep their values. The range
    // check below protects this lookup.
    static const quint8 actions[3] = { 3, 1, 2 };
    if (d[4] > 2)
        return;
    // The core app's package carries the high byte first, so each pair is swapped: x 0x0123
    // arrives as 0x23, 0x01 and leaves as 0x01, 0x23.
    const quint8 data[5] = { actions[d[4]], d[1], d[0], d[3], d[2] };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, 19, 35, data, 5));
}

void McuAdapter_Orvan22::onVersion(const quint8 *d, int n)
{
    // Any version frame ends the ready frames, even one without text. The length is passed on
    // explicitly because the text in the frame has no terminating zero of its own.
    m_readyTimer.stop();
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(reinterpret_cast<const char *>(d), n));
}

void McuAdapter_Orvan22::onRecvAppProtocol(const QByteArray &)
{
}

void McuAdapter_Orvan22::onKeyEvent(uint, bool, bool)
{
}

// ---------------------------------------------------------------- from the unit

//   0x82: the box's source for the new mode app
void McuAdapter_Orvan22::onModeAppChanged(uint modeApp, uint previousModeApp)
{
    Q_UNUSED(previousModeApp);
    unsigned char data[4] = { 1, 0, 0, 0 };
    // CarPlay, for example, sends 1, 14, 0, 0 and the radio window 2, 1, 0, 0. An app without a
    // case sends no frame.
    switch (modeApp) {
    case APP_ID_MUSIC: case APP_ID_VIDEO: data[1] = 8; break;
    case APP_ID_BLUETOOTH: data[1] = 5; break;
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_ANDROID_AUTO: data[1] = 14; break;
    case kOrvan22RadioApp: data[0] = 2; data[1] = 1; break;
    default: return;
    }
    writeKanvioData(Orvan22ModeApp, data, 4);
}

void McuAdapter_Orvan22::zovAppNotify(ZovEvent *event)
{
    if (!event)
        return;
    const quint64 value = event->getParam2();
    switch (event->getParam()) {
    case APP_NOTIFY_BACKLIGHT: {
        // Shares type 0xA0 with the camera setting; the first byte, 0x0C here and 1 there, tells
        // them apart.
        const unsigned char data[5] = { 0x0C, 0x1E, quint8(value & 0xFF), 0, 0 };
        writeKanvioData(Orvan22Setting, data, 5);
        break;
    }
    case APP_NOTIFY_LINK_VOICE:
        m_linkVoice = value == 1;
        switchSpeeker(m_linkVoice);
        break;
    case APP_NOTIFY_CARLIFE_LINKCHANGE:
    case APP_NOTIFY_ANDROID_AUTO_LINKCHANGE:
        // A lost link switches the speaker off only if a voice session or call had set one of the
        // flags. Clearing both means that a second link notice sends no further off frame.
        if (value == 0 && (m_linkVoice || m_callSpeaker)) {
            m_linkVoice = false;
            m_callSpeaker = false;
            switchSpeeker(false);
        }
        break;
    default:
        break;
    }
}

void McuAdapter_Orvan22::zovAppStateChange(quint64 states, quint64 changed)
{
    // changed is compared as a whole, so a case runs when its value is the entire change. The
    // 0x2000 case ignores states and sends the same key 5 stroke whether the bit was set or
    // cleared.
    switch (changed) {
    case 0x2000:
        sendKanvioKeyData(5, 1);
        sendKanvioKeyData(5, 0);
        break;
    case APP_STATE_BT_CALL:
    case APP_STATE_BT_CALL_TALKING:
        switchSpeeker(states & changed);
        break;
    case APP_STATE_OTHER_CALL:
    case APP_STATE_OTHER_CALL_TALKING:
        // The conversion to bool turns any set bit into true. Keeping the result in a byte would
        // lose a high bit such as 0x2000000.
        m_callSpeaker = states & changed;
        switchSpeeker(m_callSpeaker);
        break;
    default:
        break;
    }
}

namespace {
// Kept outside the class, so adapters share one window, and destroying an adapter does not touch
// it. showApp creates it on first use; until then radioWindow returns null.
HondaRadioWindow *s_orvan22RadioWindow = nullptr;
} // namespace

HondaRadioWindow *McuAdapter_Orvan22::radioWindow()
{
    return s_orvan22RadioWindow;
}

void McuAdapter_Orvan22::showApp(unsigned appId)
{
    if (appId != kOrvan22RadioApp)
        return;
    if (!s_orvan22RadioWindow)
        s_orvan22RadioWindow = new HondaRadioWindow;
    s_orvan22RadioWindow->setVisible(true);
}

// ---------------------------------------------------------------- mode strip

void McuAdapter_Orvan22::showModeSelectDialg()
{
    // The strip is built once and kept, so its app list is the one read at the first call. The
    // radio is put first because it is not taken from the mode app list.
    if (!m_modeSelectDialog) {
        m_modeSelectDialog = new ModeSelectDialog(nullptr);
        QList<unsigned int> ids{ kOrvan22RadioApp };
        ids += ZovApplication::instance()->getModeAppList();
        m_modeSelectDialog->setModeAppList(ids);
        connect(m_modeSelectDialog, &ModeSelectDialog::modeSelectChange, this, &McuAdapter_Orvan22::onModeSelectChange);
    }
    // The first call opens the strip on the current app without moving; each further call while it
    // is showing steps one icon on.
    if (m_modeSelectDialog->isHidden()) {
        m_modeSelectDialog->setVisible(true);
    } else {
        m_modeSelectDialog->modeAppSwitch();
        m_modeSelectDialog->raise();
    }
}

// Reached when the strip's timeout settles on an app; the show event is addressed to that app's
// id.
void McuAdapter_Orvan22::onModeSelectChange(uint appId)
{
    ZovEvent event(APP_ID_MCU, appId, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}
