#include "carback.h"
#include "CarbackStandIn.h"

#include "PlatformCallLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>

// Stand-in: "/dev/carback" is a FIFO; whoever writes a byte into it plays the
// driver's state change. It is opened for reading and writing, so the FIFO
// never reports end of file when a writer comes and goes.
namespace {

const unsigned long kGetStatus = 0x80049A03;
const unsigned long kTrackUpdate = 0x40049A09;

std::mutex g_lock;
std::vector<CarbackStandIn::Call> g_calls;
std::set<unsigned long> g_failing;
int g_status = [] {
    const char *value = std::getenv("VYR_CARBACK_STATUS");
    return value && *value ? std::atoi(value) : 0;
}();

std::uint64_t nowNanos()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
}

// Bytes the request carries: the size field of the number, except the track
// record, which is 12 bytes though its number says 4.
std::size_t argumentSize(unsigned long request)
{
    if (request == kTrackUpdate)
        return 12;
    return (request >> 16) & 0x3fff;
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

extern "C" int carback_open(const char *path)
{
    struct stat st {};
    if (!path || stat(path, &st) != 0) {
        PlatformCallLog("carback_open %s -> -1 (missing)", path ? path : "(null)");
        errno = ENOENT;
        return -1;
    }
    if (!S_ISFIFO(st.st_mode)) {
        PlatformCallLog("carback_open %s -> -1 (not a FIFO)", path);
        errno = ENODEV;
        return -1;
    }
    // No O_CLOEXEC: the driver's library leaves it out too.
    const int fd = open(path, O_RDWR | O_NONBLOCK);
    PlatformCallLog("carback_open %s -> %d", path, fd < 0 ? -1 : 0);
    return fd;
}

extern "C" int carback_ioctl(int fd, unsigned long request, void *arg)
{
    const std::uint64_t when = nowNanos();
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    int result = 0;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_failing.count(request)) {
            result = -1;
        } else if (request == kGetStatus && arg) {
            std::memcpy(arg, &g_status, sizeof(g_status));
        }
        const std::size_t size = argumentSize(request);
        if (size && arg)
            bytes.assign(static_cast<const char *>(arg), size);
        g_calls.push_back({ request, bytes, when });
    }
    PlatformCallLog("carback_ioctl 0x%lx %s -> %d", request, bytes.empty() ? "-" : hex(bytes).c_str(),
                    result);
    if (result != 0)
        errno = EIO;
    return result;
}

namespace CarbackStandIn {

std::vector<Call> calls()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_calls;
}

void clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.clear();
}

void setStatus(int status)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_status = status;
}

void setFails(unsigned long request, bool fails)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (fails)
        g_failing.insert(request);
    else
        g_failing.erase(request);
}

} // namespace CarbackStandIn
