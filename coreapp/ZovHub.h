#pragma once

#include "CarSignalsWatch.h"
#include "CtrlKeyPair.h"
#include "DiskDeviceWatcher.h"
#include "FileSystemService.h"
#include "GPIOOperater.h"
#include "SoftVolCtrl.h"
#include "SystemHelpers.h"
#include "TiedProcess.h"
#include "TouchKeyMonitor.h"
#include "WIFIManager.h"
#include "ZovApplication.h"
#include "ZovIniConfig.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QTranslator>

class QKeyEvent;
class QTimerEvent;
class QWidget;
class CalibrateDialog;
class CopyFactoryConfigDialog;
class SimulateCtrlKey;
class ZovEvent;
class ZovLink;
class ZovThread;
class ZovWindowManager;

// MCU key numbers of the internal key frame (group 19, command 33) and the
// Qt key codes they stand for; numbers without a row are not keys.
extern const QMap<quint8, quint32> ProtocolKeyMaps;

// The factory-configuration question while it is shown (else null) and its
// countdown ticks; the touch calibration screen, made on first use and kept.
extern CopyFactoryConfigDialog *gAutoCopyDlg;
extern int gAutoCopyTimerCount;
extern CalibrateDialog *gCalibrationDialog;

// Volume classes of the soft-volume controls.
enum SoftVolType {
    SOFT_VOL_NAVI  = 1,
    SOFT_VOL_VOICE = 2,
    SOFT_VOL_CALL  = 3,
    SOFT_VOL_MEDIA = 4,
};

// Link sound flags: what a phone link is playing.
enum LinkSoundFlag {
    LinkSoundVoice = 4,   // navigation prompt or speech
    LinkSoundAudio = 8,
};

// The main program's application object: owns the start-up order, the
// product tags, the style sheets and the main program's state.
class ZovHub : public ZovApplication
{
    Q_OBJECT

public:
    ZovHub(int &argc, char **argv);
    ~ZovHub() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool notify(QObject *receiver, QEvent *event) override;

    void beep_zov() override;
    QList<unsigned> getModeAppList() override;
    unsigned getCurModeApp() override;
    void setCurLanguage(unsigned language) override;
    unsigned getCurLanguage() override;
    int getNormalFontSize() override;
    int getSubFontSize() override;
    bool registerZovKeyFilterForSWC(ZovKeyFilter *filter) override;
    bool unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter) override;
    bool registerZovKeyFilterForPanel(ZovKeyFilter *filter) override;
    bool unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter) override;
    QString getDefaultButtonStyleSheet() override;
    QString getDefaultSliderStyleSheet() override;
    QString getDefaultScrollBarStyleSheet() override;
    QString getDefaultCheckBoxStyleSheet() override;
    QString getDefaultRadioBoxStyleSheet() override;
    QString getDefaultZovDialogStyleSheet() override;
    QColor getFocusBorderColor() override;

    // Start-up and events (ZovHub.cpp)
    void onLoadStartupApp();
    bool isInputEnabled() const { return m_inputEnabled; }
    void zovAppNotify(ZovEvent *event);
    bool isKeyBeepOn() const { return m_keyBeep; }
    QList<CtrlKeyPair> ctrlKeyMap(unsigned channel) const { return m_ctrlKeyMaps.value(channel); }
    QList<unsigned int> knobKeyMap(unsigned channel) const { return m_knobMaps.value(channel); }

    // System keys after the input gate (ZovHub_keys.cpp): true consumes the key.
    bool keyPressEvent(QObject *receiver, QKeyEvent *event);
    bool keyReleaseEvent(QObject *receiver, QKeyEvent *event);
    static bool isValidKeyWidget(QWidget *widget);

    // Key channels (ZovHub_keys.cpp)
    void processCtrlButtonProtocol(int channel, const QByteArray &frame);
    void processCtrlButtonProtocol2(int channel, const QByteArray &frame);
    void processIRKeyProtocol(int channel, const QByteArray &frame);
    // MCU frames (ZovHub_keys.cpp)
    void processCarSignalProtocol(const QByteArray &frame);
    QList<ZovKeyFilter *> keyFilters(int channel) const;
    unsigned swcTolerance() const { return m_swcTolerance; }

    // Product values and style sheets (ZovHub_style.cpp)
    void copyZovProductValues();
    static QString styleSheetFilePath(const QString &resourceName);
    void loadStyleSheetConfig(const QString &path);
    void setApplicationStyleSheet(bool withFocus);
    bool isFocusHighlight() const { return m_focusHighlight; }

    // Mode apps and the launcher (ZovHub_modeapp.cpp)
    // Quiet time after the last window request before the saved mode app is
    // shown again (10 s); tests shorten it.
    static void setModeAppRestoreDelay(int milliseconds);
    // Time from the second start-up step until input is taken (1000 ms).
    // Tests hold the gate closed with a long delay and open it with a short
    // one: a start-up wait in progress starts again with the new delay.
    static void setStartupInputDelay(int milliseconds);
    void buildModeAppList();
    void loadLauncherPlugin();
    void pluginRunningStateChange(unsigned int app, int request);
    static bool isPhoneLinkApp(unsigned int app);
    static bool isStartupApp(unsigned int app);
    unsigned int getAppStates() const { return unsigned(m_appStates); }
    unsigned int getMediaApp() const { return m_mediaApp; }
    const QTimer &modeAppRestoryTimer() const { return m_modeAppRestoryTimer; }

    // Audio channels, app states and volumes (ZovHub_audio.cpp)
    static unsigned char softVolumeValue(unsigned step);
    void setSoftVolume(SoftVolType type, unsigned char step, bool save, bool smooth);
    unsigned long long getAppStatesWord() const { return m_appStates; }
    void addAppStates(unsigned long long bits);
    void removeAppStates(unsigned long long bits);
    void switchToAppAudioChannel(unsigned int app, bool request);
    void refreshAppAudioChannel();
    SoftVolCtrl *getAppSoftVolCtrl(unsigned int app);
    bool isAppSoftVolumeIsMute(unsigned int app);
    void setAppSoftVolumeMute(unsigned int app, bool mute);
    void setAppVolumeMute(unsigned int app, bool mute);
    unsigned int getAudioApp() const { return m_audioApp; }
    int getLinkSoundFlags() const { return m_linkSoundFlags; }

    // Phone links (ZovHub_links.cpp)
    enum LinkTypePath { LinkPathModeAppList, LinkPathAutoStart, LinkPathUsbPhone };
    static unsigned int linkAppOfType(LinkTypePath path, bool apple, int linkType);
    void onPhoneLinkAppLinkStateChange(unsigned int app, bool linked);

    // Dialogs (ZovHub_dialogs.cpp)
    void showVersionDlg();
    void showCalibrationDialog();
    void hideCalibrationDialog();

    // Access point and WLAN (ZovHub_drivers.cpp)
    void enableHostApd(int enable, int delayMs);
    // The first start is stopped after stopMs (2 s) and started again
    // restartMs (1 s) later; tests shorten both.
    static void setAccessPointRestartDelays(int stopMs, int restartMs);
    void enableWLAN(bool enable);
    // The phone's hotspot from its Bluetooth address: 0, or -1 without one.
    int getWLANConfigForAndroidLink(QString &ssid, QString &psk);
    // -1 no address, 1 unchanged, 0 the manager reconfigured.
    int refresh_wpa_supplicatn_config_use_btconnect();

    // Media databases (ZovHub_media.cpp)
    void checkMediaDatabases();
    // The identity of a disk from its partitions' free and total blocks.
    static QString getDiskIdentifyString(const QStringList &partitionPaths);
    // Tests: where the block counts come from (statfs on the unit).
    using DiskStat = bool (*)(const QString &path, quint64 &freeBlocks, quint64 &totalBlocks, quint64 &blockSize);
    static void setDiskStatSource(DiskStat stat);
    // Tests: the priority a scan runs at (idle on the unit, so that it
    // takes only time nothing else wants).
    static void setScanPriority(QThread::Priority priority);
    // Offers the factory files of a newly mounted disk, copies them into the
    // root after Ok and offers a reboot; returns once both dialogs closed.
    void checkFactoryConfig(DiskDeviceType disk);

public slots:
    void loadDriver();
    void onFirstInit();
    void onSecondInit();
    void onEndInit();
    void onPowerOn() override;
    void onPowerOff() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void customEvent(QEvent *event) override;

private slots:
    void onModeAppRestoryTimer();
    void onLinkStatusChange(int type, int status);
    void onLinkSoundChange(int type, int soundType);
    void onSaveStartupAppConfig(int action);
    void onReadCtrlBtnMaps();
    void onReadNavKeyMaps();
    void onReloadPanelKeyMaps();
    void onReloadIRKeyMaps();
    void onRecvMessage(const QByteArray &recvlBytes) override;
    void onDiskDeviceStatusChange(int diskType, int diskStatus);
    void onMediaFileChange(DiskDeviceType device, DiskDeviceStatus status);
    void onScannerDiskDeviceStatusChange(int device, int status);
    void onScannerThreadMeoth();
    void onScannerFinished();
    void onUSBPhoneStatusChange(int usbType, int usbStatus, int phoneType);
    void onPowerKeyEvent();
    void onPowerDownKeyEvent(quint32 keycode, bool isPress);
    void onWallpaperChange(const QString &path = QString());
    void onLoadDriverFinished();
    void onAutoCopyConfigsTimer();
    void onWLANStateChange(uint state);
    void onHostApdStarted();
    void onHostApdError(QProcess::ProcessError error);
    void onHostApdFinished(int exitCode, QProcess::ExitStatus status);

private:
    QString findStyleSheetText(const QString &elementName) const;
    bool isInputEvent(const QEvent *event) const;
    void restartModeAppRestoryTimer();
    void forgetPowerDownPress(int key);
    unsigned callKeyTarget() const;
    void sendKeyEvent(unsigned target, const QKeyEvent *event);
    void sendMediaKey(const QKeyEvent *event);
    bool activateKey(QObject *receiver, QKeyEvent *event);
    bool navigationKey(QObject *receiver, QKeyEvent *event);
    void stepVolume(QKeyEvent *event);
    void switchNextModeApp();
    SoftVolCtrl *softVolControl(int number);
    static int accessPointRestartDelay();
    static int modeAppRestoreDelay();
    void setSoftVolControl(int number, unsigned char step);
    void keepSoftVolumeStep(SoftVolType type, unsigned char step);
    void stopScanThreads();
    void waitForHostApdEnd(int timeoutMs);
    void broadcastAppStates(unsigned long long bits);
    void autoStartPhoneLink(bool apple);
    SimulateCtrlKey *simulateCtrlKey(int channel);
    void sendFrameToApp(unsigned app, const QByteArray &frame);
    void processKnobSteps(int channel, int direction, int steps);

    // Members in construction order.
    QTimer m_modeAppRestoryTimer;
    ChildProgram m_driverProcess;   // "/etc/all.sh", started without a fork
    QList<unsigned int> m_modeAppList;
    QMap<unsigned int, bool> m_audioRequests;
    QByteArray m_translation;   // the file m_translator reads, slack after it
    QTranslator m_translator;
    GPIOOperater m_gpio35;
    CarSignalsWatch m_carSignalsWatch;
    DiskDeviceWatcher m_diskDeviceWatcher;
    QMap<int, ZovThread *> m_scanThreads;
    QMap<int, QPointer<ZovThread>> m_lastScanThreads;   // interrupted or not, until deleted
    QList<QPointer<ZovThread>> m_liveScanThreads;      // every scan thread until deleted
    QMap<unsigned int, QList<unsigned int>> m_knobMaps;
    QMap<unsigned int, QList<CtrlKeyPair>> m_ctrlKeyMaps;
    TouchKeyMonitor m_touchKeyMonitor;
    TiedProcess m_hostApdProcess;
    QList<ZovKeyFilter *> m_swcKeyFilters;
    QList<ZovKeyFilter *> m_panelKeyFilters;
    SoftVolCtrl m_softVol1;   // "plug:softvol3": call
    SoftVolCtrl m_softVol2;   // "plug:softvol2": media
    SoftVolCtrl m_softVol3;   // "plug:softvol4": voice
    SoftVolCtrl m_softVol4;   // "plug:softvol1": navigation
    SoftVolCtrl m_softVol5;   // "plug:softvol": media
    SoftVolCtrl m_softVol6;   // "plug:softvol5": media
    ZovIniConfig m_stateConfig;
    QDomElement m_screenElement;
    QDomDocument m_styleSheetDoc;
    WIFIManager m_wifiManager;

    // Plain members.
    bool m_keyBeep = false;
    bool m_focusHighlight = false;
    bool m_inputEnabled = false;
    bool m_wifiFitted = false;
    bool m_dualBand = false;
    bool m_driverFinished = false;   // the finishing steps of this start ran
    bool m_hostApdStopping = false;  // hostapd asked to end, its end not yet seen
    unsigned long long m_appStates = 3;
    unsigned int m_modeApp = APP_ID_MAIN;
    unsigned int m_lastShownApp = APP_ID_MAIN;
    unsigned int m_audioApp = APP_ID_MAIN;
    unsigned int m_mediaApp = APP_ID_MUSIC;
    quint8 m_modeAppMemType = 0;
    int m_startupTimerId = 0;
    int m_apTimerId = 0;
    // The power-down keys' press, shared by the three: 1 once a long press
    // toggled the unit; monotonic ms of the press, 0 = none.
    quint8 m_powerDownKeyState = 0;
    quint64 m_powerDownPressTimeStamp = 0;
    ZovLink *m_link = nullptr;
    ZovWindowManager *m_windowManager = nullptr;
    int m_linkSoundFlags = 0;
    unsigned m_swcTolerance = 80;
    unsigned char m_callVolume = 32;
    unsigned char m_voiceVolume = 25;
    unsigned char m_naviVolume = 25;
    unsigned char m_mediaVolume = 32;
    unsigned m_curLanguage = 0;
    bool m_languageLoaded = false;

    Q_DISABLE_COPY(ZovHub)
};
