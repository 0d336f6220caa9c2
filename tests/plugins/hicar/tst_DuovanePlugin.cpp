#include "DialogTestScreen.h"
#include "HiCarTestSupport.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QSignalSpy>
#include <QTest>

#include <QLabel>
#include <QLibrary>

#include <string>

// libDuovane.so loaded by app id as the main program does, with the link
// client and the HiCar adapter stand-in: the hand-over, forged hand-overs,
// and the adapter's callbacks from its own thread. The hand-over happens
// once per process, so each function runs in a process of its own.
class tst_DuovanePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handOver();
    void forgedHandOver();
    void adapterThreads();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    ZovMainWindow *showHiCar();
    static QStringList btNotices();
    static quint64 address(void *function) { return quint64(reinterpret_cast<quintptr>(function)); }
};

void tst_DuovanePlugin::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray()));
    // The real library, not the stub of the same name; app 3 is a stub.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/usr/lib/.keep"), QByteArray()));
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libDuovane.so"),
                        ZovTest::rootPath(QStringLiteral("/usr/lib/libDuovane.so"))));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    app()->setTag(APP_TAG_APP_STATE, 3);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// The main program shows app 29 with a known Bluetooth MAC.
ZovMainWindow *tst_DuovanePlugin::showHiCar()
{
    app()->setTag(APP_TAG_BT_MAC, QStringLiteral("00:1a:7d:da:71:13"));
    ZovEvent show(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_SHOW_APP);
    app()->dispatchZovEvent(&show);
    ZovPlugin *plugin = app()->getPlugin(APP_ID_HICAR);
    return plugin ? plugin->getMainWindow() : nullptr;
}

// 0x503F notices app 3 received: their bytes in hex, "-" for none, and
// "other" when one came off the GUI thread.
QStringList tst_DuovanePlugin::btNotices()
{
    QStringList list;
    const QString prefix = QStringLiteral("BlueTooth event %1 29 3 %2 0 ").arg(int(ZOV_EVENT_NOTIFY))
                                   .arg(int(APP_NOTIFY_HICAR_BT_DATA));
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(prefix))
            continue;
        if (line.contains(QLatin1String("thread=other")))
            list << QStringLiteral("other");
        const int at = line.indexOf(QLatin1String("bytes="));
        list << (at < 0 ? QStringLiteral("-") : line.mid(at + 6).section(QLatin1Char(' '), 0, 0));
    }
    return list;
}

void tst_DuovanePlugin::handOver()
{
    QLibrary library(ZovTest::rootPath(QStringLiteral("/usr/lib/libDuovane.so")));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    QVERIFY(library.resolve("create") && library.resolve("destroy"));
    QVERIFY(!library.resolve("initHiCarSDK"));

    QTest::ignoreMessage(QtDebugMsg, "initHiCarSDK  ret: 0");
    ZovMainWindow *window = showHiCar();
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), "HICarWindow");

    // Both callbacks of the link client and the plugin's own, then the start.
    const std::vector<VyrAdaptStandIn::Call> calls = VyrAdaptStandIn::calls();
    QVERIFY(calls.size() >= 4);
    QCOMPARE(QString::fromStdString(calls.at(0).name), QStringLiteral("VyrHicarRegisterAppRcvHicarDataCallback"));
    QCOMPARE(calls.at(0).args, (std::vector<unsigned long long> { address(reinterpret_cast<void *>(&_RecvHiCarDatasCallBack)), 0 }));
    QCOMPARE(QString::fromStdString(calls.at(1).name), QStringLiteral("VyrHicarRegisterAudioCallback"));
    QCOMPARE(calls.at(1).args, (std::vector<unsigned long long> { address(reinterpret_cast<void *>(&_RecvHiCarAudioDatasCallBack)), 0 }));
    QCOMPARE(QString::fromStdString(calls.at(2).name), QStringLiteral("VyrHicarRegisterAppRcvBtDataCallback"));
    QVERIFY(calls.at(2).args.at(0) != 0);
    QCOMPARE(calls.at(2).args.at(1), 0ull);
    QCOMPARE(QString::fromStdString(calls.at(3).name), QStringLiteral("vyr_hicar_init"));
    QCOMPARE(calls.at(3).args, std::vector<unsigned long long> { 0 });
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_init").size(), 1);
    QVERIFY(ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).contains("vyr_hicar_init 0 -> 0"));

    // The window comes up with advertising on; the link client hands over once.
    QTRY_COMPARE(HiCarTest::adapterCalls("vyr_hicar_advertisement"), QStringList { "1" });
    QVERIFY(window->isVisible());
    ZovLink::instance()->checkServiceRunningState(16);
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_init").size(), 1);
}

void tst_DuovanePlugin::forgedHandOver()
{
    // No Bluetooth MAC: the window's skin asks for no service start.
    app()->setTag(APP_TAG_BT_MAC, QString());
    const quint64 data = address(reinterpret_cast<void *>(&_RecvHiCarDatasCallBack));
    const quint64 audio = address(reinterpret_cast<void *>(&_RecvHiCarAudioDatasCallBack));
    const quint64 other = address(reinterpret_cast<void *>(&VyrAdaptStandIn::clear));

    struct Row { const char *name; unsigned source; quint64 p1; quint64 p2; };
    const Row rows[] = {
        { "from another app", 5, data, audio },
        { "from the Bluetooth app", APP_ID_BLUETOOTH, data, audio },
        { "other addresses", APP_ID_MAIN, other, other },
        { "other data callback", APP_ID_MAIN, other, audio },
        { "swapped", APP_ID_MAIN, audio, data },
        { "null", APP_ID_MAIN, 0, 0 },
    };
    for (const Row &row : rows) {
        VyrAdaptStandIn::clear();
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("DuovanePlugin: HiCar callbacks refused, source %1").arg(row.source)));
        ZovEvent event(row.source, APP_ID_HICAR, ZOV_EVENT_HICAR_CALLBACK);
        event.setParams(row.p1, row.p2);
        app()->dispatchZovEvent(&event);
        QVERIFY2(VyrAdaptStandIn::calls().empty(), row.name);
        QVERIFY2(!VyrAdaptStandIn::dataCallback(), row.name);
    }

    // The link client's own hand-over is taken.
    VyrAdaptStandIn::clear();
    QTest::ignoreMessage(QtDebugMsg, "initHiCarSDK  ret: -3");
    VyrAdaptStandIn::setInitResult(-3);   // only logged
    ZovLink::instance()->checkServiceRunningState(9);
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_init"), QStringList { "0" });
    QVERIFY(VyrAdaptStandIn::dataCallback() == reinterpret_cast<void *>(&_RecvHiCarDatasCallBack));
}

void tst_DuovanePlugin::adapterThreads()
{
    ZovMainWindow *window = showHiCar();
    QVERIFY(window);
    QTRY_VERIFY(window->isAppForeground() && window->findChild<QLabel *>(QStringLiteral("txtCode0")));
    QVERIFY(VyrAdaptStandIn::btDataCallback());
    VyrAdaptStandIn::clear();
    ZovTest::clearStubLog();

    // Link up, from the adapter's thread: the window follows on the GUI thread.
    QCOMPARE(VyrAdaptStandIn::fireLinkStatus(9, 4, true), 0);
    QTRY_VERIFY(app()->getTag(APP_TAG_HICAR_LINKED).toBool());
    QVERIFY(!window->isStatusBarVisible());
    QCOMPARE(HiCarTest::linkRequests(), QStringList { "9 32" });

    // Bluetooth data from both threads reaches app 3 on the GUI thread, in order.
    QCOMPARE(VyrAdaptStandIn::fireBtData("\x01\x02", true), 0);
    QCOMPARE(VyrAdaptStandIn::fireBtData("AT", false), 0);
    QCOMPARE(VyrAdaptStandIn::fireBtData(std::string("\x00\xff", 2), true), 0);
    QCOMPARE(VyrAdaptStandIn::fireBtData(std::string(), true), 0);
    QTRY_COMPARE(btNotices().size(), 4);
    QCOMPARE(btNotices(), (QStringList { "0102", "4154", "00ff", "-" }));
    // From the GUI thread with nothing queued: delivered before the call returns.
    ZovTest::clearStubLog();
    QCOMPARE(VyrAdaptStandIn::fireBtData("z", false), 0);
    QCOMPARE(btNotices(), QStringList { "7a" });

    // The connect code, from the adapter's thread, fills the code boxes.
    QCOMPARE(VyrAdaptStandIn::fireConnectCode("482913", true), 0);
    QTRY_COMPARE(window->findChild<QLabel *>(QStringLiteral("txtCode5"))->text(), QStringLiteral("3"));
    QString boxes;
    for (int i = 0; i < 6; ++i)
        boxes += window->findChild<QLabel *>(QStringLiteral("txtCode%1").arg(i))->text();
    QCOMPARE(boxes, QStringLiteral("482913"));
    // A pairing secret: in no log.
    QVERIFY(!ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).contains("482913"));

    // Audio focus, from the adapter's thread: the window takes status 33
    // and leaves the link as it was.
    QSignalSpy statuses(ZovLink::instance(), &ZovLink::onLinkStatusChange);
    QTest::ignoreMessage(QtDebugMsg, "\r\n==========HiCar onLinkStatusChange: 9 33 ==========\r\n");
    QCOMPARE(VyrAdaptStandIn::fireAudio(96, 1, 16, true), 0);
    QTRY_COMPARE(statuses.count(), 1);
    QCOMPARE(statuses.at(0), (QList<QVariant> { 9, 33 }));
    QVERIFY(app()->getTag(APP_TAG_HICAR_LINKED).toBool());

    // Link down, from the adapter's thread.
    QCOMPARE(VyrAdaptStandIn::fireLinkStatus(9, 8, true), 0);
    QTRY_VERIFY(!app()->getTag(APP_TAG_HICAR_LINKED).toBool());
    QVERIFY(window->isStatusBarVisible());
}

ZOV_TEST_MAIN(tst_DuovanePlugin)
#include "tst_DuovanePlugin.moc"
