/*
 * Drives DVRSetDialog inside a test root and checks a setting wherever it shows up: in the widget,
 * in the recorded vendor calls and notices, and in the ini file. The settings files and stub
 * plugins are laid down once, and before each test the tags, the ini file, the vendor's picture
 * and the logs are reset. A test first sets its tags or stored values and then calls makeDialog(),
 * because building the dialog already calls the vendor and sends notices. Vendor calls and notices
 * are compared straight after an action, while the ini file is polled because it is written later.
 */
#include "BacksightTestRoot.h"
#include "DVRSetDialog.h"
#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"

#include <QSignalSpy>
#include <QTest>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

// The camera settings dialog: what it reads and writes in "DVRConfig.ini",
// the vendor calls, the notices to the reversing window and the CAN plugin
// (stub plugins record them), the view modes of Honda boxes. Also run with
// factory picture values and switches, on a Honda box of another sub-type
// and on a 1024x600 screen.
class tst_DVRSetDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometry();
    void freshUnit();
    void storedValues();
    void sliderWritesAndCallsVendor();
    void defaultButton();
    void switchesClicked();
    void boxProductSendsNoSwitch();
    void viewModes_data();
    void viewModes();
    void visibilitySignal();
    void screenshots();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    DVRSetDialog *makeDialog();
    // Looks a child up by type and object name and gives null if there is none, so the names in
    // the tests must follow the object names in the dialog.
    template<typename T>
    T *part(const char *name) const { return m_dialog->findChild<T *>(QLatin1String(name)); }
    // The notices the stub plugins got, "<plugin> <code> <value>".
    static QStringList notices();
    static QByteArray userFile() { return ZovTest::readFile(QStringLiteral("/data/zovcfg/DVRConfig.ini")); }
    static int iniValue(const char *key);
    static QPoint indicator(QCheckBox *box);
    // True in the run whose factory settings bring their own picture values; the expected
    // brightness and contrast then change from the vendor's 20 and 128 to 100 and 44.
    static bool factoryValues() { return ZovTest::factoryConfigHas("DVRBrightness="); }
    // An unset or non-numeric variable counts as 0, the sub-type on which the view modes are
    // active.
    static bool otherSubType() { return qEnvironmentVariableIntValue("ZOV_TEST_CAN_SUBTYPE") != 0; }

    // Both pointers turn null when their widget is destroyed, so cleanup() can also run after a
    // test that deleted the dialog itself.
    QPointer<QWidget> m_parent;
    QPointer<DVRSetDialog> m_dialog;
};

void tst_DVRSetDialog::initTestCase()
{
    // Settings files and stub plugins go in first, so that they are in place when
    // ZovWindowManager::instance() is called below.
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(BacksightTestRoot::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               QByteArray("CanSubType=") + qgetenv("ZOV_TEST_CAN_SUBTYPE") + '\n'));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Kanvio")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    // isVisible() is true only if the ancestors are shown too, so the manager's window has to be
    // up before a test checks visibility.
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_DVRSetDialog::init()
{
    // These tags mean a car without view modes and a product that sends the switch notices. A test
    // that needs others sets them before makeDialog().
    app()->setTag(APP_TAG_CAN_TYPE, 0);
    app()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/DVRConfig.ini")));
    // The vendor's current picture.
    const int handle = vyrapi_open_dvr();
    // Brightness 20 lies below the slider range of 32 to 219, contrast 128 inside it and
    // saturation 240 above it, so one load covers both clamps and the plain case.
    VYRAPI_DVR_SET_BRIGHTNESS(handle, 20);
    VYRAPI_DVR_SET_CONTRAST(handle, 128);
    VYRAPI_DVR_SET_SATURATION(handle, 240);
    // The logs are cleared last, or the three calls above would stand beside the three that a load
    // makes.
    BacksightTestRoot::clearLog();
    ZovTest::clearStubLog();
}

void tst_DVRSetDialog::cleanup()
{
    delete m_dialog;
    delete m_parent;
}

DVRSetDialog *tst_DVRSetDialog::makeDialog()
{
    // The reversing window's place: a screen-sized child of the window manager.
    m_parent = new QWidget(ZovWindowManager::instance());
    m_parent->setGeometry(QRect(QPoint(0, 0), DialogTestScreen::size()));
    // A camera picture stand-in under the dialog.
    m_parent->setObjectName(QStringLiteral("cameraPicture"));
    m_parent->setStyleSheet(QStringLiteral("QWidget#cameraPicture{background:qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                           " stop:0 #6d8fb3, stop:0.55 #a9b7c2, stop:0.56 #4a4f45, stop:1 #2e302a);}"));
    m_parent->show();
    // Loading happens in the constructor: when it returns, the vendor calls and notices of the
    // load are already in the logs.
    m_dialog = new DVRSetDialog(vyrapi_open_dvr(), m_parent);
    return m_dialog;
}

// Picks the 51007 events out of the stub log and rewrites them, turning the decimal code into hex:
// "Backsight event 51007 12 12 20509 1" becomes "Backsight 12>12 0x501d 1". The log's order is
// kept, so comparing the list also checks the order of sending.
QStringList tst_DVRSetDialog::notices()
{
    QStringList list;
    for (const QString &line : ZovTest::stubLog()) {
        const QStringList f = line.split(QLatin1Char(' '));
        // The size is checked first, so that shorter lines are dropped before their fields are
        // read.
        if (f.size() >= 7 && f.at(1) == QLatin1String("event") && f.at(2) == QLatin1String("51007"))
            list << QStringLiteral("%1 %2>%3 0x%4 %5").arg(f.at(0), f.at(3), f.at(4))
                            .arg(f.at(5).toULongLong(), 0, 16).arg(f.at(6));
    }
    return list;
}

// A check box reacts to clicks on its indicator and label, not on its whole width, so a click in
// the middle of a wide box could miss. The style is asked where the indicator lies at the box's
// present size.
QPoint tst_DVRSetDialog::indicator(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

// Reads the file anew at each call, so it can be polled. A missing key or file gives -1, which
// keeps "not written" apart from a stored 0.
int tst_DVRSetDialog::iniValue(const char *key)
{
    for (const QByteArray &line : userFile().split('\n')) {
        // The '=' is part of the match, so a longer key with the same beginning does not count.
        // For "DVRBrightness=101" the 13 letters and the '=' are cut off and 101 is left.
        if (line.startsWith(QByteArray(key) + '='))
            return line.mid(int(qstrlen(key)) + 1).trimmed().toInt();
    }
    return -1;
}

void tst_DVRSetDialog::geometry()
{
    makeDialog();
    const float s = getUIScaleWith800x480();
    // At a scale of 1.25 this is 562.5 x 412.5, rounded to 563 x 413.
    QCOMPARE(m_dialog->size(), QSize(qRound(s * 450), qRound(s * 330)));
    QCOMPARE(m_dialog->parentWidget(), m_parent.data());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(part<QLabel>("labLight")->size(), getUIScaleSize(QSize(36, 36), s));
    QCOMPARE(part<QLabel>("labRadar")->minimumSize(), getUIScaleSize(QSize(80, 50), s));
    // The slider height is cut to a whole number, not rounded like the dialog's size.
    QCOMPARE(part<QSlider>("sliderBrightness")->maximumHeight(), int(36 * s));
    QCOMPARE(part<QPushButton>("btnDefault")->text(), QStringLiteral("Default"));
    QCOMPARE(part<QPushButton>("btnClose")->text(), QStringLiteral("Close"));
    for (const char *name : { "sliderBrightness", "sliderContrast", "sliderSaturation" }) {
        QCOMPARE(part<QSlider>(name)->minimum(), 32);
        QCOMPARE(part<QSlider>(name)->maximum(), 219);
    }
}

void tst_DVRSetDialog::freshUnit()
{
    makeDialog();
    // Factory values where set (brightness 100, contrast 300 keeps 44), else
    // the vendor's: the sliders clamp, the vendor gets the values as read.
    const int b = factoryValues() ? 100 : 20;
    // 44 is 300 modulo 256.
    const int c = factoryValues() ? 44 : 128;
    // With b at 20 the slider stops at 32, yet the vendor must be given 20, so that opening the
    // dialog does not alter the vendor's picture.
    QCOMPARE(part<QSlider>("sliderBrightness")->value(), qBound(32, b, 219));
    QCOMPARE(part<QSlider>("sliderContrast")->value(), c);
    QCOMPARE(part<QSlider>("sliderSaturation")->value(), 219);
    // One call per value in this order. A further call caused by a slider being set during the
    // load would break the comparison.
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET"),
             (QStringList { QStringLiteral("VYRAPI_DVR_SET_BRIGHTNESS 7 %1 -> 0").arg(b),
                            QStringLiteral("VYRAPI_DVR_SET_CONTRAST 7 %1 -> 0").arg(c),
                            QStringLiteral("VYRAPI_DVR_SET_SATURATION 7 240 -> 0") }));
    // Switches as the factory says (radar on in that run), sent to app 12.
    const int radar = ZovTest::factoryConfigHas("EnableRadar=1") ? 1 : 0;
    QCOMPARE(part<QCheckBox>("chkRadar")->isChecked(), radar == 1);
    QVERIFY(!part<QCheckBox>("chkTrack")->isChecked());
    QCOMPARE(notices(), (QStringList { QStringLiteral("Backsight 12>12 0x501d %1").arg(radar),
                                       QStringLiteral("Backsight 12>12 0x501e 0") }));
    // Loading writes nothing (no view mode on this car).
    QTest::qWait(1300);
    // The wait before this check gives a delayed write time to happen; checked at once, the file
    // would be empty even with a write pending.
    QVERIFY(userFile().isEmpty());
}

void tst_DVRSetDialog::storedValues()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DVRConfig.ini"),
                               "DVRBrightness=250\nDVRContrast=60\nEnableRadar=1\nEnableTrack=0\n"));
    makeDialog();
    // Stored values win over the factory's and the vendor's and are passed on unclamped like
    // those: 250 reaches the vendor while the slider stands at 219.
    QCOMPARE(part<QSlider>("sliderBrightness")->value(), 219);
    QCOMPARE(part<QSlider>("sliderContrast")->value(), 60);
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET_BRIGHTNESS"),
             QStringList { "VYRAPI_DVR_SET_BRIGHTNESS 7 250 -> 0" });
    QVERIFY(part<QCheckBox>("chkRadar")->isChecked());
    QVERIFY(!part<QCheckBox>("chkTrack")->isChecked());
    QCOMPARE(notices(), (QStringList { "Backsight 12>12 0x501d 1", "Backsight 12>12 0x501e 0" }));
}

void tst_DVRSetDialog::sliderWritesAndCallsVendor()
{
    makeDialog();
    BacksightTestRoot::clearLog();
    part<QSlider>("sliderBrightness")->setValue(101);
    part<QSlider>("sliderSaturation")->setValue(90);
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET"),
             (QStringList { "VYRAPI_DVR_SET_BRIGHTNESS 7 101 -> 0", "VYRAPI_DVR_SET_SATURATION 7 90 -> 0" }));
    // Once brightness has arrived, saturation is checked without waiting, so both must land in the
    // same write. Contrast was not moved and must stay out of the file.
    QTRY_COMPARE_WITH_TIMEOUT(iniValue("DVRBrightness"), 101, 3000);
    QCOMPARE(iniValue("DVRSaturation"), 90);
    QCOMPARE(iniValue("DVRContrast"), -1);

    BacksightTestRoot::clearLog();
    part<QSlider>("sliderContrast")->setValue(200);
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET"), QStringList { "VYRAPI_DVR_SET_CONTRAST 7 200 -> 0" });
    QTRY_COMPARE_WITH_TIMEOUT(iniValue("DVRContrast"), 200, 3000);
    // The second write must keep what the first one stored.
    QCOMPARE(iniValue("DVRBrightness"), 101);
}

void tst_DVRSetDialog::defaultButton()
{
    makeDialog();
    QPushButton *button = part<QPushButton>("btnDefault");
    // Bounded because the button works through the slider: without factory values it sets 32, and
    // the vendor then gets 32, not the 20 of the load.
    const int factoryB = qBound(32, factoryValues() ? 100 : 20, 219);

    // The sliders hold the factory values already: nothing is written and
    // the vendor is not called.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(BacksightTestRoot::platformLog("VYRAPI_DVR_SET").size() == 3);   // the load's own
    QTest::qWait(1200);
    QVERIFY(userFile().isEmpty());

    // Gives the button something to restore. The other two sliders still hold their factory values
    // and must cause no call.
    part<QSlider>("sliderBrightness")->setValue(150);
    BacksightTestRoot::clearLog();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(part<QSlider>("sliderBrightness")->value(), factoryB);
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET"),
             QStringList { QStringLiteral("VYRAPI_DVR_SET_BRIGHTNESS 7 %1 -> 0").arg(factoryB) });
    QTRY_COMPARE_WITH_TIMEOUT(iniValue("DVRBrightness"), factoryB, 3000);
}

void tst_DVRSetDialog::switchesClicked()
{
    makeDialog();
    // Showing the dialog activates its layout, so the check boxes have their final size when
    // indicator() measures them.
    m_dialog->show();
    ZovTest::clearStubLog();
    QCheckBox *radar = part<QCheckBox>("chkRadar");
    QCheckBox *track = part<QCheckBox>("chkTrack");
    // Radar starts on or off depending on the factory settings of the run, so the expected values
    // are derived from its state.
    const bool radarWas = radar->isChecked();
    QTest::mouseClick(radar, Qt::LeftButton, Qt::NoModifier, indicator(radar));
    QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, indicator(track));
    QCOMPARE(radar->isChecked(), !radarWas);
    QCOMPARE(notices(), (QStringList { QStringLiteral("Backsight 12>12 0x501d %1").arg(radarWas ? 0 : 1),
                                       "Backsight 12>12 0x501e 1" }));
    // The dialog is replaced below, so the switches have to be in the file first.
    QTRY_COMPARE_WITH_TIMEOUT(iniValue("EnableTrack"), 1, 3000);
    QCOMPARE(iniValue("EnableRadar"), radarWas ? 0 : 1);

    // A new dialog takes the stored switches.
    delete m_dialog;
    ZovTest::clearStubLog();
    makeDialog();
    QCOMPARE(part<QCheckBox>("chkTrack")->isChecked(), true);
    // The file wins over the factory: where the factory turns radar on, the click stored 0 and the
    // new dialog must send 0.
    QCOMPARE(notices(), (QStringList { QStringLiteral("Backsight 12>12 0x501d %1").arg(radarWas ? 0 : 1),
                                       "Backsight 12>12 0x501e 1" }));
}

void tst_DVRSetDialog::boxProductSendsNoSwitch()
{
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    makeDialog();
    m_dialog->show();
    // The dialog is shown before this check, because a child of a hidden dialog is not visible
    // anyway.
    QVERIFY(!part<QWidget>("widgetSettings")->isVisible());
    QVERIFY(notices().isEmpty());
    // The product type has no effect on the picture values, which still go to the vendor.
    QCOMPARE(BacksightTestRoot::platformLog("VYRAPI_DVR_SET").size(), 3);
}

void tst_DVRSetDialog::viewModes_data()
{
    QTest::addColumn<int>("canType");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("atLoad");
    QTest::addColumn<int>("checkedAtLoad");

    // On another sub-type the buttons are still shown, but no mode is sent.
    const bool active = !otherSubType();
    // The form checks the first button; only an applied view mode moves it.
    QTest::newRow("other car") << 0 << QByteArray() << false << QStringList() << 0;
    // A fresh unit starts in mode 1. Modes count from 0, so that is the second button.
    QTest::newRow("Honda, fresh")
            << 7 << QByteArray() << true << (active ? QStringList { "Kanvio 12>400 0x5033 1" } : QStringList())
            << (active ? 1 : 0);
    QTest::newRow("Honda, stored 2")
            << 7 << QByteArray("ViewMode=2\n") << true
            << (active ? QStringList { "Kanvio 12>400 0x5033 2" } : QStringList()) << (active ? 2 : 0);
    // 5 lies outside the modes 0 to 2, so nothing is sent on either sub-type and the first button
    // keeps its check.
    QTest::newRow("Honda, stored 5 is left alone")
            << 7 << QByteArray("ViewMode=5\n") << true << QStringList() << 0;
}

void tst_DVRSetDialog::viewModes()
{
    QFETCH(int, canType);
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    QFETCH(QStringList, atLoad);
    QFETCH(int, checkedAtLoad);

    app()->setTag(APP_TAG_CAN_TYPE, canType);
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);   // no switch notices
    if (!stored.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DVRConfig.ini"), stored));
    makeDialog();
    m_dialog->show();
    QCOMPARE(part<QWidget>("widgetViewMode")->isVisible(), shown);
    QCOMPARE(notices(), atLoad);
    QPushButton *buttons[3] = { part<QPushButton>("btnViewMode1"), part<QPushButton>("btnViewMode2"),
                                part<QPushButton>("btnViewMode3") };
    for (int id = 0; id < 3; ++id)
        QCOMPARE(buttons[id]->isChecked(), id == checkedAtLoad);
    // A mode applied at load is also stored, so a fresh unit ends up with ViewMode=1 in the file.
    if (!atLoad.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(iniValue("ViewMode"), checkedAtLoad, 3000);
    if (!shown)
        return;

    ZovTest::clearStubLog();
    // In the row with 5 this button is already checked, and the click must still send mode 0 and
    // store it. Reacting to changes of the checked state alone would miss that.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    if (otherSubType()) {
        QVERIFY(notices().isEmpty());
        return;
    }
    QVERIFY(buttons[0]->isChecked());
    QVERIFY(!buttons[2]->isChecked());
    QCOMPARE(notices(), QStringList { "Kanvio 12>400 0x5033 0" });
    QTRY_COMPARE_WITH_TIMEOUT(iniValue("ViewMode"), 0, 3000);
}

void tst_DVRSetDialog::visibilitySignal()
{
    makeDialog();
    QSignalSpy spy(m_dialog.data(), SIGNAL(dlgVisibleChange(bool)));
    // The text must match the debug output letter for letter, and an announced message that does
    // not come fails the test.
    QTest::ignoreMessage(QtDebugMsg, "DVRSetDialog visibale change: true");
    m_dialog->setVisible(true);
    QTest::ignoreMessage(QtDebugMsg, "DVRSetDialog visibale change: false");
    QTest::mouseClick(part<QPushButton>("btnClose"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void tst_DVRSetDialog::screenshots()
{
    // With this car type and the product type from init(), both the settings and the view-mode
    // buttons are in the picture.
    app()->setTag(APP_TAG_CAN_TYPE, 7);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DVRConfig.ini"), "EnableRadar=1\nViewMode=1\n"));
    makeDialog();
    m_dialog->show();
    QCoreApplication::processEvents();
    // The icons and the view-mode pictures come from the bundle.
    const QImage shot = m_dialog->grab().toImage();
    // Counts the pixels with a lightness above 200 of 255. bottom() and right() of a QRect still
    // belong to it, hence the <= in both loops.
    auto brightPixels = [&shot](const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                n += shot.pixelColor(x, y).lightness() > 200;
        }
        return n;
    };
    // The limits are low marks that tell a drawn picture from a missing one, not exact counts.
    QVERIFY(brightPixels(part<QLabel>("labLight")->geometry()) > 20);
    QVERIFY(brightPixels(part<QWidget>("widgetViewMode")->geometry()) > 100);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("DVRSetDialog"));
}

// The class with Q_OBJECT is defined in a .cpp, so moc's output is included below it; without that
// its meta-object code would be missing at link time.
ZOV_TEST_MAIN(tst_DVRSetDialog)
#include "tst_DVRSetDialog.moc"
