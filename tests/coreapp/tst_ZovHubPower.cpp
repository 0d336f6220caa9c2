/*
 * Drives one hub, started once in initTestCase, with simulated keys and direct power calls, and
 * reads the outcome from its app-state word, the stub plugins' log, the platform call log and the
 * captured debug messages. The rows share that hub and those logs, so init switches the unit on,
 * lights the screen and empties the logs before each row, and a row then sets up its own start
 * state. Press lengths come from the test's tick clock, which the tests move by hand, so no test
 * waits for real time. A message handler placed around one power-off records what state the unit
 * was in at each step.
 */
#include "KeyTestHelpers.h"
#include "LogCapture.h"
#include "TestWindow.h"

#include <QTest>

// The unit's soft power: the power keys through the window system's key
// path, the long and short presses of the power-down keys, and the steps of
// switching the unit off and on.
using namespace HubTest;
using namespace KeyTest;

namespace {

// StartupApp=2 here is the app number powerOnShowsStartupApp later finds in Melodeck's show event,
// so the two must change together. The && chain stops at the first failure, and no plugin is
// installed after one.
bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\n")
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/StartupApp.config"),
                                  "StartupApp=2\nStartAction=4096\n")
            && ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), "");
    for (const char *name : { "Launcher", "Setting", "Pelmora", "Kanvio", "Melodeck", "ZovCarPlay" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// Sends one half of a key stroke through the hub and delivers posted events before returning, so a
// caller can check the result on the next line. A held key is one press, further presses with
// autoRepeat set, then one release.
void key(int code, bool pressed, bool autoRepeat = false)
{
    hub()->simulateKey(unsigned(code), pressed, autoRepeat);
    deliverPosted();
}

bool unitOn()
{
    return hub()->getAppStatesWord() & APP_STATE_UNIT_ON;
}

bool screenOff()
{
    return hub()->getAppStatesWord() & APP_STATE_SCREEN_OFF;
}

QByteArray platformCalls()
{
    return ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log"));
}

// What has happened when each step of power-off logs its line; the app
// window counts while it is in front.
QStringList s_timeline;
// timelineHandler passes each message on to this handler; without that, the LogCapture checks at
// the end of powerOffSteps would miss what was logged during the click.
QtMessageHandler s_previousHandler = nullptr;
// A QPointer turns null when the window is deleted, and the handler tests for that first: a null
// current window would otherwise equal a null pointer and count as in front.
QPointer<QWidget> s_appWindow;

void timelineHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const char *const markers[] = { "refreshAppAudioChannel", "requestLinkStatus",
                                           "ZovHub::enableHostApd", "ZovHub::enableWLAN" };
    for (const char *marker : markers) {
        const QString name = QLatin1String(marker);
        // Only the first message with a given marker is recorded. The colon ends the name in
        // entries already made, so a repeated step adds nothing here; powerOffSteps counts
        // repeated link requests separately.
        if (!message.contains(name) || !s_timeline.filter(name + QLatin1Char(':')).isEmpty())
            continue;
        // The values are read while the step is logging, so they show the state at that moment,
        // not after the power-off. "back" is the number of 51003 events Setting has received, and
        // "tv-out off" turns 1 once the platform log holds the disabling call.
        s_timeline << QStringLiteral("%1: unit %2, window %3, back %4, tv-out off %5")
                              .arg(name)
                              .arg(int(unitOn()))
                              .arg(int(s_appWindow && ZovWindowManager::getCurMainWindow() == s_appWindow))
                              .arg(stubLines(QStringLiteral("Setting event 51003 1 0 ")).size())
                              .arg(int(platformCalls().contains("vyrapi_tvout_enable 0")));
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

} // namespace

class tst_ZovHubPower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void powerOffSteps_data();
    void powerOffSteps();
    void powerOnShowsStartupApp();
    void powerKeys_data();
    void powerKeys();
    void unitOffDropsInput();
    void longPress_data();
    void longPress();
    void shortPress_data();
    void shortPress();

private:
    // A widget held by value is built together with the test object, so the application object
    // must exist before the test object does.
    KeySink m_sink;
    LogCapture m_log;
};

void tst_ZovHubPower::initTestCase()
{
    ZovTest::useTickClock(true);
    ZovHub::setModeAppRestoreDelay(3600000);
    QVERIFY(showKeyWindow(&m_sink));
    QVERIFY(startHub());
    hub()->onEndInit();
    qputenv("VYRTVOUT", "enable");
    m_log.install(LogCapture::ForwardAll);
}

void tst_ZovHubPower::init()
{
    // Does nothing when the unit is already on, so it can run before every row whatever the last
    // one left behind.
    hub()->onPowerOn();
    if (screenOff())
        hub()->removeAppStates(APP_STATE_SCREEN_OFF);
    // A linked app left over from a powerOffSteps row would make the next power-off send a link
    // request.
    hub()->setTag(APP_TAG_LINKED_APP, 0u);
    m_sink.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_sink));
    // Events still queued from the switch-on must arrive before the logs are emptied below, or
    // they would count towards the row about to run.
    deliverPosted();
    ZovTest::clearStubLog();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/platform-calls.log")));
    LogCapture::clear();
    m_sink.seen.clear();
}

void tst_ZovHubPower::cleanupTestCase()
{
    // Both settings reach beyond this object, the environment variable for the whole process, so
    // they are undone here.
    qunsetenv("VYRTVOUT");
    ZovTest::useTickClock(false);
}

void tst_ZovHubPower::powerOffSteps_data()
{
    QTest::addColumn<uint>("linked");
    QTest::addColumn<int>("mirroring");     // the mirroring window's link type
    QTest::addColumn<QString>("request");   // empty: none

    // The linked app's link type, not its app id, goes to the link client;
    // for mirroring the one the window linked with.
    QTest::newRow("no link") << 0u << 0 << QString();
    QTest::newRow("CarPlay") << 4u << 0 << "requestLinkStatus 0 24";
    QTest::newRow("CarLife") << 5u << 0 << "requestLinkStatus 1 24";
    QTest::newRow("mirroring") << 11u << 2 << "requestLinkStatus 2 24";
    // Type 0 means the window gave none, and 2 is sent in its place; a known type such as 240 goes
    // through unchanged.
    QTest::newRow("mirroring, type unknown") << 11u << 0 << "requestLinkStatus 2 24";
    QTest::newRow("mirroring an iPhone") << 11u << 240 << "requestLinkStatus 240 24";
    QTest::newRow("mirroring over Wi-Fi") << 11u << 243 << "requestLinkStatus 243 24";
    QTest::newRow("mirroring, second window") << 27u << 241 << "requestLinkStatus 241 24";
    QTest::newRow("Android Auto") << 13u << 0 << "requestLinkStatus 5 24";
    QTest::newRow("ECLink") << 19u << 0 << "requestLinkStatus 6 24";
    // Here the app id itself, 29, is sent as the type.
    QTest::newRow("HiCar has no link type") << 29u << 0 << "requestLinkStatus 29 24";
}

void tst_ZovHubPower::powerOffSteps()
{
    QFETCH(uint, linked);
    QFETCH(int, mirroring);
    QFETCH(QString, request);

    auto *window = new TestWindow(APP_ID_RADIO);
    window->show();
    deliverPosted();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), window);
    s_appWindow = window;
    hub()->setTag(APP_TAG_LINKED_APP, linked);
    hub()->setTag(APP_TAG_MIRRORING_TYPE, mirroring);
    hub()->setTag(APP_TAG_MODE_APP, QVariant::fromValue<uint>(APP_ID_RADIO));
    // Showing the window may have logged plugin events; clearing them lets "back" count from 0 for
    // this power-off.
    ZovTest::clearStubLog();

    s_timeline.clear();
    // Installed for the click alone, so every expected entry has to be logged before clickKey
    // returns.
    s_previousHandler = qInstallMessageHandler(timelineHandler);
    clickKey(&m_sink, Qt::Key_LogOff);
    qInstallMessageHandler(s_previousHandler);
    deliverPosted();

    // The unit already counts as off at the first step, but the app window is still in front and
    // Setting has not been sent back. By the later steps both have changed.
    QStringList expected{ "refreshAppAudioChannel: unit 0, window 1, back 0, tv-out off 0" };
    if (!request.isEmpty())
        expected << "requestLinkStatus: unit 0, window 0, back 1, tv-out off 0";
    expected << "ZovHub::enableHostApd: unit 0, window 0, back 1, tv-out off 0"
             << "ZovHub::enableWLAN: unit 0, window 0, back 1, tv-out off 0";
    QCOMPARE(s_timeline, expected);
    // All timeline entries show tv-out off 0, yet the call is in the log by now, so it comes after
    // the WLAN message.
    QVERIFY(platformCalls().contains("vyrapi_tvout_enable 0 -> 0"));
    QVERIFY(!unitOn());
    QCOMPARE(hub()->getTag(APP_TAG_MODE_APP).toUInt(), uint(APP_ID_MAIN));
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("requestLinkStatus")), request.isEmpty() ? 0 : 1);
    if (!request.isEmpty())
        QVERIFY(LogCapture::contains(request));
    // Every loaded plugin was sent back, the launcher too.
    QCOMPARE(stubLines(QStringLiteral("Launcher event 51003 1 0 ")).size(), 1);
    QCOMPARE(m_sink.seen, QStringList());

    // A second off does nothing.
    LogCapture::clear();
    // Compared as a whole below, so even one extra platform call from the second power-off fails
    // the test.
    const QByteArray calls = platformCalls();
    hub()->onPowerOff();
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovHub::enableWLAN")), 0);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("requestLinkStatus")), 0);
    QCOMPARE(platformCalls(), calls);
    delete window;
}

void tst_ZovHubPower::powerOnShowsStartupApp()
{
    hub()->onPowerOff();
    hub()->addAppStates(APP_STATE_SCREEN_OFF);
    deliverPosted();
    ZovTest::clearStubLog();
    // Removes the line written by the power-off above; the later checks compare the entire file.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/platform-calls.log")));

    clickKey(&m_sink, Qt::Key_WakeUp);
    QVERIFY(unitOn());
    QVERIFY(!screenOff());
    QCOMPARE(stubLines(QStringLiteral("Melodeck event 51001")), QStringList{ "Melodeck event 51001 1 2 0 0 " });
    QCOMPARE(platformCalls(), QByteArray("vyrapi_tvout_enable 1 -> 0\n"));

    // A second on does nothing.
    hub()->onPowerOn();
    deliverPosted();
    QCOMPARE(stubLines(QStringLiteral("Melodeck event 51001")).size(), 1);
    QCOMPARE(platformCalls(), QByteArray("vyrapi_tvout_enable 1 -> 0\n"));
}

void tst_ZovHubPower::powerKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<bool>("onAfter");
    QTest::addColumn<int>("dropped");         // key events dropped while off
    QTest::addColumn<QStringList>("widget");  // releases pass on to the focused widget

    const QStringList none;
    // The key's release still reaches the widget although its press has just switched the unit
    // off: unlike log off, this key is not filtered.
    QTest::newRow("power off key, on") << int(Qt::Key_PowerOff) << true << false << 0
                                       << QStringList{ "release 10000b7" };
    QTest::newRow("power off key, off") << int(Qt::Key_PowerOff) << false << true << 0
                                        << QStringList{ "release 10000b7" };
    // The press switches the unit off, so the release already finds it off: 1 dropped. Starting
    // off, press and release both go: 2.
    QTest::newRow("log off, on: its release is dropped") << int(Qt::Key_LogOff) << true << false << 1 << none;
    QTest::newRow("log off, off: dropped") << int(Qt::Key_LogOff) << false << false << 2 << none;
    QTest::newRow("wake up, off") << int(Qt::Key_WakeUp) << false << true << 0
                                  << QStringList{ "release 10000b8" };
    QTest::newRow("wake up, on") << int(Qt::Key_WakeUp) << true << true << 0
                                 << QStringList{ "release 10000b8" };
}

void tst_ZovHubPower::powerKeys()
{
    QFETCH(int, code);
    QFETCH(bool, onBefore);
    QFETCH(bool, onAfter);
    QFETCH(int, dropped);
    QFETCH(QStringList, widget);

    if (!onBefore)
        hub()->onPowerOff();
    // Qt Test fails a row when an announced message never comes, so this also demands at least
    // that many drops; the count below rules out more.
    for (int i = 0; i < dropped; ++i)
        QTest::ignoreMessage(QtDebugMsg, "is power off, filter key event!");
    LogCapture::clear();
    key(code, true);
    key(code, false);
    QCOMPARE(unitOn(), onAfter);
    QCOMPARE(LogCapture::count(QStringLiteral("is power off, filter key event!")), dropped);
    QCOMPARE(m_sink.seen, widget);
}

void tst_ZovHubPower::unitOffDropsInput()
{
    hub()->onPowerOff();
    ZovTest::clearStubLog();
    LogCapture::clear();

    key(Qt::Key_Music, true);
    key(Qt::Key_Music, false);
    clickKey(&m_sink, Qt::Key_F1);
    QTest::mouseClick(&m_sink, Qt::LeftButton);
    // Two halves of the music key plus two of F1 make 4; the mouse click gives a press and a
    // release, 2.
    QCOMPARE(LogCapture::count(QStringLiteral("is power off, filter key event!")), 4);
    QCOMPARE(LogCapture::count(QStringLiteral("is power off, filter mouse event!")), 2);
    QCOMPARE(m_sink.seen, QStringList());
    // The music key shows no music app (a late app-state notice may still
    // reach it).
    QCOMPARE(stubLines(QStringLiteral("Melodeck event 51001 ")), QStringList());
    QVERIFY(!unitOn());
}

void tst_ZovHubPower::longPress_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("power down") << int(Qt::Key_PowerDown);
    QTest::newRow("launch G") << int(Qt::Key_LaunchG);
    QTest::newRow("launch H") << int(Qt::Key_LaunchH);
}

void tst_ZovHubPower::longPress()
{
    QFETCH(int, code);

    // Held 1.6 s with a repeat every 250 ms: off once, at the first repeat past 1000 ms.
    for (bool expectOn : { false, true }) {
        // Moves the shared clock on by 10 s and keeps the new value as the start of this press,
        // well clear of the previous one.
        quint64 start = ZovTest::tickClockMs() += 10000;
        key(code, true);
        for (int i = 1; i <= 6; ++i) {
            ZovTest::tickClockMs() = start + quint64(i) * 250;
            key(code, true, true);
            // The fourth repeat comes at exactly 1000 ms and must change nothing; the fifth, at
            // 1250 ms, switches. The sixth, at 1500 ms, must not switch back.
            QCOMPARE(unitOn(), i <= 4 ? !expectOn : expectOn);
        }
        ZovTest::tickClockMs() = start + 1600;
        key(code, false);
        QCOMPARE(unitOn(), expectOn);
        // The release after a long press must not also act as a short one, which would turn the
        // screen off for launch G or send the mute event for launch H.
        QVERIFY(!screenOff());
    }
    QCOMPARE(stubLines(QStringLiteral("Setting event 51006")), QStringList());
    QCOMPARE(m_sink.seen, QStringList());
}

void tst_ZovHubPower::shortPress_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<bool>("screenOffBefore");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("onAfter");
    QTest::addColumn<bool>("screenOffAfter");
    // When set, one injected key event is expected, carrying 16777329, which is 0x1000071 or
    // Qt::Key_VolumeMute.
    QTest::addColumn<bool>("mute");

    QTest::newRow("launch H mutes") << int(Qt::Key_LaunchH) << true << false << 200 << true << false << true;
    // A long press is recognised at a repeat, not at the release, so 3000 ms without one still
    // counts as short.
    QTest::newRow("launch H held 3 s without repeats") << int(Qt::Key_LaunchH) << true << false << 3000
                                                       << true << false << true;
    QTest::newRow("launch G: screen off") << int(Qt::Key_LaunchG) << true << false << 200 << true << true
                                          << false;
    QTest::newRow("launch G: screen on") << int(Qt::Key_LaunchG) << true << true << 200 << true << false
                                         << false;
    QTest::newRow("power down: nothing") << int(Qt::Key_PowerDown) << true << false << 200 << true << false
                                         << false;
    // With the unit off, a short press only switches it on; the key's usual action, mute here and
    // the screen for launch G, is left out.
    QTest::newRow("launch H while off: on") << int(Qt::Key_LaunchH) << false << false << 200 << true
                                            << false << false;
    QTest::newRow("launch G while off: on") << int(Qt::Key_LaunchG) << false << false << 200 << true
                                            << false << false;
}

void tst_ZovHubPower::shortPress()
{
    QFETCH(int, code);
    QFETCH(bool, onBefore);
    QFETCH(bool, screenOffBefore);
    QFETCH(int, heldMs);
    QFETCH(bool, onAfter);
    QFETCH(bool, screenOffAfter);
    QFETCH(bool, mute);

    if (screenOffBefore)
        hub()->addAppStates(APP_STATE_SCREEN_OFF);
    if (!onBefore)
        hub()->onPowerOff();
    // Comes after the set-up, since switching off sends events to the plugins as well.
    ZovTest::clearStubLog();

    const quint64 start = ZovTest::tickClockMs() += 10000;
    key(code, true);
    ZovTest::tickClockMs() = start + quint64(heldMs);
    key(code, false);

    QCOMPARE(unitOn(), onAfter);
    QCOMPARE(screenOff(), screenOffAfter);
    // The mute key is injected as a press only.
    QCOMPARE(stubLines(QStringLiteral("Setting event 51006")),
             mute ? QStringList{ "Setting event 51006 1 8 16777329 1 " } : QStringList());
    QCOMPARE(m_sink.seen, QStringList());
}

int main(int argc, char **argv)
{
    // prepareRoot is passed uncalled; its false return reports that a file or plugin could not be
    // put in place.
    return HubTest::runHubTests<tst_ZovHubPower>(argc, argv, prepareRoot);
}

#include "tst_ZovHubPower.moc"
