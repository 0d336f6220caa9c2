#pragma once

#include "FMAdapter.h"

#include <memory>

class GPIOOperater;
class I2COperator;
class QTimer;

// Si47xx AM/FM receiver on I2C bus 2 at 0x22 (radio type 2) or 0xC6 (type 8),
// reset line GPIO 36. Every command but power-up is followed by a poll of
// the status byte for clear-to-send (0x80). The chip's own seek is not used:
// a search step tunes one frequency and reads its tune status 50 ms later.
//
// Power up:     01 | D0 (FM) or D1 (AM) | 05
// Property:     12 | 00 | property (2) | value (2)
// Tune:         20 (FM) or 40 (AM) | 00 | frequency (2) | 00
// Tune status:  22 or 42 | 01, then 8 bytes:
//               status | bit 0 valid | frequency (2) | RSSI | SNR | .. | ..
// Signal (FM):  23 | 01, then 8 bytes: status | .. | bit 0 valid | bit 7 pilot | RSSI | ..
class FMAdapter_Zov4730 : public FMAdapter
{
    Q_OBJECT

public:
    // The command code that selects the band; status commands have bit 1 set.
    enum RadioMode { RADIO_MODE_FM = 0x20, RADIO_MODE_AM = 0x40 };

    explicit FMAdapter_Zov4730(QObject *parent = nullptr);
    ~FMAdapter_Zov4730() override;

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

    int powerState() const { return m_state; }
    quint16 pendingFrequency() const { return m_pending; }

private slots:
    void onTimer();
    void onSeekTimer();

private:
    bool powered() const;
    bool command(const QByteArray &bytes);
    quint8 waitClearToSend();
    bool setProperty(quint16 property, quint16 value);
    bool tune(int mode, quint16 frequency);
    bool searchStep(int mode, quint16 frequency);

    bool m_mute = false;
    int m_state = 0;
    quint16 m_pending = 0;
    std::unique_ptr<I2COperator> m_i2c;
    std::unique_ptr<GPIOOperater> m_reset;
    int m_band = 0;
    QTimer *m_powerTimer = nullptr;
    QTimer *m_seekTimer = nullptr;

    Q_DISABLE_COPY(FMAdapter_Zov4730)
};
