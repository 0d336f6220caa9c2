/*
 * Plays the box's side of a serial line at 115200 baud, so that the unit can be driven and watched
 * from typed commands. Box::run() turns a command into frames and sends them; in the other
 * direction bytes collect in m_buffer, cut() takes whole frames out of it and received() decodes,
 * prints and in two cases answers them. Both directions rely on checkSum() covering the same
 * bytes. m_silent holds the answers back, and m_versionSent lets the version follow just one
 * answered status. exec() opens the line before it starts the commands, because run() sends on it.
 */
#include "Orvan11BoxSim.h"

#include "SimLine.h"

#include <QCoreApplication>

using Sim::hex;
using Sim::say;

namespace Orvan11BoxSim {
namespace {

const char kDefaultVersion[] = "ORVAN11-SIM-1.0";

// The range runs from L to the last data byte; frame() and cut() must agree on it, or the box
// would reject good frames or send bad ones. For 02 06 FF the XOR is FB, inverted 04.
quint8 checkSum(const QByteArray &bytes, int start, int count)
{
    quint8 x = 0;
    for (int i = start; i < start + count; ++i)
        x ^= quint8(bytes.at(i));
    return quint8(~x);
}

QByteArray frame(quint8 command, const QByteArray &data)
{
    QByteArray bytes = QByteArray::fromHex("0d24");
    // L counts the command as well as the data, hence the + 1. It is a single byte, so data may
    // hold at most 254 bytes. The sum goes on last, since it is taken over what the array holds at
    // that moment.
    bytes.append(char(data.size() + 1)).append(char(command)).append(data);
    return bytes.append(char(checkSum(bytes, 2, bytes.size() - 2)));
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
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

        if (c.verb == QLatin1String("key") && !c.words.isEmpty() && c.words.size() <= 2) {
            const int bits = c.number(c.words.at(0), 0, 255, 16);
            const QString how = c.words.value(1);
            // A number that does not parse or is out of range shows in c.ok, which is tested
            // before anything is sent, so a bad line leaves the unit's key state alone.
            if (!c.ok)
                return false;
            // A tap is two frames: the bits, then 00, which clears them all. Without the second
            // frame the key would stay held.
            if (how.isEmpty()) {
                key(bits);
                key(0);
            } else if (how == QLatin1String("press")) {
                key(bits);
            } else if (how == QLatin1String("release")) {
                key(0);
            } else {
                return false;
            }
        } else if ((c.verb == QLatin1String("touch") && c.words.size() == 3) || (c.verb == QLatin1String("tap") && c.words.size() == 2)) {
            // "touch" has an action word before the coordinates and "tap" has none, so the offset
            // both finds x and y and tells the two verbs apart below.
            const int offset = c.verb == QLatin1String("touch") ? 1 : 0;
            const int x = c.number(c.words.at(offset), 0, 0xFFFF, 10);
            const int y = c.number(c.words.at(offset + 1), 0, 0xFFFF, 10);
            if (!c.ok)
                return false;
            if (!offset) {
                touch(0x61, x, y);
                touch(0xE1, x, y);
            } else if (c.words.at(0) == QLatin1String("press")) {
                touch(0x61, x, y);
            } else if (c.words.at(0) == QLatin1String("move")) {
                touch(0xA1, x, y);
            } else if (c.words.at(0) == QLatin1String("release")) {
                touch(0xE1, x, y);
            } else {
                return false;
            }
        } else if (c.verb == QLatin1String("version")) {
            const QByteArray version = c.rest.isEmpty() ? QByteArray(kDefaultVersion) : c.rest.toLatin1();
            // Five pieces of eight bytes carry 40 characters; a longer text is refused here
            // because sendVersion() would cut it silently.
            if (version.size() > 40)
                return false;
            sendVersion(version);
        } else if (c.verb == QLatin1String("silent") && c.words.size() == 1
                   && (c.words.at(0) == QLatin1String("on") || c.words.at(0) == QLatin1String("off"))) {
            m_silent = c.words.at(0) == QLatin1String("on");
        } else if (c.verb == QLatin1String("=")) {
            QByteArray bytes;
            // The first byte becomes the command and the rest the data, so L equals the number of
            // bytes given, and 255 is the most it can hold.
            if (!Sim::parseHex(c.rest, &bytes) || bytes.isEmpty() || bytes.size() > 255)
                return false;
            m_line.send(frame(quint8(bytes.at(0)), bytes.mid(1)));
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(c.line, &bytes))
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void key(int bits)
    {
        m_line.send(frame(0x05, QByteArray(1, 0) + char(bits)));
    }

    void touch(int action, int x, int y)
    {
        // A zero byte leads the data, then the action, then each coordinate low byte first: x =
        // 300 (0x012C) goes out as 2C 01.
        QByteArray data(1, 0);
        data.append(char(action)).append(char(x)).append(char(x >> 8)).append(char(y)).append(char(y >> 8));
        m_line.send(frame(0x32, data));
    }

    // Five pieces of eight bytes, zero-padded.
    void sendVersion(const QByteArray &text)
    {
        // The padding gives every piece its full eight bytes, under commands 0x07 to 0x0B. The
        // default text has 15 characters: "ORVAN11-", then "SIM-1.0" and one zero, then three
        // pieces of zeros.
        QByteArray padded = text.left(40);
        padded.append(QByteArray(40 - padded.size(), 0));
        for (int piece = 0; piece < 5; ++piece)
            m_line.send(frame(quint8(0x07 + piece), padded.mid(piece * 8, 8)));
    }

    void cut()
    {
        // L leaves out the two start bytes, itself and the sum, so a frame is L + 4 bytes long and
        // the shortest, a command without data, is 5. The second start byte is tested with the
        // sum, since the cutter is given only the first.
        static const Sim::FrameShape shape = {
            char(0x0D), 5, [](const QByteArray &buffer, int start) { return quint8(buffer.at(start + 2)) + 4; },
            [](const QByteArray &bytes) {
                return quint8(bytes.at(1)) == 0x24 && quint8(bytes.back()) == checkSum(bytes, 2, bytes.size() - 3);
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &bytes) { received(bytes); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    // Sends the reply while the caller is still building its log text, so the printed note tells
    // what really happened to this frame.
    QString answer(const QByteArray &reply)
    {
        if (m_silent)
            return QStringLiteral(" (not acknowledged)");
        m_line.send(reply);
        return QStringLiteral(" (acknowledged)");
    }

    void received(const QByteArray &bytes)
    {
        const quint8 command = quint8(bytes.at(3));
        const QByteArray data = bytes.mid(4, bytes.size() - 5);
        // Reads past the end of the data give 0 instead of failing.
        auto at = [&data](int i) { return i < data.size() ? quint8(data.at(i)) : 0; };
        QString name;
        bool firstStatus = false;
        if (command == 0x00 && data == QByteArray::fromHex("01ff")) {
            name = QStringLiteral("status") + answer(frame(0x00, QByteArray::fromHex("ffff")));
            // A status that goes unanswered does not count, so after "silent off" the next one
            // still brings the version.
            firstStatus = !m_silent && !m_versionSent;
        } else if (command == 0x06 && data.size() == 6) {
            name = QStringLiteral("camera type=%1 front=%2 right=%3 track=%4 rader=%5")
                           .arg(at(0)).arg(at(3) & 1).arg(at(3) >> 1 & 1).arg(at(5) & 1).arg(at(5) >> 1 & 1)
                   + answer(frame(0x06, QByteArray::fromHex("ff")));
        } else if (command == 0x72 && data.size() == 3) {
            // The low 16 bits of the kHz: the band lies between 65536 and 131071.
            name = QStringLiteral("fm on=%1 frequency=%2").arg(at(0)).arg(0x10000 | at(1) << 8 | at(2));
        } else if (command == 0x02 && data.size() == 1) {
            name = at(0) == 0x05 ? QStringLiteral("own screen")
                 : at(0) == 0x30 ? QStringLiteral("call begun")
                 : at(0) == 0x31 ? QStringLiteral("call ended")
                                 : QStringLiteral("screen %1").arg(at(0), 2, 16, QLatin1Char('0'));
        }
        say(m_line.stamp() + QStringLiteral("recv %1").arg(hex(bytes)) + (name.isEmpty() ? QString() : QStringLiteral(" ") + name));
        // The version waits until the status line is printed, which keeps the log in the order of
        // events. The flag is never cleared, and the "version" command neither reads nor sets it.
        if (firstStatus) {
            m_versionSent = true;
            sendVersion(kDefaultVersion);
        }
    }

    Sim::Line m_line;
    // Carries bytes over between reads, as a frame may arrive in parts.
    QByteArray m_buffer;
    bool m_silent = false;
    bool m_versionSent = false;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    // Static, so that the lambda below can reach it without a capture and it outlives the event
    // loop.
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan11BoxSim
