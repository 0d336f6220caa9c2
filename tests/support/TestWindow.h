/*
 * Turns the calls the framework makes on a window into lines of text in one list, so that a test
 * can compare what was called and in which order. Visibility and key calls also go on to
 * ZovMainWindow, while the other recorded hooks end here without running the base version. The
 * public fields steer the window and may be changed between calls. TestTopWindow puts the same
 * recorder under the window manager, hidden at first.
 */
#pragma once

#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovWindowManager.h"

#include <QKeyEvent>
#include <QStringList>

#include <functional>

// The window fixture: records every hook the framework calls on it.
class TestWindow : public ZovMainWindow
{
public:
    explicit TestWindow(unsigned appId, bool modeApp = false)
        : ZovMainWindow(appId), modeApp(modeApp) {}

    // Oldest first. Nothing here clears it, so a test of a single step empties it beforehand.
    QStringList hooks;
    int shows = 0;               // setVisible(true) calls
    bool modeApp = false;
    QString retranslatedTitle;   // set as title by retranslateUi when not empty
    std::function<void()> homeAction;   // run when the window is sent home

    bool isModeApp() override { return modeApp; }
    void setVisible(bool visible) override
    {
        if (visible)
            ++shows;
        ZovMainWindow::setVisible(visible);
    }
    void onLoadUiSkin() override { hooks << QStringLiteral("loadSkin"); }
    void onHomeEvent() override
    {
        // Recorded before homeAction runs, so hooks the action sets off come after it.
        hooks << QStringLiteral("homeEvent");
        if (homeAction)
            homeAction();
    }
    void onBackEvent() override { hooks << QStringLiteral("backEvent"); }
    void onVisibleChange(bool visible) override
    {
        hooks << QStringLiteral("visibleChange %1").arg(visible ? "true" : "false");
    }
    void setRealVisible(bool visible) override
    {
        // Written before the base call, so the effect state is the one on entry.
        hooks << QStringLiteral("realVisible %1 effect %2")
                         .arg(visible ? "true" : "false", hasWinodwEffect() ? "on" : "off");
        ZovMainWindow::setRealVisible(visible);
    }
    void retranslateUi() override
    {
        hooks << QStringLiteral("retranslate");
        if (!retranslatedTitle.isEmpty())
            setWindowTitle(retranslatedTitle);
    }
    void zovAppNotify(ZovEvent *event) override
    {
        hooks << QStringLiteral("notify 0x%1").arg(event->getParam(), 0, 16);
    }
    void zovAppStateChange(unsigned long long states, unsigned long long changed) override
    {
        hooks << QStringLiteral("appState 0x%1 0x%2").arg(states, 0, 16).arg(changed, 0, 16);
    }
    void zovAudioFocusChange(AppIdDefine newApp, AppIdDefine oldApp) override
    {
        hooks << QStringLiteral("audioFocus %1 %2").arg(newApp).arg(oldApp);
    }
    void onRecvProtocol(const QByteArray &bytes) override
    {
        hooks << QStringLiteral("protocol ") + QString::fromLatin1(bytes.toHex());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // A held Key_A gives "keyPress 0x41 repeat", its first press "keyPress 0x41".
        hooks << QStringLiteral("keyPress 0x%1%2").arg(event->key(), 0, 16)
                         .arg(event->isAutoRepeat() ? " repeat" : "");
        ZovMainWindow::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        hooks << QStringLiteral("keyRelease 0x%1").arg(event->key(), 0, 16);
        ZovMainWindow::keyReleaseEvent(event);
    }
};

// A window of the top-window kind, in front of every app window.
class TestTopWindow : public TestWindow
{
public:
    explicit TestTopWindow(unsigned appId) : TestWindow(appId)
    {
        // The manager, as parent, deletes this window with itself.
        setParent(ZovWindowManager::instance(),
                  Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        // The qualified call goes round the setVisible overrides of TestWindow and ZovMainWindow.
        QWidget::setVisible(false);
    }
};
