/*
 * Shows its text in a child label laid over the button and sorts each press by a one-shot timer. A
 * release while the button is still down stops the timer and emits clicked; a timeout emits
 * longPressed and lifts the button, so the release finds it up.
 */
#include "StationLabel.h"

#include <QLabel>
#include <QMouseEvent>

StationLabel::StationLabel(QWidget *parent)
    : QPushButton(parent)
    , m_label(new QLabel(this))
{
    m_label->setStyleSheet(QStringLiteral("background:transparent;"));
    m_label->setAlignment(Qt::AlignCenter);
    // Presses go through to the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(1750);
    connect(&m_pressTimer, &QTimer::timeout, this, &StationLabel::onPressTimeout);
}

StationLabel::~StationLabel()
{
    // Detached first; otherwise the button's own destruction would delete the label at once
    // instead of from the event loop.
    m_label->setParent(nullptr);
    m_label->deleteLater();
}

void StationLabel::setText(const QString &text)
{
    m_label->setText(text);
    // The button's own text stays empty, or it would be painted beneath the label.
    QPushButton::setText(QString());
}

QString StationLabel::text() const
{
    return m_label->text();
}

void StationLabel::setAlignment(Qt::AlignmentFlag alignment)
{
    m_label->setAlignment(alignment);
}

void StationLabel::resizeEvent(QResizeEvent *event)
{
    m_label->setGeometry(0, 0, frameSize().width(), frameSize().height());
    QPushButton::resizeEvent(event);
}

void StationLabel::mousePressEvent(QMouseEvent *event)
{
    // Cleared for each new press, so that moves reach QPushButton again.
    m_longPressed = false;
    QPushButton::mousePressEvent(event);
    m_pressTimer.start();
}

void StationLabel::onPressTimeout()
{
    m_longPressed = true;
    emit longPressed();
    // The later release must not click.
    if (isDown())
        setDown(false);
}

void StationLabel::mouseMoveEvent(QMouseEvent *event)
{
    // After a long press a finger moving on the button must not put it down
    // again, or the release would click.
    if (m_longPressed) {
        event->accept();
        return;
    }
    QPushButton::mouseMoveEvent(event);
}

void StationLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (isDown()) {
        m_pressTimer.stop();
        event->accept();
        emit clicked();
    }
    QPushButton::mouseReleaseEvent(event);
}
