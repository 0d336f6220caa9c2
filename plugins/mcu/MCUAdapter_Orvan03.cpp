/*
 * Tells the MCU that the unit is ready, passes its frames to the application object and serves a
 * firmware update from a disk. onDiskStatusChange_super finds and opens the file and shows the
 * dialog; once the user accepts, onStartUpdateMCU sends the start frame. From then on the MCU
 * leads, asking through onRecvUpdateProtocol for the packet count and then for packets by index.
 * The count has to come first, because packetCount is 0 until then and every index is refused.
 * These steps share updateFile, updatePath and updateDialog, and updatePath can outlive a closed
 * file.
 */
#include "MCUAdapter_Orvan03.h"

#include "CtrlKeyPair.h"
#include "FileSystemService.h"
#include "GPIOOperater.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

// Group 19: the ready frame to the MCU.
const quint8 kGroupSystem = 0x13;
const quint8 kCommandReady = 0x59;
// Group 22: MCU firmware update.
const quint8 kGroupUpdate = 0x16;
enum UpdateCommand : quint8 {
    McuAsksCount = 1,
    McuAsksPacket = 2,
    McuUpdateEnd = 3,
    UnitStart = 0xF0,
    UnitCount = 0xF1,
    UnitPacket = 0xF2,
};
const int kPacketSize = 128;
const int kReadFailed = 2;   // the dialog's "Read upgrade file failed!"

// Ready frames sent after the first: one process, one count.
quint8 s_readyRepeats = 0;

// Most significant byte first, whatever the host's byte order: 300 (0x12C) becomes 00 00 01 2C.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

} // namespace

MCUAdapter_Orvan03::MCUAdapter_Orvan03(QObject *parent)
    : MCUAdapter(parent)
{
    setWritePackageIntval(30);
    readyTimer.setInterval(300);
    readyTimer.setSingleShot(true);
    connect(&readyTimer, &QTimer::timeout, this, &MCUAdapter_Orvan03::onSendReadyTimer);
}

MCUAdapter_Orvan03::~MCUAdapter_Orvan03()
{
    closeUpdateFile();
}

bool MCUAdapter_Orvan03::initAdapter()
{
    return MCUAdapter::initAdapter();
}

void MCUAdapter_Orvan03::onRecvMcuProtocol(const QByteArray &frame)
{
    // Seven bytes is a frame without data, so this test guarantees the command and length bytes
    // but no payload; onRecvUpdateProtocol checks that itself.
    if (frame.size() > 6 && quint8(frame.at(2)) == kGroupUpdate) {
        onRecvUpdateProtocol(frame);
        return;
    }
    ZovApplication::instance()->onRecvMessage(frame);
}

void MCUAdapter_Orvan03::onRecvAppProtocol(const QByteArray &frame)
{
    // Apps reach the own MCU through the plugin's pass-through group.
    Q_UNUSED(frame);
}

void MCUAdapter_Orvan03::onInited()
{
    QString defaultName;
    // The factory setting wins over these names. Types 5 and 10 get an empty default, and with an
    // empty name the disk search is skipped.
    switch (getMcuType()) {
    case 23:
        defaultName = QStringLiteral("zovmcu_update.bin");
        break;
    case 20:
        defaultName = QStringLiteral("flashwright_hud.bin");
        break;
    case 5:
    case 10:
        break;
    default:
        defaultName = QStringLiteral("cb_carplay_upgrade.bin");
        break;
    }
    ZovApplication *app = ZovApplication::instance();
    updateFileName = app->getFactorySetting(QStringLiteral("FlashwrightName"), defaultName).toString();

    connect(app, &ZovApplication::diskDeviceStatusChange, this,
            &MCUAdapter_Orvan03::onDiskStatusChange_super, Qt::UniqueConnection);
    sendReadyData();

    if (app->getTag(APP_TAG_PRODUCT_ID).toString() == QLatin1String("Orvan-L0"))
        postKeyMaps();
}

// The test box of product Orvan-L0: its panel lines and two knobs.
void MCUAdapter_Orvan03::postKeyMaps()
{
    // The main program keeps the pointers: the lists live as long as the process.
    static const QList<CtrlKeyPair> panelKeys = {
        { 0x1000005, 0 },          // Enter: second line, ADC 0
        { 0x1000061, 0xFF0000 },   // Back: first line, ADC 0
    };
    static const QList<unsigned int> knob22 = { 0x1000012, 0x1000014 };
    static const QList<unsigned int> knob23 = { 0x1000070, 0x1000072 };

    // The first list holds key and line pairs, the other two bare key codes; they share an untyped
    // pointer, so the notice code must match the list's type.
    const struct {
        quint64 code;
        quint64 channel;
        const void *list;
    } notices[] = {
        { APP_NOTIFY_REPLACE_CTRLKEY_MAP, 16, &panelKeys },
        { APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 22, &knob22 },
        { APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 23, &knob23 },
    };
    for (const auto &notice : notices) {
        // On the heap because postEvent takes ownership and the event is delivered later, from the
        // event loop.
        auto *event = new ZovEvent(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event->setParams(notice.code, notice.channel);
        event->setVariantParam(QVariant::fromValue(const_cast<void *>(notice.list)));
        QCoreApplication::postEvent(ZovApplication::instance(), event);
    }
}

void MCUAdapter_Orvan03::sendReadyData()
{
    // An odd product type or a missing tag sends 1, an even type sends 2.
    const bool bit0 = ZovApplication::instance()->getTag(APP_TAG_PRODUCT_TYPE, 1).toUInt() & 1;
    const quint8 data[] = { quint8(bit0 ? 1 : 2), 0 };
    writeDatas(makeProtocolPackage(0, kGroupSystem, kCommandReady, data, sizeof data));
    readyTimer.start();
    qDebug() << "ZOV protocal type:" << getMcuType() << " sendReadyData!";
}

// Each sendReadyData starts the single-shot timer again, so the frame goes out at about 0, 300 and
// 600 ms; the third timeout raises the count to 3 and ends the chain.
void MCUAdapter_Orvan03::onSendReadyTimer()
{
    readyTimer.stop();
    ++s_readyRepeats;
    if (s_readyRepeats <= 2)
        sendReadyData();
}

void MCUAdapter_Orvan03::onDiskStatusChange_super(int disk, int status)
{
    if (status == 0) {
        // Only the loss of the update file itself matters; removing another disk changes nothing.
        // updatePath is kept, so the same file can be opened again when its disk returns.
        if (!updatePath.isEmpty() && !QFile::exists(updatePath) && updateDialog) {
            updateDialog->setUpdateFailed(kReadFailed);
            closeUpdateFile();
        }
        return;
    }
    if (status != 1)
        return;

    if (updatePath.isEmpty() && !updateFileName.isEmpty()) {
        const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(disk));
        for (const QString &partition : partitions) {
            // Joined without adding a separator, so the partition path has to end with one. The
            // first partition that has the file wins.
            const QString path = partition + updateFileName;
            if (!QFile::exists(path))
                continue;
            qDebug() << "find update file:" << path;
            updatePath = path;
            // The marker once started the update unasked; the user decides now.
            if (QFile::exists(partition + QStringLiteral("auto_upgrade.txt")))
                qDebug() << "auto_upgrade.txt beside the update file: waiting for the user";
            break;
        }
    }
    if (updatePath.isEmpty())
        return;
    // A running update is not offered again over its own progress; one
    // that showed a failure since its last packet is asked again.
    if (updateDialog && isUpdateFileOpen() && updateDialog->isUpdateing() && !m_failureShown)
        return;

    if (!updateDialog) {
        updateDialog = new UpdateDialog(ZovWindowManager::instance());
        connect(updateDialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan03::onStartUpdateMCU);
    }
    // Each offer opens the file anew, since the old handle may date from before the disk was
    // removed. If that fails, updatePath stays set and the next status 1 tries it again.
    closeUpdateFile();
    updateFile = new QFile(updatePath);
    if (!OpenRegularFileReadOnly(*updateFile)) {
        qDebug() << "open update file failed:" << updatePath << updateFile->errorString();
        closeUpdateFile();
        updateDialog->setUpdateFailed(kReadFailed);
        return;
    }
    updateDialog->showUpdateDlg(true);
}

void MCUAdapter_Orvan03::onStartUpdateMCU()
{
    if (isUpdateFileOpen()) {
        packetIndex = 0;
        packetCount = 0;
        m_failureShown = false;
        sendUpdateFrame(UnitStart);
        return;
    }
    if (updateDialog) {
        closeUpdateFile();
        updateDialog->setUpdateFailed(kReadFailed);
    }
}

void MCUAdapter_Orvan03::onRecvUpdateProtocol(const QByteArray &frame)
{
    const int length = quint8(frame.at(4));
    switch (quint8(frame.at(3))) {
    case McuAsksCount: {
        if (!isUpdateFileOpen())
            return;
        // The count is rounded up for a partial last packet: 1000 bytes are 7 full packets and 104
        // bytes more, so 8. The size is remembered so that sendPacket can notice a later change.
        const qint64 size = updateFile->size();
        m_countedSize = size;
        packetCount = int(size / kPacketSize + (size % kPacketSize ? 1 : 0));
        qDebug() << "update file size:" << size << "update package count:" << packetCount;
        sendUpdateFrame(UnitCount, bigEndian32(quint32(packetCount)));
        return;
    }
    case McuAsksPacket: {
        if (length < 4 || frame.size() < 5 + 4) {
            qDebug() << "update package request too short, dropped:" << frame.toHex().toUpper();
            return;
        }
        const QByteArray indexBytes = frame.mid(5, 4);
        const quint32 index = makeUInt_High(reinterpret_cast<const quint8 *>(indexBytes.constData()));
        qDebug() << "recv update packageid:" << index;
        packetIndex = int(index);
        // Compared unsigned, so an index of 0xFFFFFFFF is refused instead of passing as -1; the
        // 64-bit product keeps the offset from overflowing.
        if (index < quint32(packetCount) && isUpdateFileOpen()
                && updateFile->seek(qint64(index) * kPacketSize)) {
            sendPacket(indexBytes, index);
            return;
        }
        showUpdateFailed();
        if (updateFile && updateFile->error() != QFileDevice::NoError && QFile::exists(updatePath)) {
            // Opened again so that a later request can be served.
            closeUpdateFile();
            updateFile = new QFile(updatePath);
            OpenRegularFileReadOnly(*updateFile);
        }
        return;
    }
    case McuUpdateEnd:
        qDebug() << "End Update Mcu!";
        // With the path forgotten, the next disk that appears is searched afresh.
        updatePath.clear();
        packetIndex = 0;
        packetCount = 0;
        closeUpdateFile();
        if (updateDialog)
            updateDialog->setVisible(false);
        return;
    default:
        return;
    }
}

void MCUAdapter_Orvan03::sendPacket(const QByteArray &indexBytes, quint32 index)
{
    // Filled with FF first so that a short last packet is padded: of 1000 bytes, packet 7 starts
    // at 896, reads 104 and keeps 24 bytes of FF.
    QByteArray packet(kPacketSize, char(0xFF));
    const qint64 got = updateFile->read(packet.data(), kPacketSize);
    if (got < 0 || updateFile->error() != QFileDevice::NoError) {
        showUpdateFailed();
        return;
    }
    // The MCU was given the count for m_countedSize bytes: a file that has
    // since become shorter would have padding flashed as firmware.
    const qint64 offset = qint64(index) * kPacketSize;
    const qint64 expected = qMin<qint64>(kPacketSize, m_countedSize - offset);
    if (got != expected) {
        qDebug() << "update file changed:" << updatePath << "read" << got << "bytes of" << expected << "at" << offset;
        showUpdateFailed();
        return;
    }
    if (!updateDialog)
        return;
    sendUpdateFrame(UnitPacket, indexBytes + packet);
    // Once a packet has gone out the update counts as running again, so a disk event does not
    // offer it anew.
    m_failureShown = false;
    // Counts the packets before this one: index 7 of 8 shows 87, so the end is marked by
    // McuUpdateEnd hiding the dialog, not by 100.
    const int percent = int(float(index) / packetCount * 100);
    updateDialog->updatePercent(percent);
    qDebug() << "update percent:" << percent;
}

// The length is a single byte, so data must stay within 255 bytes; the largest payload here is a
// packet with its index, 4 + 128 = 132.
void MCUAdapter_Orvan03::sendUpdateFrame(quint8 command, const QByteArray &data)
{
    writeDatas(makeProtocolPackage(0, kGroupUpdate, command,
                                   reinterpret_cast<const quint8 *>(data.constData()),
                                   quint8(data.size())));
}

// Failure 2 on the dialog; the file stays open for the MCU's next request.
void MCUAdapter_Orvan03::showUpdateFailed()
{
    if (!updateDialog)
        return;
    m_failureShown = true;
    updateDialog->setUpdateFailed(kReadFailed);
}

// Deleting the QFile also closes it, and the null pointer makes isUpdateFileOpen answer false.
// Calling this with no file does nothing.
void MCUAdapter_Orvan03::closeUpdateFile()
{
    delete updateFile;
    updateFile = nullptr;
}

bool MCUAdapter_Orvan03::isUpdateFileOpen() const
{
    return updateFile && updateFile->isOpen();
}

// Product 4 drives GPIO 35 from the car-signal line, the Bluetooth audio
// sender and the user's mute.
void MCUAdapter_Orvan03::zovAppStateChange(quint64 states, quint64 changed)
{
    static const int productNumber =
            ZovApplication::instance()->getZovProductValue(QStringLiteral("ProductNumber"), 0).toInt();
    if (productNumber != 4)
        return;
    static GPIOOperater *gpio = nullptr;
    // Created on the first call, as an output set to 0 before any state is applied.
    if (!gpio) {
        gpio = new GPIOOperater(35);
        gpio->setDir("out");
        gpio->setValue(0);
    }
    // 0x10190 is the four tested bits together, and the pin is written only when changed is
    // exactly one of them. It stays at 1 while any is set: states 0x90 gives 1, and after 0x80
    // clears, states 0x10 still gives 1.
    if (changed == 0x10 || changed == 0x80 || changed == 0x100 || changed == 0x10000)
        gpio->setValue((states & 0x10190) ? 1 : 0);
}
