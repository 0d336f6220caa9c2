/*
 * Draws the tiles of an item view, each a picture or a black area with a frame on top. The view
 * takes the tile size from sizeHint() and calls paint() per tile. The picture is borrowed from the
 * model through an untyped pointer and is not kept after painting.
 */
#include "WallpaperItemDelegate.h"

#include "ZovApplication.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

WallpaperItemDelegate::WallpaperItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void WallpaperItemDelegate::setItemSize(const QSize &size)
{
    m_itemSize = size;
}

QSize WallpaperItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_itemSize;
}

void WallpaperItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    const QRect rect = option.rect;
    // The cast holds only if the model stored a QPixmap pointer as void *, as
    // WallpaperListModel::data() does; a role without a value yields null and so a black tile.
    const auto *pixmap = static_cast<const QPixmap *>(index.data(Qt::DecorationRole).value<void *>());
    if (pixmap && !pixmap->isNull())
        painter->drawPixmap(rect, *pixmap);
    else
        painter->fillRect(rect, QColor(0, 0, 0));

    const bool focused = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Active);
    QColor colour(Qt::white);
    int width = 2;
    if (focused) {
        ZovApplication *app = ZovApplication::instance();
        colour = app ? app->getFocusBorderColor() : QColor(Qt::white);
        width = 4;
    }
    painter->setPen(QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the line, so a 4 pixel frame reaches 2 pixels outwards; the inset of 2
    // keeps it within the item.
    painter->drawRect(QRect(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.right() - 2, rect.bottom() - 2)));
    painter->restore();
}
