#pragma once

#include "ZovPlugin.h"

class ZovEvent;

// libSetting, apps 8 (the settings) and 311 (the MCU setup window of the
// factory tools): settings commands (51009) and page items of other
// plugins (51015) on top of the framework's events.
class SettingPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    SettingPlugin() = default;
    ~SettingPlugin() override;

    ZovMainWindow *createMainWindow() override;
    void customEvent(QEvent *event) override;

private:
    void onSettingCommand(ZovEvent *event);
    void onSettingItem(ZovEvent *event);

    Q_DISABLE_COPY(SettingPlugin)
};
