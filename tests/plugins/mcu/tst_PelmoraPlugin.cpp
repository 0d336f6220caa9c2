#include "PtyPair.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestMessageLog.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <dlfcn.h>

using ZovTest::MessageLog;

// libPelmora loaded by the framework from the test root as app 401: the test
// variant (the recording adapter for McuType MCU_TEST_ADAPTER_TYPE) or the
// product library. The MCU is a pseudo-terminal at "/dev/ttyS2". One
// scenario per process: the plugin lives as long as the process.
class tst_PelmoraPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routing_data();
    void routing();
    void passThroughWrites_data();
    void passThroughWrites();
    void destroyNull();
    void capture();
    void productLibrary();
    void productLibraryWithoutAdapter();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool loadPelmora(bool testVariant, unsigned mcuType);
    static void send(int type, quint64 p1, quint64 p2, const QByteArray &bytes = QByteArray(),
                     unsigned source = APP_ID_MAIN);
    // What the line got up to a marker written after it.
    QByteArray lineUntilMarker();

    PtyPair m_pty;
};

static QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

// What the line got, at least n bytes, with the event loop running (queued
// writes leave on the write timer).
static QByteArray readLine(const PtyPair &pty, int n)
{
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += pty.drain();
        return got.size() >= n;
    }, 5000));
    return got;
}

static QStringList adapterCalls()
{
    QStringList calls;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("MCUAdapter ")))
            calls << line.mid(11);
    }
    return calls;
}

static QString captureLine(int code, const QByteArray &bytes)
{
    return QStringLiteral("Setting event 51007 401 8 %1 0  bytes=%2").arg(code).arg(QString::fromLatin1(bytes.toHex()));
}

void tst_PelmoraPlugin::initTestCase()
{
    MessageLog::install();
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
}

bool tst_PelmoraPlugin::loadPelmora(bool testVariant, unsigned mcuType)
{
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    if (testVariant) {
        if (!ZovTest::installPlugin(QStringLiteral("PelmoraTest"), QStringLiteral("Pelmora")))
            return false;
    } else {
        const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(QStringLiteral(ZOV_PLUGIN_DIR "/libPelmora.so"), to))
            return false;
    }
    app()->setTag(APP_TAG_MCU_TYPE, mcuType);
    if (!app()->loadPlugin(APP_ID_MCU))
        return false;
    // The test adapter's start done, each scenario starts with an empty log.
    if (mcuType == MCU_TEST_ADAPTER_TYPE
            && !QTest::qWaitFor([] { return adapterCalls().contains(QStringLiteral("onInited")); }))
        return false;
    ZovTest::clearStubLog();
    return true;
}

void tst_PelmoraPlugin::send(int type, quint64 p1, quint64 p2, const QByteArray &bytes, unsigned source)
{
    ZovEvent event(source, APP_ID_MCU, ZovEventType(type));
    event.setParams(p1, p2);
    event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

QByteArray tst_PelmoraPlugin::lineUntilMarker()
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, marker));
    QByteArray got;
    // Queued writes leave on the write timer: keep the event loop running.
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return QByteArrayLiteral("marker not seen: ") + got.toHex();
    got.chop(marker.size());
    return got;
}

void tst_PelmoraPlugin::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("p1");
    QTest::addColumn<quint64>("p2");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<QStringList>("expected");   // the adapter's calls

    const QByteArray system = frame(0x11, 0x57, QByteArray("\x01", 1));
    const QByteArray input = frame(0x13, 0x21, QByteArray("\x01\x0C", 2));
    const unsigned main = APP_ID_MAIN;

    QTest::newRow("show sub-app 513") << 51001 << quint64(513) << quint64(0) << QByteArray() << main
                                      << QStringList({ "showApp 513" });
    QTest::newRow("show: low 32 bits") << 51001 << quint64(0x100000202ull) << quint64(0) << QByteArray() << main
                                       << QStringList({ "showApp 514" });
    // Protocol bytes: groups 17 and 19 go to the adapter whole, from any app.
    QTest::newRow("group 17") << 51005 << quint64(0) << quint64(0) << system << main
                              << QStringList({ "onRecvAppProtocol " + system.toHex() });
    QTest::newRow("group 19 from the settings") << 51005 << quint64(0) << quint64(0) << input << unsigned(APP_ID_SETTING)
                                                << QStringList({ "onRecvAppProtocol " + input.toHex() });
    QTest::newRow("group 18") << 51005 << quint64(0) << quint64(0) << frame(0x12, 0x01, "\x01") << main
                              << QStringList();
    QTest::newRow("group 80 command 36") << 51005 << quint64(0) << quint64(0) << frame(0x50, 0x24, "\x01") << main
                                         << QStringList();
    QTest::newRow("group 19, 6 bytes") << 51005 << quint64(0) << quint64(0) << input.left(6) << main << QStringList();
    QTest::newRow("no bytes") << 51005 << quint64(0) << quint64(0) << QByteArray() << main << QStringList();
    // Notify.
    QTest::newRow("retranslate") << 51007 << quint64(0x5006) << quint64(0) << QByteArray() << main
                                 << QStringList({ "translateApp" });
    QTest::newRow("capture on") << 51007 << quint64(0x5037) << quint64(0) << QByteArray() << main << QStringList();
    QTest::newRow("capture off") << 51007 << quint64(0x5038) << quint64(0) << QByteArray() << main << QStringList();
    QTest::newRow("audio channel") << 51007 << quint64(0x5035) << quint64(3) << QByteArray() << main
                                   << QStringList({ "zovAppNotify 0x5035 3" });
    QTest::newRow("0x5006 above bit 31") << 51007 << quint64(0x100005006ull) << quint64(0) << QByteArray() << main
                                         << QStringList({ "zovAppNotify 0x100005006 0" });
    // App states: both words whole.
    QTest::newRow("app state") << 51011 << quint64(0x8000000100000003ull) << quint64(0x8000000100000000ull)
                               << QByteArray() << main
                               << QStringList({ "zovAppStateChange 0x8000000100000003 0x8000000100000000" });
    // Ignored types, keys among them.
    for (int type : { 51000, 51002, 51003, 51004, 51006, 51008, 51009, 51010, 51012, 51013, 51014, 51015, 51016, 51017 })
        QTest::newRow(qPrintable(QString::number(type))) << type << quint64(1) << quint64(1) << input << main
                                                          << QStringList();
}

void tst_PelmoraPlugin::routing()
{
    QFETCH(int, type);
    QFETCH(quint64, p1);
    QFETCH(quint64, p2);
    QFETCH(QByteArray, bytes);
    QFETCH(unsigned, source);
    QFETCH(QStringList, expected);

    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    ZovTest::clearStubLog();
    send(type, p1, p2, bytes, source);
    QCOMPARE(adapterCalls(), expected);
    QVERIFY(!app()->getPlugin(APP_ID_MCU)->getMainWindow());
}

void tst_PelmoraPlugin::passThroughWrites_data()
{
    QTest::addColumn<QByteArray>("event");   // the frame of the protocol event
    QTest::addColumn<QByteArray>("line");    // what the MCU gets

    const QByteArray payload = QByteArrayLiteral("\x10\x20\x30\x40\x50");
    const QByteArray tuner = frame(0x12, 0x05, QByteArray("\x01\x02", 2));
    QTest::newRow("command 36, 5 bytes") << frame(0x50, 0x24, payload) << payload;
    QTest::newRow("command 112, 5 bytes") << frame(0x50, 0x70, payload) << payload;
    QTest::newRow("command 36, empty") << frame(0x50, 0x24, QByteArray()) << QByteArray();
    QTest::newRow("group-18 frame wrapped") << frame(0x50, 0x24, tuner) << tuner;
    QTest::newRow("group-18 frame bare") << tuner << QByteArray();
    QTest::newRow("command 37") << frame(0x50, 0x25, payload) << QByteArray();
    // The length byte promises more than the frame holds.
    QByteArray truncated = frame(0x50, 0x24, payload);
    truncated[4] = char(10);
    QTest::newRow("length beyond the frame") << truncated << QByteArray();
    QTest::newRow("length to the last byte") << QByteArray::fromHex("fa005024020102") << QByteArray::fromHex("0102");
}

void tst_PelmoraPlugin::passThroughWrites()
{
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, line);

    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    send(ZOV_EVENT_PROTOCOL, 0, 0, event);
    QCOMPARE(lineUntilMarker().toHex(), line.toHex());
    if (QByteArray(QTest::currentDataTag()) == "length beyond the frame")
        QVERIFY(MessageLog::contains(QStringLiteral("PelmoraPlugin: dropped a pass-through frame of 12 bytes announcing 10 data bytes")));
}

void tst_PelmoraPlugin::destroyNull()
{
    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    void *handle = dlopen(QFile::encodeName(ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"))).constData(),
                          RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(handle);
    auto destroy = reinterpret_cast<void (*)(ZovPlugin *)>(dlsym(handle, "destroy"));
    QVERIFY(destroy);
    destroy(nullptr);
    dlclose(handle);
    QVERIFY(app()->getPlugin(APP_ID_MCU));
}

void tst_PelmoraPlugin::capture()
{
    QVERIFY(app()->loadPlugin(APP_ID_SETTING));
    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    QVERIFY(!MessageLog::contains(QStringLiteral("\"MCU\"")));

    // On: reports to the settings app and the hex log under "MCU".
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    const QByteArray f1 = frame(0x11, 0x22, QByteArray("\x01", 1));
    QVERIFY(m_pty.write(f1));
    QTRY_VERIFY(adapterCalls().contains("onRecvMcuProtocol " + f1.toHex()));
    const QByteArray payload = frame(0x12, 0x05, QByteArray("\x01", 1));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, payload));
    QCOMPARE(readLine(m_pty, payload.size()), payload);
    QTRY_COMPARE(ZovTest::stubLog().size(), 3);
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x5039, f1), "MCUAdapter onRecvMcuProtocol " + f1.toHex(),
                                               captureLine(0x503A, payload) }));
    QVERIFY(MessageLog::contains(QStringLiteral("\"MCU\" Recv datas: ") + f1.toHex().toUpper()));

    // Off: no more reports; the hex log stays on.
    ZovTest::clearStubLog();
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_OFF, 0);
    const QByteArray f2 = frame(0x11, 0x22, QByteArray("\x02", 1));
    QVERIFY(m_pty.write(f2));
    QTRY_VERIFY(adapterCalls().contains("onRecvMcuProtocol " + f2.toHex()));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, payload));
    QCOMPARE(readLine(m_pty, payload.size()), payload);
    QCoreApplication::processEvents();
    QCOMPARE(ZovTest::stubLog(), QStringList({ "MCUAdapter onRecvMcuProtocol " + f2.toHex() }));
    QVERIFY(MessageLog::contains(QStringLiteral("\"MCU\" Recv datas: ") + f2.toHex().toUpper()));
    QVERIFY(MessageLog::contains(QStringLiteral("\"MCU\" Write: ") + payload.toHex().toUpper()));
}

// The product library with McuType 1: the MCU's frames reach the main
// program, the apps' frames reach the MCU.
void tst_PelmoraPlugin::productLibrary()
{
    QVERIFY(loadPelmora(false, 1));
    QVERIFY(MessageLog::messages().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan01 1")));

    const QByteArray f1 = frame(0x13, 0x21, QByteArray("\x01\x0C", 2));
    const QByteArray f2 = frame(0x16, 0x01, QByteArray());
    QVERIFY(m_pty.write(f1 + f2));
    QTRY_COMPARE(app()->calls, QStringList({ "onRecvMessage " + f1.toHex(), "onRecvMessage " + f2.toHex() }));

    const QByteArray appFrame = frame(0x11, 0x57, QByteArray("\x01", 1));
    send(ZOV_EVENT_PROTOCOL, 0, 0, appFrame);
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x12, 0x01, QByteArray("\x01", 1)));
    const QByteArray payload = QByteArrayLiteral("\xAA\x55\x01");
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x70, payload));
    QCOMPARE(lineUntilMarker().toHex(), (appFrame + payload).toHex());
}

// McuType 3 (the demo's): its adapter is not part of this build. The plugin
// loads and takes every event without a word.
void tst_PelmoraPlugin::productLibraryWithoutAdapter()
{
    QVERIFY(loadPelmora(false, 3));
    QVERIFY(!MessageLog::contains(QStringLiteral("McuAdapter:")));
    QVERIFY(!MessageLog::contains(QStringLiteral("Open MCU Serial Port")));
    send(ZOV_EVENT_SHOW_APP, 513, 0);
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, QByteArrayLiteral("\x01")));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x13, 0x21, QByteArrayLiteral("\x01")));
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    send(ZOV_EVENT_NOTIFY, 0x5035, 3);
    send(ZOV_EVENT_APP_STATE, 3, 1);
    QVERIFY(m_pty.write(frame(0x13, 0x21, QByteArray())));
    QTest::qWait(100);
    QVERIFY(app()->calls.isEmpty());
    QVERIFY(app()->isPluginLoaded(APP_ID_MCU));
    QVERIFY(!app()->getPlugin(APP_ID_MCU)->getMainWindow());
}

ZOV_TEST_MAIN(tst_PelmoraPlugin)
#include "tst_PelmoraPlugin.moc"
