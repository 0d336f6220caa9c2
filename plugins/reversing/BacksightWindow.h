#pragma once

#include "RadarDialog.h"
#include "ZovMainWindow.h"

#include <QPointer>
#include <QTimer>

class DVRSetDialog;
class QSocketNotifier;

// The reversing camera's window. The camera driver "/dev/carback" and the
// display library draw the picture, the guide track and the radar bars; this
// window is a transparent video window on top that only takes input. It
// follows the reverse state the driver reports, hands the display over and
// back, keeps app-state bit 4 set in the main program while in camera view,
// feeds the driver the track position and the radar levels, and owns the
// camera settings dialog and the radar and door overlay.
class BacksightWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // Driver requests on "/dev/carback" (type byte 0x9A).
    enum : unsigned long {
        CARBACK_IOCTL_SET_APP_READY = 0x9A00,
        CARBACK_IOCTL_APP_ENTER_DONE = 0x9A01,
        CARBACK_IOCTL_APP_EXIT_DONE = 0x9A02,
        VYRDISP_GET_BACKCAR_STATUS = 0x80049A03,
        CARBACK_IOCTL_STRACK_UPDATE = 0x40049A09,   // 12-byte track record
        CARBACK_IOCTL_STRACK_OSD_SHOW = 0x9A0A,
        CARBACK_IOCTL_STRACK_OSD_HIDE = 0x9A0B,
        CARBACK_IOCTL_STRACK_SETTING = 0x40049A0C,  // int32 visibility word
    };
    enum { EventHandshake = 1200 };

    BacksightWindow();
    ~BacksightWindow() override;

    void startBacksight();
    void endBacksight();
    int set_osd1_visible(bool visible);
    void setDVRSettingDlgVisible(bool visible);
    void updateRadarView();

    // Guide track and driver overlay.
    void updateTrackView();
    int resetReverseTrackRadarVisible();
    void setReverseRadarVisible(bool visible);
    void setReverseTrackVisible(bool visible);
    int setTrackOSDVisible(bool visible);

    bool isReversing() const { return mReversing; }
    int trackAngle() const { return mTrackAngle; }
    int trackMaxAngle() const { return mTrackMaxAngle; }
    RadarDialog *radarDialog() const { return mRadarDialog; }
    DVRSetDialog *dvrSetDialog() const { return mDVRSetDialog; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent *event) override;
    void home() override;
    void back() override;
    void retranslateUi() override {}
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(unsigned long long, unsigned long long) override {}
    bool hasWinodwEffect() override { return false; }
    bool isLongLiveApp() override { return true; }
    bool isVideoApp() override { return true; }
    bool isVideoAppBkTransparent() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override {}
    void onVisibleChange(bool visible) override;

public slots:
    void onDetectSignal();
    void onReverseSignalActive(int socket);
    void onDVRSettingDlgVisibleChange(bool visible);
    void onCameraConfig() {}

protected:
    void customEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *) override {}
    void paintEvent(QPaintEvent *) override {}

private:
    void handshake();
    int driverRequest(unsigned long request, void *arg);
    void sendAppStates(bool add);
    void setSteeringAngle(const QVariant &angle);
    static bool isKeyPassed(int key);

    int mCarbackFd = -1;
    int mDetectCount = 0;
    QTimer mDetectTimer;
    bool mVideoSignal = false;
    bool mReversing = false;
    bool mRadarVisible = false;
    bool mTrackVisible = false;
    bool mOverlayEnable = true;
    int mTrackType = 1;
    int mTrackAngle = 0;
    quint8 mTrackMaxAngle = 40;
    quint8 mRadarLevels[8] = {};
    // A child of the window manager's central widget, so it shows over any app.
    QPointer<RadarDialog> mRadarDialog;
    DVRSetDialog *mDVRSetDialog = nullptr;
    QSocketNotifier *m_stateNotifier = nullptr;

    Q_DISABLE_COPY(BacksightWindow)
};
