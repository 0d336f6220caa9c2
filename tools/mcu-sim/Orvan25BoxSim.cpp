/*
 * Simulates a box that talks in frames of start byte, type, command, length, data and XOR check,
 * and that can take an update image from the unit. Bytes from the line gather in m_buffer, cut
 * splits them into frames, and received prints each one and answers greetings and version
 * requests. When updates are enabled, the unit's ready frame starts a loop: request a packet,
 * append it to m_image, request the next. A short packet or the packet timer ends the loop, and
 * endUpdate writes the image if a path was given.
 */
#include "Orvan25BoxSim.h"

#include "SimLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

using Sim::hex;
using Sim::say;

namespace Orvan25BoxSim {
namespace {

const char kStart = 0x02;
const quint8 kUnitType = 0x80;
const quint8 kBoxType = 0x01;
const int kPacketSize = 128;
const int kPacketWaitMs = 1500;

// With from = 1 the start byte stays out of the check, both when a frame is built and when one is
// tested.
quint8 xorOf(const QByteArray &bytes, int from)
{
    quint8 check = 0;
    for (int i = from; i < bytes.size(); ++i)
        check ^= quint8(bytes.at(i));
    return check;
}

QByteArray frame(quint8 type, quint8 command, const QByteArray &data)
{
    QByteArray bytes;
    // The length is one byte, so callers must keep data to 255 bytes. An empty A0 frame of type 80
    // becomes 02 80 A0 00 20, the check being 80 xor A0.
    bytes.append(kStart).append(char(type)).append(char(command)).append(char(data.size())).append(data);
    bytes.append(char(xorOf(bytes, 1)));
    return bytes;
}

QString frameName(quint8 type, quint8 command, const QByteArray &data)
{
    if (type != kUnitType)
        return QString();
    switch (command) {
    case 0xA0: return QStringLiteral("hello");
    case 0xA5: return QStringLiteral("request version");
    case 0xB0: return data == QByteArray(1, 0x0A) ? QStringLiteral("display to the car") : QString();
    case 0xC2: return QStringLiteral("update ready");
    case 0xC6:
        // The packet number comes low byte first: 2C 01 is packet 300.
        if (data.size() >= 2)
            return QStringLiteral("update packet %1").arg(quint8(data.at(0)) + 256 * quint8(data.at(1)));
        return QString();
    default: return QString();
    }
}

class Box
{
public:
    bool update = false;
    QString updateOut;

    bool openPty(const QString &linkPath)
    {
        // The timer is made ready before the line opens, as incoming frames may start it. Being
        // single-shot, it fires once for each start.
        m_packetTimer.setSingleShot(true);
        QObject::connect(&m_packetTimer, &QTimer::timeout, [this] { endUpdate(QStringLiteral("no answer")); });
        return m_line.open(linkPath, 57600, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    bool run(const QString &text)
    {
        Sim::Command c(text);
        if (c.isEmpty())
            return true;
        if (c.verb == QLatin1String("answer") && (c.rest == QLatin1String("on") || c.rest == QLatin1String("off"))) {
            m_answer = c.rest == QLatin1String("on");
        } else if (c.verb == QLatin1String("version") && !c.rest.isEmpty()) {
            const QByteArray version = c.rest.toLatin1();
            // One less than a frame can hold, because the version reply puts a zero byte ahead of
            // the text.
            if (version.size() > 254)
                return false;
            m_version = version;
        } else if (c.verb == QLatin1String("request")) {
            bool ok = false;
            // Base 0 takes the prefix into account: 16 and 0x10 both ask for packet 16. An empty
            // argument fails the conversion.
            const int index = c.rest.toInt(&ok, 0);
            if (!ok || index < 0 || index > 0xFFFF)
                return false;
            request(index);
        } else if (c.verb == QLatin1String("=")) {
            QByteArray bytes;
            // The first two bytes are type and command, and up to 255 bytes of data may follow.
            // Length and check are added by frame.
            if (!Sim::parseHex(c.rest, &bytes) || bytes.size() < 2 || bytes.size() > 2 + 255)
                return false;
            m_line.send(frame(quint8(bytes.at(0)), quint8(bytes.at(1)), bytes.mid(2)));
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(c.line, &bytes))
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void request(int index)
    {
        m_line.send(frame(kBoxType, 0x81, QByteArray() + char(index & 0xFF) + char(index >> 8)));
    }

    void cut()
    {
        // Five is the size of a frame without data, and the length byte at offset 3 adds to it: a
        // length of 2 makes 7 bytes. The last function compares the closing byte with the XOR of
        // all before it except the start.
        static const Sim::FrameShape shape = {
            kStart, 5, [](const QByteArray &buffer, int start) { return quint8(buffer.at(start + 3)) + 5; },
            [](const QByteArray &bytes) { return xorOf(bytes.left(bytes.size() - 1), 1) == quint8(bytes.at(bytes.size() - 1)); },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &bytes) { received(bytes); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &bytes)
    {
        const quint8 type = quint8(bytes.at(1));
        const quint8 command = quint8(bytes.at(2));
        const int n = quint8(bytes.at(3));
        const QByteArray data = bytes.mid(4, n);
        QString line = m_line.stamp() + QString::asprintf("recv type=%02X cmd=%02X len=%d data=%s check=%02X ok", type,
                                                   command, n, data.toHex().toUpper().constData(),
                                                   quint8(bytes.at(4 + n)));
        const QString name = frameName(type, command, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
        if (type != kUnitType)
            return;
        // The replies carry the unit's own type and command back, not kBoxType. The answer switch
        // silences only this greeting; version requests are answered either way.
        if (command == 0xA0 && m_answer)
            m_line.send(frame(kUnitType, 0xA0, QByteArray()));
        else if (command == 0xA5)
            m_line.send(frame(kUnitType, 0xA5, QByteArray(1, '\0') + m_version));
        else if (command == 0xC2 && update && !m_updating)
            startUpdate();
        else if (command == 0xC6 && m_updating && n >= 2)
            packet(quint8(data.at(0)) + 256 * quint8(data.at(1)), data.mid(2));
    }

    void startUpdate()
    {
        m_updating = true;
        // Drops the image of an earlier update; its size also serves as the position in the new
        // one, so it has to begin at zero.
        m_image.clear();
        say(m_line.stamp() + QStringLiteral("update: start"));
        request(0);
        m_packetTimer.start(kPacketWaitMs);
    }

    void packet(int index, const QByteArray &bytes)
    {
        // The bytes held so far tell which packet is due: with 256 bytes only packet 2 fits. A
        // repeated or skipped packet is dropped without restarting the timer, so a run of wrong
        // packets cannot keep the update open.
        if (index * kPacketSize != m_image.size()) {
            say(m_line.stamp() + QStringLiteral("update: packet %1 out of turn").arg(index));
            return;
        }
        m_image += bytes;
        // The packet after the last tells the unit the update is through.
        request(index + 1);
        // An image of 300 bytes arrives as 128, 128 and 44, and the third packet ends it. One that
        // is an exact multiple of 128 has no such packet and ends with an empty one or with the
        // timeout.
        if (bytes.size() < kPacketSize)
            endUpdate(QStringLiteral("short packet"));
        else
            m_packetTimer.start(kPacketWaitMs);
    }

    void endUpdate(const QString &why)
    {
        // After a short packet the timer is still running from the packet before and would
        // otherwise end the same update a second time.
        m_packetTimer.stop();
        m_updating = false;
        say(m_line.stamp() + QStringLiteral("update: done (%1), %2 bytes").arg(why).arg(m_image.size()));
        // Reached after a timeout too, so the file holds whatever had arrived by then. Without a
        // path the image is only counted.
        if (updateOut.isEmpty())
            return;
        if (Sim::writeImage(updateOut, m_image))
            say(m_line.stamp() + QStringLiteral("update: image written to %1").arg(updateOut));
        else
            say(m_line.stamp() + QStringLiteral("update: cannot write %1").arg(updateOut));
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_version = "1.0";
    QByteArray m_image;
    QTimer m_packetTimer;
    bool m_answer = true;
    bool m_updating = false;
};

} // namespace

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         bool update, const QString &updateOut)
{
    static Box box;
    // Both options are set before the line opens, so a ready frame arriving at once finds them in
    // place.
    box.update = update;
    box.updateOut = updateOut;
    if (!box.openPty(linkPath))
        return 1;
    Sim::start(app, "mcu-sim", commands, stay, delay, [](const QString &line) { return box.run(line); });
    return app.exec();
}

} // namespace Orvan25BoxSim
