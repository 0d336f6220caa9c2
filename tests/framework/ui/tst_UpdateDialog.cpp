/*
 * Drives one UpdateDialog per test through asking, no file, updating and failed, and checks texts,
 * buttons, progress bar, signals and the reboot lock count on the way. A fresh dialog is built
 * before each test under the window manager shown once at the start; afterwards it is hidden and
 * deleted, and the lock count must be back at zero. That count belongs to the process, not to the
 * dialog, so a lock left behind shows in the test that took it. The copy tests work on files under
 * the test root and call a static function, so they do not touch the dialog's state.
 */
#include "DialogTestScreen.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "UpdateDialog.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// MCU update dialog: states and texts, the reboot lock, the copy of the
// update file; sizes once per screen class.
class tst_UpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sizedForScreen();
    void askingThenOk();
    void noFileThenCancel();
    void percentOnHiddenDialogShowsIt();
    void failureTexts_data();
    void failureTexts();
    void failureDuringUpdateKeepsProgress();
    void keysDoNothing_data();
    void keysDoNothing();
    void lockTakenOncePerShownPeriod();
    void lockUnderTopWindow();
    void copyIntoTempDir();
    void copyMissingFile();
    void copyNameWithShellCharacters_data();
    void copyNameWithShellCharacters();
    void screenshots();
    // Last: a reboot request stays pending for the process.
    void rebootWaitsUntilHidden();

private:
    // The label is looked up by object name and dereferenced unchecked, so a renamed child in the
    // dialog crashes the test instead of failing it. The three lookups below depend on their names
    // in the same way.
    QString content() const { return m_dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(); }
    QProgressBar *bar() const { return m_dialog->findChild<QProgressBar *>(QStringLiteral("progressBar")); }
    QPushButton *ok() const { return m_dialog->findChild<QPushButton *>(QStringLiteral("btnOk")); }
    QPushButton *cancel() const { return m_dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")); }

    // Turns null when the dialog is destroyed, so a test may delete the dialog itself and
    // cleanup() still knows that nothing is left.
    QPointer<UpdateDialog> m_dialog;
};

// The dialogs are children of the manager's central widget, so the manager has to be exposed
// before isVisible() can be true for them, and its window active before a button can get the
// focus.
void tst_UpdateDialog::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    // Has to be registered before show(), which logs the message; an expected message that never
    // comes fails the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ZovWindowManager::setVisible"));
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    QApplication::setActiveWindow(manager);
}

void tst_UpdateDialog::init()
{
    // Drops the calls recorded by earlier tests, so that a count of reboots or an empty call list
    // speaks for the current test alone.
    ZovTest::clearFakeCalls();
    m_dialog = new UpdateDialog;
}

void tst_UpdateDialog::cleanup()
{
    // Null after the two lock tests that delete the dialog themselves.
    if (m_dialog) {
        m_dialog->setVisible(false);
        delete m_dialog;
    }
    // Checked after the deletion, so it covers a lock given back on hiding as well as one given
    // back by the destructor.
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

// The design size is 500 x 300 on an 800 x 480 screen, scaled by one factor for both directions.
// On 1024 x 600 the expected 625 x 375 means a factor of 1.25, which is 600 / 480 and not 1024 /
// 800 = 1.28.
void tst_UpdateDialog::sizedForScreen()
{
    const QSize screen = DialogTestScreen::size();
    const float s = getUIScaleWith800x480FromSize(screen);
    QCOMPARE(m_dialog->size(), QSize(qRound(500 * s), qRound(300 * s)));
    if (screen == QSize(1024, 600))
        QCOMPARE(m_dialog->size(), QSize(625, 375));
    // A new dialog must neither show itself nor count as updating; showUpdateDlg() or
    // updatePercent() brings it up.
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!m_dialog->isUpdateing());
    QCOMPARE(m_dialog->parentWidget(), ZovWindowManager::instance()->centralWidget());

    m_dialog->showUpdateDlg(true);
    auto *title = m_dialog->findChild<QLabel *>(QStringLiteral("txtTitle"));
    QCOMPARE(title->text(), QStringLiteral("MCU Update"));
    // Title and buttons are cut to whole pixels, while the dialog size is rounded. With a factor
    // of 1.25 the button width 150 becomes 187.5 and so 187, and the height 52 becomes 65.
    QCOMPARE(title->height(), int(64 * s));
    QCOMPARE(ok()->size(), QSize(int(150 * s), int(52 * s)));
    QCOMPARE(cancel()->size(), QSize(int(150 * s), int(52 * s)));
    QCOMPARE(ok()->parentWidget(), static_cast<QWidget *>(m_dialog));
    QCOMPARE(m_dialog->geometry().center(), m_dialog->parentWidget()->rect().center());
}

// Ok does not close the dialog: it emits acceptUpdate once and turns the question into the
// progress view, with the bar at 0 and both buttons gone.
void tst_UpdateDialog::askingThenOk()
{
    QSignalSpy accepted(m_dialog, &UpdateDialog::acceptUpdate);
    m_dialog->showUpdateDlg(true);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(content(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(!bar()->isVisible());
    QVERIFY(ok()->isVisible());
    QVERIFY(cancel()->isVisible());
    // Focus may arrive through the event loop, so this polls instead of looking once. Ok has it
    // when a file was found, Cancel when there is none.
    QTRY_VERIFY(ok()->hasFocus());
    QVERIFY(!m_dialog->isUpdateing());

    ok()->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->isUpdateing());
    QCOMPARE(content(), QStringLiteral("Upgrading MCU, please do not power off!"));
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->value(), 0);
    QVERIFY(!ok()->isVisible());
    QVERIFY(!cancel()->isVisible());

    m_dialog->updatePercent(64);
    QCOMPARE(bar()->value(), 64);

    // Asked again: no update runs any more.
    m_dialog->showUpdateDlg(true);
    QVERIFY(!m_dialog->isUpdateing());
    QVERIFY(!bar()->isVisible());
}

// Without a file there is nothing to accept, so Cancel is the one button left. Clicking it emits
// rejectUpdate, hides the dialog and gives the lock back.
void tst_UpdateDialog::noFileThenCancel()
{
    QSignalSpy rejected(m_dialog, &UpdateDialog::rejectUpdate);
    m_dialog->showUpdateDlg(false);
    QCOMPARE(content(), QStringLiteral("No MCU upgrade file found!"));
    QVERIFY(!ok()->isVisible());
    QVERIFY(cancel()->isVisible());
    QTRY_VERIFY(cancel()->hasFocus());

    cancel()->click();
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

// A percentage is enough to enter the updating state: neither showUpdateDlg() nor a click on Ok
// comes first, yet the dialog shows, hides its buttons and takes the lock.
void tst_UpdateDialog::percentOnHiddenDialogShowsIt()
{
    m_dialog->updatePercent(30);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->value(), 30);
    QVERIFY(!ok()->isVisible());
    QVERIFY(!cancel()->isVisible());
    QVERIFY(m_dialog->isUpdateing());
    QCOMPARE(GetRebootSystemLockCount(), 1);
}

// Codes 1 and 2 have texts of their own, while 5 and 0 share the general one. 0 is therefore no
// success value here: it still reports a failure.
void tst_UpdateDialog::failureTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "Update failed, please reboot and try again!";
    QTest::newRow("2") << 2 << "Read upgrade file failed!";
    QTest::newRow("5") << 5 << "Upgrade MCU failed!";
    QTest::newRow("0") << 0 << "Upgrade MCU failed!";
}

void tst_UpdateDialog::failureTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    m_dialog->showUpdateDlg(true);
    m_dialog->setUpdateFailed(code);
    QCOMPARE(content(), text);
    // Nothing else changes.
    QVERIFY(ok()->isVisible());
    QVERIFY(cancel()->isVisible());
    QVERIFY(!bar()->isVisible());

    // The overload for a string shows the given text as it is, with no lookup by code.
    m_dialog->setUpdateFailed(QStringLiteral("Disk removed"));
    QCOMPARE(content(), QStringLiteral("Disk removed"));
}

// A failure replaces the text only. The bar keeps its 42, isUpdateing() stays true and the lock
// stays taken, so the reboot remains held back until the dialog is hidden.
void tst_UpdateDialog::failureDuringUpdateKeepsProgress()
{
    m_dialog->showUpdateDlg(true);
    ok()->click();
    m_dialog->updatePercent(42);
    m_dialog->setUpdateFailed(1);
    QCOMPARE(content(), QStringLiteral("Update failed, please reboot and try again!"));
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->value(), 42);
    QVERIFY(m_dialog->isUpdateing());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(GetRebootSystemLockCount(), 1);
}

void tst_UpdateDialog::keysDoNothing_data()
{
    QTest::addColumn<int>("state");   // 0 asking, 1 no file, 2 updating
    QTest::addColumn<int>("key");
    // Three states times three keys give nine rows, each named after its key and state, such as
    // "home 2".
    for (int state = 0; state < 3; ++state) {
        QTest::addRow("back %d", state) << state << int(Qt::Key_Back);
        QTest::addRow("escape %d", state) << state << int(Qt::Key_Escape);
        QTest::addRow("home %d", state) << state << int(Qt::Key_Home);
    }
}

// The dialog cannot be left by a key in any of its three states, and no rejectUpdate may slip out,
// since its receiver would take that for the user's Cancel.
void tst_UpdateDialog::keysDoNothing()
{
    QFETCH(int, state);
    QFETCH(int, key);
    QSignalSpy rejected(m_dialog, &UpdateDialog::rejectUpdate);
    // Reaches the updating state directly, as a percentage also opens a hidden dialog; the other
    // two states differ just in the flag for a found file.
    if (state == 2)
        m_dialog->updatePercent(10);
    else
        m_dialog->showUpdateDlg(state == 0);
    // While updating, both buttons are hidden and possibly nothing has the focus; the key then
    // goes to the dialog itself.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_dialog.data();
    QTest::keyClick(target, Qt::Key(key));
    // Calls back() as well, because the key press alone would not cover a caller that uses the
    // method directly.
    m_dialog->back();
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(rejected.count(), 0);
}

// The lock is tied to the change between hidden and shown, not to the number of calls. Four calls
// that show the dialog take one lock, and the second hide must not give back a lock that is no
// longer held.
void tst_UpdateDialog::lockTakenOncePerShownPeriod()
{
    QCOMPARE(GetRebootSystemLockCount(), 0);
    m_dialog->showUpdateDlg(true);
    m_dialog->showUpdateDlg(false);
    m_dialog->updatePercent(5);
    m_dialog->show();
    QCOMPARE(GetRebootSystemLockCount(), 1);
    m_dialog->hide();
    QCOMPARE(GetRebootSystemLockCount(), 0);
    m_dialog->setVisible(false);
    QCOMPARE(GetRebootSystemLockCount(), 0);
    // Shown again after a hide, the dialog has to take a new lock.
    m_dialog->updatePercent(6);
    QCOMPARE(GetRebootSystemLockCount(), 1);
    // Destroyed while shown: the lock goes with it.
    delete m_dialog;
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

// An update while the reversing camera is in front: the dialog's parent is
// hidden behind it, and the lock still follows the dialog's own showing.
void tst_UpdateDialog::lockUnderTopWindow()
{
    TestWindow app(2);
    app.show();
    TestTopWindow top(12);
    top.show();
    // The precondition of this test: with a hidden parent isVisible() is false for the dialog even
    // after it was shown, so a lock that followed isVisible() would not be taken here.
    QVERIFY(ZovWindowManager::instance()->centralWidget()->isHidden());
    m_dialog->showUpdateDlg(true);
    // Five calls, 0 to 100 in steps of 25, each on a dialog that is shown but not visible. Taking
    // the lock again on each of them would give more than 1.
    for (int percent = 0; percent <= 100; percent += 25)
        m_dialog->updatePercent(percent);
    QCOMPARE(GetRebootSystemLockCount(), 1);
    m_dialog->setVisible(false);
    QCOMPARE(GetRebootSystemLockCount(), 0);
    m_dialog->updatePercent(50);
    QCOMPARE(GetRebootSystemLockCount(), 1);
    // The top window goes first, so the dialog is deleted while it is shown under a central widget
    // that is back in front.
    top.hide();
    delete m_dialog;
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

void tst_UpdateDialog::copyIntoTempDir()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/mcu_update.bin"), "new firmware"));
    // The old copy has 18 bytes and the new file 12, so writing over it without cutting the rest
    // would leave a tail that the comparison below finds.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/flashwright/mcu_update.bin"), "older copy, longer"));
    QString source = ZovTest::rootPath(QStringLiteral("/media/udisk/p1/mcu_update.bin"));
    const QString target = ZovTest::rootPath(QStringLiteral("/tmp/flashwright/mcu_update.bin"));
    // The message must match to the letter: qDebug puts a QString in quotes and adds a space
    // between items, hence the quotes and double spaces.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("copy mcu update file  \"%1\"  to  \"%2\"")
                                                        .arg(source, target)));
    QCOMPARE(UpdateDialog::copyUpdateFileToTempDir(source), target);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/flashwright/mcu_update.bin")), QByteArray("new firmware"));
    // The source must survive: the file is copied, not moved.
    QCOMPARE(ZovTest::readFile(QStringLiteral("/media/udisk/p1/mcu_update.bin")), QByteArray("new firmware"));
    // Files only, no shell.
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// A failed copy is reported by an empty path and must leave no file in the target folder. A folder
// as the source counts as a failure too.
void tst_UpdateDialog::copyMissingFile()
{
    QString source = ZovTest::rootPath(QStringLiteral("/media/udisk/p1/none.bin"));
    QVERIFY(UpdateDialog::copyUpdateFileToTempDir(source).isEmpty());
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/tmp/flashwright/none.bin"))));
    QString folder = ZovTest::rootPath(QStringLiteral("/media"));
    QVERIFY(UpdateDialog::copyUpdateFileToTempDir(folder).isEmpty());
}

// Each name would do something if it were pasted into a shell command: end it, run another one, or
// be read as options and a wildcard. As plain file names they are valid.
void tst_UpdateDialog::copyNameWithShellCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("semicolon") << "mcu;reboot;.bin";
    QTest::newRow("substitution") << "$(reboot).bin";
    QTest::newRow("backticks and space") << "`reboot` x.bin";
    QTest::newRow("option-like") << "-rf *";
}

void tst_UpdateDialog::copyNameWithShellCharacters()
{
    QFETCH(QString, name);
    const QString disk = QStringLiteral("/media/udisk/p1/") + name;
    const QString temp = QStringLiteral("/tmp/flashwright/") + name;
    // A bystander in the target folder. A "-rf *" taken for options and wildcard, or a clearing of
    // the folder before the copy, would remove it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/flashwright/keep.bin"), "other"));
    QVERIFY(ZovTest::writeFile(disk, "first"));
    QString source = ZovTest::rootPath(disk);
    // One registration covers one message, so it is repeated before the second copy.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^copy mcu update file "));
    QCOMPARE(UpdateDialog::copyUpdateFileToTempDir(source), ZovTest::rootPath(temp));
    // A second copy replaces the first one.
    QVERIFY(ZovTest::writeFile(disk, "second"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^copy mcu update file "));
    QCOMPARE(UpdateDialog::copyUpdateFileToTempDir(source), ZovTest::rootPath(temp));
    QCOMPARE(ZovTest::readFile(temp), QByteArray("second"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/flashwright/keep.bin")), QByteArray("other"));
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("reboot")).isEmpty());
}

void tst_UpdateDialog::screenshots()
{
    // A dark skin as the unit has, given by the screen behind the dialog.
    ZovWindowManager::instance()->centralWidget()->setStyleSheet(QStringLiteral("#UpdateDialog{background:#202428;border:1px solid #555;}"
                                             "QLabel{color:#fff;font-size:22px;}"));
    m_dialog->showUpdateDlg(true);
    // Lets pending layout and paint events run, so the picture shows the finished dialog.
    QCoreApplication::processEvents();
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("UpdateDialog-asking"));
    ok()->click();
    m_dialog->updatePercent(45);
    QCoreApplication::processEvents();
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("UpdateDialog-updating"));
}

// A request made while the lock is held must not reboot at once. It is kept, and hiding the dialog
// gives back the last lock and lets it run, exactly once.
void tst_UpdateDialog::rebootWaitsUntilHidden()
{
    m_dialog->showUpdateDlg(true);
    ok()->click();
    m_dialog->updatePercent(99);
    RequestRebootSystem();
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("reboot")).isEmpty());
    m_dialog->setVisible(false);
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
}

ZOV_TEST_MAIN(tst_UpdateDialog)
#include "tst_UpdateDialog.moc"
