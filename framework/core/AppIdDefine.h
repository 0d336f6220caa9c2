#pragma once

#include <QString>

// Numeric app ids: events are addressed by them and plugins loaded by them.
using AppIdDefine = unsigned;

enum AppId : unsigned {
    APP_ID_ALL            = 0,     // every loaded plugin
    APP_ID_MAIN           = 1,     // the main program
    APP_ID_MUSIC          = 2,
    APP_ID_BLUETOOTH      = 3,
    APP_ID_CARPLAY        = 4,
    APP_ID_CARLIFE        = 5,
    APP_ID_RADIO          = 6,
    APP_ID_VIDEO          = 7,
    APP_ID_SETTING        = 8,
    APP_ID_AVIN           = 9,
    APP_ID_LAUNCHER       = 10,
    APP_ID_MIRRORING      = 11,
    APP_ID_BACKSIGHT      = 12,
    APP_ID_ANDROID_AUTO   = 13,
    APP_ID_MONITOR        = 14,
    APP_ID_DTV            = 15,
    APP_ID_DVD            = 16,
    APP_ID_AUX            = 17,
    APP_ID_VIDEO_IN       = 18,
    APP_ID_ECLINK         = 19,
    APP_ID_TPMS           = 20,
    APP_ID_DOCUMENT       = 21,
    APP_ID_PHOTO          = 22,
    APP_ID_DVR            = 23,
    APP_ID_MEDIA          = 24,    // the current media app, resolved by the main program
    APP_ID_DVR_VIEW       = 25,
    APP_ID_BT_MUSIC       = 26,
    APP_ID_MIRRORING2     = 27,
    APP_ID_VEHICLE_INFO   = 28,
    APP_ID_HICAR          = 29,
    APP_ID_OTHER_CALL     = 200,   // no plugin: the audio of a call carried by another source
    APP_ID_MCU_UPDATE     = 201,
    APP_ID_VERSION        = 202,
    APP_ID_SCREEN_SAVER   = 203,
    APP_ID_EXIT           = 204,
    APP_ID_FACTORY_MODE   = 300,
    APP_ID_VIRKEY_LEARN   = 301,
    APP_ID_FACTORY_SET    = 303,
    APP_ID_SWC_LEARN      = 304,
    APP_ID_PANEL_LEARN    = 305,
    APP_ID_ECHO_CANCEL    = 306,
    APP_ID_IRKEY_LEARN    = 307,
    APP_ID_LINK_SETTING   = 308,
    APP_ID_CAPTURE        = 310,
    APP_ID_MCU_SETUP      = 311,
    APP_ID_CAN            = 400,
    APP_ID_MCU            = 401,
    APP_ID_MSG_CENTRE     = 402,
    APP_ID_SOUND          = 403,
    APP_ID_BT_SENDER      = 404,

    APP_ID_MCU_SUB_FIRST  = 513,   // sub-apps of the MCU plugin
    APP_ID_MCU_SUB_LAST   = 766,
    APP_ID_CAN_SUB_FIRST  = 769,   // sub-apps of the CAN plugin
    APP_ID_CAN_SUB_LAST   = 1022,
};

// Plugin name of an app id ("" when it has none); the library is
// "/usr/lib/lib<name>.so".
QString AppNameFromAppId(unsigned id);
// Translated title of an app id ("" when it has none).
QString AppTitleFromAppId(unsigned id);
// (Re)stores the built-in titles in the current language; titles added under
// other ids are kept.
void TranslateGloabText();
// Store an already translated title for an id, replacing any other.
void AppendAppTitle(unsigned id, const QString &title);
void TranslateAppTitle(unsigned id, const QString &title);
