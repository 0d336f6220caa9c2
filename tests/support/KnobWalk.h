#pragma once

#include "ZovWindowManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

// The knob as the main program hands it on: a step is an arrow key to the
// focused control (the window itself moves the focus when it has it), a
// press is Key_Select to the focused control.
namespace KnobWalk {

// The window takes the keys as the window manager gives them to the window
// in front: its top-level active, the focus in the window (where the
// window manager may put back the control it last had).
inline bool start(QWidget *window)
{
    QApplication::setActiveWindow(window->window());
    window->setFocus(Qt::OtherFocusReason);
    QWidget *focus = QApplication::focusWidget();
    return window->isActiveWindow() && focus && (focus == window || window->isAncestorOf(focus));
}

inline QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// The controls under root a knob step can land on: shown, enabled and
// taking the focus by key.
inline QStringList reachable(const QWidget *root)
{
    QStringList names;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            names << w->objectName();
    }
    return names;
}

inline void sendKey(int key)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    // A choice of an exclusive row: the main program moves the focus itself.
    if (key >= Qt::Key_Left && key <= Qt::Key_Down
            && ZovWindowManager::stepChoiceFocus(w, key == Qt::Key_Right || key == Qt::Key_Down))
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &release);
}

// The focused control's name after each of `steps` steps.
inline QStringList walk(int key, int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        sendKey(key);
        names << focusName();
    }
    return names;
}

inline void select()
{
    sendKey(Qt::Key_Select);
}

} // namespace KnobWalk
