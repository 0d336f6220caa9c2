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

struct Light {
    int on;
    int off;
};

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
    return type == 7 ? box7 : type == 9 ? box9 : box21;
}

Light lightCodes(int type)
{
    return type == 7 ? Light{ 0x8E, 0x8D } : type == 9 ? Light{ 208, 209 } : Light{ 177, 176 };
}

// What the unit's frames mean to the box.
QString frameName(int type, const QByteArray &frame)
{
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

class Box
{
public:
    explicit Box(int type) : m_type(type) {}

    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, m_type == 7 ? 38400 : 9600, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    bool run(const QString &text)
    {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toLower();
        const QStringList words = line.section(QLatin1Char(' '), 1).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int handled = named(verb, words);
        if (handled >= 0)
            return handled == 1;
        QByteArray bytes;
        if (verb == QLatin1String("=")) {
            if (m_type == 21 || !Sim::parseHex(words.join(QString()), &bytes) || bytes.size() != 5)
                return false;
            m_line.send(KeyBoxFrame::make(quint8(bytes.at(0)), bytes.constData() + 1));
            return true;
        }
        if (!Sim::parseHex(line, &bytes))
            return false;
        m_line.send(bytes);
        return true;
    }

private:
    // 1 sent, 0 bad arguments, -1 not a named command.
    int named(const QString &verb, const QStringList &words)
    {
        bool ok = true;
        auto number = [&ok](const QString &word, int low, int high) {
            bool good = false;
            const int value = word.toInt(&good, 0);
            ok = ok && good && value >= low && value <= high;
            return value;
        };
        if (verb == QLatin1String("key") && !words.isEmpty() && words.size() <= 3) {
            const QString name = words.at(0);
            const int code = keyNames(m_type).contains(name) ? keyNames(m_type).value(name)
                                                             : number(name, 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            const QString how = words.value(1);
            if (!ok)
                return 0;
            if (how.isEmpty() || how == QLatin1String("held")) {
                sendKey(KeyBoxFrame::ActionPress, code);
                for (int i = 0; how == QLatin1String("held") && m_type != 21 && i < 3; ++i)
                    sendKey(KeyBoxFrame::ActionHeld, code);
                sendKey(KeyBoxFrame::ActionRelease, code);
            } else if (how == QLatin1String("press") && words.size() == 2) {
                sendKey(KeyBoxFrame::ActionPress, code);
            } else if (how == QLatin1String("release") && words.size() == 2) {
                sendKey(KeyBoxFrame::ActionRelease, code);
            } else if (how == QLatin1String("hold") && words.size() == 3) {
                const int ms = number(words.at(2), 0, 60000);
                if (!ok)
                    return 0;
                sendKey(KeyBoxFrame::ActionPress, code);
                QTimer::singleShot(ms, [this, code] { sendKey(KeyBoxFrame::ActionRelease, code); });
            } else {
                return 0;
            }
        } else if (verb == QLatin1String("touch") && words.size() == 3) {
            const QString action = words.at(0);
            const int state = action == QLatin1String("press") ? 1
                    : action == QLatin1String("move") && m_type != 21 ? 2
                    : action == QLatin1String("release") ? 3 : -1;
            const int x = number(words.at(1), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            const int y = number(words.at(2), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            if (!ok || state < 0)
                return 0;
            sendTouch(state, x, y);
        } else if (verb == QLatin1String("tap") && words.size() == 2) {
            const int x = number(words.at(0), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            const int y = number(words.at(1), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            if (!ok)
                return 0;
            sendTouch(1, x, y);
            sendTouch(3, x, y);
        } else if (verb == QLatin1String("taps") && (words.size() == 3 || words.size() == 4)) {
            const int count = number(words.at(0), 1, 100);
            const int x = number(words.at(1), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            const int y = number(words.at(2), 0, m_type == 21 ? 0x3FFF : 0xFFFF);
            const int gap = words.size() == 4 ? number(words.at(3), 0, 10000) : 100;
            if (!ok)
                return 0;
            for (int i = 0; i < count; ++i) {
                QTimer::singleShot(i * gap, [this, x, y] {
                    sendTouch(1, x, y);
                    sendTouch(3, x, y);
                });
            }
        } else if (verb == QLatin1String("lights") && words.size() == 1
                   && (words.at(0) == QLatin1String("on") || words.at(0) == QLatin1String("off"))) {
            const Light codes = lightCodes(m_type);
            const int code = words.at(0) == QLatin1String("on") ? codes.on : codes.off;
            // one press frame: the unit acts on every frame of these codes
            sendKey(KeyBoxFrame::ActionPress, code);
        } else if (verb == QLatin1String("dataset") && words.size() == 1 && m_type == 7) {
            const int set = number(words.at(0), 0, 0xFFFF);
            if (!ok)
                return 0;
            const char data[4] = { char(0xFF), char(0xFF), char(set >> 8), char(set & 0xFF) };
            m_line.send(KeyBoxFrame::make(0x51, data));
        } else {
            return -1;
        }
        return 1;
    }

    void sendKey(int action, int code)
    {
        if (m_type == 21) {
            // press 0x91, release 0x90; a held frame does not exist
            if (action == KeyBoxFrame::ActionHeld)
                return;
            sendShort(action == KeyBoxFrame::ActionPress ? 0x91 : 0x90, code, 0);
            return;
        }
        const char data[4] = { 0, char(code & 0xFF), char(code >> 8), 0 };
        m_line.send(KeyBoxFrame::make(quint8(KeyBoxFrame::StartMark | KeyBoxFrame::FlagKey | action << 6), data));
    }

    void sendTouch(int action, int x, int y)
    {
        if (m_type == 21) {
            sendShort(action == 1 ? 0x81 : 0x80, x, y);
            return;
        }
        const char data[4] = { char(x & 0xFF), char(x >> 8), char(y & 0xFF), char(y >> 8) };
        m_line.send(KeyBoxFrame::make(quint8(KeyBoxFrame::StartMark | KeyBoxFrame::FlagTouch | action << 6), data));
    }

    // Two values in 7-bit groups, high group first.
    void sendShort(int type, int first, int second)
    {
        QByteArray frame;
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
        auto flush = [&] {
            if (!skipped.isEmpty())
                say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped)));
            skipped.clear();
        };
        while (p < m_buffer.size()) {
            const quint8 byte = quint8(m_buffer.at(p));
            if (m_type == 21 || (byte != 0x51 && byte != 0x52)) {
                skipped += m_buffer.at(p++);
                continue;
            }
            if (m_buffer.size() - p < KeyBoxFrame::Size)
                break;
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
        m_buffer.remove(0, p);
    }

    const int m_type;
    Sim::Line m_line;
    QByteArray m_buffer;
};

} // namespace

bool isType(const QString &type)
{
    return type == QLatin1String("7") || type == QLatin1String("9") || type == QLatin1String("21");
}

int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay)
{
    static Box box(type);
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace KeyBoxSim
