#pragma once

#include <QListView>
#include <QTableView>

// List view with press feedback for row delegates: emits pressed() with an
// invalid index on every release, and with an item move size keeps whole
// items at the edge during key navigation.
class ZovListView : public QListView
{
    Q_OBJECT

public:
    explicit ZovListView(QWidget *parent = nullptr);

    void setItemMoveSize(int size);
    int itemMoveSize() const { return m_itemMoveSize; }

    bool eventFilter(QObject *object, QEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void onSelectChange(const QModelIndex &current, const QModelIndex &previous);

public slots:
    void onPressIndexChange(const QModelIndex &index);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    int m_itemMoveSize = 0;

    Q_DISABLE_COPY(ZovListView)
};

class ZovTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ZovTableView(QWidget *parent = nullptr);

    bool eventFilter(QObject *object, QEvent *event) override;

public slots:
    void onPressIndexChange(const QModelIndex &index);

private:
    Q_DISABLE_COPY(ZovTableView)
};
