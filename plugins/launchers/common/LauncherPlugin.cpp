#include "LauncherPlugin.h"

// Angle brackets: the launcher's own window header, when it has one, comes
// before the shared one (include paths only, not this folder first).
#include <LauncherWindow.h>
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QStringList>

LauncherWindow *gLauncherWindow = nullptr;

LauncherPlugin::LauncherPlugin() = default;

LauncherPlugin::~LauncherPlugin() = default;

void LauncherPlugin::customEvent(QEvent *event)
{
    ZovPlugin::customEvent(event);
    if (!event || !gLauncherWindow)
        return;

    auto *zovEvent = static_cast<ZovEvent *>(event);
    if (ZovEvent::isSameType(event->type(), ZOV_EVENT_ADD_ICON)) {
        // "normal,pressed": every comma splits, empty parts count, a third
        // part and beyond are ignored.
        const QStringList parts = zovEvent->getStringParams().split(QLatin1Char(','));
        gLauncherWindow->appendAppIcon(quint32(zovEvent->getParam()), parts.value(0),
                                       parts.value(1));
    } else if (ZovEvent::isSameType(event->type(), ZOV_EVENT_REMOVE_ICON)) {
        gLauncherWindow->removeAppIcon(quint32(zovEvent->getParam()));
    }
}

ZovMainWindow *LauncherPlugin::createMainWindow()
{
    if (!gLauncherWindow) {
        gLauncherWindow = new LauncherWindow;
        if (ZovApplication *app = ZovApplication::instance())
            app->setMainWindow(gLauncherWindow);
    }
    return gLauncherWindow;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new LauncherPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}

#ifndef ZOV_LAUNCHER_OWN_WINDOW
// For hosts that load the launcher (tests, benchmarks): the clocks' time
// source, as LauncherWindow::setCurrentTimeSource.
ZOV_PLUGIN_EXPORT void launcherSetCurrentTimeSource(QDateTime (*source)())
{
    LauncherWindow::setCurrentTimeSource(source);
}
#endif

void launcherShowApp(QObject *app, AppIdDefine id)
{
    if (!app || id == 0)
        return;
    ZovEvent event(APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    if (id <= 510) {
        event.setTargetApp(id);
    } else if (id >= APP_ID_MCU_SUB_FIRST && id <= APP_ID_MCU_SUB_LAST) {
        event.setTargetApp(APP_ID_MCU);
        event.setParams(id, 0);
    } else if (id >= APP_ID_CAN_SUB_FIRST && id <= APP_ID_CAN_SUB_LAST) {
        event.setTargetApp(APP_ID_CAN);
        event.setParams(id, 0);
    } else {
        return;
    }
    QCoreApplication::sendEvent(app, &event);
}
