/*
 * Fixes the tile size by screen class and paints a tile from the picture pointers and title the
 * model hands out. The window's layout is computed from the same size, and the window also feeds
 * in the pressed row and focus type that select the picture.
 */
#include "MainItemDelegate.h"

#include "MainItemsModel.h"
#include "ZovUIScale.h"

#include <QPainter>
#include <QPixmap>

MainItemDelegate::MainItemDelegate(SResolutionCode code, QObject *parent)
    : QItemDelegate(parent),
      m_code(code)
{
    m_textPosition = Qt::AlignBottom;
    m_textBand = 40;
    // Other screen codes keep the 172x290 tile set in the header.
    if (code == SRC_400x240) {
        m_itemWidth = 86;
        m_itemHeight = 145;
        m_textBand = 20;
    } else if (code == SRC_1024x600 || code == SRC_1280x720) {
        m_itemWidth = 220;
        m_itemHeight = 338;
    }
}

// The band is given in 800x480 pixels and scaled to the screen class.
void MainItemDelegate::setTextPosition(int position, int band)
{
    m_textPosition = position;
    float factor = 1.0f;
    if (m_code == SRC_400x240)
        factor = getUIScaleWith800x480FromSize(QSize(400, 240));
    else if (m_code == SRC_1024x600 || m_code == SRC_1280x720)
        factor = getUIScaleWith800x480FromSize(QSize(1024, 600));
    // The cast cuts the fraction off: a factor of 0.5 turns a band of 60 into 30.
    m_textBand = int(float(band) * factor);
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
    // An invalid index stores -1, which means no pressed tile.
    m_pressedRow = index.row();
}

void MainItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const QStyleOptionViewItem opt = setOptions(index, option);
    const QRect rect = opt.rect;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    const bool hasFocus = opt.state & QStyle::State_HasFocus;
    int role = MainItemsModel::NormalIconRole;
    if ((m_focusType == 2 && hasFocus) || index.row() == m_pressedRow)
        role = MainItemsModel::PressedIconRole;
    // The cast must match the type the model put behind the void pointer. Null means the id has no
    // picture, and then only the title is drawn.
    const auto *picture = static_cast<const QPixmap *>(index.data(role).value<void *>());
    if (picture && !picture->isNull()) {
        painter->drawPixmap(rect.left() + (rect.width() - m_itemWidth) / 2, rect.top(), *picture);
        if (m_focusType == 1 && hasFocus)
            drawFocus(painter, opt, rect);
    }

    if (m_titleVisible) {
        QRect textRect = rect;
        // A tile 290 high with its top at 0 has its bottom at 289, so a band of 60 starts at 229,
        // over the lower part of the picture.
        if (m_textPosition & Qt::AlignBottom)
            textRect.setTop(rect.bottom() - m_textBand);
        else if (m_textPosition & Qt::AlignTop)
            textRect.setBottom(rect.top() + m_textBand);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}
