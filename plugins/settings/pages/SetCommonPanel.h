#pragma once

#include "ZovPanel.h"

class SettingWindow;
struct Ui_SetCommonPanel;

// The settings page "Common": the main volume, the navigation volume (box
// products) and the switches for mute, key beep, volume by speed, no video
// while driving and starting a phone-link app automatically. Which rows
// show is decided once, at construction, by the product and the factory
// settings.
class SetCommonPanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetCommonPanel(QWidget *parent = nullptr);
    ~SetCommonPanel() override;

    void setVisible(bool visible) override;
    void retranslateUi() override;
    void updateUiValues() override;

public slots:
    void onFirstPaintEvent();
    void on_sliderVolume_valueChanged(int value);
    void on_sliderVolumeNavi_valueChanged(int value);
    void on_chkBeep_clicked(bool checked);
    void on_chkMute_clicked(bool checked);
    void on_chkHandBreakVideo_clicked(bool checked);
    void on_chkAutoLinkApp_clicked(bool checked);
    void on_chkVolumeAdjust_clicked(bool checked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showVolume();
    void showNaviVolume();

    SettingWindow *m_settingWindow = nullptr;
    Ui_SetCommonPanel *ui = nullptr;

    Q_DISABLE_COPY(SetCommonPanel)
};
