#pragma once

#include "ZovPlugin.h"

class MCUAdapter;

// The MCU plugin (app 401): creates the adapter the product's McuType names
// and turns every event addressed to app 401 into a call on it. What the MCU
// says travels the other way through the adapter itself. No window.
class PelmoraPlugin : public ZovPlugin
{
    Q_OBJECT

public:
    PelmoraPlugin();
    ~PelmoraPlugin() override;

    void customEvent(QEvent *event) override;
    ZovMainWindow *createMainWindow() override;

private:
    void routeProtocol(const QByteArray &frame);

    MCUAdapter *adapter = nullptr;   // lives until the process ends

    Q_DISABLE_COPY(PelmoraPlugin)
};
