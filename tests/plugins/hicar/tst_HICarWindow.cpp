#include "ConnectFaileForm.h"
#include "ConnectTipsForm.h"
#include "ConnectingForm.h"
#include "DialogTestScreen.h"
#include "HICarWindow.h"
#include "HiCarTestSupport.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "ui_ConnectTipsForm.h"
#include "ui_ConnectingForm.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"

#include <QScopeGuard>
#include <QTest>

#include <QLabel>
#include <QTouchEvent>

// The HiCar window: link statuses driving forms, flags, status bar, tag and
// notices; link-state requests; keys, mouse records and touch XML to the
// phone side; the admission check on showing.

namespace {

// One call of requestTouchStatus(), its arguments in their order. phase holds the argument named
// touchType there: in touchXml_data() 1 goes with a begin, 2 with an update and 3 with an end.
struct TouchRequest {
    int linkType;
    int phase;
    QString text;
};
// Global because the ZovLink member below, which fills it, knows nothing of the test object.
// init() empties it before each row, and touchXml() does so again after the begin event it may
// have to send first.
QList<TouchRequest> g_touchRequests;

} // namespace

// The link client has no service for the HiCar link types and passes their
// touch requests nowhere; the test program's own definition takes the call
// so the window's requests can be seen.
void ZovLink::requestTouchStatus(int linkType, int touchType, const QString &document)
{
    g_touchRequests.append({ linkType, touchType, document });
}

using Points = QList<QPair<QPointF, int>>;   // position, Qt point state
// QTest::addColumn<Points>() and QFETCH pass the value through Qt's meta-type system, which needs
// this declaration. The alias also keeps the comma inside QPair out of the macro's argument.
Q_DECLARE_METATYPE(Points)

class tst_HICarWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTipsOnFirstShow();
    void statusTable_data();
    void statusTable();
    void stateChanges_data();
    void stateChanges();
    void homeAndBack_data();
    void homeAndBack();
    void failureInBackground_data();
    void failureInBackground();
    void linkedInBackground_data();
    void linkedInBackground();
    void keys_data();
    void keys();
    void mouse_data();
    void mouse();
    void screenTouchReachesAdapter();
    void touchXml_data();
    void touchXml();
    void admission_data();
    void admission();
    void retryOnShow_data();
    void retryOnShow();
    void notices();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    HICarWindow *makeWindow();
    QStringList linkNotices() const;
    QStringList formsShown(bool toWindow) const;

    // Owned by the test: created in makeWindow() or in a test function, deleted in cleanup(),
    // which runs after a failed check too. No window outlives its data row.
    HICarWindow *m_window = nullptr;
};

void tst_HICarWindow::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray()));
    // App 29's hand-over goes to a stub here; app 3 (a stub) logs the broadcasts.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Duovane")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    // Brings the Bluetooth stub up now. linkNotices() reads the broadcasts from that stub's log,
    // so the stub has to be there before the first one is sent.
    ZovEvent load(APP_ID_MAIN, APP_ID_BLUETOOTH, ZOV_EVENT_NOTIFY);
    app()->dispatchZovEvent(&load);
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Runs before every data row, not just once for each function. The MAC belongs to the baseline
// because the window does not show without one, as the "MAC unknown" row of admission() checks.
void tst_HICarWindow::init()
{
    app()->setTag(APP_TAG_APP_STATE, 3);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    app()->setTag(APP_TAG_BT_NOT_USABLE, 0);
    app()->setTag(APP_TAG_BT_MAC, QStringLiteral("00:1a:7d:da:71:13"));
    app()->received.clear();
    VyrAdaptStandIn::clear();
    ZovTest::clearStubLog();
    g_touchRequests.clear();
}

void tst_HICarWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    // Delivers what is still posted once the window is gone. Left in the queue, it would turn up
    // in the records of the next row, after init() had cleared them.
    QCoreApplication::sendPostedEvents();
}

// A window shown in the foreground, with its skin and first requests done.
HICarWindow *tst_HICarWindow::makeWindow()
{
    m_window = new HICarWindow;
    m_window->setVisible(true);
    // On failure QTRY_VERIFY leaves its function with a plain return, which does not compile in a
    // function that returns a value, so a lambda takes that return. makeWindow() therefore goes on
    // after a failure and still returns the window.
    [&] { QTRY_VERIFY(m_window->isAppForeground() && m_window->isAdvertising()); }();
    // Showing the window causes traffic of its own, such as the advertising call and the audio
    // request checked in showsTipsOnFirstShow(). What is queued has to be delivered before the
    // records are cleared; the other way round it would be counted as the test's own.
    QCoreApplication::sendPostedEvents();
    VyrAdaptStandIn::clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    return m_window;
}

// The link notices (0x500A) every app received, as their second parameter.
QStringList tst_HICarWindow::linkNotices() const
{
    // A notice may still be queued, and the stub can log it only once it is delivered.
    QCoreApplication::sendPostedEvents();
    QStringList values;
    // The log line gives the event type, source 29, target 0, the notice code and then the second
    // parameter. All that follows the prefix is kept, so a value of "1" compares equal only if the
    // stub logged nothing more after it, such as a bytes= field.
    const QString prefix = QStringLiteral("BlueTooth event %1 29 0 %2 ").arg(int(ZOV_EVENT_NOTIFY))
                                   .arg(int(APP_NOTIFY_HICAR_LINKCHANGE));
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            values << line.mid(prefix.size()).trimmed();
    }
    return values;
}

// The connection forms on screen ("tips", "connecting", "failed"), or the
// ones that would be once the window shows (toWindow).
QStringList tst_HICarWindow::formsShown(bool toWindow) const
{
    QStringList shown;
    // A form's pointer can be null, which counts as not shown. isVisibleTo(m_window) leaves out
    // whether the window itself is visible, so it also answers for a hidden window, while
    // isVisible() needs both on screen. The names come in a fixed order, and comparing the whole
    // list also proves that no second form is up.
    auto check = [&](QWidget *form, const char *name) {
        if (form && (toWindow ? form->isVisibleTo(m_window) : form->isVisible()))
            shown << QLatin1String(name);
    };
    check(m_window->connectTipsForm(), "tips");
    check(m_window->connectingForm(), "connecting");
    check(m_window->connectFaileForm(), "failed");
    return shown;
}

// Creates the window itself, since makeWindow() would clear the very records that are checked
// here.
void tst_HICarWindow::showsTipsOnFirstShow()
{
    m_window = new HICarWindow;
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isAdvertising());
    QCOMPARE(m_window->windowTitle(), AppTitleFromAppId(APP_ID_HICAR));
    // The window's own link type is 16, and touch XML goes out under it. The adapter's link-state
    // and key calls carry 9 instead, and statuses are accepted on either number.
    QCOMPARE(m_window->connectType(), 16);
    QVERIFY(m_window->linkObject() == ZovLink::instance());
    QVERIFY(m_window->connectTipsForm() && m_window->connectTipsForm()->isVisible());
    // The wireless page with the code boxes.
    QVERIFY(m_window->connectTipsForm()->form()->widgetWireless->isVisible());
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_advertisement"), QStringList { "1" });
    // Mode app, then the audio channel.
    QVERIFY(!app()->windowRequests().filter(QStringLiteral("29 0x1000")).isEmpty());
    // Other events arrive on showing as well, so the list is searched for the audio request and
    // not compared as a whole.
    bool audio = false;
    for (const TestHostApp::Received &r : app()->received)
        audio |= r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == 29 && r.p1 == ZOV_AUDIO_UNMUTE;
    QVERIFY(audio);
    QVERIFY(m_window->isModeApp());
    QVERIFY(!m_window->isLongLiveApp());
    QVERIFY(!m_window->isVideoAppBkTransparent());
}

void tst_HICarWindow::statusTable_data()
{
    QTest::addColumn<QList<int>>("statuses");     // HiCar statuses, in order (type 9)
    QTest::addColumn<int>("lastType");            // link type of the last one
    QTest::addColumn<quint64>("appState");
    QTest::addColumn<int>("linkState");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("form");            // the one form on screen, "" none
    QTest::addColumn<bool>("statusBar");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("notices");

    const quint64 on = 3;
    // connecting and linking
    QTest::newRow("3 connecting") << QList<int> { 3 } << 9 << on << 3 << false << "connecting" << true << true
                                  << QStringList { "9 3" } << QStringList();
    QTest::newRow("4 linked") << QList<int> { 4 } << 9 << on << 4 << true << "" << false << true
                              << QStringList { "9 32" } << QStringList { "1" };
    // Bit 8 of the app state means lights on and picks the request sent on linking: state 3 has it
    // clear and gives "9 32" in the row above, 3 | 8 = 11 gives "9 31".
    QTest::newRow("4 linked, lights on") << QList<int> { 4 } << 9 << quint64(3 | 8) << 4 << true << "" << false << true
                                         << QStringList { "9 31" } << QStringList { "1" };
    // The second 4 changes nothing, so two statuses still make one request and one notice.
    QTest::newRow("4 twice") << QList<int> { 4, 4 } << 9 << on << 4 << true << "" << false << true
                             << QStringList { "9 32" } << QStringList { "1" };
    // The last status comes in on type 16 and links the window just as one on 9 does, but the
    // request still goes out under 9.
    QTest::newRow("3 then 4 on type 16") << QList<int> { 3, 4 } << 16 << on << 4 << true << "" << false << true
                                         << QStringList { "9 3", "9 32" } << QStringList { "1" };
    // the link going down
    QTest::newRow("4 then 5") << QList<int> { 4, 5 } << 9 << on << 5 << false << "tips" << true << false
                              << QStringList { "9 32" } << QStringList { "1", "0" };
    // A lost link takes the window off the screen and leaves the tips form ready for its next
    // show, which is why a form is expected together with visible false. The two notices are the
    // link coming up, 1, and going down, 0.
    QTest::newRow("4 then 8") << QList<int> { 4, 8 } << 9 << on << 8 << false << "tips" << true << false
                              << QStringList { "9 32" } << QStringList { "1", "0" };
    // Without a link before it, 5 is a failed attempt and not a lost link: the window stays and
    // shows the failure form. No notice goes out, as the linked flag has not changed.
    QTest::newRow("5 not linked") << QList<int> { 5 } << 9 << on << 5 << false << "failed" << true << true
                                  << QStringList() << QStringList();
    // A new attempt has to replace the failure form, not come up beside it.
    QTest::newRow("5 then 3 again") << QList<int> { 5, 3 } << 9 << on << 3 << false << "connecting" << true << true
                                    << QStringList { "9 3" } << QStringList();
    // statuses that leave the link state
    QTest::newRow("2 with connect type 16") << QList<int> { 3, 2 } << 9 << on << 3 << false << "connecting" << true
                                            << true << QStringList { "9 3" } << QStringList();
    // Status 33 concerns audio only. The link state stays at 4, and neither a second request nor a
    // second notice follows.
    QTest::newRow("33 audio") << QList<int> { 4, 33 } << 9 << on << 4 << true << "" << false << true
                              << QStringList { "9 32" } << QStringList { "1" };
    // State 2 with the tips form is what the window had before the status, so it shows that the
    // status was dropped: here because 9 is no status the window knows, in the next row because
    // type 5 is not one of its link types.
    QTest::newRow("9 unknown") << QList<int> { 9 } << 9 << on << 2 << false << "tips" << true << true
                               << QStringList() << QStringList();
    QTest::newRow("other link type") << QList<int> { 4 } << 5 << on << 2 << false << "tips" << true << true
                                     << QStringList() << QStringList();
    // home and hide from the phone
    QTest::newRow("6 goes home") << QList<int> { 4, 6 } << 9 << on << 6 << true << "" << false << false
                                 << QStringList { "9 32" } << QStringList { "1" };
    // With the reversing bit 4 set (3 | 4 = 7), status 6 is still recorded as the link state but
    // the window stays up; in the row above it goes home. The link survives both times.
    QTest::newRow("6 while reversing") << QList<int> { 4, 6 } << 9 << quint64(3 | 4) << 6 << true << "" << false
                                       << true << QStringList { "9 32" } << QStringList { "1" };
    QTest::newRow("7 hides") << QList<int> { 4, 7 } << 9 << on << 7 << true << "" << false << false
                             << QStringList { "9 32" } << QStringList { "1" };
}

void tst_HICarWindow::statusTable()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, lastType);
    QFETCH(quint64, appState);
    QFETCH(int, linkState);
    QFETCH(bool, linked);
    QFETCH(QString, form);
    QFETCH(bool, statusBar);
    QFETCH(bool, visible);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, notices);

    makeWindow();
    // Set after makeWindow(), so that the window is first shown under the state from init() and
    // only the statuses meet the row's value.
    app()->setTag(APP_TAG_APP_STATE, appState);
    ZovLink *link = ZovLink::instance();
    // Only the last status uses the row's link type, the ones before it arrive on 9. The list { 3,
    // 4 } with 16 is therefore sent as (9, 3) and then (16, 4).
    for (int i = 0; i < statuses.size(); ++i) {
        // Through the link client's signal, as the adapter's statuses arrive.
        emit link->onLinkStatusChange(i == statuses.size() - 1 ? lastType : 9, statuses.at(i));
        // The tag follows every update.
        QCOMPARE(app()->getTag(APP_TAG_HICAR_LINKED).toBool(), m_window->isLinked());
    }

    QCOMPARE(m_window->linkState(), linkState);
    QCOMPARE(m_window->isLinked(), linked);
    // The long-live flag has to follow the link exactly, so one column serves both checks.
    QCOMPARE(m_window->isLongLiveApp(), linked);
    QCOMPARE(m_window->isStatusBarVisible(), statusBar);
    // Asked relative to the window, because several rows end with the window hidden and
    // isVisible() would then be false for all three forms.
    const bool tips = m_window->connectTipsForm() && m_window->connectTipsForm()->isVisibleTo(m_window);
    const bool connecting = m_window->connectingForm() && m_window->connectingForm()->isVisibleTo(m_window);
    const bool failed = m_window->connectFaileForm() && m_window->connectFaileForm()->isVisibleTo(m_window);
    QCOMPARE(tips, form == "tips");
    QCOMPARE(connecting, form == "connecting");
    QCOMPARE(failed, form == "failed");
    if (connecting) {
        QCOMPARE(m_window->connectingForm()->form()->labTips->text(), QStringLiteral("Connecting to HUAWEI HiCar ..."));
        QVERIFY(m_window->connectingForm()->timer().isActive());
    }
    QCOMPARE(m_window->isVisible(), visible);
    QCOMPARE(HiCarTest::linkRequests(), requests);
    QCOMPARE(linkNotices(), notices);
}

// states is the whole app state after the change, changed the mask of bits that flipped. "lights
// off" is thus states 3 with changed 8: the bit is named in the mask but clear in the state.
void tst_HICarWindow::stateChanges_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("lights on") << true << quint64(3 | 8) << quint64(8) << QStringList { "9 31" };
    QTest::newRow("lights off") << true << quint64(3) << quint64(8) << QStringList { "9 32" };
    QTest::newRow("lights, not linked") << false << quint64(3 | 8) << quint64(8) << QStringList();
    QTest::newRow("reversing starts") << true << quint64(3 | 4) << quint64(4) << QStringList { "9 6" };
    QTest::newRow("reversing ends") << true << quint64(3) << quint64(4) << QStringList { "9 3" };
    QTest::newRow("reversing, not linked") << false << quint64(3 | 4) << quint64(4) << QStringList();
    // With a mask of 4 | 8 = 12 nothing is expected, although each bit alone makes a request. A
    // change of lights or reversing counts only when it comes by itself.
    QTest::newRow("both bits") << true << quint64(3 | 4 | 8) << quint64(4 | 8) << QStringList();
    QTest::newRow("other bit") << true << quint64(3 | 0x800000) << quint64(0x800000) << QStringList();
}

void tst_HICarWindow::stateChanges()
{
    QFETCH(bool, linked);
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(QStringList, requests);

    makeWindow();
    if (linked)
        m_window->onLinkStatusChange(9, 4);
    // Linking has just made a request of its own, "9 32", which must not be counted with those of
    // the state change.
    VyrAdaptStandIn::clear();

    app()->setTag(APP_TAG_APP_STATE, states);
    ZovEvent event(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_APP_STATE);
    event.setParams(states, changed);
    // The change is offered twice, as an event to the window and by the direct call after it, yet
    // at most one request is expected. The two ways must not both send.
    QCoreApplication::sendEvent(m_window, &event);
    m_window->zovAppStateChange(states, changed);
    QCOMPARE(HiCarTest::linkRequests(), requests);
}

// Leaving by home() or back() makes a request only while a phone is linked: "9 6" for home, "9 7"
// for back. Advertising follows another rule: back() turns it off with or without a link, home()
// leaves it on.
void tst_HICarWindow::homeAndBack_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("advertising");

    QTest::newRow("home, linked") << true << true << QStringList { "9 6" } << QStringList();
    QTest::newRow("home, not linked") << false << true << QStringList() << QStringList();
    QTest::newRow("back, linked") << true << false << QStringList { "9 7" } << QStringList { "0" };
    QTest::newRow("back, not linked") << false << false << QStringList() << QStringList { "0" };
}

void tst_HICarWindow::homeAndBack()
{
    QFETCH(bool, linked);
    QFETCH(bool, home);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, advertising);

    makeWindow();
    if (linked)
        m_window->onLinkStatusChange(9, 4);
    // Puts the connecting form up in every row, so that there is one for leaving to take down and
    // connectingForm() is not null in the check below.
    m_window->showConnectingTips(QString(), true);
    VyrAdaptStandIn::clear();

    if (home)
        m_window->home();
    else
        m_window->back();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->connectingForm()->isVisibleTo(m_window));
    QCOMPARE(HiCarTest::linkRequests(), requests);
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_advertisement"), advertising);

    // Back in front: advertising is switched on only if leaving turned it off.
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isAppForeground());
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_window->isAdvertising());
    // The calls are not cleared after leaving, so the list covers the whole trip: after back() it
    // is "0" from leaving and "1" from showing again, after home() it stays empty.
    const QStringList again = advertising.isEmpty() ? QStringList() : QStringList { "0", "1" };
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_advertisement"), again);
}

// The link fails while the window is in the background; when it shows again
// only the connect-tips form is there, whatever phone is present.
void tst_HICarWindow::failureInBackground_data()
{
    QTest::addColumn<int>("leave");        // status that took the window away
    QTest::addColumn<quint64>("states");

    // In retryOnShow_data() the same two phone bits make the window send the access point notice
    // when it is shown. Here they must not bring up any form but the tips.
    QTest::newRow("home, Bluetooth phone") << 6 << quint64(3 | 0x800000);
    QTest::newRow("home, Android phone on USB") << 6 << quint64(3 | 0x400000);
    QTest::newRow("home, no phone") << 6 << quint64(3);
    QTest::newRow("hidden, Bluetooth phone") << 7 << quint64(3 | 0x800000);
}

void tst_HICarWindow::failureInBackground()
{
    QFETCH(int, leave);
    QFETCH(quint64, states);

    makeWindow();
    app()->setTag(APP_TAG_APP_STATE, states);
    ZovLink *link = ZovLink::instance();
    emit link->onLinkStatusChange(9, 4);
    QCOMPARE(formsShown(true), QStringList());
    emit link->onLinkStatusChange(9, leave);
    QVERIFY(!m_window->isVisible());
    emit link->onLinkStatusChange(9, 5);
    QVERIFY(!m_window->isLinked());
    // The window is hidden, so this asks what it would show. 5 leads to the tips and not to the
    // failure form, because the link was up when it arrived.
    QCOMPARE(formsShown(true), QStringList { "tips" });

    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isAppForeground() && m_window->isAdvertising());
    QCoreApplication::sendPostedEvents();
    // Asked again with the window on screen and its posted events delivered, since a retry made on
    // showing could still have changed the form.
    QCOMPARE(formsShown(false), QStringList { "tips" });
}

void tst_HICarWindow::linkedInBackground_data()
{
    QTest::addColumn<unsigned>("modeApp");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("audioRequests");

    // HiCar is app 29, so a mode app of 1 is another one. "9 32" is the usual request on linking
    // with the lights off; "9 7" is the one that back() makes too.
    QTest::newRow("another mode app") << 1u << QStringList { "9 32", "9 7" } << 1;
    QTest::newRow("HiCar the mode app") << 29u << QStringList { "9 32" } << 0;
}

// Linked again while the window is away: unless HiCar is the mode app, the
// phone is asked to leave its screen and the audio is taken.
void tst_HICarWindow::linkedInBackground()
{
    QFETCH(unsigned, modeApp);
    QFETCH(QStringList, requests);
    QFETCH(int, audioRequests);

    makeWindow();
    ZovLink *link = ZovLink::instance();
    // Status 7 hides the window with the link still up, then 5 ends the link. The window stays
    // hidden, so the next 4 reaches it in the background and unlinked.
    emit link->onLinkStatusChange(9, 4);
    emit link->onLinkStatusChange(9, 7);
    emit link->onLinkStatusChange(9, 5);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->isLinked());
    VyrAdaptStandIn::clear();
    // Delivered first and cleared after, or an audio request still queued from the first link
    // would be counted for the second.
    QCoreApplication::sendPostedEvents();
    app()->received.clear();
    app()->modeApp = modeApp;
    // The application object is shared by all the tests, and a failed check returns from the
    // function early. The guard puts 1 back on every way out.
    const auto restore = qScopeGuard([this] { app()->modeApp = 1; });

    emit link->onLinkStatusChange(9, 4);
    QVERIFY(m_window->isLinked());
    QCOMPARE(HiCarTest::linkRequests(), requests);
    QCoreApplication::sendPostedEvents();
    int audio = 0;
    for (const TestHostApp::Received &event : qAsConst(app()->received)) {
        if (event.type == ZOV_EVENT_AUDIO_REQUEST && event.source == APP_ID_HICAR && event.p1 == ZOV_AUDIO_UNMUTE)
            ++audio;
    }
    QCOMPARE(audio, audioRequests);
}

void tst_HICarWindow::keys_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    // An entry is link type 9, a 0 and the key's code. Each row sends a press and a release, so a
    // single entry also means that the two together make one call, not two.
    QTest::addColumn<QStringList>("sent");

    // the key table
    QTest::newRow("Home") << true << int(Qt::Key_Home) << false << QStringList { "9 0 2" };
    QTest::newRow("Back") << true << int(Qt::Key_Back) << false << QStringList { "9 0 3" };
    QTest::newRow("VoiceDial") << true << int(Qt::Key_VoiceDial) << false << QStringList { "9 0 4" };
    QTest::newRow("MediaPlay") << true << int(Qt::Key_MediaPlay) << false << QStringList { "9 0 5" };
    QTest::newRow("MediaPause") << true << int(Qt::Key_MediaPause) << false << QStringList { "9 0 6" };
    QTest::newRow("MediaNext") << true << int(Qt::Key_MediaNext) << false << QStringList { "9 0 7" };
    QTest::newRow("MediaPrevious") << true << int(Qt::Key_MediaPrevious) << false << QStringList { "9 0 8" };
    QTest::newRow("Call") << true << int(Qt::Key_Call) << false << QStringList { "9 0 9" };
    QTest::newRow("Hangup") << true << int(Qt::Key_Hangup) << false << QStringList { "9 0 10" };
    QTest::newRow("Go") << true << int(Qt::Key_Go) << false << QStringList { "9 0 11" };
    QTest::newRow("TogglePlayPause") << true << int(Qt::Key_MediaTogglePlayPause) << false << QStringList { "9 0 160" };
    QTest::newRow("Up") << true << int(Qt::Key_Up) << false << QStringList { "9 0 164" };
    QTest::newRow("Down") << true << int(Qt::Key_Down) << false << QStringList { "9 0 165" };
    QTest::newRow("Left") << true << int(Qt::Key_Left) << false << QStringList { "9 0 166" };
    QTest::newRow("Right") << true << int(Qt::Key_Right) << false << QStringList { "9 0 167" };
    QTest::newRow("Launch5") << true << int(Qt::Key_Launch5) << false << QStringList { "9 0 170" };
    QTest::newRow("Launch6") << true << int(Qt::Key_Launch6) << false << QStringList { "9 0 171" };
    QTest::newRow("Enter") << true << int(Qt::Key_Enter) << false << QStringList { "9 0 172" };
    // Select shares code 172 with Enter; every other code in the table belongs to one key.
    QTest::newRow("Select") << true << int(Qt::Key_Select) << false << QStringList { "9 0 172" };
    // dropped while linked
    QTest::newRow("auto-repeated Up") << true << int(Qt::Key_Up) << true << QStringList();
    QTest::newRow("unmapped A") << true << int(Qt::Key_A) << false << QStringList();
    QTest::newRow("unmapped Escape") << true << int(Qt::Key_Escape) << false << QStringList();
    // not linked: the window's own handling
    QTest::newRow("Up, not linked") << false << int(Qt::Key_Up) << false << QStringList();
    QTest::newRow("Escape, not linked") << false << int(Qt::Key_Escape) << false << QStringList();
}

void tst_HICarWindow::keys()
{
    QFETCH(bool, linked);
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    QFETCH(QStringList, sent);

    makeWindow();
    if (linked)
        m_window->onLinkStatusChange(9, 4);
    VyrAdaptStandIn::clear();

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_window, &release);
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_key_value_change"), sent);
    // Escape reaches the window's base only while not linked: it goes back.
    if (key == Qt::Key_Escape)
        QCOMPARE(m_window->isVisible(), linked);
}

void tst_HICarWindow::mouse_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QStringList>("records");

    // The first argument is the action: 0 for the press, 2 for the move, 1 for the release. The
    // coordinates are the window's own and come through unchanged.
    QTest::newRow("linked") << true
        << QStringList { HiCarTest::touchRecord(0, 120, 45), HiCarTest::touchRecord(2, 300, 410),
                         HiCarTest::touchRecord(1, 799, 479) };
    QTest::newRow("not linked") << false << QStringList();
}

void tst_HICarWindow::mouse()
{
    QFETCH(bool, linked);
    QFETCH(QStringList, records);

    makeWindow();
    if (linked)
        m_window->onLinkStatusChange(9, 4);
    else
        m_window->showConnectingTips(QString(), false);
    VyrAdaptStandIn::clear();

    // What the window server delivers for a touch on the screen.
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(120, 45));
    QTest::mouseMove(m_window, QPoint(300, 410));
    // Built by hand with the left button held, so that one move is sure to arrive. It has the same
    // position as QTest's move, so both give equal records and removeDuplicates() leaves one.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 410), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(799, 479));
    QStringList sent = HiCarTest::adapterCalls("vyr_hicar_touch_state_change");
    sent.removeDuplicates();   // QTest's own move may or may not arrive
    QCOMPARE(sent, records);
}

// A touch on the screen: the window takes no touch events, so Qt makes
// mouse events of it, and those reach the adapter as its touch record.
void tst_HICarWindow::screenTouchReachesAdapter()
{
    static QTouchDevice *device = QTest::createTouchDevice();
    makeWindow();
    m_window->onLinkStatusChange(9, 4);
    VyrAdaptStandIn::clear();
    QWidget *top = m_window->window();
    // The touch is given to the top-level widget in that widget's coordinates. Adding the window's
    // origin there makes 200, 150 come out as 200, 150 inside the window.
    const QPoint origin = m_window->mapTo(top, QPoint(0, 0));
    // Each temporary sends its touch event when it is destroyed at the end of its statement. These
    // are therefore three events, begin, update and end, and not one sequence sent at once.
    QTest::touchEvent(top, device).press(0, origin + QPoint(200, 150), top);
    QTest::touchEvent(top, device).move(0, origin + QPoint(220, 160), top);
    QTest::touchEvent(top, device).release(0, origin + QPoint(220, 160), top);
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_touch_state_change"),
             (QStringList { HiCarTest::touchRecord(0, 200, 150), HiCarTest::touchRecord(2, 220, 160),
                            HiCarTest::touchRecord(1, 220, 160) }));
    // The XML path has to stay idle, or the phone side would be given the same touch twice.
    QVERIFY(g_touchRequests.isEmpty());
}

void tst_HICarWindow::touchXml_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("points");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("xml");

    // State is the number of the Qt point state: 1 pressed, 2 moved, 4 stationary, 8 released. It
    // belongs to the point and is separate from the phase, which belongs to the event.
    const QString one = QStringLiteral(
        "<TouchEvent>\n <TouchPoint>\n  <Index:0>\n   <State>%1</State>\n   <X>%2</X>\n   <Y>%3</Y>\n"
        "  </Index:0>\n </TouchPoint>\n</TouchEvent>\n");
    QTest::newRow("begin, halves round up") << int(QEvent::TouchBegin)
        << Points { { QPointF(120.4, 45.5), Qt::TouchPointPressed } } << true << 1 << one.arg(1).arg(120).arg(46);
    // Halves go up below zero as well, which is floor(v + 0.5): -3.5 + 0.5 gives -3. In the next
    // row -3.6 + 0.5 = -3.1, whose floor is -4.
    QTest::newRow("update, negative half") << int(QEvent::TouchUpdate)
        << Points { { QPointF(-3.5, 10.49), Qt::TouchPointMoved } } << true << 2 << one.arg(2).arg(-3).arg(10);
    QTest::newRow("update, negative below half") << int(QEvent::TouchUpdate)
        << Points { { QPointF(-3.6, 0), Qt::TouchPointStationary } } << true << 2 << one.arg(4).arg(-4).arg(0);
    // Rounding takes 799.5 and 479.5 to 800 and 480, and the values are expected as they are, with
    // no upper limit applied.
    QTest::newRow("end, released") << int(QEvent::TouchEnd)
        << Points { { QPointF(799.5, 479.5), Qt::TouchPointReleased } } << true << 3 << one.arg(8).arg(800).arg(480);
    // The index is the point's place in the list. Neither the position nor the state reorders the
    // points: the moved one at x 600 stays ahead of the pressed one at x 100.
    QTest::newRow("two points in list order") << int(QEvent::TouchUpdate)
        << Points { { QPointF(600, 300), Qt::TouchPointMoved }, { QPointF(100, 200), Qt::TouchPointPressed } }
        << true << 2
        << QStringLiteral("<TouchEvent>\n <TouchPoint>\n"
                          "  <Index:0>\n   <State>2</State>\n   <X>600</X>\n   <Y>300</Y>\n  </Index:0>\n"
                          "  <Index:1>\n   <State>1</State>\n   <X>100</X>\n   <Y>200</Y>\n  </Index:1>\n"
                          " </TouchPoint>\n</TouchEvent>\n");
    // Empty XML means that no request is expected; touchXml() then returns before it looks at the
    // phase, so the 0 is only a filler. The same holds for the row without points.
    QTest::newRow("not linked") << int(QEvent::TouchBegin)
        << Points { { QPointF(10, 10), Qt::TouchPointPressed } } << false << 0 << QString();
    QTest::newRow("no points") << int(QEvent::TouchUpdate) << Points() << true << 0 << QString();
}

void tst_HICarWindow::touchXml()
{
    QFETCH(int, type);
    QFETCH(Points, points);
    QFETCH(bool, linked);
    QFETCH(int, phase);
    QFETCH(QString, xml);

    // Static, so that all data rows share one device and do not register a new one each time.
    static QTouchDevice *device = QTest::createTouchDevice();
    makeWindow();
    if (linked)
        m_window->onLinkStatusChange(9, 4);

    QList<QTouchEvent::TouchPoint> touchPoints;
    Qt::TouchPointStates states;
    // Ids in reverse of the list order: the order of the list counts.
    int id = points.size();
    for (const auto &p : points) {
        // Two points get the ids 2 and 1, while the XML must number them 0 and 1.
        QTouchEvent::TouchPoint point(id--);
        point.setPos(p.first);
        point.setState(Qt::TouchPointState(p.second));
        touchPoints << point;
        // The event carries the union of its points' states beside the points themselves; for one
        // moved and one pressed point that is 2 | 1 = 3.
        states |= Qt::TouchPointState(p.second);
    }
    // As on a platform whose window system delivers touch events to it.
    m_window->setAttribute(Qt::WA_AcceptTouchEvents);
    if (type != QEvent::TouchBegin) {
        // Qt delivers updates and ends to the widget that took the begin.
        QTouchEvent::TouchPoint first(1);
        first.setState(Qt::TouchPointPressed);
        QTouchEvent begin(QEvent::TouchBegin, device, Qt::NoModifier, Qt::TouchPointPressed, { first });
        QVERIFY(QCoreApplication::sendEvent(m_window, &begin));
        // The begin may have made a request of its own, and only the event under test is to be
        // counted.
        g_touchRequests.clear();
    }
    QTouchEvent event(QEvent::Type(type), device, Qt::NoModifier, states, touchPoints);
    event.setAccepted(false);
    QVERIFY(QCoreApplication::sendEvent(m_window, &event));   // consumed in every case

    if (xml.isEmpty()) {
        QVERIFY(g_touchRequests.isEmpty());
        return;
    }
    QCOMPARE(g_touchRequests.size(), 1);
    QCOMPARE(g_touchRequests.at(0).linkType, 16);
    QCOMPARE(g_touchRequests.at(0).phase, phase);
    QCOMPARE(g_touchRequests.at(0).text, xml);
    // The touch path is not the adapter's pointer input.
    QVERIFY(HiCarTest::adapterCalls("vyr_hicar_touch_state_change").isEmpty());
}

// The two refusals look different to the user: a link held by another app brings up an alert, a
// missing MAC leaves only a line in the log. A linked app of 29 is HiCar itself and does not stand
// in the way.
void tst_HICarWindow::admission_data()
{
    QTest::addColumn<unsigned>("linkedApp");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("alert");

    QTest::newRow("no link") << 0u << "00:1a:7d:da:71:13" << true << false;
    QTest::newRow("HiCar linked") << 29u << "00:1a:7d:da:71:13" << true << false;
    QTest::newRow("CarPlay linked") << 4u << "00:1a:7d:da:71:13" << false << true;
    QTest::newRow("mirroring linked") << 11u << "00:1a:7d:da:71:13" << false << true;
    // Refused at a later point than the rows above: the window stays hidden, but it has already
    // taken the link client, so linkObject() is set although shown is false.
    QTest::newRow("MAC unknown") << 0u << "" << false << false;
}

void tst_HICarWindow::admission()
{
    QFETCH(unsigned, linkedApp);
    QFETCH(QString, mac);
    QFETCH(bool, shown);
    QFETCH(bool, alert);

    app()->setTag(APP_TAG_LINKED_APP, linkedApp);
    app()->setTag(APP_TAG_BT_MAC, mac);
    m_window = new HICarWindow;
    // Set for the empty MAC only, because QTest fails a test when a message announced with
    // ignoreMessage() does not come.
    if (mac.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, "Bluetooth is not inited, cannot start hicar");
    QElapsedTimer clock;
    // Started before the alert can appear, so the time measured at the end is never shorter than
    // the alert's time on screen.
    clock.start();
    m_window->setVisible(true);
    QCoreApplication::processEvents();

    QCOMPARE(m_window->isVisible(), shown);
    // The link client is taken after the other-link check only.
    QCOMPARE(m_window->linkObject() != nullptr, !alert);

    TipsDialog *tips = nullptr;
    // A dialog can exist as a child without being on screen, and only a visible one counts as the
    // alert.
    for (TipsDialog *dialog : ZovWindowManager::instance()->findChildren<TipsDialog *>()) {
        if (dialog->isVisible())
            tips = dialog;
    }
    QCOMPARE(tips != nullptr, alert);
    if (!alert)
        return;
    QStringList texts;
    for (QLabel *label : tips->findChildren<QLabel *>())
        texts << label->text();
    // The title comes from linkedApp, so the alert must name the app that holds the link, 4 or 11,
    // and not HiCar.
    QVERIFY2(texts.contains(AppTitleFromAppId(linkedApp) + QStringLiteral(" is connected, please disconnect and try again")),
             qPrintable(texts.join('|')));
    // The alert has to close without any input within 5 s. The check after it sets the lower
    // bound: 2000 ms less 5 % is 1900 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!tips->isVisible(), 5000);
    // 2000 ms on a coarse timer, which may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
}

void tst_HICarWindow::retryOnShow_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("btNotUsable");
    QTest::addColumn<bool>("accessPoint");

    QTest::newRow("no phone") << quint64(3) << 0 << false;
    QTest::newRow("Android phone on USB") << quint64(3 | 0x400000) << 0 << true;
    QTest::newRow("Bluetooth phone") << quint64(3 | 0x800000) << 0 << true;
    // The same state as the row above with only the tag changed: a Bluetooth phone does not count
    // while Bluetooth is marked as not usable.
    QTest::newRow("Bluetooth phone, not usable") << quint64(3 | 0x800000) << 1 << false;
}

void tst_HICarWindow::retryOnShow()
{
    QFETCH(quint64, states);
    QFETCH(int, btNotUsable);
    QFETCH(bool, accessPoint);

    // Both tags have to be in place before the window is shown, because it decides on the retry
    // while showing. That is also why makeWindow() is not used here.
    app()->setTag(APP_TAG_APP_STATE, states);
    app()->setTag(APP_TAG_BT_NOT_USABLE, btNotUsable);
    // Announced for every row, so the message must come even with no phone present: the window
    // tries on each first show, and the phone bits decide only whether the access point notice
    // follows.
    QTest::ignoreMessage(QtDebugMsg, "HICarWindow::retryConnect()");
    m_window = new HICarWindow;
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isAdvertising());

    bool sent = false;
    for (const TestHostApp::Received &r : app()->received)
        sent |= r.type == ZOV_EVENT_NOTIFY && r.source == 29 && r.p1 == APP_NOTIFY_AP_SWITCH && r.p2 == 1;
    QCOMPARE(sent, accessPoint);
    // A retry by itself does not take the tips form away, not even with a phone present.
    QCOMPARE(m_window->connectTipsForm()->isVisibleTo(m_window), true);
}

void tst_HICarWindow::notices()
{
    makeWindow();
    ZovEvent code(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_NOTIFY);
    code.setParams(APP_NOTIFY_HICAR_PINCODE, 0);
    code.setStringParams(QStringLiteral("418203"));
    // Handed straight to the window, since a dispatched event for app 29 would go to the stub that
    // initTestCase() installed.
    m_window->zovAppNotify(&code);
    QString boxes;
    // Each box holds one digit, so reading txtCode0 to txtCode5 in turn must give back the code in
    // its order.
    for (int i = 0; i < 6; ++i)
        boxes += m_window->connectTipsForm()->findChild<QLabel *>(QStringLiteral("txtCode%1").arg(i))->text();
    QCOMPARE(boxes, QStringLiteral("418203"));

    ZovEvent at(APP_ID_BLUETOOTH, APP_ID_HICAR, ZOV_EVENT_NOTIFY);
    at.setParams(APP_NOTIFY_HICAR_BT_AT_CMD, 0);
    at.setStringParams(QStringLiteral("AT+BRSF=1"));
    m_window->zovAppNotify(&at);
    // The command comes in as text and has to reach the adapter byte for byte. adapterCalls()
    // returns bytes as hex, so the expected text is converted in the same way.
    QCOMPARE(HiCarTest::adapterCalls("VyrHicarRcvBtStackAtCmd"),
             QStringList { QString::fromLatin1(QByteArray("AT+BRSF=1").toHex()) });
    // Other codes do nothing.
    ZovEvent other(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_NOTIFY);
    other.setParams(APP_NOTIFY_WALLPAPER, 0);
    m_window->zovAppNotify(&other);
    // The one call is the AT command above. makeWindow() cleared those made on showing, so this
    // also proves that neither the pin code nor the wallpaper notice reached the adapter.
    QCOMPARE(VyrAdaptStandIn::calls().size(), size_t(1));
}

ZOV_TEST_MAIN(tst_HICarWindow)
#include "tst_HICarWindow.moc"
