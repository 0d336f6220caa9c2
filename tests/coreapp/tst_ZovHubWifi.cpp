#include "HubTestHelpers.h"

#include "LogCapture.h"
#include "WIFIManagerScript.h"
#include "ZovTestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

// The access point (hostapd with the configuration written from the
// template) and the WLAN client on the phone's hotspot. The access point's
// SSID is fixed once per process: the dual-band functions run in one process
// in declaration order, the single-band and MAC-less configurations in
// processes of their own.
using namespace HubTest;

namespace {

const char kMac[] = "0211223344Ab";

QByteArray s_productInfo = "LauncherName=Launcher\nProductType=1\nWLANType=2\n";
QByteArray s_factory;
QString s_expected = QStringLiteral("expected-dual.conf");
bool s_withMac = true;
QString s_passPhrase = QStringLiteral("Sunny-Road-42");   // the factory's, as the access point takes it

QByteArray sourceFile(const QString &name)
{
    QFile file(ZovTest::sourcePath(ZOV_TEST_SOURCE_SUBDIR "/hostapd/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool prepareRoot()
{
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), s_productInfo)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), s_factory)
            && ZovTest::writeFile(QStringLiteral("/etc/hostapd/hostapd.conf"),
                                  sourceFile(QStringLiteral("hostapd.conf")))
            // Drivers of this boot are loaded: no driver script runs.
            && ZovTest::writeFile(QStringLiteral("/tmp/zovloaddriver"), "")
            && ZovTest::installPlugin(QStringLiteral("Launcher"))
            && ZovTest::installPlugin(QStringLiteral("Setting"));
}

QString configPath()
{
    return ZovTest::rootPath(QStringLiteral("/tmp/hostapd.conf"));
}

QStringList call(std::initializer_list<QString> parts)
{
    return QStringList(parts);
}

QStringList hostapdCall()
{
    return call({ "hostapd", configPath() });
}

const QStringList kExit = { QStringLiteral("hostapd-exit") };
const QStringList kAddressUp = { QStringLiteral("ifconfig"), QStringLiteral("wlan0"), QStringLiteral("192.168.43.1") };
const QStringList kAddressDown = { QStringLiteral("ifconfig"), QStringLiteral("wlan0"), QStringLiteral("192.168.2.1") };
const QStringList kInterfaceDown = { QStringLiteral("ifconfig"), QStringLiteral("wlan0"), QStringLiteral("down") };

int apStarted()
{
    return hub()->getTag(APP_TAG_AP_STARTED, -1).toInt();
}

// A running hostapd, started as notify 0x5028 starts it, that has recorded
// its start.
bool startAccessPoint()
{
    const int before = ZovTest::fakeCalls(QStringLiteral("hostapd")).size();
    notify(APP_ID_HICAR, APP_NOTIFY_START_AP, 0);
    return QTest::qWaitFor([before] {
        return apStarted() == 1 && ZovTest::fakeCalls(QStringLiteral("hostapd")).size() > before;
    });
}

// Stopped and waited for; the calls it made cleared.
bool stopAccessPoint()
{
    hub()->enableHostApd(0, 2000);
    const bool ok = apStarted() == 0 && ZovTest::fakeCalls().contains(kExit);
    ZovTest::clearFakeCalls();
    return ok;
}

QStringList managerCalls()
{
    QStringList calls;
    for (const WIFIManagerScript::Call &c : WIFIManagerScript::calls())
        calls << (QStringList(c.name) + c.arguments).join(QLatin1Char('|'));
    return calls;
}

// The states of the 0x502F notices that reached the settings plugin.
QStringList stateNotices()
{
    QCoreApplication::sendPostedEvents();
    QStringList states;
    for (const QString &line : stubLines(QStringLiteral("Setting event 51007 1 0 20527 ")))
        states << line.section(QLatin1Char(' '), 6, 6);
    return states;
}

void phone(const QString &address, bool connected)
{
    hub()->setTag(APP_TAG_PHONE_BT_ADDRESS, address);
    if (connected)
        hub()->addAppStates(APP_STATE_BT_CONNECTED);
    else
        hub()->removeAppStates(APP_STATE_BT_CONNECTED);
}

bool nothingHoldsThePassPhrase(const QString &passPhrase)
{
    for (const QString &line : LogCapture::lines()) {
        if (line.contains(passPhrase))
            return false;
    }
    return !ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).contains(passPhrase.toUtf8());
}

} // namespace

class tst_ZovHubWifi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Access point, dual band.
    void firstStartWritesConfig();
    void laterStartKeepsFirstConfig();
    void stopWaitsOnlyWithTimeout_data();
    void stopWaitsOnlyWithTimeout();
    void failedStartLeavesTagClear();

    // WLAN client.
    void hotspotFromPhoneAddress_data();
    void hotspotFromPhoneAddress();
    void wlanStartStopsAccessPoint();
    void wlanResetWhenStarted_data();
    void wlanResetWhenStarted();
    void wlanWithoutPhone();
    void wlanStates_data();
    void wlanStates();
    void wlanStopClearsState();
    void refreshFromBluetooth_data();
    void refreshFromBluetooth();
    void stopBothRoles_data();
    void stopBothRoles();
    void powerOffDropsRestart();

    // Last: the one restart of the process.
    void restartOnceAfterFirstStart();

    // After the restart: hostapd ending while the next role is asked for.
    void endingHostapdMakesWay_data();
    void endingHostapdMakesWay();
    // The manager's own behaviour, unscripted.
    void sameHotspotStaysConnected_data();
    void sameHotspotStaysConnected();
    void endOfHubEndsHostapd();

private:
    LogCapture m_log;
};

// The single-band and MAC-less products (ZOV_TEST_WIFI "single", "nomac").
class tst_ZovHubWifiConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesConfig();

private:
    LogCapture m_log;
};

namespace {

void initHub()
{
    WIFIManagerScript::enable();
    WIFIManagerScript::setAddresses(QStringLiteral("192.168.43.100"), QStringLiteral("255.255.255.0"));
    // The restart timer stays out of the way until its own test.
    ZovHub::setAccessPointRestartDelays(3600000, 3600000);
    hub()->onFirstInit();
    if (s_withMac)
        hub()->setTag(APP_TAG_BT_MAC, QString::fromLatin1(kMac));
}

} // namespace

void tst_ZovHubWifi::initTestCase()
{
    m_log.install();
    initHub();
}

void tst_ZovHubWifi::init()
{
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    WIFIManagerScript::clearCalls();
    WIFIManagerScript::setStartResult(0);
    WIFIManagerScript::setResetResult(0);
}

void tst_ZovHubWifi::cleanup()
{
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/hostapd.hold")));
}

// Notify 0x5028: the WLAN client stops, wlan0 gets the access point's
// address, the configuration is written and hostapd started on it.
void tst_ZovHubWifi::firstStartWritesConfig()
{
    QVERIFY(startAccessPoint());

    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kAddressUp, hostapdCall() }));
    QCOMPARE(managerCalls(), QStringList({ "stopNetWork" }));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/hostapd.conf")), sourceFile(s_expected));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(configPath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QCOMPARE(hub()->getTag(APP_TAG_AP_SSID).toString(), QStringLiteral("carplay_44ab"));
    QCOMPARE(hub()->getTag(APP_TAG_AP_PSK).toString(), QStringLiteral("52719364"));
    QVERIFY(nothingHoldsThePassPhrase(QStringLiteral("52719364")));
}

// A later start with another MAC text and the ACC write gate closed: the
// same SSID and vendor element, the runtime file written all the same.
void tst_ZovHubWifi::laterStartKeepsFirstConfig()
{
    notify(APP_ID_HICAR, APP_NOTIFY_AP_SWITCH, 0);
    QCOMPARE(apStarted(), 0);
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("hostapd ended")));
    QVERIFY(QFile::remove(configPath()));

    hub()->setTag(APP_TAG_BT_MAC, QStringLiteral("AABBCCDDEEFF"));
    ZovIniConfig::setAccOff();
    notify(APP_ID_HICAR, APP_NOTIFY_AP_SWITCH, 1);
    ZovIniConfig::setAccOn();
    QTRY_COMPARE(apStarted(), 1);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/hostapd.conf")), sourceFile(s_expected));
    QTRY_COMPARE(ZovTest::fakeCalls("hostapd"), QList<QStringList>({ hostapdCall() }));
}

void tst_ZovHubWifi::stopWaitsOnlyWithTimeout_data()
{
    QTest::addColumn<int>("timeout");
    QTest::newRow("power off, timeout 0") << 0;
    QTest::newRow("WLAN start, timeout 1000") << 1000;
}

// hostapd is asked to end; with a timeout the stop waits for it before the
// two ifconfig commands, without one they run at once.
void tst_ZovHubWifi::stopWaitsOnlyWithTimeout()
{
    QFETCH(int, timeout);
    if (apStarted() != 1)
        QVERIFY(startAccessPoint());
    ZovTest::clearFakeCalls();
    if (timeout == 0)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/hostapd.hold"), ""));
    LogCapture::clear();

    hub()->enableHostApd(0, timeout);
    QCOMPARE(apStarted(), 0);
    if (timeout == 0) {
        QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kAddressDown, kInterfaceDown }));
        QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/hostapd.hold")));
        QTRY_COMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kAddressDown, kInterfaceDown, kExit }));
    } else {
        QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kExit, kAddressDown, kInterfaceDown }));
    }
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("hostapd ended")));
    QCOMPARE(apStarted(), 0);
}

// hostapd not found: the access point does not count as running.
void tst_ZovHubWifi::failedStartLeavesTagClear()
{
    // A PATH with the ifconfig fake and what the fakes use, but no hostapd.
    const QString bin = ZovTest::rootPath(QStringLiteral("/nohostapd"));
    QVERIFY(QDir().mkpath(bin));
    for (const char *program : { "ifconfig", "basename", "cat" }) {
        const QString target = QStandardPaths::findExecutable(QLatin1String(program));
        QVERIFY2(!target.isEmpty(), program);
        QVERIFY(QFile::link(target, bin + QLatin1Char('/') + QLatin1String(program)));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    hub()->enableHostApd(1, 1000);
    qputenv("PATH", path);

    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("hostapd did not start")));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(apStarted(), 0);
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kAddressUp }));
}

void tst_ZovHubWifi::hotspotFromPhoneAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("psk");
    QTest::newRow("connected phone") << "AA:BB:CC:DD:EE:FF" << true << 0 << "link_eeff" << "aabbccdd";
    QTest::newRow("spaces around") << " 12:34:56:78:9A:BC " << true << 0 << "link_9abc" << "12345678";
    QTest::newRow("eight characters") << "AB:CD:EF:01" << true << 0 << "link_ef01" << "abcdef01";
    QTest::newRow("seven characters") << "AB:CD:EF:0" << true << -1 << "" << "";
    QTest::newRow("no address") << "" << true << -1 << "" << "";
    QTest::newRow("not connected") << "AA:BB:CC:DD:EE:FF" << false << -1 << "" << "";
}

void tst_ZovHubWifi::hotspotFromPhoneAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, connected);
    QFETCH(int, result);
    phone(address, connected);
    QString ssid = QStringLiteral("old");
    QString psk = QStringLiteral("old");
    QCOMPARE(hub()->getWLANConfigForAndroidLink(ssid, psk), result);
    QTEST(ssid, "ssid");
    QTEST(psk, "psk");
    if (result != 0) {
        QVERIFY(LogCapture::anyContains(QStringLiteral(
                "getWLANConfigForAndroidLink bt address is invalid or bt is not connect!")));
    }
}

// Notify 0x502E with 1: the pending restart is dropped, the access point
// stopped (waiting for hostapd), then the manager joins the phone's hotspot.
void tst_ZovHubWifi::wlanStartStopsAccessPoint()
{
    // Long enough to be pending still when the notice comes, also on a
    // loaded machine: a stop that fired here would use up the one restart
    // after the first start that restartOnceAfterFirstStart looks for.
    ZovHub::setAccessPointRestartDelays(3000, 100);
    QVERIFY(startAccessPoint());
    ZovHub::setAccessPointRestartDelays(3600000, 3600000);
    ZovTest::clearFakeCalls();
    WIFIManagerScript::clearCalls();
    phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), true);

    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 1);
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kExit, kAddressDown, kInterfaceDown }));
    QCOMPARE(apStarted(), 0);
    QCOMPARE(managerCalls(), QStringList({ "startNetWork|link_eeff|aabbccdd|" }));
    QCOMPARE(hub()->getTag(APP_TAG_HOTSPOT_SSID).toString(), QStringLiteral("link_eeff"));
    QCOMPARE(hub()->getTag(APP_TAG_HOTSPOT_PSK).toString(), QStringLiteral("aabbccdd"));
    QVERIFY(nothingHoldsThePassPhrase(QStringLiteral("aabbccdd")));

    // The access point's restart timer was dropped with it.
    QVERIFY(ZovTest::passTimers(3500));
    QCOMPARE(ZovTest::fakeCalls("hostapd"), QList<QStringList>());
}

void tst_ZovHubWifi::wlanResetWhenStarted_data()
{
    QTest::addColumn<int>("resetResult");
    QTest::addColumn<QString>("ssidAfter");
    QTest::newRow("taken") << 0 << "link_5566";
    QTest::newRow("refused") << -1 << "link_eeff";
}

// 0x502E again while the client runs: the manager is reconfigured; the
// tags follow only what it took.
void tst_ZovHubWifi::wlanResetWhenStarted()
{
    QFETCH(int, resetResult);
    QFETCH(QString, ssidAfter);
    hub()->setTag(APP_TAG_HOTSPOT_SSID, QStringLiteral("link_eeff"));
    WIFIManagerScript::setResetResult(resetResult);
    phone(QStringLiteral("11:22:33:44:55:66"), true);

    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 1);
    QCOMPARE(managerCalls(), QStringList({ "resetNetWorkConfig|link_5566|11223344|" }));
    QCOMPARE(hub()->getTag(APP_TAG_HOTSPOT_SSID).toString(), ssidAfter);
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());   // the access point is left alone
}

// No connected phone: the manager is started with empty texts and refuses.
void tst_ZovHubWifi::wlanWithoutPhone()
{
    hub()->enableWLAN(false);
    phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), false);
    WIFIManagerScript::clearCalls();
    WIFIManagerScript::setStartResult(-1);
    hub()->setTag(APP_TAG_HOTSPOT_SSID, QStringLiteral("link_eeff"));

    hub()->enableWLAN(true);
    QCOMPARE(managerCalls(), QStringList({ "startNetWork|||" }));
    QCOMPARE(hub()->getTag(APP_TAG_HOTSPOT_SSID).toString(), QStringLiteral("link_eeff"));

    // Started for the state tests that follow.
    phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), true);
    WIFIManagerScript::setStartResult(0);
    hub()->enableWLAN(true);
}

void tst_ZovHubWifi::wlanStates_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("netMask");
    QTest::addColumn<uint>("tagState");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("connecting") << 2u << "" << "" << 2u << QStringList({ "2" });
    QTest::newRow("connected") << 4u << "192.168.43.100" << "255.255.255.0" << 4u
                               << QStringList({ "4" });
    QTest::newRow("31 handled") << 31u << "" << "" << 31u << QStringList({ "31" });
    QTest::newRow("32 ignored") << 32u << "" << "" << 31u << QStringList();
}

// States of the manager reach the tags and every plugin (0x502F).
void tst_ZovHubWifi::wlanStates()
{
    QFETCH(uint, state);
    WIFIManagerScript::setState(state);
    QTEST(hub()->getTag(APP_TAG_WLAN_ADDRESS).toString(), "address");
    QTEST(hub()->getTag(APP_TAG_WLAN_ADDRESS2).toString(), "netMask");
    QTEST(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), "tagState");
    QTEST(stateNotices(), "notices");
}

// 0x502E with 0: the manager stops, the state goes back to 0 for every
// plugin, and later states of the manager are not followed.
void tst_ZovHubWifi::wlanStopClearsState()
{
    WIFIManagerScript::setState(4);
    ZovTest::clearStubLog();
    WIFIManagerScript::clearCalls();

    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 0);
    QCOMPARE(managerCalls(), QStringList({ "stopNetWork" }));
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 0u);
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_ADDRESS).toString(), QString());
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_ADDRESS2).toString(), QString());
    QCOMPARE(stateNotices(), QStringList({ "0" }));

    WIFIManagerScript::setState(4);
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 0u);
    QCOMPARE(stateNotices(), QStringList({ "0" }));
}

void tst_ZovHubWifi::refreshFromBluetooth_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("ssidAfter");
    QTest::newRow("no phone") << "" << true << -1 << QStringList() << "link_eeff";
    QTest::newRow("same hotspot") << "AA:BB:CC:DD:EE:FF" << true << 1 << QStringList() << "link_eeff";
    QTest::newRow("other phone") << "11:22:33:44:55:66" << true << 0
                                 << QStringList({ "resetNetWorkConfig|link_5566|11223344|" }) << "link_5566";
}

void tst_ZovHubWifi::refreshFromBluetooth()
{
    QFETCH(QString, address);
    QFETCH(bool, connected);
    QFETCH(QString, ssidAfter);
    hub()->setTag(APP_TAG_HOTSPOT_SSID, QStringLiteral("link_eeff"));
    phone(address, connected);
    WIFIManagerScript::setResetResult(-1);   // not looked at

    QTEST(hub()->refresh_wpa_supplicatn_config_use_btconnect(), "result");
    QTEST(managerCalls(), "calls");
    QCOMPARE(hub()->getTag(APP_TAG_HOTSPOT_SSID).toString(), ssidAfter);
}

void tst_ZovHubWifi::stopBothRoles_data()
{
    QTest::addColumn<bool>("accessPoint");
    QTest::newRow("access point running") << true;
    QTest::newRow("WLAN client connected") << false;
}

// What power off does: the access point stopped at once and the client.
void tst_ZovHubWifi::stopBothRoles()
{
    QFETCH(bool, accessPoint);
    if (accessPoint) {
        QVERIFY(startAccessPoint());
    } else {
        phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), true);
        hub()->enableWLAN(true);
        WIFIManagerScript::setState(4);
        QCOMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 4u);
    }
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    WIFIManagerScript::clearCalls();
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/hostapd.hold"), ""));
    LogCapture::clear();

    hub()->enableHostApd(0, 0);
    hub()->enableWLAN(false);
    QCOMPARE(apStarted(), 0);
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 0u);
    QVERIFY(managerCalls().contains(QStringLiteral("stopNetWork")));
    QList<QStringList> expected = { kAddressDown, kInterfaceDown };
    QCOMPARE(ZovTest::fakeCalls(), expected);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/hostapd.hold")));
    if (accessPoint)
        expected << kExit;
    QTRY_COMPARE(ZovTest::fakeCalls(), expected);
    if (accessPoint)
        QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("hostapd ended")));
    QCOMPARE(stateNotices(), accessPoint ? QStringList()
                                         : QStringList({ "0" }));
}

// Power off while the restart is pending: the access point stays off.
void tst_ZovHubWifi::powerOffDropsRestart()
{
    // Pending still when the unit goes off, also on a loaded machine; a
    // restart would come 100 ms after the stop.
    ZovHub::setAccessPointRestartDelays(3000, 100);
    const auto longDelays = qScopeGuard([] { ZovHub::setAccessPointRestartDelays(3600000, 3600000); });
    QVERIFY(startAccessPoint());
    ZovTest::clearFakeCalls();

    hub()->onPowerOff();
    QCOMPARE(apStarted(), 0);
    QTRY_VERIFY(ZovTest::fakeCalls().contains(kExit));
    QVERIFY(ZovTest::passTimers(3800));
    QCOMPARE(ZovTest::fakeCalls("hostapd"), QList<QStringList>());
    QCOMPARE(apStarted(), 0);
    hub()->onPowerOn();
}

// The first start of the process is followed by a stop after the stop
// delay and a start after the restart delay; never again.
void tst_ZovHubWifi::restartOnceAfterFirstStart()
{
    ZovHub::setAccessPointRestartDelays(300, 150);
    QElapsedTimer clock;
    clock.start();
    hub()->enableHostApd(1, 0);
    const QList<QStringList> start = { kAddressUp, hostapdCall() };
    // The stop is a timer of this thread: held back, by waiting without
    // events, until hostapd has got as far as recording its start, however
    // long a loaded machine takes to run it.
    QDeadlineTimer recorded(5000);
    while (ZovTest::fakeCalls().size() < 2 && !recorded.hasExpired())
        QThread::msleep(5);
    QCOMPARE(ZovTest::fakeCalls(), start);

    // The stop waits 100 ms for hostapd; on a slow machine its end may be
    // recorded after the ifconfig commands.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::fakeCalls().size(), 7, 20000);
    const QList<QStringList> calls = ZovTest::fakeCalls();
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= (300 + 150) * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(calls.mid(0, 2), start);
    QCOMPARE(calls.mid(5, 2), start);
    QVERIFY(calls.mid(2, 3).contains(kExit));
    QCOMPARE(calls.mid(2, 3).indexOf(kAddressDown) + 1, calls.mid(2, 3).indexOf(kInterfaceDown));
    QTRY_COMPARE(apStarted(), 1);

    QVERIFY(ZovTest::passTimers(1000));
    QCOMPARE(ZovTest::fakeCalls(), calls);
    QCOMPARE(apStarted(), 1);
    QVERIFY(stopAccessPoint());
}

void tst_ZovHubWifi::endingHostapdMakesWay_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("slowEnd");   // hostapd holds its end back past the requests

    QTest::newRow("off then on") << QStringList({ "ap off", "ap on" }) << false;
    QTest::newRow("off then on, slow end") << QStringList({ "ap off", "ap on" }) << true;
    QTest::newRow("restart pair, slow end") << QStringList({ "restart off", "restart on" }) << true;
    QTest::newRow("WLAN on, slow end") << QStringList({ "wlan on" }) << true;
    QTest::newRow("WLAN on, then access point, slow end") << QStringList({ "wlan on", "ap on" }) << true;
}

// A stopped hostapd that has not ended yet is waited for (and killed when it
// takes too long) before the next role starts: the role asked for last is
// the one that runs, and the two never run at once.
void tst_ZovHubWifi::endingHostapdMakesWay()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, slowEnd);
    hub()->enableWLAN(false);
    hub()->enableHostApd(0, 2000);
    phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), true);
    QVERIFY(startAccessPoint());
    ZovTest::clearFakeCalls();
    WIFIManagerScript::clearCalls();
    if (slowEnd)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/hostapd.hold"), ""));

    for (const QString &request : requests) {
        if (request == QLatin1String("ap off"))
            notify(APP_ID_HICAR, APP_NOTIFY_AP_SWITCH, 0);
        else if (request == QLatin1String("ap on"))
            notify(APP_ID_HICAR, APP_NOTIFY_AP_SWITCH, 1);
        else if (request == QLatin1String("restart off"))
            hub()->enableHostApd(0, 100);
        else if (request == QLatin1String("restart on"))
            hub()->enableHostApd(1, 100);
        else if (request == QLatin1String("wlan on"))
            notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 1);
    }

    if (requests.last() == QLatin1String("wlan on")) {
        // The client started with no hostapd left, not even an unreaped one.
        QCOMPARE(managerCalls(), QStringList({ "startNetWork|link_eeff|aabbccdd|" }));
        QCOMPARE(ZovTest::childProcesses(QStringLiteral("hostapd")), QList<qint64>());
        QCOMPARE(apStarted(), 0);
    } else {
        // A new hostapd after the stop's ifconfig commands and after the old
        // one's end; it alone runs.
        QTRY_VERIFY(ZovTest::fakeCalls().lastIndexOf(hostapdCall())
                    > ZovTest::fakeCalls().lastIndexOf(kInterfaceDown));
        const QList<QStringList> calls = ZovTest::fakeCalls();
        if (!slowEnd) {
            QVERIFY(calls.contains(kExit));
            QVERIFY(calls.lastIndexOf(kExit) < calls.lastIndexOf(hostapdCall()));
        }
        QCOMPARE(ZovTest::childProcesses(QStringLiteral("hostapd")).size(), 1);
        QTRY_COMPARE(apStarted(), 1);
    }

    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/hostapd.hold")));
    hub()->enableHostApd(0, 2000);
}

void tst_ZovHubWifi::sameHotspotStaysConnected_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<uint>("stateAtOnce");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("same phone") << "AA:BB:CC:DD:EE:FF" << 4u << QStringList()
                                << QStringList({ "resetNetWorkConfig|link_eeff|aabbccdd|" });
    QTest::newRow("other phone") << "11:22:33:44:55:66" << 2u << QStringList({ "2", "4" })
                                 << QStringList({ "resetNetWorkConfig|link_5566|11223344|",
                                                  "getNetIPAddress" });
}

// The mirroring window asks for the WLAN (0x502E) on every state notice
// while it is not linked, and sends its link request when the state then
// reads 4. A request for the hotspot the client is on keeps the connection;
// another phone's hotspot is joined anew.
void tst_ZovHubWifi::sameHotspotStaysConnected()
{
    QFETCH(QString, address);
    struct Unscripted {
        Unscripted() { WIFIManagerScript::disable(); }
        ~Unscripted()
        {
            hub()->enableWLAN(false);
            WIFIManagerScript::enable();
        }
    } unscripted;
    phone(QStringLiteral("AA:BB:CC:DD:EE:FF"), true);
    hub()->enableWLAN(true);
    QTRY_COMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 4u);
    ZovTest::clearStubLog();
    WIFIManagerScript::clearCalls();

    phone(address, true);
    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 1);
    QTEST(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), "stateAtOnce");
    QVERIFY(ZovTest::passTimers(400));
    QTEST(stateNotices(), "notices");
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_STATE).toUInt(), 4u);
    QTEST(managerCalls(), "calls");
}

// A hub that ends with the access point up asks hostapd to end, as a stop
// does. This process's hub outlives the test run, so another run of this
// program, with only the first start, plays that hub.
void tst_ZovHubWifi::endOfHubEndsHostapd()
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(run, QCoreApplication::applicationFilePath(),
                        { QStringLiteral("firstStartWritesConfig") });
    run.start();
    QVERIFY(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             output.right(4000).constData());
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ kAddressUp, hostapdCall(), kExit }));
}

void tst_ZovHubWifiConfig::initTestCase()
{
    m_log.install();
    initHub();
}

// Single band with the pass phrase from the factory settings; or no MAC
// text (the tag reads "0"): no vendor element, and a factory pass phrase
// hostapd would refuse falls back to the default.
void tst_ZovHubWifiConfig::writesConfig()
{
    QVERIFY(startAccessPoint());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/hostapd.conf")), sourceFile(s_expected));
    if (s_withMac) {
        QCOMPARE(hub()->getTag(APP_TAG_AP_PSK).toString(), s_passPhrase);
        QVERIFY(nothingHoldsThePassPhrase(s_passPhrase));
    } else {
        QCOMPARE(hub()->getTag(APP_TAG_AP_SSID).toString(), QStringLiteral("carplay_0"));
        QVERIFY(LogCapture::anyContains(QStringLiteral("is not 12 hex digits: no vendor_elements")));
        QVERIFY(LogCapture::anyContains(QStringLiteral("APPassPhrase is not 8 to 63 printable characters")));
        QVERIFY(nothingHoldsThePassPhrase(QStringLiteral("Sh0rt7x")));
    }
    QVERIFY(stopAccessPoint());
}

int main(int argc, char **argv)
{
    const QByteArray product = qgetenv("ZOV_TEST_WIFI");
    if (product == "single") {
        s_productInfo = "LauncherName=Launcher\nProductType=1\nWLANType=1\n";
        s_factory = "APPassPhrase=Sunny-Road-42\n";
        s_expected = QStringLiteral("expected-single.conf");
    } else if (product == "comma" || product == "commaQuoted") {
        // Unquoted, the INI reader makes a list of it: read back as the text.
        s_productInfo = "LauncherName=Launcher\nProductType=1\nWLANType=1\n";
        s_factory = product == "comma" ? "APPassPhrase=Sunny,Road,42\n" : "APPassPhrase=\"Sunny,Road,42\"\n";
        s_expected = QStringLiteral("expected-comma.conf");
        s_passPhrase = QStringLiteral("Sunny,Road,42");
    } else if (product == "nomac") {
        s_factory = "APPassPhrase=Sh0rt7x\n";
        s_expected = QStringLiteral("expected-nomac.conf");
        s_withMac = false;
    }
    if (product.isEmpty())
        return HubTest::runHubTests<tst_ZovHubWifi>(argc, argv, prepareRoot);
    return HubTest::runHubTests<tst_ZovHubWifiConfig>(argc, argv, prepareRoot);
}

#include "tst_ZovHubWifi.moc"
