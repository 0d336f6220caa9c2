/*
 * Feeds hand-built drive (0x22) and body (0x21) frames into a HUD instrument window and checks the
 * decoded values and the painted pixels. A data row gets its own window from init(), takes frames
 * through onRecvProtocol(), and is then read through values() or drawn off screen by render(). The
 * pixel tests repeat the window's layout from the sizes of the skin's pictures, so initTestCase()
 * must register the skin bundle before a picture is asked for. A layout change in the window
 * therefore needs the same change in the rectangles and centres computed here.
 */
#include "DialogTestScreen.h"
#include "carsetting/HUDInstrumentWindow.h"
#include "RaiseFrame.h"
#include "ZovTestSupport.h"
#include "TestHostApp.h"
#include "ZovApplication.h"
#include "ZovMainWindow.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QDirIterator>
#include <QPainter>
#include <QResource>
#include <QtMath>

#include <cmath>

// The head-up instrument window with the launcher skin's pictures on one
// screen (ZOV_TEST_SCREEN): values from the box's frames, the pixels of the
// gauges' arcs by speed band, the temperature and fuel rows, missing
// pictures, and screenshots (ZOV_SHOT_DIR).
class tst_HUDInstrumentWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every data row, not just around every function, so
    // no decoded value leaks from one row into the next.
    void init();
    void cleanup();

    void basics();
    void frames_data();
    void frames();
    void speedRatio();
    void arcs_data();
    void arcs();
    void rows_data();
    void rows();
    void missingImages_data();
    void missingImages();
    void repaintOnlyWhileVisible();
    void screenshots();

private:
    // The window with pictures from a folder of the test's choosing.
    class Window : public HUDInstrumentWindow
    {
    public:
        using HUDInstrumentWindow::loadImages;
        // Counts paint events. QWidget::render() and grab() raise it as well, so a test that reads
        // it must not draw the window off screen in between.
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            ++paints;
            HUDInstrumentWindow::paintEvent(event);
        }
    };

    static QByteArray drive(unsigned rpm, quint8 speed);
    static QByteArray body(quint8 coolant, quint8 oil, quint8 fuel, unsigned range, int length = 19);
    static QImage render(QWidget *window);
    // Reads from the registered skin resource, so sizes and expected pictures come from the full
    // skin even when the window under test was loaded from a folder with some pictures left out.
    static QPixmap picture(const QString &name) { return QPixmap(QStringLiteral(":/launcher/") + name); }
    static QSize dial() { return picture(QStringLiteral("speed_bk.png")).size(); }
    static QPoint ringPoint(const QPoint &centre, qreal degrees, qreal radius = 60);
    static QString band(QRgb pixel);
    // Both gauges are placed by the vehicle-speed dial's size: 30 pixels in from the side and 28
    // down from the top.
    QPoint engineCentre() const { return QPoint(30 + dial().width() / 2, 28 + dial().height() / 2); }
    QPoint speedCentre() const
    {
        // Takes the dial's left edge first and then adds the halved width, so an odd size rounds
        // as it does for the engine gauge. With a width of 301 the centre is 151 pixels left of
        // the margin, not 150.
        return QPoint(m_window->width() - 30 - dial().width() + dial().width() / 2, 28 + dial().height() / 2);
    }
    QRect fuelRect() const;
    QRect fuelIconRect() const;
    // A window with the skin's pictures but those named left out.
    Window *windowWithout(const QStringList &left, QTemporaryDir &dir);

    QString m_skin;
    // A QPointer goes null if the window is destroyed elsewhere, which keeps the delete in
    // cleanup() harmless.
    QPointer<Window> m_window;
};

// Engine speed travels high byte first, followed by one byte of vehicle speed: 2500 rpm (0x09C4)
// and 88 km/h become 09 C4 58.
QByteArray tst_HUDInstrumentWindow::drive(unsigned rpm, quint8 speed)
{
    const quint8 data[3] = { quint8(rpm >> 8), quint8(rpm), speed };
    return RaiseFrame::make(0x22, data, 3);
}

// Temperatures are passed raw, with 40 standing for 0 degrees. The length may be less than 19 to
// build a short frame, but not more, as that is all the array holds; at 18 the oil byte is the one
// that falls off. Bytes not set here stay zero.
QByteArray tst_HUDInstrumentWindow::body(quint8 coolant, quint8 oil, quint8 fuel, unsigned range, int length)
{
    quint8 data[19] = {};
    data[2] = coolant;
    data[12] = fuel;
    data[15] = quint8(range >> 8);
    data[16] = quint8(range);
    data[18] = oil;
    return RaiseFrame::make(0x21, data, length);
}

// Draws the widget without showing it. The black fill gives transparent places a fixed colour, and
// the single image format lets rows() and missingImages() compare pixels exactly.
QImage tst_HUDInstrumentWindow::render(QWidget *window)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    window->render(&image);
    return image;
}

// Degrees run anticlockwise from three o'clock, and the sine is negated because y grows downwards
// on screen. At radius 60, 195 degrees gives the offset (-58, 16), left and slightly below the
// centre, and -25 degrees gives (54, 25).
QPoint tst_HUDInstrumentWindow::ringPoint(const QPoint &centre, qreal degrees, qreal radius)
{
    const qreal a = qDegreesToRadians(degrees);
    return centre + QPoint(qRound(radius * std::cos(a)), qRound(-radius * std::sin(a)));
}

// The arc's colour as seen through its gradient over the dark background.
QString tst_HUDInstrumentWindow::band(QRgb pixel)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    // Too dark in both channels means that only the background shows, so this has to come before
    // the ratios: a near-black pixel could otherwise pass for a colour.
    if (qMax(r, g) < 100)
        return QStringLiteral("none");
    if (g > 2 * r)
        return QStringLiteral("green");
    // Red needs more than three times the green: 200 against 60 is red, while 200 against 150
    // falls through to amber.
    if (r > 3 * g)
        return QStringLiteral("red");
    return QStringLiteral("amber");
}

// Centred across the window, and 30 pixels below the middle of the dial's height. The empty-tank
// picture supplies the size for all fuel levels.
QRect tst_HUDInstrumentWindow::fuelRect() const
{
    const QSize f = picture(QStringLiteral("fuel_levl0.png")).size();
    return QRect((m_window->width() - f.width()) / 2, (dial().height() - f.height()) / 2 + 30, f.width(), f.height());
}

QRect tst_HUDInstrumentWindow::fuelIconRect() const
{
    const QSize icon = picture(QStringLiteral("ic_oil_quantity.png")).size();
    const QRect fuel = fuelRect();
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps just below the picture
    // and the 9 is the gap. The icon ends where the fuel picture's left edge begins.
    return QRect(QPoint(fuel.left() - icon.width(), fuel.bottom() + 1 + 9), icon);
}

// Copies the skin's files into the given folder except for exact name matches in the list, then
// loads the window from there. The caller owns the returned window and the folder.
tst_HUDInstrumentWindow::Window *tst_HUDInstrumentWindow::windowWithout(const QStringList &left, QTemporaryDir &dir)
{
    QDirIterator it(QStringLiteral(":/launcher"));
    while (it.hasNext()) {
        it.next();
        if (!left.contains(it.fileName()))
            QFile::copy(it.filePath(), dir.filePath(it.fileName()));
    }
    auto *window = new Window;
    // The path needs its closing slash because file names are appended to a prefix, as with
    // ":/launcher/".
    window->loadImages(dir.path() + QLatin1Char('/'));
    return window;
}

void tst_HUDInstrumentWindow::initTestCase()
{
    // Has to come first, since the screen size picks the skin bundle below.
    QVERIFY(DialogTestScreen::setUp());
    // The launcher skin of the screen's class, where ":/launcher/" lives.
    const QString bundle = QFileInfo(ZovMainWindow::skinBundlePath(
            QStringLiteral("Dashhome"), QString(), DialogTestScreen::size(),
            int(ZovApplication::getMostSimilarSRCCode()))).fileName();
    // Only the bundle's file name is kept from the application's path; the file itself is taken
    // from the build's resources folder.
    m_skin = ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources/") + bundle;
    QVERIFY2(QResource::registerResource(m_skin), qPrintable(m_skin));
    // Registering succeeds for a bundle without the dial too, and then every position computed
    // from dial() would be wrong, so the tests stop here.
    QVERIFY(!dial().isEmpty());
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_HUDInstrumentWindow::init()
{
    // The window is created but not shown; repaintOnlyWhileVisible() relies on this for its first
    // half.
    m_window = new Window;
    m_window->onLoadUiSkin();
}

void tst_HUDInstrumentWindow::cleanup()
{
    delete m_window;
}

void tst_HUDInstrumentWindow::basics()
{
    QCOMPARE(m_window->getAppId(), 515u);
    QVERIFY(!m_window->isModeApp());
    QVERIFY(m_window->isLongLiveApp());
    QVERIFY(!m_window->isStatusBarVisible());
    QCOMPARE(m_window->size(), DialogTestScreen::size());
    // The two backgrounds cover the whole window, its right edge too.
    const QImage shown = m_window->grab().toImage();
    // Samples near the top right and bottom right corners, two pixels in. A strip left uncovered
    // by the pictures would show up as a brighter pixel there.
    for (const QPoint &at : { QPoint(shown.width() - 2, 2), QPoint(shown.width() - 2, shown.height() - 2) })
        QVERIFY2(qGray(shown.pixel(at)) < 60, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    const HUDInstrumentValues &v = m_window->values();
    QCOMPARE(v.engineSpeed, 0u);
    QCOMPARE(v.vehicleSpeed, 0u);
    // 255 marks fuel and temperature levels as not known before the first body frame, with "--" as
    // the text; both speeds start at 0 instead.
    QCOMPARE(int(v.fuel), 255);
    QCOMPARE(int(v.coolantLevel), 255);
    QCOMPARE(int(v.oilLevel), 255);
    QCOMPARE(v.coolantText, QStringLiteral("--"));
    QCOMPARE(v.oilText, QStringLiteral("--"));
    QCOMPARE(v.rangeText, QStringLiteral("--"));
}

// Each row lists frames to send in order and the state expected after the last one. Where a value
// must be reset or kept, an earlier frame first sets it to something other than its starting
// value, as otherwise the row would pass without any decoding.
void tst_HUDInstrumentWindow::frames_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<unsigned>("engine");
    QTest::addColumn<unsigned>("speed");
    QTest::addColumn<int>("fuel");
    QTest::addColumn<int>("coolantLevel");
    QTest::addColumn<QString>("coolantText");
    QTest::addColumn<int>("oilLevel");
    QTest::addColumn<QString>("oilText");
    QTest::addColumn<QString>("range");

    const QString none = QStringLiteral("--");
    // drive values
    QTest::newRow("2500 rpm, 88 km/h") << QList<QByteArray>{ drive(2500, 88) }
            << 2500u << 88u << 255 << 255 << none << 255 << none << none;
    // The first frame sets 3000 rpm, so the 0 can only come from the second one. All bits set
    // means no value here, and likewise 0xFF for the speed in the next row.
    QTest::newRow("engine 0xFFFF is 0") << QList<QByteArray>{ drive(3000, 50), drive(0xFFFF, 50) }
            << 0u << 50u << 255 << 255 << none << 255 << none << none;
    QTest::newRow("speed 0xFF is 0") << QList<QByteArray>{ drive(800, 120), drive(800, 0xFF) }
            << 800u << 0u << 255 << 255 << none << 255 << none << none;
    // Decoding does not clamp: 9000 rpm stays 9000, and it is get_speed_ratio() that holds the arc
    // at full.
    QTest::newRow("above the limits kept") << QList<QByteArray>{ drive(9000, 254) }
            << 9000u << 254u << 255 << 255 << none << 255 << none << none;
    // Extra bytes after the first three are ignored: 0F A0 is 4000 rpm and 3C is 60 km/h.
    QTest::newRow("longer drive frame") << QList<QByteArray>{ RaiseFrame::make(0x22, reinterpret_cast<const quint8 *>("\x0f\xa0\x3c\x01\x02"), 5) }
            << 4000u << 60u << 255 << 255 << none << 255 << none << none;
    // body values
    QTest::newRow("0 degrees") << QList<QByteArray>{ body(0x28, 0x28, 50, 420) }
            << 0u << 0u << 50 << 1 << QStringLiteral("0℃") << 1 << QStringLiteral("0℃") << QStringLiteral("420km");
    QTest::newRow("-40 degrees") << QList<QByteArray>{ body(0, 0, 0, 0) }
            << 0u << 0u << 0 << 0 << QStringLiteral("-40℃") << 0 << QStringLiteral("-40℃") << QStringLiteral("0km");
    // The text is the raw byte less 40, so 130 reads 90 degrees and 215 reads 175. The range is
    // two bytes, high byte first: 0x1234 is 4660 km.
    QTest::newRow("hot: 90 and 175 degrees") << QList<QByteArray>{ body(130, 215, 100, 0x1234) }
            << 0u << 0u << 100 << 3 << QStringLiteral("90℃") << 6 << QStringLiteral("175℃") << QStringLiteral("4660km");
    // The highest values that still count as known: 254 gives 214 degrees and 65534 km is printed,
    // while one more in either field means unknown. Fuel of 101 is kept as it came, although
    // rows() expects no fuel row for it.
    QTest::newRow("251 is level 7") << QList<QByteArray>{ body(251, 254, 101, 65534) }
            << 0u << 0u << 101 << 7 << QStringLiteral("211℃") << 7 << QStringLiteral("214℃") << QStringLiteral("65534km");
    // Known values come first, so the second frame has to put the levels back to 255 and the texts
    // back to "--".
    QTest::newRow("unknown temperatures and range") << QList<QByteArray>{ body(0x50, 0x50, 30, 10), body(0xFF, 0xFF, 30, 0xFFFF) }
            << 0u << 0u << 30 << 255 << none << 255 << none << none;
    // changing nothing
    QTest::newRow("short drive frame") << QList<QByteArray>{ drive(1000, 10), RaiseFrame::make(0x22, reinterpret_cast<const quint8 *>("\x20\x00"), 2) }
            << 1000u << 10u << 255 << 255 << none << 255 << none << none;
    // One byte short loses only the oil temperature, yet coolant, fuel and range must keep their
    // earlier values too: a short frame is not taken in part.
    QTest::newRow("body frame of 18") << QList<QByteArray>{ body(0x28, 0x28, 60, 100), body(0x50, 0x50, 70, 200, 18) }
            << 0u << 0u << 60 << 1 << QStringLiteral("0℃") << 1 << QStringLiteral("0℃") << QStringLiteral("100km");
    // Here the bytes go after the frame has been built, unlike the 18-byte row above, where the
    // frame was made for the shorter length.
    QByteArray cut = body(0x50, 0x50, 70, 200);
    cut.chop(4);
    QTest::newRow("body frame cut short") << QList<QByteArray>{ cut }
            << 0u << 0u << 255 << 255 << none << 255 << none << none;
    // Neither a body-sized frame of type 0x23, nor a two-byte stub, nor an empty array may change
    // the starting values.
    QTest::newRow("other types") << QList<QByteArray>{ RaiseFrame::make(0x20, reinterpret_cast<const quint8 *>("\x01\x02\x03\x04"), 4),
                                                       RaiseFrame::make(0x23, nullptr, 19), QByteArray("\x2e\x22"), QByteArray() }
            << 0u << 0u << 255 << 255 << none << 255 << none << none;
}

void tst_HUDInstrumentWindow::frames()
{
    QFETCH(QList<QByteArray>, frames);
    // All frames go to the same window and only the final state is compared, so a row can test
    // what a later frame does to an earlier one.
    for (const QByteArray &frame : frames)
        m_window->onRecvProtocol(frame);
    const HUDInstrumentValues &v = m_window->values();
    QTEST(v.engineSpeed, "engine");
    QTEST(v.vehicleSpeed, "speed");
    // QTEST needs the value to have exactly the column's type, hence the casts of the small fields
    // to int.
    QTEST(int(v.fuel), "fuel");
    QTEST(int(v.coolantLevel), "coolantLevel");
    QTEST(v.coolantText, "coolantText");
    QTEST(int(v.oilLevel), "oilLevel");
    QTEST(v.oilText, "oilText");
    QTEST(v.rangeText, "range");
}

// The ratio is the value over the limit, 2000 of 8000 being 0.25, held at 1 above the limit. A
// limit of 0 gives 0 and not a division by zero.
void tst_HUDInstrumentWindow::speedRatio()
{
    QCOMPARE(get_speed_ratio(0, 8000), 0.0f);
    QCOMPARE(get_speed_ratio(2000, 8000), 0.25f);
    QCOMPARE(get_speed_ratio(8000, 8000), 1.0f);
    QCOMPARE(get_speed_ratio(9000, 8000), 1.0f);
    QCOMPARE(get_speed_ratio(5, 0), 0.0f);
}

// The ring is sampled just after its start (195 degrees, reached from 1/16
// of the range) and just before its end (-25 degrees, past 97.9 percent).
void tst_HUDInstrumentWindow::arcs_data()
{
    // The two sample angles fit an arc of 240 degrees running clockwise from 210 to -30: 15 of 240
    // degrees is 1/16, and 235 of 240 is 97.9 percent. With 8000 rpm as full scale the start
    // sample lights from 500 rpm and the end sample from about 7834.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("engineStart");
    QTest::addColumn<QString>("engineEnd");
    QTest::addColumn<QString>("speedStart");
    QTest::addColumn<QString>("speedEnd");

    const QString none = QStringLiteral("none");
    const QString green = QStringLiteral("green");
    const QString amber = QStringLiteral("amber");
    const QString red = QStringLiteral("red");
    QTest::newRow("before any frame") << QByteArray() << none << none << none << none;
    QTest::newRow("1000 rpm") << drive(1000, 0) << green << none << none << none;
    QTest::newRow("2000 rpm") << drive(2000, 0) << green << none << none << none;
    // The bands include their upper limit: 2000 is still green and 2001 amber, 4000 amber and 4001
    // red. For the vehicle speed the edges are 80 and 160.
    QTest::newRow("2001 rpm") << drive(2001, 0) << amber << none << none << none;
    QTest::newRow("4000 rpm") << drive(4000, 0) << amber << none << none << none;
    QTest::newRow("4001 rpm") << drive(4001, 0) << red << none << none << none;
    // The whole arc takes the colour of the current band, so at full scale the start is red as
    // well and not green.
    QTest::newRow("8000 rpm") << drive(8000, 0) << red << red << none << none;
    QTest::newRow("9000 rpm full") << drive(9000, 0) << red << red << none << none;
    QTest::newRow("engine 0xFFFF") << drive(0xFFFF, 0) << none << none << none << none;
    QTest::newRow("50 km/h") << drive(0, 50) << none << none << green << none;
    QTest::newRow("80 km/h") << drive(0, 80) << none << none << green << none;
    QTest::newRow("81 km/h") << drive(0, 81) << none << none << amber << none;
    QTest::newRow("160 km/h") << drive(0, 160) << none << none << amber << none;
    QTest::newRow("161 km/h") << drive(0, 161) << none << none << red << none;
    QTest::newRow("240 km/h") << drive(0, 240) << none << none << red << red;
    QTest::newRow("254 km/h full") << drive(0, 254) << none << none << red << red;
    QTest::newRow("speed 0xFF") << drive(0, 0xFF) << none << none << none << none;
    // Each gauge picks its band from its own value, so amber and red can stand side by side.
    QTest::newRow("both") << drive(3000, 200) << amber << none << red << none;
}

void tst_HUDInstrumentWindow::arcs()
{
    QFETCH(QByteArray, frame);
    m_window->onRecvProtocol(frame);
    const QImage image = render(m_window);
    QTEST(band(image.pixel(ringPoint(engineCentre(), 195))), "engineStart");
    QTEST(band(image.pixel(ringPoint(engineCentre(), -25))), "engineEnd");
    QTEST(band(image.pixel(ringPoint(speedCentre(), 195))), "speedStart");
    QTEST(band(image.pixel(ringPoint(speedCentre(), -25))), "speedEnd");
}

// Which level and fuel pictures are drawn (-1: the row is not drawn).
void tst_HUDInstrumentWindow::rows_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("coolant");
    QTest::addColumn<int>("oil");
    QTest::addColumn<int>("fuel");

    QTest::newRow("before any body frame") << drive(3000, 90) << -1 << -1 << -1;
    QTest::newRow("0 degrees, full tank") << body(0x28, 0x28, 100, 500) << 1 << 1 << 10;
    QTest::newRow("-40 degrees, fuel 9") << body(0, 0, 9, 500) << 0 << 0 << 0;
    // Raw 215 and 214 lie on either side of the edge between levels 6 and 5. The range is unknown
    // here, yet the fuel row's text area must still change.
    QTest::newRow("175 and 174 degrees, fuel 55") << body(215, 214, 55, 0xFFFF) << 6 << 5 << 5;
    QTest::newRow("level 7 hides the row, fuel 101 hidden") << body(251, 0x28, 101, 500) << -1 << 1 << -1;
    QTest::newRow("unknown temperatures") << body(0xFF, 0xFF, 0, 0xFFFF) << -1 << -1 << 0;
}

void tst_HUDInstrumentWindow::rows()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, coolant);
    QFETCH(int, oil);
    QFETCH(int, fuel);

    // Taken before the frame, this is the reference for all three rows. The first data row sends a
    // drive frame, so it also shows that the arcs stay clear of the rows' rectangles.
    const QImage before = render(m_window);
    m_window->onRecvProtocol(frame);
    const QImage after = render(m_window);

    const QPixmap level0 = picture(QStringLiteral("water_level0.png"));
    const int w = m_window->width();
    const int iconTop = dial().height() + 28;
    const QSize coolantIcon = picture(QStringLiteral("ic_water_temperature.png")).size();
    const QSize oilIcon = picture(QStringLiteral("ic_oil_temperature.png")).size();
    struct Row { const char *name; int index; QString pictures; QRect level; QRect icon; QRect text; };
    const Row rowsToCheck[] = {
        { "coolant", coolant, QStringLiteral("water_level%1.png"), QRect(QPoint(6, 108), level0.size()),
          QRect(QPoint(level0.width() + 6, iconTop), coolantIcon),
          QRect(level0.width() + 6 + coolantIcon.width() + 10, iconTop, 100, coolantIcon.height()) },
        { "oil", oil, QStringLiteral("oil_level%1.png"), QRect(QPoint(w - 6 - level0.width(), 108), level0.size()),
          QRect(QPoint(w - 6 - level0.width() - oilIcon.width(), iconTop), oilIcon),
          QRect(w - 6 - level0.width() - oilIcon.width() - 110, iconTop, 100, oilIcon.height()) },
        { "fuel", fuel, QStringLiteral("fuel_levl%1.png"), fuelRect(), fuelIconRect(),
          QRect(fuelRect().left(), fuelIconRect().top(), fuelRect().width(), fuelIconRect().height()) },
    };
    for (const Row &row : rowsToCheck) {
        // A hidden row must leave its picture, icon and text areas all untouched, not just drop
        // the level picture.
        if (row.index < 0) {
            QVERIFY2(after.copy(row.level) == before.copy(row.level), row.name);
            QVERIFY2(after.copy(row.icon) == before.copy(row.icon), row.name);
            QVERIFY2(after.copy(row.text) == before.copy(row.text), row.name);
            continue;
        }
        // The level picture over what was there before.
        QImage want = before.copy(row.level);
        // Blending the expected picture over the earlier pixels repeats what the window does, so
        // the result must match exactly, including half-transparent edges. A neighbouring level's
        // picture would fail here.
        QPainter p(&want);
        p.drawPixmap(0, 0, picture(row.pictures.arg(row.index)));
        p.end();
        QVERIFY2(after.copy(row.level) == want, qPrintable(QStringLiteral("%1 %2").arg(row.name).arg(row.index)));
        // Icon and text are only required to have changed, as the exact pixels of text depend on
        // the font.
        QVERIFY2(after.copy(row.icon) != before.copy(row.icon), row.name);
        QVERIFY2(after.copy(row.text) != before.copy(row.text), row.name);
    }
}

void tst_HUDInstrumentWindow::missingImages_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("engineGauge");
    QTest::addColumn<bool>("speedGauge");
    QTest::addColumn<bool>("fuelPicture");
    QTest::addColumn<bool>("fuelIcon");

    QTest::newRow("all there") << QStringList() << true << true << true << true;
    QTest::newRow("no engine dial") << QStringList{ "engine_speed_bk.png" } << false << true << true << true;
    // Without this dial the fuel row has to go as well, while the engine gauge is still drawn.
    QTest::newRow("no vehicle-speed dial") << QStringList{ "speed_bk.png" } << true << false << false << false;
    // At half a tank neither the empty nor the full picture is the one to draw, yet losing either
    // hides the whole fuel row, icon included.
    QTest::newRow("no empty-tank picture") << QStringList{ "fuel_levl0.png" } << true << true << false << false;
    QTest::newRow("no full-tank picture") << QStringList{ "fuel_levl10.png" } << true << true << false << false;
    QTest::newRow("no fuel icon") << QStringList{ "ic_oil_quantity.png" } << true << true << true << false;
}

// Against a window with the backgrounds only, at 3000 rpm, 120 km/h, 0
// degrees and half a tank.
void tst_HUDInstrumentWindow::missingImages()
{
    QFETCH(QStringList, left);
    QFETCH(bool, engineGauge);
    QFETCH(bool, speedGauge);
    QFETCH(bool, fuelPicture);
    QFETCH(bool, fuelIcon);

    // Declared before the windows and so destroyed after them, which keeps the folders in place
    // for as long as the windows live.
    QTemporaryDir backgroundsDir, dir;
    QDirIterator it(QStringLiteral(":/launcher"));
    QStringList others;
    while (it.hasNext()) {
        it.next();
        // Collects everything except the backgrounds as the list to leave out.
        if (!it.fileName().startsWith(QLatin1String("speed_bg_")))
            others << it.fileName();
    }
    QScopedPointer<Window> backgrounds(windowWithout(others, backgroundsDir));
    QScopedPointer<Window> window(windowWithout(left, dir));
    // Rendered before any frame is sent, so it holds nothing but the backgrounds.
    const QImage plain = render(backgrounds.data());
    QCOMPARE(plain.size(), m_window->size());
    for (Window *w : { backgrounds.data(), window.data() }) {
        w->onRecvProtocol(drive(3000, 120));
        w->onRecvProtocol(body(0x28, 0x28, 50, 300));
    }
    const QImage image = render(window.data());

    // The engine gauge and the coolant row left of its centre; the
    // vehicle-speed gauge and the oil row right of its centre.
    const int bottom = dial().height() + 28 + 48;
    // Reaches from the window's left edge to the gauge's centre and takes in the coolant row. When
    // no engine gauge is expected, this whole area must equal the plain background, so the coolant
    // row has to vanish along with its dial.
    const QRect engineSide(0, 0, engineCentre().x(), bottom);
    const QRect speedSide(speedCentre().x(), 0, m_window->width() - speedCentre().x(), bottom);
    QCOMPARE(image.copy(engineSide) != plain.copy(engineSide), engineGauge);
    QCOMPARE(image.copy(speedSide) != plain.copy(speedSide), speedGauge);
    // The fuel row against the same window with fuel above 100.
    window->onRecvProtocol(body(0x28, 0x28, 101, 300));
    const QImage noFuel = render(window.data());
    QCOMPARE(image.copy(fuelRect()) != noFuel.copy(fuelRect()), fuelPicture);
    QCOMPARE(image.copy(fuelIconRect()) != noFuel.copy(fuelIconRect()), fuelIcon);
    // The arcs where the full skin has them (the engine gauge takes the
    // size of the vehicle-speed dial).
    if (engineGauge && speedGauge)
        QCOMPARE(band(image.pixel(ringPoint(engineCentre(), 195))), QStringLiteral("amber"));
    if (speedGauge)
        QCOMPARE(band(image.pixel(ringPoint(speedCentre(), 195))), QStringLiteral("amber"));
}

void tst_HUDInstrumentWindow::repaintOnlyWhileVisible()
{
    // Hidden: decoded, not painted.
    m_window->onRecvProtocol(drive(1500, 40));
    QCOMPARE(m_window->values().engineSpeed, 1500u);
    // Gives a repaint that was wrongly queued the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(m_window->paints, 0);

    m_window->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->paints > 0, 30000);
    // Showing the window paints it by itself, so the count is noted here and only a later increase
    // is put down to the new frame.
    const int painted = m_window->paints;
    m_window->onRecvProtocol(drive(1600, 41));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->paints > painted, 30000);
    m_window->setVisible(false);
}

void tst_HUDInstrumentWindow::screenshots()
{
    const QImage empty = render(m_window);
    QCOMPARE(empty.size(), DialogTestScreen::size());
    DialogTestScreen::shot(m_window, QStringLiteral("hud-empty"));
    m_window->onRecvProtocol(drive(3200, 96));
    // Raw 0x7D and 0x82 are 85 and 90 degrees, 64 percent picks fuel picture 6, and the range is
    // 412 km, so the shot shows every row filled.
    m_window->onRecvProtocol(body(0x7D, 0x82, 64, 412));
    QVERIFY(render(m_window) != empty);
    DialogTestScreen::shot(m_window, QStringLiteral("hud-values"));
}

// The moc include below is needed because the class with Q_OBJECT is defined in a source file and
// not in a header.
ZOV_TEST_MAIN(tst_HUDInstrumentWindow)

#include "tst_HUDInstrumentWindow.moc"
