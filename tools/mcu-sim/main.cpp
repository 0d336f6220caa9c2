// mcu-sim: stands in for the head unit's own MCU on a pseudo-terminal.
//
//   mcu-sim [--link PATH] [--delay MS] [--stay] [--script FILE]
//           [--update [--update-out FILE]] [--tuner STATIONS] [COMMAND...]
//
// Prints "pty: /dev/pts/N", the device the head unit should open (--link
// also makes PATH a symlink to it). COMMANDs come from the command line
// (after --delay, default 500 ms, so that the head unit has configured the
// line), from standard input one per line, or from a script file (one per
// line, "wait MS" pauses, "#" starts a comment):
//   FA 01 13 15 00 FD AF        the bytes as hex (blanks and colons optional)
//   = 13 15 01 02               group, command and data: the simulator
//                               builds the frame with its own sequence
//   key NAME|NUMBER [held]      an MCU key (group 19, command 33): pressed and
//                               released; held adds three repeats between
//                               (names: up down left right enter back home
//                               prev next play pause playpause vol+ vol- mute
//                               mode call hangup voice music video off on)
//   knob CHANNEL ccw|cw [STEPS] knob steps on channel 20, 22 or 23 (ccw is
//                               the first key of the channel's map)
//   touch press|move|release X Y   a touch in screen pixels (command 35)
//   stouch press|move|release X Y  a touch in 1/65535 of the screen (command 32)
//   tap X Y                     press and release in screen pixels
//   ir CODE                     a remote-control code (command 24, 32 bits
//                               big-endian; decimal or 0x hex)
//   clock [YYYY-MM-DD HH:MM:SS] the date and time (command 34), now by default
//   acc on|off                  the car-signal frame with ACC set or clear
//   play | pause                the play/pause frame (command 48)
//   version TEXT                the MCU's version text (command 50)
//   light VALUE                 a light-sensor reading 0..65535 of the HUD
//                               (McuType 20; group 23, command 17)
//   light ramp FROM TO MS       readings every 100 ms from FROM to TO in MS
//   swc KEY                     a steering-wheel ADC key of the HUD's wheel
//                               (group 19, command 21; samples every 40 ms):
//                               tapped, 240 ms of samples then the release
//   swc press KEY | swc release held until the release
//   swc hold KEY MS             held for MS, then released
//                               (KEY: up down left right enter home back,
//                               or the first line's ADC value)
//   keyline CHANNEL KEY [MS]    a key held on the unit's key lines (group 19):
//                               channel 21 (steering wheel) or 16 (panel),
//                               two lines; 26 or 27, three readings; a frame
//                               every 40 ms for MS (default 3500, long enough
//                               to learn the key), then the released frame.
//                               KEY: a name (vol+ vol- mute next prev mode
//                               home back on the first line, call hangup
//                               voice enter on the second; on 26 and 27 all
//                               twelve are three readings), or the readings
//                               joined by commas (1234,0xffff)
//   keyline release             lets the held key go now
// Every frame received is printed decoded, named where the simulator knows it:
//   [    312] recv seq=00 group=13 cmd=59 len=2 data=0100 check=B3 ok ready
// Bytes that are not part of a good frame are printed as "skip". With
// --update the simulator plays the MCU's part of a firmware update: on the
// unit's start frame it asks for the packet count, then for every packet in
// turn, and ends the update after the last one (--update-out keeps the
// image received). With --tuner the simulator also plays the tuner the MCU
// hosts (TunerSim.h): STATIONS is "FREQ[:QUALITY],..." (FM in 10 kHz,
// AM in kHz, quality 1..255), e.g. --tuner 8750:30,9010:45,999; it answers
// power-up, search steps and status queries and prints each radio command
// decoded ("radio: tune FM 9010 (90.10 MHz)"). The end of standard input
// ends the simulator unless --stay or --script is given. With --box (or
// --box 26, or --box 6 for the McuType-6 camera box) it plays a car-setting
// box on the 2E frame instead (BoxSim.h), with --update the box's part of
// its firmware update;
// with --box 7, 9, 12, 17, 21, 27 or 30 a key box of that McuType on its own
// frames (KeyBoxSim.h); with --box 2, 8, 19 or 28 a box of FF 55 frames and
// 2E keys (FF55BoxSim.h); with --box 24 the Orvan24 car-setting box
// (Orvan24BoxSim.h); with --box 29 the Orvan29 car-setting box
// (Orvan29BoxSim.h); with --box 11 the Orvan11 box (Orvan11BoxSim.h).
// With --box 13 the Orvan13 key box (Orvan13BoxSim.h); with --box 25 the
// Orvan25 box, which with --update pulls the unit's firmware update packet by
// packet into --update-out (Orvan25BoxSim.h); with --box 22 [--ready N|never]
// the Orvan22 CAN pass-through box (Orvan22BoxSim.h); with --box 31 the
// Orvan31 box on 55 AA frames, which also pulls and checks a firmware update
// (Orvan31BoxSim.h); with --box 16 the decoder box: this simulator with the
// box's named reports and its frames decoded (DecoderBoxSim.h); with --box 14
// or 15 the McuType 14 key and touch box or the McuType 15 camera and key box
// (Orvan1415BoxSim.h); with --box 18 the Orvan18 car-setting box, its
// settings and DVR frames printed decoded (Orvan18BoxSim.h).

#include "BoxSim.h"
#include "DecoderBoxSim.h"
#include "FF55BoxSim.h"
#include "KeyBoxSim.h"
#include "Orvan11BoxSim.h"
#include "Orvan1415BoxSim.h"
#include "Orvan24BoxSim.h"
#include "Orvan04BoxSim.h"
#include "Orvan13BoxSim.h"
#include "Orvan18BoxSim.h"
#include "Orvan22BoxSim.h"
#include "Orvan25BoxSim.h"
#include "Orvan29BoxSim.h"
#include "Orvan31BoxSim.h"
#include "SimLine.h"
#include "McuRadioCommands.h"
#include "TunerSim.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTimer>

#include <stdio.h>

#include <algorithm>

using Sim::hex;
using Sim::say;

namespace {

const quint8 kGroupSystem = 0x13;
const quint8 kGroupUpdate = 0x16;
// The HUD's light sensor.
const quint8 kGroupSensor = 0x17;
const quint8 kCommandLight = 0x11;
// Steering-wheel ADC lines: a sample every 40 ms while a key is held.
const quint8 kCommandSwc = 21;
const int kSwcSampleMs = 40;
const int kSwcTapMs = 240;
const int kLightRampStepMs = 100;
const int kAdcReleased = 0xFFFF;

// The HUD wheel's keys: ADC values on the first line.
const QMap<QString, int> &swcKeyNames()
{
    static const QMap<QString, int> names = {
        { "enter", 100 }, { "left", 200 }, { "home", 300 }, { "back", 400 },
        { "right", 500 }, { "down", 600 }, { "up", 700 },
    };
    return names;
}

// Named keys of the key lines: the readings of a frame while held.
const int kKeyLineHoldMs = 3500;

const QStringList &keyLineNames()
{
    static const QStringList names = { "vol+", "vol-", "mute", "next", "prev", "mode",
                                       "home", "back", "call", "hangup", "voice", "enter" };
    return names;
}

// Two lines (21, 16): the first eight names on the first line, the rest on
// the second, 330 mV apart. Three readings (26, 27): one triple per name.
QList<int> keyLineReadings(int lines, const QString &key)
{
    const int index = keyLineNames().indexOf(key);
    if (index >= 0) {
        if (lines == 3)
            return { 300 + 300 * index, 3800 - 300 * index, 1000 + 150 * index };
        if (index < 8)
            return { 330 * (index + 1), kAdcReleased };
        return { kAdcReleased, 330 * (index - 7) };
    }
    const QStringList parts = key.split(QLatin1Char(','));
    if (parts.size() != lines)
        return {};
    QList<int> readings;
    bool held = false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 0);
        if (!ok || value < 0 || value > kAdcReleased)
            return {};
        held = held || value != kAdcReleased;
        readings << value;
    }
    return held ? readings : QList<int>();
}

// MCU key numbers of the key frame.
const QMap<QString, int> &keyNames()
{
    static const QMap<QString, int> names = {
        { "up", 1 }, { "down", 2 }, { "left", 3 }, { "right", 4 }, { "enter", 5 }, { "back", 6 },
        { "home", 7 }, { "prev", 8 }, { "next", 9 }, { "play", 10 }, { "pause", 11 },
        { "playpause", 16 }, { "vol+", 17 }, { "vol-", 18 }, { "mute", 19 }, { "mode", 20 },
        { "call", 21 }, { "hangup", 22 }, { "voice", 23 }, { "music", 32 }, { "video", 33 },
        { "off", 48 }, { "on", 49 },
    };
    return names;
}

// Decimal digits only.
bool isNumber(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString frameName(quint8 group, quint8 command)
{
    if (group == kGroupSystem && command == 0x59)
        return QStringLiteral("ready");
    if (group == kGroupUpdate) {
        switch (command) {
        case 0xF0: return QStringLiteral("update start");
        case 0xF1: return QStringLiteral("update count");
        case 0xF2: return QStringLiteral("update packet");
        default: break;
        }
    }
    return QString();
}

class McuSim
{
public:
    bool update = false;
    bool decoder = false;   // --box 16
    QString updateOut;
    TunerSim tuner;

    bool openPty(const QString &linkPath)
    {
        m_clock.start();
        QObject::connect(&m_rampTimer, &QTimer::timeout, [this] { rampStep(); });
        QObject::connect(&m_swcTimer, &QTimer::timeout, [this] { swcTick(); });
        tuner.attach([this](quint8 command, const QByteArray &data) { send(McuRadio::kGroup, command, data); },
                     [this](const QString &line) { say(stamp() + line); });
        return m_line.open(linkPath, 115200, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    // One COMMAND as described above; false when it is not understood.
    bool run(const QString &text)
    {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst().toLower();
        bool ok = true;
        auto number = [&ok](const QString &word) {
            bool good = false;
            const int value = word.toInt(&good, 0);
            ok = ok && good;
            return value;
        };
        // Screen pixels, or 1/65535 of the screen: two bytes each.
        auto coordinate = [&](const QString &word) {
            const int value = number(word);
            ok = ok && value >= 0 && value <= 0xFFFF;
            return value;
        };
        auto touchAction = [](const QString &word) {
            return word == QLatin1String("press") ? 1 : word == QLatin1String("move") ? 2
                    : word == QLatin1String("release") ? 3 : 0;
        };
        auto point = [&](int action, int x, int y) {
            QByteArray data;
            data.append(char(action)).append(char(x >> 8)).append(char(x & 0xFF));
            data.append(char(y >> 8)).append(char(y & 0xFF));
            return data;
        };

        if (verb == QLatin1String("=")) {
            QByteArray bytes;
            if (!Sim::parseHex(words.join(QString()), &bytes) || bytes.size() < 2 || bytes.size() > 2 + 255)
                return false;
            send(quint8(bytes[0]), quint8(bytes[1]), bytes.mid(2));
        } else if (verb == QLatin1String("key") && !words.isEmpty()) {
            const QString name = words.at(0).toLower();
            const int code = keyNames().contains(name) ? keyNames().value(name) : number(name);
            if (!ok || code < 0 || code > 255)
                return false;
            send(kGroupSystem, 33, twoBytes(1, code));
            if (words.value(1) == QLatin1String("held")) {
                for (int i = 0; i < 3; ++i)
                    send(kGroupSystem, 33, twoBytes(2, code));
            }
            send(kGroupSystem, 33, twoBytes(3, code));
        } else if (verb == QLatin1String("knob") && words.size() >= 2) {
            const int channel = number(words.at(0));
            const int steps = words.size() > 2 ? number(words.at(2)) : 1;
            const QString direction = words.at(1).toLower();
            if (!ok || (channel != 20 && channel != 22 && channel != 23) || steps < 0 || steps > 255
                    || (direction != QLatin1String("ccw") && direction != QLatin1String("cw")))
                return false;
            send(kGroupSystem, quint8(channel), twoBytes(direction == QLatin1String("ccw") ? 1 : 0, steps));
        } else if ((verb == QLatin1String("touch") || verb == QLatin1String("stouch")) && words.size() == 3) {
            const int action = touchAction(words.at(0).toLower());
            const int x = coordinate(words.at(1));
            const int y = coordinate(words.at(2));
            if (!ok || action == 0)
                return false;
            send(kGroupSystem, verb == QLatin1String("touch") ? 35 : 32, point(action, x, y));
        } else if (verb == QLatin1String("tap") && words.size() == 2) {
            const int x = coordinate(words.at(0));
            const int y = coordinate(words.at(1));
            if (!ok)
                return false;
            send(kGroupSystem, 35, point(1, x, y));
            send(kGroupSystem, 35, point(3, x, y));
        } else if (verb == QLatin1String("ir") && words.size() == 1) {
            const quint32 code = words.at(0).toUInt(&ok, 0);
            if (!ok)
                return false;
            QByteArray data;
            for (int shift = 24; shift >= 0; shift -= 8)
                data.append(char((code >> shift) & 0xFF));
            send(kGroupSystem, 24, data);
        } else if (verb == QLatin1String("clock")) {
            QDateTime time = QDateTime::currentDateTime();
            if (!words.isEmpty()) {
                time = QDateTime::fromString(words.join(QLatin1Char(' ')), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!time.isValid() || time.date().year() < 2000 || time.date().year() > 2255)
                    return false;
            }
            QByteArray data;
            data.append(char(time.date().year() - 2000)).append(char(time.date().month()));
            data.append(char(time.date().day())).append(char(time.time().hour()));
            data.append(char(time.time().minute())).append(char(time.time().second()));
            send(kGroupSystem, 34, data);
        } else if (verb == QLatin1String("acc") && words.size() == 1
                   && (words.at(0) == QLatin1String("on") || words.at(0) == QLatin1String("off"))) {
            send(kGroupSystem, 19, QByteArray(1, words.at(0) == QLatin1String("on") ? char(0x08) : char(0)));
        } else if ((verb == QLatin1String("play") || verb == QLatin1String("pause")) && words.isEmpty()) {
            send(kGroupSystem, 48, QByteArray(1, verb == QLatin1String("play") ? char(1) : char(0)));
        } else if (verb == QLatin1String("light") && words.size() == 1) {
            const int value = number(words.at(0));
            if (!ok || value < 0 || value > 0xFFFF)
                return false;
            m_rampTimer.stop();
            sendLight(value);
        } else if (verb == QLatin1String("light") && words.size() == 4
                   && words.at(0).toLower() == QLatin1String("ramp")) {
            const int from = number(words.at(1));
            const int to = number(words.at(2));
            const int ms = number(words.at(3));
            if (!ok || from < 0 || from > 0xFFFF || to < 0 || to > 0xFFFF || ms < 0)
                return false;
            startRamp(from, to, ms);
        } else if (verb == QLatin1String("swc") && !words.isEmpty()) {
            const QString action = words.at(0).toLower();
            if (action == QLatin1String("release") && words.size() == 1) {
                swcRelease();
                return true;
            }
            const bool press = action == QLatin1String("press") && words.size() == 2;
            const bool hold = action == QLatin1String("hold") && words.size() == 3;
            const bool tap = words.size() == 1;
            if (!press && !hold && !tap)
                return false;
            const QString name = words.at(tap ? 0 : 1).toLower();
            const int adc = swcKeyNames().contains(name) ? swcKeyNames().value(name) : number(name);
            const int ms = hold ? number(words.at(2)) : press ? -1 : kSwcTapMs;
            if (!ok || adc < 0 || adc >= kAdcReleased || (hold && ms < 0))
                return false;
            swcPress(adc, ms);
        } else if (verb == QLatin1String("keyline") && words.size() == 1
                   && words.at(0).toLower() == QLatin1String("release")) {
            if (m_swcTimer.isActive())
                swcRelease();
        } else if (verb == QLatin1String("keyline") && (words.size() == 2 || words.size() == 3)) {
            const int channel = number(words.at(0));
            const int ms = words.size() == 3 ? number(words.at(2)) : kKeyLineHoldMs;
            if (!ok || (channel != 16 && channel != 21 && channel != 26 && channel != 27) || ms < 0)
                return false;
            const QList<int> readings = keyLineReadings(channel >= 26 ? 3 : 2, words.at(1).toLower());
            if (readings.isEmpty())
                return false;
            holdLine(quint8(channel), readings, ms, false);
        } else if (verb == QLatin1String("version") && !words.isEmpty()) {
            const QByteArray text = line.section(QLatin1Char(' '), 1).trimmed().toLatin1();
            if (text.size() > 255)
                return false;
            send(kGroupSystem, 50, text);
        } else if (decoder && DecoderBoxSim::run(verb, words, [this](quint8 group, quint8 command,
                                                                     const QByteArray &data) {
                       send(group, command, data);
                   })) {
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
    void sendLight(int value)
    {
        send(kGroupSensor, kCommandLight, twoBytes(value >> 8, value & 0xFF));
    }

    // Readings from `from` to `to`, one per 100 ms over ms, the first now.
    void startRamp(int from, int to, int ms)
    {
        m_rampFrom = from;
        m_rampTo = to;
        m_rampSteps = qMax(1, ms / kLightRampStepMs);
        m_rampStep = 0;
        sendLight(from);
        m_rampTimer.start(kLightRampStepMs);
    }

    void rampStep()
    {
        ++m_rampStep;
        sendLight(m_rampFrom + (m_rampTo - m_rampFrom) * m_rampStep / m_rampSteps);
        if (m_rampStep >= m_rampSteps)
            m_rampTimer.stop();
    }

    // Samples of one first-line key every 40 ms; ms < 0: until "swc release".
    void swcPress(int adc, int ms)
    {
        holdLine(kCommandSwc, { adc, kAdcReleased }, ms, true);
    }

    // A frame of the readings every 40 ms for ms (< 0: until released).
    void holdLine(quint8 command, const QList<int> &readings, int ms, bool swc)
    {
        if (m_swcTimer.isActive())
            swcRelease();
        m_lineCommand = command;
        m_lineReadings = readings;
        m_lineSwc = swc;
        m_swcHeld.start();
        m_swcHoldMs = ms;
        if (swc) {
            say(stamp() + QStringLiteral("swc: press ADC %1%2").arg(readings.first())
                        .arg(ms < 0 ? QString() : QStringLiteral(" for %1 ms").arg(ms)));
        } else {
            QStringList values;
            for (int reading : readings)
                values << QString::number(reading);
            say(stamp() + QStringLiteral("keyline: hold channel %1 readings %2 for %3 ms")
                        .arg(command).arg(values.join(QLatin1Char(','))).arg(ms));
        }
        lineSample(readings);
        m_swcTimer.start(kSwcSampleMs);
    }

    void swcTick()
    {
        if (m_swcHoldMs >= 0 && m_swcHeld.elapsed() >= m_swcHoldMs)
            swcRelease();
        else
            lineSample(m_lineReadings);
    }

    void swcRelease()
    {
        m_swcTimer.stop();
        QList<int> released;
        for (int i = 0; i < m_lineReadings.size(); ++i)
            released << kAdcReleased;
        lineSample(released);
        say(stamp() + (m_lineSwc ? QStringLiteral("swc: release")
                                 : QStringLiteral("keyline: release channel %1").arg(m_lineCommand)));
    }

    // One key-line frame, the readings big-endian; not printed one by one.
    void lineSample(const QList<int> &readings)
    {
        QByteArray data;
        for (int reading : readings)
            data += twoBytes(reading >> 8, reading & 0xFF);
        m_line.write(makeProtocolPackage(m_sequence++, kGroupSystem, m_lineCommand,
                                         reinterpret_cast<const quint8 *>(data.constData()),
                                         quint8(data.size())));
    }

    static QByteArray twoBytes(int first, int second)
    {
        QByteArray bytes;
        bytes.append(char(first)).append(char(second));
        return bytes;
    }

    QString stamp() const
    {
        return QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()));
    }

    void send(quint8 group, quint8 command, const QByteArray &data)
    {
        const QByteArray bytes = makeProtocolPackage(m_sequence++, group, command,
                                                     reinterpret_cast<const quint8 *>(data.constData()),
                                                     quint8(data.size()));
        m_line.write(bytes);
        say(stamp() + QStringLiteral("sent %1").arg(hex(bytes)));
    }

    // The internal frame cutter: resynchronises on the next start byte after
    // anything that is not a good frame.
    void cut()
    {
        static const Sim::FrameShape shape = {
            char(ZOV_FRAME_START), ZOV_FRAME_MIN_SIZE,
            [](const QByteArray &buffer, int start) { return quint8(buffer.at(start + 4)) + ZOV_FRAME_MIN_SIZE; },
            [](const QByteArray &frame) { return ZovFrameView(frame).isValid(); },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        const quint8 group = quint8(frame.at(2));
        const quint8 command = quint8(frame.at(3));
        const int n = quint8(frame.at(4));
        const QByteArray data = frame.mid(5, n);
        QString line = stamp() + QString::asprintf(
                "recv seq=%02X group=%02X cmd=%02X len=%d data=%s check=%02X ok", quint8(frame.at(1)),
                group, command, n, data.toHex().toUpper().constData(), quint8(frame.at(5 + n)));
        const QString name = frameName(group, command);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        if (decoder && group == kGroupUpdate && command >= 4 && command < 0xF0)
            say(stamp() + QStringLiteral("decoder: ") + DecoderBoxSim::describe(command, data));
        if (update && group == kGroupUpdate)
            playUpdate(command, data);
        if (tuner.isOn() && group == McuRadio::kGroup)
            tuner.received(command, data);
    }

    // The MCU's part of a firmware update.
    void playUpdate(quint8 command, const QByteArray &data)
    {
        if (command == 0xF0) {
            m_image.clear();
            m_packets = 0;
            send(kGroupUpdate, 1, QByteArray());
        } else if (command == 0xF1 && data.size() >= 4) {
            m_packets = int(makeUInt_High(reinterpret_cast<const quint8 *>(data.constData())));
            say(stamp() + QStringLiteral("update: %1 packets").arg(m_packets));
            requestPacket(0);
        } else if (command == 0xF2 && data.size() >= 4) {
            const int index = int(makeUInt_High(reinterpret_cast<const quint8 *>(data.constData())));
            if (index * 128 != m_image.size()) {
                say(stamp() + QStringLiteral("update: packet %1 out of turn").arg(index));
                return;
            }
            m_image += data.mid(4);
            if (index + 1 < m_packets) {
                requestPacket(index + 1);
                return;
            }
            say(stamp() + QStringLiteral("update: done, %1 bytes").arg(m_image.size()));
            if (!updateOut.isEmpty()) {
                if (Sim::writeImage(updateOut, m_image))
                    say(stamp() + QStringLiteral("update: image written to %1").arg(updateOut));
                else
                    say(stamp() + QStringLiteral("update: cannot write %1").arg(updateOut));
            }
            send(kGroupUpdate, 3, QByteArray());
        }
    }

    void requestPacket(int index)
    {
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(quint32(index) >> (24 - 8 * i));
        send(kGroupUpdate, 2, bytes);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
    quint8 m_sequence = 0;
    QByteArray m_image;
    int m_packets = 0;
    QTimer m_rampTimer;
    int m_rampFrom = 0;
    int m_rampTo = 0;
    int m_rampSteps = 1;
    int m_rampStep = 0;
    QTimer m_swcTimer;
    QElapsedTimer m_swcHeld;
    int m_swcHoldMs = -1;
    quint8 m_lineCommand = kCommandSwc;
    QList<int> m_lineReadings;
    bool m_lineSwc = true;
};

void usage()
{
    fprintf(stderr, "usage: mcu-sim [--link PATH] [--delay MS] [--stay] [--script FILE]\n"
                    "               [--update [--update-out FILE]] [--tuner FREQ[:QUALITY],...]\n"
                    "               [--box [26|6|2|4|7|8|9|11|12|13|14|15|16|17|18|19|21|22|24|25|27|28|29|30|31]] [COMMAND...]\n"
                    "  COMMAND: hex bytes (FA 01 13 15 00 FD AF), '= group command data...',\n"
                    "           key NAME [held], knob CH ccw|cw [N], touch|stouch ACTION X Y, tap X Y,\n"
                    "           clock [YYYY-MM-DD HH:MM:SS], acc on|off, play, pause, version TEXT\n"
                    "  HUD (McuType 20): light VALUE, light ramp FROM TO MS,\n"
                    "           swc KEY, swc press KEY, swc hold KEY MS, swc release\n"
                    "           (KEY: up down left right enter home back, or an ADC value)\n"
                    "  key lines: keyline 21|16|26|27 NAME|R1,R2[,R3] [MS], keyline release\n"
                    "           (NAME: vol+ vol- mute next prev mode home back call hangup voice enter)\n"
                    "  --box:   key NAME [held], wheel left|right [N], touch ACTION X Y, tap X Y,\n"
                    "           status [lights] [sensors] [volume N], sensorview off, climate L R ...,\n"
                    "           radar rear|front A B C D, doors HEX, angle DEG, dataset N, version TEXT,\n"
                    "           '= type data...', hex bytes\n"
                    "           with --update: update ready|refuse|silent, update delay MS,\n"
                    "           update request N, update stop N\n"
                    "  --box 7|9|12|17|21|27|30: key NAME [press|held|release|hold MS], touch ACTION X Y,\n"
                    "           tap X Y, taps N X Y [MS], lights on|off, dataset N (7), resolution W H (17),\n"
                    "           '= bytes' (framed), hex bytes\n"
                    "  --box 2|8|19|28: key NAME [press|release (not 19)], knob left|right [N (28: 0..5)],\n"
                    "           touch ACTION X Y, tap X Y, range W H, lights off (19),\n"
                    "           mode media|carlife|carplay|androidauto (8),\n"
                    "           update FILE (8), '= command data...', '2e type data...', hex bytes\n"
                    "  --box 16: the commands above and ranges LOW HIGH MAX, radar A..H, steer RAW,\n"
                    "           view off|front|right|N, calibrate, guides on|off, resync, climate D0 D1 D2 D3,\n"
                    "           outside DEG, doors HEX, volume N [MAX], dataset ID, carsignal [lights] [acc]\n"
                    "  --box 24: key NAME [press|release|hold MS], touch ACTION X Y, tap X Y,\n"
                    "           clock [YYYY-MM-DD HH:MM:SS] [12h], version, panel 800x480|1024x600|1280x720|HEX,\n"
                    "           '= type data...', hex bytes\n"
                    "  --box 29: key NAME [press|release|hold MS], status [lights on|off] [angle DEG]\n"
                    "           [front A B C D] [rear A B C D] [doors HEX], touch ACTION X Y, tap X Y, clock, version,\n"
                    "           panel 800x480|1024x600|1280x720|HEX, '= type data...', hex bytes\n"
                    "  --box 11: key BITS [press|release], touch ACTION X Y, tap X Y, version [TEXT],\n"
                    "           silent on|off, '= command data...', hex bytes\n"
                    "  --box 13: key NAME [press|release|hold MS], status [lights] [steer BYTE], touch ACTION X Y,\n"
                    "           tap X Y, clock [YYYY-MM-DD HH:MM:SS] [12h], output low|high, version,\n"
                    "           panel 800x480|1024x600|HEX, '= type data...', hex bytes\n"
                    "  --box 25 [--update [--update-out FILE]]: answer on|off, version TEXT, request INDEX,\n"
                    "           '= type command data...', hex bytes\n"
                    "  --box 22 [--ready N|never]: ready N|never, key NAME [press|held|release],\n"
                    "           status [lights] [camera] | status HEX, radar rear|front A B C D, doors HEX,\n"
                    "           angle DEG, touch ACTION X Y, tap X Y, version [TEXT], '= type data...', hex bytes\n"
                    "  --box 4: key NAME [press|release], key release, touch press|release X Y, tap X Y, play,\n"
                    "           pause, prev, next, phone [call|hangup], voice, clock [YYYY-MM-DD HH:MM:SS],\n"
                    "           doors [fl] [fr] [rl] [rr], lights on|off, version TEXT, '= group command data...',\n"
                    "           hex bytes; the firmware update by YModem: update agree|refuse, update nak N,\n"
                    "           update stall N, update resume (--update-out FILE: the file received)\n"
                    "  --box 31: key NAME, touch ACTION X Y, tap X Y, power off|on|on3, volume N,\n"
                    "           setup HEX, dataset N, steer DEG, radar A..H, climate auto|manual [ac] [inner]\n"
                    "           L R [fan N] [dir N|off] [off], lights on|off, echo [HEX], version FIRST [SECOND],\n"
                    "           state N, request N, reannounce, '= type command data...', hex bytes\n"

                    "  --box 14: key NAME|N [press|release], touch ACTION X Y, tap X Y (X, Y 0..255), hex bytes\n"
                    "  --box 15: key NAME|SUB:N, touch press|release X Y, tap X Y, radar L1..L8,\n"
                    "           steer left|right N, steer straight, version TEXT, state, update [0|1],\n"
                    "           '= cmd sub data...', hex bytes (with --update-out FILE: the image received)\n"
                    "  --box 18: key NAME|CODE [press|held|release|hold MS], knob left|right [N],\n"
                    "           touch ACTION X Y, tap X Y, version [TEXT], '= type data...', hex bytes\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool box = false;
    int boxType = 26;
    int keyBox = 0;
    int ff55Box = 0;
    bool orvan24Box = false;
    int orvanBox = 0;   // 4, 11, 13, 14, 15, 18, 22, 25, 29 or 31: a box with a simulator of its own
    int orvan22Ready = 3;
    McuSim sim;
    Sim::Options options;
    const int exitCode = Sim::parseOptions(app.arguments().mid(1), "mcu-sim", usage, &options,
                                           [&sim, &box, &boxType, &keyBox, &ff55Box, &orvan24Box,
                                            &orvanBox, &orvan22Ready](const QStringList &args, int &i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--update")) {
            sim.update = true;
        } else if (arg == QLatin1String("--update-out") && hasValue) {
            sim.updateOut = args.at(++i);
        } else if (arg == QLatin1String("--tuner") && hasValue) {
            QString error;
            if (!sim.tuner.setStations(args.at(++i), &error)) {
                fprintf(stderr, "mcu-sim: --tuner: %s\n", qPrintable(error));
                return Sim::Arg::Bad;
            }
        } else if (arg == QLatin1String("--box")) {
            box = true;
            // the box's McuType: 26 (also without a value), 6, or a key box;
            // any other number is a type without a box here, not a byte to send
            if (hasValue && args.at(i + 1) == QLatin1String("26")) {
                ++i;
            } else if (hasValue && args.at(i + 1) == QLatin1String("6")) {
                ++i;
                boxType = 6;
            } else if (hasValue && QStringList({ "4", "11", "13", "14", "15", "18", "22", "25", "29", "31" }).contains(args.at(i + 1))) {
                orvanBox = args.at(++i).toInt();
            } else if (hasValue && args.at(i + 1) == QLatin1String("16")) {
                ++i;
                box = false;
                sim.decoder = true;
            } else if (hasValue && args.at(i + 1) == QLatin1String("24")) {
                ++i;
                orvan24Box = true;
            } else if (hasValue && KeyBoxSim::isType(args.at(i + 1))) {
                keyBox = args.at(++i).toInt();
            } else if (hasValue && FF55BoxSim::isType(args.at(i + 1))) {
                ff55Box = args.at(++i).toInt();
            } else if (hasValue && isNumber(args.at(i + 1))) {
                fprintf(stderr, "mcu-sim: --box: no box of McuType %s (see --help)\n", qPrintable(args.at(i + 1)));
                return Sim::Arg::Bad;
            }
        } else if (arg == QLatin1String("--ready") && hasValue) {
            if (!Orvan22BoxSim::parseReadyCount(args.at(++i), &orvan22Ready)) {
                fprintf(stderr, "mcu-sim: --ready: a count or \"never\"\n");
                return Sim::Arg::Bad;
            }
        } else {
            return Sim::Arg::Unknown;
        }
        return Sim::Arg::Taken;
    });
    if (exitCode >= 0)
        return exitCode;
    if (orvanBox == 4)
        return Orvan04BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay,
                                   sim.updateOut);
    if (orvanBox == 11)
        return Orvan11BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 13)
        return Orvan13BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 18)
        return Orvan18BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 25)
        return Orvan25BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay, sim.update,
                                   sim.updateOut);
    if (orvanBox == 22)
        return Orvan22BoxSim::exec(app, orvan22Ready, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 31)
        return Orvan31BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 14)
        return Orvan14BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 15)
        return Orvan15BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay, sim.updateOut);
    if (orvan24Box)
        return Orvan24BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (orvanBox == 29)
        return Orvan29BoxSim::exec(app, options.linkPath, options.commands, options.stay, options.delay);
    if (ff55Box)
        return FF55BoxSim::exec(app, ff55Box, options.linkPath, options.commands, options.stay, options.delay);
    if (keyBox)
        return KeyBoxSim::exec(app, keyBox, options.linkPath, options.commands, options.stay, options.delay);
    if (box)
        return BoxSim::exec(app, boxType, options.linkPath, options.commands, options.stay, options.delay,
                            sim.update, sim.updateOut);
    if (!sim.openPty(options.linkPath))
        return 1;

    Sim::start(app, "mcu-sim", options.commands, options.stay, options.delay,
               [&](const QString &line) { return sim.run(line); });
    return app.exec();
}
