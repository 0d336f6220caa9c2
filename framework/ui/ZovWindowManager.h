#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QRect>
#include <QSize>
#include <QWidget>

class QKeyEvent;
class StatusBar;
class TipsDialog;
class ZovDialog;
class ZovMainWindow;

// The one top-level window of the process. Its central widget is the parent
// of every app window; it keeps the stacks of open windows, decides which one
// is really shown, and implements the system-wide home and back.
//
// "The window in front" is the current top window when there is one, else the
// current app window. A top window is a ZovMainWindow whose flags hold both
// Qt::WindowStaysOnTopHint and Qt::X11BypassWindowManagerHint when pushed.
class ZovWindowManager : public QMainWindow
{
    Q_OBJECT

public:
    static ZovWindowManager *instance();
    // The window manager when it exists; never creates it.
    static ZovWindowManager *existingInstance() { return sInstance; }

    static QSize windowSize();

    static void pushZovMainWindow(ZovMainWindow *window);
    static void popZovMainWindow(ZovMainWindow *window);

    static ZovMainWindow *getCurMainWindow() { return mCurMainWindow; }
    static unsigned getCurWindowAppId();
    static bool isAppVisible(unsigned appId);
    static ZovMainWindow *getMainWindowFromAppId(unsigned appId);

    static void home();
    static void back();
    static bool backDialog();
    static void backAllAppWindow(unsigned appId);

    static void enablePainting();
    static void disablePainting();
    // Painting on whatever the nesting (a modal dialog's loop must be seen);
    // returns the depth for restorePainting to put back.
    static int releasePainting();
    static void restorePainting(int depth);
    static void refreshBackground(bool force = false);

    static StatusBar *getStatusBar() { return mStatusBar; }
    static QRect getStatusBarGeometry();
    static int getStatusBarHeight();
    static void updateStatusBarInfos();
    static void updateStatusBarVisible(ZovMainWindow *window);
    static void updateStatusBarTitle(ZovMainWindow *window);
    static void updateStatusBarSubTitle(ZovMainWindow *window);
    static void updateStatusBarBtnFocusPolicy(ZovMainWindow *window);
    static void appStateChange(unsigned long states);

    static void setZovDialogCanVisible(bool visible);
    static void setTopZovDialogVisible(bool visible);

    // Called by the application object for every destroyed object (the
    // widget, or null for other objects).
    static void widgetDestory(QWidget *widget);
    // Called by a window's destructor: it leaves every stack, and when it
    // was in front the window before it comes back.
    static void windowDestroyed(ZovMainWindow *window);

    // Window-switch effect hand-off.
    static bool isWindowEffecting();
    // Takes the screen back from the effect process at once, e.g. for a
    // modal dialog opened while the hand-off waits.
    static void endWindowEffect();

    void setVisible(bool visible) override;
    // Home, back and keys with no other taker; also called by the main
    // program's key dispatch.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // Dialog stack and the shared alert tip (ZovWindowManager_dialogs.cpp)
    static void pushZovDialog(ZovDialog *dialog);
    static void popZovDialog(ZovDialog *dialog);
    static void backAllDialog();
    static void showAlertTips(const QString &text, unsigned long msec);

    // Focus memory, keys, background and centring (ZovWindowManager_services.cpp)
    static void setWidgetCenterScreen(QWidget *widget);
    static void saveFocusWidget(ZovMainWindow *window);
    static void restoryFocusWidget(ZovMainWindow *window);
    // A modal dialog over window has ended: its saved focus comes back
    // while the window is still in front; else the window in front keeps it.
    // Null for a dialog under the central widget: the focus goes to a modal
    // dialog still shown, else to the window in front.
    static void refocusAfterDialog(ZovMainWindow *window);
    // An arrow on a choice of an exclusive row (radio buttons, an exclusive
    // button group) would check its neighbour: the focus moves instead, in
    // reading order, and past the row's ends leaves it as Tab would. False
    // for any other widget, which takes the arrow itself.
    static bool stepChoiceFocus(QWidget *focus, bool next);
    void setBackground(QString path);

    // Window snapshots and screenshots (ZovWindowManager_effect.cpp)
    static void saveWidget(QWidget *widget, int appId);
    // False unless the whole picture reached the disk; path is then left as it was.
    static bool saveScreenShot(QString path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onFocusChange(QWidget *old, QWidget *now);

private:
    ZovWindowManager();
    ~ZovWindowManager() override;

    static ZovMainWindow *windowInFront();
    static bool isTopWindow(const ZovMainWindow *window);
    static void showFront(ZovMainWindow *front, bool *effectPossible);
    static void syncCentralWidget();
    static void createStatusBar(ZovWindowManager *manager);   // ZovWindowManager_statusbar.cpp
    static void initEffect();
    static void startWindowEffect(unsigned int *request);
    bool filterHomeKeyEvent(ZovMainWindow *window, QKeyEvent *event);
    static void forgetDestroyedWidget(QWidget *widget);
    static void refocusAfterSwitch(ZovMainWindow *hidden);
    static bool focusNewestModalDialog();

    QPixmap mWallpaper;
    QString mWallpaperPath;
    QWidget mCentralWidget;

    static ZovWindowManager *sInstance;
    static QList<ZovMainWindow *> mAppWindowStack;
    static QList<ZovMainWindow *> mTopWindowStack;
    static ZovMainWindow *mCurMainWindow;
    static ZovMainWindow *mCurTopMainWindow;
    static StatusBar *mStatusBar;
    static int mDisablePaintCount;
    static QList<ZovDialog *> mZovDialogStack;
    static QMap<ZovMainWindow *, QWidget *> WindowFocusMap;
    static QMap<ZovMainWindow *, QWidget *> WindowSaveFocusMap;
    static TipsDialog *sAlertTips;

    Q_DISABLE_COPY(ZovWindowManager)
};
