/*
 * Feeds RadarDialog with obstacle levels, door bits and mode changes by direct calls and checks
 * what it paints and when it is visible. Eight level bytes form four pairs, one per corner, and
 * the two digits of a pair name the sprite; door bit n belongs to doorRect(n) and doorPixmap(n).
 * Visibility depends on the stored levels and bits, the two switches and the reversing state. An
 * update equal to the stored one is ignored, so the order of calls within a test matters, and
 * init() builds a new dialog so that no state carries over.
 */
#include "DialogTestScreen.h"
#include "RadarDialog.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include <QTest>

// The radar and door overlay: geometry by UI scale, the sprite and door
// pictures, when it shows and hides. Also run on a 1024x600 screen and with
// both parts switched on by the factory settings.
class tst_RadarDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometry();
    void factorySwitches();
    void bundleHoldsPictures_data();
    void bundleHoldsPictures();
    void radarLevels_data();
    void radarLevels();
    void doors();
    void doorsIgnoredWithPromptOff();
    void configOff();
    void cameraView();
    void touchOutsideHides();
    void screenshots();

private:
    void levels(std::initializer_list<quint8> values);
    // Pixels of the overlay that differ from a plain car picture in a rect.
    static int painted(const QImage &image, const QRect &rect);

    QPointer<RadarDialog> m_dialog;
};

void tst_RadarDialog::initTestCase()
{
    // The dialogs take their switches from the factory settings, so these are written before the
    // first one is built.
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_RadarDialog::init()
{
    m_dialog = new RadarDialog(ZovWindowManager::instance());
}

void tst_RadarDialog::cleanup()
{
    delete m_dialog;
}

// Fills the bytes from the front and leaves the rest 0: levels({ 2 }) sets the first byte of the
// front left pair, and levels({}) clears all corners. The list must not hold more than eight
// values.
void tst_RadarDialog::levels(std::initializer_list<quint8> values)
{
    quint8 bytes[8] = {};
    std::copy(values.begin(), values.end(), bytes);
    m_dialog->updateRadarDatas(bytes);
}

// Goes by colour alone, red above 200 with green below 120. A sprite in another colour counts as
// nothing, so a result of 0 does not mean that the area is empty.
int tst_RadarDialog::painted(const QImage &image, const QRect &rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 120;   // the red of a near obstacle or an open door
        }
    }
    return n;
}

void tst_RadarDialog::geometry()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("RadarDialog"));
    // The dialog is given the window manager but must end up as a child of its central widget.
    QCOMPARE(m_dialog->parentWidget(), ZovWindowManager::instance()->centralWidget());
    const QSize screen = DialogTestScreen::size();
    if (screen == QSize(800, 480)) {
        QCOMPARE(m_dialog->size(), QSize(240, 400));
        // The car is centred: (240 - 148) / 2 = 46 and (400 - 230) / 2 = 85.
        QCOMPARE(m_dialog->carRect(), QRect(46, 85, 148, 230));
        // Corners and doors share one order: front left, front right, rear left, rear right. The
        // front sprites meet at the middle, x 120, and end at the car's top edge, 5 + 80 = 85.
        QCOMPARE(m_dialog->radarRect(0), QRect(46, 5, 74, 80));
        QCOMPARE(m_dialog->radarRect(1), QRect(120, 5, 74, 80));
        // The rear sprites begin on the car's last pixel row, 85 + 230 - 1 = 314, which is what
        // QRect::bottom() gives.
        QCOMPARE(m_dialog->radarRect(2), QRect(46, 314, 74, 80));
        QCOMPARE(m_dialog->radarRect(3), QRect(120, 314, 74, 80));
        QCOMPARE(m_dialog->doorRect(0), QRect(46, 85, 32, 115));
        // The right-hand doors start at 46 + 148 - 1 - 32 = 161, and the rear doors half a car
        // lower, at 85 + 115 = 200.
        QCOMPARE(m_dialog->doorRect(1), QRect(161, 85, 32, 115));
        QCOMPARE(m_dialog->doorRect(2), QRect(46, 200, 32, 115));
        QCOMPARE(m_dialog->doorRect(3), QRect(161, 200, 32, 115));
    } else if (screen == QSize(1024, 600)) {
        // Scale 1.25: 300 x 500; car 185 x 287 at (57, 106); sprites 92 x 100.
        QCOMPARE(m_dialog->size(), QSize(300, 500));
        // Fractions are dropped at each step: 230 * 1.25 = 287.5 becomes 287, and (500 - 287) / 2
        // = 106.5 becomes 106.
        QCOMPARE(m_dialog->carRect(), QRect(57, 106, 185, 287));
        // x is 58, not the car's 57, because the sprites are placed from the middle: 300 / 2 - 92
        // = 58.
        QCOMPARE(m_dialog->radarRect(0), QRect(58, 6, 92, 100));
        QCOMPARE(m_dialog->radarRect(1), QRect(150, 6, 92, 100));
        QCOMPARE(m_dialog->radarRect(2), QRect(58, 392, 92, 100));
        QCOMPARE(m_dialog->radarRect(3), QRect(150, 392, 92, 100));
        QCOMPARE(m_dialog->doorRect(0), QRect(57, 106, 40, 143));
        QCOMPARE(m_dialog->doorRect(1), QRect(201, 106, 40, 143));
        QCOMPARE(m_dialog->doorRect(2), QRect(57, 249, 40, 143));
        QCOMPARE(m_dialog->doorRect(3), QRect(201, 249, 40, 143));
    } else {
        // A screen size without numbers of its own fails here instead of passing unchecked.
        QFAIL("no expectations for this screen");
    }
    QVERIFY(!m_dialog->isVisible());
}

void tst_RadarDialog::factorySwitches()
{
    // Both switches are compared with this one key, so the factory settings of a run must turn
    // radar and door prompt on or off together.
    const bool on = ZovTest::factoryConfigHas("DrivingRadar=1");
    QCOMPARE(m_dialog->isRadarEnable(), on);
    QCOMPARE(m_dialog->isDoorPrompt(), on);
    // Off by the factory: nothing shows whatever comes.
    levels({ 3 });
    m_dialog->updateDoorStatus(1);
    QCOMPARE(m_dialog->isVisible(), on);
}

void tst_RadarDialog::bundleHoldsPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("car") << ":/images/radar/carbk.png" << QSize(148, 230);
    for (const char *door : { "fl", "fr", "rl", "rr" })
        QTest::newRow(door) << QStringLiteral(":/images/radar/car_door_%1.png").arg(QLatin1String(door)) << QSize(32, 115);
    int sprites = 0;
    for (const char *corner : { "FL", "FR", "RL", "RR" }) {
        for (int a = 0; a <= 6; ++a) {
            for (int b = 0; b <= 6; ++b) {
                if (a || b) {
                    ++sprites;
                    QTest::newRow(qPrintable(QStringLiteral("%1_%2%3").arg(QLatin1String(corner)).arg(a).arg(b)))
                            << QStringLiteral(":/images/radar/%1_%2%3.png").arg(QLatin1String(corner)).arg(a).arg(b)
                            << QSize(74, 80);
                }
            }
        }
    }
    // Seven by seven levels without the pair 00 make 48 sprites per corner, times four corners
    // 192.
    QCOMPARE(sprites, 192);
    for (const char *icon : { "ld", "dbd", "bhd" })
        QTest::newRow(icon) << QStringLiteral(":/images/%1.png").arg(QLatin1String(icon)) << QSize(42, 42);
    for (const char *icon : { "radar", "track" })
        QTest::newRow(icon) << QStringLiteral(":/images/%1.png").arg(QLatin1String(icon)) << QSize(80, 50);
    for (int mode = 1; mode <= 3; ++mode) {
        for (const char *state : { "u", "d" })
            QTest::newRow(qPrintable(QStringLiteral("mode%1_%2").arg(mode).arg(QLatin1String(state))))
                    << QStringLiteral(":/images/rearview_mode%1_%2.png").arg(mode).arg(QLatin1String(state))
                    << QSize(84, 56);
    }
    // A missing resource gives a null QImage of size 0 x 0, so these two rows check that the
    // picture is absent.
    QTest::newRow("no picture for 0 and 0") << ":/images/radar/FL_00.png" << QSize(0, 0);
    QTest::newRow("no picture for level 7") << ":/images/radar/RR_70.png" << QSize(0, 0);
}

void tst_RadarDialog::bundleHoldsPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QCOMPARE(image.size(), size);
    // A null image has no alpha channel, so the rows for absent pictures skip this check.
    if (!size.isEmpty())
        QVERIFY(image.hasAlphaChannel());
}

void tst_RadarDialog::radarLevels_data()
{
    QTest::addColumn<QByteArray>("levels");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("sprites");   // per corner: "FL_03" or "-" for none

    // Two hex digits make one byte, and bytes 2n and 2n + 1 belong to corner n, so 00 03 at the
    // front picks FL_03.
    QTest::newRow("front left 0 and 3") << QByteArray::fromHex("0003000000000000") << true
                                        << QStringList { "FL_03", "-", "-", "-" };
    QTest::newRow("every corner") << QByteArray::fromHex("0102030405060100") << true
                                  << QStringList { "FL_12", "FR_34", "RL_56", "RR_10" };
    QTest::newRow("all 0") << QByteArray(8, '\0') << false << QStringList { "-", "-", "-", "-" };
    QTest::newRow("6 alone is an obstacle") << QByteArray::fromHex("0000000000000006") << true
                                            << QStringList { "-", "-", "-", "RR_06" };
    QTest::newRow("7 is no obstacle") << QByteArray::fromHex("0000000000000700") << false
                                      << QStringList { "-", "-", "-", "-" };
    // The 2 is an obstacle and shows the overlay, but the pair 72 has no sprite, so the corner
    // stays blank.
    QTest::newRow("7 beside an obstacle") << QByteArray::fromHex("0000000000000702") << true
                                          << QStringList { "-", "-", "-", "-" };
}

void tst_RadarDialog::radarLevels()
{
    QFETCH(QByteArray, levels);
    QFETCH(bool, shown);
    QFETCH(QStringList, sprites);

    // Doors are switched off so that the levels alone decide whether the overlay shows.
    m_dialog->setConfig(true, false);
    // Here levels is the fetched byte array and hides the helper of that name. The call takes a
    // bare pointer without a length, so each row supplies eight bytes.
    m_dialog->updateRadarDatas(reinterpret_cast<const quint8 *>(levels.constData()));
    QCOMPARE(m_dialog->isVisible(), shown);
    for (int corner = 0; corner < 4; ++corner) {
        const QPixmap &sprite = m_dialog->radarPixmap(corner);
        if (sprites.at(corner) == QLatin1String("-")) {
            QVERIFY2(sprite.isNull(), qPrintable(QString::number(corner)));
        } else {
            const QImage expected(QStringLiteral(":/images/radar/%1.png").arg(sprites.at(corner)));
            // Both sides are brought to one pixel format, since a pixmap may hold another.
            // Comparing images includes their size, so the stored sprite must be unscaled even on
            // the larger screen.
            QCOMPARE(sprite.toImage().convertToFormat(QImage::Format_ARGB32),
                     expected.convertToFormat(QImage::Format_ARGB32));
        }
    }
    // Back to nothing: it hides again.
    levels.fill('\0');
    m_dialog->updateRadarDatas(reinterpret_cast<const quint8 *>(levels.constData()));
    QVERIFY(!m_dialog->isVisible());
}

void tst_RadarDialog::doors()
{
    m_dialog->setConfig(false, true);
    m_dialog->updateDoorStatus(0);
    QVERIFY(!m_dialog->isVisible());
    m_dialog->updateDoorStatus(2);
    QVERIFY(m_dialog->isVisible());
    // Bit value 2 is door 1, front right; door 0 must get neither a pixmap nor red pixels.
    QVERIFY(!m_dialog->doorPixmap(1).isNull());
    QVERIFY(m_dialog->doorPixmap(0).isNull());
    const QImage image = m_dialog->grab().toImage();
    QVERIFY(painted(image, m_dialog->doorRect(1)) > 20);
    QCOMPARE(painted(image, m_dialog->doorRect(0)), 0);

    // The same bits twice do nothing (a hidden overlay stays hidden).
    m_dialog->hide();
    m_dialog->updateDoorStatus(2);
    QVERIFY(!m_dialog->isVisible());
    // This is a change, but it leaves no door open, so nothing shows.
    m_dialog->updateDoorStatus(0);
    QVERIFY(!m_dialog->isVisible());
    m_dialog->updateDoorStatus(8 | 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->doorPixmap(3).isNull());
}

void tst_RadarDialog::doorsIgnoredWithPromptOff()
{
    m_dialog->setConfig(true, false);
    m_dialog->updateDoorStatus(4);
    QVERIFY(!m_dialog->isVisible());
    // Not stored: switching the prompt on shows no door until the bits change.
    m_dialog->setConfig(true, true);
    // The level update and the end of reversing are two more occasions to show; the dropped door
    // bits must not come back through either.
    levels({ 0, 0, 0, 0, 0, 0, 0, 0 });
    m_dialog->setReversing(false);
    QVERIFY(!m_dialog->isVisible());
    // The same value as before counts as a change now, because the stored bits are still 0.
    m_dialog->updateDoorStatus(4);
    QVERIFY(m_dialog->isVisible());
}

void tst_RadarDialog::configOff()
{
    m_dialog->setConfig(true, true);
    levels({ 2 });
    QVERIFY(m_dialog->isVisible());
    m_dialog->setConfig(false, false);
    QVERIFY(!m_dialog->isVisible());
    // With both parts off, even a direct request to show the overlay is refused.
    m_dialog->setVisible(true);
    QVERIFY(!m_dialog->isVisible());
    // Radar on again: nothing until the levels change.
    m_dialog->setConfig(true, false);
    QVERIFY(!m_dialog->isVisible());
    levels({ 2 });
    // Switching radar off did not clear the stored levels, so sending 2 again is no change.
    QVERIFY(!m_dialog->isVisible());
    levels({ 3 });
    QVERIFY(m_dialog->isVisible());
}

void tst_RadarDialog::cameraView()
{
    m_dialog->setConfig(true, true);
    m_dialog->setReversing(true);
    levels({ 0, 0, 0, 0, 4 });
    m_dialog->updateDoorStatus(1);
    // Updates during reversing are stored, not dropped, so setReversing(false) below can show the
    // overlay without a new one.
    QVERIFY(!m_dialog->isVisible());
    m_dialog->setReversing(false);
    QVERIFY(m_dialog->isVisible());
    m_dialog->updateDoorStatus(0);
    QVERIFY(m_dialog->isVisible());   // the level is still there
    levels({});
    // Eight zeros were sent and the door is already shut, so nothing is left to show.
    QVERIFY(!m_dialog->isVisible());
}

void tst_RadarDialog::touchOutsideHides()
{
    m_dialog->setConfig(true, true);
    m_dialog->updateDoorStatus(1);
    QVERIFY(m_dialog->isVisible());
    QWidget *central = ZovWindowManager::instance()->centralWidget();
    QTest::mouseClick(central, Qt::LeftButton, Qt::NoModifier, QPoint(central->width() - 5, central->height() - 5));
    QVERIFY(!m_dialog->isVisible());
    // 3 adds door 1 to the stored door 0. Sending 1 again would be ignored, so after a touch the
    // overlay stays hidden until something changes.
    m_dialog->updateDoorStatus(3);
    QVERIFY(m_dialog->isVisible());
}

void tst_RadarDialog::screenshots()
{
    m_dialog->setConfig(true, true);
    // The pairs give FL_12, FR_05, RL_33 and RR_64; the door bits below open doors 1 and 2.
    levels({ 1, 2, 0, 5, 3, 3, 6, 4 });
    m_dialog->updateDoorStatus(2 | 4);
    QVERIFY(m_dialog->isVisible());
    QCoreApplication::processEvents();
    const QImage image = m_dialog->grab().toImage();
    // Red near obstacles at front left, none at front right (levels 0 and 5).
    QVERIFY(painted(image, m_dialog->radarRect(0)) > 20);
    // Door 1 is open, but its rectangle starts where this one ends, at y 5 + 80 = 85 on the
    // 800x480 screen, so its red does not count here.
    QCOMPARE(painted(image, m_dialog->radarRect(1)), 0);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("RadarDialog"));
}

ZOV_TEST_MAIN(tst_RadarDialog)
#include "tst_RadarDialog.moc"
