// The A0-frame box of McuType 4: any bytes from its line, cut with the
// adapter's own hooks and decoded, then the same bytes handed to the decoder
// as one frame. Nothing may be read past a frame; every frame the main
// program gets is a whole key, clock or play/pause frame; the receive buffer
// stays bounded. A second adapter runs a firmware update throughout and
// takes the same bytes one by one as the box's YModem replies: everything
// it writes is an update frame, EOT or a whole block with its CRC.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "carsetting/MCUAdapter_Orvan04.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace {

class A0Box : public MCUAdapter_Orvan04
{
public:
    int buffered() const { return m_recvBuffer.size(); }
};

// CRC-16/XMODEM, bit by bit from the top.
quint16 a0FuzzCrc(const QByteArray &data)
{
    quint32 crc = 0;
    for (char byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (crc >> 15) & 1;
            crc = ((crc << 1) | ((quint8(byte) >> bit) & 1)) & 0xFFFF;
            if (top)
                crc ^= 0x1021;
        }
    }
    for (int bit = 0; bit < 16; ++bit) {
        const bool top = (crc >> 15) & 1;
        crc = (crc << 1) & 0xFFFF;
        if (top)
            crc ^= 0x1021;
    }
    return quint16(crc);
}

class YModemBox : public MCUAdapter_Orvan04
{
public:
    quint8 writeDatas_direct(const QByteArray &bytes) override
    {
        ZOV_FUZZ_CHECK(!bytes.isEmpty(), "an empty write");
        const quint8 kind = quint8(bytes.at(0));
        if (kind == 0xA0) {
            ZOV_FUZZ_CHECK(bytes.size() == 7 && bytes.at(2) == 0x02, "an A0 frame other than the update's");
        } else if (kind == 0x04) {
            ZOV_FUZZ_CHECK(bytes.size() == 1, "EOT with bytes behind it");
        } else {
            ZOV_FUZZ_CHECK(kind == 0x01 || kind == 0x02, "a block of an unknown kind");
            const int length = kind == 0x01 ? 128 : 1024;
            ZOV_FUZZ_CHECK(bytes.size() == length + 5, "a block of the wrong size");
            ZOV_FUZZ_CHECK(quint8(bytes.at(1)) + quint8(bytes.at(2)) == 255, "a block number without its complement");
            const quint16 crc = quint16(quint8(bytes.at(length + 3)) << 8 | quint8(bytes.at(length + 4)));
            ZOV_FUZZ_CHECK(crc == a0FuzzCrc(bytes.mid(3, length)), "a block with a wrong CRC");
        }
        return quint8(bytes.size());
    }
};

A0Box *g_a0Box = nullptr;
YModemBox *g_ymBox = nullptr;
TestHostApp *g_a0App = nullptr;

// A frame of 255 + 3 bytes waiting for its end.
const int kA0MaxPending = 255 + 3;

// The update offered, accepted and agreed whenever none runs.
void a0FuzzArm()
{
    if (g_ymBox->yModemMode())
        return;
    QMetaObject::invokeMethod(g_ymBox, "onDiskStatusChange", Q_ARG(int, DISK_TYPE_UDISK), Q_ARG(int, 1));
    QMetaObject::invokeMethod(g_ymBox, "onAcceptUpdate");
    g_ymBox->onRecvMcuProtocol(QByteArray::fromHex("a00402020001" "09"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    g_a0App = new TestHostApp(appArgc, appArgv);
    g_a0App->setTag(APP_TAG_MCU_TYPE, 4);
    // No port: the decoder only, fed by hand.
    g_a0Box = new A0Box;
    QObject::connect(g_a0Box, &MCUAdapter::sendProtocolToCoreApp, [](const QByteArray &frame) {
        const ZovFrameView view(frame);
        ZOV_FUZZ_CHECK(view.isValid(), "a broken internal frame went to the main program");
        ZOV_FUZZ_CHECK(view.group() == 19 && (view.command() == 33 || view.command() == 34 || view.command() == 48),
                       "an internal frame other than a key, the clock or play/pause");
    });

    // A file of a 1024-byte and a 128-byte block; the reboot at the end of
    // a transfer stays locked.
    const QString disk = ZovPath(QStringLiteral("/media/fuzz/"));
    QDir().mkpath(disk + QStringLiteral("flashwright4"));
    QFile file(disk + QStringLiteral("flashwright4/mcu_update.bin"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1100, char(0x5A))) != 1100)
        return 1;
    file.close();
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });
    LockRebootSystem();
    g_ymBox = new YModemBox;
    g_ymBox->setWritePackageIntval(0);
    a0FuzzArm();
    ZOV_FUZZ_CHECK(g_ymBox->yModemMode(), "the update did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    g_a0Box->onReadDeviceDatas(bytes);
    ZovFuzz::drainEvents();
    ZOV_FUZZ_CHECK(g_a0Box->buffered() <= kA0MaxPending, "the receive buffer grew past one frame");
    g_a0Box->onRecvMcuProtocol(bytes);
    ZovFuzz::drainEvents();

    a0FuzzArm();
    for (int i = 0; i < qMin(bytes.size(), 64); ++i)
        g_ymBox->onReadDeviceDatas(bytes.mid(i, 1));
    ZovFuzz::drainEvents();
    g_a0App->calls.clear();
    g_a0App->received.clear();
    return 0;
}
