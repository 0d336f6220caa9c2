/*
 * Decides which application window is on screen and swaps windows when one is pushed, popped or
 * destroyed. Windows flagged to stay on top have their own stack beside the one for the others,
 * and a current top window goes before the current app window. A switch first updates stack and
 * pointer, then with painting off hides the old window, shows the new one and may start an effect.
 * Home and back deal with dialogs before they reach the windows. Stacks, current pointers and the
 * paint counter are static, and calls that stop painting must be paired with calls that resume it.
 */
#include "ZovWindowManager.h"

#include "ZovApplication.h"
#include "ZovBackgroundMode_p.h"
#include "ZovDialog.h"
#include "ZovMainWindow.h"
#include "ZovWindowSystem.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>

#include <algorithm>

ZovWindowManager *ZovWindowManager::sInstance = nullptr;
// Newest window last. A push removes the window before appending it, so a stack holds it once, and
// the functions here keep each current pointer at the last entry of its stack, or null when that
// is empty.
QList<ZovMainWindow *> ZovWindowManager::mAppWindowStack;
QList<ZovMainWindow *> ZovWindowManager::mTopWindowStack;
ZovMainWindow *ZovWindowManager::mCurMainWindow = nullptr;
ZovMainWindow *ZovWindowManager::mCurTopMainWindow = nullptr;
StatusBar *ZovWindowManager::mStatusBar = nullptr;
int ZovWindowManager::mDisablePaintCount = 0;

namespace {

// Effect request: kind, hidden app id, shown app id, sequence number.
enum { EffectPush = 1, EffectPop = 2 };

} // namespace

bool ZovUi::backgroundModeSetting()
{
    // Read on the first call and kept for the whole process; a first call without a ZovApplication
    // instance fixes the answer at false.
    static const bool on = [] {
        ZovApplication *app = ZovApplication::instance();
        return app && app->getFactorySetting(QStringLiteral("EnableBackgroundMode"), 0).toUInt() == 1;
    }();
    return on;
}

ZovWindowManager::ZovWindowManager()
    : QMainWindow(nullptr)
{
    initEffect();
    mCentralWidget.setParent(this);
    setCentralWidget(&mCentralWidget);
    resize(windowSize());
    setObjectName(QStringLiteral("ZovWindowManager"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("ZovWindowManager{background:transparent;}"));
    createStatusBar(this);
    connect(qApp, &QApplication::focusChanged, this, &ZovWindowManager::onFocusChange);
}

// Never deleted while the process runs.
ZovWindowManager::~ZovWindowManager() = default;

ZovWindowManager *ZovWindowManager::instance()
{
    // sInstance is still null while the constructor runs, so code called from there must not ask
    // for instance(), or it would build a second manager.
    if (!sInstance)
        sInstance = new ZovWindowManager;
    return sInstance;
}

QSize ZovWindowManager::windowSize()
{
    return ZovApplication::getScreenSize();
}

bool ZovWindowManager::isTopWindow(const ZovMainWindow *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    // Both flags are needed; a window with just one of them goes on the app stack.
    return flags.testFlag(Qt::WindowStaysOnTopHint) && flags.testFlag(Qt::X11BypassWindowManagerHint);
}

ZovMainWindow *ZovWindowManager::windowInFront()
{
    return mCurTopMainWindow ? mCurTopMainWindow : mCurMainWindow;
}

// Brings the window in front on screen when it is hidden; sets
// *effectPossible when it had to be shown.
void ZovWindowManager::showFront(ZovMainWindow *front, bool *effectPossible)
{
    if (!front)
        return;
    // isHidden() tells the window's own state. An app window that is out of sight only because the
    // central widget is hidden does not count as hidden, so it is not shown a second time and
    // allows no effect.
    if (front->isHidden()) {
        front->setRealVisible(true);
        refreshBackground(false);
        *effectPossible = true;
    }
}

void ZovWindowManager::syncCentralWidget()
{
    if (!sInstance)
        return;
    if (mCurTopMainWindow) {
        // Takes the app windows inside the central widget off the screen while leaving their own
        // hidden state as it was.
        sInstance->mCentralWidget.hide();
        setZovDialogCanVisible(false);
    } else {
        sInstance->mCentralWidget.show();
    }
}

void ZovWindowManager::pushZovMainWindow(ZovMainWindow *window)
{
    if (!window || window == mCurTopMainWindow || window == mCurMainWindow)
        return;

    unsigned int request[4] = { EffectPush, 0, 0, 0 };
    ZovMainWindow *toHide = nullptr;
    if (isTopWindow(window)) {
        // Pushing a window that is already further down moves it to the end, so later pops go back
        // in order of last use.
        mTopWindowStack.removeAll(window);
        mTopWindowStack.append(window);
        toHide = mCurTopMainWindow;
        mCurTopMainWindow = window;
    } else {
        mAppWindowStack.removeAll(window);
        mAppWindowStack.append(window);
        toHide = mCurMainWindow;
        mCurMainWindow = window;
    }
    // Not always the pushed window. If app window B is pushed over A while top window T is
    // current, A is hidden and B becomes current, but T stays in front; B is shown once T is
    // popped.
    ZovMainWindow *toShow = windowInFront();

    // Between hiding the old window and showing the new one neither is on screen; painting is off
    // so that this gap is not drawn.
    disablePainting();
    if (toHide) {
        toHide->setRealVisible(false);
        request[1] = toHide->getAppId();
    }
    bool effectPossible = false;
    if (toShow) {
        showFront(toShow, &effectPossible);
        request[2] = toShow->getAppId();
        updateStatusBarInfos();
    }
    syncCentralWidget();
    if (effectPossible && window->hasWinodwEffect())
        startWindowEffect(request);
    enablePainting();
    if (sInstance) {
        sInstance->update();
        // Draws now instead of waiting for the event loop. If an outer disablePainting() is still
        // open, updates remain off and this draws nothing.
        sInstance->repaint();
    }
}

void ZovWindowManager::popZovMainWindow(ZovMainWindow *window)
{
    if (!window)
        return;

    unsigned int request[4] = { EffectPop, 0, 0, 0 };
    ZovMainWindow *toHide = nullptr;
    // Only popping a current window changes the front. With A, B and C on the app stack, popping C
    // makes B current, while popping A just takes it off the stack and leaves toHide null.
    if (mTopWindowStack.removeAll(window) > 0) {
        if (window == mCurTopMainWindow) {
            mCurTopMainWindow = mTopWindowStack.isEmpty() ? nullptr : mTopWindowStack.last();
            toHide = window;
        }
    } else if (mAppWindowStack.removeAll(window) > 0 && window == mCurMainWindow) {
        mCurMainWindow = mAppWindowStack.isEmpty() ? nullptr : mAppWindowStack.last();
        toHide = window;
    }
    ZovMainWindow *toShow = windowInFront();

    disablePainting();
    if (toHide) {
        request[1] = toHide->getAppId();
        toHide->setRealVisible(false);
    }
    bool effectPossible = false;
    if (toShow) {
        showFront(toShow, &effectPossible);
        updateStatusBarInfos();
        request[2] = toShow->getAppId();
    }
    syncCentralWidget();
    refocusAfterSwitch(toHide);
    // The popped window is still read here after being hidden, so setRealVisible(false) must not
    // delete it.
    if (effectPossible && window->hasWinodwEffect())
        startWindowEffect(request);
    enablePainting();
    if (sInstance) {
        sInstance->update();
        sInstance->repaint();
    }
}

void ZovWindowManager::windowDestroyed(ZovMainWindow *window)
{
    if (!window)
        return;
    const bool wasTop = mTopWindowStack.removeAll(window) > 0;
    const bool wasApp = mAppWindowStack.removeAll(window) > 0;
    if (!wasTop && !wasApp && window != mCurTopMainWindow && window != mCurMainWindow)
        return;

    // Must be asked before the pointers change below; afterwards windowInFront() would already
    // name the successor.
    const bool wasInFront = window == windowInFront();
    if (window == mCurTopMainWindow)
        mCurTopMainWindow = mTopWindowStack.isEmpty() ? nullptr : mTopWindowStack.last();
    if (window == mCurMainWindow)
        mCurMainWindow = mAppWindowStack.isEmpty() ? nullptr : mAppWindowStack.last();
    if (!wasInFront)
        return;

    // The window is going away: bring back the one before it, as a pop
    // would, without touching the dying window.
    disablePainting();
    bool effectPossible = false;
    if (ZovMainWindow *front = windowInFront()) {
        showFront(front, &effectPossible);
        updateStatusBarInfos();
    }
    syncCentralWidget();
    enablePainting();
    if (sInstance)
        sInstance->update();
}

void ZovWindowManager::widgetDestory(QWidget *widget)
{
    if (!widget)
        return;
    // By now the object is only a QWidget: compare addresses, never cast down.
    auto sameWidget = [widget](ZovMainWindow *window) {
        return static_cast<QWidget *>(window) == widget;
    };
    // Mends only stacks and pointers. Unlike windowDestroyed() it does not call showFront() for
    // the successor.
    mAppWindowStack.erase(std::remove_if(mAppWindowStack.begin(), mAppWindowStack.end(), sameWidget),
                          mAppWindowStack.end());
    mTopWindowStack.erase(std::remove_if(mTopWindowStack.begin(), mTopWindowStack.end(), sameWidget),
                          mTopWindowStack.end());
    if (mCurMainWindow && sameWidget(mCurMainWindow))
        mCurMainWindow = mAppWindowStack.isEmpty() ? nullptr : mAppWindowStack.last();
    if (mCurTopMainWindow && sameWidget(mCurTopMainWindow))
        mCurTopMainWindow = mTopWindowStack.isEmpty() ? nullptr : mTopWindowStack.last();
    forgetDestroyedWidget(widget);
}

unsigned ZovWindowManager::getCurWindowAppId()
{
    // Looks at the app stack's window only: a top window in front does not change the answer.
    return mCurMainWindow ? mCurMainWindow->getAppId() : APP_ID_MAIN;
}

bool ZovWindowManager::isAppVisible(unsigned appId)
{
    return (mCurMainWindow && mCurMainWindow->getAppId() == appId)
            || (mCurTopMainWindow && mCurTopMainWindow->getAppId() == appId);
}

ZovMainWindow *ZovWindowManager::getMainWindowFromAppId(unsigned appId)
{
    // Searches the app stack alone, oldest first, so of several windows with the same id the one
    // lowest in the stack is returned.
    for (ZovMainWindow *window : qAsConst(mAppWindowStack)) {
        if (window && window->getAppId() == appId)
            return window;
    }
    return nullptr;
}

void ZovWindowManager::home()
{
    disablePainting();
    backDialog();
    backAllDialog();

    // Guarded: a window sent home may make others go away on the way.
    QList<QPointer<ZovMainWindow>> others;
    // The windows are copied out because home() may change the stacks, which must not happen while
    // they are being walked.
    for (ZovMainWindow *window : qAsConst(mTopWindowStack)) {
        if (window != mCurTopMainWindow)
            others.append(window);
    }
    for (ZovMainWindow *window : qAsConst(mAppWindowStack)) {
        if (window != mCurMainWindow)
            others.append(window);
    }
    for (const QPointer<ZovMainWindow> &window : qAsConst(others)) {
        if (window && window->getAppId() != APP_ID_LAUNCHER)
            window->home();
    }
    enablePainting();

    // The current windows go last, with this function's hold on painting released. Each pointer is
    // read only now, because the calls before it may have changed which window is current.
    if (mCurMainWindow)
        mCurMainWindow->home();
    if (mCurTopMainWindow)
        mCurTopMainWindow->home();
}

// Closes the topmost thing that is not an app window: a modal widget, a
// popup, another active window, or the newest dialog that takes back.
bool ZovWindowManager::backDialog()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<ZovDialog *>(modal))
            dialog->back();
        else
            modal->close();
        return true;
    }
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    QWidget *active = QApplication::activeWindow();
    if (auto *dialog = qobject_cast<ZovDialog *>(active)) {
        dialog->back();
        // A dialog that is still visible after back() does not end the search, which goes on with
        // the dialog stack.
        if (!dialog->isVisible())
            return true;
    } else if (active && active != sInstance) {
        active->close();
        return true;
    }
    // Newest first, passing over dialogs that do not take back. True tells back() that the event
    // is used up and no window should get it.
    for (int i = mZovDialogStack.size() - 1; i >= 0; --i) {
        ZovDialog *dialog = mZovDialogStack.at(i);
        if (dialog && dialog->isEnableBackEvent()) {
            dialog->back();
            return true;
        }
    }
    return false;
}

void ZovWindowManager::back()
{
    if (backDialog())
        return;
    ZovMainWindow *front = windowInFront();
    if (!front)
        return;
    if (ZovUi::backgroundModeSetting())
        front->home();
    else
        front->back();
}

void ZovWindowManager::backAllAppWindow(unsigned appId)
{
    QList<QPointer<ZovMainWindow>> closing;
    for (ZovMainWindow *window : qAsConst(mAppWindowStack)) {
        // Spares the given app and the launcher. Top windows are not in this stack and so stay
        // open too.
        if (window->getAppId() != appId && window->getAppId() != APP_ID_LAUNCHER)
            closing.append(window);
    }
    // A dialog open in a window that closes ends first, unanswered: its
    // loop must not go on over a window that is gone.
    QList<QPointer<ZovDialog>> dialogs;
    for (int i = mZovDialogStack.size() - 1; i >= 0; --i) {
        ZovDialog *dialog = mZovDialogStack.at(i);
        for (const QPointer<ZovMainWindow> &window : qAsConst(closing)) {
            if (dialog && window && window->isAncestorOf(dialog))
                dialogs.append(dialog);
        }
    }
    // Dialogs are rejected before any window goes back. Both lists hold guarded pointers, because
    // closing one entry may delete another.
    disablePainting();
    for (const QPointer<ZovDialog> &dialog : qAsConst(dialogs)) {
        if (dialog)
            dialog->reject();
    }
    for (const QPointer<ZovMainWindow> &window : qAsConst(closing)) {
        if (window)
            window->back();
    }
    enablePainting();
}

void ZovWindowManager::disablePainting()
{
    // Only the step from 0 to 1 switches painting off; nested calls just count. After two disables
    // the first enable lowers the count to 1 and painting stays off, and the second brings it
    // back.
    if (++mDisablePaintCount == 1) {
        if (sInstance)
            sInstance->setUpdatesEnabled(false);
        ZovWindowSystem::enablePainting(false);
    }
}

void ZovWindowManager::enablePainting()
{
    if (mDisablePaintCount > 1) {
        --mDisablePaintCount;
        return;
    }
    // A surplus call arrives with the count at 0. It keeps it there instead of going negative and
    // switches painting on again.
    mDisablePaintCount = 0;
    if (sInstance)
        sInstance->setUpdatesEnabled(true);
    ZovWindowSystem::enablePainting(true);
}

int ZovWindowManager::releasePainting()
{
    const int depth = mDisablePaintCount;
    if (depth > 0) {
        // Drops all nested holds at once: at depth 3 the count is set to 1, a single enable brings
        // it to 0, and 3 is returned. The caller must give that number to restorePainting(), or
        // the outer holds are lost.
        mDisablePaintCount = 1;
        enablePainting();
    }
    return depth;
}

void ZovWindowManager::restorePainting(int depth)
{
    // Adds to the present count, so after a release the same depth is reached again; a depth of 0
    // does nothing.
    for (int i = 0; i < depth; ++i)
        disablePainting();
}

void ZovWindowManager::refreshBackground(bool force)
{
    Q_UNUSED(force)
    if (sInstance)
        sInstance->update();
}

void ZovWindowManager::setZovDialogCanVisible(bool visible)
{
    Q_UNUSED(visible)
}

void ZovWindowManager::setTopZovDialogVisible(bool visible)
{
    Q_UNUSED(visible)
}

void ZovWindowManager::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    // Logs the requested state, then the one the base call really led to.
    qDebug() << "ZovWindowManager::setVisible" << (visible ? "true" : "false")
             << (isVisible() ? "true" : "false");
}
