/*
 * Feeds XML strings to parseTouchEvent() and compares the returned points with an expected list,
 * one table row for each case. The rows cover valid input, broken values and structure, the size
 * limit of the text and the clamping of coordinates. There is no shared state: each row is one
 * call with its own input.
 */
#include "TouchEvent.h"

#include <QTest>

// Lets QtTest keep the expected list in a table column and fetch it again by type.
Q_DECLARE_METATYPE(QList<TouchPoint>)

static bool operator==(const TouchPoint &a, const TouchPoint &b)
{
    return a.state == b.state && a.x == b.x && a.y == b.y;
}

class tst_TouchEvent : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

// The name becomes both the opening and the closing tag. Values are passed as strings so that a
// row can also hold text that is no number.
static QString point(const QString &name, const QString &state, const QString &x, const QString &y)
{
    return QStringLiteral("<%1><State>%2</State><X>%3</X><Y>%4</Y></%1>").arg(name, state, x, y);
}

void tst_TouchEvent::parse_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QList<TouchPoint>>("points");
    const QString p0 = point("Index:0", "1", "100", "200");
    const QString p1 = point("Index:1", "2", "5", "6");
    QTest::newRow("one point") << "<TouchEvent><TouchPoint>" + p0 + "</TouchPoint></TouchEvent>"
                               << QList<TouchPoint>{{1, 100, 200}};
    QTest::newRow("two points, any names") << "<TouchEvent><TouchPoint>" + p0 + point("P", "2", "5", "6")
                                                  + "</TouchPoint></TouchEvent>"
                                           << QList<TouchPoint>{{1, 100, 200}, {2, 5, 6}};
    // The bad X in the second point also discards the good one before it, and the good one after
    // it in the same TouchPoint is not read.
    QTest::newRow("bad value drops the list so far") << "<TouchEvent><TouchPoint>" + p0
                                                            + point("Index:1", "2", "x", "6") + p1
                                                            + "</TouchPoint></TouchEvent>"
                                                     << QList<TouchPoint>{};
    // A bad value ends just its own TouchPoint; points in the next one still count.
    QTest::newRow("next TouchPoint goes on") << "<TouchEvent><TouchPoint>" + point("Index:0", "z", "1", "1")
                                                    + "</TouchPoint><TouchPoint>" + p1
                                                    + "</TouchPoint></TouchEvent>"
                                             << QList<TouchPoint>{{2, 5, 6}};
    // A missing field is milder than a bad value: that point alone is left out and the next one is
    // kept.
    QTest::newRow("point without Y skipped") << "<TouchEvent><TouchPoint><A><State>1</State><X>1</X></A>" + p1
                                                    + "</TouchPoint></TouchEvent>"
                                             << QList<TouchPoint>{{2, 5, 6}};
    QTest::newRow("wrong root") << "<Touch><TouchPoint>" + p0 + "</TouchPoint></Touch>" << QList<TouchPoint>{};
    QTest::newRow("not XML") << "<TouchEvent><TouchPoint>" << QList<TouchPoint>{};
    QTest::newRow("empty root") << "<TouchEvent/>" << QList<TouchPoint>{};
    // Text past 16 KiB is not read: nesting that deep would end the daemon.
    QTest::newRow("nested 60000 deep") << "<TouchEvent><TouchPoint>" + QString("<a>").repeated(60000)
                                              + QString("</a>").repeated(60000) + "</TouchPoint></TouchEvent>"
                                       << QList<TouchPoint>{};
    const QString one = "<TouchEvent><TouchPoint>" + p0 + "</TouchPoint></TouchEvent>";
    // The text is 105 characters long and is padded with 16279 spaces to exactly 16384, the
    // longest input still read. One more space in the next row gives an empty list, although the
    // XML itself is valid.
    QTest::newRow("16 KiB") << one + QString(16384 - one.size(), ' ') << QList<TouchPoint>{ { 1, 100, 200 } };
    QTest::newRow("16 KiB and one") << one + QString(16385 - one.size(), ' ') << QList<TouchPoint>{};
    // coordinates from the bus are clamped before any arithmetic
    QTest::newRow("int extremes clamped") << "<TouchEvent><TouchPoint>"
                                                 + point("Index:0", "8", "-2147483648", "2147483647")
                                                 + "</TouchPoint></TouchEvent>"
                                          << QList<TouchPoint>{{8, -32767, 32767}};
    // The range is the same on both sides: -32767 and 32767 pass unchanged, while the row above
    // shows larger values cut to them and the state left as it is.
    QTest::newRow("limits kept") << "<TouchEvent><TouchPoint>" + point("Index:0", "2", "-32767", "32767")
                                        + "</TouchPoint></TouchEvent>"
                                 << QList<TouchPoint>{{2, -32767, 32767}};
}

void tst_TouchEvent::parse()
{
    QFETCH(QString, xml);
    QFETCH(QList<TouchPoint>, points);
    const QList<TouchPoint> got = parseTouchEvent(xml);
    // The sizes are compared first because a mismatch ends the test here, which keeps the index
    // below within both lists.
    QCOMPARE(got.size(), points.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i) == points.at(i), qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(tst_TouchEvent)
#include "tst_TouchEvent.moc"
