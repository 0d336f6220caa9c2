// The camera and key box of McuType 15: any bytes from its line, cut with
// the adapter's own hooks and decoded, then the same bytes handed to the
// decoder as one frame. Nothing may be read past a frame; the box never
// sends the main program an internal frame; the receive buffer keeps at
// most an unfinished frame. A firmware file is on a disk, so update
// requests and packet requests reach the file.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "ZovRoot.h"
#include "carsetting/MCUAdapter_Orvan15.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class Box : public MCUAdapter_Orvan15
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of LEN 255 waiting for its last byte.
const int kMaxPending = 255 + 4 - 1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 15);
    const QString partition = ZovPath(QStringLiteral("/mnt/sdisk/p1/"));
    QDir().mkpath(partition);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    QFile image(partition + QStringLiteral("McuAppUpdate.img"));
    if (image.open(QIODevice::WriteOnly))
        image.write(QByteArray(300, '\x5A'));
    image.close();
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { partition });
    // No port: the decoder only, fed by hand.
    g_adapter = new Box;
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &) {
        ZOV_FUZZ_CHECK(false, "the box sent the main program an internal frame");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_adapter->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_adapter->buffered() <= kMaxPending, "the receive buffer grew past one frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
