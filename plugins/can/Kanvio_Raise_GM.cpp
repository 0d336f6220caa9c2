/*
 * Turns frames from a GM box into simulated keys, climate display updates and backsight
 * notifications, and tells the box at start-up which sub-model the car is. A received frame must
 * pass the length check, then the common decoder; what that leaves goes through s_handlers to the
 * method for its type. The handlers keep no state between frames, and the call state is looked up
 * when a key comes in. onInited has to settle the sub-model index before it writes the sub-model.
 */
#include "Kanvio_Raise_GM.h"

#include "AirConditionDlg.h"
#include "AppTagId.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x01); code 0x06 depends on the call state.
const KeyRow kSteeringKeys[] = {
    { 0x01, Qt::Key_VolumeUp },      { 0x02, Qt::Key_VolumeDown }, { 0x03, Qt::Key_MediaPrevious },
    { 0x04, Qt::Key_MediaNext },     { 0x05, Qt::Key_Mode_switch }, { 0x07, Qt::Key_VolumeMute },
};

// Panel keys (type 0x02).
const KeyRow kPanelKeys[] = {
    { 0x01, Qt::Key_PowerOff },      { 0x02, Qt::Key_MediaPrevious }, { 0x03, Qt::Key_MediaNext },
    { 0x04, Qt::Key_Launch2 },       { 0x05, Qt::Key_Launch3 },       { 0x06, Qt::Key_Back },
    { 0x07, Qt::Key_Launch0 },       { 0x08, Qt::Key_Launch4 },       { 0x09, Qt::Key_VolumeMute },
    { 0x16, Qt::Key_Enter },         { 0x1B, Qt::Key_MediaTogglePlayPause }, { 0x1C, Qt::Key_Up },
    { 0x1D, Qt::Key_Down },          { 0x34, Qt::Key_MediaNext },     { 0x35, Qt::Key_MediaPrevious },
    { 0x40, Qt::Key_Launch4 },       { 0x50, Qt::Key_Home },          { 0x51, Qt::Key_Mode_switch },
    { 0x53, Qt::Key_Home },          { 0x54, Qt::Key_Music },
};

// Panel knobs: the data byte after the code is a count of detents.
const KeyRow kKnobs[] = {
    { 0x17, Qt::Key_VolumeUp }, { 0x18, Qt::Key_VolumeDown }, { 0x19, Qt::Key_Right }, { 0x1A, Qt::Key_Left },
};

// Either bit is enough to make code 0x06 the call key.
const quint64 kCallStates = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;

unsigned steeringKey(quint8 code)
{
    // Handled ahead of the table, which has no row for 0x06. The state is read afresh for each
    // report, and a tag that is not set counts as no call, which gives the voice key.
    if (code == 0x06) {
        const quint64 state = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        return (state & kCallStates) ? Qt::Key_Call : Qt::Key_VoiceDial;
    }
    return Kanvio_Raise_Common::tableKey(kSteeringKeys, code);
}

// Air direction of D1 & 0x0F for setWindDirectEx; 2 is defrost, -1 leaves
// the direction as it is.
int windDirection(quint8 value)
{
    // The index is the box's value: 5 gives 2, 9 gives 7. The nibble can reach 15, so 10 to 15
    // fail the bound check and give -1.
    static const int directions[] = { -1, 0, -1, 1, 3, 2, 6, 4, 5, 7 };
    return value < sizeof(directions) / sizeof(directions[0]) ? directions[value] : -1;
}

// Left (D2) and right (D3) zones differ at 0x1E and 0x1F.
QString temperatureText(quint8 value, bool rightZone)
{
    const QString celsius = QString::fromUtf8("°C");
    auto degrees = [&celsius](double value) { return QString::number(value, 'f', 1) + celsius; };
    if (value == 0x00)
        return QStringLiteral("LO");
    // Half degrees from 17.0: 0x01 is 17.0, 0x0B is 22.0 and 0x1C is 30.5. Zero must be caught
    // before this, or it would come out as 16.5.
    if (value <= 0x1C)
        return degrees(17.0 + (value - 1) * 0.5);
    // These codes lie outside the linear scale: 15.0 to 16.5 and 31.0 come after 30.5, so they
    // can't be folded into the formula above.
    switch (value) {
    case 0x1D: return degrees(16.0);
    case 0x1E: return rightZone ? QStringLiteral("--") + celsius : QStringLiteral("HI");
    case 0x1F: return rightZone ? QStringLiteral("HI") : degrees(16.5);
    case 0x20: return degrees(15.0);
    case 0x21: return degrees(15.5);
    case 0x22: return degrees(31.0);
    default: return QStringLiteral("--") + celsius;
    }
}

// Signed D0 + 256 D1 in 1/16 steps, turned the other way.
int steeringAngle(quint8 d0, quint8 d1)
{
    // The cast to 16 bits brings in the sign before the division. D0 0xC0, D1 0x21 is 8640, so t
    // is 540 and the result -40; 0x40, 0xDE is -8640 and gives 40.
    const int t = qint16(d0 | (d1 << 8)) / 16;
    // The fraction is cut towards zero, so t from -13 to 13 reports 0. There is no clamp: the
    // largest inputs give about 151 either way.
    return qint16(int(t / 540.0 * -40.0));
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_GM::Handler Kanvio_Raise_GM::s_handlers[] = {
    { 0x30, 0, &Kanvio_Raise_GM::writeVersion },
    { 0x01, 2, &Kanvio_Raise_GM::steeringKeyFrame },
    { 0x02, 2, &Kanvio_Raise_GM::panelKeyFrame },
    { 0x23, 4, &Kanvio_Raise_GM::reportFrontRadar },
    { 0x22, 4, &Kanvio_Raise_GM::reportRearRadar },
    { 0x26, 2, &Kanvio_Raise_GM::reportAngle },
    { 0x24, 1, &Kanvio_Raise_GM::reportDoors },
    { 0x03, 6, &Kanvio_Raise_GM::showClimate },
};

Kanvio_Raise_GM::Kanvio_Raise_GM()
    : KanvioRaiseAdapter(15.0f, 31.0f)
{
    // For these 26 entries index and value are the same; the four after them sit at indexes 26 to
    // 29. A setting of 27 therefore sends 0x41, not 0x1B.
    for (int code = 0x00; code <= 0x19; ++code)
        m_subModels << quint8(code);
    m_subModels << 0x40 << 0x41 << 0x42 << 0x43;
}

Kanvio_Raise_GM::~Kanvio_Raise_GM() = default;

void Kanvio_Raise_GM::onInited()
{
    // Out of range, 256 and above included, is the first sub-model.
    const uint subType = ZovApplication::instance()
                                 ->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt();
    // The comparison is made on the full number before it is narrowed; narrowing first would turn
    // 257 into the valid index 1.
    m_subModelIndex = subType < uint(m_subModels.size()) ? quint8(subType) : 0;
    startHandshake(3);
    const quint8 on = 0x01;
    writeKanvioData(0x84, &on, 1);
    const quint8 subModel = m_subModels.at(m_subModelIndex);
    writeKanvioData(0xE2, &subModel, 1);
}

void Kanvio_Raise_GM::onSendReadyTimer()
{
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

// The empty overrides from here to writeSettingData send nothing to this box and don't call a base
// version.
void Kanvio_Raise_GM::showApp(unsigned)
{
}

void Kanvio_Raise_GM::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_GM::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_GM::syncSettingData(quint8)
{
}

void Kanvio_Raise_GM::syncData(quint8, quint8)
{
}

void Kanvio_Raise_GM::writeSettingData(quint8, quint8)
{
}

void Kanvio_Raise_GM::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    // The common decoder has first call on a frame. A type it reports as handled doesn't reach
    // s_handlers, so a row added there for such a type has no effect.
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_Raise_GM::processSWCKey(const char *data)
{
    // Needs two readable bytes at data and doesn't check for them, so the count of 2 in the 0x01
    // row must stay in step with what is read here.
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    // State 0 passes false, false; 1 passes true, false; 2 passes true, true. The frame type and
    // raw code go along with the looked-up key.
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x01, code, steeringKey(code),
                                              state != 0, state == 2);
}

void Kanvio_Raise_GM::processPanelKey(const char *data)
{
    // No code stands in both tables, so a report is either a knob or a key. {0x17, 0x03} is three
    // detents of volume up, while {0x01, 0x01} is a key with state 1.
    Kanvio_Raise_Common::knobOrManagedKey(kKnobs, kPanelKeys, KanvioKeyManager::PanelKey, 0x02, data);
}

void Kanvio_Raise_GM::steeringKeyFrame(const QByteArray &frame)
{
    processSWCKey(frame.constData() + 3);
}

void Kanvio_Raise_GM::panelKeyFrame(const QByteArray &frame)
{
    processPanelKey(frame.constData() + 3);
}

void Kanvio_Raise_GM::writeVersion(const QByteArray &frame)
{
    // Cuts out the data alone, without the three bytes before it or anything after it. The row
    // asks for no data, so an empty version can arrive here.
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}

void Kanvio_Raise_GM::reportFrontRadar(const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    // The bytes are compared as unsigned, so 0xFF becomes 6 and not a negative level; 3 stays 3.
    for (int i = 0; i < 4; ++i)
        levels[i] = char(qMin<quint8>(d(frame, i), 6));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_FRONT_RADAR, 0, levels);
}

void Kanvio_Raise_GM::reportRearRadar(const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    // The same cap of 6 as for the front sensors, written out a second time: a change of scale has
    // to be made in both methods.
    for (int i = 0; i < 4; ++i)
        levels[i] = char(qMin<quint8>(d(frame, i), 6));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_REAR_RADAR, 0, levels);
}

void Kanvio_Raise_GM::reportAngle(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(steeringAngle(d(frame, 0), d(frame, 1))));
}

void Kanvio_Raise_GM::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

//   D0: bit 7 on, 6 A/C, 5 recirculation, 3 automatic circulation, 2..0 fan
//   D1: bits 3..0 air direction
//   D2, D3: left and right temperature
//   D6: bit 1 automatic, bit 0 automatic fan (0 when the frame ends before it)
void Kanvio_Raise_GM::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    const quint8 d6 = d(frame, 6);
    dialog->setAirConditionEnable(d0 & 0x80);
    dialog->setACEnable(d0 & 0x40);
    const quint8 direction = d(frame, 1) & 0x0F;
    // Defrost has its own call and must be tested first, because windDirection gives -1 for 2 and
    // the value would be passed over.
    if (direction == 2)
        dialog->setDefrostingMode();
    else if (windDirection(direction) >= 0)
        dialog->setWindDirectEx(quint8(windDirection(direction)));
    // The automatic bit outranks bit 5: D0 with 0x28 set passes 255, with 0x20 alone 1, with
    // neither 0.
    dialog->setCirculationMode((d0 & 0x08) ? 255 : (d0 >> 5) & 1);
    if (d6 & 0x02) {
        dialog->setAutoModeEnable(true);
    } else {
        dialog->setAutoModeEnable(false);
        // The fan is set outside automatic mode alone. With D0 0xC5 the volume is 5, or 255 when
        // D6 bit 0 is on.
        dialog->setAirVolume((d6 & 0x01) ? 255 : d0 & 7);
    }
    dialog->setTemperature(temperatureText(d(frame, 2), false), temperatureText(d(frame, 3), true));
    // Runs for each climate frame, also for one that reports the air conditioning as off.
    dialog->setVisible(true);
}
