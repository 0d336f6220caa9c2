/*
 * Builds F0 frames, finds and checks them in a receive buffer, and tells how much data a cut frame
 * holds. The length byte counts the command but not itself, and the check leaves that byte out, so
 * sizes and sums here are offset by one from the data count. No state is kept between calls.
 */
#include "XinHangFrame.h"

namespace XinHangFrame {

quint8 checkSum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start + count > bytes.size())
        return 0xFF;
    quint8 sum = 0;
    const char *p = bytes.constData() + start;
    for (int i = 0; i < count; ++i)
        sum = quint8(sum + quint8(p[i]));
    return quint8(sum ^ 0xFF);
}

QByteArray make(quint8 cmd, const quint8 *data, int count)
{
    count = qBound(0, count, int(MaxData));
    QByteArray frame(count + 4, '\0');
    frame[0] = char(StartByte);
    // Three data bytes give Len 4 and a frame of 7 bytes; the maximum of 254 gives 255.
    frame[1] = char(count + 1);
    frame[2] = char(cmd);
    if (data) {
        for (int i = 0; i < count; ++i)
            frame[3 + i] = char(data[i]);
    }
    frame[3 + count] = char(checkSum(frame, 2, count + 1));
    return frame;
}

int findStart(const QByteArray &buffer, int from)
{
    return buffer.indexOf(char(StartByte), qMax(0, from));
}

int packageSize(const QByteArray &buffer, int start)
{
    return quint8(buffer.at(start + 1)) + 3;
}

bool isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    // Len 0 makes packageSize return 3, which is refused here before a sum is taken.
    if (size < MinSize || start < 0 || end < 0 || end >= buffer.size())
        return false;
    return quint8(buffer.at(end)) == checkSum(buffer, start + 2, size - 3);
}

int dataLength(const QByteArray &frame)
{
    if (frame.size() < MinSize)
        return -1;
    const int length = quint8(frame.at(1));
    if (length < 1 || frame.size() < length + 3)
        return -1;
    return length - 1;
}

} // namespace XinHangFrame
