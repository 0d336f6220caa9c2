/*
 * Plays the box on a 19200 baud line and can receive an update file over it. Typed commands become
 * A0 frames through send() and frame(), and frames from the unit are checked, printed and, for an
 * update offer, answered. An update start frame switches the reader to YModem: bytes then go to a
 * second buffer, where receiveYModem() cuts blocks and onBlock() acknowledges and collects them
 * until finish() switches back. The mode flag m_ymodem ties the two halves together. The line must
 * be open before commands run, which is the order exec() keeps.
 */
#include "Orvan04BoxSim.h"

#include "SimLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

using Sim::say;

namespace Orvan04BoxSim {

// The length byte counts the group, the command, the zero byte and the data, so data may have at
// most 252 bytes. The sum starts at the length and leaves out A0: group 80, command 05 with data
// FF gives A0 04 80 05 00 FF 88, as the bytes add up to 0x188 and the low byte is kept.
QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(0xA0)).append(char(data.size() + 3)).append(char(group)).append(char(command)).append('\0');
    bytes.append(data);
    quint8 sum = 0;
    for (int i = 1; i < bytes.size(); ++i)
        sum = quint8(sum + quint8(bytes.at(i)));
    return bytes.append(char(sum));
}

namespace {

// Names are tried first, then the word is read as hex, so "12" means 0x12, the same code as
// "vol+". The match is case-sensitive and relies on the caller's lower case. -1 means neither form
// fits or the number is above FF.
int keyCode(const QString &name)
{
    static const struct {
        const char *name;
        int code;
    } keys[] = { { "up", 0x00 }, { "down", 0x01 }, { "left", 0x02 }, { "right", 0x03 }, { "k12", 0x04 },
                 { "k13", 0x06 }, { "enter", 0x07 }, { "home", 0x0C }, { "back", 0x0F }, { "vol+", 0x12 },
                 { "vol-", 0x13 } };
    for (const auto &key : keys) {
        if (name == QLatin1String(key.name))
            return key.code;
    }
    bool ok = false;
    const uint code = name.toUInt(&ok, 16);
    return ok && code <= 0xFF ? int(code) : -1;
}

QString frameName(quint8 group, quint8 command, const QByteArray &data)
{
    // -1 keeps missing data apart from a real 0, which has a meaning of its own for the source and
    // call frames.
    const int d0 = data.isEmpty() ? -1 : quint8(data.at(0));
    if (group == 0x00 && command == 0x00)
        return QStringLiteral("ready");
    // Two bytes are read, so a shorter frame stays without a name.
    if (group == 0x80 && command == 0x02 && data.size() >= 2)
        return QStringLiteral("setting item %1 = %2").arg(d0).arg(quint8(data.at(1)));
    if (group == 0x80 && command == 0x06)
        return QStringLiteral("show my car");
    if (group == 0x82 && command == 0x05)
        return QStringLiteral("show car settings");
    if (group == 0x80 && command == 0x18)
        return QStringLiteral("show tyre pressure");
    if (group == 0x80 && command == 0x0A) {
        switch (d0) {
        case 0: return QStringLiteral("source none");
        case 2: return QStringLiteral("source video");
        case 3: return QStringLiteral("source music");
        case 12: return QStringLiteral("show DVR");
        case 13: return QStringLiteral("source phone link");
        default: return QStringLiteral("source %1").arg(d0);
        }
    }
    // Here 0 means a call, the same sense in which run() sends its "phone" command.
    if (group == 0x80 && command == 0x0D)
        return d0 == 0 ? QStringLiteral("call") : QStringLiteral("no call");
    if (group == 0x02 && command == 0x01)
        return QStringLiteral("update offer target %1").arg(d0);
    if (group == 0x02 && command == 0x03)
        return QStringLiteral("update start target %1").arg(d0);
    return QString();
}

// CRC-16 with polynomial 0x1021, a start value of 0 and the high bit first. The single byte 01
// enters as 0100, is shifted seven times to 8000, and the eighth step drops the top bit and leaves
// 1021.
quint16 ymodemCrc(const QByteArray &data)
{
    quint16 crc = 0;
    for (char byte : data) {
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

class Box
{
public:
    // Where finish() writes the received image; when empty, the image is counted and reported but
    // not written.
    QString updateOut;

    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 19200, [this](const QByteArray &bytes) {
            // The mode at arrival decides the buffer for the whole read. Block data may contain
            // A0, so it must not reach the frame cutter.
            if (m_ymodem) {
                m_ymodemBuffer.append(bytes);
                receiveYModem();
                return;
            }
            m_buffer.append(bytes);
            cut();
        });
    }

    // Each command checks its arguments before it sends, so a line answered with false puts
    // nothing on the wire.
    bool run(const QString &text)
    {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.at(0).toLower();
        const QStringList args = words.mid(1);
        if (verb == QLatin1String("key") && !args.isEmpty()) {
            // Must come before keyCode(), which does not know "release" and would refuse the line.
            if (args.at(0) == QLatin1String("release") && args.size() == 1) {
                send(0x80, 0x05, QByteArray(1, char(0xFF)));
                return true;
            }
            const int code = keyCode(args.at(0).toLower());
            if (code < 0 || args.size() > 2)
                return false;
            const QString how = args.value(1, QStringLiteral("tap"));
            if (how != QLatin1String("tap") && how != QLatin1String("press") && how != QLatin1String("release"))
                return false;
            // A tap passes both tests and sends two frames, a press just this one and a release
            // just the next. The release carries FF whichever key was named.
            if (how != QLatin1String("release"))
                send(0x80, 0x05, QByteArray(1, char(code)));
            if (how != QLatin1String("press"))
                send(0x80, 0x05, QByteArray(1, char(0xFF)));
        } else if ((verb == QLatin1String("touch") && args.size() == 3) || (verb == QLatin1String("tap") && args.size() == 2)) {
            // A tap's arguments are the point itself; a touch has its action in front.
            const QStringList xy = verb == QLatin1String("tap") ? args : QStringList(args.mid(1));
            bool okX = false;
            bool okY = false;
            const uint x = xy.at(0).toUInt(&okX);
            const uint y = xy.at(1).toUInt(&okY);
            if (!okX || !okY || x > 0xFFFF || y > 0xFFFF)
                return false;
            auto touch = [&](char state) {
                // Starting from an empty QByteArray makes each + append a byte; chars alone would
                // be added up as integers. Low bytes go first, so a press at 400 240 is 01 90 01
                // F0 00.
                send(0x00, 0x09, QByteArray() + state + char(x & 0xFF) + char(x >> 8) + char(y & 0xFF) + char(y >> 8));
            };
            if (verb == QLatin1String("tap")) {
                touch(1);
                touch(0);
            } else if (args.at(0) == QLatin1String("press") || args.at(0) == QLatin1String("move")) {
                // A move has no state of its own: it is a press again at the new point.
                touch(1);
            } else if (args.at(0) == QLatin1String("release")) {
                touch(0);
            } else {
                return false;
            }
        } else if ((verb == QLatin1String("play") || verb == QLatin1String("pause")) && args.isEmpty()) {
            send(0x80, 0x0C, QByteArray(1, verb == QLatin1String("play") ? 1 : 0));
        } else if ((verb == QLatin1String("prev") || verb == QLatin1String("next")) && args.isEmpty()) {
            send(0x80, 0x13, QByteArray(1, verb == QLatin1String("next") ? 1 : 0));
        } else if (verb == QLatin1String("phone") && args.size() <= 1) {
            const QString what = args.value(0, QStringLiteral("call"));
            if (what != QLatin1String("call") && what != QLatin1String("hangup"))
                return false;
            send(0x80, 0x0D, QByteArray(1, what == QLatin1String("call") ? 0 : 2));
        } else if (verb == QLatin1String("voice") && args.isEmpty()) {
            send(0x82, 0x00, QByteArray::fromHex("1406"));
        } else if (verb == QLatin1String("clock")) {
            QDateTime time = QDateTime::currentDateTime();
            if (!args.isEmpty()) {
                // The split at spaces parted the date from the time, so they are joined again for
                // the format.
                time = QDateTime::fromString(args.join(QLatin1Char(' ')), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // The year travels as one byte counted from 2000, which reaches 2255.
                if (!time.isValid() || time.date().year() < 2000 || time.date().year() > 2255)
                    return false;
            }
            // The unit adds 48 to the year byte and 2000 to that.
            const QDate date = time.date();
            const QTime clock = time.time();
            // The subtraction may go below zero and wraps in the byte: 2030 gives -18, sent as
            // 238. Adding 48 makes 286, which is 30 again in eight bits.
            send(0x80, 0x0E, QByteArray() + char(0) + char(quint8(date.year() - 2000 - 48)) + char(date.month())
                                     + char(date.day()) + char(clock.hour()) + char(clock.minute())
                                     + char(clock.second()));
        } else if (verb == QLatin1String("doors")) {
            QByteArray doors(4, 0);
            // The position in this list is the door's byte in the frame, so "doors fl rr" sends 01
            // 00 00 01. The frame carries all four doors, and one that is not named goes out as 0.
            const QStringList names = { "fl", "rl", "fr", "rr" };
            for (const QString &door : args) {
                const int index = names.indexOf(door.toLower());
                if (index < 0)
                    return false;
                doors[index] = 1;
            }
            send(0x81, 0x00, doors);
        } else if (verb == QLatin1String("lights") && args.size() == 1
                   && (args.at(0) == QLatin1String("on") || args.at(0) == QLatin1String("off"))) {
            send(0x80, 0x1E, QByteArray(1, args.at(0) == QLatin1String("on") ? 1 : 0));
        } else if (verb == QLatin1String("version") && !args.isEmpty()) {
            // Taken from the line and not from the split words, so the spaces inside the text stay
            // as typed.
            const QByteArray version = line.section(QLatin1Char(' '), 1).trimmed().toLatin1();
            if (version.size() > 250)
                return false;
            send(0x00, 0x04, version);
        } else if (verb == QLatin1String("update") && !args.isEmpty()) {
            return updateCommand(args);
        } else if (verb == QLatin1String("=")) {
            QByteArray bytes;
            // Two bytes for group and command, then up to 252 of data: with the three counted
            // bytes that makes 255, the most the length byte holds.
            if (!Sim::parseHex(line.mid(1), &bytes) || bytes.size() < 2 || bytes.size() > 2 + 252)
                return false;
            send(quint8(bytes.at(0)), quint8(bytes.at(1)), bytes.mid(2));
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(line, &bytes))
                return false;
            // Goes out without frame(), so a wrong length or sum can be sent on purpose.
            m_line.send(bytes);
        }
        return true;
    }

private:
    void send(quint8 group, quint8 command, const QByteArray &data)
    {
        m_line.send(frame(group, command, data));
    }

    void cut()
    {
        static const Sim::FrameShape shape = {
            char(0xA0), 6,
            [](const QByteArray &buffer, int start) {
                // Start, length and sum bytes are not counted, hence the 3 added. A length below 3
                // has no room for group, command and zero byte and gives 0 instead of a size.
                const int length = quint8(buffer.at(start + 1));
                return length < 3 ? 0 : length + 3;
            },
            [](const QByteArray &bytes) {
                // The frame is built anew from its group, command and data and compared whole,
                // which checks the length, the zero byte and the sum in one step.
                return bytes.size() >= 6
                        && frame(quint8(bytes.at(2)), quint8(bytes.at(3)), bytes.mid(5, bytes.size() - 6)) == bytes;
            },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &bytes) { received(bytes); },
                       [this](const QByteArray &skipped) {
                           say(m_line.stamp() + QStringLiteral("skip %1").arg(Sim::hex(skipped)));
                       });
    }

    void received(const QByteArray &bytes)
    {
        const quint8 group = quint8(bytes.at(2));
        const quint8 command = quint8(bytes.at(3));
        const QByteArray data = bytes.mid(5, bytes.size() - 6);
        // The text from toHex() is a temporary that lives to the end of this statement, long
        // enough for asprintf to read it.
        QString line = m_line.stamp()
                + QString::asprintf("recv %02x/%02x data=%s ok", group, command, data.toHex().constData());
        const QString name = frameName(group, command, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        if (group == 0x02 && command == 0x01 && data.size() == 1) {
            // A refusal sends no frame and shows in the log alone; an accepted offer gets its own
            // target byte back in 02/03's neighbour, 02/02.
            if (m_refuse)
                say(m_line.stamp() + QStringLiteral("update: offer refused"));
            else
                send(0x02, 0x02, data);
        } else if (group == 0x02 && command == 0x03 && data.size() == 1) {
            startYModem();
        }
    }

    // update agree|refuse, update nak N, update stall N, update resume
    bool updateCommand(const QStringList &args)
    {
        const QString what = args.at(0).toLower();
        bool ok = true;
        // With one argument ok stays true and the value is -1; a second word that is not a number
        // clears ok and the line is refused.
        const int value = args.size() == 2 ? args.at(1).toInt(&ok) : -1;
        if (args.size() == 1 && (what == QLatin1String("agree") || what == QLatin1String("refuse"))) {
            m_refuse = what == QLatin1String("refuse");
        } else if (args.size() == 2 && ok && value >= 0 && what == QLatin1String("nak")) {
            m_nakBlock = value;
        } else if (args.size() == 2 && ok && value >= 0 && what == QLatin1String("stall")) {
            m_stallAfter = value;
        } else if (args.size() == 1 && what == QLatin1String("resume") && m_ymodem) {
            m_stallAfter = -1;
            // Sends the acknowledgement the stall held back, so the transfer can go on.
            reply(0x06, true);
        } else {
            return false;
        }
        return true;
    }

    // The receiver's side: 'C' asks for block 0, each good block is ACKed
    // (block 0 and the end followed by 'C'), a bad one NAKed; the first EOT
    // is NAKed, the second ACKed; the empty block 0 ends the transfer.
    void startYModem()
    {
        // Clears what an earlier transfer left. The nak and stall settings are kept, so they can
        // be given before the transfer begins.
        m_ymodem = true;
        m_ymodemBuffer.clear();
        m_image.clear();
        m_fileName.clear();
        m_fileSize = -1;
        m_nextBlock = 0;
        m_eots = 0;
        say(m_line.stamp() + QStringLiteral("ymodem: receiving"));
        reply(0x43, false);
    }

    void reply(char byte, bool thenC)
    {
        m_line.write(QByteArray(1, byte));
        // The 'C' follows 20 ms later from the event loop, so the mode is tested again when it is
        // due: the transfer may have ended by then.
        if (thenC)
            QTimer::singleShot(20, [this] { if (m_ymodem) m_line.write(QByteArray(1, 0x43)); });
    }

    void receiveYModem()
    {
        // One read can bring several blocks. The mode is tested on each turn because onBlock() may
        // end the transfer.
        while (m_ymodem && !m_ymodemBuffer.isEmpty()) {
            const quint8 kind = quint8(m_ymodemBuffer.at(0));
            // Blocks are taken out whole, so a 04 inside the data does not come up here as an EOT.
            if (kind == 0x04) {
                m_ymodemBuffer.remove(0, 1);
                ++m_eots;
                say(m_line.stamp() + QStringLiteral("ymodem: EOT %1").arg(m_eots));
                if (m_eots == 1)
                    reply(0x15, false);
                else
                    reply(0x06, true);
                continue;
            }
            if (kind != 0x01 && kind != 0x02) {
                say(m_line.stamp() + QStringLiteral("ymodem: skip %1").arg(Sim::hex(m_ymodemBuffer.left(1))));
                m_ymodemBuffer.remove(0, 1);
                continue;
            }
            const int length = kind == 0x01 ? 128 : 1024;
            // Five bytes surround the data: kind, number, its complement and two of CRC, so a
            // block is 133 or 1029 bytes. An incomplete one waits in the buffer for the next read.
            if (m_ymodemBuffer.size() < length + 5)
                return;
            const QByteArray block = m_ymodemBuffer.left(length + 5);
            m_ymodemBuffer.remove(0, length + 5);
            onBlock(kind, block, length);
        }
    }

    void onBlock(quint8 kind, const QByteArray &bytes, int length)
    {
        const int number = quint8(bytes.at(1));
        const QByteArray data = bytes.mid(3, length);
        // The CRC comes high byte first and covers the data alone.
        const quint16 crc = quint16(quint8(bytes.at(3 + length)) << 8 | quint8(bytes.at(4 + length)));
        // The number is guarded by its complement: block 5 must come with 250.
        const bool good = quint8(bytes.at(2)) == 255 - number && crc == ymodemCrc(data);
        say(m_line.stamp() + QStringLiteral("ymodem: block %1 %2 crc %3 %4")
                                     .arg(number)
                                     .arg(kind == 0x01 ? 128 : 1024)
                                     .arg(crc, 4, 16, QLatin1Char('0'))
                                     .arg(good ? "ok" : "bad"));
        if (!good) {
            reply(0x15, false);
            return;
        }
        // Tested before the header case and the data case, because a number of 0 has three
        // meanings: the header, data block 256 and, after two EOTs, the end.
        if (m_eots >= 2 && number == 0) {
            reply(0x06, false);
            finish();
            return;
        }
        // A size below zero means the header has not been seen. Later a block numbered 0 is data,
        // since the number wraps after 255.
        if (number == 0 && m_fileSize < 0) {
            const int zero = data.indexOf('\0');
            m_fileName = QString::fromLocal8Bit(data.left(zero));
            // The size is the text between the first and second zero bytes. For "a.bin", 0,
            // "5000", 0 these lie at 5 and 10, so four characters from 6 on are read.
            m_fileSize = data.mid(zero + 1, data.indexOf('\0', zero + 1) - zero - 1).toLongLong();
            say(m_line.stamp() + QStringLiteral("ymodem: file %1 size %2").arg(m_fileName).arg(m_fileSize));
            m_nextBlock = 1;
            reply(0x06, true);
            return;
        }
        if (number == m_nakBlock) {
            // Cleared at once, so the block is refused one time and its repeat is accepted.
            m_nakBlock = -1;
            say(m_line.stamp() + QStringLiteral("ymodem: NAK block %1 on request").arg(number));
            reply(0x15, false);
            return;
        }
        // m_nextBlock counts on past 255 while the wire carries its low byte, so block 257 arrives
        // as 1. The number before the expected one is a repeat, sent when an answer was lost: it
        // is acknowledged again but not added twice.
        if (number == (m_nextBlock & 0xFF)) {
            m_image += data;
            ++m_nextBlock;
        } else if (number != ((m_nextBlock - 1) & 0xFF)) {
            say(m_line.stamp() + QStringLiteral("ymodem: block %1 out of turn").arg(number));
            reply(0x15, false);
            return;
        }
        // m_nextBlock - 1 is the last data block stored. The test is "at or past" that count, so a
        // block repeated during the stall stays unanswered too.
        if (m_stallAfter >= 0 && m_nextBlock - 1 >= m_stallAfter) {
            say(m_line.stamp() + QStringLiteral("ymodem: stalled after block %1").arg(m_nextBlock - 1));
            return;
        }
        reply(0x06, false);
    }

    void finish()
    {
        // From here on reads go to the frame cutter again, and a 'C' still waiting in its timer is
        // dropped.
        m_ymodem = false;
        // The last block is padded to its full size, so the image is cut to the announced one:
        // 5000 bytes in five blocks of 1024 lose 120. Without a header the size is -1 and the
        // image is empty.
        const QByteArray image = m_image.left(int(qMax<qint64>(0, m_fileSize)));
        QString line = QStringLiteral("ymodem: done %1 %2 bytes in %3 blocks")
                               .arg(m_fileName)
                               .arg(image.size())
                               .arg(m_nextBlock - 1);
        if (!updateOut.isEmpty()) {
            const bool written = Sim::writeImage(updateOut, image);
            line += (written ? QStringLiteral(", written to ") : QStringLiteral(", NOT written to ")) + updateOut;
        }
        say(m_line.stamp() + line);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    // YModem: the mode, what arrived, the file as far as received.
    bool m_ymodem = false;
    bool m_refuse = false;
    // The block number to refuse once, or -1 for none.
    int m_nakBlock = -1;
    // The count of data blocks after which answers stop, or -1 for no stall.
    int m_stallAfter = -1;
    QByteArray m_ymodemBuffer;
    QByteArray m_image;
    QString m_fileName;
    // -1 until the header block has been read, which is how onBlock() tells the header from a
    // later block numbered 0.
    qint64 m_fileSize = -1;
    int m_nextBlock = 0;
    int m_eots = 0;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         const QString &updateOut)
{
    // Static, so the lambda below needs no capture and the delayed 'C' still finds its object
    // while the event loop runs.
    static Box box;
    box.updateOut = updateOut;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan04BoxSim
