/*
 * Simulates two different boxes, one at 9600 and one at 115200 baud, which share touchArgs() for
 * their touch commands. In both, run() turns a typed line into bytes for the unit, while received
 * bytes pass through m_buffer and cut() to received(), which prints them. The first box just
 * prints. The second also takes part in a firmware update: it accepts an offer, asks for packets
 * one at a time, gathers them in m_image and treats a pause in the packets as the end. Each exec()
 * opens its line before starting the commands, since run() sends on it.
 */
#include "Orvan1415BoxSim.h"

#include "Box55AAFrame.h"
#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace {

// Parses "press|move|release X Y" (move only when allowed) or "X Y" for tap.
bool touchArgs(const QStringList &words, bool tap, bool moveAllowed, QString *action, int *x, int *y)
{
    // A tap has no action word, so its coordinates start at word 0: "tap 10 20" has two words,
    // "touch press 10 20" three. The size test comes first because the at() calls below need the
    // words to exist.
    const int offset = tap ? 0 : 1;
    if (words.size() != offset + 2)
        return false;
    // Base 0 lets a number be written in decimal or as 0x hex; a leading 0 means octal, so 010 is
    // 8. Each coordinate travels in one byte, hence the limit of 255.
    bool okX = false;
    bool okY = false;
    *x = words.at(offset).toInt(&okX, 0);
    *y = words.at(offset + 1).toInt(&okY, 0);
    if (!okX || !okY || *x < 0 || *x > 255 || *y < 0 || *y > 255)
        return false;
    *action = tap ? QStringLiteral("tap") : words.at(0);
    // The action is filled in even when it is refused here, so callers must look at the result
    // before they use it.
    return tap || *action == QLatin1String("press") || *action == QLatin1String("release")
            || (moveAllowed && *action == QLatin1String("move"));
}

} // namespace

namespace Orvan14BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "mute", 1 }, { "call", 2 }, { "hangup", 3 }, { "voice", 4 }, { "home", 5 }, { "go", 6 },
        { "prev", 14 }, { "next", 15 }, { "vol+", 18 }, { "back", 19 }, { "vol-", 20 }, { "enter", 22 },
        { "left", 23 }, { "up", 25 }, { "right", 26 }, { "down", 28 },
    };
    return names;
}

// Names the unit's frames for the log; an empty result leaves the frame printed as plain hex. For
// type 0x3F every value but 0 counts as in use.
QString frameName(quint8 type, quint8 value)
{
    if (type == 0x2F && value == 0x40)
        return QStringLiteral("amplifier on (AMP on)");
    if (type == 0x2F && value == 0x80)
        return QStringLiteral("amplifier on");
    if (type == 0x2F && value == 0x00)
        return QStringLiteral("amplifier off");
    if (type == 0x3F)
        return value ? QStringLiteral("speaker path in use") : QStringLiteral("speaker path idle");
    return QString();
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 9600, [this](const QByteArray &bytes) {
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
            // Stays true for a key found by name, since only the other branch runs toInt(), which
            // accepts a bare number in its place.
            bool ok = true;
            const int number = keyNames().contains(c.words.at(0)) ? keyNames().value(c.words.at(0))
                                                                  : c.words.at(0).toInt(&ok, 0);
            if (!ok || number < 0 || number > 255)
                return false;
            const QString how = c.words.value(1);
            // The box sets b3 so that the frame is taken: bit 0 differs from the number.
            const QByteArray press = QByteArray::fromHex("00ff") + char(number) + char(number == 0 ? 0xFF : 0xFE);
            // The same four bytes release whichever key was pressed, so the key given with
            // "release" is checked but not sent. Pressing home (5) sends 00 FF 05 FE; number 0
            // ends in FF instead.
            const QByteArray release = QByteArray::fromHex("ff0000ff");
            if (how.isEmpty())
                m_line.send(press + release);
            else if (how == QLatin1String("press"))
                m_line.send(press);
            else if (how == QLatin1String("release"))
                m_line.send(release);
            else
                return false;
        } else if (c.verb == QLatin1String("touch") || c.verb == QLatin1String("tap")) {
            QString action;
            int x = 0;
            int y = 0;
            if (!touchArgs(c.words, c.verb == QLatin1String("tap"), true, &action, &x, &y))
                return false;
            // The down message serves for a press and for a move alike. The up message is fixed,
            // so the coordinates of a release must be valid but are not sent.
            const QByteArray down = QByteArray::fromHex("55ff") + char(x) + char(y);
            const QByteArray up = QByteArray::fromHex("ff550000");
            if (action == QLatin1String("release"))
                m_line.send(up);
            else if (action == QLatin1String("tap"))
                m_line.send(down + up);
            else
                m_line.send(down);
        } else {
            // Anything else is taken as hex over the whole line, first word included, and sent
            // without framing.
            QByteArray bytes;
            if (!Sim::parseHex(c.line, &bytes) || bytes.isEmpty())
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void cut()
    {
        // The start byte, the size rule and the check all come from RaiseFrame, so the cutter
        // follows whatever that header defines.
        static const Sim::FrameShape shape = {
            char(RaiseFrame::StartByte), RaiseFrame::MinSize, &RaiseFrame::packageSize,
            [](const QByteArray &frame) { return RaiseFrame::isAvailable(frame, 0, frame.size() - 1, frame.size()); },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        QString line = m_line.stamp() + QStringLiteral("recv ") + hex(frame);
        // Five bytes leave room for a single data byte at index 3, with the type at index 1;
        // frames of other lengths are printed without a name.
        if (frame.size() == 5) {
            const QString name = frameName(quint8(frame.at(1)), quint8(frame.at(3)));
            if (!name.isEmpty())
                line += QLatin1Char(' ') + name;
        }
        say(line);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    // Static because the lambda below has no capture and is called while the event loop runs.
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan14BoxSim

namespace Orvan15BoxSim {
namespace {

// One named key: sub picks the group of the key frame and number is its data byte.
struct KeyName {
    const char *name;
    int sub;
    int number;
};

// No row has sub 0, because run() takes 0 to mean that the name was not found.
const KeyName kKeys[] = {
    { "left", 1, 1 }, { "right", 1, 2 }, { "enter", 1, 3 }, { "back", 1, 4 }, { "up", 1, 5 }, { "down", 1, 6 },
    { "prev", 1, 9 }, { "next", 1, 10 }, { "call", 1, 11 }, { "hangup", 1, 12 }, { "voice", 3, 1 },
    { "home", 3, 4 },
};

// The longest pause between packets. Each request starts it anew, and when it runs out the update
// counts as finished, as no packet marks the end.
const int kPacketTimeoutMs = 3000;

QString frameName(quint8 cmd, quint8 sub, const QByteArray &data)
{
    // -1 tells a frame without data from one whose first byte is 0, so a setting without a value
    // prints as "= -1".
    const int d0 = data.isEmpty() ? -1 : quint8(data.at(0));
    if (cmd == 0 && sub == 0)
        return QStringLiteral("ready");
    if (cmd == 0 && sub == 1)
        return QStringLiteral("show setup");
    if (cmd == 1 && (sub == 0 || sub == 1 || sub == 7 || sub == 8)) {
        static const QMap<int, QString> names = { { 0, "camera in use" }, { 1, "reverse condition" },
                                                  { 7, "bench mode" }, { 8, "diamond key" } };
        return QStringLiteral("setting %1 = %2").arg(names.value(sub)).arg(d0);
    }
    if (cmd == 2 && sub == 0)
        return QStringLiteral("update offer type %1").arg(d0);
    if (cmd == 2 && sub == 1)
        return QStringLiteral("update granted type %1").arg(d0);
    // The packet number has its high byte first: 01 2C is packet 300. Three bytes are needed to
    // read it.
    if (cmd == 2 && sub == 2 && data.size() >= 3)
        return QStringLiteral("update packet %1").arg(quint8(data.at(1)) * 256 + quint8(data.at(2)));
    return QString();
}

class Box
{
public:
    // Where the received image is written; when empty, nothing is. exec() sets it before the line
    // opens, so it is in place before the first packet.
    QString updateOut;

    bool openPty(const QString &linkPath)
    {
        // The timer is ready before the line opens, since a frame that arrives can start it.
        // Single shot makes one silence end the update once.
        m_packetTimer.setSingleShot(true);
        m_packetTimer.setInterval(kPacketTimeoutMs);
        QObject::connect(&m_packetTimer, &QTimer::timeout, [this] { updateEnded(); });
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
            int sub = 0;
            int key = 0;
            for (const KeyName &row : kKeys) {
                if (c.words.at(0) == QLatin1String(row.name)) {
                    sub = row.sub;
                    key = row.number;
                }
            }
            // Not a known name, so the word must be SUB:NUMBER; "3:4" sends the same frame as
            // "home".
            if (!sub) {
                const QStringList parts = c.words.at(0).split(QLatin1Char(':'));
                if (parts.size() != 2)
                    return false;
                sub = c.number(parts.at(0), 0, 255);
                key = c.number(parts.at(1), 0, 255);
            }
            if (!c.ok)
                return false;
            // One frame per key; there is no press and release pair as for a touch.
            send(1, quint8(sub), QByteArray(1, char(key)));
        } else if (c.verb == QLatin1String("touch") || c.verb == QLatin1String("tap")) {
            QString action;
            int x = 0;
            int y = 0;
            if (!touchArgs(c.words, c.verb == QLatin1String("tap"), false, &action, &x, &y))
                return false;
            // The third byte is the state, 1 down and 0 up. A tap is neither "release" nor
            // "press", so it passes both tests and sends down, then up, at the same point.
            const QByteArray point = QByteArray() + char(x) + char(y);
            if (action != QLatin1String("release"))
                send(1, 2, point + char(1));
            if (action != QLatin1String("press"))
                send(1, 2, point + char(0));
        } else if (c.verb == QLatin1String("radar") && c.words.size() == 8) {
            QByteArray levels;
            // The loop runs through all eight words and c.ok is tested once after it, so one bad
            // level stops the whole frame.
            for (const QString &word : c.words)
                levels.append(char(c.number(word, 0, 255)));
            if (!c.ok)
                return false;
            send(0, 3, levels);
        } else if (c.verb == QLatin1String("steer") && !c.words.isEmpty()) {
            if (c.words.at(0) == QLatin1String("straight") && c.words.size() == 1) {
                send(0, 4, QByteArray(2, 0));
            } else if ((c.words.at(0) == QLatin1String("left") || c.words.at(0) == QLatin1String("right"))
                       && c.words.size() == 2) {
                const int value = c.number(c.words.at(1), 0, 255);
                if (!c.ok)
                    return false;
                // The first byte is the side, 1 for left and 2 for right, and the second the
                // amount: "steer right 40" sends 02 28. Straight is 00 00.
                send(0, 4, QByteArray() + char(c.words.at(0) == QLatin1String("left") ? 1 : 2) + char(value));
            } else {
                return false;
            }
        } else if (c.verb == QLatin1String("version") && !c.rest.isEmpty()) {
            send(0, 2, c.rest.toLatin1());
        } else if (c.verb == QLatin1String("state") && c.words.isEmpty()) {
            send(0, 1, QByteArray(1, 1));
        } else if (c.verb == QLatin1String("update") && c.words.size() <= 1) {
            const int type = c.words.isEmpty() ? 0 : c.number(c.words.at(0), 0, 255);
            if (!c.ok)
                return false;
            // The same frame with which received() accepts an offer, here sent unasked; without a
            // word the type is 0.
            send(2, 1, QByteArray(1, char(type)));
        } else if (c.verb == QLatin1String("=")) {
            QByteArray bytes;
            // The first two bytes are cmd and sub, which do not count towards MaxData.
            if (!Sim::parseHex(c.rest, &bytes) || bytes.size() < 2 || bytes.size() > 2 + Box55AAFrame::MaxData)
                return false;
            send(quint8(bytes.at(0)), quint8(bytes.at(1)), bytes.mid(2));
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(c.line, &bytes) || bytes.isEmpty())
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void send(quint8 cmd, quint8 sub, const QByteArray &data)
    {
        m_line.send(Box55AAFrame::makeFromBox(cmd, sub, data));
    }

    // Frames from the unit start AA 55: the cutter looks for AA.
    void cut()
    {
        // The sum runs from the length byte to the last data byte: all but the two start bytes and
        // the sum itself, hence size - 3.
        static const Sim::FrameShape shape = {
            char(0xAA), Box55AAFrame::MinSize, &Box55AAFrame::packageSize,
            [](const QByteArray &frame) {
                return quint8(frame.at(1)) == 0x55 && frame.size() >= Box55AAFrame::MinSize
                        && quint8(frame.at(frame.size() - 1)) == Box55AAFrame::checkSum(frame, 2, frame.size() - 3);
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        const quint8 cmd = quint8(frame.at(3));
        const quint8 sub = quint8(frame.at(4));
        // The length byte counts cmd and sub too, so the data is two shorter: a length of 133
        // means 131 data bytes.
        const QByteArray data = frame.mid(5, quint8(frame.at(2)) - 2);
        QString line = m_line.stamp()
                + QString::asprintf("recv cmd=%u sub=%u len=%d ok", cmd, sub, int(data.size()));
        const QString name = frameName(cmd, sub, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        // Printing is done for every frame; from here on only update frames with data matter, and
        // the branches below may read their first byte.
        if (cmd != 2 || data.isEmpty())
            return;
        if (sub == 0) {
            send(2, 1, data.left(1));   // the box takes the offer
        } else if (sub == 1) {
            // A grant starts from nothing: the old image is dropped, the count goes to 0 and the
            // type is kept for the requests that follow.
            m_image.clear();
            m_packets = 0;
            m_type = quint8(data.at(0));
            askPacket(0);
        } else if (sub == 2 && data.size() == 131) {
            const int index = quint8(data.at(1)) * 256 + quint8(data.at(2));
            // m_packets is both the count stored and the next number wanted. A repeated or early
            // packet is dropped without a new request and without restarting the timer, so no
            // block lands in the image twice or out of place.
            if (index != m_packets)
                return;
            m_image += data.mid(3);
            // The count goes up before the request: with packet 0 stored it becomes 1 and packet 1
            // is asked for.
            askPacket(++m_packets);
        }
    }

    void askPacket(int index)
    {
        // The number goes high byte first, as in the packets: 300 is sent as 01 2C.
        send(2, 2, QByteArray() + char(m_type) + char(index >> 8) + char(index & 0xFF));
        // start() on a running timer begins the full interval again, so the limit applies to each
        // packet and not to the whole update.
        m_packetTimer.start();
    }

    // Runs when the timer expires after the last request. The image stays in m_image until the
    // next grant clears it.
    void updateEnded()
    {
        if (!updateOut.isEmpty() && !Sim::writeImage(updateOut, m_image))
            say(m_line.stamp() + QStringLiteral("update: cannot write %1").arg(updateOut));
        say(m_line.stamp() + QStringLiteral("update: image written, %1 packets").arg(m_packets));
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_image;
    int m_packets = 0;
    quint8 m_type = 0;
    QTimer m_packetTimer;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         const QString &updateOut)
{
    static Box box;
    // Set on every call, as the static box keeps its fields from one call to the next.
    box.updateOut = updateOut;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan15BoxSim
