#pragma once

#include "FMAdapter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class GPIOOperater;
class I2COperator;
class QTimer;

// TDA7703 tuner with its DSP (radio type 9) on I2C bus 2 at 0xC2, reset line
// GPIO 36. No RDS.
//
// Command write:  F1 90 00 | header | parameters | checksum   (24-bit words, MSB first)
//                 header = cmd>>4, (cmd<<4)&FF, (n+1)&1F; checksum = header + parameters (mod 2^24)
// Reply read:     write 71 90 0A, 100 us, read the reply words (word 0 the status)
// Boot image:     E0|a16 a a words...; signature read after 01 90 0A (AF FE 42 00)
//
// Every transfer blocks the GUI thread; power-up stages and seek steps run on
// timers.
class FMAdapter_ST7703 : public FMAdapter
{
    Q_OBJECT

public:
    // The four quality figures as the chip reports them.
    struct Figures {
        quint8 fieldStrength = 0;
        quint8 multipath = 0;
        quint8 adjChannel = 0;
        quint8 detuning = 0;
    };
    // One command: its number and its parameter words.
    struct Command {
        int command = 0;
        QList<quint32> params;
    };
    enum Table { BootCode, FmFrontEnd, AmFrontEnd, FmCoefficients, AmCoefficients };

    explicit FMAdapter_ST7703(QObject *parent = nullptr);
    ~FMAdapter_ST7703() override;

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

    // Pure. A command write without its three address bytes: header,
    // parameter words and checksum, three bytes each.
    static QByteArray commandFrame(int command, const QList<quint32> &params);
    // Pure. The commands that load a coefficient table (records of a count,
    // a 24-bit address and that many 32-bit values; 255 ends it).
    static QList<Command> coefficientCommands(const QByteArray &table);
    // Pure. Station validity of FM figures (local or distant) and of AM ones.
    static bool fmChannelValid(bool local, const Figures &figures);
    static bool amChannelValid(const Figures &figures);
    static quint8 zovRadioAreaToSTArea(int area);
    // The compiled-in data files.
    static QByteArray table(Table which);

    int powerState() const { return m_powerState; }
    int poweredBand() const { return m_poweredBand; }

private slots:
    void onTimer();
    void onSeekTimer();

private:
    void LoadArea(FMAdapter::RadioArea area);
    void HIT_Change_Band();
    void TunerSetFreq(quint32 frequency);
    void TunerSeekOn(quint16 start, int step);
    bool checkChannelValid();
    bool isValidChannel();

    bool m_mute = false;
    int m_powerState = 0;
    int m_seekDirection = 0;
    quint16 m_frequency = 0;
    std::unique_ptr<I2COperator> m_i2c;
    std::unique_ptr<GPIOOperater> m_reset;
    int m_poweredBand = 0;
    QTimer *m_powerTimer = nullptr;
    QTimer *m_seekTimer = nullptr;
    QString m_seekDebug;

    Q_DISABLE_COPY(FMAdapter_ST7703)
};
