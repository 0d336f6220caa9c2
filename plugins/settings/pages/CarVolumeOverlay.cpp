#include "CarVolumeOverlay.h"

#include "../SettingLogging.h"

void CarVolumeOverlay::showVolumeOverlay(int type, int volume, int maximum)
{
    qCInfo(lcSetting).nospace() << "CarVolumeOverlay::showVolumeOverlay type " << type << " volume "
                                << volume << " max " << maximum;
}

void CarVolumeOverlay::hideVolumeOverlay()
{
    qCInfo(lcSetting) << "CarVolumeOverlay::hideVolumeOverlay";
}
