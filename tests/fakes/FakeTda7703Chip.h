#pragma once

#include "FakeI2cBus.h"

#include <QList>
#include <QMap>
#include <QStringList>

// A TDA7703 tuner as its driver sees it on the bus (8-bit address 0xC2):
//   E0|a16 a a words...  boot code write: 32-bit words stored from address a
//   01 90 0A, read 4     signature (AF FE 42 00 once the whole image is in memory)
//   F1 90 00 words       command: header (cmd>>4, cmd<<4, n+1), n parameters, checksum
//   71 90 0A, read       reply of the last command: status word, then the reply words
//   11                   standby
// Alignment (commands 12 and 25) stays busy for a scripted number of status
// polls. Stations are kept by frequency in kHz; a frequency without one is
// noise.
class FakeTda7703Chip : public FakeI2cChip
{
public:
    struct Station {
        quint8 fieldStrength = 0;
        quint8 multipath = 0;
        quint8 adjChannel = 0;
        quint8 detuning = 0;
        bool stereo = false;
    };

    FakeTda7703Chip();

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    // Set-up.
    // The boot table whose download earns the signature; without one any
    // download does.
    void setImage(const QByteArray &table);
    void setSignature(const QByteArray &signature) { m_signatureOverride = signature; }   // empty: the real one
    void setAlignBusyPolls(int polls) { m_alignBusyPolls = polls; }
    void setStation(quint32 kHz, const Station &station) { m_stations.insert(kHz, station); }
    Station station(quint32 kHz) const { return m_stations.value(kHz, m_noise); }
    void setSeekReadings(const QList<Station> &readings) { m_seekReadings = readings; }   // next seek-status reads
    void setMemory(quint32 address, quint32 value) { m_data.insert(address, value); }

    // What the driver did.
    QList<QByteArray> bootWrites() const { return m_bootWrites; }
    int downloads() const { return m_downloads; }
    bool imageComplete() const { return m_expected.isEmpty() ? !m_code.isEmpty() : m_code == m_expected; }
    int checksumErrors() const { return m_checksumErrors; }
    int standbys() const { return m_standbys; }
    int statusPolls() const { return m_statusPolls; }
    // "08 0155cc": command (decimal, two digits) and parameters.
    QStringList commandNames() const;
    void clearCommands() { m_commands.clear(); }
    quint32 tunedKHz() const { return m_tuned; }
    quint32 memory(quint32 address) const { return m_data.value(address); }
    bool mono() const { return m_data.value(0x1B05D) == 0x7FFFFF; }

private:
    void command(int id, const QList<quint32> &params);
    void reply(const QList<quint32> &words);

    QMap<quint32, Station> m_stations;
    Station m_noise;
    QMap<quint32, quint32> m_expected;   // address -> 32-bit word
    QMap<quint32, quint32> m_code;
    QMap<quint32, quint32> m_data;       // 24-bit memory written with commands
    QByteArray m_signatureOverride;
    int m_alignBusyPolls = 0;
    int m_busyLeft = 0;
    QList<Station> m_seekReadings;

    QList<QByteArray> m_bootWrites;
    bool m_collecting = false;
    int m_downloads = 0;
    int m_checksumErrors = 0;
    int m_standbys = 0;
    int m_statusPolls = 0;
    QList<QList<quint32>> m_commands;   // command, then parameters
    enum ReadMode { ReadReply, ReadSignature };
    ReadMode m_readMode = ReadReply;
    QByteArray m_reply;

    quint32 m_tuned = 0;
    quint32 m_bandMin = 87500;
    quint32 m_bandMax = 108000;
    qint32 m_seekStep = 100;
};
