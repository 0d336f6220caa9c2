#pragma once

#include "IUsbTetheringCallbacks.h"

#include <QtGlobal>

// Forwards the tethering thread's notices to the session controller of the
// D-Bus object given as user data. Runs on the tethering thread.
class VyrUsbTetheringCallbacks : public IUsbTetheringCallbacks
{
public:
    VyrUsbTetheringCallbacks() = default;

    void usbEtheringReadyCallback(char *address, void *userData) override;
    void notifyTrustUserCallback(int state, void *userData) override;
    void notifyOpenCalifeCallback(int state, void *userData) override;

private:
    Q_DISABLE_COPY(VyrUsbTetheringCallbacks)
};
