#pragma once

#include "KanvioRaiseAdapter.h"

// Venucia cars behind a Raise box (CAN type 13): steering-wheel keys with a
// volume knob, climate with temperature levels and the box's version; doors
// and the steering angle come only through the common frames. At start-up
// the car's sub-model from "CanSubType". No radar.
class Kanvio_Raise_Venucia : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Venucia();
    ~Kanvio_Raise_Venucia() override;

    void showApp(unsigned appId) override;

    // A key report {code, state}; the knob codes click their key directly.
    void processSWCKey(const char *data);

    virtual void syncSettingData(quint8 value);
    virtual void syncData(quint8 first, quint8 second);

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;

protected:
    void onInited() override;

private:
    void writeVersion(const QByteArray &frame);
    void keyFrame(const QByteArray &frame);
    void showClimate(const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Venucia::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    Q_DISABLE_COPY(Kanvio_Raise_Venucia)
};
