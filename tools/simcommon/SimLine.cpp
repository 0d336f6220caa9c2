/*
 * Gives simulator programs a pseudo-terminal in place of a serial port and a command loop, both
 * driven by the Qt event loop. Bytes arriving from the other side reach the caller's callback in
 * arbitrary chunks, which cutFrames can turn into whole frames once they are gathered in a buffer;
 * answers go back through Line. Commands from arguments, a script file and standard input all end
 * in the same handle function. Line::open has to succeed before anything is written or stamped.
 */
#include "SimLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace Sim {

void say(const QString &line)
{
    // Flushing each line lets a program reading stdout through a pipe see it at once.
    static QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

static speed_t speedOf(unsigned baud)
{
    // A speed outside the list becomes 115200 instead of an error.
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
    }
}

bool Line::open(const QString &linkPath, unsigned baud, std::function<void(const QByteArray &)> onBytes)
{
    m_clock.start();
    m_onBytes = std::move(onBytes);
    // O_NONBLOCK makes a full line report EAGAIN, which write() answers by polling.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        fprintf(stderr, "no pseudo-terminal: %s\n", strerror(errno));
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof(name)) != 0)
        return false;
    const QString slavePath = QString::fromLocal8Bit(name);

    // Hold the slave open so that the line survives the head unit's
    // reopening it, and make it raw until the head unit sets it up.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0)
        return false;
    struct termios tio;
    tcgetattr(m_slave, &tio);
    // Raw mode also turns echo off; with echo, bytes written to the master would come back as if
    // the other side had sent them.
    cfmakeraw(&tio);
    cfsetispeed(&tio, speedOf(baud));
    cfsetospeed(&tio, speedOf(baud));
    tcsetattr(m_slave, TCSANOW, &tio);

    if (!linkPath.isEmpty()) {
        // Only a symlink is replaced, even a dangling one; a real file at this path stays and
        // makes open() fail.
        if (QFileInfo(linkPath).isSymLink())
            QFile::remove(linkPath);
        if (!QFile::link(slavePath, linkPath)) {
            fprintf(stderr, "cannot link %s\n", qPrintable(linkPath));
            return false;
        }
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    // The lambda keeps this, so the Line must stay at its address while events run. A burst over
    // 4096 bytes arrives in several calls.
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] {
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
        if (n > 0 && m_onBytes)
            m_onBytes(QByteArray(buffer, int(n)));
    });
    say(QStringLiteral("pty: %1").arg(slavePath));
    if (!linkPath.isEmpty())
        say(QStringLiteral("link: %1").arg(linkPath));
    return true;
}

void Line::write(const QByteArray &bytes)
{
    // The terminal may take only part: if 6 of 10 bytes go, the next round offers the last 4 from
    // offset 6. No events run on this thread meanwhile.
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += int(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            struct pollfd pfd = { m_master, POLLOUT, 0 };
            ::poll(&pfd, 1, 100);
        } else {
            fprintf(stderr, "write failed: %s\n", strerror(errno));
            return;
        }
    }
}

void readCommands(QCoreApplication &app, const char *name, bool stay, int delay,
                  std::function<bool(const QString &)> handle)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // Keeps an unfinished line between activations; the lambda copies only the pointer.
    auto *pending = new QByteArray;
    QObject::connect(input, &QSocketNotifier::activated, [=, &app] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            // End of input stays readable, so an enabled notifier would fire without pause. The
            // extra 100 ms lets commands that start() set for the same delay run first: 500 gives
            // 600.
            input->setEnabled(false);
            if (!stay)
                QTimer::singleShot(qMax(delay, 0) + 100, &app, &QCoreApplication::quit);
            return;
        }
        pending->append(buffer, int(n));
        int newline;
        while ((newline = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending->left(newline));
            pending->remove(0, newline + 1);
            if (line.trimmed() == QLatin1String("quit")) {
                app.quit();
                return;
            }
            if (!handle(line))
                fprintf(stderr, "%s: not understood: %s\n", name, qPrintable(line));
        }
    });
}

// A wait hands the remaining lines to a timer and returns: for "a", "wait 200", "b", a later call
// gets only "b". The name pointer has to stay valid until then.
void runScript(QStringList lines, const char *name, std::function<bool(const QString &)> handle)
{
    while (!lines.isEmpty()) {
        const QString line = lines.takeFirst().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.startsWith(QLatin1String("wait "))) {
            QTimer::singleShot(line.mid(5).toInt(), [=] { runScript(lines, name, handle); });
            return;
        }
        if (!line.isEmpty() && !handle(line))
            fprintf(stderr, "%s: not understood: %s\n", name, qPrintable(line));
    }
}

bool readScript(const QString &path, const char *name, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "%s: cannot read %s\n", name, qPrintable(path));
        return false;
    }
    *lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    return true;
}

bool writeImage(const QString &path, const QByteArray &image)
{
    QFile out(path);
    // A short write counts as failure, and flushing brings out errors of buffered data here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(image) != image.size() || !out.flush())
        return false;
    out.close();
    return out.error() == QFileDevice::NoError;
}

int parseOptions(const QStringList &args, const char *name, void (*usage)(), Options *options,
                 const std::function<Arg(const QStringList &args, int &i)> &own)
{
    QString scriptPath;
    for (int i = 0; i < args.size(); ++i) {
        const Arg taken = own(args, i);
        if (taken == Arg::Bad)
            return 2;
        if (taken == Arg::Taken)
            continue;
        const QString &arg = args.at(i);
        // An option lacking its value matches no branch below and ends among the commands.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--link") && hasValue) {
            options->linkPath = args.at(++i);
        } else if (arg == QLatin1String("--delay") && hasValue) {
            options->delay = args.at(++i).toInt();
        } else if (arg == QLatin1String("--script") && hasValue) {
            scriptPath = args.at(++i);
        } else if (arg == QLatin1String("--stay")) {
            options->stay = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage();
            return 0;
        } else {
            options->commands.append(arg);
        }
    }
    // Read after the loop, so script lines follow the commands wherever --script stood. Staying is
    // needed because the quit timer takes no account of a script's waits.
    if (!scriptPath.isEmpty()) {
        QStringList script;
        if (!readScript(scriptPath, name, &script))
            return 1;
        options->commands += script;
        options->stay = true;
    }
    return -1;
}

void start(QCoreApplication &app, const char *name, const QStringList &commands, bool stay,
           int delay, std::function<bool(const QString &)> handle)
{
    // Both sources wait for the event loop; a line typed during the delay is handled before these
    // commands.
    QTimer::singleShot(delay, &app, [commands, name, handle] { runScript(commands, name, handle); });
    readCommands(app, name, stay, delay, handle);
}

void Line::send(const QByteArray &bytes)
{
    write(bytes);
    say(stamp() + QStringLiteral("sent %1").arg(hex(bytes)));
}

QString Line::stamp() const
{
    return QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()));
}

void cutFrames(QByteArray *buffer, const FrameShape &shape, const std::function<void(const QByteArray &)> &onFrame,
               const std::function<void(const QByteArray &)> &onSkipped)
{
    // Everything before p is settled and removed at the end, so the callbacks must not change the
    // buffer.
    int p = 0;
    QByteArray skipped;
    auto flushSkipped = [&] {
        if (!skipped.isEmpty())
            onSkipped(skipped);
        skipped.clear();
    };
    while (p < buffer->size()) {
        const int s = buffer->indexOf(shape.startByte, p);
        if (s < 0) {
            skipped += buffer->mid(p);
            p = buffer->size();
            break;
        }
        skipped += buffer->mid(p, s - p);
        p = s;
        // The size can't be asked yet; p stays on the start byte, which keeps the tail.
        if (buffer->size() - s < shape.minSize)
            break;
        const int size = shape.size(*buffer, s);
        if (s + size > buffer->size())
            break;
        const QByteArray frame = buffer->mid(s, size);
        if (!shape.valid(frame)) {
            // Only the start byte is given up, as a good frame may begin inside the rejected
            // bytes. With size 5, 2E 2E 81 01 01 7C fails at 0, then 2E 81 01 01 7C is tried at 1.
            skipped += buffer->at(s);
            p = s + 1;
            continue;
        }
        // Skipped bytes go out before the frame to keep the order of arrival.
        flushSkipped();
        onFrame(frame);
        p = s + size;
    }
    flushSkipped();
    buffer->remove(0, p);
}

bool parseHex(QString text, QByteArray *bytes)
{
    text.remove(QLatin1Char(' ')).remove(QLatin1Char(':')).remove(QLatin1Char('\t'));
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    const QByteArray parsed = QByteArray::fromHex(text.toLatin1());
    // fromHex passes over characters that are not hex, so converting back exposes them: "2G81"
    // returns as "0281".
    if (parsed.toHex() != text.toLower().toLatin1())
        return false;
    *bytes = parsed;
    return true;
}

// Each member is built from earlier ones, so their declaration order matters. "Send 2E  7C" gives
// verb "send", rest "2E  7C" and words "2e", "7c".
Command::Command(const QString &text)
    : line(text.trimmed())
    , verb(line.section(QLatin1Char(' '), 0, 0).toLower())
    , rest(line.section(QLatin1Char(' '), 1).trimmed())
    , words(rest.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts))
{
}

int Command::number(const QString &word, int low, int high, int base)
{
    bool good = false;
    const int value = word.toInt(&good, base);
    // Once false, ok stays false, so a caller can read several numbers and check once. The value
    // returns regardless: 300 with a limit of 255 yields 300 and clears ok.
    ok = ok && good && value >= low && value <= high;
    return value;
}

} // namespace Sim
