/*
 * Drives a CarlifePlayer through starting, failing, hiding and ending a link, with a fake phone at
 * the other end. What the player does is judged by the status codes that reach onStatus(), the
 * calls the fakes recorded, the log, and marker files under the test root. init() gives each test
 * a new player with fresh globals and settings, and cleanup() drains LinkTeardown before it
 * deletes that player. Much of the work happens on other threads, so the tests poll with QTRY
 * macros and g_lock guards the list of codes.
 */
#include "CarLifeFakePhone.h"
#include "LinkDaemonSetup.h"
#include "CarlifePlayer.h"
#include "LinkGlobals.h"
#include "LinkTeardown.h"
#include "LogCapture.h"
#include "VyrStandIn.h"
#include "ZovTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <mutex>
#include <thread>

namespace {
// Guards g_status, which callbacks may fill from other threads while a test reads it. The mutex is
// not recursive, so statuses() must not be called while it is held.
std::mutex g_lock;
QList<int> g_status;

void onStatus(int status, void *)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_status.append(status);
}

// Returns a copy, so that a test can compare the list while further codes come in.
QList<int> statuses()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_status;
}
} // namespace

class tst_CarlifePlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startAndExit();
    void failedStart_data();
    void failedStart();
    void exitWithoutSession();
    void concurrentTeardowns();
    void carplayMarker();
    void exitEndsAddressWait();
    void keyDuringExitLink();
    void showAndHideVideo();
    void phoneLeavesAccessoryMode_data();
    void phoneLeavesAccessoryMode();
    void notifyCleanup_data();
    void notifyCleanup();

private:
    // Owned by the test: made in init(), deleted in cleanup(), null in between.
    CarlifePlayer *m_player = nullptr;
    // Shared by all tests, so one that searches for a line has to clear it first.
    LogCapture m_log;
};

// Runs once for the whole class; if the preparation fails, Qt Test skips all tests.
void tst_CarlifePlayer::initTestCase()
{
    QVERIFY(prepareLinkDaemon(m_log, true));
}

void tst_CarlifePlayer::init()
{
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    ZovTest::scriptFake("adb", "device\nu0_a91 2411 180 S com.baidu.carlife:remote\n");
    g_phone_type = 1;
    g_phone_present = true;
    g_exiting = false;
    // phoneLeavesAccessoryMode() sets this variable, and the loaded settings outlive it. Both the
    // unset and the new load are needed to get back to the default.
    qunsetenv("CARLIFE_AOA");
    loadIdentity();
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_status.clear();
    }
    m_player = new CarlifePlayer;
    // Registered before the monitor starts, so that no early status is missed.
    m_player->setStatusCallback(&onStatus, nullptr);
    m_player->startUsbMonitor();
    // The tests that play an iPhone change this to 4.
    m_player->setLinkType(1);
}

void tst_CarlifePlayer::cleanup()
{
    // Teardown work has to be finished while the player still exists, so the drain comes before
    // the delete.
    LinkTeardown::instance()->drain();
    delete m_player;
    m_player = nullptr;
    CarLifeFakePhone::reset();
}

// The marker /tmp/carlife and hasSession() go together: both are there after 15 is reported and
// both are gone after 16.
void tst_CarlifePlayer::startAndExit()
{
    QCOMPARE(m_player->startLink(nullptr), 0);
    QCOMPARE(statuses(), QList<int>{15});
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(m_player->hasSession());
    QCOMPARE(m_player->exitSession(), 1);
    QCOMPARE(statuses(), (QList<int>{15, 16}));
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(!m_player->hasSession());
}

void tst_CarlifePlayer::failedStart_data()
{
    QTest::addColumn<bool>("iphone");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("reported");
    // The phone is no longer in the (empty) sysfs tree: gone, 14, then 25.
    QTest::newRow("Android, opening refused") << false << -3 << QList<int>{14, 25};
    // The iPhone's accessory session never opens: session lost (14), then 24.
    QTest::newRow("iPhone, no EAP session") << true << -2 << QList<int>{14, 24};
}

// Takes the result of startLink() on to HandleFailed(), which has to leave no session behind and
// report the codes of the row in their order.
void tst_CarlifePlayer::failedStart()
{
    QFETCH(bool, iphone);
    QFETCH(int, result);
    QFETCH(QList<int>, reported);
    if (iphone) {
        QVERIFY(ZovTest::writeFile("/dev/eap", "0"));
        CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
        m_player->setLinkEap(true);
        m_player->setLinkType(4);
        // The plug event is reported in its own time. Clearing the list before 18 has come would
        // let it turn up among the failure codes.
        QTRY_COMPARE(statuses(), QList<int>{18});   // plugged in
        // The guard ends with this block. It must be released before startLink(), because
        // onStatus() takes the same mutex.
        std::lock_guard<std::mutex> guard(g_lock);
        g_status.clear();
    } else {
        CarLifeFakePhone::setResult("cmdHUProtoclVersion", -1);
    }
    QCOMPARE(m_player->startLink(nullptr), result);
    QCOMPARE(m_player->HandleFailed(result), 1);
    QCOMPARE(statuses(), reported);
    QVERIFY(!m_player->hasSession());
    // Removed here because neither init() nor cleanup() does it.
    QFile::remove(ZovTest::rootPath("/dev/eap"));
}

void tst_CarlifePlayer::exitWithoutSession()
{
    // Ending nothing counts as success and reports no status.
    QCOMPARE(m_player->exitSession(), 1);
    QVERIFY(statuses().isEmpty());
}

// Request, failure and link loss tear down on three threads at once: one of
// them deletes the wrapper, the others find no session.
void tst_CarlifePlayer::concurrentTeardowns()
{
    // The threads interleave differently from run to run, so the race is repeated, each time on
    // the same player.
    for (int round = 0; round < 3; ++round) {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_status.clear();
        }
        // The round before ended with hangUp(), so the phone has to be put back.
        CarLifeFakePhone::setPresent(true);
        QCOMPARE(m_player->startLink(nullptr), 0);
        std::thread a([this] { m_player->exitSession(); });
        std::thread b([this] { m_player->HandleFailed(-1); });
        // Link loss is the third way in, set off from this thread while the other two run.
        CarLifeFakePhone::hangUp();
        a.join();
        b.join();
        // The joins cover only the two threads made here; a teardown set off by the lost link may
        // still be going on.
        LinkTeardown::instance()->drain();
        QVERIFY(!m_player->hasSession());
        QList<int> ends = statuses();
        // With the 15 of the start taken out, exactly one code may remain: {15, 16} leaves {16}.
        // Two teardowns doing the work would leave two. Which code it is depends on who comes
        // first.
        ends.removeAll(15);
        QCOMPARE(ends.size(), 1);
        QVERIFY(ends.first() == 14 || ends.first() == 16);
        QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    }
}

void tst_CarlifePlayer::carplayMarker()
{
    QVERIFY(m_player->isOnline());
    QVERIFY(!m_player->isCarplayRunning());
    QVERIFY(ZovTest::writeFile("/tmp/carplay", "1"));
    // The marker file is noticed in the background, so the flag is polled and not read at once.
    QTRY_VERIFY(g_carplay_active);
    QVERIFY(m_player->isCarplayRunning());
    QVERIFY(m_player->isOnline());
    QVERIFY(QFile::remove(ZovTest::rootPath("/tmp/carplay")));
    // When CarPlay ends, the phone counts as offline too. The flag is checked next without
    // waiting, so it must be cleared no later than the player goes offline.
    QTRY_VERIFY(!m_player->isOnline());
    QVERIFY(!g_carplay_active);
}

// An iPhone on tethering whose address never comes: an exit request must
// not wait for the phone to be pulled out.
void tst_CarlifePlayer::exitEndsAddressWait()
{
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    m_player->setLinkEap(false);
    m_player->setLinkType(4);
    // Written by the start thread and read only after its join, so it needs no lock.
    int result = 0;
    std::thread start([&] { result = m_player->startLink(nullptr); });
    // startLink() must already be waiting inside a session. Without one, exitSession() would
    // return 1 at once and the test would prove nothing.
    QTRY_VERIFY(m_player->hasSession());
    // Pulled out after 5 s at the latest, so that a hang ends as a failure.
    std::atomic<bool> exited{false};
    std::thread unplug([&] {
        for (int i = 0; i < 500 && !exited; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!exited)
            CarlifePlayer::onUsbChange(0, 2, 0x05ac, m_player);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_player->exitSession(), 1);
    exited = true;
    const qint64 took = clock.elapsed();
    start.join();
    unplug.join();
    // The limit lies below the 5 s (500 steps of 10 ms) after which the other thread pulls the
    // phone out, so a pass means that the exit request itself ended the wait.
    QVERIFY2(took < 4000, qPrintable(QString::number(took)));
    QCOMPARE(result, -1);
    QVERIFY(!m_player->hasSession());
    // The session is already gone, so handling the failed start adds no code: only the plug-in
    // (18) and the exit (16) remain, and no 15, as the link never came up.
    QCOMPARE(m_player->HandleFailed(result), 1);
    QCOMPARE(statuses(), (QList<int>{18, 16}));
}

// Leaving the projection waits for the decoder (no video runs here, so the
// waits run out); a key pressed meanwhile goes to the phone at once.
void tst_CarlifePlayer::keyDuringExitLink()
{
    QCOMPARE(m_player->startLink(nullptr), 0);
    CarLifeFakePhone::clearCalls();
    // The log is shared by all tests, and an earlier exit line would end the wait below too soon.
    m_log.clear();
    std::thread exit([this] { m_player->exitLink(); });
    // Seeing the opening line shows that the other thread is inside exitLink() before the key is
    // sent.
    QTRY_VERIFY(m_log.contains(QStringLiteral("++ exit link ++\r")));
    m_player->sendKey(7);
    // Sampled right after sendKey(). Had the key waited for exitLink() to finish, the closing line
    // would already be in the log. It is checked only after the join, because a failed QVERIFY
    // returns, and destroying a thread that is still joinable ends the program.
    const bool exitStillWaiting = !m_log.contains(QStringLiteral("-- exit link --\r"));
    exit.join();
    QVERIFY(exitStillWaiting);
    QCOMPARE(CarLifeFakePhone::calls("ctrlTouchCarHardKeyCode").size(), size_t(1));
    QVERIFY(m_log.contains(QStringLiteral("-- exit link --\r")));
    QCOMPARE(m_player->exitSession(), 1);
}

// The host shows the projection: the layer opened, then shown. It hides
// it: hidden, then the layer closed.
void tst_CarlifePlayer::showAndHideVideo()
{
    QCOMPARE(m_player->startLink(nullptr), 0);
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                   "width=720\nheight=405\nframeRate=30\n"));
    // The phone's message is handled on another thread, so the display call is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!VyrStandIn::calls("vyrapi_init_fb_display").empty(), 10000);
    const std::string display = VyrStandIn::calls("vyrapi_init_fb_display").back();
    // Must be at the very start of the call. The blank after 405 keeps a longer number such as
    // 4050 from matching; the arguments after it are left open.
    QVERIFY(display.find("vyrapi_init_fb_display 3 720 405 ") == 0);

    VyrStandIn::clear();
    m_player->showVideo(false);
    QCOMPARE(VyrStandIn::calls("vyrapi_"),
             (std::vector<std::string>{"vyrapi_show_fb 3 0", "vyrapi_close_carlink_fb 3"}));
    VyrStandIn::clear();
    m_player->showVideo(true);
    // The full text of the first display call is expected again, so showing the video anew must
    // use the same arguments as before.
    QCOMPARE(VyrStandIn::calls("vyrapi_"),
             (std::vector<std::string>{"vyrapi_open_carlink_fb_timeout 5", display, "vyrapi_show_fb 3 1"}));
    QCOMPARE(m_player->exitSession(), 1);
}

// An accessory-mode session ends (the phone leaves it, or refuses the
// microphone stream): the next start puts the port back to otg first, so
// that the phone enumerates afresh; only that start.
void tst_CarlifePlayer::phoneLeavesAccessoryMode_data()
{
    QTest::addColumn<bool>("micFails");
    QTest::newRow("phone exits") << false;
    QTest::newRow("microphone stream refused") << true;
}

void tst_CarlifePlayer::phoneLeavesAccessoryMode()
{
    QFETCH(bool, micFails);
    // init() has already loaded the settings with this variable unset, so they are loaded again
    // before the link starts.
    qputenv("CARLIFE_AOA", "1");
    loadIdentity();
    const QString mode = QStringLiteral("/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0/mode");
    // The folder is made but the file is not: whether the file exists then tells whether the
    // player has written the port mode.
    QVERIFY(QDir().mkpath(QFileInfo(ZovTest::rootPath(mode)).path()));
    QFile::remove(ZovTest::rootPath(mode));
    QCOMPARE(m_player->startLink(nullptr), 0);
    QVERIFY(!QFile::exists(ZovTest::rootPath(mode)));

    if (micFails) {
        // The phone takes no more microphone data: the session ends.
        CarLifeFakePhone::setResult("sendVRRecordData", -1);
        QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                       "width=800\nheight=480\nframeRate=30\n"));
        // No exit is requested in this case; the player ends the session by itself and still
        // reports 16.
        QTRY_VERIFY_WITH_TIMEOUT(statuses().contains(16), 10000);
        QVERIFY(!m_player->hasSession());
        QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
        LinkTeardown::instance()->drain();
        CarLifeFakePhone::setResult("sendVRRecordData", 0);
    } else {
        QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "MdExit"));
        // Sent only as a marker behind MdExit: once its status 11 is there, the message before it
        // has been dealt with, and the absence of 30 can be checked.
        QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "Foreground"));
        QTRY_VERIFY_WITH_TIMEOUT(statuses().contains(11), 10000);   // both handled
        QVERIFY(!statuses().contains(30));
        QCOMPARE(m_player->exitSession(), 1);
    }
    // Ending the session does not touch the port; the write belongs to the next start.
    QVERIFY(!QFile::exists(ZovTest::rootPath(mode)));
    QCOMPARE(m_player->startLink(nullptr), 0);
    QCOMPARE(ZovTest::readFile(mode), QByteArray("otg\n"));

    // The file is removed so that a second write would show. The start after this one must leave
    // it absent, since the reset is used up by a single start.
    QVERIFY(QFile::remove(ZovTest::rootPath(mode)));
    QCOMPARE(m_player->exitSession(), 1);
    QCOMPARE(m_player->startLink(nullptr), 0);
    QVERIFY(!QFile::exists(ZovTest::rootPath(mode)));
    QCOMPARE(m_player->exitSession(), 1);
}

// The notice is removed as "rm -rf" would remove it: a link to a folder goes,
// the folder it names stays as it was.
void tst_CarlifePlayer::notifyCleanup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("dangling link") << "dangling";
}

void tst_CarlifePlayer::notifyCleanup()
{
    QFETCH(QString, kind);
    const QString notify = ZovTest::rootPath("/tmp/iphone_notify");
    const QString kept = ZovTest::rootPath("/data/kept");
    // This file would be lost if the removal followed the link into the folder.
    QVERIFY(ZovTest::writeFile("/data/kept/song.mp3", "id3"));
    // The nested file makes the folder non-empty, so only a recursive removal gets rid of it. The
    // dangling link names a folder that is never made.
    if (kind == "folder")
        QVERIFY(ZovTest::writeFile("/tmp/iphone_notify/sub/x", "1"));
    else
        QVERIFY(QFile::link(kind == "link" ? kept : kept + "-gone", notify));
    // A refused start followed by HandleFailed() is the path on which the notice has to be gone.
    CarLifeFakePhone::setResult("cmdHUProtoclVersion", -1);
    QCOMPARE(m_player->HandleFailed(m_player->startLink(nullptr)), 1);
    // Both checks are needed: exists() follows links and is false for a dangling one, while
    // isSymLink() sees a link that was left in place.
    QVERIFY(!QFileInfo(notify).exists() && !QFileInfo(notify).isSymLink());
    QVERIFY(QFile::exists(kept + "/song.mp3"));
    QDir(kept).removeRecursively();
}

QTEST_GUILESS_MAIN(tst_CarlifePlayer)
#include "tst_CarlifePlayer.moc"
