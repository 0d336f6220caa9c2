/*
 * Plays the key box to the adapter and compares what the adapter does in answer: key events,
 * injected touches, notices to the host, camera events, fake program calls and files under the
 * test root. Frames reach it in two ways: as bytes through the pseudo-terminal, which also covers
 * the framing, or straight into onRecvMcuProtocol(), where effects can be checked as soon as the
 * call returns. initTestCase() lays out the line and the GPIO files before start() creates the
 * adapter. Tests call start() first and, in most cases, clear() next, so that the recorders hold
 * only what the test itself causes. The adapter lives on between the rows of a test, so the camera
 * flag and similar state carry over from row to row.
 */
#include "CarSetBoxTest.h"
#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan13.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <termios.h>

// The Orvan13 key box (McuType 13) with a pseudo-terminal as the box, the
// reversing camera (app 12) as a stub, GPIO 102 as files under the root,
// the recording fakes as "date", "fw_printenv", "change-vyrdata" and
// "reboot", and the test's clock behind GetTickCountMs(). Each scenario runs
// in its own process: the adapter and its state are process-wide.
class tst_MCUAdapter_Orvan13 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void keys_data();
    void keys();
    void longPress_data();
    void longPress();
    void headlights();
    void steering_data();
    void steering();
    void cameraFlag();
    void clock_data();
    void clock();
    void touches();
    void output();
    void dataSet_data();
    void dataSet();
    void dataSetInstall_data();
    void dataSetInstall();
    void version();
    void shortFrames();
    void drivenBySimulator();

private:
    // The unchecked cast holds because main() creates the application object as a TestHostApp.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    void clear();
    // The smallest frame size and the length rule both come from RaiseFrame, so the adapter's
    // output is cut into frames by the box's own framing.
    QList<QByteArray> readFrames(int count) const
    {
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize).frames;
    }

    LogCapture m_log;
    PtyPair m_pty;
    // Set by the first start() and reused afterwards; this class never deletes it.
    MCUAdapter_Orvan13 *m_adapter = nullptr;
    // Created at the end of initTestCase() and deleted in cleanupTestCase().
    KanvioTest::KeyLog *m_keys = nullptr;
};

using namespace CarSetBoxTest;

namespace {

using namespace KanvioTest;

// A status frame has four data bytes: the flag bits come first and the steering position last. The
// two between are sent as 0.
QByteArray status(int bits, int steer)
{
    return box(0x03, bytes({ bits, 0, 0, steer }));
}

// The text is cut at the first NUL before it is trimmed, so a value stored as "1", as "1" with a
// newline or as "1" with a terminating NUL reads the same.
QByteArray gpio102(const char *file)
{
    QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio102/%1").arg(QLatin1String(file)));
    const int nul = text.indexOf('\0');
    return (nul < 0 ? text : text.left(nul)).trimmed();
}

// The notices the adapter sent to the main program, as "0x5004 8".
QStringList mainNotices()
{
    // The host receives other events too; those from another source or of another type are
    // skipped. The first parameter is printed in hex and the second in decimal, so a state bit
    // 0x10 would read as 16.
    QStringList notices;
    for (const TestHostApp::Received &r : static_cast<TestHostApp *>(ZovApplication::instance())->received) {
        if (r.source == APP_ID_MCU && r.type == ZOV_EVENT_NOTIFY)
            notices << QStringLiteral("0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    return notices;
}

QStringList cameraLines()
{
    return logLines(QStringLiteral("Backsight event"));
}

// A display-timing frame's data: 32 bytes, numbers big-endian; the unused
// bytes carry marks.
struct Timing {
    quint32 clock;
    int width, height, hfp, hsw, hbp, ihs, vfp, vsw, vbp, ivs, polarity;
};

// Bytes 23 to 25 and 27 to 31 keep the filler 0x5A, so a reader that is off by some bytes picks up
// a wrong number rather than a harmless 0. A width of 800 (0x0320) is stored as 0x03 at 5 and 0x20
// at 6.
QByteArray timingData(const Timing &t)
{
    QByteArray d(32, char(0x5A));
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    d[0] = char(0x07);
    // The shift runs 24, 16, 8, 0, so the highest byte comes first: 33000000 is 0x01F78A40 and
    // fills bytes 1 to 4 with 01 F7 8A 40.
    for (int i = 0; i < 4; ++i)
        d[1 + i] = char(t.clock >> (24 - 8 * i));
    put16(5, t.width);
    put16(7, t.height);
    put16(9, t.hfp);
    put16(11, t.hsw);
    put16(13, t.hbp);
    d[15] = char(t.ihs);
    put16(16, t.vfp);
    put16(18, t.vsw);
    put16(20, t.vbp);
    d[22] = char(t.ivs);
    d[26] = char(t.polarity);
    return d;
}

// 32 bytes give 64 upper-case hex digits. Longer data is cut to its first 32 bytes; shorter data
// gives a shorter name, which the tests use only to check that no such file appears.
QString dataSetPath(const QByteArray &data)
{
    return QStringLiteral("/tmp/") + QString::fromLatin1(data.left(32).toHex().toUpper()) + QStringLiteral(".ini");
}

// ScreenType, Format, IOE, the dividers and the size start with values that the expected results
// do not contain, so one left unwritten shows. Dither has no counterpart in the frame and must
// come through unchanged.
const QByteArray kProfile = "[DISPLAY_INTERFACE]\nScreenType=1\nFormat=3\nBusWidth=24\n"
                            "[LCD_CLOCK]\nCLKPolarity=0\nCLKSource=0\nCLKFreq=0\nCLKDIV1=1\nCLKDIV2=1\n"
                            "[LCD_TIMMING]\nWidth=1\nHeight=1\nIOE=1\nDither=2\n";

} // namespace

// The order matters: the clock, the line and the GPIO files must be in place before the first
// start() opens them. A failing QVERIFY leaves the function at once, so the later steps can count
// on the earlier ones.
void tst_MCUAdapter_Orvan13::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    ZovTest::useTickClock(true);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray()));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio102/direction"), QByteArray()));
    // The pin starts as "1" and its direction empty, so the "0" and "out" that startUp() finds can
    // only have been written by the adapter.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio102/value"), "1"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan13::cleanupTestCase()
{
    // If initTestCase() ended early, the pointer is still null and the delete does nothing.
    delete m_keys;
    ZovTest::useTickClock(false);
}

// Only the first call in a process creates the adapter; later rows return at once and go on with
// the same object and its state.
bool tst_MCUAdapter_Orvan13::start()
{
    if (m_adapter)
        return true;
    // The cast gives null if number 13 yields an adapter of another class, and start() then
    // returns false. The 200 ms passed below leave room for the delayed start work, so its frames
    // are out when start() returns.
    m_adapter = qobject_cast<MCUAdapter_Orvan13 *>(MCUAdapter::getAdapterInstance(13));
    // The start work runs 50 ms after the line opened.
    return m_adapter && m_adapter->isInited() && ZovTest::passTimers(200);
}

// Empties the recorders but leaves the adapter's own state as it is. Anything a test needs from
// the start work must be read before this call.
void tst_MCUAdapter_Orvan13::clear()
{
    m_keys->takeUntilSentinel();
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    // Called for its side effect: fetching the recorded touches takes them out, so the returned
    // list can be dropped.
    ZovTest::injectedTouches();
    app()->received.clear();
    // Throws away the frames the adapter has sent so far, the four start frames among them.
    m_pty.drain();
}

// 19200 8N1; the four start frames in order, nothing after them; GPIO 102
// an output at 0.
void tst_MCUAdapter_Orvan13::startUp()
{
    // There is no clear() after this, since it would drain the very frames that are checked below.
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan13 13")));
    termios tio;
    // Both ends of a pseudo-terminal share one set of line settings on Linux, so the master shows
    // what the adapter set on its end.
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    // The mask covers the size, parity and stop bits together; being equal to CS8 alone means no
    // parity and one stop bit.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    const QList<QByteArray> frames = readFrames(4);
    QCOMPARE(frames.size(), 4);
    // The last byte is the inverted sum of the type, length and data bytes: 0x81 + 0x01 + 0x01 =
    // 0x83, inverted 0x7C. In the next frame 0xF1 + 0x01 + 0x71 = 0x163, of which the low byte
    // 0x63 gives 0x9C.
    QCOMPARE(frames.at(0).toHex(' '), QByteArray("2e 81 01 01 7c"));
    QCOMPARE(frames.at(1).toHex(' '), QByteArray("2e f1 01 71 9c"));
    QCOMPARE(frames.at(2).toHex(' '), QByteArray("2e f1 01 04 09"));
    QCOMPARE(frames.at(3).toHex(' '), QByteArray("2e f1 01 0b 02"));
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
    QCOMPARE(gpio102("direction"), QByteArray("out"));
    QCOMPARE(gpio102("value"), QByteArray("0"));
}

// Code 16 is not in the table because its key depends on how long it is held; it has rows of its
// own below and a test on the clock in longPress().
void tst_MCUAdapter_Orvan13::keys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("keys");

    const struct {
        int code;
        int key;   // 0: none
    } table[] = {
        { 4, Qt::Key_Home }, { 5, Qt::Key_Back }, { 11, Qt::Key_VoiceDial }, { 17, Qt::Key_Up },
        { 18, Qt::Key_Down }, { 19, Qt::Key_MediaPrevious }, { 20, Qt::Key_MediaNext }, { 25, Qt::Key_Left },
        { 26, Qt::Key_Right }, { 0, 0 }, { 6, 0 }, { 15, 0 }, { 21, 0 }, { 255, 0 },
    };
    // Each row sends a press and a release. Codes with key 0 expect an empty list, so they also
    // prove that an unknown code is swallowed on both.
    for (const auto &row : table) {
        QTest::addRow("code %d", row.code) << keyFrame(row.code, 1) + keyFrame(row.code, 0)
                                           << (row.key ? click(row.key) : QStringList());
    }
    // Any state but 0 is a press; presses pass as they come.
    QTest::newRow("state 7 presses") << keyFrame(18, 7) + keyFrame(18, 0) << click(Qt::Key_Down);
    // A second press without a release between is passed on as a second press, and one release
    // ends both.
    QTest::newRow("held") << keyFrame(17, 1) + keyFrame(17, 1) + keyFrame(17, 0)
                          << QStringList{ press(Qt::Key_Up), press(Qt::Key_Up), release(Qt::Key_Up) };
    // Key 16 released at once: Enter at the release.
    QTest::newRow("code 16 tapped") << keyFrame(16, 1) + keyFrame(16, 0) << click(Qt::Key_Enter);
    // Another key while 16 is down waits for its release, and ends the wait.
    QTest::newRow("code 17 during 16") << keyFrame(16, 1) + keyFrame(17, 1) + keyFrame(17, 0) + keyFrame(16, 0)
                                       << click(Qt::Key_Up) + click(Qt::Key_Enter);
    // Code 99 has no key, so it adds nothing of its own, and key 16 still gives its Enter at the
    // release.
    QTest::newRow("unknown code during 16") << keyFrame(16, 1) + keyFrame(99, 1) + keyFrame(99, 0) + keyFrame(16, 0)
                                            << click(Qt::Key_Enter);
}

// From the line: the key table, presses and releases passed through at once.
void tst_MCUAdapter_Orvan13::keys()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    clear();
    QVERIFY(m_pty.write(line));
    // Waits until the expected number of keys has come. With an empty list this passes at once, so
    // it is the 200 ms below that give an unwanted key time to show up before the lists are
    // compared.
    QTRY_COMPARE(m_keys->entries.size(), keys.size());
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
}

void tst_MCUAdapter_Orvan13::longPress_data()
{
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<QStringList>("atTime");      // keys by the time held
    QTest::addColumn<QStringList>("atRelease");   // keys at the release

    // 1999 and 2000 lie on the two sides of the limit: the first must still count as a tap, the
    // second already as a long press.
    QTest::newRow("1999 ms") << 1999 << QStringList() << click(Qt::Key_Enter);
    QTest::newRow("2000 ms") << 2000 << click(Qt::Key_VoiceDial) << QStringList();
    QTest::newRow("10 s") << 10000 << click(Qt::Key_VoiceDial) << QStringList();
}

// Key 16 on the test's clock: Enter when let go within 2000 ms, the voice
// dial once when held that long and nothing at its release; repeated
// presses while held do not restart the time.
void tst_MCUAdapter_Orvan13::longPress()
{
    QFETCH(int, heldMs);
    QFETCH(QStringList, atTime);
    QFETCH(QStringList, atRelease);
    QVERIFY(start());
    clear();
    // The timer is looked up by its object name among the adapter's children, so a change of that
    // name in the adapter must be made here too.
    auto *timer = m_adapter->findChild<QTimer *>(QStringLiteral("longPressTimer"));
    QVERIFY(timer);

    m_adapter->onRecvMcuProtocol(keyFrame(16, 1));
    QVERIFY(timer->isActive());
    // The time is added in two parts around a repeated press. For 1999 the integer division gives
    // 999 and then 1000. Passing timers must not move this clock, or the 1999 ms row would go over
    // the limit.
    ZovTest::tickClockMs() += heldMs / 2;
    QVERIFY(ZovTest::passTimers(200));
    // If this repeat restarted the time, the 2000 ms row would have only 1000 ms behind it at the
    // end and the voice dial would not come. In the 10 s row the limit is already passed here, and
    // the repeat must not dial again.
    m_adapter->onRecvMcuProtocol(keyFrame(16, 1));
    ZovTest::tickClockMs() += heldMs - heldMs / 2;
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), atTime);
    m_adapter->onRecvMcuProtocol(keyFrame(16, 0));
    QCOMPARE(m_keys->takeUntilSentinel(false), atRelease);
    // After the release the timer must be stopped whichever way the press ended.
    QVERIFY(!timer->isActive());

    // The next press starts afresh.
    m_adapter->onRecvMcuProtocol(keyFrame(16, 1));
    m_adapter->onRecvMcuProtocol(keyFrame(16, 0));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Enter));
}

// App-state bit 0x8 added once when the lights come on, removed once when
// they go off, synchronously to the main program.
void tst_MCUAdapter_Orvan13::headlights()
{
    QVERIFY(start());
    clear();
    // The adapter starts with the lights taken as off, so a first frame without bit 0x04 is no
    // change and sends no notice. The lists are compared right after each call, with no timers
    // passed between.
    m_adapter->onRecvMcuProtocol(status(0x00, 0x80));
    QCOMPARE(mainNotices(), QStringList());
    m_adapter->onRecvMcuProtocol(status(0x04, 0x80));
    QCOMPARE(mainNotices(), QStringList({ "0x5004 8" }));
    // 0xFF still contains bit 0x04, and so does the next frame with another steering position: the
    // lights stay on and no second notice may follow.
    m_adapter->onRecvMcuProtocol(status(0xFF, 0x80));
    m_adapter->onRecvMcuProtocol(status(0x04, 0x10));
    QCOMPARE(mainNotices(), QStringList({ "0x5004 8" }));
    // 0xFB has every bit but 0x04, so this shows that the other bits do not count as lights. The
    // frame after it repeats "off" and must stay silent.
    m_adapter->onRecvMcuProtocol(status(0xFB, 0x80));
    m_adapter->onRecvMcuProtocol(status(0x00, 0x80));
    QCOMPARE(mainNotices(), QStringList({ "0x5004 8", "0x5005 8" }));
}

void tst_MCUAdapter_Orvan13::steering_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("angle");

    // The rows fit (position - 0x80) * 40 / 128, cut toward zero: 0xC0 gives 64 * 40 / 128 = 20
    // and 0xFF gives 39.7, so 39. 0x7C gives -1.25 and must become -1; rounding down would make it
    // -2.
    QTest::newRow("0xC0") << 0xC0 << 20;
    QTest::newRow("0x40") << 0x40 << -20;
    QTest::newRow("0x80") << 0x80 << 0;
    QTest::newRow("0xFF") << 0xFF << 39;
    QTest::newRow("0x00") << 0x00 << -40;
    QTest::newRow("0x81") << 0x81 << 0;
    QTest::newRow("0x7F") << 0x7F << 0;
    QTest::newRow("0x84") << 0x84 << 1;
    QTest::newRow("0x7C") << 0x7C << -1;
}

// The angle as an int to the camera, only while it shows.
void tst_MCUAdapter_Orvan13::steering()
{
    QFETCH(int, position);
    QFETCH(int, angle);
    QVERIFY(start());
    // The earlier row left the camera flag on, so it is switched off first: the backsight bit is
    // named as changed but is missing from the states.
    m_adapter->zovAppStateChange(0x3, APP_STATE_BACKSIGHT);
    clear();
    m_adapter->onRecvMcuProtocol(status(0, position));
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(cameraLines(), QStringList());

    m_adapter->zovAppStateChange(0x3 | APP_STATE_BACKSIGHT, APP_STATE_BACKSIGHT);
    m_adapter->onRecvMcuProtocol(status(0, position));
    // The stub shows an int 0, the event's default, as no variant.
    const QString line = QStringLiteral("Backsight event 51007 401 12 20508 0 ")
            + (angle ? QStringLiteral(" variant=int:%1").arg(angle) : QString());
    // The whole list is compared, so the frame sent while the camera was off must not turn up late
    // either. For a nonzero angle two spaces stand before "variant", one from each part of the
    // text.
    QTRY_COMPARE(cameraLines(), QStringList({ line }));
}

// The camera flag follows only changes of bit 0x4 alone.
void tst_MCUAdapter_Orvan13::cameraFlag()
{
    QVERIFY(start());
    clear();
    const struct {
        quint64 states;
        quint64 changed;
        bool sent;
    } steps[] = {
        { 0x4 | 0x8, 0x4 | 0x8, false },   // together with another bit: kept off
        { 0x4, 0x4, true },
        { 0x0, 0x8, true },                // another bit: kept on
        { 0x0, 0x4 | 0x1, true },
        { 0x0, 0x4, false },
    };
    int expected = 0;
    // The flag carries over from step to step and the log is not emptied between them, so the
    // expected count is a running total: 0, 1, 2, 3, 3. In the fourth step bit 0x4 is gone from
    // the states, yet the flag stays on because bit 0x1 changed with it.
    for (const auto &step : steps) {
        m_adapter->zovAppStateChange(step.states, step.changed);
        m_adapter->onRecvMcuProtocol(status(0, 0xC0));
        if (step.sent)
            ++expected;
        // Gives an unwanted event time to arrive; without it the steps that expect no new line
        // could pass too early.
        QVERIFY(ZovTest::passTimers(100));
        QCOMPARE(cameraLines().size(), expected);
    }
}

void tst_MCUAdapter_Orvan13::clock_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("tag");   // -1: not set

    // The data bytes are the 12-hour flag, the year counted from 2000, month, day, hour, minute
    // and second. Any of the values 0xFF and 1 stands for a set flag in these rows, but the tag
    // shows it only when the date is valid.
    QTest::newRow("24-hour") << bytes({ 0, 24, 3, 15, 10, 20, 30 }) << QStringList{ "date -s 2024-03-15 10:20:30 -u" }
                             << 0;
    QTest::newRow("12-hour") << bytes({ 0xFF, 0, 1, 1, 0, 0, 0 }) << QStringList{ "date -s 2000-01-01 00:00:00 -u" }
                             << 1;
    // The flag byte is 1 in the three bad rows while the tag must stay unset, so a frame with an
    // impossible date or time is dropped whole, not applied in part.
    QTest::newRow("month 13") << bytes({ 1, 26, 13, 14, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("February 30") << bytes({ 1, 26, 2, 30, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("second 60") << bytes({ 1, 26, 12, 14, 15, 4, 60 }) << QStringList() << -1;
}

// The time set without the hardware clock, the 12-hour flag in its tag, the
// status bar's clock switched on at the first good frame only.
void tst_MCUAdapter_Orvan13::clock()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, dates);
    QFETCH(int, tag);
    QVERIFY(start());
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    // The adapter switches the clock on once in its life, and it lives through all rows. The
    // "24-hour" row comes first and sees that; the "12-hour" row is good too but finds the bar
    // hidden again by the line below and must leave it so.
    const bool firstGood = !dates.isEmpty() && QByteArray(QTest::currentDataTag()) == "24-hour";
    bar->setTimeVisible(false);
    clear();
    // An invalid variant unsets the tag, so a value from the row before cannot pass for a new one.
    app()->setTag(APP_TAG_CLOCK_12H, QVariant());
    m_adapter->onRecvMcuProtocol(box(0x04, data));
    QCOMPARE(dateCalls(), dates);
    const QVariant value = app()->getTag(APP_TAG_CLOCK_12H);
    QCOMPARE(value.isValid() ? value.toInt() : -1, tag);
    QCOMPARE(bar->isTimeVisible(), firstGood);
}

// Raw points on a 4096 scale to the 800x480 window: press, moves, release
// at the last position.
void tst_MCUAdapter_Orvan13::touches()
{
    // The screen of this run (ZOV_TEST_SCREEN), before the box scales to it.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start());
    clear();
    QCOMPARE(ZovApplication::getAppWindowSize(), QSize(800, 480));
    auto touch = [](int state, int x, int y) { return box(0x05, bytes({ state, x >> 8, x & 0xFF, y >> 8, y & 0xFF })); };
    // Each coordinate is sent high byte first and scaled as value * size / 4096, rounded down:
    // 1024 gives 1024 * 800 / 4096 = 200 and 4095 gives 799, still inside the window. A repeated
    // state 1 while down counts as a move, and the 0, 0 sent with the release is not used as a
    // position.
    QVERIFY(m_pty.write(touch(1, 2048, 2048) + touch(1, 1024, 3072) + touch(2, 4095, 4095) + touch(0, 0, 0)
                        + touch(1, 0, 0)));
    QStringList records;
    // Each fetch hands over only the touches since the last one, so they are collected across the
    // retries.
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 5);
    QCOMPARE(records, QStringList({ "press 400 240", "move 200 360", "move 799 479", "release", "press 0 0" }));
}

// 0x00 low, 0x10 high; anything else leaves the pin.
void tst_MCUAdapter_Orvan13::output()
{
    QVERIFY(start());
    const struct {
        int byte;
        // Each byte that must be ignored follows one that set the pin, so a wrong write would
        // show. 0x11 contains the bit of 0x10 and still leaves the pin at 0: the whole byte is
        // compared, not a bit.
        const char *value;
    } steps[] = { { 0x10, "1" }, { 0x01, "1" }, { 0xFF, "1" }, { 0x00, "0" }, { 0x11, "0" }, { 0x10, "1" } };
    for (const auto &step : steps) {
        m_adapter->onRecvMcuProtocol(box(0x09, bytes({ step.byte })));
        QCOMPARE(gpio102("value"), QByteArray(step.value));
    }
}

void tst_MCUAdapter_Orvan13::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("values");   // "GROUP/Key=value", empty: nothing written

    const QString fixed = QStringLiteral("DISPLAY_INTERFACE/ScreenType=2 DISPLAY_INTERFACE/Format=7 LCD_TIMMING/IOE=0");
    // Puts the three values that do not depend on the frame in front of the row's own and splits
    // the text at the spaces, so an entry must not contain a space.
    auto expect = [&fixed](const char *text) {
        return (fixed + QLatin1Char(' ') + QLatin1String(text)).split(QLatin1Char(' '));
    };
    // The frequency is written as ten times the clock, and the dividers undo it: 330000000 / (5 *
    // 2) = 33000000. The polarity byte 2 becomes CLKPolarity 1.
    const QByteArray good = timingData({ 33000000, 800, 480, 210, 1, 46, 0, 22, 1, 23, 1, 2 });
    QTest::newRow("800x480 at 33 MHz")
            << good
            << expect("LCD_CLOCK/CLKPolarity=1 LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 "
                      "LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 LCD_TIMMING/Width=800 LCD_TIMMING/Height=480 "
                      "LCD_TIMMING/HFP=210 LCD_TIMMING/HSW=1 LCD_TIMMING/HBP=46 LCD_TIMMING/IHS=0 "
                      "LCD_TIMMING/VFP=22 LCD_TIMMING/VSW=1 LCD_TIMMING/VBP=23 LCD_TIMMING/IVS=1");
    // At this clock CLKSource and CLKFreq are 0 while the dividers stay the same. The flags are
    // translated, not copied: polarity 1 gives 0 here, and the vertical sync byte 2 gives IVS 0
    // where 1 gave 1.
    QTest::newRow("1024x600 at 69.6 MHz")
            << timingData({ 69600000, 1024, 600, 160, 20, 140, 1, 12, 3, 20, 2, 1 })
            << expect("LCD_CLOCK/CLKPolarity=0 LCD_CLOCK/CLKSource=0 LCD_CLOCK/CLKFreq=0 "
                      "LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 LCD_TIMMING/Width=1024 LCD_TIMMING/Height=600 "
                      "LCD_TIMMING/HFP=160 LCD_TIMMING/HSW=20 LCD_TIMMING/HBP=140 LCD_TIMMING/IHS=1 "
                      "LCD_TIMMING/VFP=12 LCD_TIMMING/VSW=3 LCD_TIMMING/VBP=20 LCD_TIMMING/IVS=0");
    // Longer frames: named by their first 32 bytes.
    QTest::newRow("255 bytes") << good + QByteArray(223, char(0xEE))
                               << expect("LCD_CLOCK/CLKPolarity=1 LCD_TIMMING/Width=800 LCD_TIMMING/VBP=23");
    // One byte short of the 32 that are needed. The two rows after it have full length but a zero
    // width or clock, and that alone must keep the file from being written.
    QTest::newRow("31 bytes") << good.left(31) << QStringList();
    QTest::newRow("width 0") << timingData({ 33000000, 0, 480, 210, 1, 46, 0, 22, 1, 23, 1, 2 }) << QStringList();
    QTest::newRow("clock 0") << timingData({ 0, 800, 480, 210, 1, 46, 0, 22, 1, 23, 1, 2 }) << QStringList();
}

// The profile's data set with the box's values, saved under "/tmp/" with
// the hex of the first 32 data bytes; the profile itself kept. The data set
// in use is this one: nothing is switched.
void tst_MCUAdapter_Orvan13::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, values);
    QVERIFY(start());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    const QString path = dataSetPath(data);
    // A file left from an earlier row would make the checks for existence meaningless.
    QFile::remove(ZovTest::rootPath(path));
    // The environment names the very file this frame leads to, so the adapter finds its data set
    // already in use. The scripted answer has to outlast clear(), which is there to empty the
    // record of calls.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"),
                        "change-vyrdata-name=" + QFileInfo(path).fileName().toLatin1() + '\n');
    clear();

    m_adapter->onRecvMcuProtocol(box(0x0B, data));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/zovprofile/vyrdata.ini")), kProfile);
    if (values.isEmpty()) {
        QVERIFY(!QFile::exists(ZovTest::rootPath(path)));
        // Bad data must be turned away before the environment is even asked.
        QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
        return;
    }
    QCOMPARE(QFileInfo(path).fileName().size(), 64 + 4);
    QVERIFY(QFile::exists(ZovTest::rootPath(path)));
    ZovIniConfig written(ZovTest::rootPath(path), 0);
    // Each entry is split at its "=" and put together again with the value read from the file, so
    // a mismatch prints the full key beside both values.
    for (const QString &entry : values)
        QCOMPARE(entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                         + written.value(entry.section(QLatin1Char('='), 0, 0)).toString(),
                 entry);
    // The new file starts as a copy of the profile: a key the frame knows nothing about is still
    // there.
    QCOMPARE(written.value(QStringLiteral("LCD_TIMMING/Dither")).toString(), QStringLiteral("2"));
    // One question to the environment and no more: no switch, no sync, no reboot.
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ { "fw_printenv", "change-vyrdata-name" } }));
}

void tst_MCUAdapter_Orvan13::dataSetInstall_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<int>("toolRc");   // change-vyrdata: 1 is success
    QTest::addColumn<bool>("locked");  // the reboot lock held meanwhile
    QTest::addColumn<bool>("reboot");

    // The tool's return code runs against the usual shell rule: 1 lets the reboot follow, 0 stops
    // it.
    QTest::newRow("switched") << true << 1 << false << true;
    QTest::newRow("switched under the lock") << true << 1 << true << true;
    QTest::newRow("tool fails") << true << 0 << false << false;
    QTest::newRow("no profile") << false << 1 << false << false;
}

// Another data set in use: the new one is switched to and the unit
// rebooted, after the reboot lock is released; not when the tool fails;
// without a profile nothing is written.
void tst_MCUAdapter_Orvan13::dataSetInstall()
{
    QFETCH(bool, profile);
    QFETCH(int, toolRc);
    QFETCH(bool, locked);
    QFETCH(bool, reboot);
    QVERIFY(start());
    QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata.ini")));
    if (profile)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    const QByteArray data = timingData({ 51200000, 1024, 600, 160, 20, 140, 0, 12, 3, 20, 0, 0 });
    const QString path = dataSetPath(data);
    QFile::remove(ZovTest::rootPath(path));
    // Names a data set other than the one this frame leads to, which is what makes the adapter
    // switch.
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata2.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    clear();
    // The counter covers the whole process, so only its growth within this row is compared.
    const int reboots = RebootSystemRunCount();

    if (locked)
        LockRebootSystem();
    m_adapter->onRecvMcuProtocol(box(0x0B, data));
    QCOMPARE(QFile::exists(ZovTest::rootPath(path)), profile);
    // The record is not emptied on the way, so this list grows in the order the calls must come.
    // Without a profile it stays empty: not even the environment is read.
    QList<QStringList> calls;
    if (profile) {
        calls << QStringList{ "fw_printenv", "change-vyrdata-name" }
              << QStringList{ "change-vyrdata", ZovTest::rootPath(path) };
    }
    // The frame is handled completely while the lock is held: the new set is written and switched
    // to, but neither "sync" nor "reboot" has run. No timers are passed after the unlock, so the
    // waiting reboot must run within UnLockRebootSystem().
    if (locked) {
        QCOMPARE(ZovTest::fakeCalls(), calls);
        QCOMPARE(RebootSystemRunCount(), reboots);
        UnLockRebootSystem();
    }
    if (reboot)
        calls << QStringList{ "sync" } << QStringList{ "reboot" };
    QCOMPARE(ZovTest::fakeCalls(), calls);
    QCOMPARE(RebootSystemRunCount() - reboots, reboot ? 1 : 0);
}

// "V<digits>_<year><month><day>" in its file, through no shell.
void tst_MCUAdapter_Orvan13::version()
{
    QVERIFY(start());
    clear();
    // The year is byte 2 counted from 2000, then month and day without leading zeros, so 0x18, 3
    // and 0x0F give "2024315". The digits are bytes 6 to 8; bytes 0, 1 and 5 do not show in the
    // result.
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 0x00, 0x00, 0x18, 0x03, 0x0F, 0x00, 0x01, 0x00, 0x02 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V102_2024315\n"));
    // The same bytes at high values: 2000 + 255 gives 2255. A tenth byte is ignored, and the file
    // is replaced, not appended to.
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 1, 2, 255, 12, 31, 3, 9, 9, 9, 0x27 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V999_22551231\n"));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

// Frames shorter than their type reads, or whose length byte promises more
// than they hold, do nothing and are logged.
void tst_MCUAdapter_Orvan13::shortFrames()
{
    QVERIFY(start());
    // The camera flag and the profile are set up so that a status or timing frame taken by mistake
    // would really have an effect.
    m_adapter->zovAppStateChange(APP_STATE_BACKSIGHT, APP_STATE_BACKSIGHT);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    clear();
    // clear() does not touch the captured log, so it is emptied here for the two messages checked
    // at the end.
    LogCapture::clear();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    const QByteArray before = gpio102("value");
    // The first eight frames are one byte short of what their type needs, for example 31 of 32 for
    // 0x0B and 8 of 9 for 0x71. The next is cut after its first data byte although its length byte
    // says 2. The last three end before a length byte.
    const QList<QByteArray> frames = {
        box(0x02, bytes({ 16 })), box(0x02, QByteArray()), box(0x03, bytes({ 4, 0, 0 })),
        box(0x04, bytes({ 0, 26, 12, 14, 15, 4 })), box(0x05, bytes({ 1, 8, 0, 8 })), box(0x09, QByteArray()),
        box(0x0B, timingData({ 33000000, 800, 480, 210, 1, 46, 0, 22, 1, 23, 1, 2 }).left(31)),
        box(0x71, bytes({ 0, 0, 0x18, 3, 0x0F, 0, 1, 0 })), box(0x02, bytes({ 16, 1 })).left(4),
        QByteArray(), QByteArray("\x2e"), QByteArray("\x2e\x02"),
    };
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    // Key 16 and the data set could act with a delay, so time is passed before the recorders are
    // looked at.
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    QCOMPARE(ZovTest::injectedTouches(), QStringList());
    QCOMPARE(dateCalls(), QStringList());
    QCOMPARE(mainNotices(), QStringList());
    QCOMPARE(cameraLines(), QStringList());
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version"))));
    QCOMPARE(gpio102("value"), before);
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan13: dropped a frame of type 0x02 with 1 data bytes")));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan13: dropped a frame of type 0x71 with 8 data bytes")));
}

// mcu-sim --box 13 plays the box: it answers the version and clock
// requests and sends keys, the status and touches.
void tst_MCUAdapter_Orvan13::drivenBySimulator()
{
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    // The simulator puts its own terminal at the device path, in place of the one initTestCase()
    // linked there.
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("13"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The adapter opens the line when it is created, so the simulator's link must be there before
    // start() runs.
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());

    // Once the request for the display timing has been acknowledged, the start frame sent ahead of
    // it must be in the output already.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok request display timing"), 10000);
    QVERIFY(output.contains("ok start"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V102_2024315\n"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(dateCalls().size(), 1, 10000);
    QVERIFY(dateCalls().first().startsWith(QStringLiteral("date -s ")));
    // Drops the start exchange, the date call among it, before the single commands are checked.
    clear();

    sim.write("key next\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_MediaNext));

    // Must come before the status command, as the angle is passed on only while the camera flag is
    // set.
    m_adapter->zovAppStateChange(APP_STATE_BACKSIGHT, APP_STATE_BACKSIGHT);
    sim.write("status lights steer 0xC0\n");
    QTRY_COMPARE_WITH_TIMEOUT(cameraLines(), QStringList({ "Backsight event 51007 401 12 20508 0  variant=int:20" }),
                              10000);
    // The same command carries the lights, so the notice needs no wait of its own once the camera
    // line is there.
    QCOMPARE(mainNotices(), QStringList({ "0x5004 8" }));

    sim.write("tap 2048 2048\n");
    QStringList records;
    QTRY_COMPARE_WITH_TIMEOUT((records += ZovTest::injectedTouches()).size(), 2, 10000);
    // This scenario sets up no screen size, so the window's real one is used: 2048 is half of the
    // 4096 scale and must land at half of each side.
    const QSize size = ZovApplication::getAppWindowSize();
    QCOMPARE(records, QStringList({ QStringLiteral("press %1 %2").arg(size.width() / 2).arg(size.height() / 2),
                                    QStringLiteral("release") }));

    sim.write("output high\n");
    QTRY_COMPARE_WITH_TIMEOUT(gpio102("value"), QByteArray("1"), 10000);

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens
    // it; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    // Constructed before the test object because the tests reach it through
    // ZovApplication::instance(); being declared first, it is also destroyed last.
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan13 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan13.moc"
