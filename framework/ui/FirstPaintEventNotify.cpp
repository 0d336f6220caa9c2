/*
 * Waits for the first visible paint of a watched widget: addNotify() connects the receiver and
 * installs the filter, eventFilter() emits the shared signal and undoes both.
 */
#include "FirstPaintEventNotify.h"

#include <QEvent>
#include <QWidget>

namespace {
FirstPaintEventNotify *s_instance = nullptr;
}

FirstPaintEventNotify *FirstPaintEventNotify::getInstance()
{
    if (!s_instance)
        s_instance = new FirstPaintEventNotify;
    return s_instance;
}

void FirstPaintEventNotify::addNotify(QObject *watched, QObject *receiver, const char *slot)
{
    if (!watched)
        return;
    m_watchMap.insert(watched, receiver);
    // Queued, so the slot runs from the event loop, not inside the paint event's delivery.
    if (receiver && slot)
        connect(this, SIGNAL(firstPaintEvent()), receiver, slot, Qt::QueuedConnection);
    watched->installEventFilter(this);
}

bool FirstPaintEventNotify::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !m_watchMap.contains(watched) || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isVisible())
        return false;

    watched->removeEventFilter(this);
    m_watchMap.remove(watched);
    emit firstPaintEvent();
    disconnect(this, SIGNAL(firstPaintEvent()), nullptr, nullptr);
    // False lets the paint event go on to the widget.
    return false;
}
