#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// Rows of the play list: id, file name, file path, disk slot. Role 34
// gives the file name.
class PlayListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static const int FileNameRole = Qt::UserRole + 2;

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
