#pragma once

#include "ZovApplication.h"

#include <QItemDelegate>
#include <QModelIndex>
#include <QSize>

// Draws one app of a launcher row: its icon (the pressed one on the row
// pressed last, which stays until another row is pressed), the focus frame
// and the title with a shadow below the icon. Every item has the size of the
// screen class.
class MainItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit MainItemDelegate(SResolutionCode code, QObject *parent = nullptr);

    QSize itemSize() const { return QSize(m_itemWidth, m_itemHeight); }
    int iconAreaHeight() const { return m_iconAreaHeight; }
    int pressedRow() const { return m_pressedRow; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

public slots:
    void setPressItem(const QModelIndex &index);

private:
    int m_iconAreaHeight = 48;
    int m_pressedRow = -1;
    int m_itemWidth = 120;
    int m_itemHeight = 100;

    Q_DISABLE_COPY(MainItemDelegate)
};
