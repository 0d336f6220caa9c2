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

#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString &line)
{
    out() << line << '\n';
    out().flush();
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

class McuSim
{
public:
    bool openPty(const QString &linkPath)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
            fprintf(stderr, "mcu-sim: no pseudo-terminal: %s\n", strerror(errno));
            return false;
        }
        char name[128];
        if (ptsname_r(m_master, name, sizeof(name)) != 0)
            return false;
        m_slavePath = QString::fromLocal8Bit(name);

        // Hold the slave open so that the line survives the head unit's
        // reopening it, and make it raw until the head unit sets it up.
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_slave < 0)
            return false;
        struct termios tio;
        tcgetattr(m_slave, &tio);
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(m_slave, TCSANOW, &tio);

        if (!linkPath.isEmpty()) {
            const QFileInfo info(linkPath);
            if (info.isSymLink())
                QFile::remove(linkPath);
            if (!QFile::link(m_slavePath, linkPath)) {
                fprintf(stderr, "mcu-sim: cannot link %s\n", qPrintable(linkPath));
                return false;
            }
        }
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { readLine(); });
        say(QStringLiteral("pty: %1").arg(m_slavePath));
        if (!linkPath.isEmpty())
            say(QStringLiteral("link: %1").arg(linkPath));
        return true;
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
        hexText.remove(QLatin1Char(' ')).remove(QLatin1Char(':')).remove(QLatin1Char('\t'));
        if (hexText.size() % 2 != 0 || QByteArray::fromHex(hexText.toLatin1()).toHex() != hexText.toLower().toLatin1())
            return false;
        QByteArray bytes = QByteArray::fromHex(hexText.toLatin1());
        if (build) {
            if (bytes.size() < 2 || bytes.size() > 2 + 255)
                return false;
            const QByteArray data = bytes.mid(2);
            bytes = makeProtocolPackage(m_sequence++, quint8(bytes[0]), quint8(bytes[1]),
                                        reinterpret_cast<const quint8 *>(data.constData()),
                                        quint8(data.size()));
        }
        writeAll(bytes);
        say(QStringLiteral("sent %1").arg(hex(bytes)));
        return true;
    }

private:
    void writeAll(const QByteArray &bytes)
    {
        int done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += int(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                struct pollfd pfd = { m_master, POLLOUT, 0 };
                ::poll(&pfd, 1, 100);
            } else {
                fprintf(stderr, "mcu-sim: write failed: %s\n", strerror(errno));
                return;
            }
        }
    }

    void readLine()
    {
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
        if (n <= 0)
            return;
        m_buffer.append(buffer, int(n));
        cut();
    }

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
            const ZovFrameView frame(m_buffer.mid(s, size));
            if (!frame.isValid()) {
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

    static void print(const ZovFrameView &frame)
    {
        say(QString::asprintf("recv seq=%02X group=%02X cmd=%02X len=%d data=%s check=%02X ok",
                              frame.sequence(), frame.group(), frame.command(), frame.dataLength(),
                              frame.data().toHex().toUpper().constData(), frame.checkSum()));
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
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

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            input.setEnabled(false);
            if (!stay)
                QTimer::singleShot(qMax(delay, 0) + 100, &app, &QCoreApplication::quit);
            return;
        }
        pending.append(buffer, int(n));
        int newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(newline));
            pending.remove(0, newline + 1);
            if (line.trimmed() == QLatin1String("quit")) {
                app.quit();
                return;
            }
            if (!sim.send(line))
                fprintf(stderr, "mcu-sim: not a frame: %s\n", qPrintable(line));
        }
    });
    return app.exec();
}
