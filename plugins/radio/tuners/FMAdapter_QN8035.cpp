/*
 * Runs an FM receiver chip by writing its registers over I2C. The free functions hold the register
 * sequences and share the bus handle, chip ID and step codes through globals, so there can be only
 * one chip in use per process. The class supplies the order: initAdpater() opens the bus,
 * powerUp() starts a timed reset that ends in QND_Init() and powerupInited, and only then do
 * tuning and searching do anything. A search checks a single channel and reports it by signal, so
 * moving through the band is up to the caller.
 */
#include "FMAdapter_QN8035.h"

#include "AppIdDefine.h"
#include "GPIOOperater.h"
#include "I2COperator.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <unistd.h>

// Borrowed from the adapter's m_i2c, which owns the object. While it is null, register reads give
// 0 and writes return false.
I2COperator *I2CHandler_8035 = nullptr;
// Read by QND_Init(); the mute, image and tuning sequences branch on it, so they must run after
// that.
quint8 qnd_ChipID = 0;
quint8 qnd_IsQN8035B = 0;
// Values of registers 0x16, 0x17 and 0x46 as QND_Init() left them, for QNF_SetCh() to restore.
quint8 qnd_div1 = 0;
quint8 qnd_div2 = 0;
quint8 qnd_nco = 0;
quint16 qnd_CH_START = 8750;
quint16 qnd_CH_STOP = 10800;
quint8 qnd_CH_STEP = 1;
// A code for the top two bits of register 0x0A, not a frequency; onSetLocation() derives it from
// the area's step.
quint16 qnd_SEEK_STEP = 1;
quint8 IsLocMod = 0;

namespace {

const int kQnResetGpio = 36;
const unsigned char kQnI2cBus = 2;
const unsigned char kQnAddress = 0x20;

// One delay unit stands for the chip library's 15,000-iteration loop.
const useconds_t kQnDelayUnitUs = 50;
// With a delay of 5 units between polls, 21 polls wait at most 20 x 250 us = 5 ms, plus the bus
// time.
const int kQnCheckPolls = 21;

// A bit in m_state, which is 0 while reset is held, 1 once it is released and 3 after the chip is
// set up.
const int kQnStatePowered = 0x02;

const quint8 kQnQN8035B = 0x13;
const quint16 kQn8550 = 8550;

// Channel number in 50 kHz steps above 60 MHz, ten bits wide: 8750 gives 2750 / 5 = 550 (0x226). A
// frequency between two steps is rounded down.
quint16 qnChannelIndex(quint16 frequency)
{
    return quint16(((int(frequency) - 6000) / 5) & 0x3FF);
}

bool qnImageOnHighSide(quint16 frequency)
{
    if (qnd_IsQN8035B == kQnQN8035B) {
        switch (frequency) {
        case 7630: case 8580: case 9340: case 9390: case 9530: case 9980: case 10480:
            return true;
        default:
            return false;
        }
    }
    if (qnd_ChipID == 1 || qnd_ChipID == 2) {
        if (frequency == 6910 || frequency == 7290 || frequency == 8430)
            return true;
        if (qnd_ChipID == 2 && (frequency == 7860 || frequency == 10710))
            return true;
    }
    return false;
}

} // namespace

// A failed read also gives 0, so callers cannot tell it from a register that holds 0.
quint8 QND_ReadReg(quint8 reg)
{
    unsigned char value = 0;
    if (!I2CHandler_8035 || I2CHandler_8035->readData(reg, &value, 1) != 1)
        return 0;
    return value;
}

bool QND_WriteReg(quint8 reg, quint8 value)
{
    if (!I2CHandler_8035)
        return false;
    const unsigned char byte = value;
    return I2CHandler_8035->writeData(reg, &byte, 1) >= 0;
}

// Read-modify-write in two bus transfers; bits of value outside the mask are dropped. With 0x35 in
// the register, mask 0x30 and value 0x10 the result is 0x15.
void QNF_SetRegBit(quint8 reg, quint8 mask, quint8 value)
{
    QND_WriteReg(reg, quint8((QND_ReadReg(reg) & ~mask) | (value & mask)));
}

// Blocks the calling thread: 200 units are 10 ms.
void QND_Delay(quint16 units)
{
    usleep(useconds_t(units) * kQnDelayUnitUs);
}

void QNF_SetMute(bool on)
{
    if (qnd_ChipID == 1)
        QNF_SetRegBit(0x4C, 0x0B, on ? 0x0B : 0);
    else
        QNF_SetRegBit(0x4A, 0x20, on ? 0x20 : 0);
}

void QND_Init()
{
    QND_WriteReg(0x00, 0x81);   // soft reset
    QND_Delay(10);
    // The ID has to be known before the chip-dependent writes below and in the other sequences.
    qnd_ChipID = QND_ReadReg(0x05) & 0x03;
    qnd_IsQN8035B = QND_ReadReg(0x58) & 0x1F;
    if (qnd_IsQN8035B == kQnQN8035B) {
        QND_WriteReg(0x58, 0x13);
        QNF_SetRegBit(0x58, 0x80, 0);
    }
    QNF_SetRegBit(0x01, 0x80, 0x80);
    QND_WriteReg(0x15, 0x01);
    QND_WriteReg(0x16, 0x08);
    QND_WriteReg(0x17, 0x5C);
    QND_Delay(10);
    QND_WriteReg(0x54, 0x47);
    QND_WriteReg(0x19, 0xC4);
    QNF_SetRegBit(0x40, 0x70, 0x70);
    QND_WriteReg(0x33, 0x9C);
    QND_WriteReg(0x2D, 0xD6);
    QND_WriteReg(0x43, 0x10);
    QNF_SetRegBit(0x34, 0x7F, 0x0C);
    QNF_SetRegBit(0x35, 0x7F, 0x33);
    QNF_SetRegBit(0x36, 0x7F, 0x12);
    if (qnd_ChipID == 2)
        QNF_SetRegBit(0x47, 0x0C, 0x08);
    // Read back before any tuning, because QNF_SetCh() overwrites these registers for 8550.
    qnd_div1 = QND_ReadReg(0x16);
    qnd_div2 = QND_ReadReg(0x17);
    qnd_nco = QND_ReadReg(0x46);
}

// Handles receive mode only. It mutes before switching and leaves the chip muted, so the caller
// has to unmute.
void QND_SetSysMode(quint8 mode)
{
    if (mode != QND_MODE_RX)
        return;
    if ((QND_ReadReg(0x00) & 0x30) != QND_MODE_RX) {
        QNF_SetMute(true);
        QNF_SetRegBit(0x00, 0x30, QND_MODE_RX);
    }
}

// Volume 0..47: 0 mutes; 6 coarse steps in bits 2..0, fine attenuation in 5..3.
void QND_RXConfigAudio(quint8 volume)
{
    if (volume > 47)
        volume = 47;
    quint8 value = QND_ReadReg(0x14);
    value = volume == 0 ? quint8(value | 0x80) : quint8(value & 0x7F);
    // Volume 20 gives 20 / 6 = 3 and 5 - 2 = 3, so the low six bits become 0x1B; 47 gives 0x07,
    // with no attenuation. Bit 0x40 is kept as read.
    value = quint8((value & 0xC0) | (volume / 6) | ((5 - volume % 6) << 3));
    QND_WriteReg(0x14, value);
}

void QNF_RXInit()
{
    QNF_SetRegBit(0x1B, 0x08, 0);
    QNF_SetRegBit(0x2C, 0x3F, 0x12);
    QNF_SetRegBit(0x1D, 0x40, 0);
    QNF_SetRegBit(0x41, 0x0F, 0x0A);
    QND_WriteReg(0x45, 0x50);
    QNF_SetRegBit(0x3E, 0x80, 0x80);
    QNF_SetRegBit(0x41, 0xE0, 0xC0);
    if (qnd_ChipID == 1)
        QNF_SetRegBit(0x42, 0x10, 0x10);
}

void QNF_SetCh(quint16 frequency)
{
    quint16 index;
    // This frequency uses its own divider values, and channel 0x202 (514) goes with them in place
    // of the computed 510. The other branch puts the saved values back, or they would stay in
    // force for the next station.
    if (frequency == kQn8550) {
        QND_WriteReg(0x16, 0x88);
        QND_WriteReg(0x17, 0x3B);
        QND_WriteReg(0x46, 0x69);
        index = 0x202;
    } else {
        QND_WriteReg(0x16, qnd_div1);
        QND_WriteReg(0x17, qnd_div2);
        QND_WriteReg(0x46, qnd_nco);
        index = qnChannelIndex(frequency);
    }
    QNF_SetRegBit(0x00, 0x01, 0x01);
    QND_WriteReg(0x07, quint8(index));
    // The channel's top two bits share register 0x0A with the scan limits, so only those two are
    // changed.
    QNF_SetRegBit(0x0A, 0x03, quint8(index >> 8));
}

void QNF_ConfigScan(quint16 start, quint16 stop, quint8 step)
{
    const quint16 first = qnChannelIndex(start);
    const quint16 last = qnChannelIndex(stop);
    QND_WriteReg(0x08, quint8(first));
    QND_WriteReg(0x09, quint8(last));
    // Step in bits 7..6, the stop channel's top bits in 5..4, the start channel's in 3..2. For
    // 8750 alone with step 1 this is 0x68. The write clears bits 1..0, so QNF_SetCh() has to come
    // afterwards; it makes the value 0x6A.
    QND_WriteReg(0x0A, quint8((step << 6) | (((last >> 8) & 0x03) << 4) | (((first >> 8) & 0x03) << 2)));
}

// Tunes one channel by giving the scan the same start and stop. It blocks for the delays below and
// returns with the chip still muted; tune() arranges the unmuting.
void QND_TuneToCH(quint16 frequency)
{
    QNF_SetRegBit(0x49, 0x0F, 0x0A);
    QNF_RXInit();
    QNF_SetMute(true);
    QNF_SetRegBit(0x01, 0x40, qnImageOnHighSide(frequency) ? 0x40 : 0);
    QNF_ConfigScan(frequency, frequency, qnd_CH_STEP);
    QNF_SetCh(frequency);
    // IDs 1 and 2 start through a bit in register 0; other chips get bit 0x80 of register 0x55
    // raised for 1 ms.
    if (qnd_ChipID == 1 || qnd_ChipID == 2) {
        QNF_SetRegBit(0x00, 0x02, 0x02);
    } else {
        QNF_SetRegBit(0x55, 0x80, 0x80);
        QND_Delay(20);
        QNF_SetRegBit(0x55, 0x80, 0);
    }
    QND_WriteReg(0x4F, 0x80);
    QND_WriteReg(0x4F, quint8(QND_ReadReg(0x4F) >> 1));
    QND_Delay(qnd_ChipID == 1 ? 500 : 200);
    QNF_SetRegBit(0x49, 0x0F, 0);
}

// Starts a check of one channel; the check-running bit (register 0, 0x02)
// clears when it is done.
void QND_RXValidCH(quint16 frequency, quint8 step)
{
    QNF_ConfigScan(frequency, frequency, step);
    QNF_SetCh(frequency);
    QND_WriteReg(0x4F, 0x80);
    QND_WriteReg(0x4F, quint8(QND_ReadReg(0x4F) >> 1));
    // Sets the check bit and in the same write clears bit 0x01, which QNF_SetCh() has just set.
    QNF_SetRegBit(0x00, 0x03, 0x02);
}

// Both thresholds go into six-bit fields, hence the limit of 63. The mask on register 1 spares bit
// 0x40, the image side chosen in QND_TuneToCH().
void QND_RXSetTH(quint8 rssi, quint8 snr)
{
    if (rssi < 10)
        rssi = 10;
    else if (rssi > 63)
        rssi = 63;
    if (snr > 63)
        snr = 63;
    qDebug() << "QND_RXSetTH" << int(rssi) << int(snr);
    QND_WriteReg(0x4F, 0);
    QNF_SetRegBit(0x49, 0x0F, 0x0A);
    QNF_SetRegBit(0x1B, 0x08, 0x08);
    QNF_SetRegBit(0x27, 0x30, 0x30);
    QNF_SetRegBit(0x1D, 0x40, 0);
    QND_WriteReg(0x37, 0);
    QNF_SetRegBit(0x38, 0x3F, 0x03);
    QNF_SetRegBit(0x39, 0xC0, 0);
    QNF_SetRegBit(0x3A, 0xC0, 0x40);
    QNF_SetRegBit(0x01, 0x3F, rssi);
    QNF_SetRegBit(0x39, 0x3F, snr);
}

FMAdapter_QN8035::FMAdapter_QN8035(QObject *parent)
    : FMAdapter(parent)
    , m_powerTimer(new QTimer(this))
    , m_seekTimer(new QTimer(this))
    , m_unmuteTimer(new QTimer(this))
{
    m_powerTimer->setObjectName(QStringLiteral("powerTimer"));
    m_seekTimer->setObjectName(QStringLiteral("seekTimer"));
    m_unmuteTimer->setObjectName(QStringLiteral("unmuteTimer"));
}

FMAdapter_QN8035::~FMAdapter_QN8035()
{
    if (I2CHandler_8035 == m_i2c.get())
        I2CHandler_8035 = nullptr;
}

void FMAdapter_QN8035::initAdpater()
{
    // Cleared before reset() deletes the old operator, so the global never points at a deleted
    // object when init runs again.
    if (I2CHandler_8035 == m_i2c.get())
        I2CHandler_8035 = nullptr;
    m_i2c.reset(new I2COperator(kQnI2cBus, kQnAddress));
    I2CHandler_8035 = m_i2c.get();
    if (!m_reset) {
        m_reset.reset(new GPIOOperater(kQnResetGpio));
        m_reset->setDir("out");
    }
    m_seekTimer->setSingleShot(true);
    // Qt::UniqueConnection keeps a repeated init from connecting the slot twice, which would
    // report each check twice.
    connect(m_seekTimer, &QTimer::timeout, this, &FMAdapter_QN8035::onSeekTimer, Qt::UniqueConnection);
    m_unmuteTimer->setSingleShot(true);
    connect(m_unmuteTimer, &QTimer::timeout, this, &FMAdapter_QN8035::onSetUnMuteTimer, Qt::UniqueConnection);
    connect(m_powerTimer, &QTimer::timeout, this, &FMAdapter_QN8035::onTimer, Qt::UniqueConnection);
}

bool FMAdapter_QN8035::powered() const
{
    return m_state & kQnStatePowered;
}

// Only pulls reset low and returns; onTimer() does the rest in two passes, and powerupInited tells
// when the chip can be used.
void FMAdapter_QN8035::powerUp(FMAdapter::PowerUpType type)
{
    m_seekTimer->stop();
    if (m_reset)
        m_reset->setValue(0);
    m_band = type;
    m_state = 0;
    m_powerTimer->start(1);
}

// Reset released, 10 ms later the chip set up for reception at volume 47.
void FMAdapter_QN8035::onTimer()
{
    if (m_state == 0) {
        m_state = 1;
        if (m_reset)
            m_reset->setValue(1);
        m_powerTimer->start(10);
        return;
    }
    m_powerTimer->stop();
    if (powered())
        return;
    m_state |= kQnStatePowered;
    QND_Init();
    QND_SetSysMode(QND_MODE_RX);
    QNF_SetMute(true);
    QND_RXConfigAudio(47);
    QNF_SetMute(false);
    usleep(10000);
    emit powerupInited(m_band);
}

// Only clears the state: no register or reset line is touched, but tune() and onSearchFMStation()
// now return at once.
void FMAdapter_QN8035::powerDown()
{
    m_state = 0;
}

void FMAdapter_QN8035::onRecvProtocol(const QByteArray &) {}

void FMAdapter_QN8035::onSetLocation(FMAdapter::RadioArea location)
{
    quint16 min = 0, max = 0, step = 0;
    getFMLocationParams(location, min, max, step);
    qnd_CH_START = min;
    qnd_CH_STOP = max;
    // Step 5 gives seek code 0, step 20 gives 2 and any other step 1, which includes the 0 left
    // for an area without limits.
    if (step == 5) {
        qnd_SEEK_STEP = 0;
        qnd_CH_STEP = 1;
    } else if (step == 20) {
        qnd_SEEK_STEP = 2;
        qnd_CH_STEP = 2;
    } else {
        qnd_SEEK_STEP = 1;
        qnd_CH_STEP = 1;
    }
}

void FMAdapter_QN8035::onStartSearch(quint16 frequency, int)
{
    // Tuning undoes part of what QND_RXSetTH() sets (bit 0x08 of register 0x1B, the low bits of
    // 0x49), so the thresholds are written again before a search.
    onSetLocMode(IsLocMod);
    onSearchFMStation(frequency);
}

void FMAdapter_QN8035::onEndSearch() {}

void FMAdapter_QN8035::onSearchAMStation(quint16) {}

void FMAdapter_QN8035::onSearchFMStation(quint16 frequency)
{
    if (!powered())
        return;
    m_pending = frequency;
    QND_RXValidCH(frequency, quint8(qnd_SEEK_STEP));
    // The result is read 50 ms later in onSeekTimer(). A new search before then replaces the
    // pending one, and only the new frequency is reported.
    m_seekTimer->start(50);
}

// The check's outcome: valid when it finished within 21 polls and the chip
// did not flag the channel (register 4, 0x08).
void FMAdapter_QN8035::onSeekTimer()
{
    bool valid = false;
    for (int poll = 0; poll < kQnCheckPolls; ++poll) {
        if (!(QND_ReadReg(0x00) & 0x02)) {
            valid = !(QND_ReadReg(0x04) & 0x08);
            break;
        }
        if (poll + 1 < kQnCheckPolls)
            QND_Delay(5);
    }
    if (m_band == POWERUP_AM)
        emit searchedAMStation(m_pending, valid, 0);
    else
        emit searchedFMStation(m_pending, valid, 0);
}

void FMAdapter_QN8035::tune(quint16 frequency)
{
    if (!powered())
        return;
    // Drops a check still pending, so no search result is emitted for a channel that has been
    // tuned away from.
    m_seekTimer->stop();
    m_pending = frequency;
    QND_TuneToCH(frequency);
    // Ends the mute that QND_TuneToCH() leaves on. Tuning again within 100 ms restarts the wait,
    // so quick steps stay silent.
    m_unmuteTimer->start(100);
    // Tuning also lifts a mute requested through onSetMute().
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_QN8035::onSetAMFrequency(quint16 frequency)
{
    tune(frequency);
}

void FMAdapter_QN8035::onSetFMFrequency(quint16 frequency)
{
    tune(frequency);
}

void FMAdapter_QN8035::onSetUnMuteTimer()
{
    QNF_SetMute(false);
}

void FMAdapter_QN8035::onSetStereoMode(bool stereoMode)
{
    if (m_band != POWERUP_FM)
        return;
    QNF_SetRegBit(0x00, 0x04, stereoMode ? 0 : 0x04);   // force mono
}

void FMAdapter_QN8035::onSetLocMode(bool locMode)
{
    if (m_band != POWERUP_FM)
        return;
    IsLocMod = locMode ? 1 : 0;
    // Local mode raises both thresholds, so weaker stations fail the check.
    if (locMode)
        QND_RXSetTH(34, 18);
    else
        QND_RXSetTH(24, 11);
}

// The main program mutes the radio's channel; the chip is left alone.
void FMAdapter_QN8035::onSetMute(bool mute)
{
    // Recorded even without an application object, since tune() reads it.
    m_mute = mute;
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_RADIO, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
        event.setParams(mute ? ZOV_AUDIO_MUTE : ZOV_AUDIO_UNMUTE, 0);
        QCoreApplication::sendEvent(app, &event);
    }
}

// False tells the caller that the outputs were not filled in.
bool FMAdapter_QN8035::onGetStationStates(bool &, bool &)
{
    return false;
}

bool FMAdapter_QN8035::isSupportAM()
{
    return false;
}
