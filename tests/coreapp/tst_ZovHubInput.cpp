/*
 * Drives one live hub with injected keys, keys sent to a widget and touches, then compares two
 * records: the events logged by the stub plugins and the input noted by a key-sink window.
 * initTestCase brings the hub up and opens its input gate for the tests that follow, so tests
 * share the hub, its tags, its app-state bits and the sink, and a test that changes these puts
 * them back itself. Time runs on a test clock that tests move by hand, apart from two window
 * hand-offs that wait on the real clock. Results are often copied and the hub restored before the
 * checks, because a failed check returns at once.
 */
#include "KeyTestHelpers.h"
#include "TestWindow.h"
#include "UpdateDialog.h"
#include "ZovBeep.h"
#include "ZovChooseDialog.h"
#include "ZovTestSupport.h"

#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTest>

// The main program's input gate and key dispatch: what passes while the unit
// starts, while the screen is off and during a window effect; the system keys
// with the events they send and whether the focused widget still gets them;
// volume steps, mode-key cycling, media keys and the key beep.
using namespace HubTest;
using namespace KeyTest;

namespace {

// Held as int because clickKey and the data rows pass keys as int. The sink logs keys in hex
// without prefix or leading zero, so this one shows up there as 100117e.
const int kModeKey = 0x0100117E;

// Run a second time with a sound processor fitted (ZOV_TEST_SOUND_TYPE).
int soundType()
{
    // An unset or non-numeric variable yields 0, which the tests take as no sound processor; a
    // value above 0 switches the expectations in autoRepeat and volume.
    return qEnvironmentVariableIntValue("ZOV_TEST_SOUND_TYPE");
}

// Run once more with the Bluetooth music app (ZOV_TEST_FACTORY_CONFIG).
bool btMusicApp()
{
    // Decides which of two expected events the phone rows of modeKey_data carry, so it has to
    // agree with the configuration that prepareRoot wrote for the same run.
    return ZovTest::factoryConfigHas("EnableBTMusicApp=1");
}

// Lays out the files the hub finds when it starts and is handed to runHubTests for that purpose.
// The steps are chained with &&, so the first failure skips the remaining ones and the function
// returns false.
bool prepareRoot()
{
    // The same soundType() that picks the expected results is written into the product file here,
    // so the hub's configuration and the expectations cannot drift apart.
    const QByteArray product = "LauncherName=Launcher\nProductType=1\nRadioType=1\nSoundType="
            + QByteArray::number(soundType()) + '\n';
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product)
            && ZovTest::writeFactoryConfigFromEnv()
            && ZovTest::writeFile(QStringLiteral("/dev/tty10"), "");
    // These names are the first word of the lines appEvents() returns: Melodeck logs what is sent
    // to app 2, Tunerix to 6, Cinevra to 7. The expected strings depend on this spelling.
    for (const char *name : { "Launcher", "Setting", "Pelmora", "Kanvio", "Melodeck", "Cinevra",
                              "Tunerix", "BlueTooth", "Avin", "ZovCarPlay", "ZovCarLife",
                              "Panelcast" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// Events from apps to apps as the stub plugins logged them: show requests,
// keys and settings requests.
QStringList appEvents()
{
    QStringList lines;
    // Keeps the log order, so the comparisons also check the order of events. The spaces around
    // each number make it match as a whole field and not as part of a longer number. In an
    // expected line such as "Setting event 51006 1 8 16777329 1 " the 8 is the receiving app,
    // 16777329 is key 0x1000071 in decimal and the final 1 means pressed, 0 released.
    for (const QString &line : ZovTest::stubLog()) {
        if (line.contains(QLatin1String(" event 51001 ")) || line.contains(QLatin1String(" event 51006 "))
                || line.contains(QLatin1String(" event 51009 ")))
            lines << line;
    }
    return lines;
}

// One request to the tone device as ZovBeep issued it, kept raw so that beep() can check the
// descriptor, the request code and the packed argument separately.
struct ToneCall {
    int fd;
    unsigned long request;
    unsigned long argument;
};

// recordTone is installed as a plain function pointer and can carry no context, so its record
// lives in a function-local static. init() empties it before each test and each data row;
// otherwise beeps from earlier rows would be counted.
QList<ToneCall> &toneCalls()
{
    static QList<ToneCall> calls;
    return calls;
}

// Stands in for the ioctl and makes no sound. It returns 0, the success value of ioctl, so the
// caller sees a tone that was accepted.
int recordTone(int fd, unsigned long request, unsigned long argument)
{
    toneCalls().append({ fd, request, argument });
    return 0;
}

// Delivers injected keys and the events they post.
void inject(int key, bool autoRepeat = false)
{
    // Press and release are delivered separately, so whatever the press posts has been handled
    // before the release enters the queue. The auto-repeat flag applies to the press alone.
    hub()->simulateKey(unsigned(key), true, autoRepeat);
    deliverPosted();
    hub()->simulateKey(unsigned(key), false, false);
    deliverPosted();
}

// A move of the finger that is down, straight to the widget.
void moveTouch(QWidget *widget, const QPoint &pos)
{
    // A move has no button that caused it, hence NoButton, while the held left button goes into
    // the buttons argument. That second value is what marks the move as a drag with the finger
    // down.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent still runs through the application's notify and event filters, so the move can be
    // held back before the widget gets it, which screenOffFirstTouchWakes relies on.
    QCoreApplication::sendEvent(widget, &move);
}

// The outside effect process, played by its peer: started and attached to
// the hand-off lock.
bool startEffectPeer(QProcess &peer)
{
    // The peer gets this path as its argument and reports by writing "ready" as the first line.
    // The file is opened afresh on each poll because the peer writes it while the test is already
    // waiting.
    const QString record = QDir::temp().filePath(QStringLiteral("effect-peer.log"));
    ZovTest::setProgram(peer, ZovTest::binPath("/zov-effect-peer"), { record });
    peer.start();
    // The && keeps a peer that failed to start from costing the second ten seconds. A false result
    // has to stop the test, since without an attached peer there is no hand-off to observe.
    return peer.waitForStarted(10000) && QTest::qWaitFor([&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == "ready";
    }, 10000);
}

// Counts the paint events a widget gets: it reached the screen.
class PaintCounter : public QObject
{
public:
    // The filter lasts as long as both objects do: Qt drops it when the counter is destroyed.
    // Declare the counter after the widget, as dialogDuringWindowEffect does, so that it goes
    // first. No Q_OBJECT is needed, as the class adds no signals or slots.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event travel on. Returning true would swallow the paint, and
        // the widget being watched would not be drawn.
        return false;
    }
};

void setLinkSound(int status)
{
    // The slot is called by name, so a renamed slot or changed argument types show up as a failed
    // check at run time and not at compile time. A QVERIFY in a helper returns from the helper
    // only; the calling test is marked failed but goes on.
    QVERIFY(QMetaObject::invokeMethod(hub(), "onLinkStatusChange", Q_ARG(int, 0), Q_ARG(int, status)));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order.
// initTestCase and cleanupTestCase run once, init and cleanup around each data row, and a slot
// ending in _data supplies the rows for its namesake. Since the class is declared in a source
// file, the moc output has to be included at the end of it.
class tst_ZovHubInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void nothingBeforeStartup();
    void injectedKeysReachBothStages();
    void screenOffFirstTouchWakes();
    void inputDroppedDuringWindowEffect();
    void dialogDuringWindowEffect_data();
    void dialogDuringWindowEffect();
    void powerDownReleaseLost_data();
    void powerDownReleaseLost();
    void keyTable_data();
    void keyTable();
    void autoRepeat();
    void userInputRestartsRestoreTimer();
    void headlightKey();
    void homeBackAndEnterOnWindows();
    void enterClicksItemView();
    void knobOverExclusiveChoices_data();
    void knobOverExclusiveChoices();
    void knobAfterDialogButtonsHidden();
    void volume_data();
    void volume();
    void modeKey_data();
    void modeKey();
    void modeKeyGuard();
    void mediaKeys_data();
    void mediaKeys();
    void beep_data();
    void beep();

private:
    // The window that holds the focus in most tests. Its list `seen` is the record of what got
    // past the gate and the key dispatch, for example "press 1000030" or "touch release".
    KeySink m_sink;
    // Widgets that cleanup() deletes, even when a check ended the test early. A QPointer turns
    // null once its widget is gone, so a test may delete its own window first, as modeKey does,
    // without a double delete.
    QList<QPointer<QWidget>> m_windows;
    // What came through while input was still closed. It is gathered in initTestCase and kept in
    // members because init() clears the sink and the stub log before the first test function can
    // look at them.
    QStringList m_beforeStartup;
    QStringList m_beforeStartupEvents;
};

// Starts the hub under test control. Clock, tone recorder and delays are set before the two init
// steps so that start-up already runs with them, and the closed-gate samples are taken between
// those steps and the moment the gate opens.
void tst_ZovHubInput::initTestCase()
{
    ZovTest::useTickClock(true);
    ZovBeep::setToneIoctl(recordTone);
    ZovHub::setModeAppRestoreDelay(3600000);   // no window comes back during the tests
    QVERIFY(showKeyWindow(&m_sink));

    // Input stays closed until the start-up timer fires (held closed here
    // while the checks run, however slow the machine).
    ZovHub::setStartupInputDelay(3600000);
    // After both steps the gate is still shut, since only the start-up timer opens it. onEndInit
    // is left until input is enabled.
    hub()->onFirstInit();
    hub()->onSecondInit();
    QVERIFY(!hub()->isInputEnabled());
    // Start-up itself may make the plugins log events, so the log is emptied right before the
    // probes. What it holds afterwards comes from the F1 key, the click and the injected Music
    // key.
    ZovTest::clearStubLog();
    clickKey(&m_sink, Qt::Key_F1);
    QTest::mouseClick(&m_sink, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(&m_sink));
    inject(Qt::Key_Music);
    m_beforeStartup = m_sink.seen;
    m_beforeStartupEvents = appEvents();
    // Checked a second time after sampling: had the gate opened meanwhile, empty samples would
    // prove nothing about a closed gate.
    QVERIFY(!hub()->isInputEnabled());

    // Setting the delay also takes effect on the start-up already under way: no init step is
    // repeated, yet the gate opens within the wait. The 30 seconds are only an upper bound for
    // slow machines.
    ZovHub::setStartupInputDelay(1000);
    QVERIFY(QTest::qWaitFor([] { return hub()->isInputEnabled(); }, 30000));
    hub()->onEndInit();
}

void tst_ZovHubInput::init()
{
    // Focus and events left over from the previous row are settled first and the records cleared
    // last. In the other order a late event would land in the new row's lists.
    QVERIFY(QTest::qWaitForWindowActive(&m_sink));
    deliverPosted();
    ZovTest::clearStubLog();
    m_sink.seen.clear();
    toneCalls().clear();
}

void tst_ZovHubInput::cleanup()
{
    // Runs after failed rows too. Deleting a null pointer has no effect, so windows that are
    // already gone need no test.
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    // Home may leave the unit's own windows only, as on the unit.
    if (!m_sink.isVisible())
        m_sink.show();
    // The next init() waits for this window to become active, and window-system keys reach the
    // sink only while it has the focus.
    m_sink.activateWindow();
}

void tst_ZovHubInput::cleanupTestCase()
{
    // Puts the real tone call and the real clock back, as both settings are static and would
    // outlast this object.
    ZovBeep::setToneIoctl(nullptr);
    ZovTest::useTickClock(false);
}

void tst_ZovHubInput::nothingBeforeStartup()
{
    // The samples come from initTestCase. The same F1 key and click are then repeated with the
    // gate open, which shows that the empty lists were the gate's work and not that of a sink that
    // hears nothing.
    QCOMPARE(m_beforeStartup, QStringList());
    QCOMPARE(m_beforeStartupEvents, QStringList());

    clickKey(&m_sink, Qt::Key_F1);
    QTest::mouseClick(&m_sink, Qt::LeftButton);
    QCOMPARE(m_sink.seen, QStringList({ "press 1000030", "release 1000030", "touch press",
                                        "touch release" }));
}

void tst_ZovHubInput::injectedKeysReachBothStages()
{
    // From the window system's queue like a hardware key: the gate, the
    // dispatch, then the focused widget.
    inject(Qt::Key_Music);
    // Music is a system key: its press is used up by the dispatch, which turns it into a show
    // request for app 2, and only the release goes on to the widget. F2 has no such meaning, so
    // both halves arrive. The sink's list is not cleared in between and therefore grows.
    QCOMPARE(appEvents(), QStringList{ "Melodeck event 51001 10 2 0 0 " });
    QCOMPARE(m_sink.seen, QStringList{ "release 10000fd" });
    inject(Qt::Key_F2);
    QCOMPARE(m_sink.seen, QStringList({ "release 10000fd", "press 1000031", "release 1000031" }));
}

void tst_ZovHubInput::screenOffFirstTouchWakes()
{
    // The touch that wakes the screen must not operate what lies beneath it. Press, move and
    // release are all withheld from the sink, and the screen-off bit falls with the release, not
    // with the press. The F3 key sent in the middle is the only input the sink sees.
    hub()->addAppStates(APP_STATE_SCREEN_OFF);
    QTest::mousePress(&m_sink, Qt::LeftButton);
    moveTouch(&m_sink, QPoint(20, 20));
    QCOMPARE(hub()->getAppStatesWord() & APP_STATE_SCREEN_OFF, quint64(APP_STATE_SCREEN_OFF));
    // Keys still pass while the screen is off.
    clickKey(&m_sink, Qt::Key_F3);
    QTest::mouseRelease(&m_sink, Qt::LeftButton);
    QCOMPARE(hub()->getAppStatesWord() & APP_STATE_SCREEN_OFF, quint64(0));
    QCOMPARE(m_sink.seen, QStringList({ "press 1000032", "release 1000032" }));

    // With the screen on again an ordinary click must arrive complete, which shows that the
    // withheld touch left nothing blocked.
    m_sink.seen.clear();
    QTest::mouseClick(&m_sink, Qt::LeftButton);
    QCOMPARE(m_sink.seen, QStringList({ "touch press", "touch release" }));
}

void tst_ZovHubInput::inputDroppedDuringWindowEffect()
{
    // The outside effect process takes the screen; a snapshot of the next
    // window makes the hand-off last 700 ms.
    QProcess peer;
    QVERIFY(startEffectPeer(peer));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-20.bmp"), "x"));

    auto *window = new TestWindow(20);
    m_windows << window;
    bool effecting = false;
    // Fires inside window->show(), because the hand-off processes events while it waits. 100 ms
    // falls well within the 700 ms that the snapshot makes it last.
    QTimer::singleShot(100, this, [&] {
        effecting = ZovWindowManager::isWindowEffecting();
        hub()->simulateKey(Qt::Key_Video, true, false);
        hub()->simulateKey(Qt::Key_Video, false, false);
        // The injected keys have to be delivered while the effect is still running. Left in the
        // queue, they would meet the gate after it had opened again and would be let through.
        QCoreApplication::sendPostedEvents();
        clickKey(&m_sink, Qt::Key_F4);
        QTest::mouseClick(&m_sink, Qt::LeftButton);
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Waite Event Ticks \\d+$")));
    ZovTest::useTickClock(false);   // the hand-off waits on the real clock
    window->show();
    ZovTest::useTickClock(true);
    // No event loop runs between show() and this check, so a true value means the timer's input
    // really was sent during the hand-off. Without it the empty lists below could pass for the
    // wrong reason.
    QVERIFY(effecting);
    QVERIFY(!ZovWindowManager::isWindowEffecting());
    // Flushes what might have been held back. Input during an effect is to be dropped, not
    // delayed, so nothing may turn up now either.
    deliverPosted();
    QCOMPARE(appEvents(), QStringList());
    QCOMPARE(m_sink.seen, QStringList());

    peer.kill();
    peer.waitForFinished(10000);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/app-20.bmp")));
}

void tst_ZovHubInput::dialogDuringWindowEffect_data()
{
    QTest::addColumn<bool>("snapshot");   // the hand-off waits with events processed

    // With a snapshot the question opens from inside the hand-off; without one, the hand-off
    // handles no events and the question opens once show() has returned.
    QTest::newRow("snapshot of the shown window") << true;
    QTest::newRow("no snapshot") << false;
}

// A question a timer opens while a window switch hands the screen to the
// effect process (as the auto-copy question of a mounted disk does): the
// hand-off ends, the question is drawn and a tap on its Ok answers it.
void tst_ZovHubInput::dialogDuringWindowEffect()
{
    QFETCH(bool, snapshot);

    QProcess peer;
    QVERIFY(startEffectPeer(peer));
    const QString snapshotFile = QStringLiteral("/tmp/app-22.bmp");
    if (snapshot)
        QVERIFY(ZovTest::writeFile(snapshotFile, "x"));
    // A dialog is drawn on the shown screen only.
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    // Runs on each way out, including a failed check. The test clock comes back first, and the
    // peer is ended while its QProcess object still exists, as the guard was declared after it.
    const auto tidy = qScopeGuard([&] {
        ZovTest::useTickClock(true);
        QFile::remove(ZovTest::rootPath(snapshotFile));
        manager->hide();
        peer.kill();
        peer.waitForFinished(10000);
    });
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // Starts with the opposite of the expected value, and effectingWhileOpen starts as true, so a
    // callback that never ran cannot satisfy the checks. The -2 in answer lies outside the
    // dialog's results, Rejected 0 and Accepted 1, and means no answer yet.
    bool openedInHandOff = !snapshot;
    bool effectingWhileOpen = true;
    bool drawn = false;
    int answer = -2;
    QTimer::singleShot(0, this, [&] {
        // Sampled before the dialog exists, as opening it is what brings the hand-off to an end.
        // The inner timer then samples again with the question open and must find no effect
        // running.
        openedInHandOff = ZovWindowManager::isWindowEffecting();
        ZovChooseDialog ask(manager);
        ask.setTipsText(QStringLiteral("Copy the update on this disk into the system?"));
        PaintCounter counter(&ask);
        // Queued before showModel(), which returns only when the dialog closes, so the callback
        // runs inside it. Naming the dialog as the context cancels the callback if the dialog goes
        // first.
        QTimer::singleShot(0, &ask, [&] {
            effectingWhileOpen = ZovWindowManager::isWindowEffecting();
            // Waits for a real paint before tapping: a dialog can be open and still not be on the
            // screen while an effect process holds it.
            drawn = QTest::qWaitFor([&] { return counter.paints > 0; }, 5000);
            QTest::mouseClick(ask.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            // A tap not taken leaves it open: end it so that the switch ends.
            if (ask.result() != QDialog::Accepted)
                ask.reject();
        });
        answer = ask.showModel();
    });

    auto *window = new TestWindow(22);
    m_windows << window;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Waite Event Ticks \\d+$")));
    ZovTest::useTickClock(false);   // the hand-off waits on the real clock
    window->show();
    // In the snapshot row the answer is already there when show() returns. In the other row the
    // timer has yet to fire, and this wait supplies the event loop it needs.
    QTRY_VERIFY(answer != -2);

    QCOMPARE(openedInHandOff, snapshot);
    QVERIFY(!effectingWhileOpen);
    QVERIFY(drawn);
    QCOMPARE(answer, int(QDialog::Accepted));
    QVERIFY(!ZovWindowManager::isWindowEffecting());
    QVERIFY(ZovWindowManager::isAppVisible(22));
}

void tst_ZovHubInput::powerDownReleaseLost_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("longPress");   // the press switched the unit on
    QTest::addColumn<int>("tap");          // the key tapped next
    QTest::addColumn<bool>("screenOff");
    QTest::addColumn<QStringList>("events");

    // The power-down key's own short press does nothing while the unit is
    // on, so the mute key, whose press state it shares, is tapped next.
    const QStringList mute{ "Setting event 51006 1 8 16777329 1 " };
    const QStringList none;
    const int muteKey = Qt::Key_LaunchH;
    const int screenKey = Qt::Key_LaunchG;
    const int powerDownKey = Qt::Key_PowerDown;
    QTest::newRow("mute key, short press during an effect")
            << muteKey << false << muteKey << false << mute;
    QTest::newRow("mute key, long press switched the unit on")
            << muteKey << true << muteKey << false << mute;
    QTest::newRow("screen key, short press during an effect")
            << screenKey << false << screenKey << true << none;
    QTest::newRow("screen key, long press switched the unit on")
            << screenKey << true << screenKey << true << none;
    QTest::newRow("power-down key, short press during an effect")
            << powerDownKey << false << muteKey << false << mute;
    QTest::newRow("power-down key, long press switched the unit on")
            << powerDownKey << true << muteKey << false << mute;
}

// A power-down key released while a window switch holds the input gate:
// the release is dropped, and the key's next tap is a plain short press.
void tst_ZovHubInput::powerDownReleaseLost()
{
    QFETCH(int, key);
    QFETCH(bool, longPress);
    QFETCH(int, tap);
    QFETCH(bool, screenOff);
    QFETCH(QStringList, events);

    QProcess peer;
    QVERIFY(startEffectPeer(peer));
    // The snapshot must carry the id of the window about to be shown, or the hand-off would not
    // wait and leave no time for the release. A long press brings up music, a short one the test
    // window 21.
    const unsigned shown = longPress ? unsigned(APP_ID_MUSIC) : 21u;
    const QString snapshot = QStringLiteral("/tmp/app-%1.bmp").arg(shown);
    QVERIFY(ZovTest::writeFile(snapshot, "x"));
    // No later hand-off may wait for it on the stopped test clock.
    const auto removeSnapshot = qScopeGuard([&] { QFile::remove(ZovTest::rootPath(snapshot)); });
    // Remembered because the long-press rows make music the mode app; the code after the tap uses
    // it to put the former one back.
    const unsigned modeApp = hub()->getCurModeApp();

    // The finger lifts once the hand-off has begun; then the snapshot wait
    // ends on the test clock.
    bool lifted = false;
    QTimer lift;
    // With an interval of 0 the timer polls on each pass of the event loop and does nothing until
    // the hand-off has begun. It stops itself first, so the key is released once.
    connect(&lift, &QTimer::timeout, this, [&] {
        if (!ZovWindowManager::isWindowEffecting())
            return;
        lift.stop();
        hub()->simulateKey(unsigned(key), false, false);
        // Sends the release through the gate while the effect still holds it shut. Only after that
        // is the snapshot removed and the clock moved, since ending the wait first would let the
        // release through and spoil the case.
        QCoreApplication::sendPostedEvents();
        lifted = true;
        QFile::remove(ZovTest::rootPath(snapshot));
        ZovTest::tickClockMs() += 700;
    });
    lift.start(0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Waite Event Ticks \\d+$")));

    // Jumps ahead by 10 seconds so that earlier key presses lie well in the past, and keeps the
    // result as the time the key goes down.
    const quint64 start = ZovTest::tickClockMs() += 10000;
    if (longPress) {
        // Held while off: the unit comes on and shows the start-up app,
        // music.
        windowRequest(APP_ID_MUSIC, ZOV_REQUEST_MODE_APP);
        hub()->onPowerOff();
        deliverPosted();
        hub()->simulateKey(unsigned(key), true, false);
        deliverPosted();
        // An auto-repeat 1250 ms after the press counts as a long press and switches the unit on.
        // The window shown as a result starts the hand-off in which the release gets lost.
        ZovTest::tickClockMs() = start + 1250;
        hub()->simulateKey(unsigned(key), true, true);
        deliverPosted();
    } else {
        hub()->simulateKey(unsigned(key), true, false);
        deliverPosted();
        auto *window = new TestWindow(shown);
        m_windows << window;
        window->show();
    }
    deliverPosted();
    // Proves that the release was sent during a hand-off, then that the unit is on with a lit
    // screen, the state from which the tap is judged.
    QVERIFY(lifted);
    QVERIFY(hub()->getAppStatesWord() & APP_STATE_UNIT_ON);
    QVERIFY(!(hub()->getAppStatesWord() & APP_STATE_SCREEN_OFF));
    ZovTest::clearStubLog();

    // Two minutes on, a short tap.
    ZovTest::tickClockMs() += 120000;
    hub()->simulateKey(unsigned(tap), true, false);
    deliverPosted();
    // Read while the key is down. If the lost release had left the old press time in force, this
    // press would count as held for two minutes and could switch the unit off at once.
    const bool onWhilePressed = hub()->getAppStatesWord() & APP_STATE_UNIT_ON;
    // Released after 200 ms, well short of the 1250 ms used above for a long press.
    ZovTest::tickClockMs() += 200;
    hub()->simulateKey(unsigned(tap), false, false);
    deliverPosted();
    // States and events are copied before anything is restored. The checks come last because a
    // failing one returns, which would leave the next row with a dark screen, a switched-off unit
    // or another mode app.
    const quint64 states = hub()->getAppStatesWord();
    const QStringList seen = appEvents();

    hub()->onPowerOn();
    hub()->removeAppStates(APP_STATE_SCREEN_OFF);
    // A remembered APP_ID_MAIN stands for no mode app, so the present one is sent back; any other
    // id is requested again as the mode app.
    if (hub()->getCurModeApp() != modeApp) {
        if (modeApp == APP_ID_MAIN)
            windowRequest(hub()->getCurModeApp(), ZOV_REQUEST_BACK);
        else
            windowRequest(modeApp, ZOV_REQUEST_MODE_APP);
    }
    ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
    deliverPosted();
    peer.kill();
    peer.waitForFinished(10000);

    QVERIFY(onWhilePressed);
    QVERIFY(states & APP_STATE_UNIT_ON);
    QCOMPARE(bool(states & APP_STATE_SCREEN_OFF), screenOff);
    QCOMPARE(seen, events);
}

void tst_ZovHubInput::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("linked");         // tag 0x1100D
    QTest::addColumn<qulonglong>("states");   // app-state bits added for the row
    QTest::addColumn<bool>("carPlayLinked");  // tag 0x11001
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("widget");  // what the focused widget gets

    const QStringList none;
    // Expected sink entries for a key whose press and release both reach the widget. The second
    // helper is for keys whose press the dispatch uses up; their release still arrives.
    auto both = [](int key) {
        return QStringList{ QStringLiteral("press %1").arg(key, 0, 16),
                            QStringLiteral("release %1").arg(key, 0, 16) };
    };
    auto release = [](int key) { return QStringList{ QStringLiteral("release %1").arg(key, 0, 16) }; };

    // App shortcuts, from the launcher.
    QTest::newRow("music") << int(Qt::Key_Music) << 0u << 0ull << false
                           << QStringList{ "Melodeck event 51001 10 2 0 0 " } << release(Qt::Key_Music);
    QTest::newRow("video") << int(Qt::Key_Video) << 0u << 0ull << false
                           << QStringList{ "Cinevra event 51001 10 7 0 0 " } << release(Qt::Key_Video);
    QTest::newRow("bluetooth") << int(Qt::Key_Bluetooth) << 0u << 0ull << false
                               << QStringList{ "BlueTooth event 51001 10 3 0 0 " }
                               << release(Qt::Key_Bluetooth);
    QTest::newRow("launch0 to the radio") << int(Qt::Key_Launch0) << 0u << 0ull << false
                                          << QStringList{ "Tunerix event 51006 10 6 16777378 1 " }
                                          << release(Qt::Key_Launch0);
    QTest::newRow("launch2 settings") << int(Qt::Key_Launch2) << 0u << 0ull << false
                                      << QStringList{ "Setting event 51001 10 8 16777380 0 " }
                                      << release(Qt::Key_Launch2);
    QTest::newRow("launch4 AV in") << int(Qt::Key_Launch4) << 0u << 0ull << false
                                   << QStringList{ "Avin event 51001 10 9 16777382 0 " }
                                   << release(Qt::Key_Launch4);
    QTest::newRow("launch3 sound settings") << int(Qt::Key_Launch3) << 0u << 0ull << false
                                            << QStringList{ "Setting event 51009 10 8 4100 0 " }
                                            << release(Qt::Key_Launch3);
    QTest::newRow("mute to the settings app") << int(Qt::Key_VolumeMute) << 0u << 0ull << false
                                              << QStringList{ "Setting event 51006 1 8 16777329 1 " }
                                              << release(Qt::Key_VolumeMute);

    // Phone keys.
    QTest::newRow("phone, no link") << int(Qt::Key_Phone) << 0u << 0ull << false << none
                                    << both(Qt::Key_Phone);
    QTest::newRow("phone, CarLife linked") << int(Qt::Key_Phone) << 5u << 0ull << false
                                           << QStringList{ "ZovCarLife event 51001 401 5 0 0 " }
                                           << both(Qt::Key_Phone);
    QTest::newRow("voice dial, no link") << int(Qt::Key_VoiceDial) << 0u << 0ull << false << none
                                         << release(Qt::Key_VoiceDial);
    QTest::newRow("voice dial, CarPlay linked") << int(Qt::Key_VoiceDial) << 4u << 0ull << false
                                                << QStringList{ "ZovCarPlay event 51006 1 4 17825800 1 " }
                                                << release(Qt::Key_VoiceDial);
    // The Bluetooth and link call keys are forwarded with press and release, ending in 1 and 0,
    // and the widget gets neither. With tag 0x1100D at 4 the receiver is app 4 and not app 3.
    QTest::newRow("call, Bluetooth phone") << int(Qt::Key_Call) << 0u << 0x800000ull << false
                                           << QStringList{ "BlueTooth event 51006 1 3 17825796 1 ",
                                                           "BlueTooth event 51006 1 3 17825796 0 " }
                                           << none;
    QTest::newRow("hang up, CarPlay linked") << int(Qt::Key_Hangup) << 4u << 0x800000ull << true
                                             << QStringList{ "ZovCarPlay event 51006 1 4 17825797 1 ",
                                                             "ZovCarPlay event 51006 1 4 17825797 0 " }
                                             << none;
    // The same wheel key has two meanings. With both bits of 0x1800000 set it goes to the
    // Bluetooth app as a single call key. Without them it acts as voice dial: the event carries
    // 17825800, which is 0x1100008, and the widget sees the release of that key and not of
    // Launch7.
    QTest::newRow("wheel call key in a call") << int(Qt::Key_Launch7) << 0u << 0x1800000ull << false
                                              << QStringList{ "BlueTooth event 51006 1 3 17825799 1 ",
                                                              "BlueTooth event 51006 1 3 17825799 0 " }
                                              << none;
    QTest::newRow("wheel call key, no call") << int(Qt::Key_Launch7) << 4u << 0ull << false
                                             << QStringList{ "ZovCarPlay event 51006 1 4 17825800 1 " }
                                             << release(Qt::Key_VoiceDial);
    QTest::newRow("go, link window not in front") << int(Qt::Key_Go) << 5u << 0ull << false
                                                  << QStringList{ "ZovCarLife event 51001 1 5 0 0 " }
                                                  << none;
    QTest::newRow("go, no link") << int(Qt::Key_Go) << 0u << 0ull << false << none << none;

    // Keys for the focused control.
    QTest::newRow("enter selects") << int(Qt::Key_Enter) << 0u << 0ull << false << none
                                   << both(Qt::Key_Select);
    QTest::newRow("arrow moves the focus itself") << int(Qt::Key_Up) << 0u << 0ull << false << none
                                                  << both(Qt::Key_Up);
    QTest::newRow("knob step key") << int(Qt::Key_Launch6) << 0u << 0ull << false << none
                                   << both(Qt::Key_Launch6);
    QTest::newRow("other key") << int(Qt::Key_F1) << 0u << 0ull << false << none << both(Qt::Key_F1);
}

void tst_ZovHubInput::keyTable()
{
    QFETCH(int, key);
    QFETCH(uint, linked);
    QFETCH(qulonglong, states);
    QFETCH(bool, carPlayLinked);
    QFETCH(QStringList, events);
    QFETCH(QStringList, widget);

    hub()->setTag(APP_TAG_LINKED_APP, linked);
    hub()->setTag(APP_TAG_CARPLAY_LINKED, carPlayLinked);
    if (states)
        hub()->addAppStates(states);
    // Setting tags and states can post events of its own. They are delivered and the log is
    // cleared before the key, so the row compares only what the key caused.
    deliverPosted();
    ZovTest::clearStubLog();

    // Keys the dispatch injects itself come back from the window system
    // to the focused widget.
    clickKey(&m_sink, key);
    deliverPosted();
    // Both records are copied ahead of the restoring steps, which may cause events too and would
    // otherwise add to them.
    const QStringList seen = appEvents();
    const QStringList gotWidget = m_sink.seen;

    hub()->setTag(APP_TAG_LINKED_APP, 0u);
    hub()->setTag(APP_TAG_CARPLAY_LINKED, false);
    if (states)
        hub()->removeAppStates(states);
    // Shortcut rows bring an app's window to the front. Going back to the launcher gives the next
    // row the same starting point.
    ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
    deliverPosted();

    QCOMPARE(seen, events);
    QCOMPARE(gotWidget, widget);
}

void tst_ZovHubInput::autoRepeat()
{
    // An auto-repeat of a key without long press is consumed; volume repeats.
    hub()->setSoftVolume(SOFT_VOL_MEDIA, 10, true, false);
    hub()->simulateKey(Qt::Key_Up, true, false);
    hub()->simulateKey(Qt::Key_Up, true, true);
    hub()->simulateKey(Qt::Key_Up, false, false);
    hub()->simulateKey(Qt::Key_VolumeUp, true, false);
    hub()->simulateKey(Qt::Key_VolumeUp, true, true);
    hub()->simulateKey(Qt::Key_VolumeUp, false, false);
    deliverPosted();
    QCOMPARE(m_sink.seen, QStringList({ "press 1000013", "release 1000013", "release 1000072" }));
    QCOMPARE(hub()->getTag(APP_TAG_MEDIA_VOLUME).toUInt(), soundType() > 0 ? 10u : 12u);
}

void tst_ZovHubInput::userInputRestartsRestoreTimer()
{
    // Short enough to see its time go down soon, long enough not to run out
    // meanwhile; a coarse timer starts within 5 % of it.
    const int delayMs = 1000;
    ZovHub::setModeAppRestoreDelay(delayMs);
    const auto longDelayAgain = qScopeGuard([this] {
        // Left running with the long delay again: no window comes back later.
        ZovHub::setModeAppRestoreDelay(3600000);
        clickKey(&m_sink, Qt::Key_F6);
    });
    const QTimer &timer = hub()->modeAppRestoryTimer();
    // Setting the delay is followed by a key so that the timer starts anew with it; until then it
    // may be running with the one-hour delay.
    clickKey(&m_sink, Qt::Key_F6);
    QVERIFY(timer.isActive());
    for (int step = 0; step < 3; ++step) {
        // Waits until less than 600 of the 1000 ms remain. A restart sets the timer back to about
        // 950 ms or more, so the comparison after the input cannot be blurred by the coarse timer.
        QTRY_VERIFY(timer.remainingTime() < delayMs * 60 / 100);
        QVERIFY(timer.isActive());
        const int before = timer.remainingTime();
        // Key, touch press and move are tried in turn. The press of step 1 stays down so that step
        // 2 is a move with the finger on the screen, and the release follows after the loop.
        if (step == 0)
            clickKey(&m_sink, Qt::Key_F6);
        else if (step == 1)
            QTest::mousePress(&m_sink, Qt::LeftButton);
        else
            moveTouch(&m_sink, QPoint(40, 40));
        QVERIFY2(timer.remainingTime() > before, qPrintable(QString::number(step)));
    }
    QTest::mouseRelease(&m_sink, Qt::LeftButton);
}

void tst_ZovHubInput::headlightKey()
{
    const quint64 before = hub()->getAppStatesWord() & APP_STATE_HEADLIGHT;
    clickKey(&m_sink, Qt::Key_LightBulb);
    // XOR flips the one masked bit, so the check works whether the headlight bit was set or not at
    // the start. The second key press must bring the first value back, in the state word and in
    // the tag that mirrors it.
    QCOMPARE(hub()->getAppStatesWord() & APP_STATE_HEADLIGHT, before ^ APP_STATE_HEADLIGHT);
    clickKey(&m_sink, Qt::Key_LightBulb);
    QCOMPARE(hub()->getAppStatesWord() & APP_STATE_HEADLIGHT, before);
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & APP_STATE_HEADLIGHT, before);
    QCOMPARE(m_sink.seen, QStringList({ "release 10000bd", "release 10000bd" }));
}

void tst_ZovHubInput::homeBackAndEnterOnWindows()
{
    auto *window = new TestWindow(20);
    m_windows << window;
    window->show();
    deliverPosted();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
    // Showing the window calls hooks as well. Clearing them here leaves only those caused by the
    // keys below.
    window->hooks.clear();

    // Enter on a whole window: the window manager passes it to the window in front.
    sendKey(window, Qt::Key_Enter, true);
    sendKey(window, Qt::Key_Enter, false);
    // A disabled control cannot take it either.
    m_sink.setEnabled(false);
    // Only the press is sent, as the sink is enabled again straight after. It accounts for the
    // third entry in the expected list, an Enter press without a release.
    sendKey(&m_sink, Qt::Key_Enter, true);
    m_sink.setEnabled(true);
    // Home goes to the window in front, whoever has the focus, and sends it home.
    sendKey(&m_sink, Qt::Key_Home, true);
    sendKey(&m_sink, Qt::Key_Home, false);
    deliverPosted();
    // Four entries in order: Enter press and release sent to the window, the Enter press
    // redirected from the disabled sink, and the Home press. The Home release is not among them,
    // and the sink, which was addressed three times, has seen nothing.
    QCOMPARE(window->hooks.filter(QStringLiteral("key")),
             QStringList({ "keyPress 0x1000005", "keyRelease 0x1000005", "keyPress 0x1000005",
                           "keyPress 0x1000010" }));
    QVERIFY(ZovWindowManager::getCurMainWindow() != window);
    QCOMPARE(m_sink.seen, QStringList());
    QVERIFY(hub()->isFocusHighlight());
}

void tst_ZovHubInput::enterClicksItemView()
{
    QStandardItemModel model;
    for (const char *text : { "one", "two", "three" })
        model.appendRow(new QStandardItem(QLatin1String(text)));
    // A control inside the focused window.
    auto *view = new QListView(&m_sink);
    m_windows << view;
    view->setModel(&model);
    // Row 1 is made current so that the click can be told apart from one on the first row, where a
    // lost current index might also end up.
    view->setCurrentIndex(model.index(1, 0));
    view->show();
    QSignalSpy clicked(view, &QAbstractItemView::clicked);
    clickKey(view, Qt::Key_Enter);
    // Retries, as the click need not have happened by the time clickKey returns; the count must
    // settle at exactly one.
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QModelIndex>().row(), 1);
}

// Radio buttons exclude each other through their common parent, push buttons only through a
// QButtonGroup. Qt treats arrow keys on both kinds as a change of choice, so both are covered.
void tst_ZovHubInput::knobOverExclusiveChoices_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("key");
    QTest::newRow("radio buttons, right") << false << int(Qt::Key_Right);
    QTest::newRow("radio buttons, left") << false << int(Qt::Key_Left);
    QTest::newRow("exclusive group, down") << true << int(Qt::Key_Down);
}

// A row of exclusive choices (a camera type, a recovery level): the knob
// moves the focus over it and changes nothing; Select makes the choice.
void tst_ZovHubInput::knobOverExclusiveChoices()
{
    QFETCH(bool, group);
    QFETCH(int, key);
    auto *row = new QWidget;
    m_windows << row;
    auto *layout = new QHBoxLayout(row);
    QButtonGroup buttons;
    QList<QAbstractButton *> choices;
    for (const char *name : { "first", "second", "third" }) {
        QAbstractButton *choice = group ? static_cast<QAbstractButton *>(new QPushButton(row))
                                        : static_cast<QAbstractButton *>(new QRadioButton(row));
        choice->setObjectName(QLatin1String(name));
        choice->setCheckable(true);
        choice->setFocusPolicy(Qt::StrongFocus);
        if (group)
            buttons.addButton(choice);
        layout->addWidget(choice);
        choices << choice;
    }
    // Starting in the middle leaves a neighbour on either side. Left leads to index 0, Right and
    // Down to index 2.
    choices.at(1)->setChecked(true);
    row->show();
    row->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(row));
    choices.at(1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(choices.at(1)));
    QSignalSpy clicked(choices.at(key == Qt::Key_Left ? 0 : 2), &QAbstractButton::clicked);

    clickKey(choices.at(1), key);
    QAbstractButton *reached = choices.at(key == Qt::Key_Left ? 0 : 2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(reached));
    // By itself Qt would check the neighbour as the arrow key moves the focus there. Here the
    // focus has moved while the old choice stands and no click was signalled.
    QVERIFY(choices.at(1)->isChecked());
    QCOMPARE(clicked.count(), 0);

    // Enter now makes the choice: one click in total, the reached button checked and the former
    // one released by the exclusivity.
    clickKey(reached, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(reached->isChecked());
    QVERIFY(!choices.at(1)->isChecked());
}

// OK on the update question hides both its buttons: the knob still may not
// reach the window behind, where Select would act.
void tst_ZovHubInput::knobAfterDialogButtonsHidden()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    const auto tidy = qScopeGuard([manager] { manager->hide(); });
    auto *window = new TestWindow(20);
    m_windows << window;
    auto *behind = new QPushButton(QStringLiteral("behind"), window);
    // The button behind must be able to take the focus. Otherwise the keys could not reach it in
    // any case and the test would show nothing.
    behind->setFocusPolicy(Qt::StrongFocus);
    window->show();
    deliverPosted();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
    manager->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(manager));
    QSignalSpy behindClicked(behind, &QAbstractButton::clicked);

    UpdateDialog dialog;
    QSignalSpy accepted(&dialog, &UpdateDialog::acceptUpdate);
    dialog.showUpdateDlg(true);
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOk"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ok));
    // Accepting hides the button that has the focus. Qt then looks for another widget to focus,
    // which is the moment the focus could slip out of the dialog.
    clickKey(ok, Qt::Key_Enter);
    QCOMPARE(accepted.count(), 1);

    for (int key : { Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Enter }) {
        // The focus is read anew for each key, since the key before it may have moved it. It has
        // to exist and lie in the dialog each time. Enter comes last, after the four directions
        // have had their chance to lead out.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus == &dialog || dialog.isAncestorOf(focus), qPrintable(focus->objectName()));
        clickKey(focus, key);
    }
    deliverPosted();
    QCOMPARE(behindClicked.count(), 0);
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
    QVERIFY(dialog.isVisible());
    dialog.setVisible(false);
}

void tst_ZovHubInput::volume_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("type");

    // The columns are situation, key, volume before, volume after and volume type. The range is 0
    // to 32, and at either end the value stays put.
    QTest::newRow("media up") << "media" << int(Qt::Key_VolumeUp) << 20 << 21 << 4;
    QTest::newRow("media down") << "media" << int(Qt::Key_VolumeDown) << 10 << 9 << 4;
    QTest::newRow("media up at 32 stays") << "media" << int(Qt::Key_VolumeUp) << 32 << 32 << 4;
    QTest::newRow("media down at 0 stays") << "media" << int(Qt::Key_VolumeDown) << 0 << 0 << 4;
    QTest::newRow("call being talked") << "call" << int(Qt::Key_VolumeUp) << 5 << 6 << 3;
    QTest::newRow("link voice: navigation") << "voice" << int(Qt::Key_VolumeDown) << 25 << 24 << 1;
    QTest::newRow("link audio: voice") << "audio" << int(Qt::Key_VolumeUp) << 31 << 32 << 2;
}

void tst_ZovHubInput::volume()
{
    QFETCH(QString, situation);
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, type);

    // Indexed by the volume type of the row: 1 navigation, 2 voice, 3 call, 4 media. Index 0 only
    // fills the gap, as no row uses type 0.
    const AppTagId tags[] = { 0, APP_TAG_NAVI_VOLUME, APP_TAG_VOICE_VOLUME, APP_TAG_CALL_VOLUME,
                              APP_TAG_MEDIA_VOLUME };
    // The starting volume is stored before the call or link sound begins, and the log is cleared
    // after both, so that only the key's own event is compared.
    hub()->setSoftVolume(SoftVolType(type), quint8(start), true, false);
    hub()->setTag(APP_TAG_LINKED_APP, 4u);
    if (situation == QLatin1String("call"))
        hub()->addAppStates(APP_STATE_BT_CALL_TALKING);
    else if (situation == QLatin1String("voice"))
        setLinkSound(35);
    else if (situation == QLatin1String("audio"))
        setLinkSound(33);
    ZovTest::clearStubLog();

    clickKey(&m_sink, key);
    const QStringList events = appEvents();
    const uint stored = hub()->getTag(tags[type]).toUInt();

    // The situation is ended with the counterpart of the value that began it, 36 for 35 and 34 for
    // 33. Left active, it would redirect the volume keys of later rows to the wrong type.
    if (situation == QLatin1String("call"))
        hub()->removeAppStates(APP_STATE_BT_CALL_TALKING);
    else if (situation == QLatin1String("voice"))
        setLinkSound(36);
    else if (situation == QLatin1String("audio"))
        setLinkSound(34);
    hub()->setTag(APP_TAG_LINKED_APP, 0u);

    // A sound processor sets its own volume, except a phone link's voice and
    // audio.
    if (soundType() > 0 && (situation == QLatin1String("media") || situation == QLatin1String("call"))) {
        // With a sound processor the key itself is forwarded, volume up as 16777330, and the
        // stored volume keeps its starting value.
        QCOMPARE(events, QStringList{ QStringLiteral("Setting event 51006 1 8 %1 1 ").arg(key) });
        QCOMPARE(stored, uint(start));
    } else {
        // The new volume travels added to 0x2000 and the type as the variant. Media going from 20
        // to 21 gives 8192 + 21 = 8213 with int:4. At the limits the event is sent all the same:
        // volume 32 stays 32 and gives 8224.
        QCOMPARE(events, QStringList{ QStringLiteral("Setting event 51009 401 8 4115 %1  variant=int:%2")
                                              .arg(0x2000 + step).arg(type) });
        QCOMPARE(stored, uint(step));
    }
    QCOMPARE(m_sink.seen, QStringList{ QStringLiteral("release %1").arg(key, 0, 16) });
}

void tst_ZovHubInput::modeKey_data()
{
    QTest::addColumn<QList<unsigned>>("keep");   // the mode-app list left
    QTest::addColumn<bool>("diskMounted");
    QTest::addColumn<uint>("windowApp");
    QTest::addColumn<uint>("linked");
    QTest::addColumn<bool>("btConnected");
    QTest::addColumn<QString>("next");

    const QList<unsigned> video = { APP_ID_MUSIC, APP_ID_RADIO, APP_ID_VIDEO };
    const QList<unsigned> photo = { APP_ID_MUSIC, APP_ID_RADIO, APP_ID_PHOTO };
    // Without a disk, music and video or photos drop out. The radio is then the only stop left,
    // and the key leads from it back to itself.
    QTest::newRow("no disk: only the radio") << video << false << 6u << 0u << false
                                            << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("no disk: photos out too") << photo << false << 6u << 0u << false
                                            << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("disk, last entry wraps") << video << true << 7u << 0u << false
                                           << "Melodeck event 51001 1 2 0 0 ";
    QTest::newRow("disk, music to radio") << video << true << 2u << 0u << false
                                         << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("window not in the list: the first") << video << true << 20u << 0u
                                                       << false << "Melodeck event 51001 1 2 0 0 ";
    // With app 5 linked the round is 5, 2, 6: the linked app comes first and video is left out.
    // From the radio, 6, it wraps to 5; had video stayed in, the next stop would have been 7.
    QTest::newRow("linked app first, video out") << video << true << 6u << 5u
                                                 << false << "ZovCarLife event 51001 1 5 0 0 ";
    QTest::newRow("mirroring window 27 counts as 11") << video << true << 27u << 11u
                                                      << false << "Melodeck event 51001 1 2 0 0 ";
    // The Bluetooth music app stands in for the phone app, and only while a
    // phone is connected.
    const QList<unsigned> phone = { APP_ID_MUSIC, APP_ID_RADIO, APP_ID_BLUETOOTH, APP_ID_VIDEO };
    // The kept list is 2, 6, 3, 7. From 6 the next stop is 3, but where the Bluetooth music app is
    // configured and no phone is connected that stop is skipped and 7 follows.
    QTest::newRow("phone app after the radio") << phone << true << 6u << 0u << false
            << (btMusicApp() ? "Cinevra event 51001 1 7 0 0 " : "BlueTooth event 51001 1 3 0 0 ");
    // From 7 the round normally wraps to music, 2. With the Bluetooth music app and a connected
    // phone it goes to 26 instead, an id served by the same BlueTooth plugin.
    QTest::newRow("phone connected, after video") << phone << true << 7u << 0u << true
            << (btMusicApp() ? "BlueTooth event 51001 1 26 0 0 " : "Melodeck event 51001 1 2 0 0 ");
}

void tst_ZovHubInput::modeKey()
{
    QFETCH(QList<unsigned>, keep);
    QFETCH(bool, diskMounted);
    QFETCH(uint, windowApp);
    QFETCH(uint, linked);
    QFETCH(bool, btConnected);
    QFETCH(QString, next);

    const QVariant btType = hub()->getTag(APP_TAG_BLUETOOTH_TYPE);
    // The Bluetooth type matters only while the list is built. It is set to 1 for that one call
    // and then put back, so other tests keep the configured value.
    hub()->setTag(APP_TAG_BLUETOOTH_TYPE, 1);
    hub()->buildModeAppList();
    hub()->setTag(APP_TAG_BLUETOOTH_TYPE, btType);
    for (unsigned app : hub()->getModeAppList()) {
        if (!keep.contains(app)) {
            // Apps that the row does not want are taken out by the remove-icon event, the hub's
            // own way of shortening the list. The comparison after the loop also fixes the order,
            // on which the expected next app depends.
            ZovEvent remove(app, APP_ID_MAIN, ZOV_EVENT_REMOVE_ICON);
            remove.setParams(app, 0);
            send(remove);
        }
    }
    QCOMPARE(hub()->getModeAppList(), keep);

    if (diskMounted)
        FileSystemService::BindDiskMountedDiskPath(DiskDeviceType(3), QStringLiteral("/media/udisk/"));
    hub()->setTag(APP_TAG_LINKED_APP, linked);
    if (btConnected)
        hub()->addAppStates(APP_STATE_BT_CONNECTED);
    windowRequest(hub()->getCurModeApp(), ZOV_REQUEST_BACK);   // no mode app
    auto *window = new TestWindow(windowApp);
    m_windows << window;
    window->show();
    deliverPosted();
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), windowApp);
    ZovTest::clearStubLog();

    // Moves the clock past the 500 ms during which a further mode key is ignored, as modeKeyGuard
    // shows. Otherwise the previous row's press could swallow this one.
    ZovTest::tickClockMs() += 1000;
    clickKey(&m_sink, kModeKey);
    const QStringList events = appEvents();

    hub()->setTag(APP_TAG_LINKED_APP, 0u);
    if (btConnected)
        hub()->removeAppStates(APP_STATE_BT_CONNECTED);
    FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(3));
    // Deleted here and not left to cleanup(), so that the window is gone before the launcher is
    // brought back. Its entry in m_windows becomes null by itself.
    delete window;
    ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
    deliverPosted();

    QCOMPARE(events, QStringList{ next });
    QCOMPARE(m_sink.seen, QStringList{ "release 100117e" });
}

void tst_ZovHubInput::modeKeyGuard()
{
    auto *window = new TestWindow(APP_ID_RADIO);
    m_windows << window;
    window->show();
    deliverPosted();
    ZovTest::clearStubLog();

    // The first press counts, a second at 499 ms is ignored and a third at 500 ms counts. The
    // third comes only 1 ms after the ignored one, so an ignored press does not start the interval
    // again.
    ZovTest::tickClockMs() += 1000;
    clickKey(&m_sink, kModeKey);
    QCOMPARE(appEvents().size(), 1);
    ZovTest::tickClockMs() += 499;
    clickKey(&m_sink, kModeKey);
    QCOMPARE(appEvents().size(), 1);
    ZovTest::tickClockMs() += 1;
    clickKey(&m_sink, kModeKey);
    QCOMPARE(appEvents().size(), 2);
}

void tst_ZovHubInput::mediaKeys_data()
{
    QTest::addColumn<uint>("modeApp");
    QTest::addColumn<bool>("call");
    QTest::addColumn<QStringList>("events");

    // The key goes to the current mode app, or to the launcher, app 10, when there is none. During
    // a call the audio belongs to neither and the key is dropped.
    QTest::newRow("mode app owns the audio") << uint(APP_ID_MUSIC) << false
            << QStringList{ "Melodeck event 51006 1 2 16777347 1 ", "Melodeck event 51006 1 2 16777347 0 " };
    QTest::newRow("no mode app: the launcher") << uint(APP_ID_MAIN) << false
            << QStringList{ "Launcher event 51006 1 10 16777347 1 ", "Launcher event 51006 1 10 16777347 0 " };
    QTest::newRow("audio elsewhere") << uint(APP_ID_MUSIC) << true << QStringList();
}

void tst_ZovHubInput::mediaKeys()
{
    QFETCH(uint, modeApp);
    QFETCH(bool, call);
    QFETCH(QStringList, events);

    if (modeApp == APP_ID_MAIN)
        windowRequest(hub()->getCurModeApp(), ZOV_REQUEST_BACK);
    else
        windowRequest(modeApp, ZOV_REQUEST_MODE_APP);
    if (call) {
        hub()->addAppStates(APP_STATE_BT_CALL);
        // Announced twice because press and release each print the message. Qt Test fails the row
        // if an announced message does not appear, so this also checks that both were ignored.
        QTest::ignoreMessage(QtDebugMsg, "Audio Channel is not in Mode App, will ignore media key");
        QTest::ignoreMessage(QtDebugMsg, "Audio Channel is not in Mode App, will ignore media key");
    }
    deliverPosted();
    QCOMPARE(hub()->getCurModeApp(), modeApp);
    ZovTest::clearStubLog();

    clickKey(&m_sink, Qt::Key_MediaNext);
    const QStringList seen = appEvents();
    if (call)
        hub()->removeAppStates(APP_STATE_BT_CALL);

    QCOMPARE(seen, events);
    // The focused widget gets nothing in any row, not even the release that it sees for most other
    // system keys.
    QCOMPARE(m_sink.seen, QStringList());
}

void tst_ZovHubInput::beep_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("beepOn");
    QTest::addColumn<int>("beeps");

    // A new injected key, the same key pressed again and a touch press beep.
    QTest::newRow("car product, beep on") << false << true << 3;
    QTest::newRow("car product, beep off") << false << false << 0;
    QTest::newRow("box product never beeps") << true << true << 0;
}

void tst_ZovHubInput::beep()
{
    QFETCH(bool, box);
    QFETCH(bool, beepOn);
    QFETCH(int, beeps);

    // The beep switch is set the way the settings app does it, by a notification. Both it and the
    // product type are put back before the checks, so a failed count does not leave later input
    // beeping.
    notify(APP_ID_SETTING, APP_NOTIFY_KEY_BEEP, beepOn ? 1 : 0);
    hub()->setTag(APP_TAG_PRODUCT_TYPE, box ? 2 : 1);

    inject(Qt::Key_F5);                              // a new injected key
    hub()->simulateKey(Qt::Key_F5, true, false);    // the same key again after its release
    hub()->simulateKey(Qt::Key_F5, true, true);     // its auto-repeat: no beep
    hub()->simulateKey(Qt::Key_F5, false, false);
    deliverPosted();
    QTest::mouseClick(&m_sink, Qt::LeftButton);     // a touch press
    moveTouch(&m_sink, QPoint(30, 30));

    hub()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    notify(APP_ID_SETTING, APP_NOTIFY_KEY_BEEP, 0);

    QCOMPARE(toneCalls().size(), beeps);
    for (const ToneCall &call : qAsConst(toneCalls())) {
        // A valid descriptor shows that a device had been opened before the tone was requested.
        QVERIFY(call.fd >= 0);
        QCOMPARE(call.request, 0x4B30ul);
        // The upper 16 bits hold the duration and the lower ones the clock divisor: 100 shifted by
        // 16 is 6553600, 1193182 / 2600 is 458 in integer division, together 6554058.
        QCOMPARE(call.argument, (100ul << 16) + 1193182ul / 2600);   // 2600 Hz for 100 ms
    }
}

int main(int argc, char **argv)
{
    // prepareRoot is passed as a function so that the runner can call it for the test root. The
    // return value is the process exit code.
    return HubTest::runHubTests<tst_ZovHubInput>(argc, argv, prepareRoot);
}

#include "tst_ZovHubInput.moc"
