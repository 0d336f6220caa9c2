/*
 * Keeps track of the mode app, whose id is in m_modeApp; APP_ID_MAIN there means that there is
 * none. Requests reach pluginRunningStateChange(), which updates that id, sends BACK to apps that
 * must give way and may store the choice in m_stateConfig. onLoadStartupApp() reads the stored
 * choice, and the restore timer shows the mode app again when another window covers it. The bits
 * of m_modeAppMemType switch these two on separately. The list of selectable mode apps is built
 * from tags and factory settings.
 */
#include "ZovHub.h"

#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QFile>

namespace {
int s_modeAppRestoreMs = 10000;
} // namespace

// Only the stored number changes: a timer already running keeps its interval until something reads
// modeAppRestoreDelay() and applies it.
void ZovHub::setModeAppRestoreDelay(int milliseconds)
{
    s_modeAppRestoreMs = milliseconds;
}

int ZovHub::modeAppRestoreDelay()
{
    return s_modeAppRestoreMs;
}

// Bits of the factory setting ModeAppMemType.
enum ModeAppMemBit {
    // The bits are independent: 3 turns on both, 2 restores windows without storing the app in
    // m_stateConfig.
    ModeAppMemSave    = 0x1,   // save the mode app, show it again at start-up and power-on
    ModeAppMemRestore = 0x2,   // bring its window back by the restore timer
};

QList<unsigned> ZovHub::getModeAppList()
{
    return m_modeAppList;
}

unsigned ZovHub::getCurModeApp()
{
    return m_modeApp;
}

// The order of the appends is the order of the list. It is cleared first, so a second call does
// not double the entries. Music and video are added whatever the settings say.
void ZovHub::buildModeAppList()
{
    m_modeAppList.clear();
    m_modeAppList.append(APP_ID_MUSIC);
    if (getTag(APP_TAG_RADIO_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_RADIO);

    // linkAppOfType() answers APP_ID_MAIN when no app fits; that id must not enter the list.
    const unsigned appleApp = linkAppOfType(LinkPathModeAppList, true,
            getFactorySetting(QStringLiteral("IPhoneLinkType"), 1).toInt());
    if (appleApp != APP_ID_MAIN)
        m_modeAppList.append(appleApp);
    const unsigned androidApp = linkAppOfType(LinkPathModeAppList, false,
            getFactorySetting(QStringLiteral("AndroidLinkType"), 1).toInt());
    if (androidApp != APP_ID_MAIN)
        m_modeAppList.append(androidApp);

    // These two products get no mirroring entry, even with MirroringLinkType set.
    const QString productId = getZovProductValue(QStringLiteral("ProductId"), QString()).toString();
    if (getFactorySetting(QStringLiteral("MirroringLinkType"), 1).toInt() != 0
            && productId != QLatin1String("Car-T905") && productId != QLatin1String("Car-T909"))
        m_modeAppList.append(APP_ID_MIRRORING);

    if (getFactorySetting(QStringLiteral("EnableECLink"), 0).toInt() == 1)
        m_modeAppList.append(APP_ID_ECLINK);
    if (getTag(APP_TAG_BLUETOOTH_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_BLUETOOTH);
    if (getTag(APP_TAG_DVR_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DVR);
    if (getTag(APP_TAG_TV_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DTV);
    if (getTag(APP_TAG_DVD_TYPE).toInt() > 0)
        m_modeAppList.append(APP_ID_DVD);
    m_modeAppList.append(APP_ID_VIDEO);

    if (getFactorySetting(QStringLiteral("EnableAvin"), 1).toInt() != 0) {
        // One input app at most is listed: AUXType 1 gives APP_ID_AUX, 2 gives APP_ID_VIDEO_IN,
        // and anything else, such as the default 3, gives APP_ID_AVIN. The title below goes to the
        // id chosen here.
        unsigned avin = APP_ID_AVIN;
        switch (getFactorySetting(QStringLiteral("AUXType"), 3).toInt()) {
        case 1: avin = APP_ID_AUX; break;
        case 2: avin = APP_ID_VIDEO_IN; break;
        default: break;
        }
        m_modeAppList.append(avin);
        // The setting is compared with the untranslated English text; only the title passed on is
        // translated. Other values add no title.
        const QString title = ZovSettingText(getFactorySetting(QStringLiteral("AUXTitle"), QString()));
        if (title == QLatin1String("Front Camera"))
            AppendAppTitle(avin, tr("Front Camera"));
        else if (title == QLatin1String("Right Camera"))
            AppendAppTitle(avin, tr("Right Camera"));
    }

    // Without the setting, box products leave photo out and the others list it.
    if (getFactorySetting(QStringLiteral("EnablePhoto"), isBoxProduct() ? 0 : 1).toInt() != 0)
        m_modeAppList.append(APP_ID_PHOTO);
}

void ZovHub::loadLauncherPlugin()
{
    QString name = getTag(APP_TAG_LAUNCHER_NAME).toString();
    const bool present = !name.isEmpty() && QFile::exists(ZovPath(getPluginFilePath(name)));
    // The file check comes first, so loadPlugin() is tried with the configured name only if its
    // file exists. A missing file and a failed load both end in the built-in choice.
    if (!present || !loadPlugin(APP_ID_LAUNCHER, name)) {
        name = isBoxProduct() ? QStringLiteral("Cratehome") : QStringLiteral("Dashhome");
        // The tag is corrected too, so that its readers find the fallback's name and not the one
        // that failed.
        setTag(APP_TAG_LAUNCHER_NAME, name);
        loadPlugin(APP_ID_LAUNCHER, name);
    }

    ZovEvent show(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(this, &show);
}

// onPowerOn() must set APP_STATE_UNIT_ON before calling this, or nothing is shown.
void ZovHub::onLoadStartupApp()
{
    if (!(m_modeAppMemType & ModeAppMemSave) || !(m_appStates & APP_STATE_UNIT_ON))
        return;
    const unsigned app = m_stateConfig.value(QStringLiteral("StartupApp"), 0).toUInt();
    // Saving does not filter, so any mode app may be stored. CarPlay, for example, is stored but
    // not shown again here.
    if (!isStartupApp(app))
        return;
    const int action = m_stateConfig.value(QStringLiteral("StartAction"), 0).toInt();
    qDebug() << QStringLiteral("onReadStartupAppConfig StartupApp:%1 Action:%2").arg(app).arg(action);
    if (action != ZOV_REQUEST_BACK) {
        ZovEvent show(APP_ID_MAIN, app, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(this, &show);
    }
}

void ZovHub::onSaveStartupAppConfig(int action)
{
    // onPowerOff() clears this state before it sends BACK to the apps, so their closing does not
    // overwrite the app stored for the next power-on.
    if (!(m_appStates & APP_STATE_UNIT_ON))
        return;
    if (m_modeAppMemType & ModeAppMemSave) {
        m_stateConfig.setValue(QStringLiteral("StartupApp"), m_modeApp);
        m_stateConfig.setValue(QStringLiteral("StartAction"), action);
        return;
    }

    // Read once, on the first call that gets this far; a later change of the setting counts only
    // after the process restarts.
    static const bool isMediaMode =
            getFactorySetting(QStringLiteral("EnableMediaMode"), 0).toInt() == 1;
    if (isMediaMode && action == ZOV_REQUEST_SHOWN
            && (m_modeApp == APP_ID_MUSIC || m_modeApp == APP_ID_VIDEO)) {
        m_mediaApp = m_modeApp;
        ZovIniConfig media;
        media.setValue(QStringLiteral("MediaApp"), m_modeApp);
        media.setValue(QStringLiteral("Action"), 4097);
        media.saveFile(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("MediaApp.config")),
                       true);
    }
}

// An id added here also needs a case in linkTypeOfApp(), or power-off passes the bare app id as
// its link type.
bool ZovHub::isPhoneLinkApp(unsigned int app)
{
    switch (app) {
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_MIRRORING:
    case APP_ID_ANDROID_AUTO: case APP_ID_ECLINK: case APP_ID_MIRRORING2:
        return true;
    default:
        return false;
    }
}

bool ZovHub::isStartupApp(unsigned int app)
{
    switch (app) {
    case APP_ID_MUSIC: case APP_ID_BLUETOOTH: case APP_ID_RADIO:
    case APP_ID_VIDEO: case APP_ID_DTV: case APP_ID_DVD:
        return true;
    default:
        return false;
    }
}

void ZovHub::pluginRunningStateChange(unsigned int app, int request)
{
    switch (request) {
    case ZOV_REQUEST_BACK:
        // A BACK from an app that is not the mode app changes nothing.
        if (app != m_modeApp)
            return;
        // Reset before saving: StartupApp then holds APP_ID_MAIN, which onLoadStartupApp() does
        // not show.
        m_modeApp = APP_ID_MAIN;
        setTag(APP_TAG_MODE_APP, QVariant::fromValue<uint>(APP_ID_MAIN));
        refreshAppAudioChannel();
        onSaveStartupAppConfig(ZOV_REQUEST_BACK);
        emit modeAppChanged(APP_ID_MAIN, app);
        break;

    case ZOV_REQUEST_MODE_APP: {
        const unsigned previous = m_modeApp;
        // Set before the previous app gets its BACK. When radio replaces music, a BACK request
        // from music then no longer matches m_modeApp and cannot clear radio.
        m_modeApp = app;
        qDebug() << "mode app change:" << AppNameFromAppId(previous) << "->" << AppNameFromAppId(app);
        setTag(APP_TAG_MODE_APP, QVariant::fromValue<uint>(app));
        onSaveStartupAppConfig(ZOV_REQUEST_MODE_APP);
        // An app that asks again while it is the mode app is not muted or sent back, and no signal
        // goes out.
        if (previous != app) {
            setAppSoftVolumeMute(previous, true);
            ZovEvent back(APP_ID_MAIN, previous, ZOV_EVENT_BACK);
            dispatchZovEvent(&back);
            emit modeAppChanged(app, previous);
        }
        if (ZovWindowManager::getCurWindowAppId() == m_modeApp)
            ZovWindowManager::backAllAppWindow(m_modeApp);
        setSoftVolume(SOFT_VOL_MEDIA, m_mediaVolume, false, false);
        refreshAppAudioChannel();
        break;
    }

    case ZOV_REQUEST_SHOWN:
        // Phone-link apps and video displace each other. A link app shown sends BACK to the link
        // app shown last or, failing that, to video if it is the mode app.
        if (isPhoneLinkApp(app)) {
            if (isPhoneLinkApp(m_lastShownApp)) {
                ZovEvent back(APP_ID_MAIN, m_lastShownApp, ZOV_EVENT_BACK);
                dispatchZovEvent(&back);
            } else if (m_modeApp == APP_ID_VIDEO) {
                ZovEvent back(APP_ID_MAIN, APP_ID_VIDEO, ZOV_EVENT_BACK);
                dispatchZovEvent(&back);
                m_modeApp = APP_ID_MAIN;
                emit modeAppChanged(APP_ID_MAIN, APP_ID_VIDEO);
            }
        }
        if (app == APP_ID_VIDEO) {
            // The linked app goes first; the last shown app is looked at only when the tag is 0.
            const unsigned linked = getTag(APP_TAG_LINKED_APP, 0).toUInt();
            if (linked != 0) {
                ZovEvent back(APP_ID_MAIN, linked, ZOV_EVENT_BACK);
                dispatchZovEvent(&back);
            } else if (isPhoneLinkApp(m_lastShownApp)) {
                ZovEvent back(APP_ID_MAIN, m_lastShownApp, ZOV_EVENT_BACK);
                dispatchZovEvent(&back);
            }
        }
        // Updated last, because the checks above need the app shown before this one.
        m_lastShownApp = app;
        break;

    default:
        break;
    }
}

namespace {

// Windows over which the restore timer waits (the launcher is handled apart).
bool canRestoryModeApp(unsigned int app)
{
    // True means wait, not restore.
    switch (app) {
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_LAUNCHER: case APP_ID_MIRRORING:
    case APP_ID_BACKSIGHT: case APP_ID_ANDROID_AUTO: case APP_ID_ECLINK: case APP_ID_PHOTO:
    case APP_ID_MIRRORING2: case 200: case APP_ID_FACTORY_MODE: case APP_ID_VIRKEY_LEARN:
    case 302: case APP_ID_FACTORY_SET: case APP_ID_SWC_LEARN: case APP_ID_PANEL_LEARN:
    case APP_ID_ECHO_CANCEL: case APP_ID_IRKEY_LEARN: case APP_ID_LINK_SETTING:
    case APP_ID_CAPTURE: case APP_ID_MCU_SETUP:
        return true;
    default:
        return false;
    }
}

} // namespace

void ZovHub::onModeAppRestoryTimer()
{
    if (!(m_modeAppMemType & ModeAppMemRestore)) {
        m_modeAppRestoryTimer.stop();
        return;
    }
    const unsigned top = ZovWindowManager::getCurWindowAppId();
    if (m_modeApp == APP_ID_MAIN || m_modeApp == top) {
        m_modeAppRestoryTimer.stop();
        return;
    }
    // With radio as mode app, a photo window on top makes the timer wait, while the launcher lets
    // radio come back at once. The launcher is in the list too, so it must be excluded here.
    if (top != APP_ID_LAUNCHER && canRestoryModeApp(top))
        return;   // asked again at the next expiry

    // The timer is left running; a later expiry stops it once the mode app is on top.
    ZovEvent show(APP_ID_MAIN, m_modeApp, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(this, &show);
}
