#pragma once

#include "ZovPlugin.h"

// The screen-mirroring app: one plugin object and one window serve app 11
// (Android phones) and app 27 (iPhones).
class PanelcastPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    PanelcastPlugin() = default;
    ~PanelcastPlugin() override;

    void customEvent(QEvent *event) override;
    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(PanelcastPlugin)
};
