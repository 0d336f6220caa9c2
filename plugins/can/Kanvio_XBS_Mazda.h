#pragma once

#include "KanvioRaiseAdapter.h"

#include <QTimer>

// Mazda cars behind an XBS box (CAN type 5): the Raise frame with the box's
// own data types, no common frames. Steering-wheel keys with knobs, doors,
// the steering angle, an eight-sensor radar and the box's version; the ready
// command repeats until the box sends its version. The climate overlay is
// never shown.
class Kanvio_XBS_Mazda : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_XBS_Mazda();
    ~Kanvio_XBS_Mazda() override;

    void showApp(unsigned appId) override;

    // A key report {code, state}; the knob codes click their key directly.
    void processSWCKey(const char *data);
    // Command 0x84 {setting, value}.
    void writeSettingData(quint8 setting, quint8 value);

    // Tests: the ready command's period for adapters made after the call.
    static void setReadyInterval(int milliseconds);
    int readyInterval() const { return m_readyTimer.interval(); }
    bool isReadyTimerActive() const { return m_readyTimer.isActive(); }

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendReadyTimer();

protected:
    void onInited() override;

private:
    void keyFrame(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void reportRadar(const QByteArray &frame);
    void writeVersion(const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_XBS_Mazda::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    QTimer m_readyTimer;

    Q_DISABLE_COPY(Kanvio_XBS_Mazda)
};
