/*
 * Serves device requests from small text files and keeps a pretend physical memory. The allocate
 * request pairs a new physical address with a heap block, and vyr_mmap finds that block by taking
 * its offset as the address, so allocation has to come before mapping. sysLock guards both tables
 * and is held while record takes the lock of the call list; code holding that other lock must not
 * call in here.
 */
#include "VyrSys.h"
#include "VyrStandIn.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <linux/fb.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
std::mutex sysLock;
bool g_allocFails = false;
unsigned long g_nextPhys = 0x88000000ul;   // DRAM lies above 2 GiB
std::map<unsigned long, void *> g_physToMemory;
// Keyed by block, so mapping one block twice counts once in liveMappings.
std::map<void *, size_t> g_mappings;

// Reads from offset 0 each time, so new file content shows up on a descriptor that is already
// open.
std::string fileText(int fd)
{
    char buffer[64] = {0};
    const ssize_t n = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}
} // namespace

int vyr_ioctl(int fd, unsigned long request, void *arg)
{
    if (request == FBIOGET_VSCREENINFO) {
        int w = 0, h = 0;
        // "800x480" gives 800 and 480; text without both numbers fails before arg is written.
        if (std::sscanf(fileText(fd).c_str(), "%dx%d", &w, &h) != 2)
            return -1;
        auto *info = static_cast<fb_var_screeninfo *>(arg);
        std::memset(info, 0, sizeof(*info));
        info->xres = unsigned(w);
        info->yres = unsigned(h);
        return 0;
    }
    if (request == 0x4004B700ul) {
        *static_cast<int *>(arg) = std::atoi(fileText(fd).c_str());
        return 0;
    }
    if (request == 0xC0046B01ul) {
        auto *record = static_cast<unsigned long *>(arg);   // {physical out, size in}
        std::lock_guard<std::mutex> guard(sysLock);
        if (g_allocFails) {
            // The request itself still returns 0, so callers see the failure only in the zero
            // address.
            record[0] = 0;
        } else {
            record[0] = g_nextPhys;
            g_physToMemory[g_nextPhys] = std::calloc(1, record[1]);
            g_nextPhys += 0x100000ul;
        }
        VyrStandIn::record("memalloc get " + std::to_string(record[1]));
        return 0;
    }
    if (request == 0x40046B02ul) {
        const unsigned long phys = *static_cast<unsigned long *>(arg);
        std::lock_guard<std::mutex> guard(sysLock);
        auto it = g_physToMemory.find(phys);
        if (it == g_physToMemory.end())
            return -1;
        std::free(it->second);
        g_physToMemory.erase(it);
        VyrStandIn::record("memalloc free");
        return 0;
    }
    return ::ioctl(fd, request, arg);
}

void *vyr_mmap(void *, size_t length, int, int, int, off_t offset)
{
    if (offset < 0) {   // as mmap(2): a 32-bit off_t cannot reach above 2 GiB
        errno = EINVAL;
        return reinterpret_cast<void *>(-1);
    }
    std::lock_guard<std::mutex> guard(sysLock);
    auto it = g_physToMemory.find(static_cast<unsigned long>(offset));
    // Only the exact start address of a block is found, not one inside it.
    if (it == g_physToMemory.end())
        return reinterpret_cast<void *>(-1);
    g_mappings[it->second] = length;
    return it->second;
}

// Ends the bookkeeping only; the memory goes with the free request.
int vyr_munmap(void *addr, size_t)
{
    std::lock_guard<std::mutex> guard(sysLock);
    return g_mappings.erase(addr) ? 0 : -1;
}

namespace VyrStandIn {
void setAllocFails(bool fails)
{
    std::lock_guard<std::mutex> guard(sysLock);
    g_allocFails = fails;
}

int liveMappings()
{
    std::lock_guard<std::mutex> guard(sysLock);
    return int(g_mappings.size());
}
} // namespace VyrStandIn
