/*
 * Answers the screen, TV-out, camera and layer calls from values kept in process memory and logs
 * each call with its result. The picture getters and setters only pass their own name and a member
 * pointer to getDvr, setDvr, getLayer or setLayer, where the argument checks, the access and the
 * logging sit. Picture values are read from the environment when the first accepted call builds
 * their store, and after that only the setters change them. The screen description is different:
 * it is read from the environment anew on each call.
 */
#include "vyrapi.h"

#include "PlatformCallLog.h"

#include <cstdlib>

// Stand-in: a panel of type 1, 800x480, drawn from an 800x480 source. The
// environment variables VYR_SCREEN_TYPE, VYR_SCREEN_WIDTH and
// VYR_SCREEN_HEIGHT describe another panel; VYR_SCREEN_FAIL makes the call
// fail. The camera picture starts at brightness 128, contrast 128 and
// saturation 64 (VYR_DVR_BRIGHTNESS, VYR_DVR_CONTRAST, VYR_DVR_SATURATION
// give others); the set calls change what the get calls answer. The five
// display layers keep their own picture values the same way.
namespace {

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0
// instead, because atoi reports no error.
int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

int s_guiTvout = 0;
int s_tvoutEnabled = 0;

// The one handle vyrapi_open_dvr hands out. Opening keeps no count, so opening twice gives the
// same handle and the same picture values.
const int kDvrHandle = 7;

// The initialisers run when dvrPicture builds its object, so the variables must be set before the
// first accepted picture call; later changes to them have no effect.
struct DvrPicture {
    int brightness = envInt("VYR_DVR_BRIGHTNESS", 128);
    int contrast = envInt("VYR_DVR_CONTRAST", 128);
    int saturation = envInt("VYR_DVR_SATURATION", 64);
};

// The static is built on first use. getDvr and setDvr come here only after the handle check, so a
// refused call does not fix the starting values.
DvrPicture &dvrPicture()
{
    static DvrPicture picture;
    return picture;
}

// The member pointer picks the field, so one body serves three getters: contrast with handle 7 and
// nothing set gives 128, with handle 8 it gives -1.
int getDvr(const char *name, int handle, int DvrPicture::*field)
{
    if (handle != kDvrHandle) {
        PlatformCallLog("%s %d -> -1", name, handle);
        return -1;
    }
    const int value = dvrPicture().*field;
    PlatformCallLog("%s %d -> %d", name, handle, value);
    return value;
}

// A wrong handle returns before the store, so the old value stays.
int setDvr(const char *name, int handle, int value, int DvrPicture::*field)
{
    if (handle != kDvrHandle) {
        PlatformCallLog("%s %d %d -> -1", name, handle, value);
        return -1;
    }
    dvrPicture().*field = value;
    PlatformCallLog("%s %d %d -> 0", name, handle, value);
    return 0;
}

// Display layers: each starts at brightness 128, contrast 128 and
// saturation 128 (VYR_LAYER_BRIGHTNESS, VYR_LAYER_CONTRAST and
// VYR_LAYER_SATURATION give others).
const int kLayers = 5;

struct LayerPicture {
    int brightness = envInt("VYR_LAYER_BRIGHTNESS", 128);
    int contrast = envInt("VYR_LAYER_CONTRAST", 128);
    int saturation = envInt("VYR_LAYER_SATURATION", 128);
};

// Does not check the index; getLayer and setLayer must do so first. The first call builds all five
// layers from the same variables, so they start equal and differ only through setLayer.
LayerPicture &layerPicture(int layer)
{
    static LayerPicture layers[kLayers];
    return layers[layer];
}

int getLayer(const char *name, int layer, int LayerPicture::*field)
{
    if (layer < 0 || layer >= kLayers) {
        PlatformCallLog("%s %d -> -1", name, layer);
        return -1;
    }
    const int value = layerPicture(layer).*field;
    PlatformCallLog("%s %d -> %d", name, layer, value);
    return value;
}

// Layer and value are both checked before anything is stored: layer 4 with 255 is taken, while
// layer 5 or value 256 gives -1 and changes nothing.
int setLayer(const char *name, int layer, int value, int LayerPicture::*field)
{
    if (layer < 0 || layer >= kLayers || value < 0 || value > 255) {
        PlatformCallLog("%s %d %d -> -1", name, layer, value);
        return -1;
    }
    layerPicture(layer).*field = value;
    PlatformCallLog("%s %d %d -> 0", name, layer, value);
    return 0;
}

} // namespace

extern "C" int vyrapi_get_layer_brightness(int layer)
{
    return getLayer("vyrapi_get_layer_brightness", layer, &LayerPicture::brightness);
}

extern "C" int vyrapi_get_layer_contrast(int layer)
{
    return getLayer("vyrapi_get_layer_contrast", layer, &LayerPicture::contrast);
}

extern "C" int vyrapi_get_layer_saturation(int layer)
{
    return getLayer("vyrapi_get_layer_saturation", layer, &LayerPicture::saturation);
}

extern "C" int vyrapi_set_layer_brightness(int layer, int value)
{
    return setLayer("vyrapi_set_layer_brightness", layer, value, &LayerPicture::brightness);
}

extern "C" int vyrapi_set_layer_contrast(int layer, int value)
{
    return setLayer("vyrapi_set_layer_contrast", layer, value, &LayerPicture::contrast);
}

extern "C" int vyrapi_set_layer_saturation(int layer, int value)
{
    return setLayer("vyrapi_set_layer_saturation", layer, value, &LayerPicture::saturation);
}

extern "C" int vyrapi_get_screen_info(struct vyr_screen_info *info)
{
    if (!info) {
        PlatformCallLog("vyrapi_get_screen_info null -> -1");
        return -1;
    }
    // Checked on each call, so the failure can be switched on and off while the process runs. The
    // caller's record is left unwritten in that case.
    if (envInt("VYR_SCREEN_FAIL", 0) != 0) {
        PlatformCallLog("vyrapi_get_screen_info -> -1");
        return -1;
    }
    info->screen_type = envInt("VYR_SCREEN_TYPE", 1);
    info->disp_width = envInt("VYR_SCREEN_WIDTH", 800);
    info->disp_height = envInt("VYR_SCREEN_HEIGHT", 480);
    // The source size has no variables of its own: a width of 1024 and a height of 600 give a
    // 1024x600 source as well.
    info->src_width = info->disp_width;
    info->src_height = info->disp_height;
    PlatformCallLog("vyrapi_get_screen_info -> 0 type=%d display=%dx%d src=%dx%d",
                    info->screen_type, info->disp_width, info->disp_height,
                    info->src_width, info->src_height);
    return 0;
}

extern "C" int vyrapi_gui_tvout(int enable)
{
    // Any non-zero argument counts as 1, so the log shows 1 for a call with 5. This flag and
    // s_tvoutEnabled are independent of each other.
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

extern "C" int vyrapi_set_display_mode(int mode)
{
    PlatformCallLog("vyrapi_set_display_mode %d -> 0", mode);
    return 0;
}

extern "C" int vyrapi_enter_carback(void)
{
    PlatformCallLog("vyrapi_enter_carback -> 0");
    return 0;
}

extern "C" int vyrapi_exit_carback(void)
{
    PlatformCallLog("vyrapi_exit_carback -> 0");
    return 0;
}

extern "C" int vyrapi_open_dvr(void)
{
    PlatformCallLog("vyrapi_open_dvr -> %d", kDvrHandle);
    return kDvrHandle;
}

extern "C" int VYRAPI_DVR_GET_BRIGHTNESS(int handle)
{
    return getDvr("VYRAPI_DVR_GET_BRIGHTNESS", handle, &DvrPicture::brightness);
}

extern "C" int VYRAPI_DVR_GET_CONTRAST(int handle)
{
    return getDvr("VYRAPI_DVR_GET_CONTRAST", handle, &DvrPicture::contrast);
}

extern "C" int VYRAPI_DVR_GET_SATURATION(int handle)
{
    return getDvr("VYRAPI_DVR_GET_SATURATION", handle, &DvrPicture::saturation);
}

extern "C" int VYRAPI_DVR_SET_BRIGHTNESS(int handle, int value)
{
    return setDvr("VYRAPI_DVR_SET_BRIGHTNESS", handle, value, &DvrPicture::brightness);
}

extern "C" int VYRAPI_DVR_SET_CONTRAST(int handle, int value)
{
    return setDvr("VYRAPI_DVR_SET_CONTRAST", handle, value, &DvrPicture::contrast);
}

extern "C" int VYRAPI_DVR_SET_SATURATION(int handle, int value)
{
    return setDvr("VYRAPI_DVR_SET_SATURATION", handle, value, &DvrPicture::saturation);
}
