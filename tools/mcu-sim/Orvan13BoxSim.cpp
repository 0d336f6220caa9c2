#include "Orvan13BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace Orvan13BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "home", 4 }, { "back", 5 }, { "voice", 11 }, { "enter", 16 }, { "up", 17 }, { "down", 18 },
        { "prev", 19 }, { "next", 20 }, { "left", 25 }, { "right", 26 },
    };
    return names;
}

// Display timing data, numbers big-endian: 0 mark, 1..4 clock, 5..6 width,
// 7..8 height, 9..10 HFP, 11..12 HSW, 13..14 HBP, 15 IHS, 16..17 VFP,
// 18..19 VSW, 20..21 VBP, 22 IVS, 26 clock polarity.
QByteArray panel(quint32 clock, int width, int height, int hfp, int hsw, int hbp, int vfp, int vsw, int vbp)
{
    QByteArray d(32, 0);
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    d[0] = 0x01;
    for (int i = 0; i < 4; ++i)
        d[1 + i] = char(clock >> (24 - 8 * i));
    put16(5, width);
    put16(7, height);
    put16(9, hfp);
    put16(11, hsw);
    put16(13, hbp);
    put16(16, vfp);
    put16(18, vsw);
    put16(20, vbp);
    return d;
}

const QMap<QString, QByteArray> &panels()
{
    static const QMap<QString, QByteArray> presets = {
        { "800x480", panel(33000000, 800, 480, 210, 1, 46, 22, 1, 23) },
        { "1024x600", panel(51200000, 1024, 600, 160, 20, 140, 12, 3, 20) },
    };
    return presets;
}

QString frameName(quint8 type, const QByteArray &data)
{
    if (data.size() != 1)
        return QString();
    const quint8 d = quint8(data.at(0));
    if (type == 0x81 && d == 0x01)
        return QStringLiteral("start");
    if (type == 0xF1 && d == 0x71)
        return QStringLiteral("request version");
    if (type == 0xF1 && d == 0x04)
        return QStringLiteral("request clock");
    if (type == 0xF1 && d == 0x0B)
        return QStringLiteral("request display timing");
    return QString();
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
            if (words.size() == 1) {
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
            bool lights = false;
            int steer = 0x80;
            for (int i = 0; i < words.size(); ++i) {
                if (words.at(i) == QLatin1String("lights"))
                    lights = true;
                else if (words.at(i) == QLatin1String("steer") && i + 1 < words.size())
                    steer = number(words.at(++i), 0, 255);
                else
                    return false;
            }
            if (!ok)
                return false;
            send(0x03, QByteArray() + char(lights ? 0x04 : 0x00) + '\0' + '\0' + char(steer));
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
        } else if (verb == QLatin1String("output") && words.size() == 1
                   && (words.at(0) == QLatin1String("low") || words.at(0) == QLatin1String("high"))) {
            send(0x09, QByteArray(1, words.at(0) == QLatin1String("high") ? 0x10 : 0x00));
        } else if (verb == QLatin1String("version") && words.isEmpty()) {
            sendVersion();
        } else if (verb == QLatin1String("panel") && words.size() == 1) {
            QByteArray data = panels().value(words.at(0));
            if (data.isEmpty() && (!Sim::parseHex(rest, &data) || data.size() < 32))
                return false;
            send(0x0B, data);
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

    // "V102_2024315" on the unit.
    void sendVersion()
    {
        send(0x71, QByteArray::fromHex("00001803" "0f00010002"));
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
    }

    Sim::Line m_line;
    QByteArray m_buffer;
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

} // namespace Orvan13BoxSim
