#pragma once

#include "ZovDialog.h"

struct Ui_CarVolumeOverlay;

// The volume pop-up of levels kept outside the unit's own settings (an
// amplifier behind the MCU, the call channel): channel icon, bar and value,
// display only. One instance, made on the first show and kept.
class CarVolumeOverlay : public ZovDialog
{
    Q_OBJECT

public:
    // Channel types: 1 navigation, 2 microphone, 3 call, 4 media, any other
    // the plain speaker (with the mute picture while muted).
    static void showVolumeOverlay(int type, int volume, int maximum);
    static void hideVolumeOverlay();

    void updateVolumeDatas(int volume, int maximum);

public slots:
    // The pop-up takes no input.
    void on_btnVolDown_clicked();
    void on_btnVolUp_clicked();
    void on_iconVolume_clicked(bool checked);
    void on_volumeSlider_valueChanged(int value);

private:
    explicit CarVolumeOverlay(QWidget *parent = nullptr);
    ~CarVolumeOverlay() override;

    void setChannelType(int type);

    Ui_CarVolumeOverlay *ui = nullptr;

    Q_DISABLE_COPY(CarVolumeOverlay)
};
