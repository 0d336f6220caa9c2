#pragma once

#include "AppIdDefine.h"
#include "ZovPlugin.h"

class LauncherWindow;

// The home screen's plugin object (app 10).
class LauncherPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    LauncherPlugin();
    ~LauncherPlugin() override;

    // Icon messages: 51013 adds an icon (param1 the app id, the string
    // "normal,pressed" image paths), 51014 removes it (param1 the app id).
    void customEvent(QEvent *event) override;
    // The one launcher window of the process, made on the first call.
    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(LauncherPlugin)
};

// Asks the main program (app) to show app id: main apps directly, MCU and
// CAN sub-apps through the app that owns them; other ids are ignored.
void launcherShowApp(QObject *app, AppIdDefine id);

// The window, null until createMainWindow() made it.
extern LauncherWindow *gLauncherWindow;
