/*
 * Programs an FM transmitter chip through single-byte register accesses. To change some bits of a
 * register, the code reads it, replaces the masked bits and writes it back. Register 0x00 needs
 * this care most, since it holds the transmit, mono and recalibration bits together with the top
 * of the channel number. QN_ChipInitialization resets the chip, so it has to come before tuning
 * and the other settings.
 */
#include "QN8027.h"

#include "I2COperator.h"

#include <QThread>

I2COperator *gI2CHandler = nullptr;
quint8 qnd_Country = 0;
quint16 qnd_CH_START = 7600;
quint16 qnd_CH_STOP = 10800;
quint8 qnd_CH_STEP = 1;

namespace {

const quint8 kQnTxOn = 0x20;
const quint8 kQnMono = 0x10;
const quint8 kQnRecal = 0x08;
const quint8 kQnRdsToggle = 0x04;
const quint8 kQnChannelHigh = 0x03;

int qn8027ChannelIndex(quint16 frequency)
{
    // 9000 (90.00 MHz) gives 1400 / 5 = 280, which is 0x118.
    return (int(frequency) - 7600) / 5;
}

} // namespace

quint8 QND_ReadReg_8027(quint8 reg)
{
    unsigned char value = 0;
    // A failed read also gives 0, so a caller cannot tell it from a register that holds 0.
    if (!gI2CHandler || gI2CHandler->readData(reg, &value, 1) != 1)
        return 0;
    return value;
}

quint8 QND_WriteReg_8027(quint8 reg, quint8 value)
{
    if (gI2CHandler) {
        const unsigned char byte = value;
        gI2CHandler->writeData(reg, &byte, 1);
    }
    return 0xFF;
}

void QNF_SetRegBit(quint8 reg, quint8 mask, quint8 value)
{
    if (!gI2CHandler)
        return;
    // Bits of value outside the mask are dropped, and register bits outside it keep their state.
    QND_WriteReg_8027(reg, quint8((QND_ReadReg_8027(reg) & ~mask) | (value & mask)));
}

void QND_Delay(quint16 ms)
{
    QThread::msleep(ms);
}

void QN_ChipInitialization()
{
    QND_WriteReg_8027(0x00, 0x81);   // reset
    QND_Delay(20);
    QND_WriteReg_8027(0x03, 0x10);
    QND_WriteReg_8027(0x04, 0x33);
    QND_WriteReg_8027(0x00, 0x41);   // recalibrate
    QND_WriteReg_8027(0x00, 0x01);
    QND_Delay(20);
    QND_WriteReg_8027(0x18, 0xE4);
    QND_WriteReg_8027(0x1B, 0xF0);
    QND_WriteReg_8027(0x02, 0xB9);
    QND_Delay(20);
}

quint8 QND_Init()
{
    QN_ChipInitialization();
    return 1;
}

quint8 QND_TuneToCH(quint16 frequency)
{
    return QNF_SetCh(frequency);
}

quint8 QNF_SetCh(quint16 frequency)
{
    const int index = qn8027ChannelIndex(frequency);
    QND_WriteReg_8027(0x01, quint8(index & 0xFF));
    const quint8 reg0 = QND_ReadReg_8027(0x00);
    // Index 0x118 puts 0x18 in register 0x01 and 1 in the two low bits here; the other bits of
    // 0x00 must survive.
    QND_WriteReg_8027(0x00, quint8((reg0 & ~kQnChannelHigh) | ((index >> 8) & kQnChannelHigh)));
    return 1;
}

quint16 QNF_GetCh()
{
    const int high = QND_ReadReg_8027(0x00) & kQnChannelHigh;
    const int low = QND_ReadReg_8027(0x01);
    // The inverse of QNF_SetCh: high 1 and low 0x18 give 280 * 5 + 7600 = 9000.
    return quint16((high * 256 + low) * 5 + 7600);
}

void QNF_SetAudioMono(quint8 mask, quint8 value)
{
    QNF_SetRegBit(0x00, mask, value);
}

void QND_TXSetPower(quint8 power)
{
    QND_WriteReg_8027(0x1F, quint8(power | 0x40));
}

void QND_TXConfigAudio(quint8 type, quint8 value)
{
    switch (type) {
    case QND_CONFIG_MONO:
        QNF_SetRegBit(0x00, kQnMono, value ? kQnMono : 0);
        break;
    case QND_CONFIG_MUTE:
        // The sense is inverted: muting clears the two bits, unmuting sets them.
        QNF_SetRegBit(0x17, 0x30, value ? 0 : 0x30);
        break;
    case QND_CONFIG_AUDIOPEAK_DEV:
        // The mask 0x70 lets through only the low three bits of value, so 9 has the effect of 1.
        QNF_SetRegBit(0x04, 0x70, quint8((value << 4) & 0xF0));
        break;
    default:
        break;
    }
}

void QND_SetSysMode(quint16 mode)
{
    // Sleep is the exact value 0, while transmit is tested as a bit; other modes change nothing.
    if (mode == QND_MODE_SLEEP) {
        QNF_SetRegBit(0x00, kQnTxOn, 0);
    } else if (mode & QND_MODE_TX) {
        if (!(QND_ReadReg_8027(0x00) & kQnTxOn))
            QNF_SetRegBit(0x00, kQnTxOn, kQnTxOn);
        QNF_SetRegBit(0x00, kQnRecal, 0);
    }
}

void QND_SetCountry(quint8 country)
{
    // An unknown country is remembered but leaves the channel range as it was.
    qnd_Country = country;
    if (country == 0) {
        qnd_CH_START = 7600;
        qnd_CH_STOP = 10800;
        qnd_CH_STEP = 1;
    } else if (country == 1) {
        qnd_CH_START = 8810;
        qnd_CH_STOP = 10790;
        qnd_CH_STEP = 2;
    }
}

quint8 QND_RDSEnable(quint8 on)
{
    if (on > 1)
        return 0;
    QNF_SetRegBit(0x12, 0x80, on ? 0x80 : 0);
    return 1;
}

void QND_RDSHighSpeedEnable(quint8 on)
{
    QNF_SetRegBit(0x02, 0x40, on ? 0x40 : 0);
}

quint8 QND_RDSDetectSignal()
{
    return 0;
}

void QND_RDSLoadData(const quint8 *data, quint8 upload)
{
    if (!upload || !data)
        return;
    for (int i = 0; i < 8; ++i)
        QND_WriteReg_8027(quint8(0x08 + i), data[i]);
}

quint8 QND_RDSCheckBufferReady()
{
    const quint8 reg0 = QND_ReadReg_8027(0x00);
    if (!(reg0 & kQnTxOn))
        return 0;
    // Each successful call flips the bit, so a repeated call is not neutral.
    QND_WriteReg_8027(0x00, quint8(reg0 ^ kQnRdsToggle));
    return 1;
}
