#pragma once

#include "GPIOOperater.h"
#include "KeyBoxAdapter.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

// McuType 9: a key box on the MCU line, 9600 baud 8N1, six-byte frames
// (KeyBoxFrame). Its keys are injected as Qt keys: the enter key (code 7)
// is Enter when released within 1000 ms and voice dialling (or the call
// toggle during a call) when held that long. Its touches are injected;
// ten taps within 3 s open the touch calibration while no disk is mounted
// and no phone is linked. On product "Orvan-L2" the box learns the media
// sources; on "Orvan-L3" GPIO 37 blinks an LED.
class MCUAdapter_Orvan09 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan09(QObject *parent = nullptr);
    ~MCUAdapter_Orvan09() override;

    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    static QByteArray makeMcuProtocol(char command, const char *data);

    // The Qt key of a box key code; NoKey for codes outside the key table.
    static unsigned qtKey(unsigned code);

    unsigned pendingLongPressKey() const { return longPressKey; }

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    void onLongPressTimeout();
    void onLEDTimer();

protected:
    void onInited() override;

private:
    void onKeyFrame(unsigned code, int action);
    void onTouchFrame(int x, int y, int action);
    void touch(int type, int x, int y);
    void sendToBox(quint8 d2, quint8 d3);

    unsigned longPressKey = NoKey;
    QTimer longPressTimer;
    QTimer ledTimer;
    GPIOOperater ledGpio;
    GPIOOperater secondGpio;

    Q_DISABLE_COPY(MCUAdapter_Orvan09)
};
