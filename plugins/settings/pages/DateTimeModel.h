#pragma once

#include <QSize>
#include <QStringListModel>

// The rows of one date or time wheel: short centred texts, each as tall as
// the wheel's row height.
class DateTimeModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit DateTimeModel(QObject *parent = nullptr);

    void setItemSize(const QSize &size);
    QSize itemSize() const { return QSize(m_itemWidth, m_itemHeight); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The text of a row; empty past the last row.
    QString getString(int row) const;

private:
    int m_itemWidth = -1;
    int m_itemHeight = -1;

    Q_DISABLE_COPY(DateTimeModel)
};
