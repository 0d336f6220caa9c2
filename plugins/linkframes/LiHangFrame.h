#pragma once

#include <QByteArray>

// The LiHang climate box's 55 AA frame, both directions:
//
//   +------+------+-----+--------+--------+-----------+-------+
//   | 0x55 | 0xAA | Len | cmd hi | cmd lo | data[Len] | check |   Len + 6 bytes
//   +------+------+-----+--------+--------+-----------+-------+
//   check: Len, both command bytes, the data and the check sum to 0 mod 256
//
// Frames from the box carry the command with bit 7 of its high byte set.
// No escaping and no acknowledgement.
namespace LiHangFrame {

enum { Start1 = 0x55, Start2 = 0xAA, MinSize = 6, MaxData = 255, ReplyBit = 0x80 };

// The two's complement of the 8-bit sum of count bytes from start; 0 when
// the range is empty or leaves the array.
quint8 checkSum(const QByteArray &bytes, int start, int count);

// A frame of cmd with count data bytes (zero when data is null).
QByteArray make(quint16 cmd, const quint8 *data, int count);

// Framing hooks on a receive buffer.
int findStart(const QByteArray &buffer, int from);                 // -1: none
int packageSize(const QByteArray &buffer, int start);              // needs 3 bytes from start
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

} // namespace LiHangFrame
