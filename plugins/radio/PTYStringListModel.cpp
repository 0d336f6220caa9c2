/*
 * Answers the alignment and size-hint roles itself and leaves the rest to QStringListModel.
 */
#include "PTYStringListModel.h"

#include <QSize>

PTYStringListModel::PTYStringListModel(QObject *parent)
    : QStringListModel(parent)
{
}

QVariant PTYStringListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::SizeHintRole) {
        // The base holds no size hint, so this starts as an invalid QSize.
        QSize size = QStringListModel::data(index, role).toSize();
        size.setHeight(42);
        return size;
    }
    return QStringListModel::data(index, role);
}
