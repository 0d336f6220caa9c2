/*
 * Loads the real Backsight library by app id and follows one window through its life. The first
 * event creates it in camera view, notices sent through the application then reach the driver as
 * requests, and a state byte of 0 makes it leave again. Driver requests are read from
 * CarbackStandIn, notices from the host's received list and the layer command from the display
 * file. The tests run in the order they are declared and build on each other: the later ones need
 * the window and the camera view that the first event brought.
 */
#include "BacksightTestRoot.h"
#include "CarbackStandIn.h"
#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QLibrary>

// libBacksight.so loaded by app id as the main program does: the first
// event creates the window, which hand-shakes with the driver and takes
// the adapters' notices and its own dialog's switches through the
// application's routing.
class tst_BacksightPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryPoints();
    void firstEventCreatesWindowInCameraView();
    void noticesThroughTheApplication();
    void leavesCameraView();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    static QStringList requests(unsigned long number);
    static QString libraryPath() { return ZovTest::rootPath(QStringLiteral("/usr/lib/libBacksight.so")); }
    void notify(unsigned source, quint64 code, quint64 value, const QByteArray &bytes = QByteArray(),
                const QVariant &variant = QVariant(0));
};

// Gives the argument bytes of each recorded call with this number as hex, in call order. A call
// without bytes still adds an empty string, so the list's size is the number of calls.
QStringList tst_BacksightPlugin::requests(unsigned long number)
{
    QStringList list;
    for (const CarbackStandIn::Call &call : CarbackStandIn::calls()) {
        if (call.request == number)
            list << QString::fromLatin1(QByteArray::fromStdString(call.bytes).toHex());
    }
    return list;
}

// Sends one notice by way of the application, not to the window itself. Callers check the driver
// requests right afterwards, so the notice has to be handled before dispatchZovEvent() returns.
void tst_BacksightPlugin::notify(unsigned source, quint64 code, quint64 value, const QByteArray &bytes,
                                 const QVariant &variant)
{
    ZovEvent event(source, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    event.setByteArrayParams(bytes);
    event.setVariantParam(variant);
    app()->dispatchZovEvent(&event);
}

void tst_BacksightPlugin::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(BacksightTestRoot::setUp());
    // The real library, not the stub of the same name.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/usr/lib/.keep"), QByteArray()));
    // QFile::copy() neither creates directories nor overwrites a file, so the directory must exist
    // by now and must not hold this library yet.
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libBacksight.so"), libraryPath()));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_BacksightPlugin::entryPoints()
{
    // The QLibrary object does not unload the library when it goes out of scope, so the code stays
    // mapped for the tests that follow.
    QLibrary library(libraryPath());
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    using Create = ZovPlugin *(*)();
    using Destroy = void (*)(ZovPlugin *);
    auto create = reinterpret_cast<Create>(library.resolve("create"));
    auto destroy = reinterpret_cast<Destroy>(library.resolve("destroy"));
    QVERIFY(create);
    QVERIFY(destroy);
    // Destroying a null plugin must be harmless; a crash here would end the whole run.
    destroy(nullptr);
    // Only the entry points are exported.
    QVERIFY(!library.resolve("_ZN15BacksightWindow14startBacksightEv"));
}

void tst_BacksightPlugin::firstEventCreatesWindowInCameraView()
{
    // Set before the event, because the new window asks the driver for its state as soon as the
    // event loop runs.
    CarbackStandIn::setStatus(1);
    CarbackStandIn::clear();
    // The main program's first start-up step.
    ZovEvent event(APP_ID_MAIN, APP_ID_BACKSIGHT, ZOV_EVENT_APP_STATE);
    event.setParams(3, 3);
    app()->dispatchZovEvent(&event);

    ZovPlugin *plugin = app()->getPlugin(APP_ID_BACKSIGHT);
    QVERIFY(plugin);
    ZovMainWindow *window = plugin->getMainWindow();
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), "BacksightWindow");
    QCOMPARE(window->parentWidget(), ZovWindowManager::instance());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window->hasWinodwEffect());
    QVERIFY(!window->isStatusBarVisible());

    // The enter request comes after the ready and status requests, so once it is there the other
    // two can be checked without waiting.
    QTRY_VERIFY(!requests(0x9A01).isEmpty());
    QCOMPARE(requests(0x9A00).size(), 1);
    // The status 1 set above, as a four-byte little-endian number.
    QCOMPARE(requests(0x80049A03), QStringList { "01000000" });
    QVERIFY(window->isVisible());
    QVERIFY(ZovWindowManager::isAppVisible(APP_ID_BACKSIGHT));
    // The length of 5 takes in the string's closing zero byte, which is written to the display
    // file too.
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 0", 5));
    QCOMPARE(app()->windowRequests().value(0), QStringLiteral("12 0x1001"));
    bool added = false;
    // Looks through all received events, since the start-up may bring others before or after this
    // one.
    for (const TestHostApp::Received &r : app()->received)
        added |= r.type == ZOV_EVENT_NOTIFY && r.p1 == APP_NOTIFY_ADD_APP_STATES && r.p2 == 4;
    QVERIFY(added);

    // The settings dialog, built with the skin, sends its switches (off on
    // a fresh unit) to app 12: the driver gets the visibility word twice.
    QTRY_COMPARE(requests(0x40049A0C), (QStringList { "00000000", "00000000" }));
}

void tst_BacksightPlugin::noticesThroughTheApplication()
{
    CarbackStandIn::clear();
    notify(400, APP_NOTIFY_RADAR_LEVELS, 0, QByteArray::fromHex("0102030405060000"));
    // The Volkswagen adapter sends the angle as a float.
    notify(401, APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(), QVariant(float(-9.6f)));
    notify(1, APP_NOTIFY_DRIVER_TRACK, 1);
    notify(400, APP_NOTIFY_DRIVER_RADAR, 1);
    // Each record carries the whole state. The levels alone give the middle index 40 (0x28); then
    // -9.6 rounds to -10, the index becomes 40 - 10 = 30 (0x1e) and the radar word stays as it
    // was.
    QCOMPARE(requests(0x40049A09), (QStringList { "280000000000000000563412", "1e0000000000000000563412" }));
    // The track is bit 0 and the radar bit 1, so the word goes from 1 to 3.
    QCOMPARE(requests(0x40049A0C), (QStringList { "01000000", "03000000" }));
}

void tst_BacksightPlugin::leavesCameraView()
{
    // Emptied so that the count below covers the leaving alone.
    app()->received.clear();
    // Returns once the byte has been read, which happens inside the event processing, so the
    // checks below need no waiting.
    QVERIFY(BacksightTestRoot::writeState(0));
    ZovMainWindow *window = app()->getPlugin(APP_ID_BACKSIGHT)->getMainWindow();
    QVERIFY(!window->isVisible());
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 1", 5));
    QCOMPARE(app()->received.size(), 1);
    QCOMPARE(app()->received.at(0).p1, quint64(APP_NOTIFY_REMOVE_APP_STATES));
    QCOMPARE(app()->received.at(0).p2, quint64(4));
}

ZOV_TEST_MAIN(tst_BacksightPlugin)
#include "tst_BacksightPlugin.moc"
