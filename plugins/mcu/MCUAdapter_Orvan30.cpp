/*
 * Turns a stream of single key bytes into clicks by tracking one held key. onRecvMcuProtocol feeds
 * the bytes one by one to onByte, which starts or prolongs a hold, and onKeyPressTimeout ends the
 * hold once its byte has stopped coming. Both work on the same hold state, which clear() resets
 * together with the timer.
 */
#include "MCUAdapter_Orvan30.h"

#include "SystemHelpers.h"

#include <QDebug>

namespace {

const unsigned kKeyPrevious = 0x01000082;   // MediaPrevious
const unsigned kKeyNext = 0x01000083;       // MediaNext
const unsigned kKeyEnter = 0x01000005;
const unsigned kKeyCall = 0x01100004;
const unsigned kKeyHangup = 0x01100005;
const unsigned kKeyVoiceDial = 0x01100008;

const int kReleaseTickMs = 10;
const quint64 kReleaseGapMs = 150;
const int kLongPressBytes = 8;

} // namespace

MCUAdapter_Orvan30::MCUAdapter_Orvan30(QObject *parent)
    : KeyBoxAdapter(parent, 9600, KeyBoxFrame::Chunk)
    , m_releaseTimer(this)
{
    // Set up here rather than at the start hook: bytes may come before it.
    m_releaseTimer.setInterval(kReleaseTickMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &MCUAdapter_Orvan30::onKeyPressTimeout);
}

MCUAdapter_Orvan30::~MCUAdapter_Orvan30() = default;

void MCUAdapter_Orvan30::onReadDeviceDatas(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // The reader's buffer is lent for the call only.
    const QByteArray chunk(bytes.constData(), bytes.size());
    if (m_debug)
        qDebug() << debugName() << "Recv datas:" << chunk.toHex().toUpper().constData();
    emit recvProtocolData(chunk);
}

unsigned MCUAdapter_Orvan30::qtKey(quint8 byte)
{
    switch (byte) {
    case 1: return kKeyPrevious;
    case 3: return kKeyNext;
    case 6: return 0x01000012;   // Left
    case 8: return 0x01000014;   // Right
    case 9: return kKeyEnter;
    default: return NoKey;
    }
}

void MCUAdapter_Orvan30::onRecvMcuProtocol(const QByteArray &frame)
{
    for (char byte : frame)
        onByte(quint8(byte));
}

void MCUAdapter_Orvan30::onByte(quint8 byte)
{
    const unsigned key = qtKey(byte);
    if (key == NoKey)
        return;
    if (key == m_currentKey) {
        // The box repeats the byte while the key is held.
        m_lastByteTime = GetTickCountMs();
        // The count includes the first byte and is tested for equality, so the long key clicks
        // once: bytes 9, 10 and later only prolong the hold.
        if (m_longKey != NoKey && ++m_repeatCount == kLongPressBytes)
            clickKey(m_longKey);
        return;
    }
    // Another key: the one held is dropped without a click.
    clear();
    m_currentKey = key;
    m_repeatCount = 1;
    if (key == kKeyPrevious || key == kKeyNext) {
        // Decided at the first byte. m_currentKey keeps the key before this swap, so repeats still
        // match whatever the call does meanwhile.
        if (callActive())
            clickKey(key == kKeyPrevious ? kKeyCall : kKeyHangup);
        else
            clickKey(key);
    } else if (key == kKeyEnter) {
        m_longKey = kKeyVoiceDial;   // Enter only at a short release
    } else {
        clickKey(key);
    }
    m_lastByteTime = GetTickCountMs();
    m_releaseTimer.start();
}

void MCUAdapter_Orvan30::onKeyPressTimeout()
{
    // Polled every 10 ms: with the last byte at 1000, a tick at 1145 returns and the next, at
    // 1155, ends the hold.
    if (GetTickCountMs() - m_lastByteTime < kReleaseGapMs)
        return;
    m_releaseTimer.stop();
    // From the eighth byte on the long key has clicked already, so the release adds nothing.
    if (m_currentKey != NoKey && m_longKey != NoKey && m_repeatCount < kLongPressBytes)
        clickKey(m_currentKey);
    clear();
}

void MCUAdapter_Orvan30::clear()
{
    m_currentKey = NoKey;
    m_longKey = NoKey;
    m_repeatCount = 0;
    m_releaseTimer.stop();
}

void MCUAdapter_Orvan30::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_Orvan30::onKeyEvent(unsigned keyCode, bool isPress, bool isAutoRepeat)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(isPress);
    Q_UNUSED(isAutoRepeat);
}
