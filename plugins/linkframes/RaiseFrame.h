#pragma once

#include <QByteArray>

// The Raise-style 2E frame, shared by the CAN-box adapters and the key boxes
// of the MCU plugin:
//
//   +------+------+-----+----------+-------+
//   | 0x2E | type | N   | data[N]  | check |   N + 4 bytes, 4 to 259
//   +------+------+-----+----------+-------+
//   check = 0xFF - (type + N + data...) mod 256
//
// No escaping: 0x2E may occur inside a frame, so a reader tries each 0x2E and
// keeps the candidates whose check matches. A receiver that acknowledges
// answers a valid frame with the single byte 0xFF, which never starts a frame.
namespace RaiseFrame {

enum { StartByte = 0x2E, MinSize = 4, Ack = 0xFF };

// The complement of the 8-bit sum of count bytes from start; 0xFF when the
// range leaves the array or count is not positive.
quint8 checkSum(const QByteArray &bytes, int start, int count);

// A frame: start, type, N, the N data bytes (zero when data is null), check.
QByteArray make(quint8 type, const quint8 *data, int length);

// Framing hooks on a receive buffer.
int findStart(const QByteArray &buffer, int from);                 // -1: none
int packageSize(const QByteArray &buffer, int start);              // needs 4 bytes from start
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

// A cut frame's length byte N when the frame really holds N data bytes, else -1.
int dataLength(const QByteArray &frame);

// Data byte k (frame index 3 + k) of a frame; 0 when the frame's data ends
// before it (the check byte and what follows are never read as data).
quint8 dataByte(const QByteArray &frame, int k);

} // namespace RaiseFrame
