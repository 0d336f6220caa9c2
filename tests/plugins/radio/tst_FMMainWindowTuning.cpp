/*
 * Checks how the radio window turns button presses, keys, slider moves and tuner answers into
 * tuner calls. A test writes factory and user settings, opens the window with makeWindow, clears
 * the call log with mark, acts on the window, and compares the calls, the labels and the checked
 * preset. Settings and tuner abilities must precede makeWindow. Two clocks matter: the length of a
 * press is read on the injected clock, which tests move by hand, while timers run in real time.
 * Searches over the whole band block in a busy dialog, so tests that act during one queue a lambda
 * beforehand.
 */
#include "FMMainWindow.h"

#include "FakeTuner.h"
#include "KnobWalk.h"
#include "LoadingDlg.h"
#include "QZovSlider.h"
#include "RadioWindowFixture.h"
#include "StationLabel.h"
#include "StatusBar.h"
#include "TipsDialog.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The radio window's tuning on a fake tuner: seek, the full-band search and
// its presets, the preset scan, band pages, step buttons and slider, presets,
// the long presses and the keys.
using namespace RadioTest;

namespace {

// The long-press threshold is read on this clock.

// Every run has the seek-debug gesture on (read once per process).
void factory(const QByteArray &lines)
{
    setFactory("EnableRadioSeekDebug=1\n" + lines);
}

// "<area>|<settings file lines>": the factory area and the user's settings.
// An area outside the tables tunes area 2's bands, with a warning.
void useArea(const QByteArray &setup)
{
    // The setup needs its bar: "1|FMFrequency=6503" splits into area "1" and one settings line.
    // Further settings lines follow in the same part, separated by line breaks.
    const QByteArray area = setup.split('|').at(0);
    factory("RadioArea=" + area);
    // ignoreMessage also requires the message, so the rows for area 20 fail if either warning is
    // missing.
    if (area == "20") {
        QTest::ignoreMessage(QtWarningMsg, "radio area 20 has no FM band step: using area 2's FM band");
        QTest::ignoreMessage(QtWarningMsg, "radio area 20 has no AM band step: using area 2's AM band");
    }
    // The area goes into the user's file as well as the factory's, so the two agree.
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=" + area + "\n" + setup.split('|').at(1) + "\n"));
}

// Has to run before the window is created, as the window starts from this file.
void writeConfig(const QByteArray &lines)
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), lines + "\n"));
}

// The texts of the tip dialogs on screen (alert tips, the seek-debug dialog).
QStringList visibleTips()
{
    // Dialogs are found below the window manager and may stay there after they are hidden, so
    // visibility decides whether a text counts.
    QStringList texts;
    for (TipsDialog *tips : ZovWindowManager::instance()->findChildren<TipsDialog *>()) {
        if (tips->isVisible())
            texts << tips->findChild<QLabel *>(QStringLiteral("txtTips"))->text();
    }
    return texts;
}

// A key as the framework delivers it (QTest's key helpers know no media keys).
void sendKey(QWidget *window, QEvent::Type type, int key, bool autoRepeat = false)
{
    // sendEvent delivers at once and does not take ownership, so an event on the stack is enough
    // and its effects can be compared right after the call.
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &event);
}

// 18 FM presets and 12 AM presets, so the page frequencies of a test stay.
const QByteArray kPresets = "FMStations=8750, 9010, 9810, 10610, 10800, 8750, 8750, 9010, 9810, 10610, 10800, 8750, "
                            "8750, 9010, 9810, 10610, 10800, 8750\n"
                            "AMStations=522, 603, 999, 1404, 1620, 522, 522, 603, 999, 1404, 1620, 522\n";

// Lets the tables give tuned frequencies as plain numbers while the comparison is made on the text
// of the calls.
QStringList numbers(std::initializer_list<int> values)
{
    QStringList list;
    for (int v : values)
        list << QString::number(v);
    return list;
}

// The radio's plugin object on the test's window, as the main program's
// events reach the window.
class WindowPlugin : public ZovPlugin
{
public:
    // Takes an existing window instead of creating one, which lets a test send events through the
    // plugin to the window it already holds.
    explicit WindowPlugin(ZovMainWindow *window) : m_window(window) {}
    ZovMainWindow *createMainWindow() override { return m_window; }

private:
    ZovMainWindow *m_window;
};

} // namespace

// Each data row gets a fresh tuner and, through makeWindow, a fresh window. The helpers look
// widgets up by object name, and a name that does not exist gives null.
class tst_FMMainWindowTuning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void seekStart_data();
    void seekStart();
    void seekRuns_data();
    void seekRuns();
    void secondPressEndsSeek();
    void fullSearchKeepsBest_data();
    void fullSearchKeepsBest();
    void searchWatchdogOrCancel_data();
    void searchWatchdogOrCancel();
    void closeDuringSearch_data();
    void closeDuringSearch();
    void presetScan();
    void presetScanAcrossPages();
    void presetScanCountCapped_data();
    void presetScanCountCapped();
    void bandButtonCycle_data();
    void bandButtonCycle();
    void bandSlots_data();
    void bandSlots();
    void bandChangeBeforePowerUp();
    void unansweredBandChange();
    void stepButtons_data();
    void stepButtons();
    void sliderDeadRange();
    void presetsClickAndLongPress();
    void previousAndNextPreset();
    void knobWalksControls_data();
    void knobWalksControls();
    void longAndShortPresses_data();
    void longAndShortPresses();
    void longPressByTimer();
    void keyTable_data();
    void keyTable();
    void locAndStereo();
    void playPauseKey();
    void keysOfAClosedRadio();
    void seekDebugGesture();

private:
    void makeWindow();
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    // Indexes count from 0 and object names from 1: preset(0) is btnStation1. There are six
    // buttons for all pages, so an index refers to the page being shown.
    StationLabel *preset(int index) const
    {
        return m_window->findChild<StationLabel *>(QStringLiteral("btnStation%1").arg(index + 1));
    }
    int checkedPreset() const;
    // The tuner's calls from here on.
    void mark() { m_tuner->calls.clear(); }
    // The calls that tune, search, mute or power up, in order. Muting is part of the list because
    // a seek has to mute before it starts and unmute before it plays.
    QStringList tuning() const
    {
        return m_tuner->callsOf({ "onSetFMFrequency", "onSetAMFrequency", "onStartSearch", "onSearchFMStation",
                                  "onSearchAMStation", "onEndSearch", "onSetMute", "powerUp" });
    }

    FMMainWindow *m_window = nullptr;
    FakeTuner *m_tuner = nullptr;
    // Set by the one test that goes through the plugin; null otherwise, which the delete in
    // cleanup accepts.
    WindowPlugin *m_plugin = nullptr;
};

void tst_FMMainWindowTuning::initTestCase()
{
    setUpRadioRuns();
    // Press lengths become exact with the injected clock: a test can hold a button for 1499 ms
    // without waiting.
    ZovTest::useTickClock(true);
}

void tst_FMMainWindowTuning::init()
{
    startRadioRun(m_tuner, "EnableRadioSeekDebug=1");
}

void tst_FMMainWindowTuning::cleanup()
{
    delete m_plugin;   // before the window: it leaves the window a deleteLater
    m_plugin = nullptr;
    endRadioRun(m_window, m_tuner);
}

// Shown and powered up, the first frequency tuned.
void tst_FMMainWindowTuning::makeWindow()
{
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QTRY_VERIFY(audioRequests().contains(QLatin1String("0x1007")));
    // The search button becoming usable is the last sign that the window is ready; input sent
    // earlier could meet a radio still powering up.
    QTRY_VERIFY(button("btnSearch")->isEnabled());
}

int tst_FMMainWindowTuning::checkedPreset() const
{
    // Returns -1 when no preset is checked. All six are looked at even after a hit, so that two
    // checked at once come back as -2 and fail a comparison with a valid index.
    int checked = -1;
    for (int i = 0; i < 6; ++i) {
        if (preset(i)->isChecked()) {
            if (checked >= 0)
                return -2;   // two at once
            checked = i;
        }
    }
    return checked;
}

// --- seek ------------------------------------------------------------------

void tst_FMMainWindowTuning::seekStart_data()
{
    QTest::addColumn<QByteArray>("setup");   // factory area, then the settings file
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("shown");

    // Area 2: 87.50..108.00 MHz in 50 kHz steps; a seek moves by 100 kHz.
    QTest::newRow("FM up, aligned") << QByteArray("2|FMFrequency=8750") << 1 << "8760 1" << "87.60";
    // On the grid a downward seek moves one full seek step: 9010 - 10 is 9000.
    QTest::newRow("FM down, aligned") << QByteArray("2|FMFrequency=9010") << -1 << "9000 -1" << "90.00";
    QTest::newRow("FM up from 87.55") << QByteArray("2|FMFrequency=8755") << 1 << "8760 1" << "87.60";
    // Off the grid the seek goes to the nearest grid point in its direction. From 87.55 that is
    // 87.50 downwards and 87.60 upwards, so neither seek skips a channel.
    QTest::newRow("FM down from 87.55") << QByteArray("2|FMFrequency=8755") << -1 << "8750 -1" << "87.50";
    // Below the minimum the seek starts at the band's other end and keeps its direction, so it can
    // cover the whole band from there.
    QTest::newRow("FM down from the minimum wraps") << QByteArray("2|FMFrequency=8750") << -1 << "10800 -1"
                                                    << "108.00";
    QTest::newRow("FM up from the maximum wraps") << QByteArray("2|FMFrequency=10800") << 1 << "8750 1" << "87.50";
    // Area 5 steps by 200 kHz.
    QTest::newRow("FM up, 200 kHz") << QByteArray("5|FMFrequency=8750") << 1 << "8770 1" << "87.70";
    // With 200 kHz steps the downward seek goes from 9010 to 8990.
    QTest::newRow("FM down, 200 kHz") << QByteArray("5|FMFrequency=9010") << -1 << "8990 -1" << "89.90";
    // Area 1 tunes by 10 kHz up to 74.00 MHz: a seek starts on the 100 kHz grid.
    QTest::newRow("area 1, FM up from 65.03") << QByteArray("1|FMFrequency=6503") << 1 << "6510 1" << "65.10";
    QTest::newRow("area 1, FM down from 65.03") << QByteArray("1|FMFrequency=6503") << -1 << "6500 -1" << "65.00";
    // AM starts from the frequency brought down to the step.
    QTest::newRow("AM up") << QByteArray("2|FMMode=false\nAMFrequency=999") << 1 << "1008 1" << "1008";
    // AM wraps like FM, between 522 and 1620 kHz.
    QTest::newRow("AM down from the minimum wraps") << QByteArray("2|FMMode=false\nAMFrequency=522") << -1
                                                    << "1620 -1" << "1620";
    QTest::newRow("AM up from the maximum wraps") << QByteArray("2|FMMode=false\nAMFrequency=1620") << 1
                                                  << "522 1" << "522";
    // An area outside the tables seeks on area 2's band instead of a step of 0.
    QTest::newRow("area 20, FM up") << QByteArray("20|FMFrequency=9010") << 1 << "9020 1" << "90.20";
    // Area 2's AM step is 9 kHz, so 999 leads to 990. A step of 0 would leave the seek where it
    // is.
    QTest::newRow("area 20, AM down") << QByteArray("20|FMMode=false\nAMFrequency=999") << -1 << "990 -1" << "990";
}

void tst_FMMainWindowTuning::seekStart()
{
    QFETCH(QByteArray, setup);
    QFETCH(int, direction);
    QFETCH(QString, start);
    QFETCH(QString, shown);
    useArea(setup);
    makeWindow();
    mark();
    if (direction > 0)
        m_window->onSearchNextStation(true);
    else
        m_window->onSearchPreStation(true);
    // The tuner is not told to answer, so the list holds the mute and the first step alone. The
    // mute comes first so that the listener does not hear the band go by.
    QCOMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch " + start }));
    QCOMPARE(label("txtFrequency")->text(), shown);
    // The expected slider value is the first word of the start call, for example 8760 out of "8760
    // 1": label and slider both follow a seek from its first step.
    QCOMPARE(m_window->findChild<QZovSlider *>(QStringLiteral("sliderFrequency"))->value(),
             start.section(QLatin1Char(' '), 0, 0).toInt());
}

void tst_FMMainWindowTuning::seekRuns_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<int>>("stations");
    QTest::addColumn<QStringList>("calls");
    // Empty for the rows that use the area's built-in band. The other rows narrow or shift it to
    // put an edge between two seek steps.
    QTest::addColumn<QByteArray>("band");   // factory band of area 2

    QTest::newRow("FM up to a station")
            << QByteArray("FMFrequency=8755") << 1 << QList<int>{ 8790, 9500 }
            << QStringList{ "onSetMute 1", "onStartSearch 8760 1", "onSearchFMStation 8770", "onSearchFMStation 8780",
                            "onSearchFMStation 8790", "onEndSearch", "onSetMute 0", "onSetFMFrequency 8790" }
            << QByteArray();
    // Going down, 90.30 is met before 90.10, so the second station in the table proves that the
    // nearest one ends the seek.
    QTest::newRow("FM down to a station")
            << QByteArray("FMFrequency=9045") << -1 << QList<int>{ 9010, 9030 }
            << QStringList{ "onSetMute 1", "onStartSearch 9040 -1", "onSearchFMStation 9030", "onEndSearch",
                            "onSetMute 0", "onSetFMFrequency 9030" } << QByteArray();
    // No wrap during the seek: it stops at the band's edge.
    QTest::newRow("FM down to the edge")
            << QByteArray("FMFrequency=8790") << -1 << QList<int>{ 10000 }
            << QStringList{ "onSetMute 1", "onStartSearch 8780 -1", "onSearchFMStation 8770", "onSearchFMStation 8760",
                            "onSearchFMStation 8750", "onEndSearch", "onSetMute 0", "onSetFMFrequency 8750" }
            << QByteArray();
    // The station at 88.00 lies behind the starting point. A seek that wrapped would find it; this
    // one stops at 108.00 and plays that frequency although nothing was found there.
    QTest::newRow("FM up to the edge")
            << QByteArray("FMFrequency=10775") << 1 << QList<int>{ 8800 }
            << QStringList{ "onSetMute 1", "onStartSearch 10780 1", "onSearchFMStation 10790",
                            "onSearchFMStation 10800", "onEndSearch", "onSetMute 0", "onSetFMFrequency 10800" }
            << QByteArray();
    // 1000 kHz is first brought down to the 9 kHz grid, 522 + 53 * 9 = 999, and the seek then
    // starts one step higher at 1008.
    QTest::newRow("AM up to a station")
            << QByteArray("FMMode=false\nAMFrequency=1000") << 1 << QList<int>{ 1017 }
            << QStringList{ "onSetMute 1", "onStartSearch 1008 1", "onSearchAMStation 1017", "onEndSearch",
                            "onSetMute 0", "onSetAMFrequency 1017" } << QByteArray();
    // With no station at all, the seek goes 531, 522 and plays the minimum.
    QTest::newRow("AM down to the edge")
            << QByteArray("FMMode=false\nAMFrequency=540") << -1 << QList<int>{}
            << QStringList{ "onSetMute 1", "onStartSearch 531 -1", "onSearchAMStation 522", "onEndSearch",
                            "onSetMute 0", "onSetAMFrequency 522" } << QByteArray();
    // A band whose edge is off the seek's grid: the last step stops on the edge.
    QTest::newRow("FM up to an edge off the grid")
            << QByteArray("FMFrequency=10775") << 1 << QList<int>{}
            << QStringList{ "onSetMute 1", "onStartSearch 10780 1", "onSearchFMStation 10790",
                            "onSearchFMStation 10795", "onEndSearch", "onSetMute 0", "onSetFMFrequency 10795" }
            << QByteArray("FMFreqRange2=8750,10795,5");
    // A full step down from 522 would be 513, below the minimum of 520. The last step is cut to
    // the edge, so the tuner is not asked for a frequency outside the band.
    QTest::newRow("AM down to an edge off the grid")
            << QByteArray("FMMode=false\nAMFrequency=540") << -1 << QList<int>{}
            << QStringList{ "onSetMute 1", "onStartSearch 522 -1", "onSearchAMStation 520", "onEndSearch",
                            "onSetMute 0", "onSetAMFrequency 520" }
            << QByteArray("AMFreqRange2=520,1620,9");
}

void tst_FMMainWindowTuning::seekRuns()
{
    QFETCH(QByteArray, file);
    QFETCH(int, direction);
    QFETCH(QList<int>, stations);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, band);
    if (!band.isEmpty())
        factory(band);
    writeConfig("RadioArea=2\n" + file);
    makeWindow();
    // The stations are entered before the seek starts; the tuner's answers, which drive the seek
    // from step to step, depend on this table.
    for (int f : stations)
        m_tuner->stations.insert(f, 40);
    m_tuner->answerSearch = true;
    mark();
    if (direction > 0)
        m_window->onSearchNextStation(true);
    else
        m_window->onSearchPreStation(true);
    // The steps follow the tuner's answers through the event loop, so the comparison retries until
    // the complete sequence is there.
    QTRY_COMPARE(tuning(), calls);
    // Nothing more after the stop.
    QVERIFY(ZovTest::passTimers(50));
    QCOMPARE(tuning(), calls);
    // The last call names the frequency the seek settled on. FM values are shown in MHz with two
    // decimals, AM values as plain kHz.
    const QString last = calls.last().section(QLatin1Char(' '), 1);
    const bool fm = calls.last().contains(QLatin1String("FM"));
    QCOMPARE(label("txtFrequency")->text(), fm ? QString::number(last.toInt() / 100.0, 'f', 2) : last);
}

void tst_FMMainWindowTuning::secondPressEndsSeek()
{
    writeConfig("RadioArea=2\nFMFrequency=9000");
    makeWindow();
    mark();
    // The seek button of the bottom bar: a long press seeks.
    QTest::mousePress(button("btnNextStation"), Qt::LeftButton);
    // 1600 ms is past the long-press threshold of 1500. The release compares the injected clock
    // with the time of the press, so no real waiting is needed.
    ZovTest::tickClockMs() += 1600;
    QTest::mouseRelease(button("btnNextStation"), Qt::LeftButton);
    QCOMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch 9010 1" }));
    // The tuner answers the first step; a second press ends the seek there.
    emit m_tuner->searchedFMStation(9010, false, 0);
    // The negative answer at 90.10 moves the seek to 90.20, where it waits for the next answer.
    QCOMPARE(tuning().last(), QStringLiteral("onSearchFMStation 9020"));
    mark();
    m_window->onSearchNextStation(true);
    // The second press stops at the step being tried, 90.20, and plays it. It does not return to
    // 90.00 and does not start another seek.
    QCOMPARE(tuning(), QStringList({ "onEndSearch", "onSetMute 0", "onSetFMFrequency 9020" }));
    // Late answers find no seek.
    emit m_tuner->searchedFMStation(9020, true, 30);
    QCOMPARE(tuning(), QStringList({ "onEndSearch", "onSetMute 0", "onSetFMFrequency 9020" }));
    m_window->back();
    // The frequency where the seek was stopped is kept like one tuned by hand.
    QCOMPARE(stored("FMFrequency").toInt(), 9020);
}

// --- full-band search ------------------------------------------------------

void tst_FMMainWindowTuning::fullSearchKeepsBest_data()
{
    QTest::addColumn<bool>("fm");
    QTest::addColumn<QList<int>>("found");       // frequency, quality, ...
    QTest::addColumn<QStringList>("stations");
    QTest::addColumn<QStringList>("bandFreqs");

    // 25 FM stations: the 18 best, in frequency order across FM1 to FM3.
    // Qualities 10..34 by frequency, but reversed in the middle.
    QList<int> fm25;
    QStringList best;
    for (int i = 0; i < 25; ++i) {
        const int frequency = 8800 + 50 * i;
        // Entries 0 to 4 get qualities 10 to 14, entry 5 gets 55 and entry 24 gets 36. Eighteen
        // places are then filled by entries 5 to 22, down to quality 38. Entries 23 and 24 lose
        // although they are stronger than the first five, so neither "first found" nor "last
        // found" would pass.
        const int quality = i < 5 ? 10 + i : 60 - i;   // the five lowest frequencies are weak
        fm25 << frequency << quality;
    }
    // Qualities: 10..14 for the first five, then 55..36: the 18 best are
    // entries 5..22.
    for (int i = 5; i < 23; ++i)
        best << QString::number(8800 + 50 * i);
    // The presets form pages of six, and after a search each page remembers its first station:
    // entries 0, 6 and 12, here 9050, 9350 and 9650.
    QTest::newRow("25 FM stations") << true << fm25 << best << QStringList{ best.at(0), best.at(6), best.at(12) };

    // Equal qualities: the stations found first (lower) are kept.
    QList<int> ties;
    QStringList tieBest;
    // Twenty stations from 90.00 to 93.80 MHz with the same quality. The last two, 93.60 and
    // 93.80, are the ones left out.
    for (int i = 0; i < 20; ++i) {
        ties << 9000 + 20 * i << 50;
        if (i < 18)
            tieBest << QString::number(9000 + 20 * i);
    }
    QTest::newRow("20 FM stations of one quality") << true << ties << tieBest
                                                   << QStringList{ "9000", "9120", "9240" };

    // 4 AM stations: the rest of the presets keep area 2's defaults.
    QTest::newRow("4 AM stations")
            << false << QList<int>{ 603, 20, 1098, 40, 531, 5, 1602, 33 }
            << QStringList{ "531", "603", "1098", "1602", "1620", "522", "522", "603", "999", "1404", "1620", "522" }
            << QStringList{ "531", "522" };
    // A search without a result leaves the complete default list, and all three pages start at
    // 87.50 MHz again.
    QTest::newRow("nothing found") << true << QList<int>{}
                                   << QStringList{ "8750", "9010", "9810", "10610", "10800", "8750", "8750", "9010",
                                                   "9810", "10610", "10800", "8750", "8750", "9010", "9810", "10610",
                                                   "10800", "8750" }
                                   << QStringList{ "8750", "8750", "8750" };
}

void tst_FMMainWindowTuning::fullSearchKeepsBest()
{
    QFETCH(bool, fm);
    QFETCH(QList<int>, found);
    QFETCH(QStringList, stations);
    QFETCH(QStringList, bandFreqs);
    // The search starts from the band's last page, so that the return to page 1 is visible in the
    // label, the stored index and the checked preset.
    writeConfig(fm ? "RadioArea=2\nFMFrequency=9500\nFMBandIndex=2\nFMCount=6"
                   : "RadioArea=2\nFMMode=false\nAMFrequency=999\nAMBandIndex=1");
    makeWindow();
    // The list holds pairs, so the loop moves by two and stops before an incomplete one.
    for (int i = 0; i + 1 < found.size(); i += 2)
        m_tuner->stations.insert(found.at(i), found.at(i + 1));
    m_tuner->answerSearch = true;
    mark();

    // The search button held past the threshold; the search runs in the busy
    // dialog before the release handler returns.
    auto *dialog = m_window->findChild<LoadingDlg *>();
    QVERIFY(dialog);
    bool shown = false;
    // Queued before the press because the release handler does not return until the search is
    // over. The dialog's own event loop runs the lambda, and that is the moment when its
    // visibility can be seen.
    QTimer::singleShot(0, this, [&] { shown = dialog->isVisible(); });
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    // 1500 ms is exactly the threshold and already counts as a long press.
    ZovTest::tickClockMs() += 1500;
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(!dialog->isVisible());
    QStringList texts;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << l->text();
    QVERIFY2(texts.contains(fm ? "Searching For FM Stations..." : "Searching For AM Stations..."),
             qPrintable(texts.join('|')));

    // Every step of the band, muted, from the minimum up to the maximum.
    const QStringList calls = tuning();
    // The number of steps between the two edges: 2050 / 10 = 205 for FM and 1098 / 9 = 122 for AM.
    const int steps = fm ? (10800 - 8750) / 10 : (1620 - 522) / 9;
    QCOMPARE(calls.first(), QStringLiteral("onSetMute 1"));
    QCOMPARE(calls.at(1), fm ? QStringLiteral("onStartSearch 8750 1") : QStringLiteral("onStartSearch 522 1"));
    // Entry 0 is the mute and entry 1 starts at the minimum, so the last step stands at index 1 +
    // steps. A missing or repeated step would shift it.
    QCOMPARE(calls.at(1 + steps), fm ? QStringLiteral("onSearchFMStation 10800") : QStringLiteral("onSearchAMStation 1620"));
    // Three calls close the search: end, unmute, and the first preset of the new list, which is
    // then the station playing.
    QCOMPARE(calls.mid(2 + steps), QStringList({ "onEndSearch", "onSetMute 0",
                                                  (fm ? "onSetFMFrequency " : "onSetAMFrequency ") + stations.first() }));

    const QString band = fm ? QStringLiteral("FM") : QStringLiteral("AM");
    // The count is the number of stations found, limited to the presets of the band: 25 FM
    // stations give 18, 4 AM stations give 4.
    const int kept = qMin(found.size() / 2, fm ? 18 : 12);
    // Written at once, before back.
    QCOMPARE(storedList(band + "Stations"), stations);
    QCOMPARE(stored(band + "Count").toInt(), kept);
    QCOMPARE(stored(band + "BandIndex").toInt(), 0);
    QCOMPARE(storedList(band + "BandFreqs"), bandFreqs);
    QCOMPARE(label("txtFMMode")->text(), band + "1");
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(preset(0)->stationFrequncy(), stations.first().toUShort());
    // The sixth button confirms that the page as a whole was refilled, including defaults that
    // fill the places after the stations found.
    QCOMPARE(preset(5)->stationFrequncy(), stations.at(5).toUShort());
}

void tst_FMMainWindowTuning::searchWatchdogOrCancel_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("watchdog") << false;
    QTest::newRow("close button") << true;
}

void tst_FMMainWindowTuning::searchWatchdogOrCancel()
{
    QFETCH(bool, cancel);
    writeConfig("RadioArea=2\nFMFrequency=9500\nFMCount=5");
    makeWindow();
    // Closes and reopens the radio first, so the search runs in a window that has already been
    // through a close.
    m_window->back();
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));

    // The tuner finds two stations, then falls silent.
    m_tuner->stations = { { 8800, 40 }, { 8900, 50 } };
    m_tuner->answerSearch = true;
    // The answers stop after both stations have been passed. The search then has results in hand
    // but cannot go on, so it has to be ended from outside.
    m_tuner->answersLeft = 20;
    auto *dialog = m_window->findChild<LoadingDlg *>();
    if (cancel) {
        // Runs inside the busy dialog while onStartAMS is still blocking. It waits for the last
        // answer before clicking, so the cancel comes in the middle of a search that has found
        // something.
        QTimer::singleShot(0, this, [&] {
            QTRY_COMPARE(m_tuner->answersLeft, 0);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
    }
    mark();
    // Real time is measured because the search's own watchdog does not depend on the injected
    // clock, which nobody moves here. The bound of 4500 ms shows that the silence was waited out.
    QElapsedTimer elapsed;
    elapsed.start();
    m_window->onStartAMS();
    QVERIFY(!dialog->isVisible());
    if (!cancel)
        QVERIFY2(elapsed.elapsed() >= 4500, qPrintable(QString::number(elapsed.elapsed())));
    // However many steps were made, the last three calls end the search, unmute and return to the
    // frequency played before it.
    QCOMPARE(tuning().mid(tuning().size() - 3),
             QStringList({ "onEndSearch", "onSetMute 0", "onSetFMFrequency 9500" }));
    QCOMPARE(label("txtFrequency")->text(), QStringLiteral("95.00"));
    // The presets and counts stay as they were.
    QCOMPARE(preset(0)->stationFrequncy(), quint16(8750));
    m_window->back();
    // Neither the count nor the list takes over the two stations found: an unfinished search
    // leaves no partial result.
    QCOMPARE(stored("FMCount").toInt(), 5);
    QCOMPARE(storedList("FMStations").value(1), QStringLiteral("9010"));
    // Late answers of the tuner change nothing.
    mark();
    // A strong station reported after the end must not restart tuning or reach the presets.
    emit m_tuner->searchedFMStation(9600, true, 80);
    QCOMPARE(tuning(), QStringList());
}

void tst_FMMainWindowTuning::closeDuringSearch_data()
{
    QTest::addColumn<QString>("close");
    QTest::newRow("play/pause key") << "key";
    QTest::newRow("back from the main program") << "event";
    QTest::newRow("power off") << "power";
}

// Closing the radio hides the window before it ends what runs: a full
// search still in the busy dialog ends with the close, back on the old
// frequency, and nothing tunes or plays after the radio said it stopped.
void tst_FMMainWindowTuning::closeDuringSearch()
{
    QFETCH(QString, close);
    writeConfig("RadioArea=2\nFMFrequency=9500\nFMCount=5");
    makeWindow();
    // The tuner finds two stations, then falls silent: the search waits.
    m_tuner->stations = { { 8800, 40 }, { 8900, 50 } };
    m_tuner->answerSearch = true;
    m_tuner->answersLeft = 20;
    auto *dialog = m_window->findChild<LoadingDlg *>();
    QStringList atClose;
    // The close has to happen while onStartAMS is blocking below, so it is queued and runs in the
    // busy dialog's event loop.
    QTimer::singleShot(0, this, [&] {
        QTRY_COMPARE(m_tuner->answersLeft, 0);
        QVERIFY(dialog->isVisible());
        // The logs are emptied right before the close, so the lists compared below contain what
        // the close caused and nothing of the search steps.
        mark();
        ZovTest::clearStubLog();
        host()->received.clear();
        if (close == QLatin1String("key")) {
            sendKey(m_window, QEvent::KeyPress, Qt::Key_MediaTogglePlayPause);
        } else if (close == QLatin1String("event")) {
            // Kept in a member because cleanup has to delete the plugin before the window.
            m_plugin = new WindowPlugin(m_window);
            ZovEvent back(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_BACK);
            m_plugin->customEvent(&back);
        } else {
            ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
        }
        // The state is checked straight after the call, without retrying: the radio counts as
        // closed once the key, the event or the power-off has been handled.
        QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
        // A copy of the calls made up to the end of the close. Comparing it and the full log with
        // the same list separates two errors: ending too late, and tuning again afterwards.
        atClose = tuning();
    });
    m_window->onStartAMS();
    // isHidden asks for the dialog's own state. isVisible could be false merely because a parent
    // is hidden, which would hide a dialog left open.
    QVERIFY(dialog->isHidden());

    const QStringList ended{ "onEndSearch", "onSetMute 0", "onSetFMFrequency 9500" };
    QCOMPARE(atClose, ended);
    QCOMPARE(tuning(), ended);
    // Returning to the old frequency must not ask for the audio again, as the radio is closing.
    QCOMPARE(audioRequests(), QStringList());
    // The notice that the radio has stopped, "5002 0", has to be the last one; a playing notice
    // after it would leave the launcher showing a running radio.
    QTRY_COMPARE(launcherNotices(),
                 QStringList({ "5003 95.00 MHz", "5002 1", "5003 95.00 MHz", "5002 0" }));
    // Late answers of the tuner change nothing; the presets stay.
    emit m_tuner->searchedFMStation(9600, true, 80);
    QCOMPARE(tuning(), ended);
    QCOMPARE(stored("FMCount").toInt(), 5);
    QCOMPARE(storedList("FMStations").value(1), QStringLiteral("9010"));
}

// --- preset scan -----------------------------------------------------------

void tst_FMMainWindowTuning::presetScan()
{
    // The scan has to be enabled in the factory settings, otherwise a short press starts the full
    // search. The delay of 2000 ms runs in real time.
    factory("EnableRadioAPS=1\nAPSDelay=2000");
    writeConfig("RadioArea=2\nFMMode=false\nAMFrequency=999\nAMCount=4\n"
                "AMStations=531, 603, 1098, 1602, 1620, 522, 522, 603, 999, 1404, 1620, 522");
    makeWindow();
    mark();
    // A short press of the search button scans the counted presets.
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    // 200 ms is well under the threshold, so the release counts as a short press.
    ZovTest::tickClockMs() += 200;
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    QCOMPARE(label("labTPFlag")->text(), QStringLiteral("APS"));
    QCOMPARE(checkedPreset(), 0);
    // Waits for the third station to look at the scan halfway: the checked preset has to move
    // along with the tuning.
    QTRY_COMPARE_WITH_TIMEOUT(m_tuner->callsOf({ "onSetAMFrequency" }).size(), 3, 10000);
    QCOMPARE(checkedPreset(), 2);
    // AMCount is 4, so the scan plays the first four presets and then settles on the first again,
    // which makes five calls. The fifth preset, 1620, is not counted and is not played.
    QTRY_COMPARE_WITH_TIMEOUT(m_tuner->callsOf({ "onSetAMFrequency" }),
                              QStringList({ "onSetAMFrequency 531", "onSetAMFrequency 603", "onSetAMFrequency 1098",
                                            "onSetAMFrequency 1602", "onSetAMFrequency 531" }),
                              15000);
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(label("labTPFlag")->text(), QString());
    // Longer than one scan delay: a scan still running would have tuned a sixth time by now.
    QVERIFY(ZovTest::passTimers(2500));
    QCOMPARE(m_tuner->callsOf({ "onSetAMFrequency" }).size(), 5);

    // A second short press ends a running scan.
    mark();
    // The clock does not move between press and release, so these presses last 0 ms and count as
    // short.
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    QCOMPARE(label("labTPFlag")->text(), QStringLiteral("APS"));
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    QCOMPARE(label("labTPFlag")->text(), QString());
    QVERIFY(ZovTest::passTimers(2500));
    // The first press played preset 1 and the second stopped the scan before its first delay ran
    // out. Stopping tunes nothing by itself.
    QCOMPARE(m_tuner->callsOf({ "onSetAMFrequency" }), QStringList({ "onSetAMFrequency 531" }));
}

// Past six counted stations the scan turns the page, then returns to FM1.
void tst_FMMainWindowTuning::presetScanAcrossPages()
{
    factory("EnableRadioAPS=1\nAPSDelay=20000");   // the test steps the scan itself
    QStringList stations;
    // Entry i lies at 8800 + 100 * i, so entry 6, the first of page FM2, is 9400 and entry 11, its
    // last, is 9900.
    for (int i = 0; i < 18; ++i)
        stations << QString::number(8800 + 100 * i);
    writeConfig("RadioArea=2\nFMFrequency=9500\nFMCount=8\nFMStations=" + stations.join(", ").toLatin1());
    makeWindow();
    mark();
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    // The press itself plays entry 0. Six timeouts then lead to entry 6, the first one that needs
    // the page to be turned.
    for (int i = 0; i < 6; ++i)
        m_window->onAPSTimeout();
    QCOMPARE(label("txtFMMode")->text(), QStringLiteral("FM2"));
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(preset(0)->stationFrequncy(), quint16(9400));
    QCOMPARE(preset(5)->stationFrequncy(), quint16(9900));
    m_window->onAPSTimeout();
    QCOMPARE(checkedPreset(), 1);
    // The eighth was the last counted: back to FM1 and its first station.
    m_window->onAPSTimeout();
    QCOMPARE(label("txtFMMode")->text(), QStringLiteral("FM1"));
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(preset(0)->stationFrequncy(), quint16(8800));
    QCOMPARE(label("labTPFlag")->text(), QString());
    QStringList played;
    // The eight counted stations in order and then the first once more. The list also proves that
    // turning a page adds no tuning call of its own.
    for (int i : { 0, 1, 2, 3, 4, 5, 6, 7, 0 })
        played << "onSetFMFrequency " + stations.at(i);
    QCOMPARE(tuning(), played);
}

// A stored count past the three FM pages (18) or the two AM pages (12) is
// cut there: the scan returns to the first station after the last page.
void tst_FMMainWindowTuning::presetScanCountCapped_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stations");
    QTest::addColumn<int>("scanned");

    QStringList fm, am;
    for (int i = 0; i < 20; ++i)
        fm << QString::number(8800 + 100 * i);
    // Steps of 72 kHz are eight AM steps of 9, so the values lie on the band's grid and are tuned
    // as written. The list has two entries more than the two pages can hold.
    for (int i = 0; i < 14; ++i)
        am << QString::number(531 + 72 * i);
    // Both the stored count of 30 and the list of 20 go past the 18 presets, so the limit cannot
    // come from the length of the list.
    QTest::newRow("FM count 30") << "FM" << "FMFrequency=8800\nFMCount=30\nFMStations=" + fm.join(", ").toLatin1()
                                 << fm << 18;
    QTest::newRow("AM count 20") << "AM"
                                 << "FMMode=false\nAMFrequency=531\nAMCount=20\nAMStations="
                                            + am.join(", ").toLatin1()
                                 << am << 12;
}

void tst_FMMainWindowTuning::presetScanCountCapped()
{
    QFETCH(QString, band);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stations);
    QFETCH(int, scanned);

    factory("EnableRadioAPS=1\nAPSDelay=20000");   // the test steps the scan itself
    writeConfig("RadioArea=2\n" + file);
    makeWindow();
    mark();
    QTest::mousePress(button("btnSearch"), Qt::LeftButton);
    QTest::mouseRelease(button("btnSearch"), Qt::LeftButton);
    // The press plays station 1 and each timeout the next. With 18 counted stations the 17th
    // timeout plays the last one and the 18th returns to the first and ends the scan.
    for (int i = 1; i <= scanned; ++i)
        m_window->onAPSTimeout();
    QStringList played;
    for (int i = 0; i < scanned; ++i)
        played << QStringLiteral("onSet%1Frequency %2").arg(band, stations.at(i));
    played << QStringLiteral("onSet%1Frequency %2").arg(band, stations.first());
    QCOMPARE(tuning(), played);
    QCOMPARE(label("txtFMMode")->text(), band + QLatin1Char('1'));
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(label("labTPFlag")->text(), QString());
}

// --- band pages ------------------------------------------------------------

void tst_FMMainWindowTuning::bandButtonCycle_data()
{
    QTest::addColumn<bool>("supportAM");
    QTest::addColumn<QStringList>("presses");   // the page shown, then the tuner's calls

    // Within a band a page change tunes alone. A change between FM and AM first powers the tuner
    // up in the new mode, 2 for AM and 1 for FM, and then tunes the frequency remembered for the
    // page.
    QTest::newRow("with AM") << true
                             << QStringList{ "FM2|onSetFMFrequency 9010", "FM3|onSetFMFrequency 9810",
                                             "AM1|powerUp 2,onSetAMFrequency 603", "AM2|onSetAMFrequency 999",
                                             "FM1|powerUp 1,onSetFMFrequency 8800" };
    // Without AM the page after FM3 is FM1. This wrap powers up in mode 1 too, although the band
    // stays the same.
    QTest::newRow("FM only") << false
                             << QStringList{ "FM2|onSetFMFrequency 9010", "FM3|onSetFMFrequency 9810",
                                             "FM1|powerUp 1,onSetFMFrequency 8800", "FM2|onSetFMFrequency 9010" };
}

void tst_FMMainWindowTuning::bandButtonCycle()
{
    QFETCH(bool, supportAM);
    QFETCH(QStringList, presses);
    // Set before the window is created, like the other abilities of the tuner.
    m_tuner->supportAM = supportAM;
    writeConfig(kPresets + "RadioArea=2\nFMFrequency=8800\nFMBandFreqs=8800, 9010, 9810\nAMBandFreqs=603, 999");
    makeWindow();
    for (const QString &press : presses) {
        mark();
        QTest::mouseClick(button("btnBnd"), Qt::LeftButton);
        QCOMPARE(label("txtFMMode")->text(), press.section(QLatin1Char('|'), 0, 0));
        // The label changes with the click, but the frequency follows a power-up where one is
        // needed, so the calls are compared with retries.
        QTRY_COMPARE(tuning().join(QLatin1Char(',')), press.section(QLatin1Char('|'), 1));
    }
    m_window->back();
    QCOMPARE(stored("FMMode").toString(), QStringLiteral("true"));
}

void tst_FMMainWindowTuning::bandSlots_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("shown");   // frequency, page, unit

    QTest::newRow("to AM") << QByteArray("FMFrequency=9500\nAMFrequency=999") << QByteArray("onSwitchToAMBand")
                           << "onSetAMFrequency 999" << QStringList{ "999", "AM1", "KHz" };
    // 2000 kHz lies above the maximum of 1620, so 522 is tuned instead.
    QTest::newRow("to AM, stored above the band") << QByteArray("FMFrequency=9500\nAMFrequency=2000")
                                                  << QByteArray("onSwitchToAMBand") << "onSetAMFrequency 522"
                                                  << QStringList{ "522", "AM1", "KHz" };
    QTest::newRow("to FM") << QByteArray("FMMode=false\nFMFrequency=9500") << QByteArray("onSwitchToFMBand")
                           << "onSetFMFrequency 9500" << QStringList{ "95.00", "FM1", "MHz" };
    QTest::newRow("to FM, stored above the band") << QByteArray("FMMode=false\nFMFrequency=12000")
                                                  << QByteArray("onSwitchToFMBand") << "onSetFMFrequency 8750"
                                                  << QStringList{ "87.50", "FM1", "MHz" };
}

// The band slots, reached through the meta-object system: a stored frequency
// outside the band gives way to the band's minimum.
void tst_FMMainWindowTuning::bandSlots()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, slot);
    QFETCH(QString, call);
    QFETCH(QStringList, shown);
    writeConfig(kPresets + "RadioArea=2\n" + file);
    makeWindow();
    mark();
    // invokeMethod finds the slot by name at run time and returns false when there is none. A
    // renamed slot would still compile, so the result is checked.
    QVERIFY(QMetaObject::invokeMethod(m_window, slot.constData()));
    // The list also covers powerUp: the slots tune directly, unlike the band button.
    QCOMPARE(tuning(), QStringList{ call });
    QCOMPARE(QStringList({ label("txtFrequency")->text(), label("txtFMMode")->text(), label("txtHz")->text() }),
             shown);
    m_window->back();
    const bool fm = call.contains(QLatin1String("FM"));
    // The replacement is stored too, so a frequency outside the band does not come back at the
    // next start.
    QCOMPARE(stored(fm ? "FMFrequency" : "AMFrequency").toString(), call.section(QLatin1Char(' '), 1));
}

// A band change before any power-up completed powers up 500 ms later.
void tst_FMMainWindowTuning::bandChangeBeforePowerUp()
{
    m_tuner->answerPowerUp = false;
    // Starts on the last FM page, from which one press of the band button leads to AM.
    writeConfig("RadioArea=2\nFMBandIndex=2");
    // makeWindow cannot be used here, since it waits for the power-up that this test holds back.
    m_window = new FMMainWindow;
    m_window->show();
    // Waits for the third power-up call, so that none of these start attempts is left to mix with
    // the one caused by the band change.
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }).size(), 3);
    m_tuner->answerPowerUp = true;
    m_tuner->calls.clear();
    m_window->on_btnBnd_clicked();
    QCOMPARE(label("txtFMMode")->text(), QStringLiteral("AM1"));
    // The page is shown at once, while the power-up is delayed. The later comparison then expects
    // a single call in mode 2.
    QCOMPARE(m_tuner->callsOf({ "powerUp" }), QStringList());
    QTRY_COMPARE(m_tuner->callsOf({ "powerUp" }), QStringList({ "powerUp 2" }));
    QTRY_COMPARE(m_tuner->callsOf({ "onSetAMFrequency" }), QStringList({ "onSetAMFrequency 522" }));
}

// A band change whose power-up the tuner never answers powers up again.
void tst_FMMainWindowTuning::unansweredBandChange()
{
    writeConfig("RadioArea=2\nFMBandIndex=2");
    makeWindow();
    auto *watchdog = m_window->findChild<QTimer *>(QStringLiteral("powerupWatchdog"));
    QVERIFY(watchdog);
    // Shortened to 100 ms to keep the test quick. The warning's text is fixed and still speaks of
    // 10 s.
    watchdog->setInterval(100);
    // The tuner ignores one power-up and answers the next, so the second attempt has to succeed.
    m_tuner->silentPowerUps = 1;
    mark();
    host()->received.clear();
    QTest::ignoreMessage(QtWarningMsg, "power-up not answered in 10 s");
    m_window->on_btnBnd_clicked();
    QCOMPARE(label("txtFMMode")->text(), QStringLiteral("AM1"));
    // 0x1006 goes out with both attempts and 0x1007 once, after the answered one. The frequency is
    // likewise tuned once, not for the silent attempt.
    QTRY_COMPARE(audioRequests(), QStringList({ "0x1006", "0x1006", "0x1007" }));
    QCOMPARE(tuning(), QStringList({ "powerUp 2", "powerUp 2", "onSetAMFrequency 522" }));
    QVERIFY(button("btnSearch")->isEnabled());
}

// --- step buttons and the slider -------------------------------------------

void tst_FMMainWindowTuning::stepButtons_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("played");

    // Area 1: 65.00..74.00 MHz by 10 kHz, 87.50..108.00 MHz by 50 kHz.
    QTest::newRow("area 1, up across the gap") << QByteArray("1|FMFrequency=7399")
                                               << QStringList{ "next", "next", "next", "pre", "pre" }
                                               << numbers({ 7400, 8750, 8755, 8750, 7400 });
    // Down from 87.50 the step jumps the gap to 74.00 and goes on there by 10 kHz, to 73.99. The
    // step size depends on the range the frequency is in.
    QTest::newRow("area 1, down from 87.50") << QByteArray("1|FMFrequency=8750")
                                             << QStringList{ "pre", "pre", "next" } << numbers({ 7400, 7399, 7400 });
    // The outer edges wrap into the other range: below 65.00 comes 108.00, and the step up from
    // there returns to 65.00.
    QTest::newRow("area 1, wraps") << QByteArray("1|FMFrequency=6500") << QStringList{ "pre", "next", "next" }
                                   << numbers({ 10800, 6500, 6501 });
    // After the wrap the step is 50 kHz, half the distance a seek moves in the same area.
    QTest::newRow("area 2, wraps") << QByteArray("2|FMFrequency=10800") << QStringList{ "next", "pre", "pre" }
                                   << numbers({ 8750, 10800, 10795 });
    // The wrap downwards lands on 107.90, not on 108.00: 8750 + 102 * 20 is 10790, the last point
    // of the 200 kHz grid below 108.00.
    QTest::newRow("area 5, 200 kHz") << QByteArray("5|FMFrequency=8750") << QStringList{ "next", "pre", "pre" }
                                     << numbers({ 8770, 8750, 10790 });
    // Outside the wrap the AM buttons move by 9 kHz, from 522 to 531.
    QTest::newRow("AM, wraps") << QByteArray("2|FMMode=false\nAMFrequency=522") << QStringList{ "pre", "next", "next" }
                               << numbers({ 1620, 522, 531 });
    QTest::newRow("area 20, area 2's band") << QByteArray("20|FMFrequency=9010") << QStringList{ "next", "pre", "pre" }
                                            << numbers({ 9015, 9010, 9005 });
}

void tst_FMMainWindowTuning::stepButtons()
{
    QFETCH(QByteArray, setup);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, played);
    useArea(setup);
    makeWindow();
    mark();
    QStringList tuned;
    for (const QString &b : buttons) {
        QTest::mouseClick(button(b == QLatin1String("next") ? "btnNextStep" : "btnPreStep"), Qt::LeftButton);
        const QStringList calls = m_tuner->callsOf({ "onSetFMFrequency", "onSetAMFrequency" });
        // Takes the newest tuning call after each click. The check for an empty list is needed
        // because last() must not be used on one; an empty text then fails the comparison.
        tuned << (calls.isEmpty() ? QString() : calls.last().section(QLatin1Char(' '), 1));
    }
    QCOMPARE(tuned, played);
}

void tst_FMMainWindowTuning::sliderDeadRange()
{
    factory("RadioArea=1");
    writeConfig("RadioArea=1\nFMFrequency=7000");
    makeWindow();
    auto *slider = m_window->findChild<QZovSlider *>(QStringLiteral("sliderFrequency"));
    // One slider covers both ranges of area 1, so its track includes frequencies that cannot be
    // tuned.
    QCOMPARE(slider->minimum(), 6500);
    QCOMPARE(slider->maximum(), 10800);
    mark();
    // Between 74.00 and 87.50 MHz the label stays and the release plays nothing.
    slider->setSliderDown(true);
    // setSliderDown and setValue imitate a drag: the value changes while the handle is held, and
    // nothing is played before the release.
    slider->setValue(8000);
    QCOMPARE(label("txtFrequency")->text(), QStringLiteral("70.00"));
    slider->setSliderDown(false);
    QCOMPARE(tuning(), QStringList());
    // Outside the gap the label follows and the release plays the value.
    slider->setSliderDown(true);
    slider->setValue(9000);
    QCOMPARE(label("txtFrequency")->text(), QStringLiteral("90.00"));
    slider->setSliderDown(false);
    // The whole drag gives one call, made at the release and not for the value changes on the way.
    QCOMPARE(tuning(), QStringList({ "onSetFMFrequency 9000" }));
    slider->setSliderDown(true);
    // 74.00 is the upper edge of the lower range and still counts as tunable.
    slider->setValue(7400);
    slider->setSliderDown(false);
    QCOMPARE(tuning().last(), QStringLiteral("onSetFMFrequency 7400"));
    QCOMPARE(label("txtFrequency")->text(), QStringLiteral("74.00"));
}

// --- presets -----------------------------------------------------------------

void tst_FMMainWindowTuning::presetsClickAndLongPress()
{
    writeConfig("RadioArea=2\nFMFrequency=9500\nFMBandIndex=1");
    makeWindow();
    // 95.00 MHz is in none of the page's presets, so no button is checked at the start.
    QCOMPARE(checkedPreset(), -1);
    mark();
    QTest::mouseClick(preset(2), Qt::LeftButton);
    QCOMPARE(tuning(), QStringList({ "onSetFMFrequency 9810" }));
    QCOMPARE(checkedPreset(), 2);

    // Hold preset 4 of page FM2: it stores the frequency playing.
    QTest::mouseClick(button("btnNextStep"), Qt::LeftButton);
    QCOMPARE(tuning().last(), QStringLiteral("onSetFMFrequency 9815"));
    mark();
    // The preset's long press is timed by the button itself, so the test waits for its signal in
    // real time instead of moving the injected clock.
    QSignalSpy longPressed(preset(4), &StationLabel::longPressed);
    QTest::mousePress(preset(4), Qt::LeftButton);
    QVERIFY(longPressed.wait(5000));
    QTest::mouseRelease(preset(4), Qt::LeftButton);
    // Storing changes the list and checks the button, but the station is already playing and is
    // not tuned again. The release after a long press must not act as a click either.
    QCOMPARE(tuning(), QStringList());
    QCOMPARE(checkedPreset(), 4);
    QCOMPARE(preset(4)->stationFrequncy(), quint16(9815));
    // The button's text is rich text with a smaller unit, so the comparison includes the markup.
    QCOMPARE(preset(4)->text(), QStringLiteral("<p>98.15 <span style='font-size:18px;'>MHz</span></p>"));
    m_window->back();
    // Page FM2 starts at entry 6, so its button 4 is entry 10 of the stored list. Entry 4, the
    // same button on FM1, has to keep its default.
    QCOMPARE(storedList("FMStations").value(6 + 4), QStringLiteral("9815"));
    QCOMPARE(storedList("FMStations").value(4), QStringLiteral("10800"));
}

void tst_FMMainWindowTuning::previousAndNextPreset()
{
    writeConfig("RadioArea=2\nFMFrequency=9500\n"
                "FMStations=8800, 8900, 9000, 9100, 9200, 9300, 9400, 9500, 9600, 9700, 9800, 9900, "
                "10000, 10100, 10200, 10300, 10400, 10500\nFMBandIndex=1\nFMBandFreqs=8800, 9500, 10000");
    makeWindow();
    // The second page begins at entry 6, which is 94.00, so the frequency 95.00 matches its button
    // 1.
    QCOMPARE(checkedPreset(), 1);
    mark();
    // From button 1 four presses reach button 5 with 99.00 MHz, and the fifth wraps to button 0
    // with 94.00. The walk stays on the page and does not go on to FM3.
    m_window->onNextResultStation();
    m_window->onNextResultStation();
    m_window->onNextResultStation();
    m_window->onNextResultStation();
    m_window->onNextResultStation();   // from 5 to 0
    m_window->onPreResultStation();    // from 0 to 5
    QCOMPARE(tuning(), QStringList({ "onSetFMFrequency 9600", "onSetFMFrequency 9700", "onSetFMFrequency 9800",
                                     "onSetFMFrequency 9900", "onSetFMFrequency 9400", "onSetFMFrequency 9900" }));
    QCOMPARE(checkedPreset(), 5);
    // With no preset checked, previous plays preset 5 and next preset 0.
    QTest::mouseClick(button("btnNextStep"), Qt::LeftButton);
    // The step to 99.05 leaves the preset, so its button is released.
    QCOMPARE(checkedPreset(), -1);
    mark();
    m_window->onPreResultStation();
    QCOMPARE(checkedPreset(), 5);
    // One step down from 99.00 again leaves the presets, which gives the starting point for the
    // next-preset case.
    QTest::mouseClick(button("btnPreStep"), Qt::LeftButton);
    m_window->onNextResultStation();
    QCOMPARE(checkedPreset(), 0);
    QCOMPARE(m_tuner->callsOf({ "onSetFMFrequency" }).first(), QStringLiteral("onSetFMFrequency 9900"));
    QCOMPARE(m_tuner->callsOf({ "onSetFMFrequency" }).last(), QStringLiteral("onSetFMFrequency 9400"));
}

void tst_FMMainWindowTuning::knobWalksControls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("tuned");

    QTest::newRow("right to preset 3") << int(Qt::Key_Right) << "btnStation3"
                                       << QStringList{ "onSetFMFrequency 9810" };
    // The sixth default preset of the page is 87.50 MHz.
    QTest::newRow("left to preset 6") << int(Qt::Key_Left) << "btnStation6"
                                      << QStringList{ "onSetFMFrequency 8750" };
    QTest::newRow("down to the step up") << int(Qt::Key_Down) << "btnNextStep"
                                         << QStringList{ "onSetFMFrequency 9505" };
    // No preset is checked at 95.00, so this button plays the page's last preset, 87.50 MHz.
    QTest::newRow("right to previous station") << int(Qt::Key_Right) << "btnPreStation"
                                               << QStringList{ "onSetFMFrequency 8750" };
}

// The knob walks the presets, step buttons, the bottom bar and the status
// bar (never the slider); Select on the control reached acts as a tap on it.
void tst_FMMainWindowTuning::knobWalksControls()
{
    QFETCH(int, key);
    QFETCH(QString, target);
    QFETCH(QStringList, tuned);

    writeConfig("RadioArea=2\nFMFrequency=9500\nFMBandIndex=1");
    makeWindow();
    // The expected set is built from the buttons that are visible and enabled, so a button added
    // to the window is covered without changing the test.
    QStringList controls;
    for (QPushButton *b : m_window->findChildren<QPushButton *>()) {
        if (b->isVisible() && b->isEnabled())
            controls << b->objectName();
    }
    // A fixed selection has to be in that set. Without it a window that shows no buttons would
    // meet the comparison below with too little to compare.
    for (const char *name : { "btnStation1", "btnStation6", "btnPreStep", "btnNextStep", "btnSearch", "btnBnd",
                              "btnPreStation", "btnNextStation", "btnLoc", "btnLiti", "btnEq" })
        QVERIFY2(controls.contains(QLatin1String(name)), name);
    controls += KnobWalk::reachable(ZovWindowManager::getStatusBar());
    QVERIFY(KnobWalk::start(m_window));

    mark();
    QStringList reached;
    // Two rounds' worth of keys, so that a walk in one direction meets each control even if it
    // does not start at the first. Landing on anything outside the set fails at once and is
    // reported by name.
    for (int step = 0; step < 2 * controls.size(); ++step) {
        KnobWalk::sendKey(key);
        QVERIFY2(controls.contains(KnobWalk::focusName()), qPrintable(KnobWalk::focusName()));
        if (!reached.contains(KnobWalk::focusName()))
            reached << KnobWalk::focusName();
    }
    // Moving the focus must not tune; that is left to Select.
    QCOMPARE(tuning(), QStringList());
    // The order of the walk differs between the keys, so both lists are sorted and the test
    // compares which controls were reached, not when.
    reached.sort();
    controls.sort();
    QCOMPARE(reached, controls);

    // After the full walk the focus can be anywhere, so the same key is used until the target has
    // it, for one round at most.
    for (int step = 0; step < controls.size() && KnobWalk::focusName() != target; ++step)
        KnobWalk::sendKey(key);
    QCOMPARE(KnobWalk::focusName(), target);
    KnobWalk::select();
    QCOMPARE(tuning(), tuned);
}

// --- long presses and keys -------------------------------------------------------

void tst_FMMainWindowTuning::longAndShortPresses_data()
{
    QTest::addColumn<QByteArray>("factorySettings");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("first");   // the tuner's first call

    // 1499 and 1500 ms in the first two rows pin the threshold: the first still plays a preset,
    // the second seeks.
    QTest::newRow("previous, short") << QByteArray() << "btnPreStation" << 1499 << "onSetFMFrequency 8750";
    QTest::newRow("previous, long") << QByteArray() << "btnPreStation" << 1500 << "onSetMute 1";
    // No preset is checked, so next plays the page's first preset and previous its last. Both are
    // 87.50 MHz in the default list.
    QTest::newRow("next, short") << QByteArray() << "btnNextStation" << 0 << "onSetFMFrequency 8750";
    QTest::newRow("next, long") << QByteArray() << "btnNextStation" << 4000 << "onSetMute 1";
    QTest::newRow("search, short, scan") << QByteArray("EnableRadioAPS=1") << "btnSearch" << 300
                                         << "onSetFMFrequency 8750";
    QTest::newRow("search, long, scan") << QByteArray("EnableRadioAPS=1") << "btnSearch" << 1500 << "onSetMute 1";
    // With the scan disabled the search button has one function, and a short press starts the full
    // search as well.
    QTest::newRow("search, short, no scan") << QByteArray() << "btnSearch" << 300 << "onSetMute 1";
}

void tst_FMMainWindowTuning::longAndShortPresses()
{
    QFETCH(QByteArray, factorySettings);
    QFETCH(QString, button);
    QFETCH(int, held);
    QFETCH(QString, first);
    factory(factorySettings);
    writeConfig("RadioArea=2\nFMFrequency=9500");
    makeWindow();
    // The search button's full search blocks until it is finished, so the tuner has to answer or
    // the release would wait for the watchdog.
    m_tuner->answerSearch = true;
    mark();
    // The local variable button hides the member function of that name, hence this->.
    QTest::mousePress(this->button(button.toLatin1()), Qt::LeftButton);
    ZovTest::tickClockMs() += held;
    QTest::mouseRelease(this->button(button.toLatin1()), Qt::LeftButton);
    QVERIFY(!m_tuner->calls.isEmpty());
    QCOMPARE(m_tuner->calls.first(), first);
    if (first == QLatin1String("onSetMute 1")) {
        const QStringList searches = m_tuner->callsOf({ "onStartSearch" });
        QCOMPARE(searches.size(), 1);
        // The two seek buttons start 100 kHz beside 95.00 MHz, while the full search starts at the
        // band's minimum.
        const QString direction = button == QLatin1String("btnPreStation") ? "9490 -1"
                                  : button == QLatin1String("btnNextStation") ? "9510 1" : "8750 1";
        QCOMPARE(searches.first(), "onStartSearch " + direction);
    }
    // The timer finds nothing left to do.
    QVERIFY(ZovTest::passTimers(1600));
    QCOMPARE(m_tuner->callsOf({ "onStartSearch" }).size(), first == QLatin1String("onSetMute 1") ? 1 : 0);
}

// Held until the threshold's timer fires: acts at once; the release adds nothing.
void tst_FMMainWindowTuning::longPressByTimer()
{
    writeConfig("RadioArea=2\nFMFrequency=9500");
    makeWindow();
    mark();
    QTest::mousePress(button("btnPreStation"), Qt::LeftButton);
    // The injected clock stands still, so the seek can come from the real timer alone. The release
    // then measures 0 ms, but must not be taken for a short press that plays a preset.
    QTRY_COMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch 9490 -1" }));
    QTest::mouseRelease(button("btnPreStation"), Qt::LeftButton);
    QCOMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch 9490 -1" }));
}

void tst_FMMainWindowTuning::keyTable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("rds");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("held");        // -1: press alone, -2: release alone
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("page");

    const QByteArray fm("RadioArea=2\nFMFrequency=9500");
    // A short press on the media keys steps through the presets like the buttons do; none is
    // checked, so the page's last preset is played.
    QTest::newRow("previous, short") << fm << false << int(Qt::Key_MediaPrevious) << 100
                                     << QStringList{ "onSetFMFrequency 8750" } << "FM1";
    QTest::newRow("previous, long") << fm << false << int(Qt::Key_MediaPrevious) << 2000
                                    << QStringList{ "onSetMute 1", "onStartSearch 9490 -1" } << "FM1";
    QTest::newRow("next, short") << fm << false << int(Qt::Key_MediaNext) << 100
                                 << QStringList{ "onSetFMFrequency 8750" } << "FM1";
    QTest::newRow("next, long") << fm << false << int(Qt::Key_MediaNext) << 1500
                                << QStringList{ "onSetMute 1", "onStartSearch 9510 1" } << "FM1";
    // With TA on the two keys seek at once.
    const QByteArray ta("RadioArea=2\nFMFrequency=9500\nTAEnable=true");
    // The row needs a tuner with RDS, because the TA setting has an effect only there. Even 100 ms
    // is then answered with a seek.
    QTest::newRow("next, short, TA on") << ta << true << int(Qt::Key_MediaNext) << 100
                                        << QStringList{ "onSetMute 1", "onStartSearch 9510 1" } << "FM1";
    QTest::newRow("previous, short, TA on") << ta << true << int(Qt::Key_MediaPrevious) << 100
                                            << QStringList{ "onSetMute 1", "onStartSearch 9490 -1" } << "FM1";
    // These two keys act on the release, which is why the row sends no press before it.
    QTest::newRow("rewind") << fm << false << int(Qt::Key_AudioRewind) << -2
                            << QStringList{ "onSetMute 1", "onStartSearch 9490 -1" } << "FM1";
    QTest::newRow("forward") << fm << false << int(Qt::Key_AudioForward) << -2
                             << QStringList{ "onSetMute 1", "onStartSearch 9510 1" } << "FM1";
    // The band key acts on the press. 90.20 MHz is none of the presets, so the call proves that
    // the page's remembered frequency was tuned.
    QTest::newRow("band") << kPresets + "RadioArea=2\nFMFrequency=9500\nFMBandFreqs=9500, 9020, 9810" << false
                          << int(Qt::Key_Launch0) << -1 << QStringList{ "onSetFMFrequency 9020" } << "FM2";
}

void tst_FMMainWindowTuning::keyTable()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, rds);
    QFETCH(int, key);
    QFETCH(int, held);
    QFETCH(QStringList, calls);
    QFETCH(QString, page);
    // Each row decides about RDS before the window is created.
    m_tuner->supportRDS = rds;
    writeConfig(file);
    makeWindow();
    mark();
    // The special values of held drop one half of the key stroke: -2 leaves out the press and -1
    // the release. A positive value moves the clock between the two.
    if (held != -2)
        sendKey(m_window, QEvent::KeyPress, key);
    if (held > 0)
        ZovTest::tickClockMs() += held;
    if (held != -1)
        sendKey(m_window, QEvent::KeyRelease, key);
    QCOMPARE(tuning(), calls);
    QCOMPARE(label("txtFMMode")->text(), page);
    // A repeated press is no new press.
    if (key == Qt::Key_MediaNext && !rds && held == 100) {
        // The repeated press must not restart the time measurement and the repeated release must
        // not count as the end. One call in total shows that the whole stroke is taken as one
        // short press.
        mark();
        sendKey(m_window, QEvent::KeyPress, key);
        sendKey(m_window, QEvent::KeyPress, key, true);
        sendKey(m_window, QEvent::KeyRelease, key, true);
        ZovTest::tickClockMs() += 100;
        sendKey(m_window, QEvent::KeyRelease, key);
        QCOMPARE(tuning().size(), 1);
    }
}

void tst_FMMainWindowTuning::locAndStereo()
{
    writeConfig("RadioArea=2\nFMFrequency=9500");
    makeWindow();
    mark();
    QTest::mouseClick(button("btnLoc"), Qt::LeftButton);
    QCOMPARE(label("txtLOC")->text(), QStringLiteral("LOC"));
    QTest::mouseClick(button("btnLiti"), Qt::LeftButton);
    // Stereo is on at the start, so the first press switches it off and empties the label, while
    // LOC goes the other way.
    QCOMPARE(label("txtST")->text(), QString());
    QCOMPARE(m_tuner->callsOf({ "onSetLocMode", "onSetStereoMode" }),
             QStringList({ "onSetLocMode 1", "onSetStereoMode 0" }));
    // During a seek the press only ends it.
    m_window->onSearchNextStation(true);
    mark();
    QTest::mouseClick(button("btnLoc"), Qt::LeftButton);
    // The press is used up by ending the seek at 95.10, its first step.
    QCOMPARE(tuning(), QStringList({ "onEndSearch", "onSetMute 0", "onSetFMFrequency 9510" }));
    // LOC is still on from the earlier press: the one during the seek did not toggle it.
    QCOMPARE(label("txtLOC")->text(), QStringLiteral("LOC"));
    m_window->back();
    QCOMPARE(stored("LocMode").toString(), QStringLiteral("true"));
    QCOMPARE(stored("STMode").toString(), QStringLiteral("false"));
}

void tst_FMMainWindowTuning::playPauseKey()
{
    writeConfig("RadioArea=2\nFMFrequency=9500");
    makeWindow();
    ZovTest::clearStubLog();
    // Running: the key closes the radio.
    sendKey(m_window, QEvent::KeyPress, Qt::Key_MediaTogglePlayPause);
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    // The closing notices name the frequency and then report the stop. They arrive through the
    // event loop, so the comparison retries.
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 95.00 MHz", "5002 0" }));
    // Closed: it makes the radio the mode app again and takes the audio.
    ZovTest::clearStubLog();
    host()->received.clear();
    sendKey(m_window, QEvent::KeyPress, Qt::Key_MediaTogglePlayPause);
    // Taking the audio back is a single request. The two notices that follow mirror those of the
    // close, now with 1 for playing.
    QCOMPARE(audioRequests(), QStringList({ "0x1007" }));
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 95.00 MHz", "5002 1" }));
    // The key also has to ask the host for a window, not just resume the sound.
    QVERIFY(!host()->windowRequests().isEmpty());
}

// With the radio closed the band and search keys only show it; a media key
// makes it the mode app again before it acts.
void tst_FMMainWindowTuning::keysOfAClosedRadio()
{
    writeConfig(kPresets + "RadioArea=2\nFMFrequency=9500\nFMBandFreqs=9500, 9020, 9810");
    makeWindow();
    for (int key : { int(Qt::Key_Launch0), int(Qt::Key_Launch1) }) {
        m_window->back();
        QVERIFY(!m_window->isVisible());
        // Cleared after the close, so the empty list further down speaks about the key alone.
        mark();
        sendKey(m_window, QEvent::KeyPress, key);
        QTRY_VERIFY(m_window->isVisible());
        // The page is still FM1: the band key was used up by showing the window and did not move
        // on to FM2.
        QCOMPARE(label("txtFMMode")->text(), QStringLiteral("FM1"));
        QCOMPARE(tuning(), QStringList());
    }

    m_window->back();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    // Three closes have happened by now, two in the loop and one after it. Waiting for all their
    // notices keeps a late one out of the log cleared next.
    QTRY_COMPARE(launcherNotices().count(QStringLiteral("5002 0")), 3);
    ZovTest::clearStubLog();
    host()->received.clear();
    mark();
    sendKey(m_window, QEvent::KeyRelease, Qt::Key_AudioForward);
    QCOMPARE(audioRequests(), QStringList({ "0x1007" }));
    QVERIFY(!host()->windowRequests().isEmpty());
    QTRY_COMPARE(launcherNotices(), QStringList({ "5003 95.00 MHz", "5002 1" }));
    // The key both takes the radio back and does its work: the seek starts one step above 95.00.
    QCOMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch 9510 1" }));
}

void tst_FMMainWindowTuning::seekDebugGesture()
{
    writeConfig("RadioArea=2\nFMFrequency=9500");
    makeWindow();
    m_tuner->seekDebugText = QStringLiteral("snr 12 rssi 30");
    QLabel *frequency = label("txtFrequency");
    // Held for 5 s: 95.00 MHz becomes the seek-debug frequency.
    QTest::mousePress(frequency, Qt::LeftButton);
    // The hold takes 5 s of real time, so the wait is longer than the usual one.
    QTRY_COMPARE_WITH_TIMEOUT(visibleTips(), QStringList("Start Seek Debug Freq:9500"), 10000);
    QTest::mouseRelease(frequency, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(visibleTips().isEmpty(), 10000);

    // A seek that reaches it stops there and shows the tuner's text.
    m_tuner->answerSearch = true;
    QTest::mouseClick(button("btnPreStep"), Qt::LeftButton);   // 94.95 MHz
    mark();
    m_window->onSearchNextStation(true);
    // The tuner's table is empty, so no station can have stopped this seek. From 94.95 its first
    // step is 95.00, the marked frequency, and it ends right there.
    QTRY_COMPARE(tuning(), QStringList({ "onSetMute 1", "onStartSearch 9500 1", "onEndSearch", "onSetMute 0",
                                         "onSetFMFrequency 9500" }));
    QTRY_VERIFY(visibleTips().contains(QStringLiteral("snr 12 rssi 30")));

    // A click outside closes the dialog; a press on the frequency then
    // ends the gesture's mark.
    QTest::mouseClick(frequency, Qt::LeftButton);
    // The click outside is consumed by closing the dialog, so it must not already end the mark;
    // the next click does.
    QVERIFY(visibleTips().isEmpty());
    QTest::mouseClick(frequency, Qt::LeftButton);
    QTRY_VERIFY(visibleTips().contains(QStringLiteral("Stop Seek Debug Freq:9500")));
    // Seeks pass 95.00 MHz again.
    QTest::mouseClick(button("btnPreStep"), Qt::LeftButton);
    m_tuner->calls.clear();
    m_window->onSearchNextStation(true);
    // Starting at 95.00 again, three more steps prove that the mark no longer stops the seek.
    // Without stations it would otherwise run to the band's edge, so the test does not wait for
    // the end.
    QTRY_VERIFY(m_tuner->callsOf({ "onSearchFMStation" }).size() >= 3);
}

// The moc output has to be included below, since the Q_OBJECT class of this source has no header.
ZOV_TEST_MAIN(tst_FMMainWindowTuning)
#include "tst_FMMainWindowTuning.moc"
