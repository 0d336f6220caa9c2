#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QVariant>

// One row of a multi-column setting list: an id, a padding, the cells in
// column order and caller-defined bound data that is never shown.
class TableViewItemDatas
{
public:
    TableViewItemDatas();

    void setItemId(long id) { m_id = id; }
    long getItemId() const { return m_id; }

    void setItemPaddingPercent(const QPoint &padding) { m_padding = padding; }
    QPoint getItempaddingPercent() const { return m_padding; }

    void append(const QVariant &value) { m_cells.append(value); }
    TableViewItemDatas &operator<<(const QVariant &value);
    QVariant at(int column) const { return m_cells.value(column); }
    int count() const { return m_cells.size(); }
    void replace(int column, const QVariant &value);

    void setBindData(unsigned key, const QVariant &value) { m_bindData.insert(key, value); }
    QVariant getBindData(unsigned key) const { return m_bindData.value(key); }

    void clear();

private:
    long m_id = -1;
    QPoint m_padding;
    QList<QVariant> m_cells;
    QMap<unsigned, QVariant> m_bindData;
};
