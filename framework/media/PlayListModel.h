#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// Rows of the play list: id, file name, file path, disk slot. The user
// role + 2 gives the file name; so does 34, the number that role had in
// Qt 4, for callers that use the number.
class PlayListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static const int FileNameRole = Qt::UserRole + 2;
    static const int FileNameRoleNumber = 34;

    explicit PlayListModel(QObject *parent = nullptr);

    void setPlayListData(const QList<QStringList> &rows);
    void clearPlayListData();
    void appendPlayListData(const QList<QStringList> &rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QStringList> m_rows;

    Q_DISABLE_COPY(PlayListModel)
};
