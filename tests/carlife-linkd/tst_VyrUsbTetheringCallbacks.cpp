#include "CarLifeFakePhone.h"
#include "CarlifeDbus.h"
#include "CarlifePlayer.h"
#include "LinkDaemonSetup.h"
#include "LinkStatusSpy.h"
#include "LinkTeardown.h"
#include "LogCapture.h"
#include "LoopbackPeer.h"
#include "MsgQueue.h"
#include "VyrIphoneUsbTethering.h"
#include "ZovTestSupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Holds the start right after the library is set up, before the link is
// made, until the phone's address has been taken in.
struct StartGate
{
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    bool holding = false;
    bool open = false;
    QtMessageHandler previous = nullptr;
} g_gate;

const QString kAddressTaken = QStringLiteral("== carlife ++ 127.0.0.2 ++\r\n");

void gateHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_gate.previous)
        g_gate.previous(type, context, message);
    std::unique_lock<std::mutex> guard(g_gate.lock);
    if (message == kAddressTaken) {
        g_gate.open = true;
        g_gate.changed.notify_all();
    } else if (g_gate.armed && message == QLatin1String("=== carlife carLifeLibInit\r")) {
        g_gate.armed = false;
        g_gate.holding = true;
        g_gate.changed.wait(guard, [] { return g_gate.open; });
    }
}

void armGate()
{
    std::lock_guard<std::mutex> guard(g_gate.lock);
    g_gate.armed = true;
    g_gate.holding = false;
    g_gate.open = false;
}

bool gateHolding()
{
    std::lock_guard<std::mutex> guard(g_gate.lock);
    return g_gate.holding;
}

void openGate()
{
    std::lock_guard<std::mutex> guard(g_gate.lock);
    g_gate.armed = false;
    g_gate.open = true;
    g_gate.changed.notify_all();
}

} // namespace

// An iPhone without EAP through the daemon's own objects: the D-Bus object
// drives the tethering thread, whose notices reach the session controller
// through VyrUsbTetheringCallbacks.
class tst_VyrUsbTetheringCallbacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iphoneSession();
    void phonePulledWhileWaiting();
    void phonePulledDuringSession();
    void addressReportedOnce_data();
    void addressReportedOnce();

private:
    void startIphoneLink(QSignalSpy &spy);

    CarlifePlayer *m_player = nullptr;
    LogCapture m_log;
};

void tst_VyrUsbTetheringCallbacks::initTestCase()
{
    QVERIFY(prepareLinkDaemon(m_log, false));
    g_gate.previous = qInstallMessageHandler(&gateHandler);
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    setIphonePresent();
    m_player = new CarlifePlayer;
    m_player->startUsbMonitor();
    QVERIFY(CarlifeDbus::instance()->initService(m_player));
    // The phone's announcement comes over loopback here.
    VyrIphoneUsbTethering::instance()->setListenInterface("lo");
    QCOMPARE(MsgQueue::instance()->start(m_player), 0);
}

void tst_VyrUsbTetheringCallbacks::cleanupTestCase()
{
    VyrIphoneUsbTethering::instance()->uninit();
    LinkTeardown::instance()->drain();
}

// Start request for an iPhone: the link command runs the tethering before
// the controller waits for the phone's address.
void tst_VyrUsbTetheringCallbacks::startIphoneLink(QSignalSpy &spy)
{
    const int waits = m_log.count(QStringLiteral("try wait\r"));
    const int runs = m_log.count(QStringLiteral("run --\r"));
    ZovTest::clearFakeCalls();
    CarlifeDbus::instance()->requestLinkStatus(4, 3);
    QCOMPARE(statuses(spy).value(0), Status(4, 3));
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("try wait\r")), waits + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("run --\r")), runs + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::fakeCalls(), (QList<QStringList>{{"usbmuxd", "-v", "-s"}}), 10000);
}

void tst_VyrUsbTetheringCallbacks::iphoneSession()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    startIphoneLink(spy);

    // The iPhone tooling's marker: trust, then trust withdrawn and the USB
    // network restarted, then the phone's app open.
    QVERIFY(ZovTest::writeFile("/tmp/iphone_notify", "1"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 35)), 10000);
    QVERIFY(m_log.contains(QStringLiteral("notifyTrustUserCallback\r")));
    QVERIFY(QFile::remove(ZovTest::rootPath("/tmp/iphone_notify")));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 36)), 15000);
    QVERIFY(m_log.contains(QStringLiteral("notifyOpenCalifeCallback\r")));
    QCOMPARE(statuses(spy).mid(1), (QList<Status>{{1, 35}, {1, 3}, {1, 36}}));
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{
        {"usbmuxd", "-v", "-s"},
        {"usbmuxd", "-X"},
        {"ifconfig", "eth0", "up"},
        {"killall", "udhcpc"},
        {"udhcpc", "-i", "eth0", "-s", ZovTest::rootPath("/etc/udhcpc.script")},
    }));

    // Still waiting for the address: no connection yet.
    QVERIFY(CarLifeFakePhone::calls("connectionSetup").empty());
    QVERIFY(!m_player->hasSession() || !QFile::exists(ZovTest::rootPath("/tmp/carlife")));

    // The phone announces itself; the link comes up with its address.
    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", "iPhone CarlifeHost"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 20000);
    QVERIFY(m_log.contains(QStringLiteral("usbEtheringReadyCallback = 127.0.0.2\r\n")));
    QVERIFY(m_log.contains(QStringLiteral("== carlife ++ 127.0.0.2 ++\r\n")));
    const std::vector<CarLifeFakePhone::Call> setups = CarLifeFakePhone::calls("connectionSetup");
    QCOMPARE(int(setups.size()), 1);
    QCOMPARE(QString::fromStdString(setups.front().fields), QStringLiteral("address=127.0.0.2\n"));
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(m_player->hasSession());

    // The host ends the session: the tethering run ends and usbmuxd stops.
    const int ends = m_log.count(QStringLiteral("quit fd --\r"));
    ZovTest::clearFakeCalls();
    spy.clear();
    CarlifeDbus::instance()->requestLinkStatus(1, 24);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("quit fd --\r")), ends + 1, 10000);
    QVERIFY(m_log.count(QStringLiteral("++ uninit ++\r")) >= 1);
    QVERIFY(m_log.contains(QStringLiteral("quit fd =====\r")));
    QTRY_COMPARE_WITH_TIMEOUT(statuses(spy), (QList<Status>{{1, 5}, {1, 5}}), 10000);
    QCOMPARE(ZovTest::fakeCalls("usbmuxd"), (QList<QStringList>{{"usbmuxd", "-X"}}));
    QVERIFY(!m_player->hasSession());
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QCOMPARE(CarlifeDbus::instance()->startCount(), 0);
}

// The phone goes away while the controller waits for its address: the start
// fails, usbmuxd is stopped and the tethering run ends.
void tst_VyrUsbTetheringCallbacks::phonePulledWhileWaiting()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarLifeFakePhone::clearCalls();
    startIphoneLink(spy);
    const int ends = m_log.count(QStringLiteral("quit fd --\r"));

    CarlifePlayer::onUsbChange(0, 0, 0, m_player);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("==== failed\r")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 8)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("quit fd --\r")), ends + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("=== carlife send link status failed \r")), 10000);
    QCOMPARE(ZovTest::fakeCalls("usbmuxd"), (QList<QStringList>{
        {"usbmuxd", "-v", "-s"}, {"usbmuxd", "-X"}, {"usbmuxd", "-X"}}));
    QVERIFY(CarLifeFakePhone::calls("connectionSetup").empty());
    QVERIFY(!m_player->hasSession());
}

// The phone is pulled out of a running session: pulled out (10), the
// session ended (5) and the phone removed (8); the tethering run ends and
// usbmuxd is stopped.
void tst_VyrUsbTetheringCallbacks::phonePulledDuringSession()
{
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarLifeFakePhone::clearCalls();
    setIphonePresent();
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    spy.clear();
    startIphoneLink(spy);
    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", "iPhone CarlifeHost"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 20000);
    QVERIFY(m_player->hasSession());
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));

    const int ends = m_log.count(QStringLiteral("quit fd --\r"));
    ZovTest::clearFakeCalls();
    spy.clear();
    CarlifePlayer::onUsbChange(0, 0, 0, m_player);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("quit fd --\r")), ends + 1, 10000);
    QVERIFY(!m_player->hasSession());
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    LinkTeardown::instance()->drain();
    QCoreApplication::processEvents();
    QCOMPARE(statuses(spy), (QList<Status>{{1, 10}, {1, 5}, {1, 8}}));
    QCOMPARE(ZovTest::fakeCalls("usbmuxd"), (QList<QStringList>{{"usbmuxd", "-X"}}));
    QCOMPARE(CarlifeDbus::instance()->startCount(), 0);
}

// The tethering run reports the phone's address once: the start takes it
// whether it comes while the start sets up the library or while the start
// waits for it, and never takes an earlier session's.
void tst_VyrUsbTetheringCallbacks::addressReportedOnce_data()
{
    QTest::addColumn<bool>("whileSettingUp");
    QTest::addColumn<QByteArray>("earlier");
    QTest::newRow("while the start sets up") << true << QByteArray();
    QTest::newRow("while the start waits") << false << QByteArray();
    QTest::newRow("earlier session's address") << false << QByteArray("127.0.0.9");
}

void tst_VyrUsbTetheringCallbacks::addressReportedOnce()
{
    QFETCH(bool, whileSettingUp);
    QFETCH(QByteArray, earlier);
    QSignalSpy spy(CarlifeDbus::instance(), &CarlifeDbus::onLinkStatusChange);
    CarLifeFakePhone::clearCalls();
    setIphonePresent();
    CarlifePlayer::onUsbChange(1, 2, 0x05ac, m_player);
    if (!earlier.isEmpty())
        m_player->setReadyAddress(earlier.constData());
    // A start that never links is ended by pulling the phone.
    bool linked = false;
    const auto done = qScopeGuard([&] {
        openGate();
        if (linked)
            return;
        const QString failed = QStringLiteral("=== carlife send link status failed \r");
        const int failures = m_log.count(failed);
        CarlifePlayer::onUsbChange(0, 0, 0, m_player);
        if (!QTest::qWaitFor([&] { return m_log.count(failed) > failures; }, 10000))
            qWarning("the start that never linked did not end");
    });
    const int waits = m_log.count(QStringLiteral("try wait\r"));
    const int runs = m_log.count(QStringLiteral("run --\r"));
    if (whileSettingUp)
        armGate();
    spy.clear();
    CarlifeDbus::instance()->requestLinkStatus(4, 3);
    QCOMPARE(statuses(spy).value(0), Status(4, 3));
    if (whileSettingUp)
        QTRY_VERIFY_WITH_TIMEOUT(gateHolding(), 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("try wait\r")), waits + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("run --\r")), runs + 1, 10000);

    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", "iPhone CarlifeHost"));
    QTRY_VERIFY_WITH_TIMEOUT(!CarLifeFakePhone::calls("connectionSetup").empty(), 20000);
    const std::vector<CarLifeFakePhone::Call> setups = CarLifeFakePhone::calls("connectionSetup");
    QCOMPARE(int(setups.size()), 1);
    QCOMPARE(QString::fromStdString(setups.front().fields), QStringLiteral("address=127.0.0.2\n"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(Status(1, 4)), 20000);
    linked = true;
    QVERIFY(m_player->hasSession());

    const int ends = m_log.count(QStringLiteral("quit fd --\r"));
    CarlifeDbus::instance()->requestLinkStatus(1, 24);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("quit fd --\r")), ends + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->hasSession(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(CarlifeDbus::instance()->startCount(), 0, 10000);
}

QTEST_GUILESS_MAIN(tst_VyrUsbTetheringCallbacks)
#include "tst_VyrUsbTetheringCallbacks.moc"
