#include "BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>

using Sim::hex;
using Sim::say;

namespace BoxSim {
namespace {

QString frameName(quint8 type, const QByteArray &data)
{
    switch (type) {
    case 0x81: return QStringLiteral("start");
    case 0x82: return QStringLiteral("source");
    case 0x83: return QStringLiteral("equaliser");
    case 0x84: return QStringLiteral("mute");
    case 0xA0:
        if (data.size() == 2)
            return QStringLiteral("setting item %1 = %2").arg(quint8(data.at(0))).arg(quint8(data.at(1)));
        return QStringLiteral("setting");
    case 0xE1: return QStringLiteral("update count");
    case 0xE3: return QStringLiteral("update packet");
    default: return QString();
    }
}

class Box
{
public:
    bool openPty(const QString &linkPath)
    {
        return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
            m_buffer.append(bytes);
            cut();
        });
    }

    bool run(const QString &text)
    {
        const QString line = text.trimmed();
        if (line.isEmpty())
            return true;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toLower();
        const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
        if (verb == QLatin1String("=")) {
            QByteArray bytes;
            if (!Sim::parseHex(rest, &bytes) || bytes.isEmpty() || bytes.size() > 1 + 255)
                return false;
            send(quint8(bytes.at(0)), bytes.mid(1));
        } else if (verb == QLatin1String("version") && !rest.isEmpty()) {
            const QByteArray version = rest.toLatin1();
            if (version.size() > 255)
                return false;
            send(0x7F, version);
        } else {
            QByteArray bytes;
            if (!Sim::parseHex(line, &bytes))
                return false;
            m_line.send(bytes);
        }
        return true;
    }

private:
    void send(quint8 type, const QByteArray &data)
    {
        m_line.send(RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
    }

    // Tries every 0x2E; a candidate whose check byte fails is skipped by one
    // byte, as the head unit's cutter does.
    void cut()
    {
        static const Sim::FrameShape shape = {
            char(RaiseFrame::StartByte), RaiseFrame::MinSize, &RaiseFrame::packageSize,
            [](const QByteArray &frame) { return RaiseFrame::isAvailable(frame, 0, frame.size() - 1, frame.size()); },
        };
        Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                       [this](const QByteArray &skipped) { say(m_line.stamp() + QStringLiteral("skip %1").arg(hex(skipped))); });
    }

    void received(const QByteArray &frame)
    {
        const quint8 type = quint8(frame.at(1));
        const int n = quint8(frame.at(2));
        const QByteArray data = frame.mid(3, n);
        QString line = m_line.stamp() + QString::asprintf("recv type=%02X len=%d data=%s check=%02X ok", type, n,
                                                   data.toHex().toUpper().constData(), quint8(frame.at(3 + n)));
        const QString name = frameName(type, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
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

} // namespace BoxSim
