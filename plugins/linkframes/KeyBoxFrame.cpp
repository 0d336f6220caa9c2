#include "KeyBoxFrame.h"

namespace KeyBoxFrame {

quint8 checkSum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start > bytes.size() - count)
        return 0xFF;
    quint8 sum = 0;
    for (int i = start; i < start + count; ++i)
        sum = quint8(sum + quint8(bytes.at(i)));
    return quint8(~sum);
}

QByteArray make(quint8 command, const char *data)
{
    QByteArray frame(Size, '\0');
    frame[0] = char(command);
    for (int i = 0; data && i < 4; ++i)
        frame[1 + i] = data[i];
    frame[5] = char(checkSum(frame, 0, 5));
    return frame;
}

int findStart(const QByteArray &buffer, int from)
{
    for (int i = qMax(from, 0); i < buffer.size(); ++i) {
        if ((quint8(buffer.at(i)) & StartMask) == StartMark)
            return i;
    }
    return -1;
}

bool isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    if (start < 0 || end >= buffer.size() || end != start + size - 1 || size != Size)
        return false;
    return quint8(buffer.at(end)) == checkSum(buffer, start, size - 1);
}

int findShortStart(const QByteArray &buffer, int from)
{
    for (int i = qMax(from, 0); i < buffer.size(); ++i) {
        switch (quint8(buffer.at(i))) {
        case 0x80: case 0x81: case 0x90: case 0x91:
            return i;
        default:
            break;
        }
    }
    return -1;
}

} // namespace KeyBoxFrame
