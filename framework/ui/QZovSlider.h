#pragma once

#include <QSlider>

// A slider for a finger and for the knob: a tap jumps to the touched value
// (snapped to the single step), and the select key switches to key control,
// where arrow keys move it with acceleration.
class QZovSlider : public QSlider
{
    Q_OBJECT

public:
    explicit QZovSlider(QWidget *parent = nullptr);
    explicit QZovSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool isSliderPressCanceled() const { return m_pressCanceled; }
    bool isKeyControlMode() const { return m_keyControlMode; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void updateSliderPosition(QMouseEvent *event);

private:
    bool m_keyControlMode = false;
    bool m_pressCanceled = false;
    int m_valueAtPress = 0;

    Q_DISABLE_COPY(QZovSlider)
};
