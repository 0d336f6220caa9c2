#pragma once

#include "CtrlKeyPair.h"
#include "KanvioAdapter.h"

#include <QByteArray>
#include <QList>

class HuidaZdMainWindow;

// The last battery-status message (CAN id 0x18C0EFF4).
struct BatteryStatus {
    quint16 voltage = 0;      // V
    qint16 current = 0;       // 0.1 A, negative while charging
    quint8 soc = 0;           // state of charge, % (0..100)
    quint8 packAlarms = 0;    // battery-state alarm bits
    quint8 cellAlarms = 0;    // single-cell alarm bits
};

// The last cell-extremes message (CAN id 0x18C0EEF4).
struct BatteryInfo {
    quint16 maxCellVoltage = 0;   // mV
    quint8 maxCellVoltageNo = 0;
    quint16 minCellVoltage = 0;   // mV
    quint8 minCellVoltageNo = 0;
    qint16 maxCellTemp = 0;       // degrees Celsius, -40..215
    quint8 maxCellTempNo = 0;
};

// The Huida box of the ZD electric car (CAN type 2): 19200 8N1, the
// internal MCU frame, nothing acknowledged and nothing ever written. The
// box forwards messages of the car's CAN bus in frames of group 20,
// command 16:
//
//   data  0..3          4 .. Len-1
//        +-------------+-----------------+
//        | CAN id (BE) | CAN data bytes  |
//        +-------------+-----------------+
//
// Battery status, cell extremes and speed feed the vehicle windows
// (sub-app 769 and its battery window 770).
class Kanvio_Huida_ZD : public KanvioAdapter
{
    Q_OBJECT

public:
    enum : quint32 {
        CanBatteryStatus = 0x18C0EFF4,
        CanBatteryInfo = 0x18C0EEF4,
        CanSpeed = 0x18C00301,
    };
    enum { CarInfoApp = 769, CanGroup = 20, CanCommand = 16, KnobGroup = 19, KnobCommand = 22 };

    Kanvio_Huida_ZD();
    ~Kanvio_Huida_ZD() override;

    bool getPortSettings(PortSettings &settings) override;
    // 769 opens the main window (created on the first call); other ids
    // do nothing.
    void showApp(unsigned appId) override;
    void translateApp() override;

    // The eight CAN data bytes decoded.
    static void decodeBatteryStatus(const quint8 *can, BatteryStatus &status);
    static void decodeBatteryInfo(const quint8 *can, BatteryInfo &info);

    HuidaZdMainWindow *mainWindow() const { return m_mainWindow; }
    const BatteryStatus &batteryStatus() const { return m_batteryStatus; }
    const BatteryInfo &batteryInfo() const { return m_batteryInfo; }

    // The steering-wheel key map and knob key list handed to the main
    // program.
    static const QList<CtrlKeyPair> &steeringKeyMap();
    static const QList<unsigned> &knobKeyList();

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;

protected:
    void onInited() override;

private:
    HuidaZdMainWindow *m_mainWindow = nullptr;
    BatteryStatus m_batteryStatus;
    BatteryInfo m_batteryInfo;

    Q_DISABLE_COPY(Kanvio_Huida_ZD)
};
