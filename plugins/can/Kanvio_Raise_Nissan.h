#pragma once

#include "KanvioRaiseAdapter.h"

#include <QTimer>

// Nissan cars behind a Raise box (CAN type 8): steering-wheel keys with a
// knob, radar, doors, the steering angle and the box's version; the box's
// clock at start-up and every 10 s, the audio source on every change of the
// mode app. No climate frames.
class Kanvio_Raise_Nissan : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Nissan();
    ~Kanvio_Raise_Nissan() override;

    void showApp(unsigned appId) override;

    // A key report {code, state}; the knob codes click their key directly.
    void processSWCKey(const char *data);

    // Tests: the clock's period for adapters made after the call.
    static void setSyncInterval(int milliseconds);
    int syncInterval() const { return m_syncTimer.interval(); }

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSyncTimer();
    void onModeAppChange(uint modeApp, uint oldApp);

protected:
    void onInited() override;

private:
    void keyFrame(const QByteArray &frame);
    void reportRearRadar(const QByteArray &frame);
    void reportFrontRadar(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void writeVersion(const QByteArray &frame);
    void reportRadar(unsigned code, const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Nissan::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    QTimer m_syncTimer;

    Q_DISABLE_COPY(Kanvio_Raise_Nissan)
};
