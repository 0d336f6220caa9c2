#pragma once

#include "AppIdDefine.h"
#include "PtyPair.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTest>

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
