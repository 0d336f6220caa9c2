/*
 * Checks the preset button's text, which is drawn by a child label, and how it tells a click from
 * a long press by real waiting time. Presses, moves and releases are sent to the button while
 * signal spies count what comes out. A press ends in either a click or a long press, not both, and
 * sliding off the button rules out the click but not the long press.
 */
#include "StationLabel.h"

#include "TestHostApp.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// The preset button: a click tunes, a 1750 ms press stores.
class tst_StationLabel : public QObject
{
    Q_OBJECT

private slots:
    void textOnTheLabel();
    void pressAndRelease_data();
    void pressAndRelease();
    void slideOffStillLongPresses();
};

void tst_StationLabel::textOnTheLabel()
{
    QWidget form;   // as in the radio window's grid
    StationLabel button(&form);
    button.resize(186, 50);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    button.setText(QStringLiteral("<p>98.10<span style='font-size:16px'> MHz</span></p>"));
    // The button's own text stays empty, or QPushButton would draw it beneath the label; text() on
    // a StationLabel returns the label's text instead.
    QVERIFY(button.QPushButton::text().isEmpty());
    QVERIFY(button.text().contains(QLatin1String("98.10")));
    auto *label = button.findChild<QLabel *>();
    QCOMPARE(label->geometry(), QRect(0, 0, 186, 50));
    // The label covers the whole button, so without this attribute it would receive the presses in
    // the button's place.
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    button.setStationFrequency(9810);
    button.setStaionIndex(3);
    QCOMPARE(button.stationFrequncy(), quint16(9810));
    QCOMPARE(button.getStationIndex(), 3);
}

// The hold times keep well clear of the 1750 ms limit, 750 ms below and 250 ms above, so that
// timer jitter does not change the outcome.
void tst_StationLabel::pressAndRelease_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("longPresses");
    QTest::addColumn<bool>("moved");   // the finger moves 2 px before the release
    QTest::newRow("short click") << 100 << 1 << 0 << false;
    QTest::newRow("released after 1 s") << 1000 << 1 << 0 << false;
    QTest::newRow("released after 1 s, moved") << 1000 << 1 << 0 << true;
    QTest::newRow("held 1750 ms") << 2000 << 0 << 1 << false;
    QTest::newRow("held 1750 ms, moved") << 2000 << 0 << 1 << true;
}

void tst_StationLabel::pressAndRelease()
{
    QFETCH(int, holdMs);
    QFETCH(int, clicks);
    QFETCH(int, longPresses);
    QFETCH(bool, moved);
    StationLabel button;
    button.resize(186, 50);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The string form can name clicked() and clicked(bool) apart. Both are counted because a
    // receiver may be connected to either, and a long press must silence both.
    QSignalSpy clicked(&button, SIGNAL(clicked()));
    QSignalSpy clickedBool(&button, SIGNAL(clicked(bool)));
    QSignalSpy longPressed(&button, &StationLabel::longPressed);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(90, 25));
    QTest::qWait(holdMs);
    if (moved) {
        // Built by hand so that the move reports the left button as held: a move has no button of
        // its own, and the held one goes into the buttons argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(92, 26), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &move);
    }
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(92, 26));
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(clickedBool.size(), clicks);
    QCOMPARE(longPressed.size(), longPresses);
}

void tst_StationLabel::slideOffStillLongPresses()
{
    StationLabel button;
    button.resize(186, 50);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, SIGNAL(clicked()));
    QSignalSpy longPressed(&button, &StationLabel::longPressed);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(90, 25));
    QTest::mouseMove(&button, QPoint(400, 300));
    // The point lies outside the 186 by 50 button while the left button is still held, which makes
    // Qt raise the button, as isDown() confirms.
    QMouseEvent leave(QEvent::MouseMove, QPointF(400, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isDown());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(400, 300), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &release);
    QCOMPARE(clicked.size(), 0);
    // The release outside must not stop the long press, and 2500 ms leaves room for the rest of
    // the 1750 ms that began with the press.
    QVERIFY(longPressed.wait(2500));
    QCOMPARE(longPressed.size(), 1);
}

int main(int argc, char **argv)
{
    // Created before the test object, since the tests build widgets and those need an application.
    TestHostApp app(argc, argv);
    tst_StationLabel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_StationLabel.moc"
