#include "HubTestHelpers.h"

#include "LogCapture.h"
#include "WIFIManagerScript.h"

#include <QFileInfo>
#include <algorithm>
#include <QTest>

// Driver loading at the first start since boot and at a restart: the
// commands in their order (the recording fakes and the root's recording
// "/etc" scripts), the marker, the Wi-Fi module link and the access-point
// script. Each scenario runs in a process and root of its own, its product
// chosen by name.
using namespace HubTest;

namespace {

struct Product {
    QByteArray productInfo = "LauncherName=Launcher\nProductType=1\nWLANType=2\n";
    QByteArray factory;
    bool marker = false;          // a restart within the boot
    bool allScript = true;        // "/etc/all.sh" in the root
    QByteArray allScriptText;     // instead of the recording script
};

Product s_product;

QString rooted(const char *path)
{
    return ZovTest::rootPath(QLatin1String(path));
}

const char *const kEtcScripts[] = { "/etc/switchotg.sh", "/etc/memalloc_load.sh", "/etc/hostapd.sh" };

bool prepareRoot()
{
    bool ok = QDir().mkpath(rooted("/tmp"))
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), s_product.productInfo)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), s_product.factory)
            && ZovTest::installPlugin(QStringLiteral("Launcher"))
            && ZovTest::installPlugin(QStringLiteral("Setting"));
    for (const char *script : kEtcScripts)
        ok = ok && ZovTest::installRecordingScript(QLatin1String(script));
    if (s_product.allScript && s_product.allScriptText.isEmpty())
        ok = ok && ZovTest::installRecordingScript(QStringLiteral("/etc/all.sh"));
    if (!s_product.allScriptText.isEmpty()) {
        ok = ok && ZovTest::writeFile(QStringLiteral("/etc/all.sh"), s_product.allScriptText)
                && QFile::setPermissions(ZovTest::rootPath(QStringLiteral("/etc/all.sh")),
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (s_product.marker) {
        // Left by an earlier start of this boot, long ago.
        QFile marker(rooted("/tmp/zovloaddriver"));
        ok = ok && ZovTest::writeFile(QStringLiteral("/tmp/zovloaddriver"), "")
                && marker.open(QIODevice::ReadWrite)
                && marker.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                      QFileDevice::FileModificationTime);
    }
    return ok;
}

QStringList call(std::initializer_list<QString> parts)
{
    return QStringList(parts);
}

const QList<QStringList> &reloadCommands()
{
    static const QList<QStringList> commands = {
        call({ "switchotg.sh" }),
        call({ "rmmod", "vyr_dw_mmc.ko" }),
        call({ "insmod", rooted("/lib/modules/3.4.0/kernel/drivers/vyr/sdmmc/vyr_dw_mmc.ko") }),
        call({ "rmmod", "memalloc.ko" }),
        call({ "memalloc_load.sh" }),
    };
    return commands;
}

QStringList beeperCall()
{
    return call({ "insmod", rooted("/lib/modules/3.4.0/kernel/drivers/input/misc/pwm-beeper.ko") });
}

QString wlanLinkTarget()
{
    return QFileInfo(rooted("/tmp/wlan.ko")).symLinkTarget();
}

QString module(const char *name)
{
    return rooted("/lib/modules/3.4.0/") + QLatin1String(name);
}

bool markerWritten()
{
    return QFile::exists(rooted("/tmp/zovloaddriver"));
}

// The fakes' calls less the disk watcher's mount-table query.
QList<QStringList> driverCalls()
{
    QList<QStringList> calls = ZovTest::fakeCalls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const QStringList &c) { return c.value(0) == QLatin1String("mount"); }),
                calls.end());
    return calls;
}

int indexOfCall(const QStringList &wanted)
{
    return driverCalls().indexOf(wanted);
}

} // namespace

class tst_ZovHubDrivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void firstStartRunsDriverScript();
    void restartReloadsModules();
    void restartWithoutWifi();
    void forcedSingleBand();
    void missingDriverScript();
    void crashingScriptFinishesOnce();
    void moduleLinkPerWlanType_data();
    void moduleLinkPerWlanType();
    void wlanTypeFromBluetoothType_data();
    void wlanTypeFromBluetoothType();

private:
    LogCapture m_log;
};

void tst_ZovHubDrivers::initTestCase()
{
    m_log.install();
    hub()->onFirstInit();
}

// No marker, product type 1, a dual-band chip: "/etc/all.sh" runs as a child
// with the beeper module loaded meanwhile; its end writes the marker, links
// the RTL8821CS module and starts the access-point script with VHT.
void tst_ZovHubDrivers::firstStartRunsDriverScript()
{
    QTRY_VERIFY(indexOfCall(call({ "hostapd.sh", "rtw_vht_enable=2" })) >= 0);
    QVERIFY(markerWritten());
    QCOMPARE(wlanLinkTarget(), module("wlan_rtl8821cs.ko"));

    QList<QStringList> calls = driverCalls();
    QVERIFY(calls.indexOf(call({ "all.sh" })) >= 0);
    QVERIFY(calls.indexOf(call({ "all.sh" })) < calls.indexOf(call({ "hostapd.sh", "rtw_vht_enable=2" })));
    QTRY_VERIFY(ZovTest::fakeCalls().contains(beeperCall()));
    calls = driverCalls();
    QCOMPARE(calls.count(beeperCall()), 1);
    for (const QStringList &reload : reloadCommands())
        QVERIFY2(!calls.contains(reload), qPrintable(reload.join(' ')));

    // The beeper is loaded while the script runs, not after its end.
    const QStringList lines = LogCapture::lines();
    int beeper = -1;
    for (int i = 0; i < lines.size() && beeper < 0; ++i) {
        if (lines.at(i).startsWith(QLatin1String("start: insmod")) && lines.at(i).contains("pwm-beeper"))
            beeper = i;
    }
    QVERIFY(beeper >= 0);
    QVERIFY(beeper < lines.indexOf(QStringLiteral("ZovHub::onLoadDriverFinished")));
}

// A restart of a dual-band product: the five reload commands in order, then
// at once the module link and the script; no driver script, no beeper.
void tst_ZovHubDrivers::restartReloadsModules()
{
    QCOMPARE(driverCalls().mid(0, 5), reloadCommands());
    QCOMPARE(wlanLinkTarget(), module("wlan_rtl8821cs.ko"));
    QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh"), QList<QStringList>({ call({ "hostapd.sh", "rtw_vht_enable=2" }) }));
    const QList<QStringList> calls = driverCalls();
    QVERIFY(!calls.contains(call({ "all.sh" })));
    QVERIFY(!calls.contains(beeperCall()));
}

// A restart without Wi-Fi: only the reload commands, and the marker again.
void tst_ZovHubDrivers::restartWithoutWifi()
{
    QCOMPARE(driverCalls(), reloadCommands());
    QVERIFY(QFileInfo(rooted("/tmp/zovloaddriver")).lastModified().date().year() > 2001);
    QVERIFY(!QFileInfo(rooted("/tmp/wlan.ko")).isSymLink());
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(driverCalls(), reloadCommands());

    // The access-point notices do nothing; the WLAN switch still turns the
    // client on and off.
    ZovTest::clearFakeCalls();
    WIFIManagerScript::clearCalls();
    LogCapture::clear();
    notify(APP_ID_HICAR, APP_NOTIFY_START_AP, 0);
    notify(APP_ID_MIRRORING, APP_NOTIFY_AP_SWITCH, 1);
    notify(APP_ID_MIRRORING, APP_NOTIFY_AP_SWITCH, 0);
    QCOMPARE(driverCalls(), QList<QStringList>());
    QVERIFY(!LogCapture::anyContains(QStringLiteral("ZovHub::enableHostApd")));
    QCOMPARE(hub()->getTag(APP_TAG_AP_STARTED, 0).toInt(), 0);
    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 1);
    notify(APP_ID_MIRRORING, APP_NOTIFY_WLAN_SWITCH, 0);
    QStringList manager;
    for (const WIFIManagerScript::Call &c : WIFIManagerScript::calls())
        manager << c.name;
    QCOMPARE(manager, QStringList({ "startNetWork", "stopNetWork" }));
}

// ForceAPMode 1 on a dual-band chip: its module, the script without VHT.
void tst_ZovHubDrivers::forcedSingleBand()
{
    QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh"), QList<QStringList>({ call({ "hostapd.sh" }) }));
    QCOMPARE(wlanLinkTarget(), module("wlan_rtl8821cs.ko"));
}

// No "/etc/all.sh": the start fails and the finishing steps follow all the same.
void tst_ZovHubDrivers::missingDriverScript()
{
    QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh"), QList<QStringList>({ call({ "hostapd.sh" }) }));
    QVERIFY(markerWritten());
    QCOMPARE(wlanLinkTarget(), module("wlan_rtl8189fs.ko"));
    QVERIFY(!ZovTest::fakeCalls().contains(call({ "all.sh" })));
}

// A script that dies by a signal reports an error and its end: the
// access-point script still starts only once.
void tst_ZovHubDrivers::crashingScriptFinishesOnce()
{
    QTRY_COMPARE(LogCapture::count(QStringLiteral("ZovHub::onLoadDriverFinished")), 2);
    QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh").size(), 1);
    QVERIFY(ZovTest::passTimers(500));
    QCOMPARE(ZovTest::fakeCalls("hostapd.sh"), QList<QStringList>({ call({ "hostapd.sh", "rtw_vht_enable=2" }) }));
    QCOMPARE(LogCapture::count(QStringLiteral("driver loading already finished")), 1);
    QVERIFY(markerWritten());
    QCOMPARE(wlanLinkTarget(), module("wlan_rtl8811cu.ko"));
}

void tst_ZovHubDrivers::moduleLinkPerWlanType_data()
{
    QTest::addColumn<uint>("wlanType");
    QTest::addColumn<QString>("module");   // empty: no link, no script
    QTest::newRow("RTL8189FS") << 1u << module("wlan_rtl8189fs.ko");
    QTest::newRow("RTL8821CS") << 2u << module("wlan_rtl8821cs.ko");
    QTest::newRow("RTL8811CU") << 3u << module("wlan_rtl8811cu.ko");
    QTest::newRow("RTL8821CU") << 4u << module("wlan_rtl8821cu.ko");
    QTest::newRow("RTL8822CS") << 5u << module("wlan_rtl8822cs.ko");
    QTest::newRow("unknown") << 6u << QString();
}

// Restarts of a dual-band product with the WLAN type changed between them.
void tst_ZovHubDrivers::moduleLinkPerWlanType()
{
    QFETCH(uint, wlanType);
    QFETCH(QString, module);
    // The script of the start before has recorded itself.
    QTRY_VERIFY(!ZovTest::fakeCalls("hostapd.sh").isEmpty());
    QFile::remove(rooted("/tmp/wlan.ko"));
    ZovTest::clearFakeCalls();
    LogCapture::clear();

    hub()->setTag(APP_TAG_WLAN_TYPE, wlanType);
    hub()->loadDriver();
    QCOMPARE(driverCalls().mid(0, 5), reloadCommands());
    if (module.isEmpty()) {
        QVERIFY(!QFileInfo(rooted("/tmp/wlan.ko")).isSymLink());
        QVERIFY(LogCapture::anyContains(QStringLiteral("can not match bt wireless driver!")));
        QVERIFY(ZovTest::passTimers(300));
        QVERIFY(ZovTest::fakeCalls("hostapd.sh").isEmpty());
    } else {
        QCOMPARE(wlanLinkTarget(), module);
        QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh"),
                     QList<QStringList>({ call({ "hostapd.sh", "rtw_vht_enable=2" }) }));
    }
}

void tst_ZovHubDrivers::wlanTypeFromBluetoothType_data()
{
    QTest::addColumn<uint>("wlanType");
    QTest::addColumn<QString>("module");       // empty: no link, no script
    QTest::addColumn<QStringList>("hostapd");
    QTest::newRow("bt3") << 1u << module("wlan_rtl8189fs.ko") << call({ "hostapd.sh" });
    QTest::newRow("bt6") << 4u << module("wlan_rtl8821cu.ko") << call({ "hostapd.sh", "rtw_vht_enable=2" });
    QTest::newRow("bt7") << 5u << module("wlan_rtl8822cs.ko") << call({ "hostapd.sh", "rtw_vht_enable=2" });
    QTest::newRow("bt4") << 0u << QString() << QStringList();
}

// A restart of a product with a Bluetooth type and no WLAN type: the
// Bluetooth chip tells which Wi-Fi chip is fitted.
void tst_ZovHubDrivers::wlanTypeFromBluetoothType()
{
    QFETCH(uint, wlanType);
    QFETCH(QString, module);
    QFETCH(QStringList, hostapd);

    QCOMPARE(hub()->getTag(APP_TAG_WLAN_TYPE).toUInt(), wlanType);
    QCOMPARE(driverCalls().mid(0, 5), reloadCommands());
    if (module.isEmpty()) {
        QVERIFY(!QFileInfo(rooted("/tmp/wlan.ko")).isSymLink());
        QVERIFY(ZovTest::passTimers(300));
        QCOMPARE(driverCalls(), reloadCommands());
    } else {
        QCOMPARE(wlanLinkTarget(), module);
        QTRY_COMPARE(ZovTest::fakeCalls("hostapd.sh"), QList<QStringList>({ hostapd }));
    }
}

int main(int argc, char **argv)
{
    const QByteArray bluetoothRow("wlanTypeFromBluetoothType:bt");
    for (int i = 1; i < argc; ++i) {
        const QByteArray scenario = argv[i];
        if (scenario.startsWith(bluetoothRow)) {
            s_product.productInfo = "LauncherName=Launcher\nProductType=1\nBlueToothType="
                    + scenario.mid(bluetoothRow.size()) + "\n";
            s_product.marker = true;
        } else if (scenario == "restartReloadsModules" || scenario == "moduleLinkPerWlanType") {
            s_product.marker = true;
        } else if (scenario == "restartWithoutWifi") {
            s_product.productInfo = "LauncherName=Launcher\nProductType=1\nWLANType=0\n";
            s_product.marker = true;
        } else if (scenario == "forcedSingleBand") {
            s_product.productInfo = "LauncherName=Launcher\nProductType=0\nWLANType=2\n";
            s_product.factory = "ForceAPMode=1\n";
        } else if (scenario == "missingDriverScript") {
            s_product.productInfo = "LauncherName=Launcher\nProductType=0\nWLANType=1\n";
            s_product.allScript = false;
        } else if (scenario == "crashingScriptFinishesOnce") {
            s_product.productInfo = "LauncherName=Launcher\nProductType=0\nWLANType=3\n";
            s_product.allScriptText = "#!/bin/sh\nkill -9 $$\n";
        }
    }
    return HubTest::runHubTests<tst_ZovHubDrivers>(argc, argv, prepareRoot);
}

#include "tst_ZovHubDrivers.moc"
