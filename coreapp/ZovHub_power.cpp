#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::onPowerOn()
{
    qCInfo(lcZovHub) << "ZovHub::onPowerOn";
}

void ZovHub::onPowerOff()
{
    qCInfo(lcZovHub) << "ZovHub::onPowerOff";
}

void ZovHub::onPowerKeyEvent()
{
    qCInfo(lcZovHub) << "ZovHub::onPowerKeyEvent";
}

void ZovHub::onPowerDownKeyEvent(quint32 keycode, bool isPress)
{
    qCInfo(lcZovHub) << "ZovHub::onPowerDownKeyEvent" << keycode << isPress;
}
