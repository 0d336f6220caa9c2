/*
 * Sends events through the application object to the built settings library and checks it from
 * outside: by its exported symbols, its widgets, the published tag and the log of the stub
 * plugins. The slots build on one another. hiddenStart() sends the settings their first event, and
 * the later slots look up the same plugin and window by app id. In pagesOfOtherPlugins() stub
 * plugins hand over pages on a text command, so a layout made in one library is shown in the
 * window of another; the list ends as it began.
 */
#include "DialogTestScreen.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "LogCapture.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QListView>
#include <QProcess>
#include <QTest>

// libSetting.so loaded by app id as the main program does it: hidden at
// start, opened by the status bar's volume button and by other apps,
// shared with the MCU setup window (app 311).
class tst_SettingPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryPoints();
    void hiddenStart();
    void volumeButton();
    void mcuSetupAppSharesThePlugin();
    void pagesOfOtherPlugins();

private:
    void tell(unsigned stub, const QString &command);
    QStringList listTexts() const;
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    static QString libraryPath() { return ZovTest::rootPath(QStringLiteral("/usr/lib/libSetting.so")); }
};

void tst_SettingPlugin::initTestCase()
{
    // Static, so that the capture outlives this method: hiddenStart() still searches it for a line
    // logged at the settings' start.
    static LogCapture capture;   // the whole process's lines
    capture.install(LogCapture::ForwardAll);
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // The real library, not the stub of the same name.
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
}

void tst_SettingPlugin::entryPoints()
{
    QLibrary library(libraryPath());
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    using Create = ZovPlugin *(*)();
    using Destroy = void (*)(ZovPlugin *);
    auto create = reinterpret_cast<Create>(library.resolve("create"));
    auto destroy = reinterpret_cast<Destroy>(library.resolve("destroy"));
    QVERIFY(create);
    QVERIFY(destroy);
    // The entry point has to take a null pointer; a crash here would end the whole test program.
    destroy(nullptr);
    // Only the entry points are exported.
    QProcess nm;
    nm.start(QStringLiteral("nm"), { QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryPath() });
    if (!nm.waitForFinished() || nm.exitCode() != 0)
        QSKIP("nm is not available");
    QStringList text;
    // nm prints an address, a type letter and a name for a defined symbol, and T marks a global
    // function. A line such as "00001a40 T create" has three parts and gives "create"; the empty
    // piece after the last line break has fewer parts and is passed over.
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3 && parts.at(1) == "T")
            text << QString::fromLatin1(parts.at(2));
    }
    text.sort();
    QCOMPARE(text, (QStringList{ "create", "destroy" }));
}

void tst_SettingPlugin::hiddenStart()
{
    ZovEvent show(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    QVERIFY(app()->dispatchZovEvent(&show));
    ZovPlugin *plugin = app()->getPlugin(APP_ID_SETTING);
    QVERIFY(plugin);
    ZovMainWindow *window = plugin->getMainWindow();
    QVERIFY(window);
    QCOMPARE(window->getAppId(), 8u);
    QVERIFY(!window->isVisible());
    // The form is filled in after the event returns, hence the wait. The window is checked for
    // being hidden before and after it, as building the form must not show the window either.
    QTRY_COMPARE(window->objectName(), QStringLiteral("SettingWindow"));
    QVERIFY(window->findChild<QListView *>(QStringLiteral("setItemListView")));
    QVERIFY(!window->isVisible());
    QVERIFY(LogCapture::anyContains(QStringLiteral("Open backlight pwm : true")));
    // Start-up volume to the sound processor (none on this product).
    QVERIFY(ZovTest::stubLog().filter(QStringLiteral("ZovSound event 51005 8 403")).size() >= 1);

    // Shown on a plain show event.
    ZovEvent open(APP_ID_LAUNCHER, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    QVERIFY(app()->dispatchZovEvent(&open));
    QTRY_VERIFY(window->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-plugin"));
}

void tst_SettingPlugin::volumeButton()
{
    // The status bar's volume button.
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SETTING);
    event.setParams(ZOV_SETTING_VOLUME_BUTTON, 0);
    QVERIFY(app()->dispatchZovEvent(&event));
    // The pop-up of the library, with the pictures of its skin.
    auto *overlay = ZovWindowManager::instance()->findChild<QDialog *>(QStringLiteral("VolumeOverlay"));
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QVERIFY(QFile::exists(QStringLiteral(":/images/top_sound_n.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/commonimgs/callvol.png")));
    overlay->hide();
}

void tst_SettingPlugin::mcuSetupAppSharesThePlugin()
{
    ZovEvent notify(APP_ID_MAIN, APP_ID_MCU_SETUP, ZOV_EVENT_NOTIFY);
    notify.setParams(0x5027, 0x11029);
    QVERIFY(app()->dispatchZovEvent(&notify));
    // Two app ids lead to one plugin object. A second instance would bring its own window and
    // settings.
    QCOMPARE(app()->getPlugin(APP_ID_MCU_SETUP), app()->getPlugin(APP_ID_SETTING));
    // The tag the start-up published.
    QCOMPARE(app()->getTag(APP_TAG_MCU_SETUP, 0).toUInt(), 0x2CAB0201u);
}

void tst_SettingPlugin::tell(unsigned stub, const QString &command)
{
    // The stub carries out the text command while the event is dispatched, so callers compare the
    // list right after this call without waiting.
    ZovEvent event(APP_ID_MAIN, stub, ZOV_EVENT_NOTIFY);
    event.setStringParams(command);
    QVERIFY(app()->dispatchZovEvent(&event));
}

QStringList tst_SettingPlugin::listTexts() const
{
    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *list = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

void tst_SettingPlugin::pagesOfOtherPlugins()
{
    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *list = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    const QStringList builtIn = listTexts();
    QCOMPARE(builtIn.value(0), QStringLiteral("Common"));

    // The MCU and the CAN plugin attach pages of their own.
    tell(APP_ID_MCU, QStringLiteral("attach-page CarSetting Car Setting"));
    tell(APP_ID_CAN, QStringLiteral("attach-page Body Body"));
    QStringList expected = builtIn;
    expected.insert(1, QStringLiteral("Car Setting"));
    // Both go in at index 1, so the later one pushes the earlier one down: the result is Common,
    // Body, Car Setting. That is why the new title further down belongs at index 2, and the click
    // on row 2 picks the MCU plugin's page.
    expected.insert(1, QStringLiteral("Body"));
    QCOMPARE(listTexts(), expected);
    tell(APP_ID_MCU, QStringLiteral("retitle-page CarSetting Vehicle"));
    expected[2] = QStringLiteral("Vehicle");
    QCOMPARE(listTexts(), expected);

    // Picking the row shows the MCU plugin's layout.
    list->clicked(list->model()->index(2, 0));
    auto *label = window->findChild<QLabel *>(QStringLiteral("stubPageLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Pelmora page CarSetting"));
    QTRY_VERIFY(label->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-plugin-pages"));

    // The CAN plugin drops its layout without a word; the MCU plugin detaches.
    tell(APP_ID_CAN, QStringLiteral("delete-page Body"));
    // Body stood at index 1, so Vehicle moves up to it. The list must follow although the plugin
    // sent no detach message for the page.
    expected.removeAt(1);
    QCOMPARE(listTexts(), expected);
    tell(APP_ID_MCU, QStringLiteral("detach-page CarSetting"));
    QCOMPARE(listTexts(), builtIn);
    QVERIFY(!label->isVisible());
}

ZOV_TEST_MAIN(tst_SettingPlugin)

#include "tst_SettingPlugin.moc"
