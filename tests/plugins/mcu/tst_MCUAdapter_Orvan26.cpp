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
#include "MarkingTranslator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProgressBar>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <termios.h>

// The product libPelmora with McuType 26 in a test root: the box is a
// pseudo-terminal at "/dev/ttyS2", the settings app the real libSetting,
// the reversing camera (app 12) a recording stub. One scenario per process:
// the adapter lives as long as the process.
class tst_MCUAdapter_Orvan26 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp();
    void pickAndCancel();
    void restartSendsStoredChoice();
    void itemTypesWithWords();
    void languageChange();
    void versionText();
    void portDoesNotOpen();
    void withSimulator();
    void decoding_data();
    void decoding();
    void wheelSteps();
    void climate_data();
    void climate();
    void shortFrames_data();
    void shortFrames();
    void soundAndSource();
    void dataSet_data();
    void dataSet();
    void drivenBySimulator();
    void firmwareUpdate();
    void firmwareUpdateWithSimulator();

private:
    // Started once per process, the start-up frames read.
    bool ensureStarted();
    QStringList observe(const QByteArray &frames) { return CarSetBoxTest::observe(m_pty, &m_eventLog, frames); }
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start(bool linkPort = true) { return CarSetBoxTest::start(m_pty, 26, linkPort); }
    // The 2E frames the box got up to the marker frame, each with the time
    // it was read.
    McuWire readFrames(int count) const
    {
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize);
    }
    QByteArray lineUntilMarker() const { return ::lineUntilMarker(m_pty); }
    QStringList settingsPages() const { return SettingPages::titles(); }
    // "name | value[ | no icon]" per row, in row order.
    QStringList rows() const { return SettingPages::carSettingRows(SettingPages::Icons::Checked); }
    QListView *carSettingView() const { return SettingPages::carSettingView(); }
    // Picks option `pick` (-1: Cancel) of the option dialog once it shows,
    // after running `whileOpen`.
    void answerDialog(int pick, std::function<void()> whileOpen = {});

    PtyPair m_pty;
    LogCapture m_log;
    McuEventLog m_eventLog;
};

using namespace CarSetBoxTest;

void tst_MCUAdapter_Orvan26::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovSound")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Kanvio")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Avin")));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    QFile::remove(to);
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to));
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

bool tst_MCUAdapter_Orvan26::ensureStarted()
{
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    app()->installEventFilter(&m_eventLog);
    return start() && readFrames(9).frames.size() == 9;
}

void tst_MCUAdapter_Orvan26::answerDialog(int pick, std::function<void()> whileOpen)
{
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan26_options"), pick, whileOpen);
}

// Start-up with factory defaults for items 7 and 18 and an empty store: the
// start frame, then one setting frame per item in list order, 35 ms apart;
// the page in the settings; the notices of items 7, 8 and 18.
void tst_MCUAdapter_Orvan26::startUp()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0x7=0x1, 0x12=0x2\n"));
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan26 26")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const McuWire wire = readFrames(9);
    QCOMPARE(wire.frames.size(), 9);
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e 81 01 01 7c"));
    QCOMPARE(wire.frames.at(2).toHex(' '), QByteArray("2e a0 02 07 01 55"));
    const int ids[] = { 0, 7, 8, 9, 11, 18, 17, 19 };
    const int values[] = { 0, 1, 0, 0, 0, 2, 0, 0 };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(wire.frames.at(i + 1).toHex(), setting(ids[i], values[i]).toHex());
    // Paced 35 ms apart: the nine frames span eight intervals, of which a
    // busy machine may hide up to two in a late read of the first ones.
    QVERIFY2(wire.times.at(8) - wire.times.at(0) >= 200,
             qPrintable(QStringLiteral("nine frames in %1 ms").arg(wire.times.at(8) - wire.times.at(0))));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501D, 0), notice(0x501E, 1), notice(0x501B, 1) }));

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "Backup Camera | OEM Camera", "Parking Sensor | OFF", "Guideline | ON",
                                   "Backup Detection | KANVIO", "Front Camera | 0FF",
                                   "Parking Sensor View | Aftermarket Parking Sensor View",
                                   "Microphone | AfterMarket Microphone", "Volume Control | Off" }));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/carsetting.ini"))));

    // The page as the user sees it.
    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *pages = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    window->setVisible(true);
    emit pages->clicked(pages->model()->index(settingsPages().indexOf(QStringLiteral("Car Setting")), 0));
    QTRY_VERIFY(carSettingView()->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-setting-page"));
}

// A pick updates row, store, wire and the notice, also with box frames
// arriving while the dialog is open; Cancel changes nothing; picking the
// current option sends it again.
void tst_MCUAdapter_Orvan26::pickAndCancel()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    ZovTest::clearStubLog();
    QListView *view = carSettingView();
    QVERIFY(view);
    const QString store = QStringLiteral("/data/zovcfg/carsetting.ini");

    // Item 18 (row 5), "Aftermarket Parking Sensor View", with a version
    // frame cut in two and a key frame arriving during the pick.
    const QByteArray version = box(0x7F, "BOX-26 V1.2");
    answerDialog(2, [&] {
        m_pty.write(version.left(4));
        QTest::qWait(20);
        m_pty.write(version.mid(4) + box(0x02, QByteArray("\x0A\x01", 2)));
        QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("BOX-26 V1.2\n"));
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-setting-options"));
    });
    emit view->clicked(view->model()->index(5, 0));
    QCOMPARE(rows().at(5), QStringLiteral("Parking Sensor View | Aftermarket Parking Sensor View"));
    QCOMPARE(lineUntilMarker().toHex(' '), setting(18, 2).toHex(' '));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501B, 1) }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem18=2\n"));

    // Cancel: row, store, wire and notices untouched.
    ZovTest::clearStubLog();
    answerDialog(-1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(rows().at(1), QStringLiteral("Parking Sensor | ON"));
    QCOMPARE(lineUntilMarker(), QByteArray());
    QVERIFY(noticesToCamera().isEmpty());

    // Item 7 to OFF, item 18 to OEM: both notices give 0.
    answerDialog(1);
    emit view->clicked(view->model()->index(1, 0));
    answerDialog(1);
    emit view->clicked(view->model()->index(5, 0));
    QCOMPARE(lineUntilMarker().toHex(' '), (setting(7, 1) + setting(18, 1)).toHex(' '));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501D, 0), notice(0x501B, 0) }));
    QCOMPARE(rows().mid(0, 2), QStringList({ "Backup Camera | OEM Camera", "Parking Sensor | OFF" }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem18=1\nSetItem7=1\n"));

    // The current option again: stored and sent again.
    answerDialog(1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(lineUntilMarker().toHex(' '), setting(7, 1).toHex(' '));
}

// The stored choices go out at start-up; a stored index outside the texts
// still goes out and shows no text.
void tst_MCUAdapter_Orvan26::restartSendsStoredChoice()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=7=1\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"),
                               "[General]\nSetItem7=0\nSetItem9=2\nSetItem19=7\n"));
    QVERIFY(start());
    const McuWire wire = readFrames(9);
    QCOMPARE(wire.frames.size(), 9);
    QByteArray expected = box(0x81, QByteArray(1, 1));
    const int ids[] = { 0, 7, 8, 9, 11, 18, 17, 19 };
    const int values[] = { 0, 0, 0, 2, 0, 0, 0, 7 };
    for (int i = 0; i < 8; ++i)
        expected += setting(ids[i], values[i]);
    QCOMPARE(wire.frames.join().toHex(' '), expected.toHex(' '));
    QCOMPARE(rows().at(1), QStringLiteral("Parking Sensor | ON"));
    QCOMPARE(rows().at(3), QStringLiteral("Backup Detection | P Button"));
    QCOMPARE(rows().at(7), QStringLiteral("Volume Control | "));
}

// SettingItemTypes with words among the ids: the words are skipped; an id
// without a name gets a row of empty texts; the list order is kept; items
// off the default list with their last choices.
void tst_MCUAdapter_Orvan26::itemTypesWithWords()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x13, camera, 0x7,, 3 , 0xZZ, 0x0C, 0xA, 0xF\n"
                               "CarSetDefValue=0xA=0xE, 0xF=2\n"));
    QVERIFY(start());
    const McuWire wire = readFrames(7);
    QCOMPARE(wire.frames.join().toHex(' '), (box(0x81, QByteArray(1, 1)) + setting(0x13, 0) + setting(7, 0)
                                             + setting(3, 0) + setting(12, 0) + setting(10, 14)
                                             + setting(15, 2)).toHex(' '));
    QCOMPARE(rows(), QStringList({ "Volume Control | Off", "Parking Sensor | ON", " | ", "Front camera time | 5 s",
                                   "Panoramic Camera | 15", "Right Camera | 12V Active" }));
    // A row without options opens an empty dialog; nothing is sent.
    answerDialog(-1);
    emit carSettingView()->clicked(carSettingView()->model()->index(2, 0));
    QCOMPARE(lineUntilMarker(), QByteArray());
}

// A language change retitles the page, the rows and the extra app titles;
// the stored indexes stay.
void tst_MCUAdapter_Orvan26::languageChange()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    AppendAppTitle(18, QStringLiteral("AV In"));

    MarkingTranslator translator(QStringLiteral("DE "), { "MCUAdapter_Orvan26" });
    QCoreApplication::installTranslator(&translator);
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_RETRANSLATE, 0);
    app()->dispatchZovEvent(&event);

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("DE Car Setting")));
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows().at(0), QStringLiteral("DE Backup Camera | DE OEM Camera"));
    QCOMPARE(rows().at(4), QStringLiteral("DE Front Camera | DE 0FF"));
    QCOMPARE(AppTitleFromAppId(514), QStringLiteral("AV In"));
    QCOMPARE(AppTitleFromAppId(515), QStringLiteral("DE Auto Meter"));
    QCOMPARE(lineUntilMarker(), QByteArray());
    QCoreApplication::removeTranslator(&translator);
}

// The version text lands in "/tmp/mcu_version" as it came, the shell's
// characters included, and nothing runs.
void tst_MCUAdapter_Orvan26::versionText()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1'; reboot; echo '$(touch /tmp/owned) `sync` \"x\" > /tmp/y";
    QVERIFY(m_pty.write(box(0x7F, text)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), text + '\n');
    // A shorter one replaces it whole.
    QVERIFY(m_pty.write(box(0x7F, "V2")));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V2\n"));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/owned")));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// A port that does not open: no page, no frame, no store.
void tst_MCUAdapter_Orvan26::portDoesNotOpen()
{
    QVERIFY(start(false));
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(app()->isPluginLoaded(APP_ID_MCU));
    QVERIFY(!carSettingView());
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    QVERIFY(noticesToCamera().isEmpty());
}

// The box simulator of tools/ on the port: it decodes what the unit sends
// and its version frame reaches the file.
void tst_MCUAdapter_Orvan26::withSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("--link"), port, QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 19 = 0\n"), 10000);
    QVERIFY2(simOutput.contains("recv type=81 len=1 data=01 check=7C ok start\n"), simOutput.constData());
    QVERIFY(simOutput.contains("recv type=A0 len=2 data=0700 check=56 ok setting item 7 = 0\n"));
    QVERIFY(simOutput.indexOf(" ok start") < simOutput.indexOf("setting item 0 = 0"));

    sim.write("version BOX '26' $(x)\n= 7F 41\n");
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("A\n"));
    QVERIFY(simOutput.contains("sent 2E 7F 0D 42 4F 58"));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

// Box frames in, what the main program, the settings and the reversing
// camera get out. The rows run in order in one process: the lights-on flag
// carries from row to row.
void tst_MCUAdapter_Orvan26::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("seen");

    // Keys: internal key frames (state, protocol code); state 0 is a release.
    QTest::newRow("volume up pressed") << frames({ { 0x02, "0101" } }) << 0ull << QStringList{ core(33, "0111") };
    QTest::newRow("volume up held") << frames({ { 0x02, "1102" } }) << 0ull << QStringList{ core(33, "0211") };
    QTest::newRow("release as state 0") << frames({ { 0x02, "0200" } }) << 0ull << QStringList{ core(33, "0312") };
    QTest::newRow("release as state 3") << frames({ { 0x02, "1203" } }) << 0ull << QStringList{ core(33, "0312") };
    QTest::newRow("key table")
            << frames({ { 0x02, "0301" }, { 0x02, "0401" }, { 0x02, "0601" }, { 0x02, "0701" }, { 0x02, "0801" },
                        { 0x02, "0901" }, { 0x02, "0a01" }, { 0x02, "0b01" }, { 0x02, "0c01" }, { 0x02, "0d01" },
                        { 0x02, "0e01" }, { 0x02, "0f01" }, { 0x02, "1001" }, { 0x02, "1901" }, { 0x02, "2201" },
                        { 0x02, "2301" } })
            << 0ull
            << QStringList{ core(33, "0109"), core(33, "0108"), core(33, "0113"), core(33, "0118"), core(33, "0115"),
                            core(33, "0116"), core(33, "0101"), core(33, "0102"), core(33, "0107"), core(33, "0105"),
                            core(33, "010d"), core(33, "010c"), core(33, "0106"), core(33, "0117"), core(33, "0120"),
                            core(33, "0121") };
    QTest::newRow("unknown keys")
            << frames({ { 0x02, "0001" }, { 0x02, "0501" }, { 0x02, "1301" }, { 0x02, "1801" }, { 0x02, "1a01" },
                        { 0x02, "2101" }, { 0x02, "2601" }, { 0x02, "3f01" }, { 0x02, "4201" }, { 0x02, "ff01" } })
            << 0ull << QStringList();
    QTest::newRow("key 24 outside a call") << frames({ { 0x02, "2401" } }) << 0x8ull << QStringList{ core(33, "0117") };
    QTest::newRow("key 24 in a Bluetooth call") << frames({ { 0x02, "2401" } }) << 0x1000000ull
                                                << QStringList{ core(33, "0118") };
    QTest::newRow("key 24 in another call") << frames({ { 0x02, "2400" } }) << 0x2000000ull
                                            << QStringList{ core(33, "0318") };
    QTest::newRow("key 25 shows the meter, every frame")
            << frames({ { 0x02, "2501" }, { 0x02, "2500" } }) << 0ull
            << QStringList{ "app 51001 401->515 0x0 0x0", "app 51001 401->515 0x0 0x0" };

    // Touches: state, x high, x low, y high, y low.
    QTest::newRow("touch press") << frames({ { 0x20, "2301e00101" } }) << 0ull
                                 << QStringList{ core(35, "01012301e0") };
    QTest::newRow("touch move and release")
            << frames({ { 0x20, "1f03570102" }, { 0x20, "1f03570100" } }) << 0ull
            << QStringList{ core(35, "02031f0157"), core(35, "03031f0157") };
    QTest::newRow("touch states above 2") << frames({ { 0x20, "1f03570103" }, { 0x20, "1f035701ff" } }) << 0ull
                                          << QStringList();

    // Car status: lights (night) only on a change, forced sensor display,
    // car volume out of 64 (bit 7: level 0).
    QTest::newRow("lights on") << frames({ { 0x01, "020000" } }) << 0ull
                               << QStringList{ "main 51007 401 0x5004 8" };
    QTest::newRow("lights still on") << frames({ { 0x01, "020000" } }) << 0ull << QStringList();
    QTest::newRow("lights off") << frames({ { 0x01, "000000" }, { 0x01, "000000" } }) << 0ull
                                << QStringList{ "main 51007 401 0x5005 8" };
    QTest::newRow("sensor display forced") << frames({ { 0x01, "04ff00" } }) << 0ull
                                           << QStringList{ camera(401, 0x5026, 1) };
    QTest::newRow("car volume") << frames({ { 0x01, "000015" } }) << 0ull
                                << QStringList{ "app 51009 401->8 0x1013 0x4015" };
    QTest::newRow("car volume bit 7") << frames({ { 0x01, "000095" } }) << 0ull
                                      << QStringList{ "app 51009 401->8 0x1013 0x4000" };
    QTest::newRow("end of forced display") << frames({ { 0x12, "0011" }, { 0x12, "1100" } }) << 0ull
                                           << QStringList{ camera(401, 0x5026, 0) };

    // Parking sensors as levels, doors, steering angle.
    QTest::newRow("rear sensors") << frames({ { 0x04, "0f10a6ff" } }) << 0ull
                                  << QStringList{ camera(401, 0x5019, 0, "  bytes=01020000") };
    QTest::newRow("front sensors") << frames({ { 0x05, "2e4c6a88" } }) << 0ull
                                   << QStringList{ camera(401, 0x5018, 0, "  bytes=03040506") };
    QTest::newRow("doors") << frames({ { 0x06, "40" }, { 0x06, "80" }, { 0x06, "10" }, { 0x06, "20" }, { 0x06, "0f" },
                                       { 0x06, "ff" } })
                           << 0ull
                           << QStringList{ camera(400, 0x501A, 1), camera(400, 0x501A, 2), camera(400, 0x501A, 4),
                                           camera(400, 0x501A, 8), camera(400, 0x501A, 0), camera(400, 0x501A, 15) };
    QTest::newRow("angle")
            << frames({ { 0x0A, "01000a" }, { 0x0A, "000000" }, { 0x0A, "00ff09" }, { 0x0A, "016400" },
                        { 0x0A, "00ffff" } })
            << 0ull
            << QStringList{ camera(401, 0x501C, 0, "  variant=int:-40"), camera(401, 0x501C, 0),
                            camera(401, 0x501C, 0, "  variant=int:39"), camera(401, 0x501C, 0, "  variant=int:-1"),
                            camera(401, 0x501C, 0, "  variant=int:1023") };
    QTest::newRow("types not handled") << frames({ { 0x21, "0101" }, { 0x22, "0101" }, { 0x07, "00" }, { 0xE0, "" } })
                                       << 0ull << QStringList();
}

void tst_MCUAdapter_Orvan26::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, seen);
    QVERIFY(ensureStarted());
    app()->setTag(APP_TAG_APP_STATE, appState);
    QCOMPARE(observe(bytes), seen);
    if (QByteArray(QTest::currentDataTag()) == "car volume") {
        // The settings app's car volume pop-up shows the box's value.
        QWidget *overlay = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String("CarVolumeOverlay") && widget->isVisible())
                overlay = widget;
        }
        QVERIFY(overlay);
        auto *bar = overlay->findChild<QProgressBar *>(QStringLiteral("progressVolume"));
        QVERIFY(bar);
        QCOMPARE(bar->value(), 21);
        QCOMPARE(bar->maximum(), 64);
        QCOMPARE(overlay->findChild<QLabel *>(QStringLiteral("labVolume"))->text(), QStringLiteral("21"));
    }
    if (QByteArray(QTest::currentDataTag()) == "angle")
        QVERIFY(LogCapture::anyContains(QStringLiteral("recv track: -40 2560")));
}

// With a wheel delay of 200 ms, a step repeating the last one sooner is
// dropped; the other direction always goes; a step is always a press.
void tst_MCUAdapter_Orvan26::wheelSteps()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "WhellDelay=200\n"));
    QVERIFY(ensureStarted());
    ZovTest::useTickClock(true);
    struct Step { quint64 at; const char *data; QStringList seen; };
    const Step steps[] = {
        { 1000, "4000", { core(33, "0103") } },
        { 1100, "4001", {} },                      // 100 ms after the last left step
        { 1150, "4101", { core(33, "0104") } },    // the other direction
        { 1200, "4101", {} },
        { 1350, "4102", { core(33, "0104") } },    // 200 ms passed
        { 1360, "4001", { core(33, "0103") } },
        { 1500, "4001", {} },                      // a dropped step does not restart the delay
        { 1560, "4001", { core(33, "0103") } },
    };
    for (const Step &step : steps) {
        ZovTest::tickClockMs() = step.at;
        QCOMPARE(observe(box(0x02, QByteArray::fromHex(step.data))), step.seen);
    }
    ZovTest::useTickClock(false);
}

// The overlay for each climate branch: on/off, AC, circulation, both air
// directions, fan, unit, temperature texts and limits.
void tst_MCUAdapter_Orvan26::climate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("overlay");

    // d0 on ac inner lauto rauto | d1 dir fan | d2 d3 | d4 F acshown circ autoair | d5 d6 | d7 rdir
    QTest::newRow("16.5 C, outer air, auto fan") << QByteArray("80000100" "04" "0000" "00")
                                                 << QString::fromUtf8("on ac=off hidden air=wai dir=auto/auto fan=fengliangauto 16.5°C|LO");
    QTest::newRow("60 F") << QByteArray("80000100" "05" "0000" "00")
                          << QString::fromUtf8("on ac=off hidden air=wai dir=auto/auto fan=fengliangauto 60°F|LO");
    QTest::newRow("limits C") << QByteArray("80001c1f" "00" "0000" "00")
                              << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliangauto 30.0°C|HI");
    QTest::newRow("limits F") << QByteArray("80001c1d" "01" "0000" "00")
                              << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliangauto 87°F|");
    QTest::newRow("code 1D empty") << QByteArray("80001d02" "00" "0000" "00")
                                   << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliangauto |17.0°C");
    QTest::newRow("AC on and shown, inner air") << QByteArray("e0030c0c" "06" "0000" "00")
                                                << QString::fromUtf8("on ac=on air=nei dir=auto/auto fan=fengliang3 22.0°C|22.0°C");
    QTest::newRow("automatic air wins") << QByteArray("e0030c0c" "26" "0000" "00")
                                        << QString::fromUtf8("on ac=on air=autoxunhuan dir=auto/auto fan=fengliang3 22.0°C|22.0°C");
    QTest::newRow("directions") << QByteArray("80a80c0c" "00" "0000" "e0")
                                << QString::fromUtf8("on ac=off hidden air=hidden dir=dir5/dir7 fan=fengliang8 22.0°C|22.0°C");
    QTest::newRow("automatic directions") << QByteArray("98e10c0c" "00" "0000" "20")
                                          << QString::fromUtf8("on ac=off hidden air=hidden dir=auto/auto fan=fengliang1 22.0°C|22.0°C");
    QTest::newRow("fan 9 changes nothing") << QByteArray("80290c0c" "00" "0000" "40")
                                           << QString::fromUtf8("on ac=off hidden air=hidden dir=dir1/dir2 fan=fengliang1 22.0°C|22.0°C");
    QTest::newRow("off") << QByteArray("00020c0c" "00" "0000" "00")
                         << QString::fromUtf8("off ac=off hidden air=hidden dir=auto/auto fan=fengliang2 22.0°C|22.0°C");
}

void tst_MCUAdapter_Orvan26::climate()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, overlay);
    QVERIFY(ensureStarted());
    const QStringList seen = observe(box(0x03, QByteArray::fromHex(data)));
    QCOMPARE(overlayState(), overlay);
    QCOMPARE(seen.size(), 1);
    if (QByteArray(QTest::currentDataTag()) == "AC on and shown, inner air")
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan26-climate"));
}

// Every type with fewer data bytes than it reads is dropped with a debug
// line, and the data-set frame takes exactly two; the whole frame works.
void tst_MCUAdapter_Orvan26::shortFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("status") << 0x01 << QByteArray("040015");
    QTest::newRow("key") << 0x02 << QByteArray("0101");
    QTest::newRow("climate") << 0x03 << QByteArray("e0030c0c06000000");
    QTest::newRow("rear sensors") << 0x04 << QByteArray("0a0a0a0a");
    QTest::newRow("front sensors") << 0x05 << QByteArray("0a0a0a0a");
    QTest::newRow("doors") << 0x06 << QByteArray("f0");
    QTest::newRow("angle") << 0x0A << QByteArray("010010");
    QTest::newRow("end of forced display") << 0x12 << QByteArray("0011");
    QTest::newRow("touch") << 0x20 << QByteArray("2301e00101");
    QTest::newRow("data set") << 0x30 << QByteArray("0c03");
}

void tst_MCUAdapter_Orvan26::shortFrames()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QVERIFY(ensureStarted());
    QWidget *overlay = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("AirConditionDlg"))
            overlay = widget;
    }
    QVERIFY(overlay);
    const QByteArray whole = QByteArray::fromHex(data);
    for (int n = 0; n < whole.size(); ++n) {
        overlay->setVisible(false);
        const QString dropped = QString::asprintf("MCUAdapter_Orvan26: dropped a frame of type 0x%02X with %d data bytes",
                                                  type, n);
        QCOMPARE(observe(box(quint8(type), whole.left(n))), QStringList());
        QVERIFY2(LogCapture::contains(dropped), qPrintable(dropped));
    }
    overlay->setVisible(false);
    QVERIFY(!observe(box(quint8(type), whole)).isEmpty());
    if (type == 0x30) {
        QCOMPARE(observe(box(quint8(type), whole + '\0')), QStringList());
        QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan26: dropped a frame of type 0x30 with 3 data bytes")));
    }
}

// What the settings, the mode app, the app state and show requests make the
// unit send to the box.
void tst_MCUAdapter_Orvan26::soundAndSource()
{
    QVERIFY(ensureStarted());
    auto toMcu = [](quint32 type, quint64 p1, quint64 p2, const QByteArray &frame) {
        ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZovEventType(type));
        event.setParams(p1, p2);
        if (!frame.isEmpty())
            event.setByteArrayParams(frame);
        app()->dispatchZovEvent(&event);
    };
    auto internal = [](quint8 group, quint8 command, const QByteArray &data) {
        return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                                   quint8(data.size()));
    };
    const QByteArray source08 = box(0x82, QByteArray::fromHex("010800000000000000"));

    // Equaliser capped at 20; other lengths and frames cut short ignored.
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("05ff14")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("15")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(17, 81, QByteArray::fromHex("050505")).left(7));
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x83, QByteArray::fromHex("0005141400000000").left(7)).toHex(' '));
    // Mute on, off, without data.
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(19, 83, QByteArray::fromHex("01")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(19, 83, QByteArray::fromHex("00")));
    toMcu(ZOV_EVENT_PROTOCOL, 0, 0, internal(19, 83, QByteArray()));
    QCOMPARE(lineUntilMarker().toHex(' '), (box(0x84, QByteArray::fromHex("a00000")) + box(0x84, QByteArray::fromHex("200000"))
                                            + box(0x84, QByteArray::fromHex("200000"))).toHex(' '));

    // Mode apps: music, CarPlay, CarLife, video, Android Auto (08), DVR (0A).
    for (unsigned modeApp : { 2u, 4u, 5u, 7u, 13u })
        emit app()->modeAppChanged(modeApp, 1);
    emit app()->modeAppChanged(23, 2);
    for (unsigned modeApp : { 1u, 3u, 6u, 9u, 18u })
        emit app()->modeAppChanged(modeApp, 2);
    QCOMPARE(lineUntilMarker().toHex(' '), (source08.repeated(5) + box(0x82, QByteArray::fromHex("010a00000000000000")))
                                                   .toHex(' '));

    // A call coming: the exact bit, set.
    toMcu(ZOV_EVENT_APP_STATE, 0x1000003, 0x1000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x2000003, 0x2000000, QByteArray());
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x1000000, QByteArray());            // call gone
    toMcu(ZOV_EVENT_APP_STATE, 0x3000003, 0x3000000, QByteArray());      // both at once
    toMcu(ZOV_EVENT_APP_STATE, 0x100000b, 0x1000008, QByteArray());      // with the lights
    toMcu(ZOV_EVENT_APP_STATE, 0x4000003, 0x4000000, QByteArray());
    QCOMPARE(lineUntilMarker().toHex(' '), source08.repeated(2).toHex(' '));

    // Show requests: 514 opens the AV input (app 9), 204 goes to the box.
    ZovTest::clearStubLog();
    for (unsigned id : { 514u, 204u, 515u, 513u })
        toMcu(ZOV_EVENT_SHOW_APP, id, 0, QByteArray());
    QCOMPARE(lineUntilMarker().toHex(' '), box(0x82, QByteArray::fromHex("020b0000")).toHex(' '));
    QStringList avin;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("Avin event")))
            avin << line.trimmed();
    }
    QCOMPARE(avin, QStringList{ "Avin event 51001 401 9 0 0" });
}

// The box asks for display data set n: the profile's "vyrdata<n>.ini" is
// installed and the unit reboots, unless it is the set in use, missing, or
// the tool fails.
void tst_MCUAdapter_Orvan26::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("toolRc");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("reboots");

    const QString printenv = QStringLiteral("run fw_printenv change-vyrdata-name");
    const QString tool = QStringLiteral("run change-vyrdata ") + ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata/vyrdata4.ini"));
    QTest::newRow("set in use") << QByteArray("0c03") << 1 << QStringList{ printenv } << false;
    QTest::newRow("no such file") << QByteArray("0c05") << 1 << QStringList{ printenv } << false;
    QTest::newRow("tool fails") << QByteArray("0c04") << 0 << QStringList{ printenv, tool } << false;
    QTest::newRow("not a data-set request") << QByteArray("0b04") << 1 << QStringList() << false;
    QTest::newRow("new set") << QByteArray("0c04") << 1 << QStringList{ printenv, tool, "run sync", "run reboot" }
                             << true;
}

void tst_MCUAdapter_Orvan26::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(int, toolRc);
    QFETCH(QStringList, seen);
    QFETCH(bool, reboots);
    QVERIFY(ensureStarted());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata3.ini"), "lcd 800x480\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata4.ini"), "lcd 1024x600\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata3.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    const int reboots0 = RebootSystemRunCount();
    QCOMPARE(observe(box(0x30, QByteArray::fromHex(data))), seen);
    QCOMPARE(RebootSystemRunCount() - reboots0, reboots ? 1 : 0);
    if (!seen.isEmpty())
        QVERIFY(LogCapture::anyContains(QStringLiteral("Recv change vyrdata name: \"/zovprofile/vyrdata/vyrdata%1.ini\" \"vyrdata3.ini\"")
                                                .arg(quint8(QByteArray::fromHex(data).at(1)))));
}

// The simulator's named commands reach the main program, the camera and the
// overlay, and it prints what the unit sends decoded.
void tst_MCUAdapter_Orvan26::drivenBySimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("26"), QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    app()->installEventFilter(&m_eventLog);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 19 = 0\n"), 10000);

    sim.write("key vol+\nwheel right 2\ntap 291 480\nstatus lights volume 21\nradar rear 10 50 100 200\n"
              "doors C0\nangle -20\nsensorview off\nclimate 22 24.5 fan 4 ac inner dir 3 rdir auto\n"
              "version SIM-DONE\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM-DONE\n"), 10000);
    QStringList keys;
    for (const QString &call : app()->calls)
        keys << call.mid(14);
    auto internal = [](quint8 command, const char *data) {
        const QByteArray bytes = QByteArray::fromHex(data);
        return QString::fromLatin1(makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(bytes.constData()),
                                                       quint8(bytes.size())).toHex());
    };
    QCOMPARE(keys, QStringList({ internal(33, "0111"), internal(33, "0311"), internal(33, "0104"), internal(33, "0104"),
                                 internal(35, "01012301e0"), internal(35, "03012301e0") }));
    QStringList night;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.source == APP_ID_MCU)
            night << QStringLiteral("0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    QCOMPARE(night, QStringList{ "0x5004 8" });
    const QStringList camera = ZovTest::stubLog();
    QVERIFY(camera.contains("Backsight event 51007 401 12 20505 0  bytes=01030400"));
    QVERIFY(camera.contains("Backsight event 51007 400 12 20506 3 "));
    QVERIFY(camera.contains("Backsight event 51007 401 12 20508 0  variant=int:-20"));
    QVERIFY(camera.contains("Backsight event 51007 401 12 20518 0 "));
    QCOMPARE(overlayState(), QString::fromUtf8("on ac=on air=nei dir=dir3/auto fan=fengliang4 22.0°C|24.5°C"));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan26-climate-simulator"));

    // What the unit sends, decoded.
    emit app()->modeAppChanged(2, 1);
    ZovEvent mute(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
    const quint8 on = 1;
    mute.setByteArrayParams(makeProtocolPackage(0, 19, 83, &on, 1));
    app()->dispatchZovEvent(&mute);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains(" ok mute on\n"), 10000);
    QVERIFY2(simOutput.contains("recv type=82 len=9 data=010800000000000000 check=6B ok source 08\n"), simOutput.right(600).constData());
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

namespace {

UpdateDialog *updateDialog()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<UpdateDialog *>(widget))
            return dialog;
    }
    return nullptr;
}

bool clickUpdate(const char *button)
{
    UpdateDialog *dialog = updateDialog();
    auto *widget = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    widget->click();
    return true;
}

QByteArray boxFirmware(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + i / 256 + 5);
    return bytes;
}

QByteArray updatePacket(const QByteArray &file, int number)
{
    QByteArray data = file.mid(number * 128, 128);
    data.append(QByteArray(128 - data.size(), char(0xFF)));
    return box(0xE3, QByteArray(1, char(number >> 8)) + char(number & 0xFF) + data);
}

// The CRC-32 the simulator prints.
quint32 imageCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// A USB disk with "can_app.bin" announced by the application: the question,
// the count every 2000 ms until the box is ready, every packet on request
// with the progress, a data-set request that must not reboot meanwhile, the
// start frame at the end and the dialog gone.
void tst_MCUAdapter_Orvan26::firmwareUpdate()
{
    QVERIFY(ensureStarted());
    const QByteArray file = boxFirmware(300);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/can_app.bin"), file));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    UpdateDialog *dialog = updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
             QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/flashwright/can_app.bin")), file);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan26-update-question"));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(clickUpdate("btnOk"));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0xE1, QByteArray::fromHex("0003")) });
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0xE1, QByteArray::fromHex("0003")) });
    // a coarse timer may fire up to 5 % early
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));

    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(m_pty.write(box(0xE2, QByteArray(1, 0x01))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ updatePacket(file, 0) });
    QVERIFY(m_pty.write(box(0xE4, QByteArray::fromHex("0000"))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ updatePacket(file, 1) });
    QCOMPARE(bar->value(), 33);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan26-update-progress"));

    // the box switches the data set meanwhile: installed, no reboot
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata3.ini"), "lcd 800x480\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata4.ini"), "lcd 1024x600\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata3.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), 1);
    const int reboots = RebootSystemRunCount();
    const QStringList seen = observe(box(0x30, QByteArray::fromHex("0c04")));
    QVERIFY2(seen.contains(QStringLiteral("run change-vyrdata ")
                           + ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata/vyrdata4.ini"))),
             qPrintable(seen.join(QLatin1Char('\n'))));
    QVERIFY(!seen.contains(QStringLiteral("run reboot")));
    QCOMPARE(RebootSystemRunCount(), reboots);

    QVERIFY(m_pty.write(box(0xE4, QByteArray::fromHex("0001"))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ updatePacket(file, 2) });
    QCOMPARE(bar->value(), 66);
    QVERIFY(m_pty.write(box(0xE2, QByteArray(1, 0x02))));
    QCOMPARE(readFrames(1).frames, QList<QByteArray>{ box(0x81, QByteArray(1, 0x01)) });
    QVERIFY(!dialog->isVisible());
    QVERIFY(LogCapture::contains(QStringLiteral("End Update Mcu!")));
}

// The real plugin and the simulator playing the box: a file of a few hundred
// packets arrives whole, by the simulator's checksum and its copy.
void tst_MCUAdapter_Orvan26::firmwareUpdateWithSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    const QString out = ZovTest::rootPath(QStringLiteral("/box-image.bin"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("26"), QStringLiteral("--update"),
                          QStringLiteral("--update-out"), out, QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 19 = 0\n"), 10000);

    const QByteArray file = boxFirmware(300 * 128 - 77);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/can_app.bin"), file));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(clickUpdate("btnOk"));
    const QByteArray image = file + QByteArray(77, char(0xFF));
    const QByteArray finished = QStringLiteral("update: finished, 300 packets, %1 bytes, crc32 %2\n")
                                        .arg(image.size())
                                        .arg(imageCrc32(image), 8, 16, QLatin1Char('0'))
                                        .toLatin1();
    QTRY_VERIFY2_WITH_TIMEOUT(simOutput.contains(finished), simOutput.right(400).constData(), 90000);
    // The simulator says so once its copy is on disk.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("update: image written to "), 10000);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/box-image.bin")), image);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.indexOf("recv type=81 len=1 data=01 check=7C ok start\n",
                                               simOutput.indexOf(finished)) > 0, 10000);
    QTRY_VERIFY(!updateDialog()->isVisible());
    QCOMPARE(simOutput.count("update packet "), 300);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

ZOV_TEST_MAIN(tst_MCUAdapter_Orvan26)
#include "tst_MCUAdapter_Orvan26.moc"
