// can-sim: stands in for a Raise CAN box on a pseudo-terminal.
//
//   can-sim [--link PATH] [--delay MS] [--stay] [--script FILE]
//           [--profile honda|vw0|vw1|toyota|gm|haval|gac|nissan|jeep|venucia|renault|mazda|xinhang|ulvenka|lihang|huida|none]
//           [--mute] [--answer-after N] [--car-type N] [--version TEXT] [COMMAND...]
//
// Prints "pty: /dev/pts/N", the device the head unit should open as its CAN
// port (--link also makes PATH a symlink to it). Every frame the head unit
// writes is printed decoded, and every acknowledgement byte (0xFF) too, each
// with the milliseconds since start, so the 30 ms pacing shows:
//   [   1234] recv 81 ready len=1 data=01 ok
//   [   1301] ack
// COMMANDs come from the command line (after --delay, default 500 ms), from
// standard input one per line, or from a script file (one per line, "wait MS"
// pauses, "#" starts a comment):
//   2E 24 02 C0 00 19            the bytes as hex, sent as they are
//   = 24 C0 00                   type and data: the simulator frames them
//   key CODE [held]              a steering-wheel key, pressed and released
//                                (or held, then released); CODE in decimal
//                                or 0x hex, as the box numbers its keys
//   panel CODE [held]            a panel key (gm, haval, gac, jeep)
//   knob [CODE] COUNT            a knob turned COUNT detents (1 to 255): gm
//                                panel knob CODE (0x17 volume up, 0x18 down,
//                                0x19 right, 0x1A left); haval a frame per
//                                step (0x33, one without COUNT);
//                                nissan "knob right|left COUNT" (116, 117);
//                                venucia "knob up|down COUNT" (0x20, 0x21);
//                                mazda "knob up|down|right|left COUNT"
//                                (240..243)
//   media CODE                   a media or phone key (type 0x2F, vw1)
//   doors HEX                    door status byte (bits 6, 7, 4, 5: front
//                                left, front right, rear left, rear right)
//   turn right|left|off          turn signal byte of type 0x24 (honda)
//   radar front|rear A B C D     four raw bytes: levels 0..4 for Honda and
//                                Nissan, 1..5 for Toyota, distances for the
//                                others; gac: the box's fixed table (D0 1:
//                                25 is 1, 127 is 6, 255 none), or with
//         [range M]              the values counted in range M (D0 0, D1 M)
//   radar A B C D E F            mazda: the six sensors' levels 0..4
//   angle DEGREES                the steering angle in the box's own form
//   climate LEFT RIGHT [fan N]   climate display in degrees Celsius, shown
//                                (venucia: the box's levels 1..15); the fan
//                                level 0 to 7 (renault 8); honda: 0.5 to
//                                127 in half degrees
// A value outside what the box's byte carries is refused, nothing sent.
//   view360 on|off               the 360-degree view asked for (toyota)
//   version TEXT                 the box's version
// Profiles: honda (the default) answers each ready command with a version
// and each steering-angle request with the current angle; vw0 and vw1 are a
// Volkswagen box in CAN sub-type 0 or 1 (the head unit's CanSubType): the
// frame layouts of that variant, a version for each ready round (0x81 00,
// 0x81 01), and in vw1 the angle for each request; toyota, gm and haval
// answer each ready command with a version and print what the head unit
// tells them (car sound, audio source, sub-model; haval's angle follows the
// sub-model it was sent); gac, nissan and jeep answer each ready command
// with a version and print the clock they are sent as a time, the audio
// source and (gac) the sub-model; jeep's doors and angle are the common 0x7D
// frames; venucia and renault answer each ready command with a version and
// print the sub-model and (renault) the audio source; venucia's doors and
// angle are the common 0x7D frames; mazda is an XBS box (its own data types
// in the Raise frame) that answers the Nth ready command (--answer-after N,
// 1 by default) with its version and prints the setting it is then sent;
// none answers nothing.
// --mute keeps the profile's layouts but never answers (a box that never
// gives its version).
// The Volkswagen profiles also keep the car's settings, one state per data
// group of the vehicle-function pages: each settings or service request
// (0x90 {0x40|0x63, group}) is answered with that group's frame, and each
// setting write (0xC6 {command, value}) changes the state and is answered
// with the group's new frame; both are printed with the page's and the
// row's names:
//   box: request settings group 0x20 (Tyres)
//   box: set 0x21 "Speed" = 60 (Tyres)
//   settings GROUP HEX           (vw0, vw1) replaces a settings group's
//                                data bytes after the group and sends it
// They answer the vehicle-information window's driving-data requests
// (0x90 {0x50, sub}) from the car's trip memories, printed as
//   box: request driving data 0x21 (Since refueling distance)
// and send the car's status by name:
//   units km|mi l/100km|km/l|mpg-uk|mpg-us   the units of the answers
//   trip N DISTANCE SPEED MINUTES CONSUMPTION
//                                trip memory N (0 since start, 1 since
//                                refueling, 2 long-term), in those units
//   range DISTANCE [NOW]         the range and the instantaneous consumption
//   tyres A B C D                tyre states (0 normal, 1 low, 2 high): top
//                                left, top right, bottom left, bottom right
//   tyrewarn MASK [TIPS]         warning marks (bits 0..3 as above) and the
//                                tips (0 normal, 2 check, 3 too low, 4 loss)
//   startstop active|inactive|CODE...   start-stop messages (codes 0..33)
//   reports CODE...              report codes, none for "no entries"
//   consumers CODE...            convenience consumers (codes 1..18)
// The xinhang profile is another box: the XinHang decoder box's F0 frame at
// 115200 baud, its ready command answered with --car-type (4 by default),
// its own commands (XinHangSim.h).
// The ulvenka profile is the Ulvenka electric vehicle's box: the Raise frame
// with its own data types, each ready frame answered with --version TEXT,
// vehicle status, clock, power, faults and driving score by name
// (UlvenkaSim.h).
// The lihang profile is the LiHang climate box of a JMC E200N: the 55 AA
// frame at 38400 baud, a climate state it keeps, obeys and reports
// (LiHangSim.h).
// The huida profile is the Huida box of a ZD electric car: CAN messages of
// battery status, cell extremes and speed, built from physical values and
// carried in the internal MCU frame at 19200 baud (HuidaSim.h).

#include "RaiseFrame.h"
#include "SimLine.h"
#include "HuidaSim.h"
#include "LiHangSim.h"
#include "UlvenkaSim.h"
#include "XinHangSim.h"
#include "VWSettingCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <stdio.h>

#include <cmath>
#include <functional>

using Sim::hex;
using Sim::say;

namespace {

QByteArray twoBytes(int first, int second)
{
    QByteArray bytes;
    bytes.append(char(first));
    bytes.append(char(second));
    return bytes;
}

enum Profile { Honda, Volkswagen0, Volkswagen1, Toyota, GM, Haval, GAC, Nissan, Jeep, Venucia, Renault, Mazda,
               NoProfile };

// The data types a box of a profile sends (0: it has none).
struct Layout {
    const char *name;
    quint8 key, panel, frontRadar, rearRadar, doors, angle, climate, version;
    const char *versionText;
};

const Layout kLayouts[] = {
    { "honda", 0x20, 0, 0x23, 0x22, 0x24, 0x29, 0x21, 0x30, "RAISE-HONDA-SIM V1.0" },
    { "vw0", 0x20, 0, 0x23, 0x22, 0x41, 0x26, 0x21, 0x30, "RAISE-VW-SIM V1.0" },
    { "vw1", 0x20, 0, 0x23, 0x22, 0x24, 0x29, 0x21, 0x30, "RAISE-VW-SIM V1.0" },
    { "toyota", 0x20, 0, 0x1D, 0x1E, 0x24, 0x29, 0x28, 0x30, "RAISE-TOYOTA-SIM V1.0" },
    { "gm", 0x01, 0x02, 0x23, 0x22, 0x24, 0x26, 0x03, 0x30, "RAISE-GM-SIM V1.0" },
    { "haval", 0x21, 0x22, 0x27, 0x26, 0x28, 0x30, 0x23, 0x7F, "RAISE-HAVAL-SIM V1.0" },
    { "gac", 0x12, 0x50, 0x33, 0x32, 0x24, 0x31, 0x10, 0x30, "RAISE-GAC-SIM V1.0" },
    { "nissan", 0x20, 0, 0x23, 0x22, 0x28, 0x29, 0, 0x30, "RAISE-NISSAN-SIM V1.0" },
    { "jeep", 0x01, 0x04, 0, 0, 0x7D, 0x7D, 0, 0x30, "RAISE-JEEP-SIM V1.0" },
    { "venucia", 0x20, 0, 0, 0, 0x7D, 0x7D, 0x21, 0x30, "RAISE-VENUCIA-SIM V1.0" },
    { "renault", 0x20, 0, 0x23, 0x22, 0x28, 0x30, 0x21, 0x7F, "RAISE-RENAULT-SIM V1.0" },
    { "mazda", 0x01, 0, 0, 0x08, 0x02, 0x07, 0, 0x7F, "XBS-MAZDA-SIM V1.0" },
    { "none", 0x20, 0, 0x23, 0x22, 0x24, 0x29, 0x21, 0x30, "" },
};

const char *commandName(Profile profile, quint8 command)
{
    switch (command) {
    case 0x81: return "ready";
    case 0x84: return profile == Toyota ? "oem-sound" : profile == GM || profile == Jeep ? "enable"
                    : profile == Mazda ? "setting" : "";
    case 0x85: return profile == Haval ? "sub-model" : "";
    case 0x90: return "request";
    case 0x99: return profile == Toyota ? "source" : "";
    case 0xC0: return "source";
    case 0xC6: return "setting";
    case 0xC8: return "clock";
    case 0xE2: return profile == GM ? "sub-model" : "";
    case 0xEE: return profile == GAC || profile == Venucia || profile == Renault ? "sub-model" : "";
    default: return "";
    }
}

// The raw step count s with int(s / k) == |degrees| in the adapter's
// arithmetic (a quarter step above the boundary).
int steps(double degrees, double perDegree)
{
    return int(std::ceil(std::fabs(degrees) * perDegree + 0.25));
}

// The car's own settings behind a Volkswagen box: the data bytes of each
// group (group byte first), as the pages read them.
class VwSettingsState
{
public:
    VwSettingsState()
    {
        using namespace VWSettings;
        auto set = [this](quint8 type, const QByteArray &hex) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            m_groups.insert(key(type, quint8(bytes.at(0))), bytes);
        };
        // Speed warning on at 120 km/h, "Standard"; a car mostly on its defaults.
        for (const char *hex : { "1001000000", "2001780100", "3003010000", "3105210000", "4001555500",
                                 "5041320a0a", "51063c3c01", "5250500250", "6005000000", "7011010100",
                                 "80ff010000", "9000010000", "a000000000", "b001000000", "b100000000" })
            set(TypeSettings, hex);
        set(TypeService, QByteArray("00") + QByteArray("WVWZZZ1KZ6W000001").toHex() + "00");
        for (const char *hex : { "10016d01", "1101983a", "20020c00", "2101e803", "22000000" })
            set(TypeService, hex);
    }

    // The group's data bytes; empty for a group the car does not have.
    QByteArray group(quint8 type, quint8 group) const { return m_groups.value(key(type, group)); }

    void replace(quint8 type, const QByteArray &data)
    {
        if (!data.isEmpty() && m_groups.contains(key(type, quint8(data.at(0)))))
            m_groups.insert(key(type, quint8(data.at(0))), data);
    }

    // A write: every field of the row takes the value. Returns the groups
    // changed (type << 8 | group), empty for an action without a state.
    QList<int> write(quint8 command, quint8 value)
    {
        using namespace VWSettings;
        QList<int> changed;
        for (const Field &field : fields()) {
            // Service texts carry the car's counters, not a setting; the
            // speed unit is the car's, the row writes the speed only.
            const bool setting = field.update != Update::ServiceText && field.update != Update::Days
                    && field.update != Update::Distance && field.update != Update::OffRoadRows
                    && field.update != Update::SpeedUnit;
            if (field.row != command || !setting)
                continue;
            QByteArray &bytes = m_groups[key(field.dataType, field.group)];
            if (bytes.size() <= field.byte)
                continue;
            const int mask = field.mask << field.shift;
            bytes[field.byte] = char((quint8(bytes.at(field.byte)) & ~mask) | ((value << field.shift) & mask));
            if (!changed.contains(key(field.dataType, field.group)))
                changed << key(field.dataType, field.group);
        }
        return changed;
    }

    // "page title" and the row's text of a command, for the log.
    static QString names(quint8 command, QString *rowText)
    {
        using namespace VWSettings;
        for (const PageSpec &spec : pages()) {
            if (const Row *row = findRow(spec.appId, command)) {
                if (row->kind == Kind::Link || row->kind == Kind::Heading)
                    continue;
                *rowText = QString::fromUtf8(row->text);
                return QString::fromLatin1(spec.title);
            }
        }
        *rowText = QStringLiteral("?");
        return QStringLiteral("unknown");
    }

    static QString pageOf(quint8 type, quint8 group)
    {
        const VWSettings::PageSpec *spec = VWSettings::page(VWSettings::pageOfGroup(type, group));
        return spec ? QString::fromLatin1(spec->title) : QStringLiteral("unknown");
    }

    static int key(quint8 type, quint8 group) { return type << 8 | group; }

private:
    QMap<int, QByteArray> m_groups;
};

class CanSim
{
public:
    Profile profile = Honda;
    bool mute = false;
    int answerAfter = 1;   // mazda: the ready command answered

    bool setProfile(const QString &name)
    {
        for (int i = 0; i <= NoProfile; ++i) {
            if (name == QLatin1String(kLayouts[i].name)) {
                profile = Profile(i);
                return true;
            }
        }
        return false;
    }

    const Layout &layout() const { return kLayouts[profile]; }

    bool open(const QString &linkPath)
    {
        m_clock.start();
        return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    // One COMMAND as described above; false when it is not understood.
    bool run(const QString &text)
    {
        const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            return true;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst().toLower();
        bool ok = true;
        auto number = [&ok](const QString &word, int base = 10) {
            bool good = false;
            const int value = word.toInt(&good, base);
            ok = ok && good;
            return value;
        };
        // A value the box sends in one byte: never cut to another one.
        auto byteValue = [&](const QString &word, int base = 10) {
            const int value = number(word, base);
            ok = ok && value >= 0 && value <= 255;
            return value;
        };
        // Knob detents: one byte in the frame, or a frame each (haval).
        auto detents = [&](const QString &word) {
            const int value = number(word);
            ok = ok && value >= 1 && value <= 255;
            return value;
        };
        if (verb == QLatin1String("=")) {
            QByteArray bytes;
            if (!Sim::parseHex(words.join(QString()), &bytes))
                return false;
            send(quint8(bytes.at(0)), bytes.mid(1));
        } else if ((verb == QLatin1String("key") || (verb == QLatin1String("panel") && layout().panel))
                   && !words.isEmpty()) {
            const quint8 type = verb == QLatin1String("key") ? layout().key : layout().panel;
            const int code = byteValue(words.at(0), 0);
            const bool held = words.value(1) == QLatin1String("held");
            if (!ok || words.size() > (held ? 2 : 1))
                return false;
            send(type, twoBytes(code, held ? 2 : 1));
            send(type, twoBytes(code, 0));
        } else if (verb == QLatin1String("knob") && profile == GM && words.size() == 2) {
            const int code = byteValue(words.at(0), 0);
            const int count = detents(words.at(1));
            if (!ok)
                return false;
            send(layout().panel, twoBytes(code, count));
        } else if (verb == QLatin1String("knob") && profile == Haval) {
            const int count = words.isEmpty() ? 1 : detents(words.last());
            if (!ok)
                return false;
            for (int i = 0; i < count; ++i)
                send(0x33, QByteArray(1, '\x01'));
        } else if (verb == QLatin1String("knob") && profile == Nissan && words.size() == 2
                   && (words.at(0) == QLatin1String("right") || words.at(0) == QLatin1String("left"))) {
            const int count = detents(words.at(1));
            if (!ok)
                return false;
            send(0x20, twoBytes(words.at(0) == QLatin1String("right") ? 116 : 117, count));
        } else if (verb == QLatin1String("knob") && (profile == Venucia || profile == Mazda) && words.size() == 2) {
            static const char *const directions[] = { "up", "down", "right", "left" };
            const int base = profile == Venucia ? 0x20 : 240;
            const int directionCount = profile == Venucia ? 2 : 4;
            int code = -1;
            for (int i = 0; i < directionCount; ++i) {
                if (words.at(0) == QLatin1String(directions[i]))
                    code = base + i;
            }
            const int count = detents(words.at(1));
            if (code < 0 || !ok)
                return false;
            send(layout().key, twoBytes(code, count));
        } else if (verb == QLatin1String("view360") && profile == Toyota && words.size() == 1
                   && (words.at(0) == QLatin1String("on") || words.at(0) == QLatin1String("off"))) {
            send(0x32, QByteArray(1, words.at(0) == QLatin1String("on") ? '\x0c' : '\x04'));
        } else if (verb == QLatin1String("media") && words.size() == 1) {
            const int code = byteValue(words.at(0));
            if (!ok)
                return false;
            send(0x2F, QByteArray(1, char(code)));
        } else if (verb == QLatin1String("doors") && words.size() == 1) {
            const int doors = byteValue(words.at(0), 16);
            if (!ok)
                return false;
            m_doors = quint8(doors);
            if (profile == Volkswagen0) {
                // Bits 6, 7, 4, 5 of the status byte are the four doors.
                const int bits = ((m_doors >> 6) & 1) | ((m_doors >> 7) & 1) << 1 | ((m_doors >> 4) & 1) << 2
                        | ((m_doors >> 5) & 1) << 3;
                send(0x41, twoBytes(0x01, bits));
            } else if (profile == Jeep || profile == Venucia) {
                send(0x7D, QByteArray(1, '\x05') + twoBytes(m_doors, 0));
            } else if (profile == Mazda) {
                // Bits 7, 6, 5, 4: front left, front right, rear left, rear right.
                const int bits = ((m_doors >> 6) & 1) << 7 | ((m_doors >> 7) & 1) << 6 | ((m_doors >> 4) & 1) << 5
                        | ((m_doors >> 5) & 1) << 4;
                send(0x02, QByteArray(1, char(bits)));
            } else if (profile == Toyota || profile == GM || profile == Haval || profile == GAC || profile == Nissan
                       || profile == Renault) {
                send(layout().doors, QByteArray(1, char(m_doors)));
            } else {
                send(0x24, twoBytes(m_doors, m_turn));
            }
        } else if (verb == QLatin1String("turn") && words.size() == 1
                   && QStringList({ "right", "left", "off" }).contains(words.at(0))) {
            m_turn = words.at(0) == QLatin1String("right") ? 0x40 : words.at(0) == QLatin1String("left") ? 0x80 : 0;
            send(0x24, twoBytes(m_doors, m_turn));
        } else if (verb == QLatin1String("radar") && profile == GAC
                   && (words.size() == 5 || (words.size() == 7 && words.at(5) == QLatin1String("range")))) {
            // D0 1: the fixed table; else D1 the range of the values.
            QByteArray data = words.size() == 7 ? twoBytes(0, byteValue(words.at(6))) : twoBytes(1, 0);
            for (int i = 1; i < 5; ++i)
                data.append(char(byteValue(words.at(i))));
            if (!ok)
                return false;
            send(words.at(0) == QLatin1String("front") ? layout().frontRadar : layout().rearRadar, data);
        } else if (verb == QLatin1String("radar") && profile == Mazda && words.size() == 6) {
            QByteArray levels(1, '\0');   // D0 unused
            for (const QString &word : words)
                levels.append(char(byteValue(word)));
            if (!ok)
                return false;
            send(0x08, levels);
        } else if (verb == QLatin1String("radar") && words.size() == 5 && profile != Mazda && layout().rearRadar) {
            QByteArray levels;
            for (int i = 1; i < 5; ++i)
                levels.append(char(byteValue(words.at(i))));
            if (!ok)
                return false;
            send(words.at(0) == QLatin1String("front") ? layout().frontRadar : layout().rearRadar, levels);
        } else if (verb == QLatin1String("angle") && words.size() == 1) {
            const double angle = words.at(0).toDouble(&ok);
            if (!ok)
                return false;
            m_angle = angle;
            sendAngle();
        } else if (verb == QLatin1String("climate") && words.size() >= 2) {
            const int fan = words.value(2) == QLatin1String("fan") ? number(words.value(3)) : 3;
            bool leftOk = false;
            bool rightOk = false;
            const double left = words.at(0).toDouble(&leftOk);
            const double right = words.at(1).toDouble(&rightOk);
            ok = ok && leftOk && rightOk
                    && (words.size() == 2 || (words.size() == 4 && words.at(2) == QLatin1String("fan")));
            // The fan's levels go up to 7 (renault 8).
            ok = ok && fan >= 0 && fan <= (profile == Renault ? 8 : 7);
            // Half degrees in a byte, 0 and 0xFF being LO and HI.
            if (profile == Honda || profile == NoProfile)
                ok = ok && halvesByte(left) && halvesByte(right);
            if (!ok)
                return false;
            if (profile == Nissan || profile == Jeep || profile == Mazda)
                return false;   // no climate frames
            if (profile == Toyota || profile == GM || profile == Haval || profile == GAC || profile == Venucia
                    || profile == Renault) {
                send(layout().climate, climateData(left, right, fan));
                return ok;
            }
            QByteArray data(profile == Volkswagen0 ? 5 : 9, '\0');
            data[0] = char(0xC0);                                   // on, A/C
            data[1] = char(0x10 | fan);                             // shown, fan
            if (profile == Honda || profile == NoProfile) {
                data[2] = char(qRound(left * 2));                   // half degrees
                data[3] = char(qRound(right * 2));
            } else {
                // Half-degree steps from 18.0 (vw0) or 16.0 (vw1), 1 the lowest.
                const double base = profile == Volkswagen0 ? 18.0 : 16.0;
                data[2] = char(qBound(0, qRound((left - base) * 2) + 1, 31));
                data[3] = char(qBound(0, qRound((right - base) * 2) + 1, 31));
            }
            send(0x21, data);
        } else if (verb == QLatin1String("settings") && isVolkswagen() && words.size() >= 2) {
            QByteArray bytes;
            const int group = words.at(0).toInt(&ok, 16);
            if (!ok || !Sim::parseHex(words.mid(1).join(QString()), &bytes))
                return false;
            m_settings.replace(VWSettings::TypeSettings, QByteArray(1, char(group)) + bytes);
            const QByteArray data = m_settings.group(VWSettings::TypeSettings, quint8(group));
            if (data.isEmpty())
                return false;
            send(VWSettings::TypeSettings, data);
        } else if (isVolkswagen() && vehicleInfo(verb, words, &ok)) {
        } else if (verb == QLatin1String("version") && !words.isEmpty()) {
            sendVersion(words.join(QLatin1Char(' ')).toLatin1());
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(line, &bytes))
                return false;
            m_line.write(bytes);
            say(stamp() + QStringLiteral("sent %1").arg(hex(bytes)));
        }
        return ok;
    }

private:
    QString stamp() const
    {
        return QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()));
    }

    void send(quint8 type, const QByteArray &data)
    {
        const QByteArray frame =
                RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
        m_line.write(frame);
        say(stamp() + QStringLiteral("sent %1").arg(hex(frame)));
    }

    // Haval's and Renault's version text is the data but its last byte.
    void sendVersion(const QByteArray &text)
    {
        send(layout().version, profile == Haval || profile == Renault ? text + '\0' : text);
    }

    // Degrees the unit reads back from a byte of half degrees.
    static bool halvesByte(double degrees)
    {
        const double halves = degrees * 2;
        return halves == std::floor(halves) && halves >= 1 && halves <= 254;
    }

    // Celsius to the box's temperature byte.
    quint8 temperatureByte(double degrees, bool rightZone) const
    {
        const int halves = qRound(degrees * 2);
        switch (profile) {
        case Toyota:
            if (halves < 32)
                return 0x00;   // LO
            if (halves < 36)
                return quint8(0x20 + halves - 32);
            return halves > 64 ? 0x1F : quint8(halves - 36 + 1);
        case GM:
            if (halves < 30)
                return 0x00;
            switch (halves) {
            case 30: return 0x20;
            case 31: return 0x21;
            case 32: return 0x1D;
            case 33: return rightZone ? 0x1D : 0x1F;
            case 62: return 0x22;
            default: break;
            }
            if (halves > 61)
                return rightZone ? 0x1F : 0x1E;   // HI
            return quint8(halves - 34 + 1);
        case Renault:   // half degrees, 0xFE LO, 0xFF HI
            if (halves < 32)
                return 0xFE;
            return halves > 59 ? 0xFF : quint8(halves);
        case GAC:   // 3 is 18.5, a half degree every second step
            if (halves < 37)
                return 0x01;
            return halves > 63 ? 0x39 : quint8(3 + 2 * (halves - 37));
        default:   // Haval: 0x74 is 18.0
            if (halves < 32)
                return 0x00;
            return halves > 64 ? 0xFF : quint8(0x74 + halves - 36);
        }
    }

    // On, A/C, a direction, the fan level and both temperatures.
    QByteArray climateData(double left, double right, int fan) const
    {
        switch (profile) {
        case Toyota: {
            QByteArray data(5, '\0');
            data[0] = char(0xC0);
            data[1] = char(0x20 | 0x10 | qBound(0, fan, 7));   // face, shown
            data[2] = char(temperatureByte(left, false));
            data[3] = char(temperatureByte(right, true));
            return data;
        }
        case GM: {
            QByteArray data(7, '\0');
            data[0] = char(0xC0 | qBound(0, fan, 7));
            data[1] = char(0x03);                     // face
            data[2] = char(temperatureByte(left, false));
            data[3] = char(temperatureByte(right, true));
            return data;
        }
        case Venucia: {
            QByteArray data(5, '\0');
            data[0] = char(0x90);                     // A/C, inside air
            data[1] = char(0x03);                     // face
            data[2] = char(qBound(0, fan, 7));
            data[3] = char(qBound(0, qRound(left), 255));   // levels, as they are
            data[4] = char(qBound(0, qRound(right), 255));
            return data;
        }
        case Renault: {
            QByteArray data(5, '\0');
            data[0] = char(0x50);                     // A/C, inside air
            data[1] = char(0x04);                     // face
            data[2] = char(qBound(0, fan, 8));
            data[3] = char(temperatureByte(left, false));
            data[4] = char(temperatureByte(right, true));
            return data;
        }
        case GAC: {
            QByteArray data(5, '\0');
            data[1] = char(0x11);                     // A/C, face
            data[2] = char(qBound(0, fan, 7));
            data[3] = char(temperatureByte(left, false));
            data[4] = char(temperatureByte(right, true));
            return data;
        }
        default: {
            QByteArray data(6, '\0');
            data[0] = char(0xC0);
            data[1] = char(0x03);                     // face
            data[2] = char(qBound(0, fan, 7));
            data[3] = char(temperatureByte(left, false));
            data[4] = char(temperatureByte(right, true));
            return data;
        }
        }
    }

    void sendAngle()
    {
        if (profile == Toyota) {
            // 11 bits; turning right is the other side with the value inverted.
            const int s = qMin(steps(m_angle, 380.0 / 40.0), 0x7FF);
            const int raw = m_angle > 0 ? (s ^ 0x7FF) | 0x800 : s;
            send(0x29, twoBytes(raw & 0xFF, ((raw >> 8) & 0x07) | ((raw & 0x800) ? 0x08 : 0)));
            return;
        }
        if (profile == GM) {
            // Sixteenths of a step, turned the other way.
            const int raw = (m_angle > 0 ? -16 : 16) * steps(m_angle, 540.0 / 40.0);
            send(0x26, twoBytes(raw & 0xFF, (raw >> 8) & 0xFF));
            return;
        }
        if (profile == GAC) {
            // 0x1E00 straight ahead, 4900 steps to 40 degrees.
            const int s = qMin(steps(m_angle, 4900.0 / 40.0), 0x1E00);
            const int raw = m_angle < 0 ? 0x1E00 - s : 0x1E00 + s;
            send(0x31, twoBytes(raw >> 8, raw & 0xFF));
            return;
        }
        if (profile == Nissan || profile == Renault) {
            // 15 bits, bit 7 of the first byte set turning right.
            const int s = qMin(steps(m_angle, 5400.0 / 40.0), 0x7FFF);
            send(layout().angle, twoBytes((s >> 8) | (m_angle > 0 ? 0x80 : 0), s & 0xFF));
            return;
        }
        if (profile == Mazda || profile == Honda || profile == NoProfile) {
            // Signed, little-endian, 4608 steps to 40 degrees.
            const int raw = qBound(-32768, (m_angle < 0 ? -1 : 1) * steps(m_angle, 4608.0 / 40.0), 32767);
            send(profile == Mazda ? 0x07 : 0x29, twoBytes(raw & 0xFF, (raw >> 8) & 0xFF));
            return;
        }
        if (profile == Jeep || profile == Venucia) {
            // The common frame: signed, little-endian, 540 steps to 40 degrees.
            const int raw = (m_angle < 0 ? -1 : 1) * steps(m_angle, 540.0 / 40.0);
            send(0x7D, QByteArray(1, '\x08') + twoBytes(raw & 0xFF, (raw >> 8) & 0xFF));
            return;
        }
        if (profile == Haval) {
            if (m_subModel == 4 || m_subModel == 8 || m_subModel == 12) {
                // Twentieths of a step, bit 0 the side.
                const int raw = qMin(steps(m_angle, 510.0 / 40.0) * 20, 0xFFEC) | (m_angle > 0 ? 1 : 0);
                send(0x30, twoBytes(raw >> 8, raw & 0xFF));
            } else {
                const int raw = (m_angle < 0 ? -1 : 1) * steps(m_angle, 5500.0 / 40.0);
                send(0x30, twoBytes((raw >> 8) & 0xFF, raw & 0xFF));
            }
            return;
        }
        // Volkswagen boxes: the unit keeps the fraction, so the nearest step.
        quint8 type = 0x29;
        double scale = 19918.0 / 40.0;
        if (profile == Volkswagen0) {
            type = 0x26;
            scale = 540.0 / -40.0;
        }
        // Beyond the 16 bits the box's word ends at its end, never wraps round.
        const int raw = int(qBound(-32768L, std::lround(m_angle * scale), 32767L));
        send(type, twoBytes(raw & 0xFF, (raw >> 8) & 0xFF));
    }

    // Raise frames and acknowledgement bytes from the head unit.
    void cut()
    {
        int p = 0;
        while (p < m_buffer.size()) {
            if (quint8(m_buffer.at(p)) == RaiseFrame::Ack) {
                say(stamp() + QStringLiteral("ack"));
                ++p;
                continue;
            }
            if (quint8(m_buffer.at(p)) != RaiseFrame::StartByte) {
                say(stamp() + QStringLiteral("skip %1").arg(hex(m_buffer.mid(p, 1))));
                ++p;
                continue;
            }
            if (m_buffer.size() - p < RaiseFrame::MinSize)
                break;
            const int size = RaiseFrame::packageSize(m_buffer, p);
            if (p + size > m_buffer.size())
                break;
            if (!RaiseFrame::isAvailable(m_buffer, p, p + size - 1, size)) {
                say(stamp() + QStringLiteral("skip %1").arg(hex(m_buffer.mid(p, 1))));
                ++p;
                continue;
            }
            received(m_buffer.mid(p, size));
            p += size;
        }
        m_buffer.remove(0, p);
    }

    void received(const QByteArray &frame)
    {
        const quint8 command = quint8(frame.at(1));
        const QByteArray data = frame.mid(3, quint8(frame.at(2)));
        say(stamp() + QStringLiteral("recv %1 %2 len=%3 data=%4 ok")
                              .arg(command, 2, 16, QLatin1Char('0'))
                              .arg(QLatin1String(commandName(profile, command)))
                              .arg(data.size())
                              .arg(QString::fromLatin1(data.toHex().toUpper())));
        if (profile == Toyota && command == 0x84 && data.size() == 2)
            say(stamp() + QStringLiteral("box: car sound %1 %2")
                                  .arg(data.toHex().left(2).constData())
                                  .arg(data.at(1) ? QStringLiteral("on") : QStringLiteral("off")));
        else if (profile == Toyota && command == 0x99 && !data.isEmpty())
            say(stamp() + QStringLiteral("box: audio source %1").arg(int(quint8(data.at(0)))));
        else if ((profile == GM && command == 0xE2) || (profile == Haval && command == 0x85)) {
            if (!data.isEmpty()) {
                m_subModel = quint8(data.at(0));
                say(stamp() + QStringLiteral("box: sub-model 0x%1").arg(m_subModel, 2, 16, QLatin1Char('0')));
            }
        }
        if (profile == GAC || profile == Nissan || profile == Venucia || profile == Renault)
            clockAndSource(command, data);
        if (profile == Mazda && command == 0x84 && data.size() == 2)
            say(stamp() + QStringLiteral("box: setting 0x%1 = %2")
                                  .arg(int(quint8(data.at(0))), 2, 16, QLatin1Char('0'))
                                  .arg(int(quint8(data.at(1)))));
        if (isVolkswagen())
            settingsTraffic(command, data);
        if (mute || profile == NoProfile)
            return;
        if (profile == Mazda) {
            // The Nth ready command, once.
            if (command == 0x81 && ++m_readyCount == answerAfter)
                sendVersion(layout().versionText);
            return;
        }
        if (profile == Toyota || profile == GM || profile == Haval || profile == GAC || profile == Nissan
                || profile == Jeep || profile == Venucia || profile == Renault) {
            if (command == 0x81)
                sendVersion(layout().versionText);
            return;
        }
        if (profile == Honda) {
            if (command == 0x81)
                sendVersion(layout().versionText);
            else if (command == 0x90 && data.startsWith('\x29'))
                sendAngle();
            return;
        }
        // A Volkswagen round is 0x81 {00}, 0x81 {01}: answered after the second.
        if (command == 0x81 && data == QByteArray(1, '\x01'))
            sendVersion(layout().versionText);
        else if (profile == Volkswagen1 && command == 0x90 && data.startsWith('\x29'))
            sendAngle();
    }

    bool isVolkswagen() const { return profile == Volkswagen0 || profile == Volkswagen1; }

    // GAC's and Nissan's clock, the audio source and the sub-model (GAC,
    // Venucia, Renault), decoded.
    void clockAndSource(quint8 command, const QByteArray &data)
    {
        auto at = [&data](int k) { return int(quint8(data.at(k))); };
        if (command == 0xC8 && profile == GAC && data.size() == 4) {
            // {minute, hour, 24-hour, afternoon}; 12-hour hours count from 1.
            const bool hour24 = at(2) != 0;
            const int hour = hour24 ? at(1) : (at(1) - 1) % 12 + 12 * at(3);
            say(stamp() + QString::asprintf("box: clock %02d:%02d %s", hour, at(0), hour24 ? "24-hour" : "12-hour"));
        } else if (command == 0xC8 && profile == Nissan && data.size() == 3) {
            say(stamp() + QString::asprintf("box: clock %02d:%02d %s", at(1), at(0), at(2) ? "24-hour" : "12-hour"));
        } else if (command == 0xC0 && !data.isEmpty()) {
            say(stamp() + QStringLiteral("box: audio source %1").arg(at(0)));
        } else if (command == 0xEE && data.size() == 2) {
            say(stamp() + QStringLiteral("box: sub-model 0x%1").arg(at(1), 2, 16, QLatin1Char('0')));
        }
    }

    // The trip memories and status of a Volkswagen car; false when verb is
    // none of them.
    bool vehicleInfo(const QString &verb, const QStringList &words, bool *ok)
    {
        auto codes = [&](int from, int limit) {
            QByteArray bytes;
            for (int i = from; i < words.size() && i - from < limit; ++i) {
                bool good = false;
                bytes.append(char(words.at(i).toInt(&good, 0)));
                *ok = *ok && good;
            }
            return bytes;
        };
        if (verb == QLatin1String("units") && words.size() == 2) {
            static const char *const units[] = { "l/100km", "km/l", "mpg-uk", "mpg-us" };
            m_miles = words.at(0) == QLatin1String("mi");
            *ok = m_miles || words.at(0) == QLatin1String("km");
            m_consumptionUnit = -1;
            for (int i = 0; i < 4; ++i) {
                if (words.at(1).toLower() == QLatin1String(units[i]))
                    m_consumptionUnit = i;
            }
            *ok = *ok && m_consumptionUnit >= 0;
            if (m_consumptionUnit < 0)
                m_consumptionUnit = 0;
        } else if (verb == QLatin1String("trip") && words.size() == 5) {
            const int n = words.at(0).toInt(ok);
            if (!*ok || n < 0 || n > 2) {
                *ok = false;
                return true;
            }
            bool good[4];
            const Trip trip = { words.at(1).toDouble(&good[0]), words.at(2).toDouble(&good[1]),
                                words.at(3).toInt(&good[2]), words.at(4).toDouble(&good[3]) };
            // What the answers' fields hold (tenths in 4 or 2 bytes, minutes in 2).
            *ok = good[0] && good[1] && good[2] && good[3] && trip.distance >= 0 && trip.distance <= 214748364.0
                    && trip.consumption >= 0 && trip.consumption <= 6553.5 && trip.minutes >= 0
                    && trip.minutes <= 0xFFFF && trip.speed >= 0 && trip.speed <= 6553.5;
            if (*ok)
                m_trips[n] = trip;
        } else if (verb == QLatin1String("range") && (words.size() == 1 || words.size() == 2)) {
            bool rangeOk = false;
            bool nowOk = true;
            const int range = words.at(0).toInt(&rangeOk);
            const double now = words.size() == 2 ? words.at(1).toDouble(&nowOk) : m_consumptionNow;
            *ok = rangeOk && nowOk && range >= 0 && range <= 0xFFFF && now >= 0 && now <= 6553.5;
            if (!*ok)
                return true;
            m_range = range;
            m_consumptionNow = now;
            sendDriving(0x10);
            sendDriving(0x61);
        } else if (verb == QLatin1String("tyres") && words.size() == 4) {
            send(0x65, codes(0, 4));
        } else if (verb == QLatin1String("tyrewarn") && (words.size() == 1 || words.size() == 2)) {
            QByteArray bytes = codes(0, 2);
            if (bytes.size() == 1)
                bytes.append('\0');
            send(0x68, bytes);
        } else if (verb == QLatin1String("startstop") && !words.isEmpty()) {
            QByteArray bytes(8, '\0');
            if (words.at(0) == QLatin1String("active") || words.at(0) == QLatin1String("inactive")) {
                bytes[7] = words.at(0) == QLatin1String("active") ? 1 : 0;
            } else {
                const QByteArray list = codes(0, 6);
                bytes[0] = char(list.size());
                bytes.replace(1, list.size(), list);
            }
            send(0x60, bytes);
        } else if (verb == QLatin1String("reports")) {
            QByteArray bytes = twoBytes(qMin(int(words.size()), 7), 0);
            for (int i = 0; i < words.size() && i < 7; ++i) {
                const int code = words.at(i).toInt(ok, 0);
                bytes.append(twoBytes(code & 0xFF, (code >> 8) & 0xFF));
            }
            send(0x61, bytes);
        } else if (verb == QLatin1String("consumers")) {
            QByteArray bytes(4, '\0');
            const QByteArray list = codes(0, 3);
            bytes[0] = char(list.size());
            bytes.replace(1, list.size(), list);
            send(0x62, bytes);
        } else {
            return false;
        }
        return true;
    }

    // One driving-data answer: D0 sub-code, D1 unit flags, D2.. the value.
    void sendDriving(quint8 sub)
    {
        static const quint8 consumptionFlags[] = { 0, 1, 2, 3 };
        const quint8 distanceFlags = m_miles ? 0 : 1;
        QByteArray data(6, '\0');
        data[0] = char(sub);
        auto put = [&data](qint64 value, int at, int bytes) {
            for (int i = 0; i < bytes; ++i)
                data[at + i] = char((value >> (8 * i)) & 0xFF);
        };
        const int trip = sub & 0x0F;
        if (sub == 0x10) {
            data[1] = char(distanceFlags);
            put(m_range, 2, 2);
        } else if (sub == 0x61) {
            data[1] = char(consumptionFlags[m_consumptionUnit]);
            put(qRound(m_consumptionNow * 10), 2, 2);
        } else if (trip > 2) {
            return;
        } else if ((sub & 0xF0) == 0x20) {
            data[1] = char(distanceFlags);
            put(qRound64(m_trips[trip].distance * 10), 2, 4);
        } else if ((sub & 0xF0) == 0x30) {
            data[1] = char(consumptionFlags[m_consumptionUnit]);
            put(qRound(m_trips[trip].consumption * 10), 2, 2);
        } else if ((sub & 0xF0) == 0x40) {
            data[1] = char(m_miles ? 1 : 0);
            put(qRound(m_trips[trip].speed * 10), 2, 2);
        } else if ((sub & 0xF0) == 0x50) {
            put(m_trips[trip].minutes, 1, 2);
        } else {
            return;
        }
        send(0x50, data);
    }

    static QString drivingName(quint8 sub)
    {
        static const char *const trips[] = { "Since start", "Since refueling", "Long-term" };
        static const char *const values[] = { "distance", "average consumption", "average speed", "time" };
        if (sub == 0x10)
            return QStringLiteral("range");
        const int kind = (sub >> 4) - 2;
        if (kind < 0 || kind > 3 || (sub & 0x0F) > 2)
            return QStringLiteral("unknown");
        return QStringLiteral("%1 %2").arg(QLatin1String(trips[sub & 0x0F]), QLatin1String(values[kind]));
    }

    // Requests and writes of the vehicle-function pages.
    void settingsTraffic(quint8 command, const QByteArray &data)
    {
        if (data.size() < 2)
            return;
        const quint8 first = quint8(data.at(0));
        const quint8 second = quint8(data.at(1));
        if (command == 0x90 && first == 0x50) {
            say(stamp() + QStringLiteral("box: request driving data 0x%1 (%2)")
                                  .arg(second, 2, 16, QLatin1Char('0'))
                                  .arg(drivingName(second)));
            if (!mute)
                sendDriving(second);
            return;
        }
        if (command == 0x90 && (first == VWSettings::TypeSettings || first == VWSettings::TypeService)) {
            say(stamp() + QStringLiteral("box: request %1 group 0x%2 (%3)")
                                  .arg(first == VWSettings::TypeSettings ? QStringLiteral("settings")
                                                                         : QStringLiteral("service"))
                                  .arg(second, 2, 16, QLatin1Char('0'))
                                  .arg(VwSettingsState::pageOf(first, second)));
            const QByteArray state = m_settings.group(first, second);
            if (!state.isEmpty() && !mute)
                send(first, state);
        } else if (command == 0xC6) {
            QString row;
            const QString page = VwSettingsState::names(first, &row);
            const QList<int> changed = m_settings.write(first, second);
            say(stamp() + QStringLiteral("box: set 0x%1 \"%2\" = %3 (%4)%5")
                                  .arg(first, 2, 16, QLatin1Char('0'))
                                  .arg(row)
                                  .arg(second)
                                  .arg(page)
                                  .arg(changed.isEmpty() ? QStringLiteral(" action") : QString()));
            if (mute)
                return;
            for (int group : changed) {
                send(quint8(group >> 8), m_settings.group(quint8(group >> 8), quint8(group)));
                // A new driving mode: the off-road group follows.
                if (group == VwSettingsState::key(VWSettings::TypeSettings, 0xA0))
                    send(VWSettings::TypeSettings, m_settings.group(VWSettings::TypeSettings, 0xB1));
            }
        }
    }

    struct Trip {
        double distance;
        double speed;
        int minutes;
        double consumption;
    };

    VwSettingsState m_settings;
    // The car's trip memories, in the units set by "units".
    Trip m_trips[3] = { { 42.5, 38, 67, 7.4 }, { 512.3, 64, 455, 6.9 }, { 12345.6, 58, 12785, 7.1 } };
    int m_range = 620;
    double m_consumptionNow = 5.8;
    bool m_miles = false;
    int m_consumptionUnit = 0;
    Sim::Line m_line;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
    quint8 m_doors = 0;
    quint8 m_turn = 0;
    double m_angle = 0;
    quint8 m_subModel = 0;
    int m_readyCount = 0;
};

void usage()
{
    fprintf(stderr, "usage: can-sim [--link PATH] [--delay MS] [--stay] [--script FILE] "
                    "[--profile honda|vw0|vw1|toyota|gm|haval|gac|nissan|jeep|venucia|renault|mazda|xinhang|ulvenka|lihang|huida|none] "
                    "[--mute] [--answer-after N] [--car-type N] [--version TEXT] [COMMAND...]\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CanSim sim;
    XinHangSim xinhang;
    bool isXinHang = false;
    UlvenkaSim ulvenka;
    bool isUlvenka = false;
    LiHangSim lihang;
    bool isLiHang = false;
    HuidaSim huida;
    bool isHuida = false;
    Sim::Options options;
    const int exitCode = Sim::parseOptions(app.arguments().mid(1), "can-sim", usage, &options,
                                           [&](const QStringList &args, int &i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--profile") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("xinhang")) {
            isXinHang = true;
            ++i;
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--profile") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("ulvenka")) {
            isUlvenka = true;
            ++i;
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--profile") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("lihang")) {
            isLiHang = true;
            ++i;
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--profile") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("huida")) {
            isHuida = true;
            ++i;
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--version") && i + 1 < args.size()) {
            ulvenka.version = args.at(++i);
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--car-type") && i + 1 < args.size()) {
            bool ok = false;
            xinhang.carType = args.at(++i).toInt(&ok, 0);
            if (!ok || xinhang.carType < 0 || xinhang.carType > 0xFFFF) {
                fprintf(stderr, "can-sim: bad car type %s\n", qPrintable(args.at(i)));
                usage();
                return Sim::Arg::Bad;
            }
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--profile") && i + 1 < args.size()) {
            if (!sim.setProfile(args.at(++i))) {
                fprintf(stderr, "can-sim: unknown profile %s\n", qPrintable(args.at(i)));
                usage();
                return Sim::Arg::Bad;
            }
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--answer-after") && i + 1 < args.size()) {
            bool ok = false;
            sim.answerAfter = args.at(++i).toInt(&ok);
            if (!ok || sim.answerAfter < 1) {
                fprintf(stderr, "can-sim: bad ready count %s\n", qPrintable(args.at(i)));
                usage();
                return Sim::Arg::Bad;
            }
            return Sim::Arg::Taken;
        }
        if (arg == QLatin1String("--mute")) {
            sim.mute = true;
            xinhang.mute = true;
            ulvenka.mute = true;
            lihang.mute = true;
            return Sim::Arg::Taken;
        }
        return Sim::Arg::Unknown;
    });
    if (exitCode >= 0)
        return exitCode;
    if (isXinHang) {
        if (!xinhang.open(options.linkPath))
            return 1;
        Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
                   [&](const QString &line) { return xinhang.run(line); });
        return app.exec();
    }
    if (isUlvenka) {
        if (!ulvenka.open(options.linkPath))
            return 1;
        Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
                   [&](const QString &line) { return ulvenka.run(line); });
        return app.exec();
    }
    if (isLiHang) {
        if (!lihang.open(options.linkPath))
            return 1;
        Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
                   [&](const QString &line) { return lihang.run(line); });
        return app.exec();
    }
    if (isHuida) {
        if (!huida.open(options.linkPath))
            return 1;
        Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
                   [&](const QString &line) { return huida.run(line); });
        return app.exec();
    }
    if (!sim.open(options.linkPath))
        return 1;

    Sim::start(app, "can-sim", options.commands, options.stay, options.delay,
               [&](const QString &line) { return sim.run(line); });
    return app.exec();
}
