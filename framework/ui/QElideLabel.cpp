/*
 * Keeps the full text apart from the shown one and elides it anew when the text, the mode or the
 * width changes, so text given to setText() directly lasts only until then.
 */
#include "QElideLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

QElideLabel::QElideLabel(QWidget *parent)
    : QLabel(parent)
{
}

void QElideLabel::setFullText(const QString &text)
{
    m_fullText = text;
    updateShownText(width());
}

void QElideLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateShownText(width());
}

void QElideLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The event already carries the new width.
    updateShownText(event->size().width());
}

void QElideLabel::updateShownText(int width)
{
    QString shown = QFontMetrics(font()).elidedText(m_fullText, m_elideMode, width);
    // Qt 5 gives nothing when not even the ellipsis fits; show the ellipsis.
    if (shown.isEmpty() && !m_fullText.isEmpty())
        shown = QString(QChar(0x2026));
    setText(shown);
}
