/*
 * Follows one mirroring session from the first show request to the end of the link. It checks both
 * the window's state and the recorded lists of link requests and notices. The fixture prepares the
 * session bus, the library under the test root and an exposed window manager before the test
 * starts. The steps of the test depend on each other, because the recorded lists grow and are
 * compared whole.
 */
#include "DialogTestScreen.h"
#include "MirroringTestSupport.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

// libPanelcast.so loaded by app id as the main program does: one plugin
// object and one window for apps 11 and 27, linking through the fake
// mirroring service.

using namespace MirrorTest;

class tst_PanelcastPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneWindowForBothIds();
};

void tst_PanelcastPlugin::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    QVERIFY(DialogTestScreen::setUp());
    // QFile::copy does not create directories, so this placeholder is written first to make
    // usr/lib exist under the test root.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/usr/lib/.keep"), QByteArray()));
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPanelcast.so"),
                        ZovTest::rootPath(QStringLiteral("/usr/lib/libPanelcast.so"))));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    resetState();
}

void tst_PanelcastPlugin::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
}

void tst_PanelcastPlugin::oneWindowForBothIds()
{
    writeFactory(1);
    app()->setTag(APP_TAG_APP_STATE, 3 | 0x400000);
    ZovEvent show(APP_ID_MAIN, APP_ID_MIRRORING, ZOV_EVENT_SHOW_APP);
    app()->dispatchZovEvent(&show);
    ZovPlugin *plugin = app()->getPlugin(APP_ID_MIRRORING);
    QVERIFY(plugin);
    ZovMainWindow *window = plugin->getMainWindow();
    QVERIFY(window);
    // The class is compared by its meta-object name, so the test needs only the ZovMainWindow
    // interface.
    QCOMPARE(window->metaObject()->className(), "MirrLinkWindow");
    QTRY_VERIFY(window->isAppForeground());
    QTRY_COMPARE(linkRequests(), QStringList { "mirror 2 3" });
    QVERIFY(window->isVideoApp());
    QVERIFY(!window->isModeApp());

    ZovEvent show27(APP_ID_MAIN, APP_ID_MIRRORING2, ZOV_EVENT_SHOW_APP);
    app()->dispatchZovEvent(&show27);
    // Compares pointers: a second plugin object of the same class would fail here.
    QCOMPARE(app()->getPlugin(APP_ID_MIRRORING2), plugin);
    QCOMPARE(plugin->getMainWindow(), window);

    // Linked through the service's signal.
    QVERIFY(LinkBus::emitSignal(kMirror, QStringLiteral("/com/zovrena/mirror"),
                                QStringLiteral("Local.DbusServer.ZOVMirror"),
                                QStringLiteral("onLinkStatusChange"), { 2, 4 }));
    QTRY_VERIFY(window->isModeApp());
    QVERIFY(window->isVideoAppBkTransparent());
    // The notice carries 11 although app 27 was shown last.
    QTRY_COMPARE(linkNotices(), QStringList { "11 1" });

    // The link's end: back to the background, the service told to stop.
    QVERIFY(LinkBus::emitSignal(kMirror, QStringLiteral("/com/zovrena/mirror"),
                                QStringLiteral("Local.DbusServer.ZOVMirror"),
                                QStringLiteral("onLinkStatusChange"), { 2, 8 }));
    QTRY_COMPARE(linkNotices(), (QStringList { "11 1", "11 0" }));
    // Checked without a retry, so the window has to be hidden by the time the "11 0" notice is
    // recorded.
    QVERIFY(!window->isVisible());
    // The whole list is compared, which also proves that showing app 27 sent no second link
    // request.
    QTRY_COMPARE(linkRequests(), (QStringList { "mirror 2 3", "mirror 2 7" }));
}

ZOV_TEST_MAIN(tst_PanelcastPlugin)
#include "tst_PanelcastPlugin.moc"
