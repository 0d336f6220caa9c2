/*
 * Lets the host create and destroy the reversing camera's plugin object and get its main window.
 */
#include "BacksightPlugin.h"

#include "BacksightWindow.h"

void BacksightPlugin::customEvent(QEvent *event)
{
    ZovPlugin::customEvent(event);
}

ZovMainWindow *BacksightPlugin::createMainWindow()
{
    return new BacksightWindow;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new BacksightPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
