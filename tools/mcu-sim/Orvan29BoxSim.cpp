/*
 * Simulates the box on a pseudo terminal, leaving line handling and the shared commands to
 * SettingBox; the tables, the request names and the car status are held here. A command goes from
 * exec through Sim::start to box.run, which offers it to runExtra before the shared verbs. A frame
 * from the unit is named by describe, and that name decides what SettingBox replies. The car
 * status is kept between commands, so a status command changes just the fields it names.
 */
#include "Orvan29BoxSim.h"

#include "RaiseBoxSim.h"

#include <QCoreApplication>
#include <QMap>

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

// The texts are more than labels for the log: SettingBox::answer compares them word for word to
// choose its reply, so a changed text here leaves that request unanswered. An empty string means
// no name and no reply.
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
    // Levels 2 and 4 pass the caller's 0..5 range check but have no bit pair, so they give -1 and
    // the status command is refused.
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
    // A degree is 3.2 steps, rounded away from zero so that dividing by 3.2 and truncating gives
    // the degree back: 1 becomes 4 steps (132), -40 becomes 128 steps (0), 39 becomes 125 steps
    // (253).
    const int offset = deg >= 0 ? (deg * 16 + 4) / 5 : -((-deg * 16 + 4) / 5);
    return quint8(qBound(0, 128 + offset, 255));
}

class Box : public SettingBox
{
public:
    // Version: "V66051_2026121" on the unit (version 66051, 2026-12-1).
    Box()
        : SettingBox(19200, keyNames(), panels(), { 0x30, 39, false }, QByteArray::fromHex("00001a0c0100010203"),
                     { 25, 26 })   // a left or right frame is a whole click
    {
    }

protected:
    Handled runExtra(Sim::Command &c) override
    {
        if (c.verb == QLatin1String("status"))
            return handled(status(c.words));
        return Handled::No;
    }

    QString describe(quint8 type, const QByteArray &data) const override
    {
        return frameName(type, data);
    }

private:
    // status [lights on|off] [angle DEG] [front A B C D] [rear A B C D] [doors HEX]
    bool status(const QStringList &words)
    {
        // Changes go into a copy, so a bad word anywhere leaves the stored status as it was and
        // sends nothing.
        QByteArray next = m_status;
        int i = 0;
        bool ok = true;
        // A missing word reads as an empty string, fails toInt and clears ok, so the branches
        // below need no word count of their own.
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
                    // Two bits a sensor, the first in the lowest pair: levels 1 0 3 5 give 3, 0,
                    // 2, 1 and the byte 0x63. The qMax keeps a -1 from being shifted.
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

    // lights, -, -, steering (straight), front, rear, doors
    QByteArray m_status = QByteArray::fromHex("00000080000000");
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    // Static, so the lambda below can use it without a capture and it stays alive while the event
    // loop runs.
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan29BoxSim
