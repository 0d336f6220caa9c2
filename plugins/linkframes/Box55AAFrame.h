#pragma once

#include <QByteArray>

// The frame of the McuType 15 camera and key box (115200 8N1):
//
//   +-----------+-----+-----+-----+----------------+-----+
//   | 55 AA     | LEN | CMD | SUB | data[LEN - 2]  | XOR |   LEN + 4 bytes
//   +-----------+-----+-----+-----+----------------+-----+
//   from the box 55 AA, to the box AA 55; XOR of the bytes from LEN to the
//   last data byte.
namespace Box55AAFrame {

enum { MinSize = 6, MaxData = 253 };

// XOR of count bytes from start; 0 when the range is empty or leaves the array.
quint8 checkSum(const QByteArray &bytes, int start, int count);

// A frame to the box: AA 55, LEN, CMD, SUB, the data, XOR. At most MaxData
// data bytes (LEN is one byte).
QByteArray make(quint8 cmd, quint8 sub, const quint8 *data, int length);
// The same from the box (55 AA first): for simulators and tests.
QByteArray makeFromBox(quint8 cmd, quint8 sub, const QByteArray &data);

// Framing hooks on a receive buffer (frames from the box).
int findStart(const QByteArray &buffer, int from);                 // -1: none
int packageSize(const QByteArray &buffer, int start);              // needs 3 bytes from start
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

// A cut frame's number of data bytes (LEN - 2) when the frame really holds
// them, else -1.
int dataLength(const QByteArray &frame);

} // namespace Box55AAFrame
