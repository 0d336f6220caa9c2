/*
 * Exports create and destroy, so the plugin object is deleted by the module that allocated it.
 */
#include "TunerixPlugin.h"

#include "FMMainWindow.h"

TunerixPlugin::~TunerixPlugin() = default;

ZovMainWindow *TunerixPlugin::createMainWindow()
{
    return new FMMainWindow;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new TunerixPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
