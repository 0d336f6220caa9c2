/*
 * Translates between the vehicle's CAN box and the application. Received frames go through a table
 * to one handler per data type, which updates the vehicle status, the clock or the power state, or
 * passes the raw data to the installed window hooks. In the other direction the stored settings
 * are packed into frames, and a ready frame is repeated until the box reports its version. A
 * firmware update runs as a dialogue on the same link: every step waits for the box's answer, and
 * closing the file is what ends it, because the update handlers ignore answers while no file is
 * open.
 */
#include "Kanvio_Ulvenka.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const AppTagId kTagTimeSync = AppTagId(0x1100F);
const AppTagId kTagSpeedVolume = AppTagId(0x11010);
const quint64 kNotifyVehicleSpeed = 0x5031;
const quint64 kNotifyVideoProhibit = 0x5032;
const quint16 kNotAvailable16 = 0xFFFF;
const quint32 kNotAvailable32 = 0xFFFFFFFF;
// The difference must exceed this: after a write at hour 10, hour 14 does not write the RTC again
// but hour 15 does.
const int kRtcHourStep = 4;

const QString kBackLight = QStringLiteral("DashBoardBackLight");
const QString kDashBoardType = QStringLiteral("DashBoardType");
const QString kRecoveryLevel = QStringLiteral("EnergyRecoveryLevel");
const QString kDrivingScore = QStringLiteral("EnableDrivingScore");
const QString kItem86 = QStringLiteral("Item86");
const QString kUpdateFileName = QStringLiteral("KVT_ARMG2.bin");
// UpdateDialog: "Read upgrade file failed!"
const int kUpdateReadFailed = 2;

// The last speed handed to the settings app, for every instance.
quint16 s_lastSpeedSent = 0;

// Created on first use and shared by all instances, so the hooks can be installed before an
// adapter exists.
UlvenkaWindowHooks &ulvenkaHooks()
{
    static UlvenkaWindowHooks hooks;
    return hooks;
}

// Skips the three bytes before the data (2E, type, length). The pointer refers to the frame's own
// buffer and must not outlive the frame.
const quint8 *ulvenkaData(const QByteArray &frame)
{
    return reinterpret_cast<const quint8 *>(frame.constData()) + 3;
}

// Big-endian: the bytes 0x03 0xE8 give 1000.
quint16 ulvenkaWord(const QByteArray &frame, int k)
{
    return quint16(RaiseFrame::dataByte(frame, k) << 8 | RaiseFrame::dataByte(frame, k + 1));
}

quint32 ulvenkaLong(const QByteArray &frame, int k)
{
    return quint32(ulvenkaWord(frame, k)) << 16 | ulvenkaWord(frame, k + 2);
}

} // namespace

// Data types the box sends, with the data lengths each accepts.
const Kanvio_Ulvenka::Handler Kanvio_Ulvenka::s_handlers[] = {
    { 0x40, 0, 255, &Kanvio_Ulvenka::onVersion },
    { 0x41, 14, 14, &Kanvio_Ulvenka::onVehicleStatus },
    { 0x42, 10, 10, &Kanvio_Ulvenka::onFaultReport },
    { 0x43, 7, 7, &Kanvio_Ulvenka::onDateTime },   // a shorter frame has no valid flag
    { 0x44, 1, 255, &Kanvio_Ulvenka::onPower },
    { 0x45, 8, 255, &Kanvio_Ulvenka::onDrivingScore },
    { 0x82, 1, 255, &Kanvio_Ulvenka::onUpdateReady },
    { 0x83, 1, 255, &Kanvio_Ulvenka::onUpdateHeader },
    { 0x84, 2, 255, &Kanvio_Ulvenka::onUpdateBlock },
};

Kanvio_Ulvenka::Kanvio_Ulvenka()
    : RaiseFramed<KanvioAdapter>(nullptr)
{
    setWritePackageIntval(30);
    m_readyTimer.setInterval(200);
    connect(&m_readyTimer, &QTimer::timeout, this, &Kanvio_Ulvenka::onSendReadyTimer);
    if (ZovApplication *app = ZovApplication::instance())
        connect(app, &ZovApplication::diskDeviceStatusChange, this, &Kanvio_Ulvenka::onDiskStatusChange);
}

// Both objects are created without a parent, so nothing else deletes them.
Kanvio_Ulvenka::~Kanvio_Ulvenka()
{
    delete m_updateFile;
    delete m_updateDialog;
}

bool Kanvio_Ulvenka::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

void Kanvio_Ulvenka::setWindowHooks(const UlvenkaWindowHooks &hooks)
{
    ulvenkaHooks() = hooks;
}

void Kanvio_Ulvenka::showApp(unsigned appId)
{
    if (appId >= 769 && appId <= 773 && ulvenkaHooks().showApp)
        ulvenkaHooks().showApp(appId);
}

void Kanvio_Ulvenka::zovAppStateChange(quint64, quint64)
{
}

void Kanvio_Ulvenka::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_Ulvenka::onKeyEvent(uint, bool, bool)
{
}

QByteArray Kanvio_Ulvenka::makeKanvioProtocol(quint16 type, const quint8 *data, quint8 len)
{
    return RaiseFrame::make(quint8(type), data, len);
}

void Kanvio_Ulvenka::writeKanvioData(quint8 type, const quint8 *data, quint8 len)
{
    writeDatas(makeKanvioProtocol(type, data, len));
}

void Kanvio_Ulvenka::onInited()
{
    setProtocolPackageACKDatas(QByteArray(1, char(RaiseFrame::Ack)));
    m_settings.loadConfig(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("CanSetting.ini")));

    // The first ready frame goes out at once; the timer only supplies the repeats, every 200 ms,
    // until onVersion() stops it.
    onSendReadyTimer();
    m_readyTimer.start();

    ZovApplication *app = ZovApplication::instance();
    m_timeSyncEnabled = app->getTag(kTagTimeSync, 1).toUInt() == 1;
    m_speedVolumeEnabled = app->getTag(kTagSpeedVolume, 0).toUInt() == 1;
    app->registerTagChangeNotify(kTagTimeSync, APP_ID_CAN);
    app->registerTagChangeNotify(kTagSpeedVolume, APP_ID_CAN);

    // The recovery level goes back to 2 at every start, whatever was stored before. This has to
    // come after loadConfig(), as do the other settings calls here.
    setSettingValue(kRecoveryLevel, 2);
    syncSettingData();

    // Bit 7 does not survive a start, the other bits do: 0xA8 becomes 0x28. With nothing stored
    // the byte is 40, which is also 0x28.
    const quint8 item86 = quint8(getSettingValue(kItem86, 40).toUInt() & 0xFF) & 0x7F;
    setSettingValue(kItem86, item86);
    syncCarSettingData();
}

void Kanvio_Ulvenka::onSendReadyTimer()
{
    const quint8 ready = 0x01;
    writeKanvioData(0x81, &ready, 1);
}

QVariant Kanvio_Ulvenka::getSettingValue(const QString &key, const QVariant &defaultValue) const
{
    return m_settings.value(key, defaultValue);
}

// Only saves. A caller that wants the box to know the value must call the matching sync method
// afterwards.
void Kanvio_Ulvenka::setSettingValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    m_settings.forceSync();
}

// Packs four settings into one frame, so a change to one resends the others as stored. With the
// defaults the last four bytes are 0x61 (backlight 6 in the upper half), 0x00, 0x80 (level 2 in
// the top two bits) and 0x01. Levels above 3 lose their higher bits in the shift.
void Kanvio_Ulvenka::syncSettingData()
{
    const quint8 data[] = {
        0x14, 0x9A, 0x0A,
        quint8(((getSettingValue(kBackLight, 6).toUInt() & 0x0F) << 4) | 0x01),
        quint8(getSettingValue(kDashBoardType, 0).toUInt() & 0x0F),
        quint8(getSettingValue(kRecoveryLevel, 2).toUInt() << 6),
        quint8(getSettingValue(kDrivingScore, 1).toUInt() & 0x01),
    };
    writeKanvioData(0x83, data, sizeof(data));
}

void Kanvio_Ulvenka::syncCarSettingData()
{
    const quint8 item = quint8(getSettingValue(kItem86, 40).toUInt() & 0xFF);
    writeKanvioData(0x86, &item, 1);
}

void Kanvio_Ulvenka::setDashBoardType(int type)
{
    setSettingValue(kDashBoardType, type);
    syncSettingData();
}

void Kanvio_Ulvenka::setDashBoardBackLight(int step)
{
    setSettingValue(kBackLight, step);
    syncSettingData();
}

void Kanvio_Ulvenka::zovAppNotify(ZovEvent *event)
{
    if (!event || event->getParam() != APP_NOTIFY_TAG_CHANGED)
        return;
    ZovApplication *app = ZovApplication::instance();
    if (event->getParam2() == quint64(kTagTimeSync)) {
        m_timeSyncEnabled = app->getTag(kTagTimeSync, 1).toUInt() == 1;
        if (m_timeSyncEnabled) {
            // Forgets the last written hour, so the next valid time frame writes the RTC whatever
            // its hour is.
            m_lastRtcHour = -1;
            const quint8 on = 0x01;
            writeKanvioData(0x84, &on, 1);
        }
    } else if (event->getParam2() == quint64(kTagSpeedVolume)) {
        m_speedVolumeEnabled = app->getTag(kTagSpeedVolume, 0).toUInt() == 1;
    }
}

//  2E | DataType | Len | D0 .. D(Len-1) | ~(DataType + Len + D0 + ...)
void Kanvio_Ulvenka::onRecvMcuProtocol(const QByteArray &frame)
{
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    // The table's upper length limit is checked here, after the lookup. It keeps fixed-size frames
    // such as the 14-byte vehicle status from being read when they are too long.
    const Handler *handler = RaiseFrame::ruleFor(frame, length, s_handlers);
    if (handler && length <= handler->maxLength)
        (this->*handler->handle)(frame);
}

void Kanvio_Ulvenka::onVersion(const QByteArray &frame)
{
    // A version frame shows that the box is answering, so the ready frames end and it receives the
    // current settings.
    m_readyTimer.stop();
    WriteStatusFile(QStringLiteral("/tmp/can_version"),
                    QString::fromLatin1(frame.mid(3, RaiseFrame::dataLength(frame))));
    syncSettingData();
}

//   D2-D3 speed, D4-D7 mileage, D8-D9 consumption, D10-D11 charge,
//   D12-D13 range, big-endian; all ones: not available.
void Kanvio_Ulvenka::onVehicleStatus(const QByteArray &frame)
{
    const quint16 speed = ulvenkaWord(frame, 2);
    if (speed != kNotAvailable16) {
        // The raw speed is in tenths with an offset of 50: 1000 gives 100.0 - 50 = 50 km/h. Raw
        // values up to 500 count as standing still.
        const float kmh = float(speed) / 10.0f - 50.0f;
        applySpeed(kmh > 0 ? quint16(kmh) : 0);
    }
    const quint32 mileage = ulvenkaLong(frame, 4);
    if (mileage != kNotAvailable32)
        m_carStatus.mileage = quint32(float(mileage) / 10.0f);
    const quint16 consumption = ulvenkaWord(frame, 8);
    if (consumption != kNotAvailable16)
        m_carStatus.avgConsumption = float(consumption) / 10.0f;
    const quint16 soc = ulvenkaWord(frame, 10);
    if (soc != kNotAvailable16)
        m_carStatus.soc = qMin(float(soc) * 0.1f, 100.0f);
    const quint16 range = ulvenkaWord(frame, 12);
    // Rounds to the nearest whole number: raw 1234 gives 123, raw 1236 gives 124.
    if (range != kNotAvailable16)
        m_carStatus.remainRange = std::floor(float(range) / 10.0f + 0.5f);
    emit recvCarStatusDatas();
}

void Kanvio_Ulvenka::applySpeed(quint16 speed)
{
    m_carStatus.speed = speed;
    ZovApplication *app = ZovApplication::instance();
    // An unset tag reads as prohibited, so the first slow speed clears it explicitly. The tag and
    // the notification change only when 15 km/h is crossed, not with each status frame.
    const bool prohibited = app->getTag(APP_TAG_VIDEO_PROHIBIT_STATE, true).toBool();
    const bool fast = speed >= 15;
    if (fast != prohibited) {
        qDebug().noquote() << QStringLiteral("Set APP_TAG_VIDEO_PROHIBIT_STATE %1").arg(fast ? 1 : 0);
        app->setTag(APP_TAG_VIDEO_PROHIBIT_STATE, fast);
        // A posted event must be on the heap, because Qt's event queue takes ownership and deletes
        // it after delivery.
        auto *event = new ZovEvent(APP_ID_CAN, APP_ID_ALL, ZOV_EVENT_NOTIFY);
        event->setParams(kNotifyVideoProhibit, fast ? 1 : 0);
        QCoreApplication::postEvent(app, event);
    }
    // Compared with the last speed sent, not the last one received, so slow changes add up: from
    // 0, a speed of 9 is held back and 10 is sent.
    if (m_speedVolumeEnabled && std::abs(int(speed) - int(s_lastSpeedSent)) > 9) {
        s_lastSpeedSent = speed;
        ZovEvent event(APP_ID_CAN, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
        event.setParams(kNotifyVehicleSpeed, speed);
        app->dispatchZovEvent(&event);
    }
}

void Kanvio_Ulvenka::onFaultReport(const QByteArray &frame)
{
    if (ulvenkaHooks().reportDatas)
        ulvenkaHooks().reportDatas(ulvenkaData(frame), 10);
}

//   D0 year - 1985, D1 month, D2 day, D3 hour, D4 minute, D5 second,
//   D6 1 = valid
void Kanvio_Ulvenka::onDateTime(const QByteArray &frame)
{
    if (!m_timeSyncEnabled)
        return;
    const quint8 *d = ulvenkaData(frame);
    if (d[6] != 1)
        return;
    // One 0xFF among the six date and time bytes rejects the whole frame, so a partly known time
    // is not set.
    for (int k = 0; k < 6; ++k) {
        if (d[k] == 0xFF)
            return;
    }
    const int hour = d[3];
    // The system time is set by each valid frame, but the RTC is written only the first time or
    // after a large enough jump of the hour. Going from 20 to 0 counts as 20 hours and writes it.
    const bool writeRtc = m_lastRtcHour == -1 || std::abs(hour - m_lastRtcHour) > kRtcHourStep;
    if (writeRtc) {
        m_lastRtcHour = hour;
        qDebug() << "Sync time to RTC";
    }
    ZovApplication::setDateTime(d[0] + 1985, d[1], d[2], d[3], d[4], d[5], writeRtc);
}

void Kanvio_Ulvenka::onPower(const QByteArray &frame)
{
    ZovApplication *app = ZovApplication::instance();
    // Only 1 means power on; every other value is treated as power off.
    if (ulvenkaData(frame)[0] == 1) {
        app->onPowerOn();
        if (ulvenkaHooks().hideDrivingScore)
            ulvenkaHooks().hideDrivingScore();
    } else {
        app->onPowerOff();
    }
}

void Kanvio_Ulvenka::onDrivingScore(const QByteArray &frame)
{
    if (getSettingValue(kDrivingScore, 1).toInt() != 1)
        return;
    if (ulvenkaHooks().showDrivingScore)
        ulvenkaHooks().showDrivingScore(ulvenkaData(frame), RaiseFrame::dataLength(frame));
}

void Kanvio_Ulvenka::onDiskStatusChange(int diskSlot, int status)
{
    if (status == 0) {
        // Some disk was removed, not necessarily the one with the update. The missing file tells
        // that it was this one; the path is kept and checked again at the next mount.
        if (!m_updatePath.isEmpty() && !QFile::exists(m_updatePath) && m_updateDialog) {
            qDebug() << "update file removed:" << m_updatePath;
            m_updateDialog->setUpdateFailed(kUpdateReadFailed);
            closeUpdateFile();
        }
        return;
    }
    if (status != 1)
        return;
    // A path kept from an earlier disk counts only while its file is there.
    if (!m_updatePath.isEmpty() && !QFile::exists(m_updatePath))
        m_updatePath.clear();
    if (m_updatePath.isEmpty()) {
        const QStringList partitions = FileSystemService::getDiskPartitionPaths(DiskDeviceType(diskSlot));
        // The loop works on a copy of each path because it appends to it. The first partition that
        // holds the file wins.
        for (QString path : partitions) {
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            path += kUpdateFileName;
            if (QFile::exists(path)) {
                m_updatePath = path;
                qDebug() << "find update file:" << m_updatePath;
                break;
            }
        }
    }
    if (m_updatePath.isEmpty())
        return;
    // A running update is not offered again over its own progress.
    if (m_updateDialog && m_updateFile && m_updateDialog->isUpdateing())
        return;
    if (!m_updateDialog) {
        m_updateDialog = new UpdateDialog;
        connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &Kanvio_Ulvenka::onStartUpdateMCU);
    }
    m_updateDialog->showUpdateDlg(true);
}

// Starts from the beginning each time: a file left open by an earlier attempt is closed first. The
// request 0x82 then begins the exchange: the box answers 0x82, the header goes out as 0x8A, the
// box answers 0x83, and blocks go out as 0x8B, each answered by 0x84, until 0x8C ends it.
void Kanvio_Ulvenka::onStartUpdateMCU()
{
    closeUpdateFile();
    if (!m_updateDialog)
        return;
    m_updateFile = new QFile(m_updatePath);
    if (m_updatePath.isEmpty() || !OpenRegularFileReadOnly(*m_updateFile)) {
        qDebug() << "open update file failed:" << m_updatePath;
        closeUpdateFile();
        m_updateDialog->setUpdateFailed(kUpdateReadFailed);
        return;
    }
    const qint64 size = m_updateFile->size();
    // The largest size is 16 + 65536 * 64 = 4194320 bytes, whose last block has number 65535, the
    // highest that fits in 16 bits.
    if (size < UpdateHeaderSize || size > MaxUpdateFileSize) {
        qDebug() << "update file refused:" << m_updatePath << "size" << size;
        closeUpdateFile();
        m_updateDialog->setUpdateFailed(kUpdateReadFailed);
        return;
    }
    m_countedSize = size;
    const quint8 request = 0xAA;
    writeKanvioData(0x82, &request, 1);
}

void Kanvio_Ulvenka::onUpdateReady(const QByteArray &frame)
{
    // An answer other than 1 leaves the update open and waiting, unlike onUpdateHeader(), where it
    // ends the update.
    if (!updateRunning() || RaiseFrame::dataByte(frame, 0) != 1)
        return;
    // The file's first bytes, also when the box says "ready" once more.
    quint8 header[UpdateHeaderSize] = {};
    if (!m_updateFile->seek(0)
        || m_updateFile->read(reinterpret_cast<char *>(header), UpdateHeaderSize) != UpdateHeaderSize) {
        updateFailed();
        return;
    }
    writeKanvioData(0x8A, header, UpdateHeaderSize);
    m_updateDialog->updatePercent(int(qint64(UpdateHeaderSize) * 100 / m_updateFile->size()));
}

void Kanvio_Ulvenka::onUpdateHeader(const QByteArray &frame)
{
    if (!updateRunning())
        return;
    // Block 0 starts right after the header. The seek is needed because sendUpdateBlock() reads
    // from the current position.
    if (RaiseFrame::dataByte(frame, 0) != 1 || !m_updateFile->seek(UpdateHeaderSize)) {
        updateFailed();
        return;
    }
    sendUpdateBlock(0);
}

void Kanvio_Ulvenka::onUpdateBlock(const QByteArray &frame)
{
    if (!updateRunning())
        return;
    // The end of the file as counted at the start, not where a file that
    // has since become shorter ends.
    if (m_updateFile->pos() >= m_countedSize) {
        m_updateDialog->updatePercent(100);
        const quint8 end = 0xBB;
        writeKanvioData(0x8C, &end, 1);
        qDebug() << "update finished:" << m_updatePath;
        // Closing the file and clearing the dialog pointer both make updateRunning() false, so a
        // late answer does nothing. The next mount creates a new dialog.
        closeUpdateFile();
        m_updateDialog->setVisible(false);
        m_updateDialog->deleteLater();
        m_updateDialog = nullptr;
        // Done with this file: the next mount looks afresh.
        m_updatePath.clear();
        return;
    }
    // The box names the block it has taken, and the position is worked out from that number, so an
    // answer repeated before the end sends the following block again. Answer 1 gives block 2 at
    // offset 16 + 2 * 64 = 144.
    const quint16 next = quint16(ulvenkaWord(frame, 0) + 1);
    if (!m_updateFile->seek(UpdateHeaderSize + qint64(next) * UpdateBlockSize)) {
        updateFailed();
        return;
    }
    sendUpdateBlock(next);
}

// The file must already stand at the start of this block. The frame is always 66 bytes: the
// number, high byte first, then 64 bytes filled with 0xFF where the file has no more data.
void Kanvio_Ulvenka::sendUpdateBlock(quint16 number)
{
    quint8 block[2 + UpdateBlockSize];
    memset(block, 0xFF, sizeof(block));
    block[0] = quint8(number >> 8);
    block[1] = quint8(number & 0xFF);
    const qint64 got = m_updateFile->read(reinterpret_cast<char *>(block) + 2, UpdateBlockSize);
    if (got < 0 || (got < UpdateBlockSize && !m_updateFile->atEnd())) {
        updateFailed();
        return;
    }
    // The file was counted at m_countedSize bytes at the start: a file that
    // has since become shorter would have padding flashed as firmware. Only
    // the true last block is short.
    const qint64 offset = UpdateHeaderSize + qint64(number) * UpdateBlockSize;
    // Example with a file of 116 bytes: block 1 starts at 80, so 36 bytes are expected and the
    // other 28 stay 0xFF. Any other count read ends the update before the block is sent.
    const qint64 expected = qBound<qint64>(0, m_countedSize - offset, UpdateBlockSize);
    if (got != expected) {
        qDebug() << "update file changed:" << m_updatePath << "read" << got << "bytes of" << expected << "at"
                 << offset;
        updateFailed();
        return;
    }
    writeKanvioData(0x8B, block, sizeof(block));
    m_updateDialog->updatePercent(int(m_updateFile->pos() * 100 / m_updateFile->size()));
}

void Kanvio_Ulvenka::updateFailed()
{
    qDebug() << "update failed:" << m_updatePath;
    // The update stops here: later answers of the box find no file.
    closeUpdateFile();
    if (m_updateDialog)
        m_updateDialog->setUpdateFailed(kUpdateReadFailed);
}

// Can be called at any time, also with no file open. deleteLater() leaves the deletion to the
// event loop, while the null pointer stops the update handlers at once.
void Kanvio_Ulvenka::closeUpdateFile()
{
    if (!m_updateFile)
        return;
    m_updateFile->close();
    m_updateFile->deleteLater();
    m_updateFile = nullptr;
}
