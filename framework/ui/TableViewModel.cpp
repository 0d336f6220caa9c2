/*
 * Keeps the rows in one list and the width, alignment and editable flag of each column in three
 * parallel lists, and answers views and the row delegate from them through data().
 * setColumnCount() has to come first, since the other column setters ignore an index outside the
 * current count. Setting, extending or clearing the whole list resets the model, while removals
 * are announced as a row range. A row may hold fewer cells than there are columns, and the missing
 * ones read as invalid values.
 */
#include "TableViewModel.h"

#include <QSize>

namespace {
const int kDefaultFormat = Qt::AlignLeft | Qt::AlignVCenter;   // 129
}

TableViewModel::TableViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TableViewModel::~TableViewModel() = default;

void TableViewModel::setColumnCount(int count, int width)
{
    // Starts all columns afresh, so widths, alignments and editable flags set earlier are lost.
    m_columnCount = count;
    m_widths.clear();
    m_formats.clear();
    m_editable.clear();
    for (int i = 0; i < count; ++i) {
        m_widths.append(width);
        m_formats.append(kDefaultFormat);
        m_editable.append(false);
    }
}

void TableViewModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columnCount)
        m_widths[column] = width;
}

void TableViewModel::setColumnTextFormat(int column, unsigned alignment)
{
    if (column >= 0 && column < m_columnCount)
        m_formats[column] = int(alignment);
}

void TableViewModel::setColumnCanEditor(int column)
{
    // There is no way to switch a single column back; only setColumnCount() clears the flags.
    if (column >= 0 && column < m_columnCount)
        m_editable[column] = true;
}

// A flat table: items have no children.
int TableViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TableViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant TableViewModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    // Applies to all roles, so even the table-wide percent mode can only be read through an index
    // with an existing row.
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    const TableViewItemDatas &datas = m_rows.at(row);

    switch (role) {
    case Qt::DisplayRole: {
        if (column < 0 || column >= m_columnCount || column >= datas.count())
            return QVariant();
        const QVariant cell = datas.at(column);
        QString text = cell.toString();
        // A value with no text form, such as an icon, is passed on as it is. Anything else comes
        // out as a string, so a number 5 is returned as "5".
        if (text.isEmpty())
            return cell;
        // Each tab becomes eight spaces, wherever it stands in the text.
        return text.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
    }
    case Qt::ToolTipRole:
        // The tip comes from one chosen column whichever cell is asked about; a negative column
        // turns tips off.
        if (m_toolTipColumn >= 0 && m_toolTipColumn < datas.count())
            return datas.at(m_toolTipColumn).toString().trimmed();
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column >= 0 && column < m_columnCount)
            return m_formats.at(column);
        return unsigned(kDefaultFormat);
    case Qt::SizeHintRole:
        // The width is handed out as stored; whether it means pixels or per cent is told by
        // WidthPercentModeRole.
        if (column >= 0 && column < m_columnCount)
            return QSize(m_widths.at(column), m_rowHeight);
        return QSize(m_rowHeight, m_rowHeight);
    case ColumnEditableRole:
        return column >= 0 && column < m_columnCount && m_editable.at(column);
    case WidthPercentModeRole:
        return m_widthPercent;
    case PaddingPercentRole:
        return datas.getItempaddingPercent();
    default:
        return QVariant();
    }
}

bool TableViewModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    // isValid() already rules out negative rows and columns, so only the upper ends are tested.
    // The role is ignored, and any role overwrites the cell.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columnCount)
        return false;
    m_rows[index.row()].replace(index.column(), value);
    emit dataChanged(index, index);
    return true;
}

bool TableViewModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A count of -1 means up to the end: with 10 rows, row 4 gives 6.
    if (count == -1)
        count = m_rows.size() - row;
    // A negative row cannot be announced to the views: refuse it.
    if (row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    // The last row is inclusive, so row 4 with count 3 announces 4 to 6.
    beginRemoveRows(parent, row, row + count - 1);
    // Removes at the same position each time, because the following rows move up.
    for (int i = 0; i < count && row < m_rows.size(); ++i)
        m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

bool TableViewModel::removeRow(int row, const QModelIndex &parent)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    beginRemoveRows(parent, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

TableViewItemDatas TableViewModel::rowFromStrings(const QStringList &strings)
{
    // The id stays at -1 and the padding at zero, so such rows cannot be told apart by id.
    TableViewItemDatas row;
    for (const QString &s : strings)
        row.append(s);
    return row;
}

void TableViewModel::appendItemDatas(TableViewItemDatas &row)
{
    m_rows.append(row);
    const QModelIndex corner = index(m_rows.size() - 1, 0);
    emit dataChanged(corner, corner);
}

void TableViewModel::appendItemDatas(QStringList &row)
{
    TableViewItemDatas datas = rowFromStrings(row);
    appendItemDatas(datas);
}

void TableViewModel::setDataList(const QList<TableViewItemDatas> &rows)
{
    // A reset makes views drop their selection and invalidates persistent indexes, including a
    // press the delegate has pending.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void TableViewModel::setDataList(const QList<QStringList> &rows)
{
    beginResetModel();
    m_rows.clear();
    for (const QStringList &strings : rows)
        m_rows.append(rowFromStrings(strings));
    endResetModel();
}

void TableViewModel::appendDataList(const QList<TableViewItemDatas> &rows)
{
    beginResetModel();
    m_rows.append(rows);
    endResetModel();
}

void TableViewModel::appendDataList(const QList<QStringList> &rows)
{
    beginResetModel();
    for (const QStringList &strings : rows)
        m_rows.append(rowFromStrings(strings));
    endResetModel();
}

void TableViewModel::clearDataList()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool TableViewModel::replaceRowDatas(int row, TableViewItemDatas &datas)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // Replaces the id, padding and bound data along with the cells.
    m_rows[row] = datas;
    const QModelIndex corner = index(row, 0);
    emit dataChanged(corner, corner);
    return true;
}

TableViewItemDatas TableViewModel::getItemDatas(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return TableViewItemDatas();
    return m_rows.at(row);
}

TableViewItemDatas TableViewModel::getItemDatasFromId(long id, int *row) const
{
    // Searches from the top, so the first row wins when ids repeat. On a miss *row is left
    // untouched and an empty row is returned; a caller that needs to notice this should preset
    // *row to -1.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).getItemId() == id) {
            if (row)
                *row = i;
            return m_rows.at(i);
        }
    }
    return TableViewItemDatas();
}
