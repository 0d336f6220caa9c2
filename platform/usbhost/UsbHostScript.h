#pragma once

// Scripted device table of the USB host stand-in. Once enabled, the process
// sees only the devices added here; adding and removing makes the host
// descriptor readable, as a hot-plug event does.

#include <stdint.h>

struct UsbScriptDevice {
    const char *devName;      // "/dev/bus/usb/001/002"
    uint16_t vendorId;
    uint16_t productId;
    uint8_t deviceClass;      // descriptor byte 4; 9 is a hub
    int aoaVersion;           // answer to the accessory GET_PROTOCOL request; -1 fails it
    int openFailures;         // this many opens fail first
};

void usbhost_script_enable();
void usbhost_script_add(const UsbScriptDevice &device);
void usbhost_script_remove(const char *devName);
