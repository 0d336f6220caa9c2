#pragma once

#include "ZovPlugin.h"

// The radio's plugin object (app 6): its window is an FMMainWindow.
class TunerixPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    TunerixPlugin() = default;
    ~TunerixPlugin() override;

    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(TunerixPlugin)
};
