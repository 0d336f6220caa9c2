#pragma once

#include "AppIdDefine.h"
#include "PtyPair.h"
#include "ZovTestSupport.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTest>

#include <initializer_list>

// What the MCU line got up to a marker that the MCU plugin writes after it
// (a pass-through frame, group 80 command 36, sent to app 401); queued
// writes leave on the writer's timer, so the event loop runs meanwhile.
inline QByteArray lineUntilMarker(const PtyPair &pty)
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
    event.setByteArrayParams(makeProtocolPackage(0, 0x50, 0x24, reinterpret_cast<const quint8 *>(marker.constData()),
                                                 quint8(marker.size())));
    ZovApplication::instance()->dispatchZovEvent(&event);
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return QByteArrayLiteral("marker not seen: ") + got.toHex();
    got.chop(marker.size());
    return got;
}

// The frames the unit writes on the MCU line, each cut at its length
// (frameSize, given minSize bytes from its start) with the milliseconds from
// the call to its arrival, until count have come or timeoutMs has passed. Bytes
// of no whole frame come last, as one more frame without a time.
struct McuWire {
    QList<QByteArray> frames;
    QList<qint64> times;
};

inline McuWire readMcuFrames(const PtyPair &pty, int count, int minSize, int (*frameSize)(const QByteArray &, int),
                             int timeoutMs = 10000)
{
    McuWire wire;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    static_cast<void>(QTest::qWaitFor([&] {
        pending += pty.drain();
        while (pending.size() >= minSize) {
            const int size = frameSize(pending, 0);
            if (size <= 0 || pending.size() < size)
                break;
            wire.frames << pending.left(size);
            wire.times << clock.elapsed();
            pending.remove(0, size);
        }
        return wire.frames.size() >= count;
    }, timeoutMs));
    if (!pending.isEmpty())
        wire.frames << pending;
    return wire;
}

// A new mark for the version frame that ends what a test writes.
inline QByteArray nextVersionMark()
{
    static int mark = 0;
    return "mark " + QByteArray::number(++mark);
}

// Writes bytes that end in a version frame carrying mark and waits until
// the MCU plugin has stored that version: everything before it has been
// handled then. An empty text, or what went wrong.
inline QString writeUntilVersion(const PtyPair &pty, const QByteArray &bytes, const QByteArray &mark)
{
    if (!pty.write(bytes))
        return QStringLiteral("pty write failed");
    if (!QTest::qWaitFor([&] { return ZovTest::readFile(QStringLiteral("/tmp/mcu_version")) == mark + '\n'; }, 5000))
        return QStringLiteral("sentinel not seen");
    return QString();
}

// The host's recorded calls: the internal frames to the main program as
// "core G/C DATA", the other calls as they are (left out without others).
inline QStringList coreLines(const QStringList &calls, bool others = true)
{
    QStringList lines;
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("onRecvMessage "))) {
            if (others)
                lines << call;
            continue;
        }
        const QByteArray frame = QByteArray::fromHex(call.mid(14).toLatin1());
        lines << QStringLiteral("core %1/%2 %3")
                         .arg(quint8(frame.at(2)))
                         .arg(quint8(frame.at(3)))
                         .arg(QString::fromLatin1(frame.mid(5, quint8(frame.at(4))).toHex()));
    }
    return lines;
}

// The events the given plugins send to other apps than the main program, as
// "app TYPE SOURCE->TARGET P1 P2"; an event filter of the application object.
class McuEventLog : public QObject
{
public:
    explicit McuEventLog(std::initializer_list<unsigned> sources = { APP_ID_MCU, APP_ID_CAN })
        : m_sources(sources)
    {
    }

    QStringList events;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != ZovApplication::instance() || !ZovEvent::isZovEventType(event->type()))
            return false;
        auto *e = static_cast<ZovEvent *>(event);
        if (e->getTargetApp() != APP_ID_MAIN && m_sources.contains(e->getSourceApp()))
            events << QStringLiteral("app %1 %2->%3 0x%4 0x%5")
                              .arg(int(e->type()))
                              .arg(e->getSourceApp())
                              .arg(e->getTargetApp())
                              .arg(e->getParam(), 0, 16)
                              .arg(e->getParam2(), 0, 16);
        return false;
    }

private:
    QList<unsigned> m_sources;
};
