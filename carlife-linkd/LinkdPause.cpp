/*
 * Shortens pauses and wait limits by two separate divisors, both 1 at the start, and sums the
 * pauses asked for.
 */
#include "LinkdPause.h"

#include <QtGlobal>

#include <atomic>
#include <cerrno>

#include <time.h>

namespace {
std::atomic<int> g_divisor{1};
std::atomic<long long> g_asked{0};
std::atomic<int> g_waitDivisor{1};
}

void LinkdPause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    g_asked += milliseconds;
    // Microseconds keep the fraction: 5 ms with divisor 2 gives 5000 / 2 = 2500.
    const long long micros = 1000LL * milliseconds / g_divisor.load();
    timespec left{time_t(micros / 1000000), long(micros % 1000000) * 1000L};
    // nanosleep() stores the remaining time in left, so an interrupting signal does not cut the
    // pause short.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void setLinkdPauseDivisor(int divisor)
{
    // Values below 1 become 1, which rules out a division by zero.
    g_divisor.store(divisor < 1 ? 1 : divisor);
}

int LinkdWaitLimit(int milliseconds)
{
    return milliseconds / g_waitDivisor.load();
}

void setLinkdWaitDivisor(int divisor)
{
    g_waitDivisor.store(divisor < 1 ? 1 : divisor);
}

long long linkdPausesAskedMs()
{
    return g_asked.load();
}

void applyLinkdPauseFromEnvironment()
{
    if (qEnvironmentVariableIsEmpty("ZOV_ROOT"))
        return;
    bool ok = false;
    const int divisor = qEnvironmentVariableIntValue("ZOV_PAUSE_DIVISOR", &ok);
    if (ok)
        setLinkdPauseDivisor(divisor);
}
