/*
 * Turns MCU frames into key, touch and status actions, and routes key events to the apps.
 * onRecvMessage sorts frames by group and command; key channels are matched against m_ctrlKeyMaps
 * and m_knobMaps, which the onRead and onReload methods must have filled before a key is
 * recognised. Matches end in simulateKey or in the channel's SimulateCtrlKey, while keyPressEvent
 * and keyReleaseEvent decide which app, window or control gets a key. m_appStates ties the parts
 * together: its bits divert frames to the settings app while keys are learned and choose call and
 * volume targets.
 */
#include "ZovHub.h"

#include "SimulateCtrlKey.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "ZovBeep.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovMainWindow.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"
#include "ZovWindowManager.h"


#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>

// Translates the key number in data 1 of an McuKey frame to a Qt key code. A number that is not
// listed reads as 0, and onRecvMessage drops it.
const QMap<quint8, quint32> ProtocolKeyMaps = {
    { 1, 0x01000013 },    // Key_Up
    { 2, 0x01000015 },    // Key_Down
    { 3, 0x01000012 },    // Key_Left
    { 4, 0x01000014 },    // Key_Right
    { 5, 0x01000005 },    // Key_Enter
    { 6, 0x01000061 },    // Key_Back
    { 7, 0x01000010 },    // Key_Home
    { 8, 0x01000082 },    // Key_MediaPrevious
    { 9, 0x01000083 },    // Key_MediaNext
    { 10, 0x01000080 },   // Key_MediaPlay
    { 11, 0x01000085 },   // Key_MediaPause
    { 12, 0x010000A7 },   // Key_Launch5
    { 13, 0x010000A8 },   // Key_Launch6
    { 16, 0x01000086 },   // Key_MediaTogglePlayPause
    { 17, 0x01000072 },   // Key_VolumeUp
    { 18, 0x01000070 },   // Key_VolumeDown
    { 19, 0x01000071 },   // Key_VolumeMute
    { 20, 0x0100117E },   // the mode key
    { 21, 0x01100004 },   // Key_Call
    { 22, 0x01100005 },   // Key_Hangup
    { 23, 0x01100008 },   // Key_VoiceDial
    { 24, 0x01100007 },   // Key_ToggleCallHangup
    { 32, 0x010000FD },   // Key_Music
    { 33, 0x010000F3 },   // Key_Video
    { 48, 0x010000D9 },   // Key_LogOff: unit off
    { 49, 0x010000B8 },   // Key_WakeUp: unit on
};

namespace {

// Key channels: the group-19 command that carries each key input.
enum KeyChannel {
    ChannelPanel1 = 16,
    ChannelPanel2 = 17,
    ChannelKnob1 = 20,
    ChannelSwc = 21,
    ChannelKnob2 = 22,
    ChannelKnob3 = 23,
    ChannelIR = 24,
    ChannelSwc3Line1 = 26,
    ChannelSwc3Line2 = 27,
};

// Group bytes of the internal MCU frame the main program handles.
enum McuGroup {
    McuGroupBluetooth = 0x10,
    McuGroupSound = 0x11,
    McuGroupRadio = 0x12,
    McuGroupSystem = 0x13,
};

// Group-19 commands besides the key channels.
enum McuSystemCommand {
    McuCarSignals = 19,
    McuTouchScaled = 32,
    McuKey = 33,
    McuDateTime = 34,
    McuTouchAbsolute = 35,
    McuPlayPause = 48,
    McuVersion = 50,
};

// App-state bits: ACC, and the key-learning windows of the settings app.
const quint64 kAccState = 0x02;
// While one of these three bits is set, onRecvMessage passes the matching channel's frames
// unchanged to the settings app, and they do not act as keys.
const quint64 kLearnIRState = 0x200;
const quint64 kLearnPanelState = 0x400;
const quint64 kLearnSwcState = 0x1000;
// Key-channel frames shorter than their layout are dropped, also on their
// way to a learning window.
int minimumDataLength(int command)
{
    // Two sample lines take 4 bytes, three take 6, an IR code 4, and a knob 2 for direction and
    // step count. For 0 the check is left to the command's own branch.
    switch (command) {
    case ChannelPanel1:
    case ChannelPanel2:
    case ChannelSwc:
    case ChannelIR:
        return 4;
    case ChannelSwc3Line1:
    case ChannelSwc3Line2:
        return 6;
    case ChannelKnob1:
    case ChannelKnob2:
    case ChannelKnob3:
        return 2;
    default:
        return 0;
    }
}

// Larger codes are keys of the CAN plugin.
const unsigned kMaxQtKey = 0x1FFFFFE;

// Panel lines are matched with a fixed tolerance.
const unsigned kPanelTolerance = 80;
// A setting above this limit is not cut down to it but replaced by 80.
const unsigned kMaxSwcTolerance = 330;
// An ADC line that reads this is released.
const int kReleased = 0xFFFF;
// Bits 16-23 of a two-line value: 0xFF for a key of the first line.
const quint64 kFirstLineMark = 0xFF;

// The built-in panel keys of channel 16: ADC values 0, 300 .. 3000 of the
// first line, then the same of the second line.
const quint32 kDefaultPanelFirstLine[] = {
    0x0100010F, 0x0100010B, 0x01000071, 0x01000082, 0x01000083, 0x0100117E,
    0x010000A5, 0x01100008, 0x01000010, 0x01000061, 0x01000086,
};
// Both tables need 11 entries, because onReadNavKeyMaps walks them with that fixed count.
const quint32 kDefaultPanelSecondLine[] = {
    0x0100117E, 0x010000A2, 0x010000FF, 0x01000072, 0x01000070, 0x010000A3,
    0x01000082, 0x01000083, 0x010000A5, 0x01000086, 0x01000071,
};

// A file in the user data directory wins over the one in /zovprofile/. The choice is made on each
// call, so a user file saved later is found by the next read.
QString keyMapFilePath(const QString &name)
{
    const QString userData = FileSystemService::GetUserDataAbsolutePath(name);
    if (QFile::exists(userData))
        return userData;
    return ZovPath(QStringLiteral("/zovprofile/") + name);
}

// "K=V" in hexadecimal digits; empty parts are kept, so only an entry with
// exactly one '=' counts. Text that is not a number reads as 0.
bool parseKeyMapEntry(const QString &entry, bool wideValue, CtrlKeyPair *pair)
{
    const QStringList parts = entry.split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    // "1000072=FF012C" gives key 0x1000072 and value 0xFF012C: first-line mark 0xFF, sample 0x012C
    // = 300. wideValue is needed for three-line values, which take 48 bits; a 32-bit conversion
    // would turn them into 0.
    pair->key = parts.at(0).toUInt(nullptr, 16);
    pair->value = wideValue ? parts.at(1).toULongLong(nullptr, 16)
                            : quint64(parts.at(1).toUInt(nullptr, 16));
    return true;
}

QList<CtrlKeyPair> parseKeyMapList(const QStringList &entries, bool wideValue)
{
    // Malformed entries are skipped without a message. The order is kept because the matching
    // loops run from the end and let later entries win.
    QList<CtrlKeyPair> pairs;
    for (const QString &entry : entries) {
        CtrlKeyPair pair;
        if (parseKeyMapEntry(entry, wideValue, &pair))
            pairs.append(pair);
    }
    return pairs;
}

// True distance of two 16-bit samples, below the tolerance.
bool sampleMatches(quint64 learned, int sample, unsigned tolerance)
{
    // With learned 300 and tolerance 80, a sample of 379 matches and 380 does not. The mask lets
    // callers pass a packed value shifted to the sample they mean.
    return unsigned(qAbs(int(learned & 0xFFFF) - sample)) < tolerance;
}

int sampleAt(const QByteArray &frame, int index)
{
    // Bytes 0x01 0x2C give 300. The quint8 casts keep bytes from 0x80 up from turning negative,
    // and the caller must have checked that index + 1 is inside the frame.
    return int(quint8(frame.at(index))) * 256 + int(quint8(frame.at(index + 1)));
}

// At least length data bytes behind the header, and the frame holds them.
bool hasFrameData(const QByteArray &frame, int length)
{
    // Byte 4 holds the data length and the data start at byte 5, so 4 data bytes need a frame of
    // 9. Both the announced length and the real size must suffice.
    return frame.size() > 6 && quint8(frame.at(4)) >= length && frame.size() >= 5 + length;
}

} // namespace

SimulateCtrlKey *ZovHub::simulateCtrlKey(int channel)
{
    // Made on first use and kept per channel, so that a release reaches the same object that got
    // the press.
    SimulateCtrlKey *key = SimulateCtrlKeyMap.value(channel);
    if (!key) {
        key = new SimulateCtrlKey(channel, true);
        SimulateCtrlKeyMap.insert(channel, key);
    }
    return key;
}

QList<ZovKeyFilter *> ZovHub::keyFilters(int channel) const
{
    // Only the wheel channel 21 and panel channel 16 have filters. The list is returned by value,
    // so changing a registration does not disturb a caller that is walking it.
    if (channel == ChannelSwc)
        return m_swcKeyFilters;
    if (channel == ChannelPanel1)
        return m_panelKeyFilters;
    return QList<ZovKeyFilter *>();
}

void ZovHub::onReadCtrlBtnMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReadCtrlBtnMaps";

    // An unset value reads as 40. This tolerance serves the wheel channels; panel lines use
    // kPanelTolerance.
    m_swcTolerance = getFactorySetting(QStringLiteral("SWCKeyVoltageRange"), 40).toUInt();
    if (m_swcTolerance > kMaxSwcTolerance) {
        m_swcTolerance = 80;
        qDebug() << "\nRead SWC key voltage range invalidate, reset to 80mv!\n";
    }

    ZovIniConfig config(keyMapFilePath(QStringLiteral("DoziDeve.config")), 0);

    // The settings app is told the value on each read, 1 standing for a missing entry.
    const unsigned resistance = config.value(QStringLiteral("ResistanceValue"), 1).toUInt();
    ZovEvent event(APP_ID_SWC_LEARN, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_SWC_RESISTANCE, resistance);
    dispatchZovEvent(&event);

    for (unsigned channel : { ChannelSwc, ChannelSwc3Line1, ChannelSwc3Line2 }) {
        const QStringList entries =
                ZovSettingList(config.value(QStringLiteral("KeyMaps-%1").arg(channel)));
        // insert replaces the channel's whole map, so keys deleted from the file disappear, and a
        // channel without entries ends up with an empty map.
        m_ctrlKeyMaps.insert(channel, parseKeyMapList(entries, true));
    }
}

void ZovHub::onReadNavKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReadNavKeyMaps";

    for (unsigned channel : { ChannelPanel1, ChannelPanel2 }) {
        // Starts from the entries already held and appends those of the factory setting, which
        // therefore win when both match a sample.
        QList<CtrlKeyPair> pairs = m_ctrlKeyMaps.value(channel);
        pairs += parseKeyMapList(ZovSettingList(
                                         getFactorySetting(QStringLiteral("KeyMaps-%1").arg(channel))),
                                 false);
        // The built-in table is used only for channel 16, and only if neither the held map nor the
        // setting has an entry.
        if (channel == ChannelPanel1 && pairs.isEmpty()) {
            // For i = 3 the value is 0xFF0384, that is first line, sample 900. Steps of 300 with a
            // tolerance of 80 keep neighbouring keys from overlapping.
            for (int i = 0; i < 11; ++i)
                pairs.append({ kDefaultPanelFirstLine[i], (kFirstLineMark << 16) | quint64(i * 300) });
            // Without the mark in bits 16-23 these values are compared with the second line.
            for (int i = 0; i < 11; ++i)
                pairs.append({ kDefaultPanelSecondLine[i], quint64(i * 300) });
            qDebug() << "Use Default NavKey Map, Key Channel:0x10!";
        }
        if (!pairs.isEmpty()) {
            m_ctrlKeyMaps.insert(channel, pairs);
            qDebug() << "Read CtrlKeyMap:" << QString::number(channel, 16) << "Size:" << pairs.size();
        }
    }

    for (unsigned channel : { ChannelKnob1, ChannelKnob2, ChannelKnob3 }) {
        const QStringList parts =
                ZovSettingList(getFactorySetting(QStringLiteral("Knob-%1").arg(channel)));
        // A knob needs both keys. Otherwise channel 22 falls back to previous and next track and
        // channel 23 to volume down and up, while channel 20 gets no default.
        if (parts.size() >= 2) {
            m_knobMaps.insert(channel, { parts.at(0).toUInt(nullptr, 16),
                                         parts.at(1).toUInt(nullptr, 16) });
            qDebug() << "Read KnobMap:" << channel;
        } else if (channel == ChannelKnob2) {
            m_knobMaps.insert(channel, { 0x01000082, 0x01000083 });
            qDebug() << "Use Default KnobMap:" << Qt::hex << channel;
        } else if (channel == ChannelKnob3) {
            m_knobMaps.insert(channel, { 0x01000070, 0x01000072 });
            qDebug() << "Use Default KnobMap:" << Qt::hex << channel;
        }
    }
}

void ZovHub::onReloadPanelKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReloadPanelKeyMaps";

    // Same merge as in onReadNavKeyMaps: the newly read entries go behind the held ones and so
    // take precedence. The built-in table is not used here.
    QList<CtrlKeyPair> pairs = m_ctrlKeyMaps.value(ChannelPanel1);
    pairs += parseKeyMapList(ZovSettingList(getFactorySetting(
                                     QStringLiteral("KeyMaps-%1").arg(ChannelPanel1), QVariant(), QString(), true)),
                             false);
    if (!pairs.isEmpty()) {
        m_ctrlKeyMaps.insert(ChannelPanel1, pairs);
        qDebug() << "Reload CtrlKeyMap:" << QString::number(ChannelPanel1, 16) << "Size:" << pairs.size();
    }
}

void ZovHub::onReloadIRKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReloadIRKeyMaps";

    ZovIniConfig config(keyMapFilePath(QStringLiteral("IRKey.config")), 0);
    QList<CtrlKeyPair> pairs;
    const QStringList names = config.allKeys();
    // Here the entry's name is the key code in hexadecimal and its value the IR code. Names that
    // are not hexadecimal numbers are skipped, as are entries that read as 0xFFFFFFFF, the default
    // for a missing value.
    for (const QString &name : names) {
        const unsigned value = config.value(name, 0xFFFFFFFFu).toUInt();
        bool ok = false;
        const unsigned code = name.toUInt(&ok, 16);
        if (ok && value != 0xFFFFFFFFu)
            pairs.append({ code, value });
    }
    // The new list replaces the old one entirely, but an empty or missing file leaves the keys
    // read before in place.
    if (!pairs.isEmpty()) {
        m_ctrlKeyMaps.insert(ChannelIR, pairs);
        qDebug() << "Reload IRKeyMap:" << QString::number(ChannelIR, 16) << "Size:" << pairs.size();
    }
}

// Two key lines, data big-endian:
//   data 0-1  first line   data 2-3  second line   (0xFFFF released)
void ZovHub::processCtrlButtonProtocol(int channel, const QByteArray &frame)
{
    if (!hasFrameData(frame, 4))
        return;

    SimulateCtrlKey *key = simulateCtrlKey(channel);
    const int s1 = sampleAt(frame, 5);
    const int s2 = sampleAt(frame, 7);

    // Releases come before matching, and each line is released on its own: the second may still be
    // pressed while the first is let go. Only when both read 0xFFFF is there nothing left to look
    // up.
    if (s1 == kReleased) {
        key->releaseHightKey();
        if (s2 == kReleased) {
            key->releaseLowKey();
            return;
        }
    } else if (s2 == kReleased) {
        key->releaseLowKey();
    }

    // A channel without a map can still release a key, since that was done above, but it cannot
    // press one.
    const auto it = m_ctrlKeyMaps.constFind(unsigned(channel));
    if (it == m_ctrlKeyMaps.constEnd())
        return;
    const unsigned tolerance = channel == ChannelSwc ? m_swcTolerance : kPanelTolerance;

    // Later entries override earlier ones.
    const QList<CtrlKeyPair> &pairs = it.value();
    for (int i = pairs.size() - 1; i >= 0; --i) {
        const CtrlKeyPair &pair = pairs.at(i);
        // Data 01 2C FF FF on channel 16 give s1 = 300 and release the second line. The pair
        // 0xFF012C carries the first-line mark and matches, so its key is pressed as the high key.
        // The search stops there: one frame presses at most one key.
        if (((pair.value >> 16) & 0xFF) == kFirstLineMark) {
            if (sampleMatches(pair.value, s1, tolerance)) {
                key->preesHightKey(pair.key, qint64(GetTickCountMs()));
                return;
            }
        } else if (sampleMatches(pair.value, s2, tolerance)) {
            key->preesLowKey(pair.key, qint64(GetTickCountMs()));
            return;
        }
    }
}

// Three key lines, data big-endian:
//   data 0-1  first   data 2-3  second   data 4-5  third   (all 0xFFFF released)
void ZovHub::processCtrlButtonProtocol2(int channel, const QByteArray &frame)
{
    if (channel != ChannelSwc3Line1 && channel != ChannelSwc3Line2)
        return;
    if (!hasFrameData(frame, 6))
        return;

    SimulateCtrlKey *key = simulateCtrlKey(channel);
    const int s1 = sampleAt(frame, 5);
    const int s2 = sampleAt(frame, 7);
    const int s3 = sampleAt(frame, 9);

    // A key here is a combination of three samples, so it is released only when all three lines
    // read 0xFFFF. A single released line is still part of a pattern.
    if (s1 == kReleased && s2 == kReleased && s3 == kReleased) {
        key->releaseLowKey();
        return;
    }

    const auto it = m_ctrlKeyMaps.constFind(unsigned(channel));
    if (it == m_ctrlKeyMaps.constEnd())
        return;
    const QList<CtrlKeyPair> &pairs = it.value();
    for (int i = pairs.size() - 1; i >= 0; --i) {
        const CtrlKeyPair &pair = pairs.at(i);
        // The value packs the samples from the low end: 0xFFFF012C0064 means first 100, second
        // 300, third released. All three must lie within the wheel tolerance, so an open line
        // matches only if it was learned as open.
        if (sampleMatches(pair.value, s1, m_swcTolerance)
                && sampleMatches(pair.value >> 16, s2, m_swcTolerance)
                && sampleMatches(pair.value >> 32, s3, m_swcTolerance)) {
            key->preesLowKey(pair.key, qint64(GetTickCountMs()));
            return;
        }
    }
}

// One IR code, data 0-3 big-endian: one complete key stroke per frame.
void ZovHub::processIRKeyProtocol(int channel, const QByteArray &frame)
{
    if (channel != ChannelIR || !hasFrameData(frame, 4))
        return;
    const auto it = m_ctrlKeyMaps.constFind(ChannelIR);
    if (it == m_ctrlKeyMaps.constEnd())
        return;

    const quint64 code = makeUInt_High(reinterpret_cast<const quint8 *>(frame.constData() + 5));
    const QList<CtrlKeyPair> &pairs = it.value();
    for (int i = pairs.size() - 1; i >= 0; --i) {
        // IR codes are compared exactly, without a tolerance. Press and release are sent together
        // because the frame says nothing about a release; with duplicate codes the last entry
        // wins.
        if (pairs.at(i).value == code) {
            simulateKey(pairs.at(i).key, true, false);
            simulateKey(pairs.at(i).key, false, false);
            return;
        }
    }
}

void ZovHub::beep_zov()
{
    if (isBoxProduct() || !m_keyBeep)
        return;
    ZovBeep::beep(2600, 100);
}

namespace {

// The unit's mode key; Qt has no name for it.
const int Key_ModeSwitch = 0x0100117E;
// Mode-key presses closer than this to the last switch are ignored.
const quint64 ModeKeyGuardMs = 500;

void sendToApplication(ZovEvent &event)
{
    // Delivered before the call returns, which is why callers can pass an event from their stack.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

void postToApplication(unsigned source, unsigned target, ZovEventType type, quint64 param1 = 0,
                       quint64 param2 = 0)
{
    // The event must come from the heap: postEvent takes ownership, and the queue deletes it after
    // delivery. It is handled later from the event loop, not inside the key handler.
    auto *event = new ZovEvent(source, target, type);
    event->setParams(param1, param2);
    QCoreApplication::postEvent(QCoreApplication::instance(), event);
}

// The second parameter of a key event: 2 auto-repeat, 1 press, 0 release.
quint64 keyState(const QKeyEvent *event)
{
    // Tested first, so a release that carries the auto-repeat flag still counts as a release.
    if (event->type() == QEvent::KeyRelease)
        return 0;
    return event->isAutoRepeat() ? 2 : 1;
}

bool isPowerDownKey(int key)
{
    return key == Qt::Key_PowerDown || key == Qt::Key_LaunchG || key == Qt::Key_LaunchH;
}

bool isCallKey(int key)
{
    return key == Qt::Key_Call || key == Qt::Key_Hangup || key == Qt::Key_ToggleCallHangup;
}

bool isNavigationKey(int key)
{
    // Relies on Qt numbering Left, Up, Right and Down consecutively, 0x01000012 to 0x01000015.
    return (key >= Qt::Key_Left && key <= Qt::Key_Down) || key == Qt::Key_Launch5
            || key == Qt::Key_Launch6;
}

} // namespace

bool ZovHub::isValidKeyWidget(QWidget *widget)
{
    if (!widget)
        return false;
    // Climbs through all parents, because one disabled or hidden ancestor is enough to make the
    // control unusable for keys.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_Disabled) || !w->testAttribute(Qt::WA_WState_Visible))
            return false;
    }
    return true;
}

void ZovHub::sendKeyEvent(unsigned target, const QKeyEvent *event)
{
    ZovEvent key(APP_ID_MAIN, target, ZOV_EVENT_KEY);
    key.setParams(quint64(unsigned(event->key())), keyState(event));
    sendToApplication(key);
}

// Call keys go to the phone that carries the call: CarPlay while it is
// linked, else Bluetooth while a phone is connected, else the mode app.
unsigned ZovHub::callKeyTarget() const
{
    if (getTag(APP_TAG_CARPLAY_LINKED, false).toBool())
        return APP_ID_CARPLAY;
    if (m_appStates & APP_STATE_BT_CONNECTED)
        return APP_ID_BLUETOOTH;
    return m_modeApp;
}

// Media keys go to the mode app while its audio plays, the launcher standing
// for no mode app.
void ZovHub::sendMediaKey(const QKeyEvent *event)
{
    if (m_modeApp == m_audioApp)
        sendKeyEvent(m_modeApp == APP_ID_MAIN ? unsigned(APP_ID_LAUNCHER) : m_modeApp, event);
    else
        qDebug() << "Audio Channel is not in Mode App, will ignore media key";
}

bool ZovHub::keyPressEvent(QObject *receiver, QKeyEvent *event)
{
    // Returning true means the key has been dealt with, which includes a missing event and keys
    // that are deliberately ignored.
    if (!event)
        return true;
    const int key = event->key();
    // Auto-repeat passes only for the keys that isLongPressKeyCode accepts; for the others just
    // the first press counts.
    if (event->isAutoRepeat() && !isLongPressKeyCode(unsigned(key)))
        return true;
    const unsigned linked = getTag(APP_TAG_LINKED_APP, 0).toUInt();

    switch (key) {
    case Qt::Key_PowerOff:
        onPowerKeyEvent();
        return true;
    case Qt::Key_LogOff:
        onPowerOff();
        return true;
    case Qt::Key_WakeUp:
        onPowerOn();
        return true;
    // These keys need both edges: true is passed here, and keyReleaseEvent passes false for the
    // same keys.
    case Qt::Key_PowerDown:
    case Qt::Key_LaunchG:
    case Qt::Key_LaunchH:
        onPowerDownKeyEvent(quint32(key), true);
        return true;
    case Qt::Key_Home:
    case Qt::Key_Back:
        if (m_windowManager)
            m_windowManager->keyPressEvent(event);
        return true;
    // The show requests are posted, so the app is brought up after this handler has returned.
    case Qt::Key_Music:
        postToApplication(APP_ID_LAUNCHER, APP_ID_MUSIC, ZOV_EVENT_SHOW_APP);
        return true;
    case Qt::Key_Video:
        postToApplication(APP_ID_LAUNCHER, APP_ID_VIDEO, ZOV_EVENT_SHOW_APP);
        return true;
    case Qt::Key_Bluetooth:
        postToApplication(APP_ID_LAUNCHER, APP_ID_BLUETOOTH, ZOV_EVENT_SHOW_APP);
        return true;
    case Qt::Key_Phone:
        if (linked != 0) {
            ZovEvent show(APP_ID_MCU, linked, ZOV_EVENT_SHOW_APP);
            sendToApplication(show);
        }
        return false;
    case Qt::Key_VoiceDial:
        if (linked != 0)
            sendKeyEvent(linked, event);
        return true;
    // Acts on the press alone and sends a full stroke of the chosen key. keyReleaseEvent therefore
    // swallows the release of Key_Launch7.
    case Qt::Key_Launch7: {
        // The call key of the wheel: answer or hang up during a call, else voice dial.
        const unsigned target = (m_appStates & (APP_STATE_BT_CALL | APP_STATE_OTHER_CALL))
                ? Qt::Key_ToggleCallHangup : Qt::Key_VoiceDial;
        simulateKey(target, true, false);
        simulateKey(target, false, false);
        return true;
    }
    case Qt::Key_Launch0:
    case Qt::Key_Launch1:
        postToApplication(APP_ID_LAUNCHER, APP_ID_RADIO, ZOV_EVENT_KEY, quint64(key), keyState(event));
        return true;
    case Qt::Key_Launch2:
        postToApplication(APP_ID_LAUNCHER, APP_ID_SETTING, ZOV_EVENT_SHOW_APP, quint64(key));
        return true;
    case Qt::Key_Launch4:
        postToApplication(APP_ID_LAUNCHER, APP_ID_AVIN, ZOV_EVENT_SHOW_APP, quint64(key));
        return true;
    case Qt::Key_Launch3:
        postToApplication(APP_ID_LAUNCHER, APP_ID_SETTING, ZOV_EVENT_SETTING, 0x1004);
        return true;
    case Qt::Key_Enter:
        return activateKey(receiver, event);
    case Qt::Key_VolumeMute:
        sendKeyEvent(APP_ID_SETTING, event);
        return true;
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeUp:
        stepVolume(event);
        return true;
    case Qt::Key_Call:
    case Qt::Key_Hangup:
    case Qt::Key_ToggleCallHangup:
        sendKeyEvent(callKeyTarget(), event);
        return true;
    case Qt::Key_Go:
        // If the linked app is already in front, its window gets the key itself; otherwise the
        // first effect of the key is to bring that app up.
        if (linked != 0) {
            ZovMainWindow *window = ZovWindowManager::getCurMainWindow();
            if (window && window->getAppId() == linked) {
                window->keyPressEvent(event);
            } else {
                ZovEvent show(APP_ID_MAIN, linked, ZOV_EVENT_SHOW_APP);
                sendToApplication(show);
            }
        }
        return true;
    case Key_ModeSwitch:
        switchNextModeApp();
        return true;
    case Qt::Key_LightBulb:
        if (m_appStates & APP_STATE_HEADLIGHT)
            removeAppStates(APP_STATE_HEADLIGHT);
        else
            addAppStates(APP_STATE_HEADLIGHT);
        return true;
    default:
        break;
    }

    // Asked only after the switch, so these two groups receive just the keys that have no case of
    // their own above.
    if (isNavigationKey(key))
        return navigationKey(receiver, event);
    if (isMediaKey(unsigned(key))) {
        sendMediaKey(event);
        return true;
    }
    return false;
}

bool ZovHub::keyReleaseEvent(QObject *receiver, QKeyEvent *event)
{
    if (!event)
        return true;
    const int key = event->key();

    if (isPowerDownKey(key)) {
        onPowerDownKeyEvent(quint32(key), false);
        return true;
    }
    // The target is worked out anew for the release, from the link and call state at that moment.
    if (isCallKey(key)) {
        sendKeyEvent(callKeyTarget(), event);
        return true;
    }
    if (isMediaKey(unsigned(key))) {
        sendMediaKey(event);
        return true;
    }
    switch (key) {
    case Qt::Key_Enter:
        return activateKey(receiver, event);
    case Qt::Key_Home:
    case Qt::Key_Back:
        if (m_windowManager)
            m_windowManager->keyReleaseEvent(event);
        return true;
    case Qt::Key_Go: {
        const unsigned linked = getTag(APP_TAG_LINKED_APP, 0).toUInt();
        ZovMainWindow *window = ZovWindowManager::getCurMainWindow();
        // The release goes to the window only while the linked app is in front, the same condition
        // under which a press is handed to the window.
        if (linked != 0 && window && window->getAppId() == linked)
            window->keyReleaseEvent(event);
        return true;
    }
    case Qt::Key_Launch7:
        return true;
    default:
        return false;
    }
}

// Key_Enter: the focused control is activated; a whole window or a control
// that cannot take keys leaves it to the window manager.
bool ZovHub::activateKey(QObject *receiver, QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (press && !m_focusHighlight)
        setApplicationStyleSheet(true);

    // A receiver that is not a widget, or none at all, is replaced by the widget that has the
    // focus.
    QWidget *target = receiver && receiver->isWidgetType() ? static_cast<QWidget *>(receiver)
                                                           : QApplication::focusWidget();
    // A null target also ends up here, because isValidKeyWidget returns false for it.
    if (qobject_cast<ZovMainWindow *>(target) || !isValidKeyWidget(target)) {
        if (!m_windowManager)
            return false;
        if (press)
            m_windowManager->keyPressEvent(event);
        else
            m_windowManager->keyReleaseEvent(event);
        return true;
    }
    // An item view reports a click on its current index at the press; the release is taken without
    // effect, so one stroke gives one click.
    if (auto *view = qobject_cast<QAbstractItemView *>(target)) {
        if (press)
            QMetaObject::invokeMethod(view, "clicked", Q_ARG(QModelIndex, view->currentIndex()));
        return true;
    }
    // Other controls get the same edge as Key_Select, which Qt buttons treat as a click. Press and
    // release are both passed on because a button clicks on the release.
    QKeyEvent select(event->type(), Qt::Key_Select, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(target, &select);
    return true;
}

// Arrows and the two knob-step keys: a control that can take keys moves the
// focus itself.
bool ZovHub::navigationKey(QObject *receiver, QKeyEvent *event)
{
    if (!m_focusHighlight)
        setApplicationStyleSheet(true);
    if (receiver && receiver->isWidgetType() && isValidKeyWidget(static_cast<QWidget *>(receiver))) {
        // In a row of exclusive choices Qt would check the neighbour on an
        // arrow (and the window send it to the car): the knob only moves
        // the focus there, and Select makes the choice.
        const int key = event->key();
        // The knob-step keys Launch5 and Launch6 are not arrows, so with a usable control they are
        // returned as not handled.
        if (key < Qt::Key_Left || key > Qt::Key_Down)
            return false;
        // Right and Down pass true, Left and Up false. The result of the step becomes the result
        // for the key.
        return ZovWindowManager::stepChoiceFocus(static_cast<QWidget *>(receiver),
                                                 key == Qt::Key_Right || key == Qt::Key_Down);
    }
    // Without a usable control the window manager gets the key, and without a manager it stays
    // unhandled.
    if (!m_windowManager)
        return false;
    m_windowManager->keyPressEvent(event);
    return true;
}

void ZovHub::stepVolume(QKeyEvent *event)
{
    // Read on the first volume key and kept for the process; a later change of the tag has no
    // effect here. Types 1 to 127 count as a sound processor.
    static const unsigned soundType = getTag(APP_TAG_SOUND_TYPE, 0).toUInt();
    const bool soundProcessor = soundType >= 1 && soundType <= 127;

    SoftVolType type = SOFT_VOL_MEDIA;
    // The order sets the priority: a call being talked on, then link voice, then link audio, then
    // media. With a sound processor the call test is skipped, and plain media volume is left to
    // the settings app.
    if ((m_appStates & (APP_STATE_BT_CALL_TALKING | APP_STATE_OTHER_CALL_TALKING)) && !soundProcessor) {
        type = SOFT_VOL_CALL;
    } else if (m_linkSoundFlags & LinkSoundVoice) {
        type = SOFT_VOL_NAVI;
    } else if (m_linkSoundFlags & LinkSoundAudio) {
        type = SOFT_VOL_VOICE;
    } else if (soundProcessor) {
        sendKeyEvent(APP_ID_SETTING, event);
        return;
    }

    unsigned char step = 0;
    switch (type) {
    case SOFT_VOL_NAVI: step = m_naviVolume; break;
    case SOFT_VOL_VOICE: step = m_voiceVolume; break;
    case SOFT_VOL_CALL: step = m_callVolume; break;
    case SOFT_VOL_MEDIA: step = m_mediaVolume; break;
    }
    if (event->key() == Qt::Key_VolumeUp) {
        // The test before the increment lets the step reach 32, so the range is 0 to 32 and
        // neither end wraps around.
        if (step <= 31)
            ++step;
    } else if (step > 0) {
        --step;
    }
    if (type == SOFT_VOL_MEDIA && (m_appStates & (APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING))) {
        // A Bluetooth call holds media at 0: keep the new step for its end.
        keepSoftVolumeStep(type, step);
    } else {
        setSoftVolume(type, step, true, false);
    }

    ZovEvent overlay(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING);
    // The step is added to 0x2000, so step 12 is sent as 0x200C; the volume type travels in the
    // variant parameter.
    overlay.setParams(0x1013, 0x2000 + step);
    overlay.setVariantParam(int(type));
    sendToApplication(overlay);
}

// The mode key: the next app of the mode-app list, as far as it can run now.
void ZovHub::switchNextModeApp()
{
    static quint64 lastTimeStamp = 0;
    // The time stamp is renewed only after a real switch, so presses ignored here do not prolong
    // the guard time.
    if (GetTickCountMs() - lastTimeStamp < ModeKeyGuardMs)
        return;

    // Works on a copy: the removals below hold for this key press only and leave m_modeAppList
    // unchanged.
    QList<unsigned> list = m_modeAppList;
    // Without a mounted disk, music, video and photo are passed over.
    if (FileSystemService::GetMounteDiskCount() == 0) {
        list.removeOne(APP_ID_MUSIC);
        list.removeOne(APP_ID_VIDEO);
        list.removeOne(APP_ID_PHOTO);
    }
    static const bool HasBTMusicApp =
            getFactorySetting(QStringLiteral("EnableBTMusicApp"), 0, QStringLiteral("BlueTooth")).toInt() == 1;
    // With the separate Bluetooth music app enabled, the Bluetooth app leaves the round, and the
    // music app takes part only while a phone is connected.
    if (HasBTMusicApp) {
        list.removeOne(APP_ID_BLUETOOTH);
        if (m_appStates & APP_STATE_BT_CONNECTED)
            list.append(APP_ID_BT_MUSIC);
        else
            list.removeOne(APP_ID_BT_MUSIC);
    }
    const unsigned linked = getTag(APP_TAG_LINKED_APP, 0).toUInt();
    if (linked != 0) {
        // The link apps, and video with them, give way to the one app that is linked now. Removing
        // them before the prepend keeps that app from appearing twice.
        for (unsigned app : { APP_ID_MIRRORING, APP_ID_CARPLAY, APP_ID_CARLIFE, APP_ID_ANDROID_AUTO,
                              APP_ID_HICAR, APP_ID_ECLINK, APP_ID_VIDEO })
            list.removeOne(app);
        list.prepend(linked);
    }
    if (list.isEmpty())
        return;

    unsigned cur = ZovWindowManager::getCurWindowAppId();
    if (cur == APP_ID_MIRRORING2)
        cur = APP_ID_MIRRORING;
    // When the front window is not in the list, such as a settings page, the round continues from
    // the current mode app.
    if (!list.contains(cur))
        cur = m_modeApp;
    const int index = list.lastIndexOf(cur);
    // With radio, music and video in the list, music leads to video and video back to radio. An
    // app that is not found gives index -1 and also starts at the first entry.
    const unsigned next = (index < 0 || index == list.size() - 1) ? list.first() : list.at(index + 1);

    ZovEvent show(APP_ID_MAIN, next, ZOV_EVENT_SHOW_APP);
    sendToApplication(show);
    lastTimeStamp = GetTickCountMs();
}

// Frames for an app, sent synchronously: routed by target, dropped by the
// framework when the target's library is missing.
void ZovHub::sendFrameToApp(unsigned app, const QByteArray &frame)
{
    ZovEvent event(APP_ID_MAIN, app, ZOV_EVENT_PROTOCOL);
    event.setByteArrayParams(frame);
    QCoreApplication::sendEvent(this, &event);
}

void ZovHub::onRecvMessage(const QByteArray &recvlBytes)
{
    const QByteArray &frame = recvlBytes;
    // Byte 2 is the group, byte 3 the command, byte 4 the data length, and the data start at byte
    // 5. Frames of 6 bytes or fewer are dropped, so the fixed positions read below exist.
    if (frame.size() <= 6)
        return;

    switch (quint8(frame.at(2))) {
    case McuGroupBluetooth:
        sendFrameToApp(APP_ID_BLUETOOTH, frame);
        return;
    case McuGroupSound:
        sendFrameToApp(APP_ID_SOUND, frame);
        return;
    case McuGroupRadio:
        sendFrameToApp(APP_ID_RADIO, frame);
        return;
    case McuGroupSystem:
        break;
    default:   // CAN box commands, firmware update, pass-through
        return;
    }

    const int command = quint8(frame.at(3));
    const int length = quint8(frame.at(4));
    // The data the header announces must be in the frame.
    if (frame.size() < 5 + length)
        return;
    // Does no bounds check of its own: each branch may read only as far as its length check or
    // minimumDataLength has secured.
    const auto data = [&frame](int i) { return quint8(frame.at(5 + i)); };
    if (length < minimumDataLength(command))
        return;

    switch (command) {
    case ChannelPanel1:
        if (m_appStates & kLearnPanelState)
            sendFrameToApp(APP_ID_SETTING, frame);
        else
            processCtrlButtonProtocol(command, frame);
        break;
    // Panel channel 17 has no learning mode, so its frames are matched in any app state.
    case ChannelPanel2:
        processCtrlButtonProtocol(command, frame);
        break;
    case McuCarSignals:
        processCarSignalProtocol(frame);
        break;
    case ChannelKnob1:
    case ChannelKnob2:
    case ChannelKnob3:
        processKnobSteps(command, data(0), data(1));
        break;
    case ChannelSwc:
        if (m_appStates & kLearnSwcState)
            sendFrameToApp(APP_ID_SETTING, frame);
        else
            processCtrlButtonProtocol(command, frame);
        break;
    case ChannelIR:
        if (m_appStates & kLearnIRState)
            sendFrameToApp(APP_ID_SETTING, frame);
        else
            processIRKeyProtocol(command, frame);
        break;
    case ChannelSwc3Line1:
    case ChannelSwc3Line2:
        if (m_appStates & kLearnSwcState)
            sendFrameToApp(APP_ID_SETTING, frame);
        else
            processCtrlButtonProtocol2(command, frame);
        break;
    case McuTouchScaled:
    case McuTouchAbsolute: {
        if (length != 5)
            break;
        // The values are QEvent's mouse types: 2 press, 5 move, 3 release. Index 0 is filler, as
        // actions outside 1 to 3 are rejected below.
        static const int mouseTypes[] = { 0, 2, 5, 3 };   // press, move, release
        const int action = data(0);
        if (action < 1 || action > 3)
            break;
        unsigned x = unsigned(data(1)) * 256 + data(2);
        unsigned y = unsigned(data(3)) * 256 + data(4);
        // Scaled coordinates spread 0 to 65535 over the window: 32768 at a width of 1024 gives x =
        // 512. The window size is read once and kept. Absolute coordinates are used as they come.
        if (command == McuTouchScaled) {
            static const QSize window = getAppWindowSize();
            x = quint16(unsigned(x / 65535.0 * window.width()));
            y = quint16(unsigned(y / 65535.0 * window.height()));
        }
        simulateMouse(mouseTypes[action], int(x), int(y));
        break;
    }
    case McuKey: {
        if (length != 2)
            break;
        const int action = data(0);
        if (action < 1 || action > 3)
            break;
        const quint32 key = ProtocolKeyMaps.value(data(1), 0);
        if (key == 0)
            break;
        // Action 3 is the release. Action 2 counts as pressed and also sets the last flag, which
        // the other simulateKey calls here leave false.
        simulateKey(key, action != 3, action == 2);
        break;
    }
    case McuDateTime: {
        if (length != 6)
            break;
        // The year is sent as an offset, so 24 means 2024.
        setDateTime(2000 + data(0), data(1), data(2), data(3), data(4), data(5), true);
        static bool clockShown = false;
        // The status bar clock is switched on with the first time frame; later ones only set the
        // time.
        if (!clockShown) {
            clockShown = true;
            if (StatusBar *bar = ZovWindowManager::getStatusBar())
                bar->setTimeVisible(true);
        }
        break;
    }
    case McuPlayPause:
        if (length != 1 || data(0) > 1)
            break;
        // 1 stands for Qt's Key_Play and 0 for Key_Pause; other values were dropped above.
        simulateKey(data(0) == 1 ? 0x1020005u : 0x1000008u, true, false);
        break;
    case McuVersion: {
        // Taking only the announced length keeps bytes that follow the data out of the version
        // text.
        const QString text = QString::fromLatin1(frame.mid(5, length));
        qDebug() << "ZOV MCU Version:" << text;
        WriteStatusFile(QStringLiteral("/tmp/zov_mcu_version"), text);
        break;
    }
    default:
        break;
    }
}

// Knob steps: data[0] 1 turns to the first key of the channel's map, any
// other value to the second; data[1] is the step count.
void ZovHub::processKnobSteps(int channel, int direction, int steps)
{
    const QList<unsigned int> keys = m_knobMaps.value(unsigned(channel));
    // A channel without a map yields an empty list, so an unassigned knob does nothing.
    if (keys.size() < 2)
        return;
    const unsigned key = direction == 1 ? keys.at(0) : keys.at(1);
    for (int i = 0; i < steps; ++i) {
        // Each step is a full stroke: a count of 3 sends three presses and three releases. Codes
        // above the Qt range go to the CAN app as two events, 1 for down and then 0 for up.
        if (key <= kMaxQtKey) {
            simulateKey(key, true, false);
            simulateKey(key, false, false);
        } else {
            // A key of the CAN plugin.
            for (quint64 down : { 1, 0 }) {
                ZovEvent event(APP_ID_MAIN, APP_ID_CAN, ZOV_EVENT_KEY);
                event.setParams(key, down);
                QCoreApplication::sendEvent(this, &event);
            }
        }
    }
}

// Group 19 command 19: bit 0x08 of data[0] is ACC.
void ZovHub::processCarSignalProtocol(const QByteArray &frame)
{
    // ACC off will come: stores may wait for it.
    ZovIniConfig::setAccSourcePresent(true);
    if (frame.size() <= 6 || quint8(frame.at(4)) < 1)
        return;
    const bool acc = quint8(frame.at(5)) & 0x08;
    // Acts on changes only. MCU frames that repeat the current ACC state pass both branches and
    // are just logged.
    if (acc && !(m_appStates & kAccState)) {
        qDebug() << "processCarSignalProtocol Acc on";
        // The state bit is updated first, so that the calls after it already find the new ACC
        // state.
        addAppStates(kAccState);
        refreshAppAudioChannel();
        ZovIniConfig::setAccOn();
        ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_CAR_SIGNAL, 0);
        dispatchZovEvent(&event);
    } else if (!acc && (m_appStates & kAccState)) {
        qDebug() << "processCarSignalProtocol Acc off";
        removeAppStates(kAccState);
        refreshAppAudioChannel();
        ZovIniConfig::setAccOff();
    }
    // Used for the log line only; the announced length is cut to the bytes that are present.
    const int length = qMin(int(quint8(frame.at(4))), frame.size() - 5);
    qDebug() << "Recv Car Signal Protocol:" << frame.mid(5, length).toHex().toUpper();
}

bool ZovHub::registerZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    // Only the pointer is stored, so a filter must be unregistered before it is destroyed. Null
    // and a filter that is already registered are refused with false.
    if (!filter || m_swcKeyFilters.contains(filter))
        return false;
    m_swcKeyFilters.append(filter);
    return true;
}

bool ZovHub::unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    // Returns false if the filter was not registered, so a repeated call does no harm.
    return m_swcKeyFilters.removeAll(filter) > 0;
}

bool ZovHub::registerZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    // Same rules as for the wheel filters, in a list of its own; one filter may be in both.
    // keyFilters hands this list out for channel 16, not for the second panel channel 17.
    if (!filter || m_panelKeyFilters.contains(filter))
        return false;
    m_panelKeyFilters.append(filter);
    return true;
}

bool ZovHub::unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    // Removes the filter from the panel list alone; a registration for the wheel stays.
    return m_panelKeyFilters.removeAll(filter) > 0;
}
