/*
 * Takes the touch events that reach the window and passes them to the link client as text. event()
 * sorts them by type, the three handlers add the phase (1 begin, 2 update, 3 end), and
 * forwardTouch gathers the points and sends them while linked. translateTouchEvent uses no window
 * state, so it can be called without a window.
 */
#include "HICarWindow.h"

#include "ZovLink.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTouchEvent>

// Touch events become one touch XML text each, handed to the link client
// with the phase of the event:
//
//   <TouchEvent>
//    <TouchPoint>
//     <Index:0>
//      <State>1</State>
//      <X>120</X>
//      <Y>46</Y>
//     </Index:0>
//    </TouchPoint>
//   </TouchEvent>

bool HICarWindow::event(QEvent *event)
{
    // Returning true marks the touch as taken, so Qt makes no mouse events from it and the same
    // finger does not also go through forwardMouse. A TouchCancel is left to the base class.
    switch (event->type()) {
    case QEvent::TouchBegin:
        touchBeginEventHandler(event);
        return true;
    case QEvent::TouchUpdate:
        touchUpdateEventHandler(event);
        return true;
    case QEvent::TouchEnd:
        touchEndEventHandler(event);
        return true;
    default:
        return ZovMainWindow::event(event);
    }
}

void HICarWindow::touchBeginEventHandler(QEvent *event)
{
    forwardTouch(event, 1);
}

void HICarWindow::touchUpdateEventHandler(QEvent *event)
{
    forwardTouch(event, 2);
}

void HICarWindow::touchEndEventHandler(QEvent *event)
{
    forwardTouch(event, 3);
}

void HICarWindow::forwardTouch(QEvent *event, int phase)
{
    // The cast does not check the class; event() has already ensured it by the event type.
    auto *touch = static_cast<QTouchEvent *>(event);
    if (!touch)
        return;
    const QList<QTouchEvent::TouchPoint> touchPoints = touch->touchPoints();
    QList<TouchEvent> points;
    points.reserve(touchPoints.size());
    for (const QTouchEvent::TouchPoint &point : touchPoints) {
        TouchEvent item;
        // Qt 4 masked the state with TouchPointStateMask (0x0f); Qt 5 has no
        // flag bits above it, the mask is kept for the same value.
        item.state = int(point.state()) & 0x0f;
        // Positions are relative to the window and rounded to whole pixels: 119.6 becomes 120.
        item.x = qRound(point.pos().x());
        item.y = qRound(point.pos().y());
        points.append(item);
    }
    // An event without points sends nothing, whatever its phase.
    if (points.isEmpty())
        return;
    const QString text = translateTouchEvent(points);
    // Passes the window's own connect type, 16 once the skin is loaded, not the fixed 9 of the
    // adapter calls.
    if (m_linked && m_link)
        m_link->requestTouchStatus(m_connectType, phase, text);
}

QString HICarWindow::translateTouchEvent(const QList<TouchEvent> &points)
{
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("TouchEvent")));
    // QDomElement is a handle to the shared node, so what is appended to root below ends up in
    // document.
    QDomElement root = document.firstChildElement(QStringLiteral("TouchEvent"));
    QDomElement list = document.createElement(QStringLiteral("TouchPoint"));
    root.appendChild(list);

    for (int i = 0; i < points.size(); ++i) {
        const TouchEvent &point = points.at(i);
        QDomElement state = document.createElement(QStringLiteral("State"));
        state.appendChild(document.createTextNode(QString::number(point.state)));
        // The number is the place in this event's list, not Qt's touch id, so a finger's index can
        // change when another one lifts.
        QDomElement item = document.createElement(QStringLiteral("Index:") + QString::number(i));
        item.appendChild(state);
        QDomElement x = document.createElement(QStringLiteral("X"));
        x.appendChild(document.createTextNode(QString::number(point.x)));
        item.appendChild(x);
        QDomElement y = document.createElement(QStringLiteral("Y"));
        y.appendChild(document.createTextNode(QString::number(point.y)));
        item.appendChild(y);
        list.appendChild(item);
    }
    // The argument is the indent, one space per level.
    return document.toString(1);
}
