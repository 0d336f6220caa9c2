/*
 * Paints list rows from a size, a picture and a selected row set beforehand; the setters only
 * store values, and a repaint is left to the caller.
 */
#include "SetItemListDelegate.h"

#include <QLinearGradient>
#include <QPainter>

SetItemListDelegate::SetItemListDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void SetItemListDelegate::setPixmaps(const QPixmap &selected)
{
    m_selectedPixmap = selected;
}

// Only the row number is kept, so it does not follow rows that are inserted or moved later. An
// invalid index gives -1.
void SetItemListDelegate::setSelectedIndex(const QModelIndex &index)
{
    m_selectedRow = index.row();
}

void SetItemListDelegate::setItemSize(const QSize &size)
{
    m_itemWidth = size.width();
    m_itemHeight = size.height();
}

QSize SetItemListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_itemWidth, m_itemHeight);
}

void SetItemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!painter)
        return;
    // The separator's pen must not leak into the next row, hence the save and restore.
    painter->save();
    const QString text = index.model() ? index.data(Qt::DisplayRole).toString() : QString();
    const QRect rect = option.rect;
    if (index.row() == m_selectedRow && !m_selectedPixmap.isNull())
        painter->drawPixmap(rect, m_selectedPixmap);
    if (option.state & QStyle::State_HasFocus)
        drawFocus(painter, option, rect);
    // Drawn before the pen changes, so the text keeps the painter's colour.
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, text);

    // Black at both ends and grey in the middle.
    QLinearGradient fade(rect.left(), 0, rect.right(), 0);
    fade.setColorAt(0, QColor(0, 0, 0, 255));
    fade.setColorAt(0.5, QColor(90, 90, 90, 255));
    fade.setColorAt(1, QColor(0, 0, 0, 255));
    painter->setPen(QPen(QBrush(fade), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}
