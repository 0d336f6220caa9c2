#pragma once

// The volume pop-up of outside amplifiers and the call channel.
class CarVolumeOverlay
{
public:
    static void showVolumeOverlay(int type, int volume, int maximum);
    static void hideVolumeOverlay();
};
