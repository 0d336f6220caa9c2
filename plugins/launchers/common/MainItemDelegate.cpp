/*
 * Paints one launcher item from the model's title and icon roles, in a size fixed at construction.
 * The view reports presses through setPressItem(), and paint() picks the icon by comparing rows.
 */
#include "MainItemDelegate.h"

#include "MainItemsModel.h"

#include <QPainter>
#include <QPixmap>

MainItemDelegate::MainItemDelegate(SResolutionCode code, QObject *parent)
    : QItemDelegate(parent)
{
    // Other screen classes keep the smaller sizes set in the header.
    if (code == SRC_1024x600 || code == SRC_1280x720) {
        m_itemWidth = 155;
        m_itemHeight = 126;
        m_iconAreaHeight = 60;
    }
}

QSize MainItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return itemSize();
}

void MainItemDelegate::setPressItem(const QModelIndex &index)
{
    // An invalid index stores -1, which matches no row. In a repeating row only the pressed copy
    // of an app changes.
    m_pressedRow = index.row();
}

void MainItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const QStyleOptionViewItem opt = setOptions(index, option);
    const QRect rect = opt.rect;
    painter->save();
    // The title colour is the view's (style sheet, palette).
    painter->setPen(opt.palette.color(QPalette::Text));

    const QString title = index.data(Qt::DisplayRole).toString();
    const int iconRole = index.row() == m_pressedRow ? MainItemsModel::PressedIconRole
                                                     : MainItemsModel::NormalIconRole;
    // The pixmap belongs to the model; a null one leaves the title alone.
    const auto *icon = static_cast<const QPixmap *>(index.data(iconRole).value<void *>());
    if (icon && !icon->isNull()) {
        painter->drawPixmap(rect.left() + (rect.width() - icon->width()) / 2, rect.top() + 10, *icon);
        if (opt.state & QStyle::State_Active)
            drawFocus(painter, opt, rect);
    }

    QRect textRect = rect;
    // Moving the top keeps the bottom: a 100 pixel item leaves 100 - 48 - 10 = 42 for the title.
    textRect.setTop(rect.top() + m_iconAreaHeight + 10);
    const QPen pen = painter->pen();
    // The shadow goes first so that the title covers it.
    painter->setPen(QColor(20, 20, 20, 255));
    painter->drawText(textRect.translated(1, 1), Qt::AlignCenter, title);
    painter->setPen(pen);
    painter->drawText(textRect, Qt::AlignCenter, title);
    painter->restore();
}
