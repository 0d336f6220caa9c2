/*
 * Turns typed command words into numbered frames handed to the caller's callback, and puts
 * received frames into words for the log. The sending side picks a branch by verb and word count
 * together, parses and range-checks each argument, and calls the callback only once all of them
 * are good, so a rejected line sends nothing. The naming side works on its own from the command
 * number and data. No state is kept between calls.
 */
#include "DecoderBoxSim.h"

namespace DecoderBoxSim {

namespace {

const quint8 kGroupBox = 22;
const quint8 kGroupSystem = 19;

bool toInt(const QString &word, int low, int high, int *value)
{
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is octal 8. The value is
    // written even when the result is false, so callers must test the result first.
    bool ok = false;
    *value = word.toInt(&ok, 0);
    return ok && *value >= low && *value <= high;
}

bool toHexByte(const QString &word, quint8 *value)
{
    bool ok = false;
    // The range test uses the wide number, not the narrowed byte: "1FF" would store FF, but it is
    // refused.
    const uint number = word.toUInt(&ok, 16);
    *value = quint8(number);
    return ok && number <= 0xFF;
}

} // namespace

bool run(const QString &verb, const QStringList &words, const Send &send)
{
    int a = 0;
    int b = 0;
    int c = 0;
    if (verb == QLatin1String("ranges") && words.size() == 3) {
        if (!toInt(words.at(0), 0, 255, &a) || !toInt(words.at(1), 0, 255, &b) || !toInt(words.at(2), 0, 0xFFFF, &c))
            return false;
        // Values wider than a byte go high byte first: a maximum of 1000 (0x03E8) is sent as 03
        // E8.
        send(kGroupBox, 18, QByteArray() + char(a) + char(b) + char(c >> 8) + char(c & 0xFF));
    } else if (verb == QLatin1String("radar") && words.size() == 8) {
        QByteArray data;
        for (const QString &word : words) {
            if (!toInt(word, 0, 255, &a))
                return false;
            data += char(a);
        }
        send(kGroupBox, 16, data);
    } else if (verb == QLatin1String("steer") && words.size() == 1) {
        if (!toInt(words.at(0), -0xFFFF, 0xFFFF, &a))
            return false;
        // The sign travels in its own byte, before the magnitude: -300 becomes 00 01 2C and 300
        // becomes 01 01 2C. Zero counts as positive.
        const int raw = qAbs(a);
        send(kGroupBox, 17, QByteArray() + char(a < 0 ? 0 : 1) + char(raw >> 8) + char(raw & 0xFF));
    } else if (verb == QLatin1String("view") && words.size() == 1) {
        const QString view = words.at(0).toLower();
        if (view == QLatin1String("off"))
            a = 0;
        else if (view == QLatin1String("front"))
            a = 1;
        else if (view == QLatin1String("right"))
            a = 2;
        else if (!toInt(view, 0, 255, &a))
            return false;
        send(kGroupBox, 20, QByteArray(1, char(a)));
    } else if (verb == QLatin1String("calibrate") && words.isEmpty()) {
        send(kGroupBox, 21, QByteArray());
    } else if (verb == QLatin1String("guides") && words.size() == 1
               && (words.at(0) == QLatin1String("on") || words.at(0) == QLatin1String("off"))) {
        send(kGroupBox, 22, QByteArray(1, words.at(0) == QLatin1String("on") ? 1 : 0));
    } else if (verb == QLatin1String("resync") && words.isEmpty()) {
        send(kGroupBox, 23, QByteArray());
    } else if (verb == QLatin1String("climate") && words.size() == 4) {
        QByteArray data;
        for (const QString &word : words) {
            quint8 byte = 0;
            if (!toHexByte(word, &byte))
                return false;
            data += char(byte);
        }
        send(kGroupBox, 31, data);
    } else if (verb == QLatin1String("outside") && words.size() == 1) {
        if (!toInt(words.at(0), -127, 127, &a))
            return false;
        // Bit 7 marks zero and above, the low seven bits hold the magnitude: 5 is sent as 85, -5
        // as 05, 0 as 80. The limit of 127 keeps the magnitude out of bit 7.
        send(kGroupBox, 32, QByteArray(1, char(a >= 0 ? 0x80 | a : -a)));
    } else if (verb == QLatin1String("doors") && words.size() == 1) {
        quint8 byte = 0;
        if (!toHexByte(words.at(0), &byte))
            return false;
        send(kGroupBox, 48, QByteArray(1, char(byte)));
    } else if (verb == QLatin1String("volume") && (words.size() == 1 || words.size() == 2)) {
        if (!toInt(words.at(0), 0, 255, &a) || (words.size() == 2 && !toInt(words.at(1), 0, 255, &b)))
            return false;
        // The maximum is optional, and leaving it out shortens the payload to one byte instead of
        // sending a zero.
        QByteArray data(1, char(a));
        if (words.size() == 2)
            data += char(b);
        send(kGroupBox, 50, data);
    } else if (verb == QLatin1String("dataset") && words.size() == 1) {
        if (!toInt(words.at(0), 0, 0xFFFF, &a))
            return false;
        send(kGroupBox, 4, QByteArray() + char(a >> 8) + char(a & 0xFF));
    } else if (verb == QLatin1String("carsignal")) {
        // With no words the loop is skipped and 00 goes out, which is how both bits are cleared;
        // "lights acc" gives 09.
        quint8 bits = 0;
        for (const QString &word : words) {
            if (word == QLatin1String("lights"))
                bits |= 0x01;
            else if (word == QLatin1String("acc"))
                bits |= 0x08;
            else
                return false;
        }
        send(kGroupSystem, 19, QByteArray(1, char(bits)));
    } else {
        return false;
    }
    return true;
}

QString describe(quint8 command, const QByteArray &data)
{
    // -1 stands for a frame without data, so the printed text differs from one carrying a 0 byte.
    const int first = data.isEmpty() ? -1 : quint8(data.at(0));
    switch (command) {
    case 112: return QStringLiteral("hello");
    case 113: return QStringLiteral("own screen");
    case 114: return QStringLiteral("audio channel %1").arg(first);
    case 151: return QStringLiteral("view %1").arg(first);
    case 152: return QStringLiteral("mode app %1").arg(first);
    case 153: return QStringLiteral("call %1").arg(first);
    case 154: return QStringLiteral("phone link %1").arg(first);
    case 155: return QStringLiteral("mcu setup %1").arg(QString::fromLatin1(data.toHex().toUpper()));
    case 160: return QStringLiteral("right-hand drive %1").arg(first);
    default:
        // Any other id of 128 and above is a setting item.
        if (command >= 128)
            return QStringLiteral("setting item %1 = %2").arg(command).arg(first);
        return QStringLiteral("command %1").arg(command);
    }
}

} // namespace DecoderBoxSim
