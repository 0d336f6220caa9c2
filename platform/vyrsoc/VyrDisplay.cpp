/*
 * Turns each display call into one text line and answers it without drawing anything. The decoder
 * and the system calls add their lines through the same VyrStandIn::record, so one list shows the
 * order across all three. displayLock guards that list and the scripted open result.
 */
#include "VyrDisplay.h"
#include "VyrStandIn.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex displayLock;
std::vector<std::string> g_calls;
bool g_openFails = false;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    // Longer lines are cut to 255 characters; vsnprintf still terminates them.
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}
} // namespace

int vyrapi_open_carlink_fb_timeout(int seconds)
{
    bool fails;
    {
        // The flag is copied and the lock released before record, which takes the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> guard(displayLock);
        fails = g_openFails;
    }
    VyrStandIn::record(format("vyrapi_open_carlink_fb_timeout %d", seconds));
    // The call is recorded in both cases.
    return fails ? -1 : 3;
}

// The underscore in format_ keeps the parameter from hiding the format helper called below.
int vyrapi_init_fb_display(int handle, int width, int height, int x, int y, int screenWidth,
                           int screenHeight, int a, int b, int c, int d, int format_, int e, int f)
{
    VyrStandIn::record(format("vyrapi_init_fb_display %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                              handle, width, height, x, y, screenWidth, screenHeight, a, b, c, d,
                              format_, e, f));
    return 0;
}

int vyrapi_set_fb_addr(int handle, unsigned int luma, unsigned int chroma, int a, int b)
{
    VyrStandIn::record(format("vyrapi_set_fb_addr %d 0x%x 0x%x %d %d", handle, luma, chroma, a, b));
    return 0;
}

int vyrapi_show_fb(int handle, int show)
{
    VyrStandIn::record(format("vyrapi_show_fb %d %d", handle, show));
    return 0;
}

int vyrapi_close_carlink_fb(int handle)
{
    VyrStandIn::record(format("vyrapi_close_carlink_fb %d", handle));
    return 0;
}

namespace VyrStandIn {

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> guard(displayLock);
    return g_calls;
}

std::vector<std::string> calls(const std::string &prefix)
{
    std::vector<std::string> out;
    // Walks the copy returned by calls(), so the lock is not held here. An empty prefix matches
    // each line.
    for (const std::string &c : calls()) {
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    }
    return out;
}

// Drops the lines only; a scripted open failure stays in force.
void clear()
{
    std::lock_guard<std::mutex> guard(displayLock);
    g_calls.clear();
}

void record(const std::string &line)
{
    std::lock_guard<std::mutex> guard(displayLock);
    g_calls.push_back(line);
}

void setOpenLayerFails(bool fails)
{
    std::lock_guard<std::mutex> guard(displayLock);
    g_openFails = fails;
}

} // namespace VyrStandIn
