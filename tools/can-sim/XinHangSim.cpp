/*
 * Plays the box's end of a serial link: typed commands become frames to the head unit, and the
 * unit's frames are logged and sometimes answered. Outgoing commands run from run() through
 * send(), while incoming bytes collect in m_buffer until received() gets a whole frame. State
 * bytes, radar values and steering are kept between commands, so changing one part resends the
 * full frame. An update must first be armed by run(); after that updateReply() moves it on, each
 * answer from the unit triggering the next request.
 */
#include "XinHangSim.h"

#include "XinHangFrame.h"

#include <QFile>
#include <QStringList>
#include <QTimer>

#include <climits>

using Sim::hex;
using Sim::say;

namespace {

// Used for the log only: an unknown command yields an empty name and is still printed by
// received().
const char *xinhangCommandName(quint8 cmd)
{
    switch (cmd) {
    case 0x81: return "ready";
    case 0x82: return "camera";
    case 0x83: return "display";
    case 0x86: return "update";
    case 0x89: return "backlight";
    case 0x8A: return "view";
    case 0x8B: return "setting";
    default: return "";
    }
}

} // namespace

bool XinHangSim::open(const QString &linkPath)
{
    // A read may end in the middle of a frame, so bytes gather in m_buffer, which outlives the
    // callback, and cutting works on that buffer rather than on the chunk.
    return m_line.open(linkPath, 115200, [this](const QByteArray &bytes) {
        m_buffer.append(bytes);
        const Sim::FrameShape shape{
            char(XinHangFrame::StartByte), XinHangFrame::MinSize,
            [](const QByteArray &buffer, int start) { return XinHangFrame::packageSize(buffer, start); },
            [](const QByteArray &frame) {
                // The third argument is the index of the last byte, not the end: a 10-byte frame
                // passes 0, 9, 10.
                return XinHangFrame::isAvailable(frame, 0, frame.size() - 1, frame.size());
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip ") + hex(skipped)); });
    });
}

// Returns true for blank and comment-only lines, false for a refused command. A known verb with
// the wrong number of words matches no named branch and ends in the raw hex branch, where it fails
// unless the line parses as hex.
bool XinHangSim::run(const QString &text)
{
    const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty())
        return true;
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.takeFirst().toLower();
    bool ok = true;
    // Failures add up in ok, so a branch can convert several words and test once. A bad word still
    // returns a number, so ok must be tested before the result is stored or sent.
    auto number = [&ok](const QString &word, int base = 10) {
        bool good = false;
        const int value = word.toInt(&good, base);
        ok = ok && good;
        return value;
    };
    // A value in a field of the frame: never cut to another one.
    auto inRange = [&](const QString &word, int base, int low, int high) {
        const int value = number(word, base);
        ok = ok && value >= low && value <= high;
        return value;
    };
    auto bytes = [&](const QStringList &list, int base) {
        QByteArray out;
        for (const QString &word : list)
            out.append(char(inRange(word, base, 0, 255)));
        return out;
    };
    if (verb == QLatin1String("=") && !words.isEmpty()) {
        QByteArray raw;
        if (!Sim::parseHex(words.join(QString()), &raw))
            return false;
        send(quint8(raw.at(0)), raw.mid(1));
    } else if (verb == QLatin1String("state") && words.size() == 4) {
        const QByteArray state = bytes(words, 16);
        if (!ok)
            return false;
        // Assigned only after all four words passed, so m_state keeps the four bytes that the
        // picture, doors and lights branches index.
        m_state = state;
        sendState();
    } else if (verb == QLatin1String("picture") && words.size() == 1) {
        const bool car = words.at(0) == QLatin1String("car");
        // Only bit 4 changes: 0x05 becomes 0x15 for the car and returns to 0x05 for the unit.
        m_state[0] = char(car ? (m_state.at(0) | 0x10) : (m_state.at(0) & ~0x10));
        sendState();
    } else if (verb == QLatin1String("doors") && words.size() == 1) {
        const int doors = inRange(words.at(0), 16, 0, 255);
        if (!ok)
            return false;
        m_state[1] = char(doors);
        sendState();
    } else if (verb == QLatin1String("lights") && words.size() == 1) {
        m_state[2] = char(words.at(0) == QLatin1String("on") ? 1 : 0);
        sendState();
    } else if (verb == QLatin1String("steering") && words.size() == 1) {
        const int steps = inRange(words.at(0), 10, -127, 127);
        if (!ok)
            return false;
        // The low seven bits hold the size, bit 7 the side: 5 gives 0x85, -5 gives 0x05. The limit
        // of 127 keeps the size out of bit 7.
        m_steering = quint8(qAbs(steps) | (steps > 0 ? 0x80 : 0));
        sendRadar();
    } else if (verb == QLatin1String("radar") && words.size() == 8) {
        const QByteArray radar = bytes(words, 10);
        if (!ok)
            return false;
        m_radar = radar;
        sendRadar();
    } else if (verb == QLatin1String("radarmax") && words.size() == 8) {
        const QByteArray full = bytes(words, 10);
        if (!ok)
            return false;
        // Sent once and not stored, unlike the radar values.
        send(0x09, full);
    } else if ((verb == QLatin1String("key") || verb == QLatin1String("panel")) && !words.isEmpty()) {
        const quint8 cmd = verb == QLatin1String("key") ? 0x03 : 0x0B;
        // Key numbers 1..255; 0 is no key.
        const char index = char(inRange(words.at(0), 0, 1, 255));
        const bool held = words.value(1) == QLatin1String("held");
        const bool hold = words.value(1) == QLatin1String("hold") && words.size() == 3;
        const int ms = hold ? inRange(words.at(2), 10, 0, INT_MAX) : 0;
        // Without a complete "hold MS" only one word, or two with "held", may follow the verb, so
        // "key 5 hold" is refused before a press goes out.
        if (!ok || (!hold && words.size() > (held ? 2 : 1)))
            return false;
        // The first data byte is the key's phase: 1 pressed, 2 held, 0 released.
        send(cmd, QByteArray(1, '\x01') + index);
        if (hold) {
            // cmd and index are copied because run() has returned by the time this fires. Nothing
            // cancels the timer, so the simulator object must outlive it; main keeps it until the
            // event loop ends.
            QTimer::singleShot(ms, [this, cmd, index] { send(cmd, QByteArray(1, '\0') + index); });
            return true;
        }
        if (held)
            send(cmd, QByteArray(1, '\x02') + index);
        send(cmd, QByteArray(1, '\0') + index);
    } else if (verb == QLatin1String("direction") && words.size() == 1) {
        const int direction = QStringList{ "up", "down", "left", "right" }.indexOf(words.at(0));
        if (direction < 0)
            return false;
        send(0x87, QByteArray(1, char(direction)));
    } else if (verb == QLatin1String("touch") && words.size() == 3) {
        const int action = QStringList{ "release", "press", "move" }.indexOf(words.at(0));
        const int x = inRange(words.at(1), 10, 0, 0xFFFF);
        const int y = inRange(words.at(2), 10, 0, 0xFFFF);
        if (action < 0 || !ok)
            return false;
        QByteArray data(1, char(action));
        // High byte first: x = 800 (0x0320) goes out as 03 20.
        data.append(char(x >> 8)).append(char(x)).append(char(y >> 8)).append(char(y));
        send(0x04, data);
    } else if (verb == QLatin1String("version") && !words.isEmpty()) {
        send(0x05, words.join(QLatin1Char(' ')).toLatin1());
    } else if (verb == QLatin1String("view") && words.size() == 1) {
        const int view = QStringList{ "off", "front", "right" }.indexOf(words.at(0));
        if (view < 0)
            return false;
        send(0x0C, QByteArray(1, char(view)));
    } else if (verb == QLatin1String("update") && !words.isEmpty()) {
        m_updateOut = words.takeFirst();
        m_updatePause = 0;
        // No block number equals -1, so nothing is repeated unless asked. Resetting the options
        // here keeps those of an earlier update from carrying over.
        m_updateRepeat = -1;
        m_updatePast = false;
        while (ok && !words.isEmpty()) {
            const QString option = words.takeFirst();
            if (option == QLatin1String("past"))
                m_updatePast = true;
            else if (option == QLatin1String("pause") && !words.isEmpty())
                m_updatePause = number(words.takeFirst());
            else if (option == QLatin1String("repeat") && !words.isEmpty())
                m_updateRepeat = number(words.takeFirst());
            else
                ok = false;
        }
        say(m_line.stamp() + QStringLiteral("box: update armed, blocks to %1").arg(m_updateOut));
    } else if (verb == QLatin1String("cartype") && words.size() == 1) {
        // Base 0 follows the prefix, so 260 and 0x104 both send 01 04.
        const int type = inRange(words.at(0), 0, 0, 0xFFFF);
        if (!ok)
            return false;
        send(0x0A, QByteArray(1, char(type >> 8)) + char(type));
    } else {
        QByteArray raw;
        if (!Sim::parseHex(line, &raw))
            return false;
        // Written as typed, without the framing that send() adds.
        m_line.write(raw);
        say(m_line.stamp() + QStringLiteral("sent %1").arg(hex(raw)));
    }
    return ok;
}

void XinHangSim::send(quint8 cmd, const QByteArray &data)
{
    m_line.send(XinHangFrame::make(cmd, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
}

void XinHangSim::sendState()
{
    send(0x01, m_state);
}

void XinHangSim::sendRadar()
{
    send(0x02, QByteArray(1, char(m_steering)) + m_radar);
}

void XinHangSim::received(const QByteArray &frame)
{
    const quint8 cmd = quint8(frame.at(2));
    // Drops the three leading bytes and the final one: a 10-byte frame leaves 6 data bytes.
    const QByteArray data = frame.mid(3, frame.size() - 4);
    say(m_line.stamp() + QStringLiteral("recv %1 %2 len=%3 data=%4 ok")
                                 .arg(cmd, 2, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(xinhangCommandName(cmd)))
                                 .arg(data.size())
                                 .arg(hex(data)));
    if (cmd == 0x8B && data.size() >= 2)
        say(m_line.stamp() + QStringLiteral("box: setting id %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1))));
    else if (cmd == 0x83 && !data.isEmpty())
        say(m_line.stamp() + QStringLiteral("box: display source %1").arg(quint8(data.at(0))));
    // Without an armed update these frames are only logged.
    if (cmd == 0x86 && !data.isEmpty() && !m_updateOut.isEmpty())
        updateReply(data);
    // Answered once in the object's life; later ready commands are just logged. mute holds back
    // this answer alone, not typed commands or the update.
    if (cmd == 0x81 && !mute && !m_answered) {
        m_answered = true;
        send(0x0A, QByteArray(1, char(carType >> 8)) + char(carType));
    }
}

// The first data byte tells which step the unit is answering: 0 start, 1 block count, 2 a block, 3
// the end. A reply that is too short returns without a new request, so the exchange stops there.
void XinHangSim::updateReply(const QByteArray &data)
{
    switch (quint8(data.at(0))) {
    case 0:
        // A new start discards what an earlier run collected, so the same armed update can be
        // played again.
        m_updateImage.clear();
        m_updateCount = 0;
        m_repeated = false;
        send(0x08, QByteArray(1, '\x01'));
        break;
    case 1:
        if (data.size() < 6)
            return;
        // Big-endian, 00 00 00 03 being 3. The quint8 casts keep bytes from 0x80 up from being
        // sign-extended into the higher ones.
        m_updateCount = (quint32(quint8(data.at(2))) << 24) | (quint32(quint8(data.at(3))) << 16)
                | (quint32(quint8(data.at(4))) << 8) | quint8(data.at(5));
        say(m_line.stamp() + QStringLiteral("box: update %1 blocks").arg(m_updateCount));
        m_updateNext = 0;
        if (m_updatePast) {
            // One past the end first: the unit answers nothing, so go on.
            requestBlock(m_updateCount);
        }
        requestNext();
        break;
    case 2: {
        if (data.size() < 6 + 128)
            return;
        const quint32 block = (quint32(quint8(data.at(2))) << 24) | (quint32(quint8(data.at(3))) << 16)
                | (quint32(quint8(data.at(4))) << 8) | quint8(data.at(5));
        // The second answer to a repeated block lands here, as m_updateNext has already moved on.
        // It must not be appended or trigger a request, because the following block is requested
        // separately.
        if (block != m_updateNext) {
            say(m_line.stamp() + QStringLiteral("box: update block %1 again").arg(block));
            return;
        }
        // Blocks are accepted strictly in order, so appending puts block N at offset N * 128.
        m_updateImage += data.mid(6, 128);
        ++m_updateNext;
        // With "repeat 1" and three blocks the requests run 0, 1, 1, 2, then the end.
        if (qint64(block) == m_updateRepeat && !m_repeated) {
            m_repeated = true;
            requestBlock(block);
        }
        if (m_updatePause > 0)
            QTimer::singleShot(m_updatePause, [this] { requestNext(); });
        else
            requestNext();
        break;
    }
    case 3: {
        // The file is written only when the unit answers the end request; an exchange that breaks
        // off earlier writes nothing.
        if (!Sim::writeImage(m_updateOut, m_updateImage)) {
            say(m_line.stamp() + QStringLiteral("box: cannot write %1").arg(m_updateOut));
            return;
        }
        say(m_line.stamp() + QStringLiteral("box: update done, %1 bytes in %2").arg(m_updateImage.size()).arg(m_updateOut));
        break;
    }
    default:
        break;
    }
}

void XinHangSim::requestBlock(quint32 block)
{
    // The explicit length keeps the zero byte, at which a plain C string would stop. Block 3 is
    // requested as 02 00 00 00 00 03, the number sitting at the offsets where updateReply() reads
    // it.
    QByteArray data("\x02\x00", 2);
    data.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
    send(0x08, data);
}

void XinHangSim::requestNext()
{
    // Block numbers run from 0 to count - 1, so a count of 0 goes straight to the end request.
    if (m_updateNext < m_updateCount)
        requestBlock(m_updateNext);
    else
        send(0x08, QByteArray(1, '\x03'));
}
