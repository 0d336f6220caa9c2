#pragma once

// A key filter sees the keys of one channel (steering wheel or panel) before
// the main program handles them. Adapters implement it as a second base class
// and register it through the application object.
class ZovKeyFilter
{
public:
    // True when the filter consumed the key.
    virtual bool filterKey(unsigned key, bool pressed, bool autoRepeat) = 0;
};
