/*
 * Drives a ZovHub living in the test's process with window requests, tags, factory settings and
 * unit states. The outcome is read back from the hub's getters and modeAppChanged signal, from the
 * state store on disk, and from the log that the stub plugins write. Where a fresh start-up
 * matters, the real program runs as a second process over the same root and finds what the hub
 * saved. The tests share one hub, one root and one log, so they clear the log before the step they
 * look at and put back the settings they change.
 */
#include "HubTestHelpers.h"

#include "AppIdDefine.h"
#include "TestWindow.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>
#include <QProcess>

// The mode app, the start-up app, the restore timer and the launcher, with
// ZovHub in the test's process and, for restarts, the real program.
using namespace HubTest;

namespace {

// The product under test: type 1, which the launcher rows treat as the car product, with radio and
// Bluetooth. launcherFallback() overwrites the file and writes this text back afterwards.
const char kProductInfo[] =
        "ProductId=Car-T100\n"
        "LauncherName=Launcher\n"
        "ProductType=1\n"
        "RadioType=1\n"
        "BlueToothType=1\n"
        "CanType=0\n"
        "SoundType=0\n";

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                                  "ModeAppMemType=3\n")
            && QDir().mkpath(ZovTest::rootPath(QStringLiteral("/proc")));
    // Because ok is tested first, a failed step keeps the remaining plugins from being installed
    // and the result stays false.
    for (const char *name : { "Launcher", "Setting", "Backsight", "Tunerix", "Melodeck", "Cinevra",
                              "ZovCarPlay", "ZovCarLife", "Pelmora", "StubNoCreate" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    // The product's default launchers, told apart in the log by their names.
    return ok && ZovTest::installPlugin(QStringLiteral("StubA"), QStringLiteral("Dashhome"))
            && ZovTest::installPlugin(QStringLiteral("StubB"), QStringLiteral("Cratehome"));
}

// "StartupApp Action" as saved in the state store, "" while it has neither.
QString saved()
{
    // Opened anew on each call, so a polling QTRY_COMPARE looks at the file again instead of at an
    // object made before the hub's deferred save.
    ZovIniConfig store(ZovTest::rootPath(QStringLiteral("/data/zovcfg/StartupApp.config")), 0);
    if (!store.contains(QStringLiteral("StartupApp")))
        return QString();
    // With the radio as mode app this gives "6 4096"; after back from the mode app it gives "1
    // 4099".
    return store.value(QStringLiteral("StartupApp")).toString() + QLatin1Char(' ')
            + store.value(QStringLiteral("StartAction")).toString();
}

// Runs the real program until its start-up is over; false when it never got there.
bool runProgramOnce()
{
    QProcess program;
    // Merged, so the end marker is found whether it goes to standard output or standard error.
    program.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(program, ZovTest::binPath("/ZovHub"));
    program.start();
    if (!program.waitForStarted(10000))
        return false;
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Ends on the marker, after 30 s, or when the program exits. The output is collected over all
    // reads, so a marker split between two of them is still found.
    while (!output.contains("ZovHub End init") && clock.elapsed() < 30000
           && program.state() == QProcess::Running) {
        // A short wait, so that the clock and the process state are looked at again even while the
        // program prints nothing. QProcess waits do not run this thread's event loop, so its
        // timers do not fire meanwhile.
        program.waitForReadyRead(200);
        output += program.readAll();
    }
    // Nothing asks the program to quit, so it is ended here; the wait after it keeps the process
    // from outliving the QProcess object.
    program.kill();
    program.waitForFinished(10000);
    return output.contains("ZovHub End init");
}

// Calls the slot by name through the meta-object, so a renamed slot shows up only at run time, as
// false. The caller is in the hub's thread, so the slot has finished on return and its effects can
// be checked at once. True says that the call was made, not that an app was restored.
bool restoryTimer()
{
    return QMetaObject::invokeMethod(hub(), "onModeAppRestoryTimer");
}

} // namespace

// Qt Test runs the slots in the order declared here, and that order counts: initTestCase() expects
// an empty store, and windowRequestsSwitchAndSave() expects its first change to start from app 1,
// meaning no mode app.
class tst_ZovHubModeApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void modeAppList_data();
    void modeAppList();
    void windowRequestsSwitchAndSave();
    void phoneLinkWindows();
    void restartShowsSavedApp();
    void nothingSavedOrShownWhileOff();
    void restoreTimer_data();
    void restoreTimer();
    void restoreTimerWaitsForQuiet();
    void launcherFallback_data();
    void launcherFallback();

private:
    // Not under private slots, so Qt Test does not run it as a test of its own.
    void makeRadioModeApp();
};

void tst_ZovHubModeApp::initTestCase()
{
    // Called by hand, as the hub's start-up has to bring up the launcher before any test sends
    // window requests. Start-up alone must not save a mode app.
    hub()->onFirstInit();
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_LAUNCHER));
    QCOMPARE(saved(), QString());
}

// The factory text of a row is added after the base configuration, so a row names only the keys
// that differ. The order of the ids is part of the expectation.
void tst_ZovHubModeApp::modeAppList_data()
{
    QTest::addColumn<QList<int>>("types");   // radio, Bluetooth, DVR, TV, DVD
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QList<unsigned>>("apps");
    QTest::addColumn<unsigned>("titled");     // an app the factory titles, 0: none
    QTest::addColumn<QString>("title");

    const QList<int> product = { 1, 1, 0, 0, 0 };
    // Car product with the factory defaults: CarPlay, CarLife, mirroring, AV in and photo.
    QTest::newRow("defaults") << product << QByteArray() << QList<unsigned>({ 2, 6, 4, 5, 11, 3, 7, 9, 22 })
                              << 0u << QString();
    // Compared with the defaults, 6 (the radio) and 3 are gone and the rest keep their order.
    QTest::newRow("no radio, no Bluetooth") << QList<int>({ 0, 0, 0, 0, 0 }) << QByteArray()
                                            << QList<unsigned>({ 2, 4, 5, 11, 7, 9, 22 }) << 0u << QString();
    // The three extra ids 23, 15 and 16 come between 3 and 7.
    QTest::newRow("DVR, TV and DVD") << QList<int>({ 1, 1, 1, 2, 1 }) << QByteArray()
                                     << QList<unsigned>({ 2, 6, 4, 5, 11, 3, 23, 15, 16, 7, 9, 22 })
                                     << 0u << QString();
    // AUXType=1 puts 17 in the place of 9; the next row's AUXType=2 puts 18 there and gives that
    // app a title.
    QTest::newRow("AV in as AUX") << product << QByteArray("AUXType=1\n")
                                  << QList<unsigned>({ 2, 6, 4, 5, 11, 3, 7, 17, 22 }) << 0u << QString();
    QTest::newRow("AV in as video in, right camera")
            << product << QByteArray("AUXType=2\nAUXTitle=Right Camera\n")
            << QList<unsigned>({ 2, 6, 4, 5, 11, 3, 7, 18, 22 }) << 18u << QStringLiteral("Right Camera");
    // 19 takes the place that 11 has in the defaults.
    QTest::newRow("ECLink without mirroring") << product << QByteArray("MirroringLinkType=0\nEnableECLink=1\n")
                                              << QList<unsigned>({ 2, 6, 4, 5, 19, 3, 7, 9, 22 })
                                              << 0u << QString();
    QTest::newRow("no AV in, no photo") << product << QByteArray("EnableAvin=0\nEnablePhoto=0\n")
                                        << QList<unsigned>({ 2, 6, 4, 5, 11, 3, 7 }) << 0u << QString();
}

// Applies a row, copies the results, puts everything back and only then compares. A failed
// QCOMPARE leaves the function at once, so comparing earlier would hand the row's settings to the
// tests that follow.
void tst_ZovHubModeApp::modeAppList()
{
    QFETCH(QList<int>, types);
    QFETCH(QByteArray, factory);
    QFETCH(QList<unsigned>, apps);
    QFETCH(unsigned, titled);
    QFETCH(QString, title);

    const QString factoryFile = QStringLiteral("/zovprofile/FactoryConfig.ini");
    const QByteArray kept = ZovTest::readFile(factoryFile);
    // Must stay in the order of the types column, since both are walked with the same index.
    const AppTagId tags[] = { APP_TAG_RADIO_TYPE, APP_TAG_BLUETOOTH_TYPE, APP_TAG_DVR_TYPE,
                              APP_TAG_TV_TYPE, APP_TAG_DVD_TYPE };
    QList<QVariant> keptTags;
    for (int i = 0; i < 5; ++i) {
        keptTags << hub()->getTag(tags[i]);
        hub()->setTag(tags[i], types.at(i));
    }
    QVERIFY(ZovTest::writeFile(factoryFile, kept + factory));
    // The returned value is dropped; the call is there to have the changed file read before the
    // list is built from it.
    hub()->getFactorySetting(QStringLiteral("ModeAppMemType"), 0, QString(), true);   // reread

    hub()->buildModeAppList();
    const QList<unsigned> built = hub()->getModeAppList();
    // Looked up while the row's factory file is still in force. Rows with titled 0 get a null
    // string, which equals their expected QString().
    const QString builtTitle = titled ? AppTitleFromAppId(titled) : QString();

    QVERIFY(ZovTest::writeFile(factoryFile, kept));
    hub()->getFactorySetting(QStringLiteral("ModeAppMemType"), 0, QString(), true);
    for (int i = 0; i < 5; ++i)
        hub()->setTag(tags[i], keptTags.at(i));
    // Rebuilt from the restored tags and file, so later tests work with the product's own list.
    hub()->buildModeAppList();
    QCOMPARE(built, apps);
    QCOMPARE(builtTitle, title);
}

void tst_ZovHubModeApp::windowRequestsSwitchAndSave()
{
    QSignalSpy changed(hub(), &ZovApplication::modeAppChanged);
    ZovTest::clearStubLog();

    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_RADIO));
    QCOMPARE(hub()->getTag(APP_TAG_MODE_APP).toUInt(), unsigned(APP_ID_RADIO));
    QCOMPARE(changed.size(), 1);
    // The arguments are the new app and the one before it: the radio (6) after none (1).
    QCOMPARE(changed.at(0), QVariantList({ 6u, 1u }));
    // Polled because the store is written after a delay.
    QTRY_COMPARE(saved(), QStringLiteral("6 4096"));

    // Music takes over: the radio is sent back.
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_MODE_APP);
    // The log was cleared before the radio's request, so it holds the plugin's creation as well as
    // event 51003, the one an app gets when it is sent back. The 6 in it is the app id.
    QCOMPARE(stubLines(QStringLiteral("Tunerix")),
             QStringList({ "Tunerix create", "Tunerix event 51003 1 6 0 0 " }));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1), QVariantList({ 2u, 6u }));
    QTRY_COMPARE(saved(), QStringLiteral("2 4096"));

    // Music asks again with its window on top: no change to announce, but
    // the other app windows are sent back.
    showApp(APP_ID_SETTING);
    showApp(APP_ID_MUSIC);
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_MUSIC));
    // Makes sure the settings window is there first; otherwise its absence after the request would
    // prove nothing.
    QVERIFY(ZovWindowManager::getMainWindowFromAppId(APP_ID_SETTING));
    ZovTest::clearStubLog();
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_MODE_APP);
    QCOMPARE(changed.size(), 2);
    QVERIFY(stubLines(QStringLiteral("Melodeck event 51003")).isEmpty());
    QVERIFY(!ZovWindowManager::getMainWindowFromAppId(APP_ID_SETTING));
    // The launcher's window is spared when the other app windows are sent back.
    QVERIFY(ZovWindowManager::getMainWindowFromAppId(APP_ID_LAUNCHER));

    // Back from an app that is not the mode app changes nothing.
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_BACK);
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MUSIC));
    QCOMPARE(changed.size(), 2);

    // Back from the mode app: none, saved as such.
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_BACK);
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MAIN));
    QCOMPARE(hub()->getTag(APP_TAG_MODE_APP).toUInt(), unsigned(APP_ID_MAIN));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(2), QVariantList({ 1u, 2u }));
    QTRY_COMPARE(saved(), QStringLiteral("1 4099"));

    // Home is not handled here.
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_HOME);
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MAIN));
}

void tst_ZovHubModeApp::phoneLinkWindows()
{
    QSignalSpy changed(hub(), &ZovApplication::modeAppChanged);
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_MODE_APP);
    ZovTest::clearStubLog();

    // A link window over video: video is sent back and is no longer the mode app.
    windowRequest(APP_ID_CARPLAY, ZOV_REQUEST_SHOWN);
    QCOMPARE(stubLines(QStringLiteral("Cinevra event")),
             QStringList{ "Cinevra event 51003 1 7 0 0 " });
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MAIN));
    // The first change was video becoming the mode app, the second is the drop to none.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1), QVariantList({ 1u, 7u }));

    // A second link window sends the first back.
    windowRequest(APP_ID_CARLIFE, ZOV_REQUEST_SHOWN);
    QCOMPARE(stubLines(QStringLiteral("ZovCarPlay event")),
             QStringList{ "ZovCarPlay event 51003 1 4 0 0 " });

    // Video shown: the last link window goes back, or the linked one when there is one.
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_SHOWN);
    QCOMPARE(stubLines(QStringLiteral("ZovCarLife event")),
             QStringList{ "ZovCarLife event 51003 1 5 0 0 " });
    // CarLife was the link window shown last, so CarPlay being sent back now shows that the tag
    // decides. The log is not cleared in between, hence two equal CarPlay lines.
    hub()->setTag(APP_TAG_LINKED_APP, APP_ID_CARPLAY);
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_SHOWN);
    QCOMPARE(stubLines(QStringLiteral("ZovCarPlay event")),
             QStringList({ "ZovCarPlay event 51003 1 4 0 0 ", "ZovCarPlay event 51003 1 4 0 0 " }));
    // With the tag left set, the last video request below would send CarPlay back again.
    hub()->setTag(APP_TAG_LINKED_APP, 0);

    // Nothing more for other windows.
    ZovTest::clearStubLog();
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_SHOWN);
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_SHOWN);
    QCOMPARE(ZovTest::stubLog(), QStringList());
    // Showing video again does not make it the mode app again.
    QCOMPARE(changed.size(), 2);
}

void tst_ZovHubModeApp::restartShowsSavedApp()
{
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    // The second process reads the file, so the deferred save must have reached the disk before it
    // starts.
    QTRY_COMPARE(saved(), QStringLiteral("6 4096"));
    ZovTest::clearStubLog();
    QVERIFY(runProgramOnce());
    QVERIFY(ZovTest::stubLog().contains(QStringLiteral("Tunerix event 51001 1 6 0 0 ")));

    // Left with back: not shown at the next start.
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_BACK);
    QTRY_COMPARE(saved(), QStringLiteral("1 4099"));
    ZovTest::clearStubLog();
    QVERIFY(runProgramOnce());
    // With "1 4099" saved, the launcher (app 10) is shown instead.
    QVERIFY(ZovTest::stubLog().contains(QStringLiteral("Launcher event 51001 1 10 0 0 ")));
    QCOMPARE(stubLines(QStringLiteral("Tunerix event 51001")), QStringList());
}

void tst_ZovHubModeApp::nothingSavedOrShownWhileOff()
{
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    // The final check needs the radio in the store before the unit goes off.
    QTRY_COMPARE(saved(), QStringLiteral("6 4096"));

    hub()->removeAppStates(APP_STATE_UNIT_ON);
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_MODE_APP);
    // The switch itself still happens while the unit is off; only saving and showing are held
    // back.
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MUSIC));
    ZovTest::clearStubLog();
    hub()->onLoadStartupApp();
    QCOMPARE(stubLines(QStringLiteral("Tunerix event 51001")), QStringList());
    QCOMPARE(stubLines(QStringLiteral("Melodeck event 51001")), QStringList());

    // On again: the app saved before is shown.
    hub()->addAppStates(APP_STATE_UNIT_ON);
    hub()->onLoadStartupApp();
    // The radio and not music, although music is the current mode app: its request never reached
    // the store.
    QCOMPARE(stubLines(QStringLiteral("Tunerix event 51001")), QStringList{ "Tunerix event 51001 1 6 0 0 " });
}

// The radio is the mode app with its window on top.
void tst_ZovHubModeApp::makeRadioModeApp()
{
    showApp(APP_ID_RADIO);
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_RADIO));
}

// Restored means that the radio gets event 51001. The timer stops only when the mode app is
// already on top; a camera, CarPlay or factory tool merely puts the restore off, so the timer
// stays active for a later try.
void tst_ZovHubModeApp::restoreTimer_data()
{
    QTest::addColumn<uint>("top");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("keepsRunning");

    QTest::newRow("launcher") << uint(APP_ID_LAUNCHER) << true << true;
    QTest::newRow("settings") << uint(APP_ID_SETTING) << true << true;
    QTest::newRow("reversing camera") << uint(APP_ID_BACKSIGHT) << false << true;
    QTest::newRow("CarPlay") << uint(APP_ID_CARPLAY) << false << true;
    QTest::newRow("the mode app itself") << uint(APP_ID_RADIO) << false << false;
    QTest::newRow("echo calibration") << uint(APP_ID_ECHO_CANCEL) << false << true;
    QTest::newRow("IR key learning") << uint(APP_ID_IRKEY_LEARN) << false << true;
    QTest::newRow("phone-link setting") << uint(APP_ID_LINK_SETTING) << false << true;
    QTest::newRow("protocol capture") << uint(APP_ID_CAPTURE) << false << true;
    QTest::newRow("MCU setup") << uint(APP_ID_MCU_SETUP) << false << true;
}

void tst_ZovHubModeApp::restoreTimer()
{
    QFETCH(uint, top);
    QFETCH(bool, restored);
    QFETCH(bool, keepsRunning);

    makeRadioModeApp();
    // The factory tools are windows of the settings app, not loaded here.
    QScopedPointer<TestWindow> tool;
    // Ids from APP_ID_FACTORY_MODE upwards get a plain TestWindow. The scoped pointer deletes it
    // at the end of the row, also when a check fails.
    if (top >= APP_ID_FACTORY_MODE) {
        tool.reset(new TestWindow(top));
        tool->setVisible(true);
    } else {
        showApp(top);
    }
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), top);
    QVERIFY(hub()->modeAppRestoryTimer().isActive());   // restarted by the window requests

    ZovTest::clearStubLog();
    // Runs the timer's handler directly instead of waiting for the delay. The log was cleared just
    // before, so a 51001 line can come only from here.
    QVERIFY(restoryTimer());
    QCOMPARE(stubLines(QStringLiteral("Tunerix event 51001")),
             restored ? QStringList{ "Tunerix event 51001 1 6 0 0 " } : QStringList());
    QCOMPARE(hub()->modeAppRestoryTimer().isActive(), keepsRunning);
}

void tst_ZovHubModeApp::restoreTimerWaitsForQuiet()
{
    const int delayMs = 1000;   // 10 s on the unit
    // If the restore were timed from the radio's request, it would come about 500 ms after quiet
    // starts, well below the 950 ms asked for at the end.
    ZovHub::setModeAppRestoreDelay(delayMs);
    makeRadioModeApp();
    // Half the delay on, so a restore timed from the radio's request comes early.
    QVERIFY(ZovTest::passTimers(delayMs / 2));
    // Started before the last window request (made by the switch below): how
    // long the switch takes on a busy machine does not count against the delay.
    QElapsedTimer quiet;
    quiet.start();
    showApp(APP_ID_SETTING);
    ZovTest::clearStubLog();

    QTRY_VERIFY_WITH_TIMEOUT(ZovTest::stubLog().contains(QStringLiteral("Tunerix event 51001 1 6 0 0 ")),
                             20000);
    // Set back before the remaining checks, so that their failure cannot leave the short delay to
    // later tests.
    ZovHub::setModeAppRestoreDelay(10000);
    // The delay after the last window request (coarse timers may fire 5 % early).
    QVERIFY2(quiet.elapsed() >= delayMs * 95 / 100, QByteArray::number(quiet.elapsed()));
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_RADIO));
}

// Nosuch is not installed, while StubNoCreate is installed but cannot be loaded; both must lead to
// the product type's default, StubA for type 1 and StubB for type 2. The shown column holds the
// name used in the log, not the installed one.
void tst_ZovHubModeApp::launcherFallback_data()
{
    QTest::addColumn<QByteArray>("launcherName");
    QTest::addColumn<int>("productType");
    QTest::addColumn<QString>("shown");

    QTest::newRow("present") << QByteArray("Launcher") << 1 << "Launcher";
    QTest::newRow("missing, car product") << QByteArray("Nosuch") << 1 << "StubA";    // Dashhome
    QTest::newRow("missing, box product") << QByteArray("Nosuch") << 2 << "StubB";    // Cratehome
    QTest::newRow("empty, car product") << QByteArray("") << 1 << "StubA";
    QTest::newRow("does not load") << QByteArray("StubNoCreate") << 1 << "StubA";
}

void tst_ZovHubModeApp::launcherFallback()
{
    QFETCH(QByteArray, launcherName);
    QFETCH(int, productType);
    QFETCH(QString, shown);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=" + launcherName + "\nProductType="
                                       + QByteArray::number(productType) + "\n"));
    ZovTest::clearStubLog();
    // The result is kept and checked only after the product file is written back, so a failed
    // start does not leave the row's launcher in place.
    const bool started = runProgramOnce();
    ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo);
    QVERIFY(started);

    QStringList launchers;
    for (const QString &line : ZovTest::stubLog()) {
        // Event 51001 for app 10, whichever plugin logs it: "StubA event 51001 1 10 0 0 " yields
        // "StubA". Comparing the whole list also catches a second launcher being shown.
        if (line.contains(QLatin1String(" event 51001 1 10 ")))
            launchers << line.section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(launchers, QStringList{ shown });
}

int main(int argc, char **argv)
{
    // The root has to be complete before the hub is constructed, as the hub takes its
    // configuration and plugins from there.
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    ZovIniConfig::setSaveDelay(100);   // the stores' deferred save, 1 s on the unit
    ZovHub app(argc, argv);
    // Fixes the font resolution at 96 DPI, so that it does not depend on the machine's screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_ZovHubModeApp tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ZovHubModeApp.moc"
