/*
 * Turns frames from a Haval box into simulated keys, climate display updates and backsight
 * notifications. A received frame must pass the length check and then the common decoder before
 * s_handlers picks a method by its type. m_subModel is the one value kept between frames: onInited
 * reads it from the settings and sends it to the box, and reportAngle later uses it to choose how
 * the angle bytes are read.
 */
#include "Kanvio_Raise_Haval.h"

#include "AirConditionDlg.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x21).
const KeyRow kSteeringKeys[] = {
    { 0x01, Qt::Key_VolumeUp },      { 0x02, Qt::Key_VolumeDown }, { 0x07, Qt::Key_Mode_switch },
    { 0x09, Qt::Key_Call },          { 0x0A, Qt::Key_Hangup },     { 0x0B, Qt::Key_MediaPrevious },
    { 0x0C, Qt::Key_MediaNext },     { 0x0D, Qt::Key_VoiceDial },  { 0x0E, Qt::Key_VolumeMute },
};

// Panel keys (type 0x22).
const KeyRow kPanelKeys[] = {
    { 0x01, Qt::Key_PowerOff },      { 0x07, Qt::Key_Launch0 },     { 0x09, Qt::Key_LaunchH },
    { 0x21, Qt::Key_VolumeUp },      { 0x22, Qt::Key_VolumeDown },  { 0x29, Qt::Key_MediaPrevious },
    { 0x30, Qt::Key_MediaNext },     { 0x31, Qt::Key_Mode_switch }, { 0x32, Qt::Key_Home },
    { 0x33, Qt::Key_Call },          { 0x34, Qt::Key_Hangup },      { 0x35, Qt::Key_Launch2 },
    { 0x36, Qt::Key_VoiceDial },     { 0x3A, Qt::Key_Back },        { 0x3C, Qt::Key_Launch3 },
    { 0x40, Qt::Key_Up },            { 0x41, Qt::Key_Down },        { 0x42, Qt::Key_Left },
    { 0x43, Qt::Key_Right },         { 0x44, Qt::Key_Enter },
};

// Air direction of D1 & 0x0F for setWindDirectEx; -1 leaves it as it is.
int windDirection(quint8 value)
{
    // The index is the box's value: 1 gives 2, and 4 and 5 give 5 and 4. Values 8 to 15 fail the
    // bound check and, like 0, give -1.
    static const int directions[] = { -1, 2, 3, 1, 5, 4, 6, 7 };
    return value < sizeof(directions) / sizeof(directions[0]) ? directions[value] : -1;
}

// 0 "LO", 0xFF "HI", 0x70..0x90 half degrees from 16.0; else nothing.
QString temperatureText(quint8 value)
{
    if (value == 0)
        return QStringLiteral("LO");
    if (value == 0xFF)
        return QStringLiteral("HI");
    // 0x74 is the anchor at 18.0, so 0x70 gives 16.0, 0x81 gives 24.5 and 0x90 gives 32.0.
    if (value >= 0x70 && value <= 0x90)
        return QString::number(18.0 + (value - 0x74) * 0.5, 'f', 1) + QString::fromUtf8("°C");
    // A code outside the scale gives a null string, so no made-up temperature reaches the dialog.
    return QString();
}

// Sub-models 4, 8 and 12: an unsigned D0 D1 in 1/20 steps, D1 bit 0 the
// side (not cut to 16 bits); the others: signed D0 D1.
int steeringAngle(quint8 subModel, quint8 d0, quint8 d1)
{
    // D0 is the high byte. 0x27, 0xD9 is 10201, so t is 510 and the result 40; 0x27, 0xD8 is
    // 10200, with the same t but bit 0 off, and gives -40.
    if (subModel == 4 || subModel == 8 || subModel == 12) {
        const int t = int((256 * d0 + d1) / 20.0);
        const int a = int(t / 510.0 * 40.0);
        return (d1 & 0x01) ? a : -a;
    }
    // The cast brings in the sign: 0x15, 0x7C is 5500 and gives 40, 0xEA, 0x84 is -5500 and gives
    // -40. The byte order is the reverse of the GM box's, and the sign is kept.
    const qint16 s = qint16((d0 << 8) | d1);
    return qint16(int(s / 5500.0 * 40.0));
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Haval::Handler Kanvio_Raise_Haval::s_handlers[] = {
    { 0x7F, 0, &Kanvio_Raise_Haval::writeVersion },
    { 0x21, 2, &Kanvio_Raise_Haval::steeringKeyFrame },
    { 0x22, 2, &Kanvio_Raise_Haval::panelKeyFrame },
    { 0x27, 4, &Kanvio_Raise_Haval::reportFrontRadar },
    { 0x26, 4, &Kanvio_Raise_Haval::reportRearRadar },
    { 0x30, 2, &Kanvio_Raise_Haval::reportAngle },
    { 0x28, 1, &Kanvio_Raise_Haval::reportDoors },
    { 0x33, 0, &Kanvio_Raise_Haval::knobStep },
    { 0x23, 6, &Kanvio_Raise_Haval::showClimate },
};

Kanvio_Raise_Haval::Kanvio_Raise_Haval()
    : KanvioRaiseAdapter(15.0f, 31.0f)
{
}

Kanvio_Raise_Haval::~Kanvio_Raise_Haval() = default;

void Kanvio_Raise_Haval::onInited()
{
    // Read before anything is written, because the value is sent below. Until this has run
    // m_subModel is 0, and reportAngle takes the signed form.
    m_subModel = quint8(ZovApplication::instance()->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt());
    startHandshake(3);
    // The same one-byte frame goes out three times, after the handshake has been started.
    for (int i = 0; i < 3; ++i)
        writeKanvioData(0x85, &m_subModel, 1);
}

void Kanvio_Raise_Haval::onSendReadyTimer()
{
    // The frame is fixed and nothing is counted here, so a repeated call just sends it again.
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

// The empty overrides from here to writeSettingData send nothing to this box and don't call a base
// version.
void Kanvio_Raise_Haval::showApp(unsigned)
{
}

void Kanvio_Raise_Haval::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Haval::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Haval::syncSettingData(quint8)
{
}

void Kanvio_Raise_Haval::syncData(quint8, quint8)
{
}

void Kanvio_Raise_Haval::writeSettingData(quint8, quint8)
{
}

quint8 Kanvio_Raise_Haval::transRadarLevel(uchar raw) const
{
    return raw < 6 ? raw : 6;
}

void Kanvio_Raise_Haval::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    // A negative length ends the matter before any byte is looked at. A frame the common decoder
    // reports as handled stops here too, so s_handlers sees just the rest.
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_Raise_Haval::processSWCKey(const char *data)
{
    // Needs two readable bytes at data and doesn't check for them; the 0x21 row's count of 2 must
    // match what is read here.
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    // State 0 passes false, false; 1 passes true, false; 2 passes true, true.
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x21, code,
                                              Kanvio_Raise_Common::tableKey(kSteeringKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_Haval::processPanelKey(const char *data)
{
    // The second byte is a state for every panel code here, volume included, and not a count of
    // detents as for the GM knobs. The knob step has a frame type of its own, 0x33.
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::PanelKey, 0x22, code,
                                              Kanvio_Raise_Common::tableKey(kPanelKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_Haval::steeringKeyFrame(const QByteArray &frame)
{
    processSWCKey(frame.constData() + 3);
}

void Kanvio_Raise_Haval::panelKeyFrame(const QByteArray &frame)
{
    // The data starts at index 3, so this points at the code, with the state right after it.
    processPanelKey(frame.constData() + 3);
}

// The text is the data but its last byte; a frame without data gives an
// empty text.
void Kanvio_Raise_Haval::writeVersion(const QByteArray &frame)
{
    const int length = RaiseFrame::dataLength(frame);
    // The lower limit matters for a frame without data: the length would be -1, which
    // QByteArray::mid takes as everything up to the end. With five data bytes the text is the
    // first four.
    Kanvio_Raise_Common::writeVersion(frame.mid(3, qMax(0, length - 1)));
}

void Kanvio_Raise_Haval::reportRadar(unsigned code, const QByteArray &frame)
{
    // Front and rear share this path and differ in the notification code alone, so the scale in
    // transRadarLevel holds for both.
    QByteArray levels(4, '\0');
    for (int i = 0; i < 4; ++i)
        levels[i] = char(transRadarLevel(d(frame, i)));
    Kanvio_Raise_Common::notifyBacksight(code, 0, levels);
}

void Kanvio_Raise_Haval::reportFrontRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_FRONT_RADAR, frame);
}

void Kanvio_Raise_Haval::reportRearRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_REAR_RADAR, frame);
}

void Kanvio_Raise_Haval::reportAngle(const QByteArray &frame)
{
    // The stored sub-model picks the form, so the same two bytes can mean different angles on
    // different cars.
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(steeringAngle(m_subModel, d(frame, 0), d(frame, 1))));
}

void Kanvio_Raise_Haval::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

// Whatever the data: five steps right.
void Kanvio_Raise_Haval::knobStep(const QByteArray &)
{
    // The row for this type asks for no data, so a frame without any counts as well.
    Kanvio_Raise_Common::clickKey(Qt::Key_Right, 5);
}

//   D0: bit 7 on, 6 A/C, 5 recirculation, 3 automatic, 0 defrost
//   D1: bits 3..0 air direction
//   D2: fan level
//   D3, D4: left and right temperature
void Kanvio_Raise_Haval::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    dialog->setAirConditionEnable(d0 & 0x80);
    dialog->setACEnable(d0 & 0x40);
    // -1 makes no call, so the dialog keeps the direction of an earlier frame.
    const int direction = windDirection(d(frame, 1) & 0x0F);
    if (direction >= 0)
        dialog->setWindDirectEx(quint8(direction));
    // Automatic mode overrides the direction set just above with 0 and ignores bit 5 and the fan
    // level. This block must therefore stay after the direction step.
    if (d0 & 0x08) {
        dialog->setWindDirectEx(0);
        dialog->setCirculationMode(255);
        dialog->setAutoModeEnable(true);
    } else {
        dialog->setAutoModeEnable(false);
        dialog->setCirculationMode((d0 >> 5) & 1);
        // Levels above 7 are shown as 7: 0x0A gives 7, 0x03 stays 3.
        dialog->setAirVolume(qMin<quint8>(d(frame, 2), 7));
    }
    // Tested apart from automatic mode and after the direction calls, so with both bits on the
    // defrost call is the last of them.
    if (d0 & 0x01)
        dialog->setDefrostingMode();
    dialog->setTemperature(temperatureText(d(frame, 3)), temperatureText(d(frame, 4)));
    dialog->setVisible(true);
}
