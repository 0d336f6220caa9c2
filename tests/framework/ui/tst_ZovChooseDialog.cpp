/*
 * Checks the size, results, button mask, style and look of ZovChooseDialog on the screen size the
 * test run was set up for. The window manager is shown once, and each test then creates its own
 * dialog, which cleanup() hides and deletes. Modal results come from a click queued before
 * showModel(), as that call does not return until the dialog has ended.
 */
#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "ZovChooseDialog.h"

#include <QRegularExpression>
#include <QTest>

#include <QLabel>
#include <QPushButton>

// Choose dialog, once per screen class.
class tst_ZovChooseDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sizedForScreen();
    void results_data();
    void results();
    void buttonMask_data();
    void buttonMask();
    void buttonStyleApplies();
    void screenshot();

private:
    // Cleared when the dialog is destroyed. No init() fills it, because buttonStyleApplies() has
    // to prepare the environment before the dialog is constructed.
    QPointer<ZovChooseDialog> m_dialog;
};

void tst_ZovChooseDialog::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    // Registered before show(), which logs the message; if it never came, the test would fail.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ZovWindowManager::setVisible"));
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_ZovChooseDialog::cleanup()
{
    if (m_dialog) {
        m_dialog->setVisible(false);
        delete m_dialog;
    }
}

// Width and height are scaled separately from the 800 x 480 design and cut to whole pixels. On
// 1280 x 720 the factors are 1.6 and 1.5, so 480 x 260 becomes 768 x 390 and a 150 x 52 button
// becomes 240 x 78.
void tst_ZovChooseDialog::sizedForScreen()
{
    m_dialog = new ZovChooseDialog;
    const QSize screen = DialogTestScreen::size();
    const QSize expected(int(float(480 * screen.width()) / 800.0f), int(float(260 * screen.height()) / 480.0f));
    const QSize button(int(float(150 * screen.width()) / 800.0f), int(float(52 * screen.height()) / 480.0f));
    QCOMPARE(m_dialog->size(), expected);
    if (screen == QSize(1280, 720)) {
        QCOMPARE(m_dialog->size(), QSize(768, 390));
        QCOMPARE(button, QSize(240, 78));
    }
    if (screen == QSize(800, 480))
        QCOMPARE(m_dialog->size(), QSize(480, 260));

    m_dialog->setTipsText(QStringLiteral("Delete all contacts?"));
    m_dialog->show();
    for (const char *name : { "btnOk", "btnCancel" }) {
        auto *b = m_dialog->findChild<QPushButton *>(QLatin1String(name));
        // Equal minimum and maximum fix the size, so the layout cannot stretch or squeeze a
        // button.
        QCOMPARE(b->minimumSize(), button);
        QCOMPARE(b->maximumSize(), button);
        // The real size is set when the layout runs, which may be after show(), so this polls.
        QTRY_COMPARE(b->size(), button);
        QCOMPARE(b->parentWidget(), static_cast<QWidget *>(m_dialog));
    }
    QCOMPARE(m_dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(), QStringLiteral("Ok"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ChooseDialog"));
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("labTips"))->text(),
             QStringLiteral("Delete all contacts?"));
    QCOMPARE(m_dialog->geometry().center(), m_dialog->parentWidget()->rect().center());
}

void tst_ZovChooseDialog::results_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "btnOk" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "btnCancel" << int(QDialog::Rejected);
}

void tst_ZovChooseDialog::results()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    m_dialog = new ZovChooseDialog;
    auto *b = m_dialog->findChild<QPushButton *>(button);
    // Must be queued before showModel(), which blocks in its own event loop; the click runs once
    // that loop turns.
    QTimer::singleShot(0, b, &QPushButton::click);
    QCOMPARE(m_dialog->showModel(), result);
    QVERIFY(!m_dialog->isVisible());
}

// Bit 1 stands for Ok and bit 2 for Cancel. Buttons outside the mask keep their state and unknown
// bits are ignored: 3 | 8 hides both, and 4 changes nothing.
void tst_ZovChooseDialog::buttonMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("hide ok") << 1 << false << false << true;
    QTest::newRow("hide cancel") << 2 << false << true << false;
    QTest::newRow("hide both, other bits") << (3 | 8) << false << false << false;
    QTest::newRow("show both") << 3 << true << true << true;
    QTest::newRow("other bits only") << 4 << false << true << true;
}

void tst_ZovChooseDialog::buttonMask()
{
    QFETCH(int, mask);
    QFETCH(bool, visible);
    QFETCH(bool, ok);
    QFETCH(bool, cancel);
    m_dialog = new ZovChooseDialog;
    // Hiding and showing both first proves that a hidden button can come back, and gives each row
    // the same start with both visible.
    m_dialog->setButtonVisible(3, false);
    m_dialog->setButtonVisible(3, true);
    m_dialog->setButtonVisible(mask, visible);
    // isVisible() is false for a child of a dialog that is not shown, whatever the mask did.
    m_dialog->show();
    QCOMPARE(m_dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->isVisible(), ok);
    QCOMPARE(m_dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisible(), cancel);
}

void tst_ZovChooseDialog::buttonStyleApplies()
{
    // The variable is set around the constructor only, so the style has to be read there, and
    // dialogs of later tests do not pick it up.
    qputenv("ZOV_TEST_BUTTON_STYLE", "QPushButton{color:#ff0000;}");
    m_dialog = new ZovChooseDialog;
    qunsetenv("ZOV_TEST_BUTTON_STYLE");
    // The extra rule has to stand last: of two style rules with equal weight the later one wins.
    QVERIFY(m_dialog->styleSheet().endsWith(QStringLiteral("QPushButton{color:#ff0000;}")));
    m_dialog->show();
    // The style colour reaches a button's palette when the button is polished, which showing it
    // brings about.
    QCoreApplication::processEvents();
    for (const char *name : { "btnOk", "btnCancel" }) {
        auto *b = m_dialog->findChild<QPushButton *>(QLatin1String(name));
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    }
}

void tst_ZovChooseDialog::screenshot()
{
    m_dialog = new ZovChooseDialog;
    m_dialog->setTipsText(QStringLiteral("Delete all contacts?"));
    // A dark skin as the unit has, given by the screen behind the dialog.
    ZovWindowManager::instance()->centralWidget()->setStyleSheet(QStringLiteral("#ZovChooseDialog{background:#202428;border:1px solid #555;}"
                                             "QLabel{color:#fff;font-size:24px;}"));
    m_dialog->show();
    // Lets layout and painting finish before the picture is taken.
    QCoreApplication::processEvents();
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("ZovChooseDialog"));
}

ZOV_TEST_MAIN(tst_ZovChooseDialog)
#include "tst_ZovChooseDialog.moc"
