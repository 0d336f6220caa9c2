/*
 * Checks the static ZovWindowSystem operations by their effect on live widgets: which widget a
 * sent key reaches, whether top-level windows may repaint, which background colour is set, and
 * whether clicks and touches get through. The manager is shown and active first, since keys follow
 * the focus. Painting, background and mouse state belong to the whole process, so each test that
 * changes one puts it back before it ends.
 */
#include "TestHostApp.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QTest>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTouchDevice>

namespace {

// Installed as an event filter, it sees a key before the widget does and returns false, so the
// widget still handles it. Each entry holds object name, direction, key in hex, text and modifiers
// in hex, such as "edit press 0x58 'x' 0".
class KeyLog : public QObject
{
public:
    QStringList keys;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (watched->isWidgetType())
                keys << QStringLiteral("%1 %2 0x%3 '%4' %5")
                                .arg(watched->objectName())
                                .arg(event->type() == QEvent::KeyPress ? "press" : "release")
                                .arg(key->key(), 0, 16)
                                .arg(key->text())
                                .arg(int(key->modifiers()), 0, 16);
        }
        return false;
    }
};

} // namespace

// The window-server operations in their Qt 5 form: key delivery, painting
// suspension, the background behind the windows.
class tst_ZovWindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keyWithTextAndModifiers();
    void keyWithoutFocusWidgetReachesManager();
    void paintingSuspendsTopLevels();
    void background();
    void touchSuspendedUntilOpened();
};

void tst_ZovWindowSystem::initTestCase()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    // Until a window is active, QApplication::focusWidget() is null and the focus checks below
    // would time out.
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

void tst_ZovWindowSystem::keyWithTextAndModifiers()
{
    QLineEdit edit(ZovWindowManager::instance()->centralWidget());
    edit.setObjectName(QStringLiteral("edit"));
    edit.show();
    edit.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&edit));

    KeyLog log;
    edit.installEventFilter(&log);
    ZovWindowSystem::sendKeyEvent('x', Qt::Key_X, Qt::NoModifier, true, false);
    ZovWindowSystem::sendKeyEvent('x', Qt::Key_X, Qt::NoModifier, false, false);
    // Character 0 makes a key without text, so the edit stays at "x" although a third key arrives.
    // Qt::ShiftModifier is 0x02000000, logged as 2000000.
    ZovWindowSystem::sendKeyEvent(0, Qt::Key_Y, Qt::ShiftModifier, true, false);
    QTRY_COMPARE(edit.text(), QStringLiteral("x"));
    // Waits for the full count first, so that the list is compared only once all three keys have
    // arrived.
    QTRY_COMPARE(log.keys.size(), 3);
    QCOMPARE(log.keys, QStringList({ "edit press 0x58 'x' 0", "edit release 0x58 'x' 0",
                                     "edit press 0x59 '' 2000000" }));
}

// The manager itself holds the focus here, not one of its children. The log proves the key came to
// it: 0x1000030 is Qt::Key_F1.
void tst_ZovWindowSystem::keyWithoutFocusWidgetReachesManager()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(manager));
    KeyLog log;
    // The manager outlives the log; Qt drops a filter object by itself when that is destroyed.
    manager->installEventFilter(&log);
    ZovWindowSystem::sendKeyEvent(0, Qt::Key_F1, Qt::NoModifier, true, false);
    QTRY_COMPARE(log.keys, QStringList({ "ZovWindowManager press 0x1000030 '' 0" }));
}

// Resuming must restore only the widgets that the suspension turned off, so ownChoice has to stay
// disabled throughout.
void tst_ZovWindowSystem::paintingSuspendsTopLevels()
{
    QWidget other;
    other.show();
    QWidget ownChoice;
    ownChoice.setUpdatesEnabled(false);   // suspended by its owner, not by us
    ownChoice.show();

    ZovWindowSystem::enablePainting(false);
    QVERIFY(!ZovWindowSystem::isPaintingEnabled());
    QVERIFY(!other.updatesEnabled());
    QVERIFY(!ZovWindowManager::instance()->updatesEnabled());
    // Suspending twice must neither count nor lose the list of suspended widgets: the single
    // resume below has to bring everything back.
    ZovWindowSystem::enablePainting(false);

    ZovWindowSystem::enablePainting(true);
    QVERIFY(ZovWindowSystem::isPaintingEnabled());
    QVERIFY(other.updatesEnabled());
    QVERIFY(ZovWindowManager::instance()->updatesEnabled());
    QVERIFY(!ownChoice.updatesEnabled());

    // A widget destroyed while painting is off is simply forgotten.
    auto *gone = new QWidget;
    gone->show();
    ZovWindowSystem::enablePainting(false);
    delete gone;
    ZovWindowSystem::enablePainting(true);
    QVERIFY(other.updatesEnabled());
}

void tst_ZovWindowSystem::background()
{
    QCOMPARE(ZovWindowSystem::background().color(), QColor(Qt::black));
    ZovWindowSystem::setBackground(QColor(10, 20, 30));
    QCOMPARE(ZovWindowSystem::background().color(), QColor(10, 20, 30));
    // Black is the value the first check expects, so it is put back for whatever runs later in
    // this process.
    ZovWindowSystem::setBackground(Qt::black);
}

// Clicks are counted in total: the blocked mouse click and tap add none, click() makes it 1, and
// the mouse click after reopening makes it 2.
void tst_ZovWindowSystem::touchSuspendedUntilOpened()
{
    QPushButton button(ZovWindowManager::instance()->centralWidget());
    // Large enough that the touch point (20, 20), given in the button's own coordinates, falls
    // inside it.
    button.setGeometry(10, 10, 100, 40);
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTouchDevice *screen = QTest::createTouchDevice();

    ZovWindowSystem::closeMouse();
    ZovWindowSystem::closeMouse();   // a second close changes nothing
    QVERIFY(!ZovWindowSystem::isMouseOpen());
    QTest::mouseClick(&button, Qt::LeftButton);
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press and release go out as two separate events.
    QTest::touchEvent(&button, screen).press(0, QPoint(20, 20), &button);
    QTest::touchEvent(&button, screen).release(0, QPoint(20, 20), &button);
    // What the program does itself still works.
    button.click();
    QCOMPARE(clicked.count(), 1);

    ZovWindowSystem::openMouse();
    QVERIFY(ZovWindowSystem::isMouseOpen());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    ZovWindowSystem::openMouse();
    QVERIFY(ZovWindowSystem::isMouseOpen());
}

ZOV_TEST_MAIN(tst_ZovWindowSystem)
#include "tst_ZovWindowSystem.moc"
