#pragma once

#include "ZovMainWindow.h"

class McuAdapter_Orvan22;
class Ui_HondaRadioWindow;
class ZovKnobButton;

// The on-screen panel of the car's own radio behind the McuType 22 box
// (sub-app 612 of the MCU plugin, a mode app). It has no radio logic: each
// button and the knob become key frames the adapter writes to the box; a
// few buttons act on the head unit (the phone link or home, the screen
// saver, home). Its pictures come from the bundle the adapter registers.
class HondaRadioWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum : unsigned { AppId = 612 };

    HondaRadioWindow();
    ~HondaRadioWindow() override;

    QString getResourceName() override;
    bool isModeApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override {}

    Ui_HondaRadioWindow *form() const { return ui; }
    ZovKnobButton *knob() const { return m_knob; }

public slots:
    void onFirstPaintNotify();
    void on_btnDISP_clicked();
    void on_btnFM_clicked();
    void on_btnAM_clicked();
    void on_btnNavi_clicked();
    void on_btnAUX_clicked();
    void on_btnSettings_clicked();
    void on_btnLight_clicked();
    void on_btnPower_clicked();
    void on_btnHome_clicked();
    void on_btnPre_clicked();
    void on_btnNext_clicked();
    void on_btnBack_clicked();
    void on_btnMenu_clicked();
    void on_btnNum1_clicked();
    void on_btnNum2_clicked();
    void on_btnNum3_clicked();
    void on_btnNum4_clicked();
    void on_btnNum5_clicked();
    void on_btnNum6_clicked();
    void on_btnKnob_clicked();
    void onBtnKnobRotateStep(int steps);

private:
    // A press and, at once, a release of key on the box.
    void sendKey(unsigned char key);
    void showApp(unsigned appId);

    Ui_HondaRadioWindow *ui = nullptr;
    ZovKnobButton *m_knob = nullptr;
    McuAdapter_Orvan22 *m_adapter = nullptr;

    Q_DISABLE_COPY(HondaRadioWindow)
};
