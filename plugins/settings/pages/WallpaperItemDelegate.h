#pragma once

#include <QItemDelegate>
#include <QSize>

// One tile of a picture list: the picture (role 1, a QPixmap* as void*)
// scaled into the item, or a black tile, inside a frame: 4 pixels of the
// focus colour when the item is selected in the active window, else 2
// white pixels. Every item has the size set with setItemSize().
class WallpaperItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit WallpaperItemDelegate(QObject *parent = nullptr);

    void setItemSize(const QSize &size);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize m_itemSize{ -1, -1 };
};
