#pragma once

#include <QPixmap>
#include <QPointF>
#include <QPushButton>

class QMouseEvent;
class QPaintEvent;

// The angle in degrees at centre between centre->p and centre->q (0..180).
// Undefined when p or q lies on the centre: callers skip such points.
float GetAngle(QPointF centre, QPointF p, QPointF q);
// True when going from q to p turns clockwise around centre on the screen
// (y grows downward), or not at all.
bool CalDir(QPointF centre, QPointF p, QPointF q);

// A push button that also turns: while held, the finger's movement around
// the button's centre is summed up and reported in whole steps (40 degrees
// at start), positive clockwise. A press and release without a whole step
// is a click; after a step the release clicks nothing. While held the
// rotate pixmap is drawn turned by the angle moved.
class ZovKnobButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ZovKnobButton(QWidget *parent = nullptr);

    void setRotatePixmap(const QPixmap &pixmap);
    QPixmap rotatePixmap() const { return m_rotatePixmap; }
    void setRotateStep(int degrees);
    int rotateStepSize() const { return m_rotateStep; }
    float currentAngle() const { return m_currentAngle; }

signals:
    void rotateStep(int steps);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void resetTurn();

    QPixmap m_rotatePixmap;
    int m_rotateStep = 40;
    float m_currentAngle = 0;     // turned since the press
    float m_reportedAngle = 0;    // the part of it sent as steps
    bool m_rotated = false;       // a step was sent since the press
    float m_lastX = 0;
    float m_lastY = 0;

    Q_DISABLE_COPY(ZovKnobButton)
};
