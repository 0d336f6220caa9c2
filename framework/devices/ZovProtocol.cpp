/*
 * Builds and checks the byte frames exchanged with the microcontroller, and converts integers and
 * hex text to and from bytes. The builder and the view use the same XOR routine over everything
 * before the check byte, so a built frame always passes the view's test.
 */
#include "ZovProtocol.h"

#include <QStringList>

QByteArray makeProtocolPackage(quint8 sequence, quint8 group, quint8 command,
                               const quint8 *data, quint8 length)
{
    const int n = (data && length) ? length : 0;
    QByteArray frame(ZOV_FRAME_MIN_SIZE + n, '\0');
    frame[0] = char(ZOV_FRAME_START);
    frame[1] = char(sequence);
    frame[2] = char(group);
    frame[3] = char(command);
    frame[4] = char(n);
    for (int i = 0; i < n; ++i)
        frame[5 + i] = char(data[i]);
    // Example: sequence 1, group 2, command 4 and no data give FA 01 02 04 00 FD AF.
    frame[5 + n] = char(getProtocolCheckSum(frame, 0, 5 + n));
    frame[6 + n] = char(ZOV_FRAME_END);
    return frame;
}

ZovFrameView::ZovFrameView(const QByteArray &frame)
    : m_frame(frame)
{
    const int size = frame.size();
    // The size test must come first: it keeps the reads at offset 4 and at the end inside the
    // array.
    m_valid = size >= ZOV_FRAME_MIN_SIZE
            && quint8(frame.at(0)) == ZOV_FRAME_START
            && size == ZOV_FRAME_MIN_SIZE + quint8(frame.at(4))
            && quint8(frame.at(size - 1)) == ZOV_FRAME_END
            && quint8(frame.at(size - 2)) == getProtocolCheckSum(frame, 0, size - 2);
}

quint8 ZovFrameView::dataAt(int i, quint8 fallback) const
{
    if (i < 0 || i >= dataLength())
        return fallback;
    return quint8(m_frame.at(5 + i));
}

int getProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    // Subtracting start, instead of adding it to count, avoids integer overflow on huge counts.
    if (count <= 0 || start < 0 || start > bytes.size() || count > bytes.size() - start)
        return 0;
    quint8 sum = 0;
    const char *p = bytes.constData() + start;
    for (int i = 0; i < count; ++i)
        sum ^= quint8(p[i]);
    return sum;
}

quint32 makeUInt_High(const quint8 *bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16)
            | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

quint32 makeUInt_Low(const quint8 *bytes)
{
    return (quint32(bytes[3]) << 24) | (quint32(bytes[2]) << 16)
            | (quint32(bytes[1]) << 8) | quint32(bytes[0]);
}

namespace {

char hexNumberToByte(const QString &number)
{
    bool ok = false;
    const int value = number.toInt(&ok, 16);
    return ok ? char(value & 0xFF) : char(0);
}

} // namespace

QByteArray hexStringToByteArray(const QString &text, const QString &separator)
{
    QByteArray bytes;
    if (!separator.isEmpty()) {
        // Empty parts are kept so that positions hold: "01,,02" split at "," gives 01 00 02.
        const QStringList numbers = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        bytes.reserve(numbers.size());
        for (const QString &number : numbers)
            bytes.append(hexNumberToByte(number));
        return bytes;
    }
    bytes.reserve((text.size() + 1) / 2);
    // With an odd length the last digit stands alone: "ABC" gives AB 0C.
    for (int i = 0; i < text.size(); i += 2)
        bytes.append(hexNumberToByte(text.mid(i, 2)));
    return bytes;
}
