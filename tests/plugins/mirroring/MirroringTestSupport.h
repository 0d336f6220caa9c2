#pragma once

#include "LinkBusTest.h"
#include "MirrLinkWindow.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "AppTagId.h"
#include "ZovEvent.h"
#include "ZovRoot.h"

#include <QTest>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QLabel>

// Helpers of the mirroring tests: the window on a private bus where the
// mirroring and AirPlay services are the fake link service.
namespace MirrorTest {

const QString kMirror = QStringLiteral("com.zovrena.mirror");
const QString kAirplay = QStringLiteral("com.zovrena.airplay");

inline TestHostApp *app()
{
    return static_cast<TestHostApp *>(ZovApplication::instance());
}

// Every call already sent to a running fake has been recorded once this
// returns: a blocking call to its control interface (handled in order with
// the link calls, unlike a Ping) queues behind them.
inline void settle()
{
    QCoreApplication::processEvents();
    for (const QString &service : { kMirror, kAirplay }) {
        if (LinkBus::isRunning(service))
            LinkBus::setReplyError(service, QString(), QString());
    }
}

// Calls of one member to the two services, as "mirror 2 3", "airplay 241 3".
inline QStringList calls(const QString &member)
{
    QStringList list;
    for (const QJsonObject &call : LinkBus::calls()) {
        if (call.value(QStringLiteral("member")).toString() != member)
            continue;
        const QString service = call.value(QStringLiteral("service")).toString();
        QStringList words { service == kMirror ? QStringLiteral("mirror") : QStringLiteral("airplay") };
        for (const QJsonValue &arg : call.value(QStringLiteral("args")).toArray())
            words << QString::number(qint64(arg.toDouble()));
        list << words.join(QLatin1Char(' '));
    }
    return list;
}

inline QStringList linkRequests() { return calls(QStringLiteral("requestLinkStatus")); }

// Notify codes the main program received from the window, in hex.
inline QStringList mainNotices()
{
    QStringList list;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY)
            list << QStringLiteral("0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    return list;
}

// What app 3 (a recording stub) received: "<type> <source> <p1> <p2>".
inline QStringList bluetoothEvents()
{
    QCoreApplication::sendPostedEvents();
    QStringList list;
    const QString prefix = QStringLiteral("BlueTooth event ");
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList f = line.mid(prefix.size()).split(QLatin1Char(' '));
        if (f.size() >= 5 && f.at(2) == QLatin1String("3"))
            list << QStringList { f.at(0), f.at(1), f.at(3), f.at(4) }.join(QLatin1Char(' '));
    }
    return list;
}

// The link notices (0x500D) every app received: "<source> <linked>".
inline QStringList linkNotices()
{
    QCoreApplication::sendPostedEvents();
    QStringList list;
    const QString prefix = QStringLiteral("BlueTooth event %1 ").arg(int(ZOV_EVENT_NOTIFY));
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList f = line.mid(prefix.size()).split(QLatin1Char(' '));
        if (f.size() >= 4 && f.at(1) == QLatin1String("0")
                && f.at(2) == QString::number(int(APP_NOTIFY_MIRRORING_LINKCHANGE)))
            list << f.at(0) + QLatin1Char(' ') + f.at(3);
    }
    return list;
}

inline void writeFactory(unsigned mode)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               QByteArray("MirroringLinkType=") + QByteArray::number(mode) + '\n'));
    app()->getFactorySetting(QStringLiteral("MirroringLinkType"), 1, QString(), true);
}

// "AndroidMirrorLink.ini" with these lines (none: no file).
inline bool writeSettings(const QByteArray &lines)
{
    QFile::remove(ZovPath(QStringLiteral("/data/zovcfg/AndroidMirrorLink.ini")));
    return lines.isEmpty() || ZovTest::writeFile(QStringLiteral("/data/zovcfg/AndroidMirrorLink.ini"), lines);
}

inline void resetState()
{
    app()->setTag(APP_TAG_APP_STATE, 3);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    app()->setTag(APP_TAG_BT_NOT_USABLE, 0);
    app()->setTag(APP_TAG_WLAN_STATE, 0);
    app()->setTag(APP_TAG_MIRRORING_TYPE, 0);
    app()->setTag(APP_TAG_MIRRORING_LINKED, false);
    app()->setTag(APP_TAG_AP_SSID, QStringLiteral("ZovHub-5G"));
    app()->setTag(APP_TAG_AP_PSK, QStringLiteral("a1b2c3d4"));
    app()->setTag(APP_TAG_HOTSPOT_SSID, QStringLiteral("Pixel 7"));
    app()->setTag(APP_TAG_HOTSPOT_PSK, QStringLiteral("hotspot88"));
    app()->modeApp = 11;
    app()->received.clear();
    ZovTest::clearStubLog();
    LinkBus::clear();
}

// The busy dialog's text when it shows, else "".
inline QString busyText(MirrLinkWindow *window)
{
    QWidget *dialog = reinterpret_cast<QWidget *>(window->loadingDialog());
    if (!dialog || !dialog->isVisible())
        return QString();
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("txtLoad"));
    return label ? label->text() : QString();
}

// The tips dialog's text when it shows, else "".
inline QString tipsText(MirrLinkWindow *window)
{
    QWidget *dialog = reinterpret_cast<QWidget *>(window->tipsDialog());
    if (!dialog || dialog->isHidden())
        return QString();
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("txtTips"));
    return label ? label->text() : QString();
}

} // namespace MirrorTest
