#pragma once

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QVariant>

// Event types of the framework range 51000..51017.
enum ZovEventType {
    ZOV_EVENT_FIRST          = 51000,   // bounds the range; no sender
    ZOV_EVENT_SHOW_APP       = 51001,
    ZOV_EVENT_HOME           = 51002,
    ZOV_EVENT_BACK           = 51003,
    ZOV_EVENT_WINDOW_REQUEST = 51004,   // param1: ZovWindowRequest
    ZOV_EVENT_PROTOCOL       = 51005,   // byte array: one internal MCU frame
    ZOV_EVENT_KEY            = 51006,   // param1 Qt key, param2 0 up / 1 down / 2 repeat
    ZOV_EVENT_NOTIFY         = 51007,   // param1: ZovNotifyCode
    ZOV_EVENT_LANGUAGE       = 51008,
    ZOV_EVENT_SETTING        = 51009,
    ZOV_EVENT_AUDIO_REQUEST  = 51010,
    ZOV_EVENT_APP_STATE      = 51011,
    ZOV_EVENT_AUDIO_FOCUS    = 51012,
    ZOV_EVENT_ADD_ICON       = 51013,
    ZOV_EVENT_REMOVE_ICON    = 51014,
    ZOV_EVENT_SETTING_ITEM   = 51015,
    ZOV_EVENT_HICAR_CALLBACK = 51016,
    ZOV_EVENT_LAST           = 51017,   // bounds the range; no sender
};

// param1 of ZOV_EVENT_WINDOW_REQUEST.
enum ZovWindowRequest {
    ZOV_REQUEST_MODE_APP = 0x1000,
    ZOV_REQUEST_SHOWN    = 0x1001,
    ZOV_REQUEST_HOME     = 0x1002,
    ZOV_REQUEST_BACK     = 0x1003,
};

// param1 of ZOV_EVENT_SETTING and ZOV_EVENT_AUDIO_REQUEST.
enum ZovSettingCommand {
    ZOV_SETTING_SWC_LEARN     = 0x1005,   // steering-wheel key learning
    ZOV_SETTING_VOLUME_BUTTON = 0x1008,
};
enum ZovAudioRequest {
    ZOV_AUDIO_MUTE   = 0x1006,
    ZOV_AUDIO_UNMUTE = 0x1007,
};

// param1 of ZOV_EVENT_NOTIFY. Each sender defines its payload.
enum ZovNotifyCode {
    APP_NOTIFY_RELOAD_KEYMAP         = 0x5000,
    APP_NOTIFY_RELOAD_PANEL_KEYMAP   = 0x5001,
    APP_NOTIFY_PLAY_STATE            = 0x5002,
    APP_NOTIFY_MEDIA_TEXT            = 0x5003,
    APP_NOTIFY_ADD_APP_STATES        = 0x5004,
    APP_NOTIFY_REMOVE_APP_STATES     = 0x5005,
    APP_NOTIFY_RETRANSLATE           = 0x5006,
    APP_NOTIFY_RADIO_REGION          = 0x5007,
    APP_NOTIFY_KEY_BEEP              = 0x5008,
    APP_NOTIFY_LINK_FIRST            = 0x5009,
    APP_NOTIFY_CARPLAY_LINKCHANGE    = 0x5009,
    APP_NOTIFY_HICAR_LINKCHANGE      = 0x500A,
    APP_NOTIFY_CARLIFE_LINKCHANGE    = 0x500B,
    APP_NOTIFY_ECLINK_LINKCHANGE     = 0x500C,
    APP_NOTIFY_MIRRORING_LINKCHANGE  = 0x500D,
    APP_NOTIFY_ANDROID_AUTO_LINKCHANGE = 0x500E,
    APP_NOTIFY_LINK_LAST             = 0x500E,
    APP_NOTIFY_WALLPAPER             = 0x500F,
    // 0x5010 and 0x5013 are posted with a void* to the sender's list, which
    // the sender keeps for the life of the process; the receiver copies it.
    APP_NOTIFY_REPLACE_CTRLKEY_MAP   = 0x5010,   // variant: void* to a QList<CtrlKeyPair>
    APP_NOTIFY_VIRKEY_RELOAD         = 0x5012,
    APP_NOTIFY_REPLACE_CTRLKEY_MAP2  = 0x5013,   // variant: void* to a QList<unsigned int>
    APP_NOTIFY_RELOAD_IR_KEYMAP      = 0x5014,
    APP_NOTIFY_LAUNCHER_VISIBLE      = 0x5015,
    APP_NOTIFY_PHONE_AVAILABLE       = 0x5016,
    APP_NOTIFY_RADAR_LEVELS          = 0x5017,
    APP_NOTIFY_FRONT_RADAR           = 0x5018,
    APP_NOTIFY_REAR_RADAR            = 0x5019,
    APP_NOTIFY_DOORS                 = 0x501A,
    APP_NOTIFY_RADAR_DOOR_SWITCH     = 0x501B,   // bit 0 radar overlay, bit 1 door overlay
    APP_NOTIFY_STEERING_ANGLE        = 0x501C,
    APP_NOTIFY_DRIVER_RADAR          = 0x501D,   // the camera driver draws the radar bars
    APP_NOTIFY_DRIVER_TRACK          = 0x501E,   // the camera driver draws the guide track
    APP_NOTIFY_FACTORY_RESET         = 0x501F,
    APP_NOTIFY_BACKLIGHT             = 0x5020,
    APP_NOTIFY_CALIBRATE_SHOW        = 0x5021,
    APP_NOTIFY_CALIBRATE_HIDE        = 0x5022,
    APP_NOTIFY_LAUNCHER_APP_ORDER    = 0x5023,   // variant: app ids in the wanted tile order
    APP_NOTIFY_TRACK_MAX_ANGLE       = 0x5025,
    APP_NOTIFY_TRACK_RADAR_ENABLE    = 0x5026,   // master switch of the driver's drawing
    APP_NOTIFY_TAG_CHANGED           = 0x5027,
    APP_NOTIFY_START_AP              = 0x5028,
    APP_NOTIFY_AP_SWITCH             = 0x5029,
    APP_NOTIFY_BT_MIRRORING          = 0x502A,   // to app 3: param2 1 an Android phone is mirrored
    APP_NOTIFY_CAR_SIGNAL            = 0x502B,
    APP_NOTIFY_LINK_VOICE            = 0x502C,   // param2: 1 the link speaks, 0 it stopped
    APP_NOTIFY_LINK_AUDIO            = 0x502D,   // param2: 1 the link plays audio, 0 it stopped
    APP_NOTIFY_WLAN_SWITCH           = 0x502E,
    APP_NOTIFY_WLAN_STATE            = 0x502F,   // param2: the new WLAN client state
    APP_NOTIFY_SOFT_VOLUME           = 0x5030,
    APP_NOTIFY_DVR_VIEW_MODE         = 0x5033,
    APP_NOTIFY_AUDIO_CHANNEL         = 0x5035,
    APP_NOTIFY_SWC_RESISTANCE        = 0x5036,   // param2: steering-wheel key resistor, 1 high
    APP_NOTIFY_CAPTURE_ON            = 0x5037,
    APP_NOTIFY_CAPTURE_OFF           = 0x5038,
    APP_NOTIFY_CAPTURED_RECV         = 0x5039,
    APP_NOTIFY_CAPTURED_SENT         = 0x503A,
    APP_NOTIFY_HICAR_BT_DATA         = 0x503F,   // bytes from the HiCar adapter to app 3
    APP_NOTIFY_HICAR_BT_AT_CMD       = 0x5040,   // string: an AT command for the HiCar adapter
    APP_NOTIFY_HICAR_PINCODE         = 0x5041,
    APP_NOTIFY_MCU_SETUP             = 0x5042,
};

// The one message between the main program and the plugins. Parameters are
// values copied into the event; receivers never keep the event pointer.
class ZovEvent : public QEvent
{
public:
    ZovEvent(unsigned sourceApp, ZovEventType type);   // to the main program
    ZovEvent(unsigned sourceApp, unsigned targetApp, ZovEventType type);
    ~ZovEvent() override;

    void setTargetApp(unsigned targetApp) { m_targetApp = targetApp; }
    unsigned getTargetApp() const { return m_targetApp; }
    unsigned getSourceApp() const { return m_sourceApp; }

    void setParams(quint64 param1, quint64 param2) { m_param1 = param1; m_param2 = param2; }
    quint64 getParam() const { return m_param1; }
    quint64 getParam2() const { return m_param2; }

    void setVariantParam(const QVariant &value) { m_variant = value; }
    QVariant getVariantParam() const { return m_variant; }

    void setStringParams(const QString &text) { m_string = text; }
    QString getStringParams() const { return m_string; }

    void setByteArrayParams(const QByteArray &bytes) { m_bytes = bytes; }
    QByteArray &getByteArrayParam() { return m_bytes; }
    const QByteArray &getByteArrayParam() const { return m_bytes; }

    static bool isSameType(QEvent::Type type, ZovEventType zovType)
    {
        return int(type) == int(zovType);
    }
    // True for the framework's range 51000..51017.
    static bool isZovEventType(QEvent::Type type)
    {
        return int(type) >= ZOV_EVENT_FIRST && int(type) <= ZOV_EVENT_LAST;
    }

private:
    quint64 m_param1 = 0;
    quint64 m_param2 = 0;
    QVariant m_variant;
    QString m_string;
    QByteArray m_bytes;
    unsigned m_targetApp = 1;
    const unsigned m_sourceApp;
};
