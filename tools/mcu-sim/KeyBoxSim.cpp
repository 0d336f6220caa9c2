/*
 * Plays one key box on a serial line for a unit under test. Typed commands go through run() and
 * named() to sendKey() and sendTouch(), which pick the encoding for the box's type, while "="
 * lines and plain hex skip those two. Bytes from the unit gather in a buffer, are cut into frames
 * there and printed with the meaning frameName() finds. The type is fixed when the box is built
 * and decides the baud rate, the names, the limits and the frame format. exec() opens the line
 * before it starts the commands, since they write to it.
 */
#include "KeyBoxSim.h"

#include "KeyBoxFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace KeyBoxSim {
namespace {

// These are key codes and not finished frames: they go through sendKey() like a key's code, so
// type 21 splits 177 into the 7-bit groups 01 31.
struct Light {
    int on;
    int off;
};

// The maps are function statics, so the returned reference stays good after the call. Two names
// may share a code, as "prev" and "hangup" do at 0x16 on type 27, so the lookup works from name to
// code and not back.
const QMap<QString, int> &keyNames(int type)
{
    static const QMap<QString, int> box7 = {
        { "up", 0x87 }, { "down", 0x86 }, { "left", 0x8A }, { "right", 0x88 }, { "enter", 0x89 },
        { "back", 0x81 }, { "home", 0x80 }, { "prev", 0x9D }, { "next", 0x9E }, { "call", 0xA1 },
        { "hangup", 0xA0 }, { "voice", 0x9C }, { "homevoice", 0x9F },
    };
    static const QMap<QString, int> box9 = {
        { "up", 1 }, { "down", 2 }, { "back", 5 }, { "home", 6 }, { "enter", 7 }, { "right", 8 },
        { "left", 9 }, { "playpause", 161 }, { "prev", 162 }, { "next", 163 }, { "vol+", 164 },
        { "vol-", 165 }, { "callhangup", 166 }, { "mute", 167 }, { "voice", 168 }, { "music", 170 },
    };
    static const QMap<QString, int> box21 = {
        { "home", 128 }, { "back", 129 }, { "left", 132 }, { "right", 133 }, { "down", 134 },
        { "up", 135 }, { "enter", 137 }, { "call", 140 }, { "hangup", 141 }, { "phone", 142 },
        { "voice", 146 }, { "playpause", 155 }, { "prev", 157 }, { "next", 158 }, { "callhangup", 167 },
    };
    static const QMap<QString, int> box12 = {
        { "voice", 2 }, { "playpause", 3 }, { "prev", 5 }, { "next", 6 }, { "vol+", 10 }, { "vol-", 11 },
        { "mute", 12 }, { "up", 19 }, { "down", 20 }, { "left", 21 }, { "right", 22 }, { "enter", 23 },
        { "back", 26 }, { "home", 27 },
    };
    static const QMap<QString, int> box27 = {
        { "prev", 0x16 }, { "hangup", 0x16 }, { "next", 0x17 }, { "call", 0x17 }, { "launch5", 0x18 },
        { "up", 0x19 }, { "down", 0x1A }, { "launch6", 0x1B }, { "enter", 0x1C }, { "voice", 0x37 },
        { "back", 0x4B }, { "home", 0x4C }, { "left", 0x4D }, { "right", 0x4E },
    };
    static const QMap<QString, int> box30 = {
        { "prev", 1 }, { "call", 1 }, { "next", 3 }, { "hangup", 3 }, { "left", 6 }, { "right", 8 }, { "enter", 9 },
    };
    // An empty map marks a type without keys, such as 17. named() tests for that before it looks
    // at a number, so such a type takes no numeric key code either.
    static const QMap<QString, int> none;
    switch (type) {
    case 7: return box7;
    case 9: return box9;
    case 12: return box12;
    case 21: return box21;
    case 27: return box27;
    case 30: return box30;
    default: return none;
    }
}

// The boxes of McuType 12, 27 and 30 repeat a held key's frame at their own
// pace; the others send one press and one release.
int repeatMs(int type)
{
    // 0 stands for no repeat. press() must test for it before starting the timer, because a QTimer
    // with interval 0 fires on each pass of the event loop.
    return type == 12 || type == 27 ? 100 : type == 30 ? 50 : 0;
}

unsigned baud(int type)
{
    switch (type) {
    case 7: case 17: case 27: return 38400;
    case 12: return 115200;
    default: return 9600;
    }
}

// The unit's frames: 92 frames to box 12, AA frames to box 17.
Sim::FrameShape unitFrames(int type)
{
    // The length byte counts what follows it, so a frame is that value plus 2: a length of 4 makes
    // six bytes. The sum is the last byte and leaves out the start and length bytes.
    if (type == 12) {
        return { char(0x92), 5, [](const QByteArray &b, int s) { return quint8(b.at(s + 1)) + 2; },
                 [](const QByteArray &f) {
                     return f.size() >= 5 && quint8(f.at(f.size() - 1)) == KeyBoxFrame::sum(f, 2, f.size() - 3);
                 } };
    }
    // The length byte is three short of the whole frame. In AA 07 00 11 81 01 00 00 9A 55 the 07
    // gives ten bytes, the sum from 07 up to the last data byte is 9A, and 55 closes the frame.
    return { char(0xAA), 7, [](const QByteArray &b, int s) { return quint8(b.at(s + 1)) + 3; },
             [](const QByteArray &f) {
                 return f.size() >= 7 && quint8(f.at(f.size() - 2)) == KeyBoxFrame::sum(f, 1, f.size() - 3)
                         && quint8(f.at(f.size() - 1)) == 0x55;
             } };
}

// Values a box's frames carry.
int maxCoordinate(int type)
{
    // Type 21 sends a coordinate as two 7-bit groups, 14 bits in all, hence 0x3FFF.
    return type == 21 ? 0x3FFF : 0xFFFF;
}

// The limit is what the frame has room for: 14 bits on type 21, two bytes on 7 and 9, one byte on
// the rest. sendKey() cuts a code to that width without a test, so the bound has to be kept before
// it.
int maxCode(int type)
{
    return type == 21 ? 0x3FFF : type == 7 || type == 9 ? 0xFFFF : 0xFF;
}

// named() answers type 27 earlier and does not let 12, 17 and 30 in, so the last pair is there for
// type 21.
Light lightCodes(int type)
{
    return type == 7 ? Light{ 0x8E, 0x8D } : type == 9 ? Light{ 208, 209 } : Light{ 177, 176 };
}

// What the unit's frames mean to the box.
QString frameName(int type, const QByteArray &frame)
{
    // The whole frame is compared, length and sum included.
    if (type == 12)
        return frame == KeyBoxFrame::make93(0x92, 0x01, "\x22\x01", 2) ? QStringLiteral("start") : QString();
    if (type == 17) {
        // Drops three bytes in front and the sum and 55 behind, so ten bytes leave 11 81 01 00 00.
        // The byte before c1 takes no part in the match.
        const QByteArray body = frame.mid(3, frame.size() - 5);   // c1 c2 data
        if (body == QByteArray::fromHex("1181010000"))
            return QStringLiteral("start 1");
        if (body == QByteArray::fromHex("01018201"))
            return QStringLiteral("start 2");
        if (body == QByteArray::fromHex("11410101"))
            return QStringLiteral("start 3");
        return QString();
    }
    // The fixed offsets need five bytes or more; cut() hands over KeyBoxFrame::Size bytes.
    const quint8 command = quint8(frame.at(0));
    const quint8 d2 = quint8(frame.at(2));
    const quint8 d3 = quint8(frame.at(3));
    const quint8 d4 = quint8(frame.at(4));
    if (type == 7) {
        if (command == 0x52)
            return QStringLiteral("start");
        if (d2 == 0x9C)
            return QStringLiteral("exit");
        if (d2 == 0xFD)
            return QStringLiteral("call %1").arg(d4 == 1 ? "bluetooth" : d4 == 2 ? "other" : "none");
        if (d2 == 0xFE && d3 == 0x01)
            return QStringLiteral("audio channel %1").arg(d4 == 1 ? "0" : "other");
        if (d2 == 0xFE && d3 == 0x00)
            return QStringLiteral("source %1").arg(d4);
        return QString();
    }
    if (command == 0x51 && d2 == 0x88) {
        switch (d3) {
        case 0x01: return QStringLiteral("start");
        case 0xA0: return QStringLiteral("exit");
        case 0x02: return QStringLiteral("media on");
        case 0x00: return QStringLiteral("media off");
        default: break;
        }
    }
    return QString();
}

// The timers' callbacks hold the object's address, so a Box has to stay where it is for as long as
// the event loop runs.
class Box
{
public:
    explicit Box(int type) : m_type(type)
    {
        m_repeat.setInterval(repeatMs(type));
        // The code is read when the timer fires and not when it is connected, so press() can
        // change the key without connecting again.
        QObject::connect(&m_repeat, &QTimer::timeout, [this] { sendKey(KeyBoxFrame::ActionHeld, m_heldCode); });
    }

    bool openPty(const QString &linkPath)
    {
        // A read may end in the middle of a frame, so the bytes are added to what an earlier read
        // left over.
        return m_line.open(linkPath, baud(m_type), [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            if (m_type == 12 || m_type == 17) {
                // Frames of types 12 and 17 vary in length and need a shape to be measured by;
                // cut() deals with the fixed size of the others.
                Sim::cutFrames(&m_buffer, unitFrames(m_type), [this](const QByteArray &frame) { received(frame); },
                               [this](const QByteArray &skipped) {
                                   say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped)));
                               });
            } else {
                cut();
            }
        });
    }

    // Tries the line as a named command, then as "=", then as plain hex. False means the line was
    // not understood or its arguments do not fit; an empty line counts as done.
    bool run(const QString &text)
    {
        Sim::Command c(text);
        if (c.isEmpty())
            return true;
        // Bad arguments (0) end here and are not tried as hex. Just -1 goes on to the forms below.
        const int handled = named(c);
        if (handled >= 0)
            return handled == 1;
        QByteArray bytes;
        if (c.verb == QLatin1String("=")) {
            if (!Sim::parseHex(c.words.join(QString()), &bytes))
                return false;
            switch (m_type) {
            case 7: case 9:
                // The first byte leads the frame and the other four are its data, so no other
                // count fits.
                if (bytes.size() != 5)
                    return false;
                m_line.send(KeyBoxFrame::make(quint8(bytes.at(0)), bytes.constData() + 1));
                return true;
            case 12:   // type, data
                if (bytes.isEmpty())
                    return false;
                m_line.send(KeyBoxFrame::make93(0x93, quint8(bytes.at(0)), bytes.constData() + 1, bytes.size() - 1));
                return true;
            case 17:   // c1, c2, data
                if (bytes.size() < 2)
                    return false;
                // Typed frames and touches draw on the same counter, so the numbers run on across
                // both. It is a quint8 and goes from 255 back to 0.
                m_line.send(KeyBoxFrame::makeAA(m_sequence++, quint8(bytes.at(0)), quint8(bytes.at(1)),
                                                bytes.constData() + 2, bytes.size() - 2));
                return true;
            case 27:   // command, data
                if (bytes.isEmpty())
                    return false;
                m_line.send(KeyBoxFrame::make0D0A(quint8(bytes.at(0)), bytes.constData() + 1, bytes.size() - 1));
                return true;
            // Types 21 and 30 have no length or sum to add, so their frames are typed as plain
            // hex.
            default:
                return false;
            }
        }
        // The whole line is parsed, verb included, because here the verb is the first hex byte.
        if (!Sim::parseHex(c.line, &bytes))
            return false;
        m_line.send(bytes);
        return true;
    }

private:
    // 1 sent, 0 bad arguments, -1 not a named command.
    int named(Sim::Command &c)
    {
        if (c.verb == QLatin1String("key") && !c.words.isEmpty() && c.words.size() <= 3 && !keyNames(m_type).isEmpty()) {
            const QString name = c.words.at(0);
            // A name wins over a number: "back" on type 9 gives 5 without a call to c.number(),
            // which is left for words the map does not hold.
            const int code = keyNames(m_type).contains(name) ? keyNames(m_type).value(name)
                                                             : c.number(name, 0, maxCode(m_type));
            const QString how = c.words.value(1);
            if (!c.ok)
                return 0;
            if (how.isEmpty() || how == QLatin1String("held")) {
                sendKey(KeyBoxFrame::ActionPress, code);
                // The three repeats follow at once, without the timer's pace. On type 27 "key up
                // held" sends the same 0x19 frame four times, as the release sends nothing there.
                for (int i = 0; how == QLatin1String("held") && m_type != 21 && i < 3; ++i)
                    sendKey(KeyBoxFrame::ActionHeld, code);
                sendKey(KeyBoxFrame::ActionRelease, code);
            } else if (how == QLatin1String("press") && c.words.size() == 2) {
                press(code);
            } else if (how == QLatin1String("release") && c.words.size() == 2) {
                release(code);
            } else if (how == QLatin1String("hold") && c.words.size() == 3) {
                const int ms = c.number(c.words.at(2), 0, 60000);
                if (!c.ok)
                    return 0;
                press(code);
                // The command returns at once and the release comes from the event loop, so later
                // commands may run while the key is down. The code is captured by value because
                // the local is gone by then.
                QTimer::singleShot(ms, [this, code] { release(code); });
            } else {
                return 0;
            }
        } else if (c.verb == QLatin1String("touch") && c.words.size() == 3 && hasTouch()) {
            const QString action = c.words.at(0);
            // 1, 2 and 3 are the actions sendTouch() expects. -1 stands for an unknown word and
            // also for a move on type 21, which has no frame for it.
            const int state = action == QLatin1String("press") ? 1
                    : action == QLatin1String("move") && m_type != 21 ? 2
                    : action == QLatin1String("release") ? 3 : -1;
            const int x = c.number(c.words.at(1), 0, maxX());
            const int y = c.number(c.words.at(2), 0, maxY());
            // A release may name the mark, as type 12 sends FFFF FFFF for a release wherever it
            // is.
            if (!c.ok || state < 0 || (state != 3 && isReleaseMark(x, y)))
                return 0;
            sendTouch(state, x, y);
        } else if (c.verb == QLatin1String("tap") && c.words.size() == 2 && hasTouch()) {
            const int x = c.number(c.words.at(0), 0, maxX());
            const int y = c.number(c.words.at(1), 0, maxY());
            if (!c.ok || isReleaseMark(x, y))
                return 0;
            sendTouch(1, x, y);
            sendTouch(3, x, y);
        } else if (c.verb == QLatin1String("taps") && (c.words.size() == 3 || c.words.size() == 4) && hasTouch()) {
            const int count = c.number(c.words.at(0), 1, 100);
            const int x = c.number(c.words.at(1), 0, maxX());
            const int y = c.number(c.words.at(2), 0, maxY());
            const int gap = c.words.size() == 4 ? c.number(c.words.at(3), 0, 10000) : 100;
            if (!c.ok || isReleaseMark(x, y))
                return 0;
            for (int i = 0; i < count; ++i) {
                // The delays count from the command and not from the tap before: with the default
                // gap ten taps fall at 0, 100 and so on to 900 ms. Even the first waits for the
                // event loop, so the command returns before it is sent.
                QTimer::singleShot(i * gap, [this, x, y] {
                    sendTouch(1, x, y);
                    sendTouch(3, x, y);
                });
            }
        } else if (c.verb == QLatin1String("resolution") && c.words.size() == 2 && m_type == 17) {
            const int width = c.number(c.words.at(0), 0, 0xFFFF);
            const int height = c.number(c.words.at(1), 0, 0xFFFF);
            if (!c.ok)
                return 0;
            // Stored after both numbers have passed, so a refused line leaves the old resolution
            // whole. The new values also become the limits for later touches.
            m_width = width;
            m_height = height;
        } else if (c.verb == QLatin1String("lights") && c.words.size() == 1 && m_type != 12 && m_type != 17
                   && m_type != 30 && (c.words.at(0) == QLatin1String("on") || c.words.at(0) == QLatin1String("off"))) {
            if (m_type == 27) {
                // the status frame, bit 3 the headlights
                const char status = c.words.at(0) == QLatin1String("on") ? 0x08 : 0x00;
                m_line.send(KeyBoxFrame::make0D0A(0x71, &status, 1));
                return 1;
            }
            const Light codes = lightCodes(m_type);
            const int code = c.words.at(0) == QLatin1String("on") ? codes.on : codes.off;
            // one press frame: the unit acts on every frame of these codes
            sendKey(KeyBoxFrame::ActionPress, code);
        } else if (c.verb == QLatin1String("dataset") && c.words.size() == 1 && m_type == 7) {
            const int set = c.number(c.words.at(0), 0, 0xFFFF);
            if (!c.ok)
                return 0;
            // High byte first, the reverse of a key code in sendKey(): set 300 goes out as FF FF
            // 01 2C.
            const char data[4] = { char(0xFF), char(0xFF), char(set >> 8), char(set & 0xFF) };
            m_line.send(KeyBoxFrame::make(0x51, data));
        } else {
            // Also reached by a known verb with a wrong number of words or on a type that lacks
            // it, such as "touch" on type 27. run() then tries the line as hex.
            return -1;
        }
        return 1;
    }

    bool hasTouch() const { return m_type != 27 && m_type != 30; }

    // A touch's largest X and Y: box 17's up to its resolution.
    int maxX() const { return m_type == 17 ? m_width : maxCoordinate(m_type); }
    int maxY() const { return m_type == 17 ? m_height : maxCoordinate(m_type); }

    // Box 12 lets go at FFFF FFFF, so no press or move goes there.
    bool isReleaseMark(int x, int y) const { return m_type == 12 && x == 0xFFFF && y == 0xFFFF; }

    // A key held down: boxes 12, 27 and 30 repeat it at their pace until
    // it is let go.
    void press(int code)
    {
        // The press frame goes first and the timer starts after it, so the first repeat comes one
        // interval later. There is one timer and one held code: a second press takes both over.
        sendKey(KeyBoxFrame::ActionPress, code);
        if (repeatMs(m_type) > 0) {
            m_heldCode = code;
            m_repeat.start();
        }
    }

    // The timer stops before the release frame goes out, so no repeat can follow it. On types 27
    // and 30 stopping the timer is the whole release.
    void release(int code)
    {
        m_repeat.stop();
        sendKey(KeyBoxFrame::ActionRelease, code);
    }

    void sendKey(int action, int code)
    {
        if (m_type == 12) {
            // the key's frame again while held; a code without a key lets go
            const char byte = action == KeyBoxFrame::ActionRelease ? 0 : char(code);
            m_line.send(KeyBoxFrame::make93(0x93, 0x10, &byte, 1));
            return;
        }
        if (m_type == 27 || m_type == 30) {
            // no release: the frame (27) or byte (30) again while held
            if (action == KeyBoxFrame::ActionRelease)
                return;
            const char byte = char(code);
            m_line.send(m_type == 27 ? KeyBoxFrame::make0D0A(0x72, &byte, 1) : QByteArray(1, byte));
            return;
        }
        if (m_type == 21) {
            // press 0x91, release 0x90; a held frame does not exist
            if (action == KeyBoxFrame::ActionHeld)
                return;
            // The code fills the first value and the second stays 0: "up", 135, goes out as 91 01
            // 07 00 00.
            sendShort(action == KeyBoxFrame::ActionPress ? 0x91 : 0x90, code, 0);
            return;
        }
        // Low byte first, so 161 gives the data 00 A1 00 00.
        const char data[4] = { 0, char(code & 0xFF), char(code >> 8), 0 };
        // The shift binds tighter than the ors, so the action alone moves up to bits 6 and 7.
        m_line.send(KeyBoxFrame::make(quint8(KeyBoxFrame::StartMark | KeyBoxFrame::FlagKey | action << 6), data));
    }

    // The action is 1 for a press, 2 for a move and 3 for a release; each type turns it into its
    // own code.
    void sendTouch(int action, int x, int y)
    {
        if (m_type == 12) {
            // 11 32 x y in screen pixels; FF FF FF FF lets go
            if (action == 3)
                x = y = 0xFFFF;
            const char data[5] = { 0x32, char(x >> 8), char(x & 0xFF), char(y >> 8), char(y & 0xFF) };
            m_line.send(KeyBoxFrame::make93(0x93, 0x11, data, 5));
            return;
        }
        if (m_type == 17) {
            // 13 84: action (0 press, 1 release, 2 move), 0, x, y in the box's
            // resolution, which press and release frames carry
            const char code = action == 1 ? 0 : action == 3 ? 1 : 2;
            // High bytes first. A press at 400 240 with the default resolution is 00 00 01 90 00
            // F0 04 00 02 58.
            const char data[10] = { code, 0, char(x >> 8), char(x & 0xFF), char(y >> 8), char(y & 0xFF),
                                    char(m_width >> 8), char(m_width & 0xFF), char(m_height >> 8),
                                    char(m_height & 0xFF) };
            // A move sends the first six bytes, which leaves the resolution off.
            m_line.send(KeyBoxFrame::makeAA(m_sequence++, 0x13, 0x84, data, code == 2 ? 6 : 10));
            return;
        }
        if (m_type == 21) {
            // Whatever is not a press becomes a release here, so named() has to keep moves away
            // from type 21.
            sendShort(action == 1 ? 0x81 : 0x80, x, y);
            return;
        }
        // Low bytes first, unlike types 12 and 17: 400 240 becomes 90 01 F0 00.
        const char data[4] = { char(x & 0xFF), char(x >> 8), char(y & 0xFF), char(y >> 8) };
        m_line.send(KeyBoxFrame::make(quint8(KeyBoxFrame::StartMark | KeyBoxFrame::FlagTouch | action << 6), data));
    }

    // Two values in 7-bit groups, high group first.
    void sendShort(int type, int first, int second)
    {
        QByteArray frame;
        // Bits above the fourteenth are lost, so callers keep to 0x3FFF. A press at 400 240 is 81
        // 03 10 01 70: 400 is 3 times 128 plus 16, and 240 is 128 plus 112.
        frame.append(char(type)).append(char(first >> 7 & 0x7F)).append(char(first & 0x7F));
        frame.append(char(second >> 7 & 0x7F)).append(char(second & 0x7F));
        m_line.send(frame);
    }

    // The unit's frames start with 0x51 or 0x52; a candidate whose check
    // fails is skipped by one byte.
    void cut()
    {
        int p = 0;
        QByteArray skipped;
        // Gathers neighbouring stray bytes into one "skip" line, printed before the frame that
        // follows them so the log keeps the order of arrival.
        auto flush = [&] {
            if (!skipped.isEmpty())
                say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped)));
            skipped.clear();
        };
        while (p < m_buffer.size()) {
            const quint8 byte = quint8(m_buffer.at(p));
            // Type 21 takes no frames from the unit, so whatever arrives there is skipped.
            if (m_type == 21 || (byte != 0x51 && byte != 0x52)) {
                skipped += m_buffer.at(p++);
                continue;
            }
            // The start of a frame whose rest has not arrived stays in the buffer for the next
            // read.
            if (m_buffer.size() - p < KeyBoxFrame::Size)
                break;
            // Just one byte is given up, because the real start may lie inside the bytes that
            // failed.
            if (!KeyBoxFrame::isAvailable(m_buffer, p, p + KeyBoxFrame::Size - 1, KeyBoxFrame::Size)) {
                skipped += m_buffer.at(p++);
                continue;
            }
            flush();
            const QByteArray frame = m_buffer.mid(p, KeyBoxFrame::Size);
            QString line = m_line.stamp() + QStringLiteral("recv %1 ok").arg(hex(frame));
            const QString name = frameName(m_type, frame);
            if (!name.isEmpty())
                line += QLatin1Char(' ') + name;
            say(line);
            p += KeyBoxFrame::Size;
        }
        flush();
        // p is now at the end or at an unfinished frame, so fewer than KeyBoxFrame::Size bytes
        // remain.
        m_buffer.remove(0, p);
    }

    void received(const QByteArray &frame)
    {
        QString line = m_line.stamp() + QStringLiteral("recv %1 ok").arg(hex(frame));
        const QString name = frameName(m_type, frame);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
    }

    const int m_type;
    Sim::Line m_line;
    QByteArray m_buffer;
    QTimer m_repeat;
    // Has a meaning only while m_repeat runs.
    int m_heldCode = 0;
    quint8 m_sequence = 0;   // box 17's own frames
    int m_width = 1024;      // box 17's touch resolution
    int m_height = 600;
};

} // namespace

bool isType(const QString &type)
{
    // Compared as text, so "07" is not a type.
    static const QStringList types = { "7", "9", "12", "17", "21", "27", "30" };
    return types.contains(type);
}

int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay)
{
    // Static, so that the lambda below can use it without a capture and the timers' callbacks keep
    // a valid object. It takes its type from the first call.
    static Box box(type);
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace KeyBoxSim
