#include "ZovWindowManager.h"

#include "ZovMainWindow.h"

// Status-bar synchronisation: the status bar shows what the window in front
// wants. The window manager has no status bar yet, so queries answer "none"
// and the updates have nothing to keep in step.

QRect ZovWindowManager::getStatusBarGeometry()
{
    return QRect();
}

int ZovWindowManager::getStatusBarHeight()
{
    return 0;
}

void ZovWindowManager::updateStatusBarInfos()
{
}

void ZovWindowManager::updateStatusBarVisible(ZovMainWindow *window)
{
    Q_UNUSED(window)
}

void ZovWindowManager::updateStatusBarTitle(ZovMainWindow *window)
{
    Q_UNUSED(window)
}

void ZovWindowManager::updateStatusBarSubTitle(ZovMainWindow *window)
{
    Q_UNUSED(window)
}

void ZovWindowManager::updateStatusBarBtnFocusPolicy(ZovMainWindow *window)
{
    Q_UNUSED(window)
}

void ZovWindowManager::appStateChange(unsigned long states)
{
    Q_UNUSED(states)
}
