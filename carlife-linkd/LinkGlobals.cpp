/*
 * Defines the process-wide link state as atomics, readable from several threads without a lock.
 */
#include "LinkGlobals.h"

std::atomic<bool> g_exiting{false};
std::atomic<int> g_phone_type{0};
std::atomic<bool> g_bluetooth_unmanaged{false};
std::atomic<int> g_phone_vid{0};
std::atomic<bool> g_phone_present{false};
std::atomic<int> g_type{0};
std::atomic<bool> g_carplay_active{false};
