/*
 * Runs ZovDialog against a live window manager: where a dialog is placed, how a modal run ends and
 * with what result, who gets touches and keys meanwhile, and how back and home walk the stack of
 * dialogs. Since showModel() blocks, a test first queues a timer that acts from inside the run and
 * records what it sees in local variables, which are checked after the call returns. TestWindow
 * keeps a list of the hooks called on it, which proves that a key did or did not reach a window.
 * The manager is shared by the tests, so widgets put under it are collected and deleted after each
 * one.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "StatusBar.h"
#include "TipsDialog.h"
#include "ZovDialog.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QHBoxLayout>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A widget that counts the presses it gets.
class PressTarget : public QWidget
{
public:
    using QWidget::QWidget;
    // Stays 0 when a touch was consumed before it reached this widget.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Two line edits in the window, named "first<app id>" and "second<app id>";
// returns the second.
QLineEdit *addEdits(TestWindow *window)
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    // Overwritten in each round, so after the loop it holds the second edit.
    QLineEdit *edit = nullptr;
    for (const char *name : { "first", "second" }) {
        edit = new QLineEdit;
        // With the app id in the name, the focused widget also tells its window: "second2" is the
        // second edit of app 2.
        edit->setObjectName(QString::fromLatin1(name) + QString::number(window->getAppId()));
        layout->addWidget(edit);
    }
    window->setCentralWidget(central);
    return edit;
}

// The hooks a key leaves on a window: its own key handling, home and back.
QStringList keyHooks(const TestWindow *window)
{
    // Leaves out hooks that come from other events, which would make a comparison of keys depend
    // on how the window was shown.
    QStringList keys;
    for (const QString &hook : window->hooks) {
        if (hook.startsWith(QLatin1String("key")) || hook == QLatin1String("homeEvent")
                || hook == QLatin1String("backEvent"))
            keys << hook;
    }
    return keys;
}

// Empty without a focus widget, and also for one that has no object name.
QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace

// Dialog base: placement, modal runs and results, auto-hide, outside
// touches, keys, the dialog stack; the tips dialog and the alert tip.
class tst_ZovDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void placedUnderCentralWidget();
    void modalRunReturnsResult_data();
    void modalRunReturnsResult();
    void nestedModalRunRefused();
    void autoHideAfterInterval();
    void autoHideIntervalZeroHidesAtOnce();
    void outsideTouchHides();
    void outsideTouchPassesWhenOff();
    void hiddenUnderTopWindowTakesNoTouch();
    void homeKeyClosesOnlyDialog();
    void backDisabledKeepsDialog();
    void modalOverWindowRestoresFocus();
    void keysAfterModalRun_data();
    void keysAfterModalRun();
    void knobStaysInDialog_data();
    void knobStaysInDialog();
    void windowDeletedUnderDialog_data();
    void windowDeletedUnderDialog();
    void windowManagerBackClosesNewestDialog();
    void homeClosesEveryDialog();
    void destroyedDialogLeavesStack();
    void alertTipsShowAndHide();
    void tipsTextAndImage();

private:
    // Guarded pointers, as a collected widget may be gone before cleanup(); deleting null does
    // nothing.
    QList<QPointer<QWidget>> m_owned;
};

// The manager must be active, not just visible, since many tests check which widget has the focus.
void tst_ZovDialog::initTestCase()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

void tst_ZovDialog::cleanup()
{
    // Deleted here and not in the tests: a dialog on a test's stack may be a child of such a
    // window, and it must be gone before its parent, which would otherwise delete it.
    for (const QPointer<QWidget> &w : qAsConst(m_owned))
        delete w.data();
    m_owned.clear();
}

// Without a parent, or with the manager as parent, a dialog is placed under the central widget; an
// app window is kept as the parent. In each case it is an embedded child and not a window of its
// own.
void tst_ZovDialog::placedUnderCentralWidget()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    ZovDialog plain;
    QCOMPARE(plain.parentWidget(), manager->centralWidget());
    QVERIFY(!plain.isWindow());
    QVERIFY(plain.isHidden());
    ZovDialog onManager(manager);
    QCOMPARE(onManager.parentWidget(), manager->centralWidget());

    auto *window = new TestWindow(2);
    m_owned << window;
    ZovDialog onWindow(window);
    QCOMPARE(onWindow.parentWidget(), static_cast<QWidget *>(window));
    QVERIFY(!onWindow.isWindow());
}

// Ways to end a run without an answer, by hide() or back(), give the same 0 as reject(), so the
// caller needs no extra case for them. done() passes its own number through.
void tst_ZovDialog::modalRunReturnsResult_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("accept") << "accept" << 1;
    QTest::newRow("reject") << "reject" << 0;
    QTest::newRow("done 7") << "done" << 7;
    QTest::newRow("hide") << "hide" << 0;
    QTest::newRow("back") << "back" << 0;
}

void tst_ZovDialog::modalRunReturnsResult()
{
    QFETCH(QString, ending);
    QFETCH(int, result);
    ZovDialog dialog;
    bool visibleWhileRunning = false;
    // Queued first, then run by the event loop inside showModel(); called directly, it would end a
    // dialog that is not running yet.
    QTimer::singleShot(0, &dialog, [&] {
        visibleWhileRunning = dialog.isVisible();
        if (ending == "accept")
            dialog.accept();
        else if (ending == "reject")
            dialog.reject();
        else if (ending == "done")
            dialog.done(7);
        else if (ending == "hide")
            dialog.hide();
        else
            dialog.back();
    });
    QCOMPARE(dialog.showModel(), result);
    QVERIFY(visibleWhileRunning);
    QVERIFY(!dialog.isVisible());
}

// A second showModel() on a running dialog returns -1 at once instead of starting another loop.
// The first run is not disturbed and still returns the 3 given to done().
void tst_ZovDialog::nestedModalRunRefused()
{
    ZovDialog dialog;
    int nested = 0;
    QTimer::singleShot(0, &dialog, [&] {
        nested = dialog.showModel();
        dialog.done(3);
    });
    QCOMPARE(dialog.showModel(), 3);
    QCOMPARE(nested, -1);
}

void tst_ZovDialog::autoHideAfterInterval()
{
    ZovDialog dialog;
    dialog.setAutoHideTime(300, false);
    QElapsedTimer clock;
    clock.start();
    // Running out of time ends a modal run like a reject.
    QCOMPARE(dialog.showModel(), 0);
    // Less than the full 300 ms, since a coarse timer may fire a little early.
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(!dialog.isVisible());

    // A touch inside keeps it up; key presses do not when told so. Each
    // wait ends some hundred ms clear of the time, so a stalled machine does
    // not turn one outcome into the other.
    dialog.setAutoHideTime(1000, true);
    dialog.show();
    QElapsedTimer shown;
    shown.start();
    QTest::qWait(500);
    QTest::keyClick(&dialog, Qt::Key_A);
    QTRY_VERIFY(!dialog.isVisible());
    // Gone about 1000 ms after the show; had the key extended the time, not
    // before 1450 ms (a coarse timer may fire 5 % early).
    QVERIFY2(shown.elapsed() < 1400, qPrintable(QString::number(shown.elapsed())));

    dialog.show();
    QTest::qWait(500);
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // At least 1150 ms have passed since the show: more than the 1000 ms it would have had, less
    // than the 1500 ms it has when the touch at 500 ms starts the time anew.
    QTest::qWait(650);
    QVERIFY(dialog.isVisible());    // the touch did: up past 1000 ms after the show
    QTRY_VERIFY(!dialog.isVisible());
}

void tst_ZovDialog::autoHideIntervalZeroHidesAtOnce()
{
    ZovDialog dialog;
    dialog.setAutoHideTime(5000, false);
    dialog.show();
    QVERIFY(dialog.isVisible());
    // The new time replaces the running 5 s. Zero means at once here, and not without limit as it
    // does for showAlertTips().
    dialog.setAutoHideTime(0, false);
    QTRY_VERIFY(!dialog.isVisible());
}

// With the option on, a touch beside the dialog ends it and is swallowed, so whatever lies below
// does not react to the same touch.
void tst_ZovDialog::outsideTouchHides()
{
    auto *target = new PressTarget(ZovWindowManager::instance()->centralWidget());
    m_owned << target;
    target->setGeometry(0, 0, 100, 100);
    target->show();

    ZovDialog dialog;
    dialog.resize(420, 220);
    dialog.show();
    const QSize parentSize = dialog.parentWidget()->size();
    // Centred in the parent: under a parent of 800 x 480 the 420 x 220 dialog would stand at (190,
    // 130), well clear of the touch at (10, 10).
    QCOMPARE(dialog.pos(), QPoint((parentSize.width() - 420) / 2, (parentSize.height() - 220) / 2));
    dialog.hide();
    dialog.setHideOnClickOutside(true);
    QTimer::singleShot(0, target, [target] {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    });
    QCOMPARE(dialog.showModel(), 0);
    QCOMPARE(target->presses, 0);   // consumed
    QVERIFY(!dialog.isVisible());
}

// The counterpart with the option left at its default: the touch reaches the widget below and the
// dialog stays.
void tst_ZovDialog::outsideTouchPassesWhenOff()
{
    auto *target = new PressTarget(ZovWindowManager::instance()->centralWidget());
    m_owned << target;
    target->setGeometry(0, 0, 100, 100);
    target->show();

    ZovDialog dialog;
    dialog.resize(420, 220);
    dialog.show();
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(target->presses, 1);
    QVERIFY(dialog.isVisible());
}

// A top window in front (the reversing camera) hides the central widget and
// the dialogs under it: such a dialog takes no touch meant for the top window.
void tst_ZovDialog::hiddenUnderTopWindowTakesNoTouch()
{
    ZovDialog dialog;
    dialog.resize(420, 220);
    // Switched on so that the dialog would react to an outside touch; the test is that it does not
    // while it is covered.
    dialog.setHideOnClickOutside(true);
    dialog.show();
    QVERIFY(dialog.isVisible());

    TestTopWindow top(14);
    auto *target = new PressTarget(&top);
    target->setGeometry(0, 0, 100, 100);
    top.show();
    // isVisible() is false because the parent is hidden, while isHidden() below stays false as
    // nobody hid the dialog itself. The two together tell covered from closed.
    QVERIFY(!dialog.isVisible());
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(target->presses, 1);
    QVERIFY(!dialog.isHidden());   // still there under the top window

    top.hide();
    // Comes back with its parent, without another show().
    QVERIFY(dialog.isVisible());
}

// The dialog uses up the key: Home closes it but does not go on to the window, which stays in
// front. Escape closes it as well.
void tst_ZovDialog::homeKeyClosesOnlyDialog()
{
    auto *window = new TestWindow(2);
    m_owned << window;
    window->show();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
    // Drops the hooks left by showing the window.
    window->hooks.clear();

    ZovDialog dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Home);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!window->hooks.contains(QStringLiteral("homeEvent")));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

// With back switched off, both ways are closed: the key on the dialog and the manager's
// backDialog(), which returns false as it closed nothing.
void tst_ZovDialog::backDisabledKeepsDialog()
{
    ZovDialog dialog;
    dialog.setEnableBackEvent(false);
    QVERIFY(!dialog.isEnableBackEvent());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Back);
    QVERIFY(dialog.isVisible());
    QVERIFY(!ZovWindowManager::backDialog());
    QVERIFY(dialog.isVisible());
}

void tst_ZovDialog::modalOverWindowRestoresFocus()
{
    auto *window = new TestWindow(2);
    m_owned << window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    window->setCentralWidget(central);
    window->show();
    second->setFocus();
    // Waits until the focus has settled, because the modal run has to find it there to give it
    // back later.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));

    ZovDialog dialog(window);
    auto *inside = new QLineEdit(&dialog);
    bool centralDisabled = false;
    QWidget *focusWhileRunning = nullptr;
    // The 50 ms give the focus time to move into the dialog before it is read.
    QTimer::singleShot(50, &dialog, [&] {
        // The window's content is disabled during the run. The dialog is a child of the window and
        // not of this content, so it stays usable.
        centralDisabled = !central->isEnabled();
        focusWhileRunning = QApplication::focusWidget();
        dialog.accept();
    });
    QCOMPARE(dialog.showModel(), 1);
    QVERIFY(centralDisabled);
    QCOMPARE(focusWhileRunning, static_cast<QWidget *>(inside));
    QVERIFY(central->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));
}

// Each way of ending is run over an app window and under the central widget. The last column names
// the widget that must have the focus: "second2" where it was set before, and the first edit in
// windows that were not given a focus.
void tst_ZovDialog::keysAfterModalRun_data()
{
    QTest::addColumn<bool>("overWindow");     // else under the central widget
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<unsigned>("frontAppId");
    QTest::addColumn<QString>("focus");

    // a question over the music window
    QTest::newRow("over window, answered") << true << "answer" << 2u << "second2";
    QTest::newRow("over window, another window came up") << true << "other window" << 6u << "first6";
    QTest::newRow("over window, home pressed") << true << "home" << 10u << "first10";
    // a question of the system over whatever is in front
    QTest::newRow("system question, answered") << false << "answer" << 2u << "second2";
    QTest::newRow("system question, another window came up") << false << "other window" << 6u << "first6";
    QTest::newRow("system question, home pressed") << false << "home" << 10u << "first10";
}

// When a question ends, the keyboard belongs to the window in front, on the
// widget it last had there: the next knob press reaches that window only.
void tst_ZovDialog::keysAfterModalRun()
{
    QFETCH(bool, overWindow);
    QFETCH(QString, meanwhile);
    QFETCH(unsigned, frontAppId);
    QFETCH(QString, focus);

    // The launcher is there as the window that home leads to, and the third window as the one that
    // comes up during the question.
    auto *launcher = new TestWindow(APP_ID_LAUNCHER);
    auto *music = new TestWindow(2);
    auto *other = new TestWindow(6);
    m_owned << launcher << music << other;
    const QList<TestWindow *> windows { launcher, music, other };
    for (TestWindow *window : windows)
        addEdits(window);
    // Skins loaded, as long before on a unit.
    launcher->show();
    QCoreApplication::sendPostedEvents();
    music->show();
    // Runs what show() posted before the focus is set, so that late work on showing cannot move it
    // again.
    QCoreApplication::sendPostedEvents();
    QLineEdit *second = music->findChild<QLineEdit *>(QStringLiteral("second2"));
    second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));

    ZovDialog dialog(overWindow ? music : nullptr);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // Looked up by name so that the test can let the time run out without waiting for it.
    auto *autoHide = dialog.findChild<QTimer *>(QStringLiteral("autoHideTimer"));
    auto *home = ZovWindowManager::getStatusBar()->findChild<QPushButton *>(QStringLiteral("btnHome"));
    QVERIFY(autoHide);
    QVERIFY(home);
    QWidget *focusWhileRunning = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        focusWhileRunning = QApplication::focusWidget();
        if (meanwhile == "answer") {
            dialog.accept();
        } else if (meanwhile == "other window") {
            other->show();
            QCoreApplication::sendPostedEvents();
            // Raises the timer's signal by hand, which ends the run as unanswered while the other
            // window is already in front.
            QMetaObject::invokeMethod(autoHide, "timeout");   // no answer in time
        } else {
            home->click();
        }
    });
    dialog.showModel();
    // The button is the one widget in the dialog that takes the focus, so the run has to put it
    // there.
    QCOMPARE(focusWhileRunning, static_cast<QWidget *>(ok));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ZovWindowManager::getCurMainWindow()->getAppId(), frontAppId);
    QCOMPARE(focusName(), focus);

    // Opening and closing left hooks on the windows; from here on the lists hold just what the
    // knob causes.
    for (TestWindow *window : windows)
        window->hooks.clear();
    ZovWindowSystem::sendKeyEvent(0, Qt::Key_Select, Qt::NoModifier, true, false);
    ZovWindowSystem::sendKeyEvent(0, Qt::Key_Select, Qt::NoModifier, false, false);
    bool delivered = false;   // queued after both keys
    // The keys are delivered later, through the event queue. This call is queued behind them, so
    // once it has run, both keys have been handled and an empty list really means that no key
    // came.
    QMetaObject::invokeMethod(qApp, [&] { delivered = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(delivered);
    for (TestWindow *window : windows) {
        // The front window gets the press and the release, 0x1010000 being Qt::Key_Select; the
        // other two must get neither.
        const QStringList expected = window->getAppId() == frontAppId
                ? QStringList { QStringLiteral("keyPress 0x1010000"), QStringLiteral("keyRelease 0x1010000") }
                : QStringList();
        QCOMPARE(keyHooks(window), expected);
    }

    // The music window, back in front, has its own widget again.
    if (overWindow && frontAppId != 2) {
        music->show();
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(focusName(), QStringLiteral("second2"));
    }
}

namespace {

// Posts one more event to the window as its deferred deletion comes.
class PostOnDelete : public QObject
{
protected:
    // Watches a window from outside. Returning false lets the deletion go on, with the extra event
    // now waiting in the queue.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            QCoreApplication::postEvent(watched, new QEvent(QEvent::User));
        return false;
    }
};

} // namespace

// Both kinds of parent and both pairs of keys: right and left over a window, down and up under the
// manager.
void tst_ZovDialog::knobStaysInDialog_data()
{
    QTest::addColumn<bool>("overWindow");
    QTest::addColumn<int>("key");
    QTest::newRow("over a window, right") << true << int(Qt::Key_Right);
    QTest::newRow("over a window, left") << true << int(Qt::Key_Left);
    QTest::newRow("under the manager, down") << false << int(Qt::Key_Down);
    QTest::newRow("under the manager, up") << false << int(Qt::Key_Up);
}

// The knob walks the question's own buttons round and round; it never
// reaches the status bar or the window behind, where Select would act.
void tst_ZovDialog::knobStaysInDialog()
{
    QFETCH(bool, overWindow);
    QFETCH(int, key);
    auto *music = new TestWindow(2);
    m_owned << music;
    addEdits(music);
    music->show();
    QCoreApplication::sendPostedEvents();

    ZovDialog dialog(overWindow ? music : nullptr);
    auto *layout = new QHBoxLayout(&dialog);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    cancel->setObjectName(QStringLiteral("Cancel"));
    ok->setObjectName(QStringLiteral("OK"));
    layout->addWidget(cancel);
    layout->addWidget(ok);
    QStringList visited;
    QTimer::singleShot(0, &dialog, [&] {
        // Six steps over two buttons go round three times, so a focus that leaves at either end
        // would show up.
        for (int step = 0; step < 6; ++step) {
            // Sent to whichever widget has the focus at that moment, so a step that escapes the
            // dialog is followed and its name recorded.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            visited << focusName();
        }
        dialog.reject();
    });
    dialog.showModel();
    // Reduced to a sorted set, as it does not matter which button had the focus first.
    visited.removeDuplicates();
    visited.sort();
    QCOMPARE(visited, (QStringList{ QStringLiteral("Cancel"), QStringLiteral("OK") }));
}

void tst_ZovDialog::windowDeletedUnderDialog_data()
{
    QTest::addColumn<bool>("twoDialogs");
    QTest::newRow("one dialog") << false;
    QTest::newRow("a dialog over another") << true;
}

// A window deleted later while a dialog runs in it (it closed itself): the
// dialogs end unanswered, the code that opened them still has its window,
// and the window goes after that, even with another event waiting for it.
void tst_ZovDialog::windowDeletedUnderDialog()
{
    QFETCH(bool, twoDialogs);
    // The window deletes itself and takes both dialogs along, so each is held by a pointer that
    // turns null.
    QPointer<TestWindow> window = new TestWindow(2);
    window->show();
    QPointer<ZovDialog> outer = new ZovDialog(window);
    QPointer<ZovDialog> inner = new ZovDialog(window);
    PostOnDelete poster;
    const auto closeWindow = [&] {
        // The filter adds its event just when the deletion arrives, the case where the window is
        // not idle as it goes.
        window->installEventFilter(&poster);
        window->deleteLater();
    };
    int innerResult = 0;
    bool aliveAfterInner = true;
    QTimer::singleShot(50, window, [&] {
        if (!twoDialogs) {
            closeWindow();
            return;
        }
        // Queued before the inner run starts, since showModel() blocks and nothing after it would
        // run in time.
        QTimer::singleShot(50, window, closeWindow);
        innerResult = inner->showModel();
        // Read right after the inner run returned, where the code that opened the dialog would go
        // on using its window.
        aliveAfterInner = !window.isNull();
    });
    // A way out of a run that never ends: it gives 1, so the comparison with 0 fails instead of
    // the test hanging.
    QTimer::singleShot(5000, outer, [&] { outer->accept(); });   // a loop that did not end
    QCOMPARE(outer->showModel(), 0);
    QCOMPARE(innerResult, 0);
    QVERIFY(aliveAfterInner);
    // Still there after the outer run returned; it goes when the event loop turns in the next
    // line, and the outer dialog goes with it.
    QVERIFY(window);
    QTRY_VERIFY(!window);
    QVERIFY(!outer);
}

// Each back() closes one dialog, the one shown last, and is used up by that, so the window gets no
// hook even after the second call.
void tst_ZovDialog::windowManagerBackClosesNewestDialog()
{
    auto *window = new TestWindow(2);
    m_owned << window;
    window->show();
    window->hooks.clear();

    ZovDialog older;
    ZovDialog newer;
    older.show();
    newer.show();
    ZovWindowManager::back();
    QVERIFY(!newer.isVisible());
    QVERIFY(older.isVisible());
    ZovWindowManager::back();
    QVERIFY(!older.isVisible());
    QVERIFY(window->hooks.isEmpty());   // the window was not touched

    // A dialog under an app window is stacked only while it runs modally.
    ZovDialog child(window);
    child.show();
    // False says that there was no stacked dialog to close, although one is visible.
    QVERIFY(!ZovWindowManager::backDialog());
    QVERIFY(child.isVisible());
}

// Home closes every stacked dialog that takes back, not only the newest.
void tst_ZovDialog::homeClosesEveryDialog()
{
    auto *window = new TestWindow(2);
    m_owned << window;
    window->show();
    window->hooks.clear();

    ZovDialog oldest;
    // Stands between the two others on purpose: a dialog that refuses back must not stop the walk
    // down to the one below it.
    ZovDialog kept;
    ZovDialog newest;
    kept.setEnableBackEvent(false);
    oldest.show();
    kept.show();
    newest.show();
    ZovWindowManager::home();
    QVERIFY(!newest.isVisible());
    QVERIFY(!oldest.isVisible());
    QVERIFY(kept.isVisible());
    // Unlike the Home key on a single dialog, the manager's home() still goes on to the window.
    QVERIFY(window->hooks.contains(QStringLiteral("homeEvent")));
}

// A dialog destroyed while shown has to take itself off the stack, or the three calls below would
// use a dangling pointer.
void tst_ZovDialog::destroyedDialogLeavesStack()
{
    auto *window = new TestWindow(2);
    m_owned << window;
    window->show();

    auto *shown = new ZovDialog;
    shown->show();
    delete shown;   // still shown when destroyed
    // False proves that the stack is empty.
    QVERIFY(!ZovWindowManager::backDialog());
    ZovWindowManager::backAllDialog();
    ZovWindowManager::home();
    QTRY_VERIFY(window->hooks.contains(QStringLiteral("homeEvent")));
}

// The alert is one shared TipsDialog under the central widget, created once and used again for the
// next text.
void tst_ZovDialog::alertTipsShowAndHide()
{
    ZovWindowManager::showAlertTips(QStringLiteral("No USB disk"), 300);
    auto *tips = ZovWindowManager::instance()->findChild<TipsDialog *>();
    QVERIFY(tips);
    QCOMPARE(tips->parentWidget(), ZovWindowManager::instance()->centralWidget());
    QVERIFY(tips->isVisible());
    QCOMPARE(tips->findChild<QLabel *>(QStringLiteral("txtTips"))->text(), QStringLiteral("No USB disk"));
    // An alert without a picture must hide the image label.
    QVERIFY(tips->findChild<QLabel *>(QStringLiteral("imgTips"))->isHidden());
    QTRY_VERIFY(!tips->isVisible());

    // Without a time it stays until a touch outside.
    ZovWindowManager::showAlertTips(QStringLiteral("Again"), 0);
    // The same object as before, so the 300 ms of the first alert must not hide the second one.
    QCOMPARE(ZovWindowManager::instance()->findChild<TipsDialog *>(), tips);
    QTest::qWait(100);
    QVERIFY(tips->isVisible());
    QTest::mouseClick(ZovWindowManager::instance()->centralWidget(), Qt::LeftButton,
                      Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!tips->isVisible());
}

// A picture is set through the label's style sheet, and the label is visible only with a file that
// can be used.
void tst_ZovDialog::tipsTextAndImage()
{
    TipsDialog tips;
    QCOMPARE(tips.objectName(), QStringLiteral("TipsDialog"));
    tips.setTips(QStringLiteral("hello"));
    QCOMPARE(tips.findChild<QLabel *>(QStringLiteral("txtTips"))->text(), QStringLiteral("hello"));

    auto *image = tips.findChild<QLabel *>(QStringLiteral("imgTips"));
    const QString path = QDir::temp().filePath(QStringLiteral("tip.png"));
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A real file is needed, because a path that does not exist hides the label, as shown below.
    QVERIFY(picture.save(path));
    tips.setTipsImage(path);
    // isHidden() and not isVisible(), since the dialog itself is never shown here.
    QVERIFY(!image->isHidden());
    QCOMPARE(image->styleSheet(), QStringLiteral("border-image: url(%1);").arg(path));
    tips.setTipsImage(QStringLiteral("/nonexistent.png"));
    QVERIFY(image->isHidden());
    // The old style has to go as well, or the previous picture would return when the label is
    // shown again.
    QVERIFY(image->styleSheet().isEmpty());
}

ZOV_TEST_MAIN(tst_ZovDialog)
#include "tst_ZovDialog.moc"
