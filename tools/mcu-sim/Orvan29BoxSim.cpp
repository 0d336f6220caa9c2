#include "Orvan29BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace Orvan29BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "home", 4 }, { "back", 5 }, { "enter", 16 }, { "up", 17 }, { "down", 18 }, { "launch5", 19 },
        { "launch6", 20 }, { "left", 25 }, { "right", 26 }, { "callhangup", 32 }, { "prev", 33 }, { "next", 34 },
        { "ok", 35 }, { "volup", 36 }, { "voldown", 37 }, { "mode", 38 }, { "voice", 39 },
    };
    return names;
}

// Panel timing data: clock, width, height, HFP, HBP, VFP, VBP, HSW, VSW,
// each little-endian 32-bit; then the IHS, IVS and clock polarity bytes.
QByteArray panel(quint32 clock, quint32 width, quint32 height, quint32 hfp, quint32 hbp, quint32 vfp, quint32 vbp,
                 quint32 hsw, quint32 vsw)
{
    QByteArray d;
    for (quint32 value : { clock, width, height, hfp, hbp, vfp, vbp, hsw, vsw }) {
        for (int i = 0; i < 4; ++i)
            d.append(char(value >> (8 * i)));
    }
    d.append(char(0)).append(char(0)).append(char(0));
    return d;
}

const QMap<QString, QByteArray> &panels()
{
    static const QMap<QString, QByteArray> presets = {
        { "800x480", panel(33000000, 800, 480, 210, 46, 22, 23, 1, 1) },
        { "1024x600", panel(51200000, 1024, 600, 160, 140, 12, 20, 20, 3) },
        { "1280x720", panel(74250000, 1280, 720, 110, 220, 5, 20, 40, 5) },
    };
    return presets;
}

QString frameName(quint8 type, const QByteArray &data)
{
    if (type != 0xF1 || data.size() != 1)
        return QString();
    switch (quint8(data.at(0))) {
    case 0x71: return QStringLiteral("request version");
    case 0x04: return QStringLiteral("request clock");
    case 0x30: return QStringLiteral("request panel");
    default: return QString();
    }
}

// The two bits of a sensor for a level the unit shows: 0 none, 5 far, 3, 1 near.
int radarBits(int level)
{
    switch (level) {
    case 0: return 0;
    case 5: return 1;
    case 3: return 2;
    case 1: return 3;
    default: return -1;
    }
}

// The steering byte the unit turns into deg (-40..39): 128 straight.
quint8 steeringByte(int deg)
{
    const int offset = deg >= 0 ? (deg * 16 + 4) / 5 : -((-deg * 16 + 4) / 5);
    return quint8(qBound(0, 128 + offset, 255));
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 19200, [this](const QByteArray &bytes) {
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
        const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
        const QStringList words = rest.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = true;
        auto number = [&ok](const QString &word, int low, int high) {
            bool good = false;
            const int value = word.toInt(&good, 0);
            ok = ok && good && value >= low && value <= high;
            return value;
        };

        if (verb == QLatin1String("key") && !words.isEmpty() && words.size() <= 3) {
            const QString name = words.at(0);
            const int code = keyNames().contains(name) ? keyNames().value(name) : number(name, 0, 255);
            const QString how = words.value(1);
            if (!ok)
                return false;
            if (how.isEmpty() && words.size() == 1) {
                key(code, 1);
                key(code, 0);
            } else if (how == QLatin1String("press") && words.size() == 2) {
                key(code, 1);
            } else if (how == QLatin1String("release") && words.size() == 2) {
                key(code, 0);
            } else if (how == QLatin1String("hold") && words.size() == 3) {
                const int ms = number(words.at(2), 0, 60000);
                if (!ok)
                    return false;
                key(code, 1);
                QTimer::singleShot(ms, [this, code] { key(code, 0); });
            } else {
                return false;
            }
        } else if (verb == QLatin1String("status")) {
            return status(words);
        } else if ((verb == QLatin1String("touch") && words.size() == 3) || (verb == QLatin1String("tap") && words.size() == 2)) {
            const int offset = verb == QLatin1String("touch") ? 1 : 0;
            const int x = number(words.at(offset), 0, 0xFFFF);
            const int y = number(words.at(offset + 1), 0, 0xFFFF);
            const QString action = offset ? words.at(0) : QString();
            if (!ok || (offset && action != QLatin1String("press") && action != QLatin1String("move")
                        && action != QLatin1String("release")))
                return false;
            auto touch = [&](int state) {
                send(0x05, QByteArray() + char(state) + char(x >> 8) + char(x) + char(y >> 8) + char(y));
            };
            if (!offset) {
                touch(1);
                touch(0);
            } else {
                touch(action == QLatin1String("release") ? 0 : 1);
            }
        } else if (verb == QLatin1String("clock")) {
            QStringList parts = words;
            m_twelveHour = parts.removeAll(QStringLiteral("12h")) > 0;
            if (parts.size() == 2) {
                const QDateTime time = QDateTime::fromString(parts.join(QLatin1Char(' ')),
                                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!time.isValid())
                    return false;
                m_clockOffset = QDateTime::currentDateTime().secsTo(time);
            } else if (!parts.isEmpty()) {
                return false;
            }
            sendClock();
        } else if (verb == QLatin1String("version") && words.isEmpty()) {
            sendVersion();
        } else if (verb == QLatin1String("panel") && words.size() == 1) {
            QByteArray data = panels().value(words.at(0));
            if (data.isEmpty() && (!Sim::parseHex(rest, &data) || data.size() != 39))
                return false;
            m_panel = data;
            send(0x30, m_panel);
        } else if (verb == QLatin1String("=")) {
            QByteArray bytes;
            if (!Sim::parseHex(rest, &bytes) || bytes.isEmpty() || bytes.size() > 1 + 255)
                return false;
            send(quint8(bytes.at(0)), bytes.mid(1));
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(line, &bytes))
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void key(int code, int state)
    {
        send(0x02, QByteArray() + char(code) + char(state));
    }

    // status [lights on|off] [angle DEG] [front A B C D] [rear A B C D] [doors HEX]
    bool status(const QStringList &words)
    {
        QByteArray next = m_status;
        int i = 0;
        bool ok = true;
        auto take = [&](int low, int high, int base = 0) {
            bool good = false;
            QString word = words.value(i++);
            if (base == 16 && word.startsWith(QLatin1String("0x")))
                word.remove(0, 2);
            const int value = word.toInt(&good, base);
            ok = ok && good && value >= low && value <= high;
            return value;
        };
        while (ok && i < words.size()) {
            const QString field = words.at(i++);
            if (field == QLatin1String("lights")) {
                const QString state = words.value(i++);
                ok = state == QLatin1String("on") || state == QLatin1String("off");
                next[0] = char(state == QLatin1String("on") ? (next.at(0) | 0x04) : (next.at(0) & ~0x04));
            } else if (field == QLatin1String("angle")) {
                next[3] = char(steeringByte(take(-40, 39)));
            } else if (field == QLatin1String("front") || field == QLatin1String("rear")) {
                int bits = 0;
                for (int sensor = 0; sensor < 4; ++sensor) {
                    const int pair = radarBits(take(0, 5));
                    ok = ok && pair >= 0;
                    bits |= qMax(pair, 0) << (2 * sensor);
                }
                next[field == QLatin1String("front") ? 4 : 5] = char(bits);
            } else if (field == QLatin1String("doors")) {
                next[6] = char(take(0, 255, 16));
            } else {
                ok = false;
            }
        }
        if (!ok)
            return false;
        m_status = next;
        send(0x03, m_status);
        return true;
    }

    void sendClock()
    {
        const QDateTime now = QDateTime::currentDateTime().addSecs(m_clockOffset);
        const QDate date = now.date();
        const QTime time = now.time();
        QByteArray d;
        d.append(char(m_twelveHour ? 1 : 0)).append(char(date.year() - 2000)).append(char(date.month()));
        d.append(char(date.day())).append(char(time.hour())).append(char(time.minute())).append(char(time.second()));
        send(0x04, d);
    }

    // "V66051_2026121" on the unit (version 66051, 2026-12-1).
    void sendVersion()
    {
        send(0x71, QByteArray::fromHex("00001a0c0100010203"));
    }

    void send(quint8 type, const QByteArray &data)
    {
        m_line.send(RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
    }

    void cut()
    {
        static const Sim::FrameShape shape = {
            char(RaiseFrame::StartByte), RaiseFrame::MinSize, &RaiseFrame::packageSize,
            [](const QByteArray &frame) { return RaiseFrame::isAvailable(frame, 0, frame.size() - 1, frame.size()); },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        const quint8 type = quint8(frame.at(1));
        const int n = quint8(frame.at(2));
        const QByteArray data = frame.mid(3, n);
        QString line = m_line.stamp() + QString::asprintf("recv type=%02X len=%d data=%s check=%02X ok", type, n,
                                                   data.toHex().toUpper().constData(), quint8(frame.at(3 + n)));
        const QString name = frameName(type, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        if (name == QLatin1String("request version"))
            sendVersion();
        else if (name == QLatin1String("request clock"))
            sendClock();
        else if (name == QLatin1String("request panel"))
            send(0x30, m_panel);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_panel = panels().value(QStringLiteral("800x480"));
    // lights, -, -, steering (straight), front, rear, doors
    QByteArray m_status = QByteArray::fromHex("00000080000000");
    qint64 m_clockOffset = 0;
    bool m_twelveHour = false;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan29BoxSim
