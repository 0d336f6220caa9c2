/*
 * Turns frames from the CAN box into key presses, a climate overlay and a version report.
 * onRecvMcuProtocol measures the frame, offers it to the shared decoder first, and passes only
 * what that declines to s_handlers, where the data type picks the method. Handlers get the whole
 * frame, with its data starting at byte 3, and keep nothing between frames. The overrides with
 * empty bodies ignore app changes, app protocol and key events.
 */
#include "Kanvio_Raise_Venucia.h"

#include "AirConditionDlg.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x20).
const KeyRow kSteeringKeys[] = {
    { 0x01, Qt::Key_VolumeUp },      { 0x02, Qt::Key_VolumeDown },    { 0x03, Qt::Key_MediaNext },
    { 0x04, Qt::Key_MediaPrevious }, { 0x05, Qt::Key_Call },          { 0x06, Qt::Key_Hangup },
    { 0x07, Qt::Key_Mode_switch },   { 0x08, Qt::Key_VoiceDial },     { 0x0B, Qt::Key_Enter },
    { 0x12, Qt::Key_PowerDown },     { 0x22, Qt::Key_Back },          { 0x23, Qt::Key_Home },
    { 0x25, Qt::Key_Music },         { 0x26, Qt::Key_Home },          { 0x27, Qt::Key_VoiceDial },
};

// The volume knob: its key, one click per step in D1.
const KeyRow kKnobs[] = {
    { 0x20, Qt::Key_VolumeUp }, { 0x21, Qt::Key_VolumeDown },
};

// D1 of the climate frame to the overlay's air direction.
quint8 venuciaAirDirection(quint8 d1)
{
    // The range test keeps the index inside the table: D1 of 4 reads directions[3], which is 5,
    // while 0 or 6 gives 0.
    static const quint8 directions[] = { 2, 3, 1, 5, 4 };
    return d1 >= 1 && d1 <= 5 ? directions[d1 - 1] : 0;
}

// Levels 1..15 as the number alone; anything else shows nothing.
QString venuciaTemperatureText(quint8 level)
{
    return level >= 1 && level <= 15 ? QString::number(level) : QString();
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Venucia::Handler Kanvio_Raise_Venucia::s_handlers[] = {
    { 0x30, 0, &Kanvio_Raise_Venucia::writeVersion },
    { 0x20, 2, &Kanvio_Raise_Venucia::keyFrame },
    { 0x21, 5, &Kanvio_Raise_Venucia::showClimate },
};

Kanvio_Raise_Venucia::Kanvio_Raise_Venucia()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
}

Kanvio_Raise_Venucia::~Kanvio_Raise_Venucia() = default;

void Kanvio_Raise_Venucia::onInited()
{
    startHandshake(3);
    // The product value counts from 1 and the box from 0, so 3 is sent as {0x01, 2}. A missing
    // value reads as 0 and sends nothing.
    const int subType = ZovApplication::instance()->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt();
    if (subType >= 1) {
        const quint8 data[] = { 0x01, quint8(subType - 1) };
        // Sent three times back to back, without waiting for a reply in between.
        for (int i = 0; i < 3; ++i)
            writeKanvioData(0xEE, data, 2);
    }
}

void Kanvio_Raise_Venucia::showApp(unsigned)
{
}

void Kanvio_Raise_Venucia::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Venucia::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Venucia::syncSettingData(quint8)
{
}

void Kanvio_Raise_Venucia::syncData(quint8, quint8)
{
}

void Kanvio_Raise_Venucia::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    // The order matters: a negative length ends the call before the shared decoder sees the frame,
    // and a frame it has handled must not be dispatched a second time.
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_Raise_Venucia::processSWCKey(const char *data)
{
    // This 0x20 matches the key frame's data type in s_handlers; the 0x20 in kKnobs is a key code.
    Kanvio_Raise_Common::knobOrManagedKey(kKnobs, kSteeringKeys, KanvioKeyManager::SteeringWheelKey, 0x20, data);
}

void Kanvio_Raise_Venucia::keyFrame(const QByteArray &frame)
{
    // The pointer leads into the frame's own buffer, so it is good only while the frame lives.
    processSWCKey(frame.constData() + 3);
}

void Kanvio_Raise_Venucia::writeVersion(const QByteArray &frame)
{
    // Cuts off the three leading bytes and whatever follows the data.
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}

//   D0: bit 7 A/C (bit 6 A/C too), bits 5..4 circulation
//   D1: air direction 1..5
//   D2: & 7 fan level (0 off)
//   D3, D4: left and right temperature level 1..15
void Kanvio_Raise_Venucia::showClimate(const QByteArray &frame)
{
    AirConditionDlg *dialog = airConditionDlg();
    const quint8 d0 = d(frame, 0);
    const quint8 fan = d(frame, 2) & 7;
    dialog->setAirConditionEnable(fan != 0);
    dialog->setAirVolume(fan);
    dialog->setACEnable((d0 & 0x40) ? true : (d0 & 0x80) != 0);
    dialog->setWindDirectEx(venuciaAirDirection(d(frame, 1)));
    // D0 of 0x90 gives 9 after the shift and 1 after the mask, and its bit 7 has already switched
    // A/C on.
    dialog->setCirculationMode((d0 >> 4) & 3);
    // No auto flag is read from this frame, so the overlay's auto mode is cleared each time.
    dialog->setAutoModeEnable(false);
    dialog->setTemperature(venuciaTemperatureText(d(frame, 3)), venuciaTemperatureText(d(frame, 4)));
    // Comes last so that the overlay appears with the new values; a frame with fan level 0 brings
    // it up too.
    dialog->setVisible(true);
}
