/*
 * Runs the main application object: staged start-up, the switchboard for the program's own events,
 * and a gate in front of mouse and key input. onFirstInit settles hardware types, volumes and
 * settings, onSecondInit loads key maps and plugins and starts the input timer, and onEndInit
 * connects the phone link. ZovEvents reach customEvent, which lets the base class act first and
 * passes notices to zovAppNotify. Input goes through notify, which drops it until the timer has
 * fired and after that decides by the bits of m_appStates; keys that get through to a widget next
 * meet eventFilter.
 */
#include "ZovHub.h"

#include "SystemHelpers.h"
#include "LinkDefine.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"

#include <QDate>
#include <QDebug>
#include <QKeyEvent>
#include <QLocale>
#include <QTimerEvent>
#include <QWidget>

#include <climits>
#include <cstring>

// The access point is restarted once per process, 2 s after its first start.
static bool IsFirstEnable = false;
// True between the two access point timer stages. With IsFirstEnable set and this flag cleared
// again, a later run of that timer changes nothing.
static bool SecondStartAp = false;

namespace {

// Kept outside the object so that setStartupInputDelay can change it before a hub exists.
int s_startupInputDelayMs = 1000;

// Delivery is synchronous: the event has been handled when this returns, so callers can pass one
// from the stack.
void sendToApp(ZovEvent &event)
{
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// The list pointer of a key-list notice (0x5010, 0x5013): null unless the
// variant holds a non-null pointer and the channel is not 0.
const void *keyListPointer(const ZovEvent &event)
{
    // The sender must have stored a plain void pointer; a variant holding a typed pointer is
    // refused. The caller then casts by notice code alone, so code and list type have to agree.
    const QVariant variant = event.getVariantParam();
    if (!variant.isValid() || variant.userType() != QMetaType::VoidStar || event.getParam2() == 0)
        return nullptr;
    return variant.value<void *>();
}

} // namespace

// Field numbers and ALSA names do not run in parallel: m_softVol4 drives "softvol1" and m_softVol5
// the unnumbered "softvol". Look here before picking a field by its number.
ZovHub::ZovHub(int &argc, char **argv)
    : ZovApplication(argc, argv)
    , m_gpio35(35)
    , m_softVol1("plug:softvol3", "softmaster3")
    , m_softVol2("plug:softvol2", "softmaster2")
    , m_softVol3("plug:softvol4", "softmaster4")
    , m_softVol4("plug:softvol1", "softmaster1")
    , m_softVol5("plug:softvol", "softmaster")
    , m_softVol6("plug:softvol5", "softmaster5")
{
    setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(m_appStates));
    setTag(APP_TAG_VIDEO_PROHIBIT_STATE, true);
    setTag(APP_TAG_MODE_APP, QVariant::fromValue<uint>(APP_ID_MAIN));

    connect(&m_diskDeviceWatcher, SIGNAL(diskDeviceStatusChange(int,int)),
            this, SLOT(onDiskDeviceStatusChange(int,int)));
    connect(&m_diskDeviceWatcher, SIGNAL(usbPhoneStatusChange(int,int,int)),
            this, SLOT(onUSBPhoneStatusChange(int,int,int)));

    // Just a starting value: the calls below that start this timer pass modeAppRestoreDelay(),
    // which replaces the interval.
    m_modeAppRestoryTimer.setInterval(10000);
    connect(&m_modeAppRestoryTimer, SIGNAL(timeout()), this, SLOT(onModeAppRestoryTimer()));

    copyZovProductValues();
    loadStyleSheetConfig(styleSheetFilePath(getZovProductValue(QStringLiteral("ResourceName"),
                                                               QString()).toString()));
    setApplicationStyleSheet(false);

    setTag(APP_TAG_1101A, 0);

    m_gpio35.setDir("out");
    m_gpio35.setValue(0);

    // The key filter goes in before any window's: a filter installed later
    // (the camera view's, a dialog's) runs first. No key reaches it before
    // the start-up timer opens the input gate.
    installEventFilter(this);
}

ZovHub::~ZovHub()
{
    stopScanThreads();
    // hostapd is asked to end as a stop asks it, not killed by the process
    // object; its end no longer reaches this object.
    disconnect(&m_hostApdProcess, nullptr, this, nullptr);
    if (m_hostApdProcess.state() != QProcess::NotRunning) {
        m_hostApdProcess.terminate();
        waitForHostApdEnd(1000);
    }
}

void ZovHub::onFirstInit()
{
    m_windowManager = ZovWindowManager::instance();

    // Screen and TV-out.
    vyr_screen_info info;
    std::memset(&info, 0, sizeof(info));
    if (vyrapi_get_screen_info(&info) == 0) {
        qDebug() << "vyr screen type:" << info.screen_type;
        qDebug() << "display size:" << info.disp_width << info.disp_height
                 << " src size:" << info.src_width << info.src_height;
        // Has to come before the variable is read below: with screen type 4 and VYRTVOUT set to
        // "enable", the variable is removed and TV-out stays off.
        if (info.screen_type > 3) {
            qunsetenv("VYRTVOUT");
            qDebug() << "screen type not supports tvout, disable tvout!";
        }
    }
    if (qEnvironmentVariable("VYRTVOUT").toLower() == QLatin1String("enable")) {
        const int ret = vyrapi_gui_tvout(1);
        qDebug() << "vyrapi_gui_tvout ret:" << ret;
    }

    // Bluetooth and WLAN types.
    const unsigned blueToothType = getTag(APP_TAG_BLUETOOTH_TYPE, 0).toUInt();
    unsigned wlanType = getTag(APP_TAG_WLAN_TYPE, 0).toUInt();
    // A WLAN type already in the tag wins. With 0 it is derived from the Bluetooth type, so 5
    // gives 2, while a type not listed leaves 0, meaning no WLAN.
    if (wlanType == 0) {
        switch (blueToothType) {
        case 3: wlanType = 1; break;
        case 5: wlanType = 2; break;
        case 6: wlanType = 4; break;
        case 7: wlanType = 5; break;
        default: wlanType = 0; break;
        }
        setTag(APP_TAG_WLAN_TYPE, QVariant::fromValue<uint>(wlanType));
    }
    if (blueToothType == 3 || blueToothType == 5 || blueToothType == 6 || blueToothType == 7)
        setIsSoftBluetoothType(true);
    if (wlanType != 0) {
        // Type 1 is fitted but not dual band; 2 to 5 are both. The ForceAPMode setting is checked
        // afterwards because it overrides that result.
        m_wifiFitted = true;
        if (wlanType >= 2 && wlanType <= 5)
            m_dualBand = true;
    }
    if (getFactorySetting(QStringLiteral("ForceAPMode"), 0).toInt() == 1)
        m_dualBand = false;

    // State store.
    m_stateConfig.loadConfig(FileSystemService::GetUserDataAbsolutePath(
            QStringLiteral("StartupApp.config")));
    m_stateConfig.setAutoSaveType(3);

    // Volumes.
    m_naviVolume = quint8(m_stateConfig.value(QStringLiteral("NaviVolume"), 25).toUInt());
    m_softVol4.setVolume(softVolumeValue(m_naviVolume), false);
    setTag(APP_TAG_NAVI_VOLUME, m_naviVolume);
    m_voiceVolume = quint8(m_stateConfig.value(QStringLiteral("VoiceVolume"), 25).toUInt());
    m_softVol3.setVolume(softVolumeValue(m_voiceVolume), false);
    setTag(APP_TAG_VOICE_VOLUME, m_voiceVolume);
    m_callVolume = quint8(m_stateConfig.value(QStringLiteral("CallVolume"), 32).toUInt());
    m_softVol1.setVolume(softVolumeValue(m_callVolume), false);
    setTag(APP_TAG_CALL_VOLUME, m_callVolume);
    m_mediaVolume = quint8(m_stateConfig.value(QStringLiteral("MediaVolume"), 32).toUInt());
    setSoftVolume(SOFT_VOL_MEDIA, m_mediaVolume, false, false);
    setTag(APP_TAG_MEDIA_VOLUME, m_mediaVolume);

    // User settings, read only here.
    ZovIniConfig settings(FileSystemService::GetUserDataAbsolutePath(
                                  QStringLiteral("Setting.config")), 0);

    // The user's value comes first, then the factory setting, then the literal 0. The tag becomes
    // 1 for exactly 1 and 0 for any other number.
    const QVariant clockDefault = getFactorySetting(QStringLiteral("12HourClock"), 0);
    const int clock12 = settings.value(QStringLiteral("12HourClock"), clockDefault).toInt();
    setTag(APP_TAG_CLOCK_12H, clock12 == 1 ? 1 : 0);

    ZovEvent language(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_LANGUAGE);
    const QVariant languageDefault = getFactorySetting(QStringLiteral("Language"), 0x1001);
    language.setParams(settings.value(QStringLiteral("Language"), languageDefault).toULongLong(), 0);
    // Comes back through customEvent, where setCurLanguage applies it before the next line runs.
    sendToApp(language);

    const bool autoStartDefault =
            getFactorySetting(QStringLiteral("AutoStartCarLink"), 0).toInt() == 1;
    setTag(APP_TAG_AUTO_START_CARLINK,
           settings.value(QStringLiteral("AutoStartCarLink"), autoStartDefault).toBool());

    ZovWindowManager::appStateChange((unsigned long)m_appStates);

    ZovEvent backsight(APP_ID_MAIN, APP_ID_BACKSIGHT, ZOV_EVENT_APP_STATE);
    backsight.setParams(0, 0);
    sendToApp(backsight);

    m_carSignalsWatch.startWatchSignals();

    m_modeAppMemType = quint8(getFactorySetting(QStringLiteral("ModeAppMemType"),
                                                isBoxProduct() ? 0 : 3).toUInt());
    buildModeAppList();

    // A clock that never was set starts at the build date.
    if (QDate::currentDate().year() < 2000) {
        // __DATE__ pads a one-digit day with a blank, so "Mar  5" is turned into "Mar 05" to fit
        // the "dd" field. The English locale is needed because the month name is English whatever
        // the unit's language.
        const QString buildDate = QString::fromLatin1(__DATE__).replace(
                QLatin1String("  "), QLatin1String(" 0"));
        const QDate date = QLocale(QLocale::English).toDate(buildDate,
                                                             QStringLiteral("MMM dd yyyy"));
        if (date.isValid())
            setDateTime(date.year(), date.month(), date.day(), 9, 9, 30, true);
    }

    loadLauncherPlugin();

    const QVariant wallpaperDefault = getFactorySetting(QStringLiteral("Wallpaper"), QString());
    onWallpaperChange(settings.value(QStringLiteral("Wallpaper"), wallpaperDefault).toString());

    loadDriver();

    ZovEvent setting(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    setting.setStringParams(QStringLiteral("-Hide"));
    sendToApp(setting);

    emit modeAppChanged(APP_ID_MAIN, APP_ID_MAIN);
}

void ZovHub::onSecondInit()
{
    checkMediaDatabases();

    onReadCtrlBtnMaps();
    onReadNavKeyMaps();
    onReloadIRKeyMaps();

    loadPlugin(APP_ID_MCU);
    loadPlugin(APP_ID_CAN);

    if (getTag(APP_TAG_BLUETOOTH_TYPE, 0).toUInt() != 0)
        loadPlugin(APP_ID_BLUETOOTH);

    // Placed after the loads of the MCU, CAN and Bluetooth plugins, so that they can be among the
    // receivers. The first parameter holds all states, the second the bit concerned.
    if (m_appStates & 0x4) {
        ZovEvent states(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_APP_STATE);
        states.setParams(m_appStates, 0x4);
        sendToApp(states);
    }

    if (getTag(APP_TAG_AIRLUTE_TYPE, 0).toUInt() != 0)
        loadPlugin(APP_ID_BT_SENDER);

    m_touchKeyMonitor.startMonitor();

    // Input stays blocked until timerEvent sees this id; without this timer the gate would never
    // open.
    m_startupTimerId = startTimer(s_startupInputDelayMs);
}

// Works at any stage: before onSecondInit it just stores the delay, and while the timer runs it
// starts the full new delay over. Once input is open the id is 0, so the gate does not close
// again.
void ZovHub::setStartupInputDelay(int milliseconds)
{
    s_startupInputDelayMs = milliseconds;
    auto *hub = qobject_cast<ZovHub *>(QCoreApplication::instance());
    if (hub && hub->m_startupTimerId) {
        hub->killTimer(hub->m_startupTimerId);
        hub->m_startupTimerId = hub->startTimer(milliseconds);
    }
}

void ZovHub::onEndInit()
{
    qDebug() << "\nZovHub End init\n";

    ZovIniConfig::setAccOn();

    m_link = ZovLink::instance();
    // There may be no link object. The signals are connected before the service check, so a status
    // change raised by that check already has its receivers.
    if (m_link) {
        connect(&m_diskDeviceWatcher, SIGNAL(usbPhoneStatusChange(int,int,int)),
                m_link, SLOT(onUsbPhoneStatusChange(int,int,int)));
        connect(m_link, SIGNAL(onLinkStatusChange(int,int)),
                this, SLOT(onLinkStatusChange(int,int)));
        connect(m_link, SIGNAL(onLinkSoundChange(int,int)),
                this, SLOT(onLinkSoundChange(int,int)));
        m_link->checkServiceRunningState(LinkType::CarPlay);
    }

    if (getTag(APP_TAG_DVR_TYPE, 0).toUInt() != 0) {
        ZovEvent dvr(APP_ID_MAIN, APP_ID_DVR, ZOV_EVENT_SHOW_APP);
        dvr.setStringParams(QStringLiteral("-Hide"));
        sendToApp(dvr);
    }
}

void ZovHub::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Killing the timer first makes each timer handled here a single shot; a repeating one would
    // stop after its first tick.
    killTimer(id);

    if (id == m_startupTimerId) {
        m_inputEnabled = true;
        // Cleared because Qt can give the same id to a later timer, which would otherwise be taken
        // for this one.
        m_startupTimerId = 0;
        qCInfo(lcZovHub) << "input open";
    }
    if (id == m_apTimerId) {
        m_apTimerId = 0;
        // The first firing sets both flags, calls enableHostApd with 0 and starts the timer again;
        // the second calls it with 1. The old id is cleared above, before the new one is stored.
        if (!IsFirstEnable) {
            IsFirstEnable = true;
            SecondStartAp = true;
            enableHostApd(0, 100);
            m_apTimerId = startTimer(accessPointRestartDelay());
        } else if (SecondStartAp) {
            SecondStartAp = false;
            enableHostApd(1, 100);
        }
    }
}

void ZovHub::customEvent(QEvent *event)
{
    // The type check is also what makes the cast below valid.
    if (!event || !ZovEvent::isZovEventType(event->type()))
        return;
    ZovApplication::customEvent(event);

    auto *zovEvent = static_cast<ZovEvent *>(event);
    const unsigned target = zovEvent->getTargetApp();
    switch (int(event->type())) {
    case ZOV_EVENT_SHOW_APP:
        if (target == APP_ID_VERSION) {
            showVersionDlg();
        } else if (target == APP_ID_MEDIA) {
            // Reopens the media app used last, with music as the choice when none is recorded. The
            // new event passes through customEvent again with that concrete app as its target.
            if (m_mediaApp != APP_ID_MUSIC && m_mediaApp != APP_ID_VIDEO)
                m_mediaApp = APP_ID_MUSIC;
            ZovEvent show(APP_ID_MAIN, m_mediaApp, ZOV_EVENT_SHOW_APP);
            sendToApp(show);
        } else if (target >= APP_ID_MCU_SUB_FIRST && target <= APP_ID_MCU_SUB_LAST) {
            // The MCU plugin shows its own sub-app.
            ZovEvent show(zovEvent->getSourceApp(), APP_ID_MCU, ZOV_EVENT_SHOW_APP);
            // The plugin becomes the target and the sub-app's id travels as the parameter. The
            // base handler is called directly, so this event does not come back into the switch.
            // The CAN range below works the same way.
            show.setParams(target, 0);
            ZovApplication::customEvent(&show);
        } else if (target >= APP_ID_CAN_SUB_FIRST && target <= APP_ID_CAN_SUB_LAST) {
            ZovEvent show(zovEvent->getSourceApp(), APP_ID_CAN, ZOV_EVENT_SHOW_APP);
            show.setParams(target, 0);
            ZovApplication::customEvent(&show);
        }
        break;
    case ZOV_EVENT_WINDOW_REQUEST:
        // Each window request begins the countdown anew.
        m_modeAppRestoryTimer.start(modeAppRestoreDelay());
        pluginRunningStateChange(zovEvent->getSourceApp(), int(zovEvent->getParam()));
        break;
    case ZOV_EVENT_NOTIFY:
        zovAppNotify(zovEvent);
        break;
    case ZOV_EVENT_LANGUAGE:
        setCurLanguage(unsigned(zovEvent->getParam()));
        break;
    case ZOV_EVENT_AUDIO_REQUEST:
        setAppVolumeMute(zovEvent->getSourceApp(), zovEvent->getParam() == ZOV_AUDIO_MUTE);
        refreshAppAudioChannel();
        break;
    case ZOV_EVENT_REMOVE_ICON:
        // The parameter has 64 bits and app ids have 32. Without the check 0x100000002 would be
        // cut to 2 and remove an unrelated app.
        if (zovEvent->getParam() <= UINT_MAX)
            m_modeAppList.removeAll(unsigned(zovEvent->getParam()));
        break;
    default:
        break;
    }
}

void ZovHub::zovAppNotify(ZovEvent *event)
{
    if (!event || !ZovEvent::isSameType(event->type(), ZOV_EVENT_NOTIFY))
        return;

    const quint64 second = event->getParam2();
    // Switch-like notices count exactly 1 as on; 0, 2 or any other value means off.
    const bool secondIsOne = second == 1;
    switch (quint32(event->getParam())) {
    case APP_NOTIFY_RELOAD_KEYMAP:
        onReadCtrlBtnMaps();
        if (getTag(APP_TAG_CAN_TYPE, 0).toInt() != 0) {
            // The CAN plugin reloads its keys too.
            ZovEvent forward(event->getSourceApp(), APP_ID_CAN, ZOV_EVENT_NOTIFY);
            forward.setParams(event->getParam(), event->getParam2());
            forward.setVariantParam(event->getVariantParam());
            forward.setStringParams(event->getStringParams());
            forward.setByteArrayParams(event->getByteArrayParam());
            // Not sent with sendToApp: customEvent hands over notices without looking at the
            // target, so the copy would land in this case again and recurse without end.
            dispatchZovEvent(&forward);
        }
        break;
    case APP_NOTIFY_RELOAD_PANEL_KEYMAP:
        onReloadPanelKeyMaps();
        break;
    case APP_NOTIFY_ADD_APP_STATES:
        addAppStates(second);
        break;
    case APP_NOTIFY_REMOVE_APP_STATES:
        removeAppStates(second);
        break;
    case APP_NOTIFY_KEY_BEEP:
        m_keyBeep = secondIsOne;
        break;
    case APP_NOTIFY_CARPLAY_LINKCHANGE:
        onPhoneLinkAppLinkStateChange(APP_ID_CARPLAY, secondIsOne);
        break;
    case APP_NOTIFY_HICAR_LINKCHANGE:
        onPhoneLinkAppLinkStateChange(APP_ID_HICAR, secondIsOne);
        break;
    case APP_NOTIFY_CARLIFE_LINKCHANGE:
        onPhoneLinkAppLinkStateChange(APP_ID_CARLIFE, secondIsOne);
        break;
    case APP_NOTIFY_ECLINK_LINKCHANGE:
        onPhoneLinkAppLinkStateChange(APP_ID_ECLINK, secondIsOne);
        break;
    case APP_NOTIFY_MIRRORING_LINKCHANGE:
        // Mirroring, whichever mirroring window sends it.
        onPhoneLinkAppLinkStateChange(APP_ID_MIRRORING, secondIsOne);
        break;
    case APP_NOTIFY_ANDROID_AUTO_LINKCHANGE:
        onPhoneLinkAppLinkStateChange(APP_ID_ANDROID_AUTO, secondIsOne);
        break;
    case APP_NOTIFY_WALLPAPER:
        onWallpaperChange(event->getStringParams());
        break;
    case APP_NOTIFY_REPLACE_CTRLKEY_MAP: {
        // The sender keeps the list for the life of the process; it is copied here.
        const auto *list = static_cast<const QList<CtrlKeyPair> *>(keyListPointer(*event));
        if (list) {
            // One list is kept for each channel, and a later notice replaces it. An empty list is
            // stored too; a null pointer or channel 0 leaves the old one in place.
            m_ctrlKeyMaps.insert(unsigned(second), *list);
            qDebug() << "APP_NOTIFY_REPLACE_CTRLKEY_MAP" << unsigned(second) << list->size();
        }
        break;
    }
    case APP_NOTIFY_VIRKEY_RELOAD:
        m_touchKeyMonitor.onReloadConfig();
        break;
    case APP_NOTIFY_REPLACE_CTRLKEY_MAP2: {
        const auto *list = static_cast<const QList<unsigned int> *>(keyListPointer(*event));
        // Same rules as for the key pairs above, but the pointer must lead to a list of unsigned
        // int.
        if (list)
            m_knobMaps.insert(unsigned(second), *list);
        break;
    }
    case APP_NOTIFY_RELOAD_IR_KEYMAP:
        onReloadIRKeyMaps();
        break;
    case APP_NOTIFY_LAUNCHER_VISIBLE:
        emit launcherVisibleChange(secondIsOne);
        break;
    case APP_NOTIFY_PHONE_AVAILABLE:
        // Here 1 stands for an Apple phone and anything else takes the Android branch; it is not
        // an on/off flag.
        autoStartPhoneLink(secondIsOne);
        break;
    case APP_NOTIFY_CALIBRATE_SHOW:
        showCalibrationDialog();
        break;
    case APP_NOTIFY_CALIBRATE_HIDE:
        hideCalibrationDialog();
        break;
    case APP_NOTIFY_START_AP:
        // Both access point notices are ignored on a unit without WLAN. This one always switches
        // on, the next follows its parameter.
        if (m_wifiFitted)
            enableHostApd(1, 0);
        break;
    case APP_NOTIFY_AP_SWITCH:
        if (m_wifiFitted)
            enableHostApd(secondIsOne ? 1 : 0, 0);
        break;
    case APP_NOTIFY_WLAN_SWITCH:
        enableWLAN(secondIsOne);
        break;
    case APP_NOTIFY_SOFT_VOLUME:
        // The type sits in bits 8 to 15 and the volume in bits 0 to 7: 0x0219 is type 2 at volume
        // 25.
        setSoftVolume(SoftVolType((second >> 8) & 0xFF), quint8(second & 0xFF), true, false);
        break;
    default:
        break;
    }
}

// Automatic start of a phone link for a phone that became available.
void ZovHub::autoStartPhoneLink(bool apple)
{
    unsigned app = APP_ID_MAIN;
    if (apple) {
        // Read on the first call that takes this branch and kept for the life of the process, so a
        // changed factory setting takes effect after a restart. The Android branch does the same.
        static const int CarPlayType = getFactorySetting(QStringLiteral("IPhoneLinkType"), 1).toInt();
        app = linkAppOfType(LinkPathAutoStart, true, CarPlayType);
    } else {
        static const int CarLifeType = getFactorySetting(QStringLiteral("AndroidLinkType"), 1).toInt();
        app = linkAppOfType(LinkPathAutoStart, false, CarLifeType);
        // Happens ahead of the checks below, so the configuration is refreshed even when no app
        // gets started.
        if (app == APP_ID_CARLIFE)
            refresh_wpa_supplicatn_config_use_btconnect();
    }

    // From here each check can call the start off: unit off, option not set, a phone already
    // linked, or a link app already in front.
    if (!(m_appStates & APP_STATE_UNIT_ON))
        return;
    if (!getTag(APP_TAG_AUTO_START_CARLINK, false).toBool())
        return;
    if (getTag(APP_TAG_LINKED_APP, 0).toUInt() != 0)
        return;
    const unsigned top = ZovWindowManager::getCurWindowAppId();
    if (isPhoneLinkApp(top)) {
        qDebug() << "current app is phone link app, not auto start carlife app!" << top;
        return;
    }
    // APP_ID_MAIN means that no link app fits. The event is posted, so the app opens after the
    // current notice has been finished; Qt deletes the event, which is why it is on the heap.
    if (app != APP_ID_MAIN)
        QCoreApplication::postEvent(this, new ZovEvent(APP_ID_MAIN, app, ZOV_EVENT_SHOW_APP));
}

bool ZovHub::isInputEvent(const QEvent *event) const
{
    // Just these five types are held to the rules in notify; paint, timer and other events are
    // delivered without them.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

namespace {

// Keys that pass the input gate while the unit is off.
bool isPowerKey(int key)
{
    // A key that is to work with the unit off must be listed here, or notify drops it before any
    // handler sees it.
    switch (key) {
    case Qt::Key_PowerOff:
    case Qt::Key_WakeUp:
    case Qt::Key_PowerDown:
    case Qt::Key_LaunchG:
    case Qt::Key_LaunchH:
        return true;
    default:
        return false;
    }
}

} // namespace

void ZovHub::restartModeAppRestoryTimer()
{
    // Starting a running timer begins its interval again, so it fires after a full delay without
    // such activity.
    m_modeAppRestoryTimer.start(modeAppRestoreDelay());
}

// Qt 5 hands each key and touch to the QWindow first and then to the widget;
// both pass here. The gates drop at the first of them; the actions (timer,
// beep, focus) belong to the widget delivery, the only one the Qt 4 window
// server made.
bool ZovHub::notify(QObject *receiver, QEvent *event)
{
    if (!event || !isInputEvent(event))
        return ZovApplication::notify(receiver, event);
    // Returning true reports the event as handled, which ends its delivery here.
    if (!m_inputEnabled)
        return true;

    const QEvent::Type type = event->type();
    const bool isKey = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    // False while the event is at the QWindow stage, which keeps the beep and the timer restart
    // from happening twice for one touch.
    const bool toWidget = receiver && receiver->isWidgetType();

    // Unit off is tested before screen off, so with both conditions present a touch is dropped and
    // does not wake the screen.
    if (!(m_appStates & APP_STATE_UNIT_ON)) {
        if (!isKey) {
            qDebug() << "is power off, filter mouse event!";
            return true;
        }
        if (!isPowerKey(static_cast<QKeyEvent *>(event)->key())) {
            qDebug() << "is power off, filter key event!";
            return true;
        }
    } else if (m_appStates & APP_STATE_SCREEN_OFF) {
        // The first touch only wakes the screen.
        if (!isKey) {
            // The state goes on release, and press, moves and release are all swallowed. Clearing
            // it on press would let the release through to a widget that never saw the press. Keys
            // are not stopped here and go on to their receiver.
            if (type == QEvent::MouseButtonRelease)
                removeAppStates(APP_STATE_SCREEN_OFF);
            return true;
        }
    } else {
        // While a window effect runs all five input types are dropped, keys included.
        if (ZovWindowManager::isWindowEffecting()) {
            // A power-down key whose release is lost here must not stay held.
            if (type == QEvent::KeyRelease)
                forgetPowerDownPress(static_cast<QKeyEvent *>(event)->key());
            return true;
        }
        if (type == QEvent::MouseButtonPress && toWidget) {
            restartModeAppRestoryTimer();
            beep_zov();
            // The environment is read at the first press and not again.
            static const bool sIsMTDevice = !qEnvironmentVariableIsEmpty("QWS_VYR_MT_DEVICE");
            if (sIsMTDevice && m_focusHighlight) {
                // Climbs from the touched widget to the nearest one that accepts focus by click,
                // so touching a plain label inside a focusable panel focuses the panel. If none
                // accepts it, the focus stays where it was.
                for (QWidget *widget = static_cast<QWidget *>(receiver); widget;
                     widget = widget->parentWidget()) {
                    if (widget->focusPolicy() & Qt::ClickFocus) {
                        widget->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
            }
        } else if (type == QEvent::MouseMove && toWidget) {
            // Keeps the countdown from running out during a long drag.
            restartModeAppRestoryTimer();
        }
    }

    // Also reached by power keys with the unit off and by keys with the screen off, since those
    // branches let them fall through.
    if (type == QEvent::KeyPress && toWidget) {
        restartModeAppRestoryTimer();
        if (m_focusHighlight) {
            if (QWidget *focus = QApplication::focusWidget()) {
                // Sent directly, so pending repaints around the focused widget are done before the
                // key changes anything. It passes through notify again, but is no input type and
                // goes straight on.
                QEvent update(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(focus, &update);
            }
        }
    }
    return ZovApplication::notify(receiver, event);
}

// Installed on the application once input opens; sees each key on its way
// to the focused widget (see notify for the Qt 5 window stage).
bool ZovHub::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter sees the events of all objects. The widget test skips the window
    // stage, so one key press is not acted on twice; a true result from the key handlers keeps the
    // key from the widget.
    if (event && watched && watched->isWidgetType()) {
        if (event->type() == QEvent::KeyPress)
            return keyPressEvent(watched, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            return keyReleaseEvent(watched, static_cast<QKeyEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}
