// The car-setting box of McuType 26: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; every frame the main
// program gets is a whole key or touch frame; the receive buffer stays
// bounded. A firmware update of three packets is pending throughout, so the
// update frames (E2, E4) find a file to send: every frame to the box is a
// whole 2E frame, a packet one of the file's.
#include "FuzzWorld.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "RaiseFrame.h"
#include "ZovRoot.h"
#include "carsetting/BoxFirmwareUpdate.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "carsetting/MCUAdapter_Orvan26.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class Box : public MCUAdapter_Orvan26
{
public:
    int buffered() const { return m_recvBuffer.size(); }

    quint8 writeDatas_direct(const QByteArray &bytes) override
    {
        ZOV_FUZZ_CHECK(RaiseFrame::dataLength(bytes) == bytes.size() - 4, "a broken frame to the box");
        if (quint8(bytes.at(1)) == 0xE3) {
            ZOV_FUZZ_CHECK(bytes.size() == 134, "a packet not of 128 bytes");
            const int number = quint8(bytes.at(3)) * 256 + quint8(bytes.at(4));
            ZOV_FUZZ_CHECK(number < 3, "a packet past the file");
        }
        return quint8(bytes.size());
    }
};

Box *g_adapter = nullptr;
TestHostApp *g_app = nullptr;

// A frame of 255 data bytes waiting for its end.
const int kMaxPending = 255 + 4;

// The update offered and accepted again whenever none is pending.
void pendUpdate()
{
    if (!g_adapter->firmwareUpdate()->updatePath().isEmpty())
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
    g_app->setTag(APP_TAG_MCU_TYPE, 26);
    // No port: the decoder only, fed by hand; frames to the box checked.
    g_adapter = new Box;
    g_adapter->setWritePackageIntval(0);
    const QString disk = ZovPath(QStringLiteral("/media/fuzz/"));
    QDir().mkpath(disk);
    QFile file(disk + QStringLiteral("can_app.bin"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(300, char(0x5A))) != 300)
        return 1;
    file.close();
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });
    pendUpdate();
    QObject::connect(g_adapter, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19 && (view.command() == 33 || view.command() == 35),
                       "an internal frame other than a key or a touch");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    pendUpdate();
    g_adapter->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_adapter->buffered() <= kMaxPending, "the receive buffer grew past one frame");
    g_adapter->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();
    g_app->calls.clear();
    g_app->received.clear();
    return 0;
}
