#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;
class QSocketNotifier;

// What the simulators a person drives share: the pseudo-terminal that stands
// in for a serial line, printing, and commands read from standard input.
namespace Sim {

void say(const QString &line);
QString hex(const QByteArray &bytes);

class Line
{
public:
    // Opens the pseudo-terminal (raw, at the given speed until the head unit
    // sets it up) and prints "pty: /dev/pts/N"; linkPath, when given, becomes
    // a symlink to it. onBytes gets every chunk the head unit writes.
    bool open(const QString &linkPath, unsigned baud, std::function<void(const QByteArray &)> onBytes);
    void write(const QByteArray &bytes);
    // Writes the bytes and prints them: "[    312] sent 2E 81 01 01 7C".
    void send(const QByteArray &bytes);
    // The milliseconds since the line opened, as "[    312] ".
    QString stamp() const;

private:
    QElapsedTimer m_clock;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::function<void(const QByteArray &)> m_onBytes;
};

// The frames a simulator reads from the head unit.
struct FrameShape {
    char startByte;
    int minSize;
    std::function<int(const QByteArray &buffer, int start)> size;   // given minSize bytes from start
    std::function<bool(const QByteArray &frame)> valid;
};

// Cuts the good frames from the front of buffer, each to onFrame, trying
// every start byte; the bytes of no good frame go to onSkipped in runs. An
// unfinished frame stays in the buffer for the next bytes.
void cutFrames(QByteArray *buffer, const FrameShape &shape, const std::function<void(const QByteArray &)> &onFrame,
               const std::function<void(const QByteArray &)> &onSkipped);

// Standard input line by line to handle (false: not understood, reported on
// stderr under name); "quit" quits; the end of input quits after delay ms
// unless stay.
void readCommands(QCoreApplication &app, const char *name, bool stay, int delay,
                  std::function<bool(const QString &)> handle);

// Runs the lines one after the other through handle; "wait MS" pauses
// (on the event loop), "#" starts a comment.
void runScript(QStringList lines, const char *name, std::function<bool(const QString &)> handle);
// A script file's lines; false, reported on stderr under name, when it
// cannot be read.
bool readScript(const QString &path, const char *name, QStringList *lines);
// Writes a received image to path and closes it, so that whoever reads the
// line said next finds the whole file; false when it could not.
bool writeImage(const QString &path, const QByteArray &image);

// After delay ms runs commands as a script, then reads standard input as
// readCommands does.
void start(QCoreApplication &app, const char *name, const QStringList &commands, bool stay,
           int delay, std::function<bool(const QString &)> handle);

// The command line every simulator shares: --link PATH, --delay MS,
// --stay, --script FILE (its lines follow the commands; implies --stay),
// --help, and COMMANDs.
struct Options {
    QString linkPath;
    int delay = 500;
    bool stay = false;
    QStringList commands;
};
enum class Arg { Unknown, Taken, Bad };
// Reads args into options; own is asked first for each argument and may take
// it (moving i past its value) or refuse it (Bad, reported by own). Returns
// -1 to go on, otherwise the exit code: 0 after --help, 2 for a bad option,
// 1 for a script that cannot be read.
int parseOptions(const QStringList &args, const char *name, void (*usage)(), Options *options,
                 const std::function<Arg(const QStringList &args, int &i)> &own);

// Hex bytes with optional blanks and colons; false when text is not that.
bool parseHex(QString text, QByteArray *bytes);

// One command line: its first word in lower case, the rest as typed and the
// rest's words in lower case.
struct Command {
    QString line;
    QString verb;
    QString rest;
    QStringList words;
    // Cleared by number() when a word is not a number in its range.
    bool ok = true;

    explicit Command(const QString &text);
    bool isEmpty() const { return line.isEmpty(); }
    // The word as a number (decimal, 0x hex or 0 octal with base 0).
    int number(const QString &word, int low, int high, int base = 0);
};

} // namespace Sim
