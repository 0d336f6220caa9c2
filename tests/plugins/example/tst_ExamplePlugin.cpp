/*
 * Sends events through the application's dispatch and reads the outcome off the plugin window's
 * label. The functions share one process and build on each other: initTestCase() installs the
 * library, loadsByAppIdAndShows() causes the load, and receivesEvents() finds the window already
 * there.
 */
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QLabel>
#include <QTest>

// The example plugin, installed into the test's root under the library name
// of app 21, is loaded by that id on the first event and handles the events
// addressed to it.
class tst_ExamplePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsByAppIdAndShows();
    void receivesEvents_data();
    void receivesEvents();

private:
    static ZovApplication *app() { return ZovApplication::instance(); }
    static QLabel *label();
};

// Searches by object name on each call, so the test needs no type from the plugin. Null while the
// plugin, its window or the label does not exist.
QLabel *tst_ExamplePlugin::label()
{
    ZovPlugin *plugin = app()->getPlugin(APP_ID_DOCUMENT);
    if (!plugin || !plugin->getMainWindow())
        return nullptr;
    return plugin->getMainWindow()->findChild<QLabel *>(QStringLiteral("exampleLabel"));
}

void tst_ExamplePlugin::initTestCase()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovExample"), AppNameFromAppId(APP_ID_DOCUMENT)));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_ExamplePlugin::loadsByAppIdAndShows()
{
    // Checked before the event goes out, to show that the dispatch loads the plugin and not the
    // installation.
    QVERIFY(!app()->getPlugin(APP_ID_DOCUMENT));

    ZovEvent show(APP_ID_MAIN, APP_ID_DOCUMENT, ZOV_EVENT_SHOW_APP);
    QVERIFY(app()->dispatchZovEvent(&show));

    ZovPlugin *plugin = app()->getPlugin(APP_ID_DOCUMENT);
    QVERIFY(plugin);
    QVERIFY(plugin->getMainWindow());
    QCOMPARE(plugin->getMainWindow()->getAppId(), unsigned(APP_ID_DOCUMENT));
    QTRY_VERIFY(plugin->getMainWindow()->isVisible());
    QVERIFY(label());
}

void tst_ExamplePlugin::receivesEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const quint8 on = 1;
    // The arguments 0x13 and 0x15 come back in decimal as 19 and 21, the single data byte as hex
    // 01.
    QTest::newRow("protocol frame") << int(ZOV_EVENT_PROTOCOL)
                                    << makeProtocolPackage(5, 0x13, 0x15, &on, 1) << QString()
                                    << QStringLiteral("group 19 command 21 data 01");
    QTest::newRow("broken frame") << int(ZOV_EVENT_PROTOCOL) << QByteArray::fromHex("fa0513150001")
                                  << QString() << QStringLiteral("bad frame");
    QTest::newRow("notify") << int(ZOV_EVENT_NOTIFY) << QByteArray()
                            << QStringLiteral("Track 7") << QStringLiteral("Track 7");
}

void tst_ExamplePlugin::receivesEvents()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    ZovEvent event(APP_ID_MAIN, APP_ID_DOCUMENT, ZovEventType(type));
    if (type == ZOV_EVENT_NOTIFY)
        event.setParams(APP_NOTIFY_MEDIA_TEXT, 0);
    // Both are set for every row; the one that the event type does not use is empty.
    event.setByteArrayParams(bytes);
    event.setStringParams(text);
    QVERIFY(app()->dispatchZovEvent(&event));

    QVERIFY(label());
    // Compared without waiting, so the label must have changed by the time dispatchZovEvent()
    // returns.
    QCOMPARE(label()->text(), shown);
}

ZOV_TEST_MAIN(tst_ExamplePlugin)
#include "tst_ExamplePlugin.moc"
