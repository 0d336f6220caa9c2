/*
 * Plays a key box on a serial line: typed commands become frames to the unit, and the unit's bytes
 * are cut into frames and printed. A typed line is tried as a named command first, then as a frame
 * to build, then as raw hex. The box type, fixed at construction, selects the key codes, the kind
 * of key frame and the touch layout. The two directions meet in the update, where a command starts
 * the exchange and each answer from the unit triggers the next request.
 */
#include "FF55BoxSim.h"

#include "KeyBoxFrame.h"
#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>

using Sim::hex;
using Sim::say;

namespace FF55BoxSim {
namespace {

// Any type other than 28 and 19 gets the first table. The tables are static, so the returned
// reference stays valid after the call.
const QMap<QString, int> &keyNames(int type)
{
    // 2E codes of boxes 2 and 8
    static const QMap<QString, int> box2 = {
        { "back", 3 }, { "enter", 4 }, { "left", 5 }, { "right", 6 }, { "prev", 7 }, { "next", 8 },
        { "home", 9 }, { "voice", 10 }, { "mute", 13 }, { "vol-", 14 }, { "vol+", 15 }, { "playpause", 21 },
    };
    static const QMap<QString, int> box28 = {
        { "back", 3 }, { "enter", 4 }, { "launch5", 5 }, { "launch6", 6 }, { "up", 7 }, { "down", 8 },
        { "home", 9 }, { "voice", 10 }, { "callhangup", 11 }, { "mute", 13 }, { "vol-", 14 }, { "vol+", 15 },
        { "prev", 18 }, { "next", 19 }, { "playpause", 21 },
    };
    // FF 55 key codes of box 19
    static const QMap<QString, int> box19 = {
        { "back", 3 }, { "enter", 4 }, { "left", 5 }, { "right", 6 }, { "up", 7 }, { "down", 8 }, { "home", 9 },
        { "voice", 10 }, { "call", 11 }, { "hangup", 12 }, { "prev", 18 }, { "next", 19 }, { "playpause", 21 },
    };
    return type == 28 ? box28 : type == 19 ? box19 : box2;
}

// The command sits at index 3 and the data starts at index 4; taking 5 off the size drops those
// four leading bytes and the closing check byte. An empty result means the frame is printed
// without a name.
QString frameName(const QByteArray &frame)
{
    if (frame.size() < 5)
        return QString();
    const quint8 command = quint8(frame.at(3));
    const QByteArray data = frame.mid(4, frame.size() - 5);
    if (command == 0x01 && data == QByteArray::fromHex("030000f0010000"))
        return QStringLiteral("ready");
    if (command == 0x03 && data.size() >= 2)
        return QStringLiteral("state %1 %2").arg(hex(data.left(1)), hex(data.mid(1, 1)));
    if (command == 0x86 && !data.isEmpty())
        return QStringLiteral("update answer %1").arg(quint8(data.at(0)));
    return QString();
}

class Box
{
public:
    explicit Box(int type) : m_type(type) {}

    bool openPty(const QString &linkPath)
    {
        // A read may end in the middle of a frame, so bytes are collected in the buffer and cut()
        // takes out what is complete. The callback keeps this pointer, so the box must not move or
        // die while the line is open.
        return m_line.open(linkPath, 115200, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    bool run(const QString &text)
    {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toLower();
        const QStringList words = line.section(QLatin1Char(' '), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int handled = named(verb, words);
        // 0 and -1 differ here: a known command with bad arguments is refused at once, while an
        // unknown one goes on to be read as hex.
        if (handled >= 0)
            return handled == 1;
        QByteArray bytes;
        // The first byte is the frame's command or type and the rest its data. The words are
        // joined before parsing, so each byte needs both digits: "1 3" is read as 13. A line
        // starting with the separate word "2E" also lands here and is built into a frame, not sent
        // as it stands.
        if (verb == QLatin1String("=") || verb == QLatin1String("2e")) {
            if (!Sim::parseHex(words.join(QString()), &bytes) || bytes.isEmpty())
                return false;
            if (verb == QLatin1String("="))
                m_line.send(KeyBoxFrame::makeFF55(quint8(bytes.at(0)), bytes.constData() + 1, bytes.size() - 1));
            else
                m_line.send(RaiseFrame::make(quint8(bytes.at(0)), reinterpret_cast<const quint8 *>(bytes.constData()) + 1,
                                             bytes.size() - 1));
            return true;
        }
        if (!Sim::parseHex(line, &bytes))
            return false;
        m_line.send(bytes);
        return true;
    }

private:
    // 1 sent, 0 bad arguments, -1 not a named command.
    int named(const QString &verb, const QStringList &words)
    {
        bool ok = true;
        // One failed conversion leaves ok false for the rest of the call, so a branch can convert
        // several words and test ok once. The returned value means nothing until that test has
        // passed.
        auto number = [&ok](const QString &word, int low, int high) {
            bool good = false;
            const int value = word.toInt(&good, 0);
            ok = ok && good && value >= low && value <= high;
            return value;
        };
        if (verb == QLatin1String("key") && (words.size() == 1 || words.size() == 2)) {
            const QString name = words.at(0).toLower();
            // Names are looked up first, and number() runs only for a word not in the table, so a
            // known name can't clear ok. A code may also be typed in hex, such as 0x0F.
            const int code = keyNames(m_type).contains(name) ? keyNames(m_type).value(name) : number(name, 0, 255);
            const QString how = words.value(1).toLower();
            if (!ok || (!how.isEmpty() && how != QLatin1String("press") && how != QLatin1String("release")))
                return 0;
            if (m_type == 19) {
                // box 19's key frame is a whole click
                if (!how.isEmpty())
                    return 0;
                sendKey19(code, 1);
                return 1;
            }
            // With no action given both tests pass and a press is followed by a release; "press"
            // or "release" leaves just the one frame.
            if (how != QLatin1String("release"))
                sendKey2E(code, 1);
            if (how != QLatin1String("press"))
                sendKey2E(code, 0);
            return 1;
        }
        if (verb == QLatin1String("knob") && (words.size() == 1 || words.size() == 2)) {
            const QString way = words.at(0).toLower();
            // box 28's unit takes at most 5 steps from a frame
            const int steps = words.size() == 2 ? number(words.at(1), 0, m_type == 28 ? 5 : 255) : 1;
            if (!ok || (way != QLatin1String("left") && way != QLatin1String("right")))
                return 0;
            // "knob right 3" sends one frame with code 49 and count 3 on boxes 19 and 28, but six
            // frames on boxes 2 and 8, a press and a release for each step.
            const int code = way == QLatin1String("right") ? 49 : 50;
            if (m_type == 19) {
                sendKey19(code, steps);
            } else if (m_type == 28) {
                sendKey2E(code, steps);   // the step count in one frame
            } else {
                for (int i = 0; i < steps; ++i) {   // a click per step
                    sendKey2E(code, 1);
                    sendKey2E(code, 0);
                }
            }
            return 1;
        }
        if ((verb == QLatin1String("touch") && words.size() == 3) || (verb == QLatin1String("tap") && words.size() == 2)) {
            const bool tap = verb == QLatin1String("tap");
            const QString action = tap ? QString() : words.at(0).toLower();
            // The states on the wire are 1 press, 2 move and 3 release; -1 marks an unknown word
            // and is refused below before anything is sent.
            const int state = tap ? 1 : action == QLatin1String("press") ? 1 : action == QLatin1String("move") ? 2
                    : action == QLatin1String("release") ? 3 : -1;
            // box 19 takes raw points, the others a point of the range
            const int x = number(words.at(tap ? 0 : 1), 0, m_type == 19 ? 0xFFF : m_rangeX);
            const int y = number(words.at(tap ? 1 : 2), 0, m_type == 19 ? 0xFFF : m_rangeY);
            if (!ok || state < 0)
                return 0;
            sendTouch(state, x, y);
            if (tap)
                sendTouch(3, x, y);
            return 1;
        }
        // Both values are checked before either is stored, so a bad height leaves the old width in
        // place. The limit of 255 matters because sendTouch() gives each range a single byte.
        if (verb == QLatin1String("range") && words.size() == 2) {
            const int w = number(words.at(0), 1, 255);
            const int h = number(words.at(1), 1, 255);
            if (!ok)
                return 0;
            m_rangeX = w;
            m_rangeY = h;
            return 1;
        }
        if (verb == QLatin1String("lights") && words == QStringList{ QStringLiteral("off") } && m_type == 19) {
            sendKey19(30, 1);
            return 1;
        }
        if (verb == QLatin1String("mode") && words.size() == 1 && m_type == 8) {
            static const QStringList modes = { "media", "carlife", "carplay", "androidauto" };
            // The position in the list is the byte sent, "carplay" being 2, so the order of the
            // names must not change.
            const int r = modes.indexOf(words.at(0).toLower());
            if (r < 0)
                return 0;
            sendFrame(0x01, QByteArray(1, char(r)) + QByteArray(6, '\0'));
            return 1;
        }
        if (verb == QLatin1String("update") && words.size() == 1 && m_type == 8) {
            // A new command drops whatever an earlier transfer had collected. The file name also
            // serves as the sign that an update is running: received() passes update answers on
            // only while it is set. It is therefore set before the first request goes out.
            m_updateOut = words.at(0);
            m_packets.clear();
            m_packetCount = 0;
            sendFrame(0x08, QByteArray(11, '\0'));
            return 1;
        }
        return -1;
    }

    void sendFrame(quint8 command, const QByteArray &data)
    {
        m_line.send(KeyBoxFrame::makeFF55(command, data.constData(), data.size()));
    }

    // The state is 1 for a press and 0 for a release, except for box 28's knob, which puts its
    // step count there.
    void sendKey2E(int code, int state)
    {
        const quint8 data[2] = { quint8(code), quint8(state) };
        m_line.send(RaiseFrame::make(6, data, 2));
    }

    void sendKey19(int code, int count)
    {
        sendFrame(0x06, QByteArray(1, char(code)) + QByteArray(1, char(count)) + QByteArray(5, '\0'));
    }

    // Bytes 5..7 hold the 12-bit point; box 19 and 28 put x's high bits in
    // the high nibble of byte 6, boxes 2 and 8 in the low one.
    void sendTouch(int action, int x, int y)
    {
        const bool xHigh = m_type == 19 || m_type == 28;
        // Each coordinate's low eight bits have their own byte, and the upper four share this one.
        // For x 0x123 and y 0x456 it is 14 with x high and 41 with x low. Only box 19 accepts
        // points above 255, so for the others it stays 0.
        const quint8 nibbles = xHigh ? quint8((x >> 8) << 4 | (y >> 8)) : quint8((y >> 8) << 4 | (x >> 8));
        QByteArray data;
        data.append(char(action)).append(char(x & 0xFF)).append(char(nibbles)).append(char(y & 0xFF));
        data.append(char(m_rangeX)).append('\0').append(char(m_rangeY));
        sendFrame(0x05, data);
    }

    // Walks the buffer with p and removes the consumed bytes once at the end. Leaving the loop
    // early keeps an unfinished frame at the front of the buffer for the next read to complete.
    void cut()
    {
        int p = 0;
        while (p < m_buffer.size()) {
            if (quint8(m_buffer.at(p)) != 0xFF) {
                say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(m_buffer.mid(p, 1))));
                ++p;
                continue;
            }
            // The unit writes each frame whole, so an FF that ends a read is
            // an acknowledgement.
            if (p + 1 == m_buffer.size() || quint8(m_buffer.at(p + 1)) != 0x55) {
                say(m_line.stamp() + QStringLiteral("recv FF ack"));
                ++p;
                continue;
            }
            // The frame's size is worked out only when at least three bytes are there; until then,
            // and until the whole frame has arrived, nothing is consumed.
            if (p + 3 > m_buffer.size())
                break;
            const int size = KeyBoxFrame::FrameFF55.size(m_buffer, p);
            if (p + size > m_buffer.size())
                break;
            // When the check fails only the FF is consumed, not the supposed frame. The scan
            // resumes at the 55, which is printed as skipped, so a good frame starting inside the
            // rejected bytes is still found.
            if (!KeyBoxFrame::FrameFF55.isAvailable(m_buffer, p, p + size - 1, size)) {
                say(m_line.stamp() + QStringLiteral("recv FF ack"));
                ++p;
                continue;
            }
            received(m_buffer.mid(p, size));
            p += size;
        }
        m_buffer.remove(0, p);
    }

    void received(const QByteArray &frame)
    {
        QString line = m_line.stamp() + QStringLiteral("recv %1 ok").arg(hex(frame));
        const QString name = frameName(frame);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        // The frame is printed before it is acted on, so the log shows an answer ahead of the
        // lines it causes.
        if (quint8(frame.at(3)) == 0x86 && !m_updateOut.isEmpty())
            updateAnswer(frame.mid(4, frame.size() - 5));
    }

    // The box's side of the update: start, size, every packet in turn.
    void updateAnswer(const QByteArray &data)
    {
        // The first data byte gives the stage. 0 is met with the next request, 1 brings the packet
        // count and starts the fetching at packet 0, and 2 brings one packet: its index in bytes 7
        // to 10 and 128 bytes of content from byte 11.
        const quint8 answer = quint8(data.at(0));
        if (answer == 0) {
            sendFrame(0x08, QByteArray(1, '\x01') + QByteArray(10, '\0'));
        } else if (answer == 1 && data.size() >= 11) {
            // The count is stored high byte first: 00 00 01 2C means 300 packets.
            m_packetCount = quint8(data.at(7)) << 24 | quint8(data.at(8)) << 16 | quint8(data.at(9)) << 8
                    | quint8(data.at(10));
            say(m_line.stamp() + QStringLiteral("update %1 packets").arg(m_packetCount));
            requestPacket(0);
        } else if (answer == 2 && data.size() >= 11 + 128) {
            const quint32 index = quint8(data.at(7)) << 24 | quint8(data.at(8)) << 16 | quint8(data.at(9)) << 8
                    | quint8(data.at(10));
            // The expected index comes from the bytes already stored: 256 bytes mean packet 2 is
            // next. A repeated or out-of-order packet is dropped without a new request, so the
            // image can't gain a duplicate or a gap.
            if (index != quint32(m_packets.size() / 128))
                return;
            m_packets += data.mid(11, 128);
            if (index + 1 < m_packetCount) {
                requestPacket(index + 1);
                return;
            }
            const bool written = Sim::writeImage(m_updateOut, m_packets);
            say(m_line.stamp() + QStringLiteral("update done, %1 packets %2 %3")
                        .arg(m_packetCount).arg(written ? "written to" : "NOT written to", m_updateOut));
            // Clearing the name ends the update, and later answers are printed but no longer acted
            // on. This has to follow the message above, which still prints the name.
            m_updateOut.clear();
        }
    }

    void requestPacket(quint32 index)
    {
        // The index goes into bytes 7 to 10, high byte first, the same place where the unit's
        // packet answer carries it; the bytes between stay zero.
        QByteArray data(11, '\0');
        data[0] = 0x02;
        data[7] = char(index >> 24);
        data[8] = char(index >> 16);
        data[9] = char(index >> 8);
        data[10] = char(index);
        sendFrame(0x08, data);
    }

    const int m_type;
    Sim::Line m_line;
    QByteArray m_buffer;
    int m_rangeX = 255;
    int m_rangeY = 255;
    QString m_updateOut;
    QByteArray m_packets;
    quint32 m_packetCount = 0;
};

} // namespace

bool isType(const QString &type)
{
    // The comparison is by text, so "02" is not accepted although it is the same number as "2".
    static const QStringList types = { "2", "8", "19", "28" };
    return types.contains(type);
}

int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay)
{
    // Static storage keeps the box alive beyond this function and lets the lambda below use it
    // without a capture. It is built once, so a second call in the same process would keep the
    // first type.
    static Box box(type);
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace FF55BoxSim
