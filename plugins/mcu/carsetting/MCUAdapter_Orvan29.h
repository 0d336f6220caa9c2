#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QModelIndex>
#include <QTimer>

class GPIOOperater;

// McuType 29: a car-setting box on the MCU line, 19200 baud 8N1, speaking
// the 2E frame both ways. The unit asks it once, at start, for its version,
// the clock and the panel timing; it reports keys, the lights-on signal, the
// steering position, front and rear radar, doors, the clock, touches (on a
// 4096 scale), its version and the panel timing, which becomes a new SoC
// display data set. Its two car settings ("Radar", "Trajectory") go to the
// reversing camera (app 12), never to the box. The adapter blinks the LED
// on GPIO 37 for as long as the process runs.
class MCUAdapter_Orvan29 : public RaiseFramed<MCUAdapter>, public CarSettingItems
{
    Q_OBJECT

public:
    MCUAdapter_Orvan29();
    ~MCUAdapter_Orvan29() override;

    void getPortSettings(PortSettings &settings) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    CarSettingList *settingList() { return &m_list; }
    void syncSettingDataToMcu(int id) { m_list.syncSettingDataToMcu(id); }
    // Whether the reversing camera's view is shown (app-state bit 0x4).
    bool cameraShown() const { return m_cameraShown; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // The LED's half period (500 ms) and how long code 16 is held for the
    // voice key (2000 ms); tests shorten them. Adapters started afterwards
    // use them.
    static void setLedPeriod(int milliseconds);
    static void setLongPressDelay(int milliseconds);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(uint key, bool pressed, bool autoRepeat);
    void onLongPressTime();
    void onLEDTimeout();
    void onItemListViewClicked(const QModelIndex &index);

protected:
    void onInited() override;

private:
    void sendRequest(quint8 type);
    void click(unsigned key);
    void onKey(const quint8 *d, int n);
    void onCarStatus(const quint8 *d, int n);
    void onClock(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onPanelTiming(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);

    QTimer m_longPressTimer;
    QTimer m_ledTimer;
    GPIOOperater *m_led;
    CarSettingList m_list;
    unsigned m_heldKey = Qt::Key_unknown;
    bool m_longPressed = false;
    bool m_cameraShown = false;

    Q_DISABLE_COPY(MCUAdapter_Orvan29)
};
