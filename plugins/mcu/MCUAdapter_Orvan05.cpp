/*
 * Chooses the line speed from the McuType, with 4800 baud for whatever is neither 10 nor 23, and
 * leaves the whole exchange with the MCU to MCUAdapter_Orvan03.
 */
#include "MCUAdapter_Orvan05.h"

MCUAdapter_Orvan05::MCUAdapter_Orvan05(QObject *parent)
    : MCUAdapter_Orvan03(parent)
{
    setWritePackageIntval(30);
}

void MCUAdapter_Orvan05::getPortSettings(PortSettings &settings)
{
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    switch (getMcuType()) {
    case 10:
        settings.BaudRate = 9600;
        break;
    case 23:
        settings.BaudRate = 115200;
        break;
    default:
        settings.BaudRate = 4800;
        break;
    }
}

void MCUAdapter_Orvan05::onInited()
{
    MCUAdapter_Orvan03::onInited();
}
