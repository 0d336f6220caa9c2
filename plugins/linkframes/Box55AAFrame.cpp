/*
 * Builds and checks the XOR-guarded frames, sharing one builder for both directions, which differ
 * only in the order of the two head bytes. On receive, findStart gives a candidate position,
 * packageSize reads the length there, and isAvailable decides whether those bytes are a frame;
 * dataLength then works on the frame cut out. No state is kept between calls.
 */
#include "Box55AAFrame.h"

quint8 Box55AAFrame::checkSum(const QByteArray &bytes, int start, int count)
{
    // Comparing with size - count avoids the overflow that start + count could have.
    if (start < 0 || count <= 0 || start > bytes.size() - count)
        return 0;
    quint8 sum = 0;
    for (int i = start; i < start + count; ++i)
        sum ^= quint8(bytes.at(i));
    return sum;
}

namespace {

QByteArray build(quint8 first, quint8 second, quint8 cmd, quint8 sub, const quint8 *data, int length)
{
    // 253 data bytes plus CMD and SUB make 255, the most LEN can hold; a longer request gives an
    // empty array.
    if (length < 0 || length > Box55AAFrame::MaxData)
        return QByteArray();
    QByteArray frame;
    frame.reserve(length + Box55AAFrame::MinSize);
    frame.append(char(first));
    frame.append(char(second));
    frame.append(char(length + 2));
    frame.append(char(cmd));
    frame.append(char(sub));
    for (int i = 0; i < length; ++i)
        frame.append(char(data ? data[i] : 0));
    // The check byte is not appended yet, so the range runs from LEN to the end: CMD 01, SUB 02
    // without data gives 02 ^ 01 ^ 02 = 01.
    frame.append(char(Box55AAFrame::checkSum(frame, 2, frame.size() - 2)));
    return frame;
}

} // namespace

QByteArray Box55AAFrame::make(quint8 cmd, quint8 sub, const quint8 *data, int length)
{
    return build(0xAA, 0x55, cmd, sub, data, length);
}

QByteArray Box55AAFrame::makeFromBox(quint8 cmd, quint8 sub, const QByteArray &data)
{
    return build(0x55, 0xAA, cmd, sub, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

int Box55AAFrame::findStart(const QByteArray &buffer, int from)
{
    if (from < 0)
        from = 0;
    for (int i = from; i + 1 < buffer.size(); ++i) {
        if (quint8(buffer.at(i)) == 0x55 && quint8(buffer.at(i + 1)) == 0xAA)
            return i;
    }
    // A 55 at the end may begin the next frame.
    if (buffer.size() > from && quint8(buffer.at(buffer.size() - 1)) == 0x55)
        return buffer.size() - 1;
    return -1;
}

int Box55AAFrame::packageSize(const QByteArray &buffer, int start)
{
    if (start < 0 || start + 2 >= buffer.size())
        return 0;
    // The 4 are the two head bytes, LEN and the XOR.
    return quint8(buffer.at(start + 2)) + 4;
}

bool Box55AAFrame::isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    // LEN covers CMD and SUB at least.
    if (start < 0 || size < MinSize || end != start + size - 1 || end >= buffer.size())
        return false;
    if (quint8(buffer.at(start)) != 0x55 || quint8(buffer.at(start + 1)) != 0xAA)
        return false;
    // size - 3 leaves out the head and the check byte itself.
    return quint8(buffer.at(end)) == checkSum(buffer, start + 2, size - 3);
}

int Box55AAFrame::dataLength(const QByteArray &frame)
{
    if (frame.size() < MinSize)
        return -1;
    const int len = quint8(frame.at(2));
    if (len < 2 || frame.size() < len + 4)
        return -1;
    return len - 2;
}
