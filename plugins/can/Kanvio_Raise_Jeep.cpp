/*
 * Turns frames from the car's box into steering-wheel and panel key events and passes on its
 * version text. A received frame is checked for length, offered to the common decoder and only
 * then looked up by type in s_handlers, whose functions skip the three bytes before the data.
 * Start-up begins the handshake and sends one further command. The adapter stores nothing between
 * frames; the app state is consulted for the one key whose meaning depends on a call.
 */
#include "Kanvio_Raise_Jeep.h"

#include "AppTagId.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// The voice key answers a call while one is on (code 23, by the call state).
const quint8 kJeepVoiceOrCall = 23;

// Steering-wheel keys (type 0x01).
const KeyRow kSteeringKeys[] = {
    { 17, Qt::Key_VolumeUp },    { 18, Qt::Key_VolumeDown },  { 21, Qt::Key_Mode_switch },
    { 26, Qt::Key_Mode_switch }, { 24, Qt::Key_Call },        { 25, Qt::Key_Hangup },
    { 28, Qt::Key_MediaNext },   { 29, Qt::Key_MediaPrevious },
};

// Panel keys (type 0x04).
const KeyRow kPanelKeys[] = {
    { 1, Qt::Key_LaunchG },        { 2, Qt::Key_VolumeMute }, { 3, Qt::Key_VolumeMute },
    { 5, Qt::Key_VolumeDown },     { 6, Qt::Key_VolumeUp },   { 7, Qt::Key_MediaPrevious },
    { 8, Qt::Key_MediaNext },      { 9, Qt::Key_PowerOff },   { 10, Qt::Key_PowerOff },
};

// App-state bits of a call (incoming or in progress).
const quint64 kJeepCallBits = 0x1000000 | 0x2000000;

// Code 23 has no row in kSteeringKeys, so it must be settled before the table lookup. Either call
// bit is enough: state 0x2000000 gives Key_Call, state 0 gives Key_VoiceDial.
unsigned jeepSteeringKey(quint8 code)
{
    if (code == kJeepVoiceOrCall) {
        const quint64 state = ZovApplication::instance()->getTag(APP_TAG_APP_STATE).toULongLong();
        return (state & kJeepCallBits) ? Qt::Key_Call : Qt::Key_VoiceDial;
    }
    return Kanvio_Raise_Common::tableKey(kSteeringKeys, code);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Jeep::Handler Kanvio_Raise_Jeep::s_handlers[] = {
    { 0x01, 2, &Kanvio_Raise_Jeep::steeringKeyFrame },
    { 0x04, 2, &Kanvio_Raise_Jeep::panelKeyFrame },
    { 0x30, 0, &Kanvio_Raise_Jeep::writeVersion },
};

Kanvio_Raise_Jeep::Kanvio_Raise_Jeep()
    : KanvioRaiseAdapter(15.0f, 31.0f)
{
}

Kanvio_Raise_Jeep::~Kanvio_Raise_Jeep() = default;

void Kanvio_Raise_Jeep::onInited()
{
    startHandshake(3);
    const quint8 enable = 0x01;
    writeKanvioData(0x84, &enable, 1);
}

void Kanvio_Raise_Jeep::onSendReadyTimer()
{
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

void Kanvio_Raise_Jeep::showApp(unsigned)
{
}

void Kanvio_Raise_Jeep::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Jeep::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_Raise_Jeep::onRecvMcuProtocol(const QByteArray &byteArray)
{
    // A negative length ends the work before any data byte is read. A true return from the common
    // decoder means the frame is already dealt with, so it must not be dispatched again.
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

// Reads two bytes without a check, so the caller must supply both. State 0 passes false and false
// as the last two arguments, 1 true and false, 2 true and true.
void Kanvio_Raise_Jeep::processSWCKey(const char *data)
{
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::SteeringWheelKey, 0x01, code,
                                              jeepSteeringKey(code), state != 0, state == 2);
}

void Kanvio_Raise_Jeep::processPanelKey(const char *data)
{
    const quint8 code = quint8(data[0]);
    const quint8 state = quint8(data[1]);
    KanvioKeyManager::instance()->simulateKey(KanvioKeyManager::PanelKey, 0x04, code,
                                              Kanvio_Raise_Common::tableKey(kPanelKeys, code), state != 0,
                                              state == 2);
}

void Kanvio_Raise_Jeep::steeringKeyFrame(const QByteArray &frame)
{
    processSWCKey(frame.constData() + 3);
}

void Kanvio_Raise_Jeep::panelKeyFrame(const QByteArray &frame)
{
    processPanelKey(frame.constData() + 3);
}

// The table row asks for no data bytes, so a frame without data can arrive here and gives an empty
// text. Taking just dataLength bytes keeps whatever follows the data out of it.
void Kanvio_Raise_Jeep::writeVersion(const QByteArray &frame)
{
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}
