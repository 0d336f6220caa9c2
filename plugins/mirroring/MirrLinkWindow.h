#pragma once

#include "ZovIniConfig.h"
#include "ZovMainWindow.h"

#include <QString>

#include <cstdint>

class FlowButton;
class LoadingDlg;
class PhoneSelectWidget;
class QLabel;
class QMouseEvent;
class QTimerEvent;
class TipsDialog;
class ToolsDialog;
class ZovLink;

// The screen-mirroring window of apps 11 and 27. The mirroring services draw
// the phone's picture; this window picks the kind of link for the phone at
// hand, asks the mirroring (Android) or AirPlay (iPhone) service to connect,
// shows tips and busy texts while nothing is linked and, while linked, is a
// transparent video window whose keys and touches go to the phone.
class MirrLinkWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // Link types: the first number of every link request and status.
    enum LinkType {
        AndroidUsb = 2,
        IPhoneUsb = 240,
        IPhoneWireless = 241,    // the phone joins the unit's access point
        AndroidWireless = 243,   // the unit joins the phone's hotspot
    };

    MirrLinkWindow();
    ~MirrLinkWindow() override;

    // State, for the framework and tests.
    int linkStatus() const { return m_linkStatus; }
    bool isLinked() const { return m_linked; }
    int linkType() const { return m_linkType; }
    unsigned connectMode() const { return m_connectMode; }
    int wirelessChoice() const { return m_wirelessChoice; }
    bool isRetryTimerActive() const { return m_retryTimer != 0; }
    ZovLink *linkObject() const { return m_link; }
    QLabel *tipsLabel() const { return m_tipsLabel; }
    TipsDialog *tipsDialog() const { return m_tipsDialog; }
    LoadingDlg *loadingDialog() const { return m_loadingDialog; }
    ToolsDialog *toolsDialog() const { return m_toolsDialog; }
    FlowButton *flowButton() const { return m_flowButton; }
    PhoneSelectWidget *phoneChooser() const { return m_phoneChooser; }
    static bool isTvOutEnabled();

    QString getTipsText() const;
    void refresLinkTips();
    void setLoadingTips(const QString &text, bool show);
    void showNoPhoneInsertTips();
    void initVYRCVBSClockAddr();
    void updateCVBSClock(bool enable);

    // Link control
    bool isUSBConnected() const;
    bool isIPhoneBluetoothConnected() const;
    bool isPhoneConnected() const;
    bool isWLANConnected() const;
    int refreshConnectType();
    void retryConnect();
    void updateLinkStatus();

    void setVisible(bool visible) override;
    void retranslateUi() override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(unsigned long long states, unsigned long long changed) override;
    bool isModeApp() override { return m_linked; }
    bool isVideoApp() override { return true; }
    bool isVideoAppBkTransparent() override { return m_linked; }

public slots:
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;
    void onLinkStatusChange(int type, int status);
    void onFlowButtonPosMoved();
    void onFlowButtonClick();
    void onToggleToolDlgVisible();
    void onToolKeyPressed(int keyCode);
    void onPhoneSelectChange(int phoneType);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void forwardMouse(QMouseEvent *event, int action);
    void sendKeyToBluetooth(int key, bool pressed);
    void requestLink(int command);
    void notifyMain(unsigned code);
    void startRetryTimer();
    bool isAndroidHotspotCase() const;
    unsigned windowAppId() const;

    ZovLink *m_link = nullptr;
    int m_linkStatus = 2;
    ToolsDialog *m_toolsDialog = nullptr;
    FlowButton *m_flowButton = nullptr;
    int m_retryTimer = 0;
    bool m_linked = false;
    QLabel *m_tipsLabel = nullptr;
    TipsDialog *m_tipsDialog = nullptr;
    LoadingDlg *m_loadingDialog = nullptr;
    PhoneSelectWidget *m_phoneChooser = nullptr;
    int m_linkType = AndroidUsb;
    unsigned m_connectMode = 1;
    int m_wirelessChoice = IPhoneWireless;
    volatile std::uint32_t *m_registerPage = nullptr;
    std::uint32_t m_savedClock = 0;
    ZovIniConfig m_settings;

    Q_DISABLE_COPY(MirrLinkWindow)
};
