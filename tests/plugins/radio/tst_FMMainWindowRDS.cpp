/*
 * Drives a real radio window over a fake tuner and checks, from the labels and the recorded tuner
 * calls, how it reacts to RDS groups. A test writes the settings file, opens the window with
 * makeWindow, feeds it groups built from a Station, and moves time with tick, which advances the
 * injected clock and calls the check slot directly. The window, the tuner's call log and the clock
 * are the shared state; mark empties the log so that a later comparison covers one phase. Settings
 * and tuner abilities have to be in place before makeWindow, and stored values are read after
 * back.
 */
#include "FMMainWindow.h"

#include "FakeTuner.h"
#include "RDSSettingDlg.h"
#include "RadioWindowFixture.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

// RDS in the radio window on a fake tuner: what the groups show, the check
// timer's AF following and its TA, PTY and PI seeks (on an injected clock,
// the test ticking the timer itself), the switches and the PTY dialog.
using namespace RadioTest;

namespace {

// What one transmitter sends, as the tests vary it. The defaults describe a station with traffic
// announcements supported but none running, so a default Station gives no reason for a TA seek.
// Tests copy a Station and change the PI to stand for another programme on the same AF.
struct Station {
    quint16 pi = 0xC201;
    int pty = 10;
    bool tp = true;
    bool ta = false;
    QByteArray name = "ZOV POP";
    QList<int> afs;   // frequencies, 10 kHz units
};

// One cycle of 0A groups: the name's four segments, the AF list in block C
// (count code and the first AF, then pairs, filled with 205).
QList<QList<quint16>> groupsOf(const Station &s)
{
    // The list starts with 224 plus the number of AFs. For 88.70 and 93.50 MHz it becomes 226, 12,
    // 60, because (8870 - 8750) / 10 is 12 and (9350 - 8750) / 10 is 60. Four groups carry eight
    // codes, so a Station can send seven AFs at most.
    QList<int> codes{ 224 + int(s.afs.size()) };
    for (int f : s.afs)
        codes << (f - 8750) / 10;
    // 205 is the filler code, so the groups after the last AF add nothing to the window's list.
    while (codes.size() < 8)
        codes << 205;
    // Pads short names with spaces and cuts long ones at eight characters, so the text.at calls
    // below stay in range for a name of any length.
    const QByteArray text = s.name.leftJustified(8, ' ', true);
    QList<QList<quint16>> groups;
    for (int segment = 0; segment < 4; ++segment) {
        // Block B of group type 0A: TP in bit 10, PTY in bits 5 to 9, TA in bit 4 and the name
        // segment in the low two bits. PTY 10 with TP gives 0x0540 for segment 0 and 0x0543 for
        // segment 3.
        const quint16 b = quint16((s.tp ? 1 << 10 : 0) | (s.pty << 5) | (s.ta ? 1 << 4 : 0) | segment);
        const quint16 c = quint16((codes.value(2 * segment, 205) << 8) | codes.value(2 * segment + 1, 205));
        // The quint8 casts keep a character above 127 from being sign-extended, which would
        // overwrite the first character in the high byte. "ZO" becomes 0x5A4F.
        const quint16 d = quint16((quint8(text.at(2 * segment)) << 8) | quint8(text.at(2 * segment + 1)));
        groups << QList<quint16>{ s.pi, b, c, d };
    }
    return groups;
}

// Formats a 10 kHz frequency as the window's label does: 10200 gives "102.00".
QString mhz(int frequency)
{
    return QString::number(frequency / 100.0, 'f', 2);
}

} // namespace

// Each test, and each data row, runs between init and cleanup with its own tuner and window, so
// switches and stored settings are set up per row. The helpers below read the window through its
// object names; renaming a widget breaks the tests at run time, not when compiling.
class tst_FMMainWindowRDS : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void display_data();
    void display();
    void logLines();
    void validTimeout();
    void afBlinking();
    void taSeek();
    void taOffDuringSeek();
    void ptySeekToBandEdge();
    void ptySeekFindsType();
    void ptyZeroDuringSeek();
    void userSeekWithPty();
    void ptySelectOutOfRange_data();
    void ptySelectOutOfRange();
    void afSwitch_data();
    void afSwitch();
    void afCheckWalksList_data();
    void afCheckWalksList();
    void piSeek_data();
    void piSeek();
    void afOffEndsFollowing();
    void noFollowingOutsideAFRange();
    void ptyDialog();

private:
    void makeWindow(const QByteArray &config = QByteArray());
    // Two cycles are the default because the window shows a name after its second full reception;
    // one cycle is enough for PI, PTY, TP and the AF list.
    void send(const Station &station, int cycles = 2);
    // Moves the clock before the check, so the slot sees the new time. With no argument the check
    // runs again at the same moment. Since makeWindow blocks the timer's signals, these calls are
    // the checks the window gets.
    void tick(quint64 advance = 0)
    {
        ZovTest::tickClockMs() += advance;
        m_window->onRDSCheckTimer();
    }
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    // An invisible label and an empty one both come back as an empty string, so the tests can
    // compare what the user sees with one call.
    QString nameShown() const
    {
        QLabel *name = label("txtRDSName");
        return name->isVisible() ? name->text() : QString();
    }
    QString frequencyShown() const;
    void mark() { m_tuner->calls.clear(); }
    // The tuner calls that move or compare frequencies, in order. onSetFMFrequency takes 10 kHz
    // units while onSetRDSFreq takes an AF code, so 98.10 MHz appears as 9810 in the one and as
    // 106 in the other. Muting is left out of the list.
    QStringList rdsCalls() const
    {
        return m_tuner->callsOf({ "onSetFMFrequency", "onSetRDSFreq", "onStartSearch", "onIsBetterRDSStation",
                                  "onSortAFList", "onEndSearch" });
    }

    // Set by makeWindow and handed to endRadioRun in cleanup. It stays null until a test calls
    // makeWindow.
    FMMainWindow *m_window = nullptr;
    FakeTuner *m_tuner = nullptr;
};

void tst_FMMainWindowRDS::initTestCase()
{
    setUpRadioRuns();
    // With the injected clock on, the window's time limits depend on tick alone and can be tested
    // to the millisecond.
    ZovTest::useTickClock(true);
}

void tst_FMMainWindowRDS::init()
{
    startRadioRun(m_tuner, QByteArray());
    // Has to be set before the window is created: makeWindow expects RDS to have been switched on
    // by the time the window is up.
    m_tuner->supportRDS = true;
}

void tst_FMMainWindowRDS::cleanup()
{
    endRadioRun(m_window, m_tuner);
}

// Shown, powered up on FM at 98.10 MHz; the check timer runs but only the
// test's ticks reach the window.
void tst_FMMainWindowRDS::makeWindow(const QByteArray &config)
{
    // The file is written before the window exists, so the window starts with these settings. A
    // test's own lines follow the fixed ones, which put the start at code 106 of the AF table.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=2\nFMFrequency=9810\n" + config + "\n"));
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QTRY_VERIFY(audioRequests().contains(QLatin1String("0x1007")));
    auto *timer = m_window->findChild<QTimer *>(QStringLiteral("rdsCheckTimer"));
    QVERIFY(timer);
    // The timer is checked for running at 500 ms before it is silenced, so the tests still prove
    // that the window would be ticked without them.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    // Blocking signals leaves the timer active but drops its timeouts. Without this, real time
    // spent waiting in a test would add checks and shift the expected call lists.
    timer->blockSignals(true);
    QCOMPARE(m_tuner->callsOf({ "onSetRDSEnable" }), QStringList{ "onSetRDSEnable 1" });
}

// Repeats the whole cycle, so a count of 0 sends nothing and a count of 1 completes all four name
// segments once.
void tst_FMMainWindowRDS::send(const Station &station, int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        for (const QList<quint16> &g : groupsOf(station))
            m_tuner->sendGroup(g[0], g[1], g[2], g[3]);
    }
}

// Searches by prefix because the label is called txtFrequency while no name is shown and
// txtFrequency2 beside a name. An empty result means that no such label was found.
QString tst_FMMainWindowRDS::frequencyShown() const
{
    for (QLabel *l : m_window->findChildren<QLabel *>()) {
        if (l->objectName().startsWith(QLatin1String("txtFrequency")))
            return l->text();
    }
    return QString();
}

// --- display -------------------------------------------------------------------

void tst_FMMainWindowRDS::display_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("pty");
    QTest::addColumn<bool>("tp");
    QTest::addColumn<bool>("ta");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameStyle");
    // The object name the frequency label must have in the row; it tells which of the two layouts
    // is active.
    QTest::addColumn<QString>("frequencyLabel");
    QTest::addColumn<QString>("ptyName");
    QTest::addColumn<QString>("tpFlag");

    QTest::newRow("nothing received") << QByteArray() << 10 << true << false << 0 << "" << "" << "txtFrequency"
                                      << "" << "";
    // A single cycle holds the complete name, yet it is held back until a second cycle has
    // repeated it. PTY and TP are taken at once.
    QTest::newRow("one reception: PTY and TP, no name yet")
            << QByteArray() << 10 << true << false << 1 << "" << "" << "txtFrequency" << "Pop M" << "TP";
    QTest::newRow("name, PTY, TP") << QByteArray() << 10 << true << false << 2 << "ZOV POP" << ""
                                   << "txtFrequency2" << "Pop M" << "TP";
    QTest::newRow("PTY 0 shows no type") << QByteArray() << 0 << false << false << 2 << "ZOV POP" << ""
                                         << "txtFrequency2" << "" << "";
    QTest::newRow("TA alone lights TP") << QByteArray() << 3 << false << true << 2 << "ZOV POP" << ""
                                        << "txtFrequency2" << "Info" << "TP";
    // PTY 31 replaces the station's name by "Alarm" in red and leaves the type label empty,
    // although the groups carry a name as well.
    QTest::newRow("alarm in red") << QByteArray() << 31 << true << false << 2 << "Alarm" << "color:#F00"
                                  << "txtFrequency2" << "" << "TP";
    QTest::newRow("traffic with TA on") << QByteArray("TAEnable=true") << 10 << true << true << 2 << "Traffic"
                                        << "" << "txtFrequency2" << "Pop M" << "TP";
    QTest::newRow("traffic needs the TA switch") << QByteArray() << 10 << true << true << 2 << "ZOV POP" << ""
                                                 << "txtFrequency2" << "Pop M" << "TP";
    // The chosen type 14 takes the type label over from the received type 10.
    QTest::newRow("a chosen type is shown") << QByteArray("PTYSelect=14") << 10 << true << false << 2 << "ZOV POP"
                                            << "" << "txtFrequency2" << "Classics" << "TP";
}

void tst_FMMainWindowRDS::display()
{
    QFETCH(QByteArray, config);
    QFETCH(int, pty);
    QFETCH(bool, tp);
    QFETCH(bool, ta);
    QFETCH(int, cycles);
    QFETCH(QString, name);
    QFETCH(QString, nameStyle);
    QFETCH(QString, frequencyLabel);
    QFETCH(QString, ptyName);
    QFETCH(QString, tpFlag);

    makeWindow(config);
    Station station;
    station.pty = pty;
    station.tp = tp;
    station.ta = ta;
    send(station, cycles);
    QCOMPARE(nameShown(), name);
    QCOMPARE(label("txtRDSName")->styleSheet(), nameStyle);
    // Looking the label up by the row's name is itself a check: with the wrong layout active there
    // is no such child and the test stops at the next line.
    QLabel *frequency = m_window->findChild<QLabel *>(frequencyLabel);
    QVERIFY(frequency);
    QCOMPARE(frequency->text(), QStringLiteral("98.10"));
    QLabel *ptyLabel = label("txtPTYName");
    QCOMPARE(ptyLabel->isVisible() ? ptyLabel->text() : QString(), ptyName);
    QCOMPARE(label("labTPFlag")->text(), tpFlag);
    QCOMPARE(label("labTA")->text(), config.contains("TAEnable=true") ? QStringLiteral("TA") : QString());

    // A new frequency starts over: the name goes, the label takes its name back.
    m_window->onPlayRadioFrequency(10200, true);
    QCOMPARE(nameShown(), QString());
    QCOMPARE(label("txtRDSName")->styleSheet(), QString());
    // Checked for existence first, since label returns null if the name was not given back and the
    // next line would then crash.
    QVERIFY(label("txtFrequency"));
    QCOMPARE(label("txtFrequency")->text(), QStringLiteral("102.00"));
    QVERIFY(!label("txtPTYName")->isVisible());
    QCOMPARE(label("labTPFlag")->text(), QString());
}

void tst_FMMainWindowRDS::logLines()
{
    // Each ignoreMessage below also demands its message: the test fails when the line is not
    // logged, so the log format is under test here.
    makeWindow();
    Station station;
    station.afs = { 8870, 9350 };
    // One line per group that adds AFs: their frequencies and the count.
    QTest::ignoreMessage(QtDebugMsg, "Get AFList: 8870 2");
    // The first group carries the count code and 88.70 MHz, the second 93.50 MHz and a filler. The
    // logged counts 2 and 3 are one higher than the AFs received so far, in line with a list that
    // starts with the tuned frequency. The two filler groups log nothing.
    QTest::ignoreMessage(QtDebugMsg, "Get AFList: 9350 3");
    send(station, 1);
    // Group 4A: 2023-02-25 12:00 UTC, one hour ahead.
    QTest::ignoreMessage(QtDebugMsg, "RDS Timer: 2023 2 25 13 0");
    // The day number is spread over B and C: the low bits of B give 1, C shifted right by one
    // gives 27232, and 32768 + 27232 is day 60000, 2023-02-25. D holds hour 12, minute 0 and an
    // offset of two half hours, hence 13:00 in the log.
    m_tuner->sendGroup(0xC201, 0x4001, 0xD4C0, 0xC002);
}

// --- the check timer ---------------------------------------------------------------

void tst_FMMainWindowRDS::validTimeout()
{
    makeWindow();
    send(Station());
    QCOMPARE(label("labTPFlag")->text(), QStringLiteral("TP"));
    // RDS data stays valid for 5000 ms inclusive, and the next millisecond drops it. Other tests
    // tick 5001 for this reason when they want the data to be lost.
    tick(5000);
    QCOMPARE(label("labTPFlag")->text(), QStringLiteral("TP"));
    tick(1);
    QCOMPARE(label("labTPFlag")->text(), QString());
    QVERIFY(!label("txtPTYName")->isVisible());
    // The last name stays on screen.
    QCOMPARE(nameShown(), QStringLiteral("ZOV POP"));
}

void tst_FMMainWindowRDS::afBlinking()
{
    makeWindow("AFEnable=true");
    QCOMPARE(m_tuner->callsOf({ "onSetAFEnable" }), QStringList{ "onSetAFEnable 1" });
    QLabel *af = label("labAF");
    QCOMPARE(af->text(), QStringLiteral("AF"));
    // No RDS: blinks at each tick.
    QStringList seen;
    // The label starts as "AF", so the first tick turns it off and the sequence begins with an
    // empty text.
    for (int i = 0; i < 4; ++i) {
        tick(500);
        seen << af->text();
    }
    QCOMPARE(seen, QStringList({ "", "AF", "", "AF" }));
    // A station with one AF: steady.
    Station station;
    // One AF besides the tuned frequency is enough to stop the blinking.
    station.afs = { 9350 };
    send(station);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        tick(500);
        seen << af->text();
    }
    QCOMPARE(seen, QStringList({ "AF", "AF", "AF" }));
}

// TA on over a station without TP or TA: "TA SEEK" after 1000 ms, the seek
// at the next tick, the end at the first station with TP.
void tst_FMMainWindowRDS::taSeek()
{
    makeWindow();
    Station plain;
    // Without TP and TA the station offers no traffic messages, which is the condition that makes
    // the TA switch look for another one.
    plain.tp = false;
    send(plain);
    QCOMPARE(nameShown(), QStringLiteral("ZOV POP"));
    auto *ta = m_window->findChild<QPushButton *>(QStringLiteral("btnTA"));
    QVERIFY(ta->isVisible());
    mark();
    ta->click();
    QCOMPARE(m_tuner->callsOf({ "onSetTAEnable" }), QStringList{ "onSetTAEnable 1" });
    QCOMPARE(label("labTA")->text(), QStringLiteral("TA"));

    // 999 ms is just below the limit and the following tick of 1 reaches it. That tick changes the
    // name alone; the empty call list shows that tuning waits for the tick after it.
    tick(999);
    QCOMPARE(nameShown(), QStringLiteral("ZOV POP"));
    tick(1);
    QCOMPARE(nameShown(), QStringLiteral("TA SEEK"));
    QCOMPARE(rdsCalls(), QStringList());

    // The tuner's table maps a frequency to its quality. The entry is added before the search
    // starts, so the steps from 98.20 MHz upwards run into it at 99.50.
    m_tuner->stations.insert(9950, 40);
    m_tuner->answerSearch = true;
    tick(500);
    QCOMPARE(rdsCalls().value(0), QStringLiteral("onStartSearch 9820 1"));
    QTRY_COMPARE(rdsCalls().last(), QStringLiteral("onSetFMFrequency 9950"));
    QCOMPARE(frequencyShown(), QStringLiteral("99.50"));
    // Having stopped on a signal is not enough: whether the station carries TP is unknown until
    // its groups arrive, so the seek is still announced.
    QCOMPARE(nameShown(), QStringLiteral("TA SEEK"));

    // The station found carries TP: the seek ends there.
    Station traffic;
    // A different PI shows that a TA seek accepts any programme with TP, unlike the PI seek.
    traffic.pi = 0xD3A2;
    traffic.name = "VERKEER";
    send(traffic);
    mark();
    // Eight ticks make 4000 ms: longer than the 1000 ms after which a missing TP would be
    // announced again, and shorter than the 5000 ms after which the received data would expire.
    for (int i = 0; i < 8; ++i)
        tick(500);
    QCOMPARE(rdsCalls(), QStringList());
    QCOMPARE(nameShown(), QStringLiteral("VERKEER"));
    QCOMPARE(label("labTPFlag")->text(), QStringLiteral("TP"));
    // The switch is kept (the store writes on back).
    m_window->back();
    QCOMPARE(stored("TAEnable").toString(), QStringLiteral("true"));
}

void tst_FMMainWindowRDS::taOffDuringSeek()
{
    makeWindow("TAEnable=true");
    Station plain;
    plain.tp = false;
    send(plain);
    tick(3000);
    QCOMPARE(nameShown(), QStringLiteral("TA SEEK"));
    tick(500);
    // The tuner gives no answers in this test, so the seek stays at its first step, 98.20 MHz.
    QCOMPARE(m_tuner->callsOf({ "onStartSearch" }), QStringList{ "onStartSearch 9820 1" });
    mark();
    // Switching TA off first ends the search where it stands, which tunes 98.20, and then returns
    // to 98.10. The return restarts reception, so the name is empty until groups come in again.
    m_window->findChild<QPushButton *>(QStringLiteral("btnTA"))->click();
    // Back to the frequency the user played.
    QCOMPARE(rdsCalls(), QStringList({ "onEndSearch", "onSetFMFrequency 9820", "onSetFMFrequency 9810" }));
    QCOMPARE(frequencyShown(), QStringLiteral("98.10"));
    QCOMPARE(nameShown(), QString());
    QCOMPARE(label("labTA")->text(), QString());
    m_window->back();
    QCOMPARE(stored("TAEnable").toString(), QStringLiteral("false"));
}

void tst_FMMainWindowRDS::ptySeekToBandEdge()
{
    makeWindow();
    send(Station());
    m_tuner->answerSearch = true;   // no station anywhere
    m_window->onPTYSelected(14);
    mark();
    // No time passes here, so a type seek is announced at the very next check, whereas a TA seek
    // waits 1000 ms. The search itself again starts one tick later.
    tick();
    QCOMPARE(nameShown(), QStringLiteral("PTY SEEK"));
    tick(500);
    // From the band's minimum up.
    QCOMPARE(rdsCalls().value(0), QStringLiteral("onStartSearch 8760 1"));
    QTRY_COMPARE(rdsCalls().last(), QStringLiteral("onSetFMFrequency 10800"));
    // The edge is not given up at once: after 1000 ms the window still listens at 108.00, and at
    // 3000 ms it returns and reports "NO PTY".
    tick(1000);
    QCOMPARE(frequencyShown(), QStringLiteral("108.00"));
    mark();
    tick(2000);
    QCOMPARE(rdsCalls(), QStringList{ "onSetFMFrequency 9810" });
    QCOMPARE(nameShown(), QStringLiteral("NO PTY"));
    QCOMPARE(frequencyShown(), QStringLiteral("98.10"));
    mark();
    // A further 3000 ms without a call shows that the failed seek is not repeated; the type is
    // dropped, as the stored 0 confirms.
    tick(3000);
    QCOMPARE(rdsCalls(), QStringList());
    m_window->back();
    QCOMPARE(stored("PTYSelect").toInt(), 0);
}

void tst_FMMainWindowRDS::ptySeekFindsType()
{
    makeWindow();
    send(Station());
    m_tuner->answerSearch = true;
    m_tuner->stations.insert(8900, 40);
    m_window->onPTYSelected(14);
    tick();
    tick(500);
    QTRY_COMPARE(rdsCalls().last(), QStringLiteral("onSetFMFrequency 8900"));
    Station classics;
    classics.pi = 0xC203;
    classics.pty = 14;
    classics.name = "CLASSIC";
    send(classics);
    mark();
    tick(3000);
    QCOMPARE(nameShown(), QStringLiteral("CLASSIC"));
    QCOMPARE(label("txtPTYName")->text(), QStringLiteral("Classics"));
    // Refreshes the data between the two waits. Without it the second tick would be 6000 ms after
    // the last group, past the 5000 ms limit, and the type would count as lost.
    send(classics, 1);
    tick(3000);
    QCOMPARE(rdsCalls(), QStringList());
    m_window->back();
    QCOMPARE(stored("PTYSelect").toInt(), 14);
}

void tst_FMMainWindowRDS::ptyZeroDuringSeek()
{
    makeWindow();
    // No group has been received at all here; choosing a type starts the seek even so.
    m_window->onPTYSelected(5);
    tick();
    tick(500);
    QCOMPARE(m_tuner->callsOf({ "onStartSearch" }), QStringList{ "onStartSearch 8760 1" });
    mark();
    m_window->onPTYSelected(0);
    QCOMPARE(rdsCalls().last(), QStringLiteral("onSetFMFrequency 9810"));
    QCOMPARE(frequencyShown(), QStringLiteral("98.10"));
    QCOMPARE(nameShown(), QString());
    m_window->back();
    QCOMPARE(stored("PTYSelect").toInt(), 0);
}

// With a type chosen a user seek is a type seek, and a press during it
// starts a new one from where it stopped.
void tst_FMMainWindowRDS::userSeekWithPty()
{
    makeWindow("PTYSelect=14");
    Station classics;
    classics.pty = 14;
    send(classics);
    mark();
    m_window->onSearchPreStation(true);
    // A seek started by the user begins beside the current frequency and in the direction pressed,
    // while one started by choosing a type begins at the bottom of the band.
    QCOMPARE(rdsCalls(), QStringList{ "onStartSearch 9800 -1" });
    QCOMPARE(nameShown(), QStringLiteral("PTY SEEK"));
    // Answers the step at 98.00 with "no station", which moves the seek on to 97.90. The second
    // press ends it there and starts afresh at 97.80.
    emit m_tuner->searchedFMStation(9800, false, 0);
    mark();
    m_window->onSearchPreStation(true);
    QCOMPARE(rdsCalls(), QStringList({ "onEndSearch", "onSetFMFrequency 9790", "onStartSearch 9780 -1" }));
    QCOMPARE(nameShown(), QStringLiteral("PTY SEEK"));
    QCOMPARE(frequencyShown(), QStringLiteral("97.80"));
}

void tst_FMMainWindowRDS::ptySelectOutOfRange_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("test type") << QByteArray("PTYSelect=30");
    QTest::newRow("alarm type") << QByteArray("PTYSelect=31");
    QTest::newRow("negative") << QByteArray("PTYSelect=-2");
}

// A stored type the dialog never offers starts no seek and is dropped.
void tst_FMMainWindowRDS::ptySelectOutOfRange()
{
    QFETCH(QByteArray, config);
    makeWindow(config);
    send(Station());
    mark();
    // The three ticks cover the waits after which a valid type would have been announced, searched
    // for and given up.
    tick(3000);
    tick(500);
    tick(1000);
    QCOMPARE(rdsCalls(), QStringList());
    QCOMPARE(nameShown(), QStringLiteral("ZOV POP"));
    // The label shows the received type, so the stored value is not taken for a choice either.
    QCOMPARE(label("txtPTYName")->text(), QStringLiteral("Pop M"));
    m_window->back();
    QCOMPARE(stored("PTYSelect").toInt(), 0);
}

void tst_FMMainWindowRDS::afSwitch_data()
{
    QTest::addColumn<QString>("after");   // what the AF sends after the switch
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("shown");

    QTest::newRow("same programme: kept") << "same" << QStringList() << "102.00";
    QTest::newRow("other programme: undone") << "other" << QStringList{ "onSetRDSFreq 106" } << "98.10";
    QTest::newRow("nothing: undone") << "nothing" << QStringList{ "onSetRDSFreq 106" } << "98.10";
}

void tst_FMMainWindowRDS::afSwitch()
{
    QFETCH(QString, after);
    QFETCH(QStringList, calls);
    QFETCH(QString, shown);

    makeWindow("AFEnable=true");
    Station station;
    station.afs = { 9350, 10200 };
    send(station);
    // The tuner will call code 145 better than the current signal and reject code 60.
    m_tuner->betterAFs = { 145 };   // 102.00 MHz
    mark();
    tick(1500);
    QCOMPARE(rdsCalls(), QStringList{ "onIsBetterRDSStation 60" });
    tick(1500);
    // One AF is compared per 1500 ms. The label moves to 102.00 with the comparison call itself;
    // no separate tuning call follows a better result.
    QCOMPARE(rdsCalls(), QStringList({ "onIsBetterRDSStation 60", "onIsBetterRDSStation 145" }));
    QCOMPARE(frequencyShown(), QStringLiteral("102.00"));
    // One cycle is enough to identify the programme. In the "nothing" case no group is sent, and
    // the missing answer counts against the AF just as a foreign PI does.
    if (after == QLatin1String("same")) {
        send(station, 1);
    } else if (after == QLatin1String("other")) {
        Station other = station;
        other.pi = 0xD3A2;
        send(other, 1);
    }
    mark();
    tick(1500);
    QCOMPARE(rdsCalls(), calls);
    QCOMPARE(frequencyShown(), shown);
    // Kept, the AF is the station: the next AF tried is the old frequency.
    if (after == QLatin1String("same")) {
        m_tuner->betterAFs.clear();
        tick(1500);
        tick(1500);
        // 98.10 MHz is now an alternative, so its code 106 is compared while 145, the station's
        // own frequency, is not.
        QCOMPARE(rdsCalls(), QStringList({ "onIsBetterRDSStation 60", "onIsBetterRDSStation 106" }));
    }
}

void tst_FMMainWindowRDS::afCheckWalksList_data()
{
    QTest::addColumn<quint16>("pi");   // what the first AF sends on the second walk
    QTest::addColumn<QString>("call");   // the next check's last tuner call
    QTest::addColumn<QString>("shown");

    QTest::newRow("same programme: taken") << quint16(0xC201) << "onSetRDSFreq 60" << "93.50";
    QTest::newRow("other programme: next AF") << quint16(0xD3A2) << "onSetRDSFreq 145" << "102.00";
}

// Lost RDS: three checks without a signal, then the list sorted and walked;
// back to the station when none answers.
void tst_FMMainWindowRDS::afCheckWalksList()
{
    QFETCH(quint16, pi);
    QFETCH(QString, call);
    QFETCH(QString, shown);

    makeWindow("AFEnable=true");
    Station station;
    station.afs = { 9350, 10200 };
    send(station);
    m_tuner->usableSignal = false;
    mark();
    // This tick both lets the data expire and serves as the first check. Six checks follow the
    // whole path: two comparisons, the sort with a first try of 60 by the fourth, then 145, then
    // back to 106.
    tick(5001);
    for (int i = 0; i < 5; ++i)
        tick(1500);
    QCOMPARE(rdsCalls(), QStringList({ "onIsBetterRDSStation 60", "onIsBetterRDSStation 145",
                                       "onSortAFList 106,60,145", "onSetRDSFreq 60", "onSetRDSFreq 145",
                                       "onSetRDSFreq 106" }));
    QCOMPARE(frequencyShown(), QStringLiteral("98.10"));

    // An AF that answers with the programme becomes the station; one with
    // another programme is passed over.
    mark();
    // Four checks reach the first AF again, so the walk can be repeated, this time with an answer
    // on 93.50 MHz.
    for (int i = 0; i < 4; ++i)
        tick(1500);
    QCOMPARE(rdsCalls(), QStringList({ "onIsBetterRDSStation 60", "onIsBetterRDSStation 145",
                                       "onSortAFList 106,60,145", "onSetRDSFreq 60" }));
    QCOMPARE(frequencyShown(), QStringLiteral("93.50"));
    Station answer = station;
    answer.pi = pi;
    send(answer, 1);
    tick(1500);
    QCOMPARE(frequencyShown(), shown);
    // When the AF is taken the call that tuned it stays the last one; a foreign programme makes
    // the walk continue with code 145.
    QCOMPARE(rdsCalls().last(), call);
}

void tst_FMMainWindowRDS::piSeek_data()
{
    QTest::addColumn<int>("found");   // the station the seek stops at; 0 none
    QTest::addColumn<quint16>("pi");   // what it sends
    QTest::addColumn<int>("pty");
    QTest::addColumn<QString>("name");   // shown once it is confirmed

    QTest::newRow("programme found") << 10200 << quint16(0xC201) << 10 << "ZOV POP";
    // PTY 31 ends the seek even though the PI differs from the lost programme's.
    QTest::newRow("alarm of another programme") << 10200 << quint16(0xD3A2) << 31 << "Alarm";
    QTest::newRow("band edge") << 0 << quint16(0) << 0 << "ZOV POP";
}

// Lost for more than 60 s after all AFs were tried: a PI seek from the band's
// minimum, ended by the programme or by the band's edge.
void tst_FMMainWindowRDS::piSeek()
{
    QFETCH(int, found);
    QFETCH(quint16, pi);
    QFETCH(int, pty);
    QFETCH(QString, name);

    makeWindow("AFEnable=true");
    Station station;
    station.afs = { 9350 };
    send(station);
    m_tuner->usableSignal = false;
    // Exactly 60 s is not yet past the limit; the loop below adds the rest. It stops as soon as
    // the seek is announced, because another tick would already start the search before the tuner
    // is prepared.
    tick(60000);
    for (int i = 0; i < 6 && !nameShown().startsWith(QLatin1String("PI")); ++i)
        tick(1500);
    QCOMPARE(nameShown(), QStringLiteral("PI SEEK"));
    m_tuner->answerSearch = true;
    if (found)
        m_tuner->stations.insert(found, 40);
    mark();
    tick(1500);
    QCOMPARE(rdsCalls().value(0), QStringLiteral("onStartSearch 8760 1"));
    const int stop = found ? found : 10800;
    QTRY_COMPARE(rdsCalls().last(), QStringLiteral("onSetFMFrequency %1").arg(stop));
    QCOMPARE(nameShown(), QStringLiteral("PI SEEK"));
    mark();
    if (found) {
        Station there = station;
        there.pi = pi;
        there.pty = pty;
        // One cycle carries the PI and the type, which decide the seek at the next tick. The name
        // is still empty then and appears after the two cycles sent further down.
        send(there, 1);
        tick(1500);
        QCOMPARE(rdsCalls(), QStringList());
        QCOMPARE(frequencyShown(), mhz(found));
        QCOMPARE(nameShown(), QString());
        send(there);
        QCOMPARE(nameShown(), name);
    } else {
        // Nothing was found, so the window returns by the AF code 106 and brings the earlier name
        // back without waiting for new groups.
        tick(1500);
        // Back where it was, with that station's last name.
        QCOMPARE(rdsCalls(), QStringList{ "onSetRDSFreq 106" });
        QCOMPARE(frequencyShown(), QStringLiteral("98.10"));
        QCOMPARE(nameShown(), name);
    }
}

void tst_FMMainWindowRDS::afOffEndsFollowing()
{
    makeWindow("AFEnable=true");
    Station station;
    station.afs = { 9350, 10200 };
    send(station);
    m_tuner->usableSignal = false;
    tick(5001);
    for (int i = 0; i < 3; ++i)
        tick(1500);
    // The window is in the middle of the walk, trying the first AF. Switching AF off at this point
    // has to undo the try as well.
    QCOMPARE(frequencyShown(), QStringLiteral("93.50"));
    mark();
    m_window->findChild<QPushButton *>(QStringLiteral("btnAF"))->click();
    QCOMPARE(m_tuner->callsOf({ "onSetAFEnable", "onSetRDSFreq" }),
             QStringList({ "onSetAFEnable 0", "onSetRDSFreq 106" }));
    QCOMPARE(frequencyShown(), QStringLiteral("98.10"));
    QCOMPARE(nameShown(), QStringLiteral("ZOV POP"));
    QCOMPARE(label("labAF")->text(), QString());
    mark();
    tick(1500);
    tick(1500);
    QCOMPARE(rdsCalls(), QStringList());
    m_window->back();
    QCOMPARE(stored("AFEnable").toString(), QStringLiteral("false"));
}

// AF codes name 87.60 to 107.90 MHz: a station elsewhere is never left for
// its "AFs", and one off the 100 kHz grid is tuned back to exactly.
void tst_FMMainWindowRDS::noFollowingOutsideAFRange()
{
    makeWindow("AFEnable=true");
    // 108.00 MHz would be code 205, the filler, so it cannot be named as a place to return to. The
    // empty call list below shows that no AF is compared or tried.
    m_window->onPlayRadioFrequency(10800, true);
    Station station;
    station.afs = { 9350 };
    send(station);
    m_tuner->usableSignal = false;
    tick(5001);
    mark();
    for (int i = 0; i < 6; ++i)
        tick(1500);
    QCOMPARE(rdsCalls(), QStringList());

    m_window->onPlayRadioFrequency(9815, true);
    send(station);
    mark();
    tick(5001);
    for (int i = 0; i < 4; ++i)
        tick(1500);
    // 98.15 MHz falls between two codes: (9815 - 8750) / 10 is cut to 106, which means 98.10. The
    // list is sorted with 106, but the return goes through onSetFMFrequency to hit the exact
    // frequency. With one AF, both comparisons use code 60.
    QCOMPARE(rdsCalls(), QStringList({ "onIsBetterRDSStation 60", "onIsBetterRDSStation 60",
                                       "onSortAFList 106,60", "onSetRDSFreq 60", "onSetFMFrequency 9815" }));
    QCOMPARE(frequencyShown(), QStringLiteral("98.15"));
}

// --- the PTY dialog ---------------------------------------------------------------

void tst_FMMainWindowRDS::ptyDialog()
{
    makeWindow("PTYSelect=3");
    auto *pty = m_window->findChild<QPushButton *>(QStringLiteral("btnPTY"));
    pty->click();
    // The dialog is looked up below the window manager, where it lives, not below the radio
    // window.
    auto *dialog = ZovWindowManager::instance()->findChild<RDSSettingDlg *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    // The list's rows are the PTY numbers, so the stored type 3 selects row 3 and row 24 below is
    // stored as 24.
    QCOMPARE(list->currentIndex().row(), 3);
    list->setCurrentIndex(list->model()->index(24, 0));
    // The select key (QTest's key helpers know no such key).
    QKeyEvent select(QEvent::KeyPress, Qt::Key_Select, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &select);
    QVERIFY(!dialog->isVisible());
    // Shown again with the choice; the same dialog.
    pty->click();
    // The dialog is hidden and reused, which also keeps the list pointer taken above valid for the
    // second showing.
    QCOMPARE(ZovWindowManager::instance()->findChildren<RDSSettingDlg *>().size(), 1);
    QCOMPARE(list->currentIndex().row(), 24);
    // Cancelling the second showing leaves the type chosen in the first one in force.
    dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QVERIFY(!dialog->isVisible());
    m_window->back();
    QCOMPARE(stored("PTYSelect").toInt(), 24);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file.
ZOV_TEST_MAIN(tst_FMMainWindowRDS)
#include "tst_FMMainWindowRDS.moc"
