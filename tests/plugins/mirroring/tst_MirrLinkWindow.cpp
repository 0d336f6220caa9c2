/*
 * Drives a phone mirroring window and compares what it sends out: link requests to the two fake
 * services, events to the main program and to app 3, window requests, dialog texts and log lines.
 * makeWindow() sets the factory mode and phone states, shows the window and waits for its first
 * attempt; link() then takes it to the linked state. Both can wipe the recorders once outstanding
 * calls have arrived, so that a test sees just what its own step causes. init() resets the shared
 * tags and records before each row, and cleanup() destroys the window.
 */
#include "DialogTestScreen.h"
#include "FlowButton.h"
#include "LoadingDlg.h"
#include "LogCapture.h"
#include "MirroringTestSupport.h"
#include "ToolsDialog.h"
#include "TipsDialog.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QElapsedTimer>
#include <QFile>

// The mirroring window against the fake mirroring and AirPlay services:
// link type and attempts, link statuses and what linking announces, keys
// and mouse to the phone, the TV-out clock and the admission check.

using namespace MirrorTest;

// The tests share one application object, so tags, recorded events and environment variables
// outlive a window. A test that needs other than the reset values has to set them after init(),
// and again after each helper that calls resetState().
class tst_MirrLinkWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void attempts_data();
    void attempts();
    void hotspotWaitsForWlan();
    void statuses_data();
    void statuses();
    void statusFromService();
    void appStateChanges_data();
    void appStateChanges();
    void homeAndBack_data();
    void homeAndBack();
    void failureInBackground_data();
    void failureInBackground();
    void keys_data();
    void keys();
    void mouse_data();
    void mouse();
    void tvOutClock_data();
    void tvOutClock();
    void admission_data();
    void admission();

private:
    // With clear true the calls and events of the first attempt are thrown away; pass false when
    // the attempt itself is under test.
    MirrLinkWindow *makeWindow(unsigned mode, quint64 states, bool clear = true);
    // The type has to be the one the window uses at that moment, since a status for another type
    // does not link it.
    void link(int type = 2);

    // Made by a test and deleted in cleanup(), so that a test which fails halfway leaves no window
    // to the next.
    MirrLinkWindow *m_window = nullptr;
    // One capture for the whole run; init() empties its lines before each row.
    LogCapture *m_log = nullptr;
};

void tst_MirrLinkWindow::initTestCase()
{
    // The fake services are reached over this bus, so nothing below can work without it.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_log = new LogCapture;
    m_log->install();
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    // Sent once before the tests to the Bluetooth app, whose stub log bluetoothEvents() and
    // linkNotices() read. The record this event may leave is wiped by the resetState() in init().
    ZovEvent load(APP_ID_MAIN, APP_ID_BLUETOOTH, ZOV_EVENT_NOTIFY);
    app()->dispatchZovEvent(&load);
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_MirrLinkWindow::init()
{
    // Puts the application state back to 3, the mode app to 11 and the WLAN, link and call related
    // tags to their idle values, and empties the recorders.
    resetState();
    LogCapture::clear();
}

void tst_MirrLinkWindow::cleanup()
{
    delete m_window;
    // A following test may fail before it makes a window; the null then turns the next delete into
    // a no-op.
    m_window = nullptr;
    // Events posted so far are delivered now, so that they do not land in the records of the next
    // row.
    QCoreApplication::sendPostedEvents();
    // Set by tvOutClock() only, but removed here so that it also goes away when that test fails
    // early.
    qunsetenv("VYRTVOUT");
}

void tst_MirrLinkWindow::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
    delete m_log;
}

// A window shown in the foreground with its skin, its first attempt made.
MirrLinkWindow *tst_MirrLinkWindow::makeWindow(unsigned mode, quint64 states, bool clear)
{
    // The mode and the states have to be in place before the window shows, because its first
    // attempt depends on both.
    writeFactory(mode);
    app()->setTag(APP_TAG_APP_STATE, states);
    m_window = new MirrLinkWindow;
    m_window->setVisible(true);
    // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
    // pointer, so it sits in a lambda. A failure is recorded but ends only the lambda; the code
    // below still runs.
    [&] { QTRY_VERIFY(m_window->isAppForeground() && m_window->linkObject()); }();
    QCoreApplication::sendPostedEvents();
    if (clear) {
        // The order matters: settle() waits until calls already sent are recorded, and only then
        // are the records wiped. The other way round a late call would show up in the test's own
        // results.
        settle();
        resetState();
        // resetState() has just set the state to 3, so the phone and Bluetooth bits of the caller
        // are put back.
        app()->setTag(APP_TAG_APP_STATE, states);
    }
    return m_window;
}

// Linked on the current type through the status slot.
void tst_MirrLinkWindow::link(int type)
{
    // Status 4 is the one that links. Type 2, the default, is an Android phone on USB.
    m_window->onLinkStatusChange(type, 4);
    QVERIFY(m_window->isLinked());
    settle();
    // Leaves the window linked but the tags at their idle values, the application state at 3
    // included. A test that needs phone or Bluetooth bits afterwards sets them again, as
    // appStateChanges() does.
    resetState();
}

void tst_MirrLinkWindow::attempts_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("phoneType");       // "PhoneConnectType" stored, 0 none
    QTest::addColumn<int>("wlan");
    QTest::addColumn<int>("type");            // link type after the attempts
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("notices"); // to the main program
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QString>("tips");
    QTest::addColumn<unsigned>("appId");

    // The bits added to the base state 3: 0x400000 for a plugged Android phone, 0x200000 for an
    // iPhone and 0x800000 for Bluetooth.
    const quint64 android = 3 | 0x400000, iphone = 3 | 0x200000, bt = 3 | 0x800000;
    const QString androidBusy = QStringLiteral("Start connecting Android Mirroring...");
    const QString iphoneBusy = QStringLiteral("Waiting for iPhone Screen Mirroring to connection...");
    // A request reads as service, link type and value, so "mirror 2 3" is value 3 for type 2, the
    // value that starts an attempt. The window begins on type 2, so this row needs no type change.
    QTest::newRow("USB, Android") << 1u << android << 0 << 0 << 2 << QStringList { "mirror 2 3" }
                                  << QStringList() << androidBusy << "" << 11u;
    // With both bits set Android wins, and no request for the iPhone goes out.
    QTest::newRow("USB, both phones") << 1u << (android | iphone) << 0 << 0 << 2 << QStringList { "mirror 2 3" }
                                      << QStringList() << androidBusy << "" << 11u;
    // Leaving type 2 first sends 24 for the old type to the mirroring service, then 3 for type 240
    // to AirPlay. The iPhone types also change the window's app id from 11 to 27.
    QTest::newRow("USB, iPhone") << 1u << iphone << 0 << 0 << 240
                                 << QStringList { "mirror 2 24", "airplay 240 3" }
                                 << QStringList() << iphoneBusy << "" << 27u;
    QTest::newRow("USB, no phone") << 1u << quint64(3) << 0 << 0 << 2 << QStringList()
                                   << QStringList() << "" << "Phone is not inserted" << 11u;
    // With no stored phone type the wireless mode takes the iPhone, type 241, and tells the main
    // program with notice 0x5029.
    QTest::newRow("wireless, iPhone") << 2u << quint64(3) << 0 << 0 << 241
                                      << QStringList { "mirror 2 24", "airplay 241 3" }
                                      << QStringList { "0x5029 1" } << iphoneBusy << "" << 27u;
    // A stored value the window does not know falls back to the iPhone, with the same outcome as
    // no value at all.
    QTest::newRow("wireless, 7 reads as iPhone") << 2u << quint64(3) << 7 << 0 << 241
                                                 << QStringList { "mirror 2 24", "airplay 241 3" }
                                                 << QStringList { "0x5029 1" } << iphoneBusy << "" << 27u;
    // Wireless Android needs three things together: stored type 2, the Bluetooth bit and WLAN
    // state 4. The main program gets 0x502e where the iPhone rows have 0x5029.
    QTest::newRow("wireless, Android, WLAN up") << 2u << bt << 2 << 4 << 243
                                                << QStringList { "mirror 2 24", "mirror 243 3" }
                                                << QStringList { "0x502e 1" } << androidBusy << "" << 11u;
    // Without Bluetooth the attempt stops before the type changes: the type stays 2, and no
    // request or notice goes out although the WLAN is up.
    QTest::newRow("wireless, Android, no Bluetooth") << 2u << quint64(3) << 2 << 4 << 2 << QStringList()
                                                     << QStringList() << ""
                                                     << "Please connect Android Bluetooth!" << 11u;
    // Neither the USB nor the wireless path is taken in this mode, so even a plugged Android phone
    // ends in the tip.
    QTest::newRow("mode 3") << 3u << android << 0 << 0 << 2 << QStringList()
                            << QStringList() << "" << "Phone is not inserted" << 11u;
}

void tst_MirrLinkWindow::attempts()
{
    QFETCH(unsigned, mode);
    QFETCH(quint64, states);
    QFETCH(int, phoneType);
    QFETCH(int, wlan);
    QFETCH(int, type);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, notices);
    QFETCH(QString, busy);
    QFETCH(QString, tips);
    QFETCH(unsigned, appId);

    // 0 gives empty content, for which writeSettings() only removes the file, so a value stored by
    // an earlier row cannot leak into this one.
    QVERIFY(writeSettings(phoneType ? QByteArray("PhoneConnectType=") + QByteArray::number(phoneType) + '\n'
                                    : QByteArray()));
    app()->setTag(APP_TAG_WLAN_STATE, wlan);
    resetState();
    // resetState() puts the WLAN tag to 0, so the row's value has to follow it and still come
    // before the window is made.
    app()->setTag(APP_TAG_WLAN_STATE, wlan);
    // Kept uncleared, because the requests and notices of this first attempt are what the row
    // compares.
    makeWindow(mode, states, false);

    // A type change goes through the 1000 ms timer.
    QTRY_VERIFY(!m_window->isRetryTimerActive());
    // Requests may still be on their way when the timer has stopped; they can be compared only
    // once the fakes have recorded them.
    settle();
    QCOMPARE(m_window->linkType(), type);
    QCOMPARE(linkRequests(), requests);
    QCOMPARE(mainNotices(), notices);
    QCOMPARE(busyText(m_window), busy);
    QCOMPARE(tipsText(m_window), tips);
    // The tip that no phone is plugged in shows its phone picture.
    if (tips == QLatin1String("Phone is not inserted"))
        QVERIFY(!m_window->tipsDialog()->findChild<QLabel *>(QStringLiteral("imgTips"))->isHidden());
    QCOMPARE(m_window->getAppId(), appId);
    // The phone chooser exists in the wireless mode alone, whatever phone was chosen.
    QCOMPARE(m_window->phoneChooser() != nullptr, mode == 2);
    // The bottom-left tips: the access point's pass phrase for the iPhone.
    if (type == 241) {
        QVERIFY(m_window->tipsLabel()->isVisible());
        QVERIFY(m_window->tipsLabel()->text().contains(QStringLiteral("PSK:a1b2c3d4")));
        QCOMPARE(LogCapture::countStartingWith(QString()), LogCapture::lines().size());
        // The pass phrase is shown on the screen on purpose, but it must not reach a log line.
        for (const QString &line : LogCapture::lines())
            QVERIFY2(!line.contains(QStringLiteral("a1b2c3d4")), qPrintable(line));
    }
}

// Wireless Android with Bluetooth up but the WLAN down: the window changes to type 243 and then
// holds its request back until the WLAN is there. The test goes through the wait, two phone
// notices and the WLAN notice in that order, on one window.
void tst_MirrLinkWindow::hotspotWaitsForWlan()
{
    QVERIFY(writeSettings("PhoneConnectType=2\n"));
    makeWindow(2, 3 | 0x800000, false);
    QTRY_VERIFY(!m_window->isRetryTimerActive());
    settle();
    QCOMPARE(m_window->linkType(), 243);
    // The old type has had its 24, but "mirror 243 3" is missing: the change of type does not wait
    // for the WLAN, the start does.
    QCOMPARE(linkRequests(), QStringList { "mirror 2 24" });
    QCOMPARE(busyText(m_window), QStringLiteral("Connecting to Android phone hotspot..."));
    QVERIFY(m_window->tipsLabel()->text().contains(QStringLiteral("SSID:Pixel 7")));
    for (const QString &line : LogCapture::lines())
        QVERIFY2(!line.contains(QStringLiteral("hotspot88")), qPrintable(line));

    // Phone availability: 1 is ignored, another value tries again; still
    // waiting for the WLAN.
    resetState();
    // Without the Bluetooth bit, which resetState() dropped, the next attempt would end at the
    // Bluetooth tip instead of waiting for the hotspot.
    app()->setTag(APP_TAG_APP_STATE, 3 | 0x800000);
    ZovEvent phone(APP_ID_MAIN, APP_ID_MIRRORING, ZOV_EVENT_NOTIFY);
    phone.setParams(APP_NOTIFY_PHONE_AVAILABLE, 1);
    m_window->zovAppNotify(&phone);
    settle();
    // No notice to the main program means that no new attempt was made.
    QCOMPARE(mainNotices(), QStringList());
    phone.setParams(APP_NOTIFY_PHONE_AVAILABLE, 0);
    m_window->zovAppNotify(&phone);
    settle();
    // The notice proves that the attempt ran; the empty request list after it shows that it
    // stopped at the WLAN once more.
    QCOMPARE(mainNotices(), QStringList { "0x502e 1" });
    QCOMPARE(linkRequests(), QStringList());
    QCOMPARE(busyText(m_window), QStringLiteral("Connecting to Android phone hotspot..."));

    // The WLAN notice starts the attempt.
    resetState();
    app()->setTag(APP_TAG_APP_STATE, 3 | 0x800000);
    // Both the tag and the notice say 4. The tag is set first, so that whatever reads it while the
    // notice is handled finds the WLAN up.
    app()->setTag(APP_TAG_WLAN_STATE, 4);
    ZovEvent wlan(APP_ID_MAIN, APP_ID_MIRRORING, ZOV_EVENT_NOTIFY);
    wlan.setParams(APP_NOTIFY_WLAN_STATE, 4);
    m_window->zovAppNotify(&wlan);
    settle();
    QCOMPARE(mainNotices(), QStringList { "0x502e 1" });
    // Retried until it matches, since this request may come later than the notice, which is there
    // at once.
    QTRY_COMPARE(linkRequests(), QStringList { "mirror 243 3" });
    QCOMPARE(busyText(m_window), QStringLiteral("Start connecting Android Mirroring..."));
}

void tst_MirrLinkWindow::statuses_data()
{
    QTest::addColumn<int>("startType");       // link type the window uses; 241, 243 wireless
    QTest::addColumn<QList<int>>("statuses");  // for that type, in order
    QTest::addColumn<int>("statusType");       // type the statuses name
    QTest::addColumn<unsigned>("modeApp");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QStringList>("notices");   // 0x500D: source and value
    QTest::addColumn<QStringList>("bluetooth"); // events to app 3
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("window");    // window requests to the main program
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QString>("tips");
    QTest::addColumn<bool>("retryTimer");
    QTest::addColumn<int>("typeTag");
    QTest::addColumn<bool>("call");            // a Bluetooth call before the statuses

    // Start of the event app 3 gets on a change of link: type, source app 11, then code 20522,
    // which is 0x502A. The rows append 1 for linked and 0 for unlinked.
    const QString notify = QString::number(int(ZOV_EVENT_NOTIFY)) + QStringLiteral(" 11 20522 ");
    // Linking does everything at once: the link notice to the apps, the event to app 3, window
    // request 0x1000, the unmute, and the type in its tag. No link request is needed.
    QTest::newRow("4") << 2 << QList<int> { 4 } << 2 << 11u << true << QStringList { "11 1" }
                       << QStringList { notify + "1" } << QStringList() << QStringList { "11 0x1000" }
                       << true << "" << "" << false << 2 << false;
    // A repeated 4 must announce nothing again, so the lists equal those of a single one.
    QTest::newRow("4 twice") << 2 << QList<int> { 4, 4 } << 2 << 11u << true << QStringList { "11 1" }
                             << QStringList { notify + "1" } << QStringList() << QStringList { "11 0x1000" }
                             << true << "" << "" << false << 2 << false;
    // A status that names a type other than the current one is ignored, and the busy dialog stays
    // up.
    QTest::newRow("4 for another type") << 2 << QList<int> { 4 } << 243 << 11u << false << QStringList()
                                        << QStringList() << QStringList() << QStringList()
                                        << false << "Start connecting Android Mirroring..." << "" << false << 0
                                        << false;
    // Another app holds the mode, so the window links and announces it, then goes back by itself:
    // request 0x1003 and value 7 to the service. The link itself stays.
    QTest::newRow("4 with another mode app") << 2 << QList<int> { 4 } << 2 << 1u << true << QStringList { "11 1" }
                                             << QStringList { notify + "1" } << QStringList { "mirror 2 7" }
                                             << QStringList { "11 0x1000", "11 0x1003" }
                                             << true << "" << "" << false << 2 << false;
    // An iPhone link sends nothing to app 3. AirPlay gets value 15 instead.
    QTest::newRow("4 on iPhone") << 240 << QList<int> { 4 } << 240 << 27u << true << QStringList { "27 1" }
                                 << QStringList() << QStringList { "airplay 240 15" } << QStringList { "27 0x1000" }
                                 << true << "" << "" << false << 240 << false;
    // The same link during a call sends 14 where the row above has 15; the rest is equal.
    QTest::newRow("4 on iPhone during a call") << 240 << QList<int> { 4 } << 240 << 27u << true
                                               << QStringList { "27 1" } << QStringList()
                                               << QStringList { "airplay 240 14" }
                                               << QStringList { "27 0x1000" } << true << "" << "" << false << 240
                                               << true;
    // Losing the link mirrors gaining it: each announcement comes a second time with 0, the
    // service gets 7, the window goes back and the type tag returns to 0. The unmute still counts,
    // as it was sent on linking.
    QTest::newRow("4 then 8") << 2 << QList<int> { 4, 8 } << 2 << 11u << false << QStringList { "11 1", "11 0" }
                              << QStringList { notify + "1", notify + "0" } << QStringList { "mirror 2 7" }
                              << QStringList { "11 0x1000", "11 0x1003" }
                              << true << "" << "Phone is not inserted" << false << 0 << false;
    // Once linked, 5 is treated as a lost link just like 8, and the failure text stays away.
    QTest::newRow("4 then 5") << 2 << QList<int> { 4, 5 } << 2 << 11u << false << QStringList { "11 1", "11 0" }
                              << QStringList { notify + "1", notify + "0" } << QStringList { "mirror 2 7" }
                              << QStringList { "11 0x1000", "11 0x1003" }
                              << true << "" << "Phone is not inserted" << false << 0 << false;
    // Wireless iPhone: the tips dialog comes back with no text of its own.
    QTest::newRow("4 then 8, wireless iPhone") << 241 << QList<int> { 4, 8 } << 241 << 27u << false
                                               << QStringList { "27 1", "27 0" } << QStringList()
                                               << QStringList { "airplay 241 15", "airplay 241 7" }
                                               << QStringList { "27 0x1000", "27 0x1003" }
                                               << true << "" << "" << false << 0 << false;
    // The tip depends on the kind of link that was lost: here it asks for Bluetooth, on USB for
    // the phone.
    QTest::newRow("4 then 8, wireless Android") << 243 << QList<int> { 4, 8 } << 243 << 11u << false
                                                << QStringList { "11 1", "11 0" }
                                                << QStringList { notify + "1", notify + "0" }
                                                << QStringList { "mirror 243 7" }
                                                << QStringList { "11 0x1000", "11 0x1003" }
                                                << true << "" << "Please connect Android Bluetooth!" << false << 0
                                                << false;
    // Before a link there is nothing to take back, so no notices go out. The retry timer starts
    // and the busy text stays.
    QTest::newRow("8 never linked") << 2 << QList<int> { 8 } << 2 << 11u << false << QStringList()
                                    << QStringList() << QStringList() << QStringList()
                                    << false << "Start connecting Android Mirroring..." << "" << true << 0 << false;
    // Also retried, but unlike 8 it changes the busy text to the failure.
    QTest::newRow("5 never linked") << 2 << QList<int> { 5 } << 2 << 11u << false << QStringList()
                                    << QStringList() << QStringList() << QStringList()
                                    << false << "Connect mirroing failed!" << "" << true << 0 << false;
    // Final for this phone: the text says so, and no retry is scheduled.
    QTest::newRow("255") << 2 << QList<int> { 255 } << 2 << 11u << false << QStringList()
                         << QStringList() << QStringList() << QStringList()
                         << false << "Phone does not support mirroring!" << "" << false << 0 << false;
    QTest::newRow("3") << 2 << QList<int> { 3 } << 2 << 11u << false << QStringList()
                       << QStringList() << QStringList() << QStringList()
                       << false << "Start connecting Android Mirroring..." << "" << false << 0 << false;
    // 7: the phone sends the picture away; the link stays.
    QTest::newRow("4 then 7") << 2 << QList<int> { 4, 7 } << 2 << 11u << true << QStringList { "11 1" }
                              << QStringList { notify + "1" } << QStringList() << QStringList { "11 0x1000" }
                              << true << "" << "" << false << 2 << false;
    // The window hides, and the busy text reads as empty because busyText() reports only a visible
    // dialog.
    QTest::newRow("7 while connecting") << 2 << QList<int> { 7 } << 2 << 11u << false << QStringList()
                                        << QStringList() << QStringList() << QStringList()
                                        << false << "" << "" << false << 0 << false;
}

void tst_MirrLinkWindow::statuses()
{
    QFETCH(int, startType);
    QFETCH(QList<int>, statuses);
    QFETCH(int, statusType);
    QFETCH(unsigned, modeApp);
    QFETCH(bool, linked);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, bluetooth);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, window);
    QFETCH(bool, audio);
    QFETCH(QString, busy);
    QFETCH(QString, tips);
    QFETCH(bool, retryTimer);
    QFETCH(int, typeTag);
    QFETCH(bool, call);

    const bool wireless = startType == 241 || startType == 243;
    // Only type 243 needs a stored phone type; the other types must find no file, or an earlier
    // row would decide the phone.
    QVERIFY(writeSettings(startType == 243 ? QByteArray("PhoneConnectType=2\n") : QByteArray()));
    if (wireless)
        makeWindow(2, startType == 243 ? (3 | 0x800000) : 3);
    else
        makeWindow(1, startType == 240 ? (3 | 0x200000) : (3 | 0x400000));
    // Every type but 2 is reached through a type change and the retry timer. Its requests have to
    // be recorded before the wipe below, or they would mix with those of the statuses.
    if (startType != 2) {
        QTRY_COMPARE(m_window->linkType(), startType);
        QTRY_VERIFY(!m_window->isRetryTimerActive());
        settle();
    }
    // The states are read back before resetState() overwrites them. The call bit 0x1000000 joins
    // only now, so the window has started up without a call in every row.
    const quint64 states = app()->getTag(APP_TAG_APP_STATE).toULongLong() | (call ? 0x1000000 : 0);
    resetState();
    app()->setTag(APP_TAG_APP_STATE, states);
    // After resetState(), which sets it to 11.
    app()->modeApp = modeApp;
    // Sent back to back without running the event loop between them, so "4 then 8" tests that
    // nothing depends on a pause.
    for (int status : statuses)
        m_window->onLinkStatusChange(statusType, status);
    settle();

    QCOMPARE(m_window->isLinked(), linked);
    QCOMPARE(linkNotices(), notices);
    QCOMPARE(bluetoothEvents(), bluetooth);
    QCOMPARE(linkRequests(), requests);
    // Keeps only the requests ending in 0x1000 and 0x1003; others the window may make do not
    // matter here.
    QCOMPARE(app()->windowRequests().filter(QRegularExpression(" 0x100[03]$")), window);
    bool audioSent = false;
    // One matching event is enough. Its source is compared with the current app id, so on an
    // iPhone the unmute must come from 27, not 11.
    for (const TestHostApp::Received &r : app()->received)
        audioSent |= r.type == ZOV_EVENT_AUDIO_REQUEST && r.p1 == ZOV_AUDIO_UNMUTE
                && r.source == m_window->getAppId() && r.p2 == 0;
    QCOMPARE(audioSent, audio);
    QCOMPARE(busyText(m_window), busy);
    QCOMPARE(tipsText(m_window), tips);
    QCOMPARE(m_window->isRetryTimerActive(), retryTimer);
    QCOMPARE(app()->getTag(APP_TAG_MIRRORING_TYPE, 0).toInt(), typeTag);
    if (statusType == startType)
        QCOMPARE(app()->getTag(APP_TAG_MIRRORING_LINKED).toBool(), linked);
    // Being the mode app and letting the picture show through both follow the link exactly, also
    // after it is lost.
    QCOMPARE(m_window->isModeApp(), linked);
    QCOMPARE(m_window->isVideoAppBkTransparent(), linked);
    // Shown unless status 7 hid it or the window went back.
    QCOMPARE(m_window->isVisible(), !statuses.contains(7) && !window.contains(QStringLiteral("11 0x1003"))
                                            && !window.contains(QStringLiteral("27 0x1003")));
}

// The whole path: the fake service's signal through the link client.
void tst_MirrLinkWindow::statusFromService()
{
    // Not cleared, because the recorded request is the sign that the window has made its attempt
    // before the service answers.
    makeWindow(1, 3 | 0x400000, false);
    QTRY_COMPARE(linkRequests(), QStringList { "mirror 2 3" });
    // The arguments are the link type and the status: type 2 is linked here, and the second signal
    // with 8 ends it.
    QVERIFY(LinkBus::emitSignal(kMirror, QStringLiteral("/com/zovrena/mirror"),
                                QStringLiteral("Local.DbusServer.ZOVMirror"),
                                QStringLiteral("onLinkStatusChange"), { 2, 4 }));
    QTRY_VERIFY(m_window->isLinked());
    QTRY_COMPARE(linkNotices(), QStringList { "11 1" });
    QVERIFY(LinkBus::emitSignal(kMirror, QStringLiteral("/com/zovrena/mirror"),
                                QStringLiteral("Local.DbusServer.ZOVMirror"),
                                QStringLiteral("onLinkStatusChange"), { 2, 8 }));
    QTRY_VERIFY(!m_window->isLinked());
    // Nothing is wiped between the two signals, so the list holds both notices in order.
    QTRY_COMPARE(linkNotices(), (QStringList { "11 1", "11 0" }));
}

void tst_MirrLinkWindow::appStateChanges_data()
{
    QTest::addColumn<int>("type");           // linked with this type; 0 not linked
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("bluetooth");

    const QString on = QString::number(int(ZOV_EVENT_NOTIFY)) + QStringLiteral(" 11 20522 1");
    // When Bluetooth comes up during an Android link, app 3 is told of the link once more.
    QTest::newRow("Bluetooth up, Android") << 2 << quint64(0x400003 | 0x800000) << quint64(0x800000)
                                           << QStringList() << QStringList { on };
    QTest::newRow("Bluetooth down, Android") << 2 << quint64(0x400003) << quint64(0x800000)
                                             << QStringList() << QStringList();
    // 0x1800000 is the Bluetooth bit 0x800000 and the call bit 0x1000000 together. When both
    // change at once app 3 is not told, unlike in the first row.
    QTest::newRow("Bluetooth and call") << 2 << quint64(0x400003 | 0x1800000) << quint64(0x1800000)
                                        << QStringList() << QStringList();
    // A call changes the value AirPlay gets, 14 when it starts and 15 when it ends, the same pair
    // as on linking. An Android link ignores calls.
    QTest::newRow("call starts, iPhone") << 240 << quint64(0x200003 | 0x1000000) << quint64(0x1000000)
                                         << QStringList { "airplay 240 14" } << QStringList();
    QTest::newRow("call ends, iPhone") << 240 << quint64(0x200003) << quint64(0x1000000)
                                       << QStringList { "airplay 240 15" } << QStringList();
    QTest::newRow("call, Android") << 2 << quint64(0x400003 | 0x1000000) << quint64(0x1000000)
                                   << QStringList() << QStringList();
    // Without a link the plugged phone starts an attempt at once; pulling it out sends nothing.
    QTest::newRow("Android plugged") << 0 << quint64(0x400003) << quint64(0x400000)
                                     << QStringList { "mirror 2 3" } << QStringList();
    QTest::newRow("Android unplugged") << 0 << quint64(3) << quint64(0x400000)
                                       << QStringList() << QStringList();
}

void tst_MirrLinkWindow::appStateChanges()
{
    QFETCH(int, type);
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, bluetooth);

    // Type 0 starts with no phone, so the window shows its tip and has no attempt running when the
    // change comes.
    makeWindow(1, type == 240 ? (3 | 0x200000) : type == 2 ? (3 | 0x400000) : 3);
    if (type) {
        QTRY_COMPARE(m_window->linkType(), type);
        QTRY_VERIFY(!m_window->isRetryTimerActive());
        link(type);
    }
    // link() and makeWindow() have left other values in the tag; it must agree with the states
    // handed to the window on the next line.
    app()->setTag(APP_TAG_APP_STATE, states);
    m_window->zovAppStateChange(states, changed);
    settle();
    QCOMPARE(linkRequests(), requests);
    QCOMPARE(bluetoothEvents(), bluetooth);
}

void tst_MirrLinkWindow::homeAndBack_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("home, not linked") << false << true << QStringList { "mirror 2 7" };
    QTest::newRow("back, not linked") << false << false << QStringList { "mirror 2 7" };
    // Home is the one way out that keeps a link alive in the background: no 7 is sent. Back ends
    // it, and without a link both do.
    QTest::newRow("home, linked") << true << true << QStringList();
    QTest::newRow("back, linked") << true << false << QStringList { "mirror 2 7" };
}

void tst_MirrLinkWindow::homeAndBack()
{
    QFETCH(bool, linked);
    QFETCH(bool, home);
    QFETCH(QStringList, requests);

    makeWindow(1, 3 | 0x400000);
    // The unlinked case first makes sure that the busy dialog is up; otherwise finding it hidden
    // at the end would prove nothing.
    if (linked)
        link();
    else
        QVERIFY(!busyText(m_window).isEmpty());
    if (home)
        m_window->home();
    else
        m_window->back();
    settle();
    QCOMPARE(linkRequests(), requests);
    QVERIFY(!m_window->isVisible());
    // isHidden() asks whether the dialog itself was hidden. isVisible() would be false anyway
    // below a hidden window.
    QVERIFY(m_window->loadingDialog()->isHidden());
}

// An attempt fails while the window is in the background with the tips on:
// the failure replaces them, and showing the window again shows one dialog.
void tst_MirrLinkWindow::failureInBackground_data()
{
    QTest::addColumn<quint64>("states");     // when the window shows again
    QTest::addColumn<QString>("busy");

    // The window stays on type 2, so showing it starts the attempt at once and its text replaces
    // the failure.
    QTest::newRow("Android phone plugged meanwhile") << quint64(3 | 0x400000)
                                                     << "Start connecting Android Mirroring...";
    // The type changes: the attempt waits for the retry timer.
    QTest::newRow("iPhone plugged meanwhile") << quint64(3 | 0x200000) << "Connect mirroing failed!";
}

void tst_MirrLinkWindow::failureInBackground()
{
    QFETCH(quint64, states);
    QFETCH(QString, busy);

    // State 3 has no phone bit, so the window opens with the tip that the failure has to replace.
    makeWindow(1, 3);
    QCOMPARE(tipsText(m_window), QStringLiteral("Phone is not inserted"));
    m_window->home();
    QVERIFY(!m_window->isVisible());
    // Arrives while the window is hidden; 5 without a link is a failed attempt.
    m_window->onLinkStatusChange(2, 5);
    settle();
    // The dialogs cannot be visible below a hidden window, so isHidden() is used: it tells which
    // of them would come up with it.
    QVERIFY(!m_window->loadingDialog()->isHidden());
    QCOMPARE(tipsText(m_window), QString());

    // The phone appears before the window does, so that the attempt made on showing finds it.
    app()->setTag(APP_TAG_APP_STATE, states);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isAppForeground());
    QCoreApplication::sendPostedEvents();
    settle();
    QCOMPARE(busyText(m_window), busy);
    // Exactly one dialog may be up: the busy one was compared above, so the tips must be gone.
    QVERIFY(!m_window->tipsDialog()->isVisible());
}

void tst_MirrLinkWindow::keys_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<QStringList>("keyValues");   // to the mirroring service
    QTest::addColumn<QStringList>("bluetooth");   // key events to app 3
    QTest::addColumn<bool>("toolBar");

    const QString key = QString::number(int(ZOV_EVENT_KEY)) + QStringLiteral(" 11 ");
    const QString play = QString::number(int(Qt::Key_MediaPlay));
    const QString toggle = QString::number(int(Qt::Key_MediaTogglePlayPause));
    // Home and Back go to the phone as key values 1 and 2 over the mirroring service. Escape and
    // Menu are sent nowhere.
    QTest::newRow("Home") << true << int(Qt::Key_Home) << false << QStringList { "mirror 1" } << QStringList() << false;
    QTest::newRow("Back") << true << int(Qt::Key_Back) << false << QStringList { "mirror 2" } << QStringList() << false;
    QTest::newRow("Escape") << true << int(Qt::Key_Escape) << false << QStringList() << QStringList() << false;
    QTest::newRow("Menu") << true << int(Qt::Key_Menu) << false << QStringList() << QStringList() << false;
    // Media keys go to app 3 instead, as two events: 1 for the press and 0 for the release.
    QTest::newRow("Play") << true << int(Qt::Key_MediaPlay) << false << QStringList()
                          << QStringList { key + play + " 1", key + play + " 0" } << false;
    QTest::newRow("Play/Pause") << true << int(Qt::Key_MediaTogglePlayPause) << false << QStringList()
                                << QStringList { key + toggle + " 1", key + toggle + " 0" } << false;
    // The repeated press is swallowed but the release still goes out, so only the 0 is left.
    QTest::newRow("Play repeated") << true << int(Qt::Key_MediaPlay) << true << QStringList()
                                   << QStringList { key + play + " 0" } << false;
    // Enter and Select stay in the window and open the tool bar, which takes the place of the
    // floating button.
    QTest::newRow("Enter") << true << int(Qt::Key_Enter) << false << QStringList() << QStringList() << true;
    QTest::newRow("Select") << true << int(Qt::Key_Select) << false << QStringList() << QStringList() << true;
    QTest::newRow("Home, not linked") << false << int(Qt::Key_Home) << false << QStringList() << QStringList() << false;
    QTest::newRow("Play, not linked") << false << int(Qt::Key_MediaPlay) << false << QStringList() << QStringList() << false;
}

void tst_MirrLinkWindow::keys()
{
    QFETCH(bool, linked);
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    QFETCH(QStringList, keyValues);
    QFETCH(QStringList, bluetooth);
    QFETCH(bool, toolBar);

    makeWindow(1, 3 | 0x400000);
    if (linked)
        link();
    // Only the press carries the repeat flag, so the release looks the same in every row.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), false);
    // Sent straight to the window, so the test does not depend on which widget has the keyboard
    // focus.
    QApplication::sendEvent(m_window, &press);
    QApplication::sendEvent(m_window, &release);
    // Key values are blocking calls: recorded on return.
    QCOMPARE(calls(QStringLiteral("requestKeyValue")), keyValues);
    // Linking sends app 3 a notice as well; the filter leaves key events alone, whatever else was
    // recorded.
    QCOMPARE(bluetoothEvents().filter(QRegularExpression(QStringLiteral("^%1 ").arg(int(ZOV_EVENT_KEY)))), bluetooth);
    // The pointer is tested first, as there may be no tool bar before one is opened.
    QCOMPARE(m_window->toolsDialog() && m_window->toolsDialog()->isVisible(), toolBar);
    if (toolBar)
        QVERIFY(m_window->flowButton()->isHidden());
}

void tst_MirrLinkWindow::mouse_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QStringList>("actions");

    // The first number is the action, 1 press, 2 move and 3 release, followed by the position in
    // the window, passed on unscaled.
    const QStringList all { "mirror 1 120 45", "mirror 2 130 60", "mirror 3 130 60" };
    QTest::newRow("linked") << QList<int> { 4 } << all;
    QTest::newRow("connecting") << QList<int> { 3 } << QStringList();
    // Status 6 stops the touches although 4 had allowed them.
    QTest::newRow("linked, then 6") << QList<int> { 4, 6 } << QStringList();
    QTest::newRow("not linked") << QList<int>() << QStringList();
}

void tst_MirrLinkWindow::mouse()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QStringList, actions);

    makeWindow(1, 3 | 0x400000);
    for (int status : statuses)
        m_window->onLinkStatusChange(2, status);
    settle();
    // Only the bus records are dropped; the tags and the window keep the state the statuses gave
    // them.
    LinkBus::clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 45), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A move names no button of its own but has the left one held, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(130, 60), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &press);
    QApplication::sendEvent(m_window, &move);
    QApplication::sendEvent(m_window, &release);
    // Blocking calls: recorded on return.
    QCOMPARE(calls(QStringLiteral("requestTouchAction")), actions);
    // A press on the linked picture brings back the floating button.
    QCOMPARE(m_window->flowButton()->isVisible(), !actions.isEmpty());
}

void tst_MirrLinkWindow::tvOutClock_data()
{
    QTest::addColumn<QByteArray>("env");       // "-" unset
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("whileLinked");

    // Only the last hex digit changes, from 8 to 4; the rest of the register has to survive.
    QTest::newRow("set") << QByteArray("1") << 0x12345678u << 0x12345674u;
    // The value already ends in 4, so it stays the same, yet the log must still show one change
    // and one restore.
    QTest::newRow("low bits already 4") << QByteArray("yes") << 0xabcdef04u << 0xabcdef04u;
    // An empty variable counts as unset, not as a request.
    QTest::newRow("empty") << QByteArray("") << 0x12345678u << 0x12345678u;
    QTest::newRow("unset") << QByteArray("-") << 0x12345678u << 0x12345678u;
}

void tst_MirrLinkWindow::tvOutClock()
{
    QFETCH(QByteArray, env);
    QFETCH(quint32, start);
    QFETCH(quint32, whileLinked);

    // A sparse stand-in for the physical memory, up to the register's page.
    const off64_t page = 0xE4900000, reg = page + 0x54;
    const QByteArray path = ZovPathNative(QStringLiteral("/dev/mem"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/mem"), QByteArray()));
    QFile file(QString::fromLocal8Bit(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Reaches 4096 bytes past the start of the page, so the register at offset 0x54 lies well
    // inside the file.
    QVERIFY(file.resize(page + 4096));
    QVERIFY(file.seek(reg));
    QCOMPARE(file.write(reinterpret_cast<const char *>(&start), 4), qint64(4));
    // Closing writes the value out, so the window finds it when it opens the path, and the time
    // read below is that of the finished file.
    file.close();
    // Opens the file anew for each reading, so no buffered value is returned. A failed open or
    // seek yields 0, which no row expects.
    auto readRegister = [&] {
        QFile f(QString::fromLocal8Bit(path));
        quint32 value = 0;
        if (f.open(QIODevice::ReadOnly) && f.seek(reg))
            f.read(reinterpret_cast<char *>(&value), 4);
        return value;
    };
    // The baseline for the rows that must not write: an equal value alone would not show that the
    // file was left untouched.
    const QDateTime before = QFileInfo(file).lastModified();

    if (env != "-")
        qputenv("VYRTVOUT", env);
    // Connecting must leave the register alone; only the link changes it.
    makeWindow(1, 3 | 0x400000);
    QCOMPARE(readRegister(), start);
    m_window->onLinkStatusChange(2, 4);
    QCOMPARE(readRegister(), whileLinked);
    // The second 4 must not save the changed value as the one to restore. If it did, 0x12345674
    // would come back below instead of 0x12345678.
    m_window->onLinkStatusChange(2, 4);
    QCOMPARE(readRegister(), whileLinked);
    m_window->onLinkStatusChange(2, 8);
    QCOMPARE(readRegister(), start);
    // With the variable unset or empty the register is not even read, let alone written.
    if (env == "-" || env.isEmpty()) {
        QCOMPARE(QFileInfo(file).lastModified(), before);
        QCOMPARE(LogCapture::countStartingWith(QStringLiteral("read vyr cvbs out clock value:")), 0);
    } else {
        // One of each, although 4 came twice: the clock is changed once per link and restored
        // once.
        QCOMPARE(LogCapture::countStartingWith(QStringLiteral("modify cvbs out clock:")), 1);
        QCOMPARE(LogCapture::countStartingWith(QStringLiteral("restory cvbs out clock:")), 1);
    }
}

void tst_MirrLinkWindow::admission_data()
{
    QTest::addColumn<unsigned>("linkedApp");
    QTest::addColumn<bool>("shown");

    QTest::newRow("none") << 0u << true;
    // The mirroring app itself may hold the link tag; only another linked app keeps the window
    // from showing.
    QTest::newRow("mirroring") << 11u << true;
    QTest::newRow("HiCar") << 29u << false;
    QTest::newRow("CarLife") << 4u << false;
}

void tst_MirrLinkWindow::admission()
{
    QFETCH(unsigned, linkedApp);
    QFETCH(bool, shown);

    // Done by hand, since makeWindow() waits for the foreground, which a refused window does not
    // reach.
    writeFactory(1);
    app()->setTag(APP_TAG_LINKED_APP, linkedApp);
    m_window = new MirrLinkWindow;
    QElapsedTimer clock;
    // Started before the window shows, so the measured time covers the whole life of the alert.
    clock.start();
    m_window->setVisible(true);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->isVisible(), shown);

    TipsDialog *alert = nullptr;
    for (TipsDialog *dialog : ZovWindowManager::instance()->findChildren<TipsDialog *>()) {
        // An admitted window may have its own tips dialog up, as no phone is plugged in here. It
        // is told apart by its parent.
        if (dialog->isVisible() && dialog->parent() != m_window)
            alert = dialog;
    }
    QCOMPARE(alert != nullptr, !shown);
    if (shown)
        return;
    QStringList texts;
    for (QLabel *label : alert->findChildren<QLabel *>())
        texts << label->text();
    // The text starts with the title of the app that holds the link, so it differs between the two
    // refused rows.
    QVERIFY2(texts.contains(AppTitleFromAppId(linkedApp) + QStringLiteral(" is connected, please disconnect and try again")),
             qPrintable(texts.join('|')));
    // The alert has to close by itself, without a click: within 5 seconds, but no sooner than
    // about 2 seconds after the attempt to show.
    QTRY_VERIFY_WITH_TIMEOUT(!alert->isVisible(), 5000);
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
}

ZOV_TEST_MAIN(tst_MirrLinkWindow)
#include "tst_MirrLinkWindow.moc"
