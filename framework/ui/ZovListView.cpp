/*
 * List and table views that repaint on press and release, so that delegates can draw press
 * feedback. Each view filters its own viewport and turns a release into pressed() with an invalid
 * index; that signal leads to onPressIndexChange, which repaints. The list view also rounds its
 * scroll position to whole items and passes on changes of the current index as onSelectChange.
 */
#include "ZovListView.h"

#include <QEvent>
#include <QScrollBar>

namespace {

// On a press the view re-installs itself so it runs before filters added
// later (a FlickCharm that consumes the release); on a release it tells the
// delegates that nothing is pressed any more.
template <typename View>
void handleViewportEvent(View *view, QObject *object, QEvent *event)
{
    if (object != view->viewport())
        return;
    if (event->type() == QEvent::MouseButtonRelease) {
        emit view->pressed(QModelIndex());
    } else if (event->type() == QEvent::MouseButtonPress) {
        // Qt runs the filter installed last first, so installing again moves the view to the
        // front.
        view->viewport()->removeEventFilter(view);
        view->viewport()->installEventFilter(view);
    }
}

} // namespace

ZovListView::ZovListView(QWidget *parent)
    : QListView(parent)
{
    viewport()->installEventFilter(this);
    connect(this, &QAbstractItemView::pressed, this, &ZovListView::onPressIndexChange);
}

void ZovListView::setItemMoveSize(int size)
{
    // The size can only grow: after 60, a call with 40 or 0 changes nothing.
    if (size > m_itemMoveSize)
        m_itemMoveSize = size;
}

bool ZovListView::eventFilter(QObject *object, QEvent *event)
{
    handleViewportEvent(this, object, event);
    return QListView::eventFilter(object, event);
}

void ZovListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *bar = flow() == QListView::TopToBottom ? verticalScrollBar() : horizontalScrollBar();
    // Read before the base scrolls, because the direction of the move decides the rounding.
    const int before = bar->value();
    QListView::scrollTo(index, hint);
    const int m = m_itemMoveSize;
    int v = bar->value();
    // A size below 1 means no rounding, and the test also keeps % from dividing by zero.
    if (m < 1 || v % m == 0)
        return;
    // Rounds on in the direction of travel. With a size of 60, going back from 120 to 70 ends at
    // 60, and going forward from 0 to 70 ends at 120. The bar itself limits a value beyond its
    // range.
    if (v < before)
        v -= v % m;
    else
        v += m - v % m;
    bar->setValue(v);
}

void ZovListView::onPressIndexChange(const QModelIndex &)
{
    // The index is not needed: repainting the whole viewport also redraws the row that lost the
    // press.
    viewport()->update();
}

void ZovListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
}

void ZovListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    emit onSelectChange(current, previous);
}

ZovTableView::ZovTableView(QWidget *parent)
    : QTableView(parent)
{
    viewport()->installEventFilter(this);
    connect(this, &QAbstractItemView::pressed, this, &ZovTableView::onPressIndexChange);
}

bool ZovTableView::eventFilter(QObject *object, QEvent *event)
{
    handleViewportEvent(this, object, event);
    return QTableView::eventFilter(object, event);
}

void ZovTableView::onPressIndexChange(const QModelIndex &)
{
    viewport()->update();
}
