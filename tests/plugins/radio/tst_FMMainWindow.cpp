/*
 * Every test runs a real radio window on a scripted tuner and looks at it from outside: the calls
 * the tuner recorded, the audio requests sent to the main program, the notices to the launcher and
 * the keys in the settings file. Factory settings, the settings file and the tuner's behaviour
 * have to be in place before the window is shown, because start-up reads them. makeWindow() then
 * brings the window to the foreground and powered() waits until the radio plays. Most state
 * changes arrive through the event loop, so they are awaited with the QTRY macros, while
 * passTimers() gives unwanted events time to show up.
 */
#include "FMMainWindow.h"

#include "FakeTuner.h"
#include "RadioWindowFixture.h"
#include "LoadingDlg.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The radio window on a fake tuner: its settings file, power-up and its
// retries, what reaches the tuner, the main program and the launcher.
using namespace RadioTest;

namespace {

// FM has three pages of six stations, 18 entries in all, kept as text because that is how the
// settings file returns them. The last entry of a page repeats the band minimum.
QStringList fmDefaults()
{
    QStringList list;
    for (int page = 0; page < 3; ++page)
        list << QStringList { "8750", "9010", "9810", "10610", "10800", "8750" };
    return list;
}

// AM has two pages, and both start with the same six stations.
QStringList amDefaults(const QStringList &page)
{
    return page + page;
}

} // namespace

class tst_FMMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartWritesDefaults_data();
    void firstStartWritesDefaults();
    void areaChangeResetsOnce();
    void repairsWrittenBack_data();
    void repairsWrittenBack();
    void areaOutsideTablesTunesArea2();
    void retriesInRoundsOfThree();
    void unansweredPowerUpCountsAsFailed_data();
    void unansweredPowerUpCountsAsFailed();
    void unansweredPowerUpAfterBack_data();
    void unansweredPowerUpAfterBack();
    void tunerWithoutAMPowersFM_data();
    void tunerWithoutAMPowersFM();
    void powerUpReachesTuner_data();
    void powerUpReachesTuner();
    void launcherNoticesAndBack();
    void saveAllWritesEveryKey();
    void stereoIconFollowsTuner();
    void tunerErrorStartsNewRound();
    void rdsPanelOnlyWithDecoder_data();
    void rdsPanelOnlyWithDecoder();
    void stepButtonsByFactory_data();
    void stepButtonsByFactory();
    void protocolAndEqReachTheirApps();
    void noAdapterClosesWindow();

private:
    void makeWindow();
    void powered();

    // Both pointers belong to one run: startRadioRun() sets the tuner and endRadioRun() takes both
    // back. A test that deletes the window itself must reset the pointer to null before cleanup()
    // sees it.
    FMMainWindow *m_window = nullptr;
    FakeTuner *m_tuner = nullptr;
};

void tst_FMMainWindow::initTestCase()
{
    setUpRadioRuns();
}

void tst_FMMainWindow::init()
{
    startRadioRun(m_tuner, QByteArray());
}

void tst_FMMainWindow::cleanup()
{
    endRadioRun(m_window, m_tuner);
}

// Returns when the window is in the foreground and its frequency label exists, so callers can look
// up child widgets. Power-up may still be under way. Tests that must change something between
// construction and showing create the window themselves.
void tst_FMMainWindow::makeWindow()
{
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QTRY_VERIFY(m_window->findChild<QLabel *>(QStringLiteral("txtFrequency")));
}

// Power-up has run through and the first frequency is tuned.
void tst_FMMainWindow::powered()
{
    // 0x1006 goes out before each power-up attempt and 0x1007 after a successful one, so the
    // second marks the radio as playing.
    QTRY_VERIFY(audioRequests().contains(QLatin1String("0x1007")));
}

void tst_FMMainWindow::firstStartWritesDefaults_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("fmMin");
    QTest::addColumn<int>("amMin");
    QTest::addColumn<QStringList>("fmStations");
    QTest::addColumn<QStringList>("amStations");

    QTest::newRow("area 2") << QByteArray("RadioArea=2") << 8750 << 522 << fmDefaults()
                            << amDefaults({ "522", "603", "999", "1404", "1620", "522" });
    // Area 1 has stations of its own on the first page, in the band from 65 to 74 MHz; mid(6)
    // takes the usual stations for the other two pages.
    QStringList area1 { "6500", "6710", "7040", "7250", "7400", "6500" };
    area1 << fmDefaults().mid(6);
    QTest::newRow("area 1") << QByteArray("RadioArea=1") << 6500 << 522 << area1
                            << amDefaults({ "522", "603", "999", "1404", "1620", "522" });
    QStringList area3;
    for (int page = 0; page < 3; ++page)
        area3 << QStringList { "7600", "7640", "8560", "8700", "9000", "7600" };
    QTest::newRow("area 3") << QByteArray("RadioArea=3") << 7600 << 522 << area3
                            << amDefaults({ "522", "603", "999", "1404", "1710", "522" });
    QTest::newRow("area 6") << QByteArray("RadioArea=6") << 8750 << 520 << fmDefaults()
                            << amDefaults({ "520", "600", "1000", "1400", "1600", "520" });
    QTest::newRow("area 7") << QByteArray("RadioArea=7") << 8750 << 531 << fmDefaults()
                            << amDefaults({ "531", "603", "999", "1404", "1602", "531" });
    QTest::newRow("area 11") << QByteArray("RadioArea=11") << 8750 << 520 << fmDefaults()
                             << amDefaults({ "520", "600", "1000", "1400", "1620", "520" });
    QTest::newRow("area 12") << QByteArray("RadioArea=12") << 6500 << 522 << area1
                             << amDefaults({ "522", "603", "999", "1404", "1620", "522" });
    QTest::newRow("area 14") << QByteArray("RadioArea=14") << 8750 << 531 << fmDefaults()
                             << amDefaults({ "531", "603", "999", "1404", "1629", "531" });
    // The factory lists replace the first entries; a value that is no
    // number becomes 0. Area 5 alone uses these tables, and each row's
    // values stay in them for the next: the quoted row overwrites every
    // entry the unquoted one wrote.
    QStringList area5Unquoted;
    for (int page = 0; page < 3; ++page)
        area5Unquoted << QStringList { "8750", "9010", "9910", "10610", "10790", "8750" };
    // The factory list has two entries, so the first two stations of page one change and the other
    // 16 keep the table's values.
    area5Unquoted[0] = "9100";
    area5Unquoted[1] = "9200";
    QTest::newRow("area 5, unquoted factory lists")
            << QByteArray("RadioArea=5\nFMFreqList5=9100, 9200\nAMFreqList5=610,710") << 8750 << 530
            << area5Unquoted << QStringList({ "610", "710", "1000", "1600", "1710", "530" })
                                + QStringList({ "530", "600", "1000", "1600", "1710", "530" });
    QStringList area5;
    for (int page = 0; page < 3; ++page)
        area5 << QStringList { "8750", "9010", "9910", "10610", "10790", "8750" };
    // The spaces around the quoted list are dropped, and the unreadable middle entry keeps its
    // place as 0, so 10500 lands in the third position and does not move up.
    area5[0] = "9000";
    area5[1] = "0";
    area5[2] = "10500";
    // This row has to come after the unquoted one. The other way round, the third station would
    // still be 10500 when the unquoted row expects 9910, since that row's list replaces just two
    // entries.
    QTest::newRow("area 5, factory lists")
            << QByteArray("RadioArea=5\nFMFreqList5=\" 9000,x,10500 \"\nAMFreqList5=\"600,700\"") << 8750 << 530
            << area5 << QStringList({ "600", "700", "1000", "1600", "1710", "530" })
                                + QStringList({ "530", "600", "1000", "1600", "1710", "530" });
}

void tst_FMMainWindow::firstStartWritesDefaults()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, fmMin);
    QFETCH(int, amMin);
    QFETCH(QStringList, fmStations);
    QFETCH(QStringList, amStations);
    // The area is read while the window starts, so it must be set before makeWindow().
    setFactory(factory);

    makeWindow();
    powered();
    // The radio starts on FM at the band minimum.
    QCOMPARE(m_tuner->callsOf({ "powerUp", "onSetFMFrequency", "onSetAMFrequency" }),
             QStringList({ "powerUp 1", QStringLiteral("onSetFMFrequency %1").arg(fmMin) }));
    // Back writes the settings file, and the checks from here on read that file.
    m_window->back();

    // The order of the keys is compared too. Mode switches such as FMMode and STMode are missing
    // because nothing has changed them yet.
    QCOMPARE(configKeys(), QStringList({ "RadioArea", "FMBandIndex", "FMBandFreqs", "AMBandIndex", "AMBandFreqs",
                                         "AMFrequency", "FMFrequency", "AMCount", "AMStations", "FMCount",
                                         "FMStations" }));
    QCOMPARE(stored("AMFrequency").toInt(), amMin);
    QCOMPARE(stored("FMFrequency").toInt(), fmMin);
    QCOMPARE(stored("AMCount").toInt(), 6);
    QCOMPARE(stored("FMCount").toInt(), 6);
    QCOMPARE(storedList("FMStations"), fmStations);
    QCOMPARE(storedList("AMStations"), amStations);
    // Page 0's band frequency is the one just played.
    QCOMPARE(storedList("FMBandFreqs"), QStringList({ QString::number(fmMin), fmStations.at(6), fmStations.at(12) }));
    // With AM not played, each page's band frequency is still that page's first station: entries 0
    // and 6. On FM the played frequency replaces page 0's entry: in the area 5 rows the first
    // station is 9000 or 9100, but 8750 is stored.
    QCOMPARE(storedList("AMBandFreqs"), QStringList({ amStations.at(0), amStations.at(6) }));
}

void tst_FMMainWindow::areaChangeResetsOnce()
{
    QStringList mine;
    // 18 FM and 12 AM stations are complete lists, so what resets them is the change of area and
    // not the repair of a list with a wrong length.
    for (int i = 0; i < 18; ++i)
        mine << QString::number(9000 + 10 * i);
    QStringList myAm;
    for (int i = 0; i < 12; ++i)
        myAm << QString::number(600 + 9 * i);
    // The file says area 2 and the factory says area 3; this difference triggers the reset. 702
    // would be a valid AM frequency in area 3 too, so the expected 522 shows a reset and not a
    // clamp.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig),
                               "RadioArea=2\nFMMode=false\nAMFrequency=702\nFMFrequency=9500\nFMBandIndex=2\n"
                               "AMBandIndex=1\nAMCount=9\nFMCount=11\nFMStations=" + mine.join(", ").toLatin1()
                               + "\nAMStations=" + myAm.join(", ").toLatin1() + "\n"));
    setFactory("RadioArea=3");
    makeWindow();
    powered();
    // FMMode stays; the AM frequency becomes area 3's AM minimum.
    QCOMPARE(m_tuner->callsOf({ "powerUp", "onSetLocation", "onSetAMFrequency" }),
             QStringList({ "powerUp 2", "onSetLocation 3", "onSetAMFrequency 522" }));
    m_window->back();
    QCOMPARE(stored("RadioArea").toInt(), 3);
    QCOMPARE(stored("FMFrequency").toInt(), 7600);
    QCOMPARE(stored("FMBandIndex").toInt(), 0);
    QCOMPARE(stored("AMBandIndex").toInt(), 0);
    QCOMPARE(stored("AMCount").toInt(), 6);
    QCOMPARE(stored("FMCount").toInt(), 6);
    QCOMPARE(storedList("FMStations").value(1), QStringLiteral("7640"));
    QCOMPARE(storedList("AMStations").value(4), QStringLiteral("1710"));
    // The second start needs a new window that reads the file again, and the null pointer keeps
    // cleanup() from handling a deleted one if the test stops before the next window exists.
    delete m_window;
    m_window = nullptr;
    m_tuner->calls.clear();
    // powered() is content with any 0x1007 collected so far; the one from the first start would
    // let it return before the second window has powered up.
    host()->received.clear();

    // The next start in the same area keeps what the user has.
    makeWindow();
    powered();
    QCOMPARE(m_tuner->callsOf({ "onSetAMFrequency" }), QStringList({ "onSetAMFrequency 522" }));
    QCOMPARE(stored("AMCount").toInt(), 6);
}

void tst_FMMainWindow::repairsWrittenBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("page");   // shown in txtFMMode

    QStringList mine;
    // The stations run 9000, 9010 and so on, so the pages begin with entries 0, 6 and 12: 9000,
    // 9060 and 9120. These are the values a missing band frequency is rebuilt from.
    for (int i = 0; i < 18; ++i)
        mine << QString::number(9000 + 10 * i);
    const QByteArray stations = "FMStations=" + mine.join(", ").toLatin1() + "\n";
    QTest::newRow("FM page 5") << stations + "FMBandIndex=5\nFMBandFreqs=9000, 9060, 9120\n"
                               << "FMBandIndex" << QStringList { "0" } << "FM1";
    // Four band frequencies don't make a fourth page: FM pages run from 0 to 2, whatever the
    // length of the list.
    QTest::newRow("FM page 3") << stations + "FMBandIndex=3\nFMBandFreqs=9000, 9060, 9120, 9180\n"
                               << "FMBandIndex" << QStringList { "0" } << "FM1";
    QTest::newRow("FM page -1") << stations + "FMBandIndex=-1\nFMBandFreqs=9000, 9060, 9120\n"
                                << "FMBandIndex" << QStringList { "0" } << "FM1";
    // AM has pages 0 and 1 only, so 3 falls back to 0. The window still shows FM1 because the
    // radio starts on FM.
    QTest::newRow("AM page 3") << stations + "AMBandIndex=3\n" << "AMBandIndex" << QStringList { "0" } << "FM1";
    // Page 0's entry is the frequency played at power-up (8750).
    QTest::newRow("two FM band frequencies") << stations + "FMBandFreqs=9000, 9060\n"
                                             << "FMBandFreqs" << QStringList { "8750", "9060", "9120" } << "FM1";
    // The page itself is valid and stays, which is why FM3 is shown. Its missing third frequency
    // is filled in, and then replaced by the 8750 that is played on that page.
    QTest::newRow("FM page past its band frequencies")
            << stations + "FMBandIndex=2\nFMBandFreqs=9000, 9060\n" << "FMBandFreqs"
            << QStringList { "9000", "9060", "8750" } << "FM3";
    // One station short of 18 makes the whole list invalid: area 2's defaults replace it, and none
    // of the 17 are kept.
    QTest::newRow("17 FM stations") << "FMStations=" + mine.mid(1).join(", ").toLatin1() + "\n"
                                    << "FMStations" << fmDefaults() << "FM1";
    // The file has no AM stations either, so both pages start at the default 522, and the stored
    // 999 is not kept as page 0's value.
    QTest::newRow("one AM band frequency") << stations + "AMBandFreqs=999\n"
                                           << "AMBandFreqs" << QStringList { "522", "522" } << "FM1";
}

void tst_FMMainWindow::repairsWrittenBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    QFETCH(QString, page);
    // The stored area matches the one in use, so no area reset hides the repair under test, and
    // 8750 is a valid frequency that is played unchanged.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=2\nFMFrequency=8750\n" + file));
    makeWindow();
    powered();
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtFMMode"))->text(), page);
    m_window->back();
    // Single values and lists are read back differently. The size can decide because every list
    // expected here has at least two entries.
    if (expected.size() == 1)
        QCOMPARE(stored(key).toString(), expected.first());
    else
        QCOMPARE(storedList(key), expected);
}

void tst_FMMainWindow::areaOutsideTablesTunesArea2()
{
    setFactory("RadioArea=20");
    // Qt Test fails a test whose announced message never comes, so these lines also check that
    // both warnings are given.
    QTest::ignoreMessage(QtWarningMsg, "radio area 20 has no FM band step: using area 2's FM band");
    QTest::ignoreMessage(QtWarningMsg, "radio area 20 has no AM band step: using area 2's AM band");
    // 9013 lies off the 50 kHz grid: (9013 - 8750) / 5 is 52.6, and the tuner gets 8750 + 52 * 5 =
    // 9010. Alignment therefore goes down, as the nearest step would be 9015.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=20\nFMFrequency=9013\n"));
    makeWindow();
    powered();
    // Aligned on area 2's 50 kHz grid instead of dividing by a step of 0.
    QCOMPARE(m_tuner->callsOf({ "onSetLocation", "onSetFMFrequency" }),
             QStringList({ "onSetLocation 20", "onSetFMFrequency 9010" }));
}

void tst_FMMainWindow::retriesInRoundsOfThree()
{
    // With this flag off the tuner reports a failure and does not stay silent: the three attempts
    // fit into the few seconds of QTRY_COMPARE, well before the 10 s watchdog could fire.
    m_tuner->answerPowerUp = false;
    makeWindow();
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 3);
    // Reaching three attempts does not prove the round has ended; a fourth would appear during
    // this wait.
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_tuner->callsOf({ "powerUp" }).size(), 3);
    // A mute request before each attempt; the radio stays inert.
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1006", "0x1006" }));
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"))->isEnabled());

    // Showing the window again starts a new round.
    m_window->hide();
    // The window must have arrived in the background first. Shown before that, it might not count
    // as a new showing and no round would start.
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
    m_window->show();
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 6);
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_tuner->callsOf({ "powerUp" }).size(), 6);
    QCOMPARE(audioRequests().size(), 6);

    // A round that succeeds late ends with the radio working.
    m_window->hide();
    // The tuner is switched to success while the window is in the background, after the failed
    // round has ended, so the success belongs to the new round.
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
    m_tuner->answerPowerUp = true;
    m_window->show();
    powered();
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"))->isEnabled());
}

// A power-up the tuner never answers (a request lost on its way to the MCU)
// fails when the watchdog runs out, and the round goes on as after a failure.
void tst_FMMainWindow::unansweredPowerUpCountsAsFailed_data()
{
    QTest::addColumn<int>("silent");     // power-ups left unanswered; -1: all
    QTest::addColumn<int>("attempts");   // of the first round
    QTest::addColumn<bool>("powered");
    QTest::newRow("second one answered") << 1 << 2 << true;
    QTest::newRow("never answered") << -1 << 3 << false;
}

void tst_FMMainWindow::unansweredPowerUpCountsAsFailed()
{
    QFETCH(int, silent);
    QFETCH(int, attempts);
    QFETCH(bool, powered);
    // A silent tuner reports neither success nor failure, so only the watchdog can end the
    // attempt.
    m_tuner->silentPowerUps = silent;
    // Built without makeWindow(), because the watchdog has to be shortened before show() starts
    // the first attempt.
    m_window = new FMMainWindow;
    auto *watchdog = m_window->findChild<QTimer *>(QStringLiteral("powerupWatchdog"));
    QVERIFY(watchdog);
    // The real time limit is checked first, since the test then replaces it with 100 ms to stay
    // quick.
    QCOMPARE(watchdog->interval(), 10000);
    QVERIFY(watchdog->isSingleShot());
    watchdog->setInterval(100);
    // One warning belongs to each unanswered attempt: one if the second attempt succeeds, three if
    // none does.
    for (int i = 0; i < (powered ? attempts - 1 : attempts); ++i)
        QTest::ignoreMessage(QtWarningMsg, "power-up not answered in 10 s");
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));

    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), attempts);
    // Five times the shortened watchdog, long enough for a surplus attempt to start and be
    // counted.
    QVERIFY(ZovTest::passTimers(500));
    QCOMPARE(m_tuner->callsOf({ "powerUp" }).size(), attempts);
    QStringList requests;
    for (int i = 0; i < attempts; ++i)
        requests << QStringLiteral("0x1006");
    if (powered)
        requests << QStringLiteral("0x1007");
    QCOMPARE(audioRequests(), requests);
    QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"))->isEnabled(), powered);

    // Showing the window again starts a new round only when unpowered; its
    // first attempt gets the full time.
    watchdog->setInterval(10000);
    m_window->hide();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
    m_window->show();
    // A powered radio stays at its two attempts. The unanswered one goes from three to four, and
    // the fourth is still waiting when the test ends.
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), powered ? attempts : attempts + 1);
    QVERIFY(ZovTest::passTimers(500));
    QCOMPARE(m_tuner->callsOf({ "powerUp" }).size(), powered ? attempts : attempts + 1);
}

void tst_FMMainWindow::unansweredPowerUpAfterBack_data()
{
    QTest::addColumn<bool>("home");
    QTest::newRow("Back") << false;
    QTest::newRow("Home") << true;
}

// Left with Back before the tuner answered: no attempt follows behind the
// user's back (its answer would take the audio), and showing the radio
// again starts a new round. Behind Home the radio plays on: it tries again.
void tst_FMMainWindow::unansweredPowerUpAfterBack()
{
    QFETCH(bool, home);
    m_tuner->silentPowerUps = 1;
    m_window = new FMMainWindow;
    auto *watchdog = m_window->findChild<QTimer *>(QStringLiteral("powerupWatchdog"));
    QVERIFY(watchdog);
    // Leaves time to press Back or Home while the first attempt is still open, and is short enough
    // to wait for.
    watchdog->setInterval(300);
    // The warning is expected in both rows: leaving with Back doesn't cancel the running attempt,
    // it just prevents the next one.
    QTest::ignoreMessage(QtWarningMsg, "power-up not answered in 10 s");
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 1);

    if (home)
        m_window->home();
    else
        m_window->back();
    QTRY_VERIFY(!m_window->isVisible());
    // Taken after the window is gone, so everything compared with it below was requested behind
    // the user's back or by showing the window again.
    const QStringList atBack = audioRequests();
    if (home) {
        QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 2);
        QTRY_COMPARE(audioRequests(), atBack + QStringList({ "0x1006", "0x1007" }));
        return;
    }
    // The attempt has to run out first; only then does the wait that follows show whether another
    // one starts.
    QTRY_VERIFY(!watchdog->isActive());
    QVERIFY(ZovTest::passTimers(500));
    QCOMPARE(m_tuner->callsOf({ "powerUp" }).size(), 1);
    QCOMPARE(audioRequests(), atBack);

    m_window->show();
    // The tuner was silent for one power-up only, so this second attempt succeeds and the audio is
    // taken: mute request, then 0x1007.
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 2);
    QTRY_COMPARE(audioRequests(), atBack + QStringList({ "0x1006", "0x1007" }));
}
void tst_FMMainWindow::tunerWithoutAMPowersFM_data()
{
    QTest::addColumn<bool>("supportAM");
    QTest::addColumn<QString>("powerUp");
    QTest::newRow("with AM") << true << "powerUp 2";
    QTest::newRow("FM only") << false << "powerUp 1";
}

// The file asks for AM with FMMode=false. A tuner that can't do AM must be powered for FM all the
// same, and with a single attempt.
void tst_FMMainWindow::tunerWithoutAMPowersFM()
{
    QFETCH(bool, supportAM);
    QFETCH(QString, powerUp);
    m_tuner->supportAM = supportAM;
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=2\nFMMode=false\n"));
    makeWindow();
    powered();
    QCOMPARE(m_tuner->callsOf({ "powerUp" }), QStringList({ powerUp }));
}

void tst_FMMainWindow::powerUpReachesTuner_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("area");

    // The tuner logs "powerUp-returned" when its powerUp() ends. Everything after that mark must
    // wait for it, even if the tuner reports ready from inside the call.
    QTest::newRow("FM, aligned") << QByteArray("FMFrequency=9013\n")
                                 << QStringList { "powerUp 1", "powerUp-returned", "onSetLocation 2", "onSetLocMode 0",
                                                  "onSetStereoMode 1", "onSetFMFrequency 9010" }
                                 << "90.10" << "FM1" << 2;
    // 12000 lies above the band and becomes its upper end, 10800. Both switches differ from their
    // defaults here, so the calls prove that they come from the file.
    QTest::newRow("FM, local, mono, clamped")
            << QByteArray("FMFrequency=12000\nLocMode=true\nSTMode=false\nFMBandIndex=1\n")
            << QStringList { "powerUp 1", "powerUp-returned", "onSetLocation 2", "onSetLocMode 1",
                             "onSetStereoMode 0", "onSetFMFrequency 10800" }
            << "108.00" << "FM2" << 2;
    // AM goes in 9 kHz steps from 522: (1000 - 522) / 9 is 53.1, and 522 + 53 * 9 = 999. Local and
    // stereo mode are not sent, as they concern FM only.
    QTest::newRow("AM, aligned") << QByteArray("FMMode=false\nAMFrequency=1000\n")
                                 << QStringList { "powerUp 2", "powerUp-returned", "onSetLocation 2",
                                                  "onSetAMFrequency 999" }
                                 << "999" << "AM1" << 2;
    QTest::newRow("AM, below the band") << QByteArray("FMMode=false\nAMFrequency=100\nAMBandIndex=1\n")
                                        << QStringList { "powerUp 2", "powerUp-returned", "onSetLocation 2",
                                                         "onSetAMFrequency 522" }
                                        << "522" << "AM2" << 2;
    // Area 1 tunes 65.00..74.00 MHz in 10 kHz steps and 87.50..108.00 MHz
    // in 50 kHz steps; between the two ranges it starts at 65.00 MHz.
    QTest::newRow("area 1, upper range") << QByteArray("FMFrequency=9013\n")
                                         << QStringList { "powerUp 1", "powerUp-returned", "onSetLocation 1",
                                                          "onSetLocMode 0", "onSetStereoMode 1",
                                                          "onSetFMFrequency 9010" }
                                         << "90.10" << "FM1" << 1;
    // 7013 stays as it is, because one step in this range is 10 kHz, which is 1 in these units.
    // The same last digits in the upper range are aligned to 9010.
    QTest::newRow("area 1, lower range") << QByteArray("FMFrequency=7013\n")
                                         << QStringList { "powerUp 1", "powerUp-returned", "onSetLocation 1",
                                                          "onSetLocMode 0", "onSetStereoMode 1",
                                                          "onSetFMFrequency 7013" }
                                         << "70.13" << "FM1" << 1;
    // The file asks for page 2, but with the frequency set back to 65.00 MHz the window shows FM1.
    QTest::newRow("area 1, between the ranges") << QByteArray("FMFrequency=8000\nFMBandIndex=2\n")
                                                << QStringList { "powerUp 1", "powerUp-returned", "onSetLocation 1",
                                                                 "onSetLocMode 0", "onSetStereoMode 1",
                                                                 "onSetFMFrequency 6500" }
                                                << "65.00" << "FM1" << 1;
}

void tst_FMMainWindow::powerUpReachesTuner()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, calls);
    QFETCH(QString, frequency);
    QFETCH(QString, band);
    QFETCH(int, area);
    setFactory("RadioArea=" + QByteArray::number(area));
    // File and factory name the same area; otherwise the area reset would replace the frequency
    // the row wants to test.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=" + QByteArray::number(area) + "\n" + file));
    QTest::ignoreMessage(QtDebugMsg, "Tunerix Power Up inited!");
    makeWindow();
    powered();
    // The readiness is taken after powerUp has returned.
    QCOMPARE(m_tuner->calls, calls);
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007" }));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtFrequency"))->text(), frequency);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtFMMode"))->text(), band);
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"))->isEnabled());
    // The local and stereo buttons are usable on FM alone, matching the AM rows, where neither
    // setting is sent to the tuner.
    const bool fm = band.startsWith(QLatin1String("FM"));
    QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("btnLoc"))->isEnabled(), fm);
    QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("btnLiti"))->isEnabled(), fm);
}

void tst_FMMainWindow::launcherNoticesAndBack()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=2\nFMFrequency=9810\n"));
    makeWindow();
    powered();
    // Start-up sends notices of its own, so the log is emptied before each action to compare that
    // action's notices alone.
    ZovTest::clearStubLog();

    m_window->home();
    // 5003 carries the text of the frequency, 5002 tells whether the radio plays: 1 behind Home,
    // where it goes on, and 0 after Back.
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 98.10 MHz", "5002 1" }));
    ZovTest::clearStubLog();
    m_window->show();
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 98.10 MHz", "5002 1" }));
    ZovTest::clearStubLog();

    // Back writes the file at once, with what was played.
    QFile::remove(ZovPath(QLatin1String(kConfig)));
    m_window->back();
    // Read without waiting, and from a file that was removed just before, so back() itself must
    // have written it before returning.
    QCOMPARE(stored("FMFrequency").toInt(), 9810);
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 98.10 MHz", "5002 0" }));
}

// The save-all slot, reached through the meta-object system only, adds the
// keys no single change writes, in its own order.
void tst_FMMainWindow::saveAllWritesEveryKey()
{
    setFactory("RadioArea=6");
    makeWindow();
    powered();
    // Switches stereo off, so that STMode is expected as false and a saved change can be told from
    // a default.
    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("btnLiti")), Qt::LeftButton);
    QVERIFY(QMetaObject::invokeMethod(m_window, "onSaveConfig"));
    m_window->back();
    // The first eleven keys are those an ordinary start leaves behind, in the same order; the
    // save-all slot appends the rest.
    QCOMPARE(configKeys(), QStringList({ "RadioArea", "FMBandIndex", "FMBandFreqs", "AMBandIndex", "AMBandFreqs",
                                         "AMFrequency", "FMFrequency", "AMCount", "AMStations", "FMCount",
                                         "FMStations", "STMode", "FMMode", "LocMode", "Location", "AFEnable",
                                         "TAEnable", "PTYSelect" }));
    const QStringList values { stored("FMMode").toString(), stored("STMode").toString(), stored("LocMode").toString(),
                               stored("Location").toString(), stored("AFEnable").toString(),
                               stored("TAEnable").toString(), stored("PTYSelect").toString() };
    // Location repeats the radio area, 6 here.
    QCOMPARE(values, QStringList({ "true", "false", "false", "6", "false", "false", "0" }));
    QCOMPARE(storedList("AMStations").value(4), QStringLiteral("1600"));
    QCOMPARE(stored("AMFrequency").toInt(), 520);
}

void tst_FMMainWindow::stereoIconFollowsTuner()
{
    auto *icon = [this] { makeWindow(); return m_window->findChild<QLabel *>(QStringLiteral("labLitiFlag")); }();
    powered();
    // An empty style sheet stands for no stereo; the icon is shown by setting a background image.
    QCOMPARE(icon->styleSheet(), QString());
    m_tuner->stereo = true;
    QTRY_COMPARE_WITH_TIMEOUT(icon->styleSheet(),
                              QStringLiteral("#labLitiFlag{background-image:url(:/tunerix/litiicon.png);}"), 10000);
    // Nothing to report keeps the icon.
    m_tuner->statesKnown = false;
    QVERIFY(ZovTest::passTimers(2200));
    QVERIFY(!icon->styleSheet().isEmpty());
    m_tuner->statesKnown = true;
    m_tuner->stereo = false;
    // Once the tuner reports again, a clear "not stereo" does remove the icon.
    QTRY_COMPARE_WITH_TIMEOUT(icon->styleSheet(), QString(), 10000);
}

void tst_FMMainWindow::tunerErrorStartsNewRound()
{
    makeWindow();
    powered();
    // The window learns of the error when it next asks the tuner, hence the longer timeout below.
    m_tuner->errorState = true;
    m_tuner->answerPowerUp = false;
    // The first power-up succeeded, and the new round fails three times: 1 + 3 = 4.
    QTRY_COMPARE_WITH_TIMEOUT(m_tuner->callsOf({ "powerUp" }).size(), 4, 10000);
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"))->isEnabled());
}

void tst_FMMainWindow::rdsPanelOnlyWithDecoder_data()
{
    QTest::addColumn<bool>("supportRDS");
    QTest::newRow("RDS decoder") << true;
    QTest::newRow("no RDS") << false;
}

void tst_FMMainWindow::rdsPanelOnlyWithDecoder()
{
    QFETCH(bool, supportRDS);
    m_tuner->supportRDS = supportRDS;
    // Keeps the radio unpowered at first, so the panel can be checked as built but still hidden.
    m_tuner->answerPowerUp = false;
    makeWindow();
    auto *panel = m_window->findChild<QWidget *>(QStringLiteral("widgetRDS"));
    // Without a decoder the panel isn't created at all, so the rest of the test applies to the
    // other row only.
    QCOMPARE(panel != nullptr, supportRDS);
    if (!panel)
        return;
    QVERIFY(!panel->isVisible());
    QStringList texts;
    for (const char *name : { "btnAF", "btnTA", "btnPTY" })
        texts << panel->findChild<QPushButton *>(QLatin1String(name))->text();
    QCOMPARE(texts, QStringList({ "AF", "TA", "PTY" }));

    m_window->hide();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
    // The failing round must be over before the tuner is switched to success; otherwise one of its
    // attempts could succeed in the background.
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 3);
    m_tuner->answerPowerUp = true;
    m_window->show();
    powered();
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(m_tuner->calls.contains(QLatin1String("onSetRDSEnable 1")));

    // Back turns RDS off; shown again on FM it comes back on.
    auto *check = m_window->findChild<QTimer *>(QStringLiteral("rdsCheckTimer"));
    QVERIFY(check);
    m_window->back();
    QCOMPARE(m_tuner->callsOf({ "onSetRDSEnable" }).last(), QStringLiteral("onSetRDSEnable 0"));
    QVERIFY(!check->isActive());
    // From here the list holds just the RDS calls made after Back, which the exact comparisons
    // below rely on.
    m_tuner->calls.clear();
    m_window->show();
    QTRY_COMPARE(m_tuner->callsOf({ "onSetRDSEnable" }), QStringList({ "onSetRDSEnable 1" }));
    QVERIFY(check->isActive());
    QVERIFY(panel->isVisible());

    // On AM the panel goes and the tuner stops decoding.
    auto *band = m_window->findChild<QPushButton *>(QStringLiteral("btnBnd"));
    // Each click goes one page on, FM1, FM2, FM3, and the third reaches AM, which needs a new
    // power-up in band 2.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(band, Qt::LeftButton);
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).last(), QStringLiteral("powerUp 2"));
    QTRY_COMPARE(m_tuner->callsOf({ "onSetRDSEnable" }), QStringList({ "onSetRDSEnable 1", "onSetRDSEnable 0" }));
    QVERIFY(!panel->isVisible());
    QVERIFY(!check->isActive());
}

void tst_FMMainWindow::stepButtonsByFactory_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<bool>("shown");
    QTest::newRow("default") << QByteArray() << true;
    QTest::newRow("on") << QByteArray("EnableRadioFineTuning=1") << true;
    QTest::newRow("off") << QByteArray("EnableRadioFineTuning=0") << false;
}

// Without fine tuning the step buttons are gone and the top row keeps 30 px
// from both sides.
void tst_FMMainWindow::stepButtonsByFactory()
{
    QFETCH(QByteArray, factory);
    QFETCH(bool, shown);
    setFactory(factory);
    // The layout doesn't depend on a playing radio, so the test stays at the unpowered window.
    m_tuner->answerPowerUp = false;
    makeWindow();
    for (const char *name : { "btnPreStep", "btnNextStep" }) {
        auto *button = m_window->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        // The buttons exist in every row and are merely hidden, so code that looks them up finds
        // them with either setting.
        QVERIFY2(button->isVisible() == shown, name);
    }
    auto *top = m_window->findChild<QLayout *>(QStringLiteral("layoutTop"));
    QVERIFY(top);
    const QRect area = top->geometry();
    const QRect inner = top->contentsRect();
    if (!shown) {
        // Comparing the layout's outer and inner rectangles gives the margins as laid out. Both
        // right edges follow the same QRect rule, so their difference is exact.
        QCOMPARE(inner.left() - area.left(), 30);
        QCOMPARE(area.right() - inner.right(), 30);
    } else {
        QCOMPARE(top->contentsMargins().left(), 0);
    }
}

void tst_FMMainWindow::protocolAndEqReachTheirApps()
{
    makeWindow();
    powered();
    // The MCU's radio frames go to the tuner unchanged.
    ZovEvent frame(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_PROTOCOL);
    frame.setByteArrayParams(QByteArray::fromHex("1201a0"));
    // Passes on the bytes as read back from the event, so the event's way of carrying a byte array
    // is tested along with the window.
    m_window->onRecvProtocol(frame.getByteArrayParam());
    QCOMPARE(m_tuner->calls.last(), QStringLiteral("onRecvProtocol 1201a0"));

    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("btnEq")), Qt::LeftButton);
    // The equaliser button sends an event to another application, so it is looked for in the stub
    // log and awaited, as it need not be there when the click returns.
    QTRY_VERIFY(ZovTest::stubLog().contains(QStringLiteral("Setting event 51009 2 8 4100 0 ")));
}

void tst_FMMainWindow::noAdapterClosesWindow()
{
    // With no adapter set and the radio type 0, the window has no tuner to work with. The fake
    // tuner still exists and is checked below for calls it must not get.
    FMAdapter::setInstance(nullptr);
    host()->setTag(APP_TAG_RADIO_TYPE, 0);
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_VERIFY(m_window->findChild<QLabel *>(QStringLiteral("txtFrequency")));
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QVERIFY(!m_window->isVisible());
    // The window has closed by now; a power-up attempt left on a timer would send its mute request
    // during this wait.
    QVERIFY(ZovTest::passTimers(100));
    QVERIFY(audioRequests().isEmpty());
    QCOMPARE(m_tuner->calls, QStringList());
    // Shown again, it closes again.
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QVERIFY(!m_window->isVisible());
}

ZOV_TEST_MAIN(tst_FMMainWindow)
#include "tst_FMMainWindow.moc"
