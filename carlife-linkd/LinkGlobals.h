#pragma once

#include <atomic>

// Process-wide link state shared by the D-Bus service, the session
// controller and the channel threads.
extern std::atomic<bool> g_exiting;      // the link is in the background
extern std::atomic<int> g_phone_type;    // 0 none, 1 Android or other, 2 Apple
extern std::atomic<bool> g_bluetooth_unmanaged;   // call-state indications are skipped

// Phone found at start-up and the link type announced in the signals.
extern std::atomic<int> g_phone_vid;          // USB vendor id of the phone
extern std::atomic<bool> g_phone_present;     // a phone was found at start-up
extern std::atomic<int> g_type;               // 3 Android, 4 iPhone
extern std::atomic<bool> g_carplay_active;    // the CarPlay marker was seen
