/*
 * Creates and deletes the mirroring app's plugin object through two exported functions and gives
 * it a MirrLinkWindow as main window.
 */
#include "PanelcastPlugin.h"

#include "MirrLinkWindow.h"

PanelcastPlugin::~PanelcastPlugin() = default;

void PanelcastPlugin::customEvent(QEvent *event)
{
    ZovPlugin::customEvent(event);
}

ZovMainWindow *PanelcastPlugin::createMainWindow()
{
    return new MirrLinkWindow;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new PanelcastPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
