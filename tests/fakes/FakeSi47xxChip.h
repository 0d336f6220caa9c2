#pragma once

#include "FakeI2cBus.h"

#include <QMap>
#include <QStringList>

// An Si47xx receiver's command interface: every write is a command, every
// read gives the status byte (clear-to-send 0x80 after a scripted number of
// busy reads following each command) and then the last command's response.
// Tune commands move the chip to a frequency; the tune and received-signal
// status answer from the station list.
class FakeSi47xxChip : public FakeI2cChip
{
public:
    struct Station {
        quint8 rssi = 40;
        quint8 snr = 20;
        bool stereo = true;    // the pilot
        quint8 blend = 64;     // stereo blend, percent
    };
    enum Band { Off = 0, FM = 1, AM = 2 };

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    void setStation(Band band, quint16 frequency, const Station &station);
    void setStation(Band band, quint16 frequency);
    void clearStations() { m_stations.clear(); }
    void setBusyReads(int count) { m_busyReads = count; }   // -1: never clear to send
    void setBusyStatus(quint8 status) { m_busyStatus = status; }   // what busy reads give, 0 at start
    void failReads(int count) { m_failReads = count; }      // every try counts
    void setReportZeroFrequency(bool zero) { m_zeroFrequency = zero; }

    QStringList commands() const { return m_commands; }    // hex of each write
    QStringList properties() const { return m_properties; }   // "1100=1", in order
    void clearLog();
    int reads() const { return m_reads; }   // tries, failed ones included
    Band band() const { return m_band; }
    quint16 tuned() const { return m_tuned; }
    bool hardMuted() const { return m_hardMute != 0; }

private:
    QByteArray stationStatus(bool tuneStatus) const;

    QMap<QPair<int, int>, Station> m_stations;
    QStringList m_commands;
    QStringList m_properties;
    QByteArray m_response;
    Band m_band = Off;
    quint16 m_tuned = 0;
    quint16 m_hardMute = 0;
    int m_busyReads = 0;
    int m_busyLeft = 0;
    quint8 m_busyStatus = 0;
    int m_failReads = 0;
    int m_reads = 0;
    bool m_zeroFrequency = false;
};
