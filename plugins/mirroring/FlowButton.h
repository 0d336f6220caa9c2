#pragma once

#include <QPoint>
#include <QPushButton>

// The mirroring window's floating button: a click opens the tool bar; a
// drag of 15 pixels or more moves it, kept inside the application window.
class FlowButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FlowButton(QWidget *parent = nullptr);
    ~FlowButton() override;

    bool isDragging() const { return m_dragging; }

signals:
    void positionMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_dragging = false;

    Q_DISABLE_COPY(FlowButton)
};
