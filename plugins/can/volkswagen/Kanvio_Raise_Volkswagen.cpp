/*
 * Translates frames from a CAN box into key presses, climate display, radar levels, door states
 * and steering angles, and sends requests back. After onInited has read the sub-type, that value
 * decides which frames are accepted and how their bytes are scaled. Received data pass a frame
 * check and the common handler before the switch on the data type, and types not handled there go
 * out as a signal. One timer repeats the ready message, the other asks for the steering track
 * while reversing.
 */
#include "Kanvio_Raise_Volkswagen.h"

#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "VolkswagenWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace {

// Stands for a number without a mapping. It is still passed to the key manager together with the
// raw number.
const unsigned kNoKey = 0x1FFFFFF;
const unsigned kCarInfoApp = 769;

// Ready rounds sent by this process; the handshake never starts again.
int s_readyRounds = 0;

// The vehicle-information window, once shown kept for the process.
QPointer<VolkswagenWindow> s_infoWindow;

// Steering-wheel keys (type 0x20) by key number; 0 is no key at all.
unsigned steeringKey(quint8 number, quint8 subType)
{
    switch (number) {
    case 1: return Qt::Key_VolumeUp;
    case 2: return Qt::Key_VolumeDown;
    // Keys 3 and 4 swap direction with the sub-type: number 3 is previous for sub-type 0 and next
    // otherwise.
    case 3: return subType == 0 ? Qt::Key_MediaPrevious : Qt::Key_MediaNext;
    case 4: return subType == 0 ? Qt::Key_MediaNext : Qt::Key_MediaPrevious;
    case 5: return 0x010000FF;
    case 6: return Qt::Key_VolumeMute;
    case 7: return Qt::Key_Mode_switch;
    case 8: case 11: return Qt::Key_VoiceDial;
    case 9: return Qt::Key_Call;
    case 10: return Qt::Key_Hangup;
    default: return kNoKey;
    }
}

// Media and phone keys (type 0x2F, sub-type 1).
unsigned mediaKey(quint8 number)
{
    switch (number) {
    case 1: return Qt::Key_MediaPrevious;
    case 2: return Qt::Key_MediaNext;
    case 3: return 0x01000102;
    case 4: return 0x010000C5;
    case 17: return Qt::Key_Call;
    case 18: return Qt::Key_Hangup;
    default: return kNoKey;
    }
}

// ceil(raw x factor) in single precision, kept in a byte.
quint8 scaled(quint8 raw, float factor)
{
    // Rounding up keeps a small non-zero reading from becoming 0. A raw 7 with factor 0.6 gives
    // 4.2 and so 5.
    const float product = float(raw) * factor;
    return quint8(int(std::ceil(product)));
}

// Temperature byte: 0 "LO", above 30 "HI", else half-degree steps from
// 18.0 °C (sub-type 0) or 16.0 °C, or whole degrees from 60 °F.
QString temperatureText(quint8 t, quint8 subType, bool fahrenheit)
{
    if (t == 0)
        return QStringLiteral("LO");
    if (t > 30)
        return QStringLiteral("HI");
    // The Fahrenheit flag counts for sub-type 1 only. Byte 9 then reads 68 °F.
    if (subType == 1 && fahrenheit)
        return QString::number(t + 59) + QString::fromUtf8("°F");
    // Byte 1 is the base itself, hence the minus one. Byte 9 gives 22.0 °C for sub-type 0 and 20.0
    // °C otherwise.
    const double base = subType == 0 ? 18.0 : 16.0;
    return QString::number(base + (t - 1) * 0.5, 'f', 1) + QString::fromUtf8("°C");
}


} // namespace

Kanvio_Raise_Volkswagen::Kanvio_Raise_Volkswagen()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
    // The timers are only prepared here. They start once the sub-type has been read, or when
    // reversing begins.
    m_readyTimer.setInterval(1000);
    connect(&m_readyTimer, &QTimer::timeout, this, &Kanvio_Raise_Volkswagen::onSendReadyTimer);
    m_trackTimer.setInterval(100);
    connect(&m_trackTimer, &QTimer::timeout, this, &Kanvio_Raise_Volkswagen::onRequestTrackTimer);
}

Kanvio_Raise_Volkswagen::~Kanvio_Raise_Volkswagen() = default;

void Kanvio_Raise_Volkswagen::onInited()
{
    startHandshake(0);   // the acknowledgement byte only: the rounds follow
    m_subType = quint8(ZovApplication::instance()
                               ->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt());
    // Only this sub-type gets a title and a launcher icon for the vehicle-information window.
    if (m_subType == 1) {
        AppendAppTitle(kCarInfoApp, tr("Car infos"));
        ZovEvent icon(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
        icon.setParams(kCarInfoApp, 0);
        icon.setStringParams(QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/carinfo_di_n.png"),
                                                          QStringLiteral(":/launcher/carinfo_di_h.png")));
        QCoreApplication::sendEvent(ZovApplication::instance(), &icon);
    }
    m_readyTimer.start();
    // The timer first fires after a second, so the first round is sent directly.
    onSendReadyTimer();
    // Reversing since before the sub-type was known: the change found it 0.
    if (m_subType == 1 && isReversing())
        m_trackTimer.start();
}

void Kanvio_Raise_Volkswagen::onSendReadyTimer()
{
    // The test uses the count before the increment: 0 to 59 send, which makes 60 rounds, and the
    // next call stops the timer. The count belongs to the process, so a new adapter object
    // continues it.
    if (s_readyRounds++ > 59) {
        m_readyTimer.stop();
        return;
    }
    const quint8 first = 0x00;
    const quint8 second = 0x01;
    writeKanvioData(0x81, &first, 1);
    writeKanvioData(0x81, &second, 1);
}

void Kanvio_Raise_Volkswagen::onRequestTrackTimer()
{
    // The answer arrives as a frame of type 0x29, which is turned into a steering angle.
    syncData(0x29, 0x00);
}

// Sub-app 769: the vehicle-information window, created once and kept.
void Kanvio_Raise_Volkswagen::showApp(unsigned appId)
{
    if (appId != kCarInfoApp)
        return;
    // The QPointer becomes null if the window is destroyed, so a later call creates a new one
    // instead of using a dead pointer.
    if (!s_infoWindow)
        s_infoWindow = new VolkswagenWindow;
    s_infoWindow->setVisible(true);
}

void Kanvio_Raise_Volkswagen::zovAppStateChange(quint64 states, quint64 changed)
{
    // The base class sees every change, including those ignored below.
    KanvioRaiseAdapter::zovAppStateChange(states, changed);
    if (changed != 4 || m_subType != 1)
        return;
    if (states & 4)
        m_trackTimer.start();
    else
        m_trackTimer.stop();
}

void Kanvio_Raise_Volkswagen::syncData(quint8 dataType, quint8 sub)
{
    // A request names the wanted data type first, then a sub-index within it.
    const quint8 data[] = { dataType, sub };
    writeKanvioData(0x90, data, 2);
}

void Kanvio_Raise_Volkswagen::syncSettingData(quint8 sub)
{
    syncData(0x40, sub);
}

void Kanvio_Raise_Volkswagen::writeSettingData(quint8 cmd, quint8 value)
{
    const quint8 data[] = { cmd, value };
    writeKanvioData(0xC6, data, 2);
}

void Kanvio_Raise_Volkswagen::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Volkswagen::onKeyEvent(uint, bool, bool)
{
}

//  2E | DataType | Len | D0 .. D(Len-1) | ~(DataType + Len + D0 + ...)
void Kanvio_Raise_Volkswagen::onRecvMcuProtocol(const QByteArray &byteArray)
{
    // A negative length marks a frame that is not usable. A true result from the common handler
    // means the frame is already dealt with.
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    const quint8 type = quint8(byteArray.at(1));
    // Skips the head, type and length bytes, so d[0] is D0.
    const quint8 *d = reinterpret_cast<const quint8 *>(byteArray.constData()) + 3;
    const bool sub1 = m_subType == 1;
    switch (type) {
    case 0x20:
        // The handlers receive a bare pointer and cannot check its size. The length tests in this
        // switch are what keep their fixed indexes inside the frame.
        if (length >= 2)
            processFKKey20(d);
        break;
    case 0x21:
        if ((m_subType == 0 && length >= 5) || (sub1 && length >= 9))
            showClimate(d);
        break;
    case 0x22:
    case 0x23:
        if (length >= 4)
            reportRadar(type, d);
        break;
    case 0x24:
        if (sub1 && length >= 1)
            Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d[0]));
        break;
    case 0x26:
        // Low byte first, signed. The bytes 1C 02 make 540 and give -40 degrees; 270 gives -20.
        if (m_subType == 0 && length >= 2)
            reportAngle(float(qint16(d[0] | (d[1] << 8))) / 540.0f * -40.0f);
        break;
    case 0x29:
        // The same byte order with another scale and no change of sign: 19918 gives 40 degrees.
        if (sub1 && length >= 2)
            reportAngle(float(qint16(d[0] | (d[1] << 8))) / 19918.0f * 40.0f);
        break;
    case 0x2F:
        if (sub1 && length >= 1)
            processFKKey2F(d);
        break;
    case 0x30:
        // A version reply shows that the box is answering, so the ready rounds end early.
        m_readyTimer.stop();
        Kanvio_Raise_Common::writeVersion(byteArray.mid(3, length));
        break;
    case 0x32:
    case 0x33:
        if (length >= 4)
            reportRadarLevels(type, d);
        break;
    case 0x41:
        // Only frames whose first byte is 1 carry the doors, in the low four bits of the second.
        if (m_subType == 0 && length >= 2 && d[0] == 0x01)
            Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, d[1] & 0x0F);
        break;
    default:
        // The windows decode the rest; the data live only during the call.
        emit recvCanDatas(type, d, quint8(length));
        break;
    }
}

// D0 key number, D1 0 released, 1 pressed, 2 held.
void Kanvio_Raise_Volkswagen::processFKKey20(const quint8 *data)
{
    if (data[0] == 0)
        return;
    // Any non-zero state counts as pressed and 2 also sets the held flag, so a held key is
    // reported as both.
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x20, data[0],
                                              steeringKey(data[0], m_subType), data[1] != 0, data[1] == 2);
}

// The box sends no release: press and release here, except for the two keys
// that are only ever pressed.
void Kanvio_Raise_Volkswagen::processFKKey2F(const quint8 *data)
{
    const unsigned key = mediaKey(data[0]);
    KanvioKeyManager *keys = KanvioKeyManager::instance();
    // A number without a mapping also gets its press and release, with kNoKey as the key.
    keys->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x2F, data[0], key, true, false);
    if (key != 0x01000102 && key != 0x010000C5)
        keys->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x2F, data[0], key, false, false);
}

//  D0: bit 7 on, 6 A/C, 5 inner circulation, 4 and 3 auto, 1 defrost
//  D1: bits 7..5 air direction, 4 show, 2..0 fan
//  D2, D3: left and right temperature; D4: bit 5 auto circulation, bit 0 °F
void Kanvio_Raise_Volkswagen::showClimate(const quint8 *data)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = data[0];
    const quint8 d1 = data[1];
    const quint8 d4 = data[4];
    dialog->setAirConditionEnable(d0 & 0x80);
    dialog->setACEnable(d0 & 0x40);
    // Bits 7, 6 and 5 become 4, 2 and 1. With D1 at 0xA3 the direction is 5 and the fan speed 3.
    dialog->setWindDirectEx(quint8(((d1 & 0x80) ? 4 : 0) | ((d1 & 0x40) ? 2 : 0) | ((d1 & 0x20) ? 1 : 0)));
    dialog->setAirVolume(d1 & 7);
    // A fan speed of 0 overrides the on bit, so this must come after the first
    // setAirConditionEnable call.
    if ((d1 & 7) == 0)
        dialog->setAirConditionEnable(false);
    // 255 stands for automatic circulation and takes precedence over the inner circulation bit.
    dialog->setCirculationMode((d4 & 0x20) ? 255 : (d0 >> 5) & 1);
    // Either of the two auto bits is enough. The direction set above is then replaced by 255.
    const bool automatic = d0 & 0x18;
    dialog->setAutoModeEnable(automatic);
    if (automatic)
        dialog->setWindDirect(255);
    if (d0 & 0x02)
        dialog->setDefrostingMode();
    const bool fahrenheit = d4 & 0x01;
    dialog->setTemperature(temperatureText(data[2], m_subType, fahrenheit),
                           temperatureText(data[3], m_subType, fahrenheit));
    // The values are updated in any case; this bit only decides whether the dialog is brought up.
    // It is not hidden from here.
    if (d1 & 0x10)
        dialog->setVisible(true);
}

// 0x22 rear sensors (levels 4..7), 0x23 front (levels 0..3).
void Kanvio_Raise_Volkswagen::reportRadar(quint8 dataType, const quint8 *data)
{
    // Outer and inner sensors have different factors. A raw 45 gives 5 at the outer rear sensors,
    // 2 at the inner rear ones and 3 at the inner front ones.
    static const float kRear1[4] = { 0.1f, 0.036363635f, 0.036363635f, 0.1f };
    static const float kFront1[4] = { 0.1f, 0.05f, 0.05f, 0.1f };
    const bool rear = dataType == 0x22;
    const float *factors = rear ? kRear1 : kFront1;
    // Each type writes its own half of the shared array, leaving the other half as last received.
    quint8 *levels = m_radarLevels + (rear ? 4 : 0);
    for (int i = 0; i < 4; ++i)
        levels[i] = scaled(data[i], m_subType == 1 ? factors[i] : 0.6f);
    Kanvio_Raise_Common::notifyBacksight(rear ? APP_NOTIFY_REAR_RADAR : APP_NOTIFY_FRONT_RADAR, 0,
                                         QByteArray(reinterpret_cast<const char *>(levels), 4));
}

// Four of the eight levels, then all eight.
void Kanvio_Raise_Volkswagen::reportRadarLevels(quint8 dataType, const quint8 *data)
{
    // Data byte i goes to the level at position i of the table, so the third byte of a 0x32 frame
    // lands in level 5. Together the tables cover all eight levels once.
    static const int kSlots32[4] = { 0, 1, 5, 4 };
    static const int kSlots33[4] = { 3, 2, 6, 7 };
    const int *positions = dataType == 0x32 ? kSlots32 : kSlots33;
    // Sub-type 1 sends levels counted from 0, which are raised by one. Otherwise the byte is
    // scaled like the sensor readings.
    for (int i = 0; i < 4; ++i)
        m_radarLevels[positions[i]] = m_subType == 1 ? quint8(data[i] + 1) : scaled(data[i], 0.6f);
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_RADAR_LEVELS, 0,
                                         QByteArray(reinterpret_cast<const char *>(m_radarLevels), 8));
}

void Kanvio_Raise_Volkswagen::reportAngle(float angle)
{
    // The angle travels as a float inside the variant, with the state word 0 and the byte array
    // empty.
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(), QVariant::fromValue(angle));
}
