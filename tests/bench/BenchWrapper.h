#pragma once

#include <cstdio>
#include <cstdlib>

// Benchmarks run as the tests do, through tests/support/zov-test-run
// (scripts/bench.sh NAME [ARGS...]): its recording fakes stand in for the
// system programs the code under measure runs (hwclock, sync, ...).
inline bool benchInTestWrapper(const char *name)
{
    const char *log = std::getenv("ZOV_FAKE_LOG");
    if (log && *log)
        return true;
    std::fprintf(stderr, "%s: run it through scripts/bench.sh %s [ARGS...] (the test wrapper "
                         "with its recording fakes)\n", name, name);
    return false;
}
