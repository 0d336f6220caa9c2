/*
 * Turns lines of text into frames on a serial link at 19200 baud. run() checks and scales the
 * physical values and packs them as CAN data, sendCan() puts the CAN id in front, and sendFrame()
 * wraps the result with the next sequence number. A line of plain hex bytes goes straight to
 * m_line and leaves the sequence number alone. When run() returns false nothing has been sent,
 * because the checks come before the send. Incoming bytes are printed and have no effect on the
 * state.
 */
#include "HuidaSim.h"

#include "ZovProtocol.h"

#include <QStringList>

#include <cmath>

using Sim::hex;
using Sim::say;

namespace {

const quint32 kHuidaBatteryStatus = 0x18C0EFF4;
const quint32 kHuidaBatteryInfo = 0x18C0EEF4;
const quint32 kHuidaSpeed = 0x18C00301;

// Base 0 follows the C prefixes, so 0x10 reads as 16 and 010 as 8. *value is written even when the
// result is false; callers must test the result first.
bool huidaInt(const QString &word, int low, int high, int *value)
{
    bool ok = false;
    *value = word.toInt(&ok, 0);
    return ok && *value >= low && *value <= high;
}

bool huidaHexByte(const QString &word, quint8 *value)
{
    bool ok = false;
    // The number is kept wider than a byte until the range check: "100" is 256, which would
    // otherwise pass as 0.
    const uint number = word.toUInt(&ok, 16);
    *value = quint8(number);
    return ok && number <= 0xFF;
}

// Low byte first, unlike the CAN id in sendCan(): 350 (0x015E) becomes 5E 01.
void huidaAppendWord(QByteArray *bytes, int value)
{
    bytes->append(char(value & 0xFF));
    bytes->append(char((value >> 8) & 0xFF));
}

} // namespace

bool HuidaSim::open(const QString &linkPath)
{
    return m_line.open(linkPath, 19200, [this](const QByteArray &bytes) {
        say(m_line.stamp() + QStringLiteral("recv ") + hex(bytes));
    });
}

void HuidaSim::sendFrame(quint8 group, quint8 command, const QByteArray &data)
{
    // The counter is 8 bits wide and goes from 255 back to 0. The length is passed as one byte
    // too, so callers must keep data within 255 bytes.
    m_line.send(makeProtocolPackage(m_sequence++, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                                    quint8(data.size())));
}

void HuidaSim::sendCan(quint32 id, const QByteArray &data)
{
    QByteArray payload;
    // The highest byte goes first: 0x18C0EFF4 becomes 18 C0 EF F4.
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.append(char((id >> shift) & 0xFF));
    payload += data;
    sendFrame(20, 16, payload);
}

bool HuidaSim::run(const QString &text)
{
    const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty())
        return true;
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.takeFirst().toLower();

    if (verb == QLatin1String("battery") && (words.size() == 3 || words.size() == 5)) {
        int volts = 0;
        int soc = 0;
        bool ok = false;
        const double amps = words.at(1).toDouble(&ok);
        // Rounding rather than truncating keeps decimal input exact to the tenth, as a product
        // such as 0.3 * 10 need not be a whole number in binary.
        const int tenths = ok ? int(std::lround(amps * 10)) : 0;
        quint8 pack = 0;
        quint8 cell = 0;
        // The limits keep each scaled value inside its field: the current ends up between 0 and
        // 36267 in 16 bits, the charge between 10 and 255 in 8. The alarm bytes stay 0 when the
        // line leaves them out.
        if (!huidaInt(words.at(0), 0, 0xFFFF, &volts) || !ok || tenths < -3500 || tenths > 32767
            || !huidaInt(words.at(2), 0, 245, &soc)
            || (words.size() == 5 && (!huidaHexByte(words.at(3), &pack) || !huidaHexByte(words.at(4), &cell))))
            return false;
        QByteArray data;
        huidaAppendWord(&data, volts);
        // The offset makes the field unsigned: -350.0 A is sent as 0, and 10.0 A as 100 + 3500 =
        // 3600, bytes 10 0E.
        huidaAppendWord(&data, tenths + 3500);
        data.append(char(0));
        data.append(char(soc + 10));
        data.append(char(pack));
        data.append(char(cell));
        sendCan(kHuidaBatteryStatus, data);
        say(m_line.stamp() + QStringLiteral("box: battery %1 V %2 A %3 % pack %4 cell %5")
                                     .arg(volts)
                                     .arg(tenths / 10.0, 0, 'f', 1)
                                     .arg(soc)
                                     .arg(hex(QByteArray(1, char(pack))))
                                     .arg(hex(QByteArray(1, char(cell)))));
        return true;
    }
    if (verb == QLatin1String("cells") && words.size() == 6) {
        int v[6];
        // The limits stand in the order of the words; only the temperature may be negative, and
        // its range is shifted by 40 below to fill one byte: 25 degrees is sent as 65.
        const int low[6] = { 0, 0, 0, 0, -40, 0 };
        const int high[6] = { 0xFFFF, 255, 0xFFFF, 255, 215, 255 };
        for (int i = 0; i < 6; ++i) {
            if (!huidaInt(words.at(i), low[i], high[i], &v[i]))
                return false;
        }
        QByteArray data;
        huidaAppendWord(&data, v[0]);
        data.append(char(v[1]));
        huidaAppendWord(&data, v[2]);
        data.append(char(v[3]));
        data.append(char(v[4] + 40));
        data.append(char(v[5]));
        sendCan(kHuidaBatteryInfo, data);
        say(m_line.stamp() + QStringLiteral("box: cells max %1 mV #%2 min %3 mV #%4 temp %5 C #%6")
                                     .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]));
        return true;
    }
    if (verb == QLatin1String("speed") && words.size() == 1) {
        int speed = 0;
        if (!huidaInt(words.at(0), 0, 255, &speed))
            return false;
        QByteArray data(8, '\0');
        data[4] = char(speed);
        sendCan(kHuidaSpeed, data);
        say(m_line.stamp() + QStringLiteral("box: speed %1 km/h").arg(speed));
        return true;
    }
    if (verb == QLatin1String("can") && !words.isEmpty()) {
        bool ok = false;
        const quint32 id = words.takeFirst().toUInt(&ok, 16);
        QByteArray data;
        // The id takes 4 bytes of the payload, so 251 data bytes are the most that fit the
        // one-byte length.
        if (!ok || (!words.isEmpty() && !Sim::parseHex(words.join(QString()), &data)) || data.size() > 251)
            return false;
        sendCan(id, data);
        return true;
    }
    if (verb == QLatin1String("=") && words.size() >= 2) {
        quint8 group = 0;
        quint8 command = 0;
        QByteArray data;
        if (!huidaHexByte(words.at(0), &group) || !huidaHexByte(words.at(1), &command)
            || (words.size() > 2 && !Sim::parseHex(words.mid(2).join(QString()), &data)) || data.size() > 255)
            return false;
        sendFrame(group, command, data);
        return true;
    }
    // A named command with the wrong number of words also ends up here and is then tried as hex.
    // The whole line is parsed, since words has already lost its first one.
    QByteArray raw;
    if (!Sim::parseHex(line, &raw))
        return false;
    m_line.send(raw);
    return true;
}
