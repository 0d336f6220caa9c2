/*
 * Simulates the tuner on the bus, including a timed stream of RDS blocks. write() collects boot
 * records, selects what is read next or checks a request and passes it to command(), which updates
 * the state and usually leaves an answer in m_reply for read() to hand out piece by piece. Blocks
 * reach m_buffer through pushBlock(), either queued by a test or produced from the tuned station's
 * groups as time passes, and leave it through command 0x1B. Busy and pending states are counted in
 * status reads, not in time.
 */
#include "FakeTda7786Chip.h"

namespace {

quint32 wordOf(const QByteArray &bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 16) | (quint32(quint8(bytes.at(at + 1))) << 8)
            | quint8(bytes.at(at + 2));
}

void appendWord(QByteArray *out, quint32 word)
{
    out->append(char(word >> 16));
    out->append(char(word >> 8));
    out->append(char(word));
}

// Copies bit 23 into the top byte, so 0xFFFF9C becomes -100.
qint32 signed24(quint32 word)
{
    return (word & 0x800000) ? qint32(word | 0xFF000000u) : qint32(word);
}

// On-air block rate: 1187.5 bit/s, 26 bits a block.
const double kBlocksPerMs = 1187.5 / 26.0 / 1000.0;

} // namespace

FakeTda7786Chip::FakeTda7786Chip()
{
    m_noise.level = 120;
    m_noise.a = 40;
    m_noise.b = 90;
    m_noise.c = 20;
    // Serves as the on-air time source when setOnAir() is given no clock.
    m_elapsed.start();
}

QList<quint16> FakeTda7786Chip::nameGroups(quint16 pi, int pty, const QByteArray &name, const QList<quint8> &afs)
{
    // Block C of each group: the AF count code and the first code, then pairs,
    // filled with 205.
    QList<quint8> afBytes;
    // Two codes x and y give 226, x, y and five fillers. Only the first eight bytes are sent, two
    // in each group.
    afBytes << quint8(224 + qMin(afs.size(), 25));
    afBytes += afs.mid(0, 25);
    while (afBytes.size() < 8)
        afBytes << 205;
    const QByteArray text = name.leftJustified(8, ' ', true);
    QList<quint16> blocks;
    for (int segment = 0; segment < 4; ++segment) {
        // Programme type 10 in segment 2 gives 0x054A.
        const quint16 b = quint16((1 << 10) | ((pty & 0x1F) << 5) | (1 << 3) | segment);   // 0A, TP, music
        const quint16 c = quint16((afBytes.at(2 * segment) << 8) | afBytes.at(2 * segment + 1));
        const quint16 d = quint16((quint8(text.at(2 * segment)) << 8) | quint8(text.at(2 * segment + 1)));
        blocks << pi << b << c << d;
    }
    return blocks;
}

// Goes by the number of records and words, not by their content. Three bytes of each record are
// the address, so an 11-byte record counts as two words.
bool FakeTda7786Chip::imageComplete() const
{
    int words = 0;
    for (const QByteArray &record : m_bootWrites)
        words += (record.size() - 3) / 4;
    return m_bootWrites.size() == m_expectedRecords && words == m_expectedWords;
}

QStringList FakeTda7786Chip::commandNames() const
{
    QStringList names;
    for (const QByteArray &request : m_commands) {
        QString line = QStringLiteral("%1").arg(wordOf(request, 0) >> 12, 2, 16, QLatin1Char('0'));
        // The condition stops before the last word, which is the checksum and not a parameter.
        for (int at = 3; at + 3 < request.size(); at += 3)
            line += QStringLiteral(" %1").arg(wordOf(request, at), 6, 16, QLatin1Char('0'));
        names << line;
    }
    return names;
}

bool FakeTda7786Chip::write(const QByteArray &bytes)
{
    if (bytes.size() < 3)
        return true;
    // The low bit is left out because it is bit 16 of the address; E0 and E1 are both boot writes.
    const quint8 mode = quint8(bytes.at(0)) & 0xFE;
    if (mode == 0xE0) {
        // Only the first record of a run clears the old ones; any other write of three or more
        // bytes ends the run.
        if (!m_collecting) {
            m_bootWrites.clear();
            ++m_downloads;
            m_collecting = true;
            m_stuck = false;
        }
        m_bootWrites << bytes;
        return true;
    }
    m_collecting = false;
    const quint32 address = ((quint32(quint8(bytes.at(0))) & 1) << 16) | (wordOf(bytes, 0) & 0xFFFF);
    if (bytes.size() == 3) {
        // Selecting an address also rewinds the reply, so a driver that reads in pieces must not
        // select again between them.
        m_readMode = (mode == 0x00 && address == 0x190EB) ? ReadSignature : ReadReply;
        m_replyPos = 0;
        return true;
    }
    // Nine bytes are the address, a header and a checksum. Other writes are accepted without
    // effect and are not counted as checksum errors.
    if (mode != 0xF0 || address != 0x19000 || bytes.size() < 9 || (bytes.size() - 3) % 3)
        return true;
    const QByteArray request = bytes.mid(3);
    const int words = request.size() / 3;
    const quint32 header = wordOf(request, 0);
    quint32 sum = 0;
    for (int i = 0; i < words - 1; ++i)
        sum += wordOf(request, 3 * i);
    // The low five header bits count the parameters and the checksum. Tuning to 87500 sends 024002
    // 0155CC 0395CE: three words, count 2. A request that fails leaves the previous reply in
    // place.
    if ((sum & 0xFFFFFF) != wordOf(request, 3 * (words - 1)) || int(header & 0x1F) != words - 1) {
        ++m_checksumErrors;
        return true;
    }
    if (m_keepHistory)
        m_commands << request;
    QList<quint32> params;
    for (int i = 1; i < words - 1; ++i)
        params << wordOf(request, 3 * i);
    command(quint8(header >> 12), params);
    return true;
}

bool FakeTda7786Chip::read(int len, QByteArray *out)
{
    if (m_readMode == ReadSignature) {
        QByteArray signature = QByteArray(4, '\0');
        if (!m_signatureOverride.isEmpty())
            signature = m_signatureOverride;
        else if (imageComplete())
            signature = QByteArray::fromHex("AFFE4200");
        *out = signature.left(len).leftJustified(len, '\0');
        return true;
    }
    QByteArray bytes = m_reply.mid(m_replyPos, len);
    // Moves on by the length asked for, even past the end, from where further reads give zeros.
    m_replyPos += len;
    *out = bytes.leftJustified(len, '\0');
    return true;
}

void FakeTda7786Chip::reply(quint8 id, const QList<quint32> &words)
{
    QByteArray bytes;
    for (quint32 w : words)
        appendWord(&bytes, w);
    replyBytes(id, bytes);
}

// The header holds the id and the number of words after it, so three words for 0x25 start with
// 025003. Unlike a request, the reply gets no checksum here; words must hold whole three-byte
// words.
void FakeTda7786Chip::replyBytes(quint8 id, const QByteArray &words)
{
    m_reply.clear();
    appendWord(&m_reply, quint32(id) * 4096 + quint32(words.size() / 3));
    m_reply += words;
    m_replyPos = 0;
}

QByteArray FakeTda7786Chip::figuresWord(quint8 first, quint8 second, quint8 third) const
{
    QByteArray word;
    word.append(char(first));
    word.append(char(second));
    word.append(char(third));
    return word;
}

void FakeTda7786Chip::tune(quint32 kHz)
{
    m_tuned = kHz;
    // On a new frequency the old station's blocks must not be read as the new one's, and its
    // groups start from the first block. Tuning to the same frequency again keeps the buffer.
    if (m_onAir && m_airStation != kHz) {
        m_buffer.clear();
        m_airStation = kHz;
        m_airIndex = 0;
    }
}

void FakeTda7786Chip::step(qint32 kHz)
{
    qint64 next = qint64(m_tuned) + kHz;
    if (next > qint64(m_bandMax))
        next = m_bandMin;
    else if (next < qint64(m_bandMin))
        next = m_bandMax;
    tune(quint32(next));
}

void FakeTda7786Chip::command(quint8 id, const QList<quint32> &p)
{
    auto param = [&p](int i) { return i < p.size() ? p.at(i) : 0u; };
    switch (id) {
    case 0x00: {   // read 32-bit memory: two words per value
        QByteArray words;
        const int count = int(param(1));
        for (int i = 0; i < count && i < 16; ++i) {
            // While stuck, this address falls through to the ordinary memory lookup.
            if (param(0) == 0x14001 && !m_stuck && i == 0) {
                words += QByteArray::fromHex("B7C27F12347E");
            } else {
                const quint32 v = m_memory.value(param(0) + quint32(i));
                // The two words overlap in the middle: 0x12345678 is sent as 123456 345678.
                appendWord(&words, v >> 8);
                appendWord(&words, v & 0xFFFFFF);
            }
        }
        replyBytes(id, words);
        break;
    }
    case 0x1E: {   // read 24-bit memory
        QList<quint32> words;
        for (quint32 i = 0; i < param(1) && i < 32; ++i) {
            // Counts up with each read, so two reads differ while the chip runs; a stuck one keeps
            // answering 0.
            if (param(0) + i == 0x1A0F9)
                words << (m_stuck ? 0u : m_counter++);
            else
                words << m_memory.value(param(0) + i);
        }
        reply(id, words);
        break;
    }
    case 0x03:
        // Joins the upper 24 and lower 8 bits: 123456 and 78 are stored as 0x12345678. Command
        // 0x1F stores its word unshifted in the same map.
        m_memory.insert(param(0), (param(1) << 8) | (param(2) & 0xFF));
        reply(id, {});
        break;
    case 0x1F:
        m_memory.insert(param(0), param(1));
        reply(id, {});
        break;
    case 0x11: {   // status
        quint32 word = 0;
        // Each status read uses up one pending and one busy count. With the default of one pending
        // read, the first status after a band change has 0x010000 set and the second does not.
        if (m_pending > 0) {
            --m_pending;
            word |= 0x010000;
        }
        if (m_busy > 0) {
            --m_busy;
            word |= 0x40;
        }
        reply(id, { word, 0 });
        break;
    }
    case 0x15:
        m_seekStep = signed24(param(0));
        step(m_seekStep);
        reply(id, {});
        break;
    case 0x17:
        // 1 repeats the last step in its direction; any other value forgets the step.
        if (param(0) == 1)
            step(m_seekStep);
        else
            m_seekStep = 0;
        reply(id, {});
        break;
    case 0x18: {   // seek status
        Station s = station(m_tuned);
        // A queued reading replaces the four figures only; the frequency sent is still the tuned
        // one.
        if (!m_seekReadings.isEmpty()) {
            const Figures f = m_seekReadings.takeFirst();
            s.level = f.level;
            s.a = f.a;
            s.b = f.b;
            s.c = f.c;
        }
        QByteArray words;
        appendWord(&words, 0);
        appendWord(&words, m_tuned);
        words += figuresWord(s.a, s.b, 0);
        words += figuresWord(s.level, 0, s.c);
        appendWord(&words, 0);
        replyBytes(id, words);
        break;
    }
    case 0x1B: {   // RDS block buffer
        // Brings the buffer up to the present before the blocks to send are counted.
        produceOnAir();
        const int k = m_csr == 7 ? qMin(m_blocksPerReply, m_buffer.size()) : 0;
        QByteArray words;
        // Worked out before blocks are taken: with 20 buffered and 14 per reply it is set, and the
        // next reply carries the other 6.
        const bool more = m_buffer.size() > k;
        words += figuresWord(0, more ? 1 : 0, 0);
        quint32 sum = 0;
        for (int i = 0; i < k; ++i) {
            const Block b = m_buffer.takeFirst();
            const bool statusGood = b.kind == Block::Good || b.kind == Block::Unflagged;
            const bool flagged = b.kind == Block::Good || b.kind == Block::BadStatus;
            const quint8 status = statusGood ? 3 : 2;
            // A good block at position 2 gives 0xA0. Status and flag are separate so that a test
            // can make them disagree.
            const quint8 info = quint8((b.position & 3) << 4) | (flagged ? 0x80 : 0);
            words += figuresWord(0, status, info);
            words += figuresWord(0, quint8(b.data >> 8), quint8(b.data));
            sum += status + info + b.data;
            ++m_handedOver;
        }
        appendWord(&words, sum & 0xFFFFFF);
        replyBytes(id, words);
        break;
    }
    case 0x1C:
        // Blocks are handed out and produced on air only while this is 7; 10 empties the buffer.
        m_csr = int(param(0));
        if (m_csr == 10)
            m_buffer.clear();
        reply(id, {});
        break;
    case 0x20:
    case 0x22:
        reply(id, {});
        break;
    case 0x23:
        m_bandMin = param(1);
        m_bandMax = param(2);
        m_pending = m_pendingAfterBand;
        tune(param(3));
        reply(id, {});
        break;
    case 0x24:
        tune(param(0));
        m_busy = m_busyAfterTune;
        reply(id, {});
        break;
    case 0x25: {   // tuner status
        const Station s = station(m_tuned);
        QByteArray words = figuresWord(s.level, s.c, s.stereo ? 1 : 0);
        words += figuresWord(s.a, s.b, 0);
        appendWord(&words, 0);
        replyBytes(id, words);
        break;
    }
    // Alternative frequencies: a check measures at once; a start measures the
    // one started before it (the measure command the last one).
    case 0x07:
        m_afMeasured = param(0);
        break;
    case 0x0D:
        // After starts on f1 and then f2 the measured frequency is f1; command 0x0E then makes it
        // f2. These commands build no reply, so the previous one stays.
        m_afMeasured = m_afStarted;
        m_afStarted = param(0);
        break;
    case 0x0E:
        m_afMeasured = m_afStarted;
        break;
    case 0x0F:
    case 0x10:
        tune(param(0));
        break;
    case 0x01: {   // S-meter of the tuned frequency
        QByteArray words = figuresWord(station(m_tuned).level, 0, 0);
        appendWord(&words, 0);
        replyBytes(id, words);
        break;
    }
    case 0x13: {   // quality of the AF measured
        // Uses the measured frequency, so checking an alternative leaves m_tuned alone.
        const Station s = station(m_afMeasured);
        QByteArray words;
        appendWord(&words, 0);
        words += figuresWord(s.multipath, s.adjacent, 0);
        words += figuresWord(s.level, 0, s.detuning);
        appendWord(&words, 0);
        replyBytes(id, words);
        break;
    }
    default:
        reply(id, {});
        break;
    }
}

void FakeTda7786Chip::pushBlock(const Block &block)
{
    ++m_produced;
    // A missing block counts as produced but never enters the buffer, so the reader sees a gap in
    // the positions.
    if (block.kind == Block::Missing)
        return;
    // A full buffer loses its oldest block to make room for the new one.
    if (m_buffer.size() >= m_bufferCapacity) {
        m_buffer.removeFirst();
        ++m_dropped;
    }
    m_buffer << block;
}

void FakeTda7786Chip::queueBlocks(const QList<Block> &blocks)
{
    for (const Block &b : blocks)
        pushBlock(b);
}

void FakeTda7786Chip::queueGroup(quint16 a, quint16 b, quint16 c, quint16 d, Block::Kind ka, Block::Kind kb,
                                 Block::Kind kc, Block::Kind kd)
{
    queueBlocks({ Block{ 0, a, ka }, Block{ 1, b, kb }, Block{ 2, c, kc }, Block{ 3, d, kd } });
}

void FakeTda7786Chip::setOnAir(bool onAir, std::function<qint64()> clock)
{
    m_onAir = onAir;
    m_clock = clock;
    // Starts counting from now; m_clock has to be set first because this reads it.
    m_lastProduced = m_clock ? m_clock() : m_elapsed.elapsed();
    m_carry = 0;
    m_airStation = m_tuned;
    m_airIndex = 0;
}

void FakeTda7786Chip::produceOnAir()
{
    if (!m_onAir)
        return;
    const qint64 now = m_clock ? m_clock() : m_elapsed.elapsed();
    // Keeps the fraction between calls: 100 ms are about 4.57 blocks, so 4 fall due and 0.57 is
    // carried over.
    m_carry += double(now - m_lastProduced) * kBlocksPerMs;
    m_lastProduced = now;
    const QList<quint16> groups = station(m_tuned).groups;
    while (m_carry >= 1.0) {
        m_carry -= 1.0;
        // The time is used up even when no block can be produced, which leaves no backlog for the
        // next call.
        if (m_csr != 7 || groups.size() < 4)
            continue;
        // Loops over whole groups only: of 10 values the first 8 are played, and i % 4 is the
        // block position.
        const int i = m_airIndex % (groups.size() / 4 * 4);
        pushBlock(Block{ i % 4, groups.at(i), Block::Good });
        ++m_airIndex;
    }
}
