/*
 * Drives one application object through loading plugins by id, sending them events and changing
 * tags, then compares the stub log written by the libraries and the main program's received list
 * with what is expected. Qt Test runs the slots in the order declared, and loaded plugins, tag
 * values and listeners outlast a test, so the order matters: the first event test needs id 2 not
 * yet loaded, and the throwing broadcast counts on ids 8 and 311 from earlier tests.
 */
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cstring>

#include <link.h>

// Plugin loading, routing and the tag store, with real stub libraries
// loaded by dlopen from the test's root.
class tst_ZovApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pluginFilePath();
    void eventLoadsPluginOnce();
    void oneLibraryServesTwoIds();
    void broadcastInAscendingIdOrder();
    void dispatchToZeroDeliversNothing();
    void loadFailures_data();
    void loadFailures();
    void damagedLibrary_data();
    void damagedLibrary();
    void throwingPluginDoesNotStopDelivery();
    void throwingPluginDoesNotStopBroadcast();
    void deliveryToMainProgram();
    void postedEventReachesPlugin();

    void tagReadWrite();
    void tagNoticesInListenerOrder();
    void tagNoticeOnSameValue();
    void unregisterRemovesListener();
    void boxProduct_data();
    void boxProduct();
    void frameworkDefaults();

private:
    // The cast is unchecked, so the running application must be a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    QStringList eventsOf(const QString &plugin) const;
};

QStringList tst_ZovApplication::eventsOf(const QString &plugin) const
{
    // A log line starts with the plugin's name; the anchor and the space after the name keep
    // longer names that begin alike from matching.
    return ZovTest::stubLog().filter(QRegularExpression(QStringLiteral("^%1 ").arg(plugin)));
}

// Id 3's library, BlueTooth, is left out on purpose: the "library missing" row of loadFailures
// needs it absent.
void tst_ZovApplication::initTestCase()
{
    for (const char *name : { "Setting", "Melodeck", "Tunerix", "StubA", "StubB",
                              "StubNoCreate", "StubNullCreate" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(name)));
}

// Qt Test calls this before each test function and each data row. Plugins, tags and listeners
// stay, which is why the tag tests each use a tag of their own.
void tst_ZovApplication::init()
{
    ZovTest::clearStubLog();
    app()->received.clear();
}

void tst_ZovApplication::pluginFilePath()
{
    // The path comes back without the test's root, while the load messages checked below carry the
    // root in front.
    QCOMPARE(ZovApplication::getPluginFilePath(QStringLiteral("Setting")),
             QStringLiteral("/usr/lib/libSetting.so"));
}

void tst_ZovApplication::eventLoadsPluginOnce()
{
    // Holds only while no earlier test has touched id 2.
    QVERIFY(!app()->isPluginLoaded(2));
    const QString path = ZovTest::rootPath(QStringLiteral("/usr/lib/libMelodeck.so"));
    // ignoreMessage also asserts: the test fails if the message never comes. One call covers one
    // message.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Load App Plugin 2 \"%1\"").arg(path)));

    ZovEvent first(1, 2, ZOV_EVENT_NOTIFY);
    first.setParams(0x5006, 7);
    QVERIFY(app()->dispatchZovEvent(&first));
    ZovEvent second(1, 2, ZOV_EVENT_HOME);
    QVERIFY(app()->dispatchZovEvent(&second));

    // A single create line for two events shows that the first one loaded the library and the
    // second reused it. The numbers after "event" are type, source, target and the two parameters,
    // in decimal: 0x5006 is logged as 20486.
    QCOMPARE(ZovTest::stubLog(), QStringList({
        QStringLiteral("Melodeck create"),
        QStringLiteral("Melodeck event 51007 1 2 20486 7 "),
        QStringLiteral("Melodeck event 51002 1 2 0 0 "),
    }));
}

// Ids 8 and 311 both map to the Setting library. The second id gets the instance made for the
// first, so create runs once and both lookups return the same pointer.
void tst_ZovApplication::oneLibraryServesTwoIds()
{
    QVERIFY(app()->loadPlugin(8));
    QVERIFY(app()->loadPlugin(311));
    QVERIFY(app()->loadPlugin(311));   // already there
    QCOMPARE(eventsOf(QStringLiteral("Setting")), QStringList{ QStringLiteral("Setting create") });
    QVERIFY(app()->getPlugin(8));
    QCOMPARE(app()->getPlugin(8), app()->getPlugin(311));
}

void tst_ZovApplication::broadcastInAscendingIdOrder()
{
    // Loaded out of order, so that delivery in load order would give a different list from
    // delivery by id.
    QVERIFY(app()->loadPlugin(6));
    QVERIFY(app()->loadPlugin(311));
    QVERIFY(app()->loadPlugin(8));
    QVERIFY(app()->loadPlugin(2));
    // Drops the create lines, leaving one line for each delivery.
    ZovTest::clearStubLog();

    ZovEvent event(1, 0, ZOV_EVENT_NOTIFY);
    event.setParams(0x5006, 0);
    QCoreApplication::sendEvent(app(), &event);

    const QStringList lines = ZovTest::stubLog();
    QStringList plugins;
    for (const QString &line : lines)
        plugins << line.section(QLatin1Char(' '), 0, 0);
    // Ids 2, 6, 8 and 311 in turn. Setting appears twice because delivery goes by id, and two ids
    // share its instance.
    QCOMPARE(plugins, QStringList({ "Melodeck", "Tunerix", "Setting", "Setting" }));
    QVERIFY(app()->received.isEmpty());   // a broadcast does not reach the main program
}

// Target 0 means a broadcast only when the event arrives through sendEvent, as in the test above.
// Handed straight to dispatchZovEvent it reaches no plugin, and the call still returns true.
void tst_ZovApplication::dispatchToZeroDeliversNothing()
{
    QVERIFY(app()->loadPlugin(2));
    ZovTest::clearStubLog();
    ZovEvent event(1, 0, ZOV_EVENT_HOME);
    QVERIFY(app()->dispatchZovEvent(&event));
    QVERIFY(ZovTest::stubLog().isEmpty());
}

void tst_ZovApplication::loadFailures_data()
{
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");   // %1 = root; empty: silent

    // An empty name leaves loadPlugin to find the name by id; the 700s rows pass a name of their
    // own.
    QTest::newRow("id without a name") << 20u << "" << "cannot find app: 20 plugin name";
    QTest::newRow("library missing") << 3u << ""
        << "%1/usr/lib/libBlueTooth.so: cannot open shared object file: No such file or directory";
    QTest::newRow("no create export") << 700u << "StubNoCreate" << "";
    QTest::newRow("create returns null") << 701u << "StubNullCreate" << "";
    QTest::newRow("name with a path") << 702u << "../../tmp/evil"
        << "cannot load plugin \"../../tmp/evil\" for app 702 : invalid plugin name";
}

void tst_ZovApplication::loadFailures()
{
    QFETCH(unsigned, id);
    QFETCH(QString, name);
    QFETCH(QString, warning);

    // Calling arg() on text without a place marker would log a Qt warning of its own.
    if (warning.contains(QLatin1String("%1")))
        warning = warning.arg(ZovTest::root());
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!app()->loadPlugin(id, name));
    QVERIFY(!app()->isPluginLoaded(id));

    // An event carries an id but no name, so the retry below can only be made for rows that rely
    // on the id alone.
    if (!name.isEmpty())
        return;
    // Events for the id: each one tries the load again and is dropped.
    QVERIFY(app()->loadPlugin(8));
    // Installed after id 8 is loaded, so that a load message from it cannot enter the captured
    // lines.
    LogCapture log;
    log.install();
    for (int i = 0; i < 2; ++i) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        ZovEvent event(1, id, ZOV_EVENT_HOME);
        QVERIFY(!app()->dispatchZovEvent(&event));
    }
    // Exactly one warning per event: a failed load is not remembered, and the second event tries
    // again.
    QCOMPARE(LogCapture::lines(), QStringList({ warning, warning }));
    QVERIFY(!app()->isPluginLoaded(id));
    QVERIFY(app()->isPluginLoaded(8));
    QVERIFY(ZovTest::stubLog().filter(QStringLiteral(" event ")).isEmpty());
}

namespace {

// The data rows carry these as int, which spares registering the enum as a meta type.
enum Damage { CutHalfwayIntoLoads, CutIntoLastLoad, CutAtLoadsEnd, CutInProgramHeaders, RandomBytes, Missing };

// Where the section headers of a library of this machine's ELF class start.
qint64 sectionHeadersAt(const QByteArray &elf)
{
    ElfW(Ehdr) header;
    // Copied out because the byte array's data need not be aligned for the header struct. The
    // array must hold at least a whole ELF header.
    memcpy(&header, elf.constData(), sizeof header);
    return qint64(header.e_shoff);
}

} // namespace

void tst_ZovApplication::damagedLibrary_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("warning");   // %1 = path, %2 = id; empty: it loads

    const QString cutShort = QStringLiteral("cannot load plugin \"%1\" for app %2 : file cut short");
    // copies of a real built plugin, cut as by a copy that stopped
    QTest::newRow("cut halfway into its loads") << int(CutHalfwayIntoLoads) << 710u << cutShort;
    QTest::newRow("cut one byte into the last load") << int(CutIntoLastLoad) << 711u << cutShort;
    // Loading needs the program headers and the loads, not the section headers, so this file still
    // works. With the loads ending at byte 1000, a file of 999 bytes is refused and one of 1000 is
    // accepted.
    QTest::newRow("cut at the loads' end, no section headers") << int(CutAtLoadsEnd) << 712u << QString();
    QTest::newRow("cut within the program headers") << int(CutInProgramHeaders) << 713u
        << QStringLiteral("%1: cannot read file data");
    // not a library at all
    QTest::newRow("random bytes") << int(RandomBytes) << 714u << QStringLiteral("%1: invalid ELF header");
    QTest::newRow("missing") << int(Missing) << 715u
        << QStringLiteral("%1: cannot open shared object file: No such file or directory");
}

// A damaged library file fails to load as dlopen fails, with one warning,
// and the process goes on; none is mapped past the end of its file.
void tst_ZovApplication::damagedLibrary()
{
    QFETCH(int, damage);
    QFETCH(unsigned, id);
    QFETCH(QString, warning);

    // Each row has its own id and file name, so no row meets a library or file left by another.
    const QString name = QStringLiteral("Damaged%1").arg(id);
    const QString path = ZovTest::rootPath(QStringLiteral("/usr/lib/lib%1.so").arg(name));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("StubA"), name));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Debug data after the loads may be most of the file (GCC's ARM builds).
    const qint64 loadsEnd = ZovTest::elfLoadsEnd(whole);
    // The section headers must start past the loads, or the cut at the loads' end would not remove
    // them and that row would prove nothing.
    QVERIFY(loadsEnd > 0 && loadsEnd < sectionHeadersAt(whole));
    switch (Damage(damage)) {
    case CutHalfwayIntoLoads:
        QVERIFY(file.resize(loadsEnd / 2));
        break;
    case CutIntoLastLoad:
        QVERIFY(file.resize(loadsEnd - 1));
        break;
    case CutAtLoadsEnd:
        QVERIFY(file.resize(loadsEnd));
        break;
    case CutInProgramHeaders:
        // Leaves room for the ELF header and one program header, 64 + 56 = 120 bytes on a 64-bit
        // machine, so the header itself is whole but the table it announces is not.
        QVERIFY(file.resize(sizeof(ElfW(Ehdr)) + sizeof(ElfW(Phdr))));
        break;
    case RandomBytes: {
        // Seeded with the id, so every run writes the same bytes.
        QRandomGenerator random(id);
        QByteArray bytes(4096, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QVERIFY(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size());
        break;
    }
    case Missing:
        QVERIFY(file.remove());
        break;
    }
    // Closing flushes QFile's write buffer, so the load by path sees the finished file.
    file.close();

    LogCapture log;
    log.install();
    if (warning.isEmpty()) {
        QVERIFY(app()->loadPlugin(id, name));
        QCOMPARE(LogCapture::lines(), QStringList(QStringLiteral("Load App Plugin %1 \"%2\"").arg(id).arg(path)));
        QCOMPARE(ZovTest::stubLog(), QStringList(QStringLiteral("StubA create")));
        // Left loaded, it would add a fifth line to the four counted in
        // throwingPluginDoesNotStopBroadcast.
        app()->unloadPlugin(id);   // out of the later broadcasts
    } else {
        // replace() leaves text without a marker alone, which suits the rows that have no %2.
        warning.replace(QLatin1String("%1"), path).replace(QLatin1String("%2"), QString::number(id));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QVERIFY(!app()->loadPlugin(id, name));
        QVERIFY(!app()->isPluginLoaded(id));
        // The exact list rules out a second message beside the expected one.
        QCOMPARE(LogCapture::lines(), QStringList(warning));
    }
}

// An exception from a plugin is caught and turned into a warning and a false result. The plugin
// stays loaded and takes the next event as usual.
void tst_ZovApplication::throwingPluginDoesNotStopDelivery()
{
    ZovEvent bad(1, 8, ZOV_EVENT_NOTIFY);
    bad.setStringParams(QStringLiteral("throw"));
    QTest::ignoreMessage(QtWarningMsg, "dispath \"Setting\" customEvent catch exception!");
    QVERIFY(!app()->dispatchZovEvent(&bad));

    ZovEvent good(1, 8, ZOV_EVENT_HOME);
    QVERIFY(app()->dispatchZovEvent(&good));
    QCOMPARE(eventsOf(QStringLiteral("Setting")).last(), QStringLiteral("Setting event 51002 1 8 0 0 "));
}

// All four loaded ids, 2, 6, 8 and 311, get the event although each delivery throws. The warnings
// use the name belonging to the id, not the library's, so the shared Setting library shows up as
// both "Setting" and "MCU Setup".
void tst_ZovApplication::throwingPluginDoesNotStopBroadcast()
{
    QVERIFY(app()->loadPlugin(2));
    QVERIFY(app()->loadPlugin(6));
    ZovTest::clearStubLog();

    ZovEvent event(1, 0, ZOV_EVENT_NOTIFY);
    event.setStringParams(QStringLiteral("throw"));
    QTest::ignoreMessage(QtWarningMsg, "dispath \"Music\" customEvent catch exception!");
    QTest::ignoreMessage(QtWarningMsg, "dispath \"Radio\" customEvent catch exception!");
    QTest::ignoreMessage(QtWarningMsg, "dispath \"Setting\" customEvent catch exception!");
    QTest::ignoreMessage(QtWarningMsg, "dispath \"MCU Setup\" customEvent catch exception!");
    QCoreApplication::sendEvent(app(), &event);
    QCOMPARE(ZovTest::stubLog().size(), 4);
}

// Id 1 is the main program: an event for it lands in the received list and no plugin sees it.
void tst_ZovApplication::deliveryToMainProgram()
{
    ZovEvent event(6, 1, ZOV_EVENT_WINDOW_REQUEST);
    event.setParams(ZOV_REQUEST_MODE_APP, 0);
    QVERIFY(app()->dispatchZovEvent(&event));
    QCOMPARE(app()->received.size(), 1);
    QCOMPARE(app()->received[0].source, 6u);
    QCOMPARE(app()->received[0].p1, quint64(0x1000));
    QVERIFY(ZovTest::stubLog().isEmpty());

    // Built without a target, and sent rather than dispatched, this event also ends at the main
    // program, unlike the broadcast to target 0.
    ZovEvent sent(6, ZOV_EVENT_AUDIO_REQUEST);
    QCoreApplication::sendEvent(app(), &sent);
    QCOMPARE(app()->received.size(), 2);
    QCOMPARE(app()->received[1].type, 51010);
}

void tst_ZovApplication::postedEventReachesPlugin()
{
    // On the heap because postEvent takes ownership and Qt deletes the event after delivery.
    // Nothing reaches the plugin until processEvents runs.
    auto *event = new ZovEvent(1, 6, ZOV_EVENT_BACK);
    QCoreApplication::postEvent(app(), event);
    QVERIFY(ZovTest::stubLog().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(eventsOf(QStringLiteral("Tunerix")), QStringList{ QStringLiteral("Tunerix event 51003 1 6 0 0 ") });
}

void tst_ZovApplication::tagReadWrite()
{
    // An unwritten tag yields the caller's default; once written, the stored value wins, even with
    // another type.
    QCOMPARE(app()->getTag(0x11999, 42).toInt(), 42);
    app()->setTag(0x11999, QStringLiteral("x"));
    QCOMPARE(app()->getTag(0x11999, 42).toString(), QStringLiteral("x"));
}

// Registering 6, 6, 2, 1, 6 leaves the listeners 1, 2 and 6: repeats collapse, and notices go out
// by ascending id rather than by order of registration. Two writes thus give four plugin lines and
// two events at the main program. Plugins 2 and 6 are already loaded by earlier tests, so no
// create lines mix in.
void tst_ZovApplication::tagNoticesInListenerOrder()
{
    const AppTagId tag = 0x11010;
    app()->registerTagChangeNotify(tag, 6);
    app()->registerTagChangeNotify(tag, 6);
    app()->registerTagChangeNotify(tag, 2);
    app()->registerTagChangeNotify(tag, 1);
    app()->registerTagChangeNotify(tag, 6);

    app()->setTag(tag, 5);
    QVERIFY(ZovTest::stubLog().isEmpty());   // posted, not sent
    QVERIFY(app()->received.isEmpty());
    app()->setTag(tag, 9);
    QCoreApplication::processEvents();

    // 20519 is 0x5027, the code of the notice, and 69648 is 0x11010, the tag.
    const QString notice = QStringLiteral("event 51007 1 %1 20519 69648 ");
    QCOMPARE(ZovTest::stubLog(), QStringList({
        QStringLiteral("Melodeck ") + notice.arg(2),
        QStringLiteral("Tunerix ") + notice.arg(6),
        QStringLiteral("Melodeck ") + notice.arg(2),
        QStringLiteral("Tunerix ") + notice.arg(6),
    }));
    QCOMPARE(app()->received.size(), 2);
    QCOMPARE(app()->received[0].p1, quint64(0x5027));
    QCOMPARE(app()->received[0].p2, quint64(tag));
    // The numbers in a notice name the tag, not its value. Both writes are done before the first
    // notice is delivered, so a listener reading the tag then finds 9 both times.
    QCOMPARE(app()->getTag(tag).toInt(), 9);
}

// A write is not compared with the old value: storing 3 twice sends two notices.
void tst_ZovApplication::tagNoticeOnSameValue()
{
    const AppTagId tag = 0x11011;
    app()->registerTagChangeNotify(tag, 1);
    app()->setTag(tag, 3);
    app()->setTag(tag, 3);
    QCoreApplication::processEvents();
    QCOMPARE(app()->received.size(), 2);
}

void tst_ZovApplication::unregisterRemovesListener()
{
    const AppTagId tag = 0x11012;
    app()->registerTagChangeNotify(tag, 1);
    app()->registerTagChangeNotify(tag, 2);
    app()->unRegisterTagChangeNotify(tag, 1);
    app()->unRegisterTagChangeNotify(tag, 77);   // not registered: nothing
    app()->setTag(tag, 1);
    QCoreApplication::processEvents();
    QVERIFY(app()->received.isEmpty());
    // Removing listener 1 leaves listener 2 in place, which gets one notice for the one write.
    QCOMPARE(eventsOf(QStringLiteral("Melodeck")).size(), 1);
}

void tst_ZovApplication::boxProduct_data()
{
    QTest::addColumn<QVariant>("productType");
    QTest::addColumn<bool>("box");
    // Must stay the first row, since the rows after it write the tag and nothing clears it again.
    QTest::newRow("never written") << QVariant() << false;
    for (int type : { 2, 3, 6, 7 })
        QTest::addRow("type %d", type) << QVariant(type) << true;
    // These follow the box types, so they also show that the answer changes back to false with the
    // tag.
    for (int type : { 1, 4, 5 })
        QTest::addRow("type %d", type) << QVariant(type) << false;
}

void tst_ZovApplication::boxProduct()
{
    QFETCH(QVariant, productType);
    QFETCH(bool, box);
    if (productType.isValid())   // the first row runs before any write
        app()->setTag(APP_TAG_PRODUCT_TYPE, productType);
    QCOMPARE(ZovApplication::isBoxProduct(), box);
}

void tst_ZovApplication::frameworkDefaults()
{
    ZovApplication *base = app();
    // The qualified calls bypass virtual dispatch, so the framework's own defaults are tested and
    // not an override in TestHostApp.
    QCOMPARE(base->ZovApplication::getCurModeApp(), 1u);
    QCOMPARE(base->ZovApplication::getNormalFontSize(), 22);
    QCOMPARE(base->ZovApplication::getSubFontSize(), 18);
    QCOMPARE(base->ZovApplication::getCurLanguage(), 0u);
    QVERIFY(base->ZovApplication::getModeAppList().isEmpty());

    // Raw protocol bytes pass on to onRecvMessage unchanged. Only the last recorded call is
    // compared because init() does not clear that list.
    base->onRecvProtocol(QByteArray::fromHex("fa0113"));
    QCOMPARE(app()->calls.last(), QStringLiteral("onRecvMessage fa0113"));
}

ZOV_TEST_MAIN(tst_ZovApplication)
#include "tst_ZovApplication.moc"
