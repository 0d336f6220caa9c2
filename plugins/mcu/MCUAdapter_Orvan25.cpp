/*
 * Frames and checks the traffic with the box, greets it until it answers, and feeds it a firmware
 * file packet by packet. One timer serves both jobs: before the box has answered it repeats the
 * hello, afterwards it repeats the update-ready frame. A disk arrival leads to the dialog, the
 * user's consent opens the file, and from then on the box sets the pace by asking for packet
 * indexes. The open file, the packet count and the retry count together hold the state of an
 * update, so they must change together.
 */
#include "MCUAdapter_Orvan25.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <stdio.h>

namespace {

const quint8 kOrvan25Start = 0x02;
// Start, type, command, length and check: the size of a frame without data.
const int kOrvan25MinSize = 5;
const quint8 kOrvan25Type = 0x80;

enum Orvan25Command : quint8 {
    Orvan25Hello = 0xA0,
    Orvan25Version = 0xA5,
    Orvan25Display = 0xB0,
    Orvan25UpdateReady = 0xC2,
    Orvan25Packet = 0xC6,
    Orvan25PacketRequest = 0x81,   // from the box, any type but 0x80
};

const unsigned kOrvan25AppExit = 513;
const int kOrvan25RetryFailed = 1;   // "Update failed, please reboot and try again!"
const int kOrvan25ReadFailed = 2;    // "Read upgrade file failed!"
const char kOrvan25Context[] = "MCUAdapter_Orvan25";

} // namespace

MCUAdapter_Orvan25::MCUAdapter_Orvan25(QObject *parent)
    : MCUAdapter(parent)
    , m_sendTimer(this)
    , m_updateFileName(QStringLiteral("mcu_update.bin"))
{
    m_sendTimer.setObjectName(QStringLiteral("sendTimer"));
    m_sendTimer.setInterval(SendTickMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &MCUAdapter_Orvan25::onSendTick);
}

MCUAdapter_Orvan25::~MCUAdapter_Orvan25()
{
    // The QFile is created without a parent, so the adapter has to delete it itself.
    closeUpdateFile();
}

int MCUAdapter_Orvan25::getPackageMinSize()
{
    return kOrvan25MinSize;
}

int MCUAdapter_Orvan25::findPackageStartSig(int from)
{
    // Gives -1 when the buffer holds no start byte from there on.
    return m_recvBuffer.indexOf(char(kOrvan25Start), qMax(0, from));
}

int MCUAdapter_Orvan25::getPackageSize(int start)
{
    // The length byte is not in yet, so the smallest size stands in for it. Once it is there, a
    // length of 3 makes a frame of 8 bytes.
    if (start < 0 || start + 3 >= m_recvBuffer.size())
        return kOrvan25MinSize;
    return quint8(m_recvBuffer.at(start + 3)) + kOrvan25MinSize;
}

bool MCUAdapter_Orvan25::isAvaliablePackage(int start, int end, int size)
{
    Q_UNUSED(size);
    if (start < 0 || end <= start || end >= m_recvBuffer.size())
        return false;
    // The check sits at end itself, and the start byte is left out of the XOR. For 02 80 A0 00 20,
    // start is 0 and end is 4, so three bytes are taken: 80 ^ A0 ^ 00 = 20.
    return getPackageCheckSum(m_recvBuffer, start + 1, end - start - 1) == quint8(m_recvBuffer.at(end));
}

void MCUAdapter_Orvan25::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 57600;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

quint8 MCUAdapter_Orvan25::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    // Comparing with size - count, rather than adding start and count, keeps a large start from
    // overflowing. A range that does not fit gives 0.
    if (count <= 0 || start < 0 || start > bytes.size() - count)
        return 0;
    quint8 check = 0;
    for (int i = start; i < start + count; ++i)
        check ^= quint8(bytes.at(i));
    return check;
}

quint8 MCUAdapter_Orvan25::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return makeMcuProtocolCheckSum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan25::makeMcuProtocol(unsigned char type, unsigned char command, const char *data,
                                               unsigned char length)
{
    QByteArray frame;
    frame.reserve(length + kOrvan25MinSize);
    frame.append(char(kOrvan25Start)).append(char(type)).append(char(command));
    // Without data the length byte is still written as 0, since the receiver finds the check by
    // it.
    if (data && length)
        frame.append(char(length)).append(data, length);
    else
        frame.append('\0');
    frame.append(char(makeMcuProtocolCheckSum(frame, 1, frame.size() - 1)));
    return frame;
}

void MCUAdapter_Orvan25::send(quint8 type, quint8 command, const QByteArray &data)
{
    // The length must fit in one byte; the largest data sent here is a packet, 2 index bytes + 128
    // = 130.
    writeDatas(makeMcuProtocol(type, command, data.constData(), quint8(data.size())));
}

void MCUAdapter_Orvan25::onInited()
{
    ZovApplication *app = ZovApplication::instance();
    // Read before the disk signal is connected, so that the first arrival already looks for the
    // configured name.
    m_updateFileName = app->getFactorySetting(QStringLiteral("FlashwrightName"), QStringLiteral("mcu_update.bin"))
            .toString();
    // The first hello goes out at once; the timer repeats it after a second if the box stays
    // silent.
    send(kOrvan25Type, Orvan25Hello);
    startSendTimer();
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &MCUAdapter_Orvan25::onDiskStatusChange,
            Qt::UniqueConnection);
    // The title is registered even when the setting below keeps the icon out of the launcher.
    AppendAppTitle(kOrvan25AppExit, AppTitleFromAppId(APP_ID_EXIT));
    if (app->getFactorySetting(QStringLiteral("EnableBackToCar"), 1).toInt() == 1) {
        auto *event = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
        event->setParams(kOrvan25AppExit, 0);
        event->setStringParams(QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/exitcar_di_n.png"),
                                                           QStringLiteral(":/launcher/exitcar_di_h.png")));
        QCoreApplication::postEvent(app, event);
    }
}

void MCUAdapter_Orvan25::translateApp()
{
    TranslateAppTitle(kOrvan25AppExit, AppTitleFromAppId(APP_ID_EXIT));
}

void MCUAdapter_Orvan25::showApp(unsigned appId)
{
    if (appId == kOrvan25AppExit)
        send(kOrvan25Type, Orvan25Display, QByteArray(1, 0x0A));
}

void MCUAdapter_Orvan25::zovAppStateChange(quint64, quint64)
{
}

void MCUAdapter_Orvan25::onRecvAppProtocol(const QByteArray &)
{
}

// The send timer: a period of SendIntervalMs on the tick-count clock,
// looked at every SendTickMs.
void MCUAdapter_Orvan25::startSendTimer()
{
    m_sendDue = GetTickCountMs() + SendIntervalMs;
    m_sendTimer.start();
}

void MCUAdapter_Orvan25::onSendTick()
{
    const quint64 now = GetTickCountMs();
    if (now < m_sendDue)
        return;
    // The next period counts from now, not from the missed due time, so a late tick does not cause
    // a burst. It is set before the handler runs, because the handler may start the timer anew.
    m_sendDue = now + SendIntervalMs;
    onSendTimeout();
}

void MCUAdapter_Orvan25::onRecvMcuProtocol(const QByteArray &frame)
{
    // The second test reads byte 3 only when the first has shown that it exists.
    if (frame.size() < kOrvan25MinSize || frame.size() < quint8(frame.at(3)) + kOrvan25MinSize) {
        qDebug("%s: dropped a frame of %d bytes", kOrvan25Context, int(frame.size()));
        return;
    }
    const quint8 type = quint8(frame.at(1));
    const quint8 command = quint8(frame.at(2));
    const int n = quint8(frame.at(3));
    const QByteArray data = frame.mid(4, n);

    if (type == kOrvan25Type && command == Orvan25Hello) {
        // Further hellos are ignored, so the version is asked for once and a running send timer is
        // not stopped by them.
        if (m_boxPresent)
            return;
        m_sendTimer.stop();
        m_boxPresent = true;
        send(kOrvan25Type, Orvan25Version);
    } else if (type == kOrvan25Type && command == Orvan25Version) {
        if (n < 1) {
            qDebug("%s: dropped a version frame without data", kOrvan25Context);
            return;
        }
        // The first data byte is skipped and the rest taken as Latin-1 text; a frame with one data
        // byte writes an empty version.
        WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(data.mid(1)));
    } else if (type != kOrvan25Type && command == Orvan25PacketRequest) {
        if (n < 2) {
            qDebug("%s: dropped a packet request with %d data bytes", kOrvan25Context, n);
            return;
        }
        // A request shows that the box is listening, so the ready frames stop and their count
        // starts over. After each packet sent the timer runs again: if no request follows within a
        // second, the ready frame is repeated.
        m_sendTimer.stop();
        m_retryCount = 0;
        // Low byte first: 2C 01 is 44 + 256 * 1 = 300.
        const int index = quint8(data.at(0)) + 256 * quint8(data.at(1));
        m_lastIndex = quint16(index);
        // Indexes start at 0, so a request for the packet count itself means that the last packet
        // has arrived. The file must still be open, which keeps a late request from finishing the
        // update twice.
        if (m_packetCount > 0 && index >= m_packetCount && m_updateFile) {
            finishUpdate();
            return;
        }
        if (onSendUpdateDatasToMCU(index))
            startSendTimer();
    }
}

void MCUAdapter_Orvan25::onSendTimeout()
{
    if (!m_boxPresent) {
        send(kOrvan25Type, Orvan25Hello);
        return;
    }
    onSendUpdateReadyTimer();
}

void MCUAdapter_Orvan25::onSendUpdateReadyTimer()
{
    // No update has been prepared, so a tick after the box has answered has nothing to send.
    if (m_packetCount <= 0)
        return;
    qDebug() << "send update package count:" << m_packetCount;
    const quint8 sent = m_retryCount;
    // Held at its top: a wrapped count would start the ready frames again.
    if (m_retryCount < 0xFF)
        ++m_retryCount;
    // The first call comes straight from onStartUpdateMCU(), so an unanswered update sends at
    // about 0, 1, 2, 3 and 4 seconds, and the sixth call reports the failure.
    if (sent < ReadyRepeats) {
        send(kOrvan25Type, Orvan25UpdateReady, QByteArray(1, 0x01));
        startSendTimer();
        return;
    }
    if (m_updateDialog) {
        closeUpdateFile();
        m_updateDialog->setUpdateFailed(kOrvan25RetryFailed);
    }
}

bool MCUAdapter_Orvan25::onSendUpdateDatasToMCU(int packageIndex)
{
    if (packageIndex < 0 || packageIndex >= m_packetCount || !m_updateFile)
        return false;
    // The index is widened to 64 bits before multiplying; packet 3 starts at byte 384.
    if (!m_updateFile->seek(qint64(packageIndex) * PacketSize)) {
        if (m_updateDialog) {
            printf("update seek file failed:%d %d\n", packageIndex, int(m_lastIndex));
            fflush(stdout);
            showUpdateFailed(kOrvan25ReadFailed);
        }
        return false;
    }
    QByteArray bytes(PacketSize, '\0');
    const qint64 got = m_updateFile->read(bytes.data(), PacketSize);
    // A short read is no error, as the last packet may be partial; error() tells a real failure
    // from the end of the file.
    if (got < 0 || m_updateFile->error() != QFileDevice::NoError) {
        printf("update read file failed:%d %d\n", packageIndex, int(m_lastIndex));
        fflush(stdout);
        showUpdateFailed(kOrvan25ReadFailed);
        return false;
    }
    if (!m_updateDialog)
        return false;
    // Sends only what was read: a 300-byte file goes as 128, 128 and 44 bytes, without padding.
    bytes.truncate(int(got));
    QByteArray data;
    data.append(char(packageIndex & 0xFF)).append(char((packageIndex >> 8) & 0xFF)).append(bytes);
    send(kOrvan25Type, Orvan25Packet, data);
    m_failureShown = false;
    // Counts the packets before this one, so packet 2 of 3 shows 66; the 100 comes from
    // finishUpdate().
    const int percent = int(float(packageIndex) / float(m_packetCount) * 100);
    m_updateDialog->updatePercent(percent);
    qDebug() << "update percent:" << percent;
    return true;
}

// The box asked for the packet after the last: the update is through. The
// dialog goes, and with it its hold on reboots.
void MCUAdapter_Orvan25::finishUpdate()
{
    qDebug() << "update finished:" << m_packetCount << "packets";
    closeUpdateFile();
    // With a count of 0 a later request is refused and the ready timer returns at once.
    m_packetCount = 0;
    if (m_updateDialog) {
        m_updateDialog->updatePercent(100);
        m_updateDialog->setVisible(false);
    }
}

void MCUAdapter_Orvan25::ensureDialog()
{
    // Made on first need and then kept, so acceptUpdate is connected a single time.
    if (m_updateDialog)
        return;
    m_updateDialog = new UpdateDialog(ZovWindowManager::instance());
    connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan25::onStartUpdateMCU);
}

void MCUAdapter_Orvan25::onDiskStatusChange(int device, int status)
{
    // Status 0 is handled as a disk that went away. Only the loss of the update file itself counts
    // as a failure; removing another disk changes nothing.
    if (status == 0) {
        if (!m_updatePath.isEmpty() && !QFile::exists(m_updatePath) && m_updateDialog) {
            m_updateDialog->setUpdateFailed(kOrvan25ReadFailed);
            closeUpdateFile();
        }
        return;
    }
    if (status != 1)
        return;
    // A running update is not offered again over its own progress.
    if (isUpdateRunning())
        return;
    // A path once found is kept, and later arrivals offer it again without a new search.
    if (!m_updatePath.isEmpty()) {
        ensureDialog();
        m_updateDialog->showUpdateDlg(true);
        return;
    }
    // The search waits until the box has answered, since there is nobody to update before that.
    if (!m_boxPresent) {
        ensureDialog();
        return;
    }
    const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(device));
    // The first partition that holds the file wins. The loop variable is a copy because a slash
    // may be appended to it.
    for (QString partition : partitions) {
        if (!partition.endsWith(QLatin1Char('/')))
            partition += QLatin1Char('/');
        const QString path = partition + m_updateFileName;
        if (!QFile::exists(path))
            continue;
        qDebug() << "find update file:" << path;
        m_updatePath = path;
        // The marker once started the update unasked; the user decides now.
        if (QFile::exists(partition + QStringLiteral("auto_upgrade.txt")))
            qDebug() << "auto_upgrade.txt beside the update file: waiting for the user";
        break;
    }
    ensureDialog();
    if (!m_updatePath.isEmpty())
        m_updateDialog->showUpdateDlg(true);
}

void MCUAdapter_Orvan25::onStartUpdateMCU()
{
    // Accepting again starts from a freshly opened file, whatever an earlier attempt left behind.
    closeUpdateFile();
    m_updateFile = new QFile(m_updatePath);
    if (m_updatePath.isEmpty() || !OpenRegularFileReadOnly(*m_updateFile)) {
        qDebug() << "open update file failed:" << m_updatePath << m_updateFile->errorString();
        closeUpdateFile();
        if (m_updateDialog)
            m_updateDialog->setUpdateFailed(kOrvan25ReadFailed);
        return;
    }
    const qint64 size = m_updateFile->size();
    // Rounds up to whole packets: 300 bytes give 2 + 1 = 3, and 256 give exactly 2.
    m_packetCount = int(size / PacketSize + (size % PacketSize ? 1 : 0));
    // Both resets come before the first ready frame, so this attempt gets its full number of
    // repeats and counts as running.
    m_retryCount = 0;
    m_failureShown = false;
    startSendTimer();
    onSendUpdateReadyTimer();
}

// Accepted and no failure shown since the last packet: a seek or read
// failure leaves the file open, so the open file alone does not tell.
bool MCUAdapter_Orvan25::isUpdateRunning() const
{
    return m_updateDialog && m_updateFile && m_updateDialog->isUpdateing() && !m_failureShown;
}

void MCUAdapter_Orvan25::showUpdateFailed(int code)
{
    if (!m_updateDialog)
        return;
    // The file stays open here, so the box may ask again; the next packet that goes out clears the
    // flag.
    m_failureShown = true;
    m_updateDialog->setUpdateFailed(code);
}

void MCUAdapter_Orvan25::closeUpdateFile()
{
    // Deleting a QFile closes it, and deleting null does nothing, so the call may be repeated. The
    // pointer must become null, as other methods take it as the sign of an open file.
    delete m_updateFile;
    m_updateFile = nullptr;
}
