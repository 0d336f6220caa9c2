#pragma once

#include "CarSettingList.h"
#include "KanvioAdapter.h"
#include "ZovKeyFilter.h"

#include <QByteArray>
#include <QModelIndex>
#include <QString>
#include <QTimer>

#include <memory>

class GPIOOperater;
class QFile;
class UpdateDialog;

// The XinHang decoder box (CAN type 4): 115200 8N1, the F0 frame both ways
// (XinHangFrame), no acknowledgement, frames to the box at the default
// write interval. The box reports the car's state (picture source, doors,
// lights), radar and steering angle, steering-wheel and panel keys,
// direction steps, touches, its version, radar full-scale values, its car
// type and the DVR view's camera; the adapter turns them into key and touch
// injections, notices to the reversing camera (app 12) and the main program,
// and shows the DVR view app (25). Until the box reports its car type the
// ready command repeats every 500 ms, at most 51 times per process.
//
// It also carries the car-setting list (the page "CarSetting" of the
// settings app, items from the factory setting SettingItemTypes) and is the
// steering-wheel key filter of the main program.
class Kanvio_XinHang : public KanvioAdapter, public ZovKeyFilter, public CarSettingItems
{
    Q_OBJECT

public:
    enum Command : quint8 {
        CmdState = 0x01,
        CmdRadarSteering = 0x02,
        CmdKey = 0x03,
        CmdTouch = 0x04,
        CmdVersion = 0x05,
        CmdUpdate = 0x08,
        CmdRadarMax = 0x09,
        CmdCarType = 0x0A,
        CmdPanelKey = 0x0B,
        CmdCameraView = 0x0C,
        CmdDirection = 0x87,
        // To the box.
        CmdReady = 0x81,
        CmdCamera = 0x82,
        CmdDisplay = 0x83,
        CmdUpdateReply = 0x86,
        CmdBacklight = 0x89,
        CmdViewSwitch = 0x8A,
        CmdSetting = 0x8B,
    };
    enum { ReadyInterval = 500, MaxReadyCounter = 50, SubAppBack = 769, SubAppFront = 770, SubAppRight = 771 };
    // The long press of the display keys and the gap of the car type 4
    // panel's Left and Right keys.
    enum { DisplaySwitchHold = 1500, LeftRightGap = 100 };
    // Update blocks, and the largest image the box takes (8192 blocks).
    enum { UpdateBlockSize = 128, MaxUpdateSize = 1024 * 1024, UpdateReadFailed = 2 };

    Kanvio_XinHang();
    ~Kanvio_XinHang() override;

    // Framing hooks.
    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    bool getPortSettings(PortSettings &settings) override;

    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(quint64 state, quint64 changed) override;

    // The inverted 8-bit sum of count bytes from start; 0xFF for an empty
    // range or one past the end.
    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    // A frame to the box: F0, count + 1, cmd, data, check.
    static QByteArray makeMcuProtocol(unsigned char cmd, const unsigned char *data, unsigned char count);

    // The level 0..6 of a raw radar value against its position's full scale.
    quint8 transRadarLevel(unsigned char position, unsigned char raw) const;

    // The steering-wheel key filter: true when the key is consumed.
    bool filterKey(unsigned key, bool pressed, bool autoRepeat) override;
    // The panel keys of the box: true when the key is consumed.
    bool filterPanelKey(unsigned key, bool pressed, bool autoRepeat);

    // Display source 1 (the car's picture) or 2 (this unit's); GPIO 30
    // follows when setGpio is true. Nothing while auto-switched.
    void switchDisplay(unsigned char source, bool setGpio);
    // A call starts (back to the unit's picture) or ends (the source
    // before it).
    void onCallSwitchDisplay(bool inCall);

    quint8 getDisplay() const { return m_display; }
    bool isAutoSwitched() const { return m_autoSwitched != 0; }
    QString updateFilePath() const { return m_updateFilePath; }
    quint32 updateBlockCount() const { return m_blockCount; }
    UpdateDialog *updateDialog() const { return m_updateDialog; }
    quint16 carType() const { return m_carType; }
    QString updateFileName() const { return m_updateFileName; }
    CarSettingList *settingList() { return &m_list; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

public slots:
    void onSwitchDisplayTimer();
    void onModeAppChange(uint modeApp, uint oldApp);
    void onDiskStatusChange(int device, int status);
    void onStartUpdateMCU();
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    void onSyncSettingDatas();
    void syncSettingDataToMcu(int itemType);
    void onSendReadyTimeout();
    void onItemListViewClicked(const QModelIndex &index);

protected:
    void onInited() override;

private:
    void writeCommand(quint8 cmd, const QByteArray &data);
    void handleState(const quint8 *d, int n);
    void handleRadarSteering(const quint8 *d);
    void handleKey(quint8 cmd, const quint8 *d);
    void handleTouch(const quint8 *d);
    void handleVersion(const quint8 *d, int n);
    void handleRadarMax(const quint8 *d);
    void handleCarType(const quint8 *d);
    void handleCameraView(quint8 view);
    void handleDirection(quint8 direction);
    void showDvrView(unsigned subApp, quint64 view);
    void applyCameraRule();
    // The display keys: a hold switches the source, a short press runs
    // shortPress. True: consumed.
    template <typename ShortPress>
    bool longPressKey(bool pressed, bool autoRepeat, ShortPress shortPress);
    void injectCallKey();
    bool leftRightGate();
    void handleUpdate(const quint8 *d, int n);
    void sendBlock(const quint8 *d);
    void updateFailed();
    void closeUpdateFile();
    void reopenUpdateFile();

    quint16 m_carType = 0;
    quint8 m_radarMax[8] = { 7, 7, 7, 7, 7, 7, 7, 7 };
    quint8 m_backlight = 10;
    quint8 m_display = 1;
    QByteArray m_lastState;
    quint8 m_stateBits = 0;
    std::unique_ptr<GPIOOperater> m_gpio30;
    std::unique_ptr<GPIOOperater> m_gpio33;
    std::unique_ptr<GPIOOperater> m_gpio34;
    QTimer m_readyTimer;
    quint8 m_trackMaxAngle = 40;
    int m_cameraChoice = 0;
    quint8 m_rightCameraEnabled = 0;
    quint8 m_autoSwitched = 0;
    QTimer m_displaySwitchTimer;
    QString m_updateFileName;
    QString m_updateFilePath;
    std::unique_ptr<QFile> m_updateFile;
    quint32 m_blockCount = 0;
    qint64 m_countedSize = 0;   // the file size m_blockCount was sent for
    quint32 m_currentBlock = 0;
    bool m_failureShown = false;   // a failure shown since the last block sent
    UpdateDialog *m_updateDialog = nullptr;   // created on the first mount, kept
    CarSettingList m_list;

    Q_DISABLE_COPY(Kanvio_XinHang)
};
