#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The internal MCU frame, the envelope of every message between the head
// unit and its microcontroller and of every protocol event (51005):
//
//   offset  0     1     2      3        4    5 .. 4+N   5+N    6+N
//          +----+-----+------+--------+----+----------+------+----+
//          | FA | seq | group| command|  N | data[N]  | check| AF |
//          +----+-----+------+--------+----+----------+------+----+
//
// check = XOR of bytes 0 .. 4+N. A frame is 7 + N bytes, 262 at most.
enum {
    ZOV_FRAME_START    = 0xFA,
    ZOV_FRAME_END      = 0xAF,
    ZOV_FRAME_MIN_SIZE = 7,
    ZOV_FRAME_MAX_SIZE = 262,
};

// The whole frame; data is read only when it is non-null and length is not 0.
QByteArray makeProtocolPackage(quint8 sequence, quint8 group, quint8 command,
                               const quint8 *data, quint8 length);
// XOR of count bytes from start; 0 when the range is empty or does not fit.
int getProtocolCheckSum(const QByteArray &bytes, int start, int count);
// Four bytes as one 32-bit value, first byte most / least significant.
quint32 makeUInt_High(const quint8 *bytes);
quint32 makeUInt_Low(const quint8 *bytes);
// Hex numbers split at separator (or taken two digits at a time when it is
// empty); each number gives its low 8 bits, one that does not parse gives 0.
QByteArray hexStringToByteArray(const QString &text, const QString &separator);
