#pragma once

#include "ZovDialog.h"

struct Ui_VolumeOverlay;

// The main volume pop-up over every window: mute icon, volume buttons,
// slider and value. It shows the stored volume and mute and changes them
// only through the settings window; it hides itself 3000 ms after the last
// refresh, slider move or key press, or on a press outside it.
class VolumeOverlay : public ZovDialog
{
    Q_OBJECT

public:
    explicit VolumeOverlay(QWidget *parent = nullptr);
    ~VolumeOverlay() override;

    // Refreshes and shows; a shown pop-up is only refreshed.
    void showVolumeOverlay();
    // Reads the stored volume and mute; restarts the auto-hide while shown.
    void updateVolumeDatas();

public slots:
    void on_btnVolDown_clicked();
    void on_btnVolUp_clicked();
    void on_iconVolume_clicked(bool checked);
    void on_volumeSlider_valueChanged(int value);

private:
    void sendVolumeKey(int key);

    Ui_VolumeOverlay *ui = nullptr;

    Q_DISABLE_COPY(VolumeOverlay)
};
