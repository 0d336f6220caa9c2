/*
 * Implements the parts of a row that add, overwrite and reset cells.
 */
#include "TableViewItemDatas.h"

TableViewItemDatas::TableViewItemDatas() = default;

TableViewItemDatas &TableViewItemDatas::operator<<(const QVariant &value)
{
    append(value);
    return *this;
}

void TableViewItemDatas::replace(int column, const QVariant &value)
{
    if (column < 0)
        return;
    // Fills the gap with empty cells: replace(3, v) on a one-cell row grows it to four, leaving
    // columns 1 and 2 empty.
    while (m_cells.size() <= column)
        m_cells.append(QVariant());
    m_cells[column] = value;
}

void TableViewItemDatas::clear()
{
    m_id = -1;
    m_bindData.clear();
    m_cells.clear();
    m_padding = QPoint();
}
