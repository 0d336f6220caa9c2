/*
 * Builds the key boxes' frames and supplies the functions that cut them from a receive buffer.
 * Each Shape at the end bundles a start search, a size reader and a check: the search proposes a
 * position, the size comes from a fixed number or the length byte, and the check accepts or
 * refuses the whole span. A start is only a candidate, since data bytes can look like a mark. The
 * functions keep no state, so the caller holds the buffer and the position.
 */
#include "KeyBoxFrame.h"

namespace KeyBoxFrame {

// Example: 11 05 00 00 00 adds up to 16, so the check is E9. The sum wraps at 8 bits.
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
    // The zero fill is what a null data pointer leaves in the four data bytes; otherwise data must
    // have four bytes to read.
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
        // Only the low four bits are compared, so many data bytes match as well; the check in
        // isAvailable sorts them out.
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
        // The whole type byte is compared, because FiveBytes pairs this search with noCheck and
        // nothing later would refuse a wrong start.
        switch (quint8(buffer.at(i))) {
        case 0x80: case 0x81: case 0x90: case 0x91:
            return i;
        default:
            break;
        }
    }
    return -1;
}

quint8 sum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start > bytes.size() - count)
        return 0;
    quint8 total = 0;
    for (int i = start; i < start + count; ++i)
        total = quint8(total + quint8(bytes.at(i)));
    return total;
}

QByteArray make93(quint8 start, quint8 type, const char *data, int count)
{
    // At most 253 data bytes keep L within one byte; longer data is cut short, and null data
    // counts as none.
    count = data ? qBound(0, count, 0xFF - 2) : 0;
    QByteArray frame;
    frame.append(char(start)).append(char(count + 2)).append(char(type));
    frame.append(data, count);
    // The sum begins at the type and leaves L out: start 92, type 01, data 05 gives 92 03 01 05
    // 06.
    return frame.append(char(sum(frame, 2, count + 1)));
}

QByteArray makeAA(quint8 sequence, quint8 command1, quint8 command2, const char *data, int count)
{
    // L counts the sequence, both commands, the data and the sum, hence 4 more than the data.
    count = data ? qBound(0, count, 0xFF - 4) : 0;
    QByteArray frame;
    frame.append(char(0xAA)).append(char(count + 4)).append(char(sequence));
    frame.append(char(command1)).append(char(command2)).append(data, count);
    // Here L is part of the sum: sequence 01, commands 02 and 03 without data give 04 + 01 + 02 +
    // 03 = 0A, and the frame AA 04 01 02 03 0A 55.
    frame.append(char(sum(frame, 1, count + 4)));
    return frame.append(char(0x55));
}

QByteArray make0D0A(quint8 command, const char *data, int count)
{
    count = data ? qBound(0, count, 0xFF - 2) : 0;
    QByteArray frame("\x0D\x0A", 2);
    frame.append(char(count + 2)).append(char(command)).append(data, count);
    // 0xFF minus the sum of L, command and data: command 01 without data has L 02, sum 03 and
    // check FC.
    return frame.append(char(0xFF - sum(frame, 2, count + 2)));
}

QByteArray makeFF55(quint8 command, const char *data, int count)
{
    // Unlike in the builders above, null data does not reset count: the frame keeps its length and
    // is filled with zeros.
    count = qBound(0, count, 0xFF - 2);
    QByteArray frame("\xFF\x55", 2);
    frame.append(char(count + 2)).append(char(command));
    if (data)
        frame.append(data, count);
    else
        frame.append(QByteArray(count, '\0'));
    return frame.append(char(sum(frame, 2, count + 2)));
}

QByteArray make55AA(quint8 type, quint8 command, const char *data, int count)
{
    count = qBound(0, count, 0xFF - 2);
    QByteArray frame("\x55\xAA", 2);
    frame.append(char(count + 2)).append(char(type)).append(char(command));
    if (data)
        frame.append(data, count);
    else
        frame.append(QByteArray(count, '\0'));
    // count + 3 covers L, type, command and the data.
    return frame.append(char(sum(frame, 2, count + 3)));
}

namespace {

int findByte(const QByteArray &buffer, int from, char byte)
{
    // indexOf would take a negative position as counted from the end of the array, so it is raised
    // to 0.
    return buffer.indexOf(byte, qMax(from, 0));
}

// Size from the length byte at start + at, plus extra; 0 when it is not in
// the buffer.
int sizeFrom(const QByteArray &buffer, int start, int at, int extra)
{
    if (start < 0 || start + at >= buffer.size())
        return 0;
    return quint8(buffer.at(start + at)) + extra;
}

// A frame below the least size of its kind is none, whatever its sum says:
// the decoders read the bytes the least frame has.
bool spans(const QByteArray &buffer, int start, int end, int size, int minSize)
{
    // Once this holds, every byte from start to end is in the buffer; the checks below call it
    // first and index only after it.
    return start >= 0 && size >= minSize && end == start + size - 1 && end < buffer.size();
}

int sixSize(const QByteArray &, int) { return Size; }
int fiveSize(const QByteArray &, int) { return ShortSize; }
bool noCheck(const QByteArray &, int, int, int) { return true; }

int start93(const QByteArray &buffer, int from) { return findByte(buffer, from, char(0x93)); }
int size93(const QByteArray &buffer, int start) { return sizeFrom(buffer, start, 1, 2); }
bool available93(const QByteArray &buffer, int start, int end, int size)
{
    return spans(buffer, start, end, size, 5) && quint8(buffer.at(end)) == sum(buffer, start + 2, size - 3);
}

int startAA(const QByteArray &buffer, int from) { return findByte(buffer, from, char(0xAA)); }
int sizeAA(const QByteArray &buffer, int start) { return sizeFrom(buffer, start, 1, 3); }
bool availableAA(const QByteArray &buffer, int start, int end, int size)
{
    // The sum is the last byte but one. size - 3 leaves out the AA, the sum and the closing byte.
    return spans(buffer, start, end, size, 7) && quint8(buffer.at(end - 1)) == sum(buffer, start + 1, size - 3);
}

// The next 0D 0A pair; a 0D that ends the buffer may be the first half of
// one, so it is where the next read goes on (the cutter keeps it).
int start0D0A(const QByteArray &buffer, int from)
{
    // The search goes on at the very next byte, so in 0D 0D 0A the pair at position 1 is found.
    for (int i = findByte(buffer, from, '\x0D'); i >= 0; i = findByte(buffer, i + 1, '\x0D')) {
        if (i + 1 == buffer.size() || buffer.at(i + 1) == '\x0A')
            return i;
    }
    return -1;
}
int size0D0A(const QByteArray &buffer, int start) { return sizeFrom(buffer, start, 2, 3); }
bool available0D0A(const QByteArray &buffer, int start, int end, int size)
{
    return spans(buffer, start, end, size, 6)
            && quint8(buffer.at(end)) == quint8(0xFF - sum(buffer, start + 2, size - 3));
}

// The next FF 55 pair; an FF that ends the buffer may be the first half of
// one.
int startFF55(const QByteArray &buffer, int from)
{
    for (int i = findByte(buffer, from, '\xFF'); i >= 0; i = findByte(buffer, i + 1, '\xFF')) {
        if (i + 1 == buffer.size() || buffer.at(i + 1) == '\x55')
            return i;
    }
    return -1;
}
int sizeFF55(const QByteArray &buffer, int start) { return sizeFrom(buffer, start, 2, 3); }
bool availableFF55(const QByteArray &buffer, int start, int end, int size)
{
    // The second byte is tested here because startFF55 may have returned a lone FF at the end of
    // the buffer, before its partner came.
    return spans(buffer, start, end, size, 5) && quint8(buffer.at(start + 1)) == 0x55
            && quint8(buffer.at(end)) == sum(buffer, start + 2, size - 3);
}

// The next 55 AA pair; a 55 that ends the buffer may be the first half of
// one.
int start55AA(const QByteArray &buffer, int from)
{
    for (int i = findByte(buffer, from, '\x55'); i >= 0; i = findByte(buffer, i + 1, '\x55')) {
        if (i + 1 == buffer.size() || buffer.at(i + 1) == '\xAA')
            return i;
    }
    return -1;
}
// An L of 2 means no data and a frame of 6 bytes: the pair, L, type, command and sum.
int size55AA(const QByteArray &buffer, int start) { return sizeFrom(buffer, start, 2, 4); }
// L below 2 would have the sum cover the check byte itself: no frame.
bool available55AA(const QByteArray &buffer, int start, int end, int size)
{
    return spans(buffer, start, end, size, 6) && quint8(buffer.at(start + 1)) == 0xAA
            && quint8(buffer.at(end)) == sum(buffer, start + 2, size - 3);
}

// Any position is a start and one byte is a whole frame, so with noCheck no byte is refused.
int chunkStart(const QByteArray &, int from) { return from; }
int chunkSize(const QByteArray &, int) { return 1; }

} // namespace

// The values follow the field order of Shape. For kinds with a length byte, maxSize is 0xFF plus
// the same extra their size function adds, so the two must change together. The extern
// declarations in the header let other sources link to these constants.
const Shape SixBytes = { Size, Size, findStart, sixSize, isAvailable };
const Shape FiveBytes = { ShortSize, ShortSize, findShortStart, fiveSize, noCheck };
const Shape Frame93 = { 5, 0xFF + 2, start93, size93, available93 };
const Shape FrameAA = { 7, 0xFF + 3, startAA, sizeAA, availableAA };
const Shape Frame0D0A = { 6, 0xFF + 3, start0D0A, size0D0A, available0D0A };
const Shape FrameFF55 = { 12, 0xFF + 3, startFF55, sizeFF55, availableFF55 };
const Shape Frame55AA = { 7, 0xFF + 4, start55AA, size55AA, available55AA };
const Shape Chunk = { 1, 1, chunkStart, chunkSize, noCheck };

} // namespace KeyBoxFrame
