#include "Orvan18BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QMap>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace Orvan18BoxSim {
namespace {

const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "volup", 1 }, { "voldown", 2 }, { "next", 3 }, { "prev", 4 }, { "mode", 5 }, { "mute", 6 },
        { "phone", 7 }, { "call", 8 }, { "hangup", 9 }, { "up", 10 }, { "down", 11 }, { "home", 12 },
        { "enter", 13 }, { "right", 14 }, { "left", 15 }, { "back", 16 }, { "voice", 25 }, { "music", 28 },
    };
    return names;
}

// The box's settings: id, name, value texts (by the value sent).
struct Setting {
    int id;
    const char *name;
    QMap<int, QString> values;
};

const QList<Setting> &settings()
{
    static const QList<Setting> list = [] {
        const QMap<int, QString> offOn = { { 0, "Off" }, { 1, "On" } };
        QMap<int, QString> cameras;
        for (int i = 1; i <= 15; ++i)
            cameras.insert(i, QString::number(i));
        return QList<Setting>{
            { 0, "Reversing camera", { { 0, "Retrofit Camera" }, { 1, "Original Camera" }, { 2, "360" } } },
            { 7, "Radar", offOn },
            { 8, "Trajectory", offOn },
            { 9, "Reversing mode", { { 0, "CAN Active" }, { 1, "12V Active" }, { 2, "P Key Active" } } },
            { 10, "360 camera", cameras },
            { 11, "Front camera", offOn },
            { 12, "Front camera time", { { 5, "5 s" }, { 10, "10 s" }, { 15, "15 s" } } },
            { 13, "Speech button", offOn },
            { 14, "DVR", offOn },
        };
    }();
    return list;
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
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
            } else if (how == QLatin1String("held") && words.size() == 2) {
                key(code, 2);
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
        } else if (verb == QLatin1String("knob") && !words.isEmpty() && words.size() <= 2) {
            const QString side = words.at(0);
            const int steps = words.size() == 2 ? number(words.at(1), 0, 255) : 1;
            if (!ok || (side != QLatin1String("left") && side != QLatin1String("right")))
                return false;
            key(side == QLatin1String("left") ? 0x40 : 0x41, steps);
        } else if ((verb == QLatin1String("touch") && words.size() == 3)
                   || (verb == QLatin1String("tap") && words.size() == 2)) {
            const int offset = verb == QLatin1String("touch") ? 1 : 0;
            const int x = number(words.at(offset), 0, 0xFFFF);
            const int y = number(words.at(offset + 1), 0, 0xFFFF);
            const QString action = offset ? words.at(0) : QString();
            int state = 1;
            if (action == QLatin1String("move"))
                state = 2;
            else if (action == QLatin1String("release"))
                state = 0;
            else if (offset && action != QLatin1String("press"))
                ok = false;
            if (!ok)
                return false;
            auto touch = [&](int s) {
                send(0x20, QByteArray() + char(x) + char(x >> 8) + char(y) + char(y >> 8) + char(s));
            };
            if (offset) {
                touch(state);
            } else {
                touch(1);
                touch(0);
            }
        } else if (verb == QLatin1String("version")) {
            const QByteArray version = rest.isEmpty() ? QByteArray("ORVAN18_V1.02") : rest.toLatin1();
            if (version.size() > 255)
                return false;
            send(0x7F, version);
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
        const QString meaning = describe(type, data);
        if (!meaning.isEmpty())
            line += QLatin1Char(' ') + meaning;
        say(line);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
};

} // namespace

QString describe(quint8 type, const QByteArray &data)
{
    if (type == 0x81 && data == QByteArray(1, 0x01))
        return QStringLiteral("start");
    if (type == 0x82 && data == QByteArray::fromHex("010a0000"))
        return QStringLiteral("dvr");
    if (type != 0xA0 || data.size() != 2)
        return QString();
    const int id = quint8(data.at(0));
    const int value = quint8(data.at(1));
    for (const Setting &setting : settings()) {
        if (setting.id != id)
            continue;
        const QString text = setting.values.value(value);
        return QStringLiteral("setting %1 %2 = %3").arg(id).arg(QLatin1String(setting.name),
                                                              text.isEmpty() ? QStringLiteral("%1 (unknown)").arg(value) : text);
    }
    return QStringLiteral("setting %1 (unknown) = %2").arg(id).arg(value);
}

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan18BoxSim
