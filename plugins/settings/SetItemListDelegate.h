#pragma once

#include <QItemDelegate>
#include <QPixmap>
#include <QSize>

// Rows of the settings page list: the title centred, the selected row on
// its picture, a fading separator along each row's bottom edge.
class SetItemListDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit SetItemListDelegate(QObject *parent = nullptr);

    void setPixmaps(const QPixmap &selected);
    void setSelectedIndex(const QModelIndex &index);
    void setItemSize(const QSize &size);
    int selectedRow() const { return m_selectedRow; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int m_itemWidth = -1;
    int m_itemHeight = -1;
    QPixmap m_selectedPixmap;
    int m_selectedRow = -1;

    Q_DISABLE_COPY(SetItemListDelegate)
};
