/*
 * Supplies what is particular to one key box on top of the shared SettingBox: key numbers, display
 * timings, frame names and two extra commands. The tables go to the base class in the constructor.
 * A command line enters through run(), and runExtra() handles "status" and "output", returning
 * Handled::No for the rest. describe() gives the name of a frame received from the unit, or an
 * empty string. The line must be open before the commands start, as exec() does it.
 */
#include "Orvan13BoxSim.h"

#include "RaiseBoxSim.h"

#include <QCoreApplication>
#include <QMap>

namespace Orvan13BoxSim {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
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
    // Starts as 32 zeros, so the bytes that are not set below, among them IHS, IVS and the clock
    // polarity, go out as 0.
    QByteArray d(32, 0);
    // Writes the high byte first: width 800 (0x0320) puts 03 at byte 5 and 20 at byte 6.
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    d[0] = 0x01;
    // The shifts are 24, 16, 8 and 0, so a clock of 33000000 (0x01F78A40) fills bytes 1 to 4 with
    // 01 F7 8A 40.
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
    // The known requests carry exactly one data byte; anything longer or empty stays unnamed,
    // which also makes at(0) valid.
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

class Box : public SettingBox
{
public:
    // Version: "V102_2024315" on the unit.
    Box()
        : SettingBox(19200, keyNames(), panels(), { 0x0B, 32, true }, QByteArray::fromHex("00001803" "0f00010002"))
    {
    }

protected:
    Handled runExtra(Sim::Command &c) override
    {
        if (c.verb == QLatin1String("status")) {
            bool lights = false;
            // Stands when no "steer" is given. Words may come in any order, and a repeated "steer"
            // replaces the earlier value.
            int steer = 0x80;
            for (int i = 0; i < c.words.size(); ++i) {
                if (c.words.at(i) == QLatin1String("lights"))
                    lights = true;
                else if (c.words.at(i) == QLatin1String("steer") && i + 1 < c.words.size())
                    steer = c.number(c.words.at(++i), 0, 255);
                else
                    return Handled::Bad;
            }
            if (!c.ok)
                return Handled::Bad;
            // Four data bytes: "status lights steer 100" gives 04 00 00 64.
            send(0x03, QByteArray() + char(lights ? 0x04 : 0x00) + '\0' + '\0' + char(steer));
            return Handled::Done;
        }
        if (c.verb == QLatin1String("output") && c.words.size() == 1
                && (c.words.at(0) == QLatin1String("low") || c.words.at(0) == QLatin1String("high"))) {
            send(0x09, QByteArray(1, c.words.at(0) == QLatin1String("high") ? 0x10 : 0x00));
            return Handled::Done;
        }
        // "output" with wrong words also ends here, as No and not as Bad.
        return Handled::No;
    }

    QString describe(quint8 type, const QByteArray &data) const override
    {
        return frameName(type, data);
    }
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay)
{
    // Static because the captureless lambda below uses it for as long as the event loop runs.
    static Box box;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan13BoxSim
