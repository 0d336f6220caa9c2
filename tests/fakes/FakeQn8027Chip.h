#pragma once

#include "FakeI2cBus.h"

#include <QStringList>

// A QN8027 transmitter's register file: one-byte register writes and reads,
// logged in order. The reset bit (register 0, 0x80) clears itself.
class FakeQn8027Chip : public FakeRegisterChip
{
public:
    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    // "W 00=81", "R 00=01": register writes and reads in order.
    QStringList log() const { return m_log; }
    QStringList writes() const;   // the writes alone, as "00=81"
    void clearLog() { m_log.clear(); }
    quint16 channelFrequency() const;   // what registers 0x00 and 0x01 select
    bool transmitting() const { return registerValue(0x00) & 0x20; }

private:
    QStringList m_log;
};
