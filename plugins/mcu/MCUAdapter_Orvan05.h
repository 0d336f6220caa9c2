#pragma once

#include "MCUAdapter_Orvan03.h"

// McuType 5, 10 and 23: the own MCU at the speed of its type (5 at 4800,
// 10 at 9600, 23 at 115200 baud).
class MCUAdapter_Orvan05 : public MCUAdapter_Orvan03
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan05(QObject *parent = nullptr);

    void getPortSettings(PortSettings &settings) override;

protected:
    void onInited() override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan05)
};
