/*
 * Drives the link client against the fake services and checks what it relays and logs. A typical
 * test has the client start a service, waits in startAndWatch() until the client has noticed it,
 * lets the fake emit a signal and compares what a spy on the client caught. The client's
 * connected-link record and its list of running services are not read directly; they are judged by
 * its log lines and by whether it starts a service again. init() and cleanup() give each test an
 * empty log, no running fakes and a client of its own.
 */
#include "LinkBusTest.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovLink.h"
#include "ZovTestSupport.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

// The link client on a private session bus with activatable fake services:
// watching, activation, the connected-link record and the relayed signals.
class tst_ZovLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void constructionStartsNothing();
    void instanceIsSingleton();
    void startsServiceByActivationOnce_data();
    void startsServiceByActivationOnce();
    void typesWithoutServiceStartNothing_data();
    void typesWithoutServiceStartNothing();
    void failedStartIsLogged();
    void statusFromServiceComesBack_data();
    void statusFromServiceComesBack();
    void endOfRecordedLinkClearsRecord_data();
    void endOfRecordedLinkClearsRecord();
    void endOfOtherLinkKeepsRecord();
    void newLinkReplacesRecord();
    void serviceLeavingEndsItsLinks_data();
    void serviceLeavingEndsItsLinks();
    void eclinkSound_data();
    void eclinkSound();
    void dialNumbers();
    void eclinkAppInfo();
    void carplayTimeSetsClock();
    void usbPhoneNoticeIsIgnored();

private:
    ZovLink *freshLink();
    bool startAndWatch(int linkType, const QString &service);
    bool emitStatus(const QString &service, int type, int status);

    LogCapture *m_log = nullptr;
};

namespace {

struct ServiceInfo {
    QString path;
    QString interface;
};

// Any name not listed gives the AirPlay address, so a new service needs its own branch here.
ServiceInfo infoOf(const QString &service)
{
    if (service == QLatin1String("com.vyrnetic.carplay"))
        return { QStringLiteral("/com/vyrnetic/carplay"), QStringLiteral("Local.DbusServer.Carplay") };
    if (service == QLatin1String("com.zovrena.carlife"))
        return { QStringLiteral("/com/zovrena/carlife"), QStringLiteral("Local.DbusServer.ZOVCarLife") };
    if (service == QLatin1String("com.vyrnetic.auto"))
        return { QStringLiteral("/com/vyrnetic/auto"), QStringLiteral("Local.DbusServer.Auto") };
    if (service == QLatin1String("com.vyrnetic.eclink"))
        return { QStringLiteral("/com/vyrnetic/eclink"), QStringLiteral("Local.DbusServer.ECLink") };
    if (service == QLatin1String("com.zovrena.mirror"))
        return { QStringLiteral("/com/zovrena/mirror"), QStringLiteral("Local.DbusServer.ZOVMirror") };
    return { QStringLiteral("/com/zovrena/airplay"), QStringLiteral("Local.DbusServer.AirPlay") };
}

QString registeredLine(const QString &service)
{
    // The quotes belong to the text, because QDebug prints a QString inside them. The wording must
    // follow the client's message exactly, or startAndWatch() waits in vain.
    return QStringLiteral("ZovLink::onServiceRegistered \"%1\"").arg(service);
}

using Pair = QPair<int, int>;

// Reduces the caught signals to (link type, status) pairs in order of arrival, so that a whole
// sequence can be compared at once.
QList<Pair> statusPairs(const QSignalSpy &spy)
{
    QList<Pair> pairs;
    for (const QList<QVariant> &args : spy)
        pairs.append({ args.at(0).toInt(), args.at(1).toInt() });
    return pairs;
}

} // namespace

void tst_ZovLink::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_log = new LogCapture;
    m_log->install(LogCapture::ForwardAll);
}

void tst_ZovLink::init()
{
    QVERIFY(LinkBus::killAll());
    // failedStartIsLogged() leaves this file behind, and with it every later fake would exit at
    // once. Removing it here also covers a test that stopped halfway.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/linkbus/fail-start")));
    LinkBus::clear();
    // The tests count log lines from zero, and startAndWatch() would take an old line for a new
    // registration.
    LogCapture::clear();
}

void tst_ZovLink::cleanup()
{
    delete gLink;   // the next test gets a client of its own
    // A gLink still set would point to a deleted client. A test that has already deleted the
    // client passes as well, since deleting null does nothing.
    QVERIFY(!gLink);
}

void tst_ZovLink::cleanupTestCase()
{
    delete gLink;
    QVERIFY(LinkBus::killAll());
    QCOMPARE(LinkBus::runningProcesses(), 0);
    delete m_log;
    m_log = nullptr;
}

// The client is new only because cleanup() deleted the one before; within one test this returns
// the same object each time.
ZovLink *tst_ZovLink::freshLink()
{
    ZovLink *link = ZovLink::instance();
    return link;
}

// Starts the link's service through the client and waits until the client's
// watcher has seen it come up.
bool tst_ZovLink::startAndWatch(int linkType, const QString &service)
{
    ZovLink::instance()->checkServiceRunningState(linkType);
    const QString line = registeredLine(service);
    // Looks up to 200 times, 50 ms apart, so about ten seconds. The line is counted since the last
    // clear, so a second call for the same service in one test returns at once without waiting for
    // a new registration.
    for (int i = 0; i < 200 && LogCapture::count(line) == 0; ++i)
        QTest::qWait(50);
    return LogCapture::count(line) > 0;
}

// True means that the fake accepted the order, not that the client has received the signal;
// callers wait on a spy for that.
bool tst_ZovLink::emitStatus(const QString &service, int type, int status)
{
    const ServiceInfo info = infoOf(service);
    return LinkBus::emitSignal(service, info.path, info.interface,
                               QStringLiteral("onLinkStatusChange"), { type, status });
}

void tst_ZovLink::constructionStartsNothing()
{
    ZovLink *link = freshLink();
    QVERIFY(link);
    // With the application as parent, the client is destroyed along with it if nobody deletes it
    // earlier.
    QCOMPARE(link->parent(), QCoreApplication::instance());
    // Runs whatever the constructor may have queued, so that a delayed start would show in the
    // checks below.
    QCoreApplication::processEvents();
    QCOMPARE(LinkBus::starts(), 0);
    for (const QString &service : LinkBus::kServices)
        QVERIFY(!LinkBus::isRunning(service));
    // Without a colon the prefix matches both the request line and the "ret:" line.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
}

void tst_ZovLink::instanceIsSingleton()
{
    ZovLink *link = ZovLink::instance();
    QCOMPARE(gLink, link);
    QCOMPARE(ZovLink::instance(), link);
    delete link;
    QVERIFY(!gLink);
}

// CarPlay, CarLife and Auto each serve two link types, and either number must start the same
// service.
void tst_ZovLink::startsServiceByActivationOnce_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QString>("service");

    QTest::newRow("0 CarPlay")            << 0   << "com.vyrnetic.carplay";
    QTest::newRow("7 CarPlay wireless")   << 7   << "com.vyrnetic.carplay";
    QTest::newRow("1 CarLife")            << 1   << "com.zovrena.carlife";
    QTest::newRow("244 CarLife second")   << 244 << "com.zovrena.carlife";
    QTest::newRow("2 mirroring")          << 2   << "com.zovrena.mirror";
    QTest::newRow("5 Android Auto")       << 5   << "com.vyrnetic.auto";
    QTest::newRow("11 Auto wireless")     << 11  << "com.vyrnetic.auto";
    QTest::newRow("6 ECLink")             << 6   << "com.vyrnetic.eclink";
    QTest::newRow("240 AirPlay")          << 240 << "com.zovrena.airplay";
}

void tst_ZovLink::startsServiceByActivationOnce()
{
    QFETCH(int, linkType);
    QFETCH(QString, service);

    ZovLink *link = freshLink();
    QVERIFY(!LinkBus::isRunning(service));

    // An ignored message that never comes fails the test, so these two lines are checks and must
    // be set up before the call.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("ZovLink StartService: \"%1\"").arg(service)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("ZovLink StartService ret: \"%1\" true \"\"").arg(service)));
    link->checkServiceRunningState(linkType);
    // The blocking start returns once the service owns its name.
    QVERIFY(LinkBus::isRunning(service));
    QCOMPARE(LinkBus::starts(service), 1);
    // The total equals the count for this service, so no other service was started along with it.
    QCOMPARE(LinkBus::starts(), 1);

    // The start returns before the client has handled the registration notice. The calls below
    // start nothing only once that notice is in, so the test must wait for it here.
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(registeredLine(service)), 1, 10000);

    // Known to run now: nothing more goes to the bus.
    link->checkServiceRunningState(linkType);
    link->checkServiceRunningState(linkType);
    // With the colon only requests are counted, not their results: one from the first call and
    // none from the two after it.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService:")), 1);
    QCOMPARE(LinkBus::starts(service), 1);
    // Starting a service must not send it any method call; the log would show one.
    QCOMPARE(LinkBus::calls().size(), 0);
}

// Types 241 and 243 are also reported by the AirPlay and mirroring services, as
// statusFromServiceComesBack() shows, yet asking for them starts nothing.
void tst_ZovLink::typesWithoutServiceStartNothing_data()
{
    QTest::addColumn<int>("linkType");

    QTest::newRow("241 AirPlay second") << 241;
    QTest::newRow("243 mirroring second") << 243;
    QTest::newRow("3 unknown") << 3;
    QTest::newRow("255 no link") << 255;
    QTest::newRow("-1") << -1;
}

void tst_ZovLink::typesWithoutServiceStartNothing()
{
    QFETCH(int, linkType);

    freshLink()->checkServiceRunningState(linkType);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
    // Gives a start made in the background time to reach the log before it is counted.
    QTest::qWait(100);
    QCOMPARE(LinkBus::starts(), 0);
}

void tst_ZovLink::failedStartIsLogged()
{
    // With this file present the fake records its start and then exits with status 1, before it
    // takes its bus name.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/linkbus/fail-start"), QByteArray()));
    ZovLink *link = freshLink();

    QTest::ignoreMessage(QtDebugMsg, "ZovLink StartService: \"com.vyrnetic.eclink\"");
    // The error text comes from the bus and may vary, so the pattern only asks that it is not
    // empty.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            QStringLiteral("^ZovLink StartService ret: \"com\\.vyrnetic\\.eclink\" false \".+\"$")));
    link->checkServiceRunningState(6);
    // One process was started although the name never appeared, which shows that the request did
    // reach the bus.
    QCOMPARE(LinkBus::starts(QStringLiteral("com.vyrnetic.eclink")), 1);
    QVERIFY(!LinkBus::isRunning(QStringLiteral("com.vyrnetic.eclink")));

    // Nothing is remembered: the next call asks the bus again.
    link->checkServiceRunningState(6);
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink StartService: \"com.vyrnetic.eclink\"")), 2);
}

void tst_ZovLink::statusFromServiceComesBack_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("status");

    QTest::newRow("CarPlay 4")        << 0   << "com.vyrnetic.carplay" << 4;
    QTest::newRow("CarPlay w. 8")     << 7   << "com.vyrnetic.carplay" << 8;
    QTest::newRow("CarLife 4")        << 1   << "com.zovrena.carlife"  << 4;
    QTest::newRow("CarLife 244 4")    << 244 << "com.zovrena.carlife"  << 4;
    QTest::newRow("Auto 4")           << 5   << "com.vyrnetic.auto"    << 4;
    QTest::newRow("Auto w. 10")       << 11  << "com.vyrnetic.auto"    << 10;
    QTest::newRow("ECLink 4")         << 6   << "com.vyrnetic.eclink"  << 4;
    QTest::newRow("mirroring 4")      << 2   << "com.zovrena.mirror"   << 4;
    QTest::newRow("mirroring 243 7")  << 243 << "com.zovrena.mirror"   << 7;
    QTest::newRow("AirPlay 4")        << 240 << "com.zovrena.airplay"  << 4;
    QTest::newRow("AirPlay 241 35")   << 241 << "com.zovrena.airplay"  << 35;
}

void tst_ZovLink::statusFromServiceComesBack()
{
    QFETCH(int, linkType);
    QFETCH(QString, service);
    QFETCH(int, status);

    ZovLink *link = freshLink();
    // Types 243 and 241 start nothing themselves, so their service is brought up through 2 and
    // 240. In the last row 240 starts AirPlay, and the fake then reports (241, 35).
    QVERIFY(startAndWatch(linkType == 243 ? 2 : linkType == 241 ? 240 : linkType, service));
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);
    // Only status 4 writes this line. Expecting it for the other statuses would fail the test.
    if (status == 4)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("ZovLink status success: %1 4").arg(linkType)));
    QVERIFY(emitStatus(service, linkType, status));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(statusPairs(spy), QList<Pair>({ { linkType, status } }));
}

// The three statuses that end a link; each must clear the record in the same way.
void tst_ZovLink::endOfRecordedLinkClearsRecord_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("5") << 5;
    QTest::newRow("8") << 8;
    QTest::newRow("10") << 10;
}

void tst_ZovLink::endOfRecordedLinkClearsRecord()
{
    QFETCH(int, status);
    const QString service = QStringLiteral("com.vyrnetic.auto");

    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(5, service));
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);

    QTest::ignoreMessage(QtDebugMsg, "ZovLink status success: 5 4");
    QVERIFY(emitStatus(service, 5, 4));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);

    // The client writes this line only when the ended type is the recorded one, so counting it
    // shows whether the record was set.
    const QString exitLine = QStringLiteral("ZovLink status exit: 5 %1").arg(status);
    QVERIFY(emitStatus(service, 5, status));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(LogCapture::count(exitLine), 1);

    // The record is empty now: a second end is passed on without a line.
    QVERIFY(emitStatus(service, 5, status));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QCOMPARE(LogCapture::count(exitLine), 1);
    // The record affects only the log: all three statuses are passed on, the repeated end
    // included.
    QCOMPARE(statusPairs(spy), QList<Pair>({ { 5, 4 }, { 5, status }, { 5, status } }));
}

// Link 0 is recorded, then 6 and 7 end. Neither matches the record, so no exit line appears until
// 0 itself ends.
void tst_ZovLink::endOfOtherLinkKeepsRecord()
{
    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(0, QStringLiteral("com.vyrnetic.carplay")));
    QVERIFY(startAndWatch(6, QStringLiteral("com.vyrnetic.eclink")));
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);

    // Each call waits for the fake's reply, and the fake sends its signal before that reply. So
    // the signals of both services reach the bus in the order of these calls, which the comparison
    // at the end relies on.
    QVERIFY(emitStatus(QStringLiteral("com.vyrnetic.carplay"), 0, 4));
    QVERIFY(emitStatus(QStringLiteral("com.vyrnetic.eclink"), 6, 5));
    QVERIFY(emitStatus(QStringLiteral("com.vyrnetic.carplay"), 7, 10));   // same service, other type
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink status exit:")), 0);

    QVERIFY(emitStatus(QStringLiteral("com.vyrnetic.carplay"), 0, 5));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 4, 10000);
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink status exit: 0 5")), 1);
    QCOMPARE(statusPairs(spy), QList<Pair>({ { 0, 4 }, { 6, 5 }, { 7, 10 }, { 0, 5 } }));
}

// Calls the client's handler directly, so no service is needed and no wait either. The record goes
// to 0, then to 2; status 33 leaves it, the end of 0 no longer matches, and (2, 8) clears it with
// the only exit line.
void tst_ZovLink::newLinkReplacesRecord()
{
    ZovLink *link = freshLink();
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);

    link->onLinkStatusChangeNative(0, 4);
    link->onLinkStatusChangeNative(2, 4);
    link->onLinkStatusChangeNative(2, 33);   // other statuses leave the record alone
    link->onLinkStatusChangeNative(0, 8);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink status exit:")), 0);
    link->onLinkStatusChangeNative(2, 8);
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink status exit: 2 8")), 1);
    QCOMPARE(statusPairs(spy), QList<Pair>({ { 0, 4 }, { 2, 4 }, { 2, 33 }, { 0, 8 }, { 2, 8 } }));
}

// endedTypes is compared in order. The Auto row lists only 5, although type 11 is started from the
// same service.
void tst_ZovLink::serviceLeavingEndsItsLinks_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QList<int>>("endedTypes");

    QTest::newRow("CarPlay")   << 0   << "com.vyrnetic.carplay" << QList<int>{ 0, 7 };
    QTest::newRow("CarLife")   << 1   << "com.zovrena.carlife"  << QList<int>{ 1, 244 };
    QTest::newRow("Auto")      << 5   << "com.vyrnetic.auto"    << QList<int>{ 5 };
    QTest::newRow("ECLink")    << 6   << "com.vyrnetic.eclink"  << QList<int>{ 6 };
    QTest::newRow("mirroring") << 2   << "com.zovrena.mirror"   << QList<int>{ 2, 243 };
    QTest::newRow("AirPlay")   << 240 << "com.zovrena.airplay"  << QList<int>{ 240, 241 };
}

void tst_ZovLink::serviceLeavingEndsItsLinks()
{
    QFETCH(int, linkType);
    QFETCH(QString, service);
    QFETCH(QList<int>, endedTypes);

    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(linkType, service));
    QVERIFY(emitStatus(service, linkType, 4));
    // The spy may come after emitStatus(), because that blocking call does not run the event loop
    // in which the client receives the signal.
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    // Drops the connect status, so that only what follows the service's exit is counted.
    spy.clear();

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("ZovLink::onServiceUnregistered \"%1\"").arg(service)));
    QVERIFY(LinkBus::quit(service));
    // A vanished service is reported as status 5 for each of its types: for CarPlay (0, 5) and
    // then (7, 5).
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), endedTypes.size(), 10000);
    QList<Pair> expected;
    for (int type : endedTypes)
        expected.append({ type, 5 });
    QCOMPARE(statusPairs(spy), expected);
    // These ends do not go through the record, even though the recorded type is among them.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink status exit:")), 0);

    // The record was left as it was: the link's own end still clears it.
    link->onLinkStatusChangeNative(linkType, 5);
    // The exit line can appear only if the record still held linkType after the service had left.
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink status exit: %1 5").arg(linkType)), 1);

    // Gone from the running list: the next request starts it again.
    link->checkServiceRunningState(linkType);
    // One request came from startAndWatch() and one from the call above. Had the service stayed in
    // the running list, the second would be missing.
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink StartService: \"%1\"").arg(service)), 2);
    QCOMPARE(LinkBus::starts(service), 2);

    // Seen registered twice, then leaving once: every copy goes.
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(registeredLine(service)), 2, 10000);
    // Repeats the notice by hand, so that the client has been told of the same service twice
    // without a leave in between.
    link->onServiceRegistered(service);
    const QString unregistered = QStringLiteral("ZovLink::onServiceUnregistered \"%1\"").arg(service);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(unregistered));
    QVERIFY(LinkBus::quit(service));
    // One line is from the first exit and one from this one. Waiting for it makes sure that the
    // client has dealt with the exit before it is asked to start the service again.
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(unregistered), 2, 10000);
    link->checkServiceRunningState(linkType);
    // The third start happens only if both notices were undone by the single exit; one remaining
    // copy would make the service look as if it still ran.
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink StartService: \"%1\"").arg(service)), 3);
    QCOMPARE(LinkBus::starts(service), 3);
}

// The client turns the service's flag into a number: onLinkChangeBT(6, true) becomes
// onLinkSoundChange(6, 2), and false gives 1.
void tst_ZovLink::eclinkSound_data()
{
    QTest::addColumn<bool>("isBT");
    QTest::addColumn<int>("soundType");
    QTest::newRow("on Bluetooth") << true << 2;
    QTest::newRow("not on Bluetooth") << false << 1;
}

void tst_ZovLink::eclinkSound()
{
    QFETCH(bool, isBT);
    QFETCH(int, soundType);

    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(6, QStringLiteral("com.vyrnetic.eclink")));
    QSignalSpy spy(link, &ZovLink::onLinkSoundChange);
    QVERIFY(LinkBus::emitSignal(QStringLiteral("com.vyrnetic.eclink"), QStringLiteral("/com/vyrnetic/eclink"),
                                QStringLiteral("Local.DbusServer.ECLink"), QStringLiteral("onLinkChangeBT"),
                                { 6, isBT }));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(spy.at(0).at(0).toInt(), 6);
    QCOMPARE(spy.at(0).at(1).toInt(), soundType);
}

void tst_ZovLink::dialNumbers()
{
    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(1, QStringLiteral("com.zovrena.carlife")));
    QVERIFY(startAndWatch(6, QStringLiteral("com.vyrnetic.eclink")));
    QSignalSpy spy(link, &ZovLink::onLinkDialNumber);

    QVERIFY(LinkBus::emitSignal(QStringLiteral("com.zovrena.carlife"), QStringLiteral("/com/zovrena/carlife"),
                                QStringLiteral("Local.DbusServer.ZOVCarLife"), QStringLiteral("onLinkDialNumber"),
                                { 1, QStringLiteral("10086") }));
    // Waiting for the first number before the second is sent fixes the order in the spy, which the
    // index checks below need.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(LinkBus::emitSignal(QStringLiteral("com.vyrnetic.eclink"), QStringLiteral("/com/vyrnetic/eclink"),
                                QStringLiteral("Local.DbusServer.ECLink"), QStringLiteral("onLinkDialNumber"),
                                { 6, 2, QStringLiteral("+8613800000000") }));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);

    // CarLife's signal carries only a type and a number, so the client fills the middle value with
    // 0. ECLink sends its own middle value, here 2, which must pass through unchanged.
    QCOMPARE(spy.at(0), QList<QVariant>({ 1, 0, QStringLiteral("10086") }));
    QCOMPARE(spy.at(1), QList<QVariant>({ 6, 2, QStringLiteral("+8613800000000") }));
}

void tst_ZovLink::eclinkAppInfo()
{
    ZovLink *link = freshLink();
    QVERIFY(startAndWatch(6, QStringLiteral("com.vyrnetic.eclink")));
    QSignalSpy spy(link, &ZovLink::onLinkAppInfo);

    // The log line is required as well as the signal: the test fails if this exact text does not
    // appear.
    QTest::ignoreMessage(QtDebugMsg, "onECLinkLinkAppInfo 6 \"com.ec.app\" \"3.2.1\" \"extra\"");
    QVERIFY(LinkBus::emitSignal(QStringLiteral("com.vyrnetic.eclink"), QStringLiteral("/com/vyrnetic/eclink"),
                                QStringLiteral("Local.DbusServer.ECLink"), QStringLiteral("onLinkAppInfo"),
                                { 6, QStringLiteral("com.ec.app"), QStringLiteral("3.2.1"), QStringLiteral("extra") }));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(spy.at(0), QList<QVariant>({ 6, QStringLiteral("com.ec.app"), QStringLiteral("3.2.1"),
                                          QStringLiteral("extra") }));
}

void tst_ZovLink::carplayTimeSetsClock()
{
    freshLink();
    QVERIFY(startAndWatch(0, QStringLiteral("com.vyrnetic.carplay")));
    // Forgets the tool calls made up to here, so that the checks see only what the time signal
    // causes.
    ZovTest::clearFakeCalls();
    ZovTest::scriptFake(QStringLiteral("date"), "2023-11-14 22:13:20\n");

    QVERIFY(LinkBus::emitSignal(QStringLiteral("com.vyrnetic.carplay"), QStringLiteral("/com/vyrnetic/carplay"),
                                QStringLiteral("Local.DbusServer.Carplay"), QStringLiteral("onLinkDateTime"),
                                { 0, qlonglong(1700000000) }));
    // The phone's time becomes the system time, and the hardware clock
    // follows it.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::fakeCalls(QStringLiteral("hwclock")),
                              QList<QStringList>({ { "hwclock", "-w" } }), 10000);
    // 1700000000 seconds after the epoch is 2023-11-14 22:13:20 in UTC, which is why -u must be
    // given. Other calls of date are allowed beside this one.
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("date"))
                    .contains(QStringList({ "date", "-s", "2023-11-14 22:13:20", "-u" })));
}

void tst_ZovLink::usbPhoneNoticeIsIgnored()
{
    ZovLink *link = freshLink();
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);
    // Called directly on the client, so a status signal sent from within the call would already be
    // in the spy on the next line.
    link->onUsbPhoneStatusChange(1, 1, 2);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(LinkBus::starts(), 0);
}

ZOV_TEST_MAIN(tst_ZovLink)

#include "tst_ZovLink.moc"
