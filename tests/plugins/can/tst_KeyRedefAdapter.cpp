/*
 * Feeds raw key codes into the key remappers on a simulated millisecond clock and compares the key
 * events that come out with an expected list. A table row gives the call bits, the key and the
 * hold time, and for Quellant also the app on screen; the test sets up that state, sends the key
 * and reads the key log. The factory keeps the first remapper it makes, so results depend on which
 * slots share a process: Quellant and HUD slots exclude each other, and factoryTypes must run
 * before any remapper exists.
 */
#include "KanvioTestSupport.h"
#include "KeyRedefAdapter.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QScopedPointer>
#include <QTest>

using namespace KanvioTest;

namespace {

// The remappers' millisecond clock.

} // namespace

// The key remappers: press, hold and release by call state and by the app on
// screen. One remapper per process: the Quellant and the HUD scenarios run
// in processes of their own.
class tst_KeyRedefAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void quellant_data();
    void quellant();
    void quellantFactory();
    void hud_data();
    void hud();
    void hudKeyMap();
    void factoryTypes();

private:
    // The cast is unchecked, so the process has to run with a TestHostApp as its application
    // object.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    void showApp(unsigned appId);
    // Press, auto-repeat every 100 ms and last at holdMs, release; on the
    // test clock.
    static void sendKey(KeyRedefAdapter *remapper, unsigned key, int holdMs);
    void addHudRows();

    // Created once in initTestCase and shared by all rows; each row takes its own events out with
    // takeUntilSentinel.
    KeyLog *m_keys = nullptr;
    // The window standing in for the app on screen. It survives from row to row and is replaced
    // only when a row wants another app id.
    QScopedPointer<TestWindow> m_window;
};

// Qt Test runs this once before the other slots. The window manager must be exposed first, because
// showApp later waits on its current window.
void tst_KeyRedefAdapter::initTestCase()
{
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
    // From here sendKey sets the time itself, so a hold of 1900 ms costs no real waiting.
    ZovTest::useTickClock(true);
}

// Runs before each data row as well, so call bits set by one row do not reach the next.
void tst_KeyRedefAdapter::init()
{
    app()->setTag(APP_TAG_APP_STATE, quint64(3));
}

void tst_KeyRedefAdapter::showApp(unsigned appId)
{
    if (m_window && m_window->getAppId() == appId)
        return;
    // The new window is constructed before reset() deletes the old one.
    m_window.reset(new TestWindow(appId));
    m_window->show();
    // Polls, since the window manager may take a few event loop turns to report the new window.
    QTRY_COMPARE(ZovWindowManager::getCurWindowAppId(), appId);
}

// A hold of 0 sends press and release with no repeat. A hold of 300 repeats at 100, 200 and 300
// ms, and 1699 repeats at 100 to 1600 and then at 1699. The release carries the same time as the
// last repeat.
void tst_KeyRedefAdapter::sendKey(KeyRedefAdapter *remapper, unsigned key, int holdMs)
{
    const quint64 start = ZovTest::tickClockMs();
    remapper->onKeyEvent(key, true, false);
    for (int at = 100; at - 100 < holdMs; at += 100) {
        // qMin puts the last repeat exactly at holdMs, which lets rows probe a threshold to the
        // millisecond.
        ZovTest::tickClockMs() = start + quint64(qMin(at, holdMs));
        remapper->onKeyEvent(key, true, true);
    }
    remapper->onKeyEvent(key, false, false);
    // Leaves a second between this release and the next press.
    ZovTest::tickClockMs() += 1000;
}

void tst_KeyRedefAdapter::quellant_data()
{
    // Column names and types must match the QFETCH calls in quellant(), and each row must stream
    // its values in this order, hence the u suffixes and quint64 casts.
    QTest::addColumn<uint>("appOnScreen");
    QTest::addColumn<quint64>("callBits");
    QTest::addColumn<uint>("key");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("expected");

    // Short press acts at release, a hold of 1700 ms or more at once.
    QTest::newRow("0x2F00005 short") << 2u << quint64(0) << 0x2F00005u << 0 << click(Qt::Key_Enter);
    QTest::newRow("0x2F00005 held 300 ms") << 2u << quint64(0) << 0x2F00005u << 300 << click(Qt::Key_Enter);
    QTest::newRow("0x2F00005 last repeat at 1699 ms") << 2u << quint64(0) << 0x2F00005u << 1699 << click(Qt::Key_Enter);
    QTest::newRow("0x2F00005 last repeat at 1700 ms")
            << 2u << quint64(0) << 0x2F00005u << 1700 << click(Qt::Key_VoiceDial);
    // Repeats at 1700, 1800 and 1900 ms all reach the threshold, yet one click is expected: the
    // long action fires once and the release adds nothing.
    QTest::newRow("0x2F00005 long") << 2u << quint64(0) << 0x2F00005u << 1900 << click(Qt::Key_VoiceDial);
    QTest::newRow("0x2000061 short") << 2u << quint64(0) << 0x2000061u << 0 << click(Qt::Key_Back);
    QTest::newRow("0x2000061 long") << 2u << quint64(0) << 0x2000061u << 1900 << click(Qt::Key_Down);
    QTest::newRow("0x2F00010 short") << 2u << quint64(0) << 0x2F00010u << 0 << click(Qt::Key_Home);
    QTest::newRow("0x2F00010 long") << 2u << quint64(0) << 0x2F00010u << 1900 << click(Qt::Key_Up);
    // Track keys act at press and repeat while held.
    QTest::newRow("0x2000013 music app")
            << 2u << quint64(0) << 0x2000013u << 300
            << QStringList({ press(Qt::Key_MediaPrevious), repeat(Qt::Key_MediaPrevious),
                             release(Qt::Key_MediaPrevious) });
    QTest::newRow("0x2000013 CarLife") << 5u << quint64(0) << 0x2000013u << 0 << click(Qt::Key_Launch5);
    QTest::newRow("0x2000013 Bluetooth") << 3u << quint64(0) << 0x2000013u << 0 << click(Qt::Key_Launch5);
    // The call bit wins over the app: app 5 gives Launch5 without it and Call with it.
    QTest::newRow("0x2000013 in a call") << 5u << quint64(0x1000000) << 0x2000013u << 0 << click(Qt::Key_Call);
    QTest::newRow("0x2000015 music app") << 2u << quint64(0) << 0x2000015u << 0 << click(Qt::Key_MediaNext);
    QTest::newRow("0x2000015 Android Auto") << 13u << quint64(0) << 0x2000015u << 0 << click(Qt::Key_Launch6);
    QTest::newRow("0x2000015 in a call")
            << 13u << quint64(0x2000000) << 0x2000015u << 300
            << QStringList({ press(Qt::Key_Hangup), repeat(Qt::Key_Hangup), release(Qt::Key_Hangup) });
    // Press, three repeats and release must all leave the log empty.
    QTest::newRow("key without a row") << 2u << quint64(0) << 0x2000099u << 300 << QStringList();
}

void tst_KeyRedefAdapter::quellant()
{
    QFETCH(uint, appOnScreen);
    QFETCH(quint64, callBits);
    QFETCH(uint, key);
    QFETCH(int, holdMs);
    QFETCH(QStringList, expected);

    KeyRedefAdapter *remapper = KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_Quellant);
    QVERIFY(qobject_cast<KeyRedefAdapter_Quellant *>(remapper));
    showApp(appOnScreen);
    // For a call bit of 0x1000000 the tag becomes 0x1000003. App and call state are both in place
    // before the first key event.
    app()->setTag(APP_TAG_APP_STATE, quint64(3) | callBits);
    sendKey(remapper, key, holdMs);
    QCOMPARE(m_keys->takeUntilSentinel(), expected);
}

void tst_KeyRedefAdapter::quellantFactory()
{
    KeyRedefAdapter *remapper = KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_Quellant);
    QVERIFY(qobject_cast<KeyRedefAdapter_Quellant *>(remapper));
    // The first remapper answers every later request.
    QCOMPARE(KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_HUD), remapper);
    QCOMPARE(KeyRedefAdapter::getAdapterInstance(0), remapper);
    // Delivers anything still queued; otherwise the loop below could pass merely because a posted
    // key map had not arrived yet.
    QCoreApplication::processEvents();
    for (const TestHostApp::Received &r : app()->received)
        QVERIFY(r.p1 != APP_NOTIFY_REPLACE_CTRLKEY_MAP);
}

void tst_KeyRedefAdapter::hud_data()
{
    QTest::addColumn<quint64>("callBits");
    QTest::addColumn<uint>("key");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("0x2F00001") << quint64(0) << 0x2F00001u << 0 << click(Qt::Key_MediaPrevious);
    QTest::newRow("0x2F00001 in a call") << quint64(0x1000000) << 0x2F00001u << 0 << click(Qt::Key_Call);
    QTest::newRow("0x2000002") << quint64(0) << 0x2000002u << 0 << click(Qt::Key_MediaNext);
    QTest::newRow("0x2000002 in a call") << quint64(0x2000000) << 0x2000002u << 0 << click(Qt::Key_Hangup);
    // Long press (more than 1499 ms) acts once while held, short at release.
    QTest::newRow("0x2F00003 short") << quint64(0) << 0x2F00003u << 0 << click(Qt::Key_Left);
    QTest::newRow("0x2F00003 held 500 ms") << quint64(0) << 0x2F00003u << 500 << click(Qt::Key_Left);
    QTest::newRow("0x2F00003 last repeat at 1499 ms") << quint64(0) << 0x2F00003u << 1499 << click(Qt::Key_Left);
    // The repeats fall at 1400 and then 1500 ms, so only the last one is past 1499.
    QTest::newRow("0x2F00003 last repeat at 1500 ms") << quint64(0) << 0x2F00003u << 1500 << click(Qt::Key_Up);
    QTest::newRow("0x2F00003 long") << quint64(0) << 0x2F00003u << 1700 << click(Qt::Key_Up);
    QTest::newRow("0x2F00004 short") << quint64(0) << 0x2F00004u << 0 << click(Qt::Key_Enter);
    QTest::newRow("0x2F00004 long") << quint64(0) << 0x2F00004u << 1700 << click(Qt::Key_VoiceDial);
    // Two joined click lists: this key yields a full click for the press and another for the
    // release.
    QTest::newRow("0x2F00005 at press and at release")
            << quint64(0) << 0x2F00005u << 0 << click(Qt::Key_Right) + click(Qt::Key_Right);
    QTest::newRow("0x2F00006") << quint64(0) << 0x2F00006u << 0 << click(Qt::Key_Home);
    QTest::newRow("0x2F00007") << quint64(0) << 0x2F00007u << 0 << click(Qt::Key_Back);
    QTest::newRow("key without a row") << quint64(0) << 0x2F00008u << 300 << QStringList();
}

// The HUD table has no app column, so no window is shown here.
void tst_KeyRedefAdapter::hud()
{
    QFETCH(quint64, callBits);
    QFETCH(uint, key);
    QFETCH(int, holdMs);
    QFETCH(QStringList, expected);

    KeyRedefAdapter *remapper = KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_HUD);
    QVERIFY(qobject_cast<KeyRedefAdapter_HUD *>(remapper));
    app()->setTag(APP_TAG_APP_STATE, quint64(3) | callBits);
    sendKey(remapper, key, holdMs);
    QCOMPARE(m_keys->takeUntilSentinel(), expected);
}

void tst_KeyRedefAdapter::hudKeyMap()
{
    KeyRedefAdapter *remapper = KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_HUD);
    QVERIFY(qobject_cast<KeyRedefAdapter_HUD *>(remapper));
    QCOMPARE(KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_Quellant), remapper);

    // Posted once to the main program: the steering-wheel channel's key map.
    QTRY_VERIFY(!app()->received.isEmpty());
    // Drains the queue after the first arrival, so that a second key map would be counted too.
    QCoreApplication::processEvents();
    QList<TestHostApp::Received> maps;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.p1 == APP_NOTIFY_REPLACE_CTRLKEY_MAP)
            maps << r;
    }
    QCOMPARE(maps.size(), 1);
    QCOMPARE(maps[0].source, 400u);
    QCOMPARE(maps[0].p2, quint64(21));
    // The pointer cast below has no type check of its own, so the variant must be known to hold a
    // void pointer.
    QCOMPARE(maps[0].variant.userType(), int(QMetaType::VoidStar));
    const auto *list = static_cast<const QList<CtrlKeyPair> *>(maps[0].variant.value<void *>());
    QVERIFY(list);
    // Pairs become lower-case hex text without a prefix, 0x2F00001 giving "2f00001", so a mismatch
    // prints readably. The order of the pairs counts.
    QStringList pairs;
    for (const CtrlKeyPair &pair : *list)
        pairs << QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
    QCOMPARE(pairs, QStringList({ "2f00001=ff02bc", "2000002=ff0258", "2f00003=ff00c8", "2f00004=ff0064",
                                  "2f00005=ff01f4", "2f00006=ff012c", "2f00007=ff0190" }));
}

void tst_KeyRedefAdapter::factoryTypes()
{
    // Unknown types give null only while no remapper exists; once the HUD one is made, type 3
    // returns it as well.
    QVERIFY(!KeyRedefAdapter::getAdapterInstance(0));
    QVERIFY(!KeyRedefAdapter::getAdapterInstance(3));
    KeyRedefAdapter *remapper = KeyRedefAdapter::getAdapterInstance(KeyRedefAdapter::KeyRedefType_HUD);
    QVERIFY(qobject_cast<KeyRedefAdapter_HUD *>(remapper));
    QCOMPARE(KeyRedefAdapter::getAdapterInstance(3), remapper);
}

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the class definition it needs.
ZOV_TEST_MAIN(tst_KeyRedefAdapter)
#include "tst_KeyRedefAdapter.moc"
