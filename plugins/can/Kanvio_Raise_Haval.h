#pragma once

#include "KanvioRaiseAdapter.h"

// Haval cars behind a Raise box (CAN type 11): steering-wheel and panel
// keys, a knob step, climate, radar, doors, the steering angle (its form by
// the car's sub-model) and the box's version; at start-up the sub-model from
// "CanSubType".
class Kanvio_Raise_Haval : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Haval();
    ~Kanvio_Raise_Haval() override;

    void showApp(unsigned appId) override;

    // Raw radar value to a level: below 6 as it is, else 6.
    quint8 transRadarLevel(uchar raw) const;
    // Key reports {code, state}.
    void processSWCKey(const char *data);
    void processPanelKey(const char *data);
    quint8 subModel() const { return m_subModel; }

    virtual void syncSettingData(quint8 value);
    virtual void syncData(quint8 first, quint8 second);
    virtual void writeSettingData(quint8 command, quint8 value);

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &byteArray) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendReadyTimer();

protected:
    void onInited() override;

private:
    void writeVersion(const QByteArray &frame);
    void steeringKeyFrame(const QByteArray &frame);
    void panelKeyFrame(const QByteArray &frame);
    void reportFrontRadar(const QByteArray &frame);
    void reportRearRadar(const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void reportDoors(const QByteArray &frame);
    void knobStep(const QByteArray &frame);
    void showClimate(const QByteArray &frame);
    void reportRadar(unsigned code, const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_Haval::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    quint8 m_subModel = 0;

    Q_DISABLE_COPY(Kanvio_Raise_Haval)
};
