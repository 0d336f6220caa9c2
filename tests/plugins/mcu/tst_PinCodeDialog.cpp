/*
 * Checks a PIN keypad dialog from the outside, through its object names, its clicks and what
 * getPinCode() and the label report. Each test function and each data row gets a fresh dialog from
 * init(), so typed digits never carry over. press() turns a string of keys into button clicks for
 * the tests that type. The window manager has to be up and exposed first; a failure in
 * initTestCase() skips all the tests.
 */
#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"
#include "carsetting/PinCodeDialog.h"

#include <QTest>

#include <QLabel>
#include <QLayout>
#include <QPushButton>

// The PIN keypad driven by clicks: digits up to four, backspace, OK and
// Cancel through showModel, its size and margins on the screen of the run
// (ZOV_TEST_SCREEN), a screenshot (ZOV_SHOT_DIR).
class tst_PinCodeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void geometry();
    void keys_data();
    void keys();
    void result_data();
    void result();
    void screenshot();

private:
    QPushButton *button(const QString &name) const
    {
        return m_dialog->findChild<QPushButton *>(name);
    }
    QLabel *label() const { return m_dialog->findChild<QLabel *>(QStringLiteral("txtPinCode")); }
    // Clicks the buttons named by the keys: a digit, "<" for backspace.
    void press(const QString &keys);

    // Owned by the test: the dialog gets no parent, so cleanup() deletes it, and the guarded
    // pointer then reads null.
    QPointer<PinCodeDialog> m_dialog;
};

void tst_PinCodeDialog::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_PinCodeDialog::init()
{
    m_dialog = new PinCodeDialog;
}

void tst_PinCodeDialog::cleanup()
{
    delete m_dialog;
}

// A failed QVERIFY2 here leaves only this helper, not the calling test. "12<3" clicks btnNum1,
// btnNum2, btnBackSpace and btnNum3, in that order.
void tst_PinCodeDialog::press(const QString &keys)
{
    for (const QChar key : keys) {
        const QString name = key == QLatin1Char('<') ? QStringLiteral("btnBackSpace")
                                                     : QStringLiteral("btnNum%1").arg(key);
        QPushButton *b = button(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }
}

void tst_PinCodeDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("PinCodeDialog"));
    QVERIFY(m_dialog->windowTitle().isEmpty());
    QVERIFY(label()->text().isEmpty());
    QCOMPARE(label()->styleSheet(),
             QStringLiteral("#txtPinCode{background:#FFF;border:2px solid #000;border-radius:5px;color:#000}"));
    for (int digit = 0; digit <= 9; ++digit)
        QCOMPARE(button(QStringLiteral("btnNum%1").arg(digit))->text(), QString::number(digit));
    QCOMPARE(button(QStringLiteral("btnBackSpace"))->text(), QStringLiteral("<-"));
    QCOMPARE(button(QStringLiteral("btnOk"))->text(), QStringLiteral("Ok"));
    QCOMPARE(button(QStringLiteral("btnCancel"))->text(), QStringLiteral("Cancel"));
    // The default button style on the dialog and again on backspace.
    const QString buttons = ZovApplication::instance()->getDefaultButtonStyleSheet();
    // endsWith leaves room for other rules ahead of the shared ones.
    QVERIFY(m_dialog->styleSheet().endsWith(buttons));
    QVERIFY(button(QStringLiteral("btnBackSpace"))->styleSheet().endsWith(buttons));
}

// Designed for 400x300 on 800x480; scaled by the smaller of the two ratios.
void tst_PinCodeDialog::geometry()
{
    const QSize screen = DialogTestScreen::size();
    // A 1024x600 screen gives min(1.28, 1.25) = 1.25, hence a 500x375 dialog with margins of 25.
    // Fractions are cut, not rounded, and the dialog must cut them the same way to match.
    const float scale = qMin(screen.width() / 800.0f, screen.height() / 480.0f);
    QCOMPARE(m_dialog->size(), QSize(int(400 * scale), int(300 * scale)));
    const QLayout *form = m_dialog->findChild<QLayout *>(QStringLiteral("verticalLayout"));
    QVERIFY(form);
    const int margin = int(20 * scale);
    QCOMPARE(form->contentsMargins(), QMargins(margin, margin, margin, margin));

    // Button positions are read only after the dialog is exposed, when its layout has placed them.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // The keypad fills the dialog: OK ends at its right margin, inside it.
    QPushButton *ok = button(QStringLiteral("btnOk"));
    const QRect okRect(ok->mapTo(m_dialog, QPoint(0, 0)), ok->size());
    QVERIFY2(m_dialog->rect().contains(okRect), qPrintable(QStringLiteral("%1,%2").arg(okRect.right()).arg(okRect.bottom())));
    // right() is the last pixel inside the rectangle, hence the - 1 on the width. One pixel of
    // slack absorbs rounding in the layout.
    QVERIFY(qAbs(m_dialog->width() - 1 - okRect.right() - margin) <= 1);
    // Every button whole in the dialog and none over another, so a tap
    // presses the key under the finger.
    QList<QRect> taken;
    for (QPushButton *b : m_dialog->findChildren<QPushButton *>()) {
        const QRect at(b->mapTo(m_dialog, QPoint(0, 0)), b->size());
        QVERIFY2(m_dialog->rect().contains(at), qPrintable(b->objectName()));
        for (const QRect &other : qAsConst(taken))
            QVERIFY2(!other.intersects(at), qPrintable(b->objectName()));
        taken << at;
    }
    m_dialog->hide();
}

void tst_PinCodeDialog::keys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pin");

    QTest::newRow("nothing") << "" << "";
    QTest::newRow("one digit") << "7" << "7";
    QTest::newRow("four digits") << "1234" << "1234";
    // The fifth digit is dropped; it does not push out the first.
    QTest::newRow("five digits leave four") << "98765" << "9876";
    QTest::newRow("every digit") << "0123456789" << "0123";
    QTest::newRow("backspace on empty") << "<<" << "";
    QTest::newRow("backspace then digits") << "12<3" << "13";
    // Backspace reopens a full field: 1234 becomes 123, which then takes the 9.
    QTest::newRow("full, backspace, digit") << "1234<9" << "1239";
    QTest::newRow("all removed") << "4321<<<<<" << "";
    QTest::newRow("leading zeros") << "0007" << "0007";
}

void tst_PinCodeDialog::keys()
{
    QFETCH(QString, keys);
    LogCapture log;
    press(keys);
    QTEST(m_dialog->getPinCode(), "pin");
    QTEST(label()->text(), "pin");
    // The PIN never reaches a log line.
    const QString pin = m_dialog->getPinCode();
    // Any line contains an empty string, so the search makes sense only when digits are held.
    if (!pin.isEmpty()) {
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(pin), qPrintable(line));
    }
}

void tst_PinCodeDialog::result_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("pin");

    QTest::newRow("ok, none") << "" << "btnOk" << 1 << "";
    QTest::newRow("ok, two") << "42" << "btnOk" << 1 << "42";
    QTest::newRow("ok, four") << "20245" << "btnOk" << 1 << "2024";
    // Cancel returns 0 yet keeps the digits, so a caller has to look at the result before it uses
    // getPinCode().
    QTest::newRow("cancel after typing") << "123" << "btnCancel" << 0 << "123";
    QTest::newRow("cancel, none") << "" << "btnCancel" << 0 << "";
}

// Run modally as the box adapter does; the keys are clicked inside the loop.
void tst_PinCodeDialog::result()
{
    QFETCH(QString, keys);
    QFETCH(QString, button);

    bool clicked = false;
    // showModel() blocks, so the clicks are queued beforehand and run from its event loop. The
    // locals captured by reference are still alive then, as this function has not returned.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->isVisible(), 30000);
        press(keys);
        // this-> is needed because the fetched string hides the method of the same name.
        this->button(button)->click();
        clicked = true;
    });
    const int result = m_dialog->showModel();
    // Tells a dialog closed by the click from a showModel() that returned without waiting for one.
    QVERIFY(clicked);
    QTEST(result, "result");
    QTEST(m_dialog->getPinCode(), "pin");
    QVERIFY(!m_dialog->isVisible());
}

void tst_PinCodeDialog::screenshot()
{
    // Two digits, so that the picture shows a partly filled field.
    press(QStringLiteral("25"));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    DialogTestScreen::shot(m_dialog, QStringLiteral("pincode"));
    m_dialog->hide();
}

ZOV_TEST_MAIN(tst_PinCodeDialog)

#include "tst_PinCodeDialog.moc"
