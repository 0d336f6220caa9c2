// mcu-sim: stands in for the head unit's MCU on a pseudo-terminal.
//
//   mcu-sim [--link PATH] [--delay MS] [--stay] [FRAME...]
//
// Prints "pty: /dev/pts/N", the device the head unit should open (--link
// also makes PATH a symlink to it). Each FRAME, from the command line
// (after --delay, default 500 ms, so that the head unit has configured the
// line) or one per line of standard input, is written to the line:
//   FA 01 13 15 00 FD AF        the bytes as hex (blanks and colons optional)
//   = 13 15 01 02               group, command and data: the simulator
//                               builds the frame with its own sequence
// Every frame received is printed decoded:
//   recv seq=05 group=11 cmd=57 len=1 data=01 check=B9 ok
// Bytes that are not part of a good frame are printed as "skip". The end of
// standard input ends the simulator unless --stay is given.

#include "SimLine.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <stdio.h>

using Sim::hex;
using Sim::say;

namespace {

class McuSim
{
public:
    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 115200, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    // One FRAME as described above; false when it is not understood.
    bool send(const QString &text)
    {
        QString hexText = text.trimmed();
        if (hexText.isEmpty())
            return true;
        const bool build = hexText.startsWith(QLatin1Char('='));
        if (build)
            hexText.remove(0, 1);
        QByteArray bytes;
        if (!Sim::parseHex(hexText, &bytes))
            return false;
        if (build) {
            if (bytes.size() < 2 || bytes.size() > 2 + 255)
                return false;
            const QByteArray data = bytes.mid(2);
            bytes = makeProtocolPackage(m_sequence++, quint8(bytes[0]), quint8(bytes[1]),
                                        reinterpret_cast<const quint8 *>(data.constData()),
                                        quint8(data.size()));
        }
        m_line.write(bytes);
        say(QStringLiteral("sent %1").arg(hex(bytes)));
        return true;
    }

private:
    // The internal frame cutter: resynchronises on the next start byte after
    // anything that is not a good frame.
    void cut()
    {
        int p = 0;
        QByteArray skipped;
        while (m_buffer.size() - p >= ZOV_FRAME_MIN_SIZE) {
            const int s = m_buffer.indexOf(char(ZOV_FRAME_START), p);
            if (s < 0) {
                skipped += m_buffer.mid(p);
                p = m_buffer.size();
                break;
            }
            skipped += m_buffer.mid(p, s - p);
            p = s;
            if (m_buffer.size() - s < ZOV_FRAME_MIN_SIZE)
                break;
            const int size = quint8(m_buffer.at(s + 4)) + ZOV_FRAME_MIN_SIZE;
            if (s + size > m_buffer.size())
                break;
            const QByteArray frame = m_buffer.mid(s, size);
            const bool good = quint8(frame.at(size - 1)) == ZOV_FRAME_END
                    && quint8(frame.at(size - 2)) == getProtocolCheckSum(frame, 0, size - 2);
            if (!good) {
                skipped += m_buffer.at(s);
                p = s + 1;
                continue;
            }
            flushSkipped(&skipped);
            print(frame);
            p = s + size;
        }
        flushSkipped(&skipped);
        m_buffer.remove(0, p);
    }

    static void flushSkipped(QByteArray *skipped)
    {
        if (!skipped->isEmpty())
            say(QStringLiteral("skip %1").arg(hex(*skipped)));
        skipped->clear();
    }

    static void print(const QByteArray &frame)
    {
        const int n = quint8(frame.at(4));
        say(QString::asprintf("recv seq=%02X group=%02X cmd=%02X len=%d data=%s check=%02X ok",
                              quint8(frame.at(1)), quint8(frame.at(2)), quint8(frame.at(3)), n,
                              frame.mid(5, n).toHex().toUpper().constData(), quint8(frame.at(5 + n))));
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    quint8 m_sequence = 0;
};

void usage()
{
    fprintf(stderr, "usage: mcu-sim [--link PATH] [--delay MS] [--stay] [FRAME...]\n"
                    "  FRAME: hex bytes (FA 01 13 15 00 FD AF) or '= group command data...'\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString linkPath;
    int delay = 500;
    bool stay = false;
    QStringList frames;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--link") && i + 1 < args.size()) {
            linkPath = args.at(++i);
        } else if (arg == QLatin1String("--delay") && i + 1 < args.size()) {
            delay = args.at(++i).toInt();
        } else if (arg == QLatin1String("--stay")) {
            stay = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage();
            return 0;
        } else {
            frames.append(arg);
        }
    }

    McuSim sim;
    if (!sim.openPty(linkPath))
        return 1;

    QTimer::singleShot(delay, [&] {
        for (const QString &frame : frames) {
            if (!sim.send(frame))
                fprintf(stderr, "mcu-sim: not a frame: %s\n", qPrintable(frame));
        }
    });

    Sim::readCommands(app, "mcu-sim", stay, delay, [&](const QString &line) { return sim.send(line); });
    return app.exec();
}
