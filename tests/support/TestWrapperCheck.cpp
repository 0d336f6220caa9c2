// Linked into every test program: tests run as root on real machines, so a
// test program starts only inside tests/support/zov-test-run, with the
// recording fakes first on PATH; started any other way it would reach the
// machine's own date, hwclock, reboot, mount ...

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fakesFirstOnPath()
{
    const char *fakes = std::getenv("ZOV_TEST_FAKES");
    const char *path = std::getenv("PATH");
    if (!fakes || !*fakes || !path)
        return false;
    const size_t length = std::strlen(fakes);
    return std::strncmp(path, fakes, length) == 0 && path[length] == ':';
}

struct TestWrapperCheck {
    TestWrapperCheck()
    {
        if (fakesFirstOnPath())
            return;
        std::fprintf(stderr, "run test programs through ctest or tests/support/zov-test-run --fakes "
                             "<build>/fakebin PROGRAM (the recording fakes stand in for system programs)\n");
        std::_Exit(2);
    }
};

const TestWrapperCheck check;

} // namespace
