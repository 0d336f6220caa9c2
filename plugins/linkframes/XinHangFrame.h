#pragma once

#include <QByteArray>

// The XinHang decoder box's F0 frame, both directions:
//
//   +------+-----+-----+-------------+-------+
//   | 0xF0 | Len | cmd | data[Len-1] | check |   Len + 3 bytes, 4 to 258
//   +------+-----+-----+-------------+-------+
//   check = (cmd + data...) mod 256, inverted
//
// No escaping: 0xF0 may occur inside a frame, so a reader tries each 0xF0
// and keeps the candidates whose check matches. No frame is acknowledged.
namespace XinHangFrame {

enum { StartByte = 0xF0, MinSize = 4, MaxData = 254 };

// The inverted 8-bit sum of count bytes from start; 0xFF when the range is
// empty or leaves the array.
quint8 checkSum(const QByteArray &bytes, int start, int count);

// A frame: start, count + 1, cmd, the count data bytes (zero when data is
// null), check. count is at most MaxData, so that Len fits its byte.
QByteArray make(quint8 cmd, const quint8 *data, int count);

// Framing hooks on a receive buffer.
int findStart(const QByteArray &buffer, int from);                 // -1: none
int packageSize(const QByteArray &buffer, int start);              // needs 2 bytes from start
// A frame without a command byte (Len 0) is never available.
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

// A cut frame's number of data bytes (Len - 1) when the frame really holds
// them, else -1.
int dataLength(const QByteArray &frame);

} // namespace XinHangFrame
