/*
 * Loads the board's drivers and switches wlan0 between access point (hostapd) and client
 * (m_wifiManager). loadDriver ends in onLoadDriverFinished, which links the Wi-Fi module and
 * starts the hostapd script. Each radio role stops the other before it starts: enableHostApd(1)
 * calls enableWLAN(false), and enableWLAN(true) calls enableHostApd(0). Results are published as
 * tags, set by the process and network signal handlers, and client state changes also go out as an
 * event. The access point's name, pass phrase and vendor elements are file-level variables, filled
 * on its first start and reused afterwards.
 */
#include "ZovHub.h"

#include "SystemHelpers.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"

#include <QDebug>
#include <QFile>

#include <cctype>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Interval of the timer that enableHostApd arms after starting hostapd. The restart value below it
// is just stored here and handed out by accessPointRestartDelay().
int s_apStopMs = 2000;
int s_apRestartMs = 1000;

const char kDriverMarker[] = "/tmp/zovloaddriver";
const char kModuleDir[] = "/lib/modules/3.4.0/";

const char kHostApdTemplate[] = "/etc/hostapd/hostapd.conf";
const char kHostApdConfig[] = "/tmp/hostapd.conf";
const char kDefaultApPassPhrase[] = "52719364";

// Fixed on the first start of the access point, kept for the process.
QString s_wifiSSID;
QString s_wifiPSK;
// Hexadecimal text with two placeholders, twelve f and twelve e. enableHostApd puts the 12 digits
// of the Bluetooth MAC in their place, so the text keeps its length.
QString s_carplayIds = QStringLiteral(
        "dd3700a04000000200220207466f6e7374696b03094b65737472656c2032040300a040"
        "0606ffffffffffff0706eeeeeeeeeeeedd0400a04000");
// Becomes true when the MAC text was usable for the placeholders. While it is false,
// vendor_elements is left out of the hostapd configuration.
bool s_carplayIdsValid = false;

// Kernel module of the Wi-Fi chip by WLAN type; null for an unknown type.
const char *wlanModule(unsigned wlanType)
{
    switch (wlanType) {
    case 1: return "wlan_rtl8189fs.ko";
    case 2: return "wlan_rtl8821cs.ko";
    case 3: return "wlan_rtl8811cu.ko";
    case 4: return "wlan_rtl8821cu.ko";
    case 5: return "wlan_rtl8822cs.ko";
    default: return nullptr;
    }
}

// Wants exactly 12 hexadecimal digits without colons, because the text is spliced into the
// hexadecimal string s_carplayIds.
bool isMacText(const QString &text)
{
    if (text.size() != 12)
        return false;
    for (const QChar c : text) {
        // The range test must come first: isxdigit is only defined for unsigned char values and
        // EOF, and a QChar can be larger.
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return false;
    }
    return true;
}

// hostapd takes a WPA pass phrase of 8 to 63 printable ASCII characters.
bool isPassPhrase(const QString &text)
{
    if (text.size() < 8 || text.size() > 63)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Sets key=value in the file's lines, in place when the key is there (its
// comment lines kept), else at the end. The value is written as it stands,
// less line breaks that would split the line.
void setHostApdValue(ZovIniConfig &store, const char *key, const QString &value)
{
    QString text = value;
    text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QChar(0));
    const std::string raw = text.toUtf8().toStdString();
    if (inifile::IniSection *section = store.getSection("")) {
        // Key names are compared without regard to case, and the search ends at the first match,
        // so a second line with the same key would stay as it is.
        for (inifile::IniItem &item : section->items) {
            if (strcasecmp(item.key.c_str(), key) == 0) {
                item.value = raw;
                return;
            }
        }
    }
    // The qualified call picks the base class's setter, past anything ZovIniConfig declares under
    // the same name.
    store.IniFile::setValue("", key, raw);
}

// Writes the store to path with mode 0600, whatever the ACC write gate: the
// file is made afresh so the new one takes the mode before it holds text.
bool writeHostApdConfig(ZovIniConfig &store, const QString &path)
{
    // The old file has to go first, since O_EXCL below refuses an existing path. The new file will
    // hold the pass phrase in plain text, hence the owner-only mode.
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The umask can clear bits of the mode given to open(); fchmod sets 0600 exactly.
        fchmod(fd, 0600);
        ::close(fd);
    }
    return store.saveas(native.toStdString(), true, false) == 0;
}

void sendWlanState(unsigned state)
{
    // The event lives on the stack and is sent synchronously, so receivers have run by the time
    // this returns. Callers set the WLAN tags beforehand so that receivers read the new values.
    ZovEvent event(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_WLAN_STATE, state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

} // namespace

void ZovHub::setAccessPointRestartDelays(int stopMs, int restartMs)
{
    // A timer that is already running keeps its old interval; the new stop delay counts from the
    // next access point start.
    s_apStopMs = stopMs;
    s_apRestartMs = restartMs;
}

int ZovHub::accessPointRestartDelay()
{
    return s_apRestartMs;
}

// ---------------------------------------------------------------- drivers

void ZovHub::loadDriver()
{
    m_diskDeviceWatcher.startWatcher();
    qCInfo(lcZovHub) << "ZovHub::loadDriver";
    // Opens the guard again, so that the end of this run is accepted by onLoadDriverFinished.
    m_driverFinished = false;

    // The marker is written by onLoadDriverFinished. When it is there, the full script is skipped,
    // two modules are reloaded one by one, and the completion handler is called directly since no
    // process signal will do it.
    if (ZovFileExists(QString::fromLatin1(kDriverMarker))) {
        RunProgram(ZovPath(QStringLiteral("/etc/switchotg.sh")));
        // The loaded module is removed first because insmod refuses a module that is already in
        // the kernel.
        RunProgram(QStringLiteral("rmmod"), { QStringLiteral("vyr_dw_mmc.ko") });
        RunProgram(QStringLiteral("insmod"),
                   { ZovPath(QStringLiteral("/lib/modules/3.4.0/kernel/drivers/vyr/sdmmc/vyr_dw_mmc.ko")) });
        RunProgram(QStringLiteral("rmmod"), { QStringLiteral("memalloc.ko") });
        RunProgram(ZovPath(QStringLiteral("/etc/memalloc_load.sh")));
        onLoadDriverFinished();
        return;
    }

    qDebug() << "Start Load Driver";
    // Connected before the start so that an early error is not missed. UniqueConnection keeps
    // repeated loadDriver calls from adding the same connection again.
    connect(&m_driverProcess, &ChildProgram::finished,
            this, &ZovHub::onLoadDriverFinished, Qt::UniqueConnection);
    connect(&m_driverProcess, &ChildProgram::errorOccurred,
            this, &ZovHub::onLoadDriverFinished, Qt::UniqueConnection);
    m_driverProcess.start(ZovPath(QStringLiteral("/etc/all.sh")));

    // Reached only on the full load, as the marker path has returned by now. The beeper module is
    // requested right after the script's start, without waiting for the script's end.
    if (getZovProductValue(QStringLiteral("ProductType"), 0).toInt() == 1) {
        StartProgram(QStringLiteral("insmod"),
                     { ZovPath(QStringLiteral("/lib/modules/3.4.0/kernel/drivers/input/misc/pwm-beeper.ko")) });
    }
}

void ZovHub::onLoadDriverFinished()
{
    qCInfo(lcZovHub) << "ZovHub::onLoadDriverFinished";
    // An error and then the end of the same script both arrive here.
    if (m_driverFinished) {
        qCInfo(lcZovHub) << "driver loading already finished";
        return;
    }
    // Set before the work below, so a second signal of the same run cannot create the link or
    // start the hostapd script again.
    m_driverFinished = true;

    // From here on loadDriver takes its short path for as long as this file exists.
    TouchFile(QString::fromLatin1(kDriverMarker));
    if (!m_wifiFitted)
        return;

    // An unset tag reads as 0, which has no module, so the method then stops before the link and
    // the script.
    const unsigned wlanType = getTag(APP_TAG_WLAN_TYPE, 0).toUInt();
    const char *module = wlanModule(wlanType);
    if (!module) {
        qDebug() << "\n can not match bt wireless driver!\n";
        return;
    }
    // Gives the chip's module a fixed name. Type 2, for example, links /tmp/wlan.ko to
    // wlan_rtl8821cs.ko in the module directory, both paths having passed through ZovPath.
    RunProgram(QStringLiteral("ln"),
               { QStringLiteral("-s"), ZovPath(QLatin1String(kModuleDir) + QLatin1String(module)),
                 ZovPath(QStringLiteral("/tmp/wlan.ko")) });

    const QString script = ZovPath(QStringLiteral("/etc/hostapd.sh"));
    if (m_dualBand)
        StartProgram(script, { QStringLiteral("rtw_vht_enable=2") });
    else
        StartProgram(script);
}

// ---------------------------------------------------------------- access point

void ZovHub::enableHostApd(int enable, int delayMs)
{
    // 1 starts the access point, 0 stops it, and other values are just logged. delayMs limits the
    // wait for hostapd's start or end; when stopping with 0 or less there is no wait, and hostapd
    // may still be ending on return.
    qCInfo(lcZovHub) << "ZovHub::enableHostApd" << enable << delayMs;
    qDebug() << "start " << "enableHostApd" << enable << GetTickCountMs();

    if (enable == 1) {
        qDebug() << "hostapd state:" << m_hostApdProcess.state();
        // The client has to let go of wlan0 first. The false branch of enableWLAN does not call
        // back into this method, so the two cannot recurse.
        enableWLAN(false);
        // A hostapd still ending from a stop goes first; it does not count
        // as a running access point.
        if (m_hostApdStopping)
            waitForHostApdEnd(1000);
        // A hostapd that is really running is left alone: its configuration is not rewritten and
        // the timer is not armed again.
        if (m_hostApdProcess.state() != QProcess::NotRunning) {
            qDebug() << "end " << "enableHostApd" << enable << GetTickCountMs();
            return;
        }

        RunProgram(QStringLiteral("ifconfig"), { QStringLiteral("wlan0"), QStringLiteral("192.168.43.1") });

        // The template supplies every key that is not set below. If it cannot be read, a warning
        // is logged and the keys below are added to the store as it is.
        ZovIniConfig store(ZovPath(QString::fromLatin1(kHostApdTemplate)), 0);
        if (!store.getSection(""))
            qCWarning(lcZovHub) << "no hostapd template" << store.fileName();

        // An empty SSID marks the first start. The block must not depend on running again, because
        // after the first replacement the placeholders in s_carplayIds are gone.
        if (s_wifiSSID.isEmpty()) {
            const QString mac = getTag(APP_TAG_BT_MAC, 0).toString();
            s_carplayIdsValid = isMacText(mac);
            if (s_carplayIdsValid) {
                s_carplayIds.replace(QLatin1String("ffffffffffff"), mac);
                s_carplayIds.replace(QLatin1String("eeeeeeeeeeee"), mac);
                if (m_dualBand) {
                    s_carplayIds.replace(QLatin1String("dd3700a0400000020022"),
                                         QLatin1String("dd3700a0400000020021"));
                }
            } else {
                qCWarning(lcZovHub) << "MAC text" << mac
                                    << "is not 12 hex digits: no vendor_elements for the access point";
            }
            // A MAC text of A1B2C3D4E5F6 gives carplay_e5f6. Even an empty MAC leaves the prefix,
            // so the SSID is no longer empty and this block runs once.
            s_wifiSSID = QStringLiteral("carplay_") + mac.right(4).toLower().trimmed();

            s_wifiPSK = ZovSettingText(getFactorySetting(
                    QStringLiteral("APPassPhrase"), QString::fromLatin1(kDefaultApPassPhrase)));
            if (!isPassPhrase(s_wifiPSK)) {
                qCWarning(lcZovHub) << "APPassPhrase is not 8 to 63 printable characters: default used";
                s_wifiPSK = QString::fromLatin1(kDefaultApPassPhrase);
            }
        }

        setHostApdValue(store, "ssid", s_wifiSSID);
        setHostApdValue(store, "wpa_passphrase", s_wifiPSK);
        // The tags carry the same SSID and pass phrase as the configuration, so readers of the
        // tags see what the access point uses.
        setTag(APP_TAG_AP_SSID, s_wifiSSID);
        setTag(APP_TAG_AP_PSK, s_wifiPSK);
        setHostApdValue(store, "preamble", QStringLiteral("1"));
        // hw_mode and channel have to belong to the same band: mode a with channel 36 is 5 GHz,
        // mode g with channel 11 is 2.4 GHz.
        if (m_dualBand) {
            setHostApdValue(store, "hw_mode", QStringLiteral("a"));
            setHostApdValue(store, "channel", QStringLiteral("36"));
            setHostApdValue(store, "dtim_period", QStringLiteral("1"));
            setHostApdValue(store, "ht_capab", QStringLiteral("[SHORT-GI-20][SHORT-GI-40]"));
            setHostApdValue(store, "ieee80211n", QStringLiteral("1"));
        } else {
            setHostApdValue(store, "hw_mode", QStringLiteral("g"));
            setHostApdValue(store, "ieee80211n", QStringLiteral("1"));
            setHostApdValue(store, "channel", QStringLiteral("11"));
        }
        setHostApdValue(store, "wmm_enabled", QStringLiteral("1"));
        // Without a usable MAC the text still holds its placeholders. The key is then deleted,
        // which also drops one that came from the template.
        if (s_carplayIdsValid)
            setHostApdValue(store, "vendor_elements", s_carplayIds);
        else
            store.deleteKey("", "vendor_elements");

        const QString config = ZovPath(QString::fromLatin1(kHostApdConfig));
        if (!writeHostApdConfig(store, config))
            qCWarning(lcZovHub) << "cannot write" << config;

        // All three handlers are connected before start() so that no signal is lost, and uniquely
        // because this code runs on each start.
        connect(&m_hostApdProcess, &QProcess::started,
                this, &ZovHub::onHostApdStarted, Qt::UniqueConnection);
        connect(&m_hostApdProcess, &QProcess::errorOccurred,
                this, &ZovHub::onHostApdError, Qt::UniqueConnection);
        connect(&m_hostApdProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                this, &ZovHub::onHostApdFinished, Qt::UniqueConnection);
        m_hostApdProcess.start(QStringLiteral("hostapd"), { config }, QIODevice::ReadWrite);
        // The result is not needed here: onHostApdStarted and onHostApdError record the outcome in
        // APP_TAG_AP_STARTED.
        m_hostApdProcess.waitForStarted(delayMs);

        // startTimer returns a new id each time, so the old timer is killed first and m_apTimerId
        // stays the only one.
        if (m_apTimerId != 0)
            killTimer(m_apTimerId);
        m_apTimerId = startTimer(s_apStopMs);
        qDebug() << "hostapd state:" << m_hostApdProcess.state()
                 << " pid:" << m_hostApdProcess.processId();
    } else if (enable == 0) {
        // Cleared before hostapd has ended, so the access point counts as stopped from the moment
        // the stop is requested.
        setTag(APP_TAG_AP_STARTED, 0);
        qDebug() << "hostapd state:" << m_hostApdProcess.state()
                 << " pid:" << m_hostApdProcess.processId();
        if (m_hostApdProcess.state() != QProcess::NotRunning) {
            m_hostApdProcess.terminate();
            // Must be set before the wait: onHostApdFinished runs inside waitForFinished and
            // clears it, and setting it later would leave it true with no process. While it is
            // true, a new start waits for the old hostapd.
            m_hostApdStopping = true;
            if (delayMs > 0)
                m_hostApdProcess.waitForFinished(delayMs);
        }
        RunProgram(QStringLiteral("ifconfig"), { QStringLiteral("wlan0"), QStringLiteral("192.168.2.1") });
        RunProgram(QStringLiteral("ifconfig"), { QStringLiteral("wlan0"), QStringLiteral("down") });
        qDebug() << "hostapd state:" << m_hostApdProcess.state();
    }

    qDebug() << "end " << "enableHostApd" << enable << GetTickCountMs();
}

// Waits for a hostapd asked to end; one that outlasts the wait is killed.
void ZovHub::waitForHostApdEnd(int timeoutMs)
{
    // With a timeout of 0 a hostapd that is still alive is killed at once.
    if (m_hostApdProcess.state() == QProcess::NotRunning
            || m_hostApdProcess.waitForFinished(timeoutMs))
        return;
    qCWarning(lcZovHub) << "hostapd did not end within" << timeoutMs << "ms: killed";
    m_hostApdProcess.kill();
    // Gives the killed process up to 500 ms to be collected, so that onHostApdFinished can reset
    // the stopping flag and the tag before the caller goes on.
    m_hostApdProcess.waitForFinished(500);
}

// The access point counts as running only once hostapd has started.
void ZovHub::onHostApdStarted()
{
    qCInfo(lcZovHub) << "hostapd started, pid" << m_hostApdProcess.processId();
    setTag(APP_TAG_AP_STARTED, 1);
}

void ZovHub::onHostApdError(QProcess::ProcessError error)
{
    // Qt emits finished() after a crash, which onHostApdFinished handles. A process that failed to
    // start never emits it, so the tag has to be cleared here.
    if (error != QProcess::FailedToStart)
        return;
    qCWarning(lcZovHub) << "hostapd did not start:" << m_hostApdProcess.errorString();
    setTag(APP_TAG_AP_STARTED, 0);
}

void ZovHub::onHostApdFinished(int exitCode, QProcess::ExitStatus status)
{
    qCInfo(lcZovHub) << "hostapd ended, exit code" << exitCode
                     << (status == QProcess::NormalExit ? "" : "(crashed)");
    // Reached after a regular end, a crash or a kill alike, so the flag cannot outlive the process
    // it was set for.
    m_hostApdStopping = false;
    setTag(APP_TAG_AP_STARTED, 0);
}

// ---------------------------------------------------------------- WLAN client

void ZovHub::enableWLAN(bool enable)
{
    // Switching on while the manager is already started just hands it the current network data.
    // Otherwise the access point is taken down first and the client started.
    qCInfo(lcZovHub) << "ZovHub::enableWLAN" << enable;
    qDebug() << "start " << "enableWLAN" << int(enable) << GetTickCountMs();

    if (enable) {
        const bool started = m_wifiManager.isStarted();
        qDebug() << "wlan manager state:" << (started ? "true" : "false");
        QString ssid;
        QString psk;
        if (started) {
            // Without a connected phone both strings come back empty and are passed on like that.
            // The tags follow only when the manager returns 0.
            getWLANConfigForAndroidLink(ssid, psk);
            if (m_wifiManager.resetNetWorkConfig(ssid, psk, QString()) == 0) {
                setTag(APP_TAG_HOTSPOT_SSID, ssid);
                setTag(APP_TAG_HOTSPOT_PSK, psk);
            }
        } else {
            // The timer belongs to the access point start; it is removed so that it does not fire
            // while the client is in use.
            if (m_apTimerId != 0) {
                killTimer(m_apTimerId);
                m_apTimerId = 0;
            }
            // Allows a regular end for up to 1000 ms. What is left after that is killed by the
            // next call, which waits at most another 500 ms.
            enableHostApd(0, 1000);
            // The two roles never run at once: one that outlasted the stop goes.
            waitForHostApdEnd(0);
            // Connected before startNetWork so that the first state change already arrives.
            connect(&m_wifiManager, &WIFIManager::networkStateChange,
                    this, &ZovHub::onWLANStateChange, Qt::UniqueConnection);
            getWLANConfigForAndroidLink(ssid, psk);
            if (m_wifiManager.startNetWork(ssid, psk, QString()) == 0) {
                setTag(APP_TAG_HOTSPOT_SSID, ssid);
                setTag(APP_TAG_HOTSPOT_PSK, psk);
            }
        }
    } else {
        // Disconnected before the stop, so state changes during it do not reach onWLANStateChange;
        // the tags are reset by hand below instead.
        disconnect(&m_wifiManager, &WIFIManager::networkStateChange,
                   this, &ZovHub::onWLANStateChange);
        m_wifiManager.stopNetWork();
        // Only a change to 0 is announced. A repeated switch-off, such as the one at each access
        // point start, sends no event.
        if (getTag(APP_TAG_WLAN_STATE, 0).toUInt() != 0) {
            setTag(APP_TAG_WLAN_STATE, 0);
            setTag(APP_TAG_WLAN_ADDRESS, QString());
            setTag(APP_TAG_WLAN_ADDRESS2, QString());
            sendWlanState(0);
        }
    }

    qDebug() << "end " << "enableWLAN" << int(enable) << GetTickCountMs();
}

// The phone opens its hotspot with the SSID and pass phrase it derives from
// its own Bluetooth address; the unit derives the same.
int ZovHub::getWLANConfigForAndroidLink(QString &ssid, QString &psk)
{
    const QString address = getTag(APP_TAG_PHONE_BT_ADDRESS, QString()).toString()
                                    .remove(QLatin1Char(':')).toLower().trimmed();
    // Address AA:BB:CC:DD:EE:FF becomes aabbccddeeff and gives SSID link_eeff with pass phrase
    // aabbccdd. At least 8 characters are required so that the pass phrase reaches the WPA
    // minimum.
    if ((m_appStates & APP_STATE_BT_CONNECTED) && address.size() > 7) {
        ssid = QStringLiteral("link_") + address.right(4).trimmed();
        psk = address.left(8);
        return 0;
    }
    ssid.clear();
    psk.clear();
    qDebug() << "getWLANConfigForAndroidLink" << "bt address is invalid or bt is not connect!";
    return -1;
}

int ZovHub::refresh_wpa_supplicatn_config_use_btconnect()
{
    qCInfo(lcZovHub) << "ZovHub::refresh_wpa_supplicatn_config_use_btconnect";
    QString ssid;
    QString psk;
    // Returns -1 without a usable phone address, 1 when the SSID is already the current one, and 0
    // after handing new data to the manager.
    if (getWLANConfigForAndroidLink(ssid, psk) != 0)
        return -1;
    if (getTag(APP_TAG_HOTSPOT_SSID, QString()).toString() == ssid)
        return 1;
    setTag(APP_TAG_HOTSPOT_SSID, ssid);
    setTag(APP_TAG_HOTSPOT_PSK, psk);
    m_wifiManager.resetNetWorkConfig(ssid, psk, QString());
    return 0;
}

void ZovHub::onWLANStateChange(uint state)
{
    qCInfo(lcZovHub) << "ZovHub::onWLANStateChange" << state;
    // Larger values are dropped before any tag is touched.
    if (state > 31)
        return;
    QString address;
    QString second;
    // Addresses are fetched only in state 4. In the other states the empty strings clear both
    // address tags.
    if (state == 4)
        m_wifiManager.getNetIPAddress(address, second);
    setTag(APP_TAG_WLAN_ADDRESS, address);
    setTag(APP_TAG_WLAN_ADDRESS2, second);
    // Set after the addresses and before the event, so whoever reacts to the state finds addresses
    // that belong to it.
    setTag(APP_TAG_WLAN_STATE, state);
    sendWlanState(state);
}
