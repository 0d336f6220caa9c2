/*
 * Feeds a date or time wheel from a string list, answering alignment and row height itself and
 * leaving the other roles to QStringListModel.
 */
#include "DateTimeModel.h"

DateTimeModel::DateTimeModel(QObject *parent)
    : QStringListModel(parent)
{
}

void DateTimeModel::setItemSize(const QSize &size)
{
    m_itemWidth = size.width();
    m_itemHeight = size.height();
}

QVariant DateTimeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Only the height is given, with -1 as the width; until setItemSize() is called the height is
    // -1 too.
    if (role == Qt::SizeHintRole)
        return QSize(-1, m_itemHeight);
    return QStringListModel::data(index, role);
}

QString DateTimeModel::getString(int row) const
{
    const QStringList list = stringList();
    if (row < 0 || row >= list.size())
        return QString();
    return list.at(row);
}
