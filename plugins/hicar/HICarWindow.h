#pragma once

#include "TouchEvent.h"
#include "ZovMainWindow.h"

#include <QList>
#include <QString>

#include <cstdint>

class ConnectFaileForm;
class ConnectTipsForm;
class ConnectingForm;
class QMouseEvent;
class QTimerEvent;
class ZovLink;

// The HiCar app's window (app 29). Follows the HiCar link reported by the
// link client, shows the connection forms while nothing is projected, and
// while linked is a transparent video window whose keys and pointer input go
// to the HiCar adapter.
//
// Pointer input: a touch on the unit's screen reaches the window as mouse
// events (the framework's injected touches; Qt 5 makes mouse events from
// touches the window does not take), and the mouse handlers pass it to the
// adapter as its touch record. Touch events that do reach the window are
// turned into the touch XML for the link client.
class HICarWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // Record of vyr_hicar_touch_state_change: 128 bytes of 32-bit words.
    struct TouchRecord {
        std::int32_t action = 0;      // 0 press, 1 release, 2 move
        std::int32_t count = 0;
        std::int32_t ids[10] = {};
        std::int32_t x[10] = {};
        std::int32_t y[10] = {};
    };

    HICarWindow();
    ~HICarWindow() override;

    int linkState() const { return m_linkState; }
    bool isLinked() const { return m_linked; }
    bool isAdvertising() const { return m_advertising; }
    ZovLink *linkObject() const { return m_link; }
    int connectType() const { return m_connectType; }
    ConnectTipsForm *connectTipsForm() const { return m_connectTipsForm; }
    ConnectingForm *connectingForm() const { return m_connectingForm; }
    ConnectFaileForm *connectFaileForm() const { return m_connectFaileForm; }

    void updateLinkStatus();
    void requestHiCarLinkStatus(int request);
    void switchHeadLightState();
    void enabletWirelessHiCar(bool on);
    void retryConnect();
    bool isUSBConnected() const;
    bool isBluetoothConnected() const;
    bool isPhoneConnected() const;
    int refreshConnectType() const { return m_connectType; }

    void showConnectionTips();
    void showConnectingTips(const QString &text, bool show);
    void showConnectFailedTips();

    // The HiCar key value of a Qt key, 0 for keys HiCar does not take.
    static int hiCarKeyValue(int qtKey);
    // The touch XML of a list of points.
    static QString translateTouchEvent(const QList<TouchEvent> &points);
    // The adapter's record for a mouse action at a window position.
    static TouchRecord makeTouchRecord(int action, int x, int y);

    void setVisible(bool visible) override;
    void retranslateUi() override;
    void zovAppNotify(ZovEvent *event) override;
    void zovAppStateChange(unsigned long long states, unsigned long long changed) override;
    bool isModeApp() override { return true; }
    bool isLongLiveApp() override { return m_linked; }
    bool isVideoApp() override { return true; }
    bool isVideoAppBkTransparent() override { return m_linked; }
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

public slots:
    void onLoadUiSkin() override;
    void onVisibleChange(bool visible) override;
    void onLinkStatusChange(int type, int status);
    void onHomeEvent() override;
    void onBackEvent() override;

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void touchBeginEventHandler(QEvent *event);
    void touchUpdateEventHandler(QEvent *event);
    void touchEndEventHandler(QEvent *event);
    void forwardTouch(QEvent *event, int phase);
    void forwardMouse(QMouseEvent *event, int action);
    void requestAudio();

    int m_linkState = 2;
    bool m_linked = false;
    bool m_advertising = false;
    ZovLink *m_link = nullptr;
    ConnectTipsForm *m_connectTipsForm = nullptr;
    ConnectingForm *m_connectingForm = nullptr;
    ConnectFaileForm *m_connectFaileForm = nullptr;
    int m_connectType = 9;

    Q_DISABLE_COPY(HICarWindow)
};
