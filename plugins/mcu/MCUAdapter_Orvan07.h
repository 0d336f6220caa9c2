#pragma once

#include "GPIOOperater.h"
#include "KeyBoxAdapter.h"

#include <QByteArray>

// McuType 7: a key box on the MCU line, 38400 baud 8N1, six-byte frames
// (KeyBoxFrame). Its keys go to the main program as internal key frames
// (group 19, command 33), its touches are injected, its light codes set or
// clear the headlight bit, and a press with bytes 1 and 2 at FF asks for
// another display data set. The box learns the mode app, the call state,
// the audio-channel notice and the launcher's "Exit" icon (sub-app 513).
class MCUAdapter_Orvan07 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan07(QObject *parent = nullptr);
    ~MCUAdapter_Orvan07() override;

    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    static QByteArray makeMcuProtocol(char command, const char *data);

    // The box's byte for a new mode app (0: none of the box's sources).
    static quint8 modeAppCode(unsigned modeApp);
    // The main program's key number of a box key code; 0 for codes without
    // one (the light codes, 0x9F and unknown codes).
    static quint8 keyNumber(unsigned code);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    void onModeAppChange(uint newModeApp, uint previousModeApp);

protected:
    void onInited() override;

private:
    void onKeyFrame(const QByteArray &frame, int action);
    void onTouchFrame(const QByteArray &frame, int action);
    void sendKey(quint8 action, quint8 keyNumber);
    void sendToBox(quint8 command, quint8 d1, quint8 d2, quint8 d3, quint8 d4);

    GPIOOperater gpio;

    Q_DISABLE_COPY(MCUAdapter_Orvan07)
};
