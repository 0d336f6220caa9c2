/*
 * Plays the box end of the line, with the stream from the unit cut up here because single
 * acknowledgement bytes may stand between the 2E frames. runOwn turns command words into frames to
 * send. cut takes acknowledgements and whole frames off the front of m_buffer and passes the
 * frames to received; describe and answer supply the printed name and the automatic reply. The
 * reply depends on readyCount and m_readySeen, which the ready command can set anew while the
 * program runs.
 */
#include "Orvan22BoxSim.h"

#include "RaiseBoxSim.h"
#include "RaiseFrame.h"

#include <QCoreApplication>
#include <QMap>

#include <cmath>

using Sim::say;

namespace Orvan22BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "vol+", 1 }, { "vol-", 2 }, { "next", 3 }, { "prev", 4 }, { "bt", 5 }, { "call", 8 },
        { "hangup", 9 }, { "up", 10 }, { "down", 11 }, { "home", 12 }, { "enter", 13 }, { "right", 14 },
        { "left", 15 }, { "back", 16 }, { "music", 23 }, { "screensaver", 24 }, { "voice", 25 },
    };
    return names;
}

QString modeName(const QByteArray &data)
{
    // Only four-byte data is looked at, and only its first two bytes decide the name: 01 05
    // followed by any two bytes is bluetooth. Everything else stays the plain "mode app".
    if (data.size() != 4)
        return QStringLiteral("mode app");
    const QByteArray head = data.left(2).toHex();
    if (head == "0108")
        return QStringLiteral("mode app music/video");
    if (head == "0105")
        return QStringLiteral("mode app bluetooth");
    if (head == "010e")
        return QStringLiteral("mode app phone link");
    if (head == "0201")
        return QStringLiteral("mode app radio");
    return QStringLiteral("mode app");
}

// The radio panel's button (or the camera view's) behind a key code.
QString panelButton(int code, int state)
{
    static const QMap<int, QString> buttons = {
        { 3, "prev" }, { 4, "next" }, { 5, "screen saver state" }, { 6, "knob click / camera view" },
        { 11, "settings" }, { 12, "menu" }, { 16, "AM" }, { 17, "FM" }, { 19, "AUX" }, { 20, "light" },
        { 21, "DISP" }, { 22, "back" }, { 26, "1" }, { 27, "2" }, { 28, "3" }, { 29, "4" }, { 30, "5" },
        { 31, "6" },
    };
    // For the two knob codes the second byte is printed as a number; for the buttons below it only
    // tells pressed (not zero) from released (zero).
    if (code == 23)
        return QStringLiteral("knob right %1").arg(state);
    if (code == 24)
        return QStringLiteral("knob left %1").arg(state);
    // The empty result makes frameName print the bare code and state without a name in brackets.
    if (!buttons.contains(code))
        return QString();
    return QStringLiteral("%1 %2").arg(buttons.value(code), state ? QStringLiteral("pressed") : QStringLiteral("released"));
}

QString frameName(quint8 type, const QByteArray &data)
{
    switch (type) {
    case 0x81: return QStringLiteral("ready");
    case 0x82: return modeName(data);
    case 0x8E:
        // The first byte alone tells on from off, any value but zero being on. Data of another
        // length is named without a state.
        if (data.size() == 2)
            return data.at(0) ? QStringLiteral("speaker on") : QStringLiteral("speaker off");
        return QStringLiteral("speaker");
    case 0x91:
        if (data.size() == 2)
        {
            const QString name = QStringLiteral("panel key %1 %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
            const QString button = panelButton(quint8(data.at(0)), quint8(data.at(1)));
            return button.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, button);
        }
        return QStringLiteral("panel key");
    case 0xA0:
        // This must stand before the general five-byte case, which would match as well. Data 0C 1E
        // 32 00 00 prints "backlight 50", while 05 01 00 00 00 prints "setting item 5 = 1".
        if (data.size() == 5 && quint8(data.at(0)) == 0x0C && quint8(data.at(1)) == 0x1E)
            return QStringLiteral("backlight %1").arg(quint8(data.at(2)));
        if (data.size() == 5)
            return QStringLiteral("setting item %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
        return QStringLiteral("setting");
    default:
        return QString();
    }
}

class Box : public RaiseBox
{
public:
    // The number of ready frames that brings the version reply; -1 means no reply.
    int readyCount = 3;

    Box()
        : RaiseBox(38400)
    {
    }

protected:
    Handled runOwn(Sim::Command &c) override
    {
        if (c.verb == QLatin1String("ready") && c.words.size() == 1) {
            // The count is stored only when the word is valid, so a bad command leaves the old one
            // in force.
            if (!parseReadyCount(c.words.at(0), &readyCount))
                return Handled::Bad;
            // Ready frames seen before the command must not count towards the new number.
            m_readySeen = 0;
        } else if (c.verb == QLatin1String("key") && !c.words.isEmpty() && c.words.size() <= 2) {
            const QString name = c.words.at(0);
            // Names are tried first and anything else has to be a number from 0 to 255; a failure
            // shows in c.ok, which is checked before a key is sent.
            const int code = keyNames().contains(name) ? keyNames().value(name) : c.number(name, 0, 255);
            const QString how = c.words.value(1);
            if (!c.ok)
                return Handled::Bad;
            if (how.isEmpty()) {
                key(code, 1);
                key(code, 0);
            } else if (how == QLatin1String("press")) {
                key(code, 1);
            } else if (how == QLatin1String("release")) {
                key(code, 0);
            } else if (how == QLatin1String("held")) {
                // A held key sends the states 1, 2, 2, 2, 0 in one go, with no wait added here
                // between them.
                key(code, 1);
                for (int i = 0; i < 3; ++i)
                    key(code, 2);
                key(code, 0);
            } else {
                return Handled::Bad;
            }
        } else if (c.verb == QLatin1String("status")) {
            quint8 status = 0x01;
            QByteArray raw;
            // A single word that is neither flag is read as one hex byte and replaces the whole
            // status, including the 0x01 that the word form sets by itself. With words, "status
            // lights camera" gives 01 + 02 + 04 = 07, and "status" alone gives 01.
            if (c.words.size() == 1 && c.words.at(0) != QLatin1String("lights") && c.words.at(0) != QLatin1String("camera")) {
                if (!Sim::parseHex(c.words.at(0), &raw) || raw.size() != 1)
                    return Handled::Bad;
                status = quint8(raw.at(0));
            } else {
                for (const QString &word : c.words) {
                    if (word == QLatin1String("lights"))
                        status |= 0x02;
                    else if (word == QLatin1String("camera"))
                        status |= 0x04;
                    else
                        return Handled::Bad;
                }
            }
            // The frame has six data bytes whichever form was used; the five after the status stay
            // zero.
            QByteArray data(6, 0);
            data[0] = char(status);
            send(0x01, data);
        } else if (c.verb == QLatin1String("radar") && c.words.size() == 5) {
            const bool rear = c.words.at(0) == QLatin1String("rear");
            if (!rear && c.words.at(0) != QLatin1String("front"))
                return Handled::Bad;
            QByteArray data;
            for (int i = 1; i < 5; ++i)
                data.append(char(c.number(c.words.at(i), 0, 255)));
            // One check after the loop covers all four levels, so nothing is sent when one of them
            // is out of range.
            if (!c.ok)
                return Handled::Bad;
            send(rear ? 0x04 : 0x05, data);
        } else if (c.verb == QLatin1String("doors") && c.words.size() == 1) {
            QByteArray data;
            if (!Sim::parseHex(c.words.at(0), &data) || data.size() != 1)
                return Handled::Bad;
            send(0x06, data);
        } else if (c.verb == QLatin1String("angle") && c.words.size() == 1) {
            bool good = false;
            const double degrees = c.words.at(0).toDouble(&good);
            // The limit keeps the scaled value within the two bytes it is sent in: 4800 degrees
            // gives 64800, below 65535.
            if (!good || std::fabs(degrees) > 4800)
                return Handled::Bad;
            // The size is scaled by 13.5 and rounded, and the sign travels in a byte of its own
            // ahead of it. For -40 degrees raw is 540 (0x021C) and the data is 01 1C 02.
            const int raw = int(std::lround(std::fabs(degrees) * 540.0 / 40.0));
            send(0x0A, QByteArray() + char(degrees < 0 ? 1 : 0) + char(raw & 0xFF) + char(raw >> 8));
        } else if (c.verb == QLatin1String("touch") || c.verb == QLatin1String("tap")) {
            return touchCommand(c, 2, [this](int state, int x, int y) {
                send(0x20, QByteArray() + char(x) + char(x >> 8) + char(y) + char(y >> 8) + char(state));
            });
        } else if (c.verb == QLatin1String("version")) {
            const QByteArray version = c.rest.isEmpty() ? QByteArrayLiteral("ORVAN22-SIM V1.0") : c.rest.toLatin1();
            if (version.size() > 255)
                return Handled::Bad;
            sendVersion(version);
        } else {
            return Handled::No;
        }
        return Handled::Done;
    }

private:
    void sendVersion(const QByteArray &text)
    {
        // Cuts the text to what the one-byte length can tell. The version command has already
        // refused longer text, so for its callers here nothing is lost.
        send(0x7F, text.left(255));
    }

    // Acknowledgements are single 0xFF bytes between frames.
    void cut() override
    {
        // Bytes that belong to neither an acknowledgement nor a valid frame gather here, so a run
        // of them is reported together. It is flushed before the next ack or frame is reported,
        // which keeps the output in the order of arrival.
        QByteArray stray;
        auto flushSkipped = [&] {
            if (!stray.isEmpty())
                skipped(stray);
            stray.clear();
        };
        while (!m_buffer.isEmpty()) {
            const quint8 first = quint8(m_buffer.at(0));
            // Tested only at the front of the buffer: an FF inside a valid frame leaves with that
            // frame and is not taken for an ack.
            if (first == RaiseFrame::Ack) {
                flushSkipped();
                say(m_line.stamp() + QStringLiteral("ack"));
                m_buffer.remove(0, 1);
                continue;
            }
            if (first == RaiseFrame::StartByte) {
                // The size can be read only once the shortest frame is there. Both breaks leave
                // the unfinished frame in m_buffer, to be looked at again when more bytes have
                // come.
                if (m_buffer.size() < RaiseFrame::MinSize)
                    break;
                const int size = RaiseFrame::packageSize(m_buffer, 0);
                if (m_buffer.size() < size)
                    break;
                if (RaiseFrame::isAvailable(m_buffer, 0, size - 1, size)) {
                    flushSkipped();
                    received(m_buffer.left(size));
                    m_buffer.remove(0, size);
                    continue;
                }
            }
            // After a failed check only the start byte is dropped and the search goes on at the
            // next byte, so a good frame beginning inside the bad one is still found.
            stray.append(m_buffer.at(0));
            m_buffer.remove(0, 1);
        }
        // stray is local to this call, so what is left in it has to be reported now or it would be
        // lost.
        flushSkipped();
    }

    QString describe(quint8 type, const QByteArray &data) const override
    {
        return frameName(type, data);
    }

    void answer(quint8 type, const QByteArray &, const QString &) override
    {
        // The order of the tests matters: the counter moves only for ready frames and only while a
        // reply is due. With readyCount 3 the third frame is answered; after that the -1 keeps
        // this quiet until a new ready command.
        if (type == 0x81 && readyCount >= 0 && ++m_readySeen >= readyCount) {
            m_readySeen = 0;
            readyCount = -1;   // one answer; the unit stops asking
            sendVersion(QByteArrayLiteral("ORVAN22-SIM V1.0"));
        }
    }

    int m_readySeen = 0;
};

} // namespace

bool parseReadyCount(const QString &text, int *count)
{
    if (text == QLatin1String("never")) {
        *count = -1;
        return true;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Zero is refused, as are negative numbers, so -1 can come only from "never". On failure
    // *count is left untouched.
    if (!ok || value < 1 || value > 100000)
        return false;
    *count = value;
    return true;
}

int exec(QCoreApplication &app, int readyCount, const QString &linkPath, const QStringList &commands, bool stay,
         int delay)
{
    static Box box;
    // Set before the line is opened, so the first ready frame is already measured against it.
    box.readyCount = readyCount;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan22BoxSim
