#pragma once

#include <QWidget>

// The main volume pop-up, over every window (a child of the window manager).
class VolumeOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit VolumeOverlay(QWidget *parent = nullptr);

    void showVolumeOverlay();
    void updateVolumeDatas();

private:
    Q_DISABLE_COPY(VolumeOverlay)
};
