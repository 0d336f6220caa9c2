#pragma once

#include "ZovApplication.h"

#include <QVariant>

// A factory setting as the settings pages read it: from the file each time
// (not the application's cache); the default without an application.
inline QVariant settingFactory(const char *key, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(QLatin1String(key), defaultValue, QString(), false)
               : defaultValue;
}
