/*
 * Translates the box's key, radar, door, angle and version frames into app notifications, and
 * sends the box the time and the current audio source. Incoming frames pass the length check and
 * the common decoder before s_handlers picks a function by type. Outgoing traffic has two
 * triggers: a repeating timer for the clock and the application's mode-app signal for the source.
 * Both start working in onInited, after the handshake has been started.
 */
#include "Kanvio_Raise_Nissan.h"

#include "AppTagId.h"
#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x20).
const KeyRow kSteeringKeys[] = {
    { 1, Qt::Key_VolumeUp },   { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaPrevious },
    { 4, Qt::Key_MediaNext },  { 7, Qt::Key_Mode_switch }, { 9, Qt::Key_VoiceDial },
    { 114, Qt::Key_VoiceDial }, { 10, Qt::Key_ToggleCallHangup }, { 21, Qt::Key_Back },
    { 113, Qt::Key_Back },     { 22, Qt::Key_Enter },      { 112, Qt::Key_Enter },
    { 96, Qt::Key_Up },        { 97, Qt::Key_Up },         { 98, Qt::Key_Right },
    { 99, Qt::Key_Right },     { 100, Qt::Key_Down },      { 101, Qt::Key_Down },
    { 102, Qt::Key_Left },     { 103, Qt::Key_Left },      { 115, Qt::Key_Home },
};

// Knob codes: their key, one click per step in D1.
const KeyRow kKnobs[] = {
    { 116, Qt::Key_Right }, { 117, Qt::Key_Left },
};

// Source byte of command 0xC0 for mode apps 2..18; other apps give 0.
const quint8 kSourceBytes[] = { 8, 11, 6, 6, 1, 8, 0, 7, 0, 0, 0, 6, 0, 3, 0, 7, 7 };

// Milliseconds, shared by the whole process. The constructor copies it into the timer, so a later
// change leaves existing adapters as they are.
int s_nissanSyncInterval = 10000;

// The range test comes first because modeApp is unsigned: 0 or 1 minus 2 would wrap to a huge
// index. App 3 reads entry 1 and gives 11; app 19 gives 0.
quint8 nissanSource(uint modeApp)
{
    return modeApp >= 2 && modeApp <= 18 ? kSourceBytes[modeApp - 2] : 0;
}

// 15 bits big-endian, D0 bit 7 set for the positive side; 5400 is 40
// degrees. Not cut to 16 bits.
int nissanSteeringAngle(quint8 d0, quint8 d1)
{
    // D0 0x8A and D1 0x8C give 10 * 256 + 140 = 2700, half of 5400, so the result is 20; with D0
    // 0x0A it is -20. The conversion to int drops the fraction towards zero.
    const int magnitude = (d0 & 0x7F) * 256 + d1;
    const int value = int(float(magnitude) / 5400.0f * 40.0f);
    return (d0 & 0x80) ? value : -value;
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// Data types after the common decoder's, with the data bytes each reads.
const Kanvio_Raise_Nissan::Handler Kanvio_Raise_Nissan::s_handlers[] = {
    { 0x20, 2, &Kanvio_Raise_Nissan::keyFrame },
    { 0x22, 4, &Kanvio_Raise_Nissan::reportRearRadar },
    { 0x23, 4, &Kanvio_Raise_Nissan::reportFrontRadar },
    { 0x28, 1, &Kanvio_Raise_Nissan::reportDoors },
    { 0x29, 2, &Kanvio_Raise_Nissan::reportAngle },
    { 0x30, 0, &Kanvio_Raise_Nissan::writeVersion },
};

Kanvio_Raise_Nissan::Kanvio_Raise_Nissan()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
    m_syncTimer.setInterval(s_nissanSyncInterval);
    connect(&m_syncTimer, &QTimer::timeout, this, &Kanvio_Raise_Nissan::onSyncTimer);
}

Kanvio_Raise_Nissan::~Kanvio_Raise_Nissan() = default;

void Kanvio_Raise_Nissan::setSyncInterval(int milliseconds)
{
    s_nissanSyncInterval = milliseconds;
}

void Kanvio_Raise_Nissan::onInited()
{
    startHandshake(3);
    // QTimer first fires after a full interval, so this direct call gives the box its time at
    // once.
    onSyncTimer();
    m_syncTimer.start();
    // Qt would add a second connection if this ran again, and each change would then be sent
    // twice, so onInited should run once per object. No source is sent here; the box gets its
    // first one on the next change.
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this,
            &Kanvio_Raise_Nissan::onModeAppChange);
}

void Kanvio_Raise_Nissan::showApp(unsigned)
{
}

void Kanvio_Raise_Nissan::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Raise_Nissan::onKeyEvent(uint, bool, bool)
{
}

// {minute, hour 0..23, 1 for the 24-hour display}.
void Kanvio_Raise_Nissan::onSyncTimer()
{
    // The setting affects just the third byte; the hour stays 0..23 either way. At 15:42 with the
    // 12-hour clock the data is {42, 15, 0}. A tag that does not read as 1 means 24 hours.
    const bool hour12 = ZovApplication::instance()->getTag(APP_TAG_CLOCK_12H).toUInt() == 1;
    const QTime now = currentTime();
    const quint8 clock[] = { quint8(now.minute()), quint8(now.hour()), quint8(hour12 ? 0 : 1) };
    writeKanvioData(0xC8, clock, 3);
}

void Kanvio_Raise_Nissan::onModeAppChange(uint modeApp, uint)
{
    // The command carries eight bytes, of which the first holds the source: app 6 sends 1 followed
    // by seven zeros.
    const quint8 source[8] = { nissanSource(modeApp), 0, 0, 0, 0, 0, 0, 0 };
    writeKanvioData(0xC0, source, 8);
}

void Kanvio_Raise_Nissan::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0 || Kanvio_Raise_Common::onProcessProtocol(byteArray))
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_Raise_Nissan::processSWCKey(const char *data)
{
    // Codes 116 and 117 stand in kKnobs and not in kSteeringKeys, so no code has two meanings. For
    // those two the second byte counts steps instead of giving a key state.
    Kanvio_Raise_Common::knobOrManagedKey(kKnobs, kSteeringKeys, KanvioKeyManager::SteeringWheelKey, 0x20, data);
}

void Kanvio_Raise_Nissan::keyFrame(const QByteArray &frame)
{
    processSWCKey(frame.constData() + 3);
}

// Serves both ends of the car; code tells the receiver which one. The four levels keep the order
// D0..D3 after conversion to the common scale.
void Kanvio_Raise_Nissan::reportRadar(unsigned code, const QByteArray &frame)
{
    QByteArray levels(4, '\0');
    for (int i = 0; i < 4; ++i)
        levels[i] = char(Kanvio_Raise_Common::radarLevel(d(frame, i)));
    Kanvio_Raise_Common::notifyBacksight(code, 0, levels);
}

void Kanvio_Raise_Nissan::reportRearRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_REAR_RADAR, frame);
}

void Kanvio_Raise_Nissan::reportFrontRadar(const QByteArray &frame)
{
    reportRadar(APP_NOTIFY_FRONT_RADAR, frame);
}

void Kanvio_Raise_Nissan::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, Kanvio_Raise_Common::doorWord(d(frame, 0)));
}

void Kanvio_Raise_Nissan::reportAngle(const QByteArray &frame)
{
    // The angle travels in the QVariant, with the word 0 and the byte array empty, whereas doors
    // use the word and radar the byte array.
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(nissanSteeringAngle(d(frame, 0), d(frame, 1))));
}

void Kanvio_Raise_Nissan::writeVersion(const QByteArray &frame)
{
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
}
