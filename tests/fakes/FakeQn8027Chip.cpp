/*
 * Adds logging and a self-clearing reset bit on top of the plain register chip. The base class
 * stores or fetches the bytes first, and a transfer it refuses is neither logged nor acted on.
 */
#include "FakeQn8027Chip.h"

QStringList FakeQn8027Chip::writes() const
{
    QStringList list;
    for (const QString &line : m_log) {
        if (line.startsWith(QLatin1Char('W')))
            list << line.mid(2);
    }
    return list;
}

quint16 FakeQn8027Chip::channelFrequency() const
{
    const int index = registerValue(0x01) | ((registerValue(0x00) & 0x03) << 8);
    // In units of 10 kHz: index 0x12C (300) gives 7600 + 1500 = 9100, or 91.00 MHz.
    return quint16(7600 + 5 * index);
}

bool FakeQn8027Chip::write(const QByteArray &bytes)
{
    if (!FakeRegisterChip::write(bytes))
        return false;
    if (bytes.size() < 2)
        return true;   // register pointer only
    const int reg = quint8(bytes.at(0));
    const quint8 value = quint8(bytes.at(1));
    if (m_keepHistory)
        m_log << QStringLiteral("W %1=%2").arg(reg, 2, 16, QLatin1Char('0')).arg(value, 2, 16, QLatin1Char('0'));
    // The base class has already stored the value with the bit set, so 0x81 is rewritten as 0x01.
    if (reg == 0x00 && (value & 0x80))
        setRegister(0x00, value & ~0x80);
    return true;
}

bool FakeQn8027Chip::read(int len, QByteArray *out)
{
    // Taken before the base read, which moves the pointer on.
    const int reg = pointer();
    if (!FakeRegisterChip::read(len, out))
        return false;
    for (int i = 0; m_keepHistory && i < out->size(); ++i)
        m_log << QStringLiteral("R %1=%2").arg((reg + i) & 0xff, 2, 16, QLatin1Char('0')).arg(quint8(out->at(i)), 2, 16, QLatin1Char('0'));
    return true;
}
