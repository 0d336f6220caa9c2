#include "vyrapi.h"

#include "PlatformCallLog.h"

#include <cstdlib>

// Stand-in: a panel of type 1, 800x480, drawn from an 800x480 source. The
// environment variables VYR_SCREEN_TYPE, VYR_SCREEN_WIDTH and
// VYR_SCREEN_HEIGHT describe another panel; VYR_SCREEN_FAIL makes the call
// fail.
namespace {

int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

int s_guiTvout = 0;
int s_tvoutEnabled = 0;

} // namespace

extern "C" int vyrapi_get_screen_info(struct vyr_screen_info *info)
{
    if (!info) {
        PlatformCallLog("vyrapi_get_screen_info null -> -1");
        return -1;
    }
    if (envInt("VYR_SCREEN_FAIL", 0) != 0) {
        PlatformCallLog("vyrapi_get_screen_info -> -1");
        return -1;
    }
    info->screen_type = envInt("VYR_SCREEN_TYPE", 1);
    info->disp_width = envInt("VYR_SCREEN_WIDTH", 800);
    info->disp_height = envInt("VYR_SCREEN_HEIGHT", 480);
    info->src_width = info->disp_width;
    info->src_height = info->disp_height;
    PlatformCallLog("vyrapi_get_screen_info -> 0 type=%d display=%dx%d src=%dx%d",
                    info->screen_type, info->disp_width, info->disp_height,
                    info->src_width, info->src_height);
    return 0;
}

extern "C" int vyrapi_gui_tvout(int enable)
{
    s_guiTvout = enable ? 1 : 0;
    PlatformCallLog("vyrapi_gui_tvout %d -> 0", s_guiTvout);
    return 0;
}

extern "C" int vyrapi_tvout_enable(int enable)
{
    s_tvoutEnabled = enable ? 1 : 0;
    PlatformCallLog("vyrapi_tvout_enable %d -> 0", s_tvoutEnabled);
    return 0;
}
