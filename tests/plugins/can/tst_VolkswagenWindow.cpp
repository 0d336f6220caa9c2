/*
 * Drives the vehicle-information window through the real adapter and checks both directions:
 * frames the window causes to be written, and label texts, styles and pages after frames are fed
 * in. Before each slot, init makes sure of one shared, handshaken adapter; open then builds a
 * window and takes its first five requests, so later reads hold only what the scenario itself
 * caused. Cleanup deletes the windows and drains leftover frames, which keeps slots independent
 * although they share the adapter and the line. The last slot instead runs a simulator process as
 * the box and goes through the same window end to end.
 */
#include "KnobWalk.h"
#include "RaiseAdapterHarness.h"
#include "StatusBar.h"
#include "TestHostApp.h"
#include "Ui_VolkswagenWindow.h"
#include "ZovWindowManager.h"
#include "volkswagen/Kanvio_Raise_Volkswagen.h"
#include "volkswagen/VWFunctionSetting.h"
#include "volkswagen/VolkswagenWindow.h"

#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace RaiseTest;

// The Volkswagen vehicle-information window (sub-app 769) over the real
// adapter (CAN type 3) behind a pseudo-terminal standing in for the box:
// the requests it writes are read back from the box's side, the box's
// answers are fed to the adapter as the serial reader hands them on.
namespace {

// The data is 0x50 and a sub-code. The sub-code's high digit selects the value (1 range, 2
// distance, 3 average consumption, 4 average speed, 5 time) and the low digit the trip memory, so
// 0x31 is the average consumption of memory 1. The box's answers repeat the sub-code as their
// first data byte.
QByteArray request(quint8 sub)
{
    return raise(0x90, QByteArray::fromHex("50") + char(sub));
}

// Keeps the order of the list, so a comparison with the written frames also checks the order in
// which they were sent.
QList<QByteArray> requests(std::initializer_list<int> subs)
{
    QList<QByteArray> frames;
    for (int sub : subs)
        frames << request(quint8(sub));
    return frames;
}

// Frames written as "TYPE:hex data", e.g. "50:10010a00".
QByteArray frameOf(const QString &text)
{
    // The text must contain a colon, since part 1 is read without a check. The temporary from
    // toLatin1 lives until the end of the full expression, so its pointer stays valid during the
    // call.
    const QStringList parts = text.split(QLatin1Char(':'));
    return raiseHex(quint8(parts.at(0).toUInt(nullptr, 16)), parts.at(1).toLatin1().constData());
}

// The order is shared with the values column in drivingData_data: index 0 is the distance, index 5
// the range. Reordering the labels means reordering the placeholders and every with() index too.
const char *const kValueLabels[] = { "txtDistance", "txtAvgSpeed", "txtTime", "txtAvgConsumption",
                                     "txtInstConsumption", "txtRange" };

} // namespace

// Qt Test runs the private slots in the order they are declared, and the slots share m_harness and
// m_adapter.
class tst_VolkswagenWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestsOnBuildAndShow();
    void tripMemory_data();
    void tripMemory();
    void drivingData_data();
    void drivingData();
    void tyres_data();
    void tyres();
    void frameBeforeForm();
    void settingButton();
    void knobWalksButtons_data();
    void knobWalksButtons();
    void showAppOnce();
    void screenshots();
    // Stays last because it replaces m_adapter. The init of a slot declared after it would find
    // the pointer set and carry on with the simulator's adapter.
    void drivenBySimulator();

private:
    Kanvio_Raise_Volkswagen *adapter();
    VolkswagenWindow *open();
    void feed(const QStringList &frames);
    QString text(VolkswagenWindow *window, const char *name)
    {
        QLabel *label = window->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Takes up to count frames off the line. Fewer can come back when the time runs out, so
    // callers compare the size or the whole list.
    QList<QByteArray> written(int count, int timeoutMs = 3000) { return m_harness.written(count, timeoutMs); }

    Harness m_harness{ 3 };
    // Null until the handshake in adapter() has succeeded; feed and showApp calls rely on init
    // having set it.
    Kanvio_Raise_Volkswagen *m_adapter = nullptr;
};

void tst_VolkswagenWindow::initTestCase()
{
    // Resources that sit in a static library are not registered by themselves, so they are
    // registered here before any window needs them.
    Q_INIT_RESOURCE(vwsettings);
    QVERIFY(m_harness.setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
}

// Every scenario but the simulator's has the box on the test's own line.
void tst_VolkswagenWindow::init()
{
    // The simulator's slot prepares its own line and adapter, so the hand-fed handshake must not
    // run first when that slot is chosen alone.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("drivenBySimulator"))
        QVERIFY(adapter());
}

void tst_VolkswagenWindow::cleanup()
{
    // Windows are created without a parent in the slots but are found under the window manager, so
    // this also removes those left by a slot that failed halfway. They go before the drain, so
    // that they cannot write anything more after it.
    qDeleteAll(ZovWindowManager::instance()->findChildren<VWFunctionSetting *>());
    qDeleteAll(ZovWindowManager::instance()->findChildren<VolkswagenWindow *>());
    // Takes up to 50 leftover frames, waiting at most 300 ms, so that a late request is not
    // counted as the next slot's.
    written(50, 300);
}

// The adapter once per process, its ready rounds ended by the box's version.
Kanvio_Raise_Volkswagen *tst_VolkswagenWindow::adapter()
{
    if (m_adapter)
        return m_adapter;
    Kanvio_Raise_Volkswagen *created = m_harness.create<Kanvio_Raise_Volkswagen>();
    // The adapter's two opening frames are taken off the line here; otherwise they would mix with
    // the first window's requests.
    if (!created || written(2).size() != 2)
        return nullptr;
    created->onRecvMcuProtocol(raise(0x30, "VW"));
    if (created->isReadyTimerActive())
        return nullptr;
    // Stored only after the ready timer has stopped. A failed start is thus not remembered, and
    // the next init tries again.
    m_adapter = created;
    return m_adapter;
}

// A window shown and built; its first five requests taken.
VolkswagenWindow *tst_VolkswagenWindow::open()
{
    auto *window = new VolkswagenWindow;
    window->setVisible(true);
    // The form is not there right after construction; it appears once the event loop runs. Callers
    // may use form() freely after open(), but must check the result for null first.
    if (!QTest::qWaitFor([window] { return window->form() != nullptr; }, 5000))
        return nullptr;
    // Five are the range request made on showing and the four trip values requested on building.
    // Taking them here lets a caller's next written() see only its own requests.
    if (written(5).size() != 5)
        return nullptr;
    return window;
}

void tst_VolkswagenWindow::feed(const QStringList &frames)
{
    // Calls the adapter directly, without the event loop, so the frames are handled in list order
    // before this returns.
    for (const QString &frame : frames)
        m_adapter->onRecvMcuProtocol(frameOf(frame));
}

// Built: the four values of trip memory 0; shown: the range, each time.
void tst_VolkswagenWindow::requestsOnBuildAndShow()
{
    auto *window = new VolkswagenWindow;
    window->setVisible(true);
    QTRY_VERIFY(window->form());
    QList<QByteArray> got = written(5);
    // Both sides are sorted because showing and building each cause requests, and this check
    // leaves open which come first.
    std::sort(got.begin(), got.end());
    QList<QByteArray> expected = requests({ 0x10, 0x20, 0x30, 0x40, 0x50 });
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
    QVERIFY(m_harness.nothingWritten());
    QCOMPARE(text(window, "txtRangeTitle"), QStringLiteral("Since start"));
    QCOMPARE(window->form()->topTabWidget->currentIndex(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Car Infos"));
    QTabBar *bar = window->form()->topTabWidget->findChild<QTabBar *>();
    QVERIFY(bar);
    // The tab bar is squeezed to a few pixels, as the pages are changed by the bottom buttons and
    // not by tabs.
    QVERIFY2(bar->height() <= 6, qPrintable(QString::number(bar->height())));

    // Hiding writes nothing, and showing again asks only for 0x10: the four trip values belong to
    // building the form, which happens once.
    window->setVisible(false);
    QVERIFY(m_harness.nothingWritten());
    window->setVisible(true);
    QCOMPARE(written(1), requests({ 0x10 }));
    QVERIFY(m_harness.nothingWritten());
}

void tst_VolkswagenWindow::tripMemory_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<QByteArray>>("last");
    // There are three memories, 0 to 2. One step left from 0 gives 2, and the low digit of each
    // expected sub-code is the new index: 0x22, 0x32, 0x42, 0x52.
    QTest::newRow("left wraps to long-term") << "L" << 2 << "Long-term" << requests({ 0x22, 0x32, 0x42, 0x52 });
    QTest::newRow("right") << "R" << 1 << "Since refueling" << requests({ 0x21, 0x31, 0x41, 0x51 });
    // Three steps right pass through 1 and 2 and return to 0. Only the requests of the last click
    // are compared with this column.
    QTest::newRow("right wraps to since start") << "RRR" << 0 << "Since start"
                                                << requests({ 0x20, 0x30, 0x40, 0x50 });
    QTest::newRow("left twice") << "LL" << 1 << "Since refueling" << requests({ 0x21, 0x31, 0x41, 0x51 });
}

// Each arrow press asks for the four values of the new trip memory.
void tst_VolkswagenWindow::tripMemory()
{
    QFETCH(QString, clicks);
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QList<QByteArray>, last);

    VolkswagenWindow *window = open();
    QVERIFY(window);
    QList<QByteArray> got;
    for (const QChar click : clicks) {
        const char *name = click == QLatin1Char('L') ? "btnLeft" : "btnRight";
        QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
        // The four requests of each click are taken before the next click, so got ends up holding
        // those of the last one alone.
        got = written(4);
        QCOMPARE(got.size(), 4);
    }
    QCOMPARE(got, last);
    QCOMPARE(window->rangeIndex(), index);
    QCOMPARE(text(window, "txtRangeTitle"), title);
    QVERIFY(m_harness.nothingWritten());

    // The trip memory outlives hiding; showing asks for the range only.
    window->setVisible(false);
    window->setVisible(true);
    QCOMPARE(written(1), requests({ 0x10 }));
    QCOMPARE(window->rangeIndex(), index);
}

void tst_VolkswagenWindow::drivingData_data()
{
    QTest::addColumn<int>("trip");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("values");   // distance, speed, time, avg, inst, range

    // These are the form's own texts before any answer. A row that expects them unchanged shows
    // that its frames were ignored.
    const QStringList placeholders{ "500 km", "1 km/h", "6:38 h", "2.4 km/l", "2.4 km/l", "500 km" };
    auto with = [&](int at, const char *value) {
        QStringList values = placeholders;
        values[at] = QString::fromUtf8(value);
        return values;
    };
    // After the sub-code come a unit byte (1 km, 0 mi) and a four-byte value, lowest byte first:
    // f5 01 00 00 is 0x1f5, or 501. The range is in whole units, unlike the distance.
    QTest::newRow("range km") << 0 << QStringList{ "50:1001f5010000" } << with(5, "501 km");
    QTest::newRow("range mi") << 0 << QStringList{ "50:1000e8030000" } << with(5, "1000 mi");
    // One byte short of the six that a range answer needs, so the label keeps its placeholder.
    QTest::newRow("range short frame") << 0 << QStringList{ "50:1000e803ff" } << placeholders;
    // Distances come in tenths and the fraction is dropped: 39 30 is 0x3039, or 12345, which is
    // 1234.5 and shows as 1234.
    QTest::newRow("distance km") << 0 << QStringList{ "50:200139300000" } << with(0, "1234 km");
    // 0x00bc614e is 12345678 tenths, or 1234567.8, of which only the first six digits are kept.
    QTest::newRow("distance cut to six") << 0 << QStringList{ "50:20014e61bc00" } << with(0, "123456 km");
    // The value is signed: f6 ff ff ff is -10 tenths, hence -1.
    QTest::newRow("distance negative") << 0 << QStringList{ "50:2000f6ffffff" } << with(0, "-1 mi");
    QTest::newRow("distance of trip 1") << 1 << QStringList{ "50:21016400000000" } << with(0, "10 km");
    // An answer for memory 1 while memory 0 is on show must not change the label. The row above
    // feeds the same frame with memory 1 selected, and there it counts.
    QTest::newRow("distance of another trip") << 0 << QStringList{ "50:21016400000000" } << placeholders;
    // Average consumption keeps its one decimal, and a single digit gets a leading zero: 5 becomes
    // 0.5, 57 becomes 5.7. The unit byte runs from 0 to 3, each with its own text.
    QTest::newRow("avg consumption one digit") << 0 << QStringList{ "50:300005000000" } << with(3, "0.5 L/100km");
    QTest::newRow("avg consumption two digits") << 0 << QStringList{ "50:300139000000" } << with(3, "5.7 km/L");
    QTest::newRow("avg consumption three digits") << 0 << QStringList{ "50:30037b000000" } << with(3, "12.3 mph(US)");
    QTest::newRow("avg consumption four digits") << 2 << QStringList{ "50:3202d2040000" } << with(3, "123.4 mph(UK)");
    QTest::newRow("avg consumption zero") << 0 << QStringList{ "50:300000000000" } << with(3, "0.0 L/100km");
    // Tenths again: 0x35e is 862, shown as 86. The unit byte is the other way round from the
    // distance: 0 is the metric unit here and 1 the mile.
    QTest::newRow("avg speed km/h") << 0 << QStringList{ "50:40005e030000" } << with(1, "86 km/h");
    QTest::newRow("avg speed mph") << 0 << QStringList{ "50:400190010000" } << with(1, "40 mph");
    QTest::newRow("avg speed cut to six") << 0 << QStringList{ "50:4000ffff0000" } << with(1, "6553 km/h");
    // Time has no unit byte; the minutes follow the sub-code at once. They are split by 60 without
    // padding, so 61 gives 1:1 and 125 gives 2:5.
    QTest::newRow("time 59") << 0 << QStringList{ "50:503b00000000" } << with(2, "0:59");
    QTest::newRow("time 61") << 0 << QStringList{ "50:503d00000000" } << with(2, "1:1");
    QTest::newRow("time 125 of trip 2") << 2 << QStringList{ "50:527d00000000" } << with(2, "2:5");
    // 0xffff is 65535 minutes: 1092 hours take 65520, which leaves 15.
    QTest::newRow("time long") << 1 << QStringList{ "50:51ffff000000" } << with(2, "1092:15");
    // Instantaneous consumption uses the same unit codes as the average but loses its decimal:
    // 0x7b is 123 tenths, shown as 12.
    QTest::newRow("inst consumption") << 0 << QStringList{ "50:61027b000000" } << with(4, "12 mph(UK)");
    QTest::newRow("inst consumption km/L") << 0 << QStringList{ "50:61016400000000" } << with(4, "10 km/L");
    // 0x23 would be a fourth memory, and 0x60 differs from the accepted 0x61 only in its low
    // digit; neither may reach a label.
    QTest::newRow("unknown sub-code") << 0 << QStringList{ "50:23017b000000", "50:60017b000000" } << placeholders;
    QTest::newRow("other data types") << 0 << QStringList{ "51:10017b000000", "40:1001000000" } << placeholders;
    QTest::newRow("later value replaces") << 0 << QStringList{ "50:503b00000000", "50:507800000000" }
                                          << with(2, "2:0");
}

// Each value label as the box's answers set it, with its unit.
void tst_VolkswagenWindow::drivingData()
{
    QFETCH(int, trip);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, values);

    VolkswagenWindow *window = open();
    QVERIFY(window);
    // Selects the memory directly instead of clicking. Requests this may cause are not read here;
    // cleanup drains them.
    window->changeRangeIndex(trip);
    feed(frames);
    QStringList shown;
    for (const char *name : kValueLabels)
        shown << text(window, name);
    QCOMPARE(shown, values);
}

void tst_VolkswagenWindow::tyres_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("texts");    // tyre texts with colour, hidden as "-"
    QTest::addColumn<QString>("marks");        // "Y" marked, "." clear, "" never set
    QTest::addColumn<QString>("tips");

    QTest::newRow("all normal") << QStringList{ "65:00000000" }
                                << QStringList{ "Normal pressure/#fff", "Normal pressure/#fff", "Normal pressure/#fff",
                                                "Normal pressure/#fff" }
                                << "" << "";
    // The four bytes are top left, top right, bottom left and bottom right. 0 is normal and 1 is
    // low; both 2 and 7 are expected to show as high.
    QTest::newRow("low and high in red") << QStringList{ "65:07010002" }
                                         << QStringList{ "Hight pressure/#f00", "Low pressure/#f00",
                                                         "Normal pressure/#fff", "Hight pressure/#f00" }
                                         << "" << "";
    QTest::newRow("short frame") << QStringList{ "65:010101" } << QStringList{ "", "", "", "" } << "" << "";
    // The first byte is a bit mask in the same tyre order: 5 is bits 0 and 2, the two left tyres.
    // The second byte selects the tip, and 1 has no text. A warning frame also hides the pressure
    // texts.
    QTest::newRow("warnings left side") << QStringList{ "68:0501" } << QStringList{ "-", "-", "-", "-" } << "Y.Y."
                                        << "";
    QTest::newRow("warnings all, tips") << QStringList{ "68:0f03" } << QStringList{ "-", "-", "-", "-" } << "YYYY"
                                        << "Tire pressure is too low";
    QTest::newRow("tips normal") << QStringList{ "68:0000" } << QStringList{ "-", "-", "-", "-" } << "...."
                                 << "Tire pressure is normal";
    QTest::newRow("tips check") << QStringList{ "68:0202" } << QStringList{ "-", "-", "-", "-" } << ".Y.."
                                << "Please check the tire pressure";
    QTest::newRow("tips loss") << QStringList{ "68:0804" } << QStringList{ "-", "-", "-", "-" } << "...Y"
                               << "Tire pressure loss";
    // The second frame has to undo the first: mask 0 clears all four marks, and tip 5, which has
    // no text, empties the line that tip 2 had filled.
    QTest::newRow("tips unknown") << QStringList{ "68:0f02", "68:0005" } << QStringList{ "-", "-", "-", "-" }
                                  << "...." << "";
    QTest::newRow("short warning frame") << QStringList{ "68:0f" } << QStringList{ "", "", "", "" } << "" << "";
    // A pressure frame after a warning shows the texts again and empties the tip, but leaves the
    // marks of mask 9 (bits 0 and 3) as they were.
    QTest::newRow("texts back, marks stay") << QStringList{ "68:0903", "65:00010200" }
                                            << QStringList{ "Normal pressure/#fff", "Low pressure/#f00",
                                                            "Hight pressure/#f00", "Normal pressure/#fff" }
                                            << "Y..Y" << "";
}

// Tyre texts (0x65) and warning marks with tips (0x68), as they show.
void tst_VolkswagenWindow::tyres()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, texts);
    QFETCH(QString, marks);
    QFETCH(QString, tips);

    VolkswagenWindow *window = open();
    QVERIFY(window);
    // The tyre page must be the current one, because isVisible() is false for widgets on a tab
    // page that is not shown.
    QTest::mouseClick(window->form()->btnTPMS, Qt::LeftButton);
    QCOMPARE(window->form()->topTabWidget->currentIndex(), 1);
    feed(frames);
    // Lets pending layout work finish, so that the widths checked below are the real ones.
    QCoreApplication::processEvents();

    Ui_VolkswagenWindow *f = window->form();
    QStringList shownTexts;
    for (QLabel *label : { f->txtTopLeftTyres, f->txtTopRightTyres, f->txtBottomLeftTyres, f->txtBottomRightTyres }) {
        // isHidden() is true only for a label hidden explicitly, which tells "-" apart from a
        // label that is present but has no text yet.
        if (label->isHidden()) {
            shownTexts << QStringLiteral("-");
        } else if (label->text().isEmpty()) {
            shownTexts << QString();
        } else {
            QCOMPARE(label->width(), 220);
            shownTexts << label->text() + (label->styleSheet().contains("#f00") ? "/#f00" : "/#fff");
        }
    }
    QCOMPARE(shownTexts, texts);

    QString shownMarks;
    for (QLabel *mark : { f->labTopLeftTyres, f->labTopRightTyres, f->labBottomLeftTyres, f->labBottomRightTyres }) {
        const QString style = mark->styleSheet();
        // A mark without a style has not been touched by a warning frame. It adds no character, so
        // an empty string differs from "....", where all four were set to clear.
        if (style.isEmpty())
            continue;
        QCOMPARE(mark->maximumSize(), QSize(29, 59));
        QVERIFY(mark->isVisible());
        shownMarks += style.contains("background-color:#ff0") ? QLatin1Char('Y') : QLatin1Char('.');
    }
    QCOMPARE(shownMarks, marks);
    QCOMPARE(f->txtTyresTips->text(), tips);
}

// Frames before the form is built change nothing; the placeholders show.
void tst_VolkswagenWindow::frameBeforeForm()
{
    auto *window = new VolkswagenWindow;
    QVERIFY(!window->form());
    // No event loop runs between construction and this call, so the frames surely arrive while the
    // form is still missing.
    feed({ "50:1001f5010000", "50:503b00000000", "65:01010101", "68:0f03" });
    QVERIFY(!window->form());
    QTRY_VERIFY_WITH_TIMEOUT(window->form(), 5000);
    QCOMPARE(text(window, "txtRange"), QStringLiteral("500 km"));
    QCOMPARE(text(window, "txtTime"), QStringLiteral("6:38 h"));
    QCOMPARE(text(window, "txtTopLeftTyres"), QString());
    QCOMPARE(window->form()->labTopLeftTyres->styleSheet(), QString());
    QCOMPARE(text(window, "txtTyresTips"), QString());
    // The window was never shown, so building alone asks for the four trip values and not for the
    // range 0x10.
    QList<QByteArray> got = written(4);
    QCOMPARE(got, requests({ 0x20, 0x30, 0x40, 0x50 }));
}

// Setting opens the vehicle-function main menu (782), which asks for its
// group; the information window stays.
void tst_VolkswagenWindow::settingButton()
{
    VolkswagenWindow *window = open();
    QVERIFY(window);
    QTest::mouseClick(window->form()->btnSetting, Qt::LeftButton);
    // The guarded pointer turns null when the menu is deleted, which the wait after the back event
    // relies on.
    QPointer<VWFunctionSetting> menu;
    QTRY_VERIFY((menu = ZovWindowManager::instance()->findChild<VWFunctionSetting *>()));
    QCOMPARE(menu->getAppId(), 782u);
    QVERIFY(menu->isVisible());
    QTRY_VERIFY(menu->listView());
    QCOMPARE(written(1), QList<QByteArray>{ raise(0x90, QByteArray::fromHex("4010")) });
    QCOMPARE(menu->windowTitle(), QStringLiteral("Car Setting"));
    // Back leaves the menu; the window is kept.
    menu->onBackEvent();
    QTRY_VERIFY(!menu);
    QCOMPARE(ZovWindowManager::instance()->findChildren<VolkswagenWindow *>().size(), 1);
}

void tst_VolkswagenWindow::knobWalksButtons_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("right") << int(Qt::Key_Right);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("down") << int(Qt::Key_Down);
}

// The knob walks the arrows, the bottom bar and the status bar; the hidden
// tab bar never takes it, so no step turns the page unseen.
void tst_VolkswagenWindow::knobWalksButtons()
{
    QFETCH(int, key);

    VolkswagenWindow *window = open();
    QVERIFY(window);
    QStringList buttons;
    // The expected set is collected from the live window, so a new visible button is included by
    // itself. The five names checked below guard against a set that is too small.
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->isVisible() && b->isEnabled())
            buttons << b->objectName();
    }
    for (const char *name : { "btnLeft", "btnRight", "btnRange", "btnTPMS", "btnSetting" })
        QVERIFY2(buttons.contains(QLatin1String(name)), name);
    buttons += KnobWalk::reachable(ZovWindowManager::getStatusBar());
    QVERIFY(KnobWalk::start(window));

    QStringList reached;
    // Twice as many steps as buttons leaves room for a full round from any starting point. Each
    // step checks the focus and the page, so a stray stop fails at once and not only in the final
    // comparison.
    for (int step = 0; step < 2 * buttons.size(); ++step) {
        KnobWalk::sendKey(key);
        QVERIFY2(buttons.contains(KnobWalk::focusName()), qPrintable(KnobWalk::focusName()));
        QCOMPARE(window->form()->topTabWidget->currentIndex(), 0);
        if (!reached.contains(KnobWalk::focusName()))
            reached << KnobWalk::focusName();
    }
    reached.sort();
    buttons.sort();
    QCOMPARE(reached, buttons);
}

// Sub-app 769 opens one window, kept and shown on every call; other ids
// open nothing.
void tst_VolkswagenWindow::showAppOnce()
{
    // 783 is a valid page number for VWFunctionSetting, as the screenshots slot uses it, yet the
    // adapter must not open it through showApp.
    m_adapter->showApp(770);
    m_adapter->showApp(783);
    QVERIFY(ZovWindowManager::instance()->findChildren<VolkswagenWindow *>().isEmpty());
    QVERIFY(ZovWindowManager::instance()->findChildren<VWFunctionSetting *>().isEmpty());

    m_adapter->showApp(769);
    QList<VolkswagenWindow *> windows = ZovWindowManager::instance()->findChildren<VolkswagenWindow *>();
    QCOMPARE(windows.size(), 1);
    QPointer<VolkswagenWindow> window = windows.first();
    QVERIFY(window->isVisible());
    QCOMPARE(window->getAppId(), 769u);
    QTRY_VERIFY(window->form());
    QCOMPARE(written(5).size(), 5);

    window->setVisible(false);
    m_adapter->showApp(769);
    windows = ZovWindowManager::instance()->findChildren<VolkswagenWindow *>();
    QCOMPARE(windows.size(), 1);
    // The second call must bring back the same object and not a replacement. That is also why only
    // the range is requested afterwards: the form is not built again.
    QCOMPARE(windows.first(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(written(1), requests({ 0x10 }));
}

// Both pages and a status page as the user sees them (saved when
// ZOV_SHOT_DIR is set): values, red tyre texts, yellow marks, pictures.
void tst_VolkswagenWindow::screenshots()
{
    VolkswagenWindow *window = open();
    QVERIFY(window);
    feed({ "50:1001f5010000", "50:200139300000", "50:400190010000", "50:507d00000000", "50:300139000000",
           "50:61016400000000", "65:00010002" });
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window);
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VolkswagenWindow-driving.png"));
    const QImage driving = window->grab().toImage();

    // Counts the pixels of an area that pass a colour test. Cutting the area to the image first
    // keeps pixelColor within valid coordinates.
    auto count = [](const QImage &image, const QRect &area, auto test) {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(image.pixelColor(x, y));
        }
        return n;
    };
    // Widget positions are relative to their parents; they are mapped to the window because the
    // grabbed image starts at its corner.
    auto areaOf = [window](QWidget *widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    auto light = [](const QColor &c) { return c.lightness() > 200; };
    auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    auto yellow = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; };
    auto green = [](const QColor &c) { return c.green() > 100 && c.red() < 40 && c.blue() < 40; };
    Ui_VolkswagenWindow *f = window->form();
    // The arrows and the bottom buttons are drawn; the bar has its green rule.
    QVERIFY(count(driving, areaOf(f->btnLeft), light) > 30);
    QVERIFY(count(driving, areaOf(f->btnRight), light) > 30);
    QVERIFY(count(driving, areaOf(f->btnSetting), [](const QColor &c) { return c.lightness() > 40; }) > 500);
    // Looks only at the top three pixel rows of the bottom bar, where the green line runs.
    QVERIFY(count(driving, QRect(areaOf(f->bottomWidget).topLeft(), QSize(f->bottomWidget->width(), 3)), green) > 300);
    QCOMPARE(f->txtDistance->text(), QStringLiteral("1234 km"));
    QVERIFY(count(driving, areaOf(f->txtDistance), light) > 20);
    QVERIFY(count(driving, areaOf(f->txtRangeTitle), light) > 20);

    QTest::mouseClick(f->btnTPMS, Qt::LeftButton);
    QCoreApplication::processEvents();
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VolkswagenWindow-tyres.png"));
    QImage tyres = window->grab().toImage();
    // The car picture, red text for the low and high tyres only.
    QVERIFY(count(tyres, areaOf(f->widgetTPMSBk), [](const QColor &c) { return c.lightness() > 60; }) > 2000);
    QVERIFY(count(tyres, areaOf(f->txtTopRightTyres), red) > 20);
    QVERIFY(count(tyres, areaOf(f->txtBottomRightTyres), red) > 20);
    // The pressure frame was 00 01 00 02, so top left is normal and may hold no red pixel at all.
    QCOMPARE(count(tyres, areaOf(f->txtTopLeftTyres), red), 0);
    QVERIFY(count(tyres, areaOf(f->txtTopLeftTyres), light) > 20);

    feed({ "68:0903" });
    QCoreApplication::processEvents();
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VolkswagenWindow-warnings.png"));
    tyres = window->grab().toImage();
    // Mask 9 is bits 0 and 3: top left and bottom right are marked, top right is not.
    QVERIFY(count(tyres, areaOf(f->labTopLeftTyres), yellow) > 100);
    QVERIFY(count(tyres, areaOf(f->labBottomRightTyres), yellow) > 100);
    QCOMPARE(count(tyres, areaOf(f->labTopRightTyres), yellow), 0);

    auto *status = new VWFunctionSetting(783);
    status->setVisible(true);
    // The list must exist before the frame is fed, since the rows are counted on this page
    // afterwards.
    QTRY_VERIFY(status->listView());
    // The data starts with 3, followed by 0x0c, 0x12 and 0x1f, which are 12, 18 and 31. The
    // simulator slot sends the same three numbers by name, and three rows are expected.
    feed({ "60:030c121f00000000" });
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), status);
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VWFunctionSetting-783.png"));
    QCOMPARE(status->model()->rowCount(), 3);
}

// With the simulator as the box: the window's requests answered from the
// car's trip memories, tyre and status frames sent by name.
void tst_VolkswagenWindow::drivenBySimulator()
{
    QVERIFY(m_harness.prepare());
    QProcess sim;
    // The simulator's profile has to match the sub-type this process runs with, so it is chosen
    // from processSubType().
    QVERIFY(m_harness.startSimulator(sim, { "--profile", processSubType() == 1 ? "vw1" : "vw0" }));
    m_adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    QVERIFY(m_adapter);
    // Here the simulator itself ends the ready rounds, so this waits for a real exchange instead
    // of feeding the version by hand.
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapter->isReadyTimerActive(), 10000);
    QString printed;

    m_adapter->showApp(769);
    VolkswagenWindow *window = ZovWindowManager::instance()->findChild<VolkswagenWindow *>();
    QVERIFY(window);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: request driving data 0x10 (range)",
                                                 "box: request driving data 0x50 (Since start time)" }));
    // The waits cover the first values to arrive; the time 1:7 stands for 67 minutes.
    QTRY_COMPARE(text(window, "txtTime"), QStringLiteral("1:7"));
    QTRY_COMPARE(text(window, "txtRange"), QStringLiteral("620 km"));
    QCOMPARE(text(window, "txtDistance"), QStringLiteral("42 km"));
    QCOMPARE(text(window, "txtAvgSpeed"), QStringLiteral("38 km/h"));
    QCOMPARE(text(window, "txtAvgConsumption"), QStringLiteral("7.4 L/100km"));

    // Other units, the next trip memory.
    sim.write("units mi mpg-us\ntrip 1 300.5 40 125 31.2\nrange 410 22.4\n");
    // The new range and units show without a click. The trip 1 values appear only after the arrow
    // press, when the window asks for that memory.
    QTRY_COMPARE(text(window, "txtRange"), QStringLiteral("410 mi"));
    QTRY_COMPARE(text(window, "txtInstConsumption"), QStringLiteral("22 mph(US)"));
    QTest::mouseClick(window->form()->btnRight, Qt::LeftButton);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: request driving data 0x31 (Since refueling average consumption)" }));
    // The average keeps its decimal (31.2), while the instantaneous 22.4 above shows as 22 and the
    // distance 300.5 below as 300.
    QTRY_COMPARE(text(window, "txtAvgConsumption"), QStringLiteral("31.2 mph(US)"));
    QTRY_COMPARE(text(window, "txtTime"), QStringLiteral("2:5"));
    QCOMPARE(text(window, "txtDistance"), QStringLiteral("300 mi"));
    QCOMPARE(text(window, "txtAvgSpeed"), QStringLiteral("40 mph"));

    sim.write("tyres 0 1 0 2\n");
    QTRY_COMPARE(text(window, "txtTopRightTyres"), QStringLiteral("Low pressure"));
    QCOMPARE(text(window, "txtBottomRightTyres"), QStringLiteral("Hight pressure"));
    // Mask 5 marks both left tyres and tip 4 is the pressure loss; the bottom left mark is checked
    // as the higher of the two bits.
    sim.write("tyrewarn 5 4\n");
    QTRY_COMPARE(text(window, "txtTyresTips"), QStringLiteral("Tire pressure loss"));
    QVERIFY(window->form()->labBottomLeftTyres->styleSheet().contains("#ff0"));

    // The status pages, filled by name.
    const struct {
        unsigned page;
        const char *command;
        QStringList rows;
    } pages[] = {
        { 783, "startstop 12 18 31\n", { "Power consumption is hight", "Driver door open", "ESC is switched off" } },
        { 783, "startstop active\n", { "Start-stop system is activated" } },
        { 784, "reports 1234 10\n", { "Report code : 1234", "Report code : 10" } },
        { 784, "reports\n", { "No entries available" } },
        { 786, "consumers 1 13 18\n", { "Air conditioning", "Steering whell heating", "Drink holder" } },
    };
    for (const auto &entry : pages) {
        // Each entry gets a new page and deletes it at the end, so rows from one command cannot
        // pass for those of the next. If a check fails first, cleanup deletes the page.
        auto *page = new VWFunctionSetting(entry.page);
        page->setVisible(true);
        QTRY_VERIFY(page->listView());
        sim.write(entry.command);
        // Written as a function so that each retry of the comparison reads the model again; the
        // rows arrive some time after the command.
        auto rows = [page] {
            QStringList list;
            for (int i = 0; i < page->model()->rowCount(); ++i)
                list << page->model()->getItemDatas(i).at(1).toString();
            return list;
        };
        QTRY_COMPARE(rows(), entry.rows);
        delete page;
    }
    sim.kill();
    // Waits for the process to be gone, as a QProcess destroyed while still running prints a
    // warning and has to kill it itself.
    sim.waitForFinished();
}

// Written out because the tests need TestHostApp as their application object. It is created before
// the test object and therefore outlives it and its harness.
int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_VolkswagenWindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_VolkswagenWindow.moc"
