#pragma once

#include "AppIdDefine.h"

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

class QKeyEvent;
class ZovEvent;

// Base of every application window. A window belongs to one app id, is a
// child of the window manager's central widget and fills the screen.
//
// setVisible() (and so show() and hide()) hands the window to the window
// manager, which decides what is in front and calls setRealVisible() to
// really show or hide it. Each change is told to the window (posted events
// 1100/1101, onVisibleChange) and to the main program (window requests,
// event 51004 to app 1; for the launcher also notify 0x5015).
class ZovMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum RunningState { NotRunning = 0, Foreground = 1, Background = 2 };
    enum { EventVisibleOn = 1100, EventVisibleOff = 1101 };

    explicit ZovMainWindow(unsigned int appId);
    ~ZovMainWindow() override;

    unsigned getAppId() const { return m_appId; }
    void setAppId(unsigned appId) { m_appId = appId; }
    int getAppRunningState() const { return m_runningState; }
    bool isAppForeground() const { return m_runningState == Foreground; }

    // What the status bar shows while this window is in front.
    void setStatusBarVisible(bool visible);
    void showStatusBar() { setStatusBarVisible(true); }
    void hideStatusBar() { setStatusBarVisible(false); }
    bool isStatusBarVisible() const { return m_statusBarVisible; }
    void setStatusBarSubTitle(const QString &subTitle);
    QString getStatusBarSubTitle() const { return m_statusBarSubTitle; }
    void setStatusBaBtnFocusPolicy(Qt::FocusPolicy policy);
    Qt::FocusPolicy getStatusBarBtnFocusPolicy() const { return m_statusBarBtnFocusPolicy; }

    void setListItemFocusLoopMode(bool loop) { m_listItemFocusLoop = loop; }
    bool isListItemFocusLoopMode() const { return m_listItemFocusLoop; }

    QRect contentGeometry() const;

    void setVisible(bool visible) override;

    void onHome();
    void onBack();
    bool onSwitchToModeApp();   // true when the mode-app request was sent

    // The skin bundle for an app: the first existing of
    // "<app>-<resource>-<window WxH>.rcc", "<app>-<resource>-<nearest class>.rcc",
    // "<app>-<resource>-<fallback class>.rcc", else "<app>-<fallback class>.rcc"
    // unchecked, all in the profile's resources folder. Empty without an app name.
    static QString skinBundlePath(const QString &appName, const QString &resourceName,
                                  const QSize &windowSize, int resolutionCode);

    virtual void home();
    virtual void back();
    virtual void retranslateUi();
    virtual QString getResourceName();
    virtual void zovAppNotify(ZovEvent *event);
    virtual void zovAppStateChange(unsigned long long states, unsigned long long changed);
    virtual void zovAudioFocusChange(AppIdDefine newApp, AppIdDefine oldApp);
    virtual void onRecvProtocol(const QByteArray &bytes);
    virtual bool hasWinodwEffect() { return m_windowEffect; }
    virtual void enableWindowEffect(bool enable) { m_windowEffect = enable; }
    virtual bool isModeApp() { return false; }
    virtual bool isLongLiveApp() { return false; }
    virtual bool isVideoApp() { return false; }
    virtual bool isVideoAppBkTransparent() { return isVideoApp(); }
    virtual void onLoadUiSkin() = 0;
    virtual void onHomeEvent() = 0;
    virtual void onBackEvent() = 0;
    virtual void onVisibleChange(bool visible);
    virtual void setRealVisible(bool visible);

    // Public so the plugin base can hand framework key events to the window.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

protected:
    bool event(QEvent *event) override;
    void customEvent(QEvent *event) override;

private slots:
    void onInitUiSkin();

private:
    void sendWindowRequest(int request);
    void stepListRow(int direction);

    bool m_skinLoaded = false;
    bool m_windowEffect = true;
    bool m_resourceRegistered = false;
    bool m_listItemFocusLoop = true;
    QString m_resourceFile;
    QTimer m_skinTimer;
    unsigned int m_appId;
    int m_runningState = NotRunning;
    bool m_statusBarVisible = true;
    QString m_statusBarSubTitle;
    Qt::FocusPolicy m_statusBarBtnFocusPolicy = Qt::StrongFocus;

    Q_DISABLE_COPY(ZovMainWindow)
};

// How arrow keys step a list: -1 for Left and Up, +1 for Right and Down, 0
// for every other key.
int listStepOfKey(int key);

// At either end of a list a step stops, goes round, or leaves the list.
enum class ListEnd { Stop, Wrap, Leave };
// The row a step leads to from `row` in a list of `rows`; -1 when it leaves.
int steppedListRow(int row, int step, int rows, ListEnd end);

// Arrow-key stepping of the focused list view's current row, wrapping when
// loop is set (the "ListItemFocusLoopMode" factory setting).
void stepFocusedListRow(int direction, bool loop);
