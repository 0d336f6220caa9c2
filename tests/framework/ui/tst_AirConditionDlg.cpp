/*
 * Creates a fresh AirConditionDlg for each test run, drives it through its setters and reads the
 * result back from child widgets looked up by object name: geometry, texts, exact style sheets,
 * hidden flags and painted pixels. The window manager is shown once beforehand and stays up, since
 * the dialog lives in its central widget. The checks of texts, pictures and panels use isHidden(),
 * which ignores the state of ancestors, so they hold with the overlay switched on or off. Tests
 * that need the overlay on screen ask enabledByFactory() first.
 */
#include "AirConditionDlg.h"
#include "DialogTestScreen.h"
#include "TestHostApp.h"

#include <QRegularExpression>
#include <QTest>

#include <QLabel>

// Air-conditioning overlay: placement, texts and images, the image bundle,
// auto-hide; also run with "EnableAircondition" off and on other screens.
class tst_AirConditionDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bundleHoldsImages_data();
    void bundleHoldsImages();
    void placedAtBottom();
    void showsOnlyWhenEnabled();
    void temperatures_data();
    void temperatures();
    void windDirection_data();
    void windDirection();
    void rightDirectionAppearsOnce();
    void circulation_data();
    void circulation();
    void airVolumeAndAutoMode();
    void defrostHidesFan();
    void acAndPtc();
    void panels();
    void hidesAfterThreeSeconds();
    void screenshots();

private:
    // The name has to exist below the dialog: callers use the result without a null check. Reading
    // a text needs T = QLabel, while geometry, style sheet and hidden state work with the default
    // QWidget.
    template<typename T = QWidget>
    T *part(const char *name) const { return m_dlg->findChild<T *>(QLatin1String(name)); }
    // Counts as enabled unless the config contains the text "EnableAircondition=0", so a config
    // without that key means on.
    static bool enabledByFactory() { return !ZovTest::factoryConfigHas("EnableAircondition=0"); }
    // Non-transparent pixels the widget paints over a transparent ground.
    static int paintedPixels(QWidget *w);

    // Turns null by itself if the dialog is destroyed elsewhere, for example along with its parent
    // widget, which keeps cleanup() from deleting it twice.
    QPointer<AirConditionDlg> m_dlg;
};

// Order matters: the factory config is written before the screen is set up and before the window
// manager is first asked for here, so neither step runs without it.
void tst_AirConditionDlg::initTestCase()
{
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    // Has to stand before show(), which prints this debug line. Qt Test also fails the function if
    // an expected message does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ZovWindowManager::setVisible"));
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Runs before every test function and every data row, so no row sees the state left by another.
// The dialog gets no parent here, yet ends up under the manager's central widget, as
// placedAtBottom() checks.
void tst_AirConditionDlg::init()
{
    m_dlg = new AirConditionDlg;
}

void tst_AirConditionDlg::cleanup()
{
    if (m_dlg) {
        m_dlg->setVisible(false);
        delete m_dlg;
    }
}

// Renders with DrawChildren alone, leaving out DrawWindowBackground, so places where nothing is
// drawn keep alpha 0. A pixel counts from alpha 129 upwards, which leaves out faint edges and
// shadows.
int tst_AirConditionDlg::paintedPixels(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    }
    return n;
}

// The numbered directions end at dir7, and windDirection() relies on that for its dir9 row. The
// fan pictures cover 1 to 8 plus the automatic one, matching the volumes used in
// airVolumeAndAutoMode().
void tst_AirConditionDlg::bundleHoldsImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (int i = 1; i <= 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("dir%1").arg(i))) << QStringLiteral("dir%1.png").arg(i) << QSize(58, 76);
    QTest::newRow("auto") << "auto.png" << QSize(58, 76);
    QTest::newRow("defrosting") << "defrosting.png" << QSize(58, 58);
    for (int i = 1; i <= 8; ++i)
        QTest::newRow(qPrintable(QStringLiteral("fengliang%1").arg(i))) << QStringLiteral("fengliang%1.png").arg(i) << QSize(172, 69);
    QTest::newRow("fengliangauto") << "fengliangauto.png" << QSize(172, 69);
    QTest::newRow("nei") << "nei.png" << QSize(96, 52);
    QTest::newRow("wai") << "wai.png" << QSize(96, 52);
    QTest::newRow("autoxunhuan") << "autoxunhuan.png" << QSize(96, 52);
    QTest::newRow("guanbi") << "guanbi.png" << QSize(35, 35);
}

void tst_AirConditionDlg::bundleHoldsImages()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image(QStringLiteral(":/canimages/") + name);
    // A wrong resource path gives a null image, so this comes first; otherwise a missing file
    // would be reported as a wrong size.
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    // The pictures lie over other content, so they must have been stored with transparency: 32
    // bits per pixel including alpha.
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.depth(), 32);
}

// The strip is 100 pixels high, as wide as the screen and flush with its lower edge. It must still
// be invisible after construction, whatever the factory setting.
void tst_AirConditionDlg::placedAtBottom()
{
    const QSize screen = DialogTestScreen::size();
    QCOMPARE(m_dlg->parentWidget(), ZovWindowManager::instance()->centralWidget());
    QCOMPARE(m_dlg->geometry(), QRect(0, screen.height() - 100, screen.width(), 100));
    if (screen == QSize(800, 480)) {
        QCOMPARE(m_dlg->geometry().top(), 380);
        // QRect::bottom() is top + height - 1, hence 380 + 100 - 1 = 479, the last row of a
        // 480-pixel screen.
        QCOMPARE(m_dlg->geometry().bottom(), 479);
    }
    // Both panels fill the same rectangle, which works because only one of them is shown at a
    // time; see panels().
    QCOMPARE(part("horizontalLayoutWidget")->geometry(), QRect(0, 0, screen.width(), 100));
    QCOMPARE(part("horizontalLayoutWidget_2")->geometry(), QRect(0, 0, screen.width(), 100));
    QVERIFY(!m_dlg->isVisible());
}

// Expects the same answer from setVisible(true) and show(): visible if the factory config allows
// it, otherwise still hidden. One test thus serves both configurations. Hiding works in either.
void tst_AirConditionDlg::showsOnlyWhenEnabled()
{
    m_dlg->setVisible(true);
    QCOMPARE(m_dlg->isVisible(), enabledByFactory());
    m_dlg->show();
    QCOMPARE(m_dlg->isVisible(), enabledByFactory());
    m_dlg->setVisible(false);
    QVERIFY(!m_dlg->isVisible());
}

// Both limits are inclusive: 17.0 and 31.0 are still printed as numbers, while 16.5 becomes "LO"
// and 31.5 becomes "HI". The f suffixes are needed because a value's type must match its column's
// type exactly.
void tst_AirConditionDlg::temperatures_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("right");
    QTest::addColumn<QString>("leftText");
    QTest::addColumn<QString>("rightText");
    const QString c = QString::fromUtf8("\u00b0C");
    QTest::newRow("outside range") << 16.5f << 31.5f << "LO" << "HI";
    QTest::newRow("at the limits") << 17.0f << 31.0f << "17.0" + c << "31.0" + c;
    QTest::newRow("inside") << 22.5f << 24.0f << "22.5" + c << "24.0" + c;
}

void tst_AirConditionDlg::temperatures()
{
    QFETCH(float, left);
    QFETCH(float, right);
    QFETCH(QString, leftText);
    QFETCH(QString, rightText);
    m_dlg->setTemperature(left, right);
    QCOMPARE(part<QLabel>("txtLeftTemp")->text(), leftText);
    QCOMPARE(part<QLabel>("txtRightTemp")->text(), rightText);

    // With the range narrowed to 18..30, 17.5 and 30.5 fall outside, although both lie within the
    // 17..31 that applied before.
    m_dlg->setTemperatureRange(18.0f, 30.0f);
    m_dlg->setTemperature(17.5f, 30.5f);
    QCOMPARE(part<QLabel>("txtLeftTemp")->text(), QStringLiteral("LO"));
    QCOMPARE(part<QLabel>("txtRightTemp")->text(), QStringLiteral("HI"));
    // The string overload shows its text untouched, with no range check and no unit added.
    m_dlg->setTemperature(QStringLiteral("--"), QStringLiteral("21.5x"));
    QCOMPARE(part<QLabel>("txtLeftTemp")->text(), QStringLiteral("--"));
    QCOMPARE(part<QLabel>("txtRightTemp")->text(), QStringLiteral("21.5x"));

    const QString style = part<QLabel>("txtLeftTemp")->styleSheet();
    QCOMPARE(style, QStringLiteral("QLabel{background:rgba(0, 0, 0, 0);color:#FFF;font-size:24;font-weight:500;}"));
    QVERIFY(part<QLabel>("txtLeftTemp")->minimumWidth() > 0);
}

// Two numberings are covered. The plain setter goes through a table (0 gives dir2, 2 gives dir1, 3
// gives auto) and falls back to auto past its end. The ex setter takes the value as the picture
// number, with 0 for auto, and does not clamp it: 9 names dir9.png.
void tst_AirConditionDlg::windDirection_data()
{
    QTest::addColumn<bool>("ex");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("image");
    const QStringList mapped = { "dir2.png", "dir3.png", "dir1.png", "auto.png", "dir5.png", "dir4.png" };
    for (int v = 0; v < 6; ++v)
        QTest::addRow("direct %d", v) << false << v << mapped.at(v);
    QTest::newRow("direct 6") << false << 6 << "auto.png";
    QTest::newRow("direct 9") << false << 9 << "auto.png";
    QTest::newRow("ex 0") << true << 0 << "auto.png";
    QTest::newRow("ex 3") << true << 3 << "dir3.png";
    QTest::newRow("ex 7") << true << 7 << "dir7.png";
    QTest::newRow("ex 9") << true << 9 << "dir9.png";
}

void tst_AirConditionDlg::windDirection()
{
    QFETCH(bool, ex);
    QFETCH(int, value);
    QFETCH(QString, image);
    if (ex)
        m_dlg->setWindDirectEx(uchar(value));
    else
        m_dlg->setWindDirect(uchar(value));
    QCOMPARE(part("imgMode")->styleSheet(),
             QStringLiteral("#imgMode{background-image:url(:/canimages/%1)}").arg(image));

    // A picture where the bundle has one, an empty slot past dir7.
    const bool inBundle = image != QLatin1String("dir9.png");
    QCOMPARE(QPixmap(QStringLiteral(":/canimages/") + image).isNull(), !inBundle);
    // Painting is checked only where a picture exists. The panel for the running state starts
    // hidden, so it is enabled first. A direction picture has 58 x 76 = 4408 pixels, so more than
    // 100 opaque ones show that something was drawn.
    if (inBundle) {
        m_dlg->setAirConditionEnable(true);
        m_dlg->show();
        QVERIFY(paintedPixels(part("imgMode")) > 100);
    }
}

// The right-hand direction and its spacer stay hidden until the first value arrives and then
// remain: a later 0 switches to the auto picture instead of hiding them again.
void tst_AirConditionDlg::rightDirectionAppearsOnce()
{
    m_dlg->setAirConditionEnable(true);
    m_dlg->show();
    QWidget *right = part("imgModeRight");
    QWidget *space = part("modeRightSpace");
    QVERIFY(right->isHidden());
    QVERIFY(space->isHidden());
    m_dlg->setWindDirectEx_right(2);
    QVERIFY(!right->isHidden());
    QVERIFY(!space->isHidden());
    QCOMPARE(right->styleSheet(), QStringLiteral("#imgModeRight{background-image:url(:/canimages/dir2.png)}"));
    m_dlg->setWindDirectEx_right(0);
    QCOMPARE(right->styleSheet(), QStringLiteral("#imgModeRight{background-image:url(:/canimages/auto.png)}"));
    QVERIFY(!right->isHidden());
    // Retries while running the event loop, which lets a pending layout pass give the newly shown
    // widget its size before its pixels are counted.
    QTRY_VERIFY(paintedPixels(right) > 100);
}

void tst_AirConditionDlg::circulation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("outside") << 0 << "wai";
    QTest::newRow("inside") << 1 << "nei";
    QTest::newRow("auto") << 255 << "autoxunhuan";
    // An empty name marks a mode without a picture, for which the widget must be hidden.
    QTest::newRow("other") << 2 << QString();
}

void tst_AirConditionDlg::circulation()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QWidget *img = part("imgCircMode");
    // Hidden by hand so that the next call has to show it again. That call also leaves it visible,
    // so in the "other" row the hiding can only come from the mode under test.
    img->hide();
    m_dlg->setCirculationMode(1);
    QVERIFY(!img->isHidden());
    m_dlg->setCirculationMode(uchar(mode));
    if (name.isEmpty()) {
        QVERIFY(img->isHidden());
        return;
    }
    QVERIFY(!img->isHidden());
    QCOMPARE(img->styleSheet(), QStringLiteral("#imgCircMode{background-image:url(:/canimages/%1.png)}").arg(name));
}

void tst_AirConditionDlg::airVolumeAndAutoMode()
{
    QWidget *fan = part("imgAirVolume");
    const auto sheet = [](const QString &n) {
        return QStringLiteral("#imgAirVolume{background-image:url(:/canimages/%1)}").arg(n);
    };
    m_dlg->setAirVolume(5);
    QCOMPARE(fan->styleSheet(), sheet("fengliang5.png"));
    // Values with no picture of their own leave the last one standing instead of clearing it.
    for (int ignored : { 0, 9, 254 }) {
        m_dlg->setAirVolume(uchar(ignored));
        QCOMPARE(fan->styleSheet(), sheet("fengliang5.png"));
    }
    m_dlg->setAirVolume(255);
    QCOMPARE(fan->styleSheet(), sheet("fengliangauto.png"));
    m_dlg->setAirVolume(8);
    QCOMPARE(fan->styleSheet(), sheet("fengliang8.png"));

    m_dlg->setAutoModeEnable(true);
    QCOMPARE(fan->styleSheet(), sheet("fengliangauto.png"));
    // While automatic mode is on, a volume does not replace the auto picture.
    m_dlg->setAirVolume(4);
    QCOMPARE(fan->styleSheet(), sheet("fengliangauto.png"));
    m_dlg->setAirVolume(0);
    QCOMPARE(fan->styleSheet(), sheet("fengliangauto.png"));
    // Switching automatic mode off does not bring an earlier volume back; the auto picture stays
    // until the next volume arrives.
    m_dlg->setAutoModeEnable(false);
    QCOMPARE(fan->styleSheet(), sheet("fengliangauto.png"));
    m_dlg->setAirVolume(4);
    QCOMPARE(fan->styleSheet(), sheet("fengliang4.png"));
}

void tst_AirConditionDlg::defrostHidesFan()
{
    m_dlg->setAirVolume(3);
    QVERIFY(!part("imgAirVolume")->isHidden());
    m_dlg->setDefrostingMode();
    QCOMPARE(part("imgMode")->styleSheet(),
             QStringLiteral("#imgMode{background-image:url(:/canimages/defrosting.png)}"));
    QVERIFY(part("imgAirVolume")->isHidden());
    // A volume of 0 is ignored here too, so it does not end the hiding; the valid volume 2 does.
    m_dlg->setAirVolume(0);
    QVERIFY(part("imgAirVolume")->isHidden());
    m_dlg->setAirVolume(2);
    QVERIFY(!part("imgAirVolume")->isHidden());
}

void tst_AirConditionDlg::acAndPtc()
{
    QLabel *ac = part<QLabel>("txtACMode");
    QLabel *ptc = part<QLabel>("txtPTCMode");
    QCOMPARE(ac->text(), QStringLiteral("A/C"));
    QVERIFY(ptc->isHidden());
    QVERIFY(!ac->isHidden());
    m_dlg->setACEnable(true);
    QCOMPARE(ac->styleSheet(), QStringLiteral("color:#fff"));
    m_dlg->setACEnable(false);
    // Off means an empty sheet on the label itself, so its dim colour comes from outside that
    // sheet. The palette check at the end of this test reads the colour that results.
    QCOMPARE(ac->styleSheet(), QString());
    m_dlg->setPTCModeVisible(true);
    QVERIFY(!ptc->isHidden());
    m_dlg->setPTCEnable(true);
    QCOMPARE(ptc->styleSheet(), QStringLiteral("color:#fff"));
    m_dlg->setACVisible(false);
    QVERIFY(ac->isHidden());

    // Lit and dim as drawn.
    m_dlg->setAirConditionEnable(true);
    m_dlg->show();
    m_dlg->setACVisible(true);
    m_dlg->setACEnable(true);
    m_dlg->setPTCEnable(false);
    // Lets pending style and layout work finish before the palettes are read.
    QCoreApplication::processEvents();
    QCOMPARE(ac->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QCOMPARE(ptc->palette().color(QPalette::WindowText).alpha(), 50);
}

void tst_AirConditionDlg::panels()
{
    QWidget *on = part("horizontalLayoutWidget");
    QWidget *off = part("horizontalLayoutWidget_2");
    QVERIFY(on->isHidden());
    QVERIFY(!off->isHidden());
    QCOMPARE(part<QLabel>("label")->text(), QStringLiteral("0FF"));
    m_dlg->setAirConditionEnable(true);
    QVERIFY(!on->isHidden());
    QVERIFY(off->isHidden());
    m_dlg->setAirConditionEnable(false);
    QVERIFY(on->isHidden());
    QVERIFY(!off->isHidden());
}

// The clock starts before show(), so the measured time cannot be shorter than the dialog's own.
// Five percent of 3000 ms is 150, making 2850 the earliest hide; 2800 leaves a little room. The 10
// s limit only allows for slow machines.
void tst_AirConditionDlg::hidesAfterThreeSeconds()
{
    if (!enabledByFactory())
        QSKIP("the overlay is switched off");
    QElapsedTimer timer;
    timer.start();
    m_dlg->show();
    QVERIFY(m_dlg->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->isVisible(), 10000);
    // Coarse timers may fire up to 5 % early.
    QVERIFY(timer.elapsed() >= 2800);
}

// One dialog runs through four states, each building on the one before. Long waits between the
// steps would risk the overlay hiding itself before the last picture is taken.
void tst_AirConditionDlg::screenshots()
{
    if (!enabledByFactory())
        QSKIP("the overlay is switched off");
    ZovWindowManager *manager = ZovWindowManager::instance();
    m_dlg->show();
    QCoreApplication::processEvents();
    DialogTestScreen::shot(manager, QStringLiteral("AirConditionDlg-off"));

    m_dlg->setAirConditionEnable(true);
    // With the default range, 16.0 shows as "LO"; further down, 32.0 gives "HI", so both words
    // appear in the pictures.
    m_dlg->setTemperature(16.0f, 22.5f);
    m_dlg->setCirculationMode(1);
    m_dlg->setWindDirect(1);
    m_dlg->setAirVolume(5);
    m_dlg->setACEnable(true);
    m_dlg->setPTCModeVisible(true);
    QCoreApplication::processEvents();
    DialogTestScreen::shot(manager, QStringLiteral("AirConditionDlg-on"));

    m_dlg->setTemperature(24.0f, 32.0f);
    m_dlg->setCirculationMode(255);
    m_dlg->setWindDirectEx(7);
    m_dlg->setWindDirectEx_right(3);
    m_dlg->setAutoModeEnable(true);
    m_dlg->setACEnable(false);
    m_dlg->setPTCEnable(true);
    QCoreApplication::processEvents();
    DialogTestScreen::shot(manager, QStringLiteral("AirConditionDlg-auto"));

    // Follows automatic mode on purpose: the defrosting picture replaces the left direction and
    // the fan disappears.
    m_dlg->setDefrostingMode();
    m_dlg->setCirculationMode(0);
    QCoreApplication::processEvents();
    DialogTestScreen::shot(manager, QStringLiteral("AirConditionDlg-defrost"));
}

ZOV_TEST_MAIN(tst_AirConditionDlg)
#include "tst_AirConditionDlg.moc"
