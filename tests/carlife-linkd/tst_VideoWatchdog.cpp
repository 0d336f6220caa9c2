#include "CarLifeFakePhone.h"
#include "CarlifeDbus.h"
#include "CarlifePlayer.h"
#include "LinkDaemonSetup.h"
#include "LinkStatusSpy.h"
#include "LinkTeardown.h"
#include "LinkdPause.h"
#include "LogCapture.h"
#include "MsgQueue.h"
#include "ZovTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

void stopVideoWatchdog()
{
    for (QTimer *timer : CarlifeDbus::instance()->findChildren<QTimer *>()) {
        if (!timer->isSingleShot())
            timer->stop();
    }
}

} // namespace

// An iPhone over EAP through the daemon's own objects: the phone sends no
// video after the start, the watchdog restarts the session, and the USB
// notices during the session that follows still reach the host.
class tst_VideoWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noticesAfterRestart_data();
    void noticesAfterRestart();
    void watchdogWhileStarting();
    void watchdogAfterSwitchOff();
    void watchdogAfterExitAndStart();
    void startDuringSwitchOff();
    void requestDuringWatchdogRestart_data();
    void requestDuringWatchdogRestart();
    void endedSessionTickDuringNextStart();

private:
    bool actAtStatus(int status, const std::function<void()> &act, const std::function<void()> &during);
    // A session started and linked, then switched off (request 24) and torn down.
    bool startThenSwitchOff(QSignalSpy &spy);

    CarlifePlayer *m_player = nullptr;
    LogCapture m_log;
};

// Runs `during`; the first status `status` the daemon signals meanwhile
// runs `act` from within that signal, where the event loop would deliver a
// request or a timer. True when it did.
bool tst_VideoWatchdog::actAtStatus(int status, const std::function<void()> &act,
                                    const std::function<void()> &during)
{
    bool fired = false;
    const QMetaObject::Connection on = connect(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange, this,
                                               [&](int, int seen) {
                                                   if (!fired && seen == status) {
                                                       fired = true;
                                                       act();
                                                   }
                                               });
    during();
    disconnect(on);
    return fired;
}

bool tst_VideoWatchdog::startThenSwitchOff(QSignalSpy &spy)
{
    CarlifeDbus *dbus = CarlifeDbus::instance();
    dbus->requestLinkStatus(4, 3);
    if (!QTest::qWaitFor([&] { return statuses(spy).contains(Status(1, 4)); }, 10000))
        return false;
    dbus->requestLinkStatus(1, 24);
    LinkTeardown::instance()->drain();
    return !m_player->hasSession();
}

void tst_VideoWatchdog::initTestCase()
{
    QVERIFY(prepareLinkDaemon(m_log, true));
    QVERIFY(ZovTest::writeFile("/dev/eap", "1"));
    // The port's controller, which a failed iPhone start resets.
    QVERIFY(QDir().mkpath(ZovTest::rootPath("/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0")));
    setIphonePresent();
    m_player = new CarlifePlayer;
    m_player->startUsbMonitor();
    QVERIFY(CarlifeDbus::instance()->initService(m_player));
    QCOMPARE(MsgQueue::instance()->start(m_player), 0);
}

void tst_VideoWatchdog::init()
{
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
}

void tst_VideoWatchdog::cleanup()
{
    setLinkdPauseDivisor(100);
    CarlifeDbus::instance()->requestLinkStatus(1, 24);
    LinkTeardown::instance()->drain();
    QVERIFY(!m_player->hasSession());
}

void tst_VideoWatchdog::noticesAfterRestart_data()
{
    QTest::addColumn<bool>("restartFails");
    QTest::addColumn<bool>("pluggedIn");   // the notice: plugged in, or pulled out
    QTest::addColumn<QList<Status>>("relayed");
    QTest::newRow("up again, pulled out") << false << false << QList<Status>{{1, 10}};
    QTest::newRow("up again, plugged in") << false << true << QList<Status>{{1, 9}, {4, 9}};
    QTest::newRow("restart fails, pulled out") << true << false << QList<Status>{{1, 10}};
}

void tst_VideoWatchdog::noticesAfterRestart()
{
    QFETCH(bool, restartFails);
    QFETCH(bool, pluggedIn);
    QFETCH(QList<Status>, relayed);
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus::instance()->requestLinkStatus(4, 3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    if (restartFails)
        CarLifeFakePhone::setResult("cmdHUProtoclVersion", -1);

    // No video within 2 s: the watchdog ends the session and starts it again.
    spy.clear();
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 30)), 10000);
    QCOMPARE(m_player->hasSession(), !restartFails);
    QVERIFY(statuses(spy).contains(restartFails ? Status(1, 8) : Status(1, 4)));
    if (!restartFails) {
        // The video comes this time.
        const int seen = m_log.count(QStringLiteral("recvie video data\r"));
        QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                       "width=800\nheight=480\nframeRate=30\n"));
        QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("recvie video data\r")), seen + 1, 10000);
    }
    LinkTeardown::instance()->drain();
    QCoreApplication::processEvents();

    spy.clear();
    if (pluggedIn)
        CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    else
        CarlifePlayer::onUsbChange(0, 0, 0, m_player);
    QCOMPARE(statuses(spy), relayed);
}

// The watchdog fires while a start is still bringing the link up: the
// session it starts afresh stays up, with no "phone removed".
void tst_VideoWatchdog::watchdogWhileStarting()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    setLinkdPauseDivisor(1);   // the EAP bring-up takes its 3 s
    const int started = m_log.countStartingWith(QStringLiteral("=== carlife fd ="));
    const int handled = m_log.countStartingWith(QStringLiteral("=== carlife MsgID = 1"));
    dbus->requestLinkStatus(4, 3);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.countStartingWith(QStringLiteral("=== carlife fd =")), started + 1, 10000);
    // The USB notices during the start are only logged.
    spy.clear();
    const int inserts = m_log.count(QStringLiteral("=== carlife mode changge insert \r"));
    const int pulls = m_log.countStartingWith(QStringLiteral("=== carlife mode changge not insert ="));
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    QCOMPARE(m_log.count(QStringLiteral("=== carlife mode changge insert \r")), inserts + 1);
    QCOMPARE(statuses(spy), QList<Status>());
    CarlifePlayer::onUsbChange(0, 0, 0, m_player);
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    QCOMPARE(m_log.countStartingWith(QStringLiteral("=== carlife mode changge not insert =")), pulls + 1);
    QCOMPARE(m_log.count(QStringLiteral("=== carlife mode changge insert \r")), inserts + 2);
    QCOMPARE(statuses(spy), QList<Status>());
    QCOMPARE(m_log.countStartingWith(QStringLiteral("=== carlife MsgID = 1")), handled);
    dbus->OnVideoTimer();
    stopVideoWatchdog();
    QTRY_COMPARE_WITH_TIMEOUT(m_log.countStartingWith(QStringLiteral("=== carlife MsgID = 1")), handled + 1, 20000);
    LinkTeardown::instance()->drain();
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_player->hasSession());
    QVERIFY(!statuses(spy).contains(Status(1, 8)));
    QCOMPARE(statuses(spy).last(), Status(1, 4));
}

// The unit switched off before the watchdog's time was up: it brings
// nothing back.
void tst_VideoWatchdog::watchdogAfterSwitchOff()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    QVERIFY(startThenSwitchOff(spy));
    spy.clear();
    dbus->OnVideoTimer();
    LinkTeardown::instance()->drain();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!m_player->hasSession());
    QCOMPARE(statuses(spy), QList<Status>());
}

// Left and started again before any video came: the session is still
// wanted, and the watchdog still ends it and starts it afresh.
void tst_VideoWatchdog::watchdogAfterExitAndStart()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    dbus->requestLinkStatus(4, 3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    stopVideoWatchdog();
    dbus->requestLinkStatus(4, 7);
    dbus->requestLinkStatus(4, 3);
    spy.clear();
    dbus->OnVideoTimer();
    QCOMPARE(statuses(spy).value(0), Status(1, 30));
    QVERIFY(statuses(spy).contains(Status(1, 4)));
}

// The unit switched off and at once on again: a start that the event loop
// delivers while the switch-off still tears the session down is handled
// after it, as a first start, and the session it brings up answers the host.
void tst_VideoWatchdog::startDuringSwitchOff()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    dbus->requestLinkStatus(4, 3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    stopVideoWatchdog();

    spy.clear();
    // The start comes in during the switch-off.
    QVERIFY(actAtStatus(5, [dbus] { dbus->requestLinkStatus(4, 3); }, [dbus] { dbus->requestLinkStatus(1, 24); }));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    stopVideoWatchdog();
    // The start was taken as a first start once the switch-off had ended.
    // (The torn-down session's own notice of its end comes from another
    // thread and may reach the host before or after the start's.)
    QVERIFY(statuses(spy).contains(Status(4, 3)));
    QCOMPARE(dbus->startCount(), 1);

    // The host sends it to the background and exits it.
    spy.clear();
    dbus->requestLinkStatus(4, 6);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 6)), 10000);
    dbus->requestLinkStatus(4, 7);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 7)), 10000);
}

// A request that comes in while the watchdog restarts the session waits for
// the restart: a switch-off then ends the session the restart brought up,
// and a start finds it running (a foreground), not a second first start.
void tst_VideoWatchdog::requestDuringWatchdogRestart_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("switch-off") << 24;
    QTest::newRow("start") << 3;
}

void tst_VideoWatchdog::requestDuringWatchdogRestart()
{
    QFETCH(int, command);
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    dbus->requestLinkStatus(4, 3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    stopVideoWatchdog();
    const int firstStarts = m_log.count(QStringLiteral("++ first start ++\r"));
    const int foregrounds = m_log.count(QStringLiteral("=== carlife link foreground ++\r"));

    spy.clear();
    QVERIFY(actAtStatus(30, [dbus, command] { dbus->requestLinkStatus(command == 24 ? 1 : 4, command); },
                        [dbus] { dbus->OnVideoTimer(); }));
    stopVideoWatchdog();
    LinkTeardown::instance()->drain();
    QCoreApplication::sendPostedEvents();
    if (command == 24) {
        QCOMPARE(statuses(spy).last(), Status(1, 5));
        QVERIFY(!m_player->hasSession());
        QCOMPARE(dbus->startCount(), 0);
    } else {
        QCOMPARE(m_log.count(QStringLiteral("++ first start ++\r")), firstStarts);
        QCOMPARE(m_log.count(QStringLiteral("=== carlife link foreground ++\r")), foregrounds + 1);
        QVERIFY(m_player->hasSession());
        QVERIFY(!statuses(spy).contains(Status(1, 8)));
    }
}

// The ended session's watchdog tick, delivered while the next first start
// lets the event loop run, leaves the new session alone.
void tst_VideoWatchdog::endedSessionTickDuringNextStart()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarlifeDbus *dbus = CarlifeDbus::instance();
    QVERIFY(startThenSwitchOff(spy));

    spy.clear();
    const int restarts = m_log.count(QStringLiteral("=== carlife video not data\r"));
    QVERIFY(actAtStatus(3, [dbus] { dbus->OnVideoTimer(); }, [dbus] { dbus->requestLinkStatus(4, 3); }));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 10000);
    stopVideoWatchdog();
    QCOMPARE(m_log.count(QStringLiteral("=== carlife video not data\r")), restarts);
    QCOMPARE(statuses(spy), (QList<Status>{{4, 3}, {1, 4}}));
}

QTEST_GUILESS_MAIN(tst_VideoWatchdog)
#include "tst_VideoWatchdog.moc"
