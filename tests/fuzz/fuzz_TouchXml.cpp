// The touch-point document from the bus, through the CarLife D-Bus object's
// touch request, with an Android or an iPhone session (first byte, bit 0);
// the rest is the document. Needs a session bus (the fuzz script runs the
// targets under dbus-run-session).
#include "FuzzWorld.h"

#include "CarlifeDbus.h"
#include "CarlifePlayer.h"
#include "ZovRoot.h"

#include <QDir>
#include <QString>

#include <cstdio>

namespace {
CarlifePlayer *g_player = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    g_player = new CarlifePlayer;
    if (!CarlifeDbus::instance()->initService(g_player)) {
        std::fprintf(stderr, "fuzz_TouchXml: no session bus; run it under dbus-run-session\n");
        std::exit(2);
    }
    // Phone changes below reach no one: only the touch path is under test.
    g_player->setStatusCallback(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool iphone = data[0] & 1;
    CarlifePlayer::onUsbChange(1, iphone ? 2 : 1, iphone ? 0x05ac : 0x18d1, g_player);
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    CarlifeDbus::instance()->requestTouchStatus(1, 0, xml);
    return 0;
}
