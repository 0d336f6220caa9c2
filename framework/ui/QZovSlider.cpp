/*
 * Sets a slider's value from the pointer position or, after Select, from arrow keys. Both ways
 * remember the value at the start and hold the slider down until the end; losing the focus before
 * that restores the value and marks the press as canceled.
 */
#include "QZovSlider.h"

#include "SystemHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Shared by every slider of the process.
quint64 g_lastKeyTime = 0;
float g_keyStep = 1.0f;
}

QZovSlider::QZovSlider(QWidget *parent)
    : QSlider(parent)
{
}

QZovSlider::QZovSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void QZovSlider::updateSliderPosition(QMouseEvent *event)
{
    double ratio;
    if (orientation() == Qt::Horizontal)
        ratio = width() > 0 ? double(event->pos().x()) / width() : 0.0;
    else
        ratio = height() > 0 ? 1.0 - double(event->pos().y()) / height() : 0.0;
    // Snaps to multiples of the single step, counted from 0. With range 0 to 100, width 200 and
    // step 5, x 93 gives 46 and then 45, x 97 gives 48 and then 50.
    int v = int(minimum() + double(maximum() - minimum()) * ratio);
    const int step = singleStep();
    if (step >= 1) {   // a step below 1 has nothing to snap to
        const int r = v % step;
        if (r != 0)
            v = r > step / 2 ? v + step - r : v - r;
    }
    setValue(v);
    setSliderDown(true);
}

void QZovSlider::mousePressEvent(QMouseEvent *event)
{
    m_valueAtPress = value();
    updateSliderPosition(event);
    setSliderDown(true);
}

void QZovSlider::mouseMoveEvent(QMouseEvent *event)
{
    updateSliderPosition(event);
}

void QZovSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return;
    updateSliderPosition(event);
    // Must precede setSliderDown(), whose sliderReleased() signal may lead a slot to ask
    // isSliderPressCanceled().
    m_pressCanceled = false;
    setSliderDown(false);
}

void QZovSlider::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Select) {
        m_keyControlMode = !m_keyControlMode;
        m_pressCanceled = false;
        if (m_keyControlMode) {
            m_valueAtPress = value();
            setSliderDown(true);
        } else {
            setSliderDown(false);
        }
    }
    if (!m_keyControlMode) {
        event->ignore();
        return;
    }

    const quint64 now = GetTickCountMs();
    const quint64 elapsed = now - g_lastKeyTime;
    const float step = float(singleStep());
    // Keys up to 300 ms apart speed up, up to 500 ms slow down, and longer pauses reset. With step
    // 4, quick presses after a pause move by 4, 9, 14.
    if (elapsed < 301)
        g_keyStep += 1.25f * step;
    else if (elapsed < 501)
        g_keyStep -= 1.25f * step;
    else
        g_keyStep = step;
    if (g_keyStep < 0)
        g_keyStep = step;

    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        setValue(int(float(value()) - g_keyStep));
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        setValue(int(float(value()) + g_keyStep));
        break;
    default:
        break;
    }
    g_lastKeyTime = now;
}

void QZovSlider::focusOutEvent(QFocusEvent *event)
{
    if (m_keyControlMode || isSliderDown()) {
        // Flag and old value are set before the slider is released, so a slot on sliderReleased()
        // finds both.
        m_pressCanceled = true;
        m_keyControlMode = false;
        setValue(m_valueAtPress);
        setSliderDown(false);
    }
    QSlider::focusOutEvent(event);
}

void QZovSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
}
