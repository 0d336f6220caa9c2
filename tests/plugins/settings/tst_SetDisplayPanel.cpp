/*
 * Opens the settings window once for the whole run, then builds a fresh display page for each case
 * from a factory file that the case writes. Cases move sliders, click buttons or feed in state
 * changes and notices, and compare the page with the settings store, the log of layer calls and
 * the backlight file. The window, its store and the night state outlive each page, so cases that
 * disturb them put values back, and cleanup() returns to day. One flag, box or car, selects the
 * expectations and skips cases that need backlight control.
 */
#include "FirstPaintEventNotify.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/SetDisplayPanel.h"
#include "MarkingTranslator.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// The display page inside the settings window, built by the window for the
// name "Display". The car run has backlight control, the box run (factory
// defaults of a box) has not; the other factory settings change per case.
// What comes out is read from the page's widgets, the store, the display
// library stand-in's call log and the backlight level file.

namespace {

// The cast is unchecked: the application object of this program has to be a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// Picks the expectations for the run. initTestCase() checks that the window agrees, otherwise rows
// would be compared with the wrong kind of product.
bool backLightControl()
{
    return !SettingTestRoot::isBox();
}

// Keeps just the setter lines of the log, in call order. Other calls and the empty piece after the
// last newline fail the prefix test. The log grows over the run, so a case empties it before the
// step it wants to observe.
QStringList layerSets()
{
    QStringList lines;
    for (const QByteArray &line : ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).split('\n')) {
        if (line.startsWith("vyrapi_set_"))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

// The log lines expected when one value goes to layers 0 to 4 in that order. For "brightness" and
// 128 the first is "vyrapi_set_layer_brightness 0 128 -> 0" and the fifth has layer 4.
QStringList layerCalls(const char *what, int value)
{
    QStringList lines;
    for (int layer = 0; layer < 5; ++layer)
        lines << QStringLiteral("vyrapi_set_layer_%1 %2 %3 -> 0").arg(QLatin1String(what)).arg(layer).arg(value);
    return lines;
}

// Raw file content, compared as text and not as a number.
QByteArray backLightLevel()
{
    return ZovTest::readFile(QLatin1String(SettingTestRoot::backLightFile()));
}

} // namespace

class tst_SetDisplayPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after each test function, and after each data row, also when the case
    // failed or was skipped.
    void cleanup();
    void visibility_data();
    void visibility();
    void openingAppliesNothing();
    void daySlider_data();
    void daySlider();
    void nightChange();
    void autoBacklightBox();
    void sliders_data();
    void sliders();
    void defaults();
    void tabToggle();
    void screenshots();

private:
    // Returns null when a step fails, so callers wrap it in QVERIFY before they touch the page.
    SetDisplayPanel *makePage(const QByteArray &factory = QByteArray());
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    // Looks the widget up by object name on the current page. An unknown name gives null, and the
    // cases use the result without a check, so the names here must match those of the page.
    template <typename T> T *child(const char *name) const
    {
        return m_page->findChild<T *>(QLatin1String(name));
    }

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // A QPointer, because the page is a child of the window's widgets: it turns null when the page
    // is deleted by whichever side, and deleting it again then does nothing.
    QPointer<SetDisplayPanel> m_page;
};

// The show event comes first, then the window instance is fetched. The name and the visibility are
// waited for with QTRY, which keeps the event loop running until they hold or the time is up.
void tst_SetDisplayPanel::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    // Ties backLightControl() to what the window itself reports, before a case relies on it.
    QCOMPARE(m_window->isEnableBackLight(), backLightControl());
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The window's own first page stays aside; each case builds its pages.
    ZovPanel *first = m_window->currentPanel();
    QVERIFY(first);
    first->hide();
    // The new name is the handle by which cleanup() and screenshots() switch back to this page
    // through showChildPanel().
    first->setObjectName(QStringLiteral("firstPage"));
    // Set on the application, so pages built later by makePage() get these colours as well.
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#rightPanel QLabel,#rightPanel QCheckBox{color:#e8edf2;}"
            "#rightPanel #btnDisplayDefault{color:#e8edf2;background:#1a2530;border:1px solid #34506a;"
            "border-radius:6px;}"));
}

// Undoes what a case leaves behind in the shared window. The order matters: leave the page, delete
// it, then report day.
void tst_SetDisplayPanel::cleanup()
{
    // The window must not keep a current panel that is about to be deleted, so it first moves to
    // the page put aside.
    if (m_page && m_window->currentPanel() == m_page)
        m_window->showChildPanel(QStringLiteral("firstPage"));
    delete m_page;
    // State 3 is without the 0x8 bit that the cases use for night. The tag is set before the
    // window is told, as in the cases, so that both agree when the window reacts.
    host()->setTag(APP_TAG_APP_STATE, 3);
    m_window->zovAppStateChange(3, 0x8);
}

// The window's page for "Display" with these factory settings, shown and
// filled after its first paint.
SetDisplayPanel *tst_SetDisplayPanel::makePage(const QByteArray &factory)
{
    // A case may call this more than once; the earlier page goes before the factory file changes
    // under it.
    delete m_page;
    // The file is replaced as a whole, so no key of an earlier case survives. With the default
    // empty argument it holds a single newline and the page sees factory defaults.
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory + '\n'))
        return nullptr;
    // The returned value is not used. The call has to stay after the write and before the page is
    // built.
    host()->getFactorySetting(QStringLiteral("EnableDisplayColor"), 1, QString(), true);
    // The window's first page, put aside, may have been shown again with
    // the window.
    m_window->currentPanel()->hide();
    // The cast gives null if the window answers the name with another kind of panel, and the case
    // then fails at its QVERIFY.
    m_page = qobject_cast<SetDisplayPanel *>(m_window->createRightPannel(QStringLiteral("Display")));
    if (!m_page)
        return nullptr;
    // The page fills itself after its first paint. wait() runs the event loop for up to its
    // default five seconds, and a page that never paints counts as not built.
    QSignalSpy painted(FirstPaintEventNotify::getInstance(), SIGNAL(firstPaintEvent()));
    m_page->setVisible(true);
    if (!painted.wait())
        return nullptr;
    // Delivers the queued slot calls of the page now, so callers find the sliders filled without
    // running the event loop themselves.
    QCoreApplication::sendPostedEvents(m_page, QEvent::MetaCall);
    return m_page;
}

// Each row gives the factory text and the outcome: whether the tab button shows, the open tab (0
// backlight, 1 picture), whether the automatic box and the night row exist, and the title over the
// day slider.
void tst_SetDisplayPanel::visibility_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("autoBox");
    QTest::addColumn<bool>("nightRow");
    QTest::addColumn<QString>("dayTitle");

    // The values are not plain switches. ForceAutoBacklight=1 removes just the box, while 2 also
    // removes the night row and shortens the title; HideNightBackLight counts at 1 but not at 2.
    if (backLightControl()) {
        QTest::newRow("defaults") << QByteArray() << true << 0 << true << true << "Day BackLight";
        QTest::newRow("no picture settings") << QByteArray("EnableDisplayColor=0") << false << 0 << true << true
                                             << "Day BackLight";
        QTest::newRow("picture settings 2 count as off") << QByteArray("EnableDisplayColor=2") << false << 0
                                                         << true << true << "Day BackLight";
        QTest::newRow("forced auto backlight") << QByteArray("ForceAutoBacklight=1") << true << 0 << false << true
                                               << "Day BackLight";
        QTest::newRow("forced auto backlight, one slider") << QByteArray("ForceAutoBacklight=2") << true << 0
                                                           << false << false << "Backlight";
        QTest::newRow("night level hidden") << QByteArray("HideNightBackLight=1") << true << 0 << true << false
                                            << "Backlight";
        QTest::newRow("night level hidden 2 does not count") << QByteArray("HideNightBackLight=2") << true << 0
                                                             << true << true << "Day BackLight";
    } else {
        // Without backlight control there is no tab button, and the picture page opens unless it
        // is switched off too.
        QTest::newRow("no backlight control") << QByteArray() << false << 1 << true << true << "Day BackLight";
        QTest::newRow("neither: the backlight page") << QByteArray("EnableDisplayColor=0") << false << 0 << true
                                                     << true << "Day BackLight";
    }
}

void tst_SetDisplayPanel::visibility()
{
    QFETCH(QByteArray, factory);
    QFETCH(bool, toggle);
    QFETCH(int, tab);
    QFETCH(bool, autoBox);
    QFETCH(bool, nightRow);
    QFETCH(QString, dayTitle);

    QVERIFY(makePage(factory));
    // The button sits outside the tab pages, so isVisible() is the right question here.
    QCOMPARE(child<QPushButton>("chkTabSel")->isVisible(), toggle);
    QCOMPARE(child<QTabWidget>("tabWidget")->currentIndex(), tab);
    // isHidden() asks for the widget's own flag. On a box the picture tab is open and everything
    // on the backlight tab is invisible, yet the row expects the box and the night row as present;
    // isVisible() would fail there.
    QCOMPARE(!child<QCheckBox>("chkAutoBacklight")->isHidden(), autoBox);
    QCOMPARE(!child<QSlider>("sliderNightBackLight")->isHidden(), nightRow);
    QCOMPARE(!child<QLabel>("labelNightBacklight")->isHidden(), nightRow);
    QCOMPARE(child<QLabel>("labDayBacklight")->text(), dayTitle);
    // The tab bar is never seen.
    QVERIFY(child<QTabWidget>("tabWidget")->tabBar()->height() <= 1);

    // A language change keeps the title of the one slider.
    MarkingTranslator marks(QStringLiteral("~"), { "SetDisplayPanel" });
    // The translator puts "~" before the texts of this page, which shows that a text was
    // translated anew and not just left standing.
    QCoreApplication::installTranslator(&marks);
    m_window->retranslateUi();
    // With ForceAutoBacklight=2 this expects "~Backlight". A retranslation that falls back to the
    // two-slider title would give "~Day BackLight" and fail.
    QCOMPARE(child<QLabel>("labDayBacklight")->text(), QLatin1Char('~') + dayTitle);
    QCOMPARE(child<QPushButton>("btnDisplayDefault")->text(), QStringLiteral("~Default"));
    // The application is shared by all cases, so the marks are taken out again, and the plain
    // title has to come back.
    QCoreApplication::removeTranslator(&marks);
    m_window->retranslateUi();
    QCOMPARE(child<QLabel>("labDayBacklight")->text(), dayTitle);
}

// Filling the sliders from the store must not act like a user moving them: no setter call and no
// change of the backlight file.
void tst_SetDisplayPanel::openingAppliesNothing()
{
    if (backLightControl()) {
        m_window->setDayBackLightValue(70);
        m_window->setNightBackLightValue(20);
        m_window->setSettingValue(QStringLiteral("AutoBacklight"), true);
    }
    // The three levels lie inside the slider ranges and differ from the default 128, so a page
    // that shows defaults instead of stored values fails below.
    m_window->setBrightnessValue(100);
    m_window->setContrastValue(150);
    m_window->setSaturationValue(60);
    // Emptied after the setters above, so whatever they logged is not taken for calls of the page.
    // The backlight level is noted at the same point.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray()));
    const QByteArray level = backLightLevel();

    QVERIFY(makePage());
    if (backLightControl()) {
        QCOMPARE(child<QSlider>("sliderDayBackLight")->value(), 70);
        QCOMPARE(child<QSlider>("sliderNightBackLight")->value(), 20);
        QVERIFY(child<QCheckBox>("chkAutoBacklight")->isChecked());
    }
    QCOMPARE(child<QSlider>("sliderBrightness")->value(), 100);
    QCOMPARE(child<QSlider>("sliderContrast")->value(), 150);
    QCOMPARE(child<QSlider>("sliderSaturation")->value(), 60);
    QCOMPARE(layerSets(), QStringList());
    QCOMPARE(backLightLevel(), level);

    // These values live in the window's store and would otherwise carry over into the following
    // cases.
    m_window->setSettingValue(QStringLiteral("AutoBacklight"), false);
    m_window->resetDisplayParams();
}

// With day at 80 and night at 20, a row tells which level the day slider shows, which key an edit
// writes and which key must stay as it was.
void tst_SetDisplayPanel::daySlider_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<bool>("night");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("kept");
    QTest::newRow("one slider, day") << QByteArray("ForceAutoBacklight=2") << false << 80 << "DayBackLight"
                                     << "NightBackLight";
    QTest::newRow("one slider, night") << QByteArray("ForceAutoBacklight=2") << true << 20 << "NightBackLight"
                                       << "DayBackLight";
    // With two sliders the day slider keeps the day level at night.
    QTest::newRow("two sliders, night") << QByteArray() << true << 80 << "DayBackLight" << "NightBackLight";
    QTest::newRow("forced 1, night") << QByteArray("ForceAutoBacklight=1") << true << 80 << "DayBackLight"
                                     << "NightBackLight";
}

void tst_SetDisplayPanel::daySlider()
{
    if (!backLightControl())
        QSKIP("the box run has no backlight control");
    QFETCH(QByteArray, factory);
    QFETCH(bool, night);
    QFETCH(int, shown);
    QFETCH(QString, edited);
    QFETCH(QString, kept);

    m_window->setDayBackLightValue(80);
    m_window->setNightBackLightValue(20);
    // Read before the page exists, so a change by building the page, by the state change or by the
    // edit is noticed.
    const int keptValue = m_window->getSettingValue(kept).toInt();
    QVERIFY(makePage(factory));
    // The night state arrives: the slider shows its level.
    const quint64 states = night ? 3 | 0x8 : 3;
    // The tag holds the state and the call tells the window about it, in this order. At night the
    // value is 3 with 0x8 added, 11 in all.
    host()->setTag(APP_TAG_APP_STATE, states);
    m_window->zovAppStateChange(states, 0x8);
    QSlider *slider = child<QSlider>("sliderDayBackLight");
    QCOMPARE(slider->value(), shown);

    // 45 is neither 80 nor 20, so the slider really changes and emits its signal. In the row with
    // one slider at night it goes from 20 to 45, NightBackLight becomes 45 and DayBackLight stays
    // 80.
    slider->setValue(45);
    QCOMPARE(m_window->getSettingValue(edited).toInt(), 45);
    QCOMPARE(m_window->getSettingValue(kept).toInt(), keptValue);
}

// Follows levels that change behind the open page: stale after a plain store write, refreshed by a
// state change, and refreshed at once by a notice.
void tst_SetDisplayPanel::nightChange()
{
    if (!backLightControl())
        QSKIP("the box run has no backlight control");
    m_window->setDayBackLightValue(90);
    m_window->setNightBackLightValue(25);
    QVERIFY(makePage());
    // Changed elsewhere (the backlight notice), shown on the night change.
    m_window->setSettingValue(QStringLiteral("DayBackLight"), 60);
    m_window->setSettingValue(QStringLiteral("NightBackLight"), 15);
    // Writing the store directly does not reach the page, so the slider still has the 90 it was
    // filled with. This makes the 60 after the state change a proof of the refresh.
    QCOMPARE(child<QSlider>("sliderDayBackLight")->value(), 90);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray()));
    host()->setTag(APP_TAG_APP_STATE, 3 | 0x8);
    m_window->zovAppStateChange(3 | 0x8, 0x8);
    QCOMPARE(child<QSlider>("sliderDayBackLight")->value(), 60);
    QCOMPARE(child<QSlider>("sliderNightBackLight")->value(), 15);
    // Shown with signals blocked: the levels stay as stored.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("DayBackLight")).toInt(), 60);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("NightBackLight")).toInt(), 15);

    // The night slider edits the night level.
    child<QSlider>("sliderNightBackLight")->setValue(0);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("NightBackLight")).toInt(), 0);

    // A level from another app shows at once on the open page.
    ZovEvent notice(401, 8, ZOV_EVENT_NOTIFY);
    // Carries the new level 35. Only the night slider follows; the day slider must keep its 60.
    notice.setParams(0x5020, 35);
    m_window->zovAppNotify(&notice);
    QCOMPARE(child<QSlider>("sliderNightBackLight")->value(), 35);
    QCOMPARE(child<QSlider>("sliderDayBackLight")->value(), 60);
}

// The Auto Backlight box is stored and told to the other apps; at night it
// switches the backlight between the day and the night level.
void tst_SetDisplayPanel::autoBacklightBox()
{
    if (!backLightControl())
        QSKIP("the box run has no backlight control");
    m_window->setSettingValue(QStringLiteral("AutoBacklight"), false);
    m_window->setDayBackLightValue(100);
    m_window->setNightBackLightValue(50);
    // Night begins with the box off, so the backlight file still holds the day level of 100 when
    // it is read as dayLevel.
    host()->setTag(APP_TAG_APP_STATE, 3 | 0x8);
    m_window->zovAppStateChange(3 | 0x8, 0x8);
    const QByteArray dayLevel = backLightLevel();
    QVERIFY(makePage());
    QCheckBox *box = child<QCheckBox>("chkAutoBacklight");
    QVERIFY(box->isVisible() && !box->isChecked());
    // A check box reacts to clicks on its indicator and text, not on its whole width. Half the
    // height from the left edge lands on the indicator, while the centre of a wide box could miss.
    const QPoint indicator(box->height() / 2, box->height() / 2);

    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QVERIFY(m_window->getSettingValue(QStringLiteral("AutoBacklight")).toBool());
    // The second argument is the opposite of what is expected, here and after the second click, so
    // a tag that was never set cannot pass by its fallback.
    QVERIFY(host()->getTag(AppTagId(0x11019), false).toBool());
    QVERIFY(backLightLevel() != dayLevel);
    QCOMPARE(backLightLevel(), QByteArray("27"));   // 50 % of the default range

    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QVERIFY(!box->isChecked());
    QVERIFY(!m_window->getSettingValue(QStringLiteral("AutoBacklight")).toBool());
    QVERIFY(!host()->getTag(AppTagId(0x11019), true).toBool());
    // Switching the box off at night returns to exactly the level noted before the first click.
    QCOMPARE(backLightLevel(), dayLevel);
}

// Brightness and contrast lie evenly around their default 128; saturation runs from 32 to 160, so
// the same default is off its middle.
void tst_SetDisplayPanel::sliders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("key");   // where a move lands
    QTest::newRow("day") << "sliderDayBackLight" << 0 << 100 << "DayBackLight";
    QTest::newRow("night") << "sliderNightBackLight" << 0 << 100 << "NightBackLight";
    QTest::newRow("brightness") << "sliderBrightness" << 64 << 192 << "Brightness";
    QTest::newRow("contrast") << "sliderContrast" << 64 << 192 << "Contrast";
    QTest::newRow("saturation") << "sliderSaturation" << 32 << 160 << "Saturation";
}

// Runs on a box as well, day and night rows included: the backlight sliders exist there on the tab
// that is not open.
void tst_SetDisplayPanel::sliders()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, key);
    QVERIFY(makePage());
    QSlider *slider = m_page->findChild<QSlider *>(name);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->pageStep(), 5);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    // The ends are reached and stored; nothing beyond them.
    for (const int value : { minimum - 10, maximum + 10 }) {
        // The slider clamps the value before it reports it. For brightness 54 is stored as 64 and
        // 202 as 192.
        slider->setValue(value);
        QCOMPARE(m_window->getSettingValue(key).toInt(), qBound(minimum, value, maximum));
    }
    // The last step left the slider under test at its upper end, so the picture levels are reset
    // for the cases that follow.
    m_window->resetDisplayParams();
}

void tst_SetDisplayPanel::defaults()
{
    QVERIFY(makePage());
    // All three leave 128 first. A slider that already stands on its new value emits no signal,
    // and the second half of the expected log would be missing.
    child<QSlider>("sliderBrightness")->setValue(150);
    child<QSlider>("sliderContrast")->setValue(90);
    child<QSlider>("sliderSaturation")->setValue(100);
    const int day = m_window->getSettingValue(QStringLiteral("DayBackLight"), 100).toInt();
    // From here the log holds just what the click causes.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray()));
    const QByteArray level = backLightLevel();

    QTest::mouseClick(child<QPushButton>("btnDisplayDefault"), Qt::LeftButton);
    // The defaults read from layer 0 at start, then each moved slider once more.
    QCOMPARE(layerSets(), layerCalls("brightness", 128) + layerCalls("contrast", 128)
                                  + layerCalls("saturation", 128) + layerCalls("brightness", 128)
                                  + layerCalls("contrast", 128) + layerCalls("saturation", 128));
    QCOMPARE(child<QSlider>("sliderBrightness")->value(), 128);
    QCOMPARE(child<QSlider>("sliderContrast")->value(), 128);
    QCOMPARE(child<QSlider>("sliderSaturation")->value(), 128);
    // QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(m_window->getBrightnessValue(), quint8(128));
    // The backlight is not touched.
    QCOMPARE(backLightLevel(), level);
    // The fallback of 100 is the same in both reads, so a store without this key also compares
    // equal.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("DayBackLight"), 100).toInt(), day);
}

// The button flips between the two tabs. The sliders are asked for isVisible(), which holds only
// for the page that is open.
void tst_SetDisplayPanel::tabToggle()
{
    if (!backLightControl())
        QSKIP("the box run shows the picture page only");
    QVERIFY(makePage());
    QPushButton *toggle = child<QPushButton>("chkTabSel");
    QTabWidget *tabs = child<QTabWidget>("tabWidget");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(child<QSlider>("sliderBrightness")->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(child<QSlider>("sliderDayBackLight")->isVisible());
}

void tst_SetDisplayPanel::screenshots()
{
    QVERIFY(makePage());
    // Shown through the window, so the page list marks it.
    m_window->showChildPanel(QStringLiteral("firstPage"));
    m_window->showChildPanel(QStringLiteral("Display"));
    // The window has to show the very page that makePage() built, not a second one of the same
    // name.
    QCOMPARE(m_window->currentPanel(), m_page.data());
    const QString run = backLightControl() ? QStringLiteral("display") : QStringLiteral("display-box");
    // On a box the tab button is not shown, so only the picture tab it opens with can be captured.
    const QList<int> tabs = backLightControl() ? QList<int>{ 0, 1 } : QList<int>{ 1 };
    for (const int tab : tabs) {
        // The page opens on tab 0, so the first round needs no click and the second clicks once to
        // reach tab 1.
        if (backLightControl() && child<QTabWidget>("tabWidget")->currentIndex() != tab)
            QTest::mouseClick(child<QPushButton>("chkTabSel"), Qt::LeftButton);
        QCOMPARE(child<QTabWidget>("tabWidget")->currentIndex(), tab);
        QCoreApplication::processEvents();
        // Every shown control within the page area, nothing cut off.
        for (QWidget *widget : m_page->findChildren<QWidget *>()) {
            // Controls on the other tab are invisible and are left out here; they get their turn
            // when their tab is open.
            if (!widget->isVisible() || !(qobject_cast<QSlider *>(widget) || qobject_cast<QPushButton *>(widget)
                                          || qobject_cast<QCheckBox *>(widget) || qobject_cast<QLabel *>(widget)))
                continue;
            // Translates the widget's place into the coordinates of the right panel, since its own
            // position is relative to its parent. The whole rectangle must lie inside, so one
            // pixel over the edge fails.
            const QRect r(widget->mapTo(area(), QPoint(0, 0)), widget->size());
            QVERIFY2(area()->rect().contains(r), qPrintable(widget->objectName()));
        }
        // Layouts that the page changed since (texts set) are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The names come out as "display-backlight" and "display-picture", or
        // "display-box-picture" on a box.
        DialogTestScreen::shot(ZovWindowManager::instance(),
                               QStringLiteral("%1-%2").arg(run, tab == 0 ? QStringLiteral("backlight")
                                                                         : QStringLiteral("picture")));
    }
    m_window->showChildPanel(QStringLiteral("firstPage"));
}

ZOV_TEST_MAIN(tst_SetDisplayPanel)

#include "tst_SetDisplayPanel.moc"
