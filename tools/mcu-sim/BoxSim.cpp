#include "BoxSim.h"

#include "RaiseFrame.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
        m_clock.start();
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
            m_line.write(bytes);
            say(stamp() + QStringLiteral("sent %1").arg(hex(bytes)));
        }
        return true;
    }

private:
    QString stamp() const
    {
        return QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()));
    }

    void send(quint8 type, const QByteArray &data)
    {
        const QByteArray frame = RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()),
                                                  data.size());
        m_line.write(frame);
        say(stamp() + QStringLiteral("sent %1").arg(hex(frame)));
    }

    // Tries every 0x2E; a candidate whose check byte fails is skipped by one
    // byte, as the head unit's cutter does.
    void cut()
    {
        int p = 0;
        QByteArray skipped;
        while (p < m_buffer.size()) {
            const int s = RaiseFrame::findStart(m_buffer, p);
            if (s < 0) {
                skipped += m_buffer.mid(p);
                p = m_buffer.size();
                break;
            }
            skipped += m_buffer.mid(p, s - p);
            p = s;
            if (m_buffer.size() - s < RaiseFrame::MinSize)
                break;
            const int size = RaiseFrame::packageSize(m_buffer, s);
            if (s + size > m_buffer.size())
                break;
            if (!RaiseFrame::isAvailable(m_buffer, s, s + size - 1, size)) {
                skipped += m_buffer.at(s);
                p = s + 1;
                continue;
            }
            flushSkipped(&skipped);
            received(m_buffer.mid(s, size));
            p = s + size;
        }
        flushSkipped(&skipped);
        m_buffer.remove(0, p);
    }

    void flushSkipped(QByteArray *skipped)
    {
        if (!skipped->isEmpty())
            say(stamp() + QStringLiteral("skip %1").arg(hex(*skipped)));
        skipped->clear();
    }

    void received(const QByteArray &frame)
    {
        const quint8 type = quint8(frame.at(1));
        const int n = quint8(frame.at(2));
        const QByteArray data = frame.mid(3, n);
        QString line = stamp() + QString::asprintf("recv type=%02X len=%d data=%s check=%02X ok", type, n,
                                                   data.toHex().toUpper().constData(), quint8(frame.at(3 + n)));
        const QString name = frameName(type, data);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        say(line);
    }

    Sim::Line m_line;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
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
