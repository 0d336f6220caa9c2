// The box of McuType 25: any bytes from its line, cut with the adapter's own
// hooks and decoded, then the same bytes handed to the decoder as one frame,
// while a firmware update of a 300-byte file runs (started again whenever
// the bytes ended it). Nothing may be read past a frame; the box never sends
// the main program an internal frame; the receive buffer stays bounded.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "MCUAdapter_Orvan25.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class Box : public MCUAdapter_Orvan25
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of 255 data bytes waiting for its end.
const int kMaxPending = 255 + 5;

void startUpdate()
{
    if (g_adapter->packetCount() > 0)
        return;
    g_adapter->onDiskStatusChange(DISK_TYPE_UDISK, 1);
    g_adapter->onStartUpdateMCU();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_app = new TestHostApp(appArgc, appArgv);
    g_app->setTag(APP_TAG_MCU_TYPE, 25);
    const QString disk = ZovPath(QStringLiteral("/mnt/udisk/"));
    QDir().mkpath(disk);
    QDir().mkpath(ZovPath(QStringLiteral("/tmp")));
    QFile firmware(disk + QStringLiteral("mcu_update.bin"));
    if (firmware.open(QIODevice::WriteOnly))
        firmware.write(QByteArray(300, '\x5A'));
    firmware.close();
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });
    // No port: the decoder only, fed by hand; the box has answered.
    g_adapter = new Box;
    g_adapter->onRecvMcuProtocol(QByteArray::fromHex("0280a00020"));
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &) {
        ZOV_FUZZ_CHECK(false, "the box sent the main program an internal frame");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    startUpdate();
    g_adapter->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_adapter->buffered() <= kMaxPending, "the receive buffer grew past one frame");
    startUpdate();
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
