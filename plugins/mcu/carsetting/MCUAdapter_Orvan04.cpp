/*
 * Connects a car box on a serial line with the main program: checked A0 frames become keys,
 * touches, clock, door and light events, while app, call and setting changes go back as frames. It
 * also updates the box's firmware from a disk. A found file opens a dialog, the user's OK sends an
 * offer, the box's agreement switches the line to YModem, and from then on single reply bytes
 * drive the transfer until it ends or fails. The reader thread shares only the atomic mode flag
 * with that transfer; replies are queued to the GUI thread, where file, masks and block number are
 * handled.
 */
#include "MCUAdapter_Orvan04.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovSerialPort.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

namespace {

const quint8 kA0Start = 0xA0;
const int kA0Header = 5;     // A0 L group command 00
// The smallest frame has no data: start, L, group, command, a zero byte and the sum. The number of
// data bytes is therefore the frame size minus 6.
const int kA0MinSize = 6;    // the header and the sum

enum Orvan04Group : quint8 { A0System = 0x00, A0Update = 0x02, A0Box = 0x80, A0Doors = 0x81, A0Screen = 0x82 };

// Values repeat between groups, for example 0x05 is A0Key in group 0x80 and A0CarSet in group
// 0x82, so a command means something only together with its group.
enum Orvan04Command : quint8 {
    // group 0x02
    A0UpdateOffer = 0x01,
    A0UpdateAgreed = 0x02,
    A0UpdateStart = 0x03,
    // group 0x00
    A0Ready = 0x00,
    A0Version = 0x04,
    A0Touch = 0x09,
    // group 0x80
    A0Setting = 0x02,
    A0Key = 0x05,
    A0MyCar = 0x06,
    A0Source = 0x0A,
    A0PlayPause = 0x0C,
    A0Phone = 0x0D,
    A0Clock = 0x0E,
    A0PrevNext = 0x13,
    A0Tpms = 0x18,
    A0Headlight = 0x1E,
    // group 0x82
    A0CarSet = 0x05,
};

const quint8 kA0CoreGroup = 19;
const quint8 kA0CoreKey = 33;
const quint8 kA0CoreClock = 34;
const quint8 kA0CorePlay = 48;

const unsigned kA0AppMyCar = 513;
const unsigned kA0AppCarSet = 514;
const unsigned kA0AppDvr = 515;
const unsigned kA0AppTpms = 516;
const int kA0ItemCamera = 2;
const quint8 kA0KeyRelease = 0xFF;
// Either bit counts as a call when the phone key decides between hanging up and voice dialling.
const quint64 kA0CallStates = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;

// YModem: block kinds, the box's replies, the mask of the end steps.
enum Orvan04YModem : uchar { YmSoh = 0x01, YmStx = 0x02, YmEot = 0x04, YmAck = 0x06, YmNak = 0x15, YmC = 0x43 };
// The three bits add up as the transfer moves on: 0x10 after block 0, 0x30 after the end of file,
// 0x70 after the closing block. The same reply byte is answered differently depending on them.
const int kA0MaskInfo = 0x10;     // block 0 with name and size sent
const int kA0MaskEot = 0x20;      // end of file sent
const int kA0MaskClosing = 0x40;  // the empty block 0 sent
const int kA0FirmwareMax = 8 * 1024 * 1024;
// UpdateDialog: "Read upgrade file failed!"
const int kA0ReadFailed = 2;

// The main program's key code of a box key; 0 for none.
quint8 orvan04KeyCode(quint8 key)
{
    switch (key) {
    case 0x00: return 1;     // up
    case 0x01: return 2;     // down
    case 0x02: return 3;     // left
    case 0x03: return 4;     // right
    case 0x04: return 12;
    case 0x06: return 13;
    case 0x07: return 5;     // enter
    case 0x0C: return 7;     // home
    case 0x0F: return 6;     // back
    case 0x12: return 17;    // volume up
    case 0x13: return 18;    // volume down
    default: return 0;
    }
}

// Data bytes each received frame reads; -1 for a frame the adapter ignores.
int orvan04DataNeeded(quint8 group, quint8 command)
{
    switch (group) {
    case A0System:
        if (command == A0Version)
            return 0;
        return command == A0Touch ? 5 : -1;
    case A0Box:
        switch (command) {
        case A0Key: case A0PlayPause: case A0Phone: case A0PrevNext: case A0Headlight:
            return 1;
        case A0Clock:
            return 7;
        default:
            return -1;
        }
    case A0Doors:
        return command == 0x00 ? 4 : -1;
    case A0Screen:
        return command == 0x00 ? 2 : -1;
    case A0Update:
        return command == A0UpdateAgreed ? 1 : -1;
    default:
        return -1;
    }
}

// Targets 1 and 2 each have their own file name; an empty result tells the caller that the target
// is unknown.
QString orvan04UpdateFileName(char target)
{
    switch (target) {
    case 1: return QStringLiteral("mcu_update.bin");
    case 2: return QStringLiteral("mcu_update_02.bin");
    default: return QString();
    }
}

QStringList orvan04CameraTexts()
{
    // The position in this list is the option index used by the protocol, so reordering the texts
    // would change what a choice means to the box.
    return { QString::fromUtf8("原车后视"), QString::fromUtf8("原车后视+前视"), QString::fromUtf8("加装后视"),
             QString::fromUtf8("加装后视+前视"), QString::fromUtf8("AV全景"), QString::fromUtf8("原车小屏摄像头"),
             QString::fromUtf8("VGA全景"), QString::fromUtf8("原车后视+AV全景"), QString::fromUtf8("原车全景影像") };
}

unsigned orvan04Factory(const char *key, unsigned defaultValue)
{
    return ZovApplication::instance()->getFactorySetting(QLatin1String(key), defaultValue).toUInt();
}

} // namespace

// These are static, so the touch, held-key and transfer state is shared by the class and not kept
// per adapter object. statrtUpdateMCUFile resets the three update values before each transfer.
bool MCUAdapter_Orvan04::s_touching = false;
quint8 MCUAdapter_Orvan04::s_heldKey = 0;
int MCUAdapter_Orvan04::gUpdateMasks = 0;
QByteArray MCUAdapter_Orvan04::gLastUpdateByteArray;
uchar MCUAdapter_Orvan04::gUpdateBlockNumber = 1;

MCUAdapter_Orvan04::MCUAdapter_Orvan04(QObject *parent)
    : MCUAdapter(parent)
    , m_list(*CarSettingFamily::of(4), this)
{
    AppendAppTitle(kA0AppMyCar, tr("My car"));
    AppendAppTitle(kA0AppCarSet, tr("Car setting"));
    AppendAppTitle(kA0AppDvr, AppTitleFromAppId(APP_ID_DVR));
    AppendAppTitle(kA0AppTpms, AppTitleFromAppId(APP_ID_TPMS));

    if (orvan04Factory("EnableBackToCar", 1) == 1)
        postLauncherIcon(kA0AppMyCar, ":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png");
    // The order list is built alongside the icons: DVR, tyre pressure and car settings enter it
    // only when their factory setting is 1, and the settings app is appended last.
    QVariantList order{ int(kA0AppMyCar), int(APP_ID_MUSIC), int(APP_ID_CARPLAY), int(APP_ID_CARLIFE),
                        int(APP_ID_ANDROID_AUTO), 3, int(APP_ID_VIDEO) };
    if (orvan04Factory("EnableAvin", 1) == 1) {
        order << int(kA0AppDvr);
        postLauncherIcon(kA0AppDvr, ":/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png");
    }
    if (orvan04Factory("EnableTPMS", 0) == 1) {
        order << int(kA0AppTpms);
        postLauncherIcon(kA0AppTpms, ":/launcher/tpms_di_n.png,:/launcher/tpms_di_h.png");
    }
    // When true, the box draws its own settings page and showApp asks for it. When false, onInited
    // builds the local settings list instead.
    m_boxCarSettings = orvan04Factory("EnableMCUCarSet", 1) == 1;
    if (m_boxCarSettings) {
        order << int(kA0AppCarSet);
        postLauncherIcon(kA0AppCarSet, ":/launcher/carset_di_n.png,:/launcher/carset_di_h.png");
    }
    order << int(APP_ID_SETTING);
    auto *event = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY);
    event->setParams(APP_NOTIFY_LAUNCHER_APP_ORDER, 0);
    event->setVariantParam(order);
    // postEvent takes ownership of the heap event and delivers it later from the event loop, so
    // the launcher does not handle it while this constructor is still running.
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

// The dialog belongs to the window manager.
MCUAdapter_Orvan04::~MCUAdapter_Orvan04()
{
    closeUpdateFile();
}

void MCUAdapter_Orvan04::postLauncherIcon(unsigned appId, const char *icons)
{
    auto *event = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
    event->setParams(appId, 0);
    event->setStringParams(QString::fromLatin1(icons));
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

int MCUAdapter_Orvan04::getPackageMinSize()
{
    return kA0MinSize;
}

// Returns -1 when no start byte follows. 0xA0 may also occur inside data, so a hit is only a
// candidate until length and sum agree.
int MCUAdapter_Orvan04::findPackageStartSig(int from)
{
    return m_recvBuffer.indexOf(char(kA0Start), from);
}

// L + 3; a length below 3 leaves no room for the header: no frame starts here.
int MCUAdapter_Orvan04::getPackageSize(int start)
{
    if (start + 1 >= m_recvBuffer.size())
        return 0;
    // L counts group, command, the zero byte and the data; start, L itself and the sum make the
    // other 3. One data byte gives L = 4 and a frame of 7 bytes. The 0 above means that the length
    // byte has not arrived yet.
    const int length = quint8(m_recvBuffer.at(start + 1));
    return length < 3 ? 0 : length + 3;
}

bool MCUAdapter_Orvan04::isAvaliablePackage(int start, int end, int size)
{
    if (size < kA0MinSize || end >= m_recvBuffer.size())
        return false;
    // The sum covers everything between the start byte and the sum itself. For a 7-byte frame that
    // is 5 bytes beginning at start + 1.
    return getMcuProtocolCheckSum(m_recvBuffer, start + 1, size - 2) == quint8(m_recvBuffer.at(end));
}

// Reader thread. While YModem runs only the last byte of a chunk counts; it
// goes to the GUI thread, queued, so replies keep their order.
void MCUAdapter_Orvan04::onReadDeviceDatas(const QByteArray &bytes)
{
    // Outside an update the base class collects and splits frames. During one, replies are bare
    // bytes without a frame and would never pass that parser.
    if (!m_yModemMode.loadAcquire()) {
        MCUAdapter::onReadDeviceDatas(bytes);
        return;
    }
    qDebug() << "read update datas:" << bytes.toHex().toUpper().constData();
    if (bytes.isEmpty())
        return;
    // An acknowledge and a 'C' arriving in one chunk thus count as the 'C', which is the reply
    // that asks for the next data.
    const quint8 reply = quint8(bytes.at(bytes.size() - 1));
    QMetaObject::invokeMethod(this, [this, reply] { onYModemReply(reply); }, Qt::QueuedConnection);
}

void MCUAdapter_Orvan04::getPortSettings(PortSettings &settings)
{
    const unsigned speed = orvan04Factory("MCUBaudSpeed", 0);
    // A factory speed that the port class does not accept falls back to 19200 baud; the line is
    // always 8 data bits, no parity, 1 stop bit.
    settings.BaudRate = ZovSerialPort::isValidBaudSpeed(speed) ? BaudRateType(speed) : BaudRateType(19200);
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

// Adds the bytes modulo 256. An empty or out-of-bounds range gives 0 instead of reading past the
// frame.
quint8 MCUAdapter_Orvan04::getMcuProtocolCheckSum(const QByteArray &frame, int start, int count)
{
    if (start < 0 || count <= 0 || start + count > frame.size())
        return 0;
    quint8 sum = 0;
    for (int i = start; i < start + count; ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return sum;
}

quint8 MCUAdapter_Orvan04::getPackageCheckSum(const QByteArray &frame, int start, int count)
{
    return getMcuProtocolCheckSum(frame, start, count);
}

QByteArray MCUAdapter_Orvan04::makeMcuProtocolPackage(uchar group, uchar command, const char *data, uchar length)
{
    // L is one byte and holds n + 3, so 252 data bytes are the most a frame can carry; longer
    // input is cut. Null data gives a frame without data, whatever length says.
    const int n = data ? qMin<int>(length, 252) : 0;
    QByteArray frame;
    frame.reserve(n + kA0MinSize);
    frame.append(char(kA0Start)).append(char(n + 3)).append(char(group)).append(char(command)).append('\0');
    if (n > 0)
        frame.append(data, n);
    // The sum is taken before it is appended, so size - 1 leaves out just the start byte. The
    // ready frame becomes A0 04 00 00 00 01 05, where 05 is 04 + 01.
    frame.append(char(getMcuProtocolCheckSum(frame, 1, frame.size() - 1)));
    return frame;
}

void MCUAdapter_Orvan04::sendMcuProtocolData(uchar group, uchar command, const char *data, uchar length)
{
    writeDatas(makeMcuProtocolPackage(group, command, data, length));
}

void MCUAdapter_Orvan04::sendReadyPackage()
{
    const char ready = 1;
    sendMcuProtocolData(A0System, A0Ready, &ready, 1);
}

// Sends the ready frame once app changes are already connected. The local list is built only when
// the box has no settings page of its own.
void MCUAdapter_Orvan04::onInited()
{
    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &MCUAdapter_Orvan04::onModeAppChange);
    sendReadyPackage();
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &MCUAdapter_Orvan04::onDiskStatusChange);
    if (m_boxCarSettings)
        return;
    m_list.initPage();
    if (QAbstractItemView *view = m_list.listView()) {
        // The list's own click handler is removed and the adapter's slot takes its place and
        // forwards to it. With both connected, one click would be handled twice.
        disconnect(view, &QAbstractItemView::clicked, &m_list, &CarSettingList::onItemListViewClicked);
        connect(view, &QAbstractItemView::clicked, this, &MCUAdapter_Orvan04::onItemListViewClicked);
    }
}

void MCUAdapter_Orvan04::translateApp()
{
    TranslateAppTitle(kA0AppMyCar, tr("My car"));
    TranslateAppTitle(kA0AppCarSet, tr("Car setting"));
    TranslateAppTitle(kA0AppDvr, AppTitleFromAppId(APP_ID_DVR));
    TranslateAppTitle(kA0AppTpms, AppTitleFromAppId(APP_ID_TPMS));
}

QString MCUAdapter_Orvan04::setItemName(int id) const
{
    return id == kA0ItemCamera ? QString::fromUtf8("后视选择") : QString();
}

QStringList MCUAdapter_Orvan04::setItemValueTexts(int id) const
{
    return id == kA0ItemCamera ? orvan04CameraTexts() : QStringList();
}

//   80 02: item, option index
void MCUAdapter_Orvan04::sendSettingToMcu(int id, int valueIndex)
{
    const char data[2] = { char(id), char(valueIndex) };
    sendMcuProtocolData(A0Box, A0Setting, data, 2);
}

// Opening one of these sub-apps only sends a request, since the page itself is drawn by the box.
// The DVR is requested as source 12 through the same command that onModeAppChange uses; other ids
// send nothing.
void MCUAdapter_Orvan04::showApp(unsigned appId)
{
    char data = 1;
    switch (appId) {
    case kA0AppMyCar:
        sendMcuProtocolData(A0Box, A0MyCar, &data, 1);
        break;
    case kA0AppCarSet:
        sendMcuProtocolData(A0Screen, A0CarSet, &data, 1);
        break;
    case kA0AppDvr:
        data = 12;
        sendMcuProtocolData(A0Box, A0Source, &data, 1);
        break;
    case kA0AppTpms:
        sendMcuProtocolData(A0Box, A0Tpms, &data, 1);
        break;
    default:
        break;
    }
}

//   80 0A: the source the unit plays
void MCUAdapter_Orvan04::onModeAppChange(uint appId, uint oldAppId)
{
    Q_UNUSED(oldAppId);
    char source;
    switch (appId) {
    case APP_ID_MAIN: source = 0; break;
    case APP_ID_MUSIC: source = 3; break;
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_ANDROID_AUTO: source = 13; break;
    case APP_ID_VIDEO: source = 2; break;
    // Apps without a source number send nothing, so the box hears no change when, for example, the
    // settings open.
    default: return;
    }
    sendMcuProtocolData(A0Box, A0Source, &source, 1);
}

//   80 0D: 0 a call, 2 none; only when exactly one call bit changed
void MCUAdapter_Orvan04::zovAppStateChange(quint64 states, quint64 changed)
{
    // The comparison is for equality, so a change of both call bits at once, or of a call bit
    // along with another state, sends nothing. The masked state then tells whether that one call
    // began or ended.
    if (changed != APP_STATE_BT_CALL && changed != APP_STATE_OTHER_CALL)
        return;
    const char state = (states & changed) ? 0 : 2;
    sendMcuProtocolData(A0Box, A0Phone, &state, 1);
}

void MCUAdapter_Orvan04::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

// The user's OK: the update is offered to the box.
void MCUAdapter_Orvan04::onAcceptUpdate()
{
    readyToUpdateMCU(m_updateTarget);
}

// Forgets the file and withdraws the offer, so a late agreement from the box is ignored and the
// next mounted disk is searched again.
void MCUAdapter_Orvan04::onRejectUpdate()
{
    qDebug() << "update declined:" << m_updateFilePath;
    m_updateFilePath.clear();
    m_updateOffered = false;
    closeUpdateFile();
}

// A mounted disk is searched while no update runs; a removed one ends the
// update whose file it held.
void MCUAdapter_Orvan04::onDiskStatusChange(int device, int status)
{
    Q_UNUSED(device);
    if (status == 1) {
        if (m_updateOffered || m_yModemMode.loadAcquire()) {
            qDebug() << "update running: disk not searched";
            return;
        }
        // Target 2 is looked for only when target 1 has no file, so one mounted disk leads to one
        // dialog.
        if (!checkFlashwrightFile(1, false) && !checkFlashwrightFile(2, false))
            return;
        // The file carries no signature: nothing goes to the box without the
        // user's OK, marker or not.
        const QString marker = QFileInfo(m_updateFilePath).absolutePath() + QStringLiteral("/autoupdate");
        if (QFile::exists(marker))
            qDebug() << "autoupdate beside the update file: waiting for the user";
    } else if (status == 0 && !m_updateFilePath.isEmpty()) {
        // The event does not say whose disk went away. If the file still exists, another disk was
        // removed and the update goes on.
        if (QFile::exists(m_updateFilePath))
            return;
        qDebug() << "update file removed:" << m_updateFilePath;
        failUpdate();
    }
}

// Slots 1 to 10; the highest slot holding the file wins.
bool MCUAdapter_Orvan04::checkFlashwrightFile(char target, bool)
{
    const QString name = orvan04UpdateFileName(target);
    if (name.isEmpty())
        return false;
    QString found;
    // The break leaves only the partition loop. Within a slot the first match counts, while a
    // later slot overwrites an earlier one.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot) {
        const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(slot));
        for (const QString &partition : partitions) {
            const QString candidate = partition + QStringLiteral("flashwright4/") + name;
            if (QFile::exists(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    if (found.isEmpty())
        return false;
    qDebug() << "find update file:" << found;
    m_updateFilePath = found;
    m_updateTarget = target;
    // The dialog is created once and reused, so its signals are connected a single time and one OK
    // leads to one offer.
    if (!m_updateDialog) {
        m_updateDialog = new UpdateDialog(nullptr);
        connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan04::onAcceptUpdate);
        connect(m_updateDialog, &UpdateDialog::rejectUpdate, this, &MCUAdapter_Orvan04::onRejectUpdate);
    }
    m_updateDialog->showUpdateDlg(true);
    return true;
}

// True when the file is open; an empty or oversized file is refused.
bool MCUAdapter_Orvan04::tryOpenUpdateFile(char target)
{
    if (m_updateFilePath.isEmpty() || target != m_updateTarget)
        checkFlashwrightFile(target, false);
    if (!m_updateFile && !m_updateFilePath.isEmpty()) {
        m_updateFile = new QFile(m_updateFilePath);
        if (!OpenRegularFileReadOnly(*m_updateFile)) {
            qDebug() << "sendUpdateFileData Failed, Code:" << m_updateFile->error() << m_updateFile->errorString();
            // closeUpdateFile deletes the file object, so the error has to be logged first. The
            // path is kept here, and a later call can try again; a refused size clears it.
            closeUpdateFile();
            if (m_updateDialog)
                m_updateDialog->setUpdateFailed(kA0ReadFailed);
        } else if (m_updateFile->size() <= 0 || m_updateFile->size() > kA0FirmwareMax) {
            qDebug() << "update file refused:" << m_updateFilePath << "size" << m_updateFile->size();
            closeUpdateFile();
            m_updateFilePath.clear();
            if (m_updateDialog)
                m_updateDialog->setUpdateFailed(kA0ReadFailed);
        }
    }
    const bool open = m_updateFile && m_updateFile->isOpen();
    qDebug() << "tryOpenUpdateFile:" << open;
    return open;
}

//   02 01 target: the unit has an update for it
void MCUAdapter_Orvan04::readyToUpdateMCU(char target)
{
    // Opens the file before offering it, so the box is not told of an update whose file cannot be
    // read.
    if (m_updateFilePath.isEmpty() || !tryOpenUpdateFile(target))
        return;
    m_updateOffered = true;
    sendMcuProtocolData(A0Update, A0UpdateOffer, &target, 1);
}

//   02 02 target from the box: it is ready. Only an offered update starts:
//   02 03 target, and the line carries YModem from the first block.
void MCUAdapter_Orvan04::statrtUpdateMCUFile(char target)
{
    // Three things must hold: the user has accepted, the box names the same target, and no
    // transfer is running. A repeated agreement would otherwise reset the block number in the
    // middle of a file.
    if (!m_updateOffered || target != m_updateTarget || m_yModemMode.loadAcquire()) {
        qDebug() << "update agreement for target" << int(target) << "without an offer: ignored";
        return;
    }
    gUpdateMasks = 0;
    gUpdateBlockNumber = 1;
    gLastUpdateByteArray.clear();
    // On before 02 03 leaves: the box's first 'C' may follow at once.
    m_yModemMode.storeRelease(1);
    sendMcuProtocolData(A0Update, A0UpdateStart, &target, 1);
    // The rewind makes the first data block start at byte 0, and onYModemReply relies on position
    // 0 to know that no data has been sent yet.
    if (!tryOpenUpdateFile(target) || !m_updateFile->seek(0))
        failUpdate();
}

// Moves the transfer one step per reply. The usual path is 'C' for block 0, 'C' for the first data
// block, an acknowledge for each further block, then end of file, 'C' for the empty closing block,
// and a last acknowledge that ends it.
void MCUAdapter_Orvan04::onYModemReply(quint8 reply)
{
    // Replies are queued, so one may still arrive after the update has ended or failed; it must
    // not start anything.
    if (!m_yModemMode.loadAcquire())
        return;
    switch (reply) {
    case YmC:
        qDebug() << "C UpdateMask:" << gUpdateMasks << (gUpdateMasks & kA0MaskInfo);
        if (!(gUpdateMasks & kA0MaskInfo)) {
            sendUpdateFileInfo();
        } else if (gUpdateMasks & kA0MaskEot) {
            gUpdateMasks |= kA0MaskClosing;
            const QByteArray empty(128, '\0');
            sendYModemDatas(YmSoh, 0, empty.constData(), empty.size());
        } else {
            sendUpdateFileData(1024);
        }
        break;
    case YmAck:
        // Tested first, because after the closing block an acknowledge means the box has
        // everything. The update is ended before the reboot is requested, which closes the file
        // and returns the line to normal frames.
        if (gUpdateMasks & kA0MaskClosing) {
            qDebug() << "update sent: reboot requested";
            endUpdate();
            RequestRebootSystem();
            // The dialog's reboot lock goes with it: the reboot follows.
            if (m_updateDialog)
                m_updateDialog->setVisible(false);
        } else if (m_updateFile && m_updateFile->pos() > 0) {
            sendUpdateFileData(1024);
        }
        break;
    case YmNak:
        // The closing block is resent like any other; EOT is repeated.
        if ((gUpdateMasks & kA0MaskEot) && !(gUpdateMasks & kA0MaskClosing)) {
            sendYModemDatas(YmEot, 0, nullptr, 0);
        } else if (!gLastUpdateByteArray.isEmpty()) {
            qDebug() << "ReSend Last Update Datas:" << gLastUpdateByteArray.size();
            writeDatas(gLastUpdateByteArray);
        }
        break;
    default:
        break;
    }
}

// Block 0: the file name, a zero byte, the size in decimal, zero bytes.
void MCUAdapter_Orvan04::sendUpdateFileInfo()
{
    if ((!m_updateFile || !m_updateFile->isOpen()) && !tryOpenUpdateFile(m_updateTarget))
        return;
    // Set once the file is known to be open. If opening fails the bit stays clear, and the next
    // 'C' tries block 0 again.
    gUpdateMasks |= kA0MaskInfo;
    const QString name = QFileInfo(m_updateFilePath).fileName();
    m_announcedSize = m_updateFile->size();
    const QString size = QString::number(m_announcedSize);
    // For mcu_update.bin with 50000 bytes this is 14 + 1 + 5 = 20 bytes, followed by 108 zeros.
    // The cut at 128 keeps the padding count from going negative.
    QByteArray block = (name.toLocal8Bit() + '\0' + size.toLatin1()).left(128);
    block.append(QByteArray(128 - block.size(), '\0'));
    sendYModemDatas(YmSoh, 0, block.constData(), block.size());
    qDebug() << "sendUpdateFileInfo" << name << size;
}

// Up to size bytes: under 128 padded to a 128-byte block, between 128 and
// 1024 to a 1024-byte block; nothing left: EOT once.
void MCUAdapter_Orvan04::sendUpdateFileData(int size)
{
    if (!m_updateFile)
        return;
    const qint64 offset = m_updateFile->pos();
    QByteArray chunk = m_updateFile->read(size);
    // Block 0 gave the box the size: a file that has since changed length
    // would end the transfer early with zeros flashed as firmware.
    const qint64 expected = qBound<qint64>(0, m_announcedSize - offset, size);
    if (m_updateFile->error() == QFileDevice::NoError && chunk.size() != expected) {
        qDebug() << "update file changed:" << m_updateFilePath << "read" << chunk.size() << "bytes of" << expected
                 << "at" << offset;
        failUpdate();
        return;
    }
    if (!chunk.isEmpty()) {
        const int read = chunk.size();
        // A remainder of 100 bytes goes out as a 128-byte block and one of 452 as a 1024-byte
        // block. Exactly 128 or 1024 need no padding. The box can drop the zeros because it knows
        // the size from block 0.
        if (read < 128)
            chunk.append(QByteArray(128 - read, '\0'));
        else if (read > 128 && read < 1024)
            chunk.append(QByteArray(1024 - read, '\0'));
        qDebug() << "sendUpdateFileData" << read << (m_updateFile->atEnd() ? "true" : "false");
        // Numbering starts at 1, since block 0 carried the name, and the one-byte counter wraps
        // from 255 to 0 in long files.
        sendYModemDatas(chunk.size() == 128 ? YmSoh : YmStx, gUpdateBlockNumber++, chunk.constData(), chunk.size());
        if (m_updateDialog) {
            // Uses the position after the read, so 2048 of 8192 bytes show as 25 percent.
            const double done = double(m_updateFile->pos()) / double(m_updateFile->size());
            m_updateDialog->updatePercent(int(done * 100));
        }
        return;
    }
    if (m_updateFile->error() == QFileDevice::NoError && m_updateFile->atEnd()) {
        qDebug() << "sendUpdateFileData End" << gUpdateMasks;
        // The acknowledge of the end-of-file byte comes through here again with nothing left to
        // read; the bit keeps a second one from being sent.
        if (!(gUpdateMasks & kA0MaskEot)) {
            gUpdateMasks |= kA0MaskEot;
            sendYModemDatas(YmEot, 0, nullptr, 0);
        }
    } else if (m_updateFile->error() != QFileDevice::NoError) {
        qDebug() << "sendUpdateFileData Failed, Code:" << m_updateFile->error() << m_updateFile->errorString();
        failUpdate();
    }
}

//   SOH|STX number 255-number data CRC(high, low), or the kind byte alone
void MCUAdapter_Orvan04::sendYModemDatas(uchar kind, uchar number, const char *data, int length)
{
    // The number is followed by its complement, so block 1 carries 01 FE. Whole blocks are 133 or
    // 1029 bytes long. The CRC covers the data alone, padding included.
    QByteArray bytes(1, char(kind));
    if (kind == YmSoh || kind == YmStx) {
        const quint16 crc = CRC16_YMODEM(data, length);
        bytes.append(char(number)).append(char(255 - number)).append(data, length);
        bytes.append(char(crc >> 8)).append(char(crc & 0xFF));
    }
    // Kept before writing, so that a refusal from the box can be answered with exactly the same
    // bytes.
    gLastUpdateByteArray = bytes;
    writeDatas(bytes);
}

// Polynomial 0x1021, initial value 0, no reflection, no final XOR.
quint16 MCUAdapter_Orvan04::CRC16_YMODEM(const char *data, int length)
{
    // Each byte enters at the top of the register and is shifted out highest bit first. The
    // table-free loop costs eight steps a byte, at most 8192 for a block.
    quint16 crc = 0;
    for (int i = 0; i < length; ++i) {
        crc ^= quint16(quint8(data[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Shared end of success and failure. Clearing the mode lets the reader thread parse frames again,
// and clearing the path makes a later disk removal a matter of no interest.
void MCUAdapter_Orvan04::endUpdate()
{
    m_yModemMode.storeRelease(0);
    m_updateOffered = false;
    m_updateFilePath.clear();
    closeUpdateFile();
}

// Failure 2 on the dialog; box frames are decoded again.
void MCUAdapter_Orvan04::failUpdate()
{
    endUpdate();
    if (m_updateDialog)
        m_updateDialog->setUpdateFailed(kA0ReadFailed);
}

// Callers may reach this with no file open, and the pointer is set to null so that a second call
// does nothing.
void MCUAdapter_Orvan04::closeUpdateFile()
{
    if (!m_updateFile)
        return;
    m_updateFile->close();
    delete m_updateFile;
    m_updateFile = nullptr;
}

void MCUAdapter_Orvan04::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

void MCUAdapter_Orvan04::sendToCore(quint8 command, const QByteArray &data)
{
    // The size goes into one byte, so data must stay under 256 bytes; the callers here send
    // between 1 and 6.
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kA0CoreGroup, command,
                                                   reinterpret_cast<const quint8 *>(data.constData()),
                                                   quint8(data.size())));
}

// A full click, press then release, for box commands that report a single action and no separate
// release.
void MCUAdapter_Orvan04::clickKey(int key)
{
    ZovApplication *app = ZovApplication::instance();
    app->simulateKey(unsigned(key), true, false);
    app->simulateKey(unsigned(key), false, false);
}

// Splits checked frames by group and command. Unknown ones are dropped silently, known ones that
// are too short with a log line, and only then is the data pointer passed to a handler.
void MCUAdapter_Orvan04::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < kA0MinSize)
        return;
    const quint8 group = quint8(frame.at(2));
    const quint8 command = quint8(frame.at(3));
    const int needed = orvan04DataNeeded(group, command);
    if (needed < 0)
        return;
    // The data bytes between the header and the sum.
    const int n = frame.size() - kA0MinSize;
    if (n < needed) {
        qDebug("MCUAdapter_Orvan04: dropped a frame of group 0x%02X command 0x%02X with %d data bytes", group,
               command, n);
        return;
    }
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + kA0Header;
    switch (group) {
    case A0System:
        if (command == A0Version)
            onVersion(frame);
        else
            onTouch(d);
        return;
    case A0Box:
        switch (command) {
        case A0Key:
            onKey(d);
            return;
        case A0PlayPause:
            //   0 pause, 1 play
            if (d[0] <= 1)
                sendToCore(kA0CorePlay, QByteArray(1, char(d[0])));
            return;
        case A0Phone:
            onPhoneKey(d);
            return;
        case A0Clock:
            onClock(d);
            return;
        case A0PrevNext:
            if (d[0] == 0)
                clickKey(Qt::Key_MediaPrevious);
            else if (d[0] == 1)
                clickKey(Qt::Key_MediaNext);
            return;
        case A0Headlight:
            onHeadlight(d);
            return;
        default:
            return;
        }
    case A0Doors:
        onDoors(d);
        return;
    case A0Update:
        statrtUpdateMCUFile(char(d[0]));
        return;
    case A0Screen:
        //   20 6: the voice key
        if (d[0] == 20 && d[1] == 6)
            sendToCore(kA0CoreKey, QByteArray::fromHex("0117"));
        return;
    default:
        return;
    }
}

//   N = L - 3 text bytes, up to the first zero byte
void MCUAdapter_Orvan04::onVersion(const QByteArray &frame)
{
    // With L = 8 there are 5 text bytes at positions 5 to 9 and the sum at 10, so the frame must
    // hold 11 bytes. The test below rejects a length that would reach into the sum or beyond.
    const int n = quint8(quint8(frame.at(1)) - 3);
    if (kA0Header + n >= frame.size())
        return;
    QByteArray text = frame.mid(kA0Header, n);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(text));
}

//   d0 1 touching, 0 lifted; d1..d2 x, d3..d4 y, low byte first
void MCUAdapter_Orvan04::onTouch(const quint8 *d)
{
    // Low byte first: d1 = 0x20 and d2 = 0x03 give 32 + 768 = 800.
    const int x = d[1] + 256 * d[2];
    const int y = d[3] + 256 * d[4];
    int type;
    if (d[0] == 1)
        type = s_touching ? 5 : 2;
    else if (d[0] == 0)
        type = 3;
    else
        return;
    s_touching = d[0] == 1;
    ZovApplication::instance()->simulateMouse(type, x, y);
}

// A press of a new key (the old one gets no release), a repeat of the held
// one; 0xFF releases the held key.
void MCUAdapter_Orvan04::onKey(const quint8 *d)
{
    if (d[0] == kA0KeyRelease) {
        // Zero means that no key is held, which works because orvan04KeyCode uses 0 for keys
        // without a code. A release with nothing held is dropped.
        if (s_heldKey == 0)
            return;
        const char data[2] = { 3, char(s_heldKey) };
        s_heldKey = 0;
        sendToCore(kA0CoreKey, QByteArray(data, 2));
        return;
    }
    const quint8 code = orvan04KeyCode(d[0]);
    if (code == 0)
        return;
    // Box key 0x07 has code 5: its first frame sends 01 05, each repeat 02 05, and the 0xFF frame
    // 03 05. Keys without a code return above and leave the held key as it was.
    const quint8 state = s_heldKey == code ? 2 : 1;
    const char data[2] = { char(state), char(code) };
    sendToCore(kA0CoreKey, QByteArray(data, 2));
    if (state == 1)
        s_heldKey = code;
}

//   0 call or hang up (voice dial outside a call), 2 hang up
void MCUAdapter_Orvan04::onPhoneKey(const quint8 *d)
{
    if (d[0] == 0) {
        // The call state is read when the key is pressed, so one button both ends a running or
        // ringing call and starts voice dialling when there is none.
        const quint64 states = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
        clickKey((states & kA0CallStates) ? Qt::Key_ToggleCallHangup : Qt::Key_VoiceDial);
    } else if (d[0] == 2) {
        clickKey(Qt::Key_Hangup);
    }
}

//   d1 year byte, d2 month, d3 day, d4 hour, d5 minute, d6 second: the main
//   program adds 2000 to year byte + 48
void MCUAdapter_Orvan04::onClock(const quint8 *d)
{
    QByteArray data(6, 0);
    data[0] = char(quint8(d[1] + 48));
    // d0 is not passed on, so the fields move down by one: the month from d2 lands in data[1] and
    // the second from d6 in data[5].
    for (int i = 1; i < 6; ++i)
        data[i] = char(d[i + 1]);
    sendToCore(kA0CoreClock, data);
}

// The main program keeps app-state bit 0x8 (lights on).
void MCUAdapter_Orvan04::onHeadlight(const quint8 *d)
{
    ZovEvent event(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    // Any value other than 1 removes the state. The event is handled before sendEvent returns, so
    // it can live on the stack.
    event.setParams(d[0] == 1 ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

//   d0 front left, d1 rear left, d2 front right, d3 rear right: 1 open
void MCUAdapter_Orvan04::onDoors(const quint8 *d)
{
    // The box lists the left side first, while the word puts both front doors in the low bits;
    // hence d1 sets 0x04 and d2 sets 0x02. Both front doors open, data 1 0 1 0, give 0x03, and all
    // closed gives 0.
    quint64 word = 0;
    if (d[0] == 1)
        word |= 0x01;
    if (d[1] == 1)
        word |= 0x04;
    if (d[2] == 1)
        word |= 0x02;
    if (d[3] == 1)
        word |= 0x08;
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_DOORS, word);
    ZovApplication::instance()->dispatchZovEvent(&event);
}
