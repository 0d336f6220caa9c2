/*
 * Drives the five vehicle windows from both ends: frames go in through the pseudo-terminal or
 * straight into the adapter, and labels, settings file, pixels and outgoing bytes are checked
 * after. initTestCase() prepares the fake device files and the box, then init() has adapter()
 * finish the start-up exchange before a scenario runs, so the line is silent when the test body
 * begins. Tests open a window with open(), act on it, and take what was sent with written(); an
 * untaken frame would break the next check. The rows of one function share the process, the
 * adapter and its stored settings, so row order and clean-up matter. drivenBySimulator() skips
 * that exchange and talks to a separate simulator process instead.
 */
#include "KnobWalk.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovFramebuffer.h"
#include "ZovWindowManager.h"
#include "ulvenka/CarReportWindow_Ulvenka.h"
#include "ulvenka/CarStatusWindow.h"
#include "ulvenka/DashboardSetWindow.h"
#include "ulvenka/DrivingScoreWindow.h"
#include "ulvenka/EnergyRecoveryWindow_ulvenka.h"
#include "ulvenka/Kanvio_Ulvenka.h"
#include "ulvenka/Ui_CarStatusWindow.h"
#include "ulvenka/Ui_DashboardSetWindow.h"
#include "ulvenka/Ui_EnergyRecoveryWindow_ulvenka.h"
#include "ulvenka/UlvenkaWindows.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTabBar>

using namespace RaiseTest;

// The Ulvenka vehicle windows (sub-apps 769 to 773) over the real adapter
// (CAN type 6) behind a pseudo-terminal standing in for the box: what they
// show for the box's frames, what each control writes on the line, and
// their pictures. Each function is a scenario of its own process.
class tst_UlvenkaWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first scenario, and init() again before each data row, so
    // per-process preparation belongs here and init() has to cope with being repeated.
    void initTestCase();
    void init();

    void statusValues_data();
    void statusValues();
    void statusFollowsOnlyWhileShown();
    void subTypePictures();
    void dashboardOpening_data();
    void dashboardOpening();
    void dashboardControls();
    void dashboardKnob_data();
    void dashboardKnob();
    void reportCodes_data();
    void reportCodes();
    void reportBeforeShowAndClear();
    void energyOpening_data();
    void energyOpening();
    void energyControls();
    void scoreData_data();
    void scoreData();
    void scoreGraph_data();
    void scoreGraph();
    void scoreInputFilter_data();
    void scoreInputFilter();
    void scoreUnderTopWindow();
    void scoreCloses();
    void malformedFramesDropped();
    void drivenBySimulator();

private:
    // Returns null while the start-up exchange has not succeeded. init() verifies it first, which
    // is why the test bodies dereference the result without a check.
    Kanvio_Ulvenka *adapter();
    template <class Window>
    Window *open(unsigned appId);
    // Takes frames off the line as well as returning them: a second call sees only later ones, and
    // nothingWritten() holds only once the expected ones have been taken.
    QList<QByteArray> written(int count) { return m_box.written(count); }

    // Built with the adapter type this whole test is about; the same constant fetches the adapter
    // in the simulator scenario.
    Harness m_box{ KANVIO_ULVENKA };
    // Set only after the whole start-up exchange went as expected, so a non-null value means the
    // line is quiet and the box's version has been handled.
    Kanvio_Ulvenka *m_adapter = nullptr;
};

namespace {

// Path as the unit sees it. storedSetting() maps it below the test's own root directory before
// opening it.
const QString kSettingsFile = QStringLiteral("/data/zovcfg/CanSetting.ini");

// A vehicle-status frame from its raw fields (bytes 0-1 zero).
QByteArray status(quint16 speed, quint32 mileage, quint16 consumption, quint16 soc, quint16 range)
{
    // The record is big-endian and 14 bytes long: 2 zero bytes, speed 2, mileage 4, then
    // consumption, charge and range at 2 each. A mileage of 123456 (0x0001E240) goes out as 00 01
    // E2 40. The argument order is therefore not the order in which statusTexts() joins the
    // labels.
    QByteArray data(2, '\0');
    for (int shift : { 8, 0 })
        data.append(char(speed >> shift));
    for (int shift : { 24, 16, 8, 0 })
        data.append(char(mileage >> shift));
    for (quint16 word : { consumption, soc, range }) {
        data.append(char(word >> 8));
        data.append(char(word));
    }
    return raise(0x41, data);
}

// The settings frame: backlight step, style, recovery level, score switch.
QByteArray settingsFrame(int backLight, int type, int level, int score)
{
    // Three fixed bytes come first, then one byte per setting. The defaults (6, 0, 2, 1) give 61
    // 00 80 01: step 6 in the high nibble over a constant 1, style 0, level 2 in the top two bits,
    // score switch in bit 0. Level 3 would give C0, so levels 0 to 3 are all that fit.
    QByteArray data = QByteArray::fromHex("149a0a");
    data += char((backLight & 0x0F) << 4 | 0x01);
    data += char(type & 0x0F);
    data += char(level << 6);
    data += char(score & 1);
    return raise(0x83, data);
}

// The car functions travel as one byte holding the speed code in the low nibble and four switches
// in bits 4 to 7; the same byte is stored under "Item86".
QByteArray carFunctions(int item)
{
    return raise(0x86, QByteArray(1, char(item)));
}

int storedSetting(const QString &key)
{
    // A new config object per call reads the file itself, so a value the adapter merely holds in
    // memory would not satisfy the test. A key that was not written comes back as -1, which no
    // expected value equals.
    ZovIniConfig config(ZovTest::rootPath(kSettingsFile), 0);
    return config.value(key, -1).toInt();
}

QString statusTexts(CarStatusWindow *window)
{
    // Joining the four labels into one string lets a single comparison cover them, and lets
    // QTRY_COMPARE wait until the whole record has arrived. The order is range, consumption,
    // mileage, charge.
    Ui_CarStatusWindow *f = window->form();
    return QStringList{ f->txtValueRange->text(), f->txtValueNengHao->text(), f->txtValueRangeCount->text(),
                        f->txtValueDianLiang->text() }.join(QLatin1Char('|'));
}

// Pixels of an area of an image that pass a test.
template <class Test>
int countPixels(const QImage &image, const QRect &area, Test test)
{
    // The area is clipped to the image first, so a rectangle reaching past the edge is harmless
    // and a null image counts 0. That makes the "more than n" checks fail cleanly when a window
    // could not be grabbed.
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

// Thresholds rather than one exact colour, so that antialiased edges and shaded artwork still
// count. Green is held below 130 to keep cyan and white out.
bool isScoreBlue(const QColor &c)
{
    return c.blue() > 150 && c.red() < 90 && c.green() < 130;
}

// Grey lines, half-covered edge pixels included.
bool isGrey(const QColor &c)
{
    // Grey means the three channels lie within 15 of their neighbour. The limits on red drop the
    // dark background (45 and below) and white text (200 and above).
    return qAbs(c.red() - c.green()) < 15 && qAbs(c.green() - c.blue()) < 15 && c.red() > 45 && c.red() < 200;
}

QByteArray gpio34()
{
    return ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio34/value"));
}

// Score data: score, accelerations, brakings, distance high/low, average
// high/low, then the samples.
QByteArray scoreBytes(std::initializer_list<int> head, const QList<int> &samples = {})
{
    // Values are cut to their low byte, so 0x80 passes through unchanged and a distance of 300 has
    // to be given as the pair 1, 44. The seven head values are followed directly by the samples,
    // with no count between them.
    QByteArray data;
    for (int value : head)
        data.append(char(value));
    for (int value : samples)
        data.append(char(value));
    return data;
}

// Every event a widget got, by type.
class EventRecorder : public QWidget
{
public:
    QList<int> types;

protected:
    // Application-wide event filters run before a widget's event(), so a type recorded here got
    // past them and a missing one was held back. The base class still handles the event as usual.
    bool event(QEvent *event) override
    {
        types << int(event->type());
        return QWidget::event(event);
    }
};

} // namespace

namespace {

// The unit's 1024 x 600 screen, the windows' design size.
bool unitScreen(int, int *width, int *height)
{
    *width = 1024;
    *height = 600;
    // True reports the size as known. The screen number is ignored because one fixed size serves
    // all the geometry in these tests, such as the graph's offsets.
    return true;
}

} // namespace

void tst_UlvenkaWindows::initTestCase()
{
    // The device files have to exist before any window or adapter code opens them; they are
    // created empty below the test root, so a value read later was written by the code under test.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()));
    // Installed before the harness and the windows are set up, so that sizes they take from the
    // screen are the 1024 x 600 ones.
    SetFramebufferSizeQuery(unitScreen);
    // Resources linked in from a static library are not registered on their own. Without these two
    // calls the ":/launcher/" pictures would be absent and the pixel checks would fail.
    Q_INIT_RESOURCE(vwsettings);
    Q_INIT_RESOURCE(ulvenka);
    QVERIFY(m_box.setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio34/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio34/value"), ""));
    installUlvenkaWindows();
    // The product's 30 s default is checked before it is replaced; after the next line it could no
    // longer be seen.
    QCOMPARE(DrivingScoreWindow::autoCloseTimeout(), 30000);
    DrivingScoreWindow::setAutoCloseTimeout(60000);   // no test runs into it by chance
}

// Every scenario but the simulator's has the box on the test's own line.
void tst_UlvenkaWindows::init()
{
    // The simulator scenario must not have an adapter on the test's own line already, because it
    // starts the box process first and then fetches the adapter connected to it.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("drivenBySimulator"))
        QVERIFY(adapter());
}

// The adapter once per process: its start frames taken, the ready rounds
// ended by the box's version (answered with the settings).
Kanvio_Ulvenka *tst_UlvenkaWindows::adapter()
{
    // Rows after the first return here: the exchange below can be played only once per process,
    // since the start frames are sent when the adapter is created.
    if (m_adapter)
        return m_adapter;
    // Creating the adapter puts three start frames on the line. They are taken here so that the
    // loop below sees nothing but ready frames and the settings answer.
    Kanvio_Ulvenka *created = m_box.create<Kanvio_Ulvenka>();
    if (!created || written(3).size() != 3)
        return nullptr;
    // The version frame is handed over directly instead of through the terminal, so the ready
    // timer can be checked on the very next line without waiting.
    created->onRecvMcuProtocol(raise(0x40, "ULV"));
    if (created->isReadyTimerActive())
        return nullptr;
    // Ready frames the timer queued before the version may come first.
    for (int i = 0;; ++i) {
        // Reads one frame at a time until the settings with their defaults (backlight 6, style 0,
        // recovery 2, score on) turn up. An empty read or more than 21 other frames counts as
        // failure; anything besides a ready frame is logged and skipped.
        const QList<QByteArray> got = written(1);
        if (got.isEmpty() || i > 20)
            return nullptr;
        if (got.first() == settingsFrame(6, 0, 2, 1))
            break;
        if (got.first() != kReady)
            qWarning("unexpected frame: %s", got.first().toHex().constData());
    }
    // The settings answer must be the last frame. A leftover here would otherwise be taken for the
    // first result of whichever test runs next.
    if (!m_box.nothingWritten())
        return nullptr;
    // Stored last, so that a failed exchange does not leave a half-started adapter to be handed
    // out by a later call.
    m_adapter = created;
    return m_adapter;
}

// A sub-app opened as the framework opens it, its form built.
template <class Window>
Window *tst_UlvenkaWindows::open(unsigned appId)
{
    // showApp() may return before the window is usable, so the wait below looks for a central
    // widget as well as visibility; tests go on to use form() straight away. Null after 5 s lets
    // the caller's QVERIFY report it.
    adapter()->showApp(appId);
    Window *window = ZovWindowManager::instance()->findChild<Window *>();
    if (!window || !QTest::qWaitFor([window] { return window->centralWidget() && window->isVisible(); }, 5000))
        return nullptr;
    // Delivers events still queued from showing, such as layout and paint requests, before the
    // caller measures or clicks anything.
    QCoreApplication::processEvents();
    return window;
}

void tst_UlvenkaWindows::statusValues_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("shown");   // range | consumption | mileage | charge

    // All bits set is the box's way of having no value, and it must read as 0, not as 6553.5.
    QTest::newRow("nothing reported is 0") << status(0xFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF) << "0|0.0|0|0%";
    // The raw values are tenths: range 2000 gives 200, consumption 125 gives 12.5, charge 800
    // gives 80%. Mileage 123456 is cut to 12345, not rounded up to 12346.
    QTest::newRow("worked example") << status(1000, 123456, 125, 800, 2000) << "200|12.5|12345|80%";
    // Charge is cut down, so 99% stays until the battery really is full.
    QTest::newRow("charge 99.9 shows 99") << status(1000, 10, 150, 999, 120) << "12|15.0|1|99%";
    // Range is rounded where charge and mileage are cut: 125 is 12.5 and shows 13. Charge 1005
    // would be 100.5 and stops at 100.
    QTest::newRow("charge capped") << status(1000, 10, 3, 1005, 125) << "13|0.3|1|100%";
}

// The values of the record as the window shows them.
void tst_UlvenkaWindows::statusValues()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, shown);
    auto *window = open<CarStatusWindow>(769);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), AppTitleFromAppId(769));
    // Sent through the terminal rather than by a direct call, so framing and the check byte are
    // exercised too; the texts therefore change later and have to be waited for.
    QVERIFY(m_box.pty().write(frame));
    QTRY_COMPARE(statusTexts(window), shown);
    // Captions and units as the form has them.
    Ui_CarStatusWindow *f = window->form();
    QCOMPARE(QStringList({ f->labRange->text(), f->labNengHao->text(), f->labRangeCount->text(),
                           f->labDianLiang->text(), f->labUnit2->text() }),
             QStringList({ "续航里程", "平均能耗", "累计里程", "剩余电量", "KW·H/100KM" }));
}

// Hidden, the window leaves its labels alone; each show refreshes them.
void tst_UlvenkaWindows::statusFollowsOnlyWhileShown()
{
    auto *window = open<CarStatusWindow>(769);
    QVERIFY(window);
    // The spy counts decoded records whether or not the window uses them. Without it, unchanged
    // labels could simply mean that the second frame had not arrived yet.
    QSignalSpy spy(adapter(), &Kanvio_Ulvenka::recvCarStatusDatas);
    QVERIFY(m_box.pty().write(status(1000, 500, 100, 500, 1000)));
    QTRY_COMPARE(statusTexts(window), QStringLiteral("100|10.0|50|50%"));
    window->onBack();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(m_box.pty().write(status(1000, 700, 200, 600, 2000)));
    // Both records count, because the spy was attached before the first one. Only after this wait
    // does the comparison with the old texts prove anything.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(statusTexts(window), QStringLiteral("100|10.0|50|50%"));
    // Opening again must give back the same object: hiding keeps the window alive, and the values
    // received meanwhile appear through its show handling.
    QCOMPARE(open<CarStatusWindow>(769), window);
    QTRY_COMPARE(statusTexts(window), QStringLiteral("200|20.0|70|60%"));
    QCOMPARE(ZovWindowManager::instance()->findChildren<CarStatusWindow *>().size(), 1);
}

// The product's "CanSubType" picks the pictures: 2 the dashboard's second
// set, 2 to 4 the status window's other backgrounds.
void tst_UlvenkaWindows::subTypePictures()
{
    auto *status = open<CarStatusWindow>(769);
    QVERIFY(status);
    auto *dashboard = open<DashboardSetWindow>(770);
    QVERIFY(dashboard);
    // The expectation is worked out from the process's own sub-type, so one function serves any
    // configured value. Sub-type 3 expects bk_carstatus3.jpg and the first dashboard set; 1 or 5
    // expects the plain names for both.
    const int subType = processSubType();
    const QString background = subType >= 2 && subType <= 4 ? QStringLiteral("bk_carstatus%1.jpg").arg(subType)
                                                            : QStringLiteral("bk_carstatus.jpg");
    QVERIFY2(status->styleSheet().contains(QStringLiteral("url(:/launcher/") + background + ')'),
             qPrintable(status->styleSheet()));
    QVERIFY(QFile::exists(QStringLiteral(":/launcher/") + background));
    // The two sets exclude each other: names of the chosen set must be in the style sheet and
    // names of the other must not, so a sheet that lists both fails.
    const bool second = subType == 2;
    for (const char *name : { "yibiao1_2_n.png", "yibiao1_2_h.png", "yibiao2_2_n.png", "yibiao2_2_h.png" })
        QCOMPARE(dashboard->styleSheet().contains(QLatin1String(name)), second);
    for (const char *name : { "yibiao1_n.png", "yibiao2_h.png" })
        QCOMPARE(dashboard->styleSheet().contains(QLatin1String(name)), !second);
    QVERIFY(QFile::exists(QStringLiteral(":/launcher/yibiao1_2_h.png")));
    // The status window's background is drawn: the blue cells of the battery.
    const QImage image = status->grab().toImage();
    // A style sheet can name a picture that does not load. Counting pixels that are not near black
    // shows that something was really painted.
    QVERIFY(countPixels(image, image.rect(), [](const QColor &c) { return c.lightness() > 40; }) > 5000);
}

void tst_UlvenkaWindows::dashboardOpening_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("checkedId");     // style group
    QTest::addColumn<QByteArray>("sent");   // empty: nothing

    // Has to be the first row. Later rows store values that stay in the process, and this one
    // expects the untouched defaults.
    QTest::newRow("defaults") << QByteArray() << "60%" << 0 << QByteArray();
    QTest::newRow("backlight 6 fashion") << QByteArray("DashBoardBackLight=6\nDashBoardType=1\n") << "60%" << 1
                                         << QByteArray();
    // The frame carries the whole settings record, so the style stored by this row and the default
    // recovery level 2 and score switch 1 go out along with the step.
    QTest::newRow("backlight 3 runs the handler") << QByteArray("DashBoardBackLight=3\nDashBoardType=1\n") << "30%"
                                                  << 1 << settingsFrame(3, 1, 2, 1);
    QTest::newRow("backlight 10") << QByteArray("DashBoardBackLight=10\nDashBoardType=0\n") << "100%" << 0
                                  << settingsFrame(10, 0, 2, 1);
}

// Opening: the stored step and style; the slider's handler runs (and
// sends) only when the stored step is not the form's 6.
void tst_UlvenkaWindows::dashboardOpening()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, label);
    QFETCH(int, checkedId);
    QFETCH(QByteArray, sent);
    // Splits "key=value" lines. The defaults row has no lines and so stores nothing; the other
    // rows set both keys and thereby overwrite what the row before left.
    const QStringList lines = QString::fromLatin1(stored).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        adapter()->setSettingValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    // A slider emits valueChanged only when its value really changes. Setting the stored 6 on a
    // form that already stands at 6 is silent, while 3 or 10 runs the handler and sends a frame.
    auto *window = open<DashboardSetWindow>(770);
    QVERIFY(window);
    Ui_DashboardSetWindow *f = window->form();
    QCOMPARE(f->txtLightValue->text(), label);
    QCOMPARE(f->chkYiBiao1->isChecked(), checkedId == 0);
    QCOMPARE(f->chkYiBiao2->isChecked(), checkedId == 1);
    QCOMPARE(f->tabWidget->currentIndex(), 0);
    // The content has to begin below the status bar, which lies over the top of the window.
    QCOMPARE(f->layoutMain->contentsMargins().top(), ZovWindowManager::getStatusBarHeight());
    if (sent.isEmpty())
        QVERIFY(m_box.nothingWritten());
    else
        QCOMPARE(written(1), QList<QByteArray>({ sent }));
    // Checked again after the expected frame, so that a handler running twice during opening is
    // noticed.
    QVERIFY(m_box.nothingWritten());
    // The form's initial state is what is being tested, so the next row needs a newly built window
    // and not this one shown again.
    delete window;
}

// Each control stores its value and sends the settings frame at once.
void tst_UlvenkaWindows::dashboardControls()
{
    auto *window = open<DashboardSetWindow>(770);
    QVERIFY(window);
    Ui_DashboardSetWindow *f = window->form();
    // With default settings, opening sends nothing. Establishing that here ties the frames below
    // to the clicks and slider moves.
    QVERIFY(m_box.nothingWritten());

    QTest::mouseClick(f->btnLight, Qt::LeftButton);
    QCOMPARE(f->tabWidget->currentIndex(), 1);
    QVERIFY(f->btnLight->isChecked());
    QVERIFY(!f->btnStyle->isChecked());
    f->sliderBackLight->setValue(3);
    QCOMPARE(f->txtLightValue->text(), QStringLiteral("30%"));
    QCOMPARE(written(1), QList<QByteArray>({ settingsFrame(3, 0, 2, 1) }));
    QCOMPARE(storedSetting(QStringLiteral("DashBoardBackLight")), 3);
    // 0 is the lowest step and a real value: it must show as "0%" and be sent, not be treated as
    // unset.
    f->sliderBackLight->setValue(0);
    QCOMPARE(f->txtLightValue->text(), QStringLiteral("0%"));
    QCOMPARE(written(1), QList<QByteArray>({ settingsFrame(0, 0, 2, 1) }));

    QTest::mouseClick(f->btnStyle, Qt::LeftButton);
    QCOMPARE(f->tabWidget->currentIndex(), 0);
    // The left picture, "时尚", is style 1.
    QCOMPARE(f->labYiBiao2->text(), QStringLiteral("时尚"));
    f->chkYiBiao2->click();
    QCOMPARE(storedSetting(QStringLiteral("DashBoardType")), 1);
    // Backlight 0 from the step above is still in the frame: each control changes its own field
    // and sends the others as they were last stored.
    QCOMPARE(written(1), QList<QByteArray>({ settingsFrame(0, 1, 2, 1) }));
    QVERIFY(!f->chkYiBiao1->isChecked());
    f->chkYiBiao1->click();
    QCOMPARE(storedSetting(QStringLiteral("DashBoardType")), 0);
    QCOMPARE(written(1), QList<QByteArray>({ settingsFrame(0, 0, 2, 1) }));
    QVERIFY(m_box.nothingWritten());
}

void tst_UlvenkaWindows::dashboardKnob_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("reaches");

    // Left and right turn between the page buttons as between radio buttons.
    QTest::newRow("right") << int(Qt::Key_Right) << QStringList{ "btnStyle", "btnLight" };
    QTest::newRow("left") << int(Qt::Key_Left) << QStringList{ "btnStyle", "btnLight" };
    // Down only has to reach one page button; the checks in the walk are what matter for this
    // direction.
    QTest::newRow("down") << int(Qt::Key_Down) << QStringList{ "btnStyle" };
}

// The knob reaches the page buttons and the hidden tab bar never takes it:
// the page shown is always the checked button's.
void tst_UlvenkaWindows::dashboardKnob()
{
    QFETCH(int, key);
    QFETCH(QStringList, reaches);

    auto *window = open<DashboardSetWindow>(770);
    QVERIFY(window);
    Ui_DashboardSetWindow *f = window->form();
    // Gives the walk a focused widget to start from; a key sent with no focus would go nowhere.
    QVERIFY(KnobWalk::start(window));

    QStringList reached;
    // Twelve steps give the focus room to go round and come back. The checks run after every key,
    // so a brief stop on the tab bar or a page that disagrees with its button fails at that step,
    // with the focused widget named.
    for (int step = 0; step < 12; ++step) {
        KnobWalk::sendKey(key);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && !qobject_cast<QTabBar *>(focus), qPrintable(KnobWalk::focusName()));
        QCOMPARE(f->tabWidget->currentIndex(), f->btnLight->isChecked() ? 1 : 0);
        QCOMPARE(f->btnStyle->isChecked(), !f->btnLight->isChecked());
        reached << focus->objectName();
    }
    for (const QString &name : reaches)
        QVERIFY2(reached.contains(name), qPrintable(reached.join(QLatin1Char(' '))));
    // Deleting the window keeps the focus and page reached in this row from being the starting
    // point of the next.
    delete window;
}

void tst_UlvenkaWindows::reportCodes_data()
{
    QTest::addColumn<QStringList>("frames");   // data in hex, one frame each
    QTest::addColumn<QStringList>("lines");

    // Ten bytes, one per control unit in fixed order. The third byte belongs to BMS, so 03 there
    // gives "BMS : 3".
    QTest::newRow("one unit") << QStringList{ "00000300000000000000" } << QStringList{ "BMS : 3" };
    // Codes are added to those already known, and a repeated one is not listed twice: 03, 11 and
    // 03 again give "3 , 17", with 0x11 shown in decimal.
    QTest::newRow("codes accumulate in order")
            << QStringList{ "00000300000000000000", "00001100000000000000", "00000300000000000000" }
            << QStringList{ "BMS : 3 , 17" };
    // 0 and FB to FF stand for no fault and produce no line. The next row shows FA, 250, as the
    // highest code that counts.
    QTest::newRow("no fault values") << QStringList{ "00fbfcfdfeff00000000" } << QStringList{};
    QTest::newRow("every unit in unit order")
            << QStringList{ "01020304050607080900", "000000000000000000fa" }
            << QStringList{ "VCU : 1", "MCU : 2", "BMS : 3", "OBC : 4", "COMP : 5", "ACU : 6", "LSA : 7",
                            "EPS : 8", "A/C : 9", "ABS : 250" };
    // Duplicates are judged per unit: 7 is listed under VCU and under ABS. The second frame
    // repeats VCU's 7, which changes nothing, and adds 9 to ABS.
    QTest::newRow("same code, two units") << QStringList{ "07000000000000000007", "07000000000000000009" }
                                          << QStringList{ "VCU : 7", "ABS : 7 , 9" };
}

// Codes from the line, per control unit, in the list the window shows.
void tst_UlvenkaWindows::reportCodes()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, lines);
    CarReportWindow_Ulvenka *window = open<CarReportWindow_Ulvenka>(771);
    QVERIFY(window);
    // The window outlives a row and its codes accumulate, so the list is emptied first. Clearing
    // also sends a frame, which has to be taken here to keep the line quiet.
    window->on_btnClearReport_clicked();
    QCOMPARE(written(1), QList<QByteArray>({ raiseHex(0x85, "01") }));
    QList<QByteArray> reports;
    for (const QString &frame : frames)
        reports << raiseHex(0x42, frame.toLatin1().constData());
    Harness::feed(adapter(), reports);
    QCOMPARE(window->displayList(), lines);
    auto *view = window->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(view);
    // The view must show this very model; a correct list in a model the view does not use would
    // leave the screen empty.
    QCOMPARE(view->model(), window->model());
    QCOMPARE(window->model()->stringList(), lines);
}

// A report before the window was ever shown builds it hidden and fills it;
// Clear empties it and tells the box.
void tst_UlvenkaWindows::reportBeforeShowAndClear()
{
    // exists() asks without creating. getInstance() builds the window when there is none, so it
    // may be called only after the wait below has shown that the report did so.
    QVERIFY(!CarReportWindow_Ulvenka::exists());
    QVERIFY(m_box.pty().write(raiseHex(0x42, "00000011000000000000")));
    QTRY_VERIFY(CarReportWindow_Ulvenka::exists());
    CarReportWindow_Ulvenka *window = CarReportWindow_Ulvenka::getInstance();
    QCOMPARE(window->displayList(), QStringList({ "OBC : 17" }));
    QVERIFY(!window->isVisible());
    // Showing must reuse the hidden window. A new one would have lost the code that arrived before
    // anyone looked.
    QCOMPARE(open<CarReportWindow_Ulvenka>(771), window);
    QCOMPARE(window->model()->stringList(), QStringList({ "OBC : 17" }));
    auto *clear = window->findChild<QPushButton *>(QStringLiteral("btnClearReport"));
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("一键清除"));
    // Neither receiving a report nor opening the window sends anything, so the clear frame below
    // can come only from the button.
    QVERIFY(m_box.nothingWritten());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(written(1), QList<QByteArray>({ raiseHex(0x85, "01") }));
    QCOMPARE(window->model()->stringList(), QStringList());
    // Cleared codes count as new again.
    QVERIFY(m_box.pty().write(raiseHex(0x42, "00000011000000000000")));
    QTRY_COMPARE(window->displayList(), QStringList({ "OBC : 17" }));
}

void tst_UlvenkaWindows::energyOpening_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("bits");   // radioBit4..7 as 0/1
    QTest::addColumn<int>("sentItem");

    // The low nibble times 10 is the speed and bits 4 to 7 are the switches, listed lowest first.
    // 0x28 has 8 for 80 km/h and only bit 5 set, hence "0100"; 0x54 has bits 4 and 6, hence
    // "1010".
    QTest::newRow("default 0x28") << 0x28 << 2 << 1 << "80 KM/h" << "0100" << 0x28;
    QTest::newRow("code 4 is 40") << 0x54 << 0 << 0 << "40 KM/h" << "1010" << 0x54;
    QTest::newRow("code 7 is 70") << 0x77 << 3 << 1 << "70 KM/h" << "1110" << 0x77;
    // Codes 4 to 8 are valid; another one becomes 8 while the switches stay as they are. 0x30
    // turns into 0x38, and 0x1F further down into 0x18.
    QTest::newRow("code 0 becomes 80") << 0x30 << 1 << 1 << "80 KM/h" << "1100" << 0x38;
    QTest::newRow("code 3 becomes 80") << 0x03 << 2 << 1 << "80 KM/h" << "0000" << 0x08;
    QTest::newRow("code 9 becomes 80") << 0x49 << 2 << 1 << "80 KM/h" << "0010" << 0x48;
    QTest::newRow("code 15 becomes 80") << 0x1F << 2 << 1 << "80 KM/h" << "1000" << 0x18;
}

// Opening reads the settings and sends the car-function byte once, with the
// speed code made one of the five.
void tst_UlvenkaWindows::energyOpening()
{
    QFETCH(int, item);
    QFETCH(int, level);
    QFETCH(int, score);
    QFETCH(QString, speed);
    QFETCH(QString, bits);
    QFETCH(int, sentItem);
    // Stored before the window is opened, because opening is when the form reads them. All three
    // are set in every row, so nothing carries over from the previous one.
    adapter()->setSettingValue(QStringLiteral("Item86"), item);
    adapter()->setSettingValue(QStringLiteral("EnergyRecoveryLevel"), level);
    adapter()->setSettingValue(QStringLiteral("EnableDrivingScore"), score);
    auto *window = open<EnergyRecoveryWindow_ulvenka>(772);
    QVERIFY(window);
    Ui_EnergyRecoveryWindow_ulvenka *f = window->form();
    QCOMPARE(written(1), QList<QByteArray>({ carFunctions(sentItem) }));
    QVERIFY(m_box.nothingWritten());
    // The corrected byte is written back as well as sent, so the file and the box agree
    // afterwards.
    QCOMPARE(storedSetting(QStringLiteral("Item86")), sentItem);
    QCOMPARE(f->labSpeedSel->text(), speed);
    // Turns the label into an index: "80 KM/h" gives 80 / 10 - 4 = 4, the last radio button, and
    // "40 KM/h" gives 0. The scale's object name, which selects its picture, is derived from the
    // same index.
    const int speedId = speed.left(2).toInt() / 10 - 4;
    const QList<QRadioButton *> radios{ f->radioSpeed40, f->radioSpeed50, f->radioSpeed60, f->radioSpeed70,
                                        f->radioSpeed80 };
    QVERIFY(radios.at(speedId)->isChecked());
    QCOMPARE(f->speedWidget->objectName(), QStringLiteral("speedWidget%1").arg(40 + 10 * speedId));
    // Listed in the order of the stored level, so position and value coincide: 0 none, 1 low, 2
    // middle, 3 high. Exactly one may be checked.
    const QList<QPushButton *> levels{ f->btnNo, f->btnLow, f->btnMiddle, f->btnHight };
    for (int k = 0; k < levels.size(); ++k)
        QCOMPARE(levels.at(k)->isChecked(), k == level);
    QString shownBits;
    for (QCheckBox *box : { f->radioBit4, f->radioBit5, f->radioBit6, f->radioBit7 })
        shownBits += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shownBits, bits);
    QCOMPARE(f->chkDrivingScore->isChecked(), score == 1);
    delete window;
}

// Each control: what it stores and what goes on the line.
void tst_UlvenkaWindows::energyControls()
{
    auto *window = open<EnergyRecoveryWindow_ulvenka>(772);
    QVERIFY(window);
    Ui_EnergyRecoveryWindow_ulvenka *f = window->form();
    // The frame sent by opening is taken first; otherwise it would be compared with the first
    // step's.
    QCOMPARE(written(1), QList<QByteArray>({ carFunctions(0x28) }));
    // Grabbed while the speed is still the default 80, for comparison with the picture at 40
    // further down.
    const QImage before = window->grab().toImage();

    struct Step {
        const char *name;
        QAbstractButton *button;
        QByteArray frame;
        const char *key;
        int stored;
    };
    // The steps build on each other, so their order matters. From 0x28, speed 50 gives 0x25, bit 4
    // gives 0x35, bit 7 gives 0xB5, clearing bit 5 gives 0x95, bit 6 gives 0xD5 and speed 80 gives
    // 0xD8. The score frames likewise carry level 3 from the second step.
    const QList<Step> steps = {
        { "level none", f->btnNo, settingsFrame(6, 0, 0, 1), "EnergyRecoveryLevel", 0 },
        { "level strong", f->btnHight, settingsFrame(6, 0, 3, 1), "EnergyRecoveryLevel", 3 },
        { "50 km/h", f->radioSpeed50, carFunctions(0x25), "Item86", 0x25 },
        { "air conditioning off at low charge", f->radioBit4, carFunctions(0x35), "Item86", 0x35 },
        { "anti-slip", f->radioBit7, carFunctions(0xB5), "Item86", 0xB5 },
        { "hill-start off", f->radioBit5, carFunctions(0x95), "Item86", 0x95 },
        { "creep", f->radioBit6, carFunctions(0xD5), "Item86", 0xD5 },
        { "80 km/h", f->radioSpeed80, carFunctions(0xD8), "Item86", 0xD8 },
        { "score off", f->chkDrivingScore, settingsFrame(6, 0, 3, 0), "EnableDrivingScore", 0 },
        { "score on", f->chkDrivingScore, settingsFrame(6, 0, 3, 1), "EnableDrivingScore", 1 },
    };
    for (const Step &step : steps) {
        step.button->click();
        // One click must give exactly this frame, and the setting must be in the file by then. The
        // step's name is the failure message, since the line number is the same for all of them.
        QVERIFY2(written(1) == QList<QByteArray>({ step.frame }), step.name);
        QVERIFY2(storedSetting(QLatin1String(step.key)) == step.stored, step.name);
    }
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(f->labSpeedSel->text(), QStringLiteral("80 KM/h"));

    // The scale's picture follows the speed: more of it lit at 80 than at 40.
    f->radioSpeed40->click();
    QCOMPARE(written(1), QList<QByteArray>({ carFunctions(0xD4) }));
    QCOMPARE(f->speedWidget->objectName(), QStringLiteral("speedWidget40"));
    // Widget coordinates are mapped to the window, because grab() images start at the window's
    // corner. The same rectangle is used on both images, so the difference comes from the picture
    // alone.
    const QRect scale(f->speedWidget->mapTo(window, QPoint(0, 0)), f->speedWidget->size());
    const QImage at40 = window->grab().toImage();
    const int lit80 = countPixels(before, scale, isScoreBlue);
    const int lit40 = countPixels(at40, scale, isScoreBlue);
    QVERIFY2(lit80 > lit40 + 500 && lit40 > 100, qPrintable(QStringLiteral("%1 %2").arg(lit80).arg(lit40)));
    // The chosen level's button face and the switches are drawn.
    const QRect strong(f->btnHight->mapTo(window, QPoint(0, 0)), f->btnHight->size());
    QVERIFY(countPixels(at40, strong, isScoreBlue) > 1000);
    // The counterpart to the chosen level: an unselected button has to stay almost free of blue,
    // or the check above would pass with every button lit.
    const QRect none(f->btnNo->mapTo(window, QPoint(0, 0)), f->btnNo->size());
    QVERIFY(countPixels(at40, none, isScoreBlue) < 50);
}

void tst_UlvenkaWindows::scoreData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("values");   // score accel brake km avg shownAvg samples

    // Seven head bytes and two samples. Distance 0, 16 is 16 and average 0, 12 is 12, which is
    // below the cap and so appears twice in the expected values.
    QTest::newRow("plain") << scoreBytes({ 90, 1, 2, 0, 16, 0, 12 }, { 48, 49 }) << "90 1 2 16 12 12 2";
    // The high byte adds 256: distance 1, 44 is 300 and average 1, 2 is 258. The raw average is
    // kept while the one for display stops at 40.
    QTest::newRow("ninth bits") << scoreBytes({ 70, 3, 4, 1, 44, 1, 2 }, { 5 }) << "70 3 4 300 258 40 1";
    QTest::newRow("any non-zero is the ninth bit") << scoreBytes({ 70, 3, 4, 2, 44, 0x80, 0 }, { 5 })
                                                   << "70 3 4 300 256 40 1";
    QTest::newRow("average capped at 40") << scoreBytes({ 60, 0, 0, 0, 5, 0, 55 }, { 1 }) << "60 0 0 5 55 40 1";
    QTest::newRow("average 39") << scoreBytes({ 60, 0, 0, 0, 5, 0, 39 }, { 1, 2, 3 }) << "60 0 0 5 39 39 3";
    // Data need at least one sample after the seven head bytes. Seven alone change nothing, and
    // the values set at the start of the test remain.
    QTest::newRow("seven bytes ignored") << scoreBytes({ 1, 2, 3, 4, 5, 6, 7 }) << "50 5 6 7 8 8 2";
}

// The 0x45 data through the adapter; shorter data keep the last values.
void tst_UlvenkaWindows::scoreData()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, values);
    // Known values go in first, so that "ignored" can be told from "set to zero". The length 9 is
    // the seven head bytes plus two samples.
    DrivingScoreWindow::showWindow(scoreBytes({ 50, 5, 6, 0, 7, 0, 8 }, { 1, 2 }).constData(), 9);
    DrivingScoreWindow *window = DrivingScoreWindow::instance();
    QVERIFY(window);
    adapter()->onRecvMcuProtocol(raise(0x45, data));
    // Repeats the data directly on the window, past the adapter's own length check, so the
    // window's handling of short data is covered too. For valid data the samples must be replaced,
    // not appended.
    window->setDrivingScoreDatas(data.constData(), data.size());   // the same, or nothing when short
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                .arg(window->score()).arg(window->hardAccelerations()).arg(window->hardBrakings())
                                .arg(window->tripDistance()).arg(window->avgConsumption())
                                .arg(double(window->getAVGPowerConsumption())).arg(window->samples().size());
    QCOMPARE(got, values);
    QTRY_VERIFY(window->isVisible());
}

void tst_UlvenkaWindows::scoreGraph_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("average");
    QTest::addColumn<double>("firstX");   // graph coordinates of the first drawn sample
    QTest::addColumn<int>("firstValue");
    QTest::addColumn<double>("firstY");

    // The graph has 20 places 28.5 apart and is filled from the right, so the last sample is at 19
    // x 28.5 = 541.5. With 5 samples the first is at 15 x 28.5 = 427.5. Its height is 230 - 25 / 5
    // x 28.75 = 86.25.
    QTest::newRow("5 samples") << 5 << 10 << 427.5 << 25 << 86.25;
    QTest::newRow("20 samples") << 20 << 35 << 0.0 << 25 << 86.25;
    QTest::newRow("25 samples, last 20") << 25 << 55 << 0.0 << 25 << 86.25;
    // Two samples take places 18 and 19, so the first is at 513. Its value 0 lies at 230, the
    // bottom of the graph.
    QTest::newRow("2 samples, the first 0: on the x axis") << 2 << 31 << 513.0 << 0 << 230.0;
}

// The painted graph on grab(): the curve from its first drawn sample to the
// right end, nothing before it, the average line at its height.
void tst_UlvenkaWindows::scoreGraph()
{
    QFETCH(int, samples);
    QFETCH(int, average);
    QFETCH(double, firstX);
    QFETCH(int, firstValue);
    QFETCH(double, firstY);
    QList<int> values;   // the first drawn sample firstValue, the last at the top
    // A flat run of 25 makes the curve's height predictable. The last value 41 is above the scale
    // and must be drawn at the top (y 0) rather than at -5.75. With 25 samples the first drawn is
    // number 5 counted from 0, the older five being left out.
    for (int k = 0; k < samples; ++k)
        values << (k == samples - 1 ? 41 : k == qMax(0, samples - 20) ? firstValue : 25);
    const QByteArray data = scoreBytes({ 88, 1, 2, 0, 30, 0, average }, values);
    DrivingScoreWindow::showWindow(data.constData(), data.size());
    DrivingScoreWindow *window = DrivingScoreWindow::instance();
    QTRY_VERIFY(window->isVisible());
    const QImage image = window->grab().toImage();
    Harness::saveShot(window, QStringLiteral("DrivingScoreWindow-%1.png").arg(samples));
    // Origin of the graph in the window: a 650-wide block centred, plus 40 to the axis. At 1024
    // wide that is 187 + 40 = 227.
    const int ox = (window->width() - 650) / 2 + 40;
    const int oy = 260;
    // Looks at a 7 x 7 square around the point instead of one pixel, which allows for rounding and
    // for the softened edge of the line.
    auto blueNear = [&](double x, double y) {
        return countPixels(image, QRect(int(ox + x) - 3, int(oy + y) - 3, 7, 7), isScoreBlue);
    };
    const double sampleY = 230 - (25 / 5.0) * 28.75;
    QVERIFY2(blueNear(firstX, firstY) > 4, "first sample");
    // Halfway between the first sample and place 18 the curve is flat. Two samples leave no such
    // stretch, so that row skips the check.
    if (samples > 3)
        QVERIFY(blueNear((firstX + 513) / 2, sampleY) > 4);   // along the way
    QVERIFY2(blueNear(541.5, 0) > 2, "last sample at the top");
    // Nothing of the curve left of its start.
    if (firstX > 30)
        QCOMPARE(countPixels(image, QRect(ox + 12, oy + 10, int(firstX) - 20, 210), isScoreBlue), 0);
    // The average line, dashed grey, at its height (40 at most: the top).
    const int capped = qMin(average, 40);
    // Average 10 gives 230 - 57.5 = 172.5, cut to 172, so the line is looked for at 432. An
    // average of 55 is held at 40 and lands on the top edge, 260.
    const int lineY = oy + int(230 - (capped / 5.0) * 28.75);
    const int greyOnLine = countPixels(image, QRect(ox + 20, lineY - 1, 550, 2), isGrey);
    // The strip holds 1100 pixels. Too few grey ones means no line, and more than 900 would mean a
    // solid one.
    QVERIFY2(greyOnLine > 250 && greyOnLine < 900, qPrintable(QString::number(greyOnLine)));   // dashed
    // A band just under the line must be nearly free of grey, which shows that the count above
    // came from a line and not from a grey area.
    QVERIFY(countPixels(image, QRect(ox + 150, lineY + 10, 370, 20), isGrey) < 20);
    // The axes: solid grey.
    QVERIFY(countPixels(image, QRect(ox - 1, oy + 10, 3, 200), isGrey) > 180);
    // The score circles in blue.
    const int cx = (window->width() - 450) / 2;
    QVERIFY(countPixels(image, QRect(cx, 90, 150, 150), isScoreBlue) > 1500);
    QVERIFY(countPixels(image, QRect(cx + 300, 90, 150, 150), isScoreBlue) > 1500);
    // The summary line is written.
    QVERIFY(countPixels(image, QRect(0, 540, window->width(), 30), [](const QColor &c) { return c.lightness() > 180; })
            > 200);
}

void tst_UlvenkaWindows::scoreInputFilter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passes");

    QTest::newRow("press") << int(QEvent::MouseButtonPress) << 0 << false;
    QTest::newRow("release") << int(QEvent::MouseButtonRelease) << 0 << false;
    QTest::newRow("move") << int(QEvent::MouseMove) << 0 << false;
    // Double clicks and the wheel are not among the events held back, so these two rows expect
    // them to arrive even while the window is up.
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << 0 << true;
    QTest::newRow("key press") << int(QEvent::KeyPress) << int(Qt::Key_Up) << false;
    QTest::newRow("key release") << int(QEvent::KeyRelease) << int(Qt::Key_Up) << false;
    QTest::newRow("wheel") << int(QEvent::Wheel) << 0 << true;
}

// While shown, the window holds presses, releases, moves and keys away from
// every other widget; hidden, everything passes.
void tst_UlvenkaWindows::scoreInputFilter()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(bool, passes);
    EventRecorder target;
    // Sends one new event of the row's type straight to the target and reports whether it arrived.
    // The recorded types are used because sendEvent() also returns true when a filter swallows the
    // event.
    auto deliver = [&] {
        target.types.clear();
        std::unique_ptr<QEvent> event;
        const QPointF at(5, 5);
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            event.reset(new QKeyEvent(QEvent::Type(type), key, Qt::NoModifier));
        else if (type == QEvent::Wheel)
            event.reset(new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                        Qt::NoScrollPhase, false));
        else
            event.reset(new QMouseEvent(QEvent::Type(type), at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::sendEvent(&target, event.get());
        return target.types.contains(type);
    };
    // The control case: with no score window up the event arrives, so a later miss is the window's
    // doing.
    QVERIFY(deliver());
    const QByteArray data = scoreBytes({ 80, 0, 0, 0, 1, 0, 1 }, { 5 });
    adapter()->onRecvMcuProtocol(raise(0x45, data));
    DrivingScoreWindow *window = DrivingScoreWindow::instance();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(deliver(), passes);
    // Swallowing input must not close the window as a side effect; an ordinary key or a touch
    // leaves it up.
    QVERIFY(window->isVisible());
    adapter()->onRecvMcuProtocol(raiseHex(0x44, "01"));   // power on closes it
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(deliver());
}

// The reversing camera in front hides the window without closing it: the
// camera gets the touches and the Back key; once it goes, the window holds
// the input again.
void tst_UlvenkaWindows::scoreUnderTopWindow()
{
    adapter()->onRecvMcuProtocol(raise(0x45, scoreBytes({ 80, 0, 0, 0, 1, 0, 1 }, { 5 })));
    DrivingScoreWindow *window = DrivingScoreWindow::instance();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());

    TestTopWindow camera(APP_ID_BACKSIGHT);
    EventRecorder *picture = new EventRecorder;
    // A child of the camera window, so that the filter can recognise it as belonging to the window
    // in front. The camera also owns and deletes it.
    picture->setParent(&camera);
    // Returns the types in order of arrival. Comparing with the full press and release list also
    // catches a release that arrives without its press.
    auto touch = [picture] {
        picture->types.clear();
        const QPointF at(5, 5);
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &event);
        }
        return picture->types;
    };
    const QList<int> pressAndRelease{ int(QEvent::MouseButtonPress), int(QEvent::MouseButtonRelease) };
    camera.setVisible(true);
    QTRY_VERIFY(camera.isVisible());
    QVERIFY(!window->isVisible());
    QCOMPARE(touch(), pressAndRelease);

    // Back closes the camera, not the window behind it.
    QTest::keyClick(ZovWindowManager::instance(), Qt::Key_Back);
    // The hook shows that the Back key went to the camera. The score window becoming visible again
    // then shows that it was only hidden.
    QVERIFY(camera.hooks.contains(QStringLiteral("backEvent")));
    QTRY_VERIFY(!camera.isVisible());
    QTRY_VERIFY(window->isVisible());
    // The pin still reads 0, so being covered was not treated as closing. The length 2 takes in
    // the literal's terminating zero, because the file holds the digit and a zero byte.
    QCOMPARE(gpio34(), QByteArray("0", 2));

    // In front again, the window holds the touches; Back closes it.
    QCOMPARE(touch(), QList<int>());
    QTest::keyClick(ZovWindowManager::instance(), Qt::Key_Back);
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(touch(), pressAndRelease);
}

// The Back key, power on and the time-out each close the window; GPIO 34 is
// 0 while it is shown and 1 after. The switch in the settings keeps it shut.
void tst_UlvenkaWindows::scoreCloses()
{
    const QByteArray data = scoreBytes({ 80, 0, 0, 0, 1, 0, 1 }, { 5 });
    QVERIFY(m_box.pty().write(raise(0x45, data)));
    QTRY_VERIFY(DrivingScoreWindow::instance() && DrivingScoreWindow::instance()->isVisible());
    DrivingScoreWindow *window = DrivingScoreWindow::instance();
    QCOMPARE(gpio34(), QByteArray("0", 2));
    // The time-out has to be running from the moment the window appears; the check after Back
    // makes sure that closing stops it, so it cannot fire on a later showing.
    QVERIFY(window->autoCloseActive());

    // Back closes it (and reaches nothing else).
    QTest::keyClick(ZovWindowManager::instance(), Qt::Key_Back);
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(gpio34(), QByteArray("1", 2));
    QVERIFY(!window->autoCloseActive());

    // Sub-app 773 shows the last values again; power on closes it.
    adapter()->showApp(773);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->score(), quint8(80));
    QCOMPARE(gpio34(), QByteArray("0", 2));
    QVERIFY(m_box.pty().write(raiseHex(0x44, "01")));
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(gpio34(), QByteArray("1", 2));
    // The cast holds because main() creates the application as a TestHostApp. The power-on frame
    // must reach the host as well as close the window.
    QVERIFY(static_cast<TestHostApp *>(ZovApplication::instance())->calls.contains(QStringLiteral("powerOn")));

    // Left alone it closes by itself.
    DrivingScoreWindow::setAutoCloseTimeout(300);
    adapter()->showApp(773);
    QTRY_VERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    QCOMPARE(gpio34(), QByteArray("1", 2));
    DrivingScoreWindow::setAutoCloseTimeout(60000);

    // Switched off: a score opens nothing.
    adapter()->setSettingValue(QStringLiteral("EnableDrivingScore"), 0);
    QVERIFY(m_box.pty().write(raise(0x45, scoreBytes({ 10, 0, 0, 0, 1, 0, 1 }, { 5 }))));
    // Something that must not happen cannot be waited for, so time is given for the frame to come
    // through the terminal before the window is checked.
    QVERIFY(ZovTest::passTimers(300));
    QVERIFY(!window->isVisible());
    // With the switch off the data are dropped too: 80 stays and the 10 just sent is not taken
    // over.
    QCOMPARE(window->score(), quint8(80));
    // Nothing ran a shell for the pin.
    for (const QStringList &call : ZovTest::fakeCalls())
        QVERIFY2(call.value(0) != QLatin1String("sh"), qPrintable(call.join(' ')));
}

// Frames with a bad check or a length their type does not take change no
// window; the good frame after them does.
void tst_UlvenkaWindows::malformedFramesDropped()
{
    auto *window = open<CarStatusWindow>(769);
    QVERIFY(window);
    // Fetched beforehand, so that the report window exists and could take a code; its empty list
    // at the end then means the frames were refused.
    CarReportWindow_Ulvenka *report = CarReportWindow_Ulvenka::getInstance();
    // Flipping one bit of the last byte spoils the check while the length and data stay right, so
    // the check alone can be the reason for refusal.
    auto corrupt = [](QByteArray frame) {
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x01);
        return frame;
    };
    QSignalSpy spy(adapter(), &Kanvio_Ulvenka::recvCarStatusDatas);
    // One write with the good frame last: once its values are shown, everything before it has been
    // parsed. The lengths are one off in either direction, 13 for 14 status bytes, 9 and 11 for 10
    // fault bytes, and 7 for a score's minimum of 8. This also shows that the parser finds its way
    // back after bad input.
    QVERIFY(m_box.pty().write(corrupt(status(1000, 900, 100, 900, 900)) + raise(0x41, QByteArray(13, '\x01'))
                              + corrupt(raiseHex(0x42, "01010101010101010101")) + raiseHex(0x42, "010101010101010101")
                              + raiseHex(0x42, "0101010101010101010101") + corrupt(raise(0x45, scoreBytes({ 1, 1, 1, 1, 1, 1, 1, 1 })))
                              + raise(0x45, scoreBytes({ 1, 1, 1, 1, 1, 1, 1 }))
                              + status(1000, 100, 10, 10, 10)));
    QTRY_COMPARE(spy.count(), 1);
    // These are the good frame's values. Had the first, spoiled one been accepted, the range would
    // have read 90.
    QCOMPARE(statusTexts(window), QStringLiteral("1|1.0|10|1%"));
    QCOMPARE(report->displayList(), QStringList());
    // instance() does not create the window, so null shows that neither the spoiled nor the short
    // score opened it.
    QVERIFY(!DrivingScoreWindow::instance());
}

// The box played by can-sim: every window opened as the framework opens
// it, filled from the simulator's frames, its controls heard by the box;
// a picture of each into $ZOV_SHOT_DIR.
void tst_UlvenkaWindows::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "ulvenka" }));
    // The simulator has to be running first: the adapter is fetched afterwards, and its ready
    // rounds end only when the box answers.
    auto *box = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(!box->isReadyTimerActive(), 10000);
    QString printed;
    // The box reports the same defaults that adapter() expects on the test's own line. `printed`
    // is passed to each later wait, so output already read is not lost between them.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: settings backlight 6 dashboard 0 recovery 2 score 1" }));
    // The window in front, its picture saved; a null image when it is not.
    auto showShot = [](QWidget *window, const char *name) -> QImage {
        // Waits until the window is the current main one, then saves the whole screen but returns
        // the window alone, so rectangles mapped to the window fit the image. On a time-out the
        // null image makes the pixel counts 0.
        if (!QTest::qWaitFor([window] { return ZovWindowManager::getCurMainWindow() == window; }, 5000))
            return QImage();
        QTest::qWait(0);
        Harness::saveShot(ZovWindowManager::instance(), QLatin1String(name));
        return window->grab().toImage();
    };
    auto light = [](const QColor &c) { return c.lightness() > 200; };

    box->showApp(769);
    auto *status = ZovWindowManager::instance()->findChild<CarStatusWindow *>();
    QVERIFY(status);
    // The simulator takes values in display units and does the scaling itself: 12.5 and 81 come
    // back as "12.5" and "81%". The speed, 62, has no label among those compared.
    sim.write("status 62 12345 12.5 81 230\n");
    QTRY_VERIFY(status->form() && statusTexts(status) == QStringLiteral("230|12.5|12345|81%"));
    QImage shot = showShot(status, "CarStatusWindow.png");
    const QRect value(status->form()->txtValueRange->mapTo(status, QPoint(0, 0)), status->form()->txtValueRange->size());
    QVERIFY(countPixels(shot, value, light) > 50);
    QVERIFY(countPixels(shot, shot.rect(), isScoreBlue) > 2000);   // the background's battery

    box->showApp(770);
    auto *dashboard = ZovWindowManager::instance()->findChild<DashboardSetWindow *>();
    QTRY_VERIFY(dashboard && dashboard->form());
    shot = showShot(dashboard, "DashboardSetWindow.png");
    Ui_DashboardSetWindow *d = dashboard->form();
    const QRect classic(d->chkYiBiao1->mapTo(dashboard, QPoint(0, 0)), d->chkYiBiao1->size());
    const QRect fashion(d->chkYiBiao2->mapTo(dashboard, QPoint(0, 0)), d->chkYiBiao2->size());
    // The chosen style (classic, 0) has the lit frame.
    QVERIFY(countPixels(shot, classic, isScoreBlue) > countPixels(shot, fashion, isScoreBlue) + 500);
    d->chkYiBiao2->click();
    // The box's own printout is the proof here: the frame was not only sent but understood on the
    // other side.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: settings backlight 6 dashboard 1 recovery 2 score 1" }));
    QTest::mouseClick(d->btnLight, Qt::LeftButton);
    d->sliderBackLight->setValue(8);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: settings backlight 8 dashboard 1 recovery 2 score 1" }));
    showShot(dashboard, "DashboardSetWindow-backlight.png");

    // The second line gives only three codes; its 5 joins BMS's 3. Both are sent before the window
    // is opened, so codes that came in earlier must be in the list.
    sim.write("fault 1 0 3 0 0 0 0 0 0 9\nfault 0 0 5\n");
    box->showApp(771);
    CarReportWindow_Ulvenka *report = CarReportWindow_Ulvenka::getInstance();
    QTRY_COMPARE(report->displayList(), QStringList({ "VCU : 1", "BMS : 3 , 5", "ABS : 9" }));
    shot = showShot(report, "CarReportWindow_Ulvenka.png");
    auto *view = report->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(view);
    // Only the top 180 pixels of the list are looked at, where the three lines of text are.
    const QRect rows(view->mapTo(report, QPoint(0, 0)), QSize(view->width(), 180));
    QVERIFY(countPixels(shot, rows, [](const QColor &c) { return c.lightness() > 150; }) > 100);
    QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("btnClearReport")), Qt::LeftButton);
    QVERIFY(Harness::waitPrinted(sim, printed, { "recv 85 clear-faults len=1 data=01 ok" }));

    box->showApp(772);
    auto *energy = EnergyRecoveryWindow_ulvenka::getInstance();
    QTRY_VERIFY(energy->form());
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: car functions 0x28 economy 8 hill-start" }, 2));
    energy->form()->radioSpeed60->click();
    energy->form()->btnLow->click();
    // Speed 60 turns 0x28 into 0x26 with the switch kept. The settings line still shows backlight
    // 8 and style 1 from the dashboard part, so these parts have to run in this order.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: car functions 0x26 economy 6 hill-start",
                                                 "box: settings backlight 8 dashboard 1 recovery 1 score 1" }));
    showShot(energy, "EnergyRecoveryWindow_ulvenka.png");

    // Score, accelerations, brakings, distance and average, then 13 samples. The distance of 300
    // does not fit one byte, so the high byte is exercised from the box's side too.
    sim.write("score 92 1 2 300 13 8 12 15 9 22 18 14 11 16 19 13 12 10\n");
    QTRY_VERIFY(DrivingScoreWindow::instance() && DrivingScoreWindow::instance()->isVisible());
    DrivingScoreWindow *score = DrivingScoreWindow::instance();
    QCOMPARE(score->score(), quint8(92));
    QCOMPARE(score->tripDistance(), quint16(300));
    QCOMPARE(score->samples().size(), 13);
    shot = showShot(score, "DrivingScoreWindow.png");
    QVERIFY(countPixels(shot, shot.rect(), isScoreBlue) > 3000);
    sim.write("power on\n");
    QTRY_VERIFY(!score->isVisible());
    // The simulator would run on by itself, and a QProcess should not be destroyed while its
    // process is running, so it is ended and waited for.
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // Written out instead of using QTEST_MAIN, which would create a plain QApplication; the
    // windows and scoreCloses() need the TestHostApp. It comes before the test object, whose
    // members may depend on an application, and is destroyed after it.
    TestHostApp app(argc, argv);
    tst_UlvenkaWindows tc;
    // QTEST_MAIN would normally do this: it records the source directory so that Qt Test can find
    // test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_UlvenkaWindows.moc"
