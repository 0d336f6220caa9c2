/*
 * Drives the tethering singleton through whole runs and checks it from outside, by its log lines,
 * the notices it gives and the commands it starts. A test starts a run, feeds it datagrams over
 * loopback or files in the test root's /tmp, waits until the run has handled them, then ends it.
 * The singleton, the recorder and the log are shared by the tests, so their records are cleared
 * before each one. A run has to be ended before the next begins, or its late lines and notices
 * would count for the wrong test.
 */
#include "IUsbTetheringCallbacks.h"
#include "LinkdPause.h"
#include "LogCapture.h"
#include "VyrIphoneUsbTethering.h"
#include "VyrUtils.h"
#include "ZovTestSupport.h"

#include <QDir>
#include "LoopbackPeer.h"

#include <QScopeGuard>
#include <QTest>

#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Stands in for the session controller's side of the notices.
class Recorder : public IUsbTetheringCallbacks
{
public:
    void usbEtheringReadyCallback(char *address, void *userData) override
    {
        add(QStringLiteral("ready %1").arg(QString::fromLatin1(address)), userData);
    }
    void notifyTrustUserCallback(int state, void *userData) override
    {
        add(QStringLiteral("trust %1").arg(state), userData);
    }
    void notifyOpenCalifeCallback(int state, void *userData) override
    {
        add(QStringLiteral("open %1").arg(state), userData);
    }

    // Returns a copy taken under the lock, so a test can poll it while the run is still adding
    // notices.
    QStringList notices() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notices;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notices.clear();
    }

    // Must be the pointer handed to setCallbacks. A notice with another one gets a suffix in its
    // text, so the exact list comparisons in the tests fail on it.
    void *expectedUserData = nullptr;

private:
    void add(const QString &notice, void *userData)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notices.append(userData == expectedUserData ? notice : notice + QStringLiteral(" (wrong user data)"));
    }

    mutable std::mutex m_lock;
    QStringList m_notices;
};

QString tmpPath(const QString &name)
{
    return ZovTest::rootPath(QStringLiteral("/tmp/") + name);
}
} // namespace

class tst_VyrIphoneUsbTethering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsUsbmuxd();
    void announcement_data();
    void announcement();
    void announcementOncePerRun();
    void otherInterfaceIgnored();
    void markerFollowed();
    void leaseNeverComes();
    void quitDatagram();

private:
    // These helpers are not slots, so Qt Test does not run them as tests. A failed check in one
    // returns from the helper only: the calling test is marked failed but carries on.
    void startRun();
    void endRun();
    // Marks a point in the thread's work: packets sent before it were handled.
    void sync();

    VyrIphoneUsbTethering *m_tethering = nullptr;
    Recorder m_recorder;
    LogCapture m_log;
    // Goes into the directory name sync() makes. Within a test a name must not repeat, since the
    // log line of the earlier one would satisfy the wait at once.
    int m_syncs = 0;
};

void tst_VyrIphoneUsbTethering::initTestCase()
{
    setLinkdPauseDivisor(100);   // the daemon's settling waits, shortened
    // Has to come before the first instance() call, whose creation line is checked below.
    m_log.install();
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    m_tethering = VyrIphoneUsbTethering::instance();
    QVERIFY(m_log.contains(QStringLiteral("=== carlife new VyrIphoneUsbTethering\r")));
    QCOMPARE(VyrIphoneUsbTethering::instance(), m_tethering);
    m_recorder.expectedUserData = this;
    m_tethering->setCallbacks(&m_recorder, this);
}

void tst_VyrIphoneUsbTethering::init()
{
    // Puts back the interface that otherInterfaceIgnored() replaces on the shared object.
    m_tethering->setListenInterface("lo");
    m_recorder.clear();
    ZovTest::clearFakeCalls();
    m_log.clear();
    m_syncs = 0;
}

void tst_VyrIphoneUsbTethering::cleanup()
{
    QDir(ZovTest::rootPath(QStringLiteral("/tmp"))).removeRecursively();
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
}

void tst_VyrIphoneUsbTethering::startRun()
{
    // Log lines and calls add up within a test, so the waits below look for one more than before.
    // In a test's second run the count goes from 1 to 2; looking only for the line would succeed
    // on the first run's.
    const int runs = m_log.count(QStringLiteral("run --\r"));
    const int starts = ZovTest::fakeCalls("usbmuxd").size();
    QVERIFY(m_tethering->init());
    QVERIFY(m_tethering->start(nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("run --\r")), runs + 1, 10000);
    // The run's own usbmuxd, started detached, has recorded its call: none
    // arrives late into the next test's calls.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::fakeCalls("usbmuxd").size(), starts + 1, 10000);
}

void tst_VyrIphoneUsbTethering::endRun()
{
    const int ends = m_log.count(QStringLiteral("quit fd --\r"));
    m_tethering->uninit();
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("quit fd --\r")), ends + 1, 10000);
}

void tst_VyrIphoneUsbTethering::sync()
{
    // The run logs directories made in /tmp, in step with its other work. The first call in a test
    // makes sync1 and waits for its line.
    const QString name = QStringLiteral("sync%1").arg(++m_syncs);
    QVERIFY(QDir().mkpath(tmpPath(name)));
    const QString line = QStringLiteral("The directory %1 was created.\n").arg(name);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(line), 10000);
}

void tst_VyrIphoneUsbTethering::startsUsbmuxd()
{
    startRun();
    QCOMPARE(ZovTest::fakeCalls("usbmuxd"), (QList<QStringList>{{"usbmuxd", "-v", "-s"}}));
    // The child can record its call before the run's thread, which spawned
    // it, has logged the start.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("usbmuxd start \r")), 10000);
    endRun();
    QVERIFY(m_recorder.notices().isEmpty());
}

void tst_VyrIphoneUsbTethering::announcement_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");

    // The rows pin the rule: the payload has to end in CarlifeHost, in exactly this case. Text in
    // front is allowed, a single character after it is not.
    QTest::newRow("announcement") << QByteArray("CarlifeHost") << true;
    QTest::newRow("text before it") << QByteArray("iPhone of Anna CarlifeHost") << true;
    QTest::newRow("text after it") << QByteArray("CarlifeHost!") << false;
    QTest::newRow("cut short") << QByteArray("CarlifeHos") << false;
    QTest::newRow("other case") << QByteArray("carlifehost") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_VyrIphoneUsbTethering::announcement()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);

    startRun();
    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", payload));
    sync();
    if (!accepted)
        QVERIFY(peer.send("127.0.0.3", "CarlifeHost"));   // then a valid one
    QTRY_VERIFY_WITH_TIMEOUT(!m_recorder.notices().isEmpty(), 10000);
    const QString address = accepted ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3");
    QCOMPARE(m_recorder.notices(), QStringList{QStringLiteral("ready ") + address});
    QVERIFY(m_log.contains(QStringLiteral("ipaddr = %1\n").arg(address)));
    endRun();
}

void tst_VyrIphoneUsbTethering::announcementOncePerRun()
{
    startRun();
    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", "CarlifeHost"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), QStringList{"ready 127.0.0.2"}, 10000);
    QVERIFY(peer.send("127.0.0.3", "CarlifeHost"));
    // Without this the comparison below could pass before the second packet had even been read.
    sync();
    QCOMPARE(m_recorder.notices(), QStringList{"ready 127.0.0.2"});
    endRun();

    // The next run reports afresh.
    startRun();
    QVERIFY(peer.send("127.0.0.4", "CarlifeHost"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), (QStringList{"ready 127.0.0.2", "ready 127.0.0.4"}), 10000);
    endRun();
}

void tst_VyrIphoneUsbTethering::otherInterfaceIgnored()
{
    m_tethering->setListenInterface("zovnosuch0");   // the phone's interface is not up
    startRun();
    LoopbackPeer peer;
    QVERIFY(peer.send("127.0.0.2", "CarlifeHost"));
    sync();
    QVERIFY(peer.send("127.0.0.2", "CarlifeHost"));
    sync();
    QCOMPARE(m_recorder.notices(), QStringList());
    QVERIFY(!m_log.anyContains(QStringLiteral("ipaddr")));
    endRun();
}

void tst_VyrIphoneUsbTethering::markerFollowed()
{
    startRun();

    // Directories and other names are only logged.
    QVERIFY(QDir().mkpath(tmpPath("iphone_notify")));
    QVERIFY(ZovTest::writeFile("/tmp/other_file", "x"));
    QVERIFY(QDir().rmdir(tmpPath("iphone_notify")));
    // The deletion is the last of these events, so once it is logged the earlier ones have been
    // handled too.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("The directory iphone_notify was deleted.\n")), 10000);
    QVERIFY(m_log.contains(QStringLiteral("The directory iphone_notify was created.\n")));
    QCOMPARE(m_recorder.notices(), QStringList());

    // The marker appears: trust, once.
    QVERIFY(ZovTest::writeFile("/tmp/iphone_notify", "1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), QStringList{"trust 1"}, 10000);
    QVERIFY(ZovTest::writeFile("/tmp/iphone_notify_2", "1"));
    // The second file counts as a marker as well, as its removal below shows, but with one already
    // there it brings no second trust notice.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("The file iphone_notify_2  was created. flag_exist=1\n")), 10000);
    QCOMPARE(m_recorder.notices(), QStringList{"trust 1"});

    // It goes away: trust withdrawn, the USB network restarted, the app open.
    ZovTest::clearFakeCalls();
    QVERIFY(QFile::remove(tmpPath("iphone_notify")));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), (QStringList{"trust 1", "trust 0", "open 1"}), 15000);
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{
        {"usbmuxd", "-X"},
        {"ifconfig", "eth0", "up"},
        {"killall", "udhcpc"},
        {"udhcpc", "-i", "eth0", "-s", ZovTest::rootPath("/etc/udhcpc.script")},
    }));
    QVERIFY(m_log.contains(QStringLiteral("The file iphone_notify was deleted. flag_exist=1\n")));

    // A second marker going away after that restarts nothing.
    ZovTest::clearFakeCalls();
    // Only trust 0 is added this time: no open 1 and no commands.
    QVERIFY(QFile::remove(tmpPath("iphone_notify_2")));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), (QStringList{"trust 1", "trust 0", "open 1", "trust 0"}), 10000);
    sync();
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    endRun();
}

// The phone gives no lease: udhcpc is stopped after its time and the app
// is told to open all the same; the run still ends.
void tst_VyrIphoneUsbTethering::leaseNeverComes()
{
    // A udhcpc that would run for 600 s, far beyond the 15 s wait below, so the open notice cannot
    // come from it finishing. With exec the sleep takes over the shell's process, and stopping
    // that process leaves no child behind.
    QVERIFY(ZovTest::writeFile("/hangbin/udhcpc", "#!/bin/sh\nexec sleep 600\n"));
    QVERIFY(QFile::setPermissions(ZovTest::rootPath("/hangbin/udhcpc"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, so this udhcpc is found first.
    qputenv("PATH", QFile::encodeName(ZovTest::rootPath("/hangbin")) + ':' + path);
    VyrIphoneUsbTethering::setLeaseWait(300);
    // Runs on an early return from a failed check too. PATH and the lease wait are process-wide
    // and would otherwise carry over into later tests.
    const auto restore = qScopeGuard([path] {
        qputenv("PATH", path);
        VyrIphoneUsbTethering::setLeaseWait(30000);
    });
    startRun();
    QVERIFY(ZovTest::writeFile("/tmp/iphone_notify", "1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), QStringList{"trust 1"}, 10000);
    QVERIFY(QFile::remove(tmpPath("iphone_notify")));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.notices(), (QStringList{"trust 1", "trust 0", "open 1"}), 15000);
    endRun();
}

void tst_VyrIphoneUsbTethering::quitDatagram()
{
    startRun();
    endRun();
    QVERIFY(m_log.contains(QStringLiteral("++ uninit ++\r")));
    QVERIFY(m_log.contains(QStringLiteral("quit fd =====\r")));
    QVERIFY(m_log.contains(QStringLiteral("-- uninit --\r")));
    QVERIFY(m_log.anyContains(QStringLiteral("VyrUtils::send_local_message")));
    // A run without init returns at once.
    m_log.clear();
    // start() still reports success here. The run logs its entry but not "run --", the line
    // startRun() waits for, so that helper cannot be used without init().
    QVERIFY(m_tethering->start(nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("run ++\r")), 10000);
    m_tethering->uninit();
    QVERIFY(!m_log.contains(QStringLiteral("run --\r")));
    QVERIFY(!m_log.contains(QStringLiteral("usbmuxd start \r")));
}

QTEST_GUILESS_MAIN(tst_VyrIphoneUsbTethering)
#include "tst_VyrIphoneUsbTethering.moc"
