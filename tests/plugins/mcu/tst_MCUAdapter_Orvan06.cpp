/*
 * Checks how the unit talks to the box over the serial line, in both directions: settings, keys,
 * touch, radar, climate, calls, display data sets and firmware. initTestCase builds the test root,
 * then a scenario writes its config files and loads the plugin, directly with start() or through
 * ensureStarted(), because the config has to be in place before the start. Box frames go in
 * through the pseudo-terminal or the mcu-sim process. What comes out is read back as frames on the
 * line, events in m_eventLog, lines in the stub and message logs, widgets, and files in the test
 * root.
 */
#include "CarSetBoxTest.h"
#include "DialogTestScreen.h"
#include "FileSystemService.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "SettingPages.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovDialog.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <termios.h>

// The product libPelmora with McuType 6 in a test root: the box is a
// pseudo-terminal at "/dev/ttyS2", the settings app the real libSetting,
// the reversing camera (app 12) a recording stub. One scenario per process:
// the adapter lives as long as the process.
class tst_MCUAdapter_Orvan06 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the scenarios and calls a slot ending in _data to supply
    // the rows of the test it is named after.
    void initTestCase();
    void startUp();
    void picks();
    void pinCode();
    void restartSendsStoredChoice();
    void frontCameraTime();
    void decoding_data();
    void decoding();
    void wheelSteps();
    void climate_data();
    void climate();
    void shortFrames_data();
    void shortFrames();
    void toTheBox();
    void dataSet_data();
    void dataSet();
    void instrumentWindow();
    void noInstrumentWindow();
    void noInstrumentWindowLowerCase();
    void drivenBySimulator();
    void firmwareUpdate();
    void firmwareUpdateWithSimulator();

private:
    // Starts the plugin on first use and reads away the start-up frames, so that a scenario
    // afterwards sees just the frames it caused. Returns false when the start fails or fewer
    // frames than expected arrive.
    bool ensureStarted();
    // Feeds the frames to the box side and returns what the unit did in response; an empty list
    // means that nothing was observed.
    QStringList observe(const QByteArray &frames) { return CarSetBoxTest::observe(m_pty, &m_eventLog, frames); }
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // linkPort is false in the simulator scenarios, where mcu-sim is told to create the port link
    // itself and m_pty must not take its place.
    bool start(bool linkPort = true) { return CarSetBoxTest::start(m_pty, 6, linkPort); }
    // The result can hold fewer than count frames, so callers compare its size before they index
    // into it.
    McuWire readFrames(int count) const
    {
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize);
    }
    // Returns the bytes the unit sent before the marker. An empty result is how the scenarios show
    // that nothing went to the box.
    QByteArray lineUntilMarker() const { return ::lineUntilMarker(m_pty); }
    QStringList settingsPages() const { return SettingPages::titles(); }
    QStringList rows() const { return SettingPages::carSettingRows(SettingPages::Icons::Ignored); }
    QListView *carSettingView() const { return SettingPages::carSettingView(); }
    // Types digits (then OK, or Cancel when ok is false) on the PIN dialog
    // once it shows.
    void answerPin(const QString &digits, bool ok);

    // The box's end of the line: scenarios write box frames here and read the unit's frames from
    // it.
    PtyPair m_pty;
    LogCapture m_log;
    // Used as an event filter on the application; it has to be installed before the frames whose
    // effects observe() is to report.
    McuEventLog m_eventLog;
};

using namespace CarSetBoxTest;

namespace {

// Finds a widget by its exact class name at run time, so the class needs no header here. Hidden
// widgets are found too, derived classes are not, and the result is null when there is none.
QWidget *widgetOfClass(const char *className)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

// Number of settings the box has by default. Start-up therefore puts 1 + 11 = 12 frames on the
// line, the ready frame first, and the PIN row is the last one at index 10.
const int kItemCount = 11;

} // namespace

void tst_MCUAdapter_Orvan06::initTestCase()
{
    // The product file is read once, on first use: the launcher of the
    // scenario is written before anything starts.
    const QStringList arguments = QCoreApplication::arguments();
    const char *product = "LauncherName=Launcher\nProductType=2\n";
    // The list is searched for whole strings, so "noInstrumentWindow" does not match here and
    // keeps the plain "Launcher" name. The scenario has to be named on the command line for its
    // launcher to be chosen.
    if (arguments.contains(QStringLiteral("instrumentWindow")))
        product = "LauncherName=Orvan-L1-800\nProductType=2\n";
    else if (arguments.contains(QStringLiteral("noInstrumentWindowLowerCase")))
        product = "LauncherName=orvan-l1-800\nProductType=2\n";
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product));
    // Installed before the plugin is loaded, so that lines logged during start-up can be checked
    // as well.
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    // The launcher skin, where the instrument window's pictures live.
    const QString bundle = QFileInfo(ZovMainWindow::skinBundlePath(
            QStringLiteral("Dashhome"), QString(), DialogTestScreen::size(),
            int(ZovApplication::getMostSimilarSRCCode()))).fileName();
    QVERIFY(QResource::registerResource(ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources/") + bundle));
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovSound")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Kanvio")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Avin")));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    // QFile::copy does not overwrite, so a library left from an earlier run has to go first or the
    // copy would fail.
    QFile::remove(to);
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to));
    // A short save delay lets the polling checks on carsetting.ini see the written file well
    // within their timeout.
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

bool tst_MCUAdapter_Orvan06::ensureStarted()
{
    // In a data-driven scenario the rows after the first one end here, since the plugin stays
    // loaded for the whole process.
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    app()->installEventFilter(&m_eventLog);
    // The 12 start-up frames are taken off the line here. Left there, they would be read as the
    // answer to a scenario's first action.
    return start() && readFrames(1 + kItemCount).frames.size() == 1 + kItemCount;
}

// Has to be called before the click that opens the dialog. The work is queued on a zero timer and
// runs from the event loop, where it can press the buttons while the click is still being handled.
// digits and ok are captured by value because the call has returned by then.
void tst_MCUAdapter_Orvan06::answerPin(const QString &digits, bool ok)
{
    QTimer::singleShot(0, this, [digits, ok] {
        QWidget *dialog = nullptr;
        // Polls for up to 5 s. On a timeout it just warns and presses nothing, and the caller's
        // check of the line then shows the failure.
        if (!QTest::qWaitFor([&] {
                dialog = widgetOfClass("PinCodeDialog");
                return dialog && dialog->isVisible();
            }, 5000)) {
            qWarning("PIN dialog not shown");
            return;
        }
        // The digit buttons are named after their digit, for example "btnNum4" for 4, so digits
        // must hold nothing but characters that have such a button.
        for (const QChar digit : digits)
            dialog->findChild<QPushButton *>(QStringLiteral("btnNum") + digit)->click();
        dialog->findChild<QPushButton *>(QLatin1String(ok ? "btnOk" : "btnCancel"))->click();
    });
}

// Start-up with factory defaults for items 7, 0xA and 0xB and an empty
// store: the ready frame, then one setting frame per item in list order
// (the PIN item too), 35 ms apart, by the item table's value rules; the
// radar and track notices; the page in the settings.
void tst_MCUAdapter_Orvan06::startUp()
{
    // Factory defaults are item=option pairs in hex. They must be on disk before start(), because
    // the frames checked below are sent during start-up.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "CarSetDefValue=0x7=0x1, 0xA=0x2, 0xB=0x3\n"));
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan06 6")));
    termios tio;
    // The settings are read through the master end, which on Linux reports those of the terminal
    // the plugin has opened.
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    // Masks out size, parity and stop bits together: CS8 alone means eight data bits, no parity
    // and one stop bit.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const McuWire wire = readFrames(1 + kItemCount);
    QCOMPARE(wire.frames.size(), 1 + kItemCount);
    // Type 81, length 01, data 01, then the check byte: 0x81 + 0x01 + 0x01 = 0x83, and its inverse
    // is 0x7C.
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e 81 01 01 7c"));
    // 0xA index 2 goes out as 3; 0xB index 3 ("10 s") as item 0xC with 10.
    const int ids[kItemCount] = { 0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x0F, 0x10, 0x11, 0x87 };
    // Items without a factory default go out as 0 and item 7 takes its 1 from the config. 0x0C
    // stands in the place of 0x0B, because a time chosen for the front camera is sent under that
    // id.
    const int values[kItemCount] = { 0, 1, 0, 0, 3, 10, 0, 0, 0, 0, 0 };
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(wire.frames.at(i + 1).toHex(), setting(ids[i], values[i]).toHex());
    // The twelve frames have eleven gaps between them, but only nine are demanded, 35 * 9 = 315
    // ms, which leaves slack for arrival times that are not exactly the sending times.
    QVERIFY2(wire.times.at(kItemCount) - wire.times.at(0) >= 35 * (kItemCount - 2),
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(kItemCount + 1).arg(wire.times.at(kItemCount) - wire.times.at(0))));
    // The radar notice carries the factory value 1 and the track notice the default 0, the same
    // values as in the frames for items 7 and 8.
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501D, 1), notice(0x501E, 0) }));

    // The page appears some time after the frames, so it is polled for before its rows are read.
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "Reversing camera | AfterMarket Camera", "Radar | On", "Trajectory | Off",
                                   "Reversing mode | CAN Active", "360 camera | 3", "Front camera | 10 s",
                                   "Speech button | Off", "Right Camera | Off", "Left Camera | Off",
                                   "Microphone | OEM Microphone", "BT Pin Code | " }));

    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *pages = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    window->setVisible(true);
    // Emits the view's signal with the page's index instead of clicking at a position, so the test
    // does not depend on the layout.
    emit pages->clicked(pages->model()->index(settingsPages().indexOf(QStringLiteral("Car Setting")), 0));
    QTRY_VERIFY(carSettingView()->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan06-car-setting-page"));
}

// Picks go out by the value rules, are stored and notify the camera.
void tst_MCUAdapter_Orvan06::picks()
{
    QVERIFY(ensureStarted());
    QListView *view = carSettingView();
    QVERIFY(view);
    // row and option are positions in the settings list and in its option dialog. wire is the one
    // frame expected, shown the row's text afterwards, and notices what the camera gets, empty for
    // items it is not told about.
    struct Pick { int row; int option; QByteArray wire; QString shown; QStringList notices; };
    // The front camera row changes its id with the option: options 3 and 4 go out as item 0x0C
    // with 10 and 15 seconds, option 1 as item 0x0B with value 1. For the 360 camera option 0 goes
    // out as 1, one above its index.
    const Pick picks[] = {
        { 4, 0, setting(0x0A, 1), "360 camera | 1", {} },
        { 5, 3, setting(0x0C, 10), "Front camera | 10 s", {} },
        { 5, 4, setting(0x0C, 15), "Front camera | 15 s", {} },
        { 5, 1, setting(0x0B, 1), "Front camera | Radar Active", {} },
        { 1, 0, setting(0x07, 0), "Radar | Off", { notice(0x501D, 0) } },
        { 2, 1, setting(0x08, 1), "Trajectory | On", { notice(0x501E, 1) } },
    };
    for (const Pick &pick : picks) {
        // Cleared for each pick, otherwise the notices of earlier picks would be compared again.
        ZovTest::clearStubLog();
        // The answer is arranged before the click, since the dialog opens as a result of it.
        ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan06_options"), pick.option);
        emit view->clicked(view->model()->index(pick.row, 0));
        QCOMPARE(lineUntilMarker().toHex(' '), pick.wire.toHex(' '));
        QCOMPARE(rows().at(pick.row), pick.shown);
        QCOMPARE(noticesToCamera(), pick.notices);
    }
    // The store holds option indexes under decimal item numbers, not the values sent. SetItem10 is
    // 0 although 1 went out, and SetItem11 keeps just the last front camera pick, option 1.
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")),
                 QByteArray("[General]\nSetItem10=0\nSetItem11=1\nSetItem7=0\nSetItem8=1\n"));
}

// The PIN row asks for the PIN and sends it as 0x87, four bytes (a short
// PIN padded with zero bytes); Cancel sends nothing; the row, the store and
// the log never show it.
void tst_MCUAdapter_Orvan06::pinCode()
{
    QVERIFY(ensureStarted());
    QListView *view = carSettingView();
    QVERIFY(view);
    const int row = kItemCount - 1;

    answerPin(QStringLiteral("4711"), true);
    emit view->clicked(view->model()->index(row, 0));
    // The PIN travels as its ASCII digits, so "4711" is 34 37 31 31 on the line and not a number.
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x87, "4711").toHex(' '));

    answerPin(QStringLiteral("93"), true);
    emit view->clicked(view->model()->index(row, 0));
    // The explicit length 4 keeps the two zero bytes; without it the array would end at the first
    // of them.
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x87, QByteArray("93\0\0", 4)).toHex(' '));

    answerPin(QStringLiteral("1234"), false);
    emit view->clicked(view->model()->index(row, 0));
    QCOMPARE(lineUntilMarker(), QByteArray());

    QCOMPARE(rows().at(row), QStringLiteral("BT Pin Code | "));
    // No other setting is picked in this process, so the file must not exist at all. Any pick
    // added to this scenario would create it and break the check.
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/carsetting.ini"))));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("4711")));
}

// A stored choice goes to the box at start-up.
void tst_MCUAdapter_Orvan06::restartSendsStoredChoice()
{
    // Both files of this kind hold option indexes: index 14 of item 10 goes out as 15, while index
    // 1 of item 8 goes out unchanged.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem10=14\nSetItem8=1\n"));
    QVERIFY(start());
    const McuWire wire = readFrames(1 + kItemCount);
    QCOMPARE(wire.frames.size(), 1 + kItemCount);
    // Frame 0 is the ready frame and the items follow in the order 0, 7, 8, 9, 0xA, so item 8 is
    // frame 3 and item 0xA is frame 5.
    QCOMPARE(wire.frames.at(3).toHex(' '), setting(0x08, 1).toHex(' '));
    QCOMPARE(wire.frames.at(5).toHex(' '), setting(0x0A, 15).toHex(' '));
}

// The front camera time as an item of its own goes out in seconds, stored
// and picked.
void tst_MCUAdapter_Orvan06::frontCameraTime()
{
    // SettingItemTypes replaces the default list and sets its order. Just two items remain, hence
    // three frames at start-up, with 0xC ahead of 0xB.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "SettingItemTypes=0xC, 0xB\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem12=1\n"));
    QVERIFY(start());
    const McuWire wire = readFrames(3);
    QCOMPARE(wire.frames.size(), 3);
    // The stored index 1 is sent as 10 seconds; with the two picks below the options 0, 1 and 2
    // stand for 5, 10 and 15.
    QCOMPARE(wire.frames.at(1).toHex(' '), setting(0x0C, 10).toHex(' '));
    QCOMPARE(wire.frames.at(2).toHex(' '), setting(0x0B, 0).toHex(' '));
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "Front camera time | 10 s", "Front camera | Off" }));

    QListView *view = carSettingView();
    QVERIFY(view);
    const struct { int option; int seconds; } picks[] = { { 2, 15 }, { 0, 5 } };
    for (const auto &pick : picks) {
        ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan06_options"), pick.option);
        emit view->clicked(view->model()->index(0, 0));
        QCOMPARE(lineUntilMarker().toHex(' '), setting(0x0C, pick.seconds).toHex(' '));
    }
    QCOMPARE(rows().at(0), QStringLiteral("Front camera time | 5 s"));
}

// Box frames in, what the main program, the settings and the reversing
// camera get out. The rows run in order in one process: the headlight bit
// carries from row to row.
void tst_MCUAdapter_Orvan06::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The app state set before the frames are fed in; the rows for key 36 depend on it.
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("seen");

    // The first data byte is the key and the second its state. In the result, 01 is a press, 02
    // held and 03 a release, followed by the unit's own key code, here 05 for box key 0x0d.
    QTest::newRow("enter pressed and released") << frames({ { 0x02, "0d01" }, { 0x02, "0d00" } }) << 0ull
                                                << QStringList{ core(33, "0105"), core(33, "0305") };
    QTest::newRow("held") << frames({ { 0x02, "0a02" } }) << 0ull << QStringList{ core(33, "0201") };
    // One press per key, with the results in the same order: 0x03 gives 09, 0x04 gives 08, and so
    // on up to 0x23, which gives 21. A key added to the table needs an entry in both lists.
    QTest::newRow("key table")
            << frames({ { 0x02, "0301" }, { 0x02, "0401" }, { 0x02, "0701" }, { 0x02, "0801" }, { 0x02, "0901" },
                        { 0x02, "0a01" }, { 0x02, "0b01" }, { 0x02, "0c01" }, { 0x02, "0e01" }, { 0x02, "0f01" },
                        { 0x02, "1001" }, { 0x02, "1901" }, { 0x02, "2201" }, { 0x02, "2301" } })
            << 0ull
            << QStringList{ core(33, "0109"), core(33, "0108"), core(33, "0118"), core(33, "0115"), core(33, "0116"),
                            core(33, "0101"), core(33, "0102"), core(33, "0107"), core(33, "010d"), core(33, "010c"),
                            core(33, "0106"), core(33, "0117"), core(33, "0120"), core(33, "0121") };
    // Keys without a mapping are dropped without any event, among them the lowest and the highest
    // code.
    QTest::newRow("unknown keys")
            << frames({ { 0x02, "0001" }, { 0x02, "0101" }, { 0x02, "0201" }, { 0x02, "0601" }, { 0x02, "1101" },
                        { 0x02, "2601" }, { 0x02, "3f01" }, { 0x02, "4201" }, { 0x02, "ff01" } })
            << 0ull << QStringList();
    // Box key 36 is 0x24. Its meaning depends on the app state: code 17 here, and code 18 when one
    // of the two call bits in the next rows is set.
    QTest::newRow("key 36 outside a call") << frames({ { 0x02, "2401" } }) << 0x8ull << QStringList{ core(33, "0117") };
    QTest::newRow("key 36 in a Bluetooth call") << frames({ { 0x02, "2401" } }) << 0x1000000ull
                                                << QStringList{ core(33, "0118") };
    QTest::newRow("key 36 in another call") << frames({ { 0x02, "2400" } }) << 0x2000000ull
                                            << QStringList{ core(33, "0318") };
    QTest::newRow("key 37 shows the meter") << frames({ { 0x02, "2501" } }) << 0ull
                                            << QStringList{ "app 51001 401->515 0x0 0x0" };

    // The coordinates arrive low byte first and leave high byte first: 23 01 becomes 0123 and e0
    // 01 becomes 01e0. The last byte is the state, which moves to the front.
    QTest::newRow("touch press") << frames({ { 0x20, "2301e00101" } }) << 0ull
                                 << QStringList{ core(35, "01012301e0") };
    // State 2 is a move and goes out as 02, state 0 is a release and goes out as 03.
    QTest::newRow("touch move and release")
            << frames({ { 0x20, "1f03570102" }, { 0x20, "1f03570100" } }) << 0ull
            << QStringList{ core(35, "02031f0157"), core(35, "03031f0157") };
    QTest::newRow("touch states above 2") << frames({ { 0x20, "1f03570103" }, { 0x20, "1f035701ff" } }) << 0ull
                                          << QStringList();

    // The headlight is bit 0x02 of the first byte. Only a change is reported, so the next row
    // sends the same frame and expects nothing.
    QTest::newRow("headlight on") << frames({ { 0x01, "020000" } }) << 0ull
                                  << QStringList{ "main 51007 401 0x5004 8" };
    QTest::newRow("headlight still on") << frames({ { 0x01, "020000" } }) << 0ull << QStringList();
    // Relies on the rows before it having left the light on. Of the two frames just the first is a
    // change.
    QTest::newRow("headlight off") << frames({ { 0x01, "000000" }, { 0x01, "000000" } }) << 0ull
                                   << QStringList{ "main 51007 401 0x5005 8" };
    QTest::newRow("guide lines forced") << frames({ { 0x01, "04ff00" } }) << 0ull
                                        << QStringList{ camera(401, 0x5026, 1) };
    // The third byte carries the volume: 0x15 is passed on as 0x4015. With bit 7 set, as in the
    // next row, 0x4000 goes out and the low bits are dropped.
    QTest::newRow("car volume") << frames({ { 0x01, "000015" } }) << 0ull
                                << QStringList{ "app 51009 401->8 0x1013 0x4015" };
    QTest::newRow("car volume bit 7") << frames({ { 0x01, "000095" } }) << 0ull
                                      << QStringList{ "app 51009 401->8 0x1013 0x4000" };
    // Two frames go in but a single notice is expected, with value 0 to undo the 1 of the forced
    // guide lines.
    QTest::newRow("end of forced guide lines") << frames({ { 0x12, "0011" }, { 0x12, "1100" } }) << 0ull
                                               << QStringList{ camera(401, 0x5026, 0) };

    // The last two sensors change places.
    QTest::newRow("rear radar") << frames({ { 0x04, "0a1432c8" } }) << 0ull
                                << QStringList{ camera(401, 0x5019, 0, "  bytes=01020003") };
    // The same exchange with larger distances: 46, 76, 106 and 136 become 3, 4, 5 and 6, sent as
    // 03 04 06 05.
    QTest::newRow("front radar") << frames({ { 0x05, "2e4c6a88" } }) << 0ull
                                 << QStringList{ camera(401, 0x5018, 0, "  bytes=03040605") };
    // Just the upper four bits count and they are reordered: 0x40 is 1, 0x80 is 2, 0x10 is 4 and
    // 0x20 is 8. So 0x0f gives 0 and 0xff gives 15.
    QTest::newRow("doors") << frames({ { 0x06, "40" }, { 0x06, "80" }, { 0x06, "10" }, { 0x06, "20" }, { 0x06, "0f" },
                                       { 0x06, "ff" } })
                           << 0ull
                           << QStringList{ camera(400, 0x501A, 1), camera(400, 0x501A, 2), camera(400, 0x501A, 4),
                                           camera(400, 0x501A, 8), camera(400, 0x501A, 0), camera(400, 0x501A, 15) };
    // The first byte is the sign, the next two the angle, low byte first, divided by 64 with the
    // remainder dropped. 01 00 05 is 0x0500 = 1280, so -20. 00 ff 09 is 2559, so 39, and 63 falls
    // to 0.
    QTest::newRow("track")
            << frames({ { 0x0A, "010005" }, { 0x0A, "000000" }, { 0x0A, "00ff09" }, { 0x0A, "013f00" },
                        { 0x0A, "00ffff" } })
            << 0ull
            << QStringList{ camera(401, 0x501C, 0, "  variant=int:-20"), camera(401, 0x501C, 0),
                            camera(401, 0x501C, 0, "  variant=int:39"), camera(401, 0x501C, 0),
                            camera(401, 0x501C, 0, "  variant=int:1023") };
    // This process runs with the plain launcher, so there is no instrument window to take the
    // values, and the frames must not surface anywhere else.
    QTest::newRow("instrument data without a window") << frames({ { 0x21, "0101" }, { 0x22, "010203" } }) << 0ull
                                                      << QStringList();
    QTest::newRow("types not handled") << frames({ { 0x07, "00" }, { 0xE0, "" }, { 0x83, "0102" } }) << 0ull
                                       << QStringList();
}

void tst_MCUAdapter_Orvan06::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, seen);
    QVERIFY(ensureStarted());
    // Set for each row, so a call state from one row does not reach the next.
    app()->setTag(APP_TAG_APP_STATE, appState);
    QCOMPARE(observe(bytes), seen);
    // The log line shows both the result and the raw angle, which tells a wrong byte order from a
    // wrong division.
    if (QByteArray(QTest::currentDataTag()) == "track")
        QVERIFY(LogCapture::anyContains(QStringLiteral("recv track: -20 1280")));
}

// With a wheel delay of 200 ms, a step repeating the last one sooner is
// dropped; the other direction always goes; a step is always a press.
void tst_MCUAdapter_Orvan06::wheelSteps()
{
    // The key is spelled this way in the config and has to match exactly. It must be written
    // before the plugin starts.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "WhellDelay=200\n"));
    QVERIFY(ensureStarted());
    // Time comes from a counter the test sets, so the 200 ms limit is tested to the millisecond
    // without waiting.
    ZovTest::useTickClock(true);
    struct Step { quint64 at; const char *data; QStringList seen; };
    // The delay counts from the last step that was passed on, not from a dropped one: 0x41 goes at
    // 1100, is dropped at 1200 and goes again at 1300, when exactly 200 ms have passed. 0x40
    // repeats that with 1310, 1450 and 1510. The states 0, 1 and 2 all come out as a press.
    const Step steps[] = {
        { 1000, "4000", { core(33, "0103") } },
        { 1100, "4001", {} },
        { 1100, "4101", { core(33, "0104") } },
        { 1200, "4101", {} },
        { 1300, "4102", { core(33, "0104") } },
        { 1310, "4001", { core(33, "0103") } },
        { 1450, "4001", {} },
        { 1510, "4001", { core(33, "0103") } },
    };
    for (const Step &step : steps) {
        ZovTest::tickClockMs() = step.at;
        QCOMPARE(observe(box(0x02, QByteArray::fromHex(step.data))), step.seen);
    }
    // Back to the real clock, so that nothing later in the process runs on the frozen counter.
    ZovTest::useTickClock(false);
}

void tst_MCUAdapter_Orvan06::climate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("overlay");

    // d0 on ac inner lauto rauto | d1 dir fan | d2 d3 | d4 F acshown circ autoair | d5 d6 | d7 rdir
    QTest::newRow("LO and HI") << QByteArray("8000001f" "00" "0000" "00")
                               << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliangauto LO|HI");
    // Codes count half degrees from 16.0 at code 1, so 5 is 18.0 and 12 is 21.5. Bit 0x04 of the
    // fifth byte makes the air icon visible.
    QTest::newRow("18.0 C") << QByteArray("80000501" "04" "0000" "00")
                            << QString::fromUtf8("on ac=off hidden air=wai dir=auto/auto fan=fengliangauto 18.0°C|16.0°C");
    // Bit 0x01 of the fifth byte switches to Fahrenheit, where the code is added to 59: 5 gives 64
    // and 28 gives 87.
    QTest::newRow("64 F") << QByteArray("8000051c" "05" "0000" "00")
                          << QString::fromUtf8("on ac=off hidden air=wai dir=auto/auto fan=fengliangauto 64°F|87°F");
    QTest::newRow("codes 29 and 30 empty") << QByteArray("80001d1e" "00" "0000" "00")
                                           << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliangauto |");
    // 0xe0 is power, AC and inner air together. In 0x06, bit 0x02 shows the AC icon and bit 0x04
    // the air icon; without 0x02 the AC state reads as hidden.
    QTest::newRow("AC on and shown, inner air") << QByteArray("e0030c0c" "06" "0000" "00")
                                                << QString::fromUtf8("on ac=on air=nei dir=auto/auto fan=fengliang3 21.5°C|21.5°C");
    // Differs from the row above just by bit 0x20 in the fifth byte, which replaces the inner air
    // icon by the automatic one although the inner air bit is still set.
    QTest::newRow("automatic air wins") << QByteArray("e0030c0c" "26" "0000" "00")
                                        << QString::fromUtf8("on ac=on air=autoxunhuan dir=auto/auto fan=fengliang3 21.5°C|21.5°C");
    // The direction is in the top three bits, left in the second byte and right in the last: 0x61
    // gives 3 with fan 1, 0xa0 gives 5. Direction 0 is shown as auto.
    QTest::newRow("directions") << QByteArray("80610c0c" "00" "0000" "a0")
                                << QString::fromUtf8("on ac=off hidden air=hidden dir=dir3/dir5 fan=fengliang1 21.5°C|21.5°C");
    // Bits 0x10 and 0x08 of the first byte turn on automatic direction and win over the directions
    // 7 and 1 that the frame also carries.
    QTest::newRow("automatic directions") << QByteArray("98e10c0c" "00" "0000" "20")
                                          << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliang1 21.5°C|21.5°C");
    // With the power bit clear the overlay reads off, yet the fan and temperature fields are still
    // filled in from the frame.
    QTest::newRow("off") << QByteArray("00020c0c" "00" "0000" "00")
                         << QString::fromUtf8("off ac=off hidden air=hidden dir=auto/auto fan=fengliang2 21.5°C|21.5°C");
}

void tst_MCUAdapter_Orvan06::climate()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, overlay);
    QVERIFY(ensureStarted());
    const QStringList seen = observe(box(0x03, QByteArray::fromHex(data)));
    QCOMPARE(overlayState(), overlay);
    // Besides the overlay's contents, a climate frame must cause exactly one observed entry.
    QCOMPARE(seen.size(), 1);
    if (QByteArray(QTest::currentDataTag()) == "AC on and shown, inner air")
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan06-climate"));
}

// Every type with fewer data bytes than it reads is dropped with a debug
// line, the data-set frame takes exactly two; the whole frame works.
void tst_MCUAdapter_Orvan06::shortFrames_data()
{
    // The data is the shortest whole frame of each type, chosen so that it has a visible effect;
    // an all-clear frame could not be told from a dropped one.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("status") << 0x01 << QByteArray("040015");
    QTest::newRow("key") << 0x02 << QByteArray("0d01");
    QTest::newRow("climate") << 0x03 << QByteArray("e0030c0c06000000");
    QTest::newRow("rear radar") << 0x04 << QByteArray("0a0a0a0a");
    QTest::newRow("front radar") << 0x05 << QByteArray("0a0a0a0a");
    QTest::newRow("doors") << 0x06 << QByteArray("f0");
    QTest::newRow("track") << 0x0A << QByteArray("010010");
    QTest::newRow("end of forced guide lines") << 0x12 << QByteArray("0011");
    QTest::newRow("touch") << 0x20 << QByteArray("2301e00101");
    QTest::newRow("data set") << 0x30 << QByteArray("0c03");
}

void tst_MCUAdapter_Orvan06::shortFrames()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QVERIFY(ensureStarted());
    // Needed by the data-set row. Set 3 exists and is reported as the one in use, so the whole
    // frame runs fw_printenv, which observe() sees, and stops before the reboot.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata3_800x480.ini"), "lcd 800x480\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata3_800x480.ini\n");
    QWidget *overlay = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("AirConditionDlg"))
            overlay = widget;
    }
    // The overlay already exists once the plugin has started, even while hidden, so it can be
    // looked up before any climate frame.
    QVERIFY(overlay);
    const QByteArray whole = QByteArray::fromHex(data);
    // Tries each length from no data up to one byte short of the whole frame.
    for (int n = 0; n < whole.size(); ++n) {
        // Hidden before each frame, so that what an earlier frame left on screen does not carry
        // over.
        overlay->setVisible(false);
        const QString dropped = QString::asprintf("MCUAdapter_Orvan06: dropped a frame of type 0x%02X with %d data bytes",
                                                  type, n);
        QCOMPARE(observe(box(quint8(type), whole.left(n))), QStringList());
        QVERIFY2(LogCapture::contains(dropped), qPrintable(dropped));
    }
    overlay->setVisible(false);
    QVERIFY(!observe(box(quint8(type), whole)).isEmpty());
    if (type == 0x30) {
        // A third byte is too many for this type, where two is the exact length and not a minimum.
        QCOMPARE(observe(box(quint8(type), whole + '\0')), QStringList());
        QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan06: dropped a frame of type 0x30 with 3 data bytes")));
    }
}

// What the settings, the mode app, the app state and show requests make the
// unit send to the box.
void tst_MCUAdapter_Orvan06::toTheBox()
{
    QVERIFY(ensureStarted());
    // Sends an event to the plugin as if it came from the settings app. An empty frame means the
    // event gets no byte array at all.
    auto toMcu = [](quint32 type, quint64 p1, quint64 p2, const QByteArray &frame) {
        ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZovEventType(type));
        event.setParams(p1, p2);
        if (!frame.isEmpty())
            event.setByteArrayParams(frame);
        app()->dispatchZovEvent(&event);
    };
    // Builds a package in the unit's internal format, which differs from the box frames made by
    // box(). The length is passed as one byte, so data must stay below 256 bytes.
    auto internal = [](quint8 group, quint8 command, const QByteArray &data) {
        return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                                   quint8(data.size()));
    };
    const QByteArray source08 = box(0x82, QByteArray::fromHex("010800000000000000"));

    // Equaliser capped at 20; other lengths, other commands and cut frames ignored.
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("05ff14")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("15")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("050505")).left(7));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(19, 83, QByteArray::fromHex("01")));
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x85, QByteArray::fromHex("00051414000000")).toHex(' '));

    // The five mode apps in this list all give the same source frame, and it is repeated for each
    // change rather than sent once.
    for (unsigned modeApp : { 2u, 4u, 5u, 7u, 13u })
        emit app()->modeAppChanged(modeApp, 1);
    emit app()->modeAppChanged(23, 2);
    // These mode apps have no source on the box, so the line below expects five frames plus the
    // one for 23 and nothing more.
    for (unsigned modeApp : { 1u, 3u, 6u, 9u, 18u })
        emit app()->modeAppChanged(modeApp, 2);
    QCOMPARE(lineUntilMarker().toHex(' '), (source08.repeated(5) + box(0x82, QByteArray::fromHex("010a00000000000000")))
                                                   .toHex(' '));

    // A call coming: the exact bit, set. Talking on and off: 0x84.
    toMcu(ZOV_EVENT_APP_STATE, 0x1000003, 0x1000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x2000003, 0x2000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x1000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x3000003, 0x3000000, QByteArray());
    // Talking follows the same exact-bit rule: bit 0x4000000 going on sends 0003, bit 0x8000000
    // going off sends 0000, and both changing together sends nothing.
    toMcu(ZOV_EVENT_APP_STATE, 0x4000003, 0x4000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x8000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0xC000003, 0xC000000, QByteArray());
    QCOMPARE(lineUntilMarker().toHex(' '), (source08.repeated(2) + box(0x84, QByteArray::fromHex("0003"))
                                            + box(0x84, QByteArray::fromHex("0000"))).toHex(' '));

    // Show requests: 514 opens the AV input, 204 goes to the box, 515
    // without a window does nothing.
    ZovTest::clearStubLog();
    // 513 is in the list as an id the adapter does not act on. Of the four requests, a single
    // frame and a single Avin event may come out.
    for (unsigned id : { 514u, 204u, 515u, 513u })
        toMcu(ZOV_EVENT_SHOW_APP, id, 0, QByteArray());
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x82, QByteArray::fromHex("020b0000")).toHex(' '));
    QStringList avin;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("Avin event")))
            avin << line.trimmed();
    }
    QCOMPARE(avin, QStringList{ "Avin event 51001 401 9 0 0" });

    // The version text lands in the file as it is, quotes included.
    QVERIFY(m_pty.write(box(0x7F, "BOX '6' $(x)")));
    // The text is written unchanged with a line end added. The quotes, $ and brackets would be
    // altered if it passed through a shell unquoted.
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("BOX '6' $(x)\n"));
}

// The box asks for display data set n: the first "vyrdata<n>_*.ini" of the
// profile is installed and the unit reboots, unless it is the set in use,
// there is none, or the update dialog is shown.
void tst_MCUAdapter_Orvan06::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("reboots");

    // The expected lines are the programs run, in order. The query for the current set comes first
    // and the tool gets the full path inside the test root.
    const QString printenv = QStringLiteral("run fw_printenv change-vyrdata-name");
    const QString tool = QStringLiteral("run change-vyrdata ")
            + ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata/vyrdata4_1024x600.ini"));
    QTest::newRow("set in use") << QByteArray("0c03") << QStringList{ printenv } << false;
    // Set 5 is there only as a .txt file, so nothing matches, and the current set is not even
    // asked for.
    QTest::newRow("no match") << QByteArray("0c05") << QStringList() << false;
    // The set number must be followed by an underscore, so vyrdata12 does not count as set 1.
    QTest::newRow("prefix of another number") << QByteArray("0c01") << QStringList() << false;
    QTest::newRow("not a data-set request") << QByteArray("0b04") << QStringList() << false;
    // Set 4 differs from set 3 in use, so it is installed and the data synced to disk before the
    // reboot.
    QTest::newRow("new set") << QByteArray("0c04") << QStringList{ printenv, tool, "run sync", "run reboot" } << true;
}

void tst_MCUAdapter_Orvan06::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, seen);
    QFETCH(bool, reboots);
    QVERIFY(ensureStarted());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata3_800x480.ini"), "lcd 800x480\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata4_1024x600.ini"), "lcd 1024x600\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata5_800x480.txt"), "not a data set\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata12_800x480.ini"), "lcd 800x480\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata3_800x480.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), 1);
    // The counter runs for the whole process, so each row compares the increase and not the total.
    const int reboots0 = RebootSystemRunCount();
    QCOMPARE(observe(box(0x30, QByteArray::fromHex(data))), seen);
    QCOMPARE(RebootSystemRunCount() - reboots0, reboots ? 1 : 0);
}

// On an "Orvan-L1" launcher the instrument window exists, gets 0x21/0x22
// and is toggled by 515 (key 37 too).
void tst_MCUAdapter_Orvan06::instrumentWindow()
{
    QVERIFY(ensureStarted());
    QCOMPARE(AppTitleFromAppId(515), QStringLiteral("Auto Meter"));
    QWidget *window = widgetOfClass("HUDInstrumentWindow");
    QVERIFY(window);
    // The window is created at start-up but stays hidden until it is asked for.
    QVERIFY(!window->isVisible());

    auto toMcu = [](unsigned id) {
        ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_SHOW_APP);
        event.setParams(id, 0);
        app()->dispatchZovEvent(&event);
    };
    toMcu(515);
    QTRY_VERIFY(window->isVisible());
    // Drive values (3000 rpm, 88 km/h) change the picture; the frames reach
    // nobody else.
    const QImage before = window->grab().toImage();
    // 0b b8 is 3000, high byte first here, and 58 is 88. The empty list shows that no other app
    // receives the values.
    QCOMPARE(observe(box(0x22, QByteArray::fromHex("0bb858"))), QStringList());
    QVERIFY(window->grab().toImage() != before);
    // Body values (coolant, fuel, range, oil) go the same way.
    QByteArray bodyData(19, '\0');
    bodyData[2] = char(130);
    bodyData[12] = char(100);
    bodyData[16] = char(200);
    bodyData[18] = char(215);
    const QImage driven = window->grab().toImage();
    QCOMPARE(observe(box(0x21, bodyData)), QStringList());
    QVERIFY(window->grab().toImage() != driven);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan06-instrument-window"));
    // The same request hides the window again, so a caller cannot use 515 to make sure that it is
    // shown.
    toMcu(515);
    QTRY_VERIFY(!window->isVisible());
}

// Another launcher: no window and no title for 515; 0x21/0x22 and 515 do
// nothing.
void tst_MCUAdapter_Orvan06::noInstrumentWindow()
{
    QVERIFY(ensureStarted());
    QVERIFY(!widgetOfClass("HUDInstrumentWindow"));
    QCOMPARE(AppTitleFromAppId(515), QString());
    // Key 37 still sends the show request for 515; it just finds no window to open.
    QCOMPARE(observe(frames({ { 0x22, "0bb858" }, { 0x02, "2501" } })), QStringList{ "app 51001 401->515 0x0 0x0" });
    QVERIFY(!widgetOfClass("HUDInstrumentWindow"));
}

// The launcher's name is matched with its case: "orvan-l1" is another one.
void tst_MCUAdapter_Orvan06::noInstrumentWindowLowerCase()
{
    // Same checks under another launcher name: initTestCase picks "orvan-l1-800" when this slot is
    // named on the command line.
    noInstrumentWindow();
}

// mcu-sim --box 6 drives the unit by name and prints what the unit sends
// decoded.
void tst_MCUAdapter_Orvan06::drivenBySimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    QByteArray simErrors;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    connect(&sim, &QProcess::readyReadStandardError, this, [&] { simErrors += sim.readAllStandardError(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("6"), QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator must have created the port link before the plugin starts, or there would be no
    // port to open.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    // Installed by hand, since this scenario does not go through ensureStarted().
    app()->installEventFilter(&m_eventLog);
    QVERIFY(start(false));
    // Item 135 is 0x87, the last setting sent at start-up, so its line means that the whole
    // sequence has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 135 = 0\n"), 10000);
    QVERIFY2(simOutput.contains("recv type=81 len=1 data=01 check=7C ok start\n"), simOutput.constData());

    // This box has no volume key: the name is refused, nothing is sent.
    sim.write("key vol+\nkey enter\nradar rear 10 20 50 200\nangle -20\nclimate 22 24.5 fan 4 ac inner\n"
              "version SIM-DONE\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM-DONE\n"), 10000);
    QTRY_VERIFY(simErrors.contains("not understood: key vol+"));
    QStringList keys;
    // Cuts the fixed 14-character start off each recorded call, which leaves the hex of the
    // package to compare.
    for (const QString &call : app()->calls)
        keys << call.mid(14);
    auto internal = [](const char *data) {
        const QByteArray bytes = QByteArray::fromHex(data);
        return QString::fromLatin1(makeProtocolPackage(0, 19, 33, reinterpret_cast<const quint8 *>(bytes.constData()),
                                                       quint8(bytes.size())).toHex());
    };
    QCOMPARE(keys, QStringList({ internal("0105"), internal("0305") }));
    const QStringList camera = ZovTest::stubLog();
    // 20505 and 20508 are 0x5019 and 0x501C in decimal, the rear radar and track ids that the
    // decoding rows use.
    QVERIFY(camera.contains("Backsight event 51007 401 12 20505 0  bytes=01020003"));
    QVERIFY(camera.contains("Backsight event 51007 401 12 20508 0  variant=int:-20"));
    QCOMPARE(overlayState(), QString::fromUtf8("on ac=on air=nei dir=auto/auto fan=fengliang4 22.0°C|24.5°C"));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan06-climate-simulator"));

    // What the unit sends, decoded: equaliser and talking.
    ZovEvent eq(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
    // The middle value is above the limit of 20 and must arrive as 0x14, while 5 and 12 pass
    // unchanged.
    const quint8 values[3] = { 5, 30, 12 };
    eq.setByteArrayParams(makeProtocolPackage(0, 17, 81, values, 3));
    app()->dispatchZovEvent(&eq);
    ZovEvent talking(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_APP_STATE);
    talking.setParams(0x4000000, 0x4000000);
    app()->dispatchZovEvent(&talking);
    // Talking is sent after the equaliser, so once its line is there the equaliser's output can be
    // checked without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains(" ok talking on\n"), 10000);
    QVERIFY2(simOutput.contains("recv type=85 len=7 data=0005140C000000"), simOutput.right(600).constData());
    QVERIFY(simOutput.contains(" ok equaliser 5 20 12\n"));
    // With --stay the simulator keeps running on its own, so it has to be told to end.
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

namespace {

UpdateDialog *o6UpdateDialog()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<UpdateDialog *>(widget))
            return dialog;
    }
    return nullptr;
}

// Returns false when there is no dialog, no such button or the button is hidden, so the caller's
// check fails instead of a null pointer being used.
bool o6ClickUpdate(const char *button)
{
    UpdateDialog *dialog = o6UpdateDialog();
    auto *widget = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    widget->click();
    return true;
}

QByteArray o6Firmware(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + seed + i / 256);
    return bytes;
}

// The expected frame for one packet: the number high byte first, then 128 bytes, the rest filled
// with 0xFF. Packet 3 of a 500-byte file has 116 file bytes and 12 fill bytes.
QByteArray o6Packet(const QByteArray &file, int number)
{
    QByteArray data = file.mid(number * 128, 128);
    data.append(QByteArray(128 - data.size(), char(0xFF)));
    // Starting from a QByteArray makes the plus signs join bytes; two plain chars would be added
    // as numbers.
    return box(0xE3, QByteArray(1, char(number >> 8)) + char(number & 0xFF) + data);
}

// The usual CRC-32, bit by bit with the reflected polynomial. 0u - (crc & 1u) is all ones or zero,
// so the polynomial is applied only when the lowest bit is set.
quint32 o6Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the sum.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// The box's wiring of the shared update: "can_app.bin" and "can_app_sub.bin"
// on a USB disk, the sub file offered and copied, nothing on the line before
// OK, the count every 2000 ms until the box is ready, one packet asked and
// answered with the progress, the ready frame at the end and the dialog gone.
void tst_MCUAdapter_Orvan06::firmwareUpdate()
{
    QVERIFY(ensureStarted());
    const QByteArray main = o6Firmware(500, 1);
    // 256 bytes are exactly two packets, hence the count 0002 below. The main file would need
    // four, so the count also shows which file is sent.
    const QByteArray sub = o6Firmware(256, 2);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/can_app.bin"), main));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/can_app_sub.bin"), sub));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/auto_upgrade.txt"), "1\n"));
    // The disk's path has to be bound before the signal, which makes the plugin search the disk
    // and open the dialog before it returns.
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    UpdateDialog *dialog = o6UpdateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
             QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/flashwright/can_app_sub.bin")), sub);
    // the marker asks only: nothing went to the box
    QCOMPARE(lineUntilMarker(), QByteArray());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(o6ClickUpdate("btnOk"));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0xE1, QByteArray::fromHex("0002")) });
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0xE1, QByteArray::fromHex("0002")) });
    // a coarse timer may fire up to 5 % early
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));

    // The box's ready answer is enough to bring packet 0; no separate request for it is needed.
    QVERIFY(m_pty.write(box(0xE2, QByteArray(1, 0x01))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ o6Packet(sub, 0) });
    // The number in this frame is one below the packet it brings: 0 is answered with packet 1.
    QVERIFY(m_pty.write(box(0xE4, QByteArray::fromHex("0000"))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ o6Packet(sub, 1) });
    // One of two packets is done, so the bar stands at 50.
    QCOMPARE(dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 50);
    // Value 2 ends the update, where 1 started the transfer. The unit then greets the box with the
    // same ready frame as at start-up.
    QVERIFY(m_pty.write(box(0xE2, QByteArray(1, 0x02))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0x81, QByteArray(1, 0x01)) });
    QVERIFY(!dialog->isVisible());
    QVERIFY(LogCapture::contains(QStringLiteral("End Update Mcu!")));
    // the announcement stopped with the box's ready answer
    QCOMPARE(lineUntilMarker(), QByteArray());
}

// The simulator playing the box (--box 6 --update): the file arrives whole.
void tst_MCUAdapter_Orvan06::firmwareUpdateWithSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    const QString out = ZovTest::rootPath(QStringLiteral("/box-image.bin"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("6"), QStringLiteral("--update"),
                          QStringLiteral("--update-out"), out, QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    // Waits for the last start-up setting, so the update does not begin in the middle of that
    // sequence.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 135 = 0\n"), 10000);

    // 40 * 128 - 30 = 5090 bytes: forty packets, the last with 98 file bytes and 30 fill bytes, so
    // padding is covered too.
    const QByteArray file = o6Firmware(40 * 128 - 30, 3);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/can_app.bin"), file));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(o6ClickUpdate("btnOk"));
    // The box stores whole packets, so its image is the file plus the fill, 5120 bytes, and the
    // checksum is taken over all of it.
    const QByteArray image = file + QByteArray(30, char(0xFF));
    const QByteArray finished = QStringLiteral("update: finished, 40 packets, %1 bytes, crc32 %2\n")
                                        .arg(image.size())
                                        .arg(o6Crc32(image), 8, 16, QLatin1Char('0'))
                                        .toLatin1();
    QTRY_VERIFY2_WITH_TIMEOUT(simOutput.contains(finished), simOutput.right(400).constData(), 60000);
    // The simulator says so once its copy is on disk.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("update: image written to "), 10000);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/box-image.bin")), image);
    // The same ready line was already printed at start-up, so the search begins at the
    // end-of-update line. indexOf gives -1 while the new one has not arrived.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.indexOf("recv type=81 len=1 data=01 check=7C ok start\n",
                                               simOutput.indexOf(finished)) > 0, 10000);
    QTRY_VERIFY(!o6UpdateDialog()->isVisible());
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
ZOV_TEST_MAIN(tst_MCUAdapter_Orvan06)
#include "tst_MCUAdapter_Orvan06.moc"
