#pragma once

#include "ZovPlugin.h"

// The music player's plugin object (app 2): its window is a MelodeckWindow.
class MelodeckPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    MelodeckPlugin() = default;
    ~MelodeckPlugin() override;

    void customEvent(QEvent *event) override;
    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(MelodeckPlugin)
};
