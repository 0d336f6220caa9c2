/*
 * Describes one kind of setting box to the shared SettingBox class, which is given the line speed,
 * key codes, panel presets and version bytes through its constructor. What remains here is the
 * layout of the panel timing data and the names printed for frames from the unit. exec opens the
 * pty before the commands start, and a failure to open ends the program with 1.
 */
#include "Orvan24BoxSim.h"

#include "RaiseBoxSim.h"

#include <QCoreApplication>
#include <QMap>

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
    // All 26 bytes start at zero, so the gaps at 4, 9, 10, 17 and 18 and the last two bytes need
    // no code of their own.
    QByteArray d(26, 0);
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    // The shifts run 24, 16, 8, 0, highest byte first: 33000000 goes out as 01 F7 8A 40.
    for (int i = 0; i < 4; ++i)
        d[i] = char(clock >> (24 - 8 * i));
    put16(5, width);
    put16(7, height);
    put16(11, hbp);
    put16(13, hfp);
    put16(15, hsw);
    put16(19, vbp);
    put16(21, vfp);
    // Unlike the other timings this one has a single byte, so a preset must keep it at 255 or
    // less.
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
    // Length and content must both match; a frame that differs gets an empty name.
    if (type == 0xF1 && data.size() == 1 && quint8(data.at(0)) == 0x71)
        return QStringLiteral("request version");
    if (type == 0xF1 && data.size() == 1 && quint8(data.at(0)) == 0x04)
        return QStringLiteral("request clock");
    if (type == 0xFD && data.size() == 26)
        return QStringLiteral("request panel");
    // The casts to quint8 keep bytes from 0x80 up from showing as negative numbers where char is
    // signed.
    if (type == 0xCF && data.size() == 2)
        return QStringLiteral("setting item %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
    return QString();
}

class Box : public SettingBox
{
public:
    // Version: "Tolvex_2026-12-1_V66051_CAR_3-7" on the unit.
    Box()
        : SettingBox(19200, keyNames(), panels(), { 0xFD, 26, false }, QByteArray::fromHex("03071a0c0100010203"),
                     { 25, 26 })   // a left or right frame is a whole click
    {
    }

protected:
    QString describe(quint8 type, const QByteArray &data) const override
    {
        return frameName(type, data);
    }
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
