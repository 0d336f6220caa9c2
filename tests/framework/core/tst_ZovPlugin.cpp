/*
 * Events are handed straight to a plugin, and the tests then check what its window recorded,
 * whether it is visible and which window requests reached the host application. Most cases use a
 * local plugin with app id 2 whose window is a recording TestWindow; the last two load the StubA
 * library instead. The request list and the stub log are shared through the host application and
 * the test support code, so both are emptied before each test function and data row. The window
 * pointer stays null until a first accepted event, so tests send one before touching the window.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovEvent.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QRegularExpression>
#include <QTest>

#include <dlfcn.h>

namespace {

// A plugin whose window records what the base turns the events into.
class TestPlugin : public ZovPlugin
{
public:
    explicit TestPlugin(unsigned appId) : m_appId(appId) {}

    int created = 0;
    // Copied into the window at creation, so it must be set before the first event is sent.
    QString retranslatedTitle;

    ZovMainWindow *createMainWindow() override
    {
        ++created;
        auto *window = new TestWindow(m_appId);
        window->retranslatedTitle = retranslatedTitle;
        return window;
    }
    // The cast holds because createMainWindow() builds a TestWindow. The result is null until an
    // event has created the window.
    TestWindow *window() const { return static_cast<TestWindow *>(getMainWindow()); }

private:
    unsigned m_appId;
};

} // namespace

// The plugin base: lazy window creation and the translation of framework
// events into window calls; the exported create and destroy of a plugin.
class tst_ZovPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowOnFirstFrameworkEvent();
    void outOfRangeEventsCreateNoWindow_data();
    void outOfRangeEventsCreateNoWindow();
    void hiddenShowThenShow();
    void showWithoutEffect();
    void homeAndBack();
    void keyEvents_data();
    void keyEvents();
    void retranslateTitle_data();
    void retranslateTitle();
    void otherNotifyUnchanged();
    void protocolAppStateAudioFocus();
    void showMainWindow();
    void libraryCreateAndDestroy();
    void stubPluginBuildsWindowOnEvent();

private:
    // Valid only while the running application object is a TestHostApp, since the cast is
    // unchecked.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    static void send(ZovPlugin &plugin, ZovEventType type, quint64 p1 = 0, quint64 p2 = 0,
                     const QString &text = QString());
    QStringList requests() const;
};

// Calls customEvent() directly, without the event queue, so the effects can be checked on the next
// line. The 2 matches the app id given to the local plugins.
void tst_ZovPlugin::send(ZovPlugin &plugin, ZovEventType type, quint64 p1, quint64 p2,
                         const QString &text)
{
    ZovEvent event(1, 2, type);
    event.setParams(p1, p2);
    event.setStringParams(text);
    plugin.customEvent(&event);
}

QStringList tst_ZovPlugin::requests() const
{
    return app()->windowRequests();
}

// StubA must be installed before the library tests look for it. If a check fails here, Qt Test
// runs none of the test functions.
void tst_ZovPlugin::initTestCase()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("StubA")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

// Runs after initTestCase() too, so requests caused by showing the manager window don't leak into
// the first test's exact comparisons.
void tst_ZovPlugin::init()
{
    app()->received.clear();
    ZovTest::clearStubLog();
}

void tst_ZovPlugin::windowOnFirstFrameworkEvent()
{
    TestPlugin plugin(2);
    QVERIFY(!plugin.getMainWindow());

    // An event that needs no window still creates it, hidden.
    send(plugin, ZOV_EVENT_LANGUAGE, 1);
    QCOMPARE(plugin.created, 1);
    QVERIFY(plugin.window());
    QVERIFY(plugin.window()->isHidden());
    QVERIFY(requests().isEmpty());

    // Later events reuse the existing window, so the count stays at 1.
    send(plugin, ZOV_EVENT_HICAR_CALLBACK);
    send(plugin, ZOV_EVENT_FIRST);
    QCOMPARE(plugin.created, 1);
}

void tst_ZovPlugin::outOfRangeEventsCreateNoWindow_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("51017") << 51017;
    QTest::newRow("50999") << 50999;
    QTest::newRow("user") << int(QEvent::User);
}

void tst_ZovPlugin::outOfRangeEventsCreateNoWindow()
{
    QFETCH(int, type);
    TestPlugin plugin(2);
    // The cast lets a row carry a raw number that need not be a named event type.
    ZovEvent event(1, 2, ZovEventType(type));
    plugin.customEvent(&event);
    plugin.customEvent(nullptr);
    QCOMPARE(plugin.created, 0);
    QVERIFY(!plugin.getMainWindow());
}

void tst_ZovPlugin::hiddenShowThenShow()
{
    TestPlugin plugin(2);
    send(plugin, ZOV_EVENT_SHOW_APP, 0, 0, QStringLiteral("Music-Hide"));
    QVERIFY(plugin.window());
    QVERIFY(plugin.window()->isHidden());
    QVERIFY(requests().isEmpty());

    // Case matters: "-hide" shows.
    send(plugin, ZOV_EVENT_SHOW_APP, 0, 0, QStringLiteral("-hide"));
    QVERIFY(plugin.window()->isVisible());
    // An entry is the app id followed by the request code: showing gives 0x1001. The earlier
    // hidden show added none.
    QCOMPARE(requests(), QStringList({ "2 0x1001" }));
    QCOMPARE(plugin.created, 1);
}

void tst_ZovPlugin::showWithoutEffect()
{
    TestPlugin plugin(2);
    send(plugin, ZOV_EVENT_LANGUAGE);
    TestWindow *window = plugin.window();
    QVERIFY(window->hasWinodwEffect());

    // A first parameter of 1 turns the effect off just for the show. The hook records "effect off"
    // while the window becomes visible, and the previous setting, on, is back afterwards.
    send(plugin, ZOV_EVENT_SHOW_APP, 1);
    QCOMPARE(window->hooks.filter("realVisible true"), QStringList({ "realVisible true effect off" }));
    QVERIFY(window->hasWinodwEffect());

    // The reverse case: hiding first makes the next show a real change of visibility. Parameter 0
    // shows with the effect on, then restores the disabled setting. The list now holds both shows,
    // hence last().
    window->hide();
    window->enableWindowEffect(false);
    send(plugin, ZOV_EVENT_SHOW_APP, 0);
    QCOMPARE(window->hooks.filter("realVisible true").last(), QStringLiteral("realVisible true effect on"));
    QVERIFY(!window->hasWinodwEffect());
}

void tst_ZovPlugin::homeAndBack()
{
    TestPlugin plugin(2);
    send(plugin, ZOV_EVENT_SHOW_APP);
    send(plugin, ZOV_EVENT_HOME);
    QVERIFY(plugin.window()->hooks.contains("homeEvent"));
    send(plugin, ZOV_EVENT_BACK);
    QVERIFY(plugin.window()->hooks.contains("backEvent"));
    QCOMPARE(requests(), QStringList({ "2 0x1001", "2 0x1002", "2 0x1003" }));
}

// The state travels in the second parameter: 0 releases, 2 is an auto-repeated press, and 3 shows
// that another non-zero value is a plain press. Qt::Key_Up is 0x1000013.
void tst_ZovPlugin::keyEvents_data()
{
    QTest::addColumn<quint64>("state");
    QTest::addColumn<QString>("expected");
    QTest::newRow("press") << quint64(1) << "keyPress 0x1000013";
    QTest::newRow("auto-repeat") << quint64(2) << "keyPress 0x1000013 repeat";
    QTest::newRow("release") << quint64(0) << "keyRelease 0x1000013";
    QTest::newRow("other non-zero presses") << quint64(3) << "keyPress 0x1000013";
}

void tst_ZovPlugin::keyEvents()
{
    QFETCH(quint64, state);
    QFETCH(QString, expected);
    TestPlugin plugin(2);
    send(plugin, ZOV_EVENT_KEY, Qt::Key_Up, state);
    QCOMPARE(plugin.window()->hooks.filter("key"), QStringList({ expected }));
}

void tst_ZovPlugin::retranslateTitle_data()
{
    QTest::addColumn<QString>("ownTitle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title from the table") << QString() << AppTitleFromAppId(2);
    QTest::newRow("window's own title") << QStringLiteral("My Music") << QStringLiteral("My Music");
}

void tst_ZovPlugin::retranslateTitle()
{
    QFETCH(QString, ownTitle);
    QFETCH(QString, expected);
    // With an empty table title, the first row could pass without proving that a title was looked
    // up.
    QVERIFY(!AppTitleFromAppId(2).isEmpty());

    TestPlugin plugin(2);
    plugin.retranslatedTitle = ownTitle;
    send(plugin, ZOV_EVENT_LANGUAGE);
    plugin.window()->setWindowTitle(QStringLiteral("old"));

    send(plugin, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(plugin.window()->windowTitle(), expected);
    // The order matters: the window retranslates first and then gets the notification, whose code
    // is 0x5006.
    QCOMPARE(plugin.window()->hooks.filter(QRegularExpression("retranslate|notify")),
             QStringList({ "retranslate", "notify 0x5006" }));
}

void tst_ZovPlugin::otherNotifyUnchanged()
{
    TestPlugin plugin(2);
    send(plugin, ZOV_EVENT_LANGUAGE);
    plugin.window()->setWindowTitle(QStringLiteral("old"));
    send(plugin, ZOV_EVENT_NOTIFY, APP_NOTIFY_TAG_CHANGED, 0x1100A);
    QCOMPARE(plugin.window()->windowTitle(), QStringLiteral("old"));
    // The exact list also proves that no retranslate call was made for this code.
    QCOMPARE(plugin.window()->hooks.filter(QRegularExpression("retranslate|notify")),
             QStringList({ "notify 0x5027" }));
}

void tst_ZovPlugin::protocolAppStateAudioFocus()
{
    TestPlugin plugin(2);
    ZovEvent protocol(401, 2, ZOV_EVENT_PROTOCOL);
    protocol.setByteArrayParams(QByteArray::fromHex("fa1203"));
    plugin.customEvent(&protocol);
    // Both values need more than 32 bits. Cut to 32 bits they would arrive as 3 and 0, and the
    // comparison below would fail.
    send(plugin, ZOV_EVENT_APP_STATE, 0x100000003ULL, 0x100000000ULL);
    send(plugin, ZOV_EVENT_AUDIO_FOCUS, 6, 2);
    QCOMPARE(plugin.window()->hooks.filter(QRegularExpression("protocol|appState|audioFocus")),
             QStringList({ "protocol fa1203", "appState 0x100000003 0x100000000", "audioFocus 6 2" }));
}

void tst_ZovPlugin::showMainWindow()
{
    TestPlugin plugin(2);
    // Without a window this does nothing and doesn't create one. Once the hidden show has built
    // it, the same call makes it visible.
    plugin.showMainWindow();
    QCOMPARE(plugin.created, 0);
    send(plugin, ZOV_EVENT_SHOW_APP, 0, 0, QStringLiteral("-Hide"));
    plugin.showMainWindow();
    QVERIFY(plugin.window()->isVisible());
}

void tst_ZovPlugin::libraryCreateAndDestroy()
{
    using Create = ZovPlugin *(*)();
    using Destroy = void (*)(ZovPlugin *);
    const QByteArray path = QFile::encodeName(ZovTest::rootPath(QStringLiteral("/usr/lib/libStubA.so")));
    void *handle = dlopen(path.constData(), RTLD_NOW);
    QVERIFY2(handle, dlerror());
    auto create = reinterpret_cast<Create>(dlsym(handle, "create"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(handle, "destroy"));
    QVERIFY(create);
    QVERIFY(destroy);

    ZovPlugin *plugin = create();
    QVERIFY(plugin);
    // QPointer turns null when its QObject is deleted, so it proves that destroy() really deleted
    // the plugin.
    QPointer<ZovPlugin> guard(plugin);
    destroy(plugin);
    QVERIFY(guard.isNull());
    destroy(nullptr);
    // Unloading comes last because the plugin's code, including its destructor, may live in the
    // library.
    dlclose(handle);
}

void tst_ZovPlugin::stubPluginBuildsWindowOnEvent()
{
    QVERIFY(app()->loadPlugin(30, QStringLiteral("StubA")));
    ZovPlugin *plugin = app()->getPlugin(30);
    QVERIFY(plugin);
    QVERIFY(!plugin->getMainWindow());

    ZovEvent show(1, 30, ZOV_EVENT_SHOW_APP);
    QVERIFY(app()->dispatchZovEvent(&show));
    QVERIFY(plugin->getMainWindow());
    QCOMPARE(plugin->getMainWindow()->getAppId(), 30u);
    QVERIFY(plugin->getMainWindow()->isVisible());
    // Loading logs the create line. The event line lists type 51001, the event's 1 and 30, two
    // zero parameters and the empty text, which leaves the trailing space.
    QCOMPARE(ZovTest::stubLog(), QStringList({ "StubA create", "StubA event 51001 1 30 0 0 " }));
    QCOMPARE(requests(), QStringList({ "30 0x1001" }));
}

ZOV_TEST_MAIN(tst_ZovPlugin)
#include "tst_ZovPlugin.moc"
