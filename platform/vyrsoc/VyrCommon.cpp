/*
 * Holds the one accessory record of the process and, on 32-bit builds, stops compilation when a
 * checked field moves from its offset.
 */
#include "VyrCommon.h"

#include <cstddef>

#if UINTPTR_MAX == 0xffffffffu
static_assert(offsetof(VyrAccessoryInfo, oemIconVisible) == 92, "record layout");
static_assert(offsetof(VyrAccessoryInfo, vendorId1) == 106, "record layout");
static_assert(offsetof(VyrAccessoryInfo, screenWidth) == 124, "record layout");
static_assert(offsetof(VyrAccessoryInfo, tvoutMode) == 188, "record layout");
static_assert(offsetof(VyrAccessoryInfo, lock) == 192, "record layout");
#endif

VyrAccessoryInfo *get_global_vyr_info(void)
{
    // Built once, on the first call, even when threads race.
    static VyrAccessoryInfo info = [] {
        VyrAccessoryInfo i{};
        pthread_mutex_init(&i.lock, nullptr);
        return i;
    }();
    return &info;
}
