#pragma once

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovIniConfig.h"
#include "InputSimulate.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSize>
#include <QVariant>

class QLocalServer;
class ZovEvent;
class ZovKeyFilter;
class ZovMainWindow;
class ZovPlugin;

// Screen classes the layouts are drawn for.
enum SResolutionCode {
    SRC_400x240  = 1,
    SRC_800x480  = 2,
    SRC_1280x480 = 3,
    SRC_1024x600 = 4,
    SRC_1280x720 = 5,
};

// One loaded plugin library, shared by every app id it serves.
struct PluginInfo {
    void *handle = nullptr;
    ZovPlugin *plugin = nullptr;
    int refCount = 0;
};

// The process's application object: plugin table and event routing by app
// id, the tag store with change notices, and the virtual operations through
// which the framework and the plugins reach the main program.
class ZovApplication : public QApplication
{
    Q_OBJECT

public:
    ZovApplication(int &argc, char **argv);
    ~ZovApplication() override;

    static ZovApplication *instance();

    // Plugins
    static QString getPluginFilePath(const QString &name);
    bool loadPlugin(AppIdDefine id, const QString &name = QString());
    void unloadPlugin(AppIdDefine id);
    bool isPluginLoaded(AppIdDefine id) const { return m_plugins.contains(id); }
    ZovPlugin *getPlugin(AppIdDefine id) const;

    // Routing
    bool dispatchZovEvent(ZovEvent *event);
    void sendBordcastEvent(ZovEvent *event);
    bool notify(QObject *receiver, QEvent *event) override;

    // Tags
    QVariant getTag(AppTagId tag, const QVariant &defaultValue = QVariant()) const;
    void setTag(AppTagId tag, const QVariant &value);
    void registerTagChangeNotify(AppTagId tag, unsigned appId);
    void unRegisterTagChangeNotify(AppTagId tag, unsigned appId);
    void bordcastTagChangeNotify(AppTagId tag);

    static bool isBoxProduct();
    bool isSoftBluetooth() const { return m_softBluetooth; }
    void setIsSoftBluetoothType(bool soft) { m_softBluetooth = soft; }

    // Operations of the main program; the defaults stand for a host without it.
    virtual void onRecvMessage(const QByteArray &frame);
    virtual void beep_zov();
    virtual QList<unsigned> getModeAppList();
    virtual unsigned getCurModeApp();
    virtual void setCurLanguage(unsigned language);
    virtual unsigned getCurLanguage();
    virtual int getNormalFontSize();
    virtual int getSubFontSize();
    virtual bool registerZovKeyFilterForSWC(ZovKeyFilter *filter) = 0;
    virtual bool unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter) = 0;
    virtual bool registerZovKeyFilterForPanel(ZovKeyFilter *filter) = 0;
    virtual bool unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter) = 0;
    virtual QString getDefaultButtonStyleSheet() = 0;
    virtual QString getDefaultSliderStyleSheet() = 0;
    virtual QString getDefaultScrollBarStyleSheet() = 0;
    virtual QString getDefaultCheckBoxStyleSheet() = 0;
    virtual QString getDefaultRadioBoxStyleSheet() = 0;
    virtual QString getDefaultZovDialogStyleSheet() = 0;
    virtual QColor getFocusBorderColor() = 0;

    // Factory settings and product values (ZovApplication_settings.cpp)
    QVariant getFactorySetting(const QString &key, const QVariant &defaultValue = QVariant(),
                               const QString &group = QString(), bool reload = false);
    // The setting as written, for comma lists whose blanks count.
    QString getFactorySettingText(const QString &key, const QString &defaultValue = QString());
    QVariant getZovProductValue(const QString &key, const QVariant &defaultValue = QVariant());
    // Internal MCU frames to the MCU plugin (ZovApplication_protocol.cpp)
    quint8 sendMsgToPelmora(quint8 group, quint8 command, const quint8 *data, quint8 length);
    // Screen, UI scale, date and time, single instance
    static QSize getScreenSize();
    static QSize getAppWindowSize();
    static SResolutionCode getMostSimilarSRCCode();
    static SResolutionCode getMostSimilarSRCCode(const QSize &screenSize);
    static QSize getSResolutionSize(SResolutionCode code);
    static QString getSResolutionName(SResolutionCode code);
    static float getUIScale();
    static float getUIScale(const QSize &screenSize);
    static float getUIScaleSize(QSize &size);
    static void setDateTime(int year, int month, int day, int hour, int minute, int second,
                            bool writeHardwareClock);
    static void setDateTime(qint64 seconds, bool writeHardwareClock);
    // True while the last time set holds only in the system clock: the
    // hardware clock was not asked to follow it, or could not.
    static bool systemTimeOffHardwareClock();
    bool isRunning();
    void setMainWindow(ZovMainWindow *window);
    ZovMainWindow *getMainWindow() const { return m_mainWindow; }

    // Key and touch injection
    void simulateKey(unsigned key, bool pressed, bool autoRepeat);
    void simulateMouse(int type, int x, int y);
    static bool isLongPressKeyCode(unsigned key);
    static bool isLongPressKeyCode(unsigned key, unsigned &milliseconds);
    static bool isMediaKey(unsigned key);

signals:
    void diskDeviceStatusChange(int diskType, int diskStatus);
    void modeAppChanged(uint modeAppId, uint oldModeAppId);
    void launcherVisibleChange(bool visible);

public slots:
    void showMainWindow();
    void onRecvProtocol(const QByteArray &recvlBytes);
    virtual void onPowerOn() = 0;
    virtual void onPowerOff() = 0;
    void onNewConnect();
    void onNewMessage();
    void onConnectedPostmere();

protected:
    void customEvent(QEvent *event) override;

private:
    bool deliverToPlugin(unsigned appId, PluginInfo *info, ZovEvent *event);
    void closeSingleInstanceServer();   // screen, single instance
    static void initLongPressKeys();
    ZovIniConfig &factoryConfig(const QString &group, bool reload);

    bool m_softBluetooth = false;
    ZovMainWindow *m_mainWindow = nullptr;
    QLocalServer *m_localServer = nullptr;
    InputSimulate m_inputSimulate;
    QMap<AppTagId, QVariant> m_tags;
    QMap<unsigned, PluginInfo *> m_plugins;
    QMap<AppTagId, QList<unsigned>> m_tagListeners;

    // Factory settings and product values: read-only stores
    ZovIniConfig m_factoryConfig;
    ZovIniConfig m_productConfig;
    static QMap<unsigned, unsigned> s_longPressKeys;
    static unsigned s_lastPressedKey;

    Q_DISABLE_COPY(ZovApplication)
};
