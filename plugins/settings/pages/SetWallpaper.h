#pragma once

#include "ZovPanel.h"

#include <QModelIndex>

struct Ui_SetWallpaper;
class WallpaperItemDelegate;
class WallpaperListModel;

// The settings page "Wallpaper": the pictures of the profile's wallpaper
// folder for the screen class as a wrapping grid of tiles, a black tile
// first. A tap stores the picture as the wallpaper; where the window is not
// the size of its screen class, or the pictures come from a neighbouring
// class, a copy scaled to the window is saved as "wallpaper.jpg" in the
// user-data folder and stored instead. Pictures are held only while the
// page is shown.
class SetWallpaper : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetWallpaper(QWidget *parent = nullptr);
    ~SetWallpaper() override;

    void setVisible(bool visible) override;

public slots:
    void onFirstEventShow();
    void on_listView_clicked(const QModelIndex &index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui_SetWallpaper *ui = nullptr;
    bool m_stretch = false;
    WallpaperListModel *m_model = nullptr;
    WallpaperItemDelegate *m_delegate = nullptr;

    Q_DISABLE_COPY(SetWallpaper)
};
