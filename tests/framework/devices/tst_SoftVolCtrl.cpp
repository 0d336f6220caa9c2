/*
 * Checks how SoftVolCtrl opens a mixer element, writes levels to it, ramps upwards and mutes, by
 * comparing what a FakeMixer recorded with the volume the control reports. A typical test adds an
 * element, builds a control on it, calls the setters and then looks at the element's writes. The
 * fake and its elements have to be in place before the control, because the control opens the
 * mixer in its constructor. Ramps are mostly stepped by hand: the test advances a clock shared by
 * fake and control, then calls onAutoVolumeTimer() itself. One test lets the real timer run
 * instead, and another drops the fake.
 */
#include "SoftVolCtrl.h"

#include "FakeMixer.h"
#include "SystemHelpers.h"
#include "ZovTestSupport.h"

#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

const char *const kStream = "plug:softvol";
const char *const kControl = "softmaster";

// A SoftVolCtrl whose ramp clock the test moves by hand.
class ManualClockVolCtrl : public SoftVolCtrl
{
public:
    ManualClockVolCtrl(const char *stream, const char *control, const quint64 *clock)
        : SoftVolCtrl(stream, control)
        , m_clock(clock)
    {
    }

protected:
    // Reads through the pointer on every call, so moving the test's counter is enough to move the
    // ramp. The counter has to outlive the control.
    quint64 tickCount() const override { return *m_clock; }

private:
    const quint64 *m_clock;
};

// Finds the timer through the QObject tree, which works only while it is a child of the control.
// Having no timer at all counts as not running.
bool rampRunning(SoftVolCtrl &ctrl)
{
    QTimer *timer = ctrl.findChild<QTimer *>();
    return timer && timer->isActive();
}

// Expected debug line for a failed open. QTest::ignoreMessage compares the whole text, so spelling
// and the double space must match the logged line exactly.
QByteArray failureLine(const char *stream, const char *control)
{
    return QByteArray("ALSAMixerOpen filed, stream name: ") + stream + "  ctrl name: " + control;
}

} // namespace

class tst_SoftVolCtrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensElementOnDefault_data();
    void opensElementOnDefault();
    void openFailures_data();
    void openFailures();
    void withoutSoundCardStaysSilent();
    void failedRangeQueryDropsWrites();
    void destructorClosesMixer();

    void rampWritesRisingCurveOnTicks();
    void rampRunsOnItsTimer();
    void rampOrDirect_data();
    void rampOrDirect();
    void lowerVolumeStopsRamp();
    void writesAreClampedToRange_data();
    void writesAreClampedToRange();

    void muteHoldsMinimumAndKeepsVolume_data();
    void muteHoldsMinimumAndKeepsVolume();
    void unmuteRampsBack();

    void controlFunctionsReportMissingDevice();

private:
    // Lives for one test or one data row. Controls are locals of the test functions, so they are
    // destroyed before cleanup() drops the mixer they use.
    std::unique_ptr<FakeMixer> m_mixer;
    // Milliseconds, moved only by the tests. The fake stamps writes with it and ManualClockVolCtrl
    // measures ramps with it, so both agree on the time.
    quint64 m_clock = 0;
};

void tst_SoftVolCtrl::initTestCase()
{
    // The unit's soft-volume PCMs, here without a sound card under them;
    // the control device points at a card no machine has.
    QFile rc(QDir::homePath() + "/.asoundrc");
    // The text reaches the disk when rc is closed at the end of this function, before any test
    // opens a PCM.
    QVERIFY(rc.open(QIODevice::WriteOnly));
    rc.write("ctl.!default { type hw card 31 }\n"
             "pcm.!default { type null }\n"
             "pcm.softvol { type null }\n"
             "pcm.softvol1 { type null }\n");
}

// QtTest runs this before every test function and every data row, so recorded writes, open counts
// and the clock never carry over.
void tst_SoftVolCtrl::init()
{
    m_mixer.reset(new FakeMixer);
    m_clock = 0;
    m_mixer->clock = [this] { return m_clock; };
}

void tst_SoftVolCtrl::cleanup()
{
    // Dropping the fake here means the next init() never has two of them alive, since reset(new
    // ...) builds the new object before deleting the old one.
    m_mixer.reset();
}

void tst_SoftVolCtrl::opensElementOnDefault_data()
{
    QTest::addColumn<QVector<long>>("channels");
    QTest::addColumn<int>("volume");

    QTest::newRow("stereo") << QVector<long>{120, 120} << 120;
    QTest::newRow("mono") << QVector<long>{120} << 120;
    // The first playback channel's level counts.
    QTest::newRow("left and right differ") << QVector<long>{120, 80} << 120;
    // With no channel to read, the volume is -1, which keeps it apart from a real level of 0.
    QTest::newRow("no playback channel") << QVector<long>{} << -1;
}

void tst_SoftVolCtrl::opensElementOnDefault()
{
    QFETCH(QVector<long>, channels);
    QFETCH(int, volume);

    // The element starts at level 0 and its channels are then replaced, so a volume of 120 can
    // only have come from the channel list.
    m_mixer->addElement("softmaster1", 0, 255, 0).channels = channels;
    SoftVolCtrl ctrl("plug:softvol1", "softmaster1");
    QCOMPARE(ctrl.getVolume(), volume);
    QCOMPARE(ctrl.isMute(), false);
    // The mixer is attached to the default card, not to the stream name given to the constructor.
    QCOMPARE(m_mixer->attachedCard(), QStringLiteral("default"));
    QCOMPARE(m_mixer->opened(), 1);
    QCOMPARE(m_mixer->closed(), 0);
    // Opening only reads the level; it must not change what is playing.
    QVERIFY(m_mixer->element("softmaster1")->writes.isEmpty());
}

void tst_SoftVolCtrl::openFailures_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<int>("failStep");
    // Number of mixers opened, and therefore also closed, by the time the constructor returns. It
    // is 0 for a missing stream because the stream is checked before a mixer is opened.
    QTest::addColumn<int>("mixersOpened");

    QTest::newRow("missing control") << QByteArray(kStream) << QByteArray("nosuch")
                                     << int(FakeMixer::NoFailure) << 1;
    QTest::newRow("missing stream") << QByteArray("plug:nosuch") << QByteArray(kControl)
                                    << int(FakeMixer::NoFailure) << 0;
    QTest::newRow("mixer open fails") << QByteArray(kStream) << QByteArray(kControl)
                                      << int(FakeMixer::OpenStep) << 0;
    QTest::newRow("attach fails") << QByteArray(kStream) << QByteArray(kControl)
                                  << int(FakeMixer::AttachStep) << 1;
    QTest::newRow("register fails") << QByteArray(kStream) << QByteArray(kControl)
                                    << int(FakeMixer::RegisterStep) << 1;
    QTest::newRow("load fails") << QByteArray(kStream) << QByteArray(kControl)
                                << int(FakeMixer::LoadStep) << 1;
}

void tst_SoftVolCtrl::openFailures()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, control);
    QFETCH(int, failStep);
    QFETCH(int, mixersOpened);

    // The element exists in every row, so a missing write later comes from the failed open and not
    // from a missing target.
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 120);
    m_mixer->failAt(FakeMixer::Step(failStep), -5);
    // Must come before the constructor, which logs the line. QtTest also fails the test if the
    // message never appears, so this checks the logging too.
    QTest::ignoreMessage(QtDebugMsg, failureLine(stream, control).constData());
    SoftVolCtrl ctrl(stream.constData(), control.constData());

    QCOMPARE(ctrl.getVolume(), 0);
    QCOMPARE(m_mixer->opened(), mixersOpened);
    QCOMPARE(m_mixer->closed(), mixersOpened);   // nothing left open

    // After a failed open the setters still have to be harmless. setVolume() stores 200, while
    // muting, unmuting and setVolume_direct(30) leave that stored volume alone.
    ctrl.setVolume(200, false);
    ctrl.setMute(true);
    ctrl.setMute(false);
    ctrl.setVolume_direct(30);
    QVERIFY(element.writes.isEmpty());
    QCOMPARE(ctrl.getVolume(), 200);
}

void tst_SoftVolCtrl::withoutSoundCardStaysSilent()
{
    m_mixer.reset();   // libasound's own mixer calls
    QTest::ignoreMessage(QtDebugMsg, failureLine(kStream, kControl).constData());
    SoftVolCtrl ctrl(kStream, kControl);
    QCOMPARE(ctrl.getVolume(), 0);
    QCOMPARE(ctrl.VyrALSADuckMixerGetVolume(), 0);
    ctrl.setVolume(20, false);
    QCOMPARE(ctrl.getVolume(), 20);
}

void tst_SoftVolCtrl::failedRangeQueryDropsWrites()
{
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 120);
    element.rangeFails = true;
    SoftVolCtrl ctrl(kStream, kControl);
    // The element was found but its range was not, which gives -1 rather than the 0 of a failed
    // open. Without a range there is nothing to clamp to, so writes are dropped.
    QCOMPARE(ctrl.getVolume(), -1);
    ctrl.setVolume(50, false);
    QVERIFY(element.writes.isEmpty());
}

void tst_SoftVolCtrl::destructorClosesMixer()
{
    m_mixer->addElement(kControl, 0, 255, 120);
    {
        SoftVolCtrl ctrl(kStream, kControl);
        QCOMPARE(m_mixer->closed(), 0);
    }
    QCOMPARE(m_mixer->closed(), 1);
}

void tst_SoftVolCtrl::rampWritesRisingCurveOnTicks()
{
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 0);
    m_clock = 1000;
    ManualClockVolCtrl ctrl(kStream, kControl, &m_clock);

    // Starting a ramp writes nothing by itself; the first level goes out on the first tick.
    ctrl.setVolume(100, true);
    QVERIFY(rampRunning(ctrl));
    QVERIFY(element.writes.isEmpty());
    // Ten ticks of 25 ms cover the 250 ms ramp. getVolume() gives the target of 100 throughout,
    // not the level reached so far.
    for (int tick = 1; tick <= 10; ++tick) {
        m_clock = 1000 + quint64(tick) * 25;
        QCOMPARE(ctrl.getVolume(), 100);
        ctrl.onAutoVolumeTimer();
    }

    // The steps shrink from 14 at the start to 4 at the end, and the tick at 250 ms lands exactly
    // on the target and stops the timer.
    QCOMPARE(element.values(), (QList<long>{14, 28, 41, 53, 64, 74, 83, 91, 96, 100}));
    for (int i = 0; i < element.writes.size(); ++i)
        QCOMPARE(element.writes.at(i).timeMs, quint64(1000 + (i + 1) * 25));
    QVERIFY(!rampRunning(ctrl));
    QCOMPARE(element.channels, (QVector<long>{100, 100}));
}

void tst_SoftVolCtrl::rampRunsOnItsTimer()
{
    // Real time replaces the manual clock here, so write stamps can be compared with start.
    m_mixer->clock = GetTickCountMs;
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 20);
    SoftVolCtrl ctrl(kStream, kControl);

    const quint64 start = GetTickCountMs();
    ctrl.setVolume(200, true);
    // Runs the event loop while waiting, which lets the timer fire. The 5 seconds are only an
    // upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!rampRunning(ctrl), 5000);

    const QList<long> values = element.values();
    QVERIFY(values.size() >= 2);
    QCOMPARE(values.last(), 200L);
    // Each write has to be higher than the one before. Exact values are not compared, because they
    // depend on when the timer really fires.
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values.at(i) > values.at(i - 1), qPrintable(QString::number(i)));
    QVERIFY(values.first() > 20);
    QVERIFY(element.writes.first().timeMs - start >= 24);
    // The target may not be reached before the full 250 ms have passed, however the ticks fall.
    QVERIFY(element.writes.last().timeMs - start >= 250);
}

void tst_SoftVolCtrl::rampOrDirect_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<bool>("ramped");

    // The limit is a rise of more than 5: 10 to 15 is written at once, 10 to 16 ramps.
    QTest::newRow("rise by 5 is direct") << 10 << 15 << true << false;
    QTest::newRow("rise by 6 ramps") << 10 << 16 << true << true;
    QTest::newRow("lowering is direct") << 50 << 20 << true << false;
    QTest::newRow("same value is direct") << 50 << 50 << true << false;
    QTest::newRow("not smooth is direct") << 10 << 90 << false << false;
}

void tst_SoftVolCtrl::rampOrDirect()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, smooth);
    QFETCH(bool, ramped);

    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, from);
    ManualClockVolCtrl ctrl(kStream, kControl, &m_clock);
    ctrl.setVolume(to, smooth);
    QCOMPARE(ctrl.getVolume(), to);
    QCOMPARE(rampRunning(ctrl), ramped);
    if (ramped) {
        QVERIFY(element.writes.isEmpty());
        // A single late tick at the end of the ramp goes straight to the target, so ramped rows
        // also end with exactly one write.
        m_clock += 250;
        ctrl.onAutoVolumeTimer();
    }
    QCOMPARE(element.values(), QList<long>{to});
}

void tst_SoftVolCtrl::lowerVolumeStopsRamp()
{
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 0);
    ManualClockVolCtrl ctrl(kStream, kControl, &m_clock);
    ctrl.setVolume(100, true);
    m_clock += 25;
    ctrl.onAutoVolumeTimer();
    // Lowering is direct even with smooth set, so it has to cancel the ramp. Otherwise later ticks
    // would pull the level back up towards 100.
    ctrl.setVolume(5, true);
    QVERIFY(!rampRunning(ctrl));
    QCOMPARE(element.values(), (QList<long>{14, 5}));
    QCOMPARE(ctrl.getVolume(), 5);
}

void tst_SoftVolCtrl::writesAreClampedToRange_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<long>("written");

    QTest::newRow("above max") << 300 << 255L;
    QTest::newRow("below min") << -4 << 0L;
    QTest::newRow("inside") << 77 << 77L;
}

void tst_SoftVolCtrl::writesAreClampedToRange()
{
    QFETCH(int, volume);
    QFETCH(long, written);

    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 100);
    SoftVolCtrl ctrl(kStream, kControl);
    ctrl.setVolume(volume, false);
    QCOMPARE(element.values(), QList<long>{written});
    // Only the written level is clamped. The control keeps the requested number, so after 300 the
    // element holds 255 while getVolume() returns 300.
    QCOMPARE(ctrl.getVolume(), volume);
}

void tst_SoftVolCtrl::muteHoldsMinimumAndKeepsVolume_data()
{
    QTest::addColumn<long>("min");
    // Muting writes the lowest level of the element's range, which is 10 and not 0 when the range
    // starts at 10.
    QTest::addColumn<long>("held");

    QTest::newRow("range from 0") << 0L << 0L;
    QTest::newRow("range from 10") << 10L << 10L;
}

void tst_SoftVolCtrl::muteHoldsMinimumAndKeepsVolume()
{
    QFETCH(long, min);
    QFETCH(long, held);

    FakeMixer::Element &element = m_mixer->addElement(kControl, min, 255, 120);
    ManualClockVolCtrl ctrl(kStream, kControl, &m_clock);
    ctrl.setMute(true);
    QVERIFY(ctrl.isMute());
    QCOMPARE(element.values(), QList<long>{held});

    // While muted, both smooth and direct changes are only remembered: no write, no ramp, and the
    // last one wins.
    ctrl.setVolume(80, true);
    ctrl.setVolume(90, false);
    QCOMPARE(ctrl.getVolume(), 90);
    QCOMPARE(element.values(), QList<long>{held});
    QCOMPARE(element.channels, (QVector<long>{held, held}));
    QVERIFY(!rampRunning(ctrl));
}

void tst_SoftVolCtrl::unmuteRampsBack()
{
    FakeMixer::Element &element = m_mixer->addElement(kControl, 0, 255, 100);
    ManualClockVolCtrl ctrl(kStream, kControl, &m_clock);
    ctrl.setVolume(100, true);   // no change: direct
    element.writes.clear();

    ctrl.setMute(true);
    ctrl.setVolume(100, true);
    // Set before unmuting, because the ramp counts its 250 ms from the moment it starts.
    m_clock = 5000;
    ctrl.setMute(false);
    QVERIFY(!ctrl.isMute());
    QVERIFY(rampRunning(ctrl));
    for (int tick = 1; tick <= 10; ++tick) {
        m_clock = 5000 + quint64(tick) * 25;
        ctrl.onAutoVolumeTimer();
    }
    // The leading 0 is the write made by muting. The setVolume(100) while muted adds none, and
    // unmuting then follows the same curve as a rise from 0 to 100.
    QCOMPARE(element.values(), (QList<long>{0, 14, 28, 41, 53, 64, 74, 83, 91, 96, 100}));
    QVERIFY(!rampRunning(ctrl));

    // a small volume comes back at once
    ctrl.setMute(true);
    // Coming back from 0 to 4 is a rise of no more than 5, so unmuting writes it directly.
    ctrl.setVolume(4, false);
    element.writes.clear();
    ctrl.setMute(false);
    QVERIFY(!rampRunning(ctrl));
    QCOMPARE(element.values(), QList<long>{4});
}

void tst_SoftVolCtrl::controlFunctionsReportMissingDevice()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // Empties stdio's buffer while descriptor 1 is still the real output, so earlier text does not
    // end up in the file.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    // Results are collected here and checked only after stdout is restored. A failing QVERIFY
    // returns at once and would leave the output going to the file.
    const int setResult = SoftVolCtrl::amixer_set_value("softmaster", "10");
    char buffer[64] = "unchanged";
    const int getResult = SoftVolCtrl::amixer_get_value("softmaster", buffer);
    const int csetBadId = SoftVolCtrl::amixer_cset("no such id", "10");
    const int csetNoDevice = SoftVolCtrl::amixer_cset("name='softmaster'", "10");
    // Pushes the captured text into the file before descriptor 1 is switched back.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, so the position is at the end of
    // the printed text and has to be rewound.
    file.seek(0);
    const QByteArray printed = file.readAll();

    QVERIFY(setResult < 0);
    QVERIFY(getResult < 0);
    // A failed read must leave the caller's buffer as it was.
    QCOMPARE(QByteArray(buffer), QByteArray("unchanged"));
    QCOMPARE(csetBadId, -1);
    QCOMPARE(csetNoDevice, -1);
    // Only the beginning is compared, as the error text after it is left open.
    QVERIFY2(printed.startsWith("Control default open error: "), printed.constData());
}

QTEST_GUILESS_MAIN(tst_SoftVolCtrl)

#include "tst_SoftVolCtrl.moc"
