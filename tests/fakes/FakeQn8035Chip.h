#pragma once

#include "FakeI2cBus.h"

#include <QSet>
#include <QStringList>

// A QN8035 receiver's register file: one-byte register writes and reads,
// logged. Setting the check bit (register 0, 0x02) starts a tune or channel
// check of the channel in registers 7 and 0x0A; the bit clears after a
// scripted number of busy polls of register 0, and register 4's 0x08 then
// flags a channel without a station. The soft-reset bit clears itself.
class FakeQn8035Chip : public FakeRegisterChip
{
public:
    explicit FakeQn8035Chip(int chipId = 1, bool qn8035b = false);

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    void setStation(quint16 frequency) { m_stations.insert(frequency); }
    void setBusyPolls(int count) { m_busyPolls = count; }   // -1: never finishes
    // "W 07=5a", "R 00=82": register writes and reads in order.
    QStringList log() const { return m_log; }
    QStringList writes() const;   // the writes alone, as "07=5a"
    void clearLog() { m_log.clear(); }
    quint16 channelFrequency() const;   // what registers 7, 0x0A (and the 85.50 MHz dividers) select
    quint16 tuned() const { return m_tuned; }   // the channel of the last start
    int starts() const { return m_starts; }
    bool muted() const;   // the chip's own mute, per chip id

private:
    void finishCheck();

    QSet<quint16> m_stations;
    QStringList m_log;
    int m_chipId;
    int m_busyPolls = 2;
    int m_busyLeft = 0;
    bool m_checking = false;
    quint16 m_tuned = 0;
    int m_starts = 0;
};
