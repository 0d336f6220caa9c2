/*
 * Finds a firmware file on an inserted disk, asks the user, and serves the file to the box packet
 * by packet. diskStatusChanged() picks and copies the file and opens the dialog; start() opens it
 * and announces the packet count; from then on the box leads, its frames reaching sendPacket()
 * through handleFrame(). m_updatePath marks a pending update and keeps further disks from being
 * searched, and m_packetCount above 0 means a transfer is set up. clear() ends both and removes
 * the temporary copy.
 */
#include "BoxFirmwareUpdate.h"

#include "FileSystemService.h"
#include "ProtocolUtils.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Status and request come from the box; count, packet and start are sent to it.
enum BoxUpdateFrame : quint8 {
    BoxUpdateCount = 0xE1,
    BoxUpdateStatus = 0xE2,
    BoxUpdatePacket = 0xE3,
    BoxUpdateRequest = 0xE4,
    BoxUpdateStart = 0x81,
};

enum BoxUpdateStatusCode : quint8 { BoxRefused = 0, BoxReady = 1, BoxFinished = 2 };

// UpdateDialog: "Read upgrade file failed!"
const int kBoxReadFailed = 2;

// Shared by all instances; a new value counts from the next start().
int s_boxReadyInterval = 2000;

} // namespace

BoxFirmwareUpdate::BoxFirmwareUpdate(ProtocolUtils *writer, QTimer *readyTimer, const QStringList &fileNames,
                                     QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
    , m_readyTimer(readyTimer)
    , m_fileNames(fileNames)
    , m_dialogParent(dialogParent)
{
}

// The dialog belongs to its parent window; the file is ours.
BoxFirmwareUpdate::~BoxFirmwareUpdate()
{
    closeFile();
}

void BoxFirmwareUpdate::setReadyInterval(int milliseconds)
{
    s_boxReadyInterval = milliseconds;
}

int BoxFirmwareUpdate::readyInterval()
{
    return s_boxReadyInterval;
}

// Status 1 starts the search, 0 checks whether the pending file is still there; other values are
// ignored.
void BoxFirmwareUpdate::diskStatusChanged(int disk, int status)
{
    if (status == 0) {
        // A copied file outlives its disk; a file read from the disk itself
        // is gone with it.
        if (m_updatePath.isEmpty() || QFile::exists(m_updatePath))
            return;
        qDebug() << "update file removed:" << m_updatePath;
        showFailure();
        clear();
        return;
    }
    if (status != 1 || !m_updatePath.isEmpty())
        return;

    QString found;
    bool marker = false;
    const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(disk));
    for (const QString &name : m_fileNames) {
        for (const QString &partition : partitions) {
            const QString path = partition + name;
            if (!QFile::exists(path))
                continue;
            qDebug() << "find update file:" << path;
            found = path;
            marker = marker || QFile::exists(partition + QStringLiteral("auto_upgrade.txt"));
            // Leaves only the partition loop: for one name the first partition wins, but a later
            // name in m_fileNames that exists replaces the earlier find.
            break;
        }
    }
    if (found.isEmpty())
        return;
    // The copy goes to /tmp (RAM) on this thread: only a file the box can
    // take is worth it, or the question.
    const QFileInfo info(found);
    const qint64 size = info.size();
    // Rounds up: PacketSize + 1 bytes need 2 packets. Empty files and directories are refused as
    // well.
    if (!info.isFile() || size <= 0 || (size + PacketSize - 1) / PacketSize > MaxPackets) {
        qDebug() << "update file refused:" << found << "size" << size;
        // Said on screen, with Cancel only: nothing is pending.
        ensureDialog();
        m_dialog->showUpdateDlg(false);
        m_dialog->setUpdateFailed(kBoxReadFailed);
        return;
    }

    // Set to the disk's path first, so the update can still run from the disk when the copy fails.
    m_updatePath = found;
    ensureDialog();
    const QString copy = UpdateDialog::copyUpdateFileToTempDir(found);
    if (!copy.isEmpty()) {
        m_updatePath = copy;
        // Set only for a real copy, because clear() deletes this path; the file on the user's disk
        // must not end up here.
        m_copyPath = copy;
    }
    // The file carries no signature: nothing is flashed without the user's OK.
    if (marker)
        qDebug() << "auto_upgrade.txt beside the update file: waiting for the user";
    m_dialog->showUpdateDlg(true);
}

// Any file still open from an earlier attempt is closed first. A failed open keeps m_updatePath,
// so start() can be called again; a wrong size drops the whole update.
void BoxFirmwareUpdate::start()
{
    closeFile();
    m_file = new QFile(m_updatePath);
    if (!OpenRegularFileReadOnly(*m_file)) {
        qDebug() << "open update file failed:" << m_updatePath << m_file->errorString();
        if (m_dialog) {
            closeFile();
            showFailure();
        }
        return;
    }
    const qint64 size = m_file->size();
    const qint64 count = (size + PacketSize - 1) / PacketSize;
    // The count and the packet number are 16 bits on the wire.
    if (count <= 0 || count > MaxPackets) {
        qDebug() << "update file refused:" << m_updatePath << "size" << size;
        showFailure();
        clear();
        return;
    }
    m_packetCount = int(count);
    // Kept for sendPacket(), which checks each read against the size the count was made from.
    m_countedSize = size;
    m_currentPacket = 0;
    m_readyTimer->start(s_boxReadyInterval);
    sendReady();
}

void BoxFirmwareUpdate::sendReady()
{
    // After clear() the count is 0, and a late call sends nothing.
    if (m_packetCount <= 0)
        return;
    qDebug() << "send update package count:" << m_packetCount;
    // High byte first: 300 packets go out as 01 2C.
    const char data[2] = { char(m_packetCount >> 8), char(m_packetCount & 0xFF) };
    write(BoxUpdateCount, QByteArray(data, 2));
}

// False means the frame is not for the update and the caller may pass it on; true means it was
// consumed, even when it was too short to act on.
bool BoxFirmwareUpdate::handleFrame(const QByteArray &frame)
{
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return false;
    const quint8 type = quint8(frame.at(1));
    if (type != BoxUpdateStatus && type != BoxUpdateRequest)
        return false;
    const int needed = type == BoxUpdateStatus ? 1 : 2;
    if (length < needed) {
        qDebug("BoxFirmwareUpdate: dropped a frame of type 0x%02X with %d data bytes", type, length);
        return true;
    }
    if (type == BoxUpdateStatus) {
        onStatus(RaiseFrame::dataByte(frame, 0));
    } else {
        // The box names the packet before the one it gets: 01 02 is 258, so packet 259 follows.
        // Packet 0 is sent on BoxReady instead.
        const int number = RaiseFrame::dataByte(frame, 0) * 256 + RaiseFrame::dataByte(frame, 1) + 1;
        qDebug() << "recv update packageid:" << number;
        sendPacket(number);
    }
    return true;
}

void BoxFirmwareUpdate::onStatus(quint8 status)
{
    switch (status) {
    case BoxReady:
        // The box has answered the announced count, so the timer has done its work.
        m_readyTimer->stop();
        qDebug() << "Start send update packaget 0";
        sendPacket(0);
        break;
    case BoxRefused:
        showFailure();
        break;
    case BoxFinished:
        qDebug() << "End Update Mcu!";
        // Sets the packet count to 0 and closes the file before the start command goes out.
        clear();
        m_currentPacket = 0;
        if (m_dialog)
            m_dialog->setVisible(false);
        write(BoxUpdateStart, QByteArray(1, 0x01));
        break;
    default:
        break;
    }
}

void BoxFirmwareUpdate::sendPacket(int number)
{
    m_currentPacket = number;
    // Fails for a number past the end, and for every number once clear() has set the count to 0.
    if (number < m_packetCount && m_file && m_file->isOpen() && m_file->seek(qint64(number) * PacketSize)) {
        // Always full length: two number bytes, high byte first, then the data. A short last
        // packet keeps 0xFF behind its data.
        QByteArray packet(2 + PacketSize, char(0xFF));
        packet[0] = char(number >> 8);
        packet[1] = char(number & 0xFF);
        const qint64 got = m_file->read(packet.data() + 2, PacketSize);
        if (got < 0 || m_file->error() != QFileDevice::NoError) {
            qDebug() << "read update file failed:" << m_updatePath << m_file->errorString();
            showFailure();
            reopenAfterError();
            return;
        }
        // The box was given the count for m_countedSize bytes: a file that
        // has since become shorter would have padding flashed as firmware.
        const qint64 offset = qint64(number) * PacketSize;
        // For a file of two packets and 10 bytes, packet 2 must read exactly 10. A file that has
        // grown fails here too, as its last packet reads more than expected.
        const qint64 expected = qMin<qint64>(PacketSize, m_countedSize - offset);
        if (got != expected) {
            qDebug() << "update file changed:" << m_updatePath << "read" << got << "bytes of" << expected
                     << "at" << offset;
            showFailure();
            reopenAfterError();
            return;
        }
        if (!m_dialog)
            return;
        write(BoxUpdatePacket, packet);
        // Counts the packets before this one: of 200, packet 50 gives 25 and the last, 199, gives
        // 99. The end is reported by BoxFinished, not by 100 percent.
        const int percent = int(qint64(number) * 100 / m_packetCount);
        m_dialog->updatePercent(percent);
        qDebug() << "update percent:" << percent;
        return;
    }
    showFailure();
    reopenAfterError();
}

void BoxFirmwareUpdate::ensureDialog()
{
    if (m_dialog)
        return;
    m_dialog = new UpdateDialog(m_dialogParent.data());
    connect(m_dialog, &UpdateDialog::acceptUpdate, this, &BoxFirmwareUpdate::accepted);
    connect(m_dialog, &UpdateDialog::rejectUpdate, this, &BoxFirmwareUpdate::onDeclined);
}

// Only tells the user; the update stays pending unless the caller also calls clear().
void BoxFirmwareUpdate::showFailure()
{
    if (m_dialog)
        m_dialog->setUpdateFailed(kBoxReadFailed);
}

void BoxFirmwareUpdate::clear()
{
    m_readyTimer->stop();
    m_updatePath.clear();
    m_packetCount = 0;
    // The file is closed before its copy is removed.
    closeFile();
    if (!m_copyPath.isEmpty()) {
        QFile::remove(m_copyPath);
        m_copyPath.clear();
    }
}

void BoxFirmwareUpdate::closeFile()
{
    delete m_file;
    m_file = nullptr;
}

// A file that reported an error is opened afresh for the box's next request.
void BoxFirmwareUpdate::reopenAfterError()
{
    // A packet of the wrong length without a file error leaves the file open. If reopening fails,
    // the error stays set and the next request tries again.
    if (!m_file || m_file->error() == QFileDevice::NoError || !QFile::exists(m_updatePath))
        return;
    closeFile();
    m_file = new QFile(m_updatePath);
    if (!OpenRegularFileReadOnly(*m_file))
        qDebug() << "reopen update file failed:" << m_updatePath << m_file->errorString();
}

void BoxFirmwareUpdate::onDeclined()
{
    if (!m_updatePath.isEmpty())
        qDebug() << "update declined:" << m_updatePath;
    // Emptying m_updatePath lets the next inserted disk be searched again.
    clear();
}

void BoxFirmwareUpdate::write(quint8 type, const QByteArray &data)
{
    m_writer->writeDatas(RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
}
