#pragma once

// Least form of the 800 x 480 form scale until the screen helpers are in
// this tree: forms keep their designed size. Internal linkage, so it cannot
// clash with the real helper at link time.
static inline float getUIScaleWith800x480()
{
    return 1.0f;
}
