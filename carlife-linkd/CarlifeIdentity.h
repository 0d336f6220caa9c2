#pragma once

// Identity and switches of the daemon, read once from the environment.

// CarLife switches (flags are 0 or 1).
struct CarlifeSettings {
    bool eap = true;          // CARLIFE_EAP: iPhone over EAP, else USB tethering
    bool aoa = false;         // CARLIFE_AOA: Android in accessory mode, else adb
    bool haveKnob = false;    // CARLIFE_HAVE_KNOB
    bool phoneMic = false;    // CARLIFE_PHONE_MIC
    int x = 0;                // CARLIFE_X, CARLIFE_Y: video layer position
    int y = 0;
    int width = 0;            // CARLIFE_WIDTH, CARLIFE_HEIGHT: screen size override
    int height = 0;
};

// The switches as last loaded.
const CarlifeSettings &carlifeSettings();

// Fills the shared accessory record and the switches from the environment.
void loadIdentity();

// Screen size from the framebuffer device (a path under the root); 800x480
// when it cannot be opened or read, CARLIFE_WIDTH/HEIGHT when both are set.
void readScreenSize(int *width, int *height, const char *device = "/dev/fb0");

// Number parsing of the variables: "0x..." hexadecimal, else decimal digits
// up to the first non-digit; unset or empty gives the default.
long envNumber(const char *name, long defaultValue);
