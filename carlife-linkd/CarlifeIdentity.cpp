/*
 * Turns environment variables into the shared accessory record and the CarLife switches.
 * loadIdentity fills the record under its own lock, taking texts, flags and numbers through small
 * helpers that supply a default for an unset or empty variable, and then replaces the switches in
 * one assignment. readScreenSize relies on those switches for its size override, so loadIdentity
 * has to run first for the override to count.
 */
#include "CarlifeIdentity.h"

#include "ZovRoot.h"
#include "VyrCommon.h"
#include "VyrSys.h"

#include <QtGlobal>
#include <QDebug>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <linux/fb.h>
#include <unistd.h>

namespace {

// Holds the defaults of CarlifeSettings until loadIdentity has run; carlifeSettings() hands out a
// reference to it, so callers see a later load.
CarlifeSettings g_settings;

// Texts handed to the shared record stay valid for the process: each value
// is kept once, so loading again neither frees what a reader may hold nor
// piles up copies.
const char *keepText(const char *value)
{
    static std::mutex lock;
    static std::set<std::string> texts;
    std::lock_guard<std::mutex> guard(lock);
    // insert() returns the element already there for a duplicate, and a set never moves its
    // elements, so the pointer survives later inserts.
    return texts.insert(value).first->c_str();
}

// The default comes back uncopied, so it must live as long as the record: a literal, or a text
// already kept.
const char *envText(const char *name, const char *defaultValue)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return defaultValue;
    return keepText(value);
}

bool envSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Any non-zero number gives 1. A word such as "yes" parses as 0 and so switches the flag off, even
// where the default is 1.
uint8_t envFlag(const char *name, int defaultValue)
{
    return envNumber(name, defaultValue) != 0 ? 1 : 0;
}

} // namespace

long envNumber(const char *name, long defaultValue)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return defaultValue;
    // Only the lower-case prefix selects base 16: "0x1F" gives 31, "12ab" 12 and "010" 10. A text
    // without leading digits gives 0, not the default.
    if (std::strncmp(value, "0x", 2) == 0)
        return std::strtol(value + 2, nullptr, 16);
    return std::strtol(value, nullptr, 10);
}

const CarlifeSettings &carlifeSettings()
{
    return g_settings;
}

void loadIdentity()
{
    VyrAccessoryInfo *info = get_global_vyr_info();
    pthread_mutex_lock(&info->lock);
    info->name = envText("CARPLAY_NAME", "Vyrnetic CarPlay System");
    info->modelId = envText("CARPLAY_MODEID", "Linux");
    info->manufacturer = envText("CARPLAY_MANFACTURER", "vyrnetic");
    info->serialNumber = envText("CARPLAY_SERIALNUMBER", "0123456789ABCDEF");
    info->swVersion = envText("CARPLAY_SW_VER", "sw1.1.0");
    info->hwVersion = envText("CARPLAY_HW_VER", "hw1.1.0");
    info->vehicleName = envText("CARPLAY_VEHICLE_NAME", "Vyrnetic Car");
    info->vehicleManufacturer = envText("CARPLAY_MANFACTURER", info->manufacturer);
    info->oemIconLabel = envText("CARPLAY_OEM_ICON_LABEL", "Vyrnetic");
    info->oemIconPath = envText("CARPLAY_OEM_ICON_PATH", "/etc/carplay_icon.png");
    info->osInfo = envText("CARPLAY_OSINFO", "linux3.4");
    info->iosVersionMin = envText("CARPLAY_IOSVER_MIN", "11D257");
    info->limitedUiElements = envText("CARPLAY_LIMITED_UI_ELE", "japanMaps");
    info->guuid = envText("CARPLAY_GUUID", "e5f7a68d-7b0f-4305-984b-974f677a150b");
    info->deviceId = envText("CARPLAY_DEVID", "00:11:22:33:44:55");

    info->oemIconVisible = envFlag("CARPLAY_OEM_ICON_VISIBLE", 1);
    info->limitedUi = envFlag("CARPLAY_LIMITED_UI", 1);
    info->rightHandDriver = envFlag("CARPLAY_RIGHTHAND_DRIVER", 0);
    info->nightMode = envFlag("CARPLAY_NIGHTMODE", 0);
    info->haveKnob = envFlag("CARPLAY_HAVE_KNOB", 1);
    info->haveTelButton = envFlag("CARPLAY_HAVE_TELBUTTON", 0);
    info->haveMediaButton = envFlag("CARPLAY_HAVE_MEDIABUTTON", 0);
    info->haveProxSensor = envFlag("CARPLAY_HAVE_PROXSENSOR", 0);
    info->haveEnhancedReqCarUi = envFlag("CARPLAY_HAVE_ENHANCED_REQCARUI", 0);
    info->haveEtcSupported = envFlag("CARPLAY_HAVE_ETCSUPPORTED", 0);
    info->hifiTouch = envFlag("CARPLAY_HIFI_TOUCH", 1);
    info->lofiTouch = envFlag("CARPLAY_LOFI_TOUCH", 0);
    info->usbCountryCode = uint16_t(envNumber("CARPLAY_USB_COUNRY_CODE", 33));

    // Asked for separately because an unset code is not counted up from its default: the second
    // and third ids then use constants.
    const bool haveVendor = envSet("CARPLAY_VERNDOR_CODE");
    const bool haveProduct = envSet("CARPLAY_PRODUCT_CODE");
    const long vendor = envNumber("CARPLAY_VERNDOR_CODE", 0x0525);
    const long product = envNumber("CARPLAY_PRODUCT_CODE", 0xA4A1);
    info->vendorId1 = uint16_t(vendor);
    info->productId1 = uint16_t(product);
    // With CARPLAY_PRODUCT_CODE=0x1000 the three product ids become 0x1000, 0x1002 and 0x1001;
    // unset they are 0xA4A1, 0xA4A2 and 0xA4A2. The cast keeps the low 16 bits.
    info->vendorId2 = uint16_t(haveVendor ? vendor + 2 : 0x0525);
    info->productId2 = uint16_t(haveProduct ? product + 2 : 0xA4A2);
    info->vendorId3 = uint16_t(haveVendor ? vendor + 1 : 0x0525);
    info->productId3 = uint16_t(haveProduct ? product + 1 : 0xA4A2);

    info->screenWidth = 800;
    info->screenHeight = 480;
    info->fps = int32_t(envNumber("CARPLAY_FPS", 30));
    info->screenWidthMm = int32_t(envNumber("CARPLAY_SCREEN_WIDTH_MM", 154));
    info->screenHeightMm = int32_t(envNumber("CARPLAY_SCREEN_HEIGHT_MM", 87));
    info->i2cNum = int32_t(envNumber("CARPLAY_I2C_NUM", 0));
    info->i2cAddr = int32_t(envNumber("CARPLAY_I2C_ADDR", 34));
    info->usb_idx = int32_t(envNumber("CARPLAY_USB_INDEX", 0));
    info->swAec = int32_t(envNumber("CARPLAY_SW_AEC", 1));
    info->aecDelay = int32_t(envNumber("CARPLAY_AEC_DELAY", 300));
    info->always1 = 1;
    info->bridge_mode = int32_t(envNumber("CARPLAY_BRIDGE_MODE", 0));
    qDebug("pcarplay_info->bridge_mode=%d\n", info->bridge_mode);
    // An explicit CARPLAY_TVOUT_MODE wins; VYRTVOUT alone turns TV-out on.
    const int tvoutDefault = std::getenv("VYRTVOUT") ? 1 : 0;
    // VYRTVOUT counts by its presence alone, even when empty.
    info->tvoutMode = int32_t(envNumber("CARPLAY_TVOUT_MODE", tvoutDefault));
    // Copied while the lock is held, for the log line after the unlock.
    const int usbIndex = info->usb_idx;
    pthread_mutex_unlock(&info->lock);

    CarlifeSettings s;
    s.eap = envNumber("CARLIFE_EAP", 1) != 0;
    s.aoa = envNumber("CARLIFE_AOA", 0) != 0;
    s.haveKnob = envNumber("CARLIFE_HAVE_KNOB", 0) != 0;
    s.phoneMic = envNumber("CARLIFE_PHONE_MIC", 0) != 0;
    s.x = int(envNumber("CARLIFE_X", 0));
    s.y = int(envNumber("CARLIFE_Y", 0));
    s.width = int(envNumber("CARLIFE_WIDTH", 0));
    s.height = int(envNumber("CARLIFE_HEIGHT", 0));
    g_settings = s;

    qDebug("pcarplay_info->usb_idx = %d\r\n", usbIndex);
}

void readScreenSize(int *width, int *height, const char *device)
{
    *width = 800;
    *height = 480;
    // The size is already 800x480 here, so a failed open or ioctl leaves the caller with usable
    // values.
    const int fd = ::open(ZovPathNative(QString::fromLocal8Bit(device)).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    fb_var_screeninfo info;
    std::memset(&info, 0, sizeof(info));
    if (vyr_ioctl(fd, FBIOGET_VSCREENINFO, &info) == 0) {
        *width = int(info.xres);
        *height = int(info.yres);
        // Both have to be positive: a width of 1280 with a height of 0 keeps the framebuffer's
        // size.
        if (g_settings.width > 0 && g_settings.height > 0) {
            *width = g_settings.width;
            *height = g_settings.height;
        }
    }
    ::close(fd);
}
