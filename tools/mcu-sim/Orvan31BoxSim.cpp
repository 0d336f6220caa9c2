/*
 * Plays a box on a pseudo terminal in both directions: typed commands become frames to the unit,
 * and frames from the unit are printed and, during a firmware update, answered. run turns one line
 * into sends and returns false for a line it refuses, while incoming bytes gather in m_buffer
 * until cut hands frames to received. An update is a chain of replies: announced stores the size,
 * check value and name and asks for packet 0, then packet appends the bytes and asks for the next
 * until the image is complete. Multi-byte numbers travel low byte first.
 */
#include "Orvan31BoxSim.h"

#include "KeyBoxFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QMap>

#include <cmath>

using Sim::hex;
using Sim::say;

namespace Orvan31BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "home", 0x19 },  { "d7", 0x20 },    { "call", 0x23 },    { "hangup", 0x24 },  { "launch2", 0x36 },
        { "next", 0x3B },  { "prev", 0x3C },  { "back", 0x3F },    { "enter", 0x40 },   { "right", 0x41 },
        { "left", 0x42 },  { "up", 0x51 },    { "down", 0x52 },    { "launch5", 0x53 }, { "launch6", 0x54 },
        { "e3", 0xE3 },    { "voice", 0xF1 },
    };
    return names;
}

// The caller must make sure that four bytes exist from at on. The quint8 cast stops a byte of 0x80
// or more from being sign-extended over the higher bytes; 80 02 00 00 gives 640.
quint32 low32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

QByteArray low32Bytes(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

// The unit's check value: the size, plus every byte shifted by its low
// four bits.
quint32 checkValue(const QByteArray &text)
{
    // The sum wraps at 32 bits. For "AB" it is 2 + (0x41 << 1) + (0x42 << 2) = 2 + 130 + 264 =
    // 396. It doesn't depend on the order of the bytes; the index test in packet is what keeps the
    // packets in order.
    quint32 value = quint32(text.size());
    for (char c : text)
        value += quint32(quint8(c)) << (quint8(c) & 15);
    return value;
}

// For lo and hi *ok is left untouched, so the caller has to set it to true first. Numbers may be
// 1..254, as 0 and 255 stand for lo and hi.
int temperature(const QString &word, bool *ok)
{
    if (word == QLatin1String("lo"))
        return 0;
    if (word == QLatin1String("hi"))
        return 0xFF;
    const int value = word.toInt(ok);
    *ok = *ok && value > 0 && value < 0xFF;
    return value;
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
        // The callback holds this, so the box must outlive its line. Bytes may come in pieces and
        // are collected here before cut looks for frames.
        return m_line.open(linkPath, 115200, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    bool run(const QString &text)
    {
        Sim::Command c(text);
        if (c.isEmpty())
            return true;

        if (c.verb == QLatin1String("key") && c.words.size() == 1) {
            const int code = keyNames().contains(c.words.at(0)) ? keyNames().value(c.words.at(0)) : c.number(c.words.at(0), 0, 255);
            if (!c.ok)
                return false;
            send(0x05, 0x12, QByteArray(1, char(code)));
        } else if ((c.verb == QLatin1String("touch") && c.words.size() == 3) || (c.verb == QLatin1String("tap") && c.words.size() == 2)) {
            const int offset = c.verb == QLatin1String("touch") ? 1 : 0;
            const int x = c.number(c.words.at(offset), 0, 0xFFFF);
            const int y = c.number(c.words.at(offset + 1), 0, 0xFFFF);
            static const QMap<QString, int> actions = { { "press", 1 }, { "move", 2 }, { "release", 3 } };
            if (!c.ok || (offset && !actions.contains(c.words.at(0))))
                return false;
            auto touch = [&](int state) {
                // The state, then X and Y low byte first: X 300 goes as 2C 01.
                send(0x05, 0x13, QByteArray() + char(state) + char(x) + char(x >> 8) + char(y) + char(y >> 8));
            };
            if (offset) {
                touch(actions.value(c.words.at(0)));
            } else {
                touch(1);
                touch(3);
            }
        } else if (c.verb == QLatin1String("power") && c.words.size() == 1) {
            static const QMap<QString, int> requests = { { "off", 1 }, { "on", 2 }, { "on3", 3 } };
            if (!requests.contains(c.words.at(0)))
                return false;
            send(0x01, 0x03, QByteArray(1, char(requests.value(c.words.at(0)))));
        } else if (c.verb == QLatin1String("volume") && c.words.size() == 1) {
            const int value = c.number(c.words.at(0), 0, 255);
            if (!c.ok)
                return false;
            send(0x01, 0x0A, QByteArray(1, char(value)));
        } else if (c.verb == QLatin1String("setup") && c.words.size() == 1) {
            const quint32 value = c.words.at(0).toUInt(&c.ok, 16);
            if (!c.ok)
                return false;
            send(0x01, 0x75, low32Bytes(value));
        } else if (c.verb == QLatin1String("dataset") && c.words.size() == 1) {
            const int set = c.number(c.words.at(0), 0, 255);
            if (!c.ok)
                return false;
            send(0x01, 0x76, QByteArray(1, char(set)));
        } else if (c.verb == QLatin1String("steer") && c.words.size() == 1) {
            const int degrees = c.number(c.words.at(0), -40, 40);
            if (!c.ok)
                return false;
            // The fewest steps the unit (truncating) reads as the degrees asked for.
            const int magnitude = qMin(127, int(std::ceil(std::abs(degrees) * 127.0 / 40 - 1e-9)));
            // Bit 7 is the sign and the low seven bits the size, hence the limit of 127. For 10
            // degrees, 31.75 rounds up to 32, which reads back as 10.07; -10 goes as 0xA0.
            send(0x02, 0x09, QByteArray(1, char((degrees < 0 ? 0x80 : 0) | magnitude)));
        } else if (c.verb == QLatin1String("radar") && c.words.size() == 8) {
            QByteArray levels;
            for (const QString &word : c.words)
                levels.append(char(c.number(word, 0, 255)));
            if (!c.ok)
                return false;
            send(0x02, 0x0B, levels);
        } else if (c.verb == QLatin1String("climate")) {
            return climate(c.words);
        } else if (c.verb == QLatin1String("lights") && c.words.size() == 1
                   && (c.words.at(0) == QLatin1String("on") || c.words.at(0) == QLatin1String("off"))) {
            send(0x02, 0x30, QByteArray(1, char(c.words.at(0) == QLatin1String("on") ? 1 : 0)));
        } else if (c.verb == QLatin1String("echo")) {
            QByteArray data;
            if (!c.rest.isEmpty() && !Sim::parseHex(c.rest, &data))
                return false;
            // The complete frame is kept because received compares the unit's answer with it byte
            // for byte, header and sum included.
            m_echo = KeyBoxFrame::make55AA(0x01, 0x02, data.constData(), data.size());
            m_line.send(m_echo);
        } else if (c.verb == QLatin1String("version") && !c.words.isEmpty() && c.words.size() <= 2) {
            const QStringList parts = c.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2)
                send(0x07, 0x20, parts.at(1).toLatin1());
            send(0x07, 0x21, parts.at(0).toLatin1() + '\0');
        } else if (c.verb == QLatin1String("state") && c.words.size() == 1) {
            const int state = c.number(c.words.at(0), 0, 255);
            if (!c.ok)
                return false;
            send(0x07, 0x12, QByteArray(1, char(state)));
        } else if (c.verb == QLatin1String("request") && c.words.size() == 1) {
            const quint32 index = c.words.at(0).toUInt(&c.ok, 0);
            if (!c.ok)
                return false;
            send(0x07, 0x11, low32Bytes(index));
        } else if (c.verb == QLatin1String("reannounce") && c.words.isEmpty()) {
            send(0x07, 0x10, QByteArray());
        } else if (c.verb == QLatin1String("=")) {
            QByteArray bytes;
            // The length byte counts type and command too, which leaves at most 253 data bytes.
            if (!Sim::parseHex(c.rest, &bytes) || bytes.size() < 2 || bytes.size() > 2 + 253)
                return false;
            send(quint8(bytes.at(0)), quint8(bytes.at(1)), bytes.mid(2));
        } else {
            // A known command with the wrong number of words also ends up here and is refused
            // unless the whole line reads as hex.
            QByteArray bytes;
            if (!Sim::parseHex(c.line, &bytes))
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    bool climate(const QStringList &words)
    {
        if (words.isEmpty() || (words.at(0) != QLatin1String("auto") && words.at(0) != QLatin1String("manual")))
            return false;
        // Flags, left and right temperature, fan, direction; the fan is 1 unless given. "auto ac
        // 20 22 fan 3" gives 84 14 16 03 00.
        quint8 d[5] = { 0, 0, 0, 1, 0 };
        if (words.at(0) == QLatin1String("auto"))
            d[0] |= 0x04;
        QList<int> temperatures;
        for (int i = 1; i < words.size(); ++i) {
            const QString &word = words.at(i);
            bool ok = true;
            if (word == QLatin1String("ac")) {
                d[0] |= 0x80;
            } else if (word == QLatin1String("inner")) {
                d[0] |= 0x01;
            } else if (word == QLatin1String("off")) {
                // Off is fan 0, and the last word wins: "fan 3 off" ends with 0, "off fan 3" with
                // 3.
                d[3] = 0;
            } else if (word == QLatin1String("fan") && i + 1 < words.size()) {
                const int fan = words.at(++i).toInt(&ok);
                if (!ok || fan < 1 || fan > 7)
                    return false;
                d[3] = quint8(fan);
            } else if (word == QLatin1String("dir") && i + 1 < words.size()) {
                const QString direction = words.at(++i);
                const int value = direction == QLatin1String("off") ? 0x80 : direction.toInt(&ok);
                if (!ok || value < 0 || (value > 7 && value != 0x80))
                    return false;
                d[4] = quint8(value);
            } else {
                // Any other word must be a temperature, the first left and the second right. A fan
                // or dir without its value lands here too and fails.
                const int value = temperature(word, &ok);
                if (!ok || temperatures.size() == 2)
                    return false;
                temperatures << value;
            }
        }
        if (temperatures.size() != 2)
            return false;
        d[1] = quint8(temperatures.at(0));
        d[2] = quint8(temperatures.at(1));
        send(0x02, 0x0E, QByteArray(reinterpret_cast<const char *>(d), 5));
        return true;
    }

    void send(quint8 type, quint8 command, const QByteArray &data)
    {
        m_line.send(KeyBoxFrame::make55AA(type, command, data.constData(), data.size()));
    }

    void cut()
    {
        static const Sim::FrameShape shape = {
            char(0x55), 6, [](const QByteArray &buffer, int start) { return KeyBoxFrame::Frame55AA.size(buffer, start); },
            [](const QByteArray &frame) {
                return KeyBoxFrame::Frame55AA.isAvailable(frame, 0, frame.size() - 1, frame.size());
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        const quint8 type = quint8(frame.at(3));
        const quint8 command = quint8(frame.at(4));
        const QByteArray data = frame.mid(5, quint8(frame.at(2)) - 2);
        QString line = m_line.stamp() + QString::asprintf("recv %02X %02X len=%d data=%s ok", type, command,
                                                          int(data.size()), data.toHex().toUpper().constData());
        QString name;
        if (type == 0x01 && command == 0x01) {
            name = QStringLiteral("start");
        } else if (type == 0x01 && command == 0x02) {
            name = frame == m_echo ? QStringLiteral("echo") : QStringLiteral("echo, not the one sent (bad)");
            // An echo is good for one answer; a second answer finds m_echo empty and is printed as
            // bad.
            m_echo.clear();
        } else if (type == 0x01 && command == 0x75 && data.size() == 4) {
            // The size tests in these branches are needed because low32 reads four bytes
            // unchecked. A shorter frame is still printed, but without a name or a reply.
            name = QStringLiteral("setup word 0x%1").arg(low32(data, 0), 8, 16, QLatin1Char('0'));
        } else if (type == 0x07 && command == 0x10 && data.size() >= 8) {
            name = announced(data);
        } else if (type == 0x07 && command == 0x11 && data.size() >= 4) {
            name = packet(low32(data, 0), data.mid(4));
        }
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        // Printed last, so the update's own lines come out ahead of the frame that caused them.
        say(line);
    }

    QString announced(const QByteArray &data)
    {
        // Everything from an earlier update is replaced, so a new announcement halfway starts
        // again from packet 0.
        m_size = low32(data, 0);
        m_check = low32(data, 4);
        m_name = QString::fromLatin1(data.mid(8));
        m_image.clear();
        send(0x07, 0x12, QByteArray(1, '\0'));
        send(0x07, 0x11, low32Bytes(0));
        return QStringLiteral("announce %1 size %2 check %3").arg(m_name).arg(m_size).arg(m_check, 8, 16, QLatin1Char('0'));
    }

    QString packet(quint32 index, const QByteArray &bytes)
    {
        // Packets before the last are full, so the image size over 128 is the index expected next:
        // 256 bytes held means packet 2. A repeated or skipped packet is named bad and asks for
        // nothing. m_size 0 means no update is running.
        if (m_size == 0 || index != quint32(m_image.size() / 128) || bytes.isEmpty() || bytes.size() > 128)
            return QStringLiteral("update packet %1 unexpected (bad)").arg(index);
        m_image += bytes;
        if (index == 0)
            send(0x07, 0x12, QByteArray(1, '\1'));
        if (quint32(m_image.size()) < m_size) {
            // Only the packet that completes the image may be short: 300 bytes come as 128, 128
            // and 44.
            if (bytes.size() != 128)
                return QStringLiteral("update packet %1 short (bad)").arg(index);
            send(0x07, 0x11, low32Bytes(index + 1));
            return QStringLiteral("update packet %1").arg(index);
        }
        // Must be worked out before m_size is cleared. A last packet that overshoots the announced
        // size fails here too.
        const bool good = quint32(m_image.size()) == m_size && checkValue(m_image) == m_check;
        // Ends the update, good or bad; later packets are refused until the next announcement.
        m_size = 0;
        if (!good) {
            send(0x07, 0x12, QByteArray(1, '\2'));
            say(QStringLiteral("update: bad size or check value"));
            return QStringLiteral("update packet %1 last").arg(index);
        }
        send(0x07, 0x12, QByteArray(1, char(0xFF)));
        send(0x07, 0x20, QByteArrayLiteral("BOOT1"));
        send(0x07, 0x21, "#SW_UP#" + m_name.toLatin1() + '\0');
        say(QStringLiteral("update: done, %1 packets").arg(index + 1));
        return QStringLiteral("update packet %1 last").arg(index);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_echo;
    quint32 m_size = 0;
    quint32 m_check = 0;
    QString m_name;
    QByteArray m_image;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan31BoxSim
