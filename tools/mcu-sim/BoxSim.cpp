/*
 * Plays the box end of the link between the unit and its MCU box over a pty. Command lines reach
 * the one Box made in exec; runOwn hands them to named, which checks a whole command before it
 * sends a frame, so a bad word never leaves half a command on the wire. In the other direction
 * describe gives each incoming frame a name and answer feeds it to the firmware update exchange
 * when that is switched on. The box type, mcuType, decides which keys, frame names and temperature
 * codes apply, so exec sets it before the pty opens.
 */
#include "BoxSim.h"

#include "RaiseBoxSim.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <cmath>

using Sim::say;

namespace BoxSim {
namespace {

// The box's key codes (type 0x02); box 6 has no volume or mute keys.
const QMap<QString, int> &keyNames(int mcuType)
{
    // A name missing here can still be sent as a number: "key 0x24" and "key phone" give the same
    // frames.
    static const QMap<QString, int> names = {
        { "vol+", 0x01 }, { "vol-", 0x02 }, { "next", 0x03 }, { "prev", 0x04 }, { "mute", 0x06 },
        { "callhangup", 0x07 }, { "call", 0x08 }, { "hangup", 0x09 }, { "up", 0x0A }, { "down", 0x0B },
        { "home", 0x0C }, { "enter", 0x0D }, { "back", 0x10 }, { "voice", 0x19 }, { "phone", 0x24 },
        { "meter", 0x25 },
    };
    // Built once, on the first call, from the full table, so a key added above appears for box 6
    // too unless it is also removed here. With "vol+" gone, "key vol+" on box 6 is read as a
    // number, fails and counts as bad arguments.
    static const QMap<QString, int> box6 = [] {
        QMap<QString, int> kept = names;
        for (const char *name : { "vol+", "vol-", "mute" })
            kept.remove(QLatin1String(name));
        return kept;
    }();
    return mcuType == 6 ? box6 : names;
}

// Names a frame by type and, where the length fits, by its contents; a frame of unexpected length
// gets only the general name. An empty string means there is no name for it.
QString frameName(int mcuType, quint8 type, const QByteArray &data)
{
    // Box 6 gives some type numbers another meaning, so its cases must come before the shared
    // ones: 0x84 is talking here but mute below, and the equaliser is 0x85 instead of 0x83. Types
    // not listed here, such as 0x82 or 0xE1, fall through to the shared table.
    if (mcuType == 6) {
        switch (type) {
        case 0x83: return QString();
        case 0x84:
            if (data == QByteArray::fromHex("0003"))
                return QStringLiteral("talking on");
            if (data == QByteArray::fromHex("0000"))
                return QStringLiteral("talking off");
            return QStringLiteral("talking");
        case 0x85:
            if (data.size() == 7)
                return QStringLiteral("equaliser %1 %2 %3")
                        .arg(quint8(data.at(1))).arg(quint8(data.at(2))).arg(quint8(data.at(3)));
            return QStringLiteral("equaliser");
        case 0x87: return QStringLiteral("pin code");
        default: break;
        }
    }
    switch (type) {
    case 0x81: return QStringLiteral("start");
    case 0x82:
        // The length is tested before the bytes are read, and it also keeps the four-byte exit
        // frame apart from a source frame.
        if (data.size() == 9 && data.at(0) == 1)
            return QString::asprintf("source %02X", quint8(data.at(1)));
        if (data == QByteArray::fromHex("020b0000"))
            return QStringLiteral("exit");
        return QStringLiteral("source");
    case 0x83:
        if (data.size() == 7)
            return QStringLiteral("equaliser %1 %2 %3")
                    .arg(quint8(data.at(1))).arg(quint8(data.at(2))).arg(quint8(data.at(3)));
        return QStringLiteral("equaliser");
    case 0x84:
        if (data.size() == 3 && quint8(data.at(0)) == 0xA0)
            return QStringLiteral("mute on");
        if (data.size() == 3 && quint8(data.at(0)) == 0x20)
            return QStringLiteral("mute off");
        return QStringLiteral("mute");
    case 0xA0:
        if (data.size() == 2)
            return QStringLiteral("setting item %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
        return QStringLiteral("setting");
    case 0xE1:
        // Counts and packet numbers travel high byte first: 01 2C is 300.
        if (data.size() == 2)
            return QStringLiteral("update count %1").arg(quint8(data.at(0)) * 256 + quint8(data.at(1)));
        return QStringLiteral("update count");
    case 0xE3:
        if (data.size() >= 2)
            return QStringLiteral("update packet %1").arg(quint8(data.at(0)) * 256 + quint8(data.at(1)));
        return QStringLiteral("update packet");
    default: return QString();
    }
}

// CRC-32 (IEEE, as zlib's crc32) of the image, to compare with the file's.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // sum.
        crc ^= quint8(byte);
        // The sum shifts right, lowest bit first. 0u - (crc & 1u) is all ones when the bit about
        // to drop out is set and zero otherwise, so the polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class Box : public RaiseBox
{
public:
    int mcuType = 26;
    // The box's part of a firmware update (E1..E4); off without --update.
    bool update = false;
    // Where the received image is written at the end of an update; empty means it is only summed
    // and reported.
    QString updateOut;

    Box()
        : RaiseBox(38400)
    {
    }

protected:
    Handled runOwn(Sim::Command &c) override
    {
        // Named commands go first. Zero stops here as a bad command, while -1 lets the line go on
        // to "version" and then back to the caller as not handled.
        const int result = named(c.verb, c.words);
        if (result >= 0)
            return handled(result == 1);
        if (c.verb == QLatin1String("version") && !c.rest.isEmpty()) {
            // The text goes out as Latin-1, one byte per character, so the limit of 255 counts
            // characters as well as bytes.
            const QByteArray version = c.rest.toLatin1();
            if (version.size() > 255)
                return Handled::Bad;
            send(0x7F, version);
            return Handled::Done;
        }
        return Handled::No;
    }

private:
    // 1 sent, 0 bad arguments, -1 not a named command.
    int named(const QString &verb, const QStringList &words)
    {
        bool ok = true;
        // Reads one number and clears ok if it is malformed or out of range; ok is never set back,
        // so several calls can share one check afterwards. The returned value means nothing until
        // ok has been checked. Base 0 accepts 0x for hex, and a leading 0 means octal: "010" is 8.
        auto number = [&ok](const QString &word, int low, int high) {
            bool good = false;
            const int value = word.toInt(&good, 0);
            ok = ok && good && value >= low && value <= high;
            return value;
        };
        // Keeps only the low 8 bits of each value, so wider numbers must be split by the caller,
        // in the byte order that frame type uses.
        auto bytes = [](std::initializer_list<int> values) {
            QByteArray data;
            for (int value : values)
                data.append(char(value));
            return data;
        };

        if (verb == QLatin1String("key") && !words.isEmpty()) {
            // press (1) and release (0); "held" adds three repeats (2)
            const QString name = words.at(0);
            // The name table is tried first and number only runs for unknown names, since it would
            // clear ok for a word like "next".
            const int code = keyNames(mcuType).contains(name) ? keyNames(mcuType).value(name) : number(name, 0, 255);
            const bool held = words.value(1) == QLatin1String("held");
            if (!ok || words.size() > 2 || (words.size() == 2 && !held))
                return 0;
            send(0x02, bytes({ code, 1 }));
            // For "key next held" the frames are 03 01, three times 03 02, then 03 00; without
            // "held" the loop does not run.
            for (int i = 0; held && i < 3; ++i)
                send(0x02, bytes({ code, 2 }));
            send(0x02, bytes({ code, 0 }));
        } else if (verb == QLatin1String("wheel") && !words.isEmpty() && words.size() <= 2) {
            const bool left = words.at(0) == QLatin1String("left");
            const int steps = words.size() > 1 ? number(words.at(1), 1, 255) : 1;
            if (!ok || (!left && words.at(0) != QLatin1String("right")))
                return 0;
            // Each step is one frame of its own with no release after it: "wheel right 3" sends 41
            // 01 three times.
            for (int i = 0; i < steps; ++i)
                send(0x02, bytes({ left ? 0x40 : 0x41, 1 }));
        } else if ((verb == QLatin1String("touch") && words.size() == 3) || (verb == QLatin1String("tap") && words.size() == 2)) {
            // "touch" has its action word before the coordinates and "tap" has none, so the offset
            // both finds x and y and tells the two commands apart below.
            const int offset = verb == QLatin1String("touch") ? 1 : 0;
            const int x = number(words.at(offset), 0, 0xFFFF);
            const int y = number(words.at(offset + 1), 0, 0xFFFF);
            const QString action = offset ? words.at(0) : QString();
            const int state = action == QLatin1String("press") ? 1 : action == QLatin1String("move") ? 2
                    : action == QLatin1String("release") ? 0 : -1;
            if (!ok || (offset && state < 0))
                return 0;
            // Coordinates go low byte first: "touch press 300 200" sends 2C 01 C8 00 01. A tap is
            // the same frame twice, with state 1 and then 0.
            auto touch = [&](int s) { send(0x20, bytes({ x & 0xFF, x >> 8, y & 0xFF, y >> 8, s })); };
            if (offset) {
                touch(state);
            } else {
                touch(1);
                touch(0);
            }
        } else if (verb == QLatin1String("status")) {
            // lights, sensors (display forced on), volume N (0..63)
            int flags = 0;
            int volume = 0;
            // The words may come in any order and each is optional; a bare "status" sends all
            // zeros. "volume" as the last word has no number to take and is refused.
            for (int i = 0; i < words.size(); ++i) {
                if (words.at(i) == QLatin1String("lights"))
                    flags |= 0x02;
                else if (words.at(i) == QLatin1String("sensors"))
                    flags |= 0x04;
                else if (words.at(i) == QLatin1String("volume") && i + 1 < words.size())
                    volume = number(words.at(++i), 0, 0x7F);
                else
                    return 0;
            }
            if (!ok)
                return 0;
            send(0x01, bytes({ flags, 0, volume }));
        } else if (verb == QLatin1String("sensorview") && words == QStringList{ QStringLiteral("off") }) {
            send(0x12, bytes({ 0, 0x11 }));
        } else if (verb == QLatin1String("climate") && words.size() >= 2) {
            return climate(words) ? 1 : 0;
        } else if (verb == QLatin1String("radar") && words.size() == 5
                   && (words.at(0) == QLatin1String("rear") || words.at(0) == QLatin1String("front"))) {
            QByteArray data;
            for (int i = 1; i < 5; ++i)
                data.append(char(number(words.at(i), 0, 255)));
            if (!ok)
                return 0;
            send(words.at(0) == QLatin1String("rear") ? 0x04 : 0x05, data);
        } else if (verb == QLatin1String("doors") && words.size() == 1) {
            // Read as hex even without 0x, unlike the other numbers here: "doors 80" sends 0x80,
            // not 80.
            const int flags = words.at(0).toInt(&ok, 16);
            if (!ok || flags < 0 || flags > 0xFF)
                return 0;
            send(0x06, bytes({ flags }));
        } else if (verb == QLatin1String("angle") && words.size() == 1) {
            // 40 degrees are 2560 on the wire
            const int degrees = number(words.at(0), -1023, 1023);
            if (!ok)
                return 0;
            // The sign travels in a byte of its own, so the size can use all 16 bits; the limit of
            // 1023 degrees gives 65472, which still fits. For -40 the frame is 01 00 0A.
            const int raw = std::abs(degrees) * 64;
            send(0x0A, bytes({ degrees < 0 ? 1 : 0, raw & 0xFF, raw >> 8 }));
        } else if (verb == QLatin1String("meter") && mcuType == 6 && words.size() == 2) {
            // drive values for the instrument window (type 0x22); FFFF and
            // FF are its "no value"
            const int rpm = number(words.at(0), 0, 0xFFFE);
            const int speed = number(words.at(1), 0, 254);
            if (!ok)
                return 0;
            // High byte first, the reverse of touch and angle: 3000 rpm is 0B B8.
            send(0x22, bytes({ rpm >> 8, rpm & 0xFF, speed }));
        } else if (verb == QLatin1String("update") && update && !words.isEmpty()) {
            return updateCommand(words) ? 1 : 0;
        } else if (verb == QLatin1String("dataset") && words.size() == 1) {
            const int set = number(words.at(0), 0, 255);
            if (!ok)
                return 0;
            send(0x30, bytes({ 0x0C, set }));
        } else {
            // No branch matched, which includes a known verb with the wrong number of words, or
            // one this box type or run does not offer, such as "meter" on a box other than 6.
            return -1;
        }
        return 1;
    }

    // update ready|refuse|silent, update delay MS, update request N,
    // update stop N
    bool updateCommand(const QStringList &words)
    {
        // The settings made here are kept in the fields and read by playUpdate when frames arrive;
        // only "request" sends something at once.
        const QString what = words.at(0);
        bool ok = true;
        const int value = words.size() == 2 ? words.at(1).toInt(&ok, 0) : -1;
        if (words.size() == 1 && (what == QLatin1String("ready") || what == QLatin1String("refuse")
                                  || what == QLatin1String("silent"))) {
            m_answer = what;
        } else if (words.size() == 2 && ok && what == QLatin1String("delay") && value >= 0 && value <= 60000) {
            m_requestDelay = value;
        } else if (words.size() == 2 && ok && what == QLatin1String("request") && value >= 1 && value <= 0x10000) {
            // E4 names the packet last received: N - 1 asks for N.
            requestPacket(value);
        } else if (words.size() == 2 && ok && what == QLatin1String("stop") && value >= 0) {
            m_stopAfter = value;
        } else {
            return false;
        }
        return true;
    }

    void requestPacket(int number)
    {
        // Packet numbers start at 0, so the first that can be asked for is 1, sent as 00 00.
        // Packet 0 has no such request: the unit sends it unasked. The upper limit of 0x10000 in
        // updateCommand gives FF FF here.
        const int last = number - 1;
        send(0xE4, bytes2(last >> 8, last & 0xFF));
    }

    static QByteArray bytes2(int high, int low)
    {
        QByteArray data(2, 0);
        data[0] = char(high);
        data[1] = char(low);
        return data;
    }

    // The box's side: E1 is answered as set (ready by default); each packet
    // in turn is kept and the next asked for after the delay; the last one
    // ends the update with "finished".
    void playUpdate(quint8 type, const QByteArray &data)
    {
        if (type == 0xE1 && data.size() == 2) {
            const int count = quint8(data.at(0)) * 256 + quint8(data.at(1));
            // The same count announced again before any packet has come is answered again but not
            // logged again. A new count, or an announcement in the middle of a transfer, starts
            // over with an empty image.
            if (count != m_packets || m_image.size() != 0 || !m_announced) {
                m_packets = count;
                m_image.clear();
                m_announced = true;
                say(m_line.stamp() + QStringLiteral("update: announced %1 packets").arg(count));
            }
            if (m_answer == QLatin1String("ready"))
                send(0xE2, QByteArray(1, 0x01));
            else if (m_answer == QLatin1String("refuse"))
                send(0xE2, QByteArray(1, 0x00));
            return;
        }
        // A packet is 2 bytes of number and 128 bytes of image; other lengths, and packets before
        // an announcement, are dropped without a word.
        if (type != 0xE3 || data.size() != 130 || !m_announced)
            return;
        const int number = quint8(data.at(0)) * 256 + quint8(data.at(1));
        // The image size is the only record of progress, so packets must come in order. With
        // packets 0 and 1 kept it is 256 and only packet 2 fits; packet 1 sent again is logged and
        // neither kept nor answered.
        if (number * 128 != m_image.size()) {
            say(m_line.stamp() + QStringLiteral("update: packet %1 out of turn").arg(number));
            return;
        }
        m_image += data.mid(2);
        const int got = number + 1;
        // Tested before the stop setting, so the last packet always finishes the update, even when
        // "update stop" names that same count.
        if (got >= m_packets) {
            finishUpdate();
            return;
        }
        // Holds for every packet from that count on, not just once: after "update stop 3", an
        // "update request 3" brings in one more packet and the box falls silent again.
        if (m_stopAfter >= 0 && got >= m_stopAfter) {
            say(m_line.stamp() + QStringLiteral("update: stopped after %1 packets").arg(got));
            return;
        }
        // During the delay a new announcement may have emptied the image, or a typed request may
        // have brought the packet already. The size check then drops this outdated request.
        QTimer::singleShot(m_requestDelay, [this, number] {
            if (m_image.size() == (number + 1) * 128)
                requestPacket(number + 1);
        });
    }

    void finishUpdate()
    {
        // Size and checksum cover whole packets, so the size is a multiple of 128 and includes
        // whatever the sender filled the last packet with.
        say(m_line.stamp() + QStringLiteral("update: finished, %1 packets, %2 bytes, crc32 %3")
                                     .arg(m_packets)
                                     .arg(m_image.size())
                                     .arg(crc32(m_image), 8, 16, QLatin1Char('0')));
        if (!updateOut.isEmpty()) {
            if (Sim::writeImage(updateOut, m_image))
                say(m_line.stamp() + QStringLiteral("update: image written to %1").arg(updateOut));
            else
                say(m_line.stamp() + QStringLiteral("update: cannot write %1").arg(updateOut));
        }
        // The state is cleared only after the image has been summed and written. From here packets
        // are ignored until the next announcement. The closing answer is sent even if the file
        // could not be written.
        m_announced = false;
        m_image.clear();
        send(0xE2, QByteArray(1, 0x02));
    }

    // climate LEFT RIGHT [f] [off] [ac] [fan N|auto] [inner|outer|autoair]
    //         [dir N|auto] [rdir N|auto]
    // LEFT and RIGHT: degrees (16.5 to 30 in steps of 0.5, or 60 to 87 with
    // f), lo or hi; directions are codes 1 to 7.
    bool climate(const QStringList &words)
    {
        // Looked up ahead of the loop because "f" may stand anywhere in the line, yet the two
        // temperatures before it are converted first.
        const bool fahrenheit = words.contains(QStringLiteral("f"));
        bool ok = true;
        auto temperature = [&](const QString &word) {
            if (word == QLatin1String("lo"))
                return 0;
            if (word == QLatin1String("hi"))
                return 0x1F;
            bool good = false;
            const double value = word.toDouble(&good);
            // the McuType-6 box counts from 16.0 (code 1), the other from 16.5
            const double code = fahrenheit ? value - 59 : (value - 16) * 2 + (mcuType == 6 ? 1 : 0);
            // Codes 1 to 28 are degrees, with 0 and 0x1F kept for lo and hi. In Fahrenheit 60 is 1
            // and 87 is 28; in Celsius 30 is 28, but on box 6, counting from 16, 29.5 is already
            // 28 and 30 is refused. A value between steps, such as 21.3, gives a fraction and is
            // refused too.
            if (!good || code < 1 || code > 28 || code != std::floor(code))
                ok = false;
            return int(code);
        };
        QByteArray d(8, 0);
        const int left = temperature(words.at(0));
        const int right = temperature(words.at(1));
        int flags = 0x80;
        int fan = 0;
        int air = 0;
        int leftDir = 0;
        int rightDir = 0;
        for (int i = 2; i < words.size() && ok; ++i) {
            const QString &word = words.at(i);
            // value() gives an empty string past the end, so a "fan" or "dir" without its argument
            // fails as a number instead of reading beyond the list.
            const QString next = words.value(i + 1);
            // Takes the word after "dir" or "rdir" and moves the loop past it. Automatic is a bit
            // in the flags with direction code 0, so the caller passes the bit for its side.
            auto direction = [&](int autoBit) {
                ++i;
                if (next == QLatin1String("auto")) {
                    flags |= autoBit;
                    return 0;
                }
                const int code = next.toInt(&ok);
                ok = ok && code >= 1 && code <= 7;
                return code;
            };
            // Already read before the loop; the empty branch only keeps "f" from being refused as
            // an unknown word.
            if (word == QLatin1String("f")) {
            } else if (word == QLatin1String("off")) {
                flags &= ~0x80;
            } else if (word == QLatin1String("ac")) {
                flags |= 0x40;
            } else if (word == QLatin1String("fan")) {
                ++i;
                // 0 on the wire is automatic
                fan = next == QLatin1String("auto") ? 0 : next.toInt(&ok);
                ok = ok && (next == QLatin1String("auto") || (fan >= 1 && fan <= 8));
            } else if (word == QLatin1String("inner")) {
                flags |= 0x20;
                air = 0x04;
            } else if (word == QLatin1String("outer")) {
                air = 0x04;
            } else if (word == QLatin1String("autoair")) {
                air = 0x24;
            } else if (word == QLatin1String("dir")) {
                leftDir = direction(0x10);
            } else if (word == QLatin1String("rdir")) {
                rightDir = direction(0x08);
            } else {
                ok = false;
            }
        }
        if (!ok)
            return false;
        d[0] = char(flags);
        // The direction fills the top three bits and the fan the lower five, which is why they are
        // held to 7 and 8: direction 3 with fan 4 is 0x64. On a box other than 6, "climate 21 hi
        // ac fan 4 dir 3" sends C0 64 0A 1F 02 00 00 00.
        d[1] = char((leftDir << 5) | fan);
        d[2] = char(left);
        d[3] = char(right);
        d[4] = char(air | 0x02 | (fahrenheit ? 0x01 : 0));
        d[7] = char(rightDir << 5);
        send(0x03, d);
        return true;
    }

    QString describe(quint8 type, const QByteArray &data) const override
    {
        return frameName(mcuType, type, data);
    }

    // Without the update switch, update frames still get their names from describe but no reply.
    void answer(quint8 type, const QByteArray &data, const QString &) override
    {
        if (update)
            playUpdate(type, data);
    }

    QString m_answer = QStringLiteral("ready");
    int m_requestDelay = 0;
    // Number of packets after which the box stops asking for more; -1 means it never stops.
    int m_stopAfter = -1;
    bool m_announced = false;
    // Count from the last announcement; together with the size of m_image it tells when the update
    // is complete.
    int m_packets = 0;
    QByteArray m_image;
};

} // namespace

int exec(QCoreApplication &app, int mcuType, const QString &linkPath, const QStringList &commands, bool stay,
         int delay, bool update, const QString &updateOut)
{
    // Static, so the lambda below can use it without a capture and it outlives the event loop, in
    // which delayed packet requests still point to it.
    static Box box;
    box.mcuType = mcuType;
    box.update = update;
    box.updateOut = updateOut;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace BoxSim
