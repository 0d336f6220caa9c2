#pragma once

#include "KanvioRaiseAdapter.h"

#include <QTime>
#include <QTimer>

// Honda cars behind a Raise box (CAN type 7): keys, climate, radar, doors,
// the steering angle polled while reversing, the box's clock, the audio
// source, car-setting commands from other apps, the vehicle-information data
// and the right-side camera view (shown through the DVR view app, 25).
class Kanvio_Raise_Honda : public KanvioRaiseAdapter
{
    Q_OBJECT

public:
    Kanvio_Raise_Honda();
    ~Kanvio_Raise_Honda() override;

    void showApp(unsigned appId) override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    // Command 0xC6: the setting command, then the data.
    virtual void writeSettingData(quint8 command, const quint8 *data, int length);
    void checkRightViewState(quint8 camera, quint8 turn);
    void processSWCKey(const QByteArray &frame);
    quint8 subType() const { return m_subType; }

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onRightViewCloseTimeout();
    virtual void onSyncTimer();
    virtual void onModeAppChange(uint modeApp, uint oldApp);
    void onReversingTimer();

protected:
    void onInited() override;
    // Climate display in Honda's layout (data bytes D0..D5).
    void showClimate(const QByteArray &frame);
    void reportRadar(unsigned code, const QByteArray &frame);
    void reportAngle(const QByteArray &frame);
    void reportVehicleInfo(const QByteArray &frame);
    bool handleSharedType(const QByteArray &frame, int length);

    quint8 m_subType = 0;
    QTimer m_syncTimer;
    QTimer m_reversingTimer;
    QTimer m_closeTimer;

private:
    Q_DISABLE_COPY(Kanvio_Raise_Honda)
};

// The DaoJun box on Honda cars: 9600 baud, its own decoder without keys, no
// clock or audio source. No CAN type makes it.
class Kanvio_DaoJun_Honda : public Kanvio_Raise_Honda
{
    Q_OBJECT

public:
    Kanvio_DaoJun_Honda() = default;

    bool getPortSettings(PortSettings &settings) override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void writeSettingData(quint8 command, const quint8 *data, int length) override;

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onSyncTimer() override;
    void onModeAppChange(uint modeApp, uint oldApp) override;

protected:
    void onInited() override;
};
