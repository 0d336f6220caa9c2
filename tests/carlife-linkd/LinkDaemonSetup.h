#pragma once

#include "CarlifeIdentity.h"
#include "LinkGlobals.h"
#include "LinkdPause.h"
#include "LogCapture.h"
#include "ZovTestSupport.h"

#include <QDir>

// What every test running the daemon's own objects needs first: its waits
// shortened, its log captured, the identity loaded and the folders it writes.
// False when a folder cannot be made.
inline bool prepareLinkDaemon(LogCapture &log, bool eap)
{
    setLinkdPauseDivisor(100);   // the daemon's settling waits, shortened
    setLinkdWaitDivisor(10);     // no video runs: the decoder's events never come
    log.install();
    qputenv("CARLIFE_EAP", eap ? "1" : "0");
    loadIdentity();
    return QDir().mkpath(ZovTest::rootPath("/tmp"))
        && QDir().mkpath(ZovTest::rootPath("/sys/bus/usb/devices"));
}

// An iPhone on the port, as the USB monitor reports one.
inline void setIphonePresent()
{
    g_phone_type = 2;
    g_phone_vid = 0x05ac;
    g_phone_present = true;
    g_type = 4;
}
