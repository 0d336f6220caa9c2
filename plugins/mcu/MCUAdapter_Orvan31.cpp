/*
 * Links the unit to a box that speaks 55 AA frames: onRecvMcuProtocol checks a frame once, then
 * hands its data to a decoder that clicks a key, simulates the mouse, updates the climate display
 * or notifies other apps. The other half sends firmware to the box. onDiskStatusChange copies a
 * marked hex file, the user accepts it, onStartUpdateMCU loads and announces it, and the box
 * fetches it packet by packet until it reports state 255. A set m_updateFilePath means a file is
 * chosen, a non-empty updateData that sending has begun.
 */
#include "MCUAdapter_Orvan31.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"
#include "carsetting/CarSettingBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QVariant>

namespace {

// Type 0x01: the unit's own frames.
const quint8 kTypeSystem = 0x01;
const quint8 kCmdStart = 0x01;
const quint8 kCmdEcho = 0x02;
const quint8 kCmdPower = 0x03;
const quint8 kCmdVolume = 0x0A;
const quint8 kCmdSetupWord = 0x75;
const quint8 kCmdDataSet = 0x76;
// Type 0x02: the car.
const quint8 kTypeCar = 0x02;
const quint8 kCmdSteering = 0x09;
const quint8 kCmdRadar = 0x0B;
const quint8 kCmdClimate = 0x0E;
const quint8 kCmdStatus = 0x30;
// Type 0x05: keys and touch.
const quint8 kTypeInput = 0x05;
const quint8 kCmdKey = 0x12;
const quint8 kCmdTouch = 0x13;
// Type 0x07: the box's firmware update and version.
const quint8 kTypeUpdate = 0x07;
const quint8 kCmdAnnounce = 0x10;
const quint8 kCmdPacket = 0x11;
const quint8 kCmdUpdateState = 0x12;
const quint8 kCmdVersionSecond = 0x20;
const quint8 kCmdVersionFirst = 0x21;

const unsigned kPowerKey = 0x010000B7;
const quint64 kVolumeOverlay = 0x1013;
const int kPacketSize = 128;
const qint64 kHexSizeLimit = 524288;
const int kReadFailed = 2;   // the dialog's "Read upgrade file failed!"
const char kMarker[] = "2353575F555023";   // "#SW_UP#" as hex text
const char kUpdateCopy[] = "/tmp/mcu_update.hex";

// The data bytes a decoder reads; -1: a frame the adapter does not take.
int orvan31DataWanted(quint8 type, quint8 command)
{
    struct Row {
        quint8 type;
        quint8 command;
        int wanted;
    };
    // The counts are minimums, and the decoders index their data on the strength of them, so a row
    // must cover the highest byte its decoder reads without a further check. A new command also
    // needs its own branch in the dispatch: under type 0x05 whatever is not a key goes to onTouch,
    // and under 0x07 the fallback is onVersion.
    static const Row rows[] = {
        { kTypeSystem, kCmdEcho, 0 },          { kTypeSystem, kCmdPower, 1 },
        { kTypeSystem, kCmdVolume, 1 },        { kTypeSystem, kCmdSetupWord, 4 },
        { kTypeSystem, kCmdDataSet, 1 },       { kTypeCar, kCmdSteering, 1 },
        { kTypeCar, kCmdRadar, 8 },            { kTypeCar, kCmdClimate, 4 },
        { kTypeCar, kCmdStatus, 1 },           { kTypeInput, kCmdKey, 1 },
        { kTypeInput, kCmdTouch, 5 },          { kTypeUpdate, kCmdAnnounce, 0 },
        { kTypeUpdate, kCmdPacket, 4 },        { kTypeUpdate, kCmdUpdateState, 1 },
        { kTypeUpdate, kCmdVersionSecond, 0 }, { kTypeUpdate, kCmdVersionFirst, 0 },
    };
    for (const Row &row : rows) {
        if (row.type == type && row.command == command)
            return row.wanted;
    }
    return -1;
}

unsigned orvan31Key(quint8 code)
{
    static const struct {
        quint8 code;
        unsigned key;
    } keys[] = {
        { 0x19, Qt::Key_Home },      { 0x20, 0x010000D7 },         { 0x23, Qt::Key_Call },
        { 0x24, Qt::Key_Hangup },    { 0x36, Qt::Key_Launch2 },    { 0x3B, Qt::Key_MediaNext },
        { 0x3C, Qt::Key_MediaPrevious }, { 0x3F, Qt::Key_Back },  { 0x40, Qt::Key_Enter },
        { 0x41, Qt::Key_Right },     { 0x42, Qt::Key_Left },       { 0x51, Qt::Key_Up },
        { 0x52, Qt::Key_Down },      { 0x53, Qt::Key_Launch5 },    { 0x54, Qt::Key_Launch6 },
        { 0xE3, 0x010000E3 },        { 0xF1, Qt::Key_VoiceDial },
    };
    for (const auto &row : keys) {
        if (row.code == code)
            return row.key;
    }
    return KeyBoxAdapter::NoKey;
}

QString orvan31StateText(quint8 state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Bootloader");
    case 1:
        return QStringLiteral("Upgrading");
    case 2:
        return QStringLiteral("Upgrade failed, CRC error");
    case 3:
        return QStringLiteral("Upgrade failed, Can not find MagicString");
    case 255:
        return QStringLiteral("Upgrade successed");
    default:
        return QString();
    }
}

// Lowest byte first whatever the host's byte order: 0x00012C80 becomes 80 2C 01 00.
QByteArray orvan31Low32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// One line of at most 63 characters, as a 64-byte readLine gives it; empty
// at the end.
QByteArray orvan31ReadLine(QIODevice &file)
{
    // A record of 16 data bytes takes 45 characters with CR LF, well inside the 63. A longer line
    // is not skipped but comes out in pieces over several calls.
    char buffer[64];
    const qint64 got = file.readLine(buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
}

} // namespace

MCUAdapter_Orvan31::MCUAdapter_Orvan31(QObject *parent)
    : KeyBoxAdapter(parent, 115200, KeyBoxFrame::Frame55AA)
    , airCondition(nullptr)
{
}

// The update dialog belongs to the window manager.
MCUAdapter_Orvan31::~MCUAdapter_Orvan31() = default;

QByteArray MCUAdapter_Orvan31::makeMCUPackage(unsigned char type, unsigned char command, const unsigned char *data,
                                              unsigned char n)
{
    // At most 253 data bytes fit the length byte.
    return KeyBoxFrame::make55AA(type, command, reinterpret_cast<const char *>(data), data ? n : 0);
}

quint8 MCUAdapter_Orvan31::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::sum(bytes, start, count);
}

// Bit 7 is the sign, and the low seven bits scale 0 to 127 onto 0 to 40, cut to whole numbers:
// 0x40 gives 20 and 0xFF gives -40.
int MCUAdapter_Orvan31::steeringAngle(quint8 byte)
{
    const int angle = int(float(byte & 0x7F) / 127 * 40);
    return (byte & 0x80) ? -angle : angle;
}

QString MCUAdapter_Orvan31::temperatureText(quint8 byte)
{
    if (byte == 0)
        return QStringLiteral("LO");
    if (byte == 0xFF)
        return QStringLiteral("HI");
    return QString::number(byte) + QString::fromUtf8("°C");
}

MCUAdapter_Orvan31::HexMarker MCUAdapter_Orvan31::findHexMarker(QIODevice &file, QString *name)
{
    // The records' data fields: past ":", byte count, address and record
    // type (9 characters), without the check digits and the line end.
    QByteArray fields;
    for (;;) {
        const QByteArray line = orvan31ReadLine(file);
        if (line.size() < 13)
            break;
        // A 45-character record leaves 45 - 13 = 32 hex digits. Joining the fields before the
        // search finds a marker that runs over from one record into the next.
        fields += line.mid(9, line.size() - 13);
    }
    const int at = fields.indexOf(kMarker);
    if (at < 0)
        return HexMarker::NoMarker;
    // 48 digits are 24 bytes, which must hold the marker, the name and its closing '#'. Shorter
    // text ends at the first zero byte.
    const QByteArray bytes =
            hexStringToByteArray(QString::fromLatin1(fields.mid(at, 48)), QString());
    const int nul = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    if (!text.endsWith(QLatin1Char('#')))
        return HexMarker::Unnamed;
    // "#SW_UP#AB12#" has 12 characters: from position 7 on, 12 - 8 = 4 of them are the name AB12.
    if (name)
        *name = text.mid(7, text.size() - 8);
    return HexMarker::Found;
}

QByteArray MCUAdapter_Orvan31::loadUpdateText(QIODevice &file, qint64 fileSize, int *packets)
{
    const int count = int(fileSize / kPacketSize + (fileSize % kPacketSize ? 1 : 0));
    if (packets)
        *packets = count;
    QByteArray text;
    bool first = true;
    for (;;) {
        const QByteArray line = orvan31ReadLine(file);
        // An end record with CR LF, ":00000001FF", has exactly 13 characters and is still taken.
        if (line.size() < 13)
            break;
        if (first) {
            // The padding goes in front and fills the text up to whole packets: a file of 300
            // bytes needs 3 packets, so 384 - 300 = 84 colons come first and the last packet is
            // full.
            text.fill(':', int(qint64(count) * kPacketSize - fileSize));
            first = false;
        }
        text += line;
    }
    return text;
}

// The announcement carries this value to the box. The sum starts at the length, and each byte is
// shifted left by its own low four bits before it is added, wrapping at 32 bits. A text of one ':'
// (0x3A, low bits 10) gives 1 + (58 << 10) = 59393.
quint32 MCUAdapter_Orvan31::updateCheckValue(const QByteArray &text)
{
    quint32 value = quint32(text.size());
    for (const char c : text) {
        const quint32 b = quint8(c);
        value += b << (b & 15);
    }
    return value;
}

void MCUAdapter_Orvan31::getPortSettings(PortSettings &settings)
{
    KeyBoxAdapter::getPortSettings(settings);
}

void MCUAdapter_Orvan31::onInited()
{
    const quint8 zero = 0;
    writeDatas(makeMCUPackage(kTypeSystem, kCmdStart, &zero, 1));
    // The unique connection keeps a second call of this hook from having each disk scanned twice.
    connect(ZovApplication::instance(), &ZovApplication::diskDeviceStatusChange, this,
            &MCUAdapter_Orvan31::onDiskStatusChange, Qt::UniqueConnection);
}

void MCUAdapter_Orvan31::zovAppStateChange(quint64 states, quint64 changed)
{
    if (changed == APP_STATE_BACKSIGHT)
        cameraShown = states & APP_STATE_BACKSIGHT;
}

void MCUAdapter_Orvan31::zovAppNotify(ZovEvent *event)
{
    if (!event || event->getParam() != APP_NOTIFY_MCU_SETUP)
        return;
    const quint64 word = event->getParam2();
    // Only the low 32 bits go out, lowest byte first: 0x12345678 is sent as 78 56 34 12. In the
    // other direction, the box's own frame of this command is stored under APP_TAG_MCU_SETUP.
    const quint8 data[] = { quint8(word), quint8(word >> 8), quint8(word >> 16), quint8(word >> 24) };
    writeDatas(makeMCUPackage(kTypeSystem, kCmdSetupWord, data, sizeof data));
}

void MCUAdapter_Orvan31::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_Orvan31::onKeyEvent(unsigned keyCode, bool isPress, bool isAutoRepeat)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(isPress);
    Q_UNUSED(isAutoRepeat);
}

//   55 AA L type cmd data[L - 2] sum: the cutter passed the sum; a frame
//   handed in otherwise is measured here too.
void MCUAdapter_Orvan31::onRecvMcuProtocol(const QByteArray &byteArray)
{
    const QByteArray &frame = byteArray;
    // L counts type, command and data, so the whole frame is L + 4 bytes: L = 3 means 7 bytes with
    // one data byte. An L below 2 would make n negative further down.
    if (frame.size() < 6 || quint8(frame.at(0)) != 0x55 || quint8(frame.at(1)) != 0xAA
            || quint8(frame.at(2)) < 2 || frame.size() != quint8(frame.at(2)) + 4) {
        qWarning("MCUAdapter_Orvan31: dropped %d bytes that are no whole frame", int(frame.size()));
        return;
    }
    const quint8 type = quint8(frame.at(3));
    const quint8 command = quint8(frame.at(4));
    const int n = quint8(frame.at(2)) - 2;
    const int wanted = orvan31DataWanted(type, command);
    if (wanted < 0)
        return;
    if (n < wanted) {
        qWarning("MCUAdapter_Orvan31: dropped a frame of type 0x%02X command 0x%02X with %d data bytes (%d read)",
                 type, command, n, wanted);
        return;
    }
    const QByteArray data = frame.mid(5, n);
    const quint8 *d = reinterpret_cast<const quint8 *>(data.constData());

    if (type == kTypeSystem) {
        switch (command) {
        case kCmdEcho:
            writeDatas(frame);
            break;
        case kCmdPower:
            onPower(d[0]);
            break;
        case kCmdVolume:
            onVolume(d[0]);
            break;
        case kCmdSetupWord:
            ZovApplication::instance()->setTag(APP_TAG_MCU_SETUP, QVariant(makeUInt_Low(d)));
            break;
        case kCmdDataSet:
            onDataSet(d[0]);
            break;
        }
    } else if (type == kTypeCar) {
        switch (command) {
        case kCmdSteering:
            onSteering(d[0]);
            break;
        case kCmdRadar:
            onRadar(data.left(8));
            break;
        case kCmdClimate:
            // The fifth byte is optional, so its presence is passed along rather than demanded by
            // the table.
            onClimate(d, n > 4);
            break;
        case kCmdStatus:
            onCarStatus(d[0]);
            break;
        }
    } else if (type == kTypeInput) {
        if (command == kCmdKey)
            onKey(d[0]);
        else
            onTouch(d);
    } else if (type == kTypeUpdate) {
        onUpdateFrame(command, data);
    }
}

// The size is narrowed to one byte, so callers must stay within the 253 data bytes of a frame: a
// packet has 4 + 128 = 132, and sendAnnouncement cuts its name to fit.
void MCUAdapter_Orvan31::send(quint8 type, quint8 command, const QByteArray &data)
{
    writeDatas(makeMCUPackage(type, command, reinterpret_cast<const quint8 *>(data.constData()),
                              quint8(data.size())));
}

// 1 switches a unit that is on off, 2 or 3 one that is off on.
void MCUAdapter_Orvan31::onPower(quint8 request)
{
    // The same key serves both directions, so it is clicked only when the unit's state differs
    // from the one requested. A repeated request does nothing once the state has changed.
    const bool unitOn = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & APP_STATE_UNIT_ON;
    if ((request == 1 && unitOn) || ((request == 2 || request == 3) && !unitOn))
        clickKey(kPowerKey);
}

// The settings app shows its volume overlay: the value of a scale of 0x3F.
void MCUAdapter_Orvan31::onVolume(quint8 value)
{
    ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING);
    // The scale's top sits in the high byte: value 0x14 gives 0x3F14.
    event.setParams(kVolumeOverlay, 0x3F00 | value);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

// The box names the data set by number; only a file of the profile's data-set
// folder is switched to.
void MCUAdapter_Orvan31::onDataSet(quint8 number)
{
    if (number == 1)
        RunProgram(QStringLiteral("kmem"), { QStringLiteral("0xe4900060"), QStringLiteral("0x3100001") });
    switchVyrdataByName(QStringLiteral("vyrdata_%1.ini").arg(number), m_updateDialog);
}

void MCUAdapter_Orvan31::notifyCamera(quint64 code, quint64 value, const QVariant &variant, const QByteArray &bytes)
{
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    if (variant.isValid())
        event.setVariantParam(variant);
    if (!bytes.isEmpty())
        event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan31::onSteering(quint8 byte)
{
    if (!cameraShown)
        return;
    // The flag is set only past the camera test, so the track is announced with the first angle
    // that is passed on, and the angle itself follows in the same call.
    if (!(firstDataFlags & 0x2)) {
        firstDataFlags |= 0x2;
        notifyCamera(APP_NOTIFY_DRIVER_TRACK, 1);
    }
    notifyCamera(APP_NOTIFY_STEERING_ANGLE, 0, QVariant(steeringAngle(byte)));
}

// Levels go out whether or not the camera is shown, under a flag bit separate from the steering's,
// so either source can come first.
void MCUAdapter_Orvan31::onRadar(const QByteArray &levels)
{
    if (!(firstDataFlags & 0x1)) {
        firstDataFlags |= 0x1;
        notifyCamera(APP_NOTIFY_DRIVER_RADAR, 1);
    }
    notifyCamera(APP_NOTIFY_RADAR_LEVELS, 0, QVariant(), levels);
}

//   d0: bit 7 A/C, bit 2 automatic, bit 0 inner circulation
//   d1, d2: temperatures (0 LO, 0xFF HI)
//   d3: climate on when non-zero, bits 0-2 fan
//   d4: bit 7 set gives direction 0, else bits 0-2; a frame without it
//       keeps the direction shown
void MCUAdapter_Orvan31::onClimate(const quint8 *d, bool hasDirection)
{
    airCondition.setAirConditionEnable(d[3] != 0);
    airCondition.setACEnable(d[0] & 0x80);
    // Automatic mode leaves the fan volume as it was and ignores d4, and 255 takes the place of
    // the 0 or 1 that manual mode gives for circulation. For example, d0 = 0x81 is A/C on, manual,
    // inner circulation.
    if (d[0] & 0x04) {
        airCondition.setCirculationMode(255);
        airCondition.setWindDirectEx(0);
        airCondition.setAutoModeEnable(true);
    } else {
        if (hasDirection)
            airCondition.setWindDirectEx((d[4] & 0x80) ? 0 : (d[4] & 0x07));
        airCondition.setCirculationMode(d[0] & 0x01);
        airCondition.setAutoModeEnable(false);
        airCondition.setAirVolume(d[3] & 0x07);
    }
    airCondition.setTemperature(temperatureText(d[1]), temperatureText(d[2]));
    airCondition.setVisible(true);
}

void MCUAdapter_Orvan31::onCarStatus(quint8 status)
{
    const bool on = status & 0x01;
    if (on == headlightsOn)
        return;
    headlightsOn = on;
    sendHeadlights(on, APP_ID_MCU);
}

void MCUAdapter_Orvan31::onKey(quint8 code)
{
    const unsigned key = orvan31Key(code);
    if (key != NoKey)
        clickKey(key);
}

void MCUAdapter_Orvan31::onTouch(const quint8 *d)
{
    // Any state other than 1 or 2 maps to type 3. Coordinates come low byte first: 20 03 is
    // 0x0320, or 800.
    const int type = d[0] == 1 ? 2 : d[0] == 2 ? 5 : 3;
    ZovApplication::instance()->simulateMouse(type, d[1] | (d[2] << 8), d[3] | (d[4] << 8));
}

// ------------------------------------------------------------ firmware update

void MCUAdapter_Orvan31::onDiskStatusChange(int device, int status)
{
    // A file already chosen blocks another scan until it is declined or the box reports success,
    // so the copy is not replaced under a running update.
    if (status != 1 || !m_updateFilePath.isEmpty())
        return;
    const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(device));
    for (const QString &partition : partitions) {
        const QFileInfoList entries =
                QDir(partition).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir() || entry.suffix() != QLatin1String("hex"))
                continue;
            const QString path = entry.absoluteFilePath();
            qDebug() << "find mcu update hex file:" << path;
            QFile file(path);
            // Files of 512 KiB or more are passed over before being read, which also bounds the
            // update to 4096 packets.
            if (!file.open(QIODevice::ReadOnly) || file.size() >= kHexSizeLimit)
                continue;
            QString name;
            const HexMarker marker = findHexMarker(file, &name);
            file.close();
            if (marker == HexMarker::NoMarker) {
                qDebug() << "is not valid update file:" << path;
                continue;
            }
            if (marker != HexMarker::Found)
                continue;
            qDebug() << "mcu update magic string:" << name;
            const QString copy = ZovPath(QLatin1String(kUpdateCopy));
            // QFile::copy does not overwrite, so a copy left from an earlier disk has to go first.
            // Working from the copy lets the disk be pulled out once the dialog is up.
            QFile::remove(copy);
            if (!QFile::copy(path, copy)) {
                qWarning() << "MCUAdapter_Orvan31: cannot copy" << path << "to" << copy;
                continue;
            }
            versionName = name;
            // Kept without ZovPath: onStartUpdateMCU applies it when opening the file, and doing
            // it here too would apply it twice.
            m_updateFilePath = QLatin1String(kUpdateCopy);
            break;
        }
        if (!m_updateFilePath.isEmpty())
            break;
    }
    if (m_updateFilePath.isEmpty())
        return;
    // The file carries no signature: the user confirms before the box gets it.
    ensureUpdateDialog();
    m_updateDialog->showUpdateDlg(true);
}

void MCUAdapter_Orvan31::ensureUpdateDialog()
{
    if (m_updateDialog)
        return;
    m_updateDialog = new UpdateDialog(ZovWindowManager::instance());
    connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &MCUAdapter_Orvan31::onStartUpdateMCU);
    connect(m_updateDialog, &UpdateDialog::rejectUpdate, this, &MCUAdapter_Orvan31::onUpdateRejected);
}

// Declined before anything was sent: the next disk asks again.
void MCUAdapter_Orvan31::onUpdateRejected()
{
    // Once text is loaded, a reject leaves everything in place, so the box can go on requesting
    // packets.
    if (!updateData.isEmpty())
        return;
    m_updateFilePath.clear();
    versionName.clear();
}

void MCUAdapter_Orvan31::onStartUpdateMCU()
{
    // Text already loaded means the update is under way, and a second accept must not replace it
    // between two packets.
    if (!updateData.isEmpty())
        return;
    QFile file(m_updateFilePath.isEmpty() ? QString() : ZovPath(m_updateFilePath));
    if (m_updateFilePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (m_updateDialog)
            m_updateDialog->setUpdateFailed(kReadFailed);
        return;
    }
    updateData = loadUpdateText(file, file.size(), &packetCount);
    // The reading ends at the first piece shorter than a record: a record of
    // more than 63 characters (or a read error) would leave the rest of the
    // image unsent, under a size and check value that match what was sent.
    if (file.error() != QFileDevice::NoError || !file.readAll().trimmed().isEmpty()) {
        qWarning() << "update file not read to its end, refused:" << m_updateFilePath;
        // Cleared so that packet requests get no data and a later accept can try again.
        updateData.clear();
        packetCount = 0;
        if (m_updateDialog)
            m_updateDialog->setUpdateFailed(kReadFailed);
        return;
    }
    file.close();
    sendAnnouncement();
}

//   07 10: size (4, low first), check value (4, low first), version name
void MCUAdapter_Orvan31::sendAnnouncement()
{
    // The length byte counts type and command too, so 255 - 2 leaves 253 data bytes. After the 8
    // bytes of size and check value, 245 remain for the name.
    const QByteArray data = orvan31Low32(quint32(updateData.size())) + orvan31Low32(updateCheckValue(updateData))
            + versionName.toLatin1().left(0xFF - 2 - 8);
    send(kTypeUpdate, kCmdAnnounce, data);
}

void MCUAdapter_Orvan31::onUpdateFrame(quint8 command, const QByteArray &data)
{
    switch (command) {
    case kCmdAnnounce:
        if (!updateData.isEmpty())
            sendAnnouncement();
        break;
    case kCmdPacket:
        onPacketRequest(data.left(4));
        break;
    case kCmdUpdateState:
        onUpdateState(quint8(data.at(0)));
        break;
    default:
        onVersion(command, data);
        break;
    }
}

//   07 11 from the box: index (4, low first); back: the same 4 bytes and up
//   to 128 bytes of the update text from index * 128.
void MCUAdapter_Orvan31::onPacketRequest(const QByteArray &indexBytes)
{
    // The dialog is used below without a test, and a request can come before one exists.
    ensureUpdateDialog();
    const quint32 index = makeUInt_Low(reinterpret_cast<const quint8 *>(indexBytes.constData()));
    // Widened to 64 bits before multiplying: index 0x02000000 times 128 is 2^32, which would wrap
    // to 0 and answer with the first packet.
    if (!updateData.isEmpty() && qint64(index) * kPacketSize < updateData.size()) {
        send(kTypeUpdate, kCmdPacket, indexBytes + updateData.mid(int(index) * kPacketSize, kPacketSize));
        qDebug() << "send update package index:" << index;
    }
    // Waiting for the user's answer: the question stays on screen.
    if (updateData.isEmpty() && !m_updateFilePath.isEmpty() && m_updateDialog->isVisible()) {
        m_updateDialog->raise();
        return;
    }
    if (m_updateDialog->isHidden())
        m_updateDialog->showUpdateDlg(true);
    else
        m_updateDialog->raise();
    // Past the last packet (or a bogus index) shows 100.
    const int percent = packetCount > 0 ? int(qMin<qint64>(qint64(index) * 100 / packetCount, 100)) : 0;
    // Index 3 of 12 packets shows 25. The last one, index 11, shows 91, so 100 stays for a request
    // past the end.
    m_updateDialog->updatePercent(percent);
}

void MCUAdapter_Orvan31::onUpdateState(quint8 state)
{
    if (!m_updateDialog)
        return;
    m_updateDialog->setUpdateFailed(orvan31StateText(state));
    // Only 255 ends the update. After the other states the text stays loaded, and packet requests
    // are still answered.
    if (state != 255)
        return;
    m_updateDialog->setVisible(false);
    m_updateDialog->deleteLater();
    m_updateDialog = nullptr;
    // Clearing the path lets onDiskStatusChange scan again, and clearing the text lets
    // onStartUpdateMCU load again.
    m_updateFilePath.clear();
    updateData.clear();
    versionName.clear();
    packetCount = 0;
}

void MCUAdapter_Orvan31::onVersion(quint8 command, const QByteArray &data)
{
    // Just remembered: it reaches the log and the status file only with a first part that comes
    // later, so the order of the two frames matters.
    if (command == kCmdVersionSecond) {
        versionSecond = QString::fromLatin1(data).trimmed();
        return;
    }
    QByteArray text = data;
    if (text.endsWith('\0'))
        text.chop(1);
    versionFirst = QString::fromLatin1(text).trimmed();
    // versionFirst is rebuilt from each frame, so the suffix is not added twice. "#SW_UP#V1" with
    // the second part "B2" is logged as "#SW_UP#V1_B2" and written as "V1_B2".
    if (!versionSecond.isEmpty())
        versionFirst += QLatin1Char('_') + versionSecond;
    qDebug().noquote() << "MCU version:" << versionFirst;
    versionFirst.remove(QStringLiteral("#SW_UP#"));
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), versionFirst);
}
