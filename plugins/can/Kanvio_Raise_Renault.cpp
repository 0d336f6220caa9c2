/*
 * Decodes keys, climate, radar, doors, steering angle and version from the box, and tells the box
 * the car's sub-model and the audio source. Frames that pass the length check and are not taken by
 * the common decoder go through s_handlers to one function per type. Most of these convert the
 * data bytes and notify the reversing view, while climate fills the air-conditioning dialog
 * directly. The sub-model is sent once at start-up, after the handshake has been started; the
 * source follows each mode-app change. No decoded value is kept between frames.
 */
#include "Kanvio_Raise_Renault.h"

#include "AirConditionDlg.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x20).
const KeyRow kSteeringKeys[] = {
    { 0x01, Qt::Key_VolumeUp },    { 0x02, Qt::Key_VolumeDown }, { 0x03, Qt::Key_MediaPrevious },
    { 0x04, Qt::Key_MediaNext },   { 0x06, Qt::Key_VolumeMute }, { 0x07, Qt::Key_Mode_switch },
    { 0x09, Qt::Key_Call },        { 0x0A, Qt::Key_Hangup },     { 0x12, Qt::Key_VoiceDial },
    { 0x15, Qt::Key_Back },        { 0x16, Qt::Key_Enter },
};

// Source byte of command 0xC0 for mode apps 2..19; other apps give 0.
const quint8 kSourceBytes[] = { 8, 11, 5, 5, 1, 8, 0, 7, 0, 5, 0, 5, 0, 7, 0, 7, 7, 5 };

// The table has 18 entries, one more than the range test's distance from 2 to 19, and both must
// change together. App 7 reads entry 5 and gives 8; apps 0, 1 and 20 give 0.
quint8 renaultSource(uint modeApp)
{
    return modeApp >= 2 && modeApp <= 19 ? kSourceBytes[modeApp - 2] : 0;
}

// 15 bits big-endian, D0 bit 7 set for the positive side; 5400 is 40
// degrees, kept in 16 bits.
int renaultSteeringAngle(quint8 d0, quint8 d1)
{
    // D0 0x95 and D1 0x18 give 21 * 256 + 24 = 5400, so the angle is 40; D0 0x15 turns it into
    // -40. The largest raw value, 32767, comes to 242, well inside 16 bits.
    const int raw = (d0 & 0x7F) * 256 + d1;
    const double angle = raw / 5400.0 * 40.0 * ((d0 & 0x80) ? 1 : -1);
    return qint16(int(angle));
}

// Half degrees; 0xFE "LO", 0xFF "HI", 0 nothing.
QString renaultTemperatureText(quint8 value)
{
    // The three special values must be caught before the division, or 0xFE would read as 127.0
    // degrees. An ordinary 45 becomes 22.5°C, with one decimal place kept even for whole degrees.
    switch (value) {
    case 0x00: return QString();
    case 0xFE: return QStringLiteral("LO");
    case 0xFF: return QStringLiteral("HI");
    default: return QString::number(value / 2.0, 'f', 1) + QString::fromUtf8("°C");
    }
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Renault::Handler Kanvio_Raise_Renault::s_handlers[] = {
    { 0x7F, 0, &Kanvio_Raise_Renault::writeVersion },
    { 0x20, 2, &Kanvio_Raise_Renault::keyFrame },
    { 0x21, 5, &Kanvio_Raise_Renault::showClimate },
    { 0x30, 2, &Kanvio_Raise_Renault::reportAngle },
    { 0x22, 4, &Kanvio_Raise_Renault::reportRearRadar },
    { 0x23, 4, &Kanvio_Raise_Renault::reportFrontRadar },
    { 0x28, 1, &Kanvio_Raise_Renault::reportDoors },
};

Kanvio_Raise_Renault::Kanvio_Raise_Renault()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
}

Kanvio_Raise_Renault::~Kanvio_Raise_Renault() = default;

void Kanvio_Raise_Renault::onInited()
{
    startHandshake(3);
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &Kanvio_Raise_Renault::onModeAppChange);
    // Without the setting the value is 0 and no sub-model is sent; the same holds for anything
    // outside 1..3. The box counts from 0, so setting 2 sends {0x10, 1}, three times in a row.
    const int subType = ZovApplication::instance()->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt();
    if (subType >= 1 && subType <= 3) {
        const quint8 data[] = { 0x10, quint8(subType - 1) };
        for (int i = 0; i < 3; ++i)
            writeKanvioData(0xEE, data, 2);
    }
}

void Kanvio_Raise_Renault::showApp(unsigned)
{
}

void Kanvio_Raise_Renault::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Renault::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Renault::syncSettingData(quint8)
{
}

void Kanvio_Raise_Renault::syncData(quint8, quint8)
{
}

// The item comes first, then the data: item 5 with bytes 1 and 2 sends {5, 1, 2}. With null data,
// count is ignored and the item goes alone.
void Kanvio_Raise_Renault::writeSettingData(uchar item, const char *data, uchar count)
{
    QByteArray bytes(1, char(item));
    if (data)
        bytes.append(data, count);
    writeKanvioData(0xC6, reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
}

void Kanvio_Raise_Renault::onModeAppChange(uint modeApp, uint)
{
    const quint8 source = renaultSource(modeApp);
    writeKanvioData(0xC0, &source, 1);
}

void Kanvio_Raise_Renault::onRecvMcuProtocol(const QByteArray &byteArray)
{
    // These checks come first because the handlers read data bytes without testing the length
    // themselves.
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

// Needs two readable bytes, code and state. State 0 counts as released, 1 as pressed and 2 as
// pressed with the repeat flag set.
void Kanvio_Raise_Renault::processSWCKey(const uchar *data)
{
    const quint8 code = data[0];
    const quint8 state = data[1];
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x20, code,
                                              Kanvio_Raise_Common::tableKey(kSteeringKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_Renault::keyFrame(const QByteArray &frame)
{
    processSWCKey(reinterpret_cast<const uchar *>(frame.constData()) + 3);
}

// The data but its last byte; a frame without data gives an empty text.
void Kanvio_Raise_Renault::writeVersion(const QByteArray &frame)
{
    // Eight data bytes give a text of seven. The lower bound of 0 matters because QByteArray::mid
    // takes a length of -1 as everything up to the end, which would pull in the bytes after the
    // data.
    Kanvio_Raise_Common::writeVersion(frame.mid(3, qMax(0, RaiseFrame::dataLength(frame) - 1)));
}

void Kanvio_Raise_Renault::reportAngle(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(renaultSteeringAngle(d(frame, 0), d(frame, 1))));
}

// Front and rear frames share one layout, so code is the sole difference between them. Each byte
// is converted on its own and keeps its position.
void Kanvio_Raise_Renault::reportRadar(unsigned code, const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    for (int i = 0; i < 4; ++i)
        levels[i] = char(Kanvio_Raise_Common::radarLevel(d(frame, i)));
    Kanvio_Raise_Common::notifyBacksight(code, 0, levels);
}

void Kanvio_Raise_Renault::reportRearRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_REAR_RADAR, frame);
}

void Kanvio_Raise_Renault::reportFrontRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_FRONT_RADAR, frame);
}

void Kanvio_Raise_Renault::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

//   D0: bit 7 outside air (else bit 4 the circulation), 6 A/C, 3 automatic,
//       0 defrosting
//   D1: bits 0, 1, 2 air direction 4, 2, 1 (none while automatic)
//   D2: fan level (0 off), the whole byte
//   D3, D4: left and right temperature in half degrees
void Kanvio_Raise_Renault::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    const quint8 d1 = d(frame, 1);
    const quint8 fan = d(frame, 2);
    // The on state is derived from the fan level: level 0 switches the display to off, any other
    // level to on.
    dialog->setAirConditionEnable(fan != 0);
    dialog->setAirVolume(fan);
    dialog->setACEnable((d0 & 0x40) != 0);
    // Bit 7 wins over bit 4: D0 0x90 gives 255, while 0x10 gives 1 and 0x00 gives 0.
    dialog->setCirculationMode((d0 & 0x80) ? 255 : (d0 >> 4) & 1);
    const bool automatic = (d0 & 0x08) != 0;
    dialog->setAutoModeEnable(automatic);
    // The box's three bits run in the opposite order to the dialog's, so they are swapped one by
    // one: D1 0x03 becomes 4 + 2 = 6, and 0x04 becomes 1. In automatic mode D1 is ignored.
    dialog->setWindDirectEx(automatic ? 0
                                      : quint8(((d1 & 0x01) ? 4 : 0) + ((d1 & 0x02) ? 2 : 0)
                                               + ((d1 & 0x04) ? 1 : 0)));
    if (d0 & 0x01)
        dialog->setDefrostingMode();
    dialog->setTemperature(renaultTemperatureText(d(frame, 3)), renaultTemperatureText(d(frame, 4)));
    // Comes last, so the dialog is shown with this frame's values already set. Each climate frame
    // does this, even one with the fan off.
    dialog->setVisible(true);
}
