// The steering-wheel switch hardware check on its own, so that the learning
// window's key-map code links without the rest of the settings window.

#include "SettingWindow.h"

#include "AppTagId.h"
#include "ZovApplication.h"

bool SettingWindow::hasSWCSwitchHardware()
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return false;
    const bool mcu5 = app->getTag(APP_TAG_MCU_TYPE, 0).toUInt() == 5;
    return app->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), mcu5 ? 1 : 0, QString(), false)
                   .toInt()
            == 1;
}
