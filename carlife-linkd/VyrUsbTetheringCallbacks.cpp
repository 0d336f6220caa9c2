/*
 * Hands the three tethering notices on to the CarlifePlayer behind the CarlifeDbus object passed
 * as user data, and drops a notice when that object or its player is null.
 */
#include "VyrUsbTetheringCallbacks.h"

#include "CarlifeDbus.h"
#include "CarlifePlayer.h"

#include <QDebug>

namespace {
CarlifePlayer *playerOf(void *userData)
{
    // The cast is unchecked, so whoever registers these callbacks must pass a CarlifeDbus pointer,
    // or null, as user data.
    CarlifeDbus *service = static_cast<CarlifeDbus *>(userData);
    return service ? service->player() : nullptr;
}
} // namespace

void VyrUsbTetheringCallbacks::usbEtheringReadyCallback(char *address, void *userData)
{
    qDebug("usbEtheringReadyCallback = %s\r\n", address ? address : "");
    if (CarlifePlayer *player = playerOf(userData))
        player->setReadyAddress(address);
}

void VyrUsbTetheringCallbacks::notifyTrustUserCallback(int state, void *userData)
{
    qDebug("notifyTrustUserCallback\r");
    if (CarlifePlayer *player = playerOf(userData))
        player->setTrustMode(state != 0);
}

void VyrUsbTetheringCallbacks::notifyOpenCalifeCallback(int state, void *userData)
{
    qDebug("notifyOpenCalifeCallback\r");
    if (CarlifePlayer *player = playerOf(userData))
        player->setOpenCarlife(state != 0);
}
