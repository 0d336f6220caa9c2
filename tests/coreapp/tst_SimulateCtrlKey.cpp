/*
 * Drives SimulateCtrlKey through scripted key samples and compares everything that comes out with
 * an exact, time-stamped list of log lines. A test row is a list of text steps; runSteps() sets
 * the fake clock from each step, calls the matching press or release method and settles, while the
 * recorder and the recording filters write to one shared log(). The expected side is built by
 * small formatters, so their text has to match the log format exactly. The filters are registered
 * and the clock and log reset before each test, and the last test leaves that clock still to let
 * the real release timer act.
 */
#include "KeyTestHelpers.h"
#include "SimulateCtrlKey.h"

#include <QElapsedTimer>
#include <QTest>

// Sample streams of a key channel turned into presses, repeats and releases:
// timings, key filters, CAN keys to app 400 and the release timer.
using namespace HubTest;
using namespace KeyTest;

namespace {

const unsigned kVolumeUp = 0x01000072;   // repeats while held
const unsigned kHome = 0x01000010;       // does not
const unsigned kEnd = 0x01000011;
const unsigned kUp = 0x01000013;
// The two CAN keys differ only in bits 20 to 23: 0x02F00005 has all four set and repeats while
// held, 0x02100005 has just one set and is sent once.
const unsigned kCanRepeat = 0x02F00005;
const unsigned kCanOnce = 0x02100005;

// Passed to runHubTests() by main(). A failed write short-circuits the remaining installs, and the
// result is then false.
bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nCanType=1\n");
    for (const char *name : { "Launcher", "Setting", "Pelmora", "Kanvio" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// "<ms> high|low <key hex>" samples the slot, "<ms> release high|low" releases it.
QStringList samples(int from, int to, int step, unsigned key, const char *slot = "high")
{
    // Both ends are included, so samples(0, 200, 50, key) gives five steps, at 0, 50, 100, 150 and
    // 200, and samples(0, 0, 50, key) gives one. The key is written in hex without a prefix, as
    // runSteps() parses it: kHome becomes "0 high 1000010".
    QStringList steps;
    for (int t = from; t <= to; t += step)
        steps << QStringLiteral("%1 %2 %3").arg(t).arg(QLatin1String(slot)).arg(key, 0, 16);
    return steps;
}

// Puts the absolute clock value in front of an expected log line. The base of 100000 must equal
// the one in runSteps() and init(), so at(200, ...) starts with "100200".
QString at(int ms, const QString &text)
{
    return QStringLiteral("%1 %2").arg(100000 + ms).arg(text);
}

// Both flags are written as 0 or 1: a first press of kHome seen by the "swc" filter reads "filter
// swc 1000010 1 0", and its release "filter swc 1000010 0 0".
QString filter(const char *name, unsigned key, bool pressed, bool repeat)
{
    return QStringLiteral("filter %1 %2 %3 %4").arg(QLatin1String(name)).arg(key, 0, 16)
            .arg(int(pressed)).arg(int(repeat));
}

QString press(unsigned key, bool repeat = false)
{
    return QStringLiteral("key press %1%2").arg(key, 0, 16).arg(repeat ? " repeat" : "");
}

QString release(unsigned key)
{
    return QStringLiteral("key release %1").arg(key, 0, 16);
}

// The rows below use state 1 for the press, 2 for a repeat and 0 for the release.
QString can(unsigned key, int state)
{
    return QStringLiteral("can %1 %2 from 1").arg(key, 0, 16).arg(state);
}

// The key object belongs to the caller and keeps its state between calls, so a test can stop
// halfway, check the slots and go on with later steps.
void runSteps(SimulateCtrlKey &key, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList f = step.split(QLatin1Char(' '));
        const int ms = f.at(0).toInt();
        // The clock is set before the call because the press methods take its value as their time
        // argument, and the expected lines carry the time of the step that caused them.
        ZovTest::tickClockMs() = quint64(100000 + ms);
        if (f.at(1) == QLatin1String("release")) {
            if (f.at(2) == QLatin1String("high"))
                key.releaseHightKey();
            else
                key.releaseLowKey();
        } else if (f.at(1) == QLatin1String("high")) {
            key.preesHightKey(f.at(2).toUInt(nullptr, 16), qint64(ZovTest::tickClockMs()));
        } else {
            // Any second word other than "release" or "high" ends up here, so a misspelt slot name
            // is sampled as low.
            key.preesLowKey(f.at(2).toUInt(nullptr, 16), qint64(ZovTest::tickClockMs()));
        }
        // Settling belongs inside the loop: the next step moves the clock, and an event delivered
        // after that would be stamped with the wrong time.
        settle();
    }
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and again for each data row, so
// rows don't see each other's log or clock. The class is declared in a .cpp file with Q_OBJECT,
// which is why the moc output is included at the end.
class tst_SimulateCtrlKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void timeline_data();
    void timeline();
    void pressAtFifthSample();
    void consumingFilterHidesKey();
    void filterUnregistersItself();
    void registration();
    void releasedAfterSilence_data();
    void releasedAfterSilence();

private:
    QWidget m_window;
    // Installed on the hub for the whole run, unlike the two filters below, which are registered
    // anew for each test.
    KeyRecorder m_recorder;
    // The name given here is the one that appears in the filter lines, so it must match the first
    // argument of filter() in the expected lists.
    RecordingFilter m_swcFilter{ QStringLiteral("swc") };
    RecordingFilter m_panelFilter{ QStringLiteral("panel") };
};

// The hub has to be started first, since the last step installs the recorder on it.
void tst_SimulateCtrlKey::initTestCase()
{
    QVERIFY(startHub());
    QVERIFY(showKeyWindow(&m_window));
    ZovTest::useTickClock(true);
    hub()->installEventFilter(&m_recorder);
}

void tst_SimulateCtrlKey::init()
{
    QVERIFY(hub()->registerZovKeyFilterForSWC(&m_swcFilter));
    QVERIFY(hub()->registerZovKeyFilterForPanel(&m_panelFilter));
    // The log is cleared last, after settling, so that nothing from the registrations or the
    // previous test is left in front of the first expected line.
    settle();
    ZovTest::tickClockMs() = 100000;
    log().clear();
}

// The results are not checked, because filterUnregistersItself() has already taken m_swcFilter out
// of the list by the time this runs.
void tst_SimulateCtrlKey::cleanup()
{
    hub()->unRegisterZovKeyFilterForSWC(&m_swcFilter);
    hub()->unRegisterZovKeyFilterForPanel(&m_panelFilter);
}

void tst_SimulateCtrlKey::cleanupTestCase()
{
    hub()->removeEventFilter(&m_recorder);
    ZovTest::useTickClock(false);
}

void tst_SimulateCtrlKey::timeline_data()
{
    // QFETCH in timeline() looks the columns up by these names and types, so a renamed column must
    // be changed in both places.
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // A press needs five samples, so with one every 50 ms it comes at 200. The filter is asked
    // before the key is injected, on the press as well as on the release.
    QTest::newRow("volume key, five samples in 200 ms, released")
            << 21 << samples(0, 200, 50, kVolumeUp) + QStringList{ "250 release high" }
            << QStringList{ at(200, filter("swc", kVolumeUp, true, false)), at(200, press(kVolumeUp)),
                            at(250, filter("swc", kVolumeUp, false, false)), at(250, release(kVolumeUp)) };

    // Repeats at the first sample 250 ms or more after the previous injection.
    QStringList held{ at(200, filter("swc", kVolumeUp, true, false)), at(200, press(kVolumeUp)) };
    // 200 + 250 = 450, then 700 and 950. The next repeat would be due at 1200, after the release
    // at 1020.
    for (int t : { 450, 700, 950 })
        held << at(t, filter("swc", kVolumeUp, true, true)) << at(t, press(kVolumeUp, true));
    held << at(1020, filter("swc", kVolumeUp, false, false)) << at(1020, release(kVolumeUp));
    QTest::newRow("long-press key held 1 s")
            << 21 << samples(0, 1000, 50, kVolumeUp) + QStringList{ "1020 release high" } << held;

    QStringList other{ at(400, filter("swc", kHome, true, false)), at(400, press(kHome)) };
    // The fifth sample is at 400 here, and 650 falls between samples, so the first repeat is at
    // 700. This key is not injected again, so the last injection stays at 400 and each later
    // sample is past the 250 ms limit: the filter sees one repeat per 100 ms, not one per 250 ms.
    for (int t = 700; t <= 3000; t += 100)
        other << at(t, filter("swc", kHome, true, true));
    other << at(3050, filter("swc", kHome, false, false)) << at(3050, release(kHome));
    QTest::newRow("other key held 3 s: filters see the repeats")
            << 21 << samples(0, 3000, 100, kHome) + QStringList{ "3050 release high" } << other;

    // Two samples are too few for a press, so the release makes up the whole tap. Both filter
    // calls come first and both key events after them, unlike a held key, where each filter call
    // is followed by its own event.
    QTest::newRow("tap of two samples announced at its release")
            << 21 << samples(0, 50, 50, kHome) + QStringList{ "100 release high" }
            << QStringList{ at(100, filter("swc", kHome, true, false)),
                            at(100, filter("swc", kHome, false, false)),
                            at(100, press(kHome)), at(100, release(kHome)) };

    // Channel 27 has no filter lines: neither the swc nor the panel filter is asked.
    QTest::newRow("low slot, tap of one sample")
            << 27 << samples(0, 0, 50, kHome, "low") + QStringList{ "30 release low" }
            << QStringList{ at(30, press(kHome)), at(30, release(kHome)) };

    QTest::newRow("released line with nothing held")
            << 21 << QStringList{ "0 release high", "10 release low" } << QStringList();

    // The first kEnd sample at 250 releases kHome and also counts as sample one for kEnd, so its
    // fifth is at 450.
    QStringList switched{ at(200, filter("swc", kHome, true, false)), at(200, press(kHome)),
                          at(250, filter("swc", kHome, false, false)), at(250, release(kHome)),
                          at(450, filter("swc", kEnd, true, false)), at(450, press(kEnd)),
                          at(500, filter("swc", kEnd, false, false)), at(500, release(kEnd)) };
    QTest::newRow("another key releases the held one and needs five samples")
            << 21 << samples(0, 200, 50, kHome) + samples(250, 450, 50, kEnd)
                     + QStringList{ "500 release high" }
            << switched;

    // The five samples at 0 to 200 are counted whichever key they name, and the key of the fifth
    // one is pressed. kHome, seen twice, leaves no trace.
    QTest::newRow("mixed samples before the press count together")
            << 21 << QStringList{ "0 high 1000010", "50 high 1000011", "100 high 1000010",
                                  "150 high 1000011", "200 high 1000011", "250 release high" }
            << QStringList{ at(200, filter("swc", kEnd, true, false)), at(200, press(kEnd)),
                            at(250, filter("swc", kEnd, false, false)), at(250, release(kEnd)) };

    QTest::newRow("panel channel asks the panel filters")
            << 16 << samples(0, 200, 50, kHome) + QStringList{ "250 release high" }
            << QStringList{ at(200, filter("panel", kHome, true, false)), at(200, press(kHome)),
                            at(250, filter("panel", kHome, false, false)), at(250, release(kHome)) };

    QTest::newRow("touch keys press at the first sample")
            << 255 << samples(0, 50, 50, kUp) + QStringList{ "60 release high" }
            << QStringList{ at(0, press(kUp)), at(60, release(kUp)) };

    // The press has already gone out with the first sample, so the release must not make up a tap
    // as it does on channel 21.
    QTest::newRow("touch key tap adds no second press")
            << 255 << samples(0, 0, 50, kUp) + QStringList{ "20 release high" }
            << QStringList{ at(0, press(kUp)), at(20, release(kUp)) };

    // The CAN lines replace both the key events and the filter calls for this key. The repeat
    // keeps the 250 ms spacing: 200 + 250 = 450, and 700 is never reached.
    QTest::newRow("CAN key with the repeat bits")
            << 21 << samples(0, 500, 50, kCanRepeat) + QStringList{ "520 release high" }
            << QStringList{ at(200, can(kCanRepeat, 1)), at(450, can(kCanRepeat, 2)),
                            at(520, can(kCanRepeat, 0)) };

    // From 450 on the repeats go to the filters instead of the CAN channel. As nothing is sent for
    // them, the sample at 500 counts as a repeat too, only 50 ms after the one before.
    QTest::newRow("CAN key without all repeat bits is sent once")
            << 21 << samples(0, 500, 50, kCanOnce) + QStringList{ "520 release high" }
            << QStringList{ at(200, can(kCanOnce, 1)), at(450, filter("swc", kCanOnce, true, true)),
                            at(500, filter("swc", kCanOnce, true, true)), at(520, can(kCanOnce, 0)) };
}

void tst_SimulateCtrlKey::timeline()
{
    QFETCH(int, channel);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    // With false as the second argument the release timer stays out of it, so a key is let go only
    // by the steps themselves.
    SimulateCtrlKey key(channel, false);
    runSteps(key, steps);
    QCOMPARE(log(), expected);
    // Each row ends with its keys released, so both slots must read 0 again.
    QCOMPARE(key.hightKey(), 0u);
    QCOMPARE(key.lowKey(), 0u);
}

void tst_SimulateCtrlKey::pressAtFifthSample()
{
    SimulateCtrlKey key(21, false);
    // Four samples, at 0 to 150, stay one short of a press: nothing is logged and the slot still
    // reads 0. The single step at 200 then completes it.
    runSteps(key, samples(0, 150, 50, kHome, "low"));
    QCOMPARE(log(), QStringList());
    QCOMPARE(key.lowKey(), 0u);
    runSteps(key, samples(200, 200, 50, kHome, "low"));
    QCOMPARE(log(), QStringList({ at(200, filter("swc", kHome, true, false)), at(200, press(kHome)) }));
    QCOMPARE(key.lowKey(), kHome);
    QCOMPARE(key.hightKey(), 0u);

    // The other slot holds its own key at the same time.
    runSteps(key, samples(210, 410, 50, kEnd, "high"));
    QCOMPARE(key.hightKey(), kEnd);
    QCOMPARE(key.lowKey(), kHome);
    log().clear();
    // Each slot releases only its own key, in the order of the steps.
    runSteps(key, QStringList{ "420 release low", "430 release high" });
    QCOMPARE(log(), QStringList({ at(420, filter("swc", kHome, false, false)), at(420, release(kHome)),
                                  at(430, filter("swc", kEnd, false, false)), at(430, release(kEnd)) }));
}

void tst_SimulateCtrlKey::consumingFilterHidesKey()
{
    // Asked in list order; the consuming one ends the walk.
    RecordingFilter consumer(QStringLiteral("consumer"), true);
    RecordingFilter last(QStringLiteral("last"));
    QVERIFY(hub()->registerZovKeyFilterForSWC(&consumer));
    QVERIFY(hub()->registerZovKeyFilterForSWC(&last));

    SimulateCtrlKey key(21, false);
    runSteps(key, samples(0, 200, 50, kHome) + QStringList{ "250 release high" });
    // The "last" filter has no line at all, and there is no key press or release: consuming the
    // key keeps it from the window for both halves.
    QCOMPARE(log(), QStringList({ at(200, filter("swc", kHome, true, false)),
                                  at(200, filter("consumer", kHome, true, false)),
                                  at(250, filter("swc", kHome, false, false)),
                                  at(250, filter("consumer", kHome, false, false)) }));

    // The hub's list holds plain pointers, so the local filters are taken out before they go out
    // of scope.
    QVERIFY(hub()->unRegisterZovKeyFilterForSWC(&consumer));
    QVERIFY(hub()->unRegisterZovKeyFilterForSWC(&last));
}

void tst_SimulateCtrlKey::filterUnregistersItself()
{
    RecordingFilter once(QStringLiteral("once"));
    RecordingFilter next(QStringLiteral("next"));
    hub()->unRegisterZovKeyFilterForSWC(&m_swcFilter);
    QVERIFY(hub()->registerZovKeyFilterForSWC(&once));
    QVERIFY(hub()->registerZovKeyFilterForSWC(&next));
    // Changes the list while filterKey() is walking it.
    once.onCall = [&once] { hub()->unRegisterZovKeyFilterForSWC(&once); };

    SimulateCtrlKey key(21, false);
    // "once" removes itself from the first place, "next" slides into it, and the walk goes on at
    // the second place, which is now past the end. So "next" misses the press and sees only the
    // release. Neither filter consumes, hence false both times.
    QVERIFY(!key.filterKey(kHome, true, false));
    QVERIFY(!key.filterKey(kHome, false, false));
    // The list is read afresh: "next" moved to the place "once" left.
    QCOMPARE(log(), QStringList({ at(0, filter("once", kHome, true, false)),
                                  at(0, filter("next", kHome, false, false)) }));
    QVERIFY(hub()->unRegisterZovKeyFilterForSWC(&next));
}

void tst_SimulateCtrlKey::registration()
{
    RecordingFilter extra(QStringLiteral("extra"));
    ZovApplication *app = ZovApplication::instance();

    // Through the application object, as adapters call them.
    QVERIFY(!app->registerZovKeyFilterForSWC(&m_swcFilter));   // already listed
    // The refused second registration must not leave a duplicate entry. The list keeps the order
    // of registration, which is also the order in which filters are asked.
    QCOMPARE(hub()->keyFilters(21), QList<ZovKeyFilter *>({ &m_swcFilter }));
    QVERIFY(app->registerZovKeyFilterForSWC(&extra));
    QCOMPARE(hub()->keyFilters(21), QList<ZovKeyFilter *>({ &m_swcFilter, &extra }));
    QVERIFY(app->unRegisterZovKeyFilterForSWC(&extra));
    // Removing a filter that is no longer listed returns false, and so does registering null.
    QVERIFY(!app->unRegisterZovKeyFilterForSWC(&extra));
    QVERIFY(!app->registerZovKeyFilterForSWC(nullptr));

    QVERIFY(!app->registerZovKeyFilterForPanel(&m_panelFilter));
    QVERIFY(app->registerZovKeyFilterForPanel(&extra));
    QCOMPARE(hub()->keyFilters(16), QList<ZovKeyFilter *>({ &m_panelFilter, &extra }));
    QVERIFY(app->unRegisterZovKeyFilterForPanel(&extra));
    QVERIFY(!app->unRegisterZovKeyFilterForPanel(&extra));

    // Other channels have no filters.
    QVERIFY(hub()->keyFilters(17).isEmpty());
    QVERIFY(hub()->keyFilters(26).isEmpty());
}

void tst_SimulateCtrlKey::releasedAfterSilence_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QStringList>("expected");

    // Five samples make a real press, so the timeout only adds the release. The row below has two,
    // so the timeout announces the whole tap, as an explicit release would.
    QTest::newRow("held key, high slot")
            << "high" << 5
            << QStringList{ at(0, filter("swc", kHome, true, false)), at(0, press(kHome)),
                            at(0, filter("swc", kHome, false, false)), at(0, release(kHome)) };
    QTest::newRow("tap, low slot")
            << "low" << 2
            << QStringList{ at(0, filter("swc", kHome, true, false)),
                            at(0, filter("swc", kHome, false, false)),
                            at(0, press(kHome)), at(0, release(kHome)) };
}

void tst_SimulateCtrlKey::releasedAfterSilence()
{
    QFETCH(QString, slot);
    // This local count hides the samples() helper inside the function.
    QFETCH(int, samples);
    QFETCH(QStringList, expected);

    // The clock seam stands still; the release timer runs on real time.
    ZovTest::tickClockMs() = 100000;
    SimulateCtrlKey key(21, true);
    // All samples carry the same time, so no repeat can come due and only the number of samples
    // decides whether the key is pressed.
    for (int i = 0; i < samples; ++i) {
        if (slot == QLatin1String("high"))
            key.preesHightKey(kHome, qint64(ZovTest::tickClockMs()));
        else
            key.preesLowKey(kHome, qint64(ZovTest::tickClockMs()));
    }
    QElapsedTimer sinceLastSample;
    sinceLastSample.start();
    settle();

    // The timeout message prints the held key in decimal: 16777232 for kHome after five samples, 0
    // after two, since no key was held yet.
    const QString timeoutLine = slot == QLatin1String("high")
            ? QStringLiteral("onHightKeyTimeout %1").arg(samples >= 5 ? kHome : 0u)
            : QStringLiteral("onLowKeyTimeout %1").arg(samples >= 5 ? kHome : 0u);
    // Must be set up before the timer fires. Qt Test fails the test if the announced message
    // doesn't appear.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(timeoutLine));
    QTRY_VERIFY_WITH_TIMEOUT(log().size() == expected.size(), 5000);
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLastSample.elapsed() >= 700, qPrintable(QString::number(sinceLastSample.elapsed())));
    // Lets any surplus event arrive before the exact comparison, since the wait above stops as
    // soon as the expected number of lines is there.
    settle();
    QCOMPARE(log(), expected);
    QCOMPARE(key.hightKey(), 0u);
    QCOMPARE(key.lowKey(), 0u);
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_SimulateCtrlKey>(argc, argv, prepareRoot);
}

#include "tst_SimulateCtrlKey.moc"
