#include "ZovWindowManager.h"

#include "BoundedImageReader.h"
#include "ZovApplication.h"
#include "ZovDialog.h"
#include "ZovMainWindow.h"
#include "ZovRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

QMap<ZovMainWindow *, QWidget *> ZovWindowManager::WindowFocusMap;
QMap<ZovMainWindow *, QWidget *> ZovWindowManager::WindowSaveFocusMap;

namespace {

bool homeKeyToMenuSetting()
{
    static const bool on = [] {
        ZovApplication *app = ZovApplication::instance();
        return app && app->getFactorySetting(QStringLiteral("EnableHomeKeyToMenu"), 0).toInt() != 0;
    }();
    return on;
}

bool isPhoneLinkApp(unsigned appId)
{
    switch (appId) {
    case 4: case 5: case 11: case 13: case 19: case 27: case 29:
        return true;
    default:
        return false;
    }
}

// Window snapshots are "/tmp/app-<id>.bmp".
void removeWindowSnapshots()
{
    QDir tmp(ZovPath(QStringLiteral("/tmp")));
    const QStringList names = tmp.entryList({ QStringLiteral("app-*.bmp") }, QDir::Files);
    for (const QString &name : names)
        QFile::remove(tmp.filePath(name));
}

// The first widget after window in the focus chain that takes tab focus.
void focusFirstChild(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(window)
                && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

bool isWindowEffectDisabled();   // ZovWindowManager_effect.cpp

void ZovWindowManager::setWidgetCenterScreen(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *reference = widget->parentWidget() ? widget->parentWidget() : instance();
    const QSize size = reference->size();
    widget->move((size.width() - widget->width()) >> 1, (size.height() - widget->height()) >> 1);
}

void ZovWindowManager::onFocusChange(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (auto *window = qobject_cast<ZovMainWindow *>(now)) {
        // A remembered control since hidden (a closed tool bar's button)
        // would take keys no one sees.
        QWidget *remembered = WindowFocusMap.value(window);
        if (remembered && remembered->isVisibleTo(window))
            remembered->setFocus(Qt::OtherFocusReason);
        else
            focusFirstChild(window);
        return;
    }
    // Only widgets inside the current app window are remembered for it: a
    // top window taking the focus while the app window is still up must not
    // leave its widget behind as the app window's focus.
    if (now && mCurMainWindow && mCurMainWindow->isVisible() && mCurMainWindow->isAncestorOf(now))
        WindowFocusMap[mCurMainWindow] = now;
}

void ZovWindowManager::saveFocusWidget(ZovMainWindow *window)
{
    if (!window)
        return;
    if (QWidget *focus = WindowFocusMap.value(window))
        WindowSaveFocusMap[window] = focus;
}

void ZovWindowManager::restoryFocusWidget(ZovMainWindow *window)
{
    if (!window)
        return;
    if (QWidget *focus = WindowSaveFocusMap.value(window))
        focus->setFocus(Qt::OtherFocusReason);
}

// Qt gives the focus to a hidden widget as well: a window sent away while
// the dialog ran must not take the keys back (its focus memory brings its
// widget back when it returns).
//
// Hiding a dialog under the central widget moves the focus on along the
// chain, to the status bar's buttons: the next knob press would go home.
void ZovWindowManager::refocusAfterDialog(ZovMainWindow *window)
{
    ZovMainWindow *front = windowInFront();
    if (window) {
        if (window == front) {
            restoryFocusWidget(window);
            return;
        }
        // The dialog's own button was recorded for the window meanwhile.
        if (QWidget *saved = WindowSaveFocusMap.value(window))
            WindowFocusMap[window] = saved;
        refocusAfterSwitch(window);
        return;
    }
    if (focusNewestModalDialog() || !front)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->isVisible() && front->isAncestorOf(focus))
        return;
    front->setFocus(Qt::OtherFocusReason);
}

// A window hidden while nothing else was visible to take the focus (a top
// window without the status bar leaving) keeps it: it goes to the newest
// modal dialog shown, else to the window in front and its remembered widget.
// A focus on a visible widget elsewhere stays.
void ZovWindowManager::refocusAfterSwitch(ZovMainWindow *hidden)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    const bool inHidden = hidden && (focus == hidden || hidden->isAncestorOf(focus));
    if (focus->isVisible() && !inHidden)
        return;
    if (focusNewestModalDialog())
        return;
    if (ZovMainWindow *front = windowInFront())
        front->setFocus(Qt::OtherFocusReason);
}

// The newest modal dialog shown gets the focus, on the widget it last had.
bool ZovWindowManager::focusNewestModalDialog()
{
    for (int i = mZovDialogStack.size() - 1; i >= 0; --i) {
        ZovDialog *dialog = mZovDialogStack.at(i);
        if (!dialog || !dialog->isVisible() || !dialog->isModal())
            continue;
        QWidget *inside = dialog->focusWidget();
        if (inside && inside->isVisible() && dialog->isAncestorOf(inside))
            inside->setFocus(Qt::OtherFocusReason);
        else
            dialog->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// A destroyed widget leaves the focus maps and the dialog stack. By now it is
// only a QWidget: addresses are compared, nothing is cast down.
void ZovWindowManager::forgetDestroyedWidget(QWidget *widget)
{
    for (QMap<ZovMainWindow *, QWidget *> *map : { &WindowFocusMap, &WindowSaveFocusMap }) {
        for (auto it = map->begin(); it != map->end();) {
            if (static_cast<QWidget *>(it.key()) == widget || it.value() == widget)
                it = map->erase(it);
            else
                ++it;
        }
    }
    auto sameWidget = [widget](ZovDialog *dialog) { return static_cast<QWidget *>(dialog) == widget; };
    mZovDialogStack.erase(std::remove_if(mZovDialogStack.begin(), mZovDialogStack.end(), sameWidget),
                          mZovDialogStack.end());
}

bool ZovWindowManager::filterHomeKeyEvent(ZovMainWindow *window, QKeyEvent *event)
{
    if (!window || !event || event->key() != Qt::Key_Home || !isPhoneLinkApp(window->getAppId()))
        return false;
    if (!homeKeyToMenuSetting())
        return false;
    if (event->type() == QEvent::KeyPress)
        window->home();
    return true;
}

void ZovWindowManager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back && backDialog())
        return;
    ZovMainWindow *front = windowInFront();
    if (!front) {
        setFocus(Qt::TabFocusReason);
        return;
    }
    if (!filterHomeKeyEvent(front, event))
        front->keyPressEvent(event);
}

// A release with no window in front leaves the focus where it is: it may
// come up from a child that has it.
void ZovWindowManager::keyReleaseEvent(QKeyEvent *event)
{
    ZovMainWindow *front = windowInFront();
    if (!front)
        return;
    if (!filterHomeKeyEvent(front, event))
        front->keyReleaseEvent(event);
}

void ZovWindowManager::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void ZovWindowManager::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
}

void ZovWindowManager::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    ZovMainWindow *front = windowInFront();
    if (front && front->isVideoApp()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), front->isVideoAppBkTransparent() ? QColor(0, 0, 0, 0)
                                                                          : QColor(0, 0, 0));
        return;
    }
    if (mWallpaper.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }

    // Centred: the middle of a larger wallpaper, or a smaller one with black bands.
    const int w = width();
    const int h = height();
    const int pw = mWallpaper.width();
    const int ph = mWallpaper.height();
    int sx = 0, sy = 0, dx = 0, dy = 0;
    if (pw >= w)
        sx = (pw - w) >> 1;
    else
        dx = (w - pw) >> 1;
    if (ph >= h)
        sy = (ph - h) >> 1;
    else
        dy = (h - ph) >> 1;
    if (dx > 0) {
        painter.fillRect(0, 0, dx, h, Qt::black);
        painter.fillRect(dx + pw, 0, w - dx - pw, h, Qt::black);
    }
    if (dy > 0) {
        painter.fillRect(0, 0, w, dy, Qt::black);
        painter.fillRect(0, dy + ph, w, h - dy - ph, Qt::black);
    }
    painter.drawPixmap(QRect(dx, dy, w, h), mWallpaper, QRect(sx, sy, w, h));
}

void ZovWindowManager::setBackground(QString path)
{
    mWallpaperPath = path;
    // The file may come from a disk: read within the picture reader's cap.
    mWallpaper = QPixmap::fromImage(BoundedImageReader::readFile(path, size()));
    if (!mWallpaper.isNull() && mWallpaper.size() != size())
        mWallpaper = mWallpaper.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qDebug() << "load wallpaper:" << path << " size:" << mWallpaper.size();
    refreshBackground(false);
    if (!isWindowEffectDisabled())
        removeWindowSnapshots();
}

bool ZovWindowManager::stepChoiceFocus(QWidget *focus, bool next)
{
    auto *choice = qobject_cast<QAbstractButton *>(focus);
    if (!choice || !choice->isCheckable()
            || !(choice->autoExclusive() || (choice->group() && choice->group()->exclusive())))
        return false;
    QList<QAbstractButton *> row;
    if (choice->group()) {
        row = choice->group()->buttons();
    } else if (QWidget *parent = choice->parentWidget()) {
        for (QAbstractButton *b : parent->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->isCheckable() && b->autoExclusive() && !b->group())
                row << b;
        }
    }
    // Qt keeps Tab for the checked one of the row only.
    row.erase(std::remove_if(row.begin(), row.end(), [](QAbstractButton *b) {
                  return !b->isVisible() || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus;
              }), row.end());
    std::stable_sort(row.begin(), row.end(), [](QAbstractButton *a, QAbstractButton *b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const int at = row.indexOf(choice) + (next ? 1 : -1);
    if (at >= 0 && at < row.size()) {
        row.at(at)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        QCoreApplication::sendEvent(choice, &tab);
    }
    return true;
}
