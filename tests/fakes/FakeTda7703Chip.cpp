/*
 * Decodes each bus write as standby, boot code, a read address or a checksummed command, and keeps
 * the resulting state for later reads. Boot writes build up a memory image that decides whether
 * the signature is given. Commands go through command(), which changes tuning or memory and leaves
 * its answer in m_reply through reply(). What read returns depends on the read address last
 * written.
 */
#include "FakeTda7703Chip.h"

namespace {

// Big-endian; the caller must make sure that three bytes are there from the given position.
quint32 word7703(const QByteArray &bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 16) | (quint32(quint8(bytes.at(at + 1))) << 8)
            | quint8(bytes.at(at + 2));
}

void append7703(QByteArray *out, quint32 word)
{
    out->append(char(word >> 16));
    out->append(char(word >> 8));
    out->append(char(word));
}

quint32 bytes7703(quint8 a, quint8 b, quint8 c)
{
    return (quint32(a) << 16) | (quint32(b) << 8) | c;
}

const QByteArray kCommandAddress("\xf1\x90\x00", 3);
const QByteArray kReplyAddress("\x71\x90\x0a", 3);
const QByteArray kSignatureAddress("\x01\x90\x0a", 3);

} // namespace

FakeTda7703Chip::FakeTda7703Chip()
{
    // Figures that station() returns for a frequency with no entry.
    m_noise.fieldStrength = 120;
    m_noise.multipath = 40;
    m_noise.adjChannel = 80;
    m_noise.detuning = 30;
    m_data.insert(0x1B05D, 0x2A0000);   // the stereo blend the driver saves for forced mono
}

void FakeTda7703Chip::setImage(const QByteArray &table)
{
    m_expected.clear();
    int at = 0;
    // Each record is a count byte, a three-byte address and count 32-bit words; a count of 0xFF
    // ends the table. A record starting 02 E1 00 10 fills addresses 0x10010 and 0x10011, and the
    // next one begins 12 bytes further on.
    while (at + 4 <= table.size() && quint8(table.at(at)) != 0xFF) {
        const int count = quint8(table.at(at));
        const quint32 address = ((quint32(quint8(table.at(at + 1))) & 1) << 16) | (word7703(table, at + 1) & 0xFFFF);
        // The second condition stops at the last whole word if the table is cut short.
        for (int i = 0; i < count && at + 8 + 4 * i <= table.size(); ++i)
            m_expected.insert(address + quint32(i), (word7703(table, at + 4 + 4 * i) << 8)
                                      | quint8(table.at(at + 7 + 4 * i)));
        at += 4 + 4 * count;
    }
}

QStringList FakeTda7703Chip::commandNames() const
{
    QStringList names;
    for (const QList<quint32> &c : m_commands) {
        QString line = QStringLiteral("%1").arg(c.at(0), 2, 10, QLatin1Char('0'));
        for (int i = 1; i < c.size(); ++i)
            line += QStringLiteral(" %1").arg(c.at(i), 6, 16, QLatin1Char('0'));
        names << line;
    }
    return names;
}

bool FakeTda7703Chip::write(const QByteArray &bytes)
{
    if (bytes.size() == 1 && quint8(bytes.at(0)) == 0x11) {
        ++m_standbys;
        m_collecting = false;
        return true;
    }
    if (bytes.size() < 3)
        return true;
    const quint8 first = quint8(bytes.at(0));
    if ((first == 0xE0 || first == 0xE1) && bytes.size() > 3) {
        // Consecutive boot writes form one download. The first one after a standby or another
        // write of three or more bytes starts afresh, so stale code cannot complete the new image.
        if (!m_collecting) {
            m_bootWrites.clear();
            m_code.clear();
            ++m_downloads;
            m_collecting = true;
        }
        m_bootWrites << bytes;
        // The lowest bit of the first byte is address bit 16: E1 00 10 means 0x10010. Addresses
        // count 32-bit words, not bytes, and leftover bytes that do not fill a word are ignored.
        const quint32 at = (quint32(first & 1) << 16) | (word7703(bytes, 0) & 0xFFFF);
        for (int i = 3; i + 4 <= bytes.size(); i += 4)
            m_code.insert(at + quint32((i - 3) / 4), (word7703(bytes, i) << 8) | quint8(bytes.at(i + 3)));
        return true;
    }
    m_collecting = false;
    const QByteArray address = bytes.left(3);
    if (bytes.size() == 3) {
        // The choice holds until another read address is written; commands do not change it, so
        // after a signature read the reply address must be sent before replies can be read.
        if (address == kReplyAddress)
            m_readMode = ReadReply;
        else if (address == kSignatureAddress)
            m_readMode = ReadSignature;
        return true;
    }
    if (address != kCommandAddress)
        return true;
    const QByteArray request = bytes.mid(3);
    const int words = request.size() / 3;
    // The shortest valid request is a header and a checksum, both 24-bit words.
    if (request.size() % 3 || words < 2) {
        ++m_checksumErrors;
        reply({ 0x800000 });
        return true;
    }
    quint32 sum = 0;
    for (int i = 0; i < words - 1; ++i)
        sum += word7703(request, 3 * i);
    // The checksum is the sum of the words before it, cut to 24 bits. Command 8 with 0x0155CC has
    // the header 0x008002 (id 8, two words before the checksum), so the checksum must be 0x01D5CE.
    const quint32 header = word7703(request, 0);
    if ((sum & 0xFFFFFF) != word7703(request, 3 * (words - 1)) || int(header & 0x1F) != words - 1
            || (header & 0x000FE0) != 0) {
        ++m_checksumErrors;
        reply({ 0x800000 });   // status: checksum error
        return true;
    }
    const int id = int(header >> 12);
    QList<quint32> params;
    for (int i = 1; i < words - 1; ++i)
        params << word7703(request, 3 * i);
    // Recorded only after the checks, so malformed requests appear in m_checksumErrors and not
    // here.
    if (m_keepHistory)
        m_commands << (QList<quint32>() << quint32(id) << params);
    command(id, params);
    return true;
}

bool FakeTda7703Chip::read(int len, QByteArray *out)
{
    if (m_readMode == ReadSignature) {
        QByteArray signature(4, '\0');
        // A signature set by the test wins even when the image is incomplete; with neither, four
        // zero bytes are returned.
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

void FakeTda7703Chip::reply(const QList<quint32> &words)
{
    m_reply.clear();
    for (quint32 w : words)
        append7703(&m_reply, w);
}

void FakeTda7703Chip::command(int id, const QList<quint32> &p)
{
    // Parameters the request left out read as 0.
    auto param = [&p](int i) { return i < p.size() ? p.at(i) : 0u; };
    const quint32 status = quint32(id) << 8;
    switch (id) {
    case 0:   // memory reads: address, count (doubled for command 0)
    case 1:
    case 2: {
        const quint32 address = param(0);
        // Limits the reply to 30 words after the status word, whatever count was asked for.
        const int count = int(qMin(param(1), 30u));
        const Station s = station(m_tuned);
        QList<quint32> words{ status };
        for (int i = 0; i < count; ++i) {
            const quint32 at = address + quint32(i);
            // These two blocks are recognised by their start address only; a read that begins
            // elsewhere and runs into them gets stored memory.
            if (address == 0x1A03E || address == 0x1A1C7)
                words << (i == 0 ? bytes7703(s.fieldStrength, 0, s.detuning) : bytes7703(s.multipath, s.adjChannel, 0));
            else if (at == 0x1A0FA)
                words << (s.stereo && !mono() ? 0x7FFFFCu : 0x012345u);
            else
                words << m_data.value(at);
        }
        reply(words);
        break;
    }
    case 3:   // address, value bits 31..8, value bits 23..0
        // Memory holds 24-bit words, so only the low part of the value is kept.
        m_data.insert(param(0), param(2));
        reply({ status });
        break;
    case 4:
    case 5:
        // The parameters after the address go to consecutive addresses.
        for (int i = 1; i < p.size(); ++i)
            m_data.insert(param(0) + quint32(i - 1), p.at(i));
        reply({ status });
        break;
    case 8:
        m_tuned = param(0);
        reply({ status });
        break;
    case 10:   // band code, minimum, maximum
        m_bandMin = param(1);
        m_bandMax = param(2);
        // A new band moves the tuning to its lower edge only if the old frequency lies outside it.
        if (m_tuned < m_bandMin || m_tuned > m_bandMax)
            m_tuned = m_bandMin;
        reply({ status });
        break;
    case 12:   // alignment start
    case 25:   // IR alignment
        // Only sets the count; the status command below works it off.
        m_busyLeft = m_alignBusyPolls;
        reply({ status });
        break;
    case 17: {   // TDSR: busy in bit 6 of the last byte of word 1
        // With two busy polls set, the first two status commands answer busy and the third ready.
        ++m_statusPolls;
        const bool busy = m_busyLeft > 0;
        if (busy)
            --m_busyLeft;
        reply({ status, busy ? 0x000040u : 0u, 0 });
        break;
    }
    case 21: {   // manual seek: signed step in kHz, then the first step
        const quint32 raw = param(0) & 0xFFFFFF;
        // Extends the 24-bit sign to 32 bits: 0xFFFF9C becomes -100, a step downwards.
        m_seekStep = qint32(raw & 0x800000 ? raw | 0xFF000000 : raw);
        [[fallthrough]];
    }
    case 23:   // seek end: 1 takes the next step, 3 ends
        if (id == 21 || param(0) == 1) {
            // Wider signed arithmetic keeps a downward step from wrapping below zero. Past a band
            // edge the seek goes on from the other one: 108000 + 100 gives 87500 with the default
            // band.
            qint64 next = qint64(m_tuned) + m_seekStep;
            if (next > qint64(m_bandMax))
                next = m_bandMin;
            else if (next < qint64(m_bandMin))
                next = m_bandMax;
            m_tuned = quint32(next);
        }
        reply({ status });
        break;
    case 24: {   // seek status: frequency in word 2, figures in words 3 and 4
        Station s = station(m_tuned);
        // Queued readings are used up one per status command and replace only the signal figures;
        // the frequency reported is still the tuned one.
        if (!m_seekReadings.isEmpty())
            s = m_seekReadings.takeFirst();
        reply({ status, 0x000001, m_tuned, bytes7703(s.multipath, s.adjChannel, 0x55),
                bytes7703(s.fieldStrength, 0xAA, s.detuning), 0 });
        break;
    }
    default:
        // Unknown commands are acknowledged with a bare status word and change nothing.
        reply({ status });
        break;
    }
}
