/*
 * Tells a click from a drag on a floating button. A press stores the grab point, moves past the
 * threshold shift the button within the application window, and the release either clicks or emits
 * positionMoved.
 */
#include "FlowButton.h"

#include "ZovApplication.h"

#include <QMouseEvent>

#include <cstdlib>

namespace {

const int kDragThreshold = 15;

} // namespace

FlowButton::FlowButton(QWidget *parent)
    : QPushButton(parent)
{
}

FlowButton::~FlowButton() = default;

void FlowButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    m_pressPos = event->pos();
    raise();
}

void FlowButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    const int dx = event->pos().x() - m_pressPos.x();
    const int dy = event->pos().y() - m_pressPos.y();
    if (!m_dragging) {
        if (std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold)
            return;
        m_dragging = true;
    }
    const QSize window = ZovApplication::getAppWindowSize();
    // Event positions are relative to the button, which moves along, so dx is the distance still
    // missing. Grabbed at x 10 with the finger now at 30, the button moves by 20 and the finger is
    // over 10 again.
    int x = pos().x() + dx;
    int y = pos().y() + dy;
    if (x < 0)
        x = 0;
    else if (x + width() > window.width())
        x = window.width() - width();
    if (y < 0)
        y = 0;
    else if (y + height() > window.height())
        y = window.height() - height();
    move(x, y);
}

void FlowButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // A drag is no click.
        const bool blocked = blockSignals(true);
        QPushButton::mouseReleaseEvent(event);
        blockSignals(blocked);
        emit positionMoved();
    } else {
        QPushButton::mouseReleaseEvent(event);
    }
    m_dragging = false;
    raise();
}
