/*
 * Emulates a few window-server services with process-wide state: synthetic keys, a painting
 * switch, a stored background brush and a touch switch. Keys are queued to the application object
 * and find their target window only on delivery. Painting and touch are paired switches, where
 * repeating a call in the same state has no effect. The state has no lock, and the painting code
 * touches widgets, so these calls belong on the GUI thread.
 */
#include "ZovWindowSystem.h"

#include "ZovLogging.h"
#include "ZovWindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// Exported by QtGui for QtTest: hands a key to QWindowSystemInterface and
// processes it at once (shortcut override, then the key to the window).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false,
                                    ushort count = 1);

namespace {

bool s_paintingEnabled = true;
// Holds the widgets that enablePainting(false) itself switched off. QPointer turns null when a
// widget is deleted meanwhile, so resuming can skip it.
QList<QPointer<QWidget>> s_pausedWidgets;
QBrush s_background(Qt::black);

// Drops the touches (mouse and touch events) that come from the input
// devices while touch input is suspended; events the program makes itself
// still pass.
class TouchGate : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // spontaneous() is true for events from the window system and false for those sent or
        // posted by the program.
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            // Returning true ends delivery, so neither the watched object nor its parents see the
            // touch.
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// Non-null exactly while touch input is suspended; isMouseOpen reads its answer from this pointer.
TouchGate *s_touchGate = nullptr;

QWindow *keyTarget()
{
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    // With no focus window the manager's own window takes the key. The result can still be null,
    // which deliverKey checks.
    if (ZovWindowManager *manager = ZovWindowManager::existingInstance())
        return manager->windowHandle();
    return nullptr;
}

void deliverKey(QEvent::Type type, int keycode, Qt::KeyboardModifiers modifiers,
                const QString &text, bool autoRepeat)
{
    QWindow *target = keyTarget();
    if (!target) {
        qCInfo(lcZovWindow) << "key" << Qt::hex << keycode << "dropped: no window to receive it";
        return;
    }
    qt_handleKeyEvent(target, type, keycode, modifiers, text, autoRepeat, 1);
}

} // namespace

namespace ZovWindowSystem {

void sendKeyEvent(int unicode, int keycode, Qt::KeyboardModifiers modifiers,
                  bool isPress, bool autoRepeat)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QEvent::Type type = isPress ? QEvent::KeyPress : QEvent::KeyRelease;
    // A code of 65 gives the text "A"; zero or a negative code gives an empty text, as for keys
    // that produce no character.
    const QString text = unicode > 0 ? QString(QChar(unicode)) : QString();
    // Queued like the server's own input queue; the target is the focus
    // window at the time of delivery.
    QMetaObject::invokeMethod(app, [=] { deliverKey(type, keycode, modifiers, text, autoRepeat); },
                              Qt::QueuedConnection);
}

void enablePainting(bool enable)
{
    // Without this check a second disabling call would still be harmless, but an enabling call
    // would walk the list for nothing.
    if (enable == s_paintingEnabled)
        return;
    s_paintingEnabled = enable;
    if (!enable) {
        const QWidgetList topLevels = QApplication::topLevelWidgets();
        for (QWidget *widget : topLevels) {
            // Widgets whose updates were already off are not recorded, so resuming does not switch
            // on what other code had switched off.
            if (widget->updatesEnabled()) {
                widget->setUpdatesEnabled(false);
                s_pausedWidgets.append(widget);
            }
        }
        return;
    }
    // Works on a copy with the shared list already emptied, so the loop does not depend on that
    // list staying unchanged.
    const QList<QPointer<QWidget>> paused = s_pausedWidgets;
    s_pausedWidgets.clear();
    for (const QPointer<QWidget> &widget : paused) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
}

bool isPaintingEnabled()
{
    return s_paintingEnabled;
}

void setBackground(const QBrush &brush)
{
    s_background = brush;
}

QBrush background()
{
    return s_background;
}

void closeMouse()
{
    QCoreApplication *app = QCoreApplication::instance();
    // One filter at most is installed; without an application there is nothing to filter.
    if (s_touchGate || !app)
        return;
    s_touchGate = new TouchGate;
    app->installEventFilter(s_touchGate);
    qCInfo(lcZovWindow) << "touch input suspended";
}

void openMouse()
{
    if (!s_touchGate)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(s_touchGate);
    delete s_touchGate;
    // Reset so that isMouseOpen reports true and a later closeMouse can install a new gate.
    s_touchGate = nullptr;
    qCInfo(lcZovWindow) << "touch input resumed";
}

bool isMouseOpen()
{
    return !s_touchGate;
}

} // namespace ZovWindowSystem
