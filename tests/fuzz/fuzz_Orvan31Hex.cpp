// The Orvan31 box's firmware file from a disk: any bytes as an Intel HEX
// file, searched for the firmware marker and loaded as the update text.
// The name is at most the marker's 24 bytes; the text is padded to whole
// 128-byte packets and never longer than the padding and the file.
#include "FuzzWorld.h"

#include "MCUAdapter_Orvan31.h"
#include "TestHostApp.h"

#include <QBuffer>
#include <QByteArray>

namespace {

TestHostApp *g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), int(size));
    QBuffer search(&file);
    search.open(QIODevice::ReadOnly);
    QString name;
    if (MCUAdapter_Orvan31::findHexMarker(search, &name) == MCUAdapter_Orvan31::HexMarker::Found)
        ZOV_FUZZ_CHECK(name.size() <= 24 - 8, "a version name longer than the marker holds");

    QBuffer load(&file);
    load.open(QIODevice::ReadOnly);
    int packets = -1;
    const QByteArray text = MCUAdapter_Orvan31::loadUpdateText(load, file.size(), &packets);
    ZOV_FUZZ_CHECK(packets == (file.size() + 127) / 128, "a packet count that does not cover the file");
    ZOV_FUZZ_CHECK(text.size() <= packets * 128, "an update text longer than its packets");
    MCUAdapter_Orvan31::updateCheckValue(text);
    return 0;
}
