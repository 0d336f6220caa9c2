#pragma once

#include <QtGlobal>

class I2COperator;

// QN8027 FM transmitter on I2C bus 2 at 0x58, in the chip library's manner:
// one-byte register reads and writes through gI2CHandler. The audio-sender
// page makes the device and calls these from the GUI thread. Frequencies in
// 10 kHz units; channel index (f - 7600) / 5, low byte in 0x01, bits 9..8 in
// bits 1..0 of 0x00. Kept inside the settings plugin: the radio plugin's
// QN8035 routines of the same names are another chip's.

extern I2COperator *gI2CHandler;   // null: reads give 0, writes are skipped
extern quint8 qnd_Country;
extern quint16 qnd_CH_START;
extern quint16 qnd_CH_STOP;
extern quint8 qnd_CH_STEP;

enum {
    QND_MODE_SLEEP = 0,
    QND_MODE_TX = 0x4000
};

enum {
    QND_CONFIG_MONO = 1,
    QND_CONFIG_MUTE = 2,
    QND_CONFIG_AUDIOPEAK_DEV = 5
};

quint8 QND_ReadReg_8027(quint8 reg);
quint8 QND_WriteReg_8027(quint8 reg, quint8 value);   // always 0xFF
void QNF_SetRegBit(quint8 reg, quint8 mask, quint8 value);
void QND_Delay(quint16 ms);

void QN_ChipInitialization();
quint8 QND_Init();
quint8 QND_TuneToCH(quint16 frequency);
quint8 QNF_SetCh(quint16 frequency);
quint16 QNF_GetCh();
void QNF_SetAudioMono(quint8 mask, quint8 value);
void QND_TXSetPower(quint8 power);
void QND_TXConfigAudio(quint8 type, quint8 value);
void QND_SetSysMode(quint16 mode);
void QND_SetCountry(quint8 country);
quint8 QND_RDSEnable(quint8 on);
void QND_RDSHighSpeedEnable(quint8 on);
quint8 QND_RDSDetectSignal();
void QND_RDSLoadData(const quint8 *data, quint8 upload);
quint8 QND_RDSCheckBufferReady();
