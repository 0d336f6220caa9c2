#pragma once

// One probed input event node (a USB touch screen when isTouchScreen).
struct UsbTouchDevice {
    int fd = -1;
    char nodeName[32] = {};
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
    float xRange = 0;   // 0: ranges not taken, no position accepted
    float yRange = 0;
    bool isTouchScreen = false;
    int x = 0;          // current position in screen pixels
    int y = 0;
    int touch = 0;      // last BTN_TOUCH value
    int pending = 0;    // report being assembled: 0 none, 1 touch data, 2 another key
};
