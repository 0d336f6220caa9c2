/*
 * Models a chip driven by commands: write decodes one command, updates band, tuning or mute, and
 * prepares the response that later reads return. Each write also restarts the busy count, which
 * read works off before it shows that response. Reading does not consume the response, so it can
 * be fetched again until the next write.
 */
#include "FakeSi47xxChip.h"

void FakeSi47xxChip::setStation(Band band, quint16 frequency, const Station &station)
{
    m_stations.insert(qMakePair(int(band), int(frequency)), station);
}

void FakeSi47xxChip::setStation(Band band, quint16 frequency)
{
    setStation(band, frequency, Station());
}

void FakeSi47xxChip::clearLog()
{
    m_commands.clear();
    m_properties.clear();
    m_reads = 0;
}

// FM_TUNE_STATUS / AM_TUNE_STATUS: valid bit, frequency, RSSI, SNR.
// FM_RSQ_STATUS: valid bit in byte 2, pilot and stereo blend in byte 3,
// RSSI, SNR.
QByteArray FakeSi47xxChip::stationStatus(bool tuneStatus) const
{
    const auto it = m_stations.constFind(qMakePair(int(m_band), int(m_tuned)));
    const bool valid = it != m_stations.constEnd();
    // A frequency without a station still reports weak figures, but with the valid bit off.
    const Station s = valid ? *it : Station{ 8, 1, false };
    QByteArray r(8, '\0');
    r[0] = char(0x80);   // the status commands' INTACK clears the tune-complete bit
    if (tuneStatus) {
        r[1] = char(valid ? 0x01 : 0x00);
        const quint16 f = m_zeroFrequency ? 0 : m_tuned;
        r[2] = char(f >> 8);
        r[3] = char(f);
    } else {
        r[2] = char(valid ? 0x01 : 0x00);
        // The top bit is the pilot and the low seven the blend: a blend of 64 gives 0xC0.
        r[3] = char(s.stereo && valid ? 0x80 | (s.blend & 0x7F) : 0x00);
    }
    r[4] = char(s.rssi);
    r[5] = char(s.snr);
    return r;
}

bool FakeSi47xxChip::write(const QByteArray &bytes)
{
    if (m_keepHistory)
        m_commands << QString::fromLatin1(bytes.toHex());
    m_busyLeft = m_busyReads;
    m_response.clear();
    if (bytes.isEmpty())
        return true;
    const quint8 cmd = quint8(bytes.at(0));
    // Big-endian 16-bit argument; a command too short to hold it yields 0.
    auto word = [&bytes](int at) {
        return at + 1 < bytes.size() ? quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1))) : quint16(0);
    };
    switch (cmd) {
    case 0x01:
        if (bytes.size() >= 2)
            m_band = (quint8(bytes.at(1)) & 0x0F) == 0x01 ? AM : FM;
        // Power-up forgets the earlier tuning and mute, so a driver must set them again.
        m_tuned = 0;
        m_hardMute = 0;
        break;
    case 0x11:
        m_band = Off;
        break;
    case 0x12:
        if (m_keepHistory)
            m_properties << QStringLiteral("%1=%2").arg(word(2), 4, 16, QLatin1Char('0')).arg(word(4));
        // Only the mute property has an effect here; others are just logged.
        if (word(2) == 0x4001)
            m_hardMute = word(4);
        break;
    case 0x20:
    case 0x40:
        // A tune command counts only in its own band, 0x20 in FM and 0x40 in AM; otherwise the old
        // frequency stays.
        if ((cmd == 0x20) == (m_band == FM) && m_band != Off)
            m_tuned = word(2);
        break;
    case 0x22:
    case 0x42:
        m_response = stationStatus(true);
        break;
    case 0x23:
        m_response = stationStatus(false);
        break;
    default:
        break;
    }
    return true;
}

bool FakeSi47xxChip::read(int len, QByteArray *out)
{
    ++m_reads;
    // A refused read returns before the busy count is touched, so failures do not use up busy
    // reads.
    if (m_failReads > 0) {
        --m_failReads;
        return false;
    }
    // Commands without a response of their own answer with the ready status alone, zero-padded
    // below to the length asked.
    QByteArray reply = m_response.isEmpty() ? QByteArray(1, char(0x80)) : m_response;
    if (m_busyReads < 0 || m_busyLeft > 0) {
        if (m_busyLeft > 0)
            --m_busyLeft;
        reply = QByteArray(1, char(m_busyStatus));
    }
    *out = reply.left(len).leftJustified(len, '\0');
    return true;
}
