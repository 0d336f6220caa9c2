#pragma once

#include <QStringListModel>

// The programme-type names of the PTY dialog: a plain string list whose rows
// are centred and 42 pixels high.
class PTYStringListModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit PTYStringListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    Q_DISABLE_COPY(PTYStringListModel)
};
