#pragma once

#include "FMAdapter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class GPIOOperater;
class I2COperator;
class QTimer;

// TDA7708 family tuner (radio types 3, 6 and 7) on I2C bus 2 at 0xC2, reset
// line GPIO 36. No RDS.
//
// Command write:  F2 01 80 | header 00 id n | n parameters | checksum   (24-bit words, MSB first)
//                 checksum = header + parameters (mod 2^24)
// Reply read:     100 us, write 72 01 80, 1 ms, read header [+ reply words + checksum]
// Boot image:     E0|a a a data...; signature read at 62 01 80 (AF FE 42 00)
//
// Every transfer blocks the GUI thread; power-up and seek steps run on timers.
class FMAdapter_ST7708 : public FMAdapter
{
    Q_OBJECT

public:
    // The six signal figures as the chip reports them.
    struct Figures {
        qint8 smeter = 0;
        quint8 multipath = 0;
        qint8 adjChannel = 0;
        quint8 detuning = 0;
        quint8 mpxNoise = 0;
        quint8 snr = 0;
    };

    explicit FMAdapter_ST7708(FMAdapterType variant = FM_ADAPTER_7708, QObject *parent = nullptr);
    ~FMAdapter_ST7708() override;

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
    bool checkRadioErrorState() override;
    QString getSeekDebugString() override;

    // Pure. A command request without the address bytes: header, parameter
    // words and checksum, three bytes each.
    static QByteArray commandFrame(quint8 id, const QList<quint32> &params);
    // Pure. Station validity; FM corrects MpxNoise and SNR in *figures first
    // when the level is above its reference.
    static bool fmStationValid(bool local, Figures *figures);
    static bool amStationValid(const Figures &figures);
    // The boot image of a radio type (3, 6 or 7; empty for others).
    static QByteArray bootImage(int radioType);

    int powerState() const { return m_powerState; }
    int poweredBand() const { return m_poweredBand; }
    int radioType() const { return m_radioType; }
    // The value the next chip check pings with (tests).
    void setPingCounter(quint32 value) { m_pingCounter = value & 0xFFFFFF; }

private slots:
    void onTimer();
    void onSeekTimer();

private:
    void downloadBootCode();
    void loadArea();
    void tunerSetFreq(quint32 kHz);
    void tune(quint16 frequency);
    bool checkChannelValid(bool am);

    bool m_mute = false;
    int m_seekDirection = 0;
    QString m_seekDebug;
    int m_powerState = 0;
    quint16 m_frequency = 0;
    std::unique_ptr<I2COperator> m_i2c;
    std::unique_ptr<GPIOOperater> m_reset;
    int m_poweredBand = 0;
    QTimer *m_powerTimer = nullptr;
    QTimer *m_seekTimer = nullptr;
    int m_radioType = FM_ADAPTER_7708;
    FMAdapter::RadioArea m_area = 0;
    quint32 m_pingCounter = 0;

    Q_DISABLE_COPY(FMAdapter_ST7708)
};
