#include "ZovHub.h"

#include "SystemHelpers.h"
#include "LinkDefine.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"

#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QTimerEvent>

#include <cstring>

// The access point is restarted once per process, 2 s after its first start.
static bool IsFirstEnable = false;
static bool SecondStartAp = false;

namespace {

void sendToApp(ZovEvent &event)
{
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

} // namespace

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

    m_modeAppRestoryTimer.setInterval(10000);
    connect(&m_modeAppRestoryTimer, SIGNAL(timeout()), this, SLOT(onModeAppRestoryTimer()));

    copyZovProductValues();
    loadStyleSheetConfig(styleSheetFilePath(getZovProductValue(QStringLiteral("ResourceName"),
                                                               QString()).toString()));
    setApplicationStyleSheet(false);

    setTag(APP_TAG_1101A, 0);

    m_gpio35.setDir("out");
    m_gpio35.setValue(0);
}

ZovHub::~ZovHub() = default;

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
    const quint8 mediaStep = quint8(m_stateConfig.value(QStringLiteral("MediaVolume"), 32).toUInt());
    setSoftVolume(SOFT_VOL_MEDIA, mediaStep, false, false);
    setTag(APP_TAG_MEDIA_VOLUME, mediaStep);

    // User settings, read only here.
    ZovIniConfig settings(FileSystemService::GetUserDataAbsolutePath(
                                  QStringLiteral("Setting.config")), 0);

    const QVariant clockDefault = getFactorySetting(QStringLiteral("12HourClock"), 0);
    const int clock12 = settings.value(QStringLiteral("12HourClock"), clockDefault).toInt();
    setTag(APP_TAG_CLOCK_12H, clock12 == 1 ? 1 : 0);

    ZovEvent language(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_LANGUAGE);
    const QVariant languageDefault = getFactorySetting(QStringLiteral("Language"), 0x1001);
    language.setParams(settings.value(QStringLiteral("Language"), languageDefault).toULongLong(), 0);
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

    if (m_appStates & 0x4) {
        ZovEvent states(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_APP_STATE);
        states.setParams(m_appStates, 0x4);
        sendToApp(states);
    }

    if (getTag(APP_TAG_AIRLUTE_TYPE, 0).toUInt() != 0)
        loadPlugin(APP_ID_BT_SENDER);

    m_touchKeyMonitor.startMonitor();

    m_startupTimerId = startTimer(1000);
}

void ZovHub::onEndInit()
{
    qDebug() << "\nZovHub End init\n";

    ZovIniConfig::setAccOn();

    m_link = ZovLink::instance();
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
    killTimer(id);

    if (id == m_startupTimerId) {
        installEventFilter(this);
        m_inputEnabled = true;
        m_startupTimerId = 0;
    }
    if (id == m_apTimerId) {
        m_apTimerId = 0;
        if (!IsFirstEnable) {
            IsFirstEnable = true;
            SecondStartAp = true;
            enableHostApd(0, 100);
            m_apTimerId = startTimer(1000);
        } else if (SecondStartAp) {
            SecondStartAp = false;
            enableHostApd(1, 100);
        }
    }
}

void ZovHub::customEvent(QEvent *event)
{
    ZovApplication::customEvent(event);
    if (!event || !ZovEvent::isZovEventType(event->type()))
        return;
    auto *zovEvent = static_cast<ZovEvent *>(event);
    switch (int(event->type())) {
    case ZOV_EVENT_LANGUAGE:
        setCurLanguage(unsigned(zovEvent->getParam()));
        break;
    default:
        break;
    }
}

bool ZovHub::isInputEvent(const QEvent *event) const
{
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

bool ZovHub::notify(QObject *receiver, QEvent *event)
{
    if (event && isInputEvent(event)) {
        if (!m_inputEnabled)
            return true;
        if (ZovWindowManager::isWindowEffecting())
            return true;
    }
    return ZovApplication::notify(receiver, event);
}

bool ZovHub::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}
