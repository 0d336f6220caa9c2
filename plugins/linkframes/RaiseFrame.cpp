/*
 * Builds 2E frames, finds and checks them in a receive buffer, and reads the data of frames
 * already cut out. The buffer functions work from a given position, while dataLength and dataByte
 * expect the frame to begin at index 0. No state is kept between calls.
 */
#include "RaiseFrame.h"

namespace RaiseFrame {

quint8 checkSum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start + count > bytes.size())
        return 0xFF;
    quint8 sum = 0;
    for (int i = start; i < start + count; ++i)
        sum = quint8(sum + quint8(bytes.at(i)));
    // Type 06, N 02 and data 03 01 sum to 0C, which gives F3.
    return quint8(0xFF ^ sum);
}

QByteArray make(quint8 type, const quint8 *data, int length)
{
    length = qBound(0, length, 255);
    QByteArray frame(length + 4, '\0');
    frame[0] = char(StartByte);
    frame[1] = char(type);
    frame[2] = char(length);
    if (data) {
        for (int i = 0; i < length; ++i)
            frame[3 + i] = char(data[i]);
    }
    frame[3 + length] = char(checkSum(frame, 1, length + 2));
    return frame;
}

int findStart(const QByteArray &buffer, int from)
{
    return buffer.indexOf(char(StartByte), qMax(0, from));
}

int packageSize(const QByteArray &buffer, int start)
{
    return quint8(buffer.at(start + 2)) + 4;
}

bool isAvailable(const QByteArray &buffer, int start, int end, int size)
{
    if (end < 0 || end >= buffer.size())
        return false;
    return quint8(buffer.at(end)) == checkSum(buffer, start + 1, size - 2);
}

int dataLength(const QByteArray &frame)
{
    if (frame.size() < MinSize)
        return -1;
    const int length = quint8(frame.at(2));
    // Surplus bytes are tolerated: with N = 2, a frame of 6 bytes or more gives 2 and one of 5
    // gives -1.
    return frame.size() >= length + MinSize ? length : -1;
}

quint8 dataByte(const QByteArray &frame, int k)
{
    const int length = dataLength(frame);
    // A length of -1 fails here for every k, so a cut-off frame reads as 0.
    if (k < 0 || k >= length)
        return 0;
    return quint8(frame.at(3 + k));
}

} // namespace RaiseFrame
