#pragma once

#include "FMAdapter.h"

#include <memory>

class GPIOOperater;
class I2COperator;
class QTimer;

// QN8035 FM receiver on I2C bus 2 at 0x20, reset line GPIO 36, driven by the
// chip library's routines below (one-byte register reads and writes). FM
// only; the radio's audio is muted through the main program, and the chip
// stays muted for 100 ms after each tune. A search is one channel check per
// step, read 50 ms later.
//
// Register write:  reg | value            Register read:  reg, then 1 byte
// Channel:         index (f - 6000) / 5, low byte in 0x07, bits 9..8 in 0x0A bits 1..0
class FMAdapter_QN8035 : public FMAdapter
{
    Q_OBJECT

public:
    explicit FMAdapter_QN8035(QObject *parent = nullptr);
    ~FMAdapter_QN8035() override;

    void initAdpater() override;
    void powerUp(FMAdapter::PowerUpType type) override;
    void powerDown() override;
    void onRecvProtocol(const QByteArray &recvBytes) override;
    void onSetLocation(FMAdapter::RadioArea location) override;
    void onStartSearch(quint16 frequency, int direct) override;
    void onEndSearch() override;
    void onSearchAMStation(quint16 frequency) override;
    void onSearchFMStation(quint16 frequency) override;
    void onSetAMFrequency(quint16 frequency) override;
    void onSetFMFrequency(quint16 frequency) override;
    void onSetStereoMode(bool stereoMode) override;
    void onSetLocMode(bool locMode) override;
    void onSetMute(bool mute) override;
    bool onGetStationStates(bool &validStation, bool &stereo) override;
    bool isSupportAM() override;

    int powerState() const { return m_state; }
    quint16 pendingFrequency() const { return m_pending; }

private slots:
    void onTimer();
    void onSeekTimer();
    void onSetUnMuteTimer();

private:
    bool powered() const;
    void tune(quint16 frequency);

    bool m_mute = false;
    int m_state = 0;
    quint16 m_pending = 0;
    int m_band = 0;
    std::unique_ptr<I2COperator> m_i2c;
    std::unique_ptr<GPIOOperater> m_reset;
    QTimer *m_powerTimer = nullptr;
    QTimer *m_seekTimer = nullptr;
    QTimer *m_unmuteTimer = nullptr;

    Q_DISABLE_COPY(FMAdapter_QN8035)
};

// The QN8035 chip library: one chip per process, its device set by
// initAdpater. Channel index of f (10 kHz units): (f - 6000) / 5.
extern I2COperator *I2CHandler_8035;
extern quint8 qnd_ChipID;
extern quint8 qnd_IsQN8035B;
extern quint8 qnd_div1, qnd_div2, qnd_nco;
extern quint16 qnd_CH_START, qnd_CH_STOP;
extern quint8 qnd_CH_STEP;
extern quint16 qnd_SEEK_STEP;
extern quint8 IsLocMod;

enum { QND_MODE_SLEEP = 0, QND_MODE_RX = 0x10 };

quint8 QND_ReadReg(quint8 reg);                 // 0 when the read fails
bool QND_WriteReg(quint8 reg, quint8 value);
void QNF_SetRegBit(quint8 reg, quint8 mask, quint8 value);
void QND_Delay(quint16 units);
void QND_Init();
void QND_SetSysMode(quint8 mode);
void QND_RXConfigAudio(quint8 volume);
void QNF_RXInit();
void QNF_SetMute(bool on);
void QNF_SetCh(quint16 frequency);
void QNF_ConfigScan(quint16 start, quint16 stop, quint8 step);
void QND_TuneToCH(quint16 frequency);
void QND_RXValidCH(quint16 frequency, quint8 step);
void QND_RXSetTH(quint8 rssi, quint8 snr);
