#pragma once

#include "KanvioRaiseAdapter.h"

#include <QTimer>

// Volkswagen cars behind a Raise box (CAN type 3), in the box's two protocol
// variants (CanSubType 0 and 1): keys, climate, radar, doors, the steering
// angle (polled while reversing in sub-type 1), the box's version, and every
// other frame handed to the Volkswagen windows through recvCanDatas.
class Kanvio_Raise_Volkswagen : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Volkswagen();
    ~Kanvio_Raise_Volkswagen() override;

    void showApp(unsigned appId) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    // Requests and settings of the Volkswagen windows.
    void syncData(quint8 dataType, quint8 sub);
    void syncSettingData(quint8 sub);
    void writeSettingData(quint8 cmd, quint8 value);

    void processFKKey20(const quint8 *data);
    void processFKKey2F(const quint8 *data);

    quint8 subType() const { return m_subType; }
    const quint8 *radarLevels() const { return m_radarLevels; }
    bool isReadyTimerActive() const { return m_readyTimer.isActive(); }
    bool isTrackTimerActive() const { return m_trackTimer.isActive(); }

public slots:
    void onRecvMcuProtocol(const QByteArray &byteArray) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSendReadyTimer();
    void onRequestTrackTimer();

protected:
    void onInited() override;

private:
    void showClimate(const quint8 *data);
    void reportRadar(quint8 dataType, const quint8 *data);
    void reportRadarLevels(quint8 dataType, const quint8 *data);
    void reportAngle(float angle);

    QTimer m_readyTimer;
    QTimer m_trackTimer;
    quint8 m_subType = 0;
    quint8 m_radarLevels[8] = {};

    Q_DISABLE_COPY(Kanvio_Raise_Volkswagen)
};
