#include "ZovHub.h"

#include <QDebug>

void ZovHub::onLinkStatusChange(int type, int status)
{
    qDebug() << "ZovHub::onLinkStatusChange" << type << status;
}

void ZovHub::onUSBPhoneStatusChange(int usbType, int usbStatus, int phoneType)
{
    qDebug() << "ZovHub::onUSBPhoneStatusChange" << usbType << usbStatus << phoneType;
}
