#pragma once

#include "ZovApplication.h"

#include <QItemDelegate>
#include <QModelIndex>
#include <QSize>

// Draws one tile of the box launcher: its picture at the top (the pressed
// one on the pressed row, or on the focused tile with focus type 2), the
// focus frame with focus type 1, and the title in a band at the bottom or top.
class MainItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit MainItemDelegate(SResolutionCode code, QObject *parent = nullptr);

    QSize itemSize() const { return QSize(m_itemWidth, m_itemHeight); }
    int pressedRow() const { return m_pressedRow; }
    int focusType() const { return m_focusType; }
    int textPosition() const { return m_textPosition; }
    int textBand() const { return m_textBand; }

    void setTextPosition(int position, int band);
    void setItemTilteVisible(bool visible) { m_titleVisible = visible; }
    void setItemFocusType(int type) { m_focusType = type; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

public slots:
    void setPressItem(const QModelIndex &index);

private:
    int m_pressedRow = -1;
    int m_itemWidth = 172;
    int m_itemHeight = 290;
    bool m_titleVisible = true;
    int m_focusType = 0;
    int m_textPosition = Qt::AlignBottom;
    int m_textBand = 40;
    SResolutionCode m_code;

    Q_DISABLE_COPY(MainItemDelegate)
};
