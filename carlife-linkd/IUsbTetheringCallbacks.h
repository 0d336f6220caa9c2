#pragma once

// Notices of the iPhone tethering thread, each with the user data given
// with the callbacks. They run on the tethering thread.
class IUsbTetheringCallbacks
{
public:
    virtual ~IUsbTetheringCallbacks() = default;
    // The phone's IPv4 address as text, valid while the thread runs.
    virtual void usbEtheringReadyCallback(char *address, void *userData) = 0;
    // The iPhone trusts the head unit (1) or no longer (0).
    virtual void notifyTrustUserCallback(int state, void *userData) = 0;
    // The phone's CarLife app was opened (1).
    virtual void notifyOpenCalifeCallback(int state, void *userData) = 0;
};
