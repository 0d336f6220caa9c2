#pragma once

#include "GPIOOperater.h"
#include "ZovMainWindow.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class FlickCharm;
class QLayout;
class QStringListModel;
class SetItemListDelegate;
class VolumeOverlay;
class ZovApplication;
class ZovChooseDialog;
class ZovIniConfig;
class ZovPanel;
struct Ui_SettingWindow;

// The settings application's window (app 8) and the hub of libSetting: the
// page list with the selected page beside it, pages that other plugins
// attach, the volume keys, and the store and services every page, pop-up
// and factory tool reaches through getInstance().
class SettingWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    SettingWindow();
    ~SettingWindow() override;

    static SettingWindow *getInstance();
    // The settings skin of the product ("Setting-<ResourceName>.rcc" when
    // there is one, else "Setting.rcc"), also for the factory windows.
    static QString skinPath();

    // Pages.
    ZovPanel *createRightPannel(QString name);
    void resizeChildPanel(QWidget *page);
    void showChildPanel(const QString &name);
    QStringList getSetItemNameList();
    QStringList getSetItemTextList();
    void initSettingUi();
    void attachItem(QString name, QString text, QLayout *layout);
    void translateAttachItemText(QString name, QString text);
    void detachItem(QString name);
    void updateCommonPanelDatas();
    void showVolumeOverlay(bool show);
    QString currentPanelName() const { return m_curPanelName; }
    ZovPanel *currentPanel() const { return m_curPanel; }

    // Store.
    QVariant getSettingValue(const QString &key, const QVariant &defaultValue = QVariant());
    void setSettingValue(const QString &key, const QVariant &value);
    QVariant getSoundMaxValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void readSoundMaxValue();
    void onSaveMaxSoundConfig(const char *data, unsigned char length);

    // Services.
    bool isEnableBackLight();
    void initBackLightValue();
    void setBackLightValue(int percent, bool close);
    void resetConfigBackLightValue();
    void setDayBackLightValue(int percent);
    void setNightBackLightValue(int percent);
    void initDisplayParams();
    void setBrightnessValue(int value);
    void setContrastValue(int value);
    void setSaturationValue(int value);
    unsigned char getBrightnessValue();
    unsigned char getContrastValue();
    unsigned char getSaturationValue();
    void resetDisplayParams();
    void setWallpaper(const QString &path);
    void sendSoundData(unsigned char group, unsigned char command, const char *data,
                       unsigned char length);
    bool setVolume(int value, bool userAction);
    void resetVolume(unsigned long long states, unsigned long long changed);
    void initSoundParams();
    void onVehicleSpeed(unsigned speed);

    // System actions.
    // Whether the steering-wheel key lines have a resistor switch (factory
    // "EnableSWCSwitchHardware"; on by default with McuType 5), read on
    // every call.
    static bool hasSWCSwitchHardware();
    // With the switch hardware: the MCU resets its key base voltage.
    void resetSWCBaseVoltage();
    // With the switch hardware: the resistor pin high or low, then the
    // base voltage is reset.
    void setResistanceValue(bool high);
    // The pause between the last "sync" and the reboot request (2000 ms).
    static void setRebootDelay(int milliseconds);

    // ZovMainWindow
    void retranslateUi() override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(unsigned long long states, unsigned long long changed) override;
    void onVisibleChange(bool visible) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void hideEvent(QHideEvent *event) override;

public slots:
    void onHomeEvent() override;
    void onBackEvent() override;
    QString getResourceName() override;
    void onLoadUiSkin() override;
    void onRecvProtocol(const QByteArray &byteArray) override;
    void onFirstInit();
    void onRestoryFactorySettings();
    void onReboot();
    void on_setItemListView_clicked(const QModelIndex &index);

private slots:
    void onAttachedLayoutDestroyed(QObject *layout);

private:
    bool isAttached(const QString &name) const;
    void refreshItemList();
    ZovPanel *findChildPanel(const QString &name) const;
    unsigned long long appStates() const;
    unsigned volumeLimit() const;
    void showConfiguredVolumeOverlay(int volume);
    static int volumeOverlayType();
    void endFactoryQuestion();

    QString m_curPanelName;
    int m_backLightPercent = 100;
    bool m_hasSoundProcessor = true;
    unsigned m_defaultVolume = 0;
    ZovPanel *m_curPanel = nullptr;
    Ui_SettingWindow *ui = nullptr;
    ZovApplication *m_app = nullptr;
    QStringListModel *m_itemListModel = nullptr;
    SetItemListDelegate *m_itemListDelegate = nullptr;
    QPointer<VolumeOverlay> m_volumeOverlay;
    // The factory-reset question while it is asked.
    QPointer<ZovChooseDialog> m_factoryQuestion;
    unsigned char m_defBrightness = 128;
    unsigned char m_defContrast = 128;
    unsigned char m_defSaturation = 128;
    unsigned m_backLightMin = 0;
    unsigned m_backLightMax = 0;
    unsigned m_backLightClose = 0;
    QMap<QString, QVariant> m_soundMaxValues;
    // Layouts of other plugins' pages; a destroyed layout counts as detached.
    QMap<QString, QPointer<QLayout>> m_attachedLayouts;
    QMap<QString, QString> m_attachedTexts;
    GPIOOperater m_backLightGpio;
    QFile m_backLightFile;
    unsigned char m_backLightCloseType = 255;
    int m_backLightType = 0;
    GPIOOperater m_resistanceGpio;
    ZovIniConfig *m_settingConfig = nullptr;
    QList<uint> m_speedVolumeValues;
    unsigned m_speedVolumeStart = 0;
    unsigned m_speedVolumeStep = 0;
    bool m_speedVolumeOn = false;
    bool m_speedVolumeSuspended = false;
    unsigned char m_volumeBase = 0;
    unsigned char m_currentVolume = 0;
    FlickCharm *m_flickCharm = nullptr;

    Q_DISABLE_COPY(SettingWindow)
};
