/*
 * Controls an air conditioner over a serial line and mirrors its state in an overlay dialog. Keys
 * arrive in onKeyEvent and lead to setters, which store the wanted value and send a command
 * through writeKanvioData, where commands are spaced out in time. Replies come back through
 * onRecvMcuProtocol and overwrite the stored values, so the box has the last word. A timer polls
 * one value per tick; it is started when the unit is switched on or reported on, and stopped when
 * the box reports it off.
 */
#include "Kanvio_LiHang_JMCE200N.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "LiHangFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {

// Process-wide, as the box has one line: the time the last command was
// due to leave, the poll position, the lists handed to the main program,
// and the key being held.
bool s_lihangCalled = false;
quint64 s_lihangLastCall = 0;
// Queries sent in turn by onSyncTimer, one per tick, so a full round takes ten ticks.
const quint16 kLiHangSyncList[] = { 0x0E10, 0x0E11, 0x0E12, 0x0E13, 0x0E14,
                                    0x0E15, 0x0E16, 0x0E17, 0x0E18, 0x0E1C };
const int kLiHangSyncCount = int(sizeof(kLiHangSyncList) / sizeof(kLiHangSyncList[0]));
int s_lihangSyncIndex = 0;
QList<CtrlKeyPair> s_lihangPanelKeys;
QList<unsigned> s_lihangKnobKeys;
quint64 s_lihangPressTime = 0;
// Set once a press has done its work, so that further repeats and the release do not act again.
bool s_lihangConsumed = false;

const unsigned kLiHangPowerOffKey = 0x10000B7;
const quint64 kLiHangUnitOn = 0x1;

// Passes the address of the list, not its contents, so the list must outlive the event; hence the
// static lists. Qt deletes the event after delivery.
void postLiHangKeyList(quint64 code, quint64 channel, void *list)
{
    auto *event = new ZovEvent(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event->setParams(code, channel);
    event->setVariantParam(QVariant::fromValue(list));
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

} // namespace

Kanvio_LiHang_JMCE200N::Kanvio_LiHang_JMCE200N()
    : KanvioAdapter(nullptr)
{
    m_dialog.setAutoHideTime(6000, false);
    m_syncTimer.setInterval(SyncIntervalShown);
    connect(&m_syncTimer, SIGNAL(timeout()), this, SLOT(onSyncTimer()));
    // Single shot, because each queued command brings its own wait and onPaceTimer restarts the
    // timer for the next one.
    m_paceTimer.setSingleShot(true);
    // Qt's default coarse timers may be off by 5 %, which could shorten the gap between commands.
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, SIGNAL(timeout()), this, SLOT(onPaceTimer()));
}

Kanvio_LiHang_JMCE200N::~Kanvio_LiHang_JMCE200N() = default;

// This method and the ones down to getPackageCheckSum only forward to LiHangFrame, which keeps the
// frame rules in one place.
int Kanvio_LiHang_JMCE200N::getPackageMinSize()
{
    return LiHangFrame::MinSize;
}

int Kanvio_LiHang_JMCE200N::findPackageStartSig(int from)
{
    return LiHangFrame::findStart(m_recvBuffer, from);
}

int Kanvio_LiHang_JMCE200N::getPackageSize(int start)
{
    return LiHangFrame::packageSize(m_recvBuffer, start);
}

bool Kanvio_LiHang_JMCE200N::isAvaliablePackage(int start, int end, int size)
{
    return LiHangFrame::isAvailable(m_recvBuffer, start, end, size);
}

quint8 Kanvio_LiHang_JMCE200N::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return LiHangFrame::checkSum(bytes, start, count);
}

bool Kanvio_LiHang_JMCE200N::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

QByteArray Kanvio_LiHang_JMCE200N::makeKanvioProtocol(quint16 cmd, const quint8 *data, quint8 length)
{
    return LiHangFrame::make(cmd, data, length);
}

// A command is due PaceDelay ms after the call when the call comes less than
// PaceGap ms after the previous one was due; a call made while commands
// wait counts from the last of them, so commands leave in call order.
void Kanvio_LiHang_JMCE200N::writeKanvioData(quint16 cmd, const quint8 *data, quint8 length)
{
    const quint64 now = GetTickCountMs();
    // Treats the first command as if another had just been due, so it is spaced like a close
    // follower.
    if (!s_lihangCalled) {
        s_lihangCalled = true;
        s_lihangLastCall = now;
    }
    // s_lihangLastCall lies in the future while commands wait. For three calls at time T on a line
    // that was idle for long, the first is due at T, the second at T + PaceDelay and the third at
    // T + 2 * PaceDelay.
    const quint64 at = qMax(now, s_lihangLastCall);
    const int wait = at - s_lihangLastCall < quint64(PaceGap) ? int(PaceDelay) : 0;
    s_lihangLastCall = at + quint64(wait);

    QByteArray frame;
    // While the unit counts as off, only its switch, its query and the dashboard command get a
    // frame. The check is made at call time, not when the command leaves the queue.
    if (m_airConditionerOn || cmd == QueryAirConditioner || cmd == CmdAirConditioner || cmd == CmdDashboard)
        frame = makeKanvioProtocol(cmd, data, length);

    // Writes directly only if nothing is waiting; otherwise this command would overtake the queued
    // ones.
    if (m_paceQueue.isEmpty() && wait == 0) {
        if (!frame.isEmpty())
            writeDatas(frame);
        return;
    }
    // A dropped command still takes its turn.
    m_paceQueue.append(Paced{ frame, wait });
    // A running timer already counts for the head of the queue, and restarting it would delay that
    // command.
    if (!m_paceTimer.isActive())
        m_paceTimer.start(m_paceQueue.first().waitMs);
}

void Kanvio_LiHang_JMCE200N::onPaceTimer()
{
    if (m_paceQueue.isEmpty())
        return;
    const QByteArray frame = m_paceQueue.takeFirst().frame;
    if (!frame.isEmpty())
        writeDatas(frame);
    // waitMs is relative to the command before, so the next wait begins now.
    if (!m_paceQueue.isEmpty())
        m_paceTimer.start(m_paceQueue.first().waitMs);
}

void Kanvio_LiHang_JMCE200N::sendCommand(quint16 cmd, quint8 value)
{
    writeKanvioData(cmd, &value, 1);
}

void Kanvio_LiHang_JMCE200N::setAirConditionerEnable(bool on)
{
    qDebug() << "setAirConditionerEnable" << on;
    // Set without waiting for the reply: a command sent right after this one, as in setACEnable,
    // would otherwise be dropped in writeKanvioData.
    m_airConditionerOn = on;
    m_dialog.setAirConditionEnable(on);
    sendCommand(CmdAirConditioner, on ? 1 : 0);
    // The matching stop is in onRecvMcuProtocol, when the box reports the unit off.
    if (on)
        m_syncTimer.start();
}

void Kanvio_LiHang_JMCE200N::setACEnable(bool on)
{
    // The unit must be on first, because the AC command gets no frame while it counts as off.
    // setPTCEnable and setAutoModeEnable follow the same order.
    if (!m_airConditionerOn)
        setAirConditionerEnable(true);
    m_acEnabled = on;
    sendCommand(CmdAC, on ? 1 : 0);
}

void Kanvio_LiHang_JMCE200N::setPTCEnable(bool on)
{
    if (!m_airConditionerOn)
        setAirConditionerEnable(true);
    m_ptcEnabled = on;
    sendCommand(CmdPTC, on ? 1 : 0);
}

void Kanvio_LiHang_JMCE200N::setAutoModeEnable(bool on)
{
    if (!m_airConditionerOn)
        setAirConditionerEnable(true);
    m_autoModeEnabled = on;
    sendCommand(CmdAutoMode, on ? 1 : 0);
    // Leaving auto mode puts the stored manual values back on the overlay without waiting for the
    // next poll.
    if (!on) {
        m_dialog.setWindDirect(m_windDirect);
        m_dialog.setAirVolume(m_airVolume);
        m_dialog.setCirculationMode(m_circulationMode);
    }
}

void Kanvio_LiHang_JMCE200N::setCirculationMode(quint8 mode)
{
    // Unknown modes are ignored, while temperature and air volume are clamped instead.
    if (mode > 1)
        return;
    m_circulationMode = mode;
    sendCommand(CmdCirculation, mode);
}

void Kanvio_LiHang_JMCE200N::setWindDirect(quint8 direction)
{
    // Accepts 3 as well, although onSwitchWindDirect steps over it.
    if (direction > 5)
        return;
    m_windDirect = direction;
    sendCommand(CmdWindDirect, direction);
}

void Kanvio_LiHang_JMCE200N::setTemperature(quint8 temperature)
{
    // Held to 17..31: a request for 32 is sent as 31.
    m_temperature = qBound(quint8(17), temperature, quint8(31));
    sendCommand(CmdTemperature, m_temperature);
}

void Kanvio_LiHang_JMCE200N::setAirVolume(quint8 level)
{
    m_airVolume = qBound(quint8(1), level, quint8(7));
    sendCommand(CmdAirVolume, m_airVolume);
}

void Kanvio_LiHang_JMCE200N::dashboardSwitch(quint8 level)
{
    // Levels outside 1..4 are ignored. The command also goes out while the air conditioner is off.
    if (level < 1 || level > 4)
        return;
    sendCommand(CmdDashboard, level);
}

void Kanvio_LiHang_JMCE200N::setDefrostingMode()
{
    // From now on reports of wind direction and air volume are stored but not shown, until a
    // defrost report with a value other than 1 clears the mark.
    m_defrosting = 1;
    sendCommand(CmdDefrost, 1);
}

void Kanvio_LiHang_JMCE200N::onAirVolumeUp()
{
    quint8 level = quint8(m_airVolume + 1);
    if (level > 7)
        level = 7;
    setAirVolume(level);
}

void Kanvio_LiHang_JMCE200N::onAirVolumeDown()
{
    quint8 level = quint8(m_airVolume - 1);
    if (level < 1)
        level = 1;
    setAirVolume(level);
}

// Cycles through 0, 1, 2, 4, 5 and back to 0.
void Kanvio_LiHang_JMCE200N::onSwitchWindDirect()
{
    quint8 direction = quint8(m_windDirect + 1);
    if (direction == 3)
        direction = 4;
    if (direction > 5)
        direction = 0;
    setWindDirect(direction);
}

void Kanvio_LiHang_JMCE200N::onSwitchCircMode()
{
    setCirculationMode(m_circulationMode == 0 ? 1 : 0);
}

void Kanvio_LiHang_JMCE200N::onTempUp()
{
    // No limit is needed here, since setTemperature clamps: 31 + 1 is sent as 31 again.
    setTemperature(quint8(m_temperature + 1));
}

void Kanvio_LiHang_JMCE200N::onTempDown()
{
    setTemperature(quint8(m_temperature - 1));
}

void Kanvio_LiHang_JMCE200N::onSyncTimer()
{
    if (s_lihangSyncIndex < kLiHangSyncCount) {
        writeKanvioData(kLiHangSyncList[s_lihangSyncIndex], nullptr, 0);
        if (++s_lihangSyncIndex >= kLiHangSyncCount)
            s_lihangSyncIndex = 0;
    }
    // Chosen anew on each tick, so showing or hiding the overlay changes the polling rate from the
    // next tick on.
    m_syncTimer.setInterval(m_dialog.isVisible() ? SyncIntervalShown : SyncIntervalHidden);
}

void Kanvio_LiHang_JMCE200N::onRecvMcuProtocol(const QByteArray &frame)
{
    // The length is checked before bytes at fixed offsets are read; frames without the reply bit
    // are ignored.
    if (frame.size() < LiHangFrame::MinSize || !(quint8(frame.at(3)) & LiHangFrame::ReplyBit))
        return;
    const quint8 low = quint8(frame.at(4));
    // Clearing the top bit of the high byte gives back the command number: 0x8E and 0x11 become
    // 0x0E11. The answer to a command and the answer to its query are then handled alike.
    const quint16 cmd = quint16((quint8(frame.at(3)) & 0x7F) << 8 | low);
    const quint8 value = quint8(frame.at(5));
    switch (cmd) {
    case CmdAirConditioner:
    case QueryAirConditioner:
        // Also decides which later commands writeKanvioData lets through.
        m_airConditionerOn = value == 1;
        qDebug() << "Recv AirConditioner states:" << (value == 1);
        m_dialog.setAirConditionEnable(value == 1);
        // start() on a running timer restarts its countdown, so each "on" report puts the next
        // query off by a full interval.
        if (value == 1)
            m_syncTimer.start();
        else
            m_syncTimer.stop();
        break;
    case CmdAC:
    case QueryAC:
        m_acEnabled = value == 1;
        m_dialog.setACEnable(value == 1);
        break;
    case CmdPTC:
    case QueryPTC:
        m_ptcEnabled = value == 1;
        m_dialog.setPTCEnable(value == 1);
        break;
    case CmdCirculation:
    case QueryCirculation:
        m_circulationMode = value;
        m_dialog.setCirculationMode(value);
        break;
    case CmdWindDirect:
    case QueryWindDirect:
        m_windDirect = value;
        if (!m_defrosting)
            m_dialog.setWindDirect(value);
        break;
    case CmdAutoMode:
    case QueryAutoMode:
        m_autoModeEnabled = value == 1;
        m_dialog.setAutoModeEnable(value == 1);
        break;
    case CmdTemperature:
    case QueryTemperature:
        m_temperature = value;
        m_dialog.setTemperature(float(value), float(value));
        break;
    case CmdAirVolume:
    case QueryAirVolume:
        m_airVolume = value;
        if (!m_defrosting)
            m_dialog.setAirVolume(value);
        break;
    case CmdDefrost:
    case QueryDefrost:
        // When defrosting ends the overlay is not told here; the next reports of wind direction
        // and air volume reach it again.
        m_defrosting = value == 1;
        if (m_defrosting)
            m_dialog.setDefrostingMode();
        break;
    default:
        break;
    }
    // The box's own reports bring the overlay up; answers to the poll
    // update it silently.
    if (low <= 0x09 || low == 0x0C)
        m_dialog.setVisible(true);
}

void Kanvio_LiHang_JMCE200N::onRecvAppProtocol(const QByteArray &bytes)
{
    Q_UNUSED(bytes);
}

void Kanvio_LiHang_JMCE200N::onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat)
{
    if (isPress) {
        // Auto-repeats must not reset the time, or a held key would never count as held.
        if (!isAutoRepeat)
            s_lihangPressTime = GetTickCountMs();
        onKeyPress(keyCode);
    } else {
        onKeyRelease(keyCode);
    }
}

void Kanvio_LiHang_JMCE200N::onKeyPress(unsigned keyCode)
{
    // On a first press the time has only just been set, so it is the auto-repeats that find this
    // true.
    const bool held = GetTickCountMs() - s_lihangPressTime > quint64(HoldTime);
    switch (keyCode) {
    case KeyKnobDown:
        onAirVolumeDown();
        break;
    case KeyKnobUp:
        onAirVolumeUp();
        break;
    case KeyTempUp:
        onTempUp();
        break;
    case KeyTempDown:
        onTempDown();
        break;
    case KeyWindDirect:
        onSwitchWindDirect();
        break;
    case KeyCirculation:
        onSwitchCircMode();
        break;
    case KeyDefrost:
        setDefrostingMode();
        break;
    case KeyPTC:
        setPTCEnable(!m_ptcEnabled);
        break;
    case KeyAC:
        // Without this check, holding the key with the unit off would switch it on and, after
        // HoldTime, off again.
        if (s_lihangConsumed)
            break;
        // With the unit off the press acts at once. With it on, a long hold switches the unit off,
        // and a short press is left to onKeyRelease, which toggles the AC.
        if (!m_airConditionerOn) {
            setACEnable(true);
            s_lihangConsumed = true;
        } else if (held) {
            setAirConditionerEnable(false);
            s_lihangConsumed = true;
        }
        break;
    case KeyPower: {
        if (s_lihangConsumed)
            break;
        const quint64 state = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        // Acts at once if the state bit is clear, otherwise only after a hold; a shorter press
        // toggles auto mode on release.
        if (!(state & kLiHangUnitOn) || held) {
            ZovApplication::instance()->simulateKey(kLiHangPowerOffKey, true, false);
            s_lihangConsumed = true;
        }
        break;
    }
    default:
        break;
    }
}

void Kanvio_LiHang_JMCE200N::onKeyRelease(unsigned keyCode)
{
    // The press has already acted, so its release just clears the mark.
    if (s_lihangConsumed) {
        s_lihangConsumed = false;
        return;
    }
    switch (keyCode) {
    case KeyAC:
        setACEnable(!m_acEnabled);
        break;
    case KeyPower:
        setAutoModeEnable(!m_autoModeEnabled);
        break;
    case KeyDashboard: {
        const quint64 held = GetTickCountMs() - s_lihangPressTime;
        // The hold time picks the level: 1.5 s gives 1, 3 s gives 2, 7 s gives 3, and 10 s or more
        // gives 4.
        dashboardSwitch(held < 2000 ? 1 : held < 5000 ? 2 : held < 10000 ? 3 : 4);
        break;
    }
    default:
        break;
    }
}

// Refers to the shared list itself, which is empty until onInited fills it.
const QList<CtrlKeyPair> &Kanvio_LiHang_JMCE200N::panelKeyMap()
{
    return s_lihangPanelKeys;
}

const QList<unsigned> &Kanvio_LiHang_JMCE200N::knobKeyList()
{
    return s_lihangKnobKeys;
}

void Kanvio_LiHang_JMCE200N::onInited()
{
    // 0xFF in bits 16..23: matched against the first ADC line, else the second.
    static const struct { quint32 key; quint64 value; } panel[] = {
        { KeyPower, 0xFF0000 }, { KeyWindDirect, 0xFF012C }, { KeyTempUp, 0xFF0258 },
        { KeyTempDown, 0xFF032E }, { KeyAC, 0 }, { KeyCirculation, 300 },
        { KeyPTC, 600 }, { KeyDefrost, 814 }, { KeyDashboard, 1180 },
    };
    // Rows are appended without clearing the list, so onInited should run once per process.
    for (const auto &row : panel) {
        CtrlKeyPair pair;
        pair.key = row.key;
        pair.value = row.value;
        s_lihangPanelKeys.append(pair);
    }
    postLiHangKeyList(APP_NOTIFY_REPLACE_CTRLKEY_MAP, 16, &s_lihangPanelKeys);

    s_lihangKnobKeys << KeyKnobDown << KeyKnobUp;
    postLiHangKeyList(APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 22, &s_lihangKnobKeys);

    // Sent even though the unit still counts as off. If the answer says it is on,
    // onRecvMcuProtocol starts the poll that fetches the remaining values.
    writeKanvioData(QueryAirConditioner, nullptr, 0);
}
