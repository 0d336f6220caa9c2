#pragma once

#include "FileSystemService.h"
#include "ZovDialog.h"

#include <QList>
#include <QModelIndex>
#include <QSize>
#include <QStringList>
#include <QTimer>

class QListView;
class LoadingDlg;
class MediaDatabase;
class PlayListItemDelegate;
class PlayListModel;
class TipsDialog;

// Side panel listing the media files of one kind found on the scanned
// disks. It follows the scanner through the disk status changes its owner
// forwards, and tells the owner which row was picked.
class PlayListDlg : public ZovDialog
{
    Q_OBJECT

public:
    PlayListDlg(MediaFileType type, QWidget *parent = nullptr);
    ~PlayListDlg() override;

    void setItemSize(QSize size);
    QList<QStringList> &getPlayList();
    int getPlayListCount() const;
    QStringList getFileInfoFromIndex(int index) const;
    void setSelectIndex(int index);
    bool hasDiskDeviceInserted(bool showTip);
    void setLoadingDlgVisible(bool show);
    void setNoDiskDlgVisible(bool show);

    void setVisible(bool visible) override;

    // The busy dialog and the no-disk tip, null until first shown.
    LoadingDlg *loadingDlg() const { return m_loadingDlg; }
    TipsDialog *noDiskDlg() const { return m_noDiskDlg; }
    QListView *listView() const { return m_listView; }
    PlayListItemDelegate *itemDelegate() const { return m_delegate; }

signals:
    void onItemSelected(int selectIndex);
    void playListInited();

public slots:
    void onLoadFileList();
    void onRefreshFileList();
    void onUpdateFileList();
    void onInitPlayList();
    void onInitUiLogic();
    void onAutoHideTimeout();
    void onDiskDeviceStatusChange(DiskDeviceType device, DiskDeviceStatus status);
    void onSliderValueChange(int value);
    void on_listView_clicked(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLoadingForList();

    QListView *m_listView = nullptr;
    QTimer m_initTimer;
    QList<QStringList> m_playList;
    MediaFileType m_type;
    MediaDatabase *m_database = nullptr;
    PlayListModel *m_model = nullptr;
    PlayListItemDelegate *m_delegate = nullptr;
    TipsDialog *m_noDiskDlg = nullptr;
    LoadingDlg *m_loadingDlg = nullptr;

    Q_DISABLE_COPY(PlayListDlg)
};
