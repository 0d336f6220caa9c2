#pragma once

#include "ZovMainWindow.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QTimer>

class FlickCharm;
class MainItemDelegate;
class MainItemsModel;
class QAbstractScrollArea;
class QKeyEvent;
class QPaintEvent;
class Ui_LauncherWindow;
class Ui_LauncherWindow_1280x480;
class ZovApplication;

// The home screen (app 10). This part is one source for every launcher:
// app starts, the fixed app buttons, the play notices, the media keys, swipe
// paging with its page buttons and the skin bundle name.
//
// Each launcher's folder defines, in its own source, the operations marked
// "launcher's own" below; a launcher that does not use one leaves it empty.
// Its form class Ui_LauncherWindow may carry the launcher's extra members.
class LauncherWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    LauncherWindow();
    ~LauncherWindow() override;

    // Icon messages, passed on to the item model when the launcher has one.
    void appendAppIcon(quint32 appId, const QString &normalPath, const QString &pressedPath);
    void removeAppIcon(quint32 appId);
    // 51001 from app 10: ids 1..510 to themselves, 513..766 to the MCU plugin
    // and 769..1022 to the CAN plugin with the id in param1; others nothing.
    void startApp(AppIdDefine id);

    // Where the clocks read the time; the system clock unless replaced
    // (nullptr brings it back).
    using CurrentTimeSource = QDateTime (*)();
    static void setCurrentTimeSource(CurrentTimeSource source);
    static QDateTime currentTime();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    void retranslateUi() override;                // launcher's own
    QString getResourceName() override;
    void zovAppNotify(ZovEvent *event) override;
    void onVisibleChange(bool visible) override;

public slots:
    void home() override;
    void back() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onLoadUiSkin() override;
    void onClickButton();
    void onItemClicked(const QModelIndex &index);
    void onUpdatePlayState(uint fromApp, int state);                                 // launcher's own
    void onUpdatePlayMediaName(uint fromApp, const QString &name, const QString &art); // launcher's own
    void onUpdateTime();                                                             // launcher's own
    void onModeAppChange(uint to, uint from);                                        // launcher's own

    void on_btnMusic_clicked();
    void on_btnBluetooth_clicked();
    void on_btnCarPlay_clicked();
    void on_btnCarLife_clicked();
    void on_btnRadio_clicked();
    void on_btnVideo_clicked();
    void on_btnSetting_clicked();
    void on_btnAVin_clicked();
    void on_btnMirroring_clicked();
    void on_btnPhoto_clicked();
    void on_btnDVR_clicked();
    void on_btnCarInfos_clicked();
    void on_btnAndroidLink_clicked();

    void onScrollFinished(QAbstractScrollArea *scrollArea);
    void onPageButtonClicked(int page);
#ifdef ZOV_LAUNCHER_GRID
    void on_btnDoziDeve_clicked();   // the grid launcher's multi-purpose button
#endif
#ifdef ZOV_LAUNCHER_MINI_PLAYER
    // The mini-player and the endless icon row.
    void onListViewValueChange(int value);
    void on_btnPre_clicked();
    void on_btnPlayOrPause_clicked(bool checked);
    void on_btnNext_clicked();
#endif
#ifdef ZOV_LAUNCHER_EQ_BUTTON
    void on_btnEQ_clicked();         // the settings' sound page
#endif

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildForm();               // launcher's own: the form, once
    void updatePageIndicate();      // launcher's own
    void updateBackLightModeBtn();  // launcher's own
    void showAppFromButton(AppIdDefine target);
    void sendMediaKey(int key, quint64 state);
    void pageBySwipe(QObject *watched);
#ifdef ZOV_LAUNCHER_MINI_PLAYER
    bool musicAreaEvent(QObject *watched, QEvent *event);   // true: consumed
    void sendPlayerKey(int key);
#endif

    Ui_LauncherWindow *ui = nullptr;
    Ui_LauncherWindow_1280x480 *ui_1280x480 = nullptr;   // the grid launcher's low form
    QTimer m_clockTimer;
    ZovApplication *m_app = nullptr;
    MainItemsModel *m_itemModel = nullptr;
    MainItemDelegate *m_itemDelegate = nullptr;
    QButtonGroup m_pageButtons;
    const quint32 m_mediaAppId = APP_ID_MUSIC;
    FlickCharm *m_flickCharm = nullptr;
    QAbstractScrollArea *m_pageScrollArea = nullptr;   // the form's paged area, if any
    QList<QPoint> m_swipePoints;
    QList<quint64> m_swipeTimes;

    Q_DISABLE_COPY(LauncherWindow)
};
