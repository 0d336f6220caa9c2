#include "Box4Frame.h"

namespace {

quint8 at(const QByteArray &buffer, int i)
{
    return quint8(buffer.at(i));
}

// 00 FF key b3: the key number must differ from bit 0 of b3.
bool keyPressTaken(const QByteArray &buffer, int start)
{
    return at(buffer, start + 2) != (at(buffer, start + 3) & 0x01);
}

bool mayStartFrame(quint8 byte)
{
    return byte == 0x00 || byte == 0x55 || byte == 0xFF;
}

} // namespace

int Box4Frame::findStart(const QByteArray &buffer, int from)
{
    const int size = buffer.size();
    if (from < 0)
        from = 0;
    for (int i = from; i + 1 < size; ++i) {
        const quint8 b0 = at(buffer, i);
        const quint8 b1 = at(buffer, i + 1);
        if ((b0 == 0xFF && b1 == 0x55) || (b0 == 0x55 && b1 == 0xFF) || (b0 == 0xFF && b1 == 0x00))
            return i;
        if (b0 == 0x00 && b1 == 0xFF) {
            // Judged once the frame is whole; until then it waits here.
            if (i + Size > size || keyPressTaken(buffer, i))
                return i;
        }
    }
    // A signature's first byte at the end: kept for the next read.
    if (size > from && mayStartFrame(at(buffer, size - 1)))
        return size - 1;
    return -1;
}

bool Box4Frame::isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    if (size != Size || start < 0 || end != start + Size - 1 || end >= buffer.size())
        return false;
    const quint8 b0 = at(buffer, start);
    const quint8 b1 = at(buffer, start + 1);
    if (b0 == 0xFF && b1 == 0x00)
        return at(buffer, end) == 0xFF;
    if (b0 == 0x00 && b1 == 0xFF)
        return keyPressTaken(buffer, start);
    return true;
}
