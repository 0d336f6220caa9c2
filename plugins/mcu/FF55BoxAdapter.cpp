#include "FF55BoxAdapter.h"

#include "KeyBoxFrame.h"
#include "RaiseFrame.h"
#include "ZovProtocol.h"

#include <QDebug>

namespace {

const quint8 kGroupKeys = 19;
const quint8 kCommandTouchScaled = 32;
const quint8 kCommandKey = 33;
const quint8 kType2Key = 6;

} // namespace

FF55BoxAdapter::FF55BoxAdapter(QObject *parent, Channel2 channel)
    : MCUAdapter(parent)
    , m_channel(channel)
{
}

FF55BoxAdapter::~FF55BoxAdapter() = default;

int FF55BoxAdapter::getPackageMinSize()
{
    return KeyBoxFrame::FrameFF55.minSize;
}

int FF55BoxAdapter::findPackageStartSig(int from)
{
    return KeyBoxFrame::FrameFF55.findStart(m_recvBuffer, from);
}

int FF55BoxAdapter::getPackageSize(int start)
{
    return KeyBoxFrame::FrameFF55.size(m_recvBuffer, start);
}

bool FF55BoxAdapter::isAvaliablePackage(int start, int end, int size)
{
    return KeyBoxFrame::FrameFF55.isAvailable(m_recvBuffer, start, end, size);
}

int FF55BoxAdapter::getPackageMinSize2()
{
    return RaiseFrame::MinSize;
}

int FF55BoxAdapter::findPackageStartSig2(int from)
{
    return RaiseFrame::findStart(m_recvBuffer, from);
}

int FF55BoxAdapter::getPackageSize2(int start)
{
    return RaiseFrame::packageSize(m_recvBuffer, start);
}

quint8 FF55BoxAdapter::getPackageCheckSum2(const QByteArray &bytes, int start, int count)
{
    return RaiseFrame::checkSum(bytes, start, count);
}

bool FF55BoxAdapter::isAvaliablePackage2(int start, int end, int size)
{
    return RaiseFrame::isAvailable(m_recvBuffer, start, end, size);
}

// Both kinds in stream order: the earlier of the next FF 55 pair and the
// next 0x2E is tried first; a good frame is consumed whole and a bad
// candidate is skipped by one byte. An incomplete candidate is held, and the
// walk goes on past it: a good frame after it shows it was a false start (a
// stray byte, or a read begun inside a frame) and it goes with the bytes
// before that frame; otherwise it is kept with what follows it for the next
// read. So a false start's length never holds back the frames behind it.
// Bytes before the first candidate can begin no frame and go. What stays is
// always shorter than the longest frame (259 bytes), however the box's bytes
// fall into reads.
void FF55BoxAdapter::onReadDeviceDatas(const QByteArray &bytes)
{
    if (m_channel == No2E) {
        MCUAdapter::onReadDeviceDatas(bytes);
        return;
    }
    m_recvBuffer.append(bytes.constData(), bytes.size());   // bytes may borrow the reader's buffer
    if (m_debug)
        qDebug() << debugName() << "Recv datas:" << bytes.toHex().toUpper().constData();

    const int n = m_recvBuffer.size();
    int p = 0;
    int held = -1;   // the first incomplete candidate no good frame followed yet
    // The next start of each kind at or after p, searched again only once
    // p has passed it: a search runs to the end of the buffer.
    int i = findPackageStartSig(0);
    int c = findPackageStartSig2(0);
    while (p < n) {
        if (i >= 0 && i < p)
            i = findPackageStartSig(p);
        if (c >= 0 && c < p)
            c = findPackageStartSig2(p);
        if (i < 0 && c < 0) {
            p = n;
            break;
        }
        const bool ff55 = i >= 0 && (c < 0 || i < c);
        int start;
        int size = 0;   // 0 while the length is still to come
        if (ff55) {
            if (m_debug)
                qDebug() << "parser while1" << i;
            start = i;
            if (i + 3 <= n) {   // else the length byte is still to come
                size = getPackageSize(i);
                if (size < 5) {   // no room for a command and a sum
                    p = i + 1;
                    continue;
                }
            }
        } else {
            if (m_debug)
                qDebug() << "parser while2" << c;
            start = c;
            if (c + getPackageMinSize2() <= n)
                size = getPackageSize2(c);
        }
        if (size == 0 || start + size > n) {
            if (held < 0)
                held = start;
            p = start + 1;
            continue;
        }
        const bool good = ff55 ? isAvaliablePackage(start, start + size - 1, size)
                               : isAvaliablePackage2(start, start + size - 1, size);
        if (!good) {
            p = start + 1;
            continue;
        }
        const QByteArray frame = m_recvBuffer.mid(start, size);
        if (ff55) {
            emit recvProtocolData(frame);
            if (m_debug)
                qDebug() << debugName() << "Process protocol:" << frame.toHex().toUpper().constData();
        } else {
            deliverFrame2(frame);
        }
        held = -1;
        p = start + size;
    }
    if (held >= 0)
        p = held;

    if (p >= n)
        m_recvBuffer.clear();
    else if (p > 0)
        m_recvBuffer.remove(0, p);
}

// Queued from the reader thread to ours, as recvProtocolData is, so FF 55
// and 2E frames reach the GUI thread in the order they stood on the line;
// called directly when the bytes are read on the GUI thread itself.
void FF55BoxAdapter::deliverFrame2(const QByteArray &frame)
{
    QMetaObject::invokeMethod(this, [this, frame] {
        if (m_channel == With2EAcknowledged)
            writeDatas(QByteArray(1, char(RaiseFrame::Ack)));
        onRecvData2(frame);
    }, Qt::AutoConnection);
}

void FF55BoxAdapter::onRecvData2(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

quint8 FF55BoxAdapter::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::sum(bytes, start, count);
}

void FF55BoxAdapter::sendData(quint8 command, const char *data, const char *extra)
{
    char body[7] = {};
    for (int k = 0; data && k < 4; ++k)
        body[k] = data[k];
    for (int k = 0; extra && k < 3; ++k)
        body[4 + k] = extra[k];
    writeDatas(KeyBoxFrame::makeFF55(command, body, 7));
}

void FF55BoxAdapter::sendData2(quint8 command, const char *data, quint8 n)
{
    // L counts the command and the sum too: 253 data bytes at most.
    writeDatas(KeyBoxFrame::makeFF55(command, data, qMin<int>(n, 0xFF - 2)));
}

void FF55BoxAdapter::sendReadyPackage()
{
    sendData(0x01, "\x03\x00\x00\xF0", "\x01\x00\x00");
}

bool FF55BoxAdapter::holdsByte(const QByteArray &frame, int index)
{
    if (frame.size() < 3)
        return false;
    const int checkAt = qMin(frame.size() - 1, quint8(frame.at(2)) + 2);
    return index < checkAt;
}

bool FF55BoxAdapter::readTouch(const QByteArray &frame, bool xInHighNibble, Touch &touch)
{
    if (!holdsByte(frame, 10)) {
        qWarning("FF55 box: dropped a touch frame of %d bytes", int(frame.size()));
        return false;
    }
    const auto at = [&frame](int k) { return unsigned(quint8(frame.at(k))); };
    touch.action = int(at(4));
    const unsigned lowNibble = at(6) & 0x0F;
    const unsigned highNibble = at(6) >> 4;
    touch.x = (xInHighNibble ? highNibble : lowNibble) * 256 + at(5);
    touch.y = (xInHighNibble ? lowNibble : highNibble) * 256 + at(7);
    touch.rangeX = at(8);
    touch.rangeY = at(10);
    return true;
}

QByteArray FF55BoxAdapter::scaledTouchFrame(const Touch &touch)
{
    if (touch.rangeX == 0 || touch.rangeY == 0) {
        qWarning("FF55 box: dropped a touch with the range %u x %u", touch.rangeX, touch.rangeY);
        return QByteArray();
    }
    // Truncated; a point beyond its range keeps the low 16 bits.
    const quint16 sx = quint16(quint32(double(touch.x) / touch.rangeX * 65535));
    const quint16 sy = quint16(quint32(double(touch.y) / touch.rangeY * 65535));
    const quint8 data[5] = { quint8(touch.action), quint8(sx >> 8), quint8(sx), quint8(sy >> 8), quint8(sy) };
    return makeProtocolPackage(0, kGroupKeys, kCommandTouchScaled, data, 5);
}

int FF55BoxAdapter::mcuKeyCode(unsigned boxCode)
{
    switch (boxCode) {
    case 3: return 6;     // Back
    case 4: return 5;     // Enter
    case 5: return 3;     // Left
    case 6: return 4;     // Right
    case 7: return 8;     // MediaPrevious
    case 8: return 9;     // MediaNext
    case 9: return 7;     // Home
    case 10: return 23;   // VoiceDial
    case 13: return 19;   // VolumeMute
    case 14: return 18;   // VolumeDown
    case 15: return 17;   // VolumeUp
    case 21: return 16;   // MediaTogglePlayPause
    case 49: return 4;    // knob: Right
    case 50: return 3;    // knob: Left
    default: return -1;
    }
}

bool FF55BoxAdapter::readKey2(const QByteArray &frame, unsigned &code, unsigned &state)
{
    if (RaiseFrame::dataLength(frame) != 2 || quint8(frame.at(1)) != kType2Key)
        return false;
    code = RaiseFrame::dataByte(frame, 0);
    state = RaiseFrame::dataByte(frame, 1);
    return true;
}

void FF55BoxAdapter::sendMcuKey2(const QByteArray &frame)
{
    unsigned code = 0;
    unsigned state = 0;
    if (!readKey2(frame, code, state))
        return;
    const int key = mcuKeyCode(code);
    if (key < 0)
        return;
    // 1 press, 3 release in the main program's key frame.
    const quint8 data[2] = { quint8(state == 1 ? 1 : 3), quint8(key) };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kGroupKeys, kCommandKey, data, 2));
}

void FF55BoxAdapter::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
