#pragma once

#include "CarSettingBox.h"
#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"
#include "ZovKeyFilter.h"

#include <QByteArray>
#include <QTimer>

class GPIOOperater;

// McuType 24: a car-setting box on the MCU line, 19200 baud 8N1, speaking
// the 2E frame both ways, frames to it 35 ms apart. It reports keys,
// touches (on a 4096 scale), the clock, its version and the timing of the
// display panel, which becomes a new SoC display data set; it takes one car
// setting, the reversing camera (frame 0xCF). The adapter owns the display
// switch on GPIO 98: a long Home press, from the box or from the steering
// wheel (the adapter filters the wheel's keys), toggles it; "Exit" sets it
// low, the media mode apps set it high.
class MCUAdapter_Orvan24 : public RaiseFramed<MCUAdapter>, public ZovKeyFilter, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan24(QObject *parent = nullptr);
    ~MCUAdapter_Orvan24() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    bool filterKey(unsigned key, bool pressed, bool autoRepeat) override;

    static QByteArray makeMCUProtocol(unsigned char type, const char *data, unsigned char length);

    // 0 toggle, 1 low, 2 high; any other type does nothing.
    void switchDisplay(int type);

    CarSettingList *settingList() { return &m_list; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // How long Home is held before the display switches (1000 ms), and how
    // often the panel timing is asked for until the box answers (500 ms, at
    // most 20 times after the first); tests shorten them. Adapters made
    // afterwards use them.
    static void setLongPressDelay(int milliseconds);
    static void setDisplayRequestInterval(int milliseconds);
    enum { DisplayRequestRepeats = 20 };

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    void onModeAppChanged(uint modeApp, uint previousModeApp);
    void onDiskStatusChange(int diskType, int status);
    void onLongPressTimer();
    void onSyncDisplayTimer();

protected:
    void onInited() override;

private:
    void sendFrame(quint8 type, const QByteArray &data);
    void homeKey(bool pressed);
    void onKey(const quint8 *d, int n);
    void onClock(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);
    void onDisplayTiming(const quint8 *d, int n);

    CarSettingList m_list;
    QTimer m_displayRequestTimer;
    QTimer m_longPressTimer;
    int m_displayRequests = 0;
    unsigned m_longPressKey = 0;   // Qt::Key_Home while a press is pending
    bool m_homeHeld = false;       // from a Home press to its release
    GPIOOperater *m_displaySwitch;
    BoxTouch m_touch;
    bool m_clockShown = false;

    Q_DISABLE_COPY(MCUAdapter_Orvan24)
};
