#pragma once

#include "AirConditionDlg.h"
#include "CtrlKeyPair.h"
#include "KanvioAdapter.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

// The LiHang box of the JMC E200N (CAN type 1): 38400 8N1, the 55 AA frame
// both ways (LiHangFrame), no acknowledgement. It runs the car's air
// conditioner only: climate commands to the box, a poll of the climate
// state while it runs (every 80 ms with the overlay shown, 200 ms hidden),
// the reports shown in the climate overlay, and the climate panel keys
// (channel 16) and knob (channel 22) turned into commands.
//
// Commands less than 60 ms after the previous one leave 50 ms later, in
// order, through a timer-driven queue; the GUI thread never waits.
class Kanvio_LiHang_JMCE200N : public KanvioAdapter
{
    Q_OBJECT

public:
    enum Command : quint16 {
        CmdAirConditioner = 0x0E01,
        CmdAC = 0x0E02,
        CmdPTC = 0x0E03,
        CmdCirculation = 0x0E04,
        CmdWindDirect = 0x0E05,
        CmdAutoMode = 0x0E06,
        CmdTemperature = 0x0E07,
        CmdAirVolume = 0x0E08,
        CmdDashboard = 0x0E09,
        CmdDefrost = 0x0E0C,
        QueryAirConditioner = 0x0E10,
        QueryAC = 0x0E11,
        QueryPTC = 0x0E12,
        QueryCirculation = 0x0E13,
        QueryWindDirect = 0x0E14,
        QueryAutoMode = 0x0E15,
        QueryTemperature = 0x0E16,
        QueryAirVolume = 0x0E18,
        QueryDefrost = 0x0E1C,
    };
    // Key codes of the climate panel (channel 16) and knob (channel 22).
    enum Key : unsigned {
        KeyPower = 0x2F00001,
        KeyWindDirect = 0x2000002,
        KeyTempUp = 0x2F00003,
        KeyTempDown = 0x2F00004,
        KeyAC = 0x2F00005,
        KeyCirculation = 0x2000006,
        KeyPTC = 0x2000007,
        KeyDefrost = 0x2000008,
        KeyDashboard = 0x2000009,
        KeyKnobDown = 0x2000010,
        KeyKnobUp = 0x2000011,
    };
    enum { SyncIntervalShown = 80, SyncIntervalHidden = 200, PaceGap = 60, PaceDelay = 50, HoldTime = 1000 };

    Kanvio_LiHang_JMCE200N();
    ~Kanvio_LiHang_JMCE200N() override;

    // Framing hooks.
    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    bool getPortSettings(PortSettings &settings) override;

    static QByteArray makeKanvioProtocol(quint16 cmd, const quint8 *data, quint8 length);
    // Paces one command to the box; while the air conditioner is off only
    // 0x0E01, 0x0E09 and 0x0E10 go out.
    void writeKanvioData(quint16 cmd, const quint8 *data, quint8 length);

    void setAirConditionerEnable(bool on);
    void setACEnable(bool on);
    void setPTCEnable(bool on);
    void setAutoModeEnable(bool on);
    void setCirculationMode(quint8 mode);
    void setWindDirect(quint8 direction);
    void setTemperature(quint8 temperature);
    void setAirVolume(quint8 level);
    void dashboardSwitch(quint8 level);
    void setDefrostingMode();

    void onAirVolumeUp();
    void onAirVolumeDown();
    void onSwitchWindDirect();
    void onSwitchCircMode();
    void onTempUp();
    void onTempDown();

    AirConditionDlg *airConditionDlg() { return &m_dialog; }
    QTimer *syncTimer() { return &m_syncTimer; }
    bool airConditionerOn() const { return m_airConditionerOn; }
    quint8 temperature() const { return m_temperature; }
    quint8 airVolume() const { return m_airVolume; }
    quint8 windDirect() const { return m_windDirect; }
    quint8 circulationMode() const { return m_circulationMode; }
    // Commands waiting for their turn.
    int pendingCommands() const { return m_paceQueue.size(); }

    // The panel key map and knob key list handed to the main program.
    static const QList<CtrlKeyPair> &panelKeyMap();
    static const QList<unsigned> &knobKeyList();

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSyncTimer();
    // Releases the next paced command.
    void onPaceTimer();

protected:
    void onInited() override;

private:
    void sendCommand(quint16 cmd, quint8 value);
    void onKeyPress(unsigned keyCode);
    void onKeyRelease(unsigned keyCode);

    QTimer m_syncTimer;
    AirConditionDlg m_dialog;
    quint8 m_airConditionerOn = 0;
    quint8 m_acEnabled = 0;
    quint8 m_autoModeEnabled = 0;
    quint8 m_ptcEnabled = 0;
    quint8 m_defrosting = 0;
    quint8 m_windDirect = 1;
    quint8 m_temperature = 20;
    quint8 m_airVolume = 4;
    quint8 m_circulationMode = 0;

    // Paced commands: each frame (empty for a dropped command, which still
    // takes its turn) and its wait after the one before.
    struct Paced {
        QByteArray frame;
        int waitMs;
    };
    QList<Paced> m_paceQueue;
    QTimer m_paceTimer;

    Q_DISABLE_COPY(Kanvio_LiHang_JMCE200N)
};
