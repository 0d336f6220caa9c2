#pragma once

#include <QByteArray>

// The four-byte frames of the McuType 14 key and touch box (9600 8N1):
//
//   00 FF key  b3     key press; taken when key differs from bit 0 of b3
//   FF 00 b2   FF     key release
//   55 FF x    y      touch down or move, x and y 0..255 across the screen
//   FF 55 b2   b3     touch up
//
// No check byte: a reader looks for the earliest signature that the rules
// above take, so a frame is never skipped behind a later one.
namespace Box4Frame {

enum { Size = 4 };

// The earliest position from `from` where a frame starts, or where one may
// start once more bytes have come (a signature or its first byte at the
// end of the buffer); -1 when there is none.
int findStart(const QByteArray &buffer, int from);
// Whether the four bytes from start are a frame (end: its last byte).
bool isAvailable(const QByteArray &buffer, int start, int end, int size);

} // namespace Box4Frame
