/*
 * Handles a button's mouse events itself so that a drag may begin on it, and draws its text inside
 * a padding. A press stores the button's place on screen and the touched point; moves and the
 * release compare the present place with the stored one, and only an unmoved button passes the
 * release on to QPushButton, which makes the click. Each button has a style object of its own that
 * carries the padding.
 */
#include "ZovPushButton.h"

#include <QMouseEvent>

#include <cstdlib>

ZovButtonStyle::ZovButtonStyle() = default;

void ZovButtonStyle::setTextPadding(int left, int top, int right, int bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void ZovButtonStyle::drawItemText(QPainter *painter, const QRect &rect, int flags,
                                  const QPalette &palette, bool enabled, const QString &text,
                                  QPalette::ColorRole textRole) const
{
    QProxyStyle::drawItemText(painter, rect.adjusted(m_left, m_top, -m_right, -m_bottom), flags,
                              palette, enabled, text, textRole);
}

ZovPushButton::ZovPushButton(QWidget *parent)
    : QPushButton(parent)
{
    setupLogic();
}

ZovPushButton::ZovPushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setupLogic();
}

ZovPushButton::ZovPushButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    setupLogic();
}

ZovPushButton::~ZovPushButton()
{
    // setStyle() does not take ownership, so the style is deleted here. It is detached first
    // because the base destructors still run afterwards.
    setStyle(nullptr);
    delete m_style;
}

void ZovPushButton::setupLogic()
{
    m_moved = false;
    if (!m_style) {
        m_style = new ZovButtonStyle;
        setStyle(m_style);
    }
}

void ZovPushButton::setTextPadding(int left, int top, int right, int bottom)
{
    if (m_style)
        m_style->setTextPadding(left, top, right, bottom);
    update();
}

QPoint ZovPushButton::referencePosition() const
{
    return parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0));
}

bool ZovPushButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_referencePos = referencePosition();
        m_pressPos = static_cast<QMouseEvent *>(event)->pos();
        if (!isEnabled())
            return false;
        setDown(true);
        event->ignore();   // the parent sees the press too
        return false;
    }
    case QEvent::MouseMove: {
        if (isDown()) {
            // m_moved is set below this check, so the button is released at the earliest on the
            // move after the one that went 31 pixels along either axis.
            if (m_moved && referencePosition() != m_referencePos)
                setDown(false);
            const QPoint d = static_cast<QMouseEvent *>(event)->pos() - m_pressPos;
            if (std::abs(d.x()) >= 31 || std::abs(d.y()) >= 31)
                m_moved = true;
        }
        event->ignore();
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_moved = false;
        if (!isDown())
            return false;
        // Content can shift without the finger having gone 31 pixels, so the place is compared
        // here again whatever m_moved said.
        if (referencePosition() != m_referencePos) {
            setDown(false);
            return false;
        }
        return QPushButton::event(event);
    default:
        return QPushButton::event(event);
    }
}
