/*
 * Decodes the box's keys, radar, doors, steering angle, climate, version and 360-view requests,
 * and sends it the audio source and sound switch. After the length check and the common decoder,
 * s_handlers leads each frame to its function by type. Results leave by three routes: simulated
 * keys, notifications to the reversing view, and direct calls on the climate dialog; a view
 * request instead becomes an application event. The last climate data that showed the dialog is
 * remembered for the whole process, so that unchanged frames do not bring it up again.
 */
#include "Kanvio_Raise_Toyota.h"

#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x20). 0x03 is next and 0x04 previous, while
// 0x83 is previous and 0x84 next.
const KeyRow kSteeringKeys[] = {
    { 0x01, Qt::Key_VolumeUp },      { 0x02, Qt::Key_VolumeDown },    { 0x03, Qt::Key_MediaNext },
    { 0x04, Qt::Key_MediaPrevious }, { 0x07, Qt::Key_Mode_switch },   { 0x08, Qt::Key_VoiceDial },
    { 0x09, Qt::Key_Call },          { 0x0A, Qt::Key_Hangup },        { 0x13, Qt::Key_MediaPrevious },
    { 0x14, Qt::Key_MediaNext },     { 0x15, Qt::Key_Back },          { 0x16, Qt::Key_Enter },
    { 0x81, Qt::Key_VolumeUp },      { 0x82, Qt::Key_VolumeDown },    { 0x83, Qt::Key_MediaPrevious },
    { 0x84, Qt::Key_MediaNext },     { 0x85, Qt::Key_AudioForward },  { 0x86, Qt::Key_AudioRewind },
    { 0x88, Qt::Key_Mode_switch },
};

// Source byte of command 0x99 for mode apps 2..18; other apps give 0.
const quint8 kSourceBytes[] = { 4, 5, 4, 4, 1, 4, 0, 7, 0, 0, 0, 4, 0, 7, 0, 7, 7 };

// The lower limit also protects the subtraction, since modeApp is unsigned and 0 - 2 would wrap.
// App 3 reads entry 1 and gives 5; app 19 is past the 17 entries and gives 0.
quint8 sourceByte(uint modeApp)
{
    return modeApp >= 2 && modeApp <= 18 ? kSourceBytes[modeApp - 2] : 0;
}

// Raw radar levels 1..5 to 1, 2, 4, 5, 6; anything else 0.
quint8 radarLevel(quint8 raw)
{
    static const quint8 levels[] = { 0, 1, 2, 4, 5, 6 };
    // The output scale skips 3, so raw 3 gives 4. The limit of 5 matches the last index of the six
    // entries and must move with them.
    return raw <= 5 ? levels[raw] : 0;
}

// 11-bit angle D0 + 256 (D1 & 7); D1 bit 3 set turns the other way, its
// value inverted.
int steeringAngle(quint8 d0, quint8 d1)
{
    // D0 0xBE with D1 0 is raw 190, which gives -20. D0 0x41 with D1 0x0F is raw 0x741; inverted
    // over 11 bits that is again 190, giving 20. Raw 0x7FF with bit 3 set inverts to 0, so both
    // directions meet at the centre.
    const int raw = d0 + 256 * (d1 & 0x07);
    const double angle = (d1 & 0x08) ? (raw ^ 0x7FF) / 380.0 * 40.0 : raw / 380.0 * -40.0;
    return qint16(int(angle));
}

QString temperatureText(quint8 value, bool fahrenheit)
{
    const QString unit = fahrenheit ? QString::fromUtf8("°F") : QString::fromUtf8("°C");
    // 0 is LO in both units, so it is tested before they part. LO and HI carry no unit.
    if (value == 0)
        return QStringLiteral("LO");
    // Fahrenheit values are whole degrees sent as they are: 72 gives 72°F. HI is 0xFF here but
    // 0x1F in Celsius.
    if (fahrenheit)
        return value == 0xFF ? QStringLiteral("HI") : QString::number(value) + unit;
    if (value == 0x1F)
        return QStringLiteral("HI");
    // Half-degree steps from 18.0: 0x09 gives 22.0 and the last value, 0x1D, gives 32.0.
    if (value >= 0x01 && value <= 0x1D)
        return QString::number(18.0 + (value - 1) * 0.5, 'f', 1) + unit;
    // The degrees below 18 sit in a separate range above HI: 0x20 gives 16.0 and 0x23 gives 17.5.
    // Values outside both ranges, such as 0x1E, leave the text empty.
    if (value >= 0x20 && value <= 0x23)
        return QString::number(16.0 + (value - 0x20) * 0.5, 'f', 1) + unit;
    return QString();
}

// D0..D3 of the climate frame that last made the overlay show, for the
// whole process.
QByteArray s_lastShownClimate;

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Toyota::Handler Kanvio_Raise_Toyota::s_handlers[] = {
    { 0x30, 0, &Kanvio_Raise_Toyota::writeVersion },
    { 0x20, 2, &Kanvio_Raise_Toyota::keyFrame },
    { 0x29, 2, &Kanvio_Raise_Toyota::reportAngle },
    { 0x1D, 4, &Kanvio_Raise_Toyota::reportFrontRadar },
    { 0x1E, 4, &Kanvio_Raise_Toyota::reportRearRadar },
    { 0x24, 1, &Kanvio_Raise_Toyota::reportDoors },
    { 0x28, 4, &Kanvio_Raise_Toyota::showClimate },
    { 0x32, 1, &Kanvio_Raise_Toyota::request360View },
};

// The sound setting is read once here, so changing it later has no effect on an existing adapter.
// Without the setting it is off.
Kanvio_Raise_Toyota::Kanvio_Raise_Toyota()
    : KanvioRaiseAdapter(16.0f, 29.5f)
    , m_enableOEMSound(ZovApplication::instance()
                               ->getZovProductValue(QStringLiteral("EnableOEMSound"), 0).toUInt() != 0)
{
}

Kanvio_Raise_Toyota::~Kanvio_Raise_Toyota() = default;

void Kanvio_Raise_Toyota::onInited()
{
    startHandshake(3);
    // The same number, 513, goes out with the show event in request360View; keep the two equal.
    AppendAppTitle(513, QStringLiteral("360"));
    // When the setting is off nothing is sent, not even the off command.
    if (m_enableOEMSound)
        enableOEMSound(true);
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &Kanvio_Raise_Toyota::onModeAppChange);
}

// Switching off takes one command, {0x08, 0x00}. Switching on takes three, sent in the order of
// the array.
void Kanvio_Raise_Toyota::enableOEMSound(bool on)
{
    if (!on) {
        const quint8 off[] = { 0x08, 0x00 };
        writeKanvioData(0x84, off, 2);
        return;
    }
    const quint8 frames[3][2] = { { 0x08, 0x01 }, { 0x09, 0x01 }, { 0x07, 0x2A } };
    for (const auto &data : frames)
        writeKanvioData(0x84, data, 2);
}

void Kanvio_Raise_Toyota::onSendReadyTimer()
{
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

void Kanvio_Raise_Toyota::onModeAppChange(uint modeApp, uint)
{
    // The box gets 21 bytes whatever the source; the initialiser zeroes them all and the next line
    // fills the first.
    quint8 data[21] = {};
    data[0] = sourceByte(modeApp);
    writeKanvioData(0x99, data, 21);
}

void Kanvio_Raise_Toyota::showApp(unsigned)
{
}

void Kanvio_Raise_Toyota::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Toyota::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Toyota::syncSettingData(quint8)
{
}

void Kanvio_Raise_Toyota::syncData(quint8, quint8)
{
}

void Kanvio_Raise_Toyota::writeSettingData(quint8, quint8)
{
}

void Kanvio_Raise_Toyota::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

// The caller must supply two bytes. State 0 is a release, 1 a press, and 2 a press with the repeat
// flag.
void Kanvio_Raise_Toyota::processSWCKey(const uchar *data)
{
    const quint8 code = data[0];
    const quint8 state = data[1];
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x20, code,
                                              Kanvio_Raise_Common::tableKey(kSteeringKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_Toyota::keyFrame(const QByteArray &frame)
{
    const uchar data[2] = { d(frame, 0), d(frame, 1) };
    processSWCKey(data);
}

void Kanvio_Raise_Toyota::writeVersion(const QByteArray &frame)
{
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}

// Front radar: the outer sensors only.
void Kanvio_Raise_Toyota::reportFrontRadar(const QByteArray &frame)
{
    // Entries 1 and 2 keep their initial 0 whatever the frame holds: raw 5, 3, 2, 1 is reported as
    // 6, 0, 0, 1.
    QByteArray levels(4, '\0');
    levels[0] = char(radarLevel(d(frame, 0)));
    levels[3] = char(radarLevel(d(frame, 3)));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_FRONT_RADAR, 0, levels);
}

// Unlike the front, all four sensors count: raw 5, 3, 2, 1 is reported as 6, 4, 2, 1.
void Kanvio_Raise_Toyota::reportRearRadar(const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    for (int i = 0; i < 4; ++i)
        levels[i] = char(radarLevel(d(frame, i)));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_REAR_RADAR, 0, levels);
}

void Kanvio_Raise_Toyota::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

void Kanvio_Raise_Toyota::reportAngle(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(steeringAngle(d(frame, 0), d(frame, 1))));
}

//   D0: bit 7 on, 6 A/C, 5 recirculation, 4 and 3 automatic
//   D1: bits 7..5 air direction, 4 show, 2..0 fan
//   D2, D3: left and right temperature
//   D4: bit 7 defrost, bit 0 Fahrenheit (0 when the frame ends before it)
void Kanvio_Raise_Toyota::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    const quint8 d1 = d(frame, 1);
    const quint8 d4 = d(frame, 4);
    dialog->setAirConditionEnable(d0 & 0x80);
    dialog->setACEnable(d0 & 0x40);
    // Either of the two bits is enough for automatic mode.
    dialog->setAutoModeEnable(d0 & 0x18);
    // D1 packs three values: 0x73 holds direction 3, the show bit, and fan level 3.
    dialog->setWindDirectEx(quint8((d1 >> 5) & 7));
    dialog->setAirVolume(d1 & 7);
    dialog->setCirculationMode((d0 >> 5) & 1);
    if (d4 & 0x80)
        dialog->setDefrostingMode();
    // D4 is optional: this type's row asks for four data bytes. A frame that ends at D3 therefore
    // reads as Celsius without defrost.
    const bool fahrenheit = d4 & 0x01;
    dialog->setTemperature(temperatureText(d(frame, 2), fahrenheit), temperatureText(d(frame, 3), fahrenheit));

    // Shown on the box's show bit or when the display changed.
    const QByteArray shown = frame.mid(3, 4);
    // The remembered value starts empty, so the first climate frame shows the dialog. A repeat of
    // the same data without the show bit still updates the values but does not call setVisible
    // again.
    if ((d1 & 0x10) || shown != s_lastShownClimate) {
        s_lastShownClimate = shown;
        dialog->setVisible(true);
    }
}

// D0 bit 2: a request; bit 3: show the view, else close it.
void Kanvio_Raise_Toyota::request360View(const QByteArray &frame)
{
    const quint8 d0 = d(frame, 0);
    // Bit 3 means nothing without bit 2: D0 0x0C shows the view, 0x04 closes it, and 0x08 is
    // ignored.
    if (!(d0 & 0x04))
        return;
    const bool show = d0 & 0x08;
    ZovEvent event(APP_ID_MCU, APP_ID_DVR_VIEW, show ? ZOV_EVENT_SHOW_APP : ZOV_EVENT_BACK);
    if (show)
        event.setParams(0, 513);
    // sendEvent delivers before it returns, so the event can live on the stack; postEvent would
    // need one allocated on the heap.
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}
