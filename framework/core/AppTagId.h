#pragma once

// Keys of the application's tag store. The store accepts any value; these
// are the tags whose meaning is fixed system-wide.
using AppTagId = unsigned;

enum AppTag : unsigned {
    APP_TAG_APP_STATE        = 0x10001,   // 64-bit app-state word, 3 at start
    APP_TAG_PRODUCT_ID       = 0x10002,
    APP_TAG_LAUNCHER_NAME    = 0x10003,
    APP_TAG_SCREEN_TYPE      = 0x10004,
    APP_TAG_MCU_TYPE         = 0x10005,
    APP_TAG_BLUETOOTH_TYPE   = 0x10006,
    APP_TAG_RADIO_TYPE       = 0x10007,
    APP_TAG_CAN_TYPE         = 0x10008,
    APP_TAG_SOUND_TYPE       = 0x10009,
    APP_TAG_TV_TYPE          = 0x1000A,
    APP_TAG_DVD_TYPE         = 0x1000B,
    APP_TAG_KEY_REDEFINE     = 0x1000C,
    APP_TAG_DVR_TYPE         = 0x1000D,
    APP_TAG_PRODUCT_TYPE     = 0x1000E,   // bit value 2: box product
    APP_TAG_AIRLUTE_TYPE     = 0x1000F,
    APP_TAG_CARPLAY_LINKED   = 0x11001,   // the CarPlay window is linked (bool)
    APP_TAG_HICAR_LINKED     = 0x11002,   // the HiCar window is linked (bool)
    APP_TAG_MIRRORING_LINKED = 0x11004,   // the mirroring window is linked (bool)
    APP_TAG_AUTO_START_CARLINK = 0x11008,
    APP_TAG_MODE_APP         = 0x11009,   // the mode app, 1 when none
    APP_TAG_CLOCK_12H        = 0x1100A,
    APP_TAG_BT_NOT_USABLE    = 0x1100C,   // 1: the Bluetooth connection does not count
    APP_TAG_LINKED_APP       = 0x1100D,   // the linked phone-link app, 0 when none
    APP_TAG_PHONE_BT_ADDRESS = 0x1100E,   // the connected phone's Bluetooth address as text
    APP_TAG_AP_STARTED       = 0x11011,   // 1 while hostapd runs
    APP_TAG_WLAN_ADDRESS     = 0x11012,   // the WLAN client's addresses in state 4
    APP_TAG_WLAN_ADDRESS2    = 0x11013,
    APP_TAG_WLAN_STATE       = 0x11014,   // WLAN client state, 4 connected
    APP_TAG_HOTSPOT_SSID     = 0x11015,   // the phone hotspot the unit joins
    APP_TAG_HOTSPOT_PSK      = 0x11016,
    APP_TAG_AP_SSID          = 0x11017,   // the unit's own access point
    APP_TAG_AP_PSK           = 0x11018,
    APP_TAG_1101A            = 0x1101A,
    APP_TAG_MIRRORING_TYPE   = 0x1101D,   // link type of the mirroring link, 0 when none
    APP_TAG_BT_MAC           = 0x1101E,   // the unit's own Bluetooth MAC as text, empty before set-up
    APP_TAG_USB_PHONE_VID    = 0x1101F,   // USB vendor id of a plugged phone, 0 when none
    APP_TAG_USB_PHONE_PID    = 0x11020,   // its product id
    APP_TAG_WLAN_TYPE        = 0x11021,
    APP_TAG_NAVI_VOLUME      = 0x11022,   // volume steps 0 to 32
    APP_TAG_VOICE_VOLUME     = 0x11023,
    APP_TAG_CALL_VOLUME      = 0x11024,
    APP_TAG_MEDIA_VOLUME     = 0x11025,
    APP_TAG_VIDEO_PROHIBIT_STATE = 0x11026,
    APP_TAG_MCU_SETUP        = 0x11029,
};

// Bits of the app-state word (tag 0x10001).
enum AppStateBit : unsigned long long {
    APP_STATE_UNIT_ON            = 0x1,
    APP_STATE_ACC_ON             = 0x2,
    APP_STATE_BACKSIGHT          = 0x4,
    APP_STATE_HEADLIGHT          = 0x8,
    APP_STATE_GPIO30_ACTIVE      = 0x10,
    APP_STATE_SCREEN_OFF         = 0x4000,
    APP_STATE_USER_MUTE          = 0x10000,
    APP_STATE_DISK_MOUNTED       = 0x20000,
    APP_STATE_APPLE_PHONE_USB    = 0x200000,
    APP_STATE_ANDROID_PHONE_USB  = 0x400000,
    APP_STATE_BT_CONNECTED       = 0x800000,
    APP_STATE_BT_CALL            = 0x1000000,   // a Bluetooth call exists
    APP_STATE_OTHER_CALL         = 0x2000000,   // a call of another source exists
    APP_STATE_BT_CALL_TALKING    = 0x4000000,
    APP_STATE_OTHER_CALL_TALKING = 0x8000000,
};
