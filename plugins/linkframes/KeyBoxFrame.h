#pragma once

#include <QByteArray>

// The fixed-length frames of the key boxes on the MCU line; no length byte.
//
// Six bytes, both directions (McuType 7 and 9):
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

inline int action(quint8 flags) { return flags >> 6; }
// Two bytes low first; two 7-bit groups high first.
inline unsigned word(const QByteArray &frame, int low) { return quint8(frame.at(low)) + 256u * quint8(frame.at(low + 1)); }
inline unsigned groups(const QByteArray &frame, int high) { return quint8(frame.at(high)) * 128u + quint8(frame.at(high + 1)); }

} // namespace KeyBoxFrame
