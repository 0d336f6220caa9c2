#pragma once

#include "MCUAdapter.h"
#include "ZovIniConfig.h"

#include <QByteArray>

class Orvan11SettingWindow;

// McuType 11: a key box that also drives the camera inputs and an FM
// transmitter, 115200 8N1 on the MCU line. Frames both ways:
//   0D 24 L CMD DATA[L-1] SUM, SUM = ~(XOR of L, CMD and DATA)
// It reports keys, touches (screen pixels, little-endian) and its version in
// five pieces; it takes the camera settings and the FM transmitter settings
// of "SettingOrvan11.config", edited on two pages of the settings app
// (Orvan11SettingWindow). The start-up status and, after each version, the
// camera settings are repeated every 200 ms until the box acknowledges them.
class MCUAdapter_Orvan11 : public MCUAdapter
{
    Q_OBJECT

public:
    MCUAdapter_Orvan11();
    ~MCUAdapter_Orvan11() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    // ~(XOR of count bytes from start); 0xFF when count is not positive or
    // the range does not fit.
    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    static QByteArray makeMcuProtocol(char command, const char *data, unsigned char count);

    // The process-wide settings window; null before the start work.
    static Orvan11SettingWindow *settingWindow();
    ZovIniConfig *config() { return &m_config; }

    // The camera frame (command 0x06) and the FM frame (command 0x72) of a
    // store's values.
    static QByteArray cameraFrame(const ZovIniConfig &config);
    static QByteArray fmFrame(const ZovIniConfig &config);

    void retrySendStartupStatus();

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    // Bit 0 the camera settings, bit 1 the FM transmitter settings.
    void onSettingChange(int groups);

protected:
    void onInited() override;
    void timerEvent(QTimerEvent *event) override;

private:
    void onKey(quint8 bits);
    void onTouch(const QByteArray &frame);
    void onVersionPiece(quint8 command, const QByteArray &frame);
    void sendKey(quint8 action, quint8 key);
    void stopTimer(int &timerId);

    ZovIniConfig m_config;
    int m_statusTimerId = 0;
    int m_settingTimerId = 0;

    Q_DISABLE_COPY(MCUAdapter_Orvan11)
};
