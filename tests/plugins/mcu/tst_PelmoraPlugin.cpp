/*
 * Drives the MCU plugin from both ends: events go in as other apps would send them, raw frames go
 * in over the serial line, and each scenario checks what comes out on the opposite side. With the
 * test variant the evidence is the list of calls its adapter records; with the product library it
 * is the messages the host app received, the bytes on the line and the log. A scenario puts its
 * tags, config files and links in place first and then calls loadPelmora, which loads the library
 * once per process. Data rows of one function therefore share a running plugin, and whatever a row
 * leaves behind, such as log lines, unread frames or an open update, must be used up or cleared
 * before the next one. The update scenarios walk through a whole transfer: start, packet count,
 * packets by index, end.
 */
#include "LogCapture.h"
#include "McuTestLine.h"
#include "McuTestLog.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "WriterlessFifo.h"
#include "ZovEvent.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "CtrlKeyPair.h"
#include "FileSystemService.h"
#include "UpdateDialog.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>
#include <termios.h>

// libPelmora loaded by the framework from the test root as app 401: the test
// variant (the recording adapter for McuType MCU_TEST_ADAPTER_TYPE) or the
// product library. The MCU is a pseudo-terminal at "/dev/ttyS2". One
// scenario per process: the plugin lives as long as the process.
class tst_PelmoraPlugin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared, initTestCase ahead of the rest, and calls
    // the matching _data slot before a test to fill its rows. Naming a slot on the command line
    // runs it alone, which lets a scenario have a process to itself.
    void initTestCase();
    void routing_data();
    void routing();
    void passThroughWrites_data();
    void passThroughWrites();
    void destroyNull();
    void capture();
    void productLibrary();
    void productLibraryWithoutAdapter();
    void ownMcu();
    void ownMcuGpio35();
    void ownMcuType5();
    void ownMcuType10();
    void ownMcuType23();
    void ownMcuUpdateWithSimulator();
    void ownMcuUpdateFileShortened_data();
    void ownMcuUpdateFileShortened();
    void ownMcuUpdateFileNotRegular_data();
    void ownMcuUpdateFileNotRegular();

private:
    void ownMcuType(unsigned type, unsigned baud, bool looksForFile);
    // The cast is unchecked, so the application object created for this test has to be a
    // TestHostApp; the tags, the recorded calls and the received events are all reached through
    // it.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool loadPelmora(bool testVariant, unsigned mcuType);
    static void send(int type, quint64 p1, quint64 p2, const QByteArray &bytes = QByteArray(),
                     unsigned source = APP_ID_MAIN);
    // Used where a test must know everything the plugin wrote, in order. An empty result is the
    // proof that nothing went to the MCU, which a read of a fixed number of bytes could not give.
    QByteArray lineUntilMarker() const { return ::lineUntilMarker(m_pty); }

    // Installed in initTestCase; the static LogCapture functions used across the tests read what
    // it collects.
    LogCapture m_log;
    // The MCU's end of the line: write() plays frames coming from the MCU, readPumping() takes
    // what the plugin sent to it.
    PtyPair m_pty;
};

// Builds a frame for either direction. The length is one byte, so data must stay within 255 bytes;
// the largest used here is an update packet of 4 + 128 = 132. The length sits at index 4 and the
// data starts at index 5, with two more bytes behind it: 5 data bytes give a frame of 12.
static QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

void tst_PelmoraPlugin::initTestCase()
{
    // Comes first so that lines logged while the plugin loads are captured as well; several
    // scenarios check for the adapter's start line.
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    // The link has to exist before any scenario loads the plugin, because that is when the serial
    // port gets opened.
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    // The settings app is the receiver of the capture reports. It is put in place here but loaded
    // just by the scenario that needs it.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
}

// Puts the chosen library under the test root, sets the McuType tag and loads the plugin, in that
// order, since the adapter is picked by the tag during the load. Returns false on failure instead
// of asserting, because a QVERIFY in a helper would leave the helper and not the test; callers
// wrap the call in QVERIFY.
bool tst_PelmoraPlugin::loadPelmora(bool testVariant, unsigned mcuType)
{
    // Later data rows of the same process end here. The arguments are then ignored, so one process
    // cannot switch to another library or McuType, and the stub log is not cleared for the row
    // either.
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    if (testVariant) {
        // Both variants end up under the name libPelmora.so, so the framework finds the test
        // variant at the place of the product library.
        if (!ZovTest::installPlugin(QStringLiteral("PelmoraTest"), QStringLiteral("Pelmora")))
            return false;
    } else {
        const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
        // QFile::copy creates no directories and refuses to overwrite, so the path is made first
        // and a library already there makes the load fail.
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to))
            return false;
    }
    app()->setTag(APP_TAG_MCU_TYPE, mcuType);
    if (!app()->loadPlugin(APP_ID_MCU))
        return false;
    // The test adapter's start done, each scenario starts with an empty log.
    if (mcuType == MCU_TEST_ADAPTER_TYPE
            && !QTest::qWaitFor([] { return adapterCalls().contains(QStringLiteral("onInited")); }))
        return false;
    // Drops the adapter's own start calls such as onInited, which would otherwise stand in front
    // of the calls a scenario expects.
    ZovTest::clearStubLog();
    return true;
}

// Delivers one event to the plugin as if it came from the given app. The event lives on the stack
// and is handed over by address, so it has to be handled before dispatchZovEvent returns; callers
// rely on this and look at the result right after the call.
void tst_PelmoraPlugin::send(int type, quint64 p1, quint64 p2, const QByteArray &bytes, unsigned source)
{
    ZovEvent event(source, APP_ID_MCU, ZovEventType(type));
    event.setParams(p1, p2);
    event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

// Each row is one event and the exact list of adapter calls it must cause; an empty list means
// that the adapter must not hear of it.
void tst_PelmoraPlugin::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("p1");
    QTest::addColumn<quint64>("p2");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<QStringList>("expected");   // the adapter's calls

    // The explicit lengths fix the number of data bytes whatever their values; with a plain C
    // string a zero byte would end the data early.
    const QByteArray system = frame(0x11, 0x57, QByteArray("\x01", 1));
    const QByteArray input = frame(0x13, 0x21, QByteArray("\x01\x0C", 2));
    const unsigned main = APP_ID_MAIN;

    QTest::newRow("show sub-app 513") << 51001 << quint64(513) << quint64(0) << QByteArray() << main
                                      << QStringList({ "showApp 513" });
    // The sub-app number is cut to 32 bits: 0x100000202 becomes 0x202, which is 514. The notify
    // row with 0x100005006 further down shows the opposite rule for notice codes.
    QTest::newRow("show: low 32 bits") << 51001 << quint64(0x100000202ull) << quint64(0) << QByteArray() << main
                                       << QStringList({ "showApp 514" });
    // Protocol bytes: groups 17 and 19 go to the adapter whole, from any app.
    QTest::newRow("group 17") << 51005 << quint64(0) << quint64(0) << system << main
                              << QStringList({ "onRecvAppProtocol " + system.toHex() });
    QTest::newRow("group 19 from the settings") << 51005 << quint64(0) << quint64(0) << input << unsigned(APP_ID_SETTING)
                                                << QStringList({ "onRecvAppProtocol " + input.toHex() });
    QTest::newRow("group 18") << 51005 << quint64(0) << quint64(0) << frame(0x12, 0x01, "\x01") << main
                              << QStringList();
    // Group 80 with command 36 is the pass-through to the MCU, which the plugin does itself;
    // passThroughWrites checks the bytes that reach the line.
    QTest::newRow("group 80 command 36") << 51005 << quint64(0) << quint64(0) << frame(0x50, 0x24, "\x01") << main
                                         << QStringList();
    // The whole frame with its two data bytes is 9 long. Cut to 6 it still carries the right group
    // byte, so this shows that the group alone does not get a frame to the adapter.
    QTest::newRow("group 19, 6 bytes") << 51005 << quint64(0) << quint64(0) << input.left(6) << main << QStringList();
    QTest::newRow("no bytes") << 51005 << quint64(0) << quint64(0) << QByteArray() << main << QStringList();
    // Notify.
    QTest::newRow("retranslate") << 51007 << quint64(0x5006) << quint64(0) << QByteArray() << main
                                 << QStringList({ "translateApp" });
    // Switching capture on and off is the plugin's own business and causes no adapter call, unlike
    // the audio channel notice below, which is handed on with its second parameter.
    QTest::newRow("capture on") << 51007 << quint64(0x5037) << quint64(0) << QByteArray() << main << QStringList();
    QTest::newRow("capture off") << 51007 << quint64(0x5038) << quint64(0) << QByteArray() << main << QStringList();
    QTest::newRow("audio channel") << 51007 << quint64(0x5035) << quint64(3) << QByteArray() << main
                                   << QStringList({ "zovAppNotify 0x5035 3" });
    // Notice codes are compared with all 64 bits: the low half equals the retranslate code, yet
    // the event goes out as an ordinary notice and not as translateApp.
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

// Sends the row's event and compares the complete list of recorded calls, so an extra call fails
// the row just as a missing one does.
void tst_PelmoraPlugin::routing()
{
    QFETCH(int, type);
    QFETCH(quint64, p1);
    QFETCH(quint64, p2);
    QFETCH(QByteArray, bytes);
    QFETCH(unsigned, source);
    QFETCH(QStringList, expected);

    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    // Needed from the second row on, when loadPelmora returns early and the calls of the row
    // before are still in the log.
    ZovTest::clearStubLog();
    send(type, p1, p2, bytes, source);
    QCOMPARE(adapterCalls(), expected);
    // The plugin has no window of its own, not even after the rows that show a sub-app.
    QVERIFY(!app()->getPlugin(APP_ID_MCU)->getMainWindow());
}

// Rows for frames of group 80, whose data is unpacked and written to the line without the frame
// around it when the command is 36 or 112. An empty second column means that nothing may be
// written.
void tst_PelmoraPlugin::passThroughWrites_data()
{
    QTest::addColumn<QByteArray>("event");   // the frame of the protocol event
    QTest::addColumn<QByteArray>("line");    // what the MCU gets

    const QByteArray payload = QByteArrayLiteral("\x10\x20\x30\x40\x50");
    const QByteArray tuner = frame(0x12, 0x05, QByteArray("\x01\x02", 2));
    QTest::newRow("command 36, 5 bytes") << frame(0x50, 0x24, payload) << payload;
    QTest::newRow("command 112, 5 bytes") << frame(0x50, 0x70, payload) << payload;
    QTest::newRow("command 36, empty") << frame(0x50, 0x24, QByteArray()) << QByteArray();
    // The data may itself be a complete frame and then reaches the MCU unchanged. The same
    // group-18 frame sent bare, in the next row, is not passed on: the wrapping is what opens the
    // way to the line.
    QTest::newRow("group-18 frame wrapped") << frame(0x50, 0x24, tuner) << tuner;
    QTest::newRow("group-18 frame bare") << tuner << QByteArray();
    QTest::newRow("command 37") << frame(0x50, 0x25, payload) << QByteArray();
    // The length byte promises more than the frame holds.
    QByteArray truncated = frame(0x50, 0x24, payload);
    // Index 4 is the length byte. The frame has 12 bytes, but 5 bytes of header plus 10 announced
    // data bytes would need 15, so the frame must be dropped and not read past its end.
    truncated[4] = char(10);
    QTest::newRow("length beyond the frame") << truncated << QByteArray();
    // The other side of that limit: 5 header bytes plus 2 data bytes are exactly the 7 bytes
    // present. The frame is taken although nothing follows the data.
    QTest::newRow("length to the last byte") << QByteArray::fromHex("fa005024020102") << QByteArray::fromHex("0102");
}

// Compares in hex so that a failure prints readable bytes. The dropped frame must also leave a log
// line, since an empty line alone would not tell a refusal from a frame that never arrived.
void tst_PelmoraPlugin::passThroughWrites()
{
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, line);

    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    send(ZOV_EVENT_PROTOCOL, 0, 0, event);
    QCOMPARE(lineUntilMarker().toHex(), line.toHex());
    if (QByteArray(QTest::currentDataTag()) == "length beyond the frame")
        QVERIFY(LogCapture::anyContains(QStringLiteral("PelmoraPlugin: dropped a pass-through frame of 12 bytes announcing 10 data bytes")));
}

// The exported destroy function must accept a null pointer and leave the running plugin alone.
void tst_PelmoraPlugin::destroyNull()
{
    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the function
    // called belongs to the copy the framework loaded and not to a second one.
    void *handle = dlopen(QFile::encodeName(ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"))).constData(),
                          RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(handle);
    auto destroy = reinterpret_cast<void (*)(ZovPlugin *)>(dlsym(handle, "destroy"));
    QVERIFY(destroy);
    destroy(nullptr);
    // Gives back just the reference taken by the dlopen above; the framework's own reference keeps
    // the library and the plugin in place, as the next check shows.
    dlclose(handle);
    QVERIFY(app()->getPlugin(APP_ID_MCU));
}

// Follows one frame in each direction with capture on and again with it off. Bytes received from
// the MCU are reported with notice 0x5039, bytes written to it with 0x503A.
void tst_PelmoraPlugin::capture()
{
    // Loaded before capture is switched on, so the receiver of the reports is there when the first
    // one is sent.
    QVERIFY(app()->loadPlugin(APP_ID_SETTING));
    QVERIFY(loadPelmora(true, MCU_TEST_ADAPTER_TYPE));
    // Shows that the hex log is silent until capture is first asked for, which gives the later
    // checks for its lines their meaning.
    QVERIFY(!LogCapture::anyContains(QStringLiteral("\"MCU\"")));

    // On: reports to the settings app and the hex log under "MCU".
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    const QByteArray f1 = frame(0x11, 0x22, QByteArray("\x01", 1));
    QVERIFY(m_pty.write(f1));
    QTRY_VERIFY(adapterCalls().contains("onRecvMcuProtocol " + f1.toHex()));
    const QByteArray payload = frame(0x12, 0x05, QByteArray("\x01", 1));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, payload));
    QCOMPARE(m_pty.readPumping(payload.size()), payload);
    // Waits for the number of entries first, then compares the contents once. The order matters:
    // the report of a received frame stands ahead of the adapter's call for that same frame.
    QTRY_COMPARE(ZovTest::stubLog().size(), 3);
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x5039, f1), "MCUAdapter onRecvMcuProtocol " + f1.toHex(),
                                               captureLine(0x503A, payload) }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCU\" Recv datas: ") + f1.toHex().toUpper()));

    // Off: no more reports; the hex log stays on.
    ZovTest::clearStubLog();
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_OFF, 0);
    // Carries another data byte than f1, so its lines cannot be mistaken for those left in the log
    // from the first half.
    const QByteArray f2 = frame(0x11, 0x22, QByteArray("\x02", 1));
    QVERIFY(m_pty.write(f2));
    QTRY_VERIFY(adapterCalls().contains("onRecvMcuProtocol " + f2.toHex()));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, payload));
    QCOMPARE(m_pty.readPumping(payload.size()), payload);
    // Gives a report still waiting in the event queue the chance to arrive, so that the comparison
    // below would catch it.
    QCoreApplication::processEvents();
    QCOMPARE(ZovTest::stubLog(), QStringList({ "MCUAdapter onRecvMcuProtocol " + f2.toHex() }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCU\" Recv datas: ") + f2.toHex().toUpper()));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCU\" Write: ") + payload.toHex().toUpper()));
}

// The product library with McuType 1: the MCU's frames reach the main
// program, the apps' frames reach the MCU.
void tst_PelmoraPlugin::productLibrary()
{
    // The product library has no recording adapter, so this scenario judges by the host app's
    // calls and the serial line.
    QVERIFY(loadPelmora(false, 1));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan01 1")));

    const QByteArray f1 = frame(0x13, 0x21, QByteArray("\x01\x0C", 2));
    const QByteArray f2 = frame(0x16, 0x01, QByteArray());
    // Both frames go out in one write, so the reader has to split the stream at the frame borders
    // and keep the order. The group-22 frame is passed to the main program here, whereas McuType 3
    // keeps that group to itself.
    QVERIFY(m_pty.write(f1 + f2));
    QTRY_COMPARE(app()->calls, QStringList({ "onRecvMessage " + f1.toHex(), "onRecvMessage " + f2.toHex() }));

    const QByteArray appFrame = frame(0x11, 0x57, QByteArray("\x01", 1));
    send(ZOV_EVENT_PROTOCOL, 0, 0, appFrame);
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x12, 0x01, QByteArray("\x01", 1)));
    const QByteArray payload = QByteArrayLiteral("\xAA\x55\x01");
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x70, payload));
    // The group-17 frame arrives whole and the group-80 frame as its bare data. The group-18 frame
    // sent between them leaves no trace on the line.
    QCOMPARE(lineUntilMarker().toHex(), (appFrame + payload).toHex());
}

// McuType 32: no adapter exists for it. The plugin loads and takes every
// event without a word.
void tst_PelmoraPlugin::productLibraryWithoutAdapter()
{
    QVERIFY(loadPelmora(false, 32));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("McuAdapter:")));
    // Without an adapter the serial port is not opened either, so the frame written to the line
    // further down finds no reader.
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Open MCU Serial Port")));
    send(ZOV_EVENT_SHOW_APP, 513, 0);
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x50, 0x24, QByteArrayLiteral("\x01")));
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x13, 0x21, QByteArrayLiteral("\x01")));
    send(ZOV_EVENT_NOTIFY, APP_NOTIFY_CAPTURE_ON, 0);
    send(ZOV_EVENT_NOTIFY, 0x5035, 3);
    send(ZOV_EVENT_APP_STATE, 3, 1);
    QVERIFY(m_pty.write(frame(0x13, 0x21, QByteArray())));
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
    // wrongly forwarded frame time to show up.
    QTest::qWait(100);
    QVERIFY(app()->calls.isEmpty());
    QVERIFY(app()->isPluginLoaded(APP_ID_MCU));
    QVERIFY(!app()->getPlugin(APP_ID_MCU)->getMainWindow());
}

// McuType 3: the ready frames, every frame but group 22 straight to the main
// program, nothing from the apps to the line, the Orvan-L0 key maps.
void tst_PelmoraPlugin::ownMcu()
{
    // Both tags are set before the load because the ready frames and the key maps, which depend on
    // them, are sent as the adapter starts.
    app()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("Orvan-L0"));
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    QVERIFY(loadPelmora(false, 3));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan03 3")));

    // Three ready frames, second byte 2 without bit 0 in the product type.
    const QByteArray ready = frame(0x13, 0x59, QByteArray("\x02\x00", 2));
    // These frames also have to be read here so that they are off the line when its contents are
    // checked at the end.
    QCOMPARE(m_pty.readPumping(3 * ready.size()).toHex(), (ready + ready + ready).toHex());
    QCOMPARE(LogCapture::lines().count(QStringLiteral("ZOV protocal type: 3  sendReadyData!")), 3);

    // The key maps, posted with source 400 and lists that outlive the adapter.
    QTRY_COMPARE(app()->received.size(), 3);
    // Each notice is turned into one line of text, code and parameters in front and the list
    // behind, so that all three can be compared at once together with their order.
    QStringList notices;
    for (const TestHostApp::Received &r : qAsConst(app()->received)) {
        QCOMPARE(r.type, int(ZOV_EVENT_NOTIFY));
        QCOMPARE(r.source, unsigned(APP_ID_CAN));
        // The event carries the bare address of a list, with no hint of its type. The notice code
        // decides: the replace map is a list of pairs, the other notices here are lists of plain
        // key codes, and a cast that does not match would read garbage.
        const void *list = r.variant.value<void *>();
        QString text;
        if (r.p1 == APP_NOTIFY_REPLACE_CTRLKEY_MAP) {
            for (const CtrlKeyPair &pair : *static_cast<const QList<CtrlKeyPair> *>(list))
                text += QStringLiteral(" %1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
        } else {
            for (unsigned key : *static_cast<const QList<unsigned> *>(list))
                text += QStringLiteral(" %1").arg(key, 0, 16);
        }
        notices << QStringLiteral("%1 %2:%3").arg(r.p1, 0, 16).arg(r.p2).arg(text);
    }
    // The first line reads: notice 0x5010, parameter 16, key 0x1000005 mapped to 0 and key
    // 0x1000061 mapped to 0xff0000.
    QCOMPARE(notices, QStringList({ "5010 16: 1000005=0 1000061=ff0000", "5013 22: 1000012 1000014",
                                    "5013 23: 1000070 1000072" }));

    const QByteArray keys = frame(0x13, 0x21, QByteArray("\x01\x05", 2));
    const QByteArray bt = frame(0x10, 0x01, QByteArray());
    // The group-22 frames are the update commands for count, packet and end. They lie between two
    // ordinary frames, so the check shows both that they are kept back and that the frames around
    // them still arrive in order.
    QVERIFY(m_pty.write(keys + frame(0x16, 0x01, QByteArray()) + frame(0x16, 0x02, QByteArray(4, 0))
                        + frame(0x16, 0x03, QByteArray()) + bt));
    QTRY_COMPARE(app()->calls, QStringList({ "onRecvMessage " + keys.toHex(), "onRecvMessage " + bt.toHex() }));
    // Nothing is answered without an update file, and the apps' frames stay off the line.
    send(ZOV_EVENT_PROTOCOL, 0, 0, frame(0x13, 0x21, QByteArray("\x01\x05", 2)));
    QCOMPARE(lineUntilMarker().toHex(), QByteArray());
}

// Product 4: GPIO 35 follows the car-signal line, the Bluetooth sender and
// the user's mute, on a change of one of them alone.
void tst_PelmoraPlugin::ownMcuGpio35()
{
    // This file and the GPIO files are written before the load, so they are there whenever the
    // plugin turns to them. Plain files under the test root stand for the kernel's GPIO nodes and
    // let the test read back what was written.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "ProductNumber=4\n"));
    for (const char *file : { "export", "gpio35/direction", "gpio35/value" })
        QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/") + QLatin1String(file), ""));
    QVERIFY(loadPelmora(false, 3));
    const auto gpio = [] {
        const QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio35/value"));
        // The first character is enough; a line end behind the digit does not matter.
        return text.left(1);
    };
    // Bit 0x80 is the sender, 0x10 the car-signal line and 0x10000 the mute; the pin is high while
    // one of them is set. The steps build on each other, since an ignored change leaves the pin
    // where the step before put it: 0x93 with 0x90 changed stays at 0 although two bits are now
    // on. With 0x10003 the car-signal bit has gone but 0x10000 remains, so the pin stays at 1.
    const struct { quint64 states; quint64 changed; const char *value; } steps[] = {
        { 0x83, 0x80, "1" },      // the sender on
        { 0x03, 0x80, "0" },
        { 0x93, 0x90, "0" },      // two bits at once: left alone
        { 0x10013, 0x10000, "1" },// mute
        { 0x10003, 0x10, "1" },   // still muted
        { 0x03, 0x10000, "0" },
        { 0x103, 0x8, "0" },      // another bit
        { 0x13, 0x10, "1" },      // the car-signal line
    };
    for (const auto &step : steps) {
        // Sends the complete state word together with a mask of the bits that changed, as two
        // separate parameters.
        send(ZOV_EVENT_APP_STATE, step.states, step.changed);
        QCOMPARE(gpio(), QByteArray(step.value));
    }
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio35/direction")).left(3), QByteArray("out"));
}

// Shared body for the McuTypes served by one adapter: checks the baud rate, the ready frame and
// whether a mounted disk leads to the update dialog. A failed check returns from this helper
// alone, so the callers do nothing after it.
void tst_PelmoraPlugin::ownMcuType(unsigned type, unsigned baud, bool looksForFile)
{
    QVERIFY(loadPelmora(false, type));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan05 %1").arg(type)));
    termios tio;
    // On Linux a query on the master side of a pseudo-terminal returns the settings of the slave
    // side, which is where the plugin set its speed.
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    // Maps the plain number to the termios constant. The speed is compared just for a matching
    // row, so a new baud rate passed in needs its row here.
    const speed_t speeds[][2] = { { 4800, B4800 }, { 9600, B9600 }, { 115200, B115200 } };
    for (const auto &speed : speeds) {
        if (speed[0] == baud)
            QCOMPARE(cfgetospeed(&tio), speed[1]);
    }
    const QByteArray ready = frame(0x13, 0x59, QByteArray("\x01\x00", 2));
    // Checks the first ready frame; bytes read beyond it are cut off before the comparison.
    QCOMPARE(m_pty.readPumping(ready.size()).left(ready.size()).toHex(), ready.toHex());

    // A disk holding both names, the named one on its second partition.
    const QString first = ZovTest::rootPath(QStringLiteral("/mnt/udisk/p1/"));
    // The partition listed first holds the default file name, so a search that ignored the factory
    // setting would stop there and log the wrong path.
    const QString second = ZovTest::rootPath(QStringLiteral("/mnt/udisk/p2/"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p1/cb_carplay_upgrade.bin"), "x"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p2/fw.bin"), "x"));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { first, second });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    UpdateDialog *dialog = ZovWindowManager::instance()->findChild<UpdateDialog *>();
    // The signal is handled before emit returns, so the dialog exists by now or not at all. For
    // the type that looks for no file it must be missing although both files are on the disk.
    QCOMPARE(dialog != nullptr, looksForFile);
    if (looksForFile) {
        QVERIFY(!dialog->isHidden());
        QVERIFY(LogCapture::anyContains(QStringLiteral("find update file: \"") + second + QStringLiteral("fw.bin\"")));
    }
}

void tst_PelmoraPlugin::ownMcuType5()
{
    // No factory setting is written for this type, and no dialog may appear.
    ownMcuType(5, 4800, false);
}

// The factory setting names the file for the types without one.
void tst_PelmoraPlugin::ownMcuType10()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "FlashwrightName=fw.bin\n"));
    ownMcuType(10, 9600, true);
}

void tst_PelmoraPlugin::ownMcuType23()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "FlashwrightName=fw.bin\n"));
    ownMcuType(23, 115200, true);
}

// The whole update against the MCU simulator of tools/ playing the MCU: a
// disk with the file, the user's OK, every packet asked for and received,
// the end. The simulator keeps the image it got.
void tst_PelmoraPlugin::ownMcuUpdateWithSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    const QString image = ZovTest::rootPath(QStringLiteral("/tmp/mcu-image.bin"));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    QProcess sim;
    QByteArray simOutput;
    // Collects the output piece by piece, since a line may arrive split over several reads; the
    // checks below search the whole text.
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--link"), port, QStringLiteral("--stay"), QStringLiteral("--update"),
                          QStringLiteral("--update-out"), image });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator has to have its link at the port's path before the plugin opens it, otherwise
    // the plugin would talk to the pseudo-terminal linked in initTestCase.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(loadPelmora(false, 3));
    // Three ready frames understood by the simulator show that the line works before the update
    // starts.
    QTRY_COMPARE_WITH_TIMEOUT(simOutput.count(" ok ready\n"), 3, 10000);

    QByteArray firmware;
    for (int i = 0; i < 1000; ++i)
        firmware.append(char(i * 13 + 1));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/sdisk/p1/cb_carplay_upgrade.bin"), firmware));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(QStringLiteral("/mnt/sdisk/p1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    UpdateDialog *dialog = ZovWindowManager::instance()->findChild<UpdateDialog *>();
    QVERIFY(dialog && !dialog->isHidden());
    // The transfer starts on the user's OK and runs from the event loop, which the waits below
    // keep turning.
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();

    QTRY_VERIFY_WITH_TIMEOUT(dialog->isHidden(), 20000);
    // 1000 bytes in packets of 128 make 7 full packets and one of 104 bytes, 8 in all.
    QVERIFY2(simOutput.contains("update: 8 packets"), simOutput.constData());
    QCOMPARE(simOutput.count("ok update packet\n"), 8);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("update: image written"), 10000);
    QFile got(image);
    QVERIFY(got.open(QIODevice::ReadOnly));
    // The last packet is filled up with 0xFF: 8 * 128 = 1024, so 24 bytes follow the firmware.
    QCOMPARE(got.readAll().toHex(), (firmware + QByteArray(24, char(0xFF))).toHex());
    QVERIFY(LogCapture::anyContains(QStringLiteral("End Update Mcu!")));
    // No update frame reached the main program.
    QVERIFY(app()->calls.isEmpty());

    // The simulator was started to stay on after the update, so it is told to end; the wait keeps
    // the process from being destroyed while it still runs.
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

// Packet n covers the bytes from n * 128 on. A file of 20000 bytes has 157 packets with the
// indexes 0 to 156, the last one holding 32 bytes and 96 of padding.
void tst_PelmoraPlugin::ownMcuUpdateFileShortened_data()
{
    QTest::addColumn<int>("size");         // the file when the count is asked
    QTest::addColumn<QString>("change");   // "cut", "replace", "second disk" or "none"
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("index");        // the packet asked afterwards
    QTest::addColumn<bool>("sent");

    // Packet 0 read first: QFile reads ahead 16 KiB, so the packets asked
    // afterwards lie past what it holds and come from the disk.
    QTest::newRow("cut inside the packet") << 20000 << "cut" << 16384 + 50 << 128 << false;
    // Packet 150 would start at byte 19200, beyond the new end at 16384, so not one byte of it is
    // left. In the row above, packet 128 starts exactly at 16384 and keeps 50 of its 128 bytes.
    QTest::newRow("cut before the packet") << 20000 << "cut" << 16384 << 150 << false;
    QTest::newRow("replaced by a shorter file") << 20000 << "replace" << 1000 << 140 << false;
    QTest::newRow("short last packet, file unchanged") << 20000 << "none" << 20000 << 156 << true;
    // A file of whole packets: the index of the count is one past the last
    // and gets nothing, not a packet of padding.
    QTest::newRow("past the last whole packet") << 20096 << "none" << 20096 << 157 << false;
    // Another disk mounted during the transfer: the update is not offered
    // again over its own progress, and the file stays open.
    QTest::newRow("second disk mounted") << 20000 << "second disk" << 20000 << 140 << true;
}

// The file gets shorter on its disk after the MCU was given the count: a
// packet it no longer holds in full is a read failure, never padding sent
// as firmware; so is a packet past the count. One process: the MCU's end
// command closes each row.
void tst_PelmoraPlugin::ownMcuUpdateFileShortened()
{
    QFETCH(int, size);
    QFETCH(QString, change);
    QFETCH(int, newSize);
    QFETCH(int, index);
    QFETCH(bool, sent);
    // The ready frames are sent once, after the load, so the first row reads them off the line;
    // left there they would be taken for the start of the update.
    if (!app()->isPluginLoaded(APP_ID_MCU)) {
        QVERIFY(loadPelmora(false, 3));
        const QByteArray ready = frame(0x13, 0x59, QByteArray("\x01\x00", 2));
        QCOMPARE(m_pty.readPumping(3 * ready.size()).toHex(), (ready + ready + ready).toHex());
    }
    // Numbers travel with the high byte first: 157 becomes 00 00 00 9D.
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(value >> (24 - 8 * i));
        return bytes;
    };
    // The packet the MCU should get: its index in 4 bytes, then 128 bytes of the file, filled up
    // with 0xFF where the file ends.
    const auto packet = [&](const QByteArray &file, int n) {
        QByteArray data = file.mid(n * 128, 128);
        data.append(QByteArray(128 - data.size(), char(0xFF)));
        return frame(0x16, 0xF2, be32(quint32(n)) + data);
    };
    QByteArray firmware;
    // The i / 256 term makes blocks of the file differ from each other. With i * 13 alone the
    // bytes would repeat every 256, and a packet from the wrong offset could pass for the right
    // one.
    for (int i = 0; i < size; ++i)
        firmware.append(char(i * 13 + i / 256 + 1));
    const QString path = QStringLiteral("/mnt/sdisk/p1/cb_carplay_upgrade.bin");
    QVERIFY(ZovTest::writeFile(path, firmware));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(QStringLiteral("/mnt/sdisk/p1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    UpdateDialog *dialog = ZovWindowManager::instance()->findChild<UpdateDialog *>();
    QVERIFY(dialog && !dialog->isHidden());
    auto *text = dialog->findChild<QLabel *>(QStringLiteral("txtContent"));
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    const QByteArray start = frame(0x16, 0xF0, QByteArray());
    // The OK sends nothing but the start frame; from here on the MCU asks, first for the count and
    // then for packets by index.
    QCOMPARE(m_pty.readPumping(start.size()).toHex(), start.toHex());

    QVERIFY(m_pty.write(frame(0x16, 0x01, QByteArray())));
    // Rounded up to whole packets: (20000 + 127) / 128 and (20096 + 127) / 128 both give 157.
    const QByteArray count = frame(0x16, 0xF1, be32(quint32((size + 127) / 128)));
    QCOMPARE(m_pty.readPumping(count.size()).toHex(), count.toHex());
    QVERIFY(m_pty.write(frame(0x16, 0x02, be32(0))));
    QCOMPARE(m_pty.readPumping(packet(firmware, 0).size()).toHex(), packet(firmware, 0).toHex());

    // The changes must hit the very file the plugin has open. A new file put under the same name
    // would leave the open one at its full length, and nothing would be missing.
    QFile file(ZovTest::rootPath(path));
    if (change == QLatin1String("cut"))
        QVERIFY(file.resize(newSize));
    else if (change == QLatin1String("replace"))   // rewritten in place
        QVERIFY(ZovTest::writeFile(path, QByteArray(newSize, 'x')));
    else if (change == QLatin1String("second disk")) {
        emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
        QCOMPARE(text->text(), QStringLiteral("Upgrading MCU, please do not power off!"));
        // The dialog must stay in its updating state; a fresh question here would let the user
        // start over in the middle of the transfer.
        QVERIFY(dialog->isUpdateing());
    }
    // Drops the line logged for packet 0, so that the count of packet requests further down covers
    // just the two made from here on.
    LogCapture::clear();
    QVERIFY(m_pty.write(frame(0x16, 0x02, be32(quint32(index)))));
    if (sent) {
        const QByteArray expected = packet(firmware, index);
        QCOMPARE(m_pty.readPumping(expected.size()).toHex(), expected.toHex());
        QCOMPARE(text->text(), QStringLiteral("Upgrading MCU, please do not power off!"));
    } else {
        // The failure shows as text in the dialog, which stays open until the MCU's end command.
        QTRY_COMPARE(text->text(), QStringLiteral("Read upgrade file failed!"));
        QVERIFY(!dialog->isHidden());
        if (change != QLatin1String("none"))
            QVERIFY(LogCapture::anyContains(QStringLiteral("update file changed:")));
        QCOMPARE(lineUntilMarker().toHex(), QByteArray());
        // Asked again: still nothing.
        QVERIFY(m_pty.write(frame(0x16, 0x02, be32(quint32(index)))));
        // Waits until the second request has been logged, so the empty line checked next means a
        // refused request and not one still on its way.
        QTRY_VERIFY(LogCapture::lines().filter(QStringLiteral("recv update packageid:")).size() == 2);
        QCOMPARE(lineUntilMarker().toHex(), QByteArray());
        // The failure ended the update for the user: another disk asks again.
        emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
        QCOMPARE(text->text(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->isHidden());
        QCOMPARE(lineUntilMarker().toHex(), QByteArray());
    }

    // The end command closes the dialog after a failure as well as after a good packet, so the
    // next row can begin its own update in the same process.
    QVERIFY(m_pty.write(frame(0x16, 0x03, QByteArray())));
    QTRY_VERIFY(dialog->isHidden());
}

void tst_PelmoraPlugin::ownMcuUpdateFileNotRegular_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO of the unit") << "link to fifo";
    QTest::newRow("link to a character device") << "link to device";
}

// Something other than a file at the update file's name on a disk: the
// mount is not held up by it (a FIFO without a writer), the user is not
// asked, the read failure is set, and nothing goes to the MCU.
void tst_PelmoraPlugin::ownMcuUpdateFileNotRegular()
{
    QFETCH(QString, kind);
    if (!app()->isPluginLoaded(APP_ID_MCU)) {
        QVERIFY(loadPelmora(false, 3));
        const QByteArray ready = frame(0x13, 0x59, QByteArray("\x01\x00", 2));
        QCOMPARE(m_pty.readPumping(3 * ready.size()).toHex(), (ready + ready + ready).toHex());
    }
    const QString disk = ZovTest::rootPath(QStringLiteral("/mnt/sdisk/p1/"));
    const QString name = disk + QStringLiteral("cb_carplay_upgrade.bin");
    const QString unitFifo = ZovTest::rootPath(QStringLiteral("/tmp/mcu-fifo"));
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    // A row that failed returned before its own cleanup, and neither the FIFO nor the link could
    // be created over a name left behind. For a link this removes the link itself and not what it
    // points to.
    QFile::remove(name);
    // In the link rows the FIFO lies outside the disk. The device row makes it as well but does
    // not point to it, so the check for a rescue holds there trivially.
    WriterlessFifo fifo(kind == QLatin1String("fifo") ? name : unitFifo);
    QVERIFY(fifo.isValid());
    if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(unitFifo, name));
    else if (kind == QLatin1String("link to device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), name));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { disk });
    // Lets the check for the log line see just this row's mount, since the rows share one file
    // name.
    LogCapture::clear();

    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    // Opening a FIFO for reading blocks until a writer comes, and the signal is handled inside the
    // emit. A rescue therefore means that the plugin opened the FIFO and was stuck in it.
    QVERIFY2(!fifo.rescued(), "the mount waited for a writer");
    UpdateDialog *dialog = ZovWindowManager::instance()->findChild<UpdateDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isHidden());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
             QStringLiteral("Read upgrade file failed!"));
    // The log names the path on the disk, not the target of the link.
    QVERIFY(LogCapture::anyContains(QStringLiteral("not a regular file, not opened: \"") + name + QLatin1Char('"')));
    QCOMPARE(lineUntilMarker().toHex(), QByteArray());
    QFile::remove(name);
}

ZOV_TEST_MAIN(tst_PelmoraPlugin)
#include "tst_PelmoraPlugin.moc"
