#include "ZovHub.h"

#include <QDebug>

void ZovHub::onPowerOn()
{
    qDebug() << "ZovHub::onPowerOn";
}

void ZovHub::onPowerOff()
{
    qDebug() << "ZovHub::onPowerOff";
}

void ZovHub::onPowerKeyEvent()
{
    qDebug() << "ZovHub::onPowerKeyEvent";
}

void ZovHub::onPowerDownKeyEvent(quint32 keycode, bool isPress)
{
    qDebug() << "ZovHub::onPowerDownKeyEvent" << keycode << isPress;
}
