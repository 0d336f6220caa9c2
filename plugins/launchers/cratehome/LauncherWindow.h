#pragma once

#include "ZovMainWindow.h"

#include <QList>
#include <QModelIndex>

class FlickCharm;
class MainItemDelegate;
class MainItemsModel;
class QCoreApplication;
class ZovListView;

// The box products' home screen (app 10): one centred row of large app
// tiles that scrolls sideways, a media row behind the media tile, reordering
// by the key box and the pressed look for the focused tile on key input.
class LauncherWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    LauncherWindow();
    ~LauncherWindow() override;

    // Icon messages, passed on to the model once it exists; while the media
    // row is shown they change the main row kept behind it.
    void appendAppIcon(quint32 appId, const QString &normalPath, const QString &pressedPath);
    void removeAppIcon(quint32 appId);
    // 51001 from app 10: ids 1..510 to themselves, 513..766 to the MCU plugin
    // and 769..1022 to the CAN plugin with the id in param1; others nothing.
    void startApp(AppIdDefine id);
    // The row in the wanted order: wanted ids the row has first, each once,
    // then the row's other tiles; ids the row lacks are dropped. While the
    // media row is shown, the main row kept behind it is sorted.
    void sortAppList(const QList<unsigned int> &wanted);

    // CarPlay, the phone link the mode-app list offers, mirroring, media,
    // settings; and the media apps with the tile back to the main row.
    static QList<unsigned int> mainRow();
    static QList<unsigned int> mediaRow();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;
    QString getResourceName() override;
    void zovAppNotify(ZovEvent *event) override;
    void onVisibleChange(bool visible) override;
    void setRealVisible(bool visible) override;

public slots:
    void home() override;
    void back() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onLoadUiSkin() override;
    void onClickButton();
    void onItemClicked(const QModelIndex &index);
    void onUpdatePlayState(int state);
    void onUpdatePlayMediaName(const QString &name);

private:
    // 13 when the mode-app list holds it, else 29 when it holds that, else 5.
    static unsigned int phoneLink();
    void updateBackLightModeBtn();
    void layoutRow();
    void showRow(const QList<unsigned int> &row);
    void showMediaRow();
    void showMainRowAgain();
    bool isLauncherActive() const;

    QWidget *m_form = nullptr;
    QCoreApplication *m_app = nullptr;
    ZovListView *listviewMain = nullptr;
    MainItemsModel *m_model = nullptr;
    MainItemDelegate *m_delegate = nullptr;
    FlickCharm *m_flickCharm = nullptr;
    // The main row with the box's tiles and order, kept while the media row
    // is shown.
    QList<unsigned int> m_mainRow;
    bool m_mediaRowShown = false;

    Q_DISABLE_COPY(LauncherWindow)
};
