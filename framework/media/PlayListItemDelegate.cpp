/*
 * Draws each play list row itself instead of using the base class's paint, with the highlight
 * decided by a row number kept here, not by the view's selection state.
 */
#include "PlayListItemDelegate.h"

#include "PlayListModel.h"

#include <QPainter>

PlayListItemDelegate::PlayListItemDelegate(MediaFileType, QObject *parent)
    : QItemDelegate(parent)
    , m_selectImage(QStringLiteral(":/images/xuanzhong.png"))
{
}

void PlayListItemDelegate::setSelectIndex(int row)
{
    m_selectIndex = row;
}

void PlayListItemDelegate::setSizeHit(QSize size)
{
    m_sizeHint = size;
}

QSize PlayListItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_sizeHint;
}

void PlayListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    painter->save();
    // The selected row gets the image in place of a band, whatever its parity; of the rest, rows
    // 0, 2, 4 and so on are filled and odd rows keep the view's background.
    if (index.row() == m_selectIndex) {
        if (!m_selectImage.isNull())
            painter->drawPixmap(option.rect, m_selectImage);
    } else if (index.row() % 2 == 0) {
        painter->fillRect(option.rect, QColor(30, 30, 30, 255));
    }
    const QRect textRect = option.rect.adjusted(5, 2, -3, -2);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(PlayListModel::FileNameRole).toString());
    painter->restore();
    drawFocus(painter, option, option.rect);
}
