/*
 * Drives the window manager through show(), hide(), home(), back() and the destruction of windows,
 * then compares three records: the hooks each TestWindow logged, the events the host application
 * received, and the manager's own answers. The manager lives as long as the program, so window()
 * notes each window it creates and cleanup() deletes them to empty the stacks again. Within a test
 * the logs are cleared just before the step of interest, so the comparison covers that step alone,
 * including the order of its requests.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "StatusBar.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

// Window stacks, home and back, painting suspension. The program runs twice:
// once as shipped and once with ZOV_TEST_FACTORY_CONFIG naming factory
// settings (background mode) written before any window exists.
class tst_ZovWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void managerIsOneFramelessTopLevel();
    void pushTwoThenPop();
    void popOfWindowNotInFront();
    void pushCurrentAgainDoesNothing();
    void modeAppRequestsFollowShown();
    void topWindowHidesCentralWidget();
    void homeBringsLauncherToFront();
    void homeSurvivesWindowsDestroyedOnTheWay();
    void homeSendsTopWindowsHome();
    void backClosesOrSendsHome();
    void backClosesPopupOrModalFirst_data();
    void backClosesPopupOrModalFirst();
    void backWithNothingOpen();
    void backAllAppWindowKeepsAppAndLauncher();
    void launcherVisibilityNotices_data();
    void launcherVisibilityNotices();
    void queries();
    void destroyedWindowLeavesStacks();
    void destroyedWindowInFrontBringsPreviousBack();
    void destroyNoticeForPlainWidget();
    void destroyNoticeTakesWindowOffStacks();
    void paintingNests();
    void statusBarPresent();

private:
    // The cast is unchecked, so the application object has to be a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    TestWindow *window(unsigned appId, bool modeApp = false);
    QStringList requests() const;
    QStringList launcherNotices() const;
    static bool backgroundMode();

    // Some tests delete windows themselves. The guarded pointers turn null then, and cleanup()
    // deletes nothing twice.
    QList<QPointer<TestWindow>> m_windows;
};

bool tst_ZovWindowManager::backgroundMode()
{
    return ZovTest::factoryConfigHas("EnableBackgroundMode=1");
}

TestWindow *tst_ZovWindowManager::window(unsigned appId, bool modeApp)
{
    auto *w = new TestWindow(appId, modeApp);
    m_windows.append(w);
    return w;
}

// Window requests the main program received, as "<app> 0x<request>".
QStringList tst_ZovWindowManager::requests() const
{
    return app()->windowRequests();
}

// Launcher-visible notices (0x5015) the main program received, as "<app> <visible>".
QStringList tst_ZovWindowManager::launcherNotices() const
{
    QStringList list;
    for (const TestHostApp::Received &r : qAsConst(app()->received)) {
        if (r.type == ZOV_EVENT_NOTIFY && r.p1 == APP_NOTIFY_LAUNCHER_VISIBLE)
            list << QStringLiteral("%1 %2").arg(r.source).arg(r.p2);
    }
    return list;
}

void tst_ZovWindowManager::initTestCase()
{
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());

    ZovWindowManager *manager = ZovWindowManager::instance();
    // Registered before show(), which must print exactly this text; Qt Test fails the function if
    // the message does not come.
    QTest::ignoreMessage(QtDebugMsg, "ZovWindowManager::setVisible true true");
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_ZovWindowManager::init()
{
    // Also drops what initTestCase() caused, which no cleanup() has cleared before the first test.
    app()->received.clear();
}

void tst_ZovWindowManager::cleanup()
{
    // Newest first, so a launcher created at the start of a test goes after the windows that
    // covered it. Deleting a pointer that has turned null does nothing.
    while (!m_windows.isEmpty())
        delete m_windows.takeLast();
    // Events queued by the deletions are delivered before the list is cleared; the other way round
    // they would show up in the next test.
    QCoreApplication::processEvents();
    app()->received.clear();
}

void tst_ZovWindowManager::managerIsOneFramelessTopLevel()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    QCOMPARE(manager, ZovWindowManager::instance());
    QCOMPARE(manager->objectName(), QStringLiteral("ZovWindowManager"));
    QVERIFY(manager->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(manager->isWindow());
    QCOMPARE(manager->size(), ZovWindowManager::windowSize());
    QVERIFY(manager->centralWidget());

    TestWindow *a = window(2);
    // App windows are children of the central widget and not windows of their own, so hiding that
    // one widget takes all of them off the screen.
    QCOMPARE(a->parentWidget(), manager->centralWidget());
    QVERIFY(!a->isWindow());
    QCOMPARE(a->size(), ZovWindowManager::windowSize());
    QVERIFY(a->isHidden());
}

void tst_ZovWindowManager::pushTwoThenPop()
{
    TestWindow *a = window(2);
    TestWindow *b = window(6);

    a->show();
    QVERIFY(a->isVisible());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    b->show();
    QVERIFY(a->isHidden());
    QVERIFY(b->isVisible());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), b);
    QCOMPARE(a->getAppRunningState(), int(ZovMainWindow::Background));
    QCOMPARE(b->getAppRunningState(), int(ZovMainWindow::Foreground));
    // Only the window coming to the front sends a request; the one being covered sends none.
    QCOMPARE(requests(), QStringList({ "2 0x1001", "6 0x1001" }));
    // Delivers what the two shows have queued, so that it is not mixed with the effects of the
    // hide below.
    QCoreApplication::processEvents();

    app()->received.clear();
    b->hide();
    QVERIFY(b->isHidden());
    QVERIFY(a->isVisible());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    QCOMPARE(requests(), QStringList({ "2 0x1001" }));

    // The hidden window hears of it once the event loop runs.
    QTRY_COMPARE(b->hooks.filter("visibleChange"),
                 QStringList({ "visibleChange true", "visibleChange false" }));
    // This window was shown and covered before the event loop ran, and its log starts with false:
    // the first showing left no entry of its own.
    QCOMPARE(a->hooks.filter("visibleChange"),
             QStringList({ "visibleChange false", "visibleChange true" }));
}

void tst_ZovWindowManager::popOfWindowNotInFront()
{
    TestWindow *a = window(2);
    TestWindow *b = window(6);
    a->show();
    b->show();
    a->hooks.clear();
    b->hooks.clear();
    app()->received.clear();

    // The window is already hidden because it is covered, so nothing changes on screen. The call
    // must still take it off the stack, or closing the other window would bring it back.
    a->hide();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), b);
    QVERIFY(b->isVisible());
    QVERIFY(a->hooks.filter("realVisible").isEmpty());
    QVERIFY(b->hooks.filter("realVisible").isEmpty());
    QVERIFY(requests().isEmpty());

    // A is off the stack: closing B leaves nothing in front.
    b->hide();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), static_cast<ZovMainWindow *>(nullptr));
    QVERIFY(a->isHidden());
}

void tst_ZovWindowManager::pushCurrentAgainDoesNothing()
{
    // Created as a mode app, so a repeated 0x1000 request would be noticed as well as a repeated
    // 0x1001.
    TestWindow *a = window(2, true);
    a->show();
    a->hooks.clear();
    app()->received.clear();

    a->show();
    QVERIFY(a->hooks.isEmpty());
    QVERIFY(requests().isEmpty());
}

void tst_ZovWindowManager::modeAppRequestsFollowShown()
{
    TestWindow *a = window(2, true);
    a->show();
    // The mode app flag adds a second request, 0x1000, and it must come after the 0x1001 sent for
    // coming to the front.
    QCOMPARE(requests(), QStringList({ "2 0x1001", "2 0x1000" }));
}

void tst_ZovWindowManager::topWindowHidesCentralWidget()
{
    QWidget *central = ZovWindowManager::instance()->centralWidget();
    TestWindow *a = window(2);
    a->show();

    auto *top = new TestTopWindow(14);
    m_windows.append(top);
    top->show();
    QVERIFY(top->isVisible());
    QVERIFY(central->isHidden());
    QVERIFY(!a->isVisible());
    // Top windows do not count as the current main window: the app window below keeps that place,
    // and its app id is still reported.
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), 2u);
    QVERIFY(ZovWindowManager::isAppVisible(14));
    // The answer stays true although the widget itself is not visible. Being under a top window
    // does not count as covered here, while being under another app window does, as queries()
    // shows.
    QVERIFY(ZovWindowManager::isAppVisible(2));

    // An app window pushed under the top window becomes current but stays hidden.
    TestWindow *c = window(6);
    app()->received.clear();
    c->show();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), c);
    QVERIFY(c->isHidden());
    // The request is held back while the top window covers everything. It is sent once the top
    // window hides and the app window really appears.
    QVERIFY(requests().isEmpty());

    top->hide();
    QVERIFY(!central->isHidden());
    QVERIFY(c->isVisible());
    QVERIFY(top->isHidden());
    QCOMPARE(requests(), QStringList({ "6 0x1001" }));
}

void tst_ZovWindowManager::homeBringsLauncherToFront()
{
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    TestWindow *radio = window(APP_ID_RADIO);
    launcher->show();
    music->show();
    radio->show();
    app()->received.clear();

    ZovWindowManager::home();

    // Music lies behind and goes home first with 0x1002. The launcher (10) then comes to the front
    // with 0x1001, and only after that does radio, the window it replaces, get its 0x1002.
    // Changing the order in home() breaks this comparison.
    QCOMPARE(requests(), QStringList({ "2 0x1002", "10 0x1001", "6 0x1002" }));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
    QVERIFY(launcher->isVisible());
    QVERIFY(music->isHidden());
    QVERIFY(radio->isHidden());
    QVERIFY(music->hooks.contains("homeEvent"));
    QVERIFY(radio->hooks.contains("homeEvent"));
    QVERIFY(!launcher->hooks.contains("homeEvent"));
    QCOMPARE(music->getAppRunningState(), int(ZovMainWindow::Background));
    QCOMPARE(radio->getAppRunningState(), int(ZovMainWindow::Background));

    // Music and radio left the stack: closing the launcher leaves nothing.
    app()->received.clear();
    launcher->hide();
    QVERIFY(requests().isEmpty());
    // App id 1 is the answer when no app window is on the stack.
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), 1u);
}

void tst_ZovWindowManager::homeSurvivesWindowsDestroyedOnTheWay()
{
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    QPointer<TestWindow> video = window(APP_ID_VIDEO);
    TestWindow *radio = window(APP_ID_RADIO);
    launcher->show();
    music->show();
    video->show();
    radio->show();
    // Video lies between music and radio, so it dies in the middle of the walk, just before its
    // own turn. home() must therefore notice windows that vanish while it calls the others, and no
    // request for app 7 may appear.
    music->homeAction = [&video] { delete video; };
    app()->received.clear();

    ZovWindowManager::home();

    QVERIFY(video.isNull());
    QCOMPARE(requests(), QStringList({ "2 0x1002", "10 0x1001", "6 0x1002" }));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
}

// Top windows go home with the rest: the one in front last, and the
// launcher comes back once none is left.
void tst_ZovWindowManager::homeSendsTopWindowsHome()
{
    QWidget *central = ZovWindowManager::instance()->centralWidget();
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    launcher->show();
    music->show();
    auto *lower = new TestTopWindow(14);
    auto *upper = new TestTopWindow(15);
    m_windows << lower << upper;
    lower->show();
    upper->show();
    QVERIFY(upper->isVisible());
    QVERIFY(central->isHidden());

    ZovWindowManager::home();

    QVERIFY(lower->hooks.contains("homeEvent"));
    QVERIFY(upper->hooks.contains("homeEvent"));
    QVERIFY(music->hooks.contains("homeEvent"));
    QVERIFY(lower->isHidden());
    QVERIFY(upper->isHidden());
    // The launcher is a child of the central widget, so that has to be shown again before the
    // launcher can be visible.
    QVERIFY(!central->isHidden());
    QVERIFY(launcher->isVisible());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
    QVERIFY(!ZovWindowManager::isAppVisible(14));
    QVERIFY(!ZovWindowManager::isAppVisible(15));
}

void tst_ZovWindowManager::backClosesOrSendsHome()
{
    TestWindow *a = window(2);
    TestWindow *b = window(6);
    a->show();
    b->show();
    app()->received.clear();

    ZovWindowManager::back();

    QVERIFY(a->isVisible());
    QVERIFY(b->isHidden());
    // In both modes the previous window comes to the front before the leaving one sends its
    // request. Background mode treats back like home: 0x1002, homeEvent, and the app keeps running
    // in the background. Otherwise the app is closed: 0x1003, backEvent, and it no longer counts
    // as running.
    if (backgroundMode()) {
        QCOMPARE(requests(), QStringList({ "2 0x1001", "6 0x1002" }));
        QCOMPARE(b->getAppRunningState(), int(ZovMainWindow::Background));
        QVERIFY(b->hooks.contains("homeEvent"));
        QVERIFY(!b->hooks.contains("backEvent"));
    } else {
        QCOMPARE(requests(), QStringList({ "2 0x1001", "6 0x1003" }));
        QCOMPARE(b->getAppRunningState(), int(ZovMainWindow::NotRunning));
        QVERIFY(b->hooks.contains("backEvent"));
        QVERIFY(!b->hooks.contains("homeEvent"));
    }
}

void tst_ZovWindowManager::backClosesPopupOrModalFirst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("popup menu") << "popup";
    QTest::newRow("modal plain dialog") << "modal";
}

// An open popup or modal widget takes the back key; the window in front
// keeps its place until the next one.
void tst_ZovWindowManager::backClosesPopupOrModalFirst()
{
    QFETCH(QString, kind);
    TestWindow *a = window(2);
    TestWindow *b = window(6);
    a->show();
    b->show();
    b->hooks.clear();
    app()->received.clear();

    // The widgets have no parent, so this pointer owns them. back() may close them but must not
    // delete them, since their visibility is read afterwards.
    QScopedPointer<QWidget> open;
    if (kind == QLatin1String("popup")) {
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Item"));
        open.reset(menu);
        menu->popup(QPoint(10, 10));
        // Retries, because the popup may become the active one only after some events have been
        // handled.
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    } else {
        auto *dialog = new QDialog;
        open.reset(dialog);
        dialog->setModal(true);
        dialog->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), dialog);
    }

    ZovWindowManager::back();
    QVERIFY(!open->isVisible());
    QVERIFY(b->isVisible());
    // The pattern matches both homeEvent and backEvent, so neither may have reached the window in
    // front.
    QVERIFY(b->hooks.filter(QRegularExpression(QStringLiteral("Event$"))).isEmpty());
    QVERIFY(requests().isEmpty());

    ZovWindowManager::back();
    QVERIFY(b->isHidden());
    QVERIFY(a->isVisible());
}

void tst_ZovWindowManager::backWithNothingOpen()
{
    // With no dialog open backDialog() reports false, and back() on an empty stack must end
    // without a request.
    QVERIFY(!ZovWindowManager::backDialog());
    ZovWindowManager::back();
    QVERIFY(requests().isEmpty());
}

void tst_ZovWindowManager::backAllAppWindowKeepsAppAndLauncher()
{
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    TestWindow *radio = window(APP_ID_RADIO);
    TestWindow *video = window(APP_ID_VIDEO);
    launcher->show();
    radio->show();
    video->show();
    music->show();
    app()->received.clear();

    ZovWindowManager::backAllAppWindow(APP_ID_MUSIC);

    // The windows close from the bottom of the stack: radio (6), then video (7). Music is the app
    // to keep and already in front, so it sends nothing, and the launcher is spared although it
    // was not named.
    QCOMPARE(requests(), QStringList({ "6 0x1003", "7 0x1003" }));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), music);
    QVERIFY(music->isVisible());
    QVERIFY(!launcher->hooks.contains("backEvent"));
}

void tst_ZovWindowManager::launcherVisibilityNotices_data()
{
    // Steps: "show N", "hide N", "home", "back", with N an app id (10 the
    // launcher).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("notices");

    QTest::newRow("covered, home")
            << QStringList{ "show 10", "show 2", "home" } << QStringList{ "10 1", "10 0", "10 1" };
    // The second covering window adds no second "10 0", as the launcher is out of sight already.
    // The first back uncovers app 2 and only the second one uncovers the launcher, hence a single
    // closing "10 1".
    QTest::newRow("covered twice, back twice")
            << QStringList{ "show 10", "show 2", "show 6", "back", "back" } << QStringList{ "10 1", "10 0", "10 1" };
    QTest::newRow("covering window hides itself")
            << QStringList{ "show 10", "show 2", "hide 2" } << QStringList{ "10 1", "10 0", "10 1" };
    QTest::newRow("shown again while in front")
            << QStringList{ "show 10", "show 10" } << QStringList{ "10 1" };
    // Hiding the covered launcher sends nothing, because "10 0" went out when it was covered. It
    // is then off the stack, so hiding app 2 does not bring it back.
    QTest::newRow("closed while covered")
            << QStringList{ "show 10", "show 2", "hide 10", "hide 2" } << QStringList{ "10 1", "10 0" };
    QTest::newRow("closed in front") << QStringList{ "show 10", "hide 10" } << QStringList{ "10 1", "10 0" };
    // Without a launcher window, even home must produce no notice.
    QTest::newRow("other windows only") << QStringList{ "show 2", "show 6", "back", "home" } << QStringList();
}

void tst_ZovWindowManager::launcherVisibilityNotices()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, notices);
    QMap<unsigned, TestWindow *> windows;
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        // A single word other than "home" runs back(), and in two-word steps any verb other than
        // "show" hides, so a misspelt step would not be reported.
        if (words.size() == 1) {
            if (words.at(0) == QLatin1String("home"))
                ZovWindowManager::home();
            else
                ZovWindowManager::back();
            continue;
        }
        const unsigned appId = words.at(1).toUInt();
        // The window is created when its id first appears and used again after that, so "show 10"
        // twice acts on the same window.
        if (!windows.contains(appId))
            windows.insert(appId, window(appId));
        windows.value(appId)->setVisible(words.at(0) == QLatin1String("show"));
    }
    QCOMPARE(launcherNotices(), notices);
}

void tst_ZovWindowManager::queries()
{
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), 1u);
    QVERIFY(!ZovWindowManager::getMainWindowFromAppId(2));

    TestWindow *first = window(2);
    TestWindow *radio = window(6);
    TestWindow *second = window(2);
    first->show();
    radio->show();
    second->show();
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), 2u);
    // Two windows share app id 2. The lookup gives the one pushed first, not the one in front.
    QCOMPARE(ZovWindowManager::getMainWindowFromAppId(2), first);   // oldest first
    QCOMPARE(ZovWindowManager::getMainWindowFromAppId(6), radio);
    QVERIFY(ZovWindowManager::isAppVisible(2));
    QVERIFY(!ZovWindowManager::isAppVisible(6));
}

void tst_ZovWindowManager::destroyedWindowLeavesStacks()
{
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    TestWindow *radio = window(APP_ID_RADIO);
    launcher->show();
    music->show();
    radio->show();

    // Music is destroyed while still on the stack, without being hidden.
    delete music;
    QVERIFY(!ZovWindowManager::getMainWindowFromAppId(APP_ID_MUSIC));
    app()->received.clear();

    ZovWindowManager::home();
    // As in homeBringsLauncherToFront(), but without the "2 0x1002" of music: the deleted window
    // must not be called or reported.
    QCOMPARE(requests(), QStringList({ "10 0x1001", "6 0x1002" }));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
}

void tst_ZovWindowManager::destroyedWindowInFrontBringsPreviousBack()
{
    TestWindow *a = window(2);
    TestWindow *b = window(6);
    a->show();
    b->show();
    app()->received.clear();

    // Deleting the window in front must have the same effect as hiding it: the previous window
    // appears and sends its 0x1001.
    delete b;
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    QVERIFY(a->isVisible());
    QCOMPARE(requests(), QStringList({ "2 0x1001" }));

    app()->received.clear();
    ZovWindowManager::back();
    QVERIFY(a->isHidden());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), static_cast<ZovMainWindow *>(nullptr));
    // Only the number is checked, because the request itself depends on the mode: 0x1002 in
    // background mode, 0x1003 otherwise.
    QCOMPARE(requests().size(), 1);
}

void tst_ZovWindowManager::destroyNoticeForPlainWidget()
{
    TestWindow *a = window(2);
    a->show();
    // Destroying unrelated objects and widgets leaves the stacks alone.
    delete new QWidget;
    delete new QObject;
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    // A null pointer must be accepted and change nothing.
    ZovWindowManager::widgetDestory(nullptr);
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
}

void tst_ZovWindowManager::destroyNoticeTakesWindowOffStacks()
{
    // Both windows stay alive here, so the notice alone has to take them off the stacks. cleanup()
    // deletes them later, when the manager no longer has them, and that must do no harm.
    TestWindow *a = window(2);
    TestWindow *b = window(6);
    a->show();
    b->show();

    // The application's destroy notice, as it comes once only QWidget is left.
    ZovWindowManager::widgetDestory(a);
    QVERIFY(!ZovWindowManager::getMainWindowFromAppId(2));
    ZovWindowManager::widgetDestory(b);
    QCOMPARE(ZovWindowManager::getCurMainWindow(), static_cast<ZovMainWindow *>(nullptr));
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), 1u);
}

void tst_ZovWindowManager::paintingNests()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    QVERIFY(manager->updatesEnabled());

    ZovWindowManager::disablePainting();
    ZovWindowManager::disablePainting();
    QVERIFY(!manager->updatesEnabled());
    QVERIFY(!ZovWindowSystem::isPaintingEnabled());
    // Calls are counted: two disables need two enables, so after this first one painting is still
    // off. The manager's updates and the flag of ZovWindowSystem have to change together.
    ZovWindowManager::enablePainting();
    QVERIFY(!manager->updatesEnabled());
    ZovWindowManager::enablePainting();
    QVERIFY(manager->updatesEnabled());
    QVERIFY(ZovWindowSystem::isPaintingEnabled());

    // An unmatched enable only re-enables; the next disable suspends again.
    ZovWindowManager::enablePainting();
    QVERIFY(manager->updatesEnabled());
    // The count must not fall below zero. If the extra enable had taken it to -1, this disable
    // would only bring it back to 0 and painting would go on.
    ZovWindowManager::disablePainting();
    QVERIFY(!manager->updatesEnabled());
    ZovWindowManager::enablePainting();
    QVERIFY(manager->updatesEnabled());
}

void tst_ZovWindowManager::statusBarPresent()
{
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    QCOMPARE(ZovWindowManager::getStatusBarHeight(), bar->height());
    QCOMPARE(ZovWindowManager::getStatusBarGeometry(), bar->geometry());

    TestWindow *a = window(2);
    a->show();
    // These settings belong to the window and are read back from it below, after the manager has
    // refreshed the bar.
    a->setStatusBarSubTitle(QStringLiteral("FM1"));
    a->hideStatusBar();
    a->setStatusBaBtnFocusPolicy(Qt::NoFocus);
    ZovWindowManager::updateStatusBarInfos();
    ZovWindowManager::appStateChange(0x10000);
    QCOMPARE(a->getStatusBarSubTitle(), QStringLiteral("FM1"));
    QVERIFY(!a->isStatusBarVisible());
    QVERIFY(bar->isHidden());
    QCOMPARE(a->getStatusBarBtnFocusPolicy(), Qt::NoFocus);
    // The content area leaves room for the bar even while it is hidden. With a bar of 60 pixels,
    // an 800x480 window keeps 800x420 starting at row 60.
    QCOMPARE(a->contentGeometry(), a->rect().adjusted(0, bar->height(), 0, 0));
    // The manager and its bar outlive this test, so the bar is shown again and the state passed as
    // 0x10000 is followed by 0.
    a->showStatusBar();
    ZovWindowManager::appStateChange(0);
}

// The .moc file included below holds the meta-object code of the test class, which is declared in
// this .cpp; without it the program would not link.
ZOV_TEST_MAIN(tst_ZovWindowManager)
#include "tst_ZovWindowManager.moc"
