/*
 * Draws list rows back to front: selection image, text, separator line, focus frame. The owner
 * sets the item size, alignment and selected row beforehand, and paint() compares that row with
 * each index.
 */
#include "OptionListDelegate.h"

#include <QLinearGradient>
#include <QPainter>

OptionListDelegate::OptionListDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_selectedImage(QStringLiteral(":/images/xuanzhong.png"))
{
}

void OptionListDelegate::setSelectedIndex(const QModelIndex &index)
{
    // Only the row number is kept, so the mark stays at this position when the model gets new
    // strings.
    m_selectedRow = index.isValid() ? index.row() : -1;
}

QSize OptionListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_itemSize;
}

void OptionListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect r = option.rect;
    // The separator's gradient pen must not carry over to the next row's text.
    painter->save();
    const QString text = index.data(Qt::DisplayRole).toString();

    if (index.row() == m_selectedRow && !m_selectedImage.isNull())
        painter->drawPixmap(r.left(), r.top(), r.width(), r.height(), m_selectedImage);

    painter->drawText(r, int(m_alignment), text);

    QLinearGradient gradient(r.left(), r.bottom(), r.right(), r.bottom());
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(0.5, QColor(90, 90, 90, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 255));
    painter->setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    drawFocus(painter, option, r);
    painter->restore();
}
