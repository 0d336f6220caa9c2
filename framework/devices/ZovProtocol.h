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

// A read-only view of one internal frame. Valid when the bytes are exactly
// one whole frame: start and end bytes, length byte matching the size, check
// byte right. An invalid view reads 0 and empty data.
class ZovFrameView
{
public:
    explicit ZovFrameView(const QByteArray &frame);

    bool isValid() const { return m_valid; }
    quint8 sequence() const { return byteAt(1); }
    quint8 group() const { return byteAt(2); }
    quint8 command() const { return byteAt(3); }
    int dataLength() const { return m_valid ? quint8(m_frame.at(4)) : 0; }
    QByteArray data() const { return m_valid ? m_frame.mid(5, dataLength()) : QByteArray(); }
    // Byte i of the data; fallback when the frame is invalid or shorter.
    quint8 dataAt(int i, quint8 fallback = 0) const;
    quint8 checkSum() const { return m_valid ? quint8(m_frame.at(m_frame.size() - 2)) : 0; }
    const QByteArray &bytes() const { return m_frame; }

private:
    quint8 byteAt(int i) const { return m_valid ? quint8(m_frame.at(i)) : 0; }

    QByteArray m_frame;
    bool m_valid = false;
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
