/*
 * Serves two Honda boxes: Kanvio_Raise_Honda decodes keys, climate, doors, radar and steering
 * angle and sends clock, audio source and settings, while Kanvio_DaoJun_Honda reuses its decoders
 * with other frame types and a slower port. Camera and turn-signal bits are kept in process-wide
 * variables and meet in checkRightViewState, which opens the right view at once and closes it
 * through a timer. While the car reverses, the angle is polled in a loop of timer, request and
 * answer on sub-types 0 and 2. The sub-type must be read before the clock is first sent.
 */
#include "Kanvio_Raise_Honda.h"

#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Stands for a code without a key; it is passed on to the key manager like a real key, together
// with the raw code.
const unsigned kNoKey = 0x1FFFFFF;

// Right-view state, shared by the whole process.
quint8 s_cameraByte = 0;
// Uses the same bits as the camera byte, 0x80 and 0x08 for the two sides, so that
// checkRightViewState can simply OR the two.
quint8 s_turnByte = 0;
bool s_rightViewShown = false;

// The box's steering-wheel key codes.
unsigned hondaKey(quint8 code)
{
    // Several codes share one key: 3, 20 and 38 are all the next track. The labels are decimal,
    // unlike the hex tables of the other boxes.
    switch (code) {
    case 1: case 32: case 129: return Qt::Key_VolumeUp;
    case 2: case 33: case 130: return Qt::Key_VolumeDown;
    case 3: case 20: case 38: return Qt::Key_MediaNext;
    case 4: case 19: case 39: return Qt::Key_MediaPrevious;
    case 7: case 24: return Qt::Key_Mode_switch;
    case 8: return Qt::Key_VoiceDial;
    case 9: return Qt::Key_Call;
    case 10: return Qt::Key_Hangup;
    case 22: return Qt::Key_Enter;
    case 23: case 48: case 134: return Qt::Key_VolumeMute;
    case 34: case 36: return Qt::Key_AudioRewind;
    case 35: case 37: return Qt::Key_AudioForward;
    default: return kNoKey;
    }
}

// "LO", "HI", whole degrees Fahrenheit or half degrees Celsius.
QString temperatureText(quint8 value, bool fahrenheit)
{
    // Both end marks are tested before the unit, so 0 and 255 never appear as degrees.
    if (value == 0)
        return QStringLiteral("LO");
    if (value == 0xFF)
        return QStringLiteral("HI");
    if (fahrenheit)
        return QString::number(value) + QString::fromUtf8("°F");
    // One unit is half a degree: 45 gives 22.5, while with Fahrenheit a 72 is shown as 72.
    return QString::number(value * 0.5, 'f', 1) + QString::fromUtf8("°C");
}

void sendToDvrView(ZovEventType type)
{
    // The event lives on the stack, which is fine with sendEvent: it delivers before it returns
    // and doesn't take ownership. The extra parameters are set for a show request alone.
    ZovEvent event(APP_ID_MCU, APP_ID_DVR_VIEW, type);
    if (type == ZOV_EVENT_SHOW_APP)
        event.setParams(1, APP_ID_DVR);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

// Data byte k of a frame (index 3 + k); callers check the length first.
quint8 d(const QByteArray &frame, int k)
{
    return quint8(frame.at(3 + k));
}


} // namespace

Kanvio_Raise_Honda::Kanvio_Raise_Honda()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
    m_syncTimer.setInterval(10000);
    connect(&m_syncTimer, &QTimer::timeout, this, &Kanvio_Raise_Honda::onSyncTimer);
    // Single-shot, so one start gives one request; the loop goes on only when an answer starts the
    // timer again.
    m_reversingTimer.setInterval(100);
    m_reversingTimer.setSingleShot(true);
    connect(&m_reversingTimer, &QTimer::timeout, this, &Kanvio_Raise_Honda::onReversingTimer);
}

Kanvio_Raise_Honda::~Kanvio_Raise_Honda() = default;

void Kanvio_Raise_Honda::onInited()
{
    m_closeTimer.setSingleShot(true);
    m_subType = quint8(ZovApplication::instance()
                               ->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt());
    // A reversing change before this found the sub-type still 0; only
    // sub-types 0 and 2 poll the angle.
    if (m_subType != 0 && m_subType != 2)
        m_reversingTimer.stop();
    startHandshake(3);
    // The timer first fires after ten seconds, so the clock is also sent directly. Both need
    // m_subType, which picks the clock frame.
    m_syncTimer.start();
    onSyncTimer();
    // Each run of onInited would add these connections again and the slots would then run twice,
    // so it must run once per object.
    connect(&m_closeTimer, &QTimer::timeout, this, &Kanvio_Raise_Honda::onRightViewCloseTimeout);
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &Kanvio_Raise_Honda::onModeAppChange);
}

void Kanvio_Raise_Honda::showApp(unsigned)
{
}

void Kanvio_Raise_Honda::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Honda::onRecvMcuProtocol(const QByteArray &frame)
{
    // Three filters in order: the length check, the common decoder, then the types both Honda
    // boxes share. The switch below sees what is left, and each case tests its own length.
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(frame) || handleSharedType(frame, length))
        return;
    // Sub-types 0 and 2 alone take the turn signal from the door frame and poll the angle.
    const bool turnInput = m_subType == 0 || m_subType == 2;
    switch (quint8(frame.at(1))) {
    case 0x20:
        if (length >= 2)
            processSWCKey(frame);
        break;
    case 0x21:
        if (length >= 9)
            showClimate(frame);
        break;
    case 0x24:
        if (length < 1)
            break;
        Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
        if (turnInput && length >= 2) {
            // The top two bits of D1: 0x40 sets the 0x80 side, 0x80 sets the 0x08 side, and 0x00
            // or 0xC0 clears both. A set bit stays until such a clearing frame.
            switch ((d(frame, 1) >> 6) & 3) {
            case 1: s_turnByte |= 0x80; break;
            case 2: s_turnByte |= 0x08; break;
            default: s_turnByte = 0; break;
            }
            checkRightViewState(s_cameraByte, s_turnByte);
        }
        break;
    case 0x29:
        if (length < 2)
            break;
        // Closes the polling loop: the next request goes out 100 ms after this answer. Without an
        // answer the loop rests until another angle frame or reversing change.
        if (turnInput && isReversing())
            m_reversingTimer.start();
        reportAngle(frame);
        break;
    case 0xD1:
        if (length == 2) {
            // Takes over bits 7, 6 and 3 of D1, the ones checkRightViewState tests, and leaves the
            // others as they were: 0xFF sets 0xC8.
            s_cameraByte = quint8((s_cameraByte & ~0xC8) | (d(frame, 1) & 0xC8));
            checkRightViewState(s_cameraByte, s_turnByte);
        }
        break;
    default:
        break;
    }
}

// Radar, version and vehicle information, alike on both Honda boxes.
bool Kanvio_Raise_Honda::handleSharedType(const QByteArray &frame, int length)
{
    switch (quint8(frame.at(1))) {
    case 0x22:
        if (length >= 4)
            reportRadar(APP_NOTIFY_REAR_RADAR, frame);
        // True even for a frame that was too short: the type is known, so the caller must not try
        // it again.
        return true;
    case 0x23:
        if (length >= 4)
            reportRadar(APP_NOTIFY_FRONT_RADAR, frame);
        return true;
    case 0x30:
        Kanvio_Raise_Common::writeVersion(frame.mid(3, length));
        return true;
    case 0x33:
        reportVehicleInfo(frame);
        return true;
    default:
        return false;
    }
}

void Kanvio_Raise_Honda::processSWCKey(const QByteArray &frame)
{
    // Takes the whole frame, unlike the GM and Haval versions, and needs two data bytes, which the
    // caller checks.
    const quint8 code = d(frame, 0);
    const quint8 status = d(frame, 1);
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x20, code,
                                              hondaKey(code), status != 0, status == 2);
}

void Kanvio_Raise_Honda::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    const quint8 d1 = d(frame, 1);
    const quint8 d4 = d(frame, 4);
    dialog->setAirConditionEnable(d0 & 0x80);
    dialog->setACEnable(d0 & 0x40);
    dialog->setAutoModeEnable(d0 & 0x08);
    // Automatic mode shows direction 0. Otherwise bits 7, 6 and 5 of D1 make up a number from 0 to
    // 7: 0xA3 gives 5, and its low bits a fan level of 3.
    if (d0 & 0x08)
        dialog->setWindDirectEx(0);
    else
        dialog->setWindDirectEx(quint8(((d1 & 0x80) ? 4 : 0) + ((d1 & 0x40) ? 2 : 0) + ((d1 & 0x20) ? 1 : 0)));
    dialog->setAirVolume(d1 & 7);
    dialog->setCirculationMode((d0 >> 5) & 1);
    if (d4 & 0x80)
        dialog->setDefrostingMode();
    // One bit sets the unit for both temperatures, so the two sides can't differ in it.
    const bool fahrenheit = d4 & 0x01;
    dialog->setTemperature(temperatureText(d(frame, 2), fahrenheit), temperatureText(d(frame, 3), fahrenheit));

    // The box's own show bit; else, from the first frame that carries the
    // second bit on, that bit decides.
    static bool s_visibilityBitSeen = false;
    // D1 bit 4 wins over D4 bit 6. As long as bit 6 has never been on, its 0 is not taken as a
    // request to hide. The flag is static: both Honda classes share it and nothing clears it.
    if (d1 & 0x10) {
        dialog->setVisible(true);
    } else if (!s_visibilityBitSeen) {
        if (d4 & 0x40)
            s_visibilityBitSeen = true;
    } else {
        dialog->setVisible(d4 & 0x40);
    }
}

void Kanvio_Raise_Honda::reportRadar(unsigned code, const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    for (int i = 0; i < 4; ++i)
        levels[i] = char(Kanvio_Raise_Common::radarLevel(d(frame, i)));
    Kanvio_Raise_Common::notifyBacksight(code, 0, levels);
}

void Kanvio_Raise_Honda::reportAngle(const QByteArray &frame)
{
    // Low byte first, with the sign brought in by the cast: 0x00, 0x12 is 4608 and gives 40; 0x00,
    // 0xEE is -4608 and gives -40.
    const qint16 raw = qint16(d(frame, 0) | (d(frame, 1) << 8));
    const qint16 angle = qint16(int(float(raw) / 4608.0f * 40.0f));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(), QVariant(int(angle)));
}

void Kanvio_Raise_Honda::reportVehicleInfo(const QByteArray &frame)
{
    ZovEvent event(APP_ID_CAN, APP_ID_VEHICLE_INFO, ZOV_EVENT_PROTOCOL);
    // The frame goes on whole, with the bytes before the data, and its length is not checked here;
    // that is left to the receiver.
    event.setByteArrayParams(frame);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void Kanvio_Raise_Honda::checkRightViewState(quint8 camera, quint8 turn)
{
    // Both settings are read once, on the first call, and kept for the life of the process, so a
    // change shows after a restart.
    static const bool enabled =
            ZovApplication::instance()->getFactorySetting(QStringLiteral("EnableRightView"), 0).toInt() == 1;
    static const bool rightHandDrive =
            ZovApplication::instance()->getFactorySetting(QStringLiteral("RightHandCarDriver"), 0).toInt() == 1;
    if (!enabled)
        return;
    // The driver's side decides which bit opens the view; the bit of the other side is ignored.
    const quint8 trigger = rightHandDrive ? 0x08 : 0x80;
    // An active trigger cancels a pending close, so a blinking signal doesn't make the view
    // flicker. It also returns early and so outranks bit 0x40.
    if ((camera | turn) & trigger) {
        m_closeTimer.stop();
        s_rightViewShown = true;
        sendToDvrView(ZOV_EVENT_SHOW_APP);
        return;
    }
    // The view stays for one more second after the trigger has gone. Each further call without the
    // trigger starts that second afresh.
    if (s_rightViewShown)
        m_closeTimer.start(1000);
    // Can come from the camera byte alone, as the turn byte never holds 0x40. It works as a
    // switch: back when the DVR is visible, show when it is not.
    if ((camera | turn) & 0x40) {
        printf("CurAppid:%d dvr:%d roadglass:%d\n", int(ZovWindowManager::getCurWindowAppId()),
               int(APP_ID_DVR), int(APP_ID_DVR_VIEW));
        fflush(stdout);
        // Clearing the flag and stopping the timer keeps a close left over from the trigger from
        // undoing this switch.
        s_rightViewShown = false;
        m_closeTimer.stop();
        sendToDvrView(ZovWindowManager::isAppVisible(APP_ID_DVR) ? ZOV_EVENT_BACK : ZOV_EVENT_SHOW_APP);
    }
}

void Kanvio_Raise_Honda::onRightViewCloseTimeout()
{
    // Reached when the close timer runs out without having been stopped by a trigger or by bit
    // 0x40.
    sendToDvrView(ZOV_EVENT_BACK);
}

void Kanvio_Raise_Honda::zovAppStateChange(quint64 states, quint64 changed)
{
    KanvioRaiseAdapter::zovAppStateChange(states, changed);
    // Starts the polling loop, which then keeps itself going through onReversingTimer and the 0x29
    // frames. Stopping the timer drops the pending request, and a late answer no longer starts it.
    if (changed == 4 && (m_subType == 0 || m_subType == 2)) {
        if (isReversing())
            m_reversingTimer.start();
        else
            m_reversingTimer.stop();
    }
}

void Kanvio_Raise_Honda::onReversingTimer()
{
    // Asks for the frame type named in the first byte; the answer comes in as type 0x29 and
    // reaches reportAngle.
    const quint8 ask[] = { 0x29, 0x00 };
    writeKanvioData(0x90, ask, 2);
}

void Kanvio_Raise_Honda::writeSettingData(quint8 command, const quint8 *data, int length)
{
    // The command goes in front of the data: 0x50 with three clock bytes makes four bytes. With
    // null data or no length the command goes out alone.
    QByteArray bytes(1, char(command));
    if (data && length > 0)
        bytes.append(reinterpret_cast<const char *>(data), length);
    writeKanvioData(0xC6, reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
}

void Kanvio_Raise_Honda::onSyncTimer()
{
    const bool hour12 = ZovApplication::instance()->getTag(APP_TAG_CLOCK_12H).toUInt() == 1;
    const QTime now = currentTime();
    const quint8 hour = hour12 ? quint8(0x80 + now.hour() % 12 + 1) : quint8(now.hour());
    // The sub-type picks the frame: at 14:05:30 in 24-hour mode, sub-type 0 gets 0x50, 14, 5, 30
    // and sub-types 1 and 2 get 0, 0, 14, 5 without seconds. Other sub-types get no clock.
    if (m_subType == 0) {
        const quint8 clock[] = { hour, quint8(now.minute()), quint8(now.second()) };
        writeSettingData(0x50, clock, 3);
    } else if (m_subType == 1 || m_subType == 2) {
        const quint8 clock[] = { 0x00, quint8(hour12 ? 1 : 0), hour, quint8(now.minute()) };
        writeKanvioData(0xC8, clock, 4);
    }
}

void Kanvio_Raise_Honda::onModeAppChange(uint modeApp, uint)
{
    // The zero pair is what a mode without a case sends, so the box also hears when a listed
    // source is left. Mode 17 sends 0x07, 0x30.
    quint8 source[2] = { 0x00, 0x00 };
    switch (modeApp) {
    case 2: case 7: source[0] = 0x08; source[1] = 0x13; break;
    case 3: source[0] = 0x0B; source[1] = 0x10; break;
    case 4: case 5: case 13: source[0] = 0x05; source[1] = 0x10; break;
    case 6: source[0] = 0x01; source[1] = 0x01; break;
    case 9: case 17: case 18: source[0] = 0x07; source[1] = 0x30; break;
    case 15: source[0] = 0x0A; source[1] = 0x21; break;
    default: break;
    }
    writeKanvioData(0xC0, source, 2);
}

void Kanvio_Raise_Honda::zovAppNotify(ZovEvent *event)
{
    if (!event)
        return;
    switch (quint32(event->getParam())) {
    case APP_NOTIFY_DVR_VIEW_MODE: {
        const quint8 mode = quint8(event->getParam2() & 0xFF);
        // Only the low byte of the parameter is looked at, and modes above 2 are dropped without a
        // message to the box.
        if (mode <= 2)
            writeSettingData(0x40, &mode, 1);
        break;
    }
    case 0x5034:
        // Two requests for frame type 0x33, which handleSharedType passes on as vehicle
        // information when it arrives.
        if (event->getParam2() == 1) {
            const quint8 first[] = { 0x33, 0x01 };
            const quint8 second[] = { 0x33, 0x02 };
            writeKanvioData(0x90, first, 2);
            writeKanvioData(0x90, second, 2);
        }
        break;
    default:
        break;
    }
}

void Kanvio_Raise_Honda::onRecvAppProtocol(const QByteArray &bytes)
{
    // An internal frame of group 20, command 83 carries a car setting for the
    // box; its data is taken only when the frame really holds it.
    if (bytes.size() <= 6 || quint8(bytes.at(2)) != 20 || quint8(bytes.at(3)) != 83)
        return;
    const int length = quint8(bytes.at(4));
    // The data starts at index 5, so a length byte of 3 needs at least 8 bytes. Without this test
    // the write below would read past the end of the array.
    if (5 + length > bytes.size()) {
        qWarning("Kanvio_Raise_Honda: car-setting frame shorter than its length %d, dropped", length);
        return;
    }
    // The data is sent as it came, under the same 0xC6 as writeSettingData, so its first byte
    // takes the place of the command.
    writeKanvioData(0xC6, reinterpret_cast<const quint8 *>(bytes.constData() + 5), length);
}

bool Kanvio_DaoJun_Honda::getPortSettings(PortSettings &settings)
{
    // The base fills in the settings first; the other order would let it overwrite the baud rate.
    KanvioRaiseAdapter::getPortSettings(settings);
    settings.BaudRate = 9600;
    return true;
}

void Kanvio_DaoJun_Honda::onInited()
{
    m_closeTimer.setSingleShot(true);
    // Stands in for the parent's start-up and doesn't call it: no sub-type is read, the clock
    // timer isn't started and mode changes aren't connected.
    startHandshake(3);
    connect(&m_closeTimer, &QTimer::timeout, this, &Kanvio_DaoJun_Honda::onRightViewCloseTimeout);
}

void Kanvio_DaoJun_Honda::onRecvMcuProtocol(const QByteArray &frame)
{
    const int length = RaiseFrame::dataLength(frame);
    // The shared types come straight after the length check; the common decoder is not asked for
    // this box.
    if (length < 0 || handleSharedType(frame, length))
        return;
    switch (quint8(frame.at(1))) {
    case 0x01:
        // The same climate decoder as for the other box, but under type 0x01 and with eight data
        // bytes as the minimum.
        if (length >= 8)
            showClimate(frame);
        break;
    case 0x24:
        if (length >= 1)
            Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
        break;
    case 0x29:
        if (length >= 2)
            reportAngle(frame);
        break;
    case 0xD1:
        // Passes the byte directly, without the stored camera and turn bits; bits other than 0x80,
        // 0x40 and 0x08 have no effect there.
        if (length >= 2)
            checkRightViewState(d(frame, 1), 0);
        break;
    default:
        break;
    }
}

void Kanvio_DaoJun_Honda::zovAppStateChange(quint64 states, quint64 changed)
{
    // Calls the base class and skips the parent, so reversing starts no angle polling on this box.
    KanvioRaiseAdapter::zovAppStateChange(states, changed);
}

// This and the empty overrides below keep the parent's versions, which write to the box, from
// running for this one.
void Kanvio_DaoJun_Honda::zovAppNotify(ZovEvent *)
{
}

void Kanvio_DaoJun_Honda::writeSettingData(quint8, const quint8 *, int)
{
}

void Kanvio_DaoJun_Honda::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_DaoJun_Honda::onSyncTimer()
{
}

void Kanvio_DaoJun_Honda::onModeAppChange(uint, uint)
{
}
