/*
 * Turns mouse events on the viewports of activated scroll areas into drag and throw scrolling.
 * eventFilter() drives one FlickData per viewport through Steady, Dragging and Thrown and feeds it
 * position samples. On release updateSpeed() turns the samples into a speed, and the queued
 * flling() signal lets onFlling() animate the scroll bars. When the animations end,
 * onAnimationFinished() returns the state to Steady and reports the area.
 */
#include "FlickCharm.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cstdlib>

namespace {

const int kDragThreshold = 30;
const int kMinDuration = 450;

// Takes each animation out of the group and deletes it later, because onAnimationFinished() calls
// this while the group's finished() signal is still being delivered.
void clearAnimations(QParallelAnimationGroup &group)
{
    while (group.animationCount() > 0) {
        QAbstractAnimation *animation = group.takeAnimation(0);
        animation->deleteLater();
    }
    group.clear();
}

// Snap a bar value to a multiple of step, leaning by the drag direction d.
int snapValue(int value, int step, int d)
{
    // Dragging left or up (d < 0) raises the bar value, so the snap goes to the next multiple
    // unless the value is less than a fifth of a step past the last one: with step 100, 215 gives
    // 200 and 230 gives 300. For d > 0 it is mirrored: 285 gives 300, 270 gives 200. The step must
    // be above 0.
    const int r = value % step;
    if (d < 0)
        return double(r) < 0.2 * step ? value - r : value + step - r;
    if (d == 0)
        return r >= step / 2 ? value + step - r : value - r;
    return double(step - r) < 0.2 * step ? value + step - r : value - r;
}

} // namespace

// Moves the bars against the pointer, so the content follows it: from lastPos.y 300 to pos.y 290
// the vertical value rises by 10. The bars clamp to their range; true means one really moved.
// eventFilter() updates lastPos afterwards.
bool FlickData::scrollTo(const QPoint &pos)
{
    if (!widget)
        return false;
    const QPoint delta = pos - lastPos;
    QScrollBar *h = widget->horizontalScrollBar();
    QScrollBar *v = widget->verticalScrollBar();
    const int oldH = h->value();
    const int oldV = v->value();
    h->setValue(oldH - delta.x());
    v->setValue(oldV - delta.y());
    return h->value() != oldH || v->value() != oldV;
}

void FlickData::addPoint(const QPoint &pos)
{
    if (samplePoints.isEmpty())
        sampleClock.restart();
    sampleTimes.append(long(sampleClock.elapsed()));
    samplePoints.append(pos);
}

// Measures from the newest sample that is at least 250 ms older than the last one, or from the
// first sample if none is that old. 125 pixels in 250 ms give vx 125 and a speed of 8. Fewer than
// two samples, or no time between them, give speed 0.
void FlickData::updateSpeed()
{
    const int n = qMin(sampleTimes.size(), samplePoints.size());
    if (n < 2) {
        speed = QPoint();
        return;
    }
    const long last = sampleTimes.at(n - 1);
    int i = 0;
    for (int k = n - 1; k >= 0; --k) {
        if (last - sampleTimes.at(k) >= 250) {
            i = k;
            break;
        }
    }
    const long dt = last - sampleTimes.at(i);
    if (dt == 0) {
        speed = QPoint();
    } else {
        const QPoint d = samplePoints.at(n - 1) - samplePoints.at(i);
        const double scale = double(dt) / 250.0;
        const int vx = qRound(d.x() / scale);   // pixels per 250 ms
        const int vy = qRound(d.y() / scale);
        speed = QPoint(qRound(vx / 15.625), qRound(vy / 15.625));
    }
    sampleClock.restart();
}

void FlickData::resetSpeed()
{
    animations.stop();
    clearAnimations(animations);
    sampleTimes.clear();
    samplePoints.clear();
    speed = QPoint();
}

FlickCharm::FlickCharm(QObject *parent)
    : QObject(parent)
{
    // The queued connection below has to store its argument by type, so the pointer type must be
    // registered.
    qRegisterMetaType<FlickData *>();
    connect(this, &FlickCharm::flling, this, &FlickCharm::onFlling, Qt::QueuedConnection);
}

FlickCharm::~FlickCharm()
{
    if (m_timer.isActive())
        m_timer.stop();
    qDeleteAll(m_flickData);
    m_flickData.clear();
}

FlickData *FlickCharm::flickData(QAbstractScrollArea *area) const
{
    return area ? m_flickData.value(area->viewport()) : nullptr;
}

// In mode, 1 hides the horizontal bar and 2 the vertical one. Data is keyed by the viewport, the
// widget that receives the mouse events. A repeated call replaces the area's data, parentArea
// included, while UniqueConnection keeps the slots from being connected twice.
void FlickCharm::activateOn(QAbstractScrollArea *area, int mode, const QPoint &adjustPoint)
{
    if (!area)
        return;
    if (mode > 0) {
        if (mode & 1)
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (mode & 2)
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    connect(area->horizontalScrollBar(), &QAbstractSlider::sliderPressed, this,
            &FlickCharm::onSliderPressed, Qt::UniqueConnection);
    connect(area->verticalScrollBar(), &QAbstractSlider::sliderPressed, this,
            &FlickCharm::onSliderPressed, Qt::UniqueConnection);

    QWidget *viewport = area->viewport();
    viewport->installEventFilter(this);
    delete m_flickData.take(viewport);

    auto *data = new FlickData;
    data->widget = area;
    data->adjustPoint = adjustPoint;
    connect(&data->animations, &QAbstractAnimation::finished, this, &FlickCharm::onAnimationFinished);
    m_flickData.insert(viewport, data);
}

void FlickCharm::activateChild(QAbstractScrollArea *parentArea, QAbstractScrollArea *child)
{
    if (!parentArea || !child)
        return;
    // activateOn() creates fresh data without a parent, so the link is set after it. Drags on the
    // child then scroll parentArea, which needs its own activateOn().
    activateOn(child, 0, QPoint());
    if (FlickData *data = m_flickData.value(child->viewport()))
        data->parentArea = parentArea;
}

void FlickCharm::deactivateFrom(QAbstractScrollArea *area)
{
    if (!area)
        return;
    QWidget *viewport = area->viewport();
    if (!m_flickData.contains(viewport))
        return;
    viewport->removeEventFilter(this);
    disconnect(area->horizontalScrollBar(), &QAbstractSlider::sliderPressed, this,
               &FlickCharm::onSliderPressed);
    disconnect(area->verticalScrollBar(), &QAbstractSlider::sliderPressed, this,
               &FlickCharm::onSliderPressed);
    delete m_flickData.take(viewport);
}

void FlickCharm::resetAutoScrollStates()
{
    for (FlickData *data : qAsConst(m_flickData)) {
        if (data)
            data->state = FlickData::Steady;
    }
}

void FlickCharm::resetAutoScroolState(QAbstractScrollArea *area)
{
    if (FlickData *data = flickData(area))
        data->state = FlickData::Steady;
}

bool FlickCharm::eventFilter(QObject *object, QEvent *event)
{
    if (!object->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick)
        return true;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseMove)
        return false;

    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseMove && mouse->buttons() != Qt::LeftButton)
        return false;
    if (mouse->modifiers() != Qt::NoModifier)
        return false;
    if (m_flickData.isEmpty())
        return false;
    auto *viewport = static_cast<QWidget *>(object);
    FlickData *data = m_flickData.value(viewport);
    if (!data || !viewport->isEnabled())
        return false;
    // A child hands the gesture to its parent's data, so state, samples and scrolling belong to
    // the parent area.
    if (data->parentArea) {
        QWidget *parentViewport = data->parentArea->viewport();
        data = m_flickData.value(parentViewport);
        if (!data || !parentViewport->isEnabled())
            return false;
    }

    const QPoint pos = mouse->globalPos();
    bool consumed = false;
    switch (data->state) {
    case FlickData::Steady:
        // The press and small moves are not consumed, so an ordinary tap still reaches the view.
        if (type == QEvent::MouseButtonPress) {
            data->resetSpeed();
            data->pressPos = pos;
            data->addPoint(pos);
        } else if (type == QEvent::MouseButtonRelease) {
            data->resetSpeed();
        } else {
            const QPoint d = pos - data->pressPos;
            if (std::abs(d.x()) > kDragThreshold || std::abs(d.y()) > kDragThreshold) {
                data->state = FlickData::Dragging;
                data->addPoint(pos);
                // lastPos followed the small moves too, so the content does not jump by the
                // threshold: after a press at 100, moves to 125 and 135 scroll by 10.
                data->scrollTo(pos);
                consumed = true;
            }
        }
        break;
    case FlickData::Dragging:
        if (type == QEvent::MouseMove) {
            data->addPoint(pos);
            data->scrollTo(pos);
            consumed = true;
        } else if (type == QEvent::MouseButtonRelease) {
            data->addPoint(pos);
            data->state = FlickData::Thrown;
            data->updateSpeed();
            // The slot is queued and so runs after lastPos is set below; onFlling() takes the drag
            // direction from it.
            emit flling(data);
            consumed = true;
        }
        break;
    case FlickData::Thrown:
        if (type == QEvent::MouseButtonPress) {
            data->state = FlickData::Steady;
            data->resetSpeed();
            data->addPoint(pos);
            data->pressPos = pos;
        } else if (type == QEvent::MouseButtonRelease) {
            data->state = FlickData::Steady;
            data->resetSpeed();
            consumed = true;
        }
        break;
    }
    data->lastPos = pos;
    return consumed;
}

void FlickCharm::onFlling(FlickData *data)
{
    if (!data || !data->widget)
        return;
    // The data may have been dropped since the throw was queued.
    bool known = false;
    for (FlickData *d : qAsConst(m_flickData))
        known = known || d == data;
    if (!known)
        return;

    QScrollBar *bars[2] = { data->widget->horizontalScrollBar(), data->widget->verticalScrollBar() };
    for (int axis = 0; axis < 2; ++axis) {
        QScrollBar *bar = bars[axis];
        if (!bar)
            continue;
        const int step = axis == 0 ? data->adjustPoint.x() : data->adjustPoint.y();
        const int d = axis == 0 ? data->lastPos.x() - data->pressPos.x()
                                : data->lastPos.y() - data->pressPos.y();
        const int speed = axis == 0 ? data->speed.x() : data->speed.y();
        const int start = bar->value();
        // The throw distance is 50 times the speed: speed 8 moves the value by 400, against the
        // pointer. The duration is the distance divided by 2.5, but at least 450 ms, so 400 units
        // take 450 ms and 2000 units take 800 ms.
        int target = start - 50 * speed;
        if (step > 0)
            target = snapValue(target, step, d);

        // Added even when start and target are equal, since the end of the animation is what
        // returns the state to Steady.
        auto *animation = new QPropertyAnimation(bar, "value");
        animation->setStartValue(start);
        animation->setEndValue(target);
        animation->setDuration(qMax(kMinDuration, int(std::abs(target - start) / 2.5)));
        animation->setEasingCurve(axis == 0 ? QEasingCurve::OutCubic : QEasingCurve::OutCirc);
        data->animations.addAnimation(animation);
    }
    if (data->animations.animationCount() > 0)
        data->animations.start();
}

void FlickCharm::onFllingEnd()
{
}

bool checkScrollAdjustPoint(FlickData *data)
{
    // Uses the data's own group, so the end also passes through onAnimationFinished(). An axis
    // with a step is animated even if it already stands on a multiple; without a step on either
    // axis the result is false.
    if (!data || !data->widget)
        return false;
    QScrollBar *bars[2] = { data->widget->horizontalScrollBar(), data->widget->verticalScrollBar() };
    for (int axis = 0; axis < 2; ++axis) {
        const int step = axis == 0 ? data->adjustPoint.x() : data->adjustPoint.y();
        QScrollBar *bar = bars[axis];
        if (step <= 0 || !bar)
            continue;
        const int d = axis == 0 ? data->lastPos.x() - data->pressPos.x()
                                : data->lastPos.y() - data->pressPos.y();
        auto *animation = new QPropertyAnimation(bar, "value");
        animation->setDuration(kMinDuration);
        animation->setStartValue(bar->value());
        animation->setEndValue(snapValue(bar->value(), step, d));
        animation->setEasingCurve(QEasingCurve::OutQuart);
        data->animations.addAnimation(animation);
    }
    if (data->animations.animationCount() == 0)
        return false;
    data->animations.start();
    return true;
}

void FlickCharm::onAnimationFinished()
{
    // The sender is the group inside one FlickData, which identifies the area. A thrown area is
    // Steady again before listeners hear of it, and the return right after the signal ends the
    // loop, as a slot may have changed the hash.
    for (FlickData *data : qAsConst(m_flickData)) {
        if (data && &data->animations == sender()) {
            clearAnimations(data->animations);
            if (data->state == FlickData::Thrown)
                data->state = FlickData::Steady;
            emit autoScrollFinished(data->widget);
            return;
        }
    }
}

void FlickCharm::onSliderPressed()
{
    auto *bar = qobject_cast<QScrollBar *>(sender());
    if (!bar || !bar->parentWidget())
        return;
    // The bar sits in a container widget inside the scroll area, so the area is its grandparent.
    auto *area = qobject_cast<QAbstractScrollArea *>(bar->parentWidget()->parentWidget());
    if (FlickData *data = flickData(area))
        data->state = FlickData::Steady;
}

void FlickCharm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        m_timer.stop();
    QObject::timerEvent(event);
}
