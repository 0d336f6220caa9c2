#pragma once

// One touch point as the HiCar window forwards it: window coordinates,
// rounded, and the point's Qt state (1 pressed, 2 moved, 4 stationary,
// 8 released).
struct TouchEvent {
    int x = 0;
    int y = 0;
    int state = 0;
};
