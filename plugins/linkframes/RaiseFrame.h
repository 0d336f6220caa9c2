#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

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

// A row of a frame type's handler table.
template <class Handler>
struct Rule {
    quint8 type;
    int minLength;   // data bytes the handler reads; -2: exactly 2
    Handler handler;
};

// The row for a frame's type (its byte 1) among rows, each with a type and
// a minLength as in Rule, when the frame's length data bytes are enough for
// it; null otherwise. A frame too short for its row is logged under name,
// when one is given.
template <class Row, size_t N>
const Row *ruleFor(const QByteArray &frame, int length, const Row (&rules)[N], const char *name = nullptr)
{
    const quint8 type = quint8(frame.at(1));
    for (const Row &rule : rules) {
        if (rule.type != type)
            continue;
        if (rule.minLength == -2 ? length == 2 : length >= rule.minLength)
            return &rule;
        if (name)
            qDebug("%s: dropped a frame of type 0x%02X with %d data bytes", name, type, length);
        return nullptr;
    }
    return nullptr;
}

} // namespace RaiseFrame

// The receive hooks and the check of an adapter that speaks the 2E frame,
// over its adapter base (a protocol adapter with a receive buffer).
template <class Base>
class RaiseFramed : public Base
{
public:
    using Base::Base;

    int getPackageMinSize() override { return RaiseFrame::MinSize; }
    int findPackageStartSig(int from) override { return RaiseFrame::findStart(this->m_recvBuffer, from); }
    int getPackageSize(int start) override { return RaiseFrame::packageSize(this->m_recvBuffer, start); }
    bool isAvaliablePackage(int start, int end, int size) override
    {
        return RaiseFrame::isAvailable(this->m_recvBuffer, start, end, size);
    }

    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count)
    {
        return RaiseFrame::checkSum(bytes, start, count);
    }
};
