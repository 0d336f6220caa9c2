/*
 * Exchanges 55AA frames with the box: its keys, touches, radar levels and steering angle become
 * input events and notices, settings go out to it, and its firmware is served from a disk in
 * 128-byte packets. onRecvMcuProtocol checks the data length before it hands a frame on. An update
 * runs from a found file, through the user's OK in the dialog, to the box's requests for an image
 * and then for packets. m_updatePath names the current file and m_acceptedPath the one the user
 * agreed to; packets are served only while the two are equal.
 */
#include "MCUAdapter_Orvan15.h"

#include "AppIdDefine.h"
#include "Box55AAFrame.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char kO15Context[] = "MCUAdapter_Orvan15";
const unsigned kO15AppSetup = 513;
// retryOpenUpdateFile counts packets with the factor 0.0078125, which is 1/128, so the two must
// change together.
const int kO15PacketSize = 128;
const quint64 kO15QuietTime = 29999;   // ms after the start without an offer
const int kO15ReadFailed = 2;

enum O15Command : quint8 { O15State = 0, O15Input = 1, O15Update = 2 };

struct O15Item {
    int id;
    const char *name;
    const char *options[4];   // unused ones null
    int defaultIndex;
    quint8 sub;           // the frame CMD 1, SUB sub; 0xFF: a notice instead
    quint64 notice;
};

// An option's position is the value sent to the box: "AfterMarket Camera" is index 2 and goes out
// as CMD 1, SUB 0, data 02. Reordering options therefore changes what the box is told, and
// defaultIndex must follow.
const O15Item kO15Items[] = {
    { 1, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Camera In Use"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "None"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "OE Camera"),
        QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "AfterMarket Camera"),
        QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "AfterMarket 360") },
      1, 0, 0 },
    { 2, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Reverse Condition"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Parking Key"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Reverse State"),
        QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Gear Position") },
      1, 1, 0 },
    { 3, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Porsche Diamond Key"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "NULL"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "360 Display Switch") },
      0, 8, 0 },
    { 4, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Bench Mode"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "On") }, 0, 7, 0 },
    { 5, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Reverse Radar"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "On") }, 1, 0xFF,
      APP_NOTIFY_DRIVER_RADAR },
    { 6, QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Reverse Track"),
      { QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan15", "On") }, 1, 0xFF,
      APP_NOTIFY_DRIVER_TRACK },
};

const O15Item *findO15Item(int id)
{
    for (const O15Item &item : kO15Items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

struct O15Key {
    quint8 sub;
    quint8 number;
    unsigned key;
};

// A number has a meaning only together with its SUB: 1 is Left under SUB 1 but VoiceDial under SUB
// 3. Pairs not listed give Qt::Key_unknown and are ignored.
const O15Key kO15Keys[] = {
    { 1, 1, Qt::Key_Left }, { 1, 7, Qt::Key_Left }, { 1, 2, Qt::Key_Right }, { 1, 8, Qt::Key_Right },
    { 1, 3, Qt::Key_Enter }, { 1, 4, Qt::Key_Back }, { 1, 5, Qt::Key_Up }, { 1, 6, Qt::Key_Down },
    { 1, 9, Qt::Key_MediaPrevious }, { 1, 10, Qt::Key_MediaNext }, { 1, 11, Qt::Key_Call },
    { 1, 12, Qt::Key_Hangup },
    { 3, 1, Qt::Key_VoiceDial }, { 3, 2, Qt::Key_Call }, { 3, 4, Qt::Key_Home },
};

// A radar level is 1 to 6; anything else is no obstacle.
quint8 o15RadarLevel(quint8 level)
{
    return level >= 1 && level <= 6 ? level : 0;
}

// d0 0: straight; otherwise d1 of 255 is 40 degrees, to the left for d0 1.
int o15SteeringAngle(quint8 d0, quint8 d1)
{
    if (d0 == 0)
        return 0;
    // The fraction is cut off: d1 128 gives 20.07 and so 20, returned as -20 when d0 is 1. Any
    // other nonzero d0 gives the positive angle.
    const int a = int(d1 / 255.0 * 40);
    return d0 == 1 ? -a : a;
}

} // namespace

MCUAdapter_Orvan15::MCUAdapter_Orvan15(QObject *parent)
    : MCUAdapter(parent)
    , m_list(kO15Context, this)
{
    QList<int> ids;
    for (const O15Item &item : kO15Items)
        ids << item.id;
    m_list.setItemList(ids);
    m_list.setPageMargins(QMargins(25, 10, 20, 10));
    m_list.setColumnWidths(45, 45, 10);
    m_list.setKineticScrolling(false);
}

MCUAdapter_Orvan15::~MCUAdapter_Orvan15() = default;

// ---------------------------------------------------------------- framing

int MCUAdapter_Orvan15::getPackageMinSize()
{
    return Box55AAFrame::MinSize;
}

int MCUAdapter_Orvan15::findPackageStartSig(int from)
{
    return Box55AAFrame::findStart(m_recvBuffer, from);
}

int MCUAdapter_Orvan15::getPackageSize(int start)
{
    return Box55AAFrame::packageSize(m_recvBuffer, start);
}

bool MCUAdapter_Orvan15::isAvaliablePackage(int start, int end, int size)
{
    return Box55AAFrame::isAvailable(m_recvBuffer, start, end, size);
}

void MCUAdapter_Orvan15::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QByteArray MCUAdapter_Orvan15::makeMcuProtocol(quint8 cmd, quint8 sub, const quint8 *data, int length)
{
    return Box55AAFrame::make(cmd, sub, data, length);
}

quint8 MCUAdapter_Orvan15::makeMcuProtocolCheckSum(const QByteArray &bytes, int from, int count)
{
    return Box55AAFrame::checkSum(bytes, from, count);
}

quint8 MCUAdapter_Orvan15::getPackageCheckSum(const QByteArray &bytes, int from, int count)
{
    return makeMcuProtocolCheckSum(bytes, from, count);
}

unsigned MCUAdapter_Orvan15::keyFor(quint8 sub, quint8 number)
{
    for (const O15Key &row : kO15Keys) {
        if (row.sub == sub && row.number == number)
            return row.key;
    }
    return Qt::Key_unknown;
}

void MCUAdapter_Orvan15::sendFrame(quint8 cmd, quint8 sub, const QByteArray &data)
{
    writeDatas(makeMcuProtocol(cmd, sub, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
}

void MCUAdapter_Orvan15::sendNotice(unsigned source, quint64 code, quint64 value, const QVariant &variant,
                                    const QByteArray &bytes)
{
    ZovEvent event(source, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    // The variant and the bytes are set only when the caller gave them, so a radar notice carries
    // just bytes and a steering notice just a variant.
    if (variant.isValid())
        event.setVariantParam(variant);
    if (!bytes.isEmpty())
        event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

// ---------------------------------------------------------------- settings

QString MCUAdapter_Orvan15::setItemName(int id) const
{
    const O15Item *item = findO15Item(id);
    return item ? QCoreApplication::translate(kO15Context, item->name) : QString();
}

QStringList MCUAdapter_Orvan15::setItemValueTexts(int id) const
{
    QStringList texts;
    if (const O15Item *item = findO15Item(id)) {
        // Unused slots stand at the end of the array, so skipping them keeps each text at the
        // index that sendSettingToMcu sends.
        for (const char *option : item->options) {
            if (option)
                texts << QCoreApplication::translate(kO15Context, option);
        }
    }
    return texts;
}

int MCUAdapter_Orvan15::setItemDefaultIndex(int id) const
{
    const O15Item *item = findO15Item(id);
    return item ? item->defaultIndex : -1;
}

//   CMD 1, SUB 0/1/8/7, index: camera, reverse condition, diamond key, bench
//   mode; radar and track are the camera's own drawing (notices to app 12)
void MCUAdapter_Orvan15::sendSettingToMcu(int id, int valueIndex)
{
    const O15Item *item = findO15Item(id);
    if (!item)
        return;
    // A SUB of 0xFF marks items that the camera app handles itself. Their notice carries 1 for
    // index 1 and 0 for any other, while the box gets the index unchanged.
    if (item->sub != 0xFF)
        sendFrame(O15Input, item->sub, QByteArray(1, char(valueIndex)));
    else
        sendNotice(APP_ID_MCU, item->notice, valueIndex == 1 ? 1 : 0);
}

void MCUAdapter_Orvan15::syncSettingDataToMcu(int id)
{
    m_list.syncSettingDataToMcu(id);
}

int MCUAdapter_Orvan15::getSetItemDefValueIndex(int id) const
{
    return m_list.getSetItemDefValueIndex(id);
}

QStringList MCUAdapter_Orvan15::getSetItemValueTexts(int id) const
{
    return m_list.getSetItemValueTexts(id);
}

QStringList MCUAdapter_Orvan15::getSetItemText(int id) const
{
    return m_list.getSetItemText(id);
}

void MCUAdapter_Orvan15::resetListTexts()
{
    m_list.resetListTexts();
}

int MCUAdapter_Orvan15::showSelectDialog(const QString &title, const QStringList &options, int selected)
{
    return m_list.showSelectDialog(title, options, selected);
}

void MCUAdapter_Orvan15::translateApp()
{
    m_list.translateApp();
}

void MCUAdapter_Orvan15::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

void MCUAdapter_Orvan15::onLongPressTimeout()
{
}

void MCUAdapter_Orvan15::zovAppStateChange(quint64, quint64)
{
}

void MCUAdapter_Orvan15::onRecvAppProtocol(const QByteArray &)
{
}

//   CMD 0, SUB 1, 1: the box's own setup page
void MCUAdapter_Orvan15::showApp(unsigned appId)
{
    if (appId == kO15AppSetup)
        sendFrame(O15State, 1, QByteArray(1, 0x01));
}

// ---------------------------------------------------------------- start

void MCUAdapter_Orvan15::onInited()
{
    // The ready frame: AA 55 03 00 00 01 02.
    sendFrame(O15State, 0, QByteArray(1, 0x01));
    m_updatePath.clear();
    m_list.initPage(CarSettingList::KeepItems);
    if (ZovListView *view = m_list.listView()) {
        disconnect(view, &QAbstractItemView::clicked, &m_list, &CarSettingList::onItemListViewClicked);
        connect(view, SIGNAL(clicked(QModelIndex)), this, SLOT(onItemListViewClicked(QModelIndex)));
    }
    // Bench Mode never outlives a start, and the box is not told.
    m_list.setSetItemValueIndex(SetItemBenchMode, 0);
    // Bench Mode is left out on purpose, because syncing it would send the box a frame. The texts
    // are rebuilt after this, once the reset value is stored.
    for (int id : { SetItemCameraInUse, SetItemReverseCondition, SetItemDiamondKey, SetItemReverseRadar,
                    SetItemReverseTrack })
        syncSettingDataToMcu(id);
    resetListTexts();
    // Taken before the disk signal is connected, since onDiskStatusChange measures its quiet time
    // from here.
    m_startTime = GetTickCountMs();
    connect(ZovApplication::instance(), &ZovApplication::diskDeviceStatusChange, this,
            &MCUAdapter_Orvan15::onDiskStatusChange);
}

// ---------------------------------------------------------------- from the box

void MCUAdapter_Orvan15::onRecvMcuProtocol(const QByteArray &frame)
{
    const int n = Box55AAFrame::dataLength(frame);
    if (n < 0)
        return;
    const quint8 cmd = quint8(frame.at(3));
    const quint8 sub = quint8(frame.at(4));
    // The data follows two start bytes, the length, CMD and SUB, hence offset 5.
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + 5;

    // The data bytes each frame reads; a shorter one is dropped.
    struct Need {
        quint8 cmd, sub;
        int bytes;
    };
    // The handlers below index d without checking n, so a new frame type that reads data needs a
    // row here. Frames without a row pass at any length; the version text is one of them, as it
    // uses n itself.
    static const Need needs[] = {
        { O15State, 3, 8 }, { O15State, 4, 2 }, { O15Input, 1, 1 }, { O15Input, 2, 3 }, { O15Input, 3, 1 },
        { O15Update, 1, 1 }, { O15Update, 2, 3 },
    };
    for (const Need &need : needs) {
        if (need.cmd == cmd && need.sub == sub && n < need.bytes) {
            qDebug("MCUAdapter_Orvan15: dropped frame %u/%u with %d data bytes", cmd, sub, n);
            return;
        }
    }

    ZovApplication *app = ZovApplication::instance();
    if (cmd == O15State) {
        switch (sub) {
        case 2:
            WriteStatusFile(QStringLiteral("/tmp/mcu_version"),
                            QString::fromLatin1(reinterpret_cast<const char *>(d), n));
            break;
        case 3: {
            QByteArray levels(8, 0);
            // A level outside 1 to 6 becomes 0, so the eight positions stay in place and an odd
            // value such as 9 shows no obstacle.
            for (int i = 0; i < 8; ++i)
                levels[i] = char(o15RadarLevel(d[i]));
            sendNotice(APP_ID_CAN, APP_NOTIFY_RADAR_LEVELS, 0, QVariant(), levels);
            break;
        }
        case 4:
            sendNotice(APP_ID_CAN, APP_NOTIFY_STEERING_ANGLE, 0, QVariant(o15SteeringAngle(d[0], d[1])));
            break;
        default:
            break;   // 1: the box's state, nothing to do
        }
    } else if (cmd == O15Input) {
        if (sub == 1 || sub == 3) {
            const unsigned key = keyFor(sub, d[0]);
            if (key != unsigned(Qt::Key_unknown)) {
                // One frame stands for a whole key stroke, so press and release are sent together.
                app->simulateKey(key, true, false);
                app->simulateKey(key, false, false);
            }
        } else if (sub == 2 && (d[2] == 0 || d[2] == 1)) {
            if (!m_windowSize.isValid())
                m_windowSize = ZovApplication::getAppWindowSize();
            // d[2] 1 is sent as type 2 and 0 as type 3; other values were filtered out above.
            // Coordinates scale from 0..255 to the window: d[0] 51 on an 800 wide window gives
            // 160.
            app->simulateMouse(d[2] == 1 ? 2 : 3, int(d[0] / 255.0 * m_windowSize.width()),
                               int(d[1] / 255.0 * m_windowSize.height()));
        }
    } else if (cmd == O15Update && (sub == 1 || sub == 2)) {
        // Both handlers use m_updateDialog without a null check, and updateFileEnd may have
        // removed it after an earlier update.
        ensureUpdateDialog();
        if (sub == 1)
            onUpdateRequest(d[0]);
        else
            onPacketRequest(d);
    }
}

// ---------------------------------------------------------------- update

UpdateDialog *MCUAdapter_Orvan15::ensureUpdateDialog()
{
    // Made on first use and kept until updateFileEnd drops it, so the signals are connected once
    // per dialog. The user's answer comes back through these signals, not as a result of showing
    // the dialog.
    if (!m_updateDialog) {
        m_updateDialog = new UpdateDialog(nullptr);
        m_updateDialog->setObjectName(QStringLiteral("Orvan15UpdateDialog"));
        connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan15::onStartUpdateMCU);
        // Cancel: the file is forgotten and the box hears nothing.
        connect(m_updateDialog, &UpdateDialog::rejectUpdate, this, [this] {
            qDebug() << "update refused:" << m_updatePath;
            m_updatePath.clear();
            m_acceptedPath.clear();
            // A request the box made before the user's answer is dropped as well, otherwise a
            // later OK for another file would answer it.
            m_pendingRequest = -1;
            m_askAgain = false;
            releaseUpdateFile();
        });
    }
    return m_updateDialog;
}

void MCUAdapter_Orvan15::askForUpdate()
{
    ensureUpdateDialog()->showUpdateDlg(true);
}

// Looks for the image of a type on the SD and USB slots and returns an empty path for an unknown
// type or when nothing is found. A hit also stores the type in m_updateType. The search ends at
// the first matching partition of a slot but goes on to the next slot, so with the file on two
// slots the later one is returned.
QString MCUAdapter_Orvan15::getUpdateFilePath(int type)
{
    QString name;
    if (type == 0)
        name = QStringLiteral("McuAppUpdate.img");
    else if (type == 1)
        name = QStringLiteral("McuSubUpdate.img");
    else
        return QString();
    QString found;
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK2; ++slot) {
        const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(slot));
        for (const QString &partition : partitions) {
            const QString path = QDir(partition).filePath(name);
            if (!QFileInfo(path).isFile())
                continue;
            qDebug() << "find update file:" << path;
            m_updateType = quint8(type);
            found = path;
            break;
        }
    }
    return found;
}

void MCUAdapter_Orvan15::onDiskStatusChange(int device, int status)
{
    Q_UNUSED(device);
    if (status == 1) {
        // An arrival within the first 29999 ms after the start makes no offer; at 30000 ms it
        // does.
        if (GetTickCountMs() - m_startTime <= kO15QuietTime)
            return;
        // A path that is already set means an offer or an update exists, so a newly arrived disk
        // must not replace it. The user is asked again only when an accepted file had vanished,
        // and then for the same image type.
        if (!m_updatePath.isEmpty()) {
            if (m_askAgain) {
                const QString path = getUpdateFilePath(m_updateType);
                if (!path.isEmpty()) {
                    m_askAgain = false;
                    m_updatePath = path;
                    askForUpdate();
                }
            }
            return;
        }
        // The type 0 image is preferred, and type 1 is tried only when no type 0 file is found.
        int type = 0;
        QString path = getUpdateFilePath(0);
        if (path.isEmpty()) {
            type = 1;
            path = getUpdateFilePath(1);
        }
        if (path.isEmpty())
            return;
        m_updateType = quint8(type);
        m_updatePath = path;
        m_acceptedPath.clear();
        m_pendingRequest = -1;
        // The offer waits for the user's OK.
        askForUpdate();
    } else if (status == 0) {
        // If the file still exists, some other disk was removed and the update goes on.
        if (m_updatePath.isEmpty() || QFile::exists(m_updatePath))
            return;
        if (m_updateDialog)
            m_updateDialog->setUpdateFailed(kO15ReadFailed);
        releaseUpdateFile();
        // A file that comes back is asked for again.
        m_askAgain = m_askAgain || !m_acceptedPath.isEmpty();
        // With the consent gone, onPacketRequest serves nothing until a new OK. It is cleared
        // after m_askAgain was worked out from it; the "or" there keeps an earlier true when a
        // second removal finds the path already empty.
        m_acceptedPath.clear();
        m_pendingRequest = -1;
    }
}

//   CMD 2, SUB 0, type: the offer, once the user said OK
void MCUAdapter_Orvan15::onStartUpdateMCU()
{
    qDebug() << "onStartUpdateMCU:" << m_updatePath;
    if (m_updatePath.isEmpty())
        return;
    // This is the consent that onUpdateRequest and onPacketRequest compare with, so it must be set
    // before the pending request is answered below.
    m_acceptedPath = m_updatePath;
    m_askAgain = false;
    // When the box asked first, the OK answers that request instead of sending a new offer. The
    // value is reset to -1, meaning none, before the call, because onUpdateRequest may set it
    // again if it now finds another file.
    if (m_pendingRequest >= 0) {
        const quint8 type = quint8(m_pendingRequest);
        m_pendingRequest = -1;
        onUpdateRequest(type);
        return;
    }
    sendFrame(O15Update, 0, QByteArray(1, char(m_updateType)));
}

//   CMD 2, SUB 1, type: the box asks; answered with the same frame
void MCUAdapter_Orvan15::onUpdateRequest(quint8 type)
{
    // The file is searched again for the type the box names, which may differ from the one
    // offered. With nothing found the path becomes empty, the consent test is skipped, and the
    // open below fails and is shown as a read failure.
    m_updatePath = getUpdateFilePath(type);
    qDebug() << "recv mcu update request:" << int(type) << m_updatePath;
    if (!m_updatePath.isEmpty() && m_updatePath != m_acceptedPath) {
        // Nothing goes to the box before the user's OK.
        m_updateType = type;
        m_pendingRequest = type;
        askForUpdate();
        return;
    }
    if (retryOpenUpdateFile()) {
        m_updateType = type;
        sendFrame(O15Update, 1, QByteArray(1, char(type)));
        m_updateDialog->showUpdateDlg(true);
        m_updateDialog->updatePercent(0);
    } else {
        releaseUpdateFile();
        m_updateDialog->setUpdateFailed(kO15ReadFailed);
    }
}

//   CMD 2, SUB 2, d0, index high, index low: one packet asked for; answered
//   with CMD 2, SUB 2, d0, the index and 128 bytes of the file (0xFF past
//   its end)
void MCUAdapter_Orvan15::onPacketRequest(const quint8 *d)
{
    // High byte first: d[1] 1 and d[2] 2 give packet 258, which starts at byte 33024.
    const int index = d[1] * 256 + d[2];
    qDebug() << "recv update index:" << index;
    // Consent covers one path, so it does not carry over to another image.
    if (m_updatePath.isEmpty() || m_updatePath != m_acceptedPath) {
        qDebug() << "update packet asked for without the user's OK: not served";
        return;
    }
    if (!retryOpenUpdateFile())
        return;
    // Filled with 0xFF beforehand, so whatever the read does not overwrite is already padding. The
    // first three bytes repeat the request, which tells the box which packet this is.
    QByteArray block(kO15PacketSize + 3, char(0xFF));
    block[0] = char(d[0]);
    block[1] = char(index >> 8);
    block[2] = char(index & 0xFF);
    const qint64 offset = qint64(index) * kO15PacketSize;
    if (m_updateFile->seek(offset)) {
        const qint64 got = m_updateFile->read(block.data() + 3, kO15PacketSize);
        if (got < 0 || m_updateFile->error() != QFileDevice::NoError) {
            qDebug() << "read update file failed:" << m_updatePath << m_updateFile->errorString();
            m_updateDialog->setUpdateFailed(kO15ReadFailed);
            return;
        }
        // The packet count was worked out for m_openedSize bytes: a file that
        // has since become shorter would have 0xFF flashed as firmware and
        // end the update early. The true last packet stays padded with 0xFF.
        if (offset < m_openedSize) {
            // With 1000 bytes, packet 7 starts at 896 and must bring 104; the remaining 24 bytes
            // stay 0xFF. Any other count stops the update before the packet is sent.
            const qint64 expected = qMin<qint64>(kO15PacketSize, m_openedSize - offset);
            if (got != expected) {
                qDebug() << "update file changed:" << m_updatePath << "read" << got << "bytes of" << expected
                         << "at" << offset;
                m_updateDialog->setUpdateFailed(kO15ReadFailed);
                return;
            }
        }
        sendFrame(O15Update, 2, block);
        // A file under one packet has nothing to count: it is all sent.
        const int percent = m_packetCount > 0 ? int(double(index) / m_packetCount * 100) : 100;
        // Must come before updateFileEnd, which sets m_updateDialog to null. With 7 counted
        // packets, index 3 shows 42 percent.
        m_updateDialog->updatePercent(percent);
        if (m_updateFile->atEnd())
            updateFileEnd();
    } else if (m_updateFile->atEnd()) {
        sendFrame(O15Update, 2, block);
        updateFileEnd();
    } else if (m_updateFile->error() != QFileDevice::NoError) {
        m_updateDialog->setUpdateFailed(kO15ReadFailed);
    }
}

// Makes sure the file of m_updatePath is open, and is called for every accepted packet, so an open
// file is simply reused. A QFile whose opening failed is kept and tried again on the next call.
// Size and packet count are taken at each opening, since onPacketRequest checks its reads against
// them.
bool MCUAdapter_Orvan15::retryOpenUpdateFile()
{
    qDebug() << "retryOpenUpdateFile" << m_updatePath;
    if (m_updatePath.isEmpty())
        return false;
    // A file of another path (the box asked for the other image) is let go.
    if (m_updateFile && m_updateFile->fileName() != m_updatePath)
        releaseUpdateFile();
    if (m_updateFile) {
        qDebug() << "retryOpenUpdateFile" << m_updateFile << m_updateFile->isOpen() << m_updateFile->error()
                 << m_updateFile->errorString();
        if (!m_updateFile->isOpen() && OpenRegularFileReadOnly(*m_updateFile)) {
            m_openedSize = m_updateFile->size();
            m_packetCount = int(m_openedSize * 0.0078125);
        }
        return m_updateFile->isOpen();
    }
    if (!QFile::exists(m_updatePath))
        return false;
    m_updateFile = new QFile(m_updatePath);
    if (!OpenRegularFileReadOnly(*m_updateFile)) {
        qDebug() << "open update file failed:" << m_updatePath << m_updateFile->errorString();
        return false;
    }
    m_openedSize = m_updateFile->size();
    // Only whole packets are counted: 1000 bytes give 7, and fewer than 128 give 0, which
    // onPacketRequest shows as 100 percent.
    m_packetCount = int(m_openedSize * 0.0078125);
    return true;
}

void MCUAdapter_Orvan15::releaseUpdateFile()
{
    if (!m_updateFile)
        return;
    // Closing frees the file at once, while the object itself is deleted later by the event loop.
    // The pointer is nulled here so that the next open makes a new QFile. Calling this with no
    // file does nothing.
    m_updateFile->close();
    m_updateFile->deleteLater();
    m_updateFile = nullptr;
}

// Ends an update after its last packet and forgets the file, the consent and any open request.
// With m_updatePath empty, the next disk that arrives is searched afresh; the dialog is dropped
// too, and ensureUpdateDialog makes a new one when needed.
void MCUAdapter_Orvan15::updateFileEnd()
{
    m_updatePath.clear();
    m_acceptedPath.clear();
    m_pendingRequest = -1;
    m_askAgain = false;
    releaseUpdateFile();
    if (m_updateDialog) {
        m_updateDialog->close();
        m_updateDialog->deleteLater();
        m_updateDialog = nullptr;
    }
}
