/*
 * Simulates tuning on top of the plain register chip: a write to register 0 or 0x55 can start a
 * tune, and reads of register 0 count down the busy polls. When the count runs out, the result is
 * put into the registers before the read fetches them. Transfers the base class refuses are not
 * logged.
 */
#include "FakeQn8035Chip.h"

FakeQn8035Chip::FakeQn8035Chip(int chipId, bool qn8035b)
    : m_chipId(chipId)
{
    setRegister(0x05, quint8(0x80 | (chipId & 0x03)));
    setRegister(0x58, qn8035b ? 0x93 : 0x81);
    setRegister(0x16, 0x08);
    setRegister(0x17, 0x5C);
    setRegister(0x46, 0x5B);
}

QStringList FakeQn8035Chip::writes() const
{
    QStringList list;
    for (const QString &line : m_log) {
        if (line.startsWith(QLatin1Char('W')))
            list << line.mid(2);
    }
    return list;
}

quint16 FakeQn8035Chip::channelFrequency() const
{
    const int index = registerValue(0x07) | ((registerValue(0x0A) & 0x03) << 8);
    // By the plain formula index 0x202 (514) would give 6000 + 2570 = 8570; with these three
    // register values it stands for 8550 instead.
    if (index == 0x202 && registerValue(0x16) == 0x88 && registerValue(0x17) == 0x3B && registerValue(0x46) == 0x69)
        return 8550;
    return quint16(6000 + 5 * index);
}

bool FakeQn8035Chip::muted() const
{
    // Chip id 1 counts as muted only when all three bits of 0x0B are set; other ids use a single
    // bit of register 0x4A.
    if (m_chipId == 1)
        return (registerValue(0x4C) & 0x0B) == 0x0B;
    return registerValue(0x4A) & 0x20;
}

void FakeQn8035Chip::finishCheck()
{
    m_checking = false;
    setRegister(0x00, registerValue(0x00) & ~0x02);
    // Judged by m_tuned, the channel latched at the start, so later writes to the channel
    // registers do not change the result.
    const quint8 status = registerValue(0x04) & ~0x08;
    setRegister(0x04, m_stations.contains(m_tuned) ? status : quint8(status | 0x08));
}

bool FakeQn8035Chip::write(const QByteArray &bytes)
{
    if (!FakeRegisterChip::write(bytes))
        return false;
    if (bytes.size() < 2)
        return true;   // register pointer only
    const int reg = quint8(bytes.at(0));
    const quint8 value = quint8(bytes.at(1));
    if (m_keepHistory)
        m_log << QStringLiteral("W %1=%2").arg(reg, 2, 16, QLatin1Char('0')).arg(value, 2, 16, QLatin1Char('0'));
    if (reg == 0x00) {
        setRegister(0x00, value & ~0x80);
        if (value & 0x80) {
            m_checking = false;
            // Reset wins over a check requested in the same write: both bits are cleared and a
            // running check is dropped.
            setRegister(0x00, value & ~0x82);
        } else if (value & 0x02) {
            m_tuned = channelFrequency();
            ++m_starts;
            m_checking = true;
            m_busyLeft = m_busyPolls;
            if (m_busyLeft == 0)
                finishCheck();
        }
    } else if (reg == 0x55 && (value & 0x80)) {
        // This way of starting has no busy phase and leaves the check and status bits alone.
        m_tuned = channelFrequency();
        ++m_starts;
    }
    return true;
}

bool FakeQn8035Chip::read(int len, QByteArray *out)
{
    const int reg = pointer();
    // With 2 busy polls, two reads still show the check bit and the third finds it cleared. A
    // negative count skips this block, so the check never ends.
    if (reg == 0x00 && m_checking && m_busyLeft >= 0) {
        if (m_busyLeft == 0)
            finishCheck();
        else
            --m_busyLeft;
    }
    if (!FakeRegisterChip::read(len, out))
        return false;
    for (int i = 0; m_keepHistory && i < out->size(); ++i)
        m_log << QStringLiteral("R %1=%2").arg((reg + i) & 0xff, 2, 16, QLatin1Char('0')).arg(quint8(out->at(i)), 2, 16, QLatin1Char('0'));
    return true;
}
