#pragma once

#include "ZovPanel.h"

class SettingWindow;
struct Ui_SetDisplayPanel;

// The settings page "Display": day and night backlight levels and the
// automatic backlight on one tab, brightness, contrast and saturation of
// the display layers on the other. The page only edits: the settings
// window stores and applies every value. Which parts show is decided once,
// at construction.
class SetDisplayPanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetDisplayPanel(QWidget *parent = nullptr);
    ~SetDisplayPanel() override;

    void retranslateUi() override;
    void updateUiValues() override;

public slots:
    void onFirstPaintEvent();
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderContrast_valueChanged(int value);
    void on_sliderSaturation_valueChanged(int value);
    void on_sliderDayBackLight_valueChanged(int value);
    void on_sliderNightBackLight_valueChanged(int value);
    void on_chkAutoBacklight_clicked(bool checked);
    void on_chkTabSel_clicked();
    void on_btnDisplayDefault_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isNight() const;

    bool m_backLightEnabled = false;
    bool m_displayColorEnabled = false;
    unsigned m_forceAutoBacklight = 0;
    SettingWindow *m_settingWindow = nullptr;
    Ui_SetDisplayPanel *ui = nullptr;

    Q_DISABLE_COPY(SetDisplayPanel)
};
