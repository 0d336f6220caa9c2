/*
 * Drives the single ZovWindowManager instance with real windows, focus changes, key events and
 * grabbed pixels, and compares what the manager and the windows did. The factory config is written
 * before the first instance() call, and the manager is active before the first test, because Qt
 * reports no focus widget without an active window. Tests put their windows on the heap and list
 * them in m_windows; cleanup() hides and deletes them, so the next test starts with no main window
 * in front. The wallpaper is not reset, so it carries over from one test to the next.
 */
#include "PictureBombs.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovDialog.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A window with two line edits.
struct EditWindow {
    // Nothing in this struct is owned: the test deletes the window through m_windows, and the
    // edits go with the central widget. A pointer here dangles once its edit has been deleted.
    TestWindow *window;
    QLineEdit *first;
    QLineEdit *second;
};

// Adds the edits in the order first, second, so that first is the child that gets the focus when a
// window has nothing remembered. Tests therefore move the focus to second to tell memory from
// default.
EditWindow makeEditWindow(TestWindow *window)
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    EditWindow w { window, new QLineEdit, new QLineEdit };
    // The app id keeps the names apart between windows: id 2 gives first2 and second2.
    w.first->setObjectName(QStringLiteral("first%1").arg(window->getAppId()));
    w.second->setObjectName(QStringLiteral("second%1").arg(window->getAppId()));
    layout->addWidget(w.first);
    layout->addWidget(w.second);
    window->setCentralWidget(central);
    return w;
}

// Reports itself as a video app whose background is not transparent, the combination for which the
// manager is expected to paint black instead of the wallpaper.
class VideoWindow : public TestWindow
{
public:
    using TestWindow::TestWindow;
    bool isVideoApp() override { return true; }
    bool isVideoAppBkTransparent() override { return false; }
};

} // namespace

// Focus memory per window, keys reaching the bare window manager, the
// home-key rule of phone-link apps, wallpaper and centring. Runs once as
// shipped and once with "EnableHomeKeyToMenu" set.
class tst_ZovWindowManagerServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void focusComesBackWithWindow();
    void topWindowFocusNotRecorded();
    void knobPressAfterTopWindow_data();
    void knobPressAfterTopWindow();
    void homeKeyOnManager_data();
    void homeKeyOnManager();
    void backKeyOnManagerClosesDialog();
    void keyWithNothingInFrontTakesFocus();
    void wallpaperScaledAndPainted();
    void videoWindowGetsBlackBackground();
    void unloadableWallpaperIsBlack();
    void wallpaperBombIsBlack();
    void centring();

private:
    static bool homeKeyToMenu();
    // QPointer turns null when a window is destroyed elsewhere, so cleanup() neither hides nor
    // deletes it a second time.
    QList<QPointer<TestWindow>> m_windows;
};

// Asks the factory config instead of fixing a value, so the same test can expect either behaviour
// depending on how the run was configured.
bool tst_ZovWindowManagerServices::homeKeyToMenu()
{
    return ZovTest::factoryConfigHas("EnableHomeKeyToMenu=1");
}

void tst_ZovWindowManagerServices::initTestCase()
{
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

// Qt Test calls this after every test function and data row, also when a failed check returned
// early, so tests need no tidying of their own for listed windows.
void tst_ZovWindowManagerServices::cleanup()
{
    // Each window is hidden while it is still a complete object; once its destructor has reached
    // the base class, overrides of the derived class are no longer called.
    for (const QPointer<TestWindow> &w : qAsConst(m_windows)) {
        if (w)
            w->hide();
        delete w.data();
    }
    m_windows.clear();
    // QCOMPARE needs both sides to have the same type, hence the cast. A window that is still
    // current here would disturb the next test.
    QCOMPARE(ZovWindowManager::getCurMainWindow(), static_cast<ZovMainWindow *>(nullptr));
}

// Both windows are left with the focus on their second edit, so its return there can only come
// from the memory kept for that window.
void tst_ZovWindowManagerServices::focusComesBackWithWindow()
{
    auto *a = new TestWindow(2);
    auto *b = new TestWindow(6);
    m_windows << a << b;
    const EditWindow wa = makeEditWindow(a);
    const EditWindow wb = makeEditWindow(b);

    a->show();
    wa.second->setFocus();
    // The focus may settle only after events have run, so QTRY_COMPARE keeps the event loop going
    // until the value matches or its timeout ends.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wa.second));

    b->show();   // a window seen first gives the focus to its first child
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wb.first));
    wb.second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wb.second));

    b->hide();
    // The current window must have changed by the time hide() returns; only the focus is given
    // time to follow.
    QCOMPARE(ZovWindowManager::getCurMainWindow(), a);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wa.second));

    b->show();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wb.second));

    // A destroyed focus widget is forgotten: the first child takes over.
    delete wa.second;
    b->hide();
    // wa.second dangles from here on, so only wa.first can still be compared.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wa.first));
}

// The top window's edit holds the focus for a while. Had that been stored as the memory of window
// a, the hand-over at the end would not reach wa.second.
void tst_ZovWindowManagerServices::topWindowFocusNotRecorded()
{
    auto *a = new TestWindow(2);
    m_windows << a;
    const EditWindow wa = makeEditWindow(a);
    a->show();
    wa.second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wa.second));

    auto *top = new TestTopWindow(30);
    m_windows << top;
    const EditWindow wt = makeEditWindow(top);
    top->show();
    wt.second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wt.second));
    top->hide();
    // The window getting the focus hands it on to its remembered widget.
    a->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(wa.second));
}

void tst_ZovWindowManagerServices::knobPressAfterTopWindow_data()
{
    QTest::addColumn<int>("question");   // 0 none, 1 under the manager, 2 over the app window
    QTest::newRow("no question") << 0;
    QTest::newRow("question under the manager") << 1;
    QTest::newRow("question over the app window") << 2;
}

// A top window without the status bar (the reversing camera) comes and goes:
// the knob's press, a Key_Select to the focus widget, reaches the app
// window's focused button again, or the question running over it.
void tst_ZovWindowManagerServices::knobPressAfterTopWindow()
{
    QFETCH(int, question);
    auto *window = new TestWindow(8);
    m_windows << window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *reboot = new QPushButton(QStringLiteral("Reboot"));
    auto *reset = new QPushButton(QStringLiteral("Factory reset"));
    layout->addWidget(reboot);
    layout->addWidget(reset);
    window->setCentralWidget(central);
    window->show();
    // Delivers what show() posted before the focus is moved, so that a late event cannot move it
    // away from the button again.
    QCoreApplication::sendPostedEvents();
    // The second button is chosen because the first could also get the focus by default.
    reset->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(reset));

    auto *top = new TestTopWindow(12);
    m_windows << top;
    top->hideStatusBar();

    // The parent is the only difference between rows 1 and 2. In row 0 the dialog is built but
    // never run, so its buttons get no click.
    ZovDialog dialog(question == 2 ? static_cast<QWidget *>(window) : nullptr);
    auto *dialogLayout = new QVBoxLayout(&dialog);
    auto *yes = new QPushButton(QStringLiteral("Yes"));
    auto *no = new QPushButton(QStringLiteral("No"));
    dialogLayout->addWidget(yes);
    dialogLayout->addWidget(no);
    connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);

    QSignalSpy resetClicked(reset, &QPushButton::clicked);
    QSignalSpy yesClicked(yes, &QPushButton::clicked);
    QPointer<QWidget> focusBefore, focusDuring, focusAfter;
    // Only records the focus, to be compared later: a failing QCOMPARE in here would leave just
    // the lambda, not the test function. Posted events are sent once after each change, so the
    // focus has to be right without further waiting.
    auto reverse = [&] {
        focusBefore = QApplication::focusWidget();
        top->show();
        QCoreApplication::sendPostedEvents();
        focusDuring = QApplication::focusWidget();
        top->hide();
        QCoreApplication::sendPostedEvents();
        focusAfter = QApplication::focusWidget();
        // Without a focus widget no key is sent, and the comparison of focusAfter below reports
        // the failure.
        if (focusAfter) {
            // A button goes down on the press and clicks on the release, so both halves are
            // needed. sendEvent() delivers at once, which allows the events to live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Select, Qt::NoModifier);
            QApplication::sendEvent(focusAfter, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Select, Qt::NoModifier);
            QApplication::sendEvent(focusAfter, &release);
        }
    };

    QWidget *expected = reset;
    if (question == 0) {
        reverse();
    } else {
        // Nothing in the test gives Yes the focus; running the dialog has to do so, as focusBefore
        // then confirms.
        expected = yes;
        // The zero timer fires once showModel() runs its event loop, which is when the question is
        // really in front.
        QTimer::singleShot(0, &dialog, [&] {
            reverse();
            // If the key missed Yes, nothing else would end the dialog; rejecting it turns a hang
            // into a failed result.
            if (yesClicked.isEmpty())
                dialog.reject();
        });
        QCOMPARE(dialog.showModel(), int(QDialog::Accepted));
    }
    QCOMPARE(focusBefore.data(), expected);
    QCOMPARE(focusDuring.data(), static_cast<QWidget *>(top));
    QCOMPARE(focusAfter.data(), expected);
    // One press must give exactly one click: reset 1 and yes 0 without a question, reset 0 and yes
    // 1 with one.
    QCOMPARE(resetClicked.count(), question == 0 ? 1 : 0);
    QCOMPARE(yesClicked.count(), question == 0 ? 0 : 1);
}

void tst_ZovWindowManagerServices::homeKeyOnManager_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<bool>("phoneLink");
    QTest::newRow("phone link 4") << 4u << true;
    QTest::newRow("phone link 29") << 29u << true;
    QTest::newRow("music 2") << 2u << false;
}

void tst_ZovWindowManagerServices::homeKeyOnManager()
{
    QFETCH(unsigned, appId);
    QFETCH(bool, phoneLink);
    // The window under test is shown last and is therefore in front. The radio behind it is the
    // witness that tells whether home reached only one app or the whole system.
    auto *launcher = new TestWindow(APP_ID_LAUNCHER);
    auto *radio = new TestWindow(6);
    auto *window = new TestWindow(appId);
    m_windows << launcher << radio << window;
    launcher->show();
    radio->show();
    window->show();
    // Drops what was recorded while the windows were shown, so that the checks see only the
    // effects of the keys.
    radio->hooks.clear();
    window->hooks.clear();

    ZovWindowManager *manager = ZovWindowManager::instance();
    const QString keyPress = QStringLiteral("keyPress 0x%1").arg(Qt::Key_Home, 0, 16);
    const QString keyRelease = QStringLiteral("keyRelease 0x%1").arg(Qt::Key_Home, 0, 16);
    // Both conditions are needed: without the config setting the phone-link rows expect the same
    // result as music.
    const bool taken = phoneLink && homeKeyToMenu();

    // A release alone: taken without action, or passed to the window.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
    // The release goes first because hooks accumulate: after a press, homeEvent could already be
    // in the list and the check for its absence would mean nothing.
    QApplication::sendEvent(manager, &release);
    QCOMPARE(window->hooks.contains(keyRelease), !taken);
    QVERIFY(!window->hooks.contains(QStringLiteral("homeEvent")));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(manager, &press);
    if (taken) {
        // Only the phone-link app goes home; the window never sees the key.
        QVERIFY(window->hooks.contains(QStringLiteral("homeEvent")));
        QVERIFY(!window->hooks.contains(keyPress));
        QVERIFY(!radio->hooks.contains(QStringLiteral("homeEvent")));
    } else {
        // The window's own key handling sends the whole system home.
        QVERIFY(window->hooks.contains(keyPress));
        QVERIFY(window->hooks.contains(QStringLiteral("homeEvent")));
        QVERIFY(radio->hooks.contains(QStringLiteral("homeEvent")));
    }
}

// The key goes to the manager, not to the dialog, while the dialog's loop is running. The result 0
// is QDialog::Rejected, and the window behind must neither see the back action nor lose its place.
void tst_ZovWindowManagerServices::backKeyOnManagerClosesDialog()
{
    auto *window = new TestWindow(2);
    m_windows << window;
    window->show();
    window->hooks.clear();

    ZovDialog dialog;
    QTimer::singleShot(0, &dialog, [] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QApplication::sendEvent(ZovWindowManager::instance(), &press);
    });
    QCOMPARE(dialog.showModel(), 0);
    QVERIFY(!window->hooks.contains(QStringLiteral("backEvent")));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
}

// No main window exists here, so the key has no window to go to, and the manager is expected to
// take the focus from a child of its own.
void tst_ZovWindowManagerServices::keyWithNothingInFrontTakesFocus()
{
    // Being on the stack, the edit is destroyed first and leaves its parent's child list, so the
    // parent does not delete it.
    QLineEdit other(ZovWindowManager::instance()->centralWidget());
    other.show();
    other.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&other));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(ZovWindowManager::instance(), &press);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ZovWindowManager::instance()));
}

// The picture is 1024x600 and the expected log line names the manager's own size, so the message
// matches only after scaling. An announced message that never comes fails the test, so it is
// registered before the call.
void tst_ZovWindowManagerServices::wallpaperScaledAndPainted()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    const QString path = QDir::temp().filePath(QStringLiteral("wallpaper.png"));
    QImage wallpaper(1024, 600, QImage::Format_RGB32);
    wallpaper.fill(QColor(10, 200, 30));
    QVERIFY(wallpaper.save(path));
    // Two files, so that removal is shown to go by the snapshot's name and not to take every .bmp
    // in the folder.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-6.bmp"), "snapshot"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/keep.bmp"), "other"));

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
            "^load wallpaper: \"%1\"  size: QSize\\(%2, %3\\)$")
            .arg(QRegularExpression::escape(path)).arg(manager->width()).arg(manager->height())));
    manager->setBackground(path);
    const QImage shot = manager->grab().toImage();
    QCOMPARE(shot.size(), manager->size());
    // PNG is lossless and scaling a single flat colour leaves it unchanged, so exact equality can
    // be asked for.
    QCOMPARE(QColor(shot.pixel(manager->width() / 2, manager->height() / 2)), QColor(10, 200, 30));
    // A corner below the status bar.
    QCOMPARE(QColor(shot.pixel(1, manager->height() - 2)), QColor(10, 200, 30));

    // The window snapshots go with the old wallpaper.
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/app-6.bmp"))));
    QVERIFY(QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/keep.bmp"))));
}

void tst_ZovWindowManagerServices::videoWindowGetsBlackBackground()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    const QString path = QDir::temp().filePath(QStringLiteral("wallpaper2.png"));
    QImage wallpaper(manager->size(), QImage::Format_RGB32);
    // The colour differs from those of the other wallpaper tests, so a picture left over from one
    // of them cannot pass.
    wallpaper.fill(QColor(200, 10, 30));
    QVERIFY(wallpaper.save(path));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: ")));
    manager->setBackground(path);

    auto *music = new TestWindow(2);
    auto *video = new VideoWindow(3);
    m_windows << music << video;
    music->show();
    // The point lies near the lower left corner, where the wallpaper has to show through an
    // ordinary window; for a height of 480 it is row 474.
    QCOMPARE(QColor(manager->grab().toImage().pixel(5, manager->height() - 6)), QColor(200, 10, 30));
    video->show();
    QCOMPARE(QColor(manager->grab().toImage().pixel(5, manager->height() - 6)), QColor(Qt::black));
    video->hide();
    QCOMPARE(QColor(manager->grab().toImage().pixel(5, manager->height() - 6)), QColor(200, 10, 30));
}

// A failed load must replace the earlier wallpaper with black, not leave it in place, and must log
// an empty size as well as the warning.
void tst_ZovWindowManagerServices::unloadableWallpaperIsBlack()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: .* size: QSize\\(0, 0\\)$")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^picture not read: /nonexistent/wallpaper.png: ")));
    manager->setBackground(QStringLiteral("/nonexistent/wallpaper.png"));
    const QImage shot = manager->grab().toImage();
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(Qt::black));
}

// A 16000x16000 PNG on a disk (1 GB decoded) is refused before decoding.
void tst_ZovWindowManagerServices::wallpaperBombIsBlack()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    const QString good = QDir::temp().filePath(QStringLiteral("wallpaper3.png"));
    QImage wallpaper(manager->size(), QImage::Format_RGB32);
    wallpaper.fill(QColor(10, 20, 200));
    QVERIFY(wallpaper.save(good));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: ")));
    // A visible wallpaper is set first, so that the black at the end can only result from the
    // refusal.
    manager->setBackground(good);
    QCOMPARE(QColor(manager->grab().toImage().pixel(5, manager->height() - 6)), QColor(10, 20, 200));

    const QString bomb = QDir::temp().filePath(QStringLiteral("bomb.png"));
    QFile file(bomb);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PictureBombs::png(QSize(16000, 16000)));
    // QFile buffers its writes; closing puts the bytes on disk before the manager opens the path.
    file.close();
    // At 4 bytes a pixel, 4096x4096 is exactly 64 MB, while 16000x16000 comes to 1,024,000,000
    // bytes and is also too long on each side.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "picture refused: %1: 16000x16000 pixels, above 4096x4096 pixels or 64 MB").arg(bomb)));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: .* size: QSize\\(0, 0\\)$")));
    manager->setBackground(bomb);
    QCOMPARE(QColor(manager->grab().toImage().pixel(5, manager->height() - 6)), QColor(Qt::black));
}

void tst_ZovWindowManagerServices::centring()
{
    QWidget parent;
    parent.resize(800, 480);
    QWidget dialog(&parent);
    dialog.resize(420, 220);
    ZovWindowManager::setWidgetCenterScreen(&dialog);
    // (800 - 420) / 2 = 190 and (480 - 220) / 2 = 130.
    QCOMPARE(dialog.pos(), QPoint(190, 130));
    ZovWindowManager::setWidgetCenterScreen(nullptr);

    QWidget odd(&parent);
    odd.resize(801, 481);
    // (800 - 801) / 2 is -0.5, which plain integer division would turn into 0; the expected -1
    // pins the rounding towards the lower value.
    ZovWindowManager::setWidgetCenterScreen(&odd);
    QCOMPARE(odd.pos(), QPoint(-1, -1));   // halves round down
}

ZOV_TEST_MAIN(tst_ZovWindowManagerServices)
#include "tst_ZovWindowManagerServices.moc"
