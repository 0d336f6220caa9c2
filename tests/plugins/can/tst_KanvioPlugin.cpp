/*
 * Drives the loaded plugin from outside: send() dispatches framework events to app 400, a
 * pseudo-terminal plays the CAN box, and results are read from the stub log, the captured messages
 * and the key log. loadKanvio() has to run before a scenario sends its events, as it installs the
 * library, sets the tags and lets a first event create the plugin. On that first load it also
 * empties the stub log, so what a scenario reads there comes from its own events.
 */
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RecordingAdapter.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <dlfcn.h>

using namespace KanvioTest;

// libKanvio loaded by the framework from the test root as app 400: the test
// variant (the recording adapter for CAN type KANVIO_TEST_ADAPTER_TYPE) or
// the product library. One scenario per process: the plugin lives as long
// as the process.
class tst_KanvioPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routing_data();
    void routing();
    void destroyNull();
    void capture();
    void keyMapReload();
    void remapperTakesKeys();
    void productLibraryWithoutAdapter();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool loadKanvio(const QString &library, unsigned canType, unsigned keyRedefine);
    static void send(int type, quint64 p1, quint64 p2, const QByteArray &bytes = QByteArray());
    QStringList adapterLines() { return logLines(QStringLiteral("KanvioAdapter ")); }

    LogCapture m_log;
    PtyPair m_pty;
    KeyLog *m_keys = nullptr;
};

void tst_KanvioPlugin::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    // The link and the port name have to exist before loadKanvio(), since the adapter opens its
    // port when it is created. The CAN type is left out of this file because loadKanvio() passes
    // it as a tag.
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyCAN")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CANPortName=/dev/ttyCAN\n"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

// library: "test" for the test variant, else the product's libKanvio.
bool tst_KanvioPlugin::loadKanvio(const QString &library, unsigned canType, unsigned keyRedefine)
{
    // routing() comes here for each of its rows. After the first, the plugin stays as it is and
    // the arguments are ignored.
    if (app()->isPluginLoaded(APP_ID_CAN))
        return true;
    if (library == QLatin1String("test")) {
        // Installed under the name Kanvio, so both variants end up as libKanvio.so in the test
        // root and are loaded the same way.
        if (!ZovTest::installPlugin(QStringLiteral("KanvioTest"), QStringLiteral("Kanvio")))
            return false;
    } else {
        const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libKanvio.so"));
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(ZovTest::pluginPath("/libKanvio.so"), to))
            return false;
    }
    // The tags have to be set before the first event, because the plugin takes the CAN type and
    // key redefinition from them as it starts. Its "KanvioPlugin <type> <redefine>" message,
    // checked below, shows that it got these values.
    app()->setTag(APP_TAG_APP_STATE, quint64(3));
    app()->setTag(APP_TAG_CAN_TYPE, canType);
    app()->setTag(APP_TAG_KEY_REDEFINE, keyRedefine);
    // Loaded by the first event for app 400, created once.
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_TAG_CHANGED, 0);
    if (!app()->isPluginLoaded(APP_ID_CAN)
            || !LogCapture::anyContains(QStringLiteral("KanvioPlugin %1 %2").arg(canType).arg(keyRedefine)))
        return false;
    // The test adapter's handshake done, each scenario starts with an empty log.
    if (canType == KANVIO_TEST_ADAPTER_TYPE
            && !QTest::qWaitFor([this] { return adapterLines().contains(QStringLiteral("KanvioAdapter onInited")); }))
        return false;
    ZovTest::clearStubLog();
    return true;
}

void tst_KanvioPlugin::send(int type, quint64 p1, quint64 p2, const QByteArray &bytes)
{
    // The event is on the stack, so dispatch has to be done with it on return. routing() relies on
    // this too when it reads the adapter's lines straight after send().
    ZovEvent event(APP_ID_MAIN, APP_ID_CAN, ZovEventType(type));
    event.setParams(p1, p2);
    event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void tst_KanvioPlugin::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("p1");
    QTest::addColumn<quint64>("p2");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");   // the adapter's calls

    const QByteArray frame = QByteArray::fromHex("fa0113150000fdaf");
    QTest::newRow("show sub-app 770") << 51001 << quint64(770) << quint64(0) << QByteArray()
                                      << QStringList({ "showApp 770" });
    QTest::newRow("protocol bytes") << 51005 << quint64(0) << quint64(0) << frame
                                    << QStringList({ "onRecvAppProtocol " + frame.toHex() });
    // The second parameter is the key's state: 1 pressed, 2 auto-repeat, 0 released. The adapter
    // gets it as two flags, so 2 becomes pressed 1, repeat 1.
    QTest::newRow("key press") << 51006 << quint64(0x2000013) << quint64(1) << QByteArray()
                               << QStringList({ "onKeyEvent 0x2000013 1 0" });
    QTest::newRow("key auto-repeat") << 51006 << quint64(0x2000013) << quint64(2) << QByteArray()
                                     << QStringList({ "onKeyEvent 0x2000013 1 1" });
    QTest::newRow("key release") << 51006 << quint64(0x2000013) << quint64(0) << QByteArray()
                                 << QStringList({ "onKeyEvent 0x2000013 0 0" });
    QTest::newRow("notify retranslate") << 51007 << quint64(0x5006) << quint64(0) << QByteArray()
                                        << QStringList({ "translateApp" });
    // The four codes the plugin keeps.
    QTest::newRow("notify reload key maps") << 51007 << quint64(0x5000) << quint64(0) << QByteArray() << QStringList();
    QTest::newRow("notify capture on") << 51007 << quint64(0x5037) << quint64(0) << QByteArray() << QStringList();
    // Comes after the capture-on row so that later rows in the same process run with capture off.
    QTest::newRow("notify capture off") << 51007 << quint64(0x5038) << quint64(0) << QByteArray() << QStringList();
    // Any other code.
    QTest::newRow("notify tag changed") << 51007 << quint64(0x5027) << quint64(0x10008) << QByteArray()
                                        << QStringList({ "zovAppNotify 0x5027 65544" });
    // The code is logged in hex but the second parameter in decimal, which is why 0x10008 in the
    // row above reads 65544.
    QTest::newRow("notify camera view") << 51007 << quint64(0x5004) << quint64(4) << QByteArray()
                                        << QStringList({ "zovAppNotify 0x5004 4" });
    QTest::newRow("app state") << 51011 << quint64(0x1007) << quint64(0x1000) << QByteArray()
                               << QStringList({ "zovAppStateChange 0x1007 0x1000" });
    // Ignored types.
    for (int type : { 51000, 51002, 51003, 51004, 51008, 51009, 51010, 51012, 51013, 51014, 51015, 51016, 51017 })
        QTest::newRow(qPrintable(QString::number(type))) << type << quint64(1) << quint64(1) << frame << QStringList();
}

void tst_KanvioPlugin::routing()
{
    QFETCH(int, type);
    QFETCH(quint64, p1);
    QFETCH(quint64, p2);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    QVERIFY(loadKanvio(QStringLiteral("test"), KANVIO_TEST_ADAPTER_TYPE, 0));
    // After the first row loadKanvio() returns early without emptying the log, so the lines of the
    // row before are dropped here.
    ZovTest::clearStubLog();

    send(type, p1, p2, bytes);
    QStringList calls;
    for (const QString &line : adapterLines())
        calls << line.mid(int(qstrlen("KanvioAdapter ")));
    QCOMPARE(calls, expected);
    // No window of its own, whatever the event.
    QVERIFY(!app()->getPlugin(APP_ID_CAN)->getMainWindow());
}

void tst_KanvioPlugin::destroyNull()
{
    QVERIFY(loadKanvio(QStringLiteral("test"), KANVIO_TEST_ADAPTER_TYPE, 0));
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so null would mean the
    // framework hadn't loaded this file. The handle adds a reference, which dlclose() gives back
    // without unloading the plugin's code.
    void *handle = dlopen(QFile::encodeName(ZovTest::rootPath(QStringLiteral("/usr/lib/libKanvio.so"))).constData(),
                          RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(handle);
    auto destroy = reinterpret_cast<void (*)(ZovPlugin *)>(dlsym(handle, "destroy"));
    QVERIFY(destroy);
    destroy(nullptr);
    dlclose(handle);
    QVERIFY(app()->getPlugin(APP_ID_CAN));
}

void tst_KanvioPlugin::capture()
{
    // Setting receives the capture reports, so it is loaded before capture goes on. The log is
    // emptied after both loads.
    QVERIFY(app()->loadPlugin(APP_ID_SETTING));
    QVERIFY(loadKanvio(QStringLiteral("test"), KANVIO_TEST_ADAPTER_TYPE, 0));
    ZovTest::clearStubLog();

    // Capture on: reports and hex logging under "Can".
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    // After the start byte fa and 01 come group 11, command 22, length 01 and data 01, then a
    // check byte and the end byte af. The check byte is the XOR of all bytes before it:
    // fa^01^11^22^01^01 = c8. Data 02 in f2 makes it cb.
    const QByteArray f1 = QByteArray::fromHex("fa0111220101c8af");
    QVERIFY(m_pty.write(f1));
    QTRY_VERIFY(ZovTest::stubLog().contains("KanvioAdapter onRecvMcuProtocol " + f1.toHex()));
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x5039, f1), "KanvioAdapter onRecvMcuProtocol " + f1.toHex() }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"Can\" Recv datas: ") + f1.toHex().toUpper()));

    // Capture off: no more reports, the hex logging stays on.
    ZovTest::clearStubLog();
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_OFF, 0);
    const QByteArray f2 = QByteArray::fromHex("fa0111220102cbaf");
    QVERIFY(m_pty.write(f2));
    // A report for f2 would stand before the adapter's line, as it did for f1, so waiting for that
    // line is enough to show that none was sent.
    QTRY_VERIFY(ZovTest::stubLog().contains("KanvioAdapter onRecvMcuProtocol " + f2.toHex()));
    QCOMPARE(ZovTest::stubLog(), QStringList({ "KanvioAdapter onRecvMcuProtocol " + f2.toHex() }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"Can\" Recv datas: ") + f2.toHex().toUpper()));
}

void tst_KanvioPlugin::keyMapReload()
{
    QVERIFY(loadKanvio(QStringLiteral("test"), KANVIO_TEST_ADAPTER_TYPE, 0));
    // Both frames carry type 1, group 0x20, code 3 and default Key_Up, and differ only in the
    // pressed flag. The adapter decodes them into simulateKey().
    const QByteArray press = recordingKeyFrame(1, 0x20, 3, Qt::Key_Up, true, false);
    const QByteArray release = recordingKeyFrame(1, 0x20, 3, Qt::Key_Up, false, false);

    // Nothing learned at start: the box's key gives its default key.
    QVERIFY(m_pty.write(press + release));
    // The release is sent last, so once it is logged the press has been handled too. The log isn't
    // emptied between the steps, so the awaited count grows from 1 to 3.
    QTRY_COMPARE(adapterLines().count(QStringLiteral("KanvioAdapter onRecvMcuProtocol ") + release.toHex()), 1);
    QCOMPARE(adapterLines().count(QStringLiteral("KanvioAdapter onRecvMcuProtocol ") + press.toHex()), 1);
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_Up));

    // A key taught meanwhile counts from the reload notice on.
    {
        const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/KanvioKey.config"));
        ZovIniConfig config(path, 0);
        // Teaches Qt::Key_Left (1000012) for group 0x20 code 3 (200003), under the CAN type the
        // plugin was loaded with.
        config.setValue(QStringLiteral("KanvioKeyMaps-%1").arg(KANVIO_TEST_ADAPTER_TYPE),
                        QStringList({ QStringLiteral("1000012=200003") }));
        QVERIFY(config.saveFile(path));
    }
    // The same frames still give Up: writing the file changes nothing by itself, since the manager
    // works from the map it loaded earlier.
    QVERIFY(m_pty.write(press + release));
    QTRY_COMPARE(adapterLines().count(QStringLiteral("KanvioAdapter onRecvMcuProtocol ") + release.toHex()), 2);
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_Up));
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_RELOAD_KEYMAP, 0);
    QVERIFY(m_pty.write(press + release));
    QTRY_COMPARE(adapterLines().count(QStringLiteral("KanvioAdapter onRecvMcuProtocol ") + release.toHex()), 3);
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_Left));
}

void tst_KanvioPlugin::remapperTakesKeys()
{
    QVERIFY(loadKanvio(QStringLiteral("test"), KANVIO_TEST_ADAPTER_TYPE, 2));

    // Every key event goes to the head-up display's remapper only.
    send(ZOV_EVENT_KEY, 0x2F00005, 1);
    send(ZOV_EVENT_KEY, 0x2F00005, 0);
    send(ZOV_EVENT_KEY, 0x2000013, 1);
    send(ZOV_EVENT_KEY, 0x2000013, 0);
    // Codes 0x2F00005 and 0x2000013 both come out as a Right click, so two equal clicks are
    // expected.
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_Right) + click(Qt::Key_Right));
    // Another kind of event still gets to the adapter. Its line standing alone also shows that
    // none of the four key events did.
    send(ZOV_EVENT_SHOW_APP, 770, 0);
    QCOMPARE(adapterLines(), QStringList({ "KanvioAdapter showApp 770" }));

    // Its key map went to the main program's steering-wheel channel.
    QTRY_VERIFY(std::any_of(app()->received.cbegin(), app()->received.cend(), [](const TestHostApp::Received &r) {
        return r.type == ZOV_EVENT_NOTIFY && r.p1 == APP_NOTIFY_REPLACE_CTRLKEY_MAP && r.p2 == 21 && r.source == 400;
    }));
}

void tst_KanvioPlugin::productLibraryWithoutAdapter()
{
    // CanType 0: no adapter; the remapper still takes keys.
    QVERIFY(loadKanvio(QStringLiteral("product"), 0, 1));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Open Kanvio Serial Port")));
    // With no adapter, the events that routing() sees arrive there have to be dropped without a
    // crash, and the plugin has to stay loaded.
    send(ZOV_EVENT_SHOW_APP, 770, 0);
    send(ZOV_EVENT_PROTOCOL, 0, 0, QByteArray::fromHex("fa0113150000fdaf"));
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE, 0);
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_RELOAD_KEYMAP, 0);
    send(ZOV_EVENT_APP_STATE, 3, 1);
    send(ZOV_EVENT_KEY, 0x2000015, 1);
    send(ZOV_EVENT_KEY, 0x2000015, 0);
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_MediaNext));
    QVERIFY(app()->getPlugin(APP_ID_CAN));
    QVERIFY(!app()->getPlugin(APP_ID_CAN)->getMainWindow());
    QVERIFY(ZovTest::stubLog().isEmpty());
}

ZOV_TEST_MAIN(tst_KanvioPlugin)
#include "tst_KanvioPlugin.moc"
