/*
 * Answers a box that requests screens and pulls its own firmware from the unit. Incoming frames
 * are sorted by byte 3: touches become internal frames for the main program, mode requests are
 * weighed against the mode app and the attached devices, and update requests drive a small state
 * machine. That machine goes from start through the user's OK and the packet count to the packets;
 * its state is m_accepted, the open file, m_packetCount and m_served. The box sets the pace: a
 * packet goes out only when asked for, and may be asked for again.
 */
#include "MCUAdapter_Orvan08.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

namespace {

const quint8 kCommandModeRequest = 0x01;
const quint8 kCommandStateReport = 0x03;
const quint8 kCommandUpdate = 0x08;
const quint8 kCommandUpdateAnswer = 0x86;
const int kPacketSize = 128;

// Asks the main program to show app, as the launcher would.
void requestShowApp(unsigned app)
{
    // sendEvent delivers before it returns, so the event may live on the stack, and the caller's
    // state report follows the show request.
    ZovEvent event(APP_ID_LAUNCHER, app, ZOV_EVENT_SHOW_APP);
    event.setParams(1, 0);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

} // namespace

MCUAdapter_Orvan08::MCUAdapter_Orvan08(QObject *parent)
    : FF55BoxAdapter(parent, With2EAcknowledged)
{
}

MCUAdapter_Orvan08::~MCUAdapter_Orvan08() = default;

void MCUAdapter_Orvan08::onInited()
{
    sendReadyPackage();
    // Matched by signature text at run time: renaming the signal or the slot would still compile
    // and only lose the report.
    connect(ZovApplication::instance(), SIGNAL(launcherVisibleChange(bool)), this,
            SLOT(onLauncherVisibleChange(bool)));
}

void MCUAdapter_Orvan08::onRecvMcuProtocol(const QByteArray &frame)
{
    if (!holdsByte(frame, 3))
        return;
    switch (quint8(frame.at(3))) {
    case 0x05: {
        Touch touch;
        if (!readTouch(frame, false, touch))
            return;
        const QByteArray internal = scaledTouchFrame(touch);
        if (!internal.isEmpty())
            emit sendProtocolToCoreApp(internal);
        return;
    }
    case kCommandModeRequest:
        handleModeRequest(frame);
        return;
    case kCommandUpdate:
        handleUpdate(frame);
        return;
    default:
        return;
    }
}

void MCUAdapter_Orvan08::onRecvData2(const QByteArray &frame)
{
    qDebug() << "MCUAdapterOrvan08::onRecvData2" << frame.toHex().toUpper().constData();
    sendMcuKey2(frame);
}

// FF 55 09 03 c s 00 F0 01 00 00 sum
void MCUAdapter_Orvan08::sendStateReport(quint8 code, quint8 subCode)
{
    const char data[4] = { char(code), char(subCode), 0, char(0xF0) };
    sendData(kCommandStateReport, data, "\x01\x00\x00");
}

void MCUAdapter_Orvan08::onLauncherVisibleChange(bool visible)
{
    if (visible)
        sendStateReport(0x05, 0x00);
}

// A cancel withdraws the consent, so later count and packet requests go unanswered, and the box
// gets the same 05 00 report as when the launcher shows.
void MCUAdapter_Orvan08::onCancelReject()
{
    m_accepted = false;
    onLauncherVisibleChange(true);
}

// r: 0 media, 1 CarLife, 2 CarPlay, 3 Android Auto. A request that the mode
// app does not allow is answered with the mode app's report.
void MCUAdapter_Orvan08::handleModeRequest(const QByteArray &frame)
{
    if (!holdsByte(frame, 4)) {
        qWarning("MCUAdapter_Orvan08: dropped a mode request of %d bytes", int(frame.size()));
        return;
    }
    const unsigned r = quint8(frame.at(4));
    if (r > 3)
        return;
    ZovApplication *app = ZovApplication::instance();
    const quint64 states = app->getTag(APP_TAG_APP_STATE, 0).toULongLong();
    const unsigned mode = app->getTag(APP_TAG_MODE_APP, 1).toUInt();
    // Only a request that fits the mode app passes this switch; APP_ID_MAIN lets all four through.
    // In CarPlay, r 1 is answered 09 00 and opens nothing, while r 2 goes on to the second switch.
    switch (mode) {
    case APP_ID_MAIN:
        break;
    case APP_ID_MUSIC:
    case APP_ID_VIDEO:
        if (r != 0) {
            sendStateReport(0x0A, 0x00);
            return;
        }
        break;
    case APP_ID_CARPLAY:
        if (r != 2) {
            sendStateReport(0x09, 0x00);
            return;
        }
        break;
    case APP_ID_CARLIFE:
        if (r != 1) {
            sendStateReport(0x08, 0x00);
            return;
        }
        break;
    case APP_ID_ANDROID_AUTO:
        if (r != 3) {
            sendStateReport(0x0B, 0x00);
            return;
        }
        break;
    default:
        sendData(kCommandStateReport, nullptr, "\x01\x00\x00");
        return;
    }

    // Each branch checks for the device first and shows the app only when it is there. For media a
    // missing disk is reported as 03 01; for the phone links the ready package goes out instead.
    switch (r) {
    case 0:
        if (FileSystemService::GetMounteDiskCount() != 0) {
            requestShowApp(APP_ID_MEDIA);
            sendStateReport(0x04, 0x00);
        } else {
            sendStateReport(0x03, 0x01);
        }
        break;
    case 1:
        if (states & APP_STATE_ANDROID_PHONE_USB) {
            requestShowApp(APP_ID_CARLIFE);
            sendStateReport(0x08, 0x01);
        } else {
            sendReadyPackage();
        }
        break;
    case 2:
        if (states & APP_STATE_APPLE_PHONE_USB) {
            requestShowApp(APP_ID_CARPLAY);
            sendStateReport(0x09, 0x02);
        } else {
            sendReadyPackage();
        }
        break;
    default:
        if (states & APP_STATE_ANDROID_PHONE_USB) {
            requestShowApp(APP_ID_ANDROID_AUTO);
            sendStateReport(0x0B, 0x01);
        } else {
            sendReadyPackage();
        }
        break;
    }
}

// Creates the dialog once and reuses it until an update completes, so the signals are connected
// once per dialog. A start repeated during a running update only brings the dialog to the front
// and returns false, leaving the chosen path and type alone.
bool MCUAdapter_Orvan08::showUpdateDialog()
{
    if (!m_dialog) {
        m_dialog = new UpdateDialog(nullptr);
        // Its Cancel: an embedded dialog does not emit rejected().
        connect(m_dialog, &UpdateDialog::rejectUpdate, this, &MCUAdapter_Orvan08::onCancelReject);
        connect(m_dialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan08::onAcceptUpdate);
    } else if (m_dialog->isUpdateing()) {
        m_dialog->show();
        m_dialog->activateWindow();
        m_dialog->raise();
        return false;
    }

    m_updatePath.clear();
    const QStringList partitions = FileSystemService::getDiskPartitionPaths(DISK_TYPE_UDISK);
    // A copy, since the separator is appended to it. The first partition with either file wins,
    // and on one partition 000001 goes before 000002.
    for (QString partition : partitions) {
        if (!partition.endsWith(QLatin1Char('/')))
            partition += QLatin1Char('/');
        if (QFile::exists(partition + QLatin1String("upgrade_000001.bin"))) {
            m_updatePath = partition + QLatin1String("upgrade_000001.bin");
            m_updateType = 1;
            break;
        }
        if (QFile::exists(partition + QLatin1String("upgrade_000002.bin"))) {
            m_updatePath = partition + QLatin1String("upgrade_000002.bin");
            m_updateType = 2;
            break;
        }
    }
    if (!m_updatePath.isEmpty()) {
        qDebug() << "find update file:" << m_updatePath;
        // The dialog asks; its OK (onAcceptUpdate) starts the exchange.
        m_dialog->showUpdateDlg(true);
        return true;
    }
    qDebug() << "not found update file!";
    m_dialog->showUpdateDlg(false);
    return false;
}

// The user agreed: the box hears the start's answer now and may ask for the
// file from here on.
void MCUAdapter_Orvan08::onAcceptUpdate()
{
    if (m_updatePath.isEmpty())
        return;
    closeUpdateFile();
    // A count of 0 makes a packet request fail until the box has asked for the count of this file.
    m_packetsSent = 0;
    m_packetCount = 0;
    m_countedSize = 0;
    m_served.clear();
    m_updateFile = new QFile(m_updatePath, this);
    // Not checked here: a file that did not open fails the requests.
    OpenRegularFileReadOnly(*m_updateFile);
    // Set before the answer goes out, since the answer invites the count request that depends on
    // it.
    m_accepted = true;
    const char extra[3] = { 0, 0, char(m_updateType) };
    sendData(kCommandUpdateAnswer, "\x00\x00\x00\x00", extra);
}

void MCUAdapter_Orvan08::closeUpdateFile()
{
    if (m_updateFile) {
        m_updateFile->deleteLater();
        m_updateFile = nullptr;
    }
}

// Tells the user only: the box gets no answer and the consent stays, so a repeated request is
// tried again.
void MCUAdapter_Orvan08::updateFailed()
{
    if (m_dialog)
        m_dialog->setUpdateFailed(2);
}

// Sub-commands: 0 start, 1 the packet count, 2 packet I (bytes 11 to 14, most
// significant first), 3 answered as it is. The firmware carries no
// signature: the unit serves whatever file the disk holds once the user
// agreed.
void MCUAdapter_Orvan08::handleUpdate(const QByteArray &frame)
{
    if (!holdsByte(frame, 4)) {
        qWarning("MCUAdapter_Orvan08: dropped an update request of %d bytes", int(frame.size()));
        return;
    }
    const quint8 sub = quint8(frame.at(4));
    qDebug() << "recv update protocol:" << sub;
    const char type = char(m_updateType);
    switch (sub) {
    case 0: {
        // The consent is cleared only when a new question is on screen. A start repeated in
        // mid-update returns false, and the exchange goes on.
        const bool ok = showUpdateDialog();
        qDebug() << "showUpdateDialog :" << ok << m_updatePath;
        if (ok)
            m_accepted = false;   // answered at the user's OK
        return;
    }
    case 1: {
        if (!m_accepted) {
            qDebug() << "update request before the user's OK, not answered";
            return;
        }
        if (!m_updateFile || !m_updateFile->isOpen()) {
            updateFailed();
            return;
        }
        const qint64 size = m_updateFile->size();
        m_countedSize = size;
        // Rounds up: 300 bytes give (300 + 127) / 128 = 3 packets. An empty file gives 0, and then
        // every index is out of range.
        m_packetCount = quint32((size + kPacketSize - 1) / kPacketSize);
        m_served = QBitArray(int(m_packetCount));
        qDebug() << "update file size:" << size << "update package count:" << m_packetCount;
        const char data[11] = { 0x01, 0, 0, 0, 0, 0, type, char(m_packetCount >> 24), char(m_packetCount >> 16),
                                char(m_packetCount >> 8), char(m_packetCount) };
        sendData2(kCommandUpdateAnswer, data, 11);
        return;
    }
    case 2: {
        if (!holdsByte(frame, 14)) {
            qWarning("MCUAdapter_Orvan08: dropped a packet request of %d bytes", int(frame.size()));
            return;
        }
        const quint32 index = makeUInt_High(reinterpret_cast<const quint8 *>(frame.constData()) + 11);
        qDebug() << "recv update packageid:" << index;
        if (!m_accepted) {
            qDebug() << "update request before the user's OK, not answered";
            return;
        }
        // The order matters: the null and open checks come before seek. The cast widens the index
        // before the multiplication, which would otherwise wrap at 32 bits.
        if (index >= m_packetCount || !m_updateFile || !m_updateFile->isOpen()
                || !m_updateFile->seek(qint64(index) * kPacketSize)) {
            updateFailed();
            return;
        }
        // Zeroed, since a full 128 bytes are sent: of a 300-byte file, packet 2 carries 44 bytes
        // and 84 zeros.
        char packet[kPacketSize] = {};
        const qint64 got = m_updateFile->read(packet, kPacketSize);
        if (got < 0 || m_updateFile->error() != QFileDevice::NoError) {
            updateFailed();
            return;
        }
        // The box was given the count for m_countedSize bytes: a file that
        // has since become shorter would have zeros flashed as firmware.
        const qint64 offset = qint64(index) * kPacketSize;
        const qint64 expected = qMin<qint64>(kPacketSize, m_countedSize - offset);
        if (got != expected) {
            qDebug() << "update file changed:" << m_updatePath << "read" << got << "bytes of" << expected
                     << "at" << offset;
            updateFailed();
            return;
        }
        QByteArray data;
        data.append(char(0x02)).append(QByteArray(5, '\0')).append(type);
        // The index is echoed from the request's own bytes. With the 7 leading bytes this makes 7
        // + 4 + 128 = 139, which still fits the quint8 length.
        data.append(frame.mid(11, 4)).append(packet, kPacketSize);
        sendData2(kCommandUpdateAnswer, data.constData(), quint8(data.size()));
        ++m_packetsSent;
        // A bit per packet, not a counter: a packet sent twice counts once, so the progress cannot
        // pass 100.
        if (int(index) < m_served.size())
            m_served.setBit(int(index));
        const int served = m_served.count(true);
        // The count is not 0 here, as index was below it. One packet of 3 shows as 33, the
        // fraction cut off.
        const int percent = int(float(served) / float(m_packetCount) * 100);
        if (m_dialog)
            m_dialog->updatePercent(percent);
        qDebug() << "update percent:" << percent;
        if (quint32(served) == m_packetCount && m_dialog) {
            // Every packet went out: the dialog (and its reboot lock) goes,
            // so that the next start searches the disk again. The file stays
            // open: a packet the box asks for again is still answered.
            m_dialog->hide();
            m_dialog->deleteLater();
            // Null from here: resends skip the dialog, and the next start creates a new one.
            m_dialog = nullptr;
        }
        return;
    }
    case 3:
        // Needs no consent and no file. The temporary array lives until the call ends, so its
        // pointer stays valid.
        sendData(kCommandUpdateAnswer, "\x03\x00\x00\x00", (QByteArray(2, '\0') + type).constData());
        return;
    default:
        return;
    }
}
