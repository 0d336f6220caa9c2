#pragma once

#include "KanvioRaiseAdapter.h"

#include <QTimer>

// GAC cars behind a Raise box (CAN type 12): steering-wheel and panel keys,
// climate, radar, doors, the steering angle and the box's version; the box's
// clock at start-up and every 30 s, the audio source on every change of the
// mode app and, at start-up, the car's sub-model from "CanSubType".
class Kanvio_Raise_GAC : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_GAC();
    ~Kanvio_Raise_GAC() override;

    void showApp(unsigned appId) override;

    // Key reports {code, state}.
    void processSWCKey(const char *data);
    void processPanelKey(const char *data);

    virtual void syncSettingData(quint8 value);
    virtual void syncData(quint8 first, quint8 second);
    virtual void writeSettingData(quint8 command, quint8 value);

    // Tests: the clock's period for adapters made after the call.
    static void setSyncInterval(int milliseconds);
    int syncInterval() const { return m_syncTimer.interval(); }

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendSyncTimer();
    void onModeAppChange(uint modeApp, uint oldApp);

protected:
    void onInited() override;

private:
    void writeVersion(const QByteArray &frame);
    void steeringKeyFrame(const QByteArray &frame);
    void panelKeyFrame(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void reportRearRadar(const QByteArray &frame);
    void reportFrontRadar(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void showClimate(const QByteArray &frame);
    void reportRadar(unsigned code, const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_GAC::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    QTimer m_syncTimer;

    Q_DISABLE_COPY(Kanvio_Raise_GAC)
};
