// can-sim: stands in for a Raise CAN box on a pseudo-terminal.
//
//   can-sim [--link PATH] [--delay MS] [--stay] [--script FILE]
//           [--profile honda|vw0|vw1|none] [--mute] [COMMAND...]
//
// Prints "pty: /dev/pts/N", the device the head unit should open as its CAN
// port (--link also makes PATH a symlink to it). Every frame the head unit
// writes is printed decoded, and every acknowledgement byte (0xFF) too, each
// with the milliseconds since start, so the 30 ms pacing shows:
//   [   1234] recv 81 ready len=1 data=01 ok
//   [   1301] ack
// COMMANDs come from the command line (after --delay, default 500 ms), from
// standard input one per line, or from a script file (one per line, "wait MS"
// pauses, "#" starts a comment):
//   2E 24 02 C0 00 19            the bytes as hex, sent as they are
//   = 24 C0 00                   type and data: the simulator frames them
//   key CODE [held]              a steering-wheel key (type 0x20), pressed
//                                and released (or held, then released)
//   media CODE                   a media or phone key (type 0x2F, vw1)
//   doors HEX                    door status byte (type 0x24; vw0: type 0x41
//                                with the door bits)
//   turn right|left|off          turn signal byte of type 0x24
//   radar front|rear A B C D     four raw bytes (types 0x23 / 0x22): levels
//                                0..4 for Honda, distances for Volkswagen
//   angle DEGREES                the steering angle (type 0x29; vw0: 0x26)
//   climate LEFT RIGHT [fan N]   climate display in degrees Celsius, shown
//   version TEXT                 the box's version (type 0x30)
// Profiles: honda (the default) answers each ready command with a version
// and each steering-angle request with the current angle; vw0 and vw1 are a
// Volkswagen box in CAN sub-type 0 or 1 (the head unit's CanSubType): the
// frame layouts of that variant, a version for each ready round (0x81 00,
// 0x81 01), and in vw1 the angle for each request; none answers nothing.
// --mute keeps the profile's layouts but never answers (a box that never
// gives its version).

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <stdio.h>

#include <cmath>
#include <functional>

using Sim::hex;
using Sim::say;

namespace {

QByteArray twoBytes(int first, int second)
{
    QByteArray bytes;
    bytes.append(char(first));
    bytes.append(char(second));
    return bytes;
}

const char *commandName(quint8 command)
{
    switch (command) {
    case 0x81: return "ready";
    case 0x90: return "request";
    case 0xC0: return "source";
    case 0xC6: return "setting";
    case 0xC8: return "clock";
    default: return "";
    }
}

class CanSim
{
public:
    enum Profile { Honda, Volkswagen0, Volkswagen1, NoProfile };
    Profile profile = Honda;
    bool mute = false;

    bool setProfile(const QString &name)
    {
        if (name == QLatin1String("honda"))
            profile = Honda;
        else if (name == QLatin1String("vw0"))
            profile = Volkswagen0;
        else if (name == QLatin1String("vw1"))
            profile = Volkswagen1;
        else if (name == QLatin1String("none"))
            profile = NoProfile;
        else
            return false;
        return true;
    }

    bool open(const QString &linkPath)
    {
        m_clock.start();
        return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    // One COMMAND as described above; false when it is not understood.
    bool run(const QString &text)
    {
        const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            return true;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst().toLower();
        bool ok = true;
        auto number = [&ok](const QString &word, int base = 10) {
            bool good = false;
            const int value = word.toInt(&good, base);
            ok = ok && good;
            return value;
        };
        if (verb == QLatin1String("=")) {
            QByteArray bytes;
            if (!Sim::parseHex(words.join(QString()), &bytes))
                return false;
            send(quint8(bytes.at(0)), bytes.mid(1));
        } else if (verb == QLatin1String("key") && !words.isEmpty()) {
            const quint8 code = quint8(number(words.at(0)));
            const bool held = words.value(1) == QLatin1String("held");
            send(0x20, twoBytes(code, held ? 2 : 1));
            send(0x20, twoBytes(code, 0));
        } else if (verb == QLatin1String("media") && words.size() == 1) {
            send(0x2F, QByteArray(1, char(number(words.at(0)))));
        } else if (verb == QLatin1String("doors") && words.size() == 1) {
            m_doors = quint8(number(words.at(0), 16));
            if (profile == Volkswagen0) {
                // Bits 6, 7, 4, 5 of the status byte are the four doors.
                const int bits = ((m_doors >> 6) & 1) | ((m_doors >> 7) & 1) << 1 | ((m_doors >> 4) & 1) << 2
                        | ((m_doors >> 5) & 1) << 3;
                send(0x41, twoBytes(0x01, bits));
            } else {
                send(0x24, twoBytes(m_doors, m_turn));
            }
        } else if (verb == QLatin1String("turn") && words.size() == 1) {
            m_turn = words.at(0) == QLatin1String("right") ? 0x40 : words.at(0) == QLatin1String("left") ? 0x80 : 0;
            send(0x24, twoBytes(m_doors, m_turn));
        } else if (verb == QLatin1String("radar") && words.size() == 5) {
            QByteArray levels;
            for (int i = 1; i < 5; ++i)
                levels.append(char(number(words.at(i))));
            send(words.at(0) == QLatin1String("front") ? 0x23 : 0x22, levels);
        } else if (verb == QLatin1String("angle") && words.size() == 1) {
            m_angle = words.at(0).toDouble(&ok);
            sendAngle();
        } else if (verb == QLatin1String("climate") && words.size() >= 2) {
            const int fan = words.value(2) == QLatin1String("fan") ? number(words.value(3)) : 3;
            const double left = words.at(0).toDouble(&ok);
            const double right = words.at(1).toDouble();
            QByteArray data(profile == Volkswagen0 ? 5 : 9, '\0');
            data[0] = char(0xC0);                                   // on, A/C
            data[1] = char(0x10 | (fan & 7));                       // shown, fan
            if (profile == Honda || profile == NoProfile) {
                data[2] = char(qRound(left * 2));                   // half degrees
                data[3] = char(qRound(right * 2));
            } else {
                // Half-degree steps from 18.0 (vw0) or 16.0 (vw1), 1 the lowest.
                const double base = profile == Volkswagen0 ? 18.0 : 16.0;
                data[2] = char(qBound(0, qRound((left - base) * 2) + 1, 31));
                data[3] = char(qBound(0, qRound((right - base) * 2) + 1, 31));
            }
            send(0x21, data);
        } else if (verb == QLatin1String("version") && !words.isEmpty()) {
            send(0x30, words.join(QLatin1Char(' ')).toLatin1());
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(line, &bytes))
                return false;
            m_line.write(bytes);
            say(stamp() + QStringLiteral("sent %1").arg(hex(bytes)));
        }
        return ok;
    }

private:
    QString stamp() const
    {
        return QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()));
    }

    void send(quint8 type, const QByteArray &data)
    {
        const QByteArray frame =
                RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
        m_line.write(frame);
        say(stamp() + QStringLiteral("sent %1").arg(hex(frame)));
    }

    void sendAngle()
    {
        quint8 type = 0x29;
        double scale = 4608.0 / 40.0;
        if (profile == Volkswagen0) {
            type = 0x26;
            scale = 540.0 / -40.0;
        } else if (profile == Volkswagen1) {
            scale = 19918.0 / 40.0;
        }
        const qint16 raw = qint16(std::lround(m_angle * scale));
        send(type, twoBytes(raw & 0xFF, (raw >> 8) & 0xFF));
    }

    // Raise frames and acknowledgement bytes from the head unit.
    void cut()
    {
        int p = 0;
        while (p < m_buffer.size()) {
            if (quint8(m_buffer.at(p)) == RaiseFrame::Ack) {
                say(stamp() + QStringLiteral("ack"));
                ++p;
                continue;
            }
            if (quint8(m_buffer.at(p)) != RaiseFrame::StartByte) {
                say(stamp() + QStringLiteral("skip %1").arg(hex(m_buffer.mid(p, 1))));
                ++p;
                continue;
            }
            if (m_buffer.size() - p < RaiseFrame::MinSize)
                break;
            const int size = RaiseFrame::packageSize(m_buffer, p);
            if (p + size > m_buffer.size())
                break;
            if (!RaiseFrame::isAvailable(m_buffer, p, p + size - 1, size)) {
                say(stamp() + QStringLiteral("skip %1").arg(hex(m_buffer.mid(p, 1))));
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
        const quint8 command = quint8(frame.at(1));
        const QByteArray data = frame.mid(3, quint8(frame.at(2)));
        say(stamp() + QStringLiteral("recv %1 %2 len=%3 data=%4 ok")
                              .arg(command, 2, 16, QLatin1Char('0'))
                              .arg(QLatin1String(commandName(command)))
                              .arg(data.size())
                              .arg(QString::fromLatin1(data.toHex().toUpper())));
        if (mute || profile == NoProfile)
            return;
        if (profile == Honda) {
            if (command == 0x81)
                send(0x30, "RAISE-HONDA-SIM V1.0");
            else if (command == 0x90 && data.startsWith('\x29'))
                sendAngle();
            return;
        }
        // A Volkswagen round is 0x81 {00}, 0x81 {01}: answered after the second.
        if (command == 0x81 && data == QByteArray(1, '\x01'))
            send(0x30, "RAISE-VW-SIM V1.0");
        else if (profile == Volkswagen1 && command == 0x90 && data.startsWith('\x29'))
            sendAngle();
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
    quint8 m_doors = 0;
    quint8 m_turn = 0;
    double m_angle = 0;
};

void usage()
{
    fprintf(stderr, "usage: can-sim [--link PATH] [--delay MS] [--stay] [--script FILE] "
                    "[--profile honda|vw0|vw1|none] [--mute] [COMMAND...]\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CanSim sim;
    Sim::Options options;
    const int exitCode = Sim::parseOptions(app.arguments().mid(1), "can-sim", usage, &options,
                                           [&sim](const QStringList &args, int &i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--profile") && i + 1 < args.size()) {
            if (!sim.setProfile(args.at(++i))) {
                fprintf(stderr, "can-sim: unknown profile %s\n", qPrintable(args.at(i)));
                usage();
                return Sim::Arg::Bad;
            }
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--mute")) {
            sim.mute = true;
            return Sim::Arg::Taken;
        }
        return Sim::Arg::Unknown;
    });
    if (exitCode >= 0)
        return exitCode;
    if (!sim.open(options.linkPath))
        return 1;

    Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
               [&](const QString &line) { return sim.run(line); });
    return app.exec();
}
