/*
 * Translates between a car's interface box on the serial line and the head unit. A frame from the
 * box goes first to the firmware updater, then to the meter window if it is a meter frame, and
 * otherwise through a table to a handler that raises app events, key or touch packages, or updates
 * the climate dialog. In the other direction, setting rows, app changes, call states and equaliser
 * values become frames written to the box. onInited must run before the settings page, updater
 * timer and meter window work. The headlight, wheel and meter window state is static, so it
 * outlives a single adapter object.
 */
#include "MCUAdapter_Orvan06.h"

#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "BoxFirmwareUpdate.h"
#include "CarSettingBox.h"
#include "HUDInstrumentWindow.h"
#include "PinCodeDialog.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>

namespace {

// Frame types, the second byte of a frame. The two directions use separate values, so a type alone
// tells who sent it.
enum Orvan06Type : quint8 {
    // from the box
    O6CarStatus = 0x01,
    O6Key = 0x02,
    O6Climate = 0x03,
    O6RearRadar = 0x04,
    O6FrontRadar = 0x05,
    O6Doors = 0x06,
    O6Track = 0x0A,
    O6GuideLinesEnd = 0x12,
    O6Touch = 0x20,
    O6Meter1 = 0x21,
    O6Meter2 = 0x22,
    O6Vyrdata = 0x30,
    O6Version = 0x7F,
    // to the box
    O6Ready = 0x81,
    O6Source = 0x82,
    O6Talking = 0x84,
    O6Equaliser = 0x85,
    O6PinCode = 0x87,
    O6Setting = 0xA0,
};

// Group and command numbers of the main program's own packages, not of box frames. Key and touch
// go out under group 19; the equaliser values come in under group 17.
const quint8 kO6GroupSound = 17;
const quint8 kO6GroupInput = 19;
const quint8 kO6CommandEqualiser = 81;
const quint8 kO6CommandKey = 33;
const quint8 kO6CommandTouch = 35;

const quint64 kO6CallStates = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;
const quint64 kO6SettingCarVolume = 0x1013;
const unsigned kO6AppMeter = 515;
const unsigned kO6AppAvIn = 514;
// Item id of the PIN row. It has the same value as the frame type O6PinCode, but a tap on this row
// is caught in onItemListViewClicked and does not take the 0xA0 path of the other items.
const int kO6PinItem = 0x87;

// Results that onKey must act on itself. They are negative so that they cannot collide with the
// main program's key codes, which are all positive in the table below.
enum O6KeyAction : int { O6KeyIgnored = -1, O6KeyShowMeter = -2, O6KeyCall = -3, O6WheelLeft = -4,
                         O6WheelRight = -5 };

// The main program's key code of a box key, or an O6KeyAction.
int orvan06KeyCode(quint8 key)
{
    // Several codes go through without a special action. Anything not listed is dropped by onKey,
    // so a new box key needs a line here before it has an effect.
    switch (key) {
    case 3: return 9;      // next
    case 4: return 8;      // previous
    case 7: return 24;     // call or hang up
    case 8: return 21;     // call
    case 9: return 22;     // hang up
    case 10: return 1;     // up
    case 11: return 2;     // down
    case 12: return 7;     // home
    case 13: return 5;     // enter
    case 14: return 13;
    case 15: return 12;
    case 16: return 6;     // back
    case 25: return 23;    // voice dial
    case 34: return 32;
    case 35: return 33;
    case 36: return O6KeyCall;   // hang up in a call, voice dial outside
    case 37: return O6KeyShowMeter;
    case 64: return O6WheelLeft;
    case 65: return O6WheelRight;
    default: return O6KeyIgnored;
    }
}

// d[0] bits 6, 7, 4, 5 become bits 0 to 3 of the door word.
quint64 orvan06DoorWord(quint8 flags)
{
    // Example: flags 0x40 gives 1, and 0x90 (bits 7 and 4) gives 2 + 4 = 6. The low four bits are
    // ignored.
    return ((flags >> 6) & 1) | (((flags >> 7) & 1) << 1) | (((flags >> 4) & 1) << 2) | (((flags >> 5) & 1) << 3);
}

// d[1] + 256 d[2] of 2560 is 40 degrees, truncated; d[0] bit 0 turns it to
// the other side.
int orvan06Track(const quint8 *d, int *raw)
{
    *raw = d[1] + 256 * d[2];
    // Example: d = 00 00 05 gives raw 1280, and 1280 / 2560 x 40 = 20; with d[0] = 01 the result
    // is -20. The sign is applied after truncation, so both sides round towards zero.
    const int value = int(float(*raw) / 2560.0f * 40.0f);
    return (d[0] & 0x01) ? -value : value;
}

// Text for a temperature code: 1 to 28 are half-degree Celsius steps from 16.0 to 29.5, or whole
// Fahrenheit degrees from 60 to 87. The codes 0 and 31 are the end stops.
QString orvan06Temperature(quint8 code, bool fahrenheit)
{
    const QString unit = QString::fromUtf8(fahrenheit ? "°F" : "°C");
    if (code == 0)
        return QStringLiteral("LO");
    if (code == 31)
        return QStringLiteral("HI");
    // The test for 31 has to come before this one, or "HI" would be swallowed here. What is left
    // above 28 has no temperature and gives an empty text.
    if (code > 28)
        return QString();
    if (fahrenheit)
        return QString::number(code + 59) + unit;
    return QString::number((code - 1) * 0.5 + 16, 'f', 1) + unit;
}

// Translation context for the whole table. It must equal the context literal in the
// QT_TRANSLATE_NOOP marks, otherwise the lookup finds nothing and the English text is shown.
const char kO6Context[] = "MCUAdapter_Orvan06";

// One settings row. The name is kept untranslated, and the values come from a function, so both
// are translated when asked for and follow a language change. The function pointer takes only
// lambdas without captures.
struct Orvan06Item {
    int id;
    const char *name;
    QStringList (*values)();
};

QStringList o6Translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QCoreApplication::translate(kO6Context, text);
    return list;
}

QStringList o6OffOn()
{
    return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "On") });
}

QStringList o6SideCamera()
{
    return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "On"),
                          QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "12V Active") });
}

// Plain texts that are not translated. Their order matters: sendSettingToMcu computes the seconds
// from the index, not from the text.
QStringList o6Seconds()
{
    return { QStringLiteral("5 s"), QStringLiteral("10 s"), QStringLiteral("15 s") };
}

// A row's position in its value list is the valueIndex that sendSettingToMcu receives, so
// reordering or inserting values changes what the box is told.
const Orvan06Item kOrvan06Items[] = {
    { 0x00, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Reversing camera"), [] {
          return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "AfterMarket Camera"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Factory Camera"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "AfterMarket 360"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Factory 360") });
      } },
    { 0x07, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Radar"), o6OffOn },
    { 0x08, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Trajectory"), o6OffOn },
    { 0x09, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Reversing mode"), [] {
          return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "CAN Active"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "12V Active"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "P Key Active") });
      } },
    { 0x0A, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "360 camera"), [] {
          // Shows 1 to 15 while the index runs from 0 to 14; sendSettingToMcu adds the one back.
          QStringList list;
          for (int i = 1; i <= 15; ++i)
              list << QString::number(i);
          return list;
      } },
    { 0x0B, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Front camera"), [] {
          // Off and Radar Active take index 0 and 1, so the three times land on 2 to 4, the range
          // sendSettingToMcu redirects to item 0x0C. Another value before the times would shift
          // that range.
          return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Off"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Radar Active") })
                  + o6Seconds();
      } },
    { 0x0C, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Front camera time"), o6Seconds },
    { 0x0D, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Speech button"), o6OffOn },
    { 0x0E, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "DVR"), o6OffOn },
    { 0x0F, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Right Camera"), o6SideCamera },
    { 0x10, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Left Camera"), o6SideCamera },
    { 0x11, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Microphone"), [] {
          return o6Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "OEM Microphone"),
                                QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "AfterMarket Microphone") });
      } },
    { kO6PinItem, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "BT Pin Code"), [] { return QStringList(); } },
};

// Linear search by id. Returns null for an unknown id, which the two callers turn into an empty
// name or an empty value list.
const Orvan06Item *findOrvan06Item(int id)
{
    for (const Orvan06Item &item : kOrvan06Items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Shared by all adapters of this type and created at most once, in onInited. It stays null on
// other launchers, so each use checks it.
HUDInstrumentWindow *s_orvan06Meter = nullptr;

} // namespace

bool MCUAdapter_Orvan06::s_headlight = false;
quint8 MCUAdapter_Orvan06::s_wheelDirection = 0;
quint64 MCUAdapter_Orvan06::s_wheelTime = 0;

MCUAdapter_Orvan06::MCUAdapter_Orvan06(QObject *parent)
    : RaiseFramed<MCUAdapter>(parent)
    , m_list(*CarSettingFamily::of(6), this)
    , m_airDialog(new AirConditionDlg(nullptr))
    , m_update(new BoxFirmwareUpdate(this, &m_updateReadyTimer,
                                     { QStringLiteral("can_app.bin"), QStringLiteral("can_app_sub.bin") },
                                     ZovWindowManager::instance(), this))
{
    // The updater only reports that the update was accepted; the start itself passes through the
    // adapter's slot.
    connect(m_update, &BoxFirmwareUpdate::accepted, this, &MCUAdapter_Orvan06::onStartUpdateMCU);
    setWritePackageIntval(m_list.family()->writeInterval);
    // The key must stay spelled this way, as it is what the factory settings are searched for. The
    // default of 0 switches the wheel filter in onKey off, because no elapsed time is below 0.
    m_wheelDelay = ZovApplication::instance()->getFactorySetting(QStringLiteral("WhellDelay"), 0).toUInt();
}

MCUAdapter_Orvan06::~MCUAdapter_Orvan06() = default;

// Null until onInited has run on a launcher whose name contains "Orvan-L1".
HUDInstrumentWindow *MCUAdapter_Orvan06::instrumentWindow()
{
    return s_orvan06Meter;
}

void MCUAdapter_Orvan06::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

// With null data the length is ignored and the frame carries no data, so a wrong length cannot
// cause a read through the null pointer.
QByteArray MCUAdapter_Orvan06::makeMCUProtocol(unsigned char type, const char *data, unsigned char length)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data), data ? length : 0);
}

void MCUAdapter_Orvan06::translateApp()
{
    m_list.translateApp();
}

QString MCUAdapter_Orvan06::setItemName(int id) const
{
    const Orvan06Item *item = findOrvan06Item(id);
    return item ? QCoreApplication::translate(kO6Context, item->name) : QString();
}

QStringList MCUAdapter_Orvan06::setItemValueTexts(int id) const
{
    const Orvan06Item *item = findOrvan06Item(id);
    return item ? item->values() : QStringList();
}

//   0xA0: item, value. 0x0A sends index + 1; 0x0B picks 2 to 4 go out as
//   item 0x0C with 5, 10, 15 seconds; 0x0C sends index x 5 + 5.
void MCUAdapter_Orvan06::sendSettingToMcu(int id, int valueIndex)
{
    // Item and value start as the row's own id and index, which is right for the items with no
    // case below.
    int item = id;
    int value = valueIndex;
    if (id == 0x0A) {
        value = valueIndex + 1;
    } else if (id == 0x0B && valueIndex >= 2 && valueIndex <= 4) {
        // Example: index 3 ("10 s") goes out as A0 with 0C 0A, since 3 x 5 - 5 = 10. Index 0 and 1
        // keep item 0x0B and their own value.
        item = 0x0C;
        value = valueIndex * 5 - 5;
    } else if (id == 0x0C) {
        value = valueIndex * 5 + 5;
    }
    const char data[2] = { char(item), char(value) };
    writeDatas(makeMCUProtocol(O6Setting, data, 2));
    // The reversing view is told as well, so trajectory and radar switch there together with the
    // box. The test uses id, the row picked, not the item sent.
    if (id == 0x08)
        sendNotice(APP_NOTIFY_DRIVER_TRACK, valueIndex == 1 ? 1 : 0);
    else if (id == 0x07)
        sendNotice(APP_NOTIFY_DRIVER_RADAR, valueIndex == 1 ? 1 : 0);
}

void MCUAdapter_Orvan06::sendNotice(quint64 code, quint64 value)
{
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

// The length travels as one byte, so data must stay within 255 bytes; the longest sent from here
// is the nine-byte source frame.
void MCUAdapter_Orvan06::sendFrame(quint8 type, const QByteArray &data)
{
    writeDatas(makeMCUProtocol(type, data.constData(), quint8(data.size())));
}

void MCUAdapter_Orvan06::onInited()
{
    // The box is told the unit is ready before anything else is set up here.
    sendFrame(O6Ready, QByteArray(1, 0x01));
    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &MCUAdapter_Orvan06::onModeAppChanged);
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &MCUAdapter_Orvan06::onDiskStatusChange);
    // The page has to be initialised before listView() is asked for, as the tap handling below is
    // rewired on that view.
    m_list.initPage();
    // The PIN row opens its own dialog: taps reach the adapter first.
    if (ZovListView *view = m_list.listView()) {
        // Without this disconnect the list would handle each tap as well, and an ordinary row
        // would be processed twice, since onItemListViewClicked passes it on.
        disconnect(view, &QAbstractItemView::clicked, &m_list, &CarSettingList::onItemListViewClicked);
        connect(view, &QAbstractItemView::clicked, this, &MCUAdapter_Orvan06::onItemListViewClicked);
    }
    // Only the interval and the slot are set here. The updater got a pointer to this timer in the
    // constructor, and each timeout comes back to it through onSendUpdateReadyTimer.
    m_updateReadyTimer.setInterval(BoxFirmwareUpdate::readyInterval());
    connect(&m_updateReadyTimer, &QTimer::timeout, this, &MCUAdapter_Orvan06::onSendUpdateReadyTimer);

    const QString launcher = app->getZovProductValue(QStringLiteral("LauncherName"), QString()).toString();
    if (launcher.contains(QLatin1String("Orvan-L1"))) {
        AppendAppTitle(kO6AppMeter, QCoreApplication::translate(kO6Context, "Auto Meter"));
        // The window is static, so a second adapter in the same process reuses the first one's.
        if (!s_orvan06Meter)
            s_orvan06Meter = new HUDInstrumentWindow;
    }
}

// Takes the PIN row for itself and hands each other row to the list's own handler.
void MCUAdapter_Orvan06::onItemListViewClicked(const QModelIndex &index)
{
    const int id = int(m_list.listModel()->getItemDatas(index.row()).getItemId());
    if (id == kO6PinItem) {
        askPinCode();
        return;
    }
    m_list.onItemListViewClicked(index);
}

// 0x87: four PIN characters; a shorter PIN is padded with zero bytes. The
// PIN goes only to the wire: row, store and log stay untouched.
void MCUAdapter_Orvan06::askPinCode()
{
    PinCodeDialog dialog;
    if (dialog.showModel() != 1)
        return;
    // Cutting to four bytes first keeps the padding count below from going negative. Example: "12"
    // becomes 31 32 00 00, while "12345" is sent as 31 32 33 34.
    QByteArray pin = dialog.getPinCode().toLocal8Bit().left(4);
    pin.append(QByteArray(4 - pin.size(), '\0'));
    sendFrame(O6PinCode, pin);
}

void MCUAdapter_Orvan06::onDiskStatusChange(int device, int status)
{
    m_update->diskStatusChanged(device, status);
}

void MCUAdapter_Orvan06::onStartUpdateMCU()
{
    m_update->start();
}

void MCUAdapter_Orvan06::onSendUpdateReadyTimer()
{
    m_update->sendReady();
}

void MCUAdapter_Orvan06::sendSource(quint8 source)
{
    QByteArray data(9, 0);
    data[0] = 0x01;
    data[1] = char(source);
    sendFrame(O6Source, data);
}

//   0x82: 01, source, seven 00 - the audio source the box plays
void MCUAdapter_Orvan06::onModeAppChanged(uint modeAppId, uint oldModeAppId)
{
    Q_UNUSED(oldModeAppId);
    // Apps not listed leave the box on the source it had, so opening a settings page, for
    // instance, sends nothing.
    switch (modeAppId) {
    case APP_ID_MUSIC: case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_VIDEO: case APP_ID_ANDROID_AUTO:
        sendSource(0x08);
        break;
    case APP_ID_DVR:
        sendSource(0x0A);
        break;
    default:
        break;
    }
}

// A call coming: the box plays the unit's source. Talking on or off: 0x84.
void MCUAdapter_Orvan06::zovAppStateChange(quint64 states, quint64 changed)
{
    // The whole change mask is compared, so a branch is taken when exactly that one state changed.
    // The end of a call sends no source; the end of talking sends 0000.
    if (changed == APP_STATE_BT_CALL || changed == APP_STATE_OTHER_CALL) {
        if (states & changed)
            sendSource(0x08);
    } else if (changed == APP_STATE_BT_CALL_TALKING || changed == APP_STATE_OTHER_CALL_TALKING) {
        sendFrame(O6Talking, QByteArray::fromHex((states & changed) ? "0003" : "0000"));
    }
}

void MCUAdapter_Orvan06::showApp(unsigned appId)
{
    if (appId == kO6AppAvIn) {
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack.
        ZovEvent event(APP_ID_MCU, APP_ID_AVIN, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    } else if (appId == kO6AppMeter) {
        if (!s_orvan06Meter)
            return;
        // Asking for the meter a second time closes it: the same request, from the launcher or
        // from box key 37, works as a toggle.
        if (s_orvan06Meter->isVisible())
            s_orvan06Meter->back();
        else
            s_orvan06Meter->setVisible(true);
    } else if (appId == APP_ID_EXIT) {
        sendFrame(O6Source, QByteArray::fromHex("020b0000"));
    }
}

void MCUAdapter_Orvan06::onRecvMcuProtocol(const QByteArray &frame)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan06::*)(const quint8 *, int)>;
    // The handlers index d without checking it. Where the number is positive it matches the
    // highest byte the handler reads: onClimate reads up to d[7] and has 8, onTouch up to d[4] and
    // has 5. Raise the number when a handler starts to read further.
    static const Rule rules[] = {
        { O6CarStatus, 3, &MCUAdapter_Orvan06::onCarStatus },
        { O6Key, 2, &MCUAdapter_Orvan06::onKey },
        { O6Climate, 8, &MCUAdapter_Orvan06::onClimate },
        { O6RearRadar, 4, &MCUAdapter_Orvan06::onRearRadar },
        { O6FrontRadar, 4, &MCUAdapter_Orvan06::onFrontRadar },
        { O6Doors, 1, &MCUAdapter_Orvan06::onDoors },
        { O6Track, 3, &MCUAdapter_Orvan06::onTrack },
        { O6GuideLinesEnd, 2, &MCUAdapter_Orvan06::onGuideLinesEnd },
        { O6Touch, 5, &MCUAdapter_Orvan06::onTouch },
        { O6Vyrdata, -2, &MCUAdapter_Orvan06::onVyrdata },
        { O6Version, 0, &MCUAdapter_Orvan06::onVersion },
    };
    // The updater sees each frame first, and one it claims goes no further, so its replies are not
    // mistaken for car data.
    if (m_update->handleFrame(frame))
        return;
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    const quint8 type = quint8(frame.at(1));
    // Meter frames are passed on whole, header included, unlike the handlers' data. The return
    // applies without a window too, as the table has no rule for these types.
    if (type == O6Meter1 || type == O6Meter2) {
        if (s_orvan06Meter)
            s_orvan06Meter->onRecvProtocol(frame);
        return;
    }
    // The data starts at byte 3 of the frame, behind the type at byte 1. A frame without a
    // matching rule gives null and is dropped.
    if (const Rule *rule = RaiseFrame::ruleFor(frame, length, rules, "MCUAdapter_Orvan06"))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(frame.constData()) + 3, length);
}

//   d[0] bit 1 headlight, bit 2 guide lines forced on; d[2] car volume
//   (bit 7: none)
void MCUAdapter_Orvan06::onCarStatus(const quint8 *d, int)
{
    // This frame can only switch the guide lines on; a clear bit does nothing. Switching them off
    // is left to onGuideLinesEnd.
    if (d[0] & 0x04)
        sendNotice(APP_NOTIFY_TRACK_RADAR_ENABLE, 1);
    const bool headlight = d[0] & 0x02;
    // Only a change is passed on, as the state is repeated in each status frame. The stored state
    // starts as off, so a first frame with the headlight off raises no event.
    if (headlight != s_headlight) {
        s_headlight = headlight;
        ZovEvent event(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(headlight ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
    // Zero means there is no volume to report, and no event is sent. Example: 0x14 is passed on as
    // 0x4014, while 0x80 gives 0x4000, a volume of 0.
    if (d[2] != 0) {
        ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING);
        event.setParams(kO6SettingCarVolume, 0x4000 + ((d[2] & 0x80) ? 0 : d[2]));
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
}

void MCUAdapter_Orvan06::onGuideLinesEnd(const quint8 *d, int)
{
    if (d[1] == 0x11)
        sendNotice(APP_NOTIFY_TRACK_RADAR_ENABLE, 0);
}

// The state byte goes before the code, the reverse of the order in the box's key frame.
void MCUAdapter_Orvan06::sendKeyToCore(quint8 state, quint8 code)
{
    const quint8 data[2] = { state, code };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kO6GroupInput, kO6CommandKey, data, 2));
}

//   d[0] key code, d[1] state (1 press, 2 held, 0 release)
void MCUAdapter_Orvan06::onKey(const quint8 *d, int)
{
    int code = orvan06KeyCode(d[0]);
    switch (code) {
    case O6KeyIgnored:
        return;
    case O6KeyShowMeter: {
        ZovEvent event(APP_ID_MCU, kO6AppMeter, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
        return;
    }
    case O6WheelLeft:
    case O6WheelRight: {
        const quint8 direction = code == O6WheelLeft ? 3 : 4;
        const quint64 now = GetTickCountMs();
        // Steps in the same direction are thinned out; a turn the other way passes at once. The
        // time is renewed only by a step that passes, so a steady spin is not blocked for good:
        // with a delay of 100, steps at 0, 60 and 120 ms send the first and the third.
        if (direction == s_wheelDirection && now - s_wheelTime < m_wheelDelay)
            return;
        s_wheelDirection = direction;
        s_wheelTime = now;
        // A wheel step is sent as a press only; the state in d[1] is not looked at.
        sendKeyToCore(1, direction);
        return;
    }
    case O6KeyCall: {
        // One box key serves two purposes, so the current call state picks the code: 24 during a
        // call, 23 for voice dial otherwise.
        const quint64 states = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        code = (states & kO6CallStates) ? 24 : 23;
        break;
    }
    default:
        break;
    }
    // The main program's release is 3 where the box says 0; press and held pass unchanged.
    // Example: 07 00 from the box is sent as 03 18. The negative actions have all been handled
    // above, so the cast to a byte loses nothing.
    sendKeyToCore(d[1] == 0 ? 3 : d[1], quint8(code));
}

//   d[0] bits 7 on, 6 AC, 5 inner air, 4 left auto, 3 right auto
//   d[1] bits 7..5 left direction, 3..0 fan; d[2], d[3] temperatures
//   d[4] bits 0 Fahrenheit, 1 AC shown, 2 circulation shown, 5 auto air
//   d[7] bits 7..5 right direction
void MCUAdapter_Orvan06::onClimate(const quint8 *d, int)
{
    m_airDialog->setAirConditionEnable(d[0] & 0x80);
    m_airDialog->setACEnable(d[0] & 0x40);
    // The value 3 stays when the box does not want circulation shown. Otherwise auto air gives 255
    // and takes precedence over the inner air bit: d[4] = 0x24 gives 255 whatever d[0] holds, d[4]
    // = 0x04 with d[0] bit 5 set gives 1.
    quint8 circulation = 3;
    if (d[4] & 0x04)
        circulation = (d[4] & 0x20) ? 255 : ((d[0] >> 5) & 1);
    m_airDialog->setCirculationMode(circulation);
    // An auto side shows direction 0 whatever its direction bits say. Each side has its own auto
    // bit and its own direction byte, d[1] and d[7].
    m_airDialog->setWindDirectEx((d[0] & 0x10) ? 0 : d[1] >> 5);
    m_airDialog->setWindDirectEx_right((d[0] & 0x08) ? 0 : d[7] >> 5);
    const quint8 fan = d[1] & 0x0F;
    // Fan step 0 is handed over as 255, so the dialog receives 1 to 15 or 255.
    m_airDialog->setAirVolume(fan == 0 ? 255 : fan);
    const bool fahrenheit = d[4] & 0x01;
    m_airDialog->setACVisible(d[4] & 0x02);
    m_airDialog->setTemperature(orvan06Temperature(d[2], fahrenheit), orvan06Temperature(d[3], fahrenheit));
    // Comes last so that the dialog appears with the new values already set. Each climate frame
    // shows it, even one that reports the system off.
    m_airDialog->setVisible(true);
}

// The levels of sensors 0, 1, 3, 2: the box reports the last two swapped.
void MCUAdapter_Orvan06::sendRadar(quint64 code, const quint8 *d)
{
    // The levels travel as a byte array because the event's number parameters hold only the code
    // and a 0. Each raw level passes through transRadarLevel first.
    QByteArray levels(4, 0);
    levels[0] = char(transRadarLevel(d[0]));
    levels[1] = char(transRadarLevel(d[1]));
    levels[2] = char(transRadarLevel(d[3]));
    levels[3] = char(transRadarLevel(d[2]));
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(levels);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan06::onRearRadar(const quint8 *d, int)
{
    sendRadar(APP_NOTIFY_REAR_RADAR, d);
}

void MCUAdapter_Orvan06::onFrontRadar(const quint8 *d, int)
{
    sendRadar(APP_NOTIFY_FRONT_RADAR, d);
}

// Sent as the CAN plugin sends its doors; the camera does not look at the
// source.
void MCUAdapter_Orvan06::onDoors(const quint8 *d, int)
{
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_DOORS, orvan06DoorWord(d[0]));
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan06::onTrack(const quint8 *d, int)
{
    int raw = 0;
    const int value = orvan06Track(d, &raw);
    qDebug() << "recv track:" << value << raw;
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
    // The signed angle goes in the variant, while the numeric parameter stays 0.
    event.setVariantParam(value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

//   d[0..1] x, d[2..3] y, low byte first; d[4] 1 press, 2 move, 0 release
void MCUAdapter_Orvan06::onTouch(const quint8 *d, int)
{
    quint8 state = d[4];
    // Tested before the mapping below, so a raw 3 from the box cannot pass as a release.
    if (state > 2)
        return;
    if (state == 0)
        state = 3;
    // The main program takes the high byte first, so each pair is swapped. Example: x = 300
    // arrives as 2C 01 and leaves as 01 2C.
    const quint8 data[5] = { state, d[1], d[0], d[3], d[2] };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kO6GroupInput, kO6CommandTouch, data, 5));
}

//   0C, n: the box wants the display data set "vyrdata<n>_*.ini"
void MCUAdapter_Orvan06::onVyrdata(const quint8 *d, int)
{
    if (d[0] != 0x0C)
        return;
    switchVyrdataByPrefix(QStringLiteral("vyrdata%1_").arg(d[1]), m_update->dialog());
}

void MCUAdapter_Orvan06::onVersion(const quint8 *d, int n)
{
    // The text from the box has no terminating zero, so its length must be passed along.
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(reinterpret_cast<const char *>(d), n));
}

//   group 17 command 81: three equaliser values, each at most 20
void MCUAdapter_Orvan06::onRecvAppProtocol(const QByteArray &frame)
{
    // Ensures that the header bytes up to index 4 can be read. The check of 5 + length further
    // down then covers the data itself.
    if (frame.size() < 7)
        return;
    const quint8 group = quint8(frame.at(2));
    const quint8 command = quint8(frame.at(3));
    const int length = quint8(frame.at(4));
    if (group != kO6GroupSound || command != kO6CommandEqualiser || length != 3 || 5 + length > frame.size())
        return;
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + 5;
    // The values go into bytes 1 to 3 and the rest stays zero. Example: 5, 25, 20 is sent as 00 05
    // 14 14 00 00 00, with 25 capped at 20.
    QByteArray data(7, 0);
    for (int i = 0; i < 3; ++i)
        data[1 + i] = char(qMin<quint8>(d[i], 20));
    sendFrame(O6Equaliser, data);
}
