#include "FactoryWindow.h"

#include "../SettingLogging.h"

void FactoryWindow::showFactoryWindow()
{
    qCInfo(lcSetting) << "FactoryWindow::showFactoryWindow";
}
