#include "MCUSettingWindow.h"

#include "../SettingLogging.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovIniConfig.h"

namespace {
MCUSettingWindow *s_mcuSettingWindow = nullptr;
}

MCUSettingWindow::MCUSettingWindow(QWidget *parent)
    : QWidget(parent)
{
    s_mcuSettingWindow = this;
}

MCUSettingWindow::~MCUSettingWindow()
{
    if (s_mcuSettingWindow == this)
        s_mcuSettingWindow = nullptr;
}

MCUSettingWindow *MCUSettingWindow::instance()
{
    return s_mcuSettingWindow;
}

void MCUSettingWindow::loadMCUSetupDatas()
{
    ZovIniConfig config(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("mcusetup.ini")), 0);
    quint32 value = 0;
    const char *keys[] = { "DataA", "DataB", "DataC", "DataD" };
    for (int i = 0; i < 4; ++i)
        value |= (config.value(QLatin1String(keys[i]), 0).toUInt() & 0xFF) << (8 * i);
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(APP_TAG_MCU_SETUP, QVariant(value));
}

void MCUSettingWindow::updateUIValues()
{
    qCInfo(lcSetting) << "MCUSettingWindow::updateUIValues";
}
