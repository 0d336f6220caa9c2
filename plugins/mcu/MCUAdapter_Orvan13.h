#pragma once

#include "GPIOOperater.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QSize>
#include <QTimer>

// McuType 13: a key box on the MCU line, 19200 baud 8N1, speaking the 2E
// frame, unacknowledged. It reports keys (box key 16 is Enter when tapped,
// voice dial when held 2 s), touches on a 4096 scale, the headlights and
// the steering position, the clock, a switched output (GPIO 102), its
// version and the timing of the display it drives, which becomes a new SoC
// display data set and a reboot. Keys and touches are injected; nothing
// goes to the main program as a frame.
class MCUAdapter_Orvan13 : public RaiseFramed<MCUAdapter>
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan13(QObject *parent = nullptr);
    ~MCUAdapter_Orvan13() override;

    void getPortSettings(PortSettings &settings) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    // How long key 16 is held for the voice dial, on GetTickCountMs().
    enum { LongPressMs = 2000, LongPressTickMs = 50 };

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(unsigned keyCode, bool isPress, bool isAutoRepeat);
    void onLongPressTime();

protected:
    void onInited() override;

private:
    void sendFrame(quint8 type, quint8 data);
    void onKey(const quint8 *d, int n);
    void onCarStatus(const quint8 *d, int n);
    void onClock(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onOutput(const quint8 *d, int n);
    void onDisplayTiming(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);
    void startLongPress();
    void onLongPressTick();

    // The long-press timer ticks; the press time decides, read from the
    // tick-count clock.
    QTimer m_longPressTimer;
    quint64 m_longPressStart = 0;
    unsigned m_longKey;
    bool m_longFired = false;
    bool m_cameraShown = false;
    GPIOOperater m_outputPin;

    bool m_headlights = false;
    bool m_touching = false;
    unsigned m_touchX = 0;
    unsigned m_touchY = 0;
    QSize m_windowSize;
    bool m_clockShown = false;

    Q_DISABLE_COPY(MCUAdapter_Orvan13)
};
