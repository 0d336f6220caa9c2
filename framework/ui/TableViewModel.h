/*
 * Declares a flat table model that keeps cell values in row objects and the column layout in the
 * model itself. The extra roles carry that layout to the row delegate, which paints from them. Set
 * the column count first, then adjust single columns, and fill in rows in any of the accepted
 * forms.
 */
#pragma once

#include "TableViewItemDatas.h"

#include <QAbstractTableModel>
#include <QStringList>

// Extra roles the row delegate reads.
enum TableViewRole {
    ColumnEditableRole    = 132,
    WidthPercentModeRole  = 133,
    PaddingPercentRole    = 134,
};

// A table model over rows of TableViewItemDatas with per-column widths,
// alignments and editable flags.
class TableViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableViewModel(QObject *parent = nullptr);
    ~TableViewModel() override;

    void setColumnCount(int count, int width);
    void setColumnWidth(int column, int width);
    void setColumnTextFormat(int column, unsigned alignment);
    void setColumnCanEditor(int column);
    // Applies to all columns at once and changes how the delegate reads the stored widths and the
    // row padding. No signal is sent, so it is best set before the table is shown.
    void setColumnWidthPercentMode(bool on) { m_widthPercent = on; }
    void setRowHeight(int height) { m_rowHeight = height; }
    void setToolTipColumn(int column) { m_toolTipColumn = column; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void appendItemDatas(TableViewItemDatas &row);
    void appendItemDatas(QStringList &row);
    void setDataList(const QList<TableViewItemDatas> &rows);
    void setDataList(const QList<QStringList> &rows);
    void appendDataList(const QList<TableViewItemDatas> &rows);
    void appendDataList(const QList<QStringList> &rows);
    void clearDataList();
    // Hides the base class function of the same name, which is not virtual; a call through a
    // QAbstractItemModel pointer ends up in removeRows() instead.
    bool removeRow(int row, const QModelIndex &parent = QModelIndex());
    bool replaceRowDatas(int row, TableViewItemDatas &datas);
    TableViewItemDatas getItemDatas(int row) const;
    TableViewItemDatas getItemDatasFromId(long id, int *row = nullptr) const;

private:
    static TableViewItemDatas rowFromStrings(const QStringList &strings);

    int m_rowHeight = 30;
    int m_columnCount = 0;
    int m_toolTipColumn = 0;
    bool m_widthPercent = false;
    // These three lists run in parallel with m_columnCount entries each. setColumnCount() rebuilds
    // them together, and the bounds checks elsewhere rely on that.
    QList<int> m_widths;
    QList<int> m_formats;
    QList<bool> m_editable;
    QList<TableViewItemDatas> m_rows;

    Q_DISABLE_COPY(TableViewModel)
};
