/*
 * Runs a real ZovHub against a prepared folder tree and checks the state it publishes: tags, style
 * sheet, plugin log and input gate. main() writes the tree, builds the hub and hands one
 * tst_ZovHub object to QTest, which runs the slots in the order they are declared. That order
 * matters: the first cases look at the hub as constructed, startUpOrder() then walks it through
 * the start-up steps, and the input case carries on from there. The later style sheet cases load
 * small XML files of their own over the constructed sheet.
 */
#include "ZovHub.h"

#include "ZovEvent.h"
#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <QLabel>
#include <QWidget>

// The main program's application class in the test's own process: the root
// is prepared before the object is built, because the constructor reads the
// product values and the style sheet.
namespace {

// The tables and checks below repeat these values, so a change here has to be made there too.
// ResourceName leads to DefaultStyleSheet-Car-T909.xml, and BlueToothType=5 without a WLANType is
// what makes startUpOrder() expect WLAN type 2.
const char kProductInfo[] =
        "ProductId=Car-T909\n"
        "ResourceName=Car-T909\n"
        "LauncherName=Launcher\n"
        "ScreenType=2\n"
        "McuType=3\n"
        "BlueToothType=5\n"
        "RadioType=1\n"
        "CanType=0\n"
        "SoundType=0\n"
        "DVRType=1\n"
        "AirluteType=1\n";
// Missing on purpose: TVType, DVDType, KeyRedefine, ProductType, WLANType.

const char kFactoryConfig[] =
        "ModeAppMemType=3\n"
        "Language=4098\n";

// MediaVolume=40 lies above step 32, where softVolumeValue() has reached its top, yet the tag is
// expected to show 40. Voice and call volumes are left out, so startUpOrder() sees 25 and 32 for
// them without a saved value.
const char kStartupApp[] =
        "StartupApp=6\n"
        "StartAction=4096\n"
        "MediaVolume=40\n"
        "NaviVolume=20\n";

// The extra elements guard the selection rules. Screen_1024x600 comes first but belongs to another
// screen class, the second Screen_800x480 with fontsize 40 must lose to the first, and the slider
// style sits one level deeper in Group and must still be found. The word auto is replaced by the
// normal font size, 20px for fontsize 20 at UI scale 1.0.
const char kResourceStyleSheet[] =
        "<StyleSheets>\n"
        " <Screen_1024x600 fontsize=\"30\">\n"
        "  <WidgetStyleSheet>QWidget{color:red;}</WidgetStyleSheet>\n"
        " </Screen_1024x600>\n"
        " <Screen_800x480 fontsize=\"20\">\n"
        "  <WidgetStyleSheet>QLabel{font-size:auto;color:white;}</WidgetStyleSheet>\n"
        "  <ButtonStyleSheet>QPushButton{color:blue;}</ButtonStyleSheet>\n"
        "  <Group>\n"
        "   <SliderStyleSheet>QSlider{margin:1px;}</SliderStyleSheet>\n"
        "  </Group>\n"
        "  <ScrollBarStyleSheet>QScrollBar{width:8px;}</ScrollBarStyleSheet>\n"
        "  <CheckBoxStyleSheet>QCheckBox{spacing:4px;}</CheckBoxStyleSheet>\n"
        "  <RadioBoxStyleSheet>QRadioButton{spacing:5px;}</RadioBoxStyleSheet>\n"
        "  <ZovDialogStyleSheet>ZovDialog{border:1px;}</ZovDialogStyleSheet>\n"
        "  <FocusStyleSheet FocusColor=\"#00FF0080\">*:focus{border:2px;}</FocusStyleSheet>\n"
        " </Screen_800x480>\n"
        " <Screen_800x480 fontsize=\"40\">\n"
        "  <WidgetStyleSheet>QWidget{color:second;}</WidgetStyleSheet>\n"
        " </Screen_800x480>\n"
        "</StyleSheets>\n";

// The colour word differs from the resource sheet, so a wrong fall back to this file shows up in
// styleSheetOfResourceAndScreen().
const char kPlainStyleSheet[] =
        "<StyleSheets><Screen_800x480>"
        "<WidgetStyleSheet>QWidget{color:plain;}</WidgetStyleSheet>"
        "</Screen_800x480></StyleSheets>\n";

// startUpOrder() expects these to be created in three groups: three by the first step, four by the
// second, and Tunerix and DVR by the calls after it.
const char *const kPlugins[] = { "Backsight", "Launcher", "Setting", "Pelmora", "Kanvio",
                                 "BlueTooth", "Airlute", "Tunerix", "DVR" };

// Returns false once a file, plugin or copy fails, and main() then exits with 1 before a hub
// exists. QFile::copy() does not overwrite, so a translation already lying at the target also
// counts as a failure: the root has to start without it.
bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), kFactoryConfig)
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/StartupApp.config"), kStartupApp)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/DefaultStyleSheet-Car-T909.xml"),
                                  kResourceStyleSheet)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/DefaultStyleSheet.xml"),
                                  kPlainStyleSheet)
            // Reachable only by a resource name with a folder in it.
            && ZovTest::writeFile(QStringLiteral("/zovprofile/DefaultStyleSheet-Car/T909.xml"),
                                  kResourceStyleSheet);
    // With ok on the left of the &&, nothing more is installed after the first failure, and a
    // later success cannot hide it.
    for (const char *name : kPlugins)
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    // The factory language (0x1002) has its translation.
    ok = ok && QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/lng")))
            && QFile::copy(ZovTest::buildPath(ZOV_TEST_QM_DIR "/lang_german.qm"),
                           ZovTest::rootPath(QStringLiteral("/zovprofile/lng/lang_zh-tw.qm")));
    return ok;
}

// Filled by recordApCalls(). It is global because a Qt message handler is a plain function and
// cannot carry an object.
QStringList s_apCalls;
QtMessageHandler s_previousHandler = nullptr;

// Turns a debug line such as "ZovHub::enableHostApd 1 100" into the entry "1 100". It relies on
// the hub logging its access point calls with exactly this prefix, so a changed log text leaves
// the list empty and the case fails.
void recordApCalls(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("ZovHub::enableHostApd")))
        s_apCalls << message.mid(int(qstrlen("ZovHub::enableHostApd ")));
    // The message is passed on in either case, so the handler installed before still sees the
    // complete output.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Counts the input that reaches it.
class InputRecorder : public QWidget
{
public:
    // Presses are counted but releases are not, so one keyClick() or mouseClick() adds exactly 1.
    int keys = 0;
    int mouses = 0;

protected:
    // Accepting the event ends its way here, so it is not offered to a parent widget as well.
    void keyPressEvent(QKeyEvent *event) override { ++keys; event->accept(); }
    void mousePressEvent(QMouseEvent *event) override { ++mouses; event->accept(); }
};

} // namespace

// The cases share one hub and are not independent. constructionState() only holds before
// startUpOrder(), and inputPassesAfterStartupTimer() needs the timer, the shown recorder and the
// flag that startUpOrder() leaves behind. A new case has to be placed with this in mind.
class tst_ZovHub : public QObject
{
    Q_OBJECT

private slots:
    void productValuesInTags_data();
    void productValuesInTags();
    void constructionState();
    void styleSheetOfResourceAndScreen();

    void startUpOrder();
    void inputPassesAfterStartupTimer();
    void accessPointRestartedOnce();

    void styleSheetFilePath_data();
    void styleSheetFilePath();
    void fontSizes_data();
    void fontSizes();
    void focusColor_data();
    void focusColor();
    void styleSheetWithoutAuto();
    void styleSheetFailures_data();
    void styleSheetFailures();
    void focusStyleAppended();
    void softVolumeTable();

private:
    // The cast is valid because main() builds the application object as a ZovHub.
    ZovHub *hub() const { return static_cast<ZovHub *>(ZovApplication::instance()); }
    QStringList creates() const;
    bool loadXml(const QByteArray &xml);

    // A widget needs a living application object. main() creates the hub before the test object,
    // so this member is built after the hub and destroyed before it.
    InputRecorder m_recorder;
    // Set by startUpOrder() while the input gate is still closed, and checked by the case that
    // opens it.
    bool m_inputBeforeTimer = false;
};

// Reduces the stub plugins' log to the names on its create lines, in log order: "Backsight create"
// gives "Backsight", while event lines are skipped. Clearing the log before a step therefore
// limits the result to that step.
QStringList tst_ZovHub::creates() const
{
    QStringList names;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.endsWith(QLatin1String(" create")))
            names << line.section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

// Writes the XML to one reused path and loads it into the hub. Loading does not count as applying:
// the cases that look at qApp->styleSheet() call setApplicationStyleSheet() afterwards. False
// means the file could not be written, so a case stops instead of testing the sheet of the one
// before.
bool tst_ZovHub::loadXml(const QByteArray &xml)
{
    const QString path = QStringLiteral("/zovprofile/case.xml");
    if (!ZovTest::writeFile(path, xml))
        return false;
    hub()->loadStyleSheetConfig(ZovTest::rootPath(path));
    return true;
}

// The numbers are written out instead of using the tag constants, so the table also pins the
// values plugins read by. An empty text marks a key that kProductInfo leaves out.
void tst_ZovHub::productValuesInTags_data()
{
    QTest::addColumn<uint>("tag");
    QTest::addColumn<QString>("value");   // empty: no value stored

    QTest::newRow("ProductId") << uint(0x10002) << "Car-T909";
    QTest::newRow("LauncherName") << uint(0x10003) << "Launcher";
    QTest::newRow("ScreenType") << uint(0x10004) << "2";
    QTest::newRow("McuType") << uint(0x10005) << "3";
    QTest::newRow("BlueToothType") << uint(0x10006) << "5";
    QTest::newRow("RadioType") << uint(0x10007) << "1";
    QTest::newRow("CanType") << uint(0x10008) << "0";
    QTest::newRow("SoundType") << uint(0x10009) << "0";
    QTest::newRow("TVType missing") << uint(0x1000A) << "";
    QTest::newRow("DVDType missing") << uint(0x1000B) << "";
    QTest::newRow("KeyRedefine missing") << uint(0x1000C) << "";
    QTest::newRow("DVRType") << uint(0x1000D) << "1";
    QTest::newRow("AirluteType") << uint(0x1000F) << "1";
}

void tst_ZovHub::productValuesInTags()
{
    QFETCH(uint, tag);
    QFETCH(QString, value);

    // The default matches no value in the table. A tag that was never stored would return it and
    // fail in both branches.
    const QVariant stored = hub()->getTag(tag, QStringLiteral("reader default"));
    if (value.isEmpty()) {
        // Stored as an empty value: the reader's default no longer applies.
        QVERIFY(!stored.isValid());
        // An invalid QVariant converts to 0, so a reader that asks for a number gets type 0 for a
        // missing key.
        QCOMPARE(stored.toInt(), 0);
    } else {
        QCOMPARE(stored.toString(), value);
    }
}

// Has to run before onFirstInit(), which changes the WLAN tag and creates the first plugins.
void tst_ZovHub::constructionState()
{
    // No product type: stored as 2, a box product.
    QCOMPARE(hub()->getTag(APP_TAG_PRODUCT_TYPE).toInt(), 2);
    QVERIFY(ZovApplication::isBoxProduct());
    // Before the first start-up step the WLAN type is the product's (none).
    QVERIFY(!hub()->getTag(APP_TAG_WLAN_TYPE, 7).isValid());
    // The word starts with its two lowest bits set, 1 + 2 = 3.
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong(), 3ull);
    QCOMPARE(hub()->getTag(APP_TAG_VIDEO_PROHIBIT_STATE).toBool(), true);
    QCOMPARE(hub()->getTag(APP_TAG_MODE_APP).toUInt(), 1u);
    QCOMPARE(hub()->getTag(APP_TAG_1101A).toInt(), 0);
    // toInt() gives 0 for a missing value too, so this second check shows that a real 0 was
    // stored.
    QVERIFY(hub()->getTag(APP_TAG_1101A).isValid());
    QCOMPARE(hub()->getCurModeApp(), 1u);
    QVERIFY(!hub()->isInputEnabled());
    QVERIFY(!hub()->isFocusHighlight());
    QVERIFY(ZovTest::stubLog().isEmpty());   // no plugin before the first step
}

// Checks that the constructor chose the resource's file and the first element for the 800x480
// class, and applied the result without a further call.
void tst_ZovHub::styleSheetOfResourceAndScreen()
{
    // The conversion cuts the fraction off instead of rounding, and the check has to do the same
    // to agree at odd scales.
    const int normal = int(ZovApplication::getUIScale() * 20.0f);
    // The order is fixed by the hub and not by the XML: check box and radio button styles come
    // before the slider, although the slider stands earlier in the file. Button and focus styles
    // are absent from the application sheet here.
    const QString expected = QStringLiteral("QLabel{font-size:%1px;color:white;}").arg(normal)
            + QStringLiteral("QCheckBox{spacing:4px;}QRadioButton{spacing:5px;}"
                             "QSlider{margin:1px;}QScrollBar{width:8px;}ZovDialog{border:1px;}");
    QCOMPARE(qApp->styleSheet(), expected);
    QCOMPARE(hub()->getNormalFontSize(), normal);
    // At UI scale 1.0 the normal size 20 gives 15. The factor applies to the already shortened
    // whole number.
    QCOMPARE(hub()->getSubFontSize(), int(float(normal) * 0.75f));
    QCOMPARE(hub()->getDefaultButtonStyleSheet(), QStringLiteral("QPushButton{color:blue;}"));
    QCOMPARE(hub()->getDefaultSliderStyleSheet(), QStringLiteral("QSlider{margin:1px;}"));
    // The pairs are red, green, blue, then alpha, so 80 hex at the end is an alpha of 128. Qt's
    // own eight-digit form puts alpha first and would read another colour.
    QCOMPARE(hub()->getFocusBorderColor(), QColor(0, 255, 0, 128));

    // A widget of a plugin picks the sizes up.
    QLabel label(QStringLiteral("text"));
    // The style sheet reaches a widget when it is polished, normally as it is first shown. This
    // label is not shown, so without the call it would still have its default font.
    label.ensurePolished();
    QCOMPARE(label.font().pixelSize(), normal);
}

// Calls the hub's start-up steps in their real order and checks after each one what was created,
// told and published. The log is cleared between steps so that a check sees its own step only. The
// case also leaves the input gate closed and the recorder visible for the case that follows.
void tst_ZovHub::startUpOrder()
{
    ZovTest::clearStubLog();
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    // Removing the log first means that the platform calls found below were made from here on.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/platform-calls.log")));

    hub()->onFirstInit();
    QCOMPARE(creates(), QStringList({ "Backsight", "Launcher", "Setting" }));
    // The whole list is compared, so order, count and text all matter. The lines end with a text
    // field: it is empty for Backsight and Launcher, which explains the trailing space, and -Hide
    // for Setting.
    QCOMPARE(ZovTest::stubLog(), QStringList({
        "Backsight create",
        "Backsight event 51011 1 12 0 0 ",
        "Launcher create",
        "Launcher event 51001 1 10 0 0 ",
        "Setting create",
        "Setting event 51001 1 8 0 0 -Hide",
    }));

    // Screen information was asked of the display library.
    const QByteArray platformCalls = ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log"));
    QVERIFY(platformCalls.contains("vyrapi_get_screen_info -> 0"));
    // A screen of type 1 keeps TV-out, which the environment asks for.
    QVERIFY(platformCalls.contains("vyrapi_gui_tvout 1 -> 0"));
    // Bluetooth type 5 without a WLAN type: WLAN type 2 and soft Bluetooth.
    QCOMPARE(hub()->getTag(APP_TAG_WLAN_TYPE).toUInt(), 2u);
    QVERIFY(hub()->isSoftBluetooth());
    // Saved volumes: a media step of 40 is published as read.
    QCOMPARE(hub()->getTag(APP_TAG_MEDIA_VOLUME).toInt(), 40);
    QCOMPARE(hub()->getTag(APP_TAG_NAVI_VOLUME).toInt(), 20);
    // Neither this volume nor the voice volume has a line in kStartupApp, so 32 and 25 are the
    // values used when nothing was saved.
    QCOMPARE(hub()->getTag(APP_TAG_CALL_VOLUME).toInt(), 32);
    QCOMPARE(hub()->getTag(APP_TAG_VOICE_VOLUME).toInt(), 25);
    QCOMPARE(hub()->getTag(APP_TAG_CLOCK_12H).toInt(), 0);
    QCOMPARE(hub()->getCurLanguage(), 4098u);
    // The launcher tag keeps the product's name when its plugin loads.
    QCOMPARE(hub()->getTag(APP_TAG_LAUNCHER_NAME).toString(), QStringLiteral("Launcher"));
    // Box product: no photo app; Car-T909: no mirroring.
    QCOMPARE(hub()->getModeAppList(), QList<unsigned>({ 2, 6, 4, 5, 3, 23, 7, 9 }));

    // The reversing camera on at the second step: the plugins loaded by then,
    // the MCU, CAN and Bluetooth ones too, get the app-state word again.
    hub()->addAppStates(0x4);
    // Read back instead of written as a number, because earlier steps may have changed other bits
    // of the word.
    const quint64 states = hub()->getAppStatesWord();
    // Adding the bit may itself be logged. Clearing afterwards leaves the word sent by the second
    // step as the thing under test.
    ZovTest::clearStubLog();
    // An hour is far longer than this case runs, so the gate cannot open on a slow machine while
    // the closed state is being checked.
    ZovHub::setStartupInputDelay(3600000);   // held closed until released below
    hub()->onSecondInit();
    QCOMPARE(creates(), QStringList({ "Pelmora", "Kanvio", "BlueTooth", "Airlute" }));
    QStringList told;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.contains(QLatin1String(" event 51011 ")))
            told << line;
    }
    // Only the set of receivers matters here, not the order in which they were told. Sorting makes
    // the list comparable with the alphabetical names below.
    told.sort();
    // Airlute is created in this step as well but is not among the receivers expected. The 4 at
    // the end of the text is the bit that was added above.
    QStringList toldExpected;
    for (const char *name : { "Backsight", "BlueTooth", "Kanvio", "Launcher", "Pelmora", "Setting" })
        toldExpected << QStringLiteral("%1 event 51011 1 0 %2 4 ").arg(QLatin1String(name)).arg(states);
    QCOMPARE(told, toldExpected);
    // Takes the bit away again so that the cases after this one start without it.
    hub()->removeAppStates(0x4);
    // The three media databases exist after the second step.
    for (const char *table : { "MusicFileList", "VideoFileList", "ImageFileList" })
        QVERIFY2(QFile::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/%1.sqlite").arg(QLatin1String(table)))), table);

    // Input right after the second step is dropped, not queued.
    m_recorder.resize(200, 100);
    m_recorder.show();
    QTest::keyClick(&m_recorder, Qt::Key_A);
    QTest::mouseClick(&m_recorder, Qt::LeftButton);
    // Only noted here. The counters are looked at again once the gate is open, which tells dropped
    // input from input that was delivered late.
    m_inputBeforeTimer = m_recorder.keys != 0 || m_recorder.mouses != 0;
    QVERIFY(!hub()->isInputEnabled());

    ZovTest::clearStubLog();
    // The 6 in the Tunerix event below is the StartupApp value of kStartupApp.
    hub()->onLoadStartupApp();
    hub()->onEndInit();
    // The saved radio is shown again, the DVR plugin is loaded hidden.
    QCOMPARE(ZovTest::stubLog(), QStringList({
        "Tunerix create",
        "Tunerix event 51001 1 6 0 0 ",
        "DVR create",
        "DVR event 51001 1 23 0 0 -Hide",
    }));
}

// Continues from startUpOrder(): the hour-long delay is cut to one second while the timer is
// pending, and the wait polls for up to 30 s until the gate opens.
void tst_ZovHub::inputPassesAfterStartupTimer()
{
    QVERIFY(!m_inputBeforeTimer);
    ZovHub::setStartupInputDelay(1000);
    QTRY_VERIFY_WITH_TIMEOUT(hub()->isInputEnabled(), 30000);
    // Still 0 after the gate has opened, so the key and the click sent earlier were dropped and
    // not kept for later.
    QCOMPARE(m_recorder.keys, 0);
    QCOMPARE(m_recorder.mouses, 0);

    QTest::keyClick(&m_recorder, Qt::Key_A);
    QTest::mouseClick(&m_recorder, Qt::LeftButton);
    QCOMPARE(m_recorder.keys, 1);
    QCOMPARE(m_recorder.mouses, 1);
    m_recorder.hide();
}

// Follows the access point through the hub's debug messages: a first start must give on, off, on,
// and a later start just one more on.
void tst_ZovHub::accessPointRestartedOnce()
{
    s_apCalls.clear();
    s_previousHandler = qInstallMessageHandler(recordApCalls);

    // The first start: stopped 2 s later, started again 1 s after that
    // (shortened here).
    const int stopMs = 200;
    const int restartMs = 100;
    ZovHub::setAccessPointRestartDelays(stopMs, restartMs);
    hub()->enableHostApd(1, 100);
    // The three entries arrive from timers, so the case polls for the count and compares the
    // contents afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(s_apCalls.size(), 3, 15000);
    QCOMPARE(s_apCalls, QStringList({ "1 100", "0 100", "1 100" }));

    // Later starts are not restarted: the AP timer expires without effect.
    hub()->enableHostApd(1, 100);
    // Waits 2 * (200 + 100) = 600 ms, twice the full restart time. An unwanted second restart
    // would have been logged by then.
    QVERIFY(ZovTest::passTimers(2 * (stopMs + restartMs)));
    // The delays go back to 2 s and 1 s before the comparison, because a failing QCOMPARE leaves
    // the function at once.
    ZovHub::setAccessPointRestartDelays(2000, 1000);
    QCOMPARE(s_apCalls, QStringList({ "1 100", "0 100", "1 100", "1 100" }));

    // styleSheetFailures() relies on QTest::ignoreMessage(), so the handler that was active before
    // this case is put back.
    qInstallMessageHandler(s_previousHandler);
}

void tst_ZovHub::styleSheetFilePath_data()
{
    QTest::addColumn<QString>("resourceName");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("resource file present") << "Car-T909" << "DefaultStyleSheet-Car-T909.xml";
    QTest::newRow("resource file absent") << "Car-T100" << "DefaultStyleSheet.xml";
    QTest::newRow("no resource name") << "" << "DefaultStyleSheet.xml";
    QTest::newRow("name with a folder") << "../zovprofile/DefaultStyleSheet-Car-T909"
                                        << "DefaultStyleSheet.xml";
    // prepareRoot() created DefaultStyleSheet-Car/T909.xml, so the file for this name does exist.
    // Getting the plain sheet here shows that the name itself is refused, which the row above
    // cannot show.
    QTest::newRow("name with a folder, file there") << "Car/T909" << "DefaultStyleSheet.xml";
}

void tst_ZovHub::styleSheetFilePath()
{
    QFETCH(QString, resourceName);
    QFETCH(QString, fileName);

    QCOMPARE(ZovHub::styleSheetFilePath(resourceName),
             ZovTest::rootPath(QStringLiteral("/zovprofile/") + fileName));
}

// A missing, zero or unreadable fontsize falls back to 22, and a usable one is taken as it stands.
void tst_ZovHub::fontSizes_data()
{
    QTest::addColumn<QByteArray>("screenAttributes");
    QTest::addColumn<int>("normal");   // at UI scale 1.0 and class 800x480

    QTest::newRow("no fontsize") << QByteArray() << 22;
    QTest::newRow("fontsize 0") << QByteArray(" fontsize=\"0\"") << 22;
    QTest::newRow("fontsize not a number") << QByteArray(" fontsize=\"big\"") << 22;
    QTest::newRow("fontsize 18") << QByteArray(" fontsize=\"18\"") << 18;
}

void tst_ZovHub::fontSizes()
{
    QFETCH(QByteArray, screenAttributes);
    QFETCH(int, normal);

    QVERIFY(loadXml("<a><Screen_800x480" + screenAttributes + "/></a>"));
    const float scale = ZovApplication::getUIScale();
    QCOMPARE(hub()->getNormalFontSize(), int(scale * float(normal)));
    // Both conversions cut off: at scale 1.0 a normal size of 22 gives 16.5 and so 16, and 18
    // gives 13.5 and so 13.
    QCOMPARE(hub()->getSubFontSize(), int(float(int(scale * float(normal))) * 0.75f));
}

// At least seven characters with a leading # are needed, and then two digits are read per channel.
// "#00FF0" has six and falls back to orange, "#zz8000" counts the bad pair as 0, and "#1020304050"
// uses 10, 20, 30 and 40 and ignores the last 50.
void tst_ZovHub::focusColor_data()
{
    QTest::addColumn<QByteArray>("focus");
    QTest::addColumn<QColor>("color");

    const QColor orange(255, 136, 0, 255);
    QTest::newRow("no element") << QByteArray() << orange;
    QTest::newRow("no attribute") << QByteArray("<FocusStyleSheet/>") << orange;
    QTest::newRow("#00FF00") << QByteArray("<FocusStyleSheet FocusColor=\"#00FF00\"/>")
                             << QColor(0, 255, 0, 255);
    QTest::newRow("#00FF0080") << QByteArray("<FocusStyleSheet FocusColor=\"#00FF0080\"/>")
                               << QColor(0, 255, 0, 128);
    QTest::newRow("no #") << QByteArray("<FocusStyleSheet FocusColor=\"00FF00\"/>") << orange;
    QTest::newRow("6 characters") << QByteArray("<FocusStyleSheet FocusColor=\"#00FF0\"/>")
                                  << orange;
    QTest::newRow("pair not hex") << QByteArray("<FocusStyleSheet FocusColor=\"#zz8000\"/>")
                                  << QColor(0, 128, 0, 255);
    QTest::newRow("beyond 8 ignored") << QByteArray("<FocusStyleSheet FocusColor=\"#1020304050\"/>")
                                      << QColor(0x10, 0x20, 0x30, 0x40);
}

// The colour element is wrapped in another one, so the search must go below direct children. The
// #111111 belongs to a different screen class and must not be picked up, even when the wanted
// class has no colour. Rows expecting orange after a coloured row also show that loading resets
// the colour.
void tst_ZovHub::focusColor()
{
    QFETCH(QByteArray, focus);
    QFETCH(QColor, color);

    QVERIFY(loadXml("<a><Screen_800x480><x>" + focus + "</x></Screen_800x480>"
                    "<Screen_1024x600><FocusStyleSheet FocusColor=\"#111111\"/></Screen_1024x600>"
                    "</a>"));
    QCOMPARE(hub()->getFocusBorderColor(), color);
}

// A sheet without the word auto must come out unchanged, with its fixed 12px and no font size put
// in.
void tst_ZovHub::styleSheetWithoutAuto()
{
    QVERIFY(loadXml("<a><Screen_800x480><WidgetStyleSheet>QLabel{font-size:12px;}"
                    "</WidgetStyleSheet></Screen_800x480></a>"));
    hub()->setApplicationStyleSheet(false);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel{font-size:12px;}"));
}

void tst_ZovHub::styleSheetFailures_data()
{
    QTest::addColumn<QByteArray>("xml");   // empty: no file
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QByteArray() << "\nopen stylesheet config failed!\n";
    QTest::newRow("broken XML") << QByteArray("<a><Screen_800x480>\n<b></a>")
                                << "^\\nParse stylesheet config failed: \".+\" 2 \\n$";
    QTest::newRow("no element for the screen class")
            << QByteArray("<a><Screen_1280x720><WidgetStyleSheet>x</WidgetStyleSheet>"
                          "</Screen_1280x720></a>")
            << "";
}

// ignoreMessage() also acts as a check: QTest fails the case when the announced message does not
// come, so it has to be called before loading. An empty message text announces nothing.
void tst_ZovHub::styleSheetFailures()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);

    if (message.startsWith(QLatin1Char('^')))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(message));
    else if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());

    if (xml.isEmpty()) {
        QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/none.xml")));
        hub()->loadStyleSheetConfig(ZovTest::rootPath(QStringLiteral("/zovprofile/none.xml")));
    } else {
        QVERIFY(loadXml(xml));
    }
    // Applying after the failed load must clear the sheet that an earlier case had set, not leave
    // it in place.
    hub()->setApplicationStyleSheet(false);

    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(hub()->getDefaultButtonStyleSheet(), QString());
    QCOMPARE(hub()->getDefaultZovDialogStyleSheet(), QString());
    QCOMPARE(hub()->getFocusBorderColor(), QColor(255, 136, 0, 255));
    QCOMPARE(hub()->getNormalFontSize(), int(ZovApplication::getUIScale() * 22.0f));
}

// The focus style joins the application sheet only when the argument is true, at its end, and
// isFocusHighlight() follows the same argument.
void tst_ZovHub::focusStyleAppended()
{
    QVERIFY(loadXml("<a><Screen_800x480>"
                    "<WidgetStyleSheet>QLabel{color:red;}</WidgetStyleSheet>"
                    "<FocusStyleSheet FocusColor=\"#FF0000\">*:focus{border:1px;}</FocusStyleSheet>"
                    "</Screen_800x480></a>"));
    hub()->setApplicationStyleSheet(false);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel{color:red;}"));
    QVERIFY(!hub()->isFocusHighlight());
    hub()->setApplicationStyleSheet(true);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel{color:red;}*:focus{border:1px;}"));
    QVERIFY(hub()->isFocusHighlight());
}

// Steps run from 0 to 32 and the curve is not linear: step 8, a quarter of the range, already
// gives 54 of 127. Steps above 32 give the top value, so 40 equals 32.
void tst_ZovHub::softVolumeTable()
{
    QCOMPARE(int(ZovHub::softVolumeValue(0)), 0);
    QCOMPARE(int(ZovHub::softVolumeValue(8)), 54);
    QCOMPARE(int(ZovHub::softVolumeValue(25)), 115);
    QCOMPARE(int(ZovHub::softVolumeValue(32)), 127);
    QCOMPARE(int(ZovHub::softVolumeValue(40)), 127);
}

// The order is fixed: files first, then the environment variable that makes startUpOrder() expect
// TV-out to be kept, then the hub, and last the test object, which contains a widget.
int main(int argc, char **argv)
{
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    qputenv("VYRTVOUT", "Enable");
    ZovHub app(argc, argv);
    // Makes Qt assume 96 dpi whatever the display reports, so text sizes do not depend on the
    // machine running the tests.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_ZovHub tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ZovHub.moc"
