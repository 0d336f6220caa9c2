#pragma once

#include "AppIdDefine.h"
#include "PtyPair.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QByteArray>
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
