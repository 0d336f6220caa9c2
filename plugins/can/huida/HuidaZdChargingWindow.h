#pragma once

#include "ZovMainWindow.h"

#include <QTimer>

class QLabel;

// The Huida charging window, sub-app 771 "Charging Status": a charging
// picture whose step runs 1..13 and round again every 500 ms while the
// window is shown. No sub-app request opens it.
class HuidaZdChargingWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 771, StepCount = 13, StepInterval = 500 };

    HuidaZdChargingWindow();
    ~HuidaZdChargingWindow() override;

    void retranslateUi() override;
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;

    int chargingStep() const { return m_step; }
    QTimer *stepTimer() { return &m_stepTimer; }

public slots:
    void onChargingTimer();

private:
    void showStep();

    QWidget *m_chargingbk = nullptr;
    QLabel *m_chargingstep = nullptr;
    int m_step = 1;
    QTimer m_stepTimer;

    Q_DISABLE_COPY(HuidaZdChargingWindow)
};
