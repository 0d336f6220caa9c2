#pragma once

#include "ZovPlugin.h"

// The reversing camera, app 12: its window follows the camera driver from
// the first event on.
class BacksightPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    BacksightPlugin() = default;

    void customEvent(QEvent *event) override;
    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(BacksightPlugin)
};
