#include "VolumeOverlay.h"

#include "../SettingLogging.h"

// The pop-up's face comes with its own change; until then it stays hidden
// and logs the calls.
VolumeOverlay::VolumeOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VolumeOverlay"));
    hide();
}

void VolumeOverlay::showVolumeOverlay()
{
    qCInfo(lcSetting) << "VolumeOverlay::showVolumeOverlay";
}

void VolumeOverlay::updateVolumeDatas()
{
    qCInfo(lcSetting) << "VolumeOverlay::updateVolumeDatas";
}
