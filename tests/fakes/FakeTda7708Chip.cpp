/*
 * Plays the tuner's side of the bus for driver tests: write() sorts the incoming bytes into
 * standby, command, read selection or boot image data, and read() hands back the signature or the
 * last reply. A command that passes its checks goes on to command(), which changes the tuned state
 * and builds its answer with reply(). Downloaded words gather in m_memory and are compared with
 * the words setImage() took from the image. A driver has to select what it wants with a three-byte
 * write before reading, because a command does not change the read mode.
 */
#include "FakeTda7708Chip.h"

namespace {

// Takes three bytes, highest first. The quint8 casts keep a byte such as 0x80 from being
// sign-extended into the upper bits; at + 2 must lie inside the array.
quint32 word7708(const QByteArray &bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 16) | (quint32(quint8(bytes.at(at + 1))) << 8)
            | quint8(bytes.at(at + 2));
}

void append7708(QByteArray *out, quint32 word)
{
    out->append(char(word >> 16));
    out->append(char(word >> 8));
    out->append(char(word));
}

quint32 figures7708(quint8 a, quint8 b, quint8 c)
{
    return (quint32(a) << 16) | (quint32(b) << 8) | c;
}

} // namespace

FakeTda7708Chip::FakeTda7708Chip()
{
    // These figures are what station() returns for a frequency without an entry.
    m_noise.smeter = 5;
    m_noise.detuning = 40;
    m_noise.multipath = 60;
    m_noise.mpxNoise = 230;
    m_noise.snr = 8;
    m_noise.adjChannel = 20;
}

void FakeTda7708Chip::setImage(const QByteArray &image)
{
    m_expected.clear();
    int at = 0;
    // Each record is three address bytes, a two-byte length and that many data bytes; FF FF FF in
    // place of an address ends the list.
    while (at + 5 <= image.size() && !image.mid(at, 3).startsWith("\xff\xff\xff")) {
        // Five bits of the first byte extend the address: E1 23 45 gives 0x12345. write() computes
        // it the same way, so the two maps can be compared.
        const quint32 address = ((quint32(quint8(image.at(at))) & 0x1F) << 16) | (word7708(image, at) & 0xFFFF);
        const int len = (quint8(image.at(at + 3)) << 8) | quint8(image.at(at + 4));
        for (int i = 0; i + 4 <= len; i += 4) {
            const QByteArray w = image.mid(at + 5 + i, 4);
            m_expected.insert(address + quint32(i / 4), (quint32(word7708(w, 0)) << 8) | quint8(w.at(3)));
        }
        at += 5 + len;
    }
}

QStringList FakeTda7708Chip::commandNames() const
{
    QStringList names;
    for (const QList<quint32> &c : m_commands) {
        QString line = QStringLiteral("%1").arg(c.at(0), 2, 16, QLatin1Char('0'));
        for (int i = 1; i < c.size(); ++i)
            line += QStringLiteral(" %1").arg(c.at(i), 6, 16, QLatin1Char('0'));
        names << line;
    }
    return names;
}

bool FakeTda7708Chip::write(const QByteArray &bytes)
{
    if (bytes.size() == 1 && quint8(bytes.at(0)) == 0x11) {
        ++m_standbys;
        m_collecting = false;
        return true;
    }
    if (bytes.size() < 3)
        return true;
    const QByteArray address = bytes.left(3);
    // Must be tested before the boot write below, since F2 also has its top three bits set.
    if (address == QByteArray("\xf2\x01\x80", 3) && bytes.size() > 3) {
        m_collecting = false;
        const QByteArray request = bytes.mid(3);
        const int words = request.size() / 3;
        if (request.size() % 3 || words < 2) {
            ++m_checksumErrors;
            return true;
        }
        quint32 sum = 0;
        for (int i = 0; i < words - 1; ++i)
            sum += word7708(request, 3 * i);
        const quint32 header = word7708(request, 0);
        // The checksum is the sum of the words before it, cut to 24 bits. Tuning to 87500 sends
        // 000803 000001 0155CC 000000 with checksum 015DD0; the low header byte 3 is the five
        // words less header and checksum.
        if ((sum & 0xFFFFFF) != word7708(request, 3 * (words - 1)) || int(header & 0xFF) != words - 2
                || (header >> 16) != 0) {
            ++m_checksumErrors;
            reply(quint8(header >> 8), {});
            // Set after reply(), which rebuilds the whole buffer with status 0.
            m_reply[0] = char(0x80);   // status: checksum error
            return true;
        }
        QList<quint32> params;
        for (int i = 1; i < words - 1; ++i)
            params << word7708(request, 3 * i);
        if (m_keepHistory)
            m_commands << (QList<quint32>() << ((header >> 8) & 0xFF) << params);
        command(quint8(header >> 8), params);
        return true;
    }
    if (bytes.size() == 3) {
        m_collecting = false;
        if (address == QByteArray("\x72\x01\x80", 3))
            m_readMode = ReadReply;
        else if (address == QByteArray("\x62\x01\x80", 3))
            m_readMode = ReadSignature;
        return true;
    }
    if ((quint8(bytes.at(0)) & 0xE0) == 0xE0) {
        // The first boot write after a command, read selection or standby starts a new download,
        // so words of an earlier one can't complete the image.
        if (!m_collecting) {
            m_bootWrites.clear();
            m_memory.clear();
            ++m_downloads;
            m_collecting = true;
            m_stuck = false;
        }
        m_bootWrites << bytes;
        const quint32 at = ((quint32(quint8(bytes.at(0))) & 0x1F) << 16) | (word7708(bytes, 0) & 0xFFFF);
        for (int i = 3; i + 4 <= bytes.size(); i += 4)
            m_memory.insert(at + quint32((i - 3) / 4), (word7708(bytes, i) << 8) | quint8(bytes.at(i + 3)));
    }
    return true;
}

bool FakeTda7708Chip::read(int len, QByteArray *out)
{
    // An override wins even when the image is incomplete; without either the driver reads zeros.
    if (m_readMode == ReadSignature) {
        QByteArray signature(4, '\0');
        if (!m_signatureOverride.isEmpty())
            signature = m_signatureOverride;
        else if (imageComplete())
            signature = QByteArray::fromHex("AFFE4200");
        *out = signature.left(len).leftJustified(len, '\0');
        return true;
    }
    *out = m_reply.left(len).leftJustified(len, '\0');
    return true;
}

// The header counts in the checksum, so an empty reply to 0x08 is 000800 000800.
void FakeTda7708Chip::reply(quint8 id, const QList<quint32> &words)
{
    m_reply.clear();
    const quint32 header = (quint32(id) << 8) | quint32(words.size());
    append7708(&m_reply, header);
    quint32 sum = header;
    for (quint32 w : words) {
        append7708(&m_reply, w);
        sum += w;
    }
    append7708(&m_reply, sum & 0xFFFFFF);
}

void FakeTda7708Chip::step()
{
    // Signed 64-bit arithmetic lets a downward step go below zero without wrapping. Leaving the
    // band lands on the opposite edge: 108000 plus 100 gives 87500.
    qint64 next = qint64(m_tuned) + (m_seekDown ? -qint64(m_seekStep) : qint64(m_seekStep));
    if (next > qint64(m_bandMax))
        next = m_bandMin;
    else if (next < qint64(m_bandMin))
        next = m_bandMax;
    m_tuned = quint32(next);
}

void FakeTda7708Chip::command(quint8 id, const QList<quint32> &p)
{
    // A parameter that was not sent reads as 0.
    auto param = [&p](int i) { return i < p.size() ? p.at(i) : 0u; };
    switch (id) {
    case 0x00:   // ping
        // The complement stays within 24 bits: 000001 is answered with FFFFFE.
        reply(id, { m_stuck ? param(0) : (~param(0) & 0xFFFFFF) });
        break;
    case 0x08:   // tune: channel, kHz, 0
        m_tuned = param(1);
        reply(id, {});
        break;
    case 0x0A:   // band change: channel, mode, feature, min, max, step
        m_bandMode = int(param(1));
        m_bandMin = param(3);
        m_bandMax = param(4);
        m_seekStep = param(5);
        // A frequency outside the new band moves to its lower edge.
        if (m_tuned < m_bandMin || m_tuned > m_bandMax)
            m_tuned = m_bandMin;
        reply(id, {});
        break;
    case 0x12: {   // reception quality
        const Station s = station(m_tuned);
        reply(id, { figures7708(0, quint8(s.smeter), s.detuning), figures7708(s.multipath, s.mpxNoise, s.snr),
                    figures7708(quint8(s.adjChannel), 0, s.stereo ? 1 : 0) });
        break;
    }
    case 0x17:
        m_mono = param(0) == 1;
        reply(id, {});
        break;
    case 0x26:   // seek start (channel, mode, step) or next step (channel)
        // The short form keeps the direction and step of the last start. Bit 1 of the mode means
        // down, and both forms move one step at once.
        if (p.size() >= 3) {
            m_seekDown = param(1) & 2;
            m_seekStep = param(2);
        }
        step();
        reply(id, {});
        break;
    case 0x28: {   // seek status; the top bits of the first word are flags
        Station s = station(m_tuned);
        // Queued readings replace the figures one status read at a time; the frequency reported is
        // still the tuned one.
        if (!m_seekReadings.isEmpty())
            s = m_seekReadings.takeFirst();
        reply(id, { 0xE00000 | m_tuned, figures7708(0, quint8(s.smeter), s.detuning),
                    figures7708(s.multipath, s.mpxNoise, s.snr), figures7708(quint8(s.adjChannel), 0x55, 0xAA) });
        break;
    }
    default:
        reply(id, {});
        break;
    }
}
