#pragma once

#include "FakeI2cBus.h"

#include <QList>
#include <QMap>
#include <QStringList>

// A TDA7708 tuner as its driver sees it on the bus (8-bit address 0xC2):
//   E0|a a a data...   boot image write: data words stored from word address a
//   62 01 80, read 4   signature (AF FE 42 00 once the whole image is in memory)
//   F2 01 80 words     command: header 00 id n, n parameters, checksum
//   72 01 80, read     reply of the last command: header st id n, words, checksum
//   11                 standby
// Stations are kept by frequency in kHz; a frequency without one is noise.
class FakeTda7708Chip : public FakeI2cChip
{
public:
    struct Station {
        qint8 smeter = 0;
        quint8 detuning = 0;
        quint8 multipath = 0;
        quint8 mpxNoise = 0;
        quint8 snr = 0;
        qint8 adjChannel = 0;
        bool stereo = false;
    };

    FakeTda7708Chip();

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    // Set-up.
    // The image whose download earns the signature; without one any
    // download does (the demo's chip serves each radio type).
    void setImage(const QByteArray &image);
    void setStation(quint32 kHz, const Station &station) { m_stations.insert(kHz, station); }
    Station station(quint32 kHz) const { return m_stations.value(kHz, m_noise); }
    void setSignature(const QByteArray &signature) { m_signatureOverride = signature; }   // empty: the real one
    void setStuck(bool stuck) { m_stuck = stuck; }   // ping echoed, not complemented
    void setSeekReadings(const QList<Station> &readings) { m_seekReadings = readings; }   // next seek-status reads

    // What the driver did.
    QList<QByteArray> bootWrites() const { return m_bootWrites; }
    int downloads() const { return m_downloads; }
    bool imageComplete() const { return m_expected.isEmpty() ? !m_memory.isEmpty() : m_memory == m_expected; }
    int checksumErrors() const { return m_checksumErrors; }
    int standbys() const { return m_standbys; }
    QStringList commandNames() const;   // "26 000001 000000 000064": id and parameters
    void clearCommands() { m_commands.clear(); }
    quint32 tunedKHz() const { return m_tuned; }
    int bandMode() const { return m_bandMode; }
    bool mono() const { return m_mono; }

private:
    void command(quint8 id, const QList<quint32> &params);
    void reply(quint8 id, const QList<quint32> &words);
    void step();

    QMap<quint32, Station> m_stations;
    Station m_noise;
    QMap<quint32, quint32> m_expected;   // word address -> word
    QMap<quint32, quint32> m_memory;
    QByteArray m_signatureOverride;
    bool m_stuck = false;
    QList<Station> m_seekReadings;

    QList<QByteArray> m_bootWrites;
    bool m_collecting = false;
    int m_downloads = 0;
    int m_checksumErrors = 0;
    int m_standbys = 0;
    QList<QList<quint32>> m_commands;   // id, then parameters
    enum ReadMode { ReadReply, ReadSignature };
    ReadMode m_readMode = ReadReply;
    QByteArray m_reply;

    quint32 m_tuned = 0;
    int m_bandMode = 0;
    quint32 m_bandMin = 87500;
    quint32 m_bandMax = 108000;
    quint32 m_seekStep = 100;
    bool m_seekDown = false;
    bool m_mono = false;
};
