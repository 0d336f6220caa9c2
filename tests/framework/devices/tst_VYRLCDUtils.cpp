/*
 * Checks how VYRLCDUtils::getLCDMatchParams picks a source and two dividers for a wanted LCD
 * clock. Table rows pin the nearest-clock choice, its ties and its lower end; the other tests
 * cover requests that are too high and repeatability.
 */
#include "VYRLCDUtils.h"

#include <QTest>

class tst_VYRLCDUtils : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void atOrAboveHighestClockFails();
    void sameInputSameDividers();
};

void tst_VYRLCDUtils::match_data()
{
    QTest::addColumn<int>("wanted");
    // Source 0 goes with 696 MHz and source 1 with 330 MHz. The clock is that base divided by div1
    // and div2, in whole hertz.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("clock");
    QTest::addColumn<int>("div1");
    QTest::addColumn<int>("div2");

    // A clock several divider pairs give is written with the pair Qt's sort
    // leaves first: 33 MHz is 330 MHz over 2*5, 5*2 and 10*1.
    QTest::newRow("exact candidate") << 33000000 << 1 << 33000000 << 5 << 2;
    QTest::newRow("55 MHz") << 55000000 << 1 << 55000000 << 3 << 2;
    QTest::newRow("165 MHz") << 165000000 << 1 << 165000000 << 2 << 1;
    // Neighbours 696 MHz / 3 / 6 = 38666666 and 330 MHz / 8 = 41250000.
    QTest::newRow("between, upper closer") << 40000000 << 1 << 41250000 << 4 << 2;
    // Neighbours 41250000 and 696 MHz / 16 = 43500000; halfway is 42375000.
    QTest::newRow("halfway chooses higher") << 42375000 << 0 << 43500000 << 8 << 2;
    QTest::newRow("below halfway chooses lower") << 42374999 << 1 << 41250000 << 4 << 2;
    // There is no lower limit: 1 MHz gets the slowest clock, 330 MHz / 15 / 7 = 3142857.
    QTest::newRow("below every clock") << 1000000 << 1 << 330000000 / 15 / 7 << 15 << 7;
    QTest::newRow("just below highest") << 695999999 << 0 << 696000000 << 1 << 1;
}

void tst_VYRLCDUtils::match()
{
    QFETCH(int, wanted);
    QFETCH(int, source);
    QFETCH(int, clock);
    QFETCH(int, div1);
    QFETCH(int, div2);

    lcdclock_divs out;
    QVERIFY(VYRLCDUtils::getLCDMatchParams(wanted, out));
    QCOMPARE(out.source, source);
    QCOMPARE(out.clock, clock);
    QCOMPARE(out.div1, div1);
    QCOMPARE(out.div2, div2);
}

void tst_VYRLCDUtils::atOrAboveHighestClockFails()
{
    lcdclock_divs out;
    // A marker value, to show that a failed call leaves out untouched.
    out.clock = 123;
    // 696 MHz itself is refused, although one hertz less is matched to it.
    QVERIFY(!VYRLCDUtils::getLCDMatchParams(696000000, out));
    QVERIFY(!VYRLCDUtils::getLCDMatchParams(700000000, out));
    QCOMPARE(out.clock, 123);
}

void tst_VYRLCDUtils::sameInputSameDividers()
{
    // Several divider pairs can give one clock, so repeated calls must settle on the same pair.
    // The sweep runs from 20 to 195 MHz.
    for (int wanted = 20000000; wanted < 200000000; wanted += 7000000) {
        lcdclock_divs a, b;
        QVERIFY(VYRLCDUtils::getLCDMatchParams(wanted, a));
        QVERIFY(VYRLCDUtils::getLCDMatchParams(wanted, b));
        QCOMPARE(a.div1, b.div1);
        QCOMPARE(a.div2, b.div2);
        QCOMPARE(a.source, b.source);
    }
}

QTEST_GUILESS_MAIN(tst_VYRLCDUtils)
#include "tst_VYRLCDUtils.moc"
