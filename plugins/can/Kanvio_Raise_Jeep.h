#pragma once

#include "KanvioRaiseAdapter.h"

// Jeep cars behind a Raise box (CAN type 15): steering-wheel and panel keys
// and the box's version; doors and the steering angle come through the
// common decoder. No clock, no audio source, no climate.
class Kanvio_Raise_Jeep : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Jeep();
    ~Kanvio_Raise_Jeep() override;

    void showApp(unsigned appId) override;

    // Key reports {code, state}.
    void processSWCKey(const char *data);
    void processPanelKey(const char *data);

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendReadyTimer();

protected:
    void onInited() override;

private:
    void steeringKeyFrame(const QByteArray &frame);
    void panelKeyFrame(const QByteArray &frame);
    void writeVersion(const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Jeep::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    Q_DISABLE_COPY(Kanvio_Raise_Jeep)
};
