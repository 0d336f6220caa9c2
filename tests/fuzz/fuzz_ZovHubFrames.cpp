// The main program's MCU frames: any bytes taken as one frame, as the MCU
// adapter hands it on, after a start in a root with a steering-wheel and an
// IR key map and no plugin. The system group is decoded (keys, knobs, touch,
// clock, version, car signals); the other groups are handed to their apps.
// Nothing may be read past the frame (AddressSanitizer); the clock tools
// are the recording fakes. The hub stays up between inputs, so a key held
// by one input may repeat or be released by its timer during the next.
#include "FuzzWorld.h"

#include "ZovHub.h"
#include "ZovTestSupport.h"

#include <QByteArray>
#include <QTest>

namespace {

// The base's entry point, public there (the hub's override is protected).
ZovApplication *g_hub = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "ProductType=1\nCanType=1\n")
            || !ZovTest::writeFile(QStringLiteral("/data/zovcfg/DoziDeve.config"),
                                   "ResistanceValue=2\nKeyMaps-21=1000010=FF0200, 1000011=300\n"
                                   "KeyMaps-26=1000012=C80064012C\n")
            || !ZovTest::writeFile(QStringLiteral("/zovprofile/IRKey.config"), "1000013=255\n1000015=256\n")) {
        qFatal("cannot prepare the root");
    }
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    ZovHub::setStartupInputDelay(0);
    ZovHub *hub = new ZovHub(appArgc, appArgv);
    hub->onFirstInit();
    hub->onSecondInit();
    if (!QTest::qWaitFor([hub] { return hub->isInputEnabled(); }, 30000))
        qFatal("the main program did not take input");
    g_hub = hub;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 300)
        return 0;
    // The exact size, so a read past the input is a read past the heap block.
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    g_hub->onRecvMessage(frame);
    ZovFuzz::drainEvents();
    return 0;
}
