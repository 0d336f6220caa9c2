#pragma once

#include "KanvioRaiseAdapter.h"

// Renault cars behind a Raise box (CAN type 14): steering-wheel keys,
// climate in half degrees, radar, doors, the steering angle and the box's
// version; the audio source on every change of the mode app and, at
// start-up, the car's sub-model from "CanSubType".
class Kanvio_Raise_Renault : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Renault();
    ~Kanvio_Raise_Renault() override;

    void showApp(unsigned appId) override;

    // A key report {code, state}.
    void processSWCKey(const uchar *data);

    virtual void syncSettingData(quint8 value);
    virtual void syncData(quint8 first, quint8 second);
    // Command 0xC6 {item, count bytes of data}.
    void writeSettingData(uchar item, const char *data, uchar count);

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onModeAppChange(uint modeApp, uint oldApp);

protected:
    void onInited() override;

private:
    void writeVersion(const QByteArray &frame);
    void keyFrame(const QByteArray &frame);
    void showClimate(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void reportRearRadar(const QByteArray &frame);
    void reportFrontRadar(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void reportRadar(unsigned code, const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Renault::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    Q_DISABLE_COPY(Kanvio_Raise_Renault)
};
