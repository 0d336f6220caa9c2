#pragma once

#include "KanvioRaiseAdapter.h"

#include <QVector>

// GM cars behind a Raise box (CAN type 10): steering-wheel and panel keys
// with two knobs, climate, radar, doors, the steering angle and the box's
// version; at start-up the car's sub-model from "CanSubType".
class Kanvio_Raise_GM : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_GM();
    ~Kanvio_Raise_GM() override;

    void showApp(unsigned appId) override;

    // Key reports {code, state}; for the panel's knobs {code, detents}.
    void processSWCKey(const char *data);
    void processPanelKey(const char *data);
    quint8 subModelIndex() const { return m_subModelIndex; }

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
    void showClimate(const QByteArray &frame);

    using Handler = RaiseFrame::Rule<void (Kanvio_Raise_GM::*)(const QByteArray &frame)>;
    static const Handler s_handlers[];

    quint8 m_subModelIndex = 0;
    QVector<quint8> m_subModels;

    Q_DISABLE_COPY(Kanvio_Raise_GM)
};
