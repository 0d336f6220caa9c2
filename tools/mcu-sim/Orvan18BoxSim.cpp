/*
 * Plays the box end of the serial line: command lines become 2E frames for the unit, and frames
 * from the unit get a readable meaning. exec opens the pty first and only then starts the
 * commands, each of which goes through the run method that Box inherits. runOwn builds the frames
 * for the verbs of this box, while describe looks up incoming settings in the same table that
 * holds their names and value texts.
 */
#include "Orvan18BoxSim.h"

#include "RaiseBoxSim.h"

#include <QCoreApplication>
#include <QMap>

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
    // Built once, on the first call, and shared afterwards. The camera setting gets its texts from
    // a loop, so the values 1 to 15 read as their own numbers.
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

class Box : public RaiseBox
{
public:
    Box()
        : RaiseBox(38400)
    {
    }

protected:
    // No means the verb is not one of these, Bad that its arguments do not fit, Done that it was
    // carried out. A knob line with no words or more than two fails the condition itself and so
    // ends as No, not Bad.
    Handled runOwn(Sim::Command &c) override
    {
        if (c.verb == QLatin1String("key")) {
            return keyCommand(c, keyNames(), true);
        } else if (c.verb == QLatin1String("knob") && !c.words.isEmpty() && c.words.size() <= 2) {
            const QString side = c.words.at(0);
            const int steps = c.words.size() == 2 ? c.number(c.words.at(1), 0, 255) : 1;
            if (!c.ok || (side != QLatin1String("left") && side != QLatin1String("right")))
                return Handled::Bad;
            key(side == QLatin1String("left") ? 0x40 : 0x41, steps);
        } else if (c.verb == QLatin1String("touch") || c.verb == QLatin1String("tap")) {
            return touchCommand(c, 2, [this](int state, int x, int y) {
                // Coordinates go low byte first and the state last: x = 300 is sent as 2C 01.
                send(0x20, QByteArray() + char(x) + char(x >> 8) + char(y) + char(y >> 8) + char(state));
            });
        } else if (c.verb == QLatin1String("version")) {
            const QByteArray version = c.rest.isEmpty() ? QByteArray("ORVAN18_V1.02") : c.rest.toLatin1();
            // The length field of a frame is one byte, so longer text is refused, not cut.
            if (version.size() > 255)
                return Handled::Bad;
            send(0x7F, version);
        } else {
            return Handled::No;
        }
        return Handled::Done;
    }

    QString describe(quint8 type, const QByteArray &data) const override
    {
        // The qualified name is needed: inside the class a plain describe would find this method
        // and call itself without end.
        return Orvan18BoxSim::describe(type, data);
    }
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
        // A value missing from the map gives an empty text, which selects the unknown form. Data
        // 0A 10 prints "setting 10 360 camera = 16 (unknown)", as the cameras end at 15.
        const QString text = setting.values.value(value);
        return QStringLiteral("setting %1 %2 = %3").arg(id).arg(QLatin1String(setting.name),
                                                              text.isEmpty() ? QStringLiteral("%1 (unknown)").arg(value) : text);
    }
    return QStringLiteral("setting %1 (unknown) = %2").arg(id).arg(value);
}

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    // Static, so the lambda below can use the box without capturing it and it outlives this call.
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan18BoxSim
