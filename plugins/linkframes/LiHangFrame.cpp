/*
 * Builds 55 AA frames and recognises them in a receive buffer, keeping no state between calls. A
 * reader takes a start from findStart, asks packageSize once the length byte has arrived, then
 * passes the index of the last byte to isAvailable. make fills its check byte with the same
 * checkSum, so its frames pass that test.
 */
#include "LiHangFrame.h"

namespace LiHangFrame {

quint8 checkSum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start + count > bytes.size())
        return 0;
    quint8 sum = 0;
    const char *p = bytes.constData() + start;
    for (int i = 0; i < count; ++i)
        sum = quint8(sum + quint8(p[i]));
    // Bytes 02 01 05 sum to 08 and give F8; adding F8 brings the total to 0 mod 256.
    return quint8(0x100 - sum);
}

QByteArray make(quint16 cmd, const quint8 *data, int count)
{
    count = qBound(0, count, int(MaxData));
    QByteArray frame(count + MinSize, '\0');
    frame[0] = char(Start1);
    frame[1] = char(Start2);
    frame[2] = char(count);
    frame[3] = char(cmd >> 8);
    frame[4] = char(cmd & 0xFF);
    if (data) {
        for (int i = 0; i < count; ++i)
            frame[5 + i] = char(data[i]);
    }
    frame[5 + count] = char(checkSum(frame, 2, count + 3));
    return frame;
}

int findStart(const QByteArray &buffer, int from)
{
    from = qMax(0, from);
    for (int i = from; i + 1 < buffer.size(); ++i) {
        if (quint8(buffer.at(i)) == Start1 && quint8(buffer.at(i + 1)) == Start2)
            return i;
    }
    // A 55 at the end may begin the next frame.
    if (buffer.size() > from && quint8(buffer.at(buffer.size() - 1)) == Start1)
        return buffer.size() - 1;
    return -1;
}

int packageSize(const QByteArray &buffer, int start)
{
    return quint8(buffer.at(start + 2)) + MinSize;
}

bool isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    if (size < MinSize || start < 0 || end < 0 || end >= buffer.size())
        return false;
    // size - 3 leaves out both start bytes and the check byte: a frame without data, 6 bytes, sums
    // 3.
    return quint8(buffer.at(end)) == checkSum(buffer, start + 2, size - 3);
}

} // namespace LiHangFrame
