#pragma once

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ClimateOverlay.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <initializer_list>
#include <utility>

// What the tests of the car-setting boxes on the 2E frame (McuType 6, 13,
// 24, 26 and 29) share: the box's frames, the lines they expect, and an
// observer of what the unit did with frames the box wrote.
namespace CarSetBoxTest {

inline TestHostApp *app()
{
    return static_cast<TestHostApp *>(ZovApplication::instance());
}

inline QByteArray box(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

// A key frame: the code, 1 pressed, 0 released (2 held where the box has it).
inline QByteArray keyFrame(int code, int state)
{
    return box(0x02, bytes({ code, state }));
}

inline QByteArray setting(int id, int value)
{
    return box(0xA0, QByteArray(1, char(id)) + char(value));
}

// Frames of the box, each type with its data in hex.
inline QByteArray frames(std::initializer_list<std::pair<int, const char *>> list)
{
    QByteArray bytes;
    for (const auto &frame : list)
        bytes += box(quint8(frame.first), QByteArray::fromHex(frame.second));
    return bytes;
}

inline QString notice(quint64 code, quint64 value)
{
    return QStringLiteral("Backsight event 51007 401 12 %1 %2 ").arg(code).arg(value);
}

inline QString core(int command, const char *data)
{
    return QStringLiteral("core 19/%1 %2").arg(command).arg(QLatin1String(data));
}

inline QString camera(int source, quint64 code, quint64 value, const QString &more = QString())
{
    return QStringLiteral("Backsight event 51007 %1 12 %2 %3%4").arg(source).arg(code).arg(value).arg(more);
}

// The MCU plugin of the box product with this McuType, its port linked to
// the test's pseudo-terminal (unless linkPort is false).
inline bool start(PtyPair &pty, int mcuType, bool linkPort)
{
    if (linkPort && !pty.link(QStringLiteral("/dev/ttyS2")))
        return false;
    // The factory settings the scenario wrote, read afresh.
    app()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // A box product: the store writes 100 ms after a change.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, mcuType);
    return app()->loadPlugin(APP_ID_MCU);
}

// The fakes' calls of "date" and "hwclock", each as one line.
inline QStringList dateCalls()
{
    QStringList lines;
    for (const QStringList &call : ZovTest::fakeCalls()) {
        if (call.value(0) == QLatin1String("date") || call.value(0) == QLatin1String("hwclock"))
            lines << call.join(QLatin1Char(' '));
    }
    return lines;
}

// The reversing camera stub's notices.
inline QStringList noticesToCamera()
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("Backsight event 51007")))
            lines << line;
    }
    return lines;
}


// The climate overlay: "on|off ac=on|off[ hidden] air=.. dir=../.. fan=..
// LEFT|RIGHT[ not shown]", "none" before it exists.
inline QString overlayState()
{
    const ClimateOverlay o = ClimateOverlay::read();
    if (!o.exists)
        return QStringLiteral("none");
    return QStringLiteral("%1 ac=%2%3 air=%4 dir=%5/%6 fan=%7 %8|%9%10")
            .arg(o.on ? QStringLiteral("on") : QStringLiteral("off"), o.acOn ? QStringLiteral("on") : QStringLiteral("off"),
                 o.acHidden ? QStringLiteral(" hidden") : QString())
            .arg(o.circulation, o.mode, o.modeRight, o.fan, o.left, o.right)
            .arg(o.shown ? QString() : QStringLiteral(" not shown"));
}

// What the unit did with the box's frames: "core G/C DATA" internal frames
// to the main program, "main TYPE SOURCE CODE VALUE" events the main program
// got, the log's "app ..." events, the stub plugins' lines, "run PROGRAM
// ARGS" for the fakes and "overlay STATE" when the climate overlay changed.
// A version frame behind them marks the end.
inline QStringList observe(const PtyPair &pty, McuEventLog *log, const QByteArray &frames)
{
    app()->calls.clear();
    app()->received.clear();
    log->events.clear();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    const QString overlayBefore = overlayState();
    const QByteArray mark = nextVersionMark();
    const QString failed = writeUntilVersion(pty, frames + box(0x7F, mark), mark);
    if (!failed.isEmpty())
        return { failed };

    QStringList seen = coreLines(app()->calls);
    for (const TestHostApp::Received &r : app()->received) {
        if (r.source == APP_ID_MCU || r.source == APP_ID_CAN)
            seen << QStringLiteral("main %1 %2 0x%3 %4").arg(r.type).arg(r.source).arg(r.p1, 0, 16).arg(r.p2);
    }
    seen << log->events;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.endsWith(QLatin1String(" create")))
            seen << line.trimmed();
    }
    for (const QStringList &call : ZovTest::fakeCalls())
        seen << QStringLiteral("run ") + call.join(QLatin1Char(' '));
    const QString overlayAfter = overlayState();
    if (overlayAfter != overlayBefore)
        seen << QStringLiteral("overlay ") + overlayAfter;
    return seen;
}

} // namespace CarSetBoxTest
