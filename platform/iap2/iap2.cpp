/*
 * Answers both link calls with 0 and does nothing else but append the call's name to a list behind
 * one mutex, which calls() copies out and clear() empties.
 */
#include "iap2.h"

#include <mutex>

namespace {
std::mutex g_lock;
std::vector<std::string> g_calls;

void record(const char *name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.emplace_back(name);
}
} // namespace

int iap2_start(void)
{
    record("iap2_start");
    return 0;
}

int iap2_stop(void)
{
    record("iap2_stop");
    return 0;
}

namespace Iap2StandIn {
std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_calls;
}

void clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.clear();
}
} // namespace Iap2StandIn
