/*
 * Turns finger movement around a button's centre into whole rotation steps. A press clears the
 * sums, each move adds the signed angle between the last point and the new one, and the release
 * decides between click and turn before clearing them again. GetAngle gives the size of a movement
 * and CalDir its sign.
 */
#include "ZovKnobButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

float GetAngle(QPointF centre, QPointF p, QPointF q)
{
    const double ax = p.x() - centre.x();
    const double ay = p.y() - centre.y();
    const double bx = q.x() - centre.x();
    const double by = q.y() - centre.y();
    const float lengthA = sqrtf(float(ax * ax + ay * ay));
    const float lengthB = sqrtf(float(bx * bx + by * by));
    // Dot product over the product of the lengths. Points (1,0) and (0,1) around (0,0) give 0,
    // hence 90 degrees.
    double cosine = (ax * bx + ay * by) / (double(lengthA) * double(lengthB));
    // Rounding may carry a straight line just past +-1.
    if (cosine > 1.0)
        cosine = 1.0;
    else if (cosine < -1.0)
        cosine = -1.0;
    return float(acosf(float(cosine)) * 180 / 3.1415926);
}

bool CalDir(QPointF centre, QPointF p, QPointF q)
{
    // With q at (1,0) and p at (0,1), from right to bottom on the screen, the result is -1:
    // clockwise.
    const double cross = (p.x() - centre.x()) * (q.y() - centre.y()) - (q.x() - centre.x()) * (p.y() - centre.y());
    return cross <= 0;
}

ZovKnobButton::ZovKnobButton(QWidget *parent)
    : QPushButton(parent)
{
}

void ZovKnobButton::setRotatePixmap(const QPixmap &pixmap)
{
    m_rotatePixmap = pixmap;
    update();
}

void ZovKnobButton::setRotateStep(int degrees)
{
    // Zero must be kept out, because mouseMoveEvent divides by the step.
    if (degrees > 0)
        m_rotateStep = degrees;
}

void ZovKnobButton::resetTurn()
{
    m_currentAngle = 0;
    m_reportedAngle = 0;
    m_rotated = false;
}

void ZovKnobButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    m_lastX = float(event->localPos().x());
    m_lastY = float(event->localPos().y());
    resetTurn();
}

void ZovKnobButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    const QRect r = rect();
    const QPointF c((r.right() - r.left()) / 2, (r.bottom() - r.top()) / 2);
    const QPointF p(float(event->localPos().x()), float(event->localPos().y()));
    const QPointF q(m_lastX, m_lastY);
    // On the centre the angle has no meaning: the point only moves on.
    if (p != c && q != c) {
        const float moved = GetAngle(c, p, q);
        if (CalDir(c, p, q))
            m_currentAngle += moved;
        else
            m_currentAngle -= moved;
        // The rest below a step is carried over. With a step of 40 and 95 degrees turned, n is 2,
        // 80 count as reported and 15 remain. Truncation towards zero treats both directions
        // alike.
        const int d = int(m_currentAngle - m_reportedAngle);
        if (std::abs(d) >= m_rotateStep) {
            const int n = d / m_rotateStep;
            m_rotated = true;
            m_reportedAngle += float(n * m_rotateStep);
            emit rotateStep(n);
        }
    }
    m_lastX = float(p.x());
    m_lastY = float(p.y());
    update();
}

void ZovKnobButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_rotated) {
        // The base class must still see the release to leave the down state; blocking the signals
        // keeps it from emitting a click.
        const QSignalBlocker blocker(this);
        QPushButton::mouseReleaseEvent(event);
    } else {
        QPushButton::mouseReleaseEvent(event);
    }
    resetTurn();
    update();
}

void ZovKnobButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!isDown() || m_rotatePixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(m_currentAngle);
    painter.drawPixmap(-(m_rotatePixmap.width() / 2), -(m_rotatePixmap.height() / 2), m_rotatePixmap);
}
