/*
 * Translates between a GAC box's Raise frames and the system. Incoming frames go to the common
 * decoder first and then through a table that checks their length before a handler turns them into
 * key events, camera notifications, the version file or the climate dialog. Outgoing traffic
 * starts in onInited: the handshake, the clock, which a timer then repeats, and an optional
 * sub-type; mode app changes send the source byte. The file-level helpers convert raw values and
 * keep no state except the timer interval.
 */
#include "Kanvio_Raise_GAC.h"

#include "AirConditionDlg.h"
#include "AppTagId.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <cmath>

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x12).
const KeyRow kSteeringKeys[] = {
    { 0x11, Qt::Key_Mode_switch },   { 0x12, Qt::Key_MediaNext },  { 0x13, Qt::Key_MediaPrevious },
    { 0x14, Qt::Key_VolumeUp },      { 0x15, Qt::Key_VolumeDown }, { 0x16, Qt::Key_VolumeMute },
    { 0x30, Qt::Key_Call },          { 0x31, Qt::Key_Hangup },     { 0x32, Qt::Key_VoiceDial },
};

// Panel keys (type 0x50); none is a knob.
const KeyRow kPanelKeys[] = {
    { 0x01, Qt::Key_PowerOff },      { 0x03, Qt::Key_Home },        { 0x04, Qt::Key_Mode_switch },
    { 0x05, Qt::Key_Launch0 },       { 0x06, Qt::Key_MediaPrevious }, { 0x07, Qt::Key_MediaNext },
    { 0x08, Qt::Key_Launch2 },       { 0x09, Qt::Key_VolumeMute },  { 0x0C, Qt::Key_Back },
    { 0x0D, Qt::Key_Call },          { 0x0E, Qt::Key_VoiceDial },   { 0x10, Qt::Key_VolumeUp },
    { 0x11, Qt::Key_VolumeDown },    { 0x27, Qt::Key_Launch1 },     { 0x29, Qt::Key_Call },
    { 0x2A, Qt::Key_VoiceDial },
};

// Source byte of command 0xC0 for mode apps 2..18; other apps give 0.
const quint8 kSourceBytes[] = { 8, 11, 6, 6, 1, 8, 0, 7, 0, 0, 0, 6, 0, 7, 0, 7, 7 };

// Read once by the constructor, so a new value affects adapters built afterwards.
int s_gacSyncInterval = 30000;

quint8 gacSource(uint modeApp)
{
    // The table starts at app 2: app 3 reads index 1 and gives 11. The range check keeps the index
    // inside the 17 entries.
    return modeApp >= 2 && modeApp <= 18 ? kSourceBytes[modeApp - 2] : 0;
}

// 0x1E00 is straight ahead; 4900 steps either side are 40 degrees.
int gacSteeringAngle(quint8 d0, quint8 d1)
{
    // High byte first, unlike the angle in the common decoder. 27 92 is 10130, 2450 above the
    // centre, and gives 20; 14 6E is 2450 below it and gives -20. The result is not clamped to 40.
    const int raw = 256 * d0 + d1;
    if (raw < 0x1E00)
        return int((0x1E00 - raw) / 4900.0 * -40.0);
    if (raw == 0x1E00)
        return 0;
    return int((raw - 0x1E00) / 4900.0 * 40.0);
}

// A sensor value to a level: with the fixed table (D0 = 1) or in range m.
quint8 gacRadarLevel(bool fixedTable, quint8 range, quint8 value)
{
    if (fixedTable) {
        // These values stand outside the formula: 0x19 would come out as 2 by it but is level 1. A
        // value such as 0x4C is scaled instead: 76 / 102 * 6 is 4.47, rounded up to 5.
        switch (value) {
        case 0x19: return 1;
        case 0x7F: return 6;
        case 0xFF: return 0;
        default: return quint8(int(std::ceil(value / 102.0 * 6.0)));
        }
    }
    if (value == 0)
        return 1;
    // With range 10, value 4 gives 3 and value 9 gives 6; the + 1 lets the last value below the
    // range reach exactly 6. A range of 0 fails this test, so there is no division by zero.
    if (value < range)
        return quint8(int(std::ceil((value + 1) / double(range) * 6.0)));
    return 0;
}

// 1 "LO", above 0x38 "HI", 3..0x37 half degrees from 18.5; else empty.
QString gacTemperatureText(quint8 value)
{
    if (value == 1)
        return QStringLiteral("LO");
    if (value > 0x38)
        return QStringLiteral("HI");
    // The shift drops the lowest bit, so two neighbouring raw values share a half degree: 0x0B and
    // 0x0C both read 20.5. The last one, 0x37, gives 31.5, the top of the range the constructor
    // passes on. 0, 2 and 0x38 have no text.
    if (value >= 0x03 && value <= 0x37)
        return QString::number(18.5 + ((value - 3) >> 1) * 0.5, 'f', 1) + QString::fromUtf8("°C");
    return QString();
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_GAC::Handler Kanvio_Raise_GAC::s_handlers[] = {
    { 0x30, 0, &Kanvio_Raise_GAC::writeVersion },
    { 0x12, 2, &Kanvio_Raise_GAC::steeringKeyFrame },
    { 0x50, 2, &Kanvio_Raise_GAC::panelKeyFrame },
    { 0x31, 2, &Kanvio_Raise_GAC::reportAngle },
    { 0x32, 6, &Kanvio_Raise_GAC::reportRearRadar },
    { 0x33, 6, &Kanvio_Raise_GAC::reportFrontRadar },
    { 0x24, 1, &Kanvio_Raise_GAC::reportDoors },
    { 0x10, 5, &Kanvio_Raise_GAC::showClimate },
};

Kanvio_Raise_GAC::Kanvio_Raise_GAC()
    : KanvioRaiseAdapter(18.5f, 31.5f)
{
    // The timer is only prepared here; it starts in onInited, when the handshake has been issued.
    m_syncTimer.setInterval(s_gacSyncInterval);
    connect(&m_syncTimer, &QTimer::timeout, this, &Kanvio_Raise_GAC::onSendSyncTimer);
}

Kanvio_Raise_GAC::~Kanvio_Raise_GAC() = default;

void Kanvio_Raise_GAC::setSyncInterval(int milliseconds)
{
    s_gacSyncInterval = milliseconds;
}

void Kanvio_Raise_GAC::onInited()
{
    startHandshake(2);
    m_syncTimer.start();
    // The timer first fires after a full interval, so the box would be without the time until
    // then.
    onSendSyncTimer();
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &Kanvio_Raise_GAC::onModeAppChange);
    const int subType = ZovApplication::instance()->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt();
    // 0, also the default when the product names no sub-type, sends nothing. Sub-type 3 sends
    // {0x02, 0x03} three times; just the low byte fits into the command.
    if (subType >= 1) {
        const quint8 data[] = { 0x02, quint8(subType & 0xFF) };
        for (int i = 0; i < 3; ++i)
            writeKanvioData(0xEE, data, 2);
    }
}

void Kanvio_Raise_GAC::showApp(unsigned)
{
}

// This and onKeyEvent are pure virtual in the base, so they must be defined even though nothing is
// done with the input.
void Kanvio_Raise_GAC::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_GAC::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_GAC::syncSettingData(quint8)
{
}

void Kanvio_Raise_GAC::syncData(quint8, quint8)
{
}

void Kanvio_Raise_GAC::writeSettingData(quint8, quint8)
{
}

// {minute, hour, 24-hour, afternoon}; the box counts 12-hour hours from
// (hour mod 12) + 1.
void Kanvio_Raise_GAC::onSendSyncTimer()
{
    const bool hour12 = ZovApplication::instance()->getTag(APP_TAG_CLOCK_12H).toUInt() == 1;
    const QTime now = currentTime();
    // 15:42 gives {42, 15, 1, 1} in 24-hour mode and {42, 4, 0, 1} in 12-hour mode; the afternoon
    // flag is set in both.
    const quint8 clock[] = { quint8(now.minute()), quint8(hour12 ? now.hour() % 12 + 1 : now.hour()),
                             quint8(hour12 ? 0 : 1), quint8(now.hour() > 11 ? 1 : 0) };
    writeKanvioData(0xC8, clock, 4);
}

void Kanvio_Raise_GAC::onModeAppChange(uint modeApp, uint)
{
    // An app without a source is reported too, as 0, so the box does not keep showing the previous
    // one.
    const quint8 source = gacSource(modeApp);
    writeKanvioData(0xC0, &source, 1);
}

void Kanvio_Raise_GAC::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    // The common decoder consumes types 0x7D and 0x7E, so rows for them in the table below would
    // not be reached.
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    // The table's minimum length is checked here, which is why the handlers read their data bytes
    // without checks of their own.
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_Raise_GAC::processSWCKey(const char *data)
{
    // data must point at two readable bytes, which the table's minimum of 2 for type 0x12 ensures.
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    // The frame type serves as the key group: code 0x14 is matched as 0x00120014 among the learned
    // keys. A code without a default is passed on as well, since it may have been learned.
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x12, code,
                                              Kanvio_Raise_Common::tableKey(kSteeringKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_GAC::processPanelKey(const char *data)
{
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    // The separate group keeps equal codes apart: 0x11 is the mode key on the wheel but volume
    // down on the panel. The panel type also exempts these keys from the media-key swap.
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::PanelKey, 0x50, code,
                                              Kanvio_Raise_Common::tableKey(kPanelKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_GAC::steeringKeyFrame(const QByteArray &frame)
{
    // Skips the three bytes before the data, so data[0] is the code and data[1] the state.
    processSWCKey(frame.constData() + 3);
}

void Kanvio_Raise_GAC::panelKeyFrame(const QByteArray &frame)
{
    processPanelKey(frame.constData() + 3);
}

void Kanvio_Raise_GAC::writeVersion(const QByteArray &frame)
{
    // All the data is text here, with no sub-command byte to skip as in the common version frame.
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}

void Kanvio_Raise_GAC::reportAngle(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(gacSteeringAngle(d(frame, 0), d(frame, 1))));
}

// D0 1: the fixed table, else D1 the range; D2..D5 the four sensors.
void Kanvio_Raise_GAC::reportRadar(unsigned code, const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    // One level per sensor in frame order. With D0 = 0, D1 = 10 and sensors 4, 9, 10, 0 the levels
    // are 3, 6, 0, 1.
    for (int i = 0; i < 4; ++i)
        levels[i] = char(gacRadarLevel(d(frame, 0) == 1, d(frame, 1), d(frame, 2 + i)));
    Kanvio_Raise_Common::notifyBacksight(code, 0, levels);
}

void Kanvio_Raise_GAC::reportRearRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_REAR_RADAR, frame);
}

void Kanvio_Raise_GAC::reportFrontRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_FRONT_RADAR, frame);
}

void Kanvio_Raise_GAC::reportDoors(const QByteArray &frame)
{
    // The low four bits of D0 play no part in the word.
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

//   D0: & 7 the fallback shown when neither temperature has a text
//   D1: bit 7 outside air (A/C when bit 0 is clear), 6 3 4 air direction,
//       2 automatic, 0 A/C
//   D2: & 7 fan level (0 off)
//   D3, D4: left and right temperature
void Kanvio_Raise_GAC::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d1 = d(frame, 1);
    const quint8 fan = d(frame, 2) & 7;
    // Fan level 0 counts as the whole air conditioning being off.
    dialog->setAirConditionEnable(fan != 0);
    dialog->setAirVolume(fan);
    dialog->setACEnable((d1 & 0x01) ? true : (d1 & 0x80) != 0);
    // Bits 6, 3 and 4 weigh 4, 2 and 1: D1 = 0x48 gives 6.
    dialog->setWindDirectEx(quint8(((d1 & 0x40) ? 4 : 0) + ((d1 & 0x08) ? 2 : 0) + ((d1 & 0x10) ? 1 : 0)));
    dialog->setCirculationMode((d1 & 0x80) ? 0 : 1);
    const bool automatic = (d1 & 0x04) != 0;
    dialog->setAutoModeEnable(automatic);
    // Has to follow setWindDirectEx, which sets a direction from the bits in automatic mode as
    // well.
    if (automatic)
        dialog->setWindDirect(0xFF);
    QString left = gacTemperatureText(d(frame, 3));
    QString right = gacTemperatureText(d(frame, 4));
    // The fallback applies when both sides lack a text: D0 = 3 then shows "3" on both. If one side
    // has a text, the other stays empty.
    if (left.isEmpty() && right.isEmpty() && d(frame, 0) != 0) {
        left = QString::number(d(frame, 0) & 7);
        right = left;
    }
    dialog->setTemperature(left, right);
    // Comes last so that the overlay appears with the new values; every climate frame brings it up
    // again.
    dialog->setVisible(true);
}
