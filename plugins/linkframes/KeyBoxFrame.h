#pragma once

#include <QByteArray>

// The frames of the key boxes on the MCU line, and the framing hooks of each
// kind as one Shape that an adapter (or a simulator) cuts a buffer with.
//
// Fixed length, no length byte. Six bytes, both directions (McuType 7 and 9):
//
//   +-------+----+----+----+----+-------+
//   | flags | d1 | d2 | d3 | d4 | check |   check = ~(flags + d1 + .. + d4)
//   +-------+----+----+----+----+-------+
//
//   box to unit, flags: bits 0-3 always 0001 (the start mark), bit 4 key,
//   bit 5 touch (only when bit 4 is clear), bits 6-7 action (0 none,
//   1 press, 2 held or move, 3 release); a key's code is d2 + 256 d3, a
//   touch is x = d1 + 256 d2, y = d3 + 256 d4 in screen pixels.
//   unit to box: byte 0 is the command, 0x51 or 0x52.
//
// Five bytes, box to unit only, no check (McuType 21):
//
//   +------+----+----+----+----+
//   | type | h1 | l1 | h2 | l2 |   7-bit groups: v = h * 128 + l
//   +------+----+----+----+----+
//   0x80 touch release, 0x81 touch press (x = v1, y = v2),
//   0x90 key release, 0x91 key press (code = v1).
//
// With a length byte L and an 8-bit sum (McuType 12, 17 and 27):
//
//   93 frame, box to unit 0x93, unit to box 0x92 (McuType 12):
//   +----+---+------+------------+-----+
//   | 93 | L | type | data ...   | sum |   L + 2 bytes, at least 5;
//   +----+---+------+------------+-----+   sum = bytes 2 .. L
//
//   AA frame, both directions (McuType 17):
//   +----+---+-----+----+----+----------+-----+----+
//   | AA | L | seq | c1 | c2 | data ... | sum | 55 |   L + 3 bytes, at least 7;
//   +----+---+-----+----+----+----------+-----+----+   sum = bytes 1 .. L
//   (the trailing 0x55 of a received frame is not checked)
//
//   0D 0A frame, box to unit (McuType 27):
//   +----+----+---+-----+----------+-------+
//   | 0D | 0A | L | cmd | data ... | check |   L + 3 bytes, at least 6;
//   +----+----+---+-----+----------+-------+   check = 0xFF - (bytes 2 .. L + 1)
//
//   FF 55 frame, both directions (McuType 2, 8, 19 and 28):
//   +----+----+---+-----+----------+-----+
//   | FF | 55 | L | cmd | data ... | sum |   L + 3 bytes, at least 5;
//   +----+----+---+-----+----------+-----+   sum = bytes 2 .. L + 1
//   (the boxes of McuType 2, 8 and 28 mix 2E frames, RaiseFrame, into the
//   same stream)
//
//   55 AA frame, both directions (McuType 31):
//   +----+----+---+------+-----+----------+-----+
//   | 55 | AA | L | type | cmd | data ... | sum |   L + 4 bytes, at least 7 cut;
//   +----+----+---+------+-----+----------+-----+   L = data bytes + 2,
//                                                  sum = bytes 2 .. L + 2
//
// No frame (McuType 30): each chunk read from the line is one "frame".
namespace KeyBoxFrame {

enum {
    Size = 6,
    ShortSize = 5,
    StartMask = 0x0F,
    StartMark = 0x01,
    FlagKey = 0x10,
    FlagTouch = 0x20,
};

enum Action { ActionNone = 0, ActionPress = 1, ActionHeld = 2, ActionRelease = 3 };

// The complement of the 8-bit sum of count bytes from start; 0xFF when the
// range leaves the array or count is not positive.
quint8 checkSum(const QByteArray &bytes, int start, int count);

// A six-byte frame: command, the four bytes at data (zeros when data is
// null), check.
QByteArray make(quint8 command, const char *data);

// Six-byte framing hooks on a receive buffer.
int findStart(const QByteArray &buffer, int from);   // a byte whose low four bits are 0001; -1: none
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

// Five-byte framing: the earliest of 0x80, 0x81, 0x90 and 0x91 at or after
// from; -1 when none.
int findShortStart(const QByteArray &buffer, int from);

// The 8-bit sum of count bytes from start; 0 when count is not positive or
// the range leaves the array.
quint8 sum(const QByteArray &bytes, int start, int count);

// A 93 frame: start (0x92 or 0x93), L, type, the count data bytes, sum.
QByteArray make93(quint8 start, quint8 type, const char *data, int count);
// An AA frame: AA, L, seq, c1, c2, the count data bytes (none when data is
// null), sum, 55.
QByteArray makeAA(quint8 sequence, quint8 command1, quint8 command2, const char *data, int count);
// A 0D 0A frame: 0D 0A, L, command, the count data bytes, check.
QByteArray make0D0A(quint8 command, const char *data, int count);
// An FF 55 frame: FF 55, L, command, the count data bytes (zeros when data
// is null), sum.
QByteArray makeFF55(quint8 command, const char *data, int count);
// A 55 AA frame: 55 AA, L, type, command, the count data bytes (at most
// 253, zeros when data is null), sum.
QByteArray make55AA(quint8 type, quint8 command, const char *data, int count);

// The framing hooks of one kind of frame, on a receive buffer: the least
// bytes worth cutting, the next start at or after from (-1: none), the size
// of the frame at start (read only with minSize bytes there) and whether the
// size bytes from start hold a good frame. maxSize bounds what a buffer
// waits for.
struct Shape {
    int minSize;
    int maxSize;
    int (*findStart)(const QByteArray &buffer, int from);
    int (*size)(const QByteArray &buffer, int start);
    bool (*isAvailable)(const QByteArray &buffer, int start, int end, int size);
};

extern const Shape SixBytes;    // McuType 7 and 9
extern const Shape FiveBytes;   // McuType 21
extern const Shape Frame93;     // McuType 12
extern const Shape FrameAA;     // McuType 17
extern const Shape Frame0D0A;   // McuType 27
extern const Shape FrameFF55;   // McuType 2, 8, 19 and 28
extern const Shape Frame55AA;   // McuType 31
extern const Shape Chunk;       // McuType 30: one byte at a time (the chunk goes whole instead)

inline int action(quint8 flags) { return flags >> 6; }
// Two bytes low first; two 7-bit groups high first.
inline unsigned word(const QByteArray &frame, int low) { return quint8(frame.at(low)) + 256u * quint8(frame.at(low + 1)); }
inline unsigned groups(const QByteArray &frame, int high) { return quint8(frame.at(high)) * 128u + quint8(frame.at(high + 1)); }

} // namespace KeyBoxFrame
