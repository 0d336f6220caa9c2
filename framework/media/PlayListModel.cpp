/*
 * Serves its own copy of the rows to the view, so later edits to the caller's list do not show
 * until they are passed in again.
 */
#include "PlayListModel.h"

PlayListModel::PlayListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PlayListModel::setPlayListData(const QList<QStringList> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void PlayListModel::clearPlayListData()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Announced as a full reset, so an attached view also loses its current index.
void PlayListModel::appendPlayListData(const QList<QStringList> &rows)
{
    beginResetModel();
    m_rows.append(rows);
    endResetModel();
}

int PlayListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant PlayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || (role != FileNameRole && role != FileNameRoleNumber))
        return QVariant();
    return m_rows.at(index.row()).value(1);
}
