#pragma once

#include <atomic>

// Process-wide link state shared by the D-Bus service, the session
// controller and the channel threads.
extern std::atomic<bool> g_exiting;      // the link is in the background
extern std::atomic<int> g_phone_type;    // 0 none, 1 Android or other, 2 Apple
extern std::atomic<bool> g_bluetooth_unmanaged;   // call-state indications are skipped
