#pragma once

#include "FakeI2cBus.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>

#include <functional>

// A TDA7786 tuner as its driver sees it on the bus (8-bit address 0xC2):
//   E0|a a a data...   boot image record
//   01 90 EB, read 4   boot signature (AF FE 42 00 once a whole image came)
//   F1 90 00 words     command: header id*4096+(n+1), n parameters, checksum
//   71 90 EB, read     reply of the last command, read on from where it stopped
// Stations are kept by frequency in kHz; a frequency without one is noise.
class FakeTda7786Chip : public FakeI2cChip
{
public:
    struct Station {
        quint8 level = 0;
        quint8 a = 0;
        quint8 b = 0;
        quint8 c = 0;
        bool stereo = false;
        quint8 multipath = 5;   // AF quality figures
        quint8 adjacent = 10;
        quint8 detuning = 2;
        QList<quint16> groups;   // RDS groups, four blocks each, played in a loop on air
    };
    struct Block {
        // Bad: status 2, info bit 7 clear. BadStatus: status 2 with bit 7
        // set; Unflagged: status 3 with bit 7 clear.
        enum Kind { Good, Bad, Missing, BadStatus, Unflagged };
        int position = 0;   // 0 A .. 3 D
        quint16 data = 0;
        Kind kind = Good;
    };
    struct Figures {
        quint8 level = 0;
        quint8 a = 0;
        quint8 b = 0;
        quint8 c = 0;
    };

    FakeTda7786Chip();

    // Four type 0A groups (A, B, C, D each) that send an 8-character name,
    // the programme type and a list of AF codes.
    static QList<quint16> nameGroups(quint16 pi, int pty, const QByteArray &name, const QList<quint8> &afs);

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    // Set-up.
    void setStation(quint32 kHz, const Station &station) { m_stations.insert(kHz, station); }
    void removeStation(quint32 kHz) { m_stations.remove(kHz); }
    Station station(quint32 kHz) const { return m_stations.value(kHz, m_noise); }
    void setExpectedImage(int records, int words) { m_expectedRecords = records; m_expectedWords = words; }
    void setSignature(const QByteArray &signature) { m_signatureOverride = signature; }   // empty: the real one
    void setStuck(bool stuck) { m_stuck = stuck; }                // cleared by a new download
    void setBusyReads(int count) { m_busyAfterTune = count; }     // status reads busy after a tune
    void setPendingReads(int count) { m_pendingAfterBand = count; }
    void setSeekReadings(const QList<Figures> &readings) { m_seekReadings = readings; }   // next seek-status reads
    void setBlocksPerReply(int count) { m_blocksPerReply = qBound(0, count, 14); }
    void setBufferCapacity(int count) { m_bufferCapacity = count; }
    // Blocks in the chip's buffer now (the RDS receiver must be on to read them).
    void queueBlocks(const QList<Block> &blocks);
    void queueGroup(quint16 a, quint16 b, quint16 c, quint16 d,
                    Block::Kind ka = Block::Good, Block::Kind kb = Block::Good,
                    Block::Kind kc = Block::Good, Block::Kind kd = Block::Good);
    // On air: blocks of the tuned station's groups arrive at 1187.5 bit/s
    // (26 bits a block) on the given clock (milliseconds).
    void setOnAir(bool onAir, std::function<qint64()> clock = nullptr);

    // What the driver did.
    QList<QByteArray> bootWrites() const { return m_bootWrites; }
    int downloads() const { return m_downloads; }
    bool imageComplete() const;
    int checksumErrors() const { return m_checksumErrors; }
    QList<QByteArray> commands() const { return m_commands; }   // request words, checked ones only
    void clearCommands() { m_commands.clear(); }
    QStringList commandNames() const;                            // "24 0155cc" id and parameters
    quint32 tunedKHz() const { return m_tuned; }
    quint32 memory(quint32 address) const { return m_memory.value(address); }
    bool hasMemory(quint32 address) const { return m_memory.contains(address); }
    int csrStatus() const { return m_csr; }
    int bufferedBlocks() const { return m_buffer.size(); }
    qint64 blocksProduced() const { return m_produced; }
    qint64 blocksHandedOver() const { return m_handedOver; }
    qint64 blocksDropped() const { return m_dropped; }

private:
    void command(quint8 id, const QList<quint32> &params);
    void reply(quint8 id, const QList<quint32> &words);
    void replyBytes(quint8 id, const QByteArray &words);
    void tune(quint32 kHz);
    void step(qint32 kHz);
    void produceOnAir();
    void pushBlock(const Block &block);
    QByteArray figuresWord(quint8 first, quint8 second, quint8 third) const;

    QMap<quint32, Station> m_stations;
    Station m_noise;
    int m_expectedRecords = 134;
    int m_expectedWords = 2601;
    QByteArray m_signatureOverride;
    bool m_stuck = false;
    int m_busyAfterTune = 0;
    int m_pendingAfterBand = 1;
    int m_busy = 0;
    int m_pending = 0;
    QList<Figures> m_seekReadings;
    int m_blocksPerReply = 14;
    int m_bufferCapacity = 64;

    QList<QByteArray> m_bootWrites;
    bool m_collecting = false;
    int m_downloads = 0;
    int m_checksumErrors = 0;
    QList<QByteArray> m_commands;
    enum ReadMode { ReadReply, ReadSignature };
    ReadMode m_readMode = ReadReply;
    QByteArray m_reply;
    int m_replyPos = 0;

    quint32 m_tuned = 0;
    quint32 m_bandMin = 87500;
    quint32 m_bandMax = 108000;
    qint32 m_seekStep = 0;
    quint32 m_afStarted = 0;
    quint32 m_afMeasured = 0;
    QMap<quint32, quint32> m_memory;
    quint32 m_counter = 0x001234;
    int m_csr = 0;

    QList<Block> m_buffer;
    bool m_onAir = false;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_lastProduced = 0;
    double m_carry = 0;
    int m_airIndex = 0;
    quint32 m_airStation = 0;
    qint64 m_produced = 0;
    qint64 m_handedOver = 0;
    qint64 m_dropped = 0;
};
