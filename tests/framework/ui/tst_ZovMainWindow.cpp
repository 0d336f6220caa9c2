/*
 * Drives real windows through show, hide, home, back and key presses, then compares three records:
 * the request strings the host application received, the hook names the window logged, and the
 * window's running state. Windows are made by window() and deleted in cleanup(), which also
 * empties the request list and removes the skin bundles, so a test sees only what it set up
 * itself. Requests and states are compared as soon as a call returns, while notices of visibility
 * and skin loads need the event loop and are waited for. The skin tests write bundle files first
 * and then check which path is chosen and when it is loaded.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QListView>
#include <QStringListModel>

// The window base: running states and window requests, skin bundles, keys.
// Runs twice, the second time with background mode on (see CMakeLists).
class tst_ZovMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows. The name_data() slots feed the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void showAgainRepeatsRequestsNotNotice();
    void quickShowAndHideNotifiesOnce();
    void modeAppNotRunningGoesToBackground();
    void homeAndBackOfNeverShownWindow();
    void homeAndBackOfRunningWindow();
    void backKey_data();
    void backKey();
    void homeKeySendsSystemHome();
    void listRowStepping_data();
    void listRowStepping();
    void statusBarSettings();

    void skinBundlePath_data();
    void skinBundlePath();
    void skinLoadedByTimer();
    void skinLoadedWhenShown();
    void existingFormGetsNoLoadCall();

private:
    // The cast is unchecked, so the running application has to be a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // The returned window belongs to the fixture. A test must not delete it or keep it past its
    // own end.
    TestWindow *window(unsigned appId, bool modeApp = false);
    // One string per request in order of arrival: the app id in decimal, a space, then the event
    // code in hex, as in "2 0x1001".
    QStringList requests() const;
    static bool backgroundMode();

    // QPointer turns null if a window is destroyed early, so cleanup() then deletes a null
    // pointer, which does nothing.
    QList<QPointer<TestWindow>> m_windows;
};

bool tst_ZovMainWindow::backgroundMode()
{
    // Reads the mode from the factory config, so one test body can pick the right expectation in
    // both runs.
    return ZovTest::factoryConfigHas("EnableBackgroundMode=1");
}

TestWindow *tst_ZovMainWindow::window(unsigned appId, bool modeApp)
{
    // Created without a parent and not shown. Tests rely on this to check windows that have never
    // been visible.
    auto *w = new TestWindow(appId, modeApp);
    m_windows.append(w);
    return w;
}

QStringList tst_ZovMainWindow::requests() const
{
    return app()->windowRequests();
}

void tst_ZovMainWindow::initTestCase()
{
    // The config and product files are written before the window manager is first asked for here,
    // so that code run from then on can find them. The resource name set below turns up again in
    // the bundle name of skinLoadedByTimer().
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/ZovProductInfo.ini"),
                               "ResourceName=Car-T909\n"));

    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    // Focus depends on this: QApplication::focusWidget(), which listRowStepping() waits for, stays
    // null while the application has no active window.
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

void tst_ZovMainWindow::init()
{
    app()->received.clear();
}

void tst_ZovMainWindow::cleanup()
{
    // The newest window goes first. Events still queued are then run before the list is cleared,
    // so a late request cannot show up in the next test.
    while (!m_windows.isEmpty())
        delete m_windows.takeLast();
    QCoreApplication::processEvents();
    app()->received.clear();
    // Bundle choice depends on which files exist, so a file left by one data row would change the
    // result of the next.
    QDir(ZovTest::rootPath(QStringLiteral("/zovprofile/resources"))).removeRecursively();
}

void tst_ZovMainWindow::showAgainRepeatsRequestsNotNotice()
{
    TestWindow *w = window(2, true);
    w->show();
    // Compared without waiting: both requests must have arrived by the time show() returns. The
    // notice below comes through the event loop and needs QTRY_COMPARE.
    QCOMPARE(requests(), QStringList({ "2 0x1001", "2 0x1000" }));
    QTRY_COMPARE(w->hooks.filter("visibleChange"), QStringList({ "visibleChange true" }));

    // Shown again by the window manager directly: requests again, no second notice.
    app()->received.clear();
    w->setRealVisible(true);
    QCOMPARE(requests(), QStringList({ "2 0x1001", "2 0x1000" }));
    // Gives a second notice the chance to arrive. Without this the next check would pass even if
    // one were still queued.
    QCoreApplication::processEvents();
    QCOMPARE(w->hooks.filter("visibleChange"), QStringList({ "visibleChange true" }));
    QVERIFY(w->isAppForeground());
}

void tst_ZovMainWindow::quickShowAndHideNotifiesOnce()
{
    TestWindow *w = window(6);
    w->show();
    // No events run between show() and hide(), so the notice for the show is still pending when
    // the window goes away. The state changes at once, but only the final "false" is reported.
    w->hide();
    // The state getter returns an int, and QCOMPARE needs both sides to be of the same type, hence
    // the cast of the enum value.
    QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::Background));
    QTRY_COMPARE(w->hooks.filter("visibleChange"), QStringList({ "visibleChange false" }));
    // The skin is not loaded by a notice that no longer matches.
    QVERIFY(!w->hooks.contains("loadSkin"));
}

void tst_ZovMainWindow::modeAppNotRunningGoesToBackground()
{
    TestWindow *w = window(6, true);
    // The switch succeeds although the window was never shown. It sends 0x1000 and then 0x1002,
    // without the 0x1001 that show() sends first, and the window stays hidden.
    QVERIFY(w->onSwitchToModeApp());
    QCOMPARE(requests(), QStringList({ "6 0x1000", "6 0x1002" }));
    QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::Background));
    QVERIFY(w->isHidden());

    TestWindow *plain = window(2);
    // The two requests of the first window would otherwise still be in the list and hide the fact
    // that a plain window sends none.
    app()->received.clear();
    QVERIFY(!plain->onSwitchToModeApp());
    QVERIFY(requests().isEmpty());
}

void tst_ZovMainWindow::homeAndBackOfNeverShownWindow()
{
    TestWindow *w = window(2);
    // A window that is not running ignores both calls: no request, no hook and no change of state.
    w->home();
    w->back();
    QVERIFY(requests().isEmpty());
    QVERIFY(!w->hooks.contains("homeEvent"));
    QVERIFY(!w->hooks.contains("backEvent"));
    QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::NotRunning));
}

void tst_ZovMainWindow::homeAndBackOfRunningWindow()
{
    TestWindow *w = window(2);
    w->show();
    app()->received.clear();
    w->home();
    QCOMPARE(requests(), QStringList({ "2 0x1002" }));
    QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::Background));
    QVERIFY(w->isHidden());

    // Sent back from the background: closed.
    app()->received.clear();
    w->back();
    QCOMPARE(requests(), QStringList({ "2 0x1003" }));
    QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::NotRunning));
    // The filter matches by substring, so it keeps "homeEvent" and "backEvent" in the order they
    // were logged and drops the "visibleChange" entries.
    QCOMPARE(w->hooks.filter("Event"), QStringList({ "homeEvent", "backEvent" }));
}

void tst_ZovMainWindow::backKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("back") << int(Qt::Key_Back);
    QTest::newRow("escape") << int(Qt::Key_Escape);
}

void tst_ZovMainWindow::backKey()
{
    QFETCH(int, key);
    TestWindow *w = window(2);
    w->show();
    app()->received.clear();

    QTest::keyClick(w, Qt::Key(key));

    QVERIFY(w->isHidden());
    // Either key hides the window, but the mode decides what it becomes. With background mode it
    // acts like home(), giving 0x1002 and Background; without it the window is closed, giving
    // 0x1003 and NotRunning.
    if (backgroundMode()) {
        QCOMPARE(requests(), QStringList({ "2 0x1002" }));
        QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::Background));
    } else {
        QCOMPARE(requests(), QStringList({ "2 0x1003" }));
        QCOMPARE(w->getAppRunningState(), int(ZovMainWindow::NotRunning));
    }
}

void tst_ZovMainWindow::homeKeySendsSystemHome()
{
    TestWindow *launcher = window(APP_ID_LAUNCHER);
    TestWindow *music = window(APP_ID_MUSIC);
    TestWindow *radio = window(APP_ID_RADIO);
    launcher->show();
    music->show();
    radio->show();
    app()->received.clear();

    // The key goes to one window but affects all three: the launcher is requested with 0x1001 and
    // the other two are sent to the background with 0x1002. The order of the three requests is
    // part of the check.
    QTest::keyClick(radio, Qt::Key_Home);

    QCOMPARE(requests(), QStringList({ "2 0x1002", "10 0x1001", "6 0x1002" }));
    QVERIFY(launcher->isVisible());
}

void tst_ZovMainWindow::listRowStepping_data()
{
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedRow");

    // The list has five rows, 0 to 4. Down from row 4 wraps to 0 with loop on and stays at 4 with
    // it off. Left and Right step like Up and Down, so Right takes row 2 to row 3.
    QTest::newRow("down, last row, loop") << true << 4 << int(Qt::Key_Down) << 0;
    QTest::newRow("down, last row, no loop") << false << 4 << int(Qt::Key_Down) << 4;
    QTest::newRow("right, middle") << false << 2 << int(Qt::Key_Right) << 3;
    QTest::newRow("up, first row, loop") << true << 0 << int(Qt::Key_Up) << 4;
    QTest::newRow("left, first row, no loop") << false << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("up, middle, loop") << true << 3 << int(Qt::Key_Up) << 2;
}

void tst_ZovMainWindow::listRowStepping()
{
    QFETCH(bool, loop);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, expectedRow);

    TestWindow *w = window(2);
    // Has to be read before the setter below changes it.
    QCOMPARE(w->isListItemFocusLoopMode(), true);   // factory default
    w->setListItemFocusLoopMode(loop);
    // The status bar's buttons would take the focus move otherwise.
    w->setStatusBaBtnFocusPolicy(Qt::NoFocus);
    auto *list = new QListView(w);
    // The model is a child of the list and the list a child of the window, so deleting the window
    // in cleanup() frees both.
    auto *model = new QStringListModel({ "a", "b", "c", "d", "e" }, list);
    list->setModel(model);
    w->setCentralWidget(list);
    w->show();
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    // Set once the list has focus, because an item view may pick a current item itself when it
    // gains focus without one.
    list->setCurrentIndex(model->index(startRow, 0));

    // Sent to the window and not to the list, so it is the window's key handling that moves the
    // row.
    QTest::keyClick(w, Qt::Key(key));

    QCOMPARE(list->currentIndex().row(), expectedRow);
}

void tst_ZovMainWindow::statusBarSettings()
{
    TestWindow *w = window(2);
    QVERIFY(w->isStatusBarVisible());
    QVERIFY(w->getStatusBarSubTitle().isEmpty());
    QCOMPARE(w->getStatusBarBtnFocusPolicy(), Qt::StrongFocus);

    w->hideStatusBar();
    QVERIFY(!w->isStatusBarVisible());
    w->showStatusBar();
    QVERIFY(w->isStatusBarVisible());
    w->setStatusBarSubTitle(QStringLiteral("USB"));
    QCOMPARE(w->getStatusBarSubTitle(), QStringLiteral("USB"));
    w->setStatusBaBtnFocusPolicy(Qt::NoFocus);
    QCOMPARE(w->getStatusBarBtnFocusPolicy(), Qt::NoFocus);
    // The bar is visible again at this point, so the content has to start right below it.
    QCOMPARE(w->contentGeometry().top(), ZovWindowManager::getStatusBarHeight());
}

void tst_ZovMainWindow::skinBundlePath_data()
{
    // Each row gives the files on disk and the one path expected from them. The expected file need
    // not be among those present: when no name with the resource part matches, the short name is
    // returned unchecked.
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("resourceName");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");

    const QString app = QStringLiteral("Melodeck");
    const QString res = QStringLiteral("Car-T909");
    const QStringList none;

    // The window's own size first, then its class, then the fallback class.
    QTest::newRow("1280x720, all present") << app << res << QSize(1280, 720) << 5
            << QStringList({ "Melodeck-Car-T909-1280x720.rcc", "Melodeck-Car-T909-1024x600.rcc",
                             "Melodeck-1024x600.rcc" })
            << "Melodeck-Car-T909-1280x720.rcc";
    // There is no file for 1280x800, so the 1280x720 bundle of code 5 is taken ahead of the
    // 1024x600 one.
    QTest::newRow("1280x800, class bundle") << app << res << QSize(1280, 800) << 5
            << QStringList({ "Melodeck-Car-T909-1280x720.rcc", "Melodeck-Car-T909-1024x600.rcc" })
            << "Melodeck-Car-T909-1280x720.rcc";
    QTest::newRow("1280x720, fallback class bundle") << app << res << QSize(1280, 720) << 5
            << QStringList({ "Melodeck-Car-T909-1024x600.rcc", "Melodeck-1024x600.rcc" })
            << "Melodeck-Car-T909-1024x600.rcc";
    QTest::newRow("1280x720, none with resource name") << app << res << QSize(1280, 720) << 5
            << none << "Melodeck-1024x600.rcc";
    QTest::newRow("1024x768, own size") << app << res << QSize(1024, 768) << 4
            << QStringList({ "Melodeck-Car-T909-1024x768.rcc", "Melodeck-Car-T909-1024x600.rcc" })
            << "Melodeck-Car-T909-1024x768.rcc";
    QTest::newRow("1280x480 falls back to 800x480") << app << res << QSize(1280, 480) << 3
            << QStringList({ "Melodeck-Car-T909-800x480.rcc" })
            << "Melodeck-Car-T909-800x480.rcc";
    // The file present has a short name in the window's own size, and it is passed over. The short
    // name is built from the fallback class, giving 800x480.
    QTest::newRow("1280x480 short name") << app << res << QSize(1280, 480) << 3
            << QStringList({ "Melodeck-1280x480.rcc" }) << "Melodeck-800x480.rcc";
    QTest::newRow("800x480") << app << res << QSize(800, 480) << 2
            << QStringList({ "Melodeck-Car-T909-800x480.rcc" })
            << "Melodeck-Car-T909-800x480.rcc";
    QTest::newRow("400x240") << app << res << QSize(400, 240) << 1
            << QStringList({ "Melodeck-Car-T909-400x240.rcc" })
            << "Melodeck-Car-T909-400x240.rcc";
    QTest::newRow("unknown class falls back to 400x240") << app << res << QSize(-1, -1) << 0
            << none << "Melodeck-400x240.rcc";
    // Without a resource name the short name is taken, present or not.
    QTest::newRow("1024x600, no resource name") << app << QString() << QSize(1024, 600) << 4
            << QStringList({ "Melodeck--1024x600.rcc" }) << "Melodeck-1024x600.rcc";
    // The file present is what joining the parts with an empty app name would give. It must not be
    // picked; the result is an empty path.
    QTest::newRow("no app name") << QString() << res << QSize(800, 480) << 2
            << QStringList({ "-Car-T909-800x480.rcc" }) << QString();
}

void tst_ZovMainWindow::skinBundlePath()
{
    QFETCH(QString, appName);
    QFETCH(QString, resourceName);
    QFETCH(QSize, windowSize);
    QFETCH(int, code);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);

    for (const QString &file : present)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/resources/") + file, "x"));

    const QString path = ZovMainWindow::skinBundlePath(appName, resourceName, windowSize, code);
    // Handled apart because appending an empty name to the prefix would leave the directory as the
    // expected value, not an empty path.
    if (expected.isEmpty())
        QVERIFY(path.isEmpty());
    else
        QCOMPARE(path, ZovPath(QStringLiteral("/zovprofile/resources/") + expected));
}

void tst_ZovMainWindow::skinLoadedByTimer()
{
    // The bundle named after this screen's class, with the product's resource name.
    const QString className = ZovApplication::getSResolutionName(ZovApplication::getMostSimilarSRCCode());
    const QString bundle = QStringLiteral("/zovprofile/resources/Melodeck-Car-T909-%1.rcc").arg(className);
    // QFile::copy() does not create directories, and cleanup() removes this one after each test.
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/resources"))));
    QVERIFY(QFile::copy(ZovTest::buildPath(ZOV_TEST_SKIN_RCC), ZovTest::rootPath(bundle)));

    TestWindow *w = window(APP_ID_MUSIC);
    // The path is already known right after construction, so the bundle has to be in place before
    // the window is made. Its contents must not be registered yet, which the next check proves.
    QCOMPARE(w->getResourceName(), ZovTest::rootPath(bundle));
    QVERIFY(!QFile::exists(QStringLiteral(":/zovtest/skin.txt")));

    // Never shown: the skin still comes when the timer fires.
    QTRY_VERIFY_WITH_TIMEOUT(w->hooks.contains("loadSkin"), 5000);
    QCOMPARE(w->hooks.count("loadSkin"), 1);
    QFile skin(QStringLiteral(":/zovtest/skin.txt"));
    QVERIFY(skin.open(QIODevice::ReadOnly));
    // Reading the text through the resource path shows that the bundle was really registered, not
    // just that the hook was called.
    QCOMPARE(skin.readAll(), QByteArray("test skin\n"));
    QCOMPARE(w->windowTitle(), AppTitleFromAppId(APP_ID_MUSIC));
    QVERIFY(!w->windowTitle().isEmpty());
    // A window left with updates disabled would not repaint.
    QVERIFY(w->updatesEnabled());
}

void tst_ZovMainWindow::skinLoadedWhenShown()
{
    TestWindow *w = window(APP_ID_RADIO);
    w->show();
    QTRY_VERIFY(w->hooks.contains("visibleChange true"));
    // Loaded by the front notice, before the window hears it is in front.
    QCOMPARE(w->hooks.filter(QRegularExpression("loadSkin|visibleChange")),
             QStringList({ "loadSkin", "visibleChange true" }));
    // Keeps the event loop running so that a second load started by a timer within this time would
    // be counted.
    QTest::qWait(900);
    QCOMPARE(w->hooks.count("loadSkin"), 1);
}

void tst_ZovMainWindow::existingFormGetsNoLoadCall()
{
    TestWindow *w = window(APP_ID_RADIO);
    // The name and style sheet stand for a form that is already set up. They are set before
    // show(), since the notice that follows it is what would load the skin.
    w->setObjectName(QStringLiteral("RadioWindow"));
    w->setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));
    w->show();
    QTRY_VERIFY(w->hooks.contains("visibleChange true"));
    QVERIFY(!w->hooks.contains("loadSkin"));
    QCOMPARE(w->styleSheet(), QStringLiteral("QMainWindow { background: black; }"));
}

ZOV_TEST_MAIN(tst_ZovMainWindow)
#include "tst_ZovMainWindow.moc"
