#pragma once

#include "MCUAdapter_Orvan03.h"
#include "ZovKeyFilter.h"

#include <QTimer>

// McuType 20: the head-up-display product. Its MCU speaks the internal frame
// like the unit's own (ready frames, the update from "flashwright_hud.bin",
// every other frame to the main program), and adds a light sensor: each
// reading gives a backlight target that the adapter walks towards in steps
// of 1 every 100 ms and hands to the settings app while automatic backlight
// (tag 0x11019) is on. It also filters the steering-wheel keys (long presses
// and the call keys) and installs its own steering-wheel key map at start.
class MCUAdapter_HUD : public MCUAdapter_Orvan03, public ZovKeyFilter
{
    Q_OBJECT

public:
    explicit MCUAdapter_HUD(QObject *parent = nullptr);
    ~MCUAdapter_HUD() override;

    void getPortSettings(PortSettings &settings) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    void setBackLightValue(int value);
    bool isCallState() const;

    // The backlight percentage for a light-sensor reading: 100 down to 60
    // up to 40, then a curve from 38 down to 0 at 2000 and above.
    static int backlightForLight(unsigned light);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

private slots:
    void onAutoBacklightTimer();

protected:
    void onInited() override;

public:
    // Always consumes the key: the main program never handles a
    // steering-wheel key itself while this filter is registered.
    bool filterKey(unsigned key, bool pressed, bool autoRepeat) override;

private:
    void onLightFrame(const QByteArray &frame);
    void sendBacklight(int value);
    static void injectClick(unsigned key);

    bool autoBacklight = false;
    int backlightValue = 0;
    int backlightGoal = 0;
    int backlightTarget = 0;
    QTimer backlightTimer;

    Q_DISABLE_COPY(MCUAdapter_HUD)
};
