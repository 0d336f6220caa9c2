/*
 * Starts the daemon: logging first, then settings and a search for a phone that is already plugged
 * in, then the D-Bus service and the player. The link status goes out only once the service is up.
 * USB monitoring and the message queue start last, just before the event loop takes over.
 */
#include "CarlifeDbus.h"
#include "CarlifeIdentity.h"
#include "CarlifePlayer.h"
#include "LinkGlobals.h"
#include "LinkdPause.h"
#include "LinkdRoot.h"
#include "MsgQueue.h"
#include "UsbManager.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication *app = new QCoreApplication(argc, argv);

    // Every log line of the daemon goes to the serial console.
    const QByteArray console = LinkdPathNative(QStringLiteral("/dev/ttyS0"));
    if (!std::freopen(console.constData(), "a", stdout) || !std::freopen(console.constData(), "a", stderr))
        std::fprintf(stderr, "=== carlife cannot open %s\r\n", console.constData());
    // Line buffering releases each stdout line at its newline, while stderr is written at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    applyLinkdPauseFromEnvironment();
    loadIdentity();

    char devicePath[256] = {0};
    int kind = 0;
    int vendorId = 0;
    if (findPhone(&kind, &vendorId, devicePath, sizeof(devicePath))) {
        g_phone_type = kind;
        g_phone_vid = vendorId;
        qDebug("=== carlife inserted start");
        g_phone_present = true;
    }

    CarlifePlayer *player = new CarlifePlayer;
    CarlifeDbus *service = CarlifeDbus::instance();
    if (!service->initService(player))
        return 1;

    // Kind 2 sends status 1 and then 4, kind 1 sends 1 and then 3; another kind sends only 1.
    if (g_phone_present) {
        service->emitLinkStatus(1, 9);
        if (g_phone_type == 2) {
            g_type = 4;
            service->emitLinkStatus(4, 9);
        } else if (g_phone_type == 1) {
            g_type = 3;
            service->emitLinkStatus(3, 9);
        }
    }

    player->startUsbMonitor();
    if (g_phone_present)
        player->notifyInserted(devicePath);
    MsgQueue::instance()->start(player);

    const int code = app->exec();
    delete player;
    delete app;
    return code;
}
