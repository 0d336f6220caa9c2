#include "KnobWalk.h"
#include "LogCapture.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "factory/FactoryWindow.h"
#include "factory/MCUSettingWindow.h"
#include "factory/ScreenShotDialog.h"
#include "factory/VKLearnWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include "OptionListDialog.h"
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

#include <signal.h>

// The factory menu (app 300): the buttons on its two function pages by
// product, touch controller and factory settings; the access codes typed on
// the keypad; the tools it opens; the LCD test with the interface hidden
// meanwhile; touch calibration at the main program; reboot; pictures.

namespace {

TestHostApp *host()
{
    // The cast is unchecked, so it holds only while the application object really is a
    // TestHostApp.
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// Written to the version file with a newline at the end and expected in the menu's label without
// it, once a code has been accepted.
const char kMcuVersion[] = "MCU-T2.0.7";

} // namespace

// The tab index is the main witness in these tests: 0 is the keypad, 1 the function page shown on
// opening, 2 the advanced page behind a code. QVERIFY and QCOMPARE inside a helper or lambda
// return only from that helper or lambda, so the calling test runs on after a failure there.
class tst_FactoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void codes_data();
    void codes();
    void keypad();
    void tools_data();
    void tools();
    void screenshotBar();
    void calibration();
    void reboot();
    void cameraMode_data();
    void cameraMode();
    void lcdTest();
    void lcdTestNotStarted();
    void backEndsLcdTest_data();
    void backEndsLcdTest();
    void reopenStartsOnFunctions();
    void knobStaysOnFunctions_data();
    void knobStaysOnFunctions();
    void screenshots();

private:
    // Closes the menu when open, writes the factory settings, the touch
    // controller's name and the box product's profile entry, opens the menu
    // and waits for its pages.
    void open(const QByteArray &factory = QByteArray(), bool box = false, const QByteArray &touch = "vyr4726-ts\n",
              bool profileEntry = false);
    // Does nothing without an open menu, so open() and cleanup() can both call it whatever state a
    // test left behind.
    void closeMenu();
    QStringList page(const char *name) const;
    // Null when no such button exists. Callers that click at once rely on open() having waited for
    // the pages.
    QPushButton *button(const QString &name) const { return m_window->findChild<QPushButton *>(name); }
    // Null until the window has built its tabs, which is why open() tests it before it looks for a
    // page.
    QTabWidget *tabs() const { return m_window->findChild<QTabWidget *>(QStringLiteral("tabFactory")); }
    void type(const QString &digits);

    SettingPlugin m_plugin;
    // Turns null by itself when the window is deleted. That is how closeMenu() and the tests tell
    // a deleted menu from one merely hidden.
    QPointer<FactoryWindow> m_window;
};

void tst_FactoryWindow::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // The newline mimics a line written to a file; codes() compares the label with the bare
    // version, so it has to be stripped on the way to the screen.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zov_mcu_version"), QByteArray(kMcuVersion) + '\n'));
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    // The event is handed straight to the plugin, not posted, so the setting window must exist
    // when the call returns; only its object name is waited for.
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_FactoryWindow::init()
{
    // The reboot test leaves ACC off if it fails half way, and this puts it on again for the next
    // test.
    ZovIniConfig::setAccOn();
    // Tests compare exact call lists and counts, such as one reboot call, so recordings of an
    // earlier test or data row must be gone.
    ZovTest::clearFakeCalls();
}

void tst_FactoryWindow::cleanup()
{
    // Qt Test runs this after a failed test too, so a menu left open by an early return is still
    // closed.
    closeMenu();
    // The box rows set the tag to 2; without this the next user of the tag would still see a box.
    host()->setTag(APP_TAG_PRODUCT_TYPE, 1);
}

void tst_FactoryWindow::closeMenu()
{
    if (!m_window)
        return;
    // The window goes away only once the event loop runs, hence the waiting check. The instance
    // pointer must be cleared as well, or the next opening would get a dead window.
    m_window->onBack();
    QTRY_VERIFY(!m_window);
    QVERIFY(!FactoryWindow::getInstance());
}

void tst_FactoryWindow::open(const QByteArray &factory, bool box, const QByteArray &touch, bool profileEntry)
{
    // Comes first because the settings and device files below are meant for a new window, not for
    // one still open.
    closeMenu();
    // The given lines go under the General group, so a row passes bare key=value pairs, several of
    // them parted by newlines. An empty argument leaves the group without keys and the defaults
    // apply.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "[General]\n" + factory + '\n'));
    host()->getFactorySetting(QStringLiteral("FactoryPassword"), QVariant(), QString(), true);
    // 2 stands for the box product and 1 for the car product.
    host()->setTag(APP_TAG_PRODUCT_TYPE, box ? 2 : 1);
    const QString name = ZovTest::rootPath(QStringLiteral("/sys/class/input/input0/name"));
    // Removed in any case, so that a null touch name means no file at all and not the name left by
    // the previous opening.
    QFile::remove(name);
    if (!touch.isNull())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/input/input0/name"), touch));
    const QString entry = ZovTest::rootPath(QStringLiteral("/zovprofile/vyr4726_ts"));
    // Removed first for the same reason: the entry's mere presence counts, as it is written empty.
    QFile::remove(entry);
    if (profileEntry)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyr4726_ts"), ""));

    FactoryWindow::showFactoryWindow();
    m_window = FactoryWindow::getInstance();
    QVERIFY(m_window);
    // The instance exists before its pages do. The layout of the function page is the sign that
    // the buttons have been placed; page() and button() would otherwise work on an unfinished
    // window.
    QTRY_VERIFY(m_window->isVisible() && tabs() && m_window->findChild<QWidget *>(QStringLiteral("tabFunction"))->layout());
}

// The object names on one page, in their order.
QStringList tst_FactoryWindow::page(const char *name) const
{
    // Names come in layout order and include hidden buttons, so btnBootLogo is listed although it
    // is not seen. A page without a layout gives an empty list. Each layout item has to be a
    // widget, since its widget pointer is used untested.
    QStringList names;
    QLayout *layout = m_window->findChild<QWidget *>(QLatin1String(name))->layout();
    for (int i = 0; layout && i < layout->count(); ++i)
        names << layout->itemAt(i)->widget()->objectName();
    return names;
}

void tst_FactoryWindow::type(const QString &digits)
{
    // Maps each character to a button, so "47" clicks btnNum4 and then btnNum7. Characters other
    // than digits have no button, and an empty string clicks nothing.
    for (const QChar digit : digits)
        button(QStringLiteral("btnNum") + digit)->click();
}

void tst_FactoryWindow::pages_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("profileEntry");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("advanced");

    // The advanced page for the default item list 3,4,5,6,9,13,15. The numbers count the buttons
    // from 1 in the order of the full list in the IR row below: 3 is btnPanelKeyLearn, 9 is
    // btnScreenShot and 15 is btnMCUSetup. The camera button answers to 0.
    const QStringList advanced{ "btnPanelKeyLearn", "btnBootLogo", "btnFuncSetting", "btnLCDTest",
                                "btnScreenShot", "btnProtocolCapture", "btnMCUSetup" };
    QTest::newRow("car, defaults")
            << QByteArray() << false << false
            << QStringList{ "btnVirKeyLearn", "btnCalibration", "btnAEC", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnReboot", "btnCameraType" }
            << advanced;
    QTest::newRow("IR keys, every button on the function page")
            << QByteArray("EnableIRKey=1\nAdminSetItems=") << false << false
            << QStringList{ "btnVirKeyLearn", "btnIRKeyLearn", "btnPanelKeyLearn", "btnBootLogo", "btnFuncSetting",
                            "btnLCDTest", "btnCalibration", "btnAEC", "btnScreenShot", "btnAdminSetting",
                            "btnPhoneLinkSetting", "btnReboot", "btnProtocolCapture", "btnCameraType",
                            "btnMCUSetup" }
            << QStringList();
    // Of "12, 5,0" the 12 moves btnReboot and the 0 moves btnCameraType. The entry " 5" keeps its
    // blank and so does not match 5, which leaves btnFuncSetting on the function page.
    QTest::newRow("blanks match nothing, 0 is the camera")
            << QByteArray("AdminSetItems=\"12, 5,0\"") << false << false
            << QStringList{ "btnVirKeyLearn", "btnPanelKeyLearn", "btnBootLogo", "btnFuncSetting", "btnLCDTest",
                            "btnCalibration", "btnAEC", "btnScreenShot", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnProtocolCapture", "btnMCUSetup" }
            << QStringList{ "btnReboot", "btnCameraType" };
    QTest::newRow("the default written out, unquoted")
            << QByteArray("AdminSetItems=3,4,5,6,9,13,15") << false << false
            << QStringList{ "btnVirKeyLearn", "btnCalibration", "btnAEC", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnReboot", "btnCameraType" }
            << advanced;
    // Same list without quotes and with an empty entry between two commas. Unquoted commas can
    // make an INI reader return a list instead of one string, so both forms have to give the same
    // pages.
    QTest::newRow("unquoted, blanks still match nothing")
            << QByteArray("AdminSetItems=12, 5,,0") << false << false
            << QStringList{ "btnVirKeyLearn", "btnPanelKeyLearn", "btnBootLogo", "btnFuncSetting", "btnLCDTest",
                            "btnCalibration", "btnAEC", "btnScreenShot", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnProtocolCapture", "btnMCUSetup" }
            << QStringList{ "btnReboot", "btnCameraType" };
    // The box has no panel key button. It is the first advanced entry, and mid(1) drops it.
    QTest::newRow("box")
            << QByteArray() << true << false
            << QStringList{ "btnVirKeyLearn", "btnCalibration", "btnAEC", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnReboot", "btnCameraType" }
            << QStringList(advanced.mid(1));
    // With the profile entry the virtual key button goes too, while the IR button still follows
    // its own setting.
    QTest::newRow("box with the touch panel entry")
            << QByteArray("EnableIRKey=1") << true << true
            << QStringList{ "btnIRKeyLearn", "btnCalibration", "btnAEC", "btnAdminSetting", "btnPhoneLinkSetting",
                            "btnReboot", "btnCameraType" }
            << QStringList(advanced.mid(1));
}

void tst_FactoryWindow::pages()
{
    QFETCH(QByteArray, factory);
    QFETCH(bool, box);
    QFETCH(bool, profileEntry);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, advanced);

    open(factory, box, "vyr4726-ts\n", profileEntry);
    // Opens on the function page; the keypad before it and the advanced page after it are reached
    // by buttons.
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(page("tabFunction"), functions);
    QCOMPARE(page("tabAdminFunction"), advanced);
    // isHidden() is true only for a button hidden itself. isVisible() would also be false for a
    // button whose page is not the current one and would prove nothing here.
    QVERIFY(button(QStringLiteral("btnBootLogo"))->isHidden());
    // Removed buttons are on no page and never react.
    for (const char *name : { "btnVirKeyLearn", "btnIRKeyLearn", "btnPanelKeyLearn" }) {
        // A button missing from both pages may be deleted or may still exist disabled; either will
        // do, since a disabled button ignores clicks.
        if (!functions.contains(QLatin1String(name)) && !advanced.contains(QLatin1String(name)))
            QVERIFY(!button(QLatin1String(name)) || !button(QLatin1String(name))->isEnabled());
    }
    QVERIFY(button(QStringLiteral("btnFuncSetting"))->height() > 0);
}

// The calibration button only for the touch controller that needs it.
void tst_FactoryWindow::codes_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("factory code by default") << QByteArray() << "407395" << true;
    QTest::newRow("service code by default") << QByteArray() << "251473" << true;
    QTest::newRow("wrong code") << QByteArray() << "123456" << false;
    QTest::newRow("empty field, admin code unset") << QByteArray() << "" << false;
    QTest::newRow("empty factory code, empty field") << QByteArray("FactoryPassword=") << "" << true;
    QTest::newRow("admin code set") << QByteArray("FactoryAdminPassword=8642") << "8642" << true;
    // A code from the settings replaces the built-in one and does not add to it, so the old code
    // must be refused. The service code rows check the same for the other code.
    QTest::newRow("factory code moved, old") << QByteArray("FactoryPassword=555111") << "407395" << false;
    QTest::newRow("factory code moved, new") << QByteArray("FactoryPassword=555111") << "555111" << true;
    QTest::newRow("service code moved, old") << QByteArray("FactoryServicePassword=909090") << "251473" << false;
    QTest::newRow("service code moved, new") << QByteArray("FactoryServicePassword=909090") << "909090" << true;
    // Blanks around a stored code are ignored. They could not be typed on a keypad that has digits
    // only.
    QTest::newRow("stored code with blanks") << QByteArray("FactoryPassword=\" 4711 \"") << "4711" << true;
    // The field takes eight digits, so 123456789 becomes 12345678 and matches the stored code.
    QTest::newRow("ninth digit dropped") << QByteArray("FactoryPassword=12345678") << "123456789" << true;
}

void tst_FactoryWindow::codes()
{
    QFETCH(QByteArray, factory);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    open(factory);
    // The version must stay blank until a code is accepted, so it is checked before the keypad as
    // well as after it.
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("labMCUVersion"))->text().isEmpty());
    button(QStringLiteral("btnAdminSetting"))->click();
    QCOMPARE(tabs()->currentIndex(), 0);
    type(typed);
    button(QStringLiteral("btnOk"))->click();
    // Acceptance leads straight to the advanced page; a refusal stays on the keypad.
    QCOMPARE(tabs()->currentIndex(), accepted ? 2 : 0);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("labMCUVersion"))->text(),
             accepted ? QString::fromLatin1(kMcuVersion) : QString());
    // A refused code stays in the field.
    if (!accepted)
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtPassword"))->text(), typed);
}

void tst_FactoryWindow::keypad()
{
    open();
    QLabel *field = m_window->findChild<QLabel *>(QStringLiteral("txtPassword"));
    button(QStringLiteral("btnAdminSetting"))->click();
    type(QStringLiteral("9876543210"));
    // Ten digits were typed and the first eight are kept: the last two are dropped and do not push
    // out earlier ones.
    QCOMPARE(field->text(), QStringLiteral("98765432"));
    button(QStringLiteral("btnBackspace"))->click();
    QCOMPARE(field->text(), QStringLiteral("9876543"));
    button(QStringLiteral("btnClear"))->click();
    QCOMPARE(field->text(), QString());
    type(QStringLiteral("4"));
    button(QStringLiteral("btnBackspace"))->click();
    QCOMPARE(field->text(), QString());
    // Backspace on an empty field must leave it empty.
    button(QStringLiteral("btnBackspace"))->click();
    QCOMPARE(field->text(), QString());
}

void tst_FactoryWindow::tools_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("app");

    // The second column is the application id of the window expected on top after the press.
    QTest::newRow("virtual keys") << "btnVirKeyLearn" << uint(APP_ID_VIRKEY_LEARN);
    QTest::newRow("IR keys") << "btnIRKeyLearn" << uint(APP_ID_IRKEY_LEARN);
    QTest::newRow("panel keys") << "btnPanelKeyLearn" << uint(APP_ID_PANEL_LEARN);
    QTest::newRow("product configuration") << "btnFuncSetting" << uint(APP_ID_FACTORY_SET);
    QTest::newRow("phone link") << "btnPhoneLinkSetting" << uint(APP_ID_LINK_SETTING);
    QTest::newRow("MCU setup") << "btnMCUSetup" << uint(APP_ID_MCU_SETUP);
    // Hidden on every product; its slot still opens the window.
    QTest::newRow("boot logo") << "btnBootLogo" << 302u;
    QTest::newRow("protocol capture") << "btnProtocolCapture" << uint(APP_ID_CAPTURE);
    QTest::newRow("echo cancellation") << "btnAEC" << uint(APP_ID_ECHO_CANCEL);
}

// Each tool opens its own window above the menu.
void tst_FactoryWindow::tools()
{
    QFETCH(QString, name);
    QFETCH(uint, app);

    // The setting is needed for the IR row, whose button is not on any page without it. The other
    // rows are not affected by it.
    open("EnableIRKey=1");
    // click() works on a button that is hidden or on a page not shown, as long as it is enabled.
    // That lets the advanced tools be tested without typing a code.
    button(name)->click();
    ZovMainWindow *tool = nullptr;
    // The assignment sits inside the condition because the current window changes while the test
    // waits; the last value read is the one closed below.
    QTRY_VERIFY((tool = ZovWindowManager::getCurMainWindow())
                && tool->getAppId() == app && tool->isVisible());
    tool->onBack();
    // Closing the tool must bring back this same menu, not a new one.
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), static_cast<ZovMainWindow *>(m_window.data()));
}

// One bar for the process, on the status bar, shown and raised by every
// press and kept when the menu goes.
void tst_FactoryWindow::screenshotBar()
{
    open();
    button(QStringLiteral("btnScreenShot"))->click();
    QWidget *statusBar = ZovWindowManager::getStatusBar();
    QVERIFY(statusBar);
    QList<ScreenShotDialog *> bars = statusBar->findChildren<ScreenShotDialog *>();
    QCOMPARE(bars.size(), 1);
    QPointer<ScreenShotDialog> bar = bars.first();
    QVERIFY(bar->isVisible());
    bar->on_btnClose_clicked();
    QVERIFY(!bar->isVisible());
    button(QStringLiteral("btnScreenShot"))->click();
    // Compares the pointers, so a second bar would fail, and so would one deleted and made anew.
    QCOMPARE(statusBar->findChildren<ScreenShotDialog *>(), QList<ScreenShotDialog *>{ bar.data() });
    QVERIFY(bar->isVisible());
    closeMenu();
    QVERIFY(bar);
    // The bar outlives the menu, so it is closed here to keep it off the screen in later tests.
    bar->on_btnClose_clicked();
}

void tst_FactoryWindow::calibration()
{
    open();
    QVERIFY(!button(QStringLiteral("btnCalibration"))->isHidden());
    // Cleared after opening, so that only what the press itself sends is counted.
    host()->received.clear();
    button(QStringLiteral("btnCalibration"))->click();
    // Checked without waiting: the host must have the event by the time click() returns.
    QCOMPARE(host()->received.size(), 1);
    const TestHostApp::Received &event = host()->received.first();
    QCOMPARE(event.type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(event.source, 401u);
    QCOMPARE(event.p1, quint64(0x5021));
    QCOMPARE(event.p2, quint64(0));

    // Another controller, or none: no calibration button.
    for (const QByteArray &touch : { QByteArray("goodix-ts\n"), QByteArray("vyr4726-ts\0junk\n", 17), QByteArray() }) {
        // The second name has more bytes behind a NUL, which is why its length is given. The
        // button is still expected for it, as only the text before the NUL counts. The null array
        // leaves no name file.
        open(QByteArray(), false, touch);
        QCOMPARE(button(QStringLiteral("btnCalibration"))->isHidden(), !touch.startsWith("vyr4726-ts"));
    }
}

void tst_FactoryWindow::reboot()
{
    // The delay is static and stays 0 for the rest of the process.
    SettingWindow::setRebootDelay(0);
    open();
    button(QStringLiteral("btnReboot"))->click();
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
    // ACC has to be off by the time the reboot program has been called.
    QVERIFY(!ZovIniConfig::isAccOn());
    ZovIniConfig::setAccOn();
}

void tst_FactoryWindow::cameraMode_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QByteArray>("support");
    QTest::addColumn<QByteArray>("printenv");
    QTest::addColumn<int>("modes");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("pastLimit");   // fw_setenv still writing at its time limit

    QTest::newRow("five modes, nothing stored") << QByteArray() << QByteArray() << QByteArray() << 5 << 0 << 2 << false;
    // The number in the decoder's file decides how many modes are offered: 2 gives seven, 1 gives
    // five. EnableAHD1080P=1 gives seven even when the decoder reports 1. The stored mode is the
    // number after the equals sign, and a failed read selects row 0.
    QTest::newRow("decoder reports 1080P") << QByteArray() << QByteArray("2\n") << QByteArray("carback_camera_mode=3\n")
                                           << 7 << 3 << 6 << false;
    QTest::newRow("decoder reports 720P") << QByteArray() << QByteArray("1 (720P)\n")
                                          << QByteArray("carback_camera_mode=4\n") << 5 << 4 << 1 << false;
    QTest::newRow("enabled by setting") << QByteArray("EnableAHD1080P=1") << QByteArray("1\n")
                                        << QByteArray("## Error: carback_camera_mode not defined\n") << 7 << 0 << 5
                                        << false;
    QTest::newRow("boot environment written past the limit") << QByteArray() << QByteArray() << QByteArray() << 5
                                                              << 0 << 3 << true;
}

// The modes offered, the stored one selected; the choice into the boot
// environment and the decoder. The reads happen once in the process.
void tst_FactoryWindow::cameraMode()
{
    QFETCH(QByteArray, factory);
    QFETCH(QByteArray, support);
    QFETCH(QByteArray, printenv);
    QFETCH(int, modes);
    QFETCH(int, current);
    QFETCH(int, choice);
    QFETCH(bool, pastLimit);

    const QByteArray path = qgetenv("PATH");
    // Runs on early returns as well, so a failed row cannot leave the changed PATH or the time
    // limit to the following tests. The saved path must be declared before it.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        SetProgramTimeLimitCap(0);
    });
    if (pastLimit) {
        // Put in front, so this directory's fw_setenv is found before the usual one.
        qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_FLASH_DIR).toLocal8Bit() + ':' + path);
        QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_setenv.go")));
        // The script holds the program until the .go file appears and then records its end. A .go
        // file left from before would release it at once, so it is removed first.
        QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/fw_setenv.script"), "wait\nrecord fw_setenv-end\nexit 0\n"));
    }
    // The modes are read once per process, so without this each row would see the values of the
    // first one.
    FactoryWindow::resetCameraModeCache();
    const QString decoder = QStringLiteral("/sys/devices/platform/i2c-gpio.1/i2c-1/1-002c/");
    QFile::remove(ZovTest::rootPath(decoder + QLatin1String("support_max_resolution")));
    if (!support.isEmpty())
        QVERIFY(ZovTest::writeFile(decoder + QLatin1String("support_max_resolution"), support));
    QVERIFY(ZovTest::writeFile(decoder + QLatin1String("dvr"), ""));
    // An output that begins with ## is the tool's error text and goes with exit code 1, as from a
    // variable that is not defined.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), printenv, printenv.startsWith("##") ? 1 : 0);
    open(factory);

    QStringList offered;
    int selected = -1;
    auto pick = [&](int row) {
        // click() does not return while the dialog is open, so the work inside the dialog is
        // queued beforehand and runs in the dialog's own event loop. The row is copied because the
        // timer may not rely on the parameter of pick(). If the dialog is missing, the lists stay
        // unfilled and the checks after the first press fail.
        QTimer::singleShot(0, this, [&, row] {
            auto *dialog = m_window->findChild<OptionListDialog *>(QStringLiteral("cameraModeDialog"));
            QVERIFY(dialog);
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            offered.clear();
            for (int i = 0; i < view->model()->rowCount(); ++i)
                offered << view->model()->index(i, 0).data().toString();
            // Read before the click, which would change it to the chosen row.
            selected = view->currentIndex().row();
            // A row outside the viewport has a rectangle that a click could not hit, so it is
            // scrolled into view first.
            view->scrollTo(view->model()->index(row, 0));
            const QRect r = view->visualRect(view->model()->index(row, 0));
            // The write outlasts a short limit; the read before it kept its own.
            if (pastLimit)
                SetProgramTimeLimitCap(300);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        });
        button(QStringLiteral("btnCameraType"))->click();
    };

    pick(choice);
    QCOMPARE(offered.size(), modes);
    // value() gives an empty string for a short list, where an index operator would fail hard.
    QCOMPARE(offered.value(3), QStringLiteral("AHD 720P 25FPS"));
    QCOMPARE(selected, current);
    // Past the limit the tool is still running: its start is recorded when it gets there.
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv")),
                 (QList<QStringList>{ { "fw_setenv", "carback_camera_mode", QString::number(choice) } }));
    // The decoder gets its line even when the boot environment write is still going on.
    QCOMPARE(ZovTest::readFile(decoder + QLatin1String("dvr")), "camera_mode " + QByteArray::number(choice) + '\n');
    if (pastLimit) {
        // Not cut off: it writes on to its end and is collected.
        QCOMPARE(ZovTest::childProcesses(QStringLiteral("fw_setenv")).size(), 1);
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv-end")).size(), 0);
        // Releases the waiting script. The end mark was absent before this and must now appear
        // exactly once.
        QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/fw_setenv.go"), ""));
        QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv-end")).size(), 1);
        // An empty list means the ended child has also been reaped and is no zombie.
        QTRY_COMPARE(ZovTest::childProcesses(QStringLiteral("fw_setenv")), QList<qint64>());
        qputenv("PATH", path);
    }

    // Later presses use what was read: the last choice is selected.
    pick(0);
    QCOMPARE(selected, choice);
    // Two presses, one read: the second dialog took its selection from memory.
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("fw_printenv")).size(), 1);
    QCOMPARE(ZovTest::readFile(decoder + QLatin1String("dvr")), QByteArray("camera_mode 0\n"));
    // The scripted answer is kept in files, which would otherwise serve later tests too.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_printenv.out")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_printenv.rc")));
}

// The interface hides while the test program runs and comes back when it
// ends on its own.
void tst_FactoryWindow::lcdTest()
{
    open();
    ZovWindowManager *manager = ZovWindowManager::instance();
    LogCapture log;
    // Installed before the press, because the message about a slow start comes during it.
    log.install();
    button(QStringLiteral("btnLCDTest"))->click();
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("LCDTest")), (QList<QStringList>{ { "LCDTest", "-qws" } }));
    // Hidden once started; a start slower than its second (a machine far
    // busier than a unit) leaves the interface as it is.
    const bool slowStart = LogCapture::anyContains(QStringLiteral("LCDTest did not start"));
    QCOMPARE(manager->isVisible(), slowStart);
    // A process that is not running has the id 0, and kill() with 0 would signal the whole process
    // group, this test included.
    QTRY_VERIFY(m_window->lcdTestProcess().state() == QProcess::Running);
    QVERIFY(::kill(pid_t(m_window->lcdTestProcess().processId()), SIGTERM) == 0);
    QTRY_VERIFY(manager->isVisible());
    // The end of the test program brings the interface back but must not close the menu.
    QVERIFY(m_window);
}

void tst_FactoryWindow::lcdTestNotStarted()
{
    open();
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir empty;
    // An empty directory as the whole PATH makes the start fail for certain. The old value returns
    // right after the press, since the start is tried within it.
    qputenv("PATH", QFile::encodeName(empty.path()));
    // Must be announced before the press; the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("LCDTest did not start")));
    button(QStringLiteral("btnLCDTest"))->click();
    qputenv("PATH", path);
    QVERIFY(ZovWindowManager::instance()->isVisible());
    // Lets timers run for a while, so that an interface hidden late would be noticed as well as
    // one hidden at once.
    QVERIFY(ZovTest::passTimers(100));
    QVERIFY(ZovWindowManager::instance()->isVisible());
    QVERIFY(m_window->isVisible());
}

// A test program that ignores SIGTERM is killed after its 500 ms.
void tst_FactoryWindow::backEndsLcdTest_data()
{
    QTest::addColumn<bool>("ignoresTerm");
    QTest::newRow("ends on TERM") << false;
    QTest::newRow("ignores TERM") << true;
}

void tst_FactoryWindow::backEndsLcdTest()
{
    QFETCH(bool, ignoresTerm);
    const QString hold = QStringLiteral("/fake/LCDTest.hold");
    const auto dropHold = qScopeGuard([&] { QFile::remove(ZovTest::rootPath(hold)); });
    if (ignoresTerm)
        QVERIFY(ZovTest::writeFile(hold, QByteArray()));
    open();
    ZovWindowManager *manager = ZovWindowManager::instance();
    button(QStringLiteral("btnLCDTest"))->click();
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("LCDTest")).size(), 1);
    QVERIFY(!manager->isVisible());
    // Taken before going back, since the process object goes with the menu.
    const pid_t pid = pid_t(m_window->lcdTestProcess().processId());
    QElapsedTimer back;
    back.start();
    m_window->onBack();
    // The time is measured around onBack() alone, so the wait of 500 ms takes place inside that
    // call.
    if (ignoresTerm)
        QVERIFY(back.elapsed() >= 500);
    QVERIFY(manager->isVisible());
    // Signal 0 only asks whether the process exists. A zombie would still answer, so failure shows
    // that it has ended and been reaped.
    QVERIFY(::kill(pid, 0) != 0);
    QTRY_VERIFY(!m_window);
    if (ignoresTerm) {
        QVERIFY(ZovTest::passTimers(100));
        // A killed program cannot record its exit, so no record shows that it was ended by force.
        // The one that obeys SIGTERM leaves exactly one.
        QVERIFY(ZovTest::fakeCalls(QStringLiteral("LCDTest-exit")).isEmpty());
    } else {
        QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("LCDTest-exit")).size(), 1);
        QVERIFY(ZovTest::passTimers(100));
    }
    QVERIFY(manager->isVisible());
}

// Home deletes the menu: the next opening asks for the code again.
void tst_FactoryWindow::reopenStartsOnFunctions()
{
    open();
    button(QStringLiteral("btnAdminSetting"))->click();
    type(QStringLiteral("407395"));
    button(QStringLiteral("btnOk"))->click();
    QCOMPARE(tabs()->currentIndex(), 2);
    m_window->onHome();
    QTRY_VERIFY(!m_window);
    QVERIFY(!FactoryWindow::getInstance());
    // Shown directly and not through open(), so settings and tags stay as they were and only the
    // new window can account for the reset page.
    FactoryWindow::showFactoryWindow();
    m_window = FactoryWindow::getInstance();
    QTRY_VERIFY(m_window && tabs());
    QCOMPARE(tabs()->currentIndex(), 1);
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("labMCUVersion"))->text().isEmpty());
}

void tst_FactoryWindow::knobStaysOnFunctions_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("right") << int(Qt::Key_Right);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("up") << int(Qt::Key_Up);
}

// The knob walks the function page's buttons and the status bar only: the
// hidden tab bar never takes it, so no step opens the advanced page without
// a code.
void tst_FactoryWindow::knobStaysOnFunctions()
{
    QFETCH(int, key);

    open();
    QWidget *functions = m_window->findChild<QWidget *>(QStringLiteral("tabFunction"));
    QStringList expected = KnobWalk::reachable(functions);
    // Guards against an empty or wrong list, with which the walk below would prove little.
    QVERIFY(expected.contains(QStringLiteral("btnAdminSetting")));
    expected += KnobWalk::reachable(ZovWindowManager::getStatusBar());
    QVERIFY(KnobWalk::start(m_window));

    QStringList reached;
    // Twice as many steps as there are names: with 10 names the knob makes 20 steps, enough to
    // come round again and show that the walk does not leave the set at its ends.
    for (int step = 0; step < 2 * expected.size(); ++step) {
        KnobWalk::sendKey(key);
        QVERIFY2(expected.contains(KnobWalk::focusName()), qPrintable(KnobWalk::focusName()));
        QCOMPARE(tabs()->currentIndex(), 1);
        if (!reached.contains(KnobWalk::focusName()))
            reached << KnobWalk::focusName();
    }
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("labMCUVersion"))->text().isEmpty());
    // Each direction meets the names in a different order, so both lists are sorted. As reached
    // holds a name only once, the names in expected have to be unique.
    reached.sort();
    expected.sort();
    QCOMPARE(reached, expected);
}

void tst_FactoryWindow::screenshots()
{
    open("EnableIRKey=1");
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("factory-300-functions"));
    button(QStringLiteral("btnAdminSetting"))->click();
    // Stops part way through the code, so that the picture shows a field with some digits in it;
    // the two typed later complete it.
    type(QStringLiteral("4073"));
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("factory-300-password"));
    type(QStringLiteral("95"));
    button(QStringLiteral("btnOk"))->click();
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("factory-300-advanced"));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
ZOV_TEST_MAIN(tst_FactoryWindow)
#include "tst_FactoryWindow.moc"
