/*
 * Translates frames from a CAN box into keys and into door, steering-angle and radar notices, and
 * repeats a ready command until the box answers. onInited starts the handshake and the timer; the
 * version frame stops the timer and sends one setting back. Frames with a usable length go
 * straight to s_handlers, with no shared decoder ahead of it. Handlers take the whole frame and
 * read its data from byte 3. Apart from the timer and its static period, nothing is remembered
 * between frames.
 */
#include "Kanvio_XBS_Mazda.h"

#include "KanvioKeyManager.h"
#include "Kanvio_Raise_Common.h"
#include "RaiseFrame.h"
#include "ZovEvent.h"

namespace {

using KeyRow = Kanvio_Raise_Common::KeyRow;

// Steering-wheel keys (type 0x01).
const KeyRow kSteeringKeys[] = {
    { 1, Qt::Key_VolumeUp },      { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaNext },
    { 4, Qt::Key_MediaPrevious }, { 8, Qt::Key_VolumeMute }, { 9, Qt::Key_VoiceDial },
    { 34, Qt::Key_VoiceDial },    { 10, Qt::Key_Call },      { 11, Qt::Key_Hangup },
    { 32, Qt::Key_Music },        { 33, Qt::Key_Home },      { 35, Qt::Key_Mode_switch },
    { 36, Qt::Key_Up },           { 37, Qt::Key_Down },      { 38, Qt::Key_Left },
    { 39, Qt::Key_Right },        { 40, Qt::Key_Enter },     { 41, Qt::Key_LaunchH },
    { 42, Qt::Key_Back },
};

// Knob codes: their key, one click per step in D1.
const KeyRow kKnobs[] = {
    { 240, Qt::Key_VolumeUp }, { 241, Qt::Key_VolumeDown }, { 242, Qt::Key_Right }, { 243, Qt::Key_Left },
};

// Radar bars from D1..D6: the second and fifth sensors fill two bars each.
const int kRadarSources[8] = { 1, 2, 2, 3, 4, 5, 5, 6 };

// Shared by all adapters but read only in the constructor, so a change leaves existing timers as
// they are.
int s_mazdaReadyInterval = 200;

// This box's door bits: D0 bits 7, 6, 5, 4 to bits 0..3.
quint8 mazdaDoorWord(quint8 status)
{
    // The order is reversed: 0x90 has bits 7 and 4 set and becomes 1 | 8 = 9. The low four bits
    // are ignored.
    return quint8(((status >> 7) & 1) | (((status >> 6) & 1) << 1) | (((status >> 5) & 1) << 2)
                  | (((status >> 4) & 1) << 3));
}

// Signed little-endian; 4608 is 40 degrees, kept in 16 bits.
int mazdaSteeringAngle(quint8 d0, quint8 d1)
{
    // The cast to 16 bits brings in the sign: bytes 0x00, 0xEE make 0xEE00, which is -4608 and so
    // -40 degrees. The extremes come to about 284 either way, so the result fits, and fractions
    // are cut towards zero.
    const qint16 raw = qint16(d0 | (d1 << 8));
    return qint16(int(raw / 4608.0 * 40.0));
}

quint8 d(const QByteArray &frame, int k)
{
    return RaiseFrame::dataByte(frame, k);
}

} // namespace

// The box's data types, with the data bytes each reads.
const Kanvio_XBS_Mazda::Handler Kanvio_XBS_Mazda::s_handlers[] = {
    { 0x01, 2, &Kanvio_XBS_Mazda::keyFrame },
    { 0x02, 1, &Kanvio_XBS_Mazda::reportDoors },
    { 0x07, 2, &Kanvio_XBS_Mazda::reportAngle },
    { 0x08, 7, &Kanvio_XBS_Mazda::reportRadar },
    { 0x7F, 0, &Kanvio_XBS_Mazda::writeVersion },
};

Kanvio_XBS_Mazda::Kanvio_XBS_Mazda()
    : KanvioRaiseAdapter(16.0f, 29.5f)
{
    m_readyTimer.setInterval(s_mazdaReadyInterval);
    connect(&m_readyTimer, &QTimer::timeout, this, &Kanvio_XBS_Mazda::onSendReadyTimer);
}

Kanvio_XBS_Mazda::~Kanvio_XBS_Mazda() = default;

void Kanvio_XBS_Mazda::setReadyInterval(int milliseconds)
{
    s_mazdaReadyInterval = milliseconds;
}

// Ready once, then again every period until the box sends its version.
void Kanvio_XBS_Mazda::onInited()
{
    // The timer first fires a full period after its start, so this call covers the time before
    // that.
    startHandshake(1);
    m_readyTimer.start();
}

void Kanvio_XBS_Mazda::onSendReadyTimer()
{
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

void Kanvio_XBS_Mazda::showApp(unsigned)
{
}

void Kanvio_XBS_Mazda::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_XBS_Mazda::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_XBS_Mazda::writeSettingData(quint8 setting, quint8 value)
{
    const quint8 data[] = { setting, value };
    writeKanvioData(0x84, data, 2);
}

void Kanvio_XBS_Mazda::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const int length = RaiseFrame::dataLength(byteArray);
    if (length < 0)
        return;
    dispatchByType(this, byteArray, length, s_handlers);
}

void Kanvio_XBS_Mazda::processSWCKey(const char *data)
{
    // The 1 matches the key frame's data type in s_handlers, not the volume-up code in
    // kSteeringKeys.
    Kanvio_Raise_Common::knobOrManagedKey(kKnobs, kSteeringKeys, KanvioKeyManager::SteeringWheelKey, 1, data);
}

void Kanvio_XBS_Mazda::keyFrame(const QByteArray &frame)
{
    processSWCKey(frame.constData() + 3);
}

void Kanvio_XBS_Mazda::reportDoors(const QByteArray &frame)
{
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_DOORS, mazdaDoorWord(d(frame, 0)));
}

void Kanvio_XBS_Mazda::reportAngle(const QByteArray &frame)
{
    // The angle can be negative and travels in the variant, with the number parameter left at 0;
    // doors use that parameter and radar the byte array.
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(),
                                         QVariant(mazdaSteeringAngle(d(frame, 0), d(frame, 1))));
}

void Kanvio_XBS_Mazda::reportRadar(const QByteArray &frame)
{
    // The array has one byte per bar and is always sent whole.
    QByteArray levels(8, '\0');
    // Bars 1 and 2 both take D2, bars 5 and 6 both take D5, and bar 7 takes D6. D6 is the highest
    // byte read, hence the count of 7 in s_handlers.
    for (int i = 0; i < 8; ++i)
        levels[i] = char(Kanvio_Raise_Common::radarLevel(d(frame, kRadarSources[i])));
    Kanvio_Raise_Common::notifyBacksight(APP_NOTIFY_RADAR_LEVELS, 0, levels);
}

// The box answered: no more ready commands; the version, then 0x84 {0x14, 1}.
void Kanvio_XBS_Mazda::writeVersion(const QByteArray &frame)
{
    // Stopping a stopped timer does nothing, so a repeated version frame is harmless here, though
    // it sends the setting below again.
    m_readyTimer.stop();
    Kanvio_Raise_Common::writeVersion(frame.mid(3, RaiseFrame::dataLength(frame)));
    writeSettingData(0x14, 0x01);
}
