#pragma once

#include "ZovMainWindow.h"

struct BatteryInfo;
struct BatteryStatus;
class Ui_HuidaZdBetteryWindow;

// The Huida battery window, sub-app 770 "Cell", opened from the car
// information window: the battery-state and single-cell alarm bits as
// indicators (grey while the bit is set, green while clear) and the extreme
// cell voltages and temperature with their cell numbers. Created on the
// first click of the gauge and kept; updates before its form are dropped.
class HuidaZdBetteryWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 770 };

    HuidaZdBetteryWindow();
    ~HuidaZdBetteryWindow() override;

    void retranslateUi() override;
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;

    void updateBatteryStatus(BatteryStatus &status);
    void updateBatteryInfo(BatteryInfo &info);

    Ui_HuidaZdBetteryWindow *form() const { return m_form; }

private:
    Ui_HuidaZdBetteryWindow *m_form = nullptr;

    Q_DISABLE_COPY(HuidaZdBetteryWindow)
};
