#pragma once

#include "ZovDialog.h"
#include "ZovIniConfig.h"

#include <QButtonGroup>

class Ui_DVRSetDialog;

// Camera settings over the camera picture: brightness, contrast and
// saturation through the display library, the driver's radar bars and guide
// track on or off, and on Honda boxes the camera view mode. Every choice is
// kept in "DVRConfig.ini" and applied again when the dialog is built.
class DVRSetDialog : public ZovDialog
{
    Q_OBJECT

public:
    DVRSetDialog(int handle, QWidget *parent);
    ~DVRSetDialog() override;

    void setVisible(bool visible) override;
    void loadUserDVRConfig();
    void resetDVRConfig();
    bool isRadarEnable();
    bool isTrackEnable();
    void setRadarEnable(bool enable);
    void setTrackEnable(bool enable);
    // Camera selection; the form has no control for it, so it is no slot
    // (an automatic connection would find no sender).
    void on_pushButton_clicked();

signals:
    void dlgVisibleChange(bool visible);
    void showCameraConfigDlg();

private slots:
    void on_btnDefault_clicked();
    void on_btnClose_clicked();
    void onBtnViewModeClicked(int id);
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderSaturation_valueChanged(int value);
    void on_sliderContrast_valueChanged(int value);
    void on_chkRadar_clicked(bool checked);
    void on_chkTrack_clicked(bool checked);

private:
    void factoryPicture(quint8 *brightness, quint8 *contrast, quint8 *saturation);
    void sendSwitch(quint64 code, bool on);

    int mDvrHandle;
    QButtonGroup mViewModeGroup;
    ZovIniConfig mConfig;
    quint8 mDefaultBrightness = 0;
    quint8 mDefaultContrast = 0;
    quint8 mDefaultSaturation = 0;
    Ui_DVRSetDialog *ui;

    Q_DISABLE_COPY(DVRSetDialog)
};
