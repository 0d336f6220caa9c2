#pragma once

#include "ZovMainWindow.h"

class QButtonGroup;
class Ui_EnergyRecoveryWindow_ulvenka;

// Sub-app 772 of the electric vehicle: energy-recovery level, economy
// speed limit, four driving functions and the driving-score switch, each
// change stored and sent to the box by the adapter at once. Reads the
// settings once, when its form is built. One instance, created by the
// first getInstance() and kept.
class EnergyRecoveryWindow_ulvenka : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 772 };

    static EnergyRecoveryWindow_ulvenka *getInstance();
    static void showWindow();

    ~EnergyRecoveryWindow_ulvenka() override;

    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;

    Ui_EnergyRecoveryWindow_ulvenka *form() const { return m_form; }

public slots:
    void onLevelChange(int level);
    void onSpeedChange(int index);
    void on_radioBit4_clicked(bool checked);
    void on_radioBit5_clicked(bool checked);
    void on_radioBit6_clicked(bool checked);
    void on_radioBit7_clicked(bool checked);
    void on_chkDrivingScore_clicked(bool checked);

private:
    EnergyRecoveryWindow_ulvenka();
    void setItemBit(int bit, bool on);

    static EnergyRecoveryWindow_ulvenka *s_instance;
    Ui_EnergyRecoveryWindow_ulvenka *m_form = nullptr;
    QButtonGroup *m_levelGroup = nullptr;   // no parent: owned here
    QButtonGroup *m_speedGroup = nullptr;

    Q_DISABLE_COPY(EnergyRecoveryWindow_ulvenka)
};
