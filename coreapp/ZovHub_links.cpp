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

// The app a factory link type stands for, 1 for none. The three paths that
// read the link types keep their own tables, one column each:
//
//   Apple phone   mode-app list   automatic start   USB phone
//   1             4               -                 4
//   2             4               4                 -
//   3             4               4                 4
//
//   Android       mode-app list   automatic start   USB phone
//   1             5               -                 5
//   2             13              -                 13
//   3             5               5                 19 (ECLink fall-back)
//   4             5               5                 5
//   5             13              13                19 (ECLink fall-back)
//   6             13              13                13
//   7             29              29                29
//   other         -               -                 19 (ECLink fall-back)
//
// The USB path shows the ECLink fall-back only where ECLink is enabled.
unsigned int ZovHub::linkAppOfType(LinkTypePath path, bool apple, int linkType)
{
    if (apple) {
        switch (path) {
        case LinkPathModeAppList:
            return linkType >= 1 && linkType <= 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        case LinkPathAutoStart:
            return linkType == 2 || linkType == 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        case LinkPathUsbPhone:
            return linkType == 1 || linkType == 3 ? APP_ID_CARPLAY : APP_ID_MAIN;
        }
        return APP_ID_MAIN;
    }

    switch (linkType) {
    case 1:
        return path == LinkPathAutoStart ? APP_ID_MAIN : APP_ID_CARLIFE;
    case 2:
        return path == LinkPathAutoStart ? APP_ID_MAIN : APP_ID_ANDROID_AUTO;
    case 3:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_CARLIFE;
    case 4:
        return APP_ID_CARLIFE;
    case 5:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_ANDROID_AUTO;
    case 6:
        return APP_ID_ANDROID_AUTO;
    case 7:
        return APP_ID_HICAR;
    default:
        return path == LinkPathUsbPhone ? APP_ID_ECLINK : APP_ID_MAIN;
    }
}

void ZovHub::onPhoneLinkAppLinkStateChange(unsigned int app, bool linked)
{
    qCInfo(lcZovHub) << "ZovHub::onPhoneLinkAppLinkStateChange" << app << linked;
}
