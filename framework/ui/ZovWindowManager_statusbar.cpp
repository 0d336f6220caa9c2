/*
 * Mirrors the front window's title, subtitle, visibility and button focus policy onto one shared
 * status bar. updateStatusBarInfos copies the whole set, while the narrower updates refresh one
 * property and ignore a window that is not in front. Application states go straight to the bar,
 * whichever window is in front. While mStatusBar is null the updates do nothing, the geometry
 * reads as an empty rectangle and the height as 0.
 */
#include "ZovWindowManager.h"

#include "StatusBar.h"
#include "ZovMainWindow.h"

// Status-bar synchronisation: the status bar shows what the window in front
// wants.

void ZovWindowManager::createStatusBar(ZovWindowManager *manager)
{
    mStatusBar = new StatusBar(manager);
    // Screen height / 480 x 60, kept within 32 .. 72 pixels.
    const QSize screen = windowSize();
    // A height of 480 gives 60; 600 gives 75, cut to 72; 240 gives 30, raised to 32.
    const int height = qBound(32, int(double(screen.height()) / 480.0 * 60.0), 72);
    mStatusBar->resize(screen.width(), height);
    mStatusBar->move(0, 0);
}

QRect ZovWindowManager::getStatusBarGeometry()
{
    return mStatusBar ? mStatusBar->geometry() : QRect();
}

int ZovWindowManager::getStatusBarHeight()
{
    return mStatusBar ? mStatusBar->height() : 0;
}

void ZovWindowManager::updateStatusBarInfos()
{
    if (!mStatusBar)
        return;
    if (ZovMainWindow *front = windowInFront()) {
        mStatusBar->setTitle(front->windowTitle());
        mStatusBar->setSubTitle(front->getStatusBarSubTitle());
        mStatusBar->setVisible(front->isStatusBarVisible());
        mStatusBar->setButtonFocusPolicy(front->getStatusBarBtnFocusPolicy());
        mStatusBar->updateTime();
    } else {
        // With no window in front, the old window's texts must go, and the bar is forced visible
        // in case that window had hidden it.
        mStatusBar->setTitle(QString());
        mStatusBar->setSubTitle(QString());
        mStatusBar->setVisible(true);
        mStatusBar->setButtonFocusPolicy(Qt::StrongFocus);
    }
    // Raised last in both cases, so that the bar stays above its sibling widgets.
    mStatusBar->raise();
}

void ZovWindowManager::updateStatusBarVisible(ZovMainWindow *window)
{
    // A background window's change is dropped here; updateStatusBarInfos reads the current value
    // once that window is in front.
    if (mStatusBar && window && window == windowInFront())
        mStatusBar->setVisible(window->isStatusBarVisible());
}

void ZovWindowManager::updateStatusBarTitle(ZovMainWindow *window)
{
    if (mStatusBar && window && window == windowInFront())
        mStatusBar->setTitle(window->windowTitle());
}

void ZovWindowManager::updateStatusBarSubTitle(ZovMainWindow *window)
{
    if (mStatusBar && window && window == windowInFront())
        mStatusBar->setSubTitle(window->getStatusBarSubTitle());
}

void ZovWindowManager::updateStatusBarBtnFocusPolicy(ZovMainWindow *window)
{
    if (mStatusBar && window && window == windowInFront())
        mStatusBar->setButtonFocusPolicy(window->getStatusBarBtnFocusPolicy());
}

void ZovWindowManager::appStateChange(unsigned long states)
{
    if (mStatusBar)
        mStatusBar->updateAppStates(states);
}
