#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QTimer>

class AirConditionDlg;
class BoxFirmwareUpdate;
class HUDInstrumentWindow;

// McuType 6: a camera and car-interface box on the MCU line, 38400 baud
// 8N1, speaking the 2E frame both ways, frames to it 35 ms apart, no
// acknowledgement. It reports keys, wheel steps, touches, the headlight,
// the car volume, climate, parking sensors, doors, the steering track and
// instrument data (for the head-up window on an "Orvan-L1" launcher), asks
// for another display data set and tells its version; it takes the audio
// source, call and talking states, the equaliser, the car settings (frame
// 0xA0) and a Bluetooth PIN (frame 0x87). Items come from the factory
// setting SettingItemTypes. Its firmware comes from "can_app.bin" or
// "can_app_sub.bin" on a disk (BoxFirmwareUpdate; the sub file wins).
class MCUAdapter_Orvan06 : public RaiseFramed<MCUAdapter>, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan06(QObject *parent = nullptr);
    ~MCUAdapter_Orvan06() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    static QByteArray makeMCUProtocol(unsigned char type, const char *data, unsigned char length);
    // The instrument window of the process; null until an "Orvan-L1"
    // launcher's adapter started.
    static HUDInstrumentWindow *instrumentWindow();

    CarSettingList *settingList() { return &m_list; }
    AirConditionDlg *airConditionDlg() const { return m_airDialog; }
    BoxFirmwareUpdate *firmwareUpdate() const { return m_update; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // Overrides of the base's slots, reached through them.
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

private slots:
    void onItemListViewClicked(const QModelIndex &index);
    void onModeAppChanged(uint modeAppId, uint oldModeAppId);
    void onDiskStatusChange(int device, int status);
    void onStartUpdateMCU();
    void onSendUpdateReadyTimer();

protected:
    void onInited() override;

private:
    void sendNotice(quint64 code, quint64 value);
    void sendFrame(quint8 type, const QByteArray &data);
    void sendSource(quint8 source);
    void sendKeyToCore(quint8 state, quint8 code);
    void sendRadar(quint64 code, const quint8 *d);
    void askPinCode();

    // One handler per received type; each gets at least the data bytes its
    // type reads (the table in the .cpp).
    void onCarStatus(const quint8 *d, int n);
    void onGuideLinesEnd(const quint8 *d, int n);
    void onKey(const quint8 *d, int n);
    void onClimate(const quint8 *d, int n);
    void onRearRadar(const quint8 *d, int n);
    void onFrontRadar(const quint8 *d, int n);
    void onDoors(const quint8 *d, int n);
    void onTrack(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onVyrdata(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);

    CarSettingList m_list;
    AirConditionDlg *m_airDialog;
    unsigned m_wheelDelay = 0;                // ms, factory setting WhellDelay
    // Box firmware update: "can_app.bin" or "can_app_sub.bin" from a disk;
    // the timer repeats the announcement until the box answers.
    QTimer m_updateReadyTimer;
    BoxFirmwareUpdate *m_update;

    // Kept for the process: the headlight bit last reported, the last wheel
    // step sent and when.
    static bool s_headlight;
    static quint8 s_wheelDirection;
    static quint64 s_wheelTime;

    Q_DISABLE_COPY(MCUAdapter_Orvan06)
};
