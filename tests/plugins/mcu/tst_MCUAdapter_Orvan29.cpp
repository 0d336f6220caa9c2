/*
 * Runs the adapter for box type 29 against a pseudo-terminal and checks what comes out: frames to
 * the box, key events, notices to two receivers, touches, files and calls of faked programs. A
 * test calls start(), which makes the adapter, then clear() to drop what the start left behind,
 * then feeds frames through the line or straight into onRecvMcuProtocol(). Frames sent over the
 * line need a wait for their effect, while direct calls are compared at once. Static settings,
 * stored choices and program answers that the start uses have to be in place before start(). The
 * data-driven tests put the adapter back into a known state for each row, because start() keeps an
 * existing adapter.
 */
#include "CarSetBoxTest.h"
#include "AppTagId.h"
#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "StatusBar.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovListView.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/MCUAdapter_Orvan29.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan29 car-setting box (McuType 29) with a pseudo-terminal as the
// box, the settings app (8) and the reversing camera (12) as recording
// stubs, GPIO 37 as files under the root and the recording fakes as "date",
// "fw_printenv", "change-vyrdata" and "reboot". Each scenario runs in its
// own process with its own root: the adapter and the values it compares
// against are process-wide.
class tst_MCUAdapter_Orvan29 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void led();
    void keys_data();
    void keys();
    void heldKey_data();
    void heldKey();
    void longPressByTimer();
    void carStatus_data();
    void carStatus();
    void cameraFlag_data();
    void cameraFlag();
    void clock_data();
    void clock();
    void clockShownOnce();
    void touches();
    void version();
    void dataSet_data();
    void dataSet();
    void dataSetInstall_data();
    void dataSetInstall();
    void shortFrames();
    void radarChoice();
    void storedChoiceAtStart();
    void drivenBySimulator();

private:
    // The cast is unchecked and holds because main() creates a TestHostApp as the application
    // object.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    QList<QByteArray> readFrames(int count) const
    {
        // The line is a byte stream, so RaiseFrame::packageSize is what cuts it into frames;
        // MinSize is the shortest piece worth asking it about.
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize).frames;
    }
    void clear();
    // The notices the box's data became: "camera CODE VALUE[ extras]" for
    // app 12, "main CODE VALUE" for the main program.
    QStringList notices();

    LogCapture m_log;
    PtyPair m_pty;
    // Null until start() succeeds and then kept for the rest of the process; cleanupTestCase()
    // does not delete it.
    MCUAdapter_Orvan29 *m_adapter = nullptr;
    // Made by initTestCase() and deleted by cleanupTestCase().
    KanvioTest::KeyLog *m_keys = nullptr;
};

using namespace CarSetBoxTest;

namespace {

using namespace KanvioTest;

// Expected when a code without a key is released while code 16 is held. Both constants are
// unsigned and are cast back to int where click() takes them.
const unsigned kUnknown = Qt::Key_unknown;
const unsigned kVoice = Qt::Key_VoiceDial;

//   d[0] status bits, d[3] steering, d[4] front, d[5] rear, d[6] doors; the
//   unused bytes carry marks
QByteArray status(int bits, int steering, int front, int rear, int doors)
{
    // No expected result depends on the two marks 0xA5 and 0x5A, so an adapter reading d[1] or
    // d[2] by mistake would show up in the rows.
    return box(0x03, bytes({ bits, 0xA5, 0x5A, steering, front, rear, doors }));
}

QByteArray gpio37(const char *file)
{
    // The text is cut at the first NUL before trimming, because trimmed() removes white space only
    // and a trailing NUL would make the comparison with "out" or "1" fail.
    QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/%1").arg(QLatin1String(file)));
    const int nul = text.indexOf('\0');
    return (nul < 0 ? text : text.left(nul)).trimmed();
}

// A panel-timing frame: every number little-endian 32-bit.
struct Panel {
    // The fields stand in the order in which panelData() writes them. They are unsigned 32-bit so
    // that rows can go past what a signed number holds, such as a width of 2^32 - 1.
    quint32 clock;
    quint32 width, height, hfp, hbp, vfp, vbp, hsw, vsw;
    // These three take one byte each in the frame, after the nine numbers, which makes 9 * 4 + 3 =
    // 39 bytes in all.
    int ihs, ivs, clockPolarity;
};

QByteArray panelData(const Panel &p)
{
    QByteArray d;
    for (quint32 value : { p.clock, p.width, p.height, p.hfp, p.hbp, p.vfp, p.vbp, p.hsw, p.vsw }) {
        // Lowest byte first: a width of 800 is 0x320 and goes out as 20 03 00 00.
        for (int i = 0; i < 4; ++i)
            d.append(char(value >> (8 * i)));
    }
    d.append(char(p.ihs)).append(char(p.ivs)).append(char(p.clockPolarity));
    return d;
}

QString dataSetPath(const QByteArray &data)
{
    // Two upper-case hex digits per data byte, so the 39 bytes of a timing give a file name of 78
    // + 4 = 82 characters. Since the whole data is the name, one changed byte means another file.
    return QStringLiteral("/tmp/") + QString::fromLatin1(data.toHex().toUpper()) + QStringLiteral(".ini");
}

// The values differ from what the box's frames lead to, such as ScreenType=1 against the expected
// 2 and IOE=1 against 0, so a key that was not rewritten is noticed. BusWidth and Dither are in no
// frame and must come through unchanged.
const QByteArray kProfile = "[DISPLAY_INTERFACE]\nScreenType=1\nFormat=3\nBusWidth=24\n"
                            "[LCD_CLOCK]\nCLKPolarity=0\nCLKSource=0\nCLKFreq=0\nCLKDIV1=1\nCLKDIV2=1\n"
                            "[LCD_TIMMING]\nWidth=1\nHeight=1\nIOE=1\nDither=2\n";

} // namespace

void tst_MCUAdapter_Orvan29::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    // The link puts the pseudo-terminal where the adapter opens its serial port, so it has to
    // exist before the first start().
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray()));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio37/direction"), QByteArray()));
    // Starts at 0, so the 1 that led() finds right after the start can only have been written by
    // the adapter.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio37/value"), "0"));
    // The two stubs record the events they get; notices() and the page checks read that record, so
    // without them nothing sent to app 8 or app 12 could be seen.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    // A short delay before the store is written; radarChoice() waits for the file.
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan29::cleanupTestCase()
{
    delete m_keys;
}

bool tst_MCUAdapter_Orvan29::start()
{
    // Rows of a data-driven test share one adapter, so its state carries over from row to row and
    // each test must set its own starting point.
    if (m_adapter)
        return true;
    // A box product: the store writes 100 ms after a change.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    // The tag is set first because the adapter's start may already use the store. The cast gives
    // null when type 29 yields another class, and start() then returns false instead of waiting.
    m_adapter = qobject_cast<MCUAdapter_Orvan29 *>(MCUAdapter::getAdapterInstance(29));
    // The start work ends with the rows filled.
    return m_adapter && QTest::qWaitFor([this] {
        // Two rows, for items 7 and 8. Until they are there the start is still running, and a
        // clear() would be followed by late output.
        return m_adapter->settingList()->listModel()->rowCount() == 2;
    });
}

// Call this after start() and before the action under test. It covers keys, program calls, stub
// records, touches, host events and bytes on the line, but neither files nor the captured log:
// tests that look at /tmp/mcu_version or search for a fresh log line must reset those themselves.
// Scripted answers of the fakes are set before it in several tests and have to survive it.
void tst_MCUAdapter_Orvan29::clear()
{
    m_keys->takeUntilSentinel();
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    // Reading the touches takes them out of the record, so the result is dropped on purpose.
    ZovTest::injectedTouches();
    app()->received.clear();
    m_pty.drain();
}

QStringList tst_MCUAdapter_Orvan29::notices()
{
    // The main program's notices come first and the camera's after them, whatever the order in
    // time, because they are read from two records. Both are emptied at the end, so each call
    // returns only what is new since the last one and polling loops can add the results up.
    QStringList lines;
    for (const TestHostApp::Received &r : app()->received) {
        // The code is printed in hex and the value in decimal; events of other types or from other
        // sources are skipped.
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_MCU)
            lines << QStringLiteral("main 0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    const QString prefix = QStringLiteral("Backsight event 51007 401 12 ");
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList words = line.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The stub writes the code in decimal, and it is turned into hex to match the main
        // program's form: 20509 becomes 0x501d. The remaining words, the value and extras such as
        // "variant=int:39", are kept as they are.
        QStringList out{ QStringLiteral("camera"), QStringLiteral("0x%1").arg(words.value(0).toULongLong(), 0, 16) };
        out << words.mid(1);
        lines << out.join(QLatin1Char(' '));
    }
    app()->received.clear();
    ZovTest::clearStubLog();
    return lines;
}

// The three requests in order at 19200 8N1 and nothing else; the two
// overlay switches to the camera from the factory defaults; the page in the
// settings; the LED an output at 1, its timer running every 500 ms.
void tst_MCUAdapter_Orvan29::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan29 29")));
    // On Linux the master side of a pseudo-terminal reports the settings made on its slave side,
    // so the adapter's port setup can be read here.
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    // A request is 2e, type f1, length 01, the type asked for, and a checksum: the inverted low
    // byte of the sum of type, length and data. For the first one f1 + 01 + 71 = 163 hex, the low
    // byte is 63, and inverted that is 9c.
    const QList<QByteArray> frames = readFrames(3);
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0).toHex(' '), QByteArray("2e f1 01 71 9c"));
    QCOMPARE(frames.at(1).toHex(' '), QByteArray("2e f1 01 04 09"));
    QCOMPARE(frames.at(2).toHex(' '), QByteArray("2e f1 01 30 dd"));
    // Waits before looking at the line again, so that a fourth frame or a repeated request would
    // have time to arrive.
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());

    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);
    // Code 0x501d carries the choice of item 7 and 0x501e that of item 8. The 1 for item 8 comes
    // from the CarSetDefValue entry that main() writes; item 7 is not named there and is 0.
    QCOMPARE(notices(), QStringList({ "camera 0x501d 0", "camera 0x501e 1" }));
    CarSettingList *list = m_adapter->settingList();
    QCOMPARE(list->pageTitle(), QStringLiteral("Car Setting"));
    QCOMPARE(list->itemList(), QList<int>({ 7, 8 }));
    QCOMPARE(list->getSetItemText(7), QStringList({ "Radar", "Off" }));
    QCOMPARE(list->getSetItemText(8), QStringList({ "Trajectory", "On" }));
    QCOMPARE(list->pageLayout()->contentsMargins(), QMargins(25, 0, 20, 0));
    QCOMPARE(m_adapter->qt_metacast("MCUAdapter_Orvan29"), static_cast<void *>(m_adapter));

    // The six slots of the class, in order.
    QStringList slotNames;
    const QMetaObject *meta = m_adapter->metaObject();
    // Starting at methodOffset() leaves out the inherited methods, so the list holds just what the
    // class itself declares, in declaration order. A new signal or slot changes it.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slotNames << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(slotNames, QStringList({ "onRecvMcuProtocol(QByteArray)", "onRecvAppProtocol(QByteArray)",
                                  "onKeyEvent(uint,bool,bool)", "onLongPressTime()", "onLEDTimeout()",
                                  "onItemListViewClicked(QModelIndex)" }));

    auto *ledTimer = m_adapter->findChild<QTimer *>(QStringLiteral("ledTimer"));
    QVERIFY(ledTimer);
    QVERIFY(ledTimer->isActive());
    QCOMPARE(ledTimer->interval(), 500);
    QVERIFY(!ledTimer->isSingleShot());
    QCOMPARE(gpio37("direction"), QByteArray("out"));

    // A language change renames the page; nothing goes to the box.
    ZovTest::clearStubLog();
    // The stub log was cleared just before, so the one line ending in "8 2" must come from this
    // call and not from the start.
    m_adapter->translateApp();
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 2 ")).size(), 1);
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

// 1 from the start, then inverted at every step of the timer, for good.
void tst_MCUAdapter_Orvan29::led()
{
    // Must come before start(). With a period of a minute the timer stays out of the way while the
    // steps below are made by hand.
    MCUAdapter_Orvan29::setLedPeriod(60000);
    QVERIFY(start());
    QCOMPARE(gpio37("direction"), QByteArray("out"));
    QCOMPARE(gpio37("value"), QByteArray("1"));
    QByteArray values;
    for (int step = 0; step < 5; ++step) {
        // Five steps from the starting 1 give 0, 1, 0, 1, 0, collected as "01010".
        m_adapter->onLEDTimeout();
        values += gpio37("value");
    }
    QCOMPARE(values, QByteArray("01010"));

    // The timer itself.
    auto *ledTimer = m_adapter->findChild<QTimer *>(QStringLiteral("ledTimer"));
    // The manual steps ended at 0, so the first change by the timer is to 1. At 200 ms per step
    // the polling of QTRY_COMPARE is quick enough to see each level.
    ledTimer->setInterval(200);
    ledTimer->start();
    QTRY_COMPARE(gpio37("value"), QByteArray("1"));
    QTRY_COMPARE(gpio37("value"), QByteArray("0"));
    QTRY_COMPARE(gpio37("value"), QByteArray("1"));
}

void tst_MCUAdapter_Orvan29::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    const struct {
        int code;
        unsigned key;
    } table[] = {
        { 4, Qt::Key_Home }, { 5, Qt::Key_Back }, { 17, Qt::Key_Up }, { 18, Qt::Key_Down },
        { 19, Qt::Key_Launch5 }, { 20, Qt::Key_Launch6 }, { 32, Qt::Key_ToggleCallHangup },
        { 33, Qt::Key_MediaPrevious }, { 34, Qt::Key_MediaNext }, { 35, Qt::Key_Enter },
        { 36, Qt::Key_VolumeUp }, { 37, Qt::Key_VolumeDown }, { 38, Qt::Key_Mode_switch }, { 39, kVoice },
    };
    // A frame with state 1 and one with state 0 make one press and one release, which together are
    // what click() lists.
    for (const auto &row : table) {
        QTest::addRow("code %d", row.code) << QList<QByteArray>{ keyFrame(row.code, 1), keyFrame(row.code, 0) }
                                           << click(int(row.key));
    }
    // Any state but 0 is a press.
    QTest::newRow("state 7 presses") << QList<QByteArray>{ keyFrame(17, 7), keyFrame(17, 0) } << click(Qt::Key_Up);
    // A repeated press frame is passed on as a second press event, with a single release at the
    // end; compare code 16, where repeats are swallowed.
    QTest::newRow("held, repeated") << QList<QByteArray>{ keyFrame(36, 1), keyFrame(36, 1), keyFrame(36, 0) }
                                    << QStringList{ press(Qt::Key_VolumeUp), press(Qt::Key_VolumeUp),
                                                    release(Qt::Key_VolumeUp) };
    // Codes without a key: nothing.
    for (int code : { 0, 3, 6, 15, 21, 24, 27, 31, 40, 255 })
        QTest::addRow("no key %d", code) << QList<QByteArray>{ keyFrame(code, 1), keyFrame(code, 0) } << QStringList();
    // 25 and 26: a click per frame, whatever the state.
    QTest::newRow("left") << QList<QByteArray>{ keyFrame(25, 1), keyFrame(25, 0) }
                          << click(Qt::Key_Left) + click(Qt::Key_Left);
    // A single frame with state 0 already gives the full click, so the simulator and the box need
    // to send only one frame per tap.
    QTest::newRow("right released") << QList<QByteArray>{ keyFrame(26, 0) } << click(Qt::Key_Right);
    QTest::newRow("right with state 9") << QList<QByteArray>{ keyFrame(26, 9) } << click(Qt::Key_Right);
}

// From the line, no key held.
void tst_MCUAdapter_Orvan29::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    clear();
    QByteArray line;
    for (const QByteArray &frame : frames)
        line += frame;
    // A key frame that always clicks ends the row.
    QVERIFY(m_pty.write(line + keyFrame(26, 0)));
    const QStringList expected = keys + click(Qt::Key_Right);
    // Waits for the number of entries first, then compares the contents, so that a wrong key is
    // reported as a difference and not as a timeout.
    QTRY_COMPARE(m_keys->entries.size(), expected.size());
    QCOMPARE(m_keys->takeUntilSentinel(false), expected);
}

void tst_MCUAdapter_Orvan29::heldKey_data()
{
    // Frames as "code/state"; "fire" is the long-press timer firing.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("short") << QStringList{ "16/1", "16/0" } << click(Qt::Key_Enter);
    QTest::newRow("long") << QStringList{ "16/1", "fire", "16/0" } << click(int(kVoice));
    // The repeats before and after the timer fires neither add a voice key nor turn the final
    // release into an Enter.
    QTest::newRow("long, press repeated") << QStringList{ "16/1", "16/1", "fire", "16/1", "16/0" }
                                          << click(int(kVoice));
    // Without a hold the release of code 16 still gives a whole Enter click, which is also why the
    // last step of "other release ends the hold" gives one.
    QTest::newRow("release alone") << QStringList{ "16/0" } << click(Qt::Key_Enter);
    QTest::newRow("fire without a hold") << QStringList{ "fire" } << QStringList();
    // The presses of 17, 25, 26 and 40 are swallowed, even those of 25 and 26 that otherwise click
    // on every frame, and the release of 16 still counts as short.
    QTest::newRow("other presses while held") << QStringList{ "16/1", "17/1", "25/1", "26/1", "40/1", "16/0" }
                                              << click(Qt::Key_Enter);
    QTest::newRow("other release ends the hold") << QStringList{ "16/1", "34/0", "16/0" }
                                                 << click(Qt::Key_MediaNext) + click(Qt::Key_Enter);
    // The first 25/0 ends the hold and clicks Left, the second comes with no key held and clicks
    // Left by the usual rule, so two clicks result.
    QTest::newRow("left released while held") << QStringList{ "16/1", "25/0", "25/0" }
                                              << click(Qt::Key_Left) + click(Qt::Key_Left);
    // A release during the hold clicks that code's key, and a code outside the table stands for
    // Key_unknown here, although it gives nothing when no key is held.
    QTest::newRow("no key released while held") << QStringList{ "16/1", "40/0" } << click(int(kUnknown));
    // After the voice key the first 17/0 only ends the hold and gives no key of its own; the next
    // 17/1 and 17/0 are an ordinary click of Up.
    QTest::newRow("other release after the long press") << QStringList{ "16/1", "fire", "17/0", "17/1", "17/0" }
                                                        << click(int(kVoice)) + click(Qt::Key_Up);
}

// Code 16: Enter at a short release, the voice key once at the long-press
// time and nothing at its release; while it is held other codes only end
// the hold.
void tst_MCUAdapter_Orvan29::heldKey()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    clear();
    // Found by its object name, so renaming the timer in the adapter breaks this test.
    auto *timer = m_adapter->findChild<QTimer *>(QStringLiteral("longPressTimer"));
    QVERIFY(timer);
    for (const QString &step : steps) {
        if (step == QLatin1String("fire")) {
            // A single-shot timer is no longer active when its slot runs. Stopping it first gives
            // the same situation and keeps the real timeout from arriving later as a second call.
            timer->stop();
            m_adapter->onLongPressTime();
            continue;
        }
        const int code = step.section(QLatin1Char('/'), 0, 0).toInt();
        const int state = step.section(QLatin1Char('/'), 1, 1).toInt();
        // The slot is called directly, so keys are made in step order and the 2000 ms timer has no
        // chance to run out between two steps.
        m_adapter->onRecvMcuProtocol(keyFrame(code, state));
        if (code == 16 && state)
            QCOMPARE(timer->interval(), 2000);
    }
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
    // Each sequence must leave the timer stopped, or a voice key would appear in a later row.
    QVERIFY(!timer->isActive());
    // Back to no key held.
    m_adapter->onRecvMcuProtocol(keyFrame(17, 1));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList{ press(Qt::Key_Up) });
    // Releases Up again so that the next row does not start with a key down; its events are
    // dropped by that row's clear().
    m_adapter->onRecvMcuProtocol(keyFrame(17, 0));
}

// The real timer over the line: a hold past the time gives the voice key
// once, when the time is up; a second hold starts anew.
void tst_MCUAdapter_Orvan29::longPressByTimer()
{
    // Must be set before start(). The waits of 600 ms below are twice this time, enough for a
    // wrongly restarted timer to show itself.
    MCUAdapter_Orvan29::setLongPressDelay(300);
    QVERIFY(start());
    clear();
    for (int round = 0; round < 2; ++round) {
        QVERIFY(m_pty.write(keyFrame(16, 1)));
        // Two entries are the press and release of the voice key. They arrive while code 16 is
        // still held, since no release frame has been sent yet.
        QTRY_COMPARE(m_keys->entries.size(), 2);
        QCOMPARE(m_keys->takeUntilSentinel(false), click(int(kVoice)));
        // The hold has already given its key, so neither this repeated press nor the release may
        // add anything. Only the release makes the next round's press a new hold.
        QVERIFY(m_pty.write(keyFrame(16, 1) + keyFrame(16, 0)));
        QVERIFY(ZovTest::passTimers(600));
        QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    }
    // A short press on the line.
    QVERIFY(m_pty.write(keyFrame(16, 1) + keyFrame(16, 0)));
    QTRY_COMPARE(m_keys->entries.size(), 2);
    // Waits past the long-press time after the short press: a timer left running by the release
    // would add a voice key here.
    QVERIFY(ZovTest::passTimers(600));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Enter));
}

void tst_MCUAdapter_Orvan29::carStatus_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("seen");

    // Steering byte 0x80 is the middle position, angle 0.
    const QByteArray zero = status(0, 0x80, 0, 0, 0);
    // 0xFB sets every status bit except 0x04, the only one that counts for the lights, and the
    // angle 0x10 is not reported while the camera is hidden.
    QTest::newRow("nothing changed") << false << QList<QByteArray>{ zero, status(0xFB, 0x10, 0, 0, 0) }
                                     << QStringList();
    // 0x07 adds two other bits to 0x04, so the lights are still on and no second notice follows.
    QTest::newRow("lights on, once") << false
                                     << QList<QByteArray>{ status(0x04, 0x80, 0, 0, 0), status(0x07, 0x80, 0, 0, 0) }
                                     << QStringList{ "main 0x5004 8" };
    QTest::newRow("lights on and off") << false
                                       << QList<QByteArray>{ status(0x04, 0x80, 0, 0, 0), zero }
                                       << QStringList{ "main 0x5004 8", "main 0x5005 8" };
    QTest::newRow("angle, camera hidden") << false << QList<QByteArray>{ status(0, 0xFF, 0, 0, 0) } << QStringList();
    // The expected angles follow (byte - 0x80) * 40 / 128, cut toward zero: 0xFF gives 127 * 40 /
    // 128 = 39, 0x00 gives -40, 0xC0 gives 20, and 0x81 and 0x7F both give 0. Angle 0 appears
    // without a variant in the stub's line. The second 0xFF is reported again, as the angle is not
    // compared with the last one.
    QTest::newRow("angles, camera shown")
            << true
            << QList<QByteArray>{ status(0, 0x80, 0, 0, 0), status(0, 0xFF, 0, 0, 0), status(0, 0xFF, 0, 0, 0),
                                  status(0, 0x00, 0, 0, 0), status(0, 0xC0, 0, 0, 0), status(0, 0x40, 0, 0, 0),
                                  status(0, 0x81, 0, 0, 0), status(0, 0x7F, 0, 0, 0) }
            << QStringList{ "camera 0x501c 0", "camera 0x501c 0 variant=int:39", "camera 0x501c 0 variant=int:39",
                            "camera 0x501c 0 variant=int:-40", "camera 0x501c 0 variant=int:20",
                            "camera 0x501c 0 variant=int:-20", "camera 0x501c 0", "camera 0x501c 0" };
    // Each byte holds four two-bit values, lowest pair first, and 0, 1, 2, 3 become 0, 5, 3, 1.
    // 0x1B is 00 01 10 11, so from the low end 3, 2, 1, 0 give 01 03 05 00. The second, equal
    // frame gives no notice.
    QTest::newRow("front radar bit pairs")
            << false << QList<QByteArray>{ status(0, 0x80, 0x1B, 0, 0), status(0, 0x80, 0x1B, 0, 0) }
            << QStringList{ "camera 0x5018 0 bytes=01030500" };
    // 0xE4 holds the same pairs the other way round, 0, 1, 2, 3 from the low end, which gives 00
    // 05 03 01. The return to zero is a change and is reported too.
    QTest::newRow("rear radar, then clear")
            << false << QList<QByteArray>{ status(0, 0x80, 0, 0xE4, 0), status(0, 0x80, 0, 0xE4, 0), zero }
            << QStringList{ "camera 0x5019 0 bytes=00050301", "camera 0x5019 0 bytes=00000000" };
    QTest::newRow("both radars") << false << QList<QByteArray>{ status(0, 0x80, 0xFF, 0x55, 0) }
                                 << QStringList{ "camera 0x5018 0 bytes=01010101", "camera 0x5019 0 bytes=05050505" };
    // Only the low four bits count: 0x3F is reported as 15 once, 0x10 as 0 and 0x05 as 5.
    QTest::newRow("doors") << false
                           << QList<QByteArray>{ status(0, 0x80, 0, 0, 0x3F), status(0, 0x80, 0, 0, 0x3F),
                                                 status(0, 0x80, 0, 0, 0x10), status(0, 0x80, 0, 0, 0x05) }
                           << QStringList{ "camera 0x501a 15", "camera 0x501a 0", "camera 0x501a 5" };
    // The frame of a status with all parts changed gives its camera notices in the order angle,
    // front, rear, doors; 0x81 leaves door value 1.
    QTest::newRow("everything at once")
            << true << QList<QByteArray>{ status(0x04, 0x00, 0x02, 0x08, 0x81) }
            << QStringList{ "main 0x5004 8", "camera 0x501c 0 variant=int:-40", "camera 0x5018 0 bytes=03000000",
                            "camera 0x5019 0 bytes=00030000", "camera 0x501a 1" };
}

// Each value is reported when it changes; the angle on every frame while
// the camera is shown. Each row starts from a status of zeros.
void tst_MCUAdapter_Orvan29::carStatus()
{
    QFETCH(bool, camera);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, seen);
    QVERIFY(start());
    // The arguments are the present states and the changed bits. Bit 0x4 changed and now clear
    // hides the camera, so the status of zeros that follows is taken without an angle notice.
    m_adapter->zovAppStateChange(0, 0x4);
    m_adapter->onRecvMcuProtocol(status(0, 0x80, 0, 0, 0));
    clear();
    // Done after clear(), so that the angles counted start with the row's own frames.
    if (camera)
        m_adapter->zovAppStateChange(0x4 | 0x3, 0x4);
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    // The main program's notices first: they come in their own list.
    QStringList got = notices();
    QCOMPARE(got, seen.filter(QStringLiteral("main ")) + seen.filter(QStringLiteral("camera ")));
}

void tst_MCUAdapter_Orvan29::cameraFlag_data()
{
    // (states, changed) pairs in order.
    QTest::addColumn<QList<quint64>>("changes");
    QTest::addColumn<bool>("shown");

    // Each pair is the states after the change and the mask of changed bits, so 0x7, 0x4 reads as
    // bit 0x4 changed and now set.
    QTest::newRow("shown") << QList<quint64>{ 0x7, 0x4 } << true;
    QTest::newRow("shown, then hidden") << QList<quint64>{ 0x7, 0x4, 0x3, 0x4 } << false;
    QTest::newRow("with another bit") << QList<quint64>{ 0x7, 0x5 } << false;
    // The mask 0x6 contains the camera bit but is not equal to 0x4, so the clear bit in the states
    // is ignored and the camera stays shown.
    QTest::newRow("hidden with another bit") << QList<quint64>{ 0x7, 0x4, 0x1, 0x6 } << true;
    QTest::newRow("other bits only") << QList<quint64>{ 0x4, 0x8, 0xFFFF, 0x3 } << false;
    QTest::newRow("changed 0x4, bit clear") << QList<quint64>{ 0x3, 0x4 } << false;
}

// Only a change of exactly the camera bit moves the flag; the angle follows.
void tst_MCUAdapter_Orvan29::cameraFlag()
{
    QFETCH(QList<quint64>, changes);
    QFETCH(bool, shown);
    QVERIFY(start());
    m_adapter->zovAppStateChange(0, 0x4);
    clear();
    for (int i = 0; i + 1 < changes.size(); i += 2)
        m_adapter->zovAppStateChange(changes.at(i), changes.at(i + 1));
    QCOMPARE(m_adapter->cameraShown(), shown);
    // All parts but the angle are zero, so a shown camera gives exactly one notice: (0xC0 - 0x80)
    // * 40 / 128 = 20.
    m_adapter->onRecvMcuProtocol(status(0, 0xC0, 0, 0, 0));
    QCOMPARE(notices(), shown ? QStringList{ "camera 0x501c 0 variant=int:20" } : QStringList());
}

void tst_MCUAdapter_Orvan29::clock_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("tag");   // -1: not set

    // The data is flags, year since 2000, month, day, hour, minute, second. The rows fit a 12-hour
    // flag in the lowest bit of the first byte: 0 and 2 give tag 0, 0xFF gives 1.
    QTest::newRow("24-hour") << bytes({ 0, 26, 12, 14, 15, 4, 59 }) << QStringList{ "date -s 2026-12-14 15:04:59 -u" }
                             << 0;
    QTest::newRow("12-hour") << bytes({ 0xFF, 0, 1, 1, 0, 0, 0 }) << QStringList{ "date -s 2000-01-01 00:00:00 -u" }
                             << 1;
    QTest::newRow("February 29") << bytes({ 2, 28, 2, 29, 23, 59, 59 })
                                 << QStringList{ "date -s 2028-02-29 23:59:59 -u" } << 0;
    // 2028 is a leap year and 2027 is not, so the date is checked against the calendar and not
    // just against 31 days. This and the following rows set the 12-hour flag, and the expected -1
    // shows that the tag is not touched either.
    QTest::newRow("February 29 of 2027") << bytes({ 1, 27, 2, 29, 0, 0, 0 }) << QStringList() << -1;
    QTest::newRow("month 13") << bytes({ 1, 26, 13, 14, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("day 0") << bytes({ 1, 26, 12, 0, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("hour 24") << bytes({ 1, 26, 12, 14, 24, 4, 59 }) << QStringList() << -1;
    QTest::newRow("second 60") << bytes({ 1, 26, 12, 14, 15, 4, 60 }) << QStringList() << -1;
}

// The time set without the hardware clock, the 12-hour flag in its tag; a
// clock out of range changes nothing and runs nothing.
void tst_MCUAdapter_Orvan29::clock()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, dates);
    QFETCH(int, tag);
    QVERIFY(start());
    clear();
    // An invalid value takes the place of any earlier tag, so "not set" can be told from 0 and 1.
    app()->setTag(APP_TAG_CLOCK_12H, QVariant());
    QVERIFY(m_pty.write(box(0x04, data)));
    if (!dates.isEmpty())
        QTRY_COMPARE(dateCalls(), dates);
    // The extra wait is there to catch a second call of "date", and for the rejected clocks it is
    // the only wait.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(dateCalls(), dates);
    const QVariant value = app()->getTag(APP_TAG_CLOCK_12H);
    QCOMPARE(value.isValid() ? value.toInt() : -1, tag);
}

// The status bar's clock is switched on by the first good clock frame only.
void tst_MCUAdapter_Orvan29::clockShownOnce()
{
    QVERIFY(start());
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    bar->setTimeVisible(false);
    // Month 13 is rejected and does not count as the first good frame: the one after it still
    // switches the clock on.
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 13, 1, 0, 0, 0 })));
    QVERIFY(!bar->isTimeVisible());
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 12, 14, 15, 4, 59 })));
    QVERIFY(bar->isTimeVisible());
    // The bar is hidden again by hand, so the next good frame would turn it on if the adapter did
    // so more than once.
    bar->setTimeVisible(false);
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 12, 14, 15, 5, 0 })));
    QVERIFY(!bar->isTimeVisible());
}

// Raw points on a 4096 scale to the window: a release before any press,
// press, moves, release, press again.
void tst_MCUAdapter_Orvan29::touches()
{
    // The screen of this run (ZOV_TEST_SCREEN), before the box scales to it.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start());
    clear();
    const QSize size = ZovApplication::getAppWindowSize();
    // Data is the state followed by x and y, high byte first. Any state but 0 is a touch: 7 gives
    // a move here.
    auto touch = [](int state, int x, int y) { return box(0x05, bytes({ state, x >> 8, x & 0xFF, y >> 8, y & 0xFF })); };
    // Scaling is value * size / 4096 with the fraction dropped. At 800x480 the point 2048, 1024
    // becomes 400, 120 and 4095, 4095 becomes 799, 479, so the largest raw value stays inside the
    // window. The press or move distinction comes from the touch before, not from the frame.
    QVERIFY(m_pty.write(touch(0, 2048, 2048) + touch(1, 2048, 1024) + touch(1, 4095, 4095) + touch(7, 0, 1)
                        + touch(0, 9, 9) + touch(1, 1024, 3072)));
    QStringList records;
    // Reading the touches empties their record, so every poll adds the new ones to what earlier
    // polls found.
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 6);
    QStringList expected;
    if (size == QSize(800, 480))
        expected = QStringList{ "release", "press 400 120", "move 799 479", "move 0 0", "release", "press 200 360" };
    else if (size == QSize(1280, 720))
        expected = QStringList{ "release", "press 640 180", "move 1279 719", "move 0 0", "release", "press 320 540" };
    else
        QFAIL("a screen size without a table");
    QCOMPARE(records, expected);
}

// "V<number>_<year><month><day>" in its file, written without a shell; the
// log line names the date's parts.
void tst_MCUAdapter_Orvan29::version()
{
    QVERIFY(start());
    clear();
    // The year, month and day are bytes 2 to 4 and the version is bytes 6 to 8, high byte first:
    // 01 02 03 is 66051. Month and day are not padded, so month 1 and day 12 give 2026112.
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 0x27, 0x22, 26, 1, 12, 0x60, 0x01, 0x02, 0x03 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V66051_2026112\n"));
    QVERIFY(LogCapture::lines().contains(
            QStringLiteral("MCUAdapter_Orvan29: box version 66051, built year 2026 month 1 day 12")));
    // The highest values: year byte 255 gives 2255 and FF FF FF gives 16777215. The two bytes
    // after the nine that are read have no effect.
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 0, 0, 255, 12, 31, 0, 0xFF, 0xFF, 0xFF, 0x27, 0x22 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V16777215_22551231\n"));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

void tst_MCUAdapter_Orvan29::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("values");   // "GROUP/Key=value", empty: nothing written

    // Expected in every written data set, whatever the frame says. The entries are split at
    // spaces, so no value in these lists may contain one.
    const QString fixed = QStringLiteral("DISPLAY_INTERFACE/ScreenType=2 DISPLAY_INTERFACE/Format=7 LCD_TIMMING/IOE=0");
    auto expect = [&fixed](const char *text) {
        return (fixed + QLatin1Char(' ') + QLatin1String(text)).split(QLatin1Char(' '));
    };
    // Of the divider pairs giving one clock, the one Qt's sort leaves first:
    // 33 MHz is 330 MHz / 5 / 2, 69.6 MHz is 696 MHz / 5 / 2, 49.7 MHz is
    // 696 MHz / 14 / 1; the slowest clock is 330 MHz / 15 / 7.
    QTest::newRow("800x480 at 33 MHz, source 1")
            << panelData({ 33000000, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_CLOCK/CLKPolarity=0 LCD_TIMMING/Width=800 LCD_TIMMING/Height=480 LCD_TIMMING/HFP=210 "
                      "LCD_TIMMING/HBP=46 LCD_TIMMING/VFP=22 LCD_TIMMING/VBP=23 LCD_TIMMING/HSW=1 "
                      "LCD_TIMMING/VSW=1 LCD_TIMMING/IHS=1 LCD_TIMMING/IVS=0");
    QTest::newRow("1024x600 at 69.6 MHz, source 0")
            << panelData({ 69600000, 1024, 600, 160, 140, 12, 20, 20, 3, 1, 0, 1 })
            << expect("LCD_CLOCK/CLKSource=0 LCD_CLOCK/CLKFreq=0 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_CLOCK/CLKPolarity=0 LCD_TIMMING/Width=1024 LCD_TIMMING/Height=600 LCD_TIMMING/HFP=160 "
                      "LCD_TIMMING/HBP=140 LCD_TIMMING/VFP=12 LCD_TIMMING/VBP=20 LCD_TIMMING/HSW=20 "
                      "LCD_TIMMING/VSW=3 LCD_TIMMING/IHS=0 LCD_TIMMING/IVS=1");
    // Also the upper limits that are still accepted: 1024 for the porches and HSW, 255 for VSW.
    // 696 MHz / 14 is 49714285.7, the clock asked for without its fraction.
    QTest::newRow("1280x720 at 49.7 MHz, polarity bytes 2, 255, 2")
            << panelData({ 49714285, 1280, 720, 1024, 0, 1024, 0, 1024, 255, 2, 255, 2 })
            << expect("LCD_CLOCK/CLKSource=0 LCD_CLOCK/CLKFreq=0 LCD_CLOCK/CLKDIV1=14 LCD_CLOCK/CLKDIV2=1 "
                      "LCD_CLOCK/CLKPolarity=1 LCD_TIMMING/Width=1280 LCD_TIMMING/Height=720 LCD_TIMMING/HFP=1024 "
                      "LCD_TIMMING/HBP=0 LCD_TIMMING/VFP=1024 LCD_TIMMING/VBP=0 LCD_TIMMING/HSW=1024 "
                      "LCD_TIMMING/VSW=255 LCD_TIMMING/IHS=1 LCD_TIMMING/IVS=1");
    // A clock of 1 Hz is below all that can be made and gets the slowest, about 3.14 MHz, instead
    // of being refused. 4096 is the largest size accepted.
    QTest::newRow("4096x4096 at the lowest clock, clock polarity 255")
            << panelData({ 1, 4096, 4096, 0, 0, 0, 0, 0, 0, 1, 1, 255 })
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=15 LCD_CLOCK/CLKDIV2=7 "
                      "LCD_CLOCK/CLKPolarity=1 LCD_TIMMING/Width=4096 LCD_TIMMING/Height=4096 LCD_TIMMING/HFP=0 "
                      "LCD_TIMMING/HBP=0 LCD_TIMMING/VFP=0 LCD_TIMMING/VBP=0 LCD_TIMMING/HSW=0 "
                      "LCD_TIMMING/VSW=0 LCD_TIMMING/IHS=0 LCD_TIMMING/IVS=0");

    const QByteArray good = panelData({ 33000000, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 });
    QTest::newRow("38 bytes") << good.left(38) << QStringList();
    // A byte past the timing is not read but names the file.
    QTest::newRow("40 bytes")
            << good + '\0'
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_CLOCK/CLKPolarity=0 LCD_TIMMING/Width=800 LCD_TIMMING/Height=480 LCD_TIMMING/HFP=210 "
                      "LCD_TIMMING/HBP=46 LCD_TIMMING/VFP=22 LCD_TIMMING/VBP=23 LCD_TIMMING/HSW=1 "
                      "LCD_TIMMING/VSW=1 LCD_TIMMING/IHS=1 LCD_TIMMING/IVS=0");
    // Its name is too long to be a file's.
    QTest::newRow("255 bytes") << good + QByteArray(255 - 39, 'A') << QStringList();
    QTest::newRow("no bytes") << QByteArray() << QStringList();
    QTest::newRow("width 0") << panelData({ 33000000, 0, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 }) << QStringList();
    QTest::newRow("height 4097") << panelData({ 33000000, 800, 4097, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
                                 << QStringList();
    QTest::newRow("width 2^32 - 1") << panelData({ 33000000, 0xFFFFFFFFu, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
                                    << QStringList();
    QTest::newRow("HBP 1025") << panelData({ 33000000, 800, 480, 210, 1025, 22, 23, 1, 1, 0, 1, 0 })
                              << QStringList();
    QTest::newRow("VSW 256") << panelData({ 33000000, 800, 480, 210, 46, 22, 23, 1, 256, 0, 1, 0 }) << QStringList();
    QTest::newRow("clock 0") << panelData({ 0, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 }) << QStringList();
    QTest::newRow("clock 2^31") << panelData({ 0x80000000u, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
                                << QStringList();
    QTest::newRow("clock 2^32 - 1") << panelData({ 0xFFFFFFFFu, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
                                    << QStringList();
    // The fastest clock is 696 MHz with both dividers at 1; unlike a clock that is too low, one
    // that is too high is refused.
    QTest::newRow("clock above the fastest") << panelData({ 700000000, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 })
                                             << QStringList();
}

// The profile's data set with the box's values, saved under the frame's hex
// name; the profile itself and its other keys kept. The data set in use is
// this one: it is written again but not installed.
void tst_MCUAdapter_Orvan29::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, values);
    QVERIFY(start());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    const QString path = dataSetPath(data);
    QFile::remove(ZovTest::rootPath(path));
    // The fake names this row's own file as the data set in use, which is what keeps the adapter
    // from installing it.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"),
                        "change-vyrdata-name=" + QFileInfo(path).fileName().toLatin1() + '\n');
    clear();
    // Every row waits for the same version text, so a file left by the row before would end the
    // wait too early.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    const int reboots = RebootSystemRunCount();

    // The version frame follows in the same write and marks the end: once its file is there, the
    // data set frame before it has been handled. This also works for rows where the data set is
    // refused and leaves no trace.
    QVERIFY(m_pty.write(box(0x30, data) + box(0x71, bytes({ 0, 0, 1, 1, 1, 0, 0, 0, 1 }))));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V1_200111\n"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/zovprofile/vyrdata.ini")), kProfile);
    QCOMPARE(RebootSystemRunCount(), reboots);
    if (values.isEmpty()) {
        QVERIFY(!QFile::exists(ZovTest::rootPath(path)));
        // A refused frame does not even ask which data set is in use.
        QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
        return;
    }
    QVERIFY(QFile::exists(ZovTest::rootPath(path)));
    ZovIniConfig written(ZovTest::rootPath(path), 0);
    // Each entry is cut at "=" into key and value and put together again with the value read from
    // the file, so a failure shows the key along with both values.
    for (const QString &entry : values)
        QCOMPARE(entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                         + written.value(entry.section(QLatin1Char('='), 0, 0)).toString(),
                 entry);
    QCOMPARE(written.value(QStringLiteral("DISPLAY_INTERFACE/BusWidth")).toString(), QStringLiteral("24"));
    QCOMPARE(written.value(QStringLiteral("LCD_TIMMING/Dither")).toString(), QStringLiteral("2"));
    // The name in use is asked for once, and neither change-vyrdata nor a reboot follows.
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ { "fw_printenv", "change-vyrdata-name" } }));
}

void tst_MCUAdapter_Orvan29::dataSetInstall_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<int>("extra");    // data bytes after the 39 of the timing
    QTest::addColumn<int>("toolRc");   // change-vyrdata: 1 is success
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("reboot");

    QTest::newRow("installed") << true << 0 << 1 << false << true;
    QTest::newRow("40 bytes installed") << true << 1 << 1 << false << true;
    QTest::newRow("tool fails") << true << 0 << 0 << false << false;
    QTest::newRow("no profile") << false << 0 << 1 << false << false;
    QTest::newRow("not written") << true << 0 << 1 << true << false;
    // 39 + 216 = 255 data bytes, the most a one-byte length can announce. The save fails because
    // of the name, without the folder used by "not written".
    QTest::newRow("255 bytes, name too long") << true << 255 - 39 << 1 << true << false;
}

// Another data set in use: the new one is installed and the unit rebooted,
// unless the tool fails; without a profile, or when the file cannot be
// written, nothing is installed.
void tst_MCUAdapter_Orvan29::dataSetInstall()
{
    QFETCH(bool, profile);
    QFETCH(int, extra);
    QFETCH(int, toolRc);
    QFETCH(bool, saveFails);
    QFETCH(bool, reboot);
    QVERIFY(start());
    QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata.ini")));
    if (profile)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    QByteArray data = panelData({ 51200000, 1024, 600, 160, 140, 12, 20, 20, 3, 0, 0, 0 });
    // The bytes run from 0xA0 to 0xAF and start over; they matter only as part of the file name.
    for (int i = 0; i < extra; ++i)
        data.append(char(0xA0 + i % 16));
    const QString path = dataSetPath(data);
    // The path depends on the data alone, so rows with the same number of extra bytes share it.
    // Both a file and a folder left from an earlier row have to go.
    QFile::remove(ZovTest::rootPath(path));
    QDir(ZovTest::rootPath(path)).removeRecursively();
    // A folder where the file would go: the save fails (a name too long
    // fails by itself).
    if (saveFails && extra == 0)
        QVERIFY(QDir().mkpath(ZovTest::rootPath(path)));
    LogCapture::clear();
    // Another name than this row's file, so the new data set counts as not yet in use.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata2.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    clear();
    const int reboots = RebootSystemRunCount();

    // Called directly, so saving, the program calls and the reboot request are done when it
    // returns and can be compared without a wait.
    m_adapter->onRecvMcuProtocol(box(0x30, data));
    QCOMPARE(QFileInfo(ZovTest::rootPath(path)).isFile(), profile && !saveFails);
    QCOMPARE(LogCapture::anyContains(QStringLiteral("cannot write the display data set")), saveFails);
    QList<QStringList> calls;
    // The name is asked for only after the file has been written. A failing tool still appears in
    // the list, but "sync" and "reboot" do not follow it.
    if (profile && !saveFails) {
        calls << QStringList{ "fw_printenv", "change-vyrdata-name" }
              << QStringList{ "change-vyrdata", ZovTest::rootPath(path) };
    }
    if (reboot)
        calls << QStringList{ "sync" } << QStringList{ "reboot" };
    QCOMPARE(ZovTest::fakeCalls(), calls);
    // The counter runs for the whole process, so only the difference belongs to this row.
    QCOMPARE(RebootSystemRunCount() - reboots, reboot ? 1 : 0);
}

// Frames shorter than their type reads, or whose length byte promises more
// than they hold, do nothing; other types are ignored.
void tst_MCUAdapter_Orvan29::shortFrames()
{
    QVERIFY(start());
    // Takes the three start requests off the line first; otherwise one arriving after clear()
    // would fail the check for an empty line at the end.
    QCOMPARE(readFrames(3).size(), 3);
    // With the camera shown, every status frame that is accepted reports its angle, so a short one
    // taken by mistake cannot go unnoticed.
    m_adapter->zovAppStateChange(0x4, 0x4);
    clear();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    // Codes 25 and 16 without a state byte would click or start a hold if they were read. The
    // frames cut with left() keep their length byte: the clock one announces 7 data bytes and
    // holds 6, the key one announces 2 and holds 1. Type 0x06 carries valid key data under an
    // unknown type.
    const QList<QByteArray> frames = {
        box(0x02, bytes({ 25 })), box(0x02, QByteArray()), box(0x02, bytes({ 16 })),
        box(0x03, bytes({ 4, 0, 0, 0xFF, 0xFF, 0xFF })), box(0x04, bytes({ 0, 26, 12, 14, 15, 4 })),
        box(0x05, bytes({ 1, 8, 0, 8 })), box(0x71, bytes({ 3, 7, 26, 5, 9, 0, 1, 2 })),
        box(0x30, panelData({ 33000000, 800, 480, 210, 46, 22, 23, 1, 1, 0, 1, 0 }).left(20)),
        box(0x04, bytes({ 0, 26, 12, 14, 15, 4, 59 })).left(9), box(0x02, bytes({ 25, 1 })).left(4),
        box(0x03, bytes({ 4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF })).left(8),
        box(0x06, bytes({ 25, 1 })), box(0xF1, bytes({ 0x71 })), box(0x7F, "V1"),
        QByteArray(), QByteArray("\x2e"), QByteArray("\x2e\x02"),
    };
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    QCOMPARE(ZovTest::injectedTouches(), QStringList());
    QCOMPARE(notices(), QStringList());
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version"))));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

// "On" for "Radar": the notice goes to the camera at once, the choice into
// the store; the box gets nothing.
void tst_MCUAdapter_Orvan29::radarChoice()
{
    QVERIFY(start());
    QCOMPARE(readFrames(3).size(), 3);
    clear();
    ZovListView *view = m_adapter->settingList()->listView();
    QVERIFY(view);
    // The answer is prepared before the click, because the dialog runs inside the emit and the
    // notice is checked right after it. The number is the index of the option: 0 is Off, 1 is On,
    // -1 cancels.
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan29_options"), 1);
    emit view->clicked(view->model()->index(0, 0));
    QCOMPARE(notices(), QStringList{ "camera 0x501d 1" });
    QCOMPARE(m_adapter->settingList()->getSetItemText(7), QStringList({ "Radar", "On" }));
    // Only the item that was chosen is stored; item 8 keeps its default and gets no line yet. The
    // file follows after the save delay, so it is waited for.
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")),
                 QByteArray("[General]\nSetItem7=1\n"));

    // "Off" for "Trajectory"; Cancel changes nothing.
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan29_options"), 0);
    emit view->clicked(view->model()->index(1, 0));
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan29_options"), -1);
    emit view->clicked(view->model()->index(0, 0));
    // Covers both clicks above: one notice for "Trajectory" and none for the cancelled "Radar"
    // dialog.
    QCOMPARE(notices(), QStringList{ "camera 0x501e 0" });
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")),
                 QByteArray("[General]\nSetItem7=1\nSetItem8=0\n"));
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

// The store radarChoice leaves: both choices go to the camera at start.
void tst_MCUAdapter_Orvan29::storedChoiceAtStart()
{
    // Written before start(), which reads it. Both values are the opposite of the defaults seen in
    // startUp(), so neither can come from the factory settings.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem7=1\nSetItem8=0\n"));
    QVERIFY(start());
    QCOMPARE(notices(), QStringList({ "camera 0x501d 1", "camera 0x501e 0" }));
    QCOMPARE(m_adapter->settingList()->getSetItemText(7), QStringList({ "Radar", "On" }));
    QCOMPARE(m_adapter->settingList()->getSetItemText(8), QStringList({ "Trajectory", "Off" }));
}

// mcu-sim --box 29 plays the box: it answers the requests and sends keys,
// status and touches.
void tst_MCUAdapter_Orvan29::drivenBySimulator()
{
    MCUAdapter_Orvan29::setLongPressDelay(300);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    // The panel answer arrives soon after the start and leads to an install, so the profile and
    // the fakes' answers must be ready before it.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata2.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), 1);
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("29"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator puts its own terminal at the adapter's device path. start() has to wait for
    // that, or the adapter would open the earlier link and its requests would not reach the
    // simulator.
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());

    // The requests answered: version, clock, and the 800x480 panel, which
    // becomes a data set that is installed.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok request panel"), 10000);
    QVERIFY(output.contains("ok request version"));
    QVERIFY(output.contains("ok request clock"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V66051_2026121\n"),
                              10000);
    // The reboot call is the last step of the install, so waiting for it and a little longer lets
    // clear() drop all of the start's output.
    QTRY_VERIFY_WITH_TIMEOUT(ZovTest::fakeCalls().contains(QStringList{ "reboot" }), 10000);
    QCOMPARE(dateCalls().size(), 1);
    QVERIFY(dateCalls().first().startsWith(QStringLiteral("date -s ")));
    QVERIFY(ZovTest::passTimers(200));
    clear();

    sim.write("key next\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_MediaNext));
    // The box's left or right frame is a whole click: one frame per tap.
    sim.write("key left\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    // Gives a second frame for the same tap time to arrive, which would show as a second click.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Left));
    // Held for 800 ms against a long-press time of 300 ms, so the voice key comes while the key is
    // still down.
    sim.write("key enter hold 800\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    // Waits for the simulator to report the release frame: type 02, length 02, code 10 hex, which
    // is 16, and state 00. The check below then also covers the release, which must add nothing.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("2E 02 02 10 00"), 10000);
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(int(kVoice)));

    m_adapter->zovAppStateChange(0x4, 0x4);
    sim.write("status lights on angle -20 front 1 3 5 0 rear 0 0 0 1 doors 0x05\n");
    QStringList seen;
    // notices() returns only what is new, so the parts are added up until all five are there.
    QTRY_VERIFY_WITH_TIMEOUT((seen += notices()).size() >= 5, 10000);
    QCOMPARE(seen, QStringList({ "main 0x5004 8", "camera 0x501c 0 variant=int:-20", "camera 0x5018 0 bytes=01030500",
                                 "camera 0x5019 0 bytes=00000001", "camera 0x501a 5" }));

    sim.write("tap 2048 2048\n");
    QStringList records;
    QTRY_COMPARE_WITH_TIMEOUT((records += ZovTest::injectedTouches()).size(), 2, 10000);
    const QSize size = ZovApplication::getAppWindowSize();
    QCOMPARE(records, QStringList({ QStringLiteral("press %1 %2").arg(size.width() / 2).arg(size.height() / 2),
                                    QStringLiteral("release") }));

    // Ends the simulator in an orderly way; the wait keeps the process object from being destroyed
    // while the program still runs.
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens
    // it; the factory default of "Trajectory", there before the
    // application object reads the factory settings; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            || !ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0x8=0x1\n")
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    // Declared before the test object, so the application object outlives it and is still there
    // when the test's members are destroyed.
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan29 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan29.moc"
