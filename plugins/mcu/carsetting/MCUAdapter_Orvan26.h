#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QTimer>

class AirConditionDlg;
class BoxFirmwareUpdate;

// McuType 26: a car-setting box on the MCU line, 38400 baud 8N1, speaking
// the 2E frame both ways, frames to it 35 ms apart. It takes the car
// settings (frame 0xA0: id, value index), the audio source, the equaliser
// and the mute state, and reports the car's keys, wheel steps, touches,
// lights, volume, parking sensors, doors, steering angle and climate, which
// become internal key and touch frames for the main program, notices for
// the reversing camera (app 12), the main program and the settings, and the
// climate overlay. Its version text (0x7F) goes to "/tmp/mcu_version".
// Its firmware comes from "can_app.bin" on a disk (BoxFirmwareUpdate).
// Items come from the factory setting SettingItemTypes.
class MCUAdapter_Orvan26 : public RaiseFramed<MCUAdapter>, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan26(QObject *parent = nullptr);
    ~MCUAdapter_Orvan26() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    static QByteArray makeMCUProtocol(unsigned char type, const char *data, unsigned char length);

    CarSettingList *settingList() { return &m_list; }
    AirConditionDlg *airConditionDlg() const { return m_airDialog; }
    BoxFirmwareUpdate *firmwareUpdate() const { return m_update; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    void onModeAppChanged(uint modeApp, uint previousModeApp);
    void onDiskStatusChange(int disk, int status);
    void onStartUpdateMCU();
    void onSendUpdateReadyTimer();

protected:
    void onInited() override;

private:
    void sendNotice(quint64 code, quint64 value);
    void sendFrame(quint8 type, const QByteArray &data);

    // One handler per received type; each gets at least the data bytes its
    // type reads (the table in the .cpp).
    void onCarStatus(const quint8 *d, int n);
    void onKey(const quint8 *d, int n);
    void onClimate(const quint8 *d, int n);
    void onRearRadar(const quint8 *d, int n);
    void onFrontRadar(const quint8 *d, int n);
    void onDoors(const quint8 *d, int n);
    void onSteeringAngle(const quint8 *d, int n);
    void onSensorViewEnd(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onVyrdata(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);
    void sendRadar(quint64 code, const quint8 *d);
    void sendKeyToCore(quint8 state, quint8 protocolCode);

    CarSettingList m_list;
    AirConditionDlg *m_airDialog;
    BoxFirmwareUpdate *m_update;
    QTimer m_updateReadyTimer;                // repeats the update announcement
    unsigned m_wheelDelay = 0;                // ms, factory setting WhellDelay
    // Decoder state: the lights-on flag last reported, the last wheel step
    // sent and when.
    bool m_lightsOn = false;
    quint8 m_wheelKey = 0;
    quint64 m_wheelTime = 0;

    Q_DISABLE_COPY(MCUAdapter_Orvan26)
};
