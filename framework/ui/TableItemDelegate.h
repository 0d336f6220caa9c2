#pragma once

#include <QItemDelegate>

class QAbstractItemModel;

// Paints a whole row of a TableViewModel (every column side by side) into
// the row rectangle and turns a tap on an editable check cell ("true" or
// "false") into itemColumnClicked. The receiver flips the value itself.
class TableItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TableItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model,
                     const QStyleOptionViewItem &option, const QModelIndex &index) override;

    int pressedRow() const { return m_pressedRow; }

signals:
    void itemColumnClicked(QAbstractItemModel *model, const QModelIndex &index);

public slots:
    void onItemPressed(const QModelIndex &index);

private:
    int m_pressedRow = -1;

    Q_DISABLE_COPY(TableItemDelegate)
};
