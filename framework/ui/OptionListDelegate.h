#pragma once

#include <QItemDelegate>
#include <QPixmap>
#include <QSize>

// Paints one option row: the selection image under the chosen row, the text
// and a fading separator line along the bottom.
class Q_DECL_EXPORT OptionListDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit OptionListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // An invalid index marks no row.
    void setSelectedIndex(const QModelIndex &index);
    int selectedRow() const { return m_selectedRow; }
    void setTextAlignment(unsigned int alignment) { m_alignment = alignment; }
    void setItemSize(const QSize &size) { m_itemSize = size; }

private:
    QSize m_itemSize = QSize(-1, -1);
    int m_selectedRow = -1;
    QPixmap m_selectedImage;
    unsigned int m_alignment = Qt::AlignCenter;

    Q_DISABLE_COPY(OptionListDelegate)
};
