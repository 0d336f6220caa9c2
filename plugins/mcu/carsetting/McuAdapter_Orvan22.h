#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QTimer>

class HondaRadioWindow;
class ModeSelectDialog;
class QPushButton;

// McuType 22: a CAN pass-through box on the MCU line, 38400 baud 8N1,
// speaking the 2E frame both ways, frames to it 30 ms apart; every good
// frame from it is answered with 0xFF. It reports the car status (lights,
// the camera-view button), the steering-wheel keys, both radars, the
// doors, the steering angle, touches and its version; until the version
// comes the unit sends it a ready frame every 200 ms. The unit sends it
// the mode app, keys of the car's own panel, the speaker switch, the
// backlight and three car settings (camera type as frame 0xA0; radar and
// guide-line overlays as notices to the reversing camera). The adapter
// owns the camera-view button over every window, the launcher entry of
// the radio window (sub-app 612) and the mode-select strip.
class McuAdapter_Orvan22 : public RaiseFramed<MCUAdapter>, public CarSettingItems
{
    Q_OBJECT

public:
    McuAdapter_Orvan22();
    ~McuAdapter_Orvan22() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    // 2E, the low byte of type, length, the data (zeros when data is null),
    // check.
    static QByteArray makeKanvioProtocol(unsigned short type, const unsigned char *data, unsigned char length);
    void writeKanvioData(unsigned char type, const unsigned char *data, unsigned char length);

    // A key of the car's panel or camera view pressed on the unit's screen.
    void sendKanvioKeyData(unsigned char key, unsigned char state);
    void switchSpeeker(bool on);
    // Opens the mode-select strip, or steps it when it is already shown.
    void showModeSelectDialg();

    CarSettingList *settingList() { return &m_list; }
    QPushButton *cameraViewButton() const { return m_cameraViewButton; }
    ModeSelectDialog *modeSelectDialog() const { return m_modeSelectDialog; }
    // The radio panel (sub-app 612), once shown; one for the process.
    static HondaRadioWindow *radioWindow();
    bool isReadyTimerActive() const { return m_readyTimer.isActive(); }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // The ready frame's interval until a version comes (200 ms); tests
    // shorten it. Adapters made afterwards use it.
    static void setReadyInterval(int milliseconds);

public slots:
    void onItemListViewClicked(const QModelIndex &index);
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat);
    void onSendReadyTimer();
    void onModeAppChanged(uint modeApp, uint previousModeApp);
    void onSwitchReversingView();
    void onModeSelectChange(uint appId);

protected:
    void onInited() override;

private:
    void processSWCKey(const char *data);
    void onCarStatus(const quint8 *d);
    void onRadar(quint64 code, const quint8 *d);
    void onDoors(const quint8 *d);
    void onSteeringAngle(const quint8 *d);
    void onTouch(const quint8 *d);
    void onVersion(const quint8 *d, int n);
    void sendCameraNotice(unsigned source, quint64 code, quint64 value);

    QTimer m_readyTimer;
    CarSettingList m_list;
    QPushButton *m_cameraViewButton = nullptr;
    ModeSelectDialog *m_modeSelectDialog = nullptr;
    bool m_linkVoice = false;     // notify 0x502C
    bool m_callSpeaker = false;   // app-state bits 0x2000000, 0x8000000
    quint8 m_carStatus = 0;       // the last accepted car-status byte

    Q_DISABLE_COPY(McuAdapter_Orvan22)
};
