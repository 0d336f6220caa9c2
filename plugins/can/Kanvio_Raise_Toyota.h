#pragma once

#include "KanvioRaiseAdapter.h"

// Toyota cars behind a Raise box (CAN type 9): steering-wheel keys, radar,
// doors, the steering angle, climate in °C or °F, the 360-degree view (shown
// through the DVR view app, 25), the audio source on every mode-app change
// and, when the product asks for it, the car's own sound.
class Kanvio_Raise_Toyota : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Toyota();
    ~Kanvio_Raise_Toyota() override;

    void showApp(unsigned appId) override;

    // Command 0x84: the car's own sound on (three sub-commands) or off.
    void enableOEMSound(bool on);
    bool isOEMSoundEnabled() const { return m_enableOEMSound; }
    // Steering-wheel key report {code, state}.
    void processSWCKey(const uchar *data);

    virtual void syncSettingData(quint8 value);
    virtual void syncData(quint8 first, quint8 second);
    virtual void writeSettingData(quint8 command, quint8 value);

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendReadyTimer();
    void onModeAppChange(uint modeApp, uint oldApp);

protected:
    void onInited() override;

private:
    void reportFrontRadar(const QByteArray &frame);
    void reportRearRadar(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void showClimate(const QByteArray &frame);
    void request360View(const QByteArray &frame);
    void writeVersion(const QByteArray &frame);
    void keyFrame(const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Toyota::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    bool m_enableOEMSound = false;

    Q_DISABLE_COPY(Kanvio_Raise_Toyota)
};
