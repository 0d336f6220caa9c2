#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::onLinkStatusChange(int type, int status)
{
    qCInfo(lcZovHub) << "ZovHub::onLinkStatusChange" << type << status;
}

void ZovHub::onUSBPhoneStatusChange(int usbType, int usbStatus, int phoneType)
{
    qCInfo(lcZovHub) << "ZovHub::onUSBPhoneStatusChange" << usbType << usbStatus << phoneType;
}
