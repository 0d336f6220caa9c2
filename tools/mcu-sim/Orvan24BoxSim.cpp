#include "Orvan24BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace Orvan24BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "home", 4 }, { "back", 5 }, { "enter", 16 }, { "up", 17 }, { "down", 18 }, { "prev", 19 },
        { "next", 20 }, { "playpause", 21 }, { "voice", 22 }, { "callhangup", 23 }, { "left", 25 },
        { "right", 26 },
    };
    return names;
}

// Panel timing data: clock, -, width, height, -, HBP, HFP, HSW, -, VBP,
// VFP, VSW, IHS, IVS; numbers big-endian.
QByteArray panel(quint32 clock, int width, int height, int hbp, int hfp, int hsw, int vbp, int vfp, int vsw)
{
    QByteArray d(26, 0);
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    for (int i = 0; i < 4; ++i)
        d[i] = char(clock >> (24 - 8 * i));
    put16(5, width);
    put16(7, height);
    put16(11, hbp);
    put16(13, hfp);
    put16(15, hsw);
    put16(19, vbp);
    put16(21, vfp);
    d[23] = char(vsw);
    return d;
}

const QMap<QString, QByteArray> &panels()
{
    static const QMap<QString, QByteArray> presets = {
        { "800x480", panel(33000000, 800, 480, 46, 210, 1, 23, 22, 1) },
        { "1024x600", panel(51200000, 1024, 600, 140, 160, 20, 20, 12, 3) },
        { "1280x720", panel(74250000, 1280, 720, 220, 110, 40, 20, 5, 5) },
    };
    return presets;
}

QString frameName(quint8 type, const QByteArray &data)
{
    if (type == 0xF1 && data.size() == 1 && quint8(data.at(0)) == 0x71)
        return QStringLiteral("request version");
    if (type == 0xF1 && data.size() == 1 && quint8(data.at(0)) == 0x04)
        return QStringLiteral("request clock");
    if (type == 0xFD && data.size() == 26)
        return QStringLiteral("request panel");
    if (type == 0xCF && data.size() == 2)
        return QStringLiteral("setting item %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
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
            if (data.isEmpty() && (!Sim::parseHex(rest, &data) || data.size() != 26))
                return false;
            m_panel = data;
            send(0xFD, m_panel);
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

    // "Tolvex_2026-12-1_V66051_CAR_3-7" on the unit.
    void sendVersion()
    {
        send(0x71, QByteArray::fromHex("03071a0c0100010203"));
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
        // The box answers the unit's requests.
        if (name == QLatin1String("request version"))
            sendVersion();
        else if (name == QLatin1String("request clock"))
            sendClock();
        else if (name == QLatin1String("request panel"))
            send(0xFD, m_panel);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_panel = panels().value(QStringLiteral("800x480"));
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

} // namespace Orvan24BoxSim
