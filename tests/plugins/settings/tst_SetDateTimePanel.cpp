/*
 * Drives the date and time page inside a real settings window and checks its five wheels, check
 * boxes and Ok button. initTestCase builds one window that the whole run shares. A case then asks
 * makePage for a fresh page at a fixed moment, moves wheels with scrollToRow, reports them at rest
 * through onAutoScrollFinished, and reads back list rows, scroll positions, settings or recorded
 * commands. The moment sits in variables that testNow hands to the page, so a case can turn the
 * clock under a page already built. After each data row cleanup drops the page, the 12-hour tag
 * and the recorded calls, but not the stored settings.
 */
#include "FirstPaintEventNotify.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "StatusBar.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/SetDateTimePanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <ctime>

// The date and time page inside the settings window, built by the window
// for the name "DateTime". "Now" comes from the page's time source, set per
// case; the start animation is stepped by hand, so the wheels come to rest
// the same way on any machine. The clock is set through the recording fakes
// of "date" and "hwclock". The t909 run plays the product with network time.

namespace {

// The cast is unchecked: it relies on the running application object being a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// Read afresh at each call of testNow, so a new value reaches a living page the next time it asks
// for the time.
QDateTime s_now;
// Used once s_readsBefore has counted down to 0; until then its value has no effect.
QDateTime s_later;
int s_readsBefore = -1;   // reads that still see s_now; -1: all of them

// Counts down as it is read, which lets the clock turn in the middle of one show. With
// s_readsBefore at 2, the first two reads return s_now and bring the counter to 0; the third and
// later ones return s_later. At -1 neither branch applies and the clock stands still at s_now.
QDateTime testNow()
{
    if (s_readsBefore == 0)
        return s_later;
    if (s_readsBefore > 0)
        --s_readsBefore;
    return s_now;
}

// The environment picks the product for the whole process. The same binary therefore has to be run
// once per product, and the data rows, skips and picture name follow this answer.
bool networkTimeProduct()
{
    return qEnvironmentVariable("ZOV_TEST_RESOURCE") == QLatin1String("Car-T909");
}

// The wheels in form order.
const char *const kWheels[] = { "listviewYear", "listviewMonth", "listviewDay", "listviewHour", "listviewMinute" };

// Row k (k >= 1) of a wheel holds ((k - 1) mod count) + offset; row 0 is empty.
QString ruleBreak(const QStringList &list, int count, int offset)
{
    // An empty list fails here too, so a wheel without a usable model is reported as a break and
    // does not pass for want of rows.
    if (list.isEmpty() || !list.first().isEmpty())
        return QStringLiteral("row 0 not empty");
    // Stops at the first row that breaks the rule and names it; an empty result means that the
    // rule holds. For years (count 38, offset 2000) row 38 must be 2037 and row 39 must be 2000
    // again, since 38 mod 38 is 0.
    for (int k = 1; k < list.size(); ++k) {
        if (list.at(k) != QString::number((k - 1) % count + offset))
            return QStringLiteral("row %1 is %2").arg(k).arg(list.at(k));
    }
    return QString();
}

// Joining with blanks loses the borders between arguments: a date and time passed as one argument
// looks the same as two. A case that cares must look at the single entries as well.
QString fakeLine(const QStringList &call)
{
    return call.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots in the order declared here, and cleanup after every data row. The
// window outlives the cases, so whatever a case stores in it is seen by the later ones.
class tst_SetDateTimePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wheels_data();
    void wheels();
    void dayRebuild_data();
    void dayRebuild();
    void growth_data();
    void growth();
    void apply_data();
    void apply();
    void twelveHour();
    void clockLine();
    void networkTime_data();
    void networkTime();
    void showAgain();
    void showAcrossMidnight_data();
    void showAcrossMidnight();
    void screenshots();

private:
    SetDateTimePanel *makePage(const QDateTime &now);
    // Works only while the start animation runs, so it is called once after each show of the page;
    // a second call without a new show returns false.
    bool settle();
    // Needs a living page. The name has to match a wheel's object name, as list and position use
    // the result without a null check.
    QListView *wheel(const char *name) const { return m_page->findChild<QListView *>(QLatin1String(name)); }
    // The rows as the model holds them, including the empty row 0. It is a copy, so a list taken
    // before a move can be compared with the one after it.
    QStringList list(const char *name) const
    {
        auto *model = qobject_cast<DateTimeModel *>(wheel(name)->model());
        return model ? model->stringList() : QStringList();
    }
    // In pixels, not rows: a wheel resting on row r stands at (r - 1) times the page's item
    // height.
    int position(const char *name) const { return wheel(name)->verticalScrollBar()->value(); }
    bool scrollToRow(const char *name, int row);
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // A QPointer turns null when the page is deleted, by a case or along with its parent. That is
    // what lets cleanup and makePage both delete it without keeping track of who came first.
    QPointer<SetDateTimePanel> m_page;
};

void tst_SetDateTimePanel::initTestCase()
{
    // The page reads local time; the zone is pinned.
    qputenv("TZ", "UTC");
    // Changing TZ in the environment does not reach the C library's zone data by itself; tzset
    // makes it read the variable again.
    tzset();
    // Set before the window exists, so that no page is built on the machine's real clock.
    SetDateTimePanel::setCurrentTimeSource(testNow);
    // Written before the set-up and the first show event, so the product name is in place by the
    // time the window is built.
    if (networkTimeProduct())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "ResourceName=Car-T909\n"));
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // The window may get its name only after the event loop has run, hence the wait in place of a
    // plain compare.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The window's own first page stays aside; each case builds its pages.
    ZovPanel *first = m_window->currentPanel();
    QVERIFY(first);
    first->hide();
    // The new name is the handle by which cleanup and screenshots bring this page back through
    // showChildPanel.
    first->setObjectName(QStringLiteral("firstPage"));
    QVERIFY(ZovWindowManager::getStatusBar());
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#rightPanel QLabel,#rightPanel QCheckBox{color:#e8edf2;}"
            "#rightPanel #btnOk{color:#e8edf2;background:#1a2530;border:1px solid #34506a;border-radius:6px;}"));
}

void tst_SetDateTimePanel::cleanup()
{
    // The window has to move to another page before this one is deleted, or its current page would
    // be the one just destroyed. When m_page is already null the switch is skipped and the delete
    // does nothing.
    if (m_page && m_window->currentPanel() == m_page)
        m_window->showChildPanel(QStringLiteral("firstPage"));
    delete m_page;
    // The tag lives in the application, not in the page, so a case that switched to the 12-hour
    // clock would otherwise hand it on to the next one.
    host()->setTag(APP_TAG_CLOCK_12H, 0);
    ZovTest::clearFakeCalls();
}

// The window's page for "DateTime" at this clock, shown, filled after its
// first paint and with the wheels at rest.
SetDateTimePanel *tst_SetDateTimePanel::makePage(const QDateTime &now)
{
    // The old page goes first: two pages with the same object names in one window would make
    // lookups by name ambiguous. The clock is set next, because the new page may read it while it
    // is being built.
    delete m_page;
    s_now = now;
    // The window's first page, put aside, may have been shown again with
    // the window.
    m_window->currentPanel()->hide();
    m_page = qobject_cast<SetDateTimePanel *>(m_window->createRightPannel(QStringLiteral("DateTime")));
    // Failures come back as nullptr because QVERIFY returns without a value and cannot stand in a
    // function that returns one. Callers wrap the call in QVERIFY instead.
    if (!m_page)
        return nullptr;
    // The spy is connected before the page is shown, so the first paint cannot slip by unseen. The
    // wait ends with false if no signal comes within its time limit.
    QSignalSpy painted(FirstPaintEventNotify::getInstance(), SIGNAL(firstPaintEvent()));
    m_page->setVisible(true);
    if (!painted.wait())
        return nullptr;
    // Delivers the calls queued for the page at once, so that what it put off until after its
    // first paint is done before the item height is read.
    QCoreApplication::sendPostedEvents(m_page, QEvent::MetaCall);
    // Every scroll position in these tests is a multiple of the item height; at 0 all rows would
    // share position 0 and the checks would prove nothing.
    if (m_page->itemHeight() <= 0 || !settle())
        return nullptr;
    return m_page;
}

// Steps the start animation to its end in 25 ms steps.
bool tst_SetDateTimePanel::settle()
{
    auto *group = m_page->findChild<QParallelAnimationGroup *>();
    if (!group || group->state() != QAbstractAnimation::Running)
        return false;
    // Paused, the group no longer advances with real time, and only the calls below move it.
    group->pause();
    // Small steps matter because a wheel grows while it scrolls: a start at 2040 lies past the
    // built years and is reached only if the list is extended on the way.
    for (int t = 0; t <= group->duration(); t += 25)
        group->setCurrentTime(t);
    // Covers a length that is no multiple of 25: with 310 ms the loop ends at 300 and this call
    // goes to 310. Reaching the end stops the group, which the return value confirms.
    group->setCurrentTime(group->duration());
    return group->state() == QAbstractAnimation::Stopped;
}

// Scrolls a wheel until the row is in the middle; a wheel grows on the way
// when the row lies past its list.
bool tst_SetDateTimePanel::scrollToRow(const char *name, int row)
{
    QScrollBar *bar = wheel(name)->verticalScrollBar();
    // Row 0 is the empty one above the first entry, so row 1 is in the middle at position 0 and
    // row 5 at four item heights.
    const int target = (row - 1) * m_page->itemHeight();
    // setValue is cut off at the bar's maximum. Each try that lands near the end makes the list
    // grow and the maximum rise, so the next try gets further; 20 tries bound the loop for a row
    // that cannot be reached. The page is not told that the wheel has come to rest: callers do
    // that with onAutoScrollFinished.
    for (int i = 0; i < 20 && bar->value() != target; ++i)
        bar->setValue(target);
    return bar->value() == target;
}

void tst_SetDateTimePanel::wheels_data()
{
    QTest::addColumn<QDateTime>("now");
    // Counted from 0, as scroll position divided by item height. The chosen entry is one row
    // further down: February is start row 1 and list row 2.
    QTest::addColumn<QList<int>>("rows");        // start rows: year, month, day, hour, minute
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("days");               // the day wheel's month length
    QTest::addColumn<QList<int>>("builtLength"); // rows of each list as built, at least

    QTest::newRow("leap February 29") << QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))
                                      << QList<int>{ 24, 1, 28, 13, 45 } << QList<int>{ 2024, 2, 29, 13, 45 }
                                      << 29 << QList<int>{ 39, 6, 33, 17, 49 };
    QTest::newRow("last day of a 31-day month, last minute of the year")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << QList<int>{ 23, 11, 30, 23, 59 }
            << QList<int>{ 2023, 12, 31, 23, 59 } << 31 << QList<int>{ 39, 16, 35, 27, 63 };
    QTest::newRow("common February") << QDateTime(QDate(2023, 2, 28), QTime(0, 0)) << QList<int>{ 23, 1, 27, 0, 0 }
                                     << QList<int>{ 2023, 2, 28, 0, 0 } << 28 << QList<int>{ 39, 6, 32, 4, 4 };
    QTest::newRow("2000 is a leap year") << QDateTime(QDate(2000, 2, 10), QTime(6, 7))
                                         << QList<int>{ 0, 1, 9, 6, 7 } << QList<int>{ 2000, 2, 10, 6, 7 } << 29
                                         << QList<int>{ 39, 6, 14, 10, 11 };
    QTest::newRow("30-day month") << QDateTime(QDate(2031, 9, 30), QTime(12, 30))
                                  << QList<int>{ 31, 8, 29, 12, 30 } << QList<int>{ 2031, 9, 30, 12, 30 } << 30
                                  << QList<int>{ 39, 13, 34, 16, 34 };
    // Before 2000 the year wheel starts at 2000.
    QTest::newRow("before 2000") << QDateTime(QDate(1999, 6, 15), QTime(8, 5)) << QList<int>{ 0, 5, 14, 8, 5 }
                                 << QList<int>{ 2000, 6, 15, 8, 5 } << 30 << QList<int>{ 39, 10, 19, 12, 9 };
    // After 2037 the start lies past the built years: the wheel grows on the
    // way and wraps, 2037 followed by 2000.
    QTest::newRow("after 2037") << QDateTime(QDate(2040, 3, 10), QTime(9, 0)) << QList<int>{ 40, 2, 9, 9, 0 }
                                << QList<int>{ 2002, 3, 10, 9, 0 } << 31 << QList<int>{ 39, 7, 14, 13, 4 };
}

void tst_SetDateTimePanel::wheels()
{
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, selected);
    QFETCH(int, days);
    QFETCH(QList<int>, builtLength);

    QVERIFY(makePage(now));
    const int h = m_page->itemHeight();
    // The years run from 2000 to 2037, which makes 38. Only the day count depends on the case,
    // through the year and month of its clock.
    const int counts[] = { 38, 12, days, 24, 60 };
    const int offsets[] = { 2000, 1, 1, 0, 0 };
    for (int i = 0; i < 5; ++i) {
        const QStringList entries = list(kWheels[i]);
        QVERIFY2(entries.size() >= builtLength.at(i), kWheels[i]);
        QVERIFY2(ruleBreak(entries, counts[i], offsets[i]).isEmpty(),
                 qPrintable(QLatin1String(kWheels[i]) + QLatin1String(": ") + ruleBreak(entries, counts[i], offsets[i])));
        // For 2040 the year wheel rests at 40 heights, so row 41 is chosen. It holds 40 mod 38 +
        // 2000 = 2002, which is also what getSelectYear has to return.
        QCOMPARE(position(kWheels[i]), rows.at(i) * h);
        // Row (position / height) + 1 is the choice; each row is one height.
        QCOMPARE(entries.at(rows.at(i) + 1).toInt(), selected.at(i));
        QCOMPARE(wheel(kWheels[i])->sizeHintForRow(1), h);
    }
    QCOMPARE(m_page->getSelectYear(), selected.at(0));
    QCOMPARE(m_page->getSelectMonth(), selected.at(1));
    QCOMPARE(m_page->getSelectDay(), selected.at(2));
}

void tst_SetDateTimePanel::dayRebuild_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("moved");   // the wheel that comes to rest
    // A list row as scrollToRow takes it, so row 24 of the year wheel is 2023, row 25 is 2024 and
    // row 1 is 2000.
    QTest::addColumn<int>("row");         // where
    QTest::addColumn<int>("days");        // the day wheel afterwards; 0: not rebuilt
    QTest::addColumn<int>("day");         // the day chosen afterwards

    const QTime t(10, 0);
    QTest::newRow("31-day month to leap February") << QDateTime(QDate(2024, 1, 31), t) << "month" << 2 << 29 << 29;
    QTest::newRow("31-day month to common February") << QDateTime(QDate(2023, 1, 31), t) << "month" << 2 << 28 << 28;
    QTest::newRow("31-day month to 30-day month") << QDateTime(QDate(2023, 3, 31), t) << "month" << 4 << 30 << 30;
    QTest::newRow("30-day month to 31-day month") << QDateTime(QDate(2023, 4, 30), t) << "month" << 5 << 31 << 30;
    QTest::newRow("30-day to 30-day month: kept") << QDateTime(QDate(2023, 4, 15), t) << "month" << 6 << 0 << 15;
    QTest::newRow("31-day to 31-day month: kept") << QDateTime(QDate(2023, 7, 31), t) << "month" << 8 << 0 << 31;
    QTest::newRow("February 29, leap to common year") << QDateTime(QDate(2024, 2, 29), t) << "year" << 24 << 28
                                                      << 28;
    QTest::newRow("February, common to leap year") << QDateTime(QDate(2023, 2, 10), t) << "year" << 25 << 29 << 10;
    QTest::newRow("February, leap to leap year: kept") << QDateTime(QDate(2024, 2, 29), t) << "year" << 29 << 0
                                                       << 29;
    QTest::newRow("not February: kept") << QDateTime(QDate(2024, 5, 31), t) << "year" << 24 << 0 << 31;
    QTest::newRow("2000 counts as leap") << QDateTime(QDate(2001, 2, 28), t) << "year" << 1 << 29 << 28;
}

void tst_SetDateTimePanel::dayRebuild()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, moved);
    QFETCH(int, row);
    QFETCH(int, days);
    QFETCH(int, day);

    QVERIFY(makePage(now));
    // Taken before the move, as the yardstick for the rows in which the day wheel has to stay as
    // it is.
    const QStringList before = list("listviewDay");
    const char *name = moved == QLatin1String("year") ? "listviewYear" : "listviewMonth";
    QVERIFY(scrollToRow(name, row));
    // The bar was set directly, without a scroll by hand or animation, so the page has to be told
    // that this wheel is at rest before it looks at the month length.
    m_page->onAutoScrollFinished(wheel(name));
    if (days == 0) {
        QCOMPARE(list("listviewDay"), before);
    } else {
        // The month once, then 1, 2, 3; moved to the chosen day, the wheel
        // may have grown on, wrapping at the new month's end.
        const QStringList after = list("listviewDay");
        // Row 0, the month once and the three entries after it: 28 days need at least 32 rows.
        QVERIFY(after.size() >= days + 4);
        QVERIFY2(ruleBreak(after, days, 1).isEmpty(), qPrintable(ruleBreak(after, days, 1)));
    }
    // A day the new month lacks falls back to its last one: January 31 moved to February 2023
    // gives 28, at position 27 heights. A day that exists is kept, so April 30 moved to May stays
    // 30 although the wheel now goes to 31.
    QCOMPARE(m_page->getSelectDay(), day);
    QCOMPARE(position("listviewDay"), (day - 1) * m_page->itemHeight());
}

void tst_SetDateTimePanel::growth_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");

    const QDateTime now(QDate(2024, 9, 28), QTime(21, 57));
    QTest::newRow("year: 2037, then 2000") << now << "listviewYear" << 38 << 2000;
    QTest::newRow("month: 12, then 1") << now << "listviewMonth" << 12 << 1;
    QTest::newRow("day of a 30-day month: 30, then 1") << now << "listviewDay" << 30 << 1;
    QTest::newRow("day of leap February: 29, then 1")
            << QDateTime(QDate(2024, 2, 26), QTime(1, 2)) << "listviewDay" << 29 << 1;
    QTest::newRow("day of a 30-day month from the 1st")
            << QDateTime(QDate(2024, 4, 1), QTime(1, 2)) << "listviewDay" << 30 << 1;
    QTest::newRow("hour: 23, then 0") << now << "listviewHour" << 24 << 0;
    QTest::newRow("minute: 59, then 0") << now << "listviewMinute" << 60 << 0;
}

void tst_SetDateTimePanel::growth()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, offset);

    QVERIFY(makePage(now));
    const QByteArray wheelName = name.toLatin1();
    QVERIFY2(ruleBreak(list(wheelName), count, offset).isEmpty(),
             qPrintable(ruleBreak(list(wheelName), count, offset)));
    QScrollBar *bar = wheel(wheelName)->verticalScrollBar();
    // Into the last quarter of the range: five more entries, wrapping; the
    // list is longer than one cycle in the end.
    int rounds = 0;
    // At least one round runs even if the wheel is already long. The bound is row 0, one full
    // cycle and five entries, so the list ends up past the point where the numbers start over.
    while (rounds == 0 || list(wheelName).size() <= count + 1 + 5) {
        const int size = list(wheelName).size();
        // Worked out anew each round, since the maximum rises with every growth. Rounding up puts
        // the value at or just above three quarters, never below.
        const int lastQuarter = int(std::ceil(0.75 * bar->maximum()));
        bar->setValue(lastQuarter);
        QCOMPARE(list(wheelName).size(), size + 5);
        QVERIFY2(ruleBreak(list(wheelName), count, offset).isEmpty(),
                 qPrintable(ruleBreak(list(wheelName), count, offset)));
        // Bounds the loop. Even the day wheel started on the 1st, the shortest list here, needs
        // far fewer than 30 rounds of five entries.
        QVERIFY(++rounds < 30);
    }
    // Short of the last quarter: no growth.
    const int size = list(wheelName).size();
    // Rounding down and taking one more off keeps the value clearly below three quarters,
    // whichever way the product is rounded.
    bar->setValue(int(0.75 * bar->maximum()) - 1);
    QCOMPARE(list(wheelName).size(), size);
}

void tst_SetDateTimePanel::apply_data()
{
    QTest::addColumn<QDateTime>("now");
    // List rows again, so row 36 is 2035 and hour row 24 is 23. In the last case the day is left
    // at 31 and has to become 28, because February 2035 has no more days.
    QTest::addColumn<QList<int>>("moveTo");   // rows of year, month, day, hour, minute; 0: left
    QTest::addColumn<QString>("date");

    QTest::newRow("as shown, seconds 30") << QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))
                                          << QList<int>{ 0, 0, 0, 0, 0 } << "2024-02-29 13:45:30";
    QTest::newRow("seconds 30 also from 59") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                             << QList<int>{ 0, 0, 0, 0, 0 } << "2023-12-31 23:59:30";
    QTest::newRow("every wheel moved") << QDateTime(QDate(2024, 1, 31), QTime(10, 5, 20))
                                       << QList<int>{ 36, 2, 0, 24, 1 } << "2035-02-28 23:00:30";
}

void tst_SetDateTimePanel::apply()
{
    if (networkTimeProduct())
        QSKIP("network time locks the wheels");
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, moveTo);
    QFETCH(QString, date);

    QVERIFY(makePage(now));
    // The year and month come to rest first: the day wheel follows them.
    for (int i = 0; i < 5; ++i) {
        if (moveTo.at(i) == 0)
            continue;
        QVERIFY(scrollToRow(kWheels[i], moveTo.at(i)));
        // Reported after each wheel, so the day wheel is already rebuilt for the new year and
        // month when its own turn comes.
        m_page->onAutoScrollFinished(wheel(kWheels[i]));
    }
    QLabel *clock = ZovWindowManager::getStatusBar()->findChild<QLabel *>(QStringLiteral("txtTime"));
    QVERIFY(clock);
    // A text that is no time, so the match at the end can succeed only if the click wrote a new
    // one.
    clock->setText(QStringLiteral("--"));
    // Drops what building the page and moving the wheels may have run; the list compared below
    // then holds the click's commands alone, in order.
    ZovTest::clearFakeCalls();

    QPushButton *ok = m_page->findChild<QPushButton *>(QStringLiteral("btnOk"));
    QVERIFY(ok->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    QStringList calls;
    for (const QStringList &call : ZovTest::fakeCalls())
        calls << fakeLine(call);
    QCOMPARE(calls, QStringList({ QStringLiteral("date -s %1 -u").arg(date), QStringLiteral("hwclock -w") }));
    // Entry 2 is the argument after "-s". It must hold date and time together as a single
    // argument, which the joined line above cannot show. value() gives an empty string when the
    // call is missing, so the compare fails without reading past the end.
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("date")).value(0).value(2), date);
    // The status bar's clock is refreshed at once.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}$")).match(clock->text()).hasMatch());
}

void tst_SetDateTimePanel::twelveHour()
{
    QVERIFY(makePage(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))));
    QCheckBox *box = m_page->findChild<QCheckBox *>(QStringLiteral("chk12HourClock"));
    QLabel *line = m_page->findChild<QLabel *>(QStringLiteral("txtCurDateTime"));
    QLabel *clock = ZovWindowManager::getStatusBar()->findChild<QLabel *>(QStringLiteral("txtTime"));
    QVERIFY(!box->isChecked());
    QCOMPARE(line->text(), QStringLiteral("DateTime  :  2024-02-29 13:45:10"));

    const QRegularExpression twelve(QStringLiteral("^\\d{1,2}:\\d{2} [ap]m$"));
    const QRegularExpression twentyFour(QStringLiteral("^\\d{2}:\\d{2}$"));
    for (const bool on : { true, false }) {
        // A check box reacts to clicks on its indicator and text, not on its whole width. The
        // click goes near the left edge because the centre, which mouseClick uses by default,
        // could miss both.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        QCOMPARE(box->isChecked(), on);
        const QVariant tag = host()->getTag(APP_TAG_CLOCK_12H);
        // A bool in the tag would also convert to 1 or 0, so the stored type is checked apart from
        // the value.
        QCOMPARE(int(tag.type()), int(QMetaType::Int));
        QCOMPARE(tag.toInt(), int(on));
        QCOMPARE(m_window->getSettingValue(QStringLiteral("12HourClock")).toInt(), int(on));
        // The status bar at once, the page's line at its next tick.
        QVERIFY2((on ? twelve : twentyFour).match(clock->text()).hasMatch(), qPrintable(clock->text()));
        QTRY_COMPARE(line->text(), on ? QStringLiteral("DateTime  :  2024-02-29 1:45:10 pm")
                                      : QStringLiteral("DateTime  :  2024-02-29 13:45:10"));
    }

    // Shown again: the check box follows the tag.
    host()->setTag(APP_TAG_CLOCK_12H, 1);
    m_page->setVisible(false);
    m_page->setVisible(true);
    QVERIFY(box->isChecked());
}

void tst_SetDateTimePanel::clockLine()
{
    QVERIFY(makePage(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))));
    QLabel *line = m_page->findChild<QLabel *>(QStringLiteral("txtCurDateTime"));
    QCOMPARE(line->text(), QStringLiteral("DateTime  :  1999-12-31 23:59:58"));
    // The page is not told about the change. The compare below keeps the event loop running until
    // the page's own refresh picks it up, across the turn of the year.
    s_now = QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1));
    QTRY_COMPARE(line->text(), QStringLiteral("DateTime  :  2000-01-01 00:00:01"));
}

void tst_SetDateTimePanel::networkTime_data()
{
    QTest::addColumn<QVariant>("stored");   // invalid: nothing stored
    QTest::addColumn<bool>("locked");
    if (networkTimeProduct()) {
        // Has to stay the first row: nothing in these tests removes a stored value, and the later
        // rows, as well as the clicks in this one, leave one behind.
        QTest::newRow("nothing stored: on") << QVariant() << true;
        QTest::newRow("stored off") << QVariant(false) << false;
        QTest::newRow("stored on") << QVariant(true) << true;
    } else {
        QTest::newRow("other product, stored on: no switch") << QVariant(true) << false;
    }
}

void tst_SetDateTimePanel::networkTime()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, locked);
    // Stored before the page is built, which takes its state from the setting. An invalid value
    // means that the setting is not touched at all.
    if (stored.isValid())
        m_window->setSettingValue(QStringLiteral("SyncNetWorkTime"), stored);
    QVERIFY(makePage(QDateTime(QDate(2024, 6, 1), QTime(12, 0))));
    QCheckBox *sync = m_page->findChild<QCheckBox *>(QStringLiteral("chkSyncNetworkTime"));
    QPushButton *ok = m_page->findChild<QPushButton *>(QStringLiteral("btnOk"));
    // Locked means that the box is checked, Ok is hidden and all five wheels are disabled. The
    // three go together, so both states are checked as one.
    auto check = [&](bool lockedNow) {
        QCOMPARE(sync->isChecked(), lockedNow);
        QCOMPARE(ok->isVisible(), !lockedNow);
        for (const char *name : kWheels)
            QCOMPARE(wheel(name)->isEnabled(), !lockedNow);
    };
    check(locked);
    // Without network time a stored "on" must have no effect: the check above found the wheels
    // free, and there is no visible switch to click.
    if (!networkTimeProduct()) {
        QVERIFY(sync->isHidden());
        return;
    }
    QVERIFY(sync->isVisible());
    // Away from the starting state and back, so both directions are tried whichever state the row
    // begins with.
    for (const bool on : { !locked, locked }) {
        QTest::mouseClick(sync, Qt::LeftButton, Qt::NoModifier, QPoint(8, sync->height() / 2));
        check(on);
        const QVariant tag = host()->getTag(AppTagId(0x1100F));
        QCOMPARE(int(tag.type()), int(QMetaType::Int));
        QCOMPARE(tag.toInt(), int(on));
        QCOMPARE(m_window->getSettingValue(QStringLiteral("SyncNetWorkTime")).toBool(), on);
    }
}

void tst_SetDateTimePanel::showAgain()
{
    const QDateTime now(QDate(2024, 2, 29), QTime(13, 45, 10));
    QVERIFY(makePage(now));
    const int h = m_page->itemHeight();
    // May, reported as at rest, so the day wheel now has 31 days. Showing the page again has to
    // undo that as well as the positions.
    QVERIFY(scrollToRow("listviewMonth", 5));
    m_page->onAutoScrollFinished(wheel("listviewMonth"));
    QVERIFY(scrollToRow("listviewMinute", 10));
    QCOMPARE(m_page->getSelectMonth(), 5);

    // Hidden and shown again: the wheels go back to the clock, the day
    // wheel to the clock's month.
    m_page->setVisible(false);
    // Changed while the page is hidden, so the new time has to be picked up by the show itself.
    // Hour 14 then belongs at 14 heights and minute 2 at 2 heights.
    s_now = QDateTime(QDate(2024, 2, 29), QTime(14, 2, 0));
    m_page->setVisible(true);
    QVERIFY(settle());
    QCOMPARE(position("listviewMonth"), 1 * h);
    QCOMPARE(position("listviewHour"), 14 * h);
    QCOMPARE(position("listviewMinute"), 2 * h);
    QCOMPARE(m_page->getSelectMonth(), 2);
    QCOMPARE(m_page->getSelectDay(), 29);
    QVERIFY(ruleBreak(list("listviewDay"), 29, 1).isEmpty());
}

void tst_SetDateTimePanel::screenshots()
{
    QVERIFY(makePage(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))));
    // Shown through the window, so the page list marks it.
    m_window->showChildPanel(QStringLiteral("firstPage"));
    m_window->showChildPanel(QStringLiteral("DateTime"));
    // Proves that the window showed the page built above and did not make another one, which
    // m_page and the checks below would miss.
    QCOMPARE(m_window->currentPanel(), m_page.data());
    // Being shown again has started the animation anew; without this the picture would catch the
    // wheels in motion.
    QVERIFY(settle());
    for (QWidget *widget : m_page->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !(qobject_cast<QListView *>(widget) || qobject_cast<QPushButton *>(widget)
                                      || qobject_cast<QCheckBox *>(widget)))
            continue;
        // Mapped into the right panel's coordinates, so that a control sticking out of the panel
        // at any side fails, however deeply it is nested in the page.
        const QRect r(widget->mapTo(area(), QPoint(0, 0)), widget->size());
        QVERIFY2(area()->rect().contains(r), qPrintable(widget->objectName()));
    }
// Layouts that the page changed since (texts set) are done.
QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    DialogTestScreen::shot(ZovWindowManager::instance(),
                           networkTimeProduct() ? QStringLiteral("datetime-t909") : QStringLiteral("datetime"));
    m_window->showChildPanel(QStringLiteral("firstPage"));
}

void tst_SetDateTimePanel::showAcrossMidnight_data()
{
    QTest::addColumn<QDateTime>("before");
    // How many reads during the show still see the old moment. From 1 to 4, the turn falls after
    // the first, second, third or fourth read.
    QTest::addColumn<int>("readsBefore");
    QTest::addColumn<QDateTime>("after");
    const QDateTime eve(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime newYear(QDate(2027, 1, 1), QTime(0, 0));
    for (int reads = 1; reads <= 4; ++reads)
        QTest::newRow(qPrintable(QStringLiteral("new year after %1 reads").arg(reads))) << eve << reads << newYear;
    QTest::newRow("month end after 2 reads") << QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59, 999)) << 2
                                             << QDateTime(QDate(2027, 2, 1), QTime(0, 0));
}

// Shown as the hour, day or year turns, the wheels hold one moment, the one
// before or the one after, and Ok stores that one.
void tst_SetDateTimePanel::showAcrossMidnight()
{
    if (networkTimeProduct())
        QSKIP("network time locks the wheels");
    QFETCH(QDateTime, before);
    QFETCH(int, readsBefore);
    QFETCH(QDateTime, after);
    // Built with the clock standing still, so building and first paint use up none of the counted
    // reads.
    QVERIFY(makePage(before));
    m_page->setVisible(false);
    s_later = after;
    // Armed directly before the show and switched off directly after it, with no check between
    // that could return early and leave the counter set for later cases.
    s_readsBefore = readsBefore;
    m_page->setVisible(true);
    s_readsBefore = -1;
    QVERIFY(settle());
    ZovTest::clearFakeCalls();
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    // Wheels filled from both moments would give a date that is neither, such as 2026-01-01 from
    // the old year and the new day. With no recorded call the string is empty and is refused too.
    const QString set = ZovTest::fakeCalls(QStringLiteral("date")).value(0).value(2);
    // The 30 in the format is plain text and stands for the seconds that Ok stores, whatever the
    // seconds of the moment were.
    const QStringList allowed{ before.toString(QStringLiteral("yyyy-MM-dd HH:mm:30")),
                               after.toString(QStringLiteral("yyyy-MM-dd HH:mm:30")) };
    QVERIFY2(allowed.contains(set), qPrintable(set + QLatin1String(" not one of ") + allowed.join(QLatin1String(", "))));
}

ZOV_TEST_MAIN(tst_SetDateTimePanel)

#include "tst_SetDateTimePanel.moc"
