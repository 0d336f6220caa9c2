#pragma once

#include "FMAdapter.h"

#include <QByteArray>

#include <memory>

class GPIOOperater;
class I2COperator;
class QTimer;

// TDA7786 tuner with RDS on I2C bus 2 at 0xC2, reset line GPIO 36.
//
// Command write:  F1 90 00 | header | parameters | checksum   (24-bit words, MSB first)
//                 header = id * 4096 + (parameters + 1), checksum = header + parameters (mod 2^24)
// Reply read:     write 71 90 EB, 50 us, read header word + reply words
//
// Every transfer blocks the GUI thread for a short while; power-up, seek steps
// and RDS polling run in steps on the adapter's three timers.
class FMAdapter_ST7786 : public FMAdapter
{
    Q_OBJECT

public:
    struct RdsBlock {
        quint8 status = 0;
        quint8 info = 0;   // bits 4-5 position (0 A .. 3 D), bit 7 received correctly
        quint16 data = 0;
    };

    explicit FMAdapter_ST7786(QObject *parent = nullptr);
    ~FMAdapter_ST7786() override;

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
    bool isSupportRDS() override;
    void onSetRDSEnable(bool enable) override;
    void onSetAFEnable(bool enable) override;
    void onSetTAEnable(bool enable) override;
    void onSetREGEnable(bool enable) override;
    void onSetPTYSelect(int pty) override;
    bool onIsGoodRDSStation() override;
    bool onIsBetterRDSStation(uchar frequency) override;
    uchar onSortAFList(uchar *list, uchar count) override;
    void onSetRDSFreq(uchar frequency) override;

    // Pure. A command request without the address bytes: header, parameter
    // words and checksum, three bytes each.
    static QByteArray commandFrame(quint8 id, const QList<quint32> &params);
    // Pure. Station validity from the four signal figures: AM by level and C;
    // FM by level, A, C and an effective B that depends on level and C.
    static bool stationValid(bool am, bool local, quint8 level, quint8 a, quint8 b, quint8 c);
    // Pure. The words of a block-buffer reply after its header (status word,
    // two words per block, checksum word). Returns the number of blocks put
    // in blocks[] (at most max); *more is the "more blocks waiting" flag.
    static int parseRdsBufferReply(const QByteArray &words, RdsBlock *blocks, int max, bool *more);
    // The boot image compiled into the driver.
    static QByteArray bootImage();

    int powerState() const { return m_powerState; }
    int poweredBand() const { return m_poweredBand; }

private slots:
    void onTimer();
    void onSeekTimer();
    void onRDSTimer();

private:
    void downloadBootCode();
    void loadArea();
    void tunerSetFreq(quint16 frequency);
    void tune(quint16 frequency);
    bool checkChannelValid();

    bool m_mute = false;
    int m_powerState = 0;
    int m_seekDirection = 0;
    quint16 m_frequency = 0;
    std::unique_ptr<I2COperator> m_i2c;
    std::unique_ptr<GPIOOperater> m_reset;
    int m_poweredBand = 0;
    QTimer *m_powerTimer = nullptr;
    QTimer *m_seekTimer = nullptr;
    QTimer *m_rdsTimer = nullptr;
    int m_signatureFailures = 0;
    FMAdapter::RadioArea m_area = 0;

    Q_DISABLE_COPY(FMAdapter_ST7786)
};
