#pragma once

#include "ZovMainWindow.h"

struct BatteryInfo;
struct BatteryStatus;
class HuidaZdBetteryWindow;
class Ui_HuidaZdMainWindow;

// The Huida car-information window, the CAN plug-in's sub-app 769 "Car
// Info": speed, state of charge, battery voltage and current and a battery
// gauge that opens the battery window (770). Created by the adapter on the
// first show and kept; it gets its data only from the adapter's calls and
// drops them until its form is built.
class HuidaZdMainWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 769 };

    HuidaZdMainWindow();
    ~HuidaZdMainWindow() override;

    void retranslateUi() override;
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;

    void updateBatteryStatus(BatteryStatus &status);
    void updateBatteryInfo(BatteryInfo &info);
    void updateSpeed(quint8 speed);

    Ui_HuidaZdMainWindow *form() const { return m_form; }
    HuidaZdBetteryWindow *betteryWindow() const { return m_betteryWindow; }
    // The gauge level last shown by any instance (-1: none yet).
    static int batteryLevel();
    // The gauge level of a state of charge: 0..6 % is 0, 7..16 % is 1, ...
    // 97..100 % is 10.
    static int batteryLevelOf(int soc);

public slots:
    void on_btnBetteryStatus_clicked();

private:
    Ui_HuidaZdMainWindow *m_form = nullptr;
    HuidaZdBetteryWindow *m_betteryWindow = nullptr;

    Q_DISABLE_COPY(HuidaZdMainWindow)
};
