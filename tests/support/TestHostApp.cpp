/*
 * Implements the application's callbacks by recording them, so a test can check afterwards what
 * was asked of it. Plain calls become strings in calls, key filters go into two separate lists,
 * and custom events addressed to the main program are copied into received. windowRequests() is a
 * view computed from received on each call.
 */
#include "TestHostApp.h"

#include "ZovEvent.h"

TestHostApp::TestHostApp(int &argc, char **argv)
    : ZovApplication(argc, argv)
{
}

QStringList TestHostApp::windowRequests() const
{
    QStringList list;
    for (const Received &r : received) {
        // The source is printed in decimal and p1 in hex: source 3 with p1 26 gives "3 0x1a".
        if (r.type == ZOV_EVENT_WINDOW_REQUEST)
            list << QStringLiteral("%1 0x%2").arg(r.source).arg(r.p1, 0, 16);
    }
    return list;
}

void TestHostApp::onRecvMessage(const QByteArray &frame)
{
    calls << QStringLiteral("onRecvMessage ") + QString::fromLatin1(frame.toHex());
}

void TestHostApp::beep_zov()
{
    calls << QStringLiteral("beep");
}

static bool addFilter(QList<ZovKeyFilter *> &list, ZovKeyFilter *filter)
{
    // Null and duplicate filters are refused, so a filter is in a list at most once.
    if (!filter || list.contains(filter))
        return false;
    list.append(filter);
    return true;
}

bool TestHostApp::registerZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    return addFilter(swcFilters, filter);
}

bool TestHostApp::unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    return swcFilters.removeAll(filter) > 0;
}

bool TestHostApp::registerZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    return addFilter(panelFilters, filter);
}

bool TestHostApp::unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    return panelFilters.removeAll(filter) > 0;
}

void TestHostApp::onPowerOn()
{
    calls << QStringLiteral("powerOn");
}

void TestHostApp::onPowerOff()
{
    calls << QStringLiteral("powerOff");
}

void TestHostApp::customEvent(QEvent *event)
{
    // The base class handles the event first, so an entry is added only after that. The type check
    // below must come before the cast to ZovEvent.
    ZovApplication::customEvent(event);
    if (!event || !ZovEvent::isZovEventType(event->type()))
        return;
    auto *e = static_cast<ZovEvent *>(event);
    if (e->getTargetApp() != APP_ID_MAIN)
        return;
    received.append({ int(e->type()), e->getSourceApp(), e->getTargetApp(),
                      e->getParam(), e->getParam2(), e->getStringParams(), e->getVariantParam() });
}
