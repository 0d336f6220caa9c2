/*
 * Plays a climate box on a serial link at 38400 baud, driven from two sides that share m_state.
 * Bytes from the link are gathered in m_buffer and cut into frames; received() then stores a
 * command's value and reports it, or answers a query from the stored state. Typed lines reach
 * run(), which changes the same state and sends the same kind of report unasked, so a later query
 * returns what was typed. mute stops received() from storing and answering, but run() still sends.
 */
#include "LiHangSim.h"

#include "LiHangFrame.h"

#include <QStringList>

using Sim::hex;
using Sim::say;

namespace {

const char *lihangCommandName(quint8 low)
{
    switch (low) {
    case 0x01: return "power";
    case 0x02: return "ac";
    case 0x03: return "ptc";
    case 0x04: return "circulation";
    case 0x05: return "wind";
    case 0x06: return "auto";
    case 0x07: return "temperature";
    case 0x08: return "fan";
    case 0x09: return "dashboard";
    case 0x0C: return "defrost";
    default: return "";
    }
}

// The state a query (0x0E10..0x0E1C) asks for: its command's low byte.
quint8 lihangQueried(quint8 low)
{
    // The other queries follow the order of the commands, 0x0F above them: 0x10 asks for 0x01 and
    // 0x16 for 0x07. These three break that order.
    switch (low) {
    case 0x17: return 0x09;
    case 0x18: return 0x08;
    case 0x1C: return 0x0C;
    default: return quint8(low - 0x0F);
    }
}

} // namespace

bool LiHangSim::open(const QString &linkPath)
{
    return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
        // One read may end inside a frame, so the bytes are kept in m_buffer between calls.
        m_buffer.append(bytes);
        const Sim::FrameShape shape{
            char(LiHangFrame::Start1), LiHangFrame::MinSize,
            [](const QByteArray &buffer, int start) { return LiHangFrame::packageSize(buffer, start); },
            [](const QByteArray &frame) {
                // The shape names just the first start byte, so the second one is checked here
                // together with the frame itself.
                return quint8(frame.at(1)) == LiHangFrame::Start2
                        && LiHangFrame::isAvailable(frame, 0, frame.size() - 1, frame.size());
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip ") + hex(skipped)); });
    });
}

// Points into m_state, so writing through the result changes the stored state. Null means the
// command is not in 0x0E01..0x0E0C; this check also keeps the index inside the 13 entries.
quint8 *LiHangSim::stateOf(quint16 cmd)
{
    const quint8 low = quint8(cmd & 0xFF);
    if ((cmd >> 8) != 0x0E || low < 0x01 || low > 0x0C)
        return nullptr;
    return &m_state[low];
}

void LiHangSim::report(quint16 cmd, quint8 value)
{
    // The top bit marks a report: command 0x0E07 is reported as 0x8E07.
    m_line.send(LiHangFrame::make(quint16(cmd | 0x8000), &value, 1));
}

void LiHangSim::received(const QByteArray &frame)
{
    const quint16 cmd = quint16(quint8(frame.at(3)) << 8 | quint8(frame.at(4)));
    const quint8 low = quint8(frame.at(4));
    // Five bytes stand before the data and one after it, so a frame of 7 bytes carries one data
    // byte.
    const QByteArray data = frame.mid(5, frame.size() - 6);
    const bool query = low >= 0x10 && low <= 0x1C;
    say(m_line.stamp() + QStringLiteral("recv %1 %2 len=%3 data=%4 ok")
                                 .arg(QStringLiteral("%1").arg(cmd, 4, 16, QLatin1Char('0')).toUpper())
                                 .arg(QLatin1String(query ? "query" : lihangCommandName(low)))
                                 .arg(data.size())
                                 .arg(hex(data)));
    // The frame is already printed at this point. A muted box leaves its state as it was, and so
    // does a command outside 0x0E00..0x0EFF.
    if (mute || (cmd >> 8) != 0x0E)
        return;
    if (query) {
        const quint8 asked = lihangQueried(low);
        // The answer carries the number of the query, not of the state: 0x0E10 reads entry 0x01
        // and is answered as 0x8E10.
        if (quint8 *state = stateOf(quint16(0x0E00 | asked)))
            report(cmd, *state);
        return;
    }
    quint8 *state = stateOf(cmd);
    // The first data byte is stored without a range check; the limits in run() hold for typed
    // values only.
    if (!state || data.isEmpty())
        return;
    *state = quint8(data.at(0));
    say(m_line.stamp() + QStringLiteral("box: %1 = %2").arg(QLatin1String(lihangCommandName(low))).arg(*state));
    report(cmd, *state);
}

bool LiHangSim::run(const QString &text)
{
    const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty())
        return true;
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.takeFirst().toLower();
    if (verb == QLatin1String("=") && !words.isEmpty()) {
        QByteArray raw;
        // The command number alone takes two bytes; the data after it may be empty.
        if (!Sim::parseHex(words.join(QString()), &raw) || raw.size() < 2)
            return false;
        const quint16 cmd = quint16(quint8(raw.at(0)) << 8 | quint8(raw.at(1)));
        const QByteArray data = raw.mid(2);
        m_line.send(LiHangFrame::make(cmd, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
        return true;
    }
    // A named command has exactly one argument, so a line with any other number of words can only
    // be raw bytes.
    if (words.size() != 1) {
        QByteArray raw;
        if (!Sim::parseHex(line, &raw))
            return false;
        m_line.send(raw);
        return true;
    }
    const QString arg = words.at(0).toLower();
    const bool onOff = arg == QLatin1String("on") || arg == QLatin1String("off");
    // Values: the box's range (the unit keeps 17..31 degrees).
    static const struct { const char *verb; quint8 low; bool isSwitch; int least, most; } verbs[] = {
        { "power", 0x01, true, 0, 1 }, { "ac", 0x02, true, 0, 1 }, { "ptc", 0x03, true, 0, 1 },
        { "auto", 0x06, true, 0, 1 }, { "defrost", 0x0C, true, 0, 1 }, { "temp", 0x07, false, 17, 31 },
        { "fan", 0x08, false, 1, 7 }, { "wind", 0x05, false, 0, 5 }, { "dashboard", 0x09, false, 0, 255 },
    };
    // A matching name settles the line: a bad argument returns false at once and is not tried as
    // hex. For "temp 22", entry 0x07 becomes 22 and 0x8E07 goes out with the byte 16 (hex).
    for (const auto &row : verbs) {
        if (verb != QLatin1String(row.verb))
            continue;
        quint8 value = 0;
        if (row.isSwitch) {
            if (!onOff)
                return false;
            value = arg == QLatin1String("on") ? 1 : 0;
        } else {
            bool ok = false;
            const int number = arg.toInt(&ok, 0);
            if (!ok || number < row.least || number > row.most)
                return false;
            value = quint8(number);
        }
        m_state[row.low] = value;
        report(quint16(0x0E00 | row.low), value);
        return true;
    }
    // Kept out of the table because its argument is neither on/off nor a number.
    if (verb == QLatin1String("circ") && (arg == QLatin1String("inner") || arg == QLatin1String("outer"))) {
        m_state[0x04] = arg == QLatin1String("inner") ? 1 : 0;
        report(0x0E04, m_state[0x04]);
        return true;
    }
    // Two words that name no command, such as two hex bytes, are sent unframed.
    QByteArray raw;
    if (!Sim::parseHex(line, &raw))
        return false;
    m_line.send(raw);
    return true;
}
