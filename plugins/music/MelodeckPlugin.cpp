/*
 * Creates and deletes the music player's plugin object through two exported functions and gives it
 * a MelodeckWindow as main window.
 */
#include "MelodeckPlugin.h"

#include "MelodeckWindow.h"

MelodeckPlugin::~MelodeckPlugin() = default;

void MelodeckPlugin::customEvent(QEvent *event)
{
    ZovPlugin::customEvent(event);
}

ZovMainWindow *MelodeckPlugin::createMainWindow()
{
    return new MelodeckWindow;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new MelodeckPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    if (plugin)
        delete plugin;
}
