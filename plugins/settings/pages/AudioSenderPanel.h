#pragma once

#include "ZovPanel.h"

#include <QPointer>
#include <QStringList>

class AirluteAdapter;
class I2COperator;
class OptionListDialog;
class QTimer;
struct Ui_AudioSenderPanel;

// The settings page "AudioSender": the FM transmitter (the QN8027 on I2C bus
// 2, switched on and off and stepped from 87.50 to 108.00 MHz in 0.50 MHz
// steps) and the Bluetooth audio sender (discovery of receivers, the chosen
// receiver reconnected on a widening schedule, the connection state). The
// main program learns through app-state bits 0x100 (FM on) and 0x80
// (receiver connected). The window makes the page at start-up, so the
// sender reconnects without the page being opened.
class AudioSenderPanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit AudioSenderPanel(QWidget *parent = nullptr);
    ~AudioSenderPanel() override;

    void setVisible(bool visible) override;
    void retranslateUi() override;

    QString getFrequencyString(int frequency) const;
    // False, changing nothing, outside 8750 ... 10800.
    bool setFrequency(int frequency);

    // Product timing, shortened by tests: the status dots' interval, the
    // first attempt for a stored receiver and for a chosen one, the retry
    // growth and its ceiling. Pages made afterwards use them.
    static void setFlashInterval(int milliseconds);
    static void setConnectDelays(int storedMs, int chosenMs, int growthMs, int ceilingMs);

public slots:
    void on_btnPre_clicked();
    void on_btnNext_clicked();
    void on_chkTransmit_clicked(bool checked);
    void on_btnNewDevice_clicked();
    void onAirluteInited(QString name);
    void onAudioDevConnected(QString name, QString address);
    void onAudioDevDisconnect();
    void onScanedDevListUpdate(QStringList list);
    void onFlashTimer();
    void onConnectTimer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startConnecting(const QStringList &receiver, int firstDelay);
    void notifyAppState(bool add, quint64 bits);

    Ui_AudioSenderPanel *ui = nullptr;
    I2COperator *m_device = nullptr;    // the transmitter, when the product has one
    int m_frequency = 8750;
    QStringList m_saveDevInfo;          // {name, address} to connect to, or empty
    QTimer *m_flashTimer = nullptr;
    QString m_discoverTitle;
    int m_dotCount = 0;
    QString m_connectedDevName;
    QStringList m_discoveredDevices;    // name, separator, address
    AirluteAdapter *m_airlute = nullptr;   // the library's
    QPointer<OptionListDialog> m_discoverDialog;
    QTimer *m_connectTimer = nullptr;
    int m_retryInterval = 3000;

    Q_DISABLE_COPY(AudioSenderPanel)
};
