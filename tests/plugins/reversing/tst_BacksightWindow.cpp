#include "BacksightTestRoot.h"
#include "BacksightWindow.h"
#include "CarbackStandIn.h"
#include "DVRSetDialog.h"
#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <QPushButton>
#include <QtEndian>

#include <unistd.h>

// The reversing window: the driver hand-shake, state bytes switching camera
// view, the notices it reads, the track record and visibility word it
// sends, the key filter and the settings dialog. Also run with the angle
// reversal on and with a straight track and the dialog switched off.
struct Notice {
    // These four values are what send() copies into a ZovEvent; a row needs to fill only those its
    // notice uses.
    quint64 code;
    quint64 value;
    QByteArray bytes;
    QVariant variant;
};
// Needed to use the list as a test data column. The macro has to stand at global scope, which is
// why Notice is declared outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Notice>)

namespace {

// The default variant is the number 0, not an invalid QVariant, the same as in an event that
// carries no angle.
Notice notice(quint64 code, quint64 value = 0, const QByteArray &bytes = QByteArray(),
              const QVariant &variant = QVariant(0))
{
    return { code, value, bytes, variant };
}

// A key through the application, as the window server delivers it (QTest
// refuses keys without a character).
void keyClick(QWidget *widget, int key)
{
    // sendEvent() passes through the application's event filters before the widget and returns
    // when the key has been handled, so callers can check the result at once.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The angle travels in the variant, so a row can give it as an integer, a floating-point number or
// text.
Notice angle(const QVariant &value)
{
    return notice(APP_NOTIFY_STEERING_ANGLE, 0, QByteArray(), value);
}

// Builds the log line of a successful request, for example "carback_ioctl 0x9a01 - -> 0". The
// number comes out in lower-case hex, so searches in the log must be written that way too.
QString request(unsigned long number, const char *bytes = "-")
{
    return QStringLiteral("carback_ioctl 0x%1 %2 -> 0").arg(number, 0, 16).arg(QLatin1String(bytes));
}

// Track record bytes for an index and a radar word.
QByteArray record(qint32 index, quint32 radar)
{
    // Three little-endian words: the index, a word that stays zero, and the radar levels.
    // record(53, 0xA3000000) gives "3500000000000000000000a3".
    QByteArray bytes(12, '\0');
    qToLittleEndian<qint32>(index, bytes.data());
    qToLittleEndian<quint32>(radar, bytes.data() + 8);
    return bytes.toHex();
}

const QString kEnter = QStringLiteral("vyrapi_enter_carback -> 0");
const QString kExit = QStringLiteral("vyrapi_exit_carback -> 0");

} // namespace

class tst_BacksightWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handshake_data();
    void handshake();
    void stateBytes_data();
    void stateBytes();
    void noDevice();
    void deviceOnlyFails();
    void childDoesNotHoldDevice();
    void failedRequestsAreLogged();
    void trackRecords_data();
    void trackRecords();
    void visibilityWord_data();
    void visibilityWord();
    void keysInCameraView_data();
    void keysInCameraView();
    void settingsDialog();
    void overlayFollowsNotices();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    BacksightWindow *makeWindow(int status);
    void send(const Notice &n);
    QStringList appStates() const;
    // This and the two below read the factory configuration the run was started with, so that the
    // expected values can follow it. The dialog counts as enabled unless the configuration
    // switches it off; the other two need their entry to be present.
    static bool dialogEnabled() { return !ZovTest::factoryConfigHas("EnableDVRSetting=0"); }
    static bool straightTrack() { return ZovTest::factoryConfigHas("ReversingTrackType=0"); }
    static bool reversed() { return ZovTest::factoryConfigHas("TrackAngleReverse=1"); }

    // Turns null when the window is deleted, so cleanup() may delete it again after a test that
    // has already done so.
    QPointer<BacksightWindow> m_window;
    LogCapture m_log;
};

void tst_BacksightWindow::initTestCase()
{
    // The settings come from the environment, so the same tests can run under different
    // configurations. They are written before the first window is made.
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(BacksightTestRoot::setUp());
    // The dialog's switches go to app 12; a stub records them.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    m_log.install(LogCapture::ForwardAll);
}

void tst_BacksightWindow::init()
{
    CarbackStandIn::setStatus(0);
    BacksightTestRoot::clearLog();
    app()->received.clear();
    // State 3 has neither the reversing bit nor a call bit; the key rows add call bits to this
    // value.
    app()->setTag(APP_TAG_APP_STATE, 3);
}

void tst_BacksightWindow::cleanup()
{
    // Runs after each row, even one that stopped at a failed check, so a window or a failing
    // request does not carry over into the next row.
    delete m_window;
    for (unsigned long r : { 0x9A00ul, 0x80049A03ul, 0x9A01ul, 0x9A02ul, 0x40049A09ul, 0x9A0Aul, 0x9A0Bul,
                             0x40049A0Cul })
        CarbackStandIn::setFails(r, false);
}

// Waits until the status request is in the log. The wait sits in a lambda because QTRY_VERIFY
// leaves with a plain return, which a method that returns a pointer cannot contain. After a
// timeout the window is still returned, with the test already marked as failed.
BacksightWindow *tst_BacksightWindow::makeWindow(int status)
{
    CarbackStandIn::setStatus(status);
    m_window = new BacksightWindow;
    // The hand-shake runs from the event loop.
    [&] { QTRY_VERIFY(BacksightTestRoot::driverLog().join('\n').contains(QLatin1String("0x80049a03"))); }();
    // One more round of events, so that whatever the hand-shake left pending is done before the
    // caller looks.
    QCoreApplication::processEvents();
    return m_window;
}

// Calls the window's handler directly, past the application's routing, so the effect can be
// checked on return. A window must exist.
void tst_BacksightWindow::send(const Notice &n)
{
    ZovEvent event(400, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(n.code, n.value);
    event.setByteArrayParams(n.bytes);
    event.setVariantParam(n.variant);
    m_window->zovAppNotify(&event);
}

// Writes each notice as source, target, code in hex and value in decimal: "1>1 0x5004 4" adds bit
// 4 to the application states and "1>1 0x5005 4" removes it. Events of other types are left out.
QStringList tst_BacksightWindow::appStates() const
{
    QStringList list;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY)
            list << QStringLiteral("%1>%2 0x%3 %4").arg(r.source).arg(r.target).arg(r.p1, 0, 16).arg(r.p2);
    }
    return list;
}

void tst_BacksightWindow::handshake_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<unsigned long>("failing");
    QTest::addColumn<bool>("cameraView");
    QTest::addColumn<QStringList>("log");

    const QString ready = request(0x9A00);
    // The first placeholder takes the bytes the driver gave back, the second the result of the
    // call.
    const QString statusRequest = QStringLiteral("carback_ioctl 0x80049a03 %1 -> %2");
    // Leaving and entering mirror each other only in part: on leaving the driver is told before
    // the display library, on entering after it.
    const QStringList exitSequence = { request(0x9A02), kExit, request(0x9A0B) };
    const QStringList enterSequence = { kEnter, request(0x9A01), request(0x9A0A) };

    QTest::newRow("not in reverse") << 0 << 0ul << false
                                    << (QStringList { ready, statusRequest.arg("00000000").arg(0) } + exitSequence);
    QTest::newRow("in reverse") << 1 << 0ul << true
                                << (QStringList { ready, statusRequest.arg("01000000").arg(0) } + enterSequence);
    // Only the value 1 means reverse; other values take the exit path.
    QTest::newRow("state 2 is not reverse") << 2 << 0ul << false
                                            << (QStringList { ready, statusRequest.arg("02000000").arg(0) } + exitSequence);
    QTest::newRow("status request fails") << 1 << 0x80049A03ul << false
                                          << (QStringList { ready, statusRequest.arg("00000000").arg(-1) } + exitSequence);
    // Swaps the final 0 of the line for -1. The result of the ready request decides nothing; the
    // status request follows in either case.
    QTest::newRow("ready fails, hand-shake goes on")
            << 1 << 0x9A00ul << true
            << (QStringList { ready.left(ready.size() - 1) + "-1", statusRequest.arg("01000000").arg(0) } + enterSequence);
}

void tst_BacksightWindow::handshake()
{
    QFETCH(int, status);
    QFETCH(unsigned long, failing);
    QFETCH(bool, cameraView);
    QFETCH(QStringList, log);

    // A 0 in this column means that no request fails.
    if (failing)
        CarbackStandIn::setFails(failing, true);
    // Has to be announced before the window exists. QTest also fails the row if the message does
    // not come, so this checks the log text as well.
    if (failing == 0x80049A03ul)
        QTest::ignoreMessage(QtDebugMsg, "VYRDISP_GET_BACKCAR_STATUS Failed!");
    makeWindow(status);

    QCOMPARE(BacksightTestRoot::driverLog(), log);
    QCOMPARE(m_window->isReversing(), cameraView);
    QCOMPARE(m_window->isVisible(), cameraView);
    // The file holds "24 0" in camera view and "24 1" otherwise, each with its closing zero byte,
    // hence the length of 5.
    QCOMPARE(BacksightTestRoot::display(), QByteArray(cameraView ? "24 0" : "24 1", 5));
    // Only a real entry tells the main program; the start-up exit does not.
    QCOMPARE(appStates(), cameraView ? QStringList { "1>1 0x5004 4" } : QStringList());
    // Either sign will do: being the current main window, or being listed as visible under app id
    // 12.
    if (cameraView)
        QCOMPARE(ZovWindowManager::getCurMainWindow() == m_window || ZovWindowManager::isAppVisible(12), true);
}

void tst_BacksightWindow::stateBytes_data()
{
    QTest::addColumn<QByteArray>("states");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("cameraView");

    // The same order as at start-up; the first entry has no dialog to deal with.
    const QStringList enter = { kEnter, request(0x9A01), request(0x9A0A) };
    const QStringList exitAtStart = { request(0x9A02), kExit, request(0x9A0B) };
    // With the settings dialog built, hiding it first turns the layers over.
    const QStringList exitWithDialog = dialogEnabled()
            ? QStringList { request(0x9A02), kExit, request(0x9A0A), request(0x9A0B) }
            : exitAtStart;

    QTest::newRow("reverse") << QByteArray("\1") << enter << QStringList { "1>1 0x5004 4" } << true;
    QTest::newRow("reverse twice acts once") << QByteArray("\1\1") << enter << QStringList { "1>1 0x5004 4" } << true;
    // The explicit length is needed because a QByteArray made from the literal alone would end at
    // the zero byte.
    QTest::newRow("reverse and back")
            << QByteArray("\1\0", 2) << (enter + exitWithDialog) << QStringList { "1>1 0x5004 4", "1>1 0x5005 4" } << false;
    QTest::newRow("state 2 leaves like 0")
            << QByteArray("\1\2") << (enter + exitWithDialog) << QStringList { "1>1 0x5004 4", "1>1 0x5005 4" } << false;
    // Without an earlier camera view the dialog has not been built, so the short exit sequence
    // applies whatever the configuration says.
    QTest::newRow("0 in normal state: exit again, no notice")
            << QByteArray("\0", 1) << exitAtStart << QStringList() << false;
    QTest::newRow("reverse, back, reverse")
            << QByteArray("\1\0\1", 3) << (enter + exitWithDialog + enter)
            << QStringList { "1>1 0x5004 4", "1>1 0x5005 4", "1>1 0x5004 4" } << true;
}

void tst_BacksightWindow::stateBytes()
{
    QFETCH(QByteArray, states);
    QFETCH(QStringList, log);
    QFETCH(QStringList, notices);
    QFETCH(bool, cameraView);

    // Starts in normal state and drops the hand-shake from the log, so what is compared below
    // comes from the state bytes alone.
    makeWindow(0);
    BacksightTestRoot::clearLog();
    for (char state : states) {
        // One byte at a time, each read before the next is written.
        QVERIFY(BacksightTestRoot::writeState(state));
        // If the next byte came before the dialog was there, leaving would lack the extra 0x9A0A
        // that the expected exit contains.
        if (state == 1) {
            // The window comes to the front and builds its dialog.
            QTRY_VERIFY(m_window->dvrSetDialog());
        }
    }
    QCOMPARE(BacksightTestRoot::driverLog(), log);
    QCOMPARE(appStates(), notices);
    QCOMPARE(m_window->isVisible(), cameraView);
    QCOMPARE(m_window->isReversing(), cameraView);
    QCOMPARE(BacksightTestRoot::display(), QByteArray(cameraView ? "24 0" : "24 1", 5));
    QCOMPARE(ZovWindowManager::isAppVisible(APP_ID_BACKSIGHT), cameraView);
}

void tst_BacksightWindow::noDevice()
{
    // With the FIFO gone the window cannot open the device.
    QVERIFY(QFile::remove(ZovTest::rootPath(QStringLiteral("/dev/carback"))));
    QTest::ignoreMessage(QtWarningMsg, "\n\nOpen reversing dev handle failed!\n\n");
    // makeWindow() is of no use here: it waits for a status request, which cannot come without a
    // device.
    m_window = new BacksightWindow;
    QCoreApplication::processEvents();
    QVERIFY(BacksightTestRoot::driverLog().isEmpty());

    // The layer command and the notices still work; no driver request goes.
    m_window->startBacksight();
    // Only the display library's call is logged; the requests 0x9A01 and 0x9A0A that normally
    // follow are missing.
    QCOMPARE(BacksightTestRoot::driverLog(), QStringList { kEnter });
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 0", 5));
    QCOMPARE(appStates(), QStringList { "1>1 0x5004 4" });
    // With an open device these two notices would send a track record and a visibility word.
    send(angle(10));
    send(notice(APP_NOTIFY_DRIVER_RADAR, 1));
    QCOMPARE(BacksightTestRoot::driverLog(), QStringList { kEnter });
    m_window->endBacksight();
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 1", 5));
    // Makes the FIFO again, as the tests after this one open it.
    QVERIFY(BacksightTestRoot::setUp());
}

namespace {

// The descriptor the window reads the driver on.
int deviceDescriptor()
{
    // Each entry here is a link named after an open descriptor's number. QDir::System is needed
    // for links to a FIFO to be listed at all.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Compared by its ending, as the real path has the test root in front.
        if (QFile::symLinkTarget(fds.filePath(entry)).endsWith(QLatin1String("/dev/carback")))
            return entry.toInt();
    }
    return -1;
}

// Puts a pipe's read end in the device's place and gives the write end
// back, or closes it at once: the device then reads as ended.
int pipeAsDevice(int device, bool ended)
{
    // dup2() keeps the descriptor's number, so the window goes on using the same one without
    // noticing the exchange. The extra copy of the read end is closed, which leaves the window's
    // descriptor as the only reader.
    int ends[2];
    if (device < 0 || ::pipe(ends) != 0)
        return -1;
    ::dup2(ends[0], device);
    ::close(ends[0]);
    // With no writer left, each read returns 0 at once and the descriptor stays readable, which
    // would keep a simple read loop busy.
    if (ended) {
        ::close(ends[1]);
        // There is no write end to hand out, so the device's own number stands for success; the
        // caller must not close it.
        return device;
    }
    // The caller owns this end and closes it.
    return ends[1];
}

} // namespace

// A device that only fails (gone, or an error the driver keeps reporting)
// is logged once, not read in a loop, and listened to again later.
void tst_BacksightWindow::deviceOnlyFails()
{
    makeWindow(0);
    const int device = deviceDescriptor();
    QVERIFY(pipeAsDevice(device, true) >= 0);
    // No events were processed since the exchange, so nothing the test is looking for is lost
    // here.
    LogCapture::clear();
    QVERIFY(ZovTest::passTimers(400));
    // None would mean that the end was not noticed, more than one that the window keeps reading a
    // dead device.
    QCOMPARE(LogCapture::count(QStringLiteral("read car reversing status fail!")), 1);

    // Replaces the ended pipe by a working one under the same number; the byte is only seen if the
    // window has started to listen again.
    const int driver = pipeAsDevice(device, false);
    QVERIFY(driver >= 0);
    QCOMPARE(::write(driver, "\1", 1), ssize_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isReversing(), 5000);
    ::close(driver);
}

// Programs the unit starts later do not hold the driver open.
void tst_BacksightWindow::childDoesNotHoldDevice()
{
    makeWindow(0);
    const int device = deviceDescriptor();
    QVERIFY(device >= 0);
    QProcess child;
    // The child looks up the same descriptor number in its own table. An inherited descriptor
    // would show the device's path; a closed one gives no output, or another target if the number
    // was used again.
    child.start(QStringLiteral("readlink"), { QStringLiteral("/proc/self/fd/%1").arg(device) });
    // Also false if readlink could not be started, so a missing tool does not pass for a closed
    // descriptor.
    QVERIFY(child.waitForFinished(10000));
    QVERIFY2(!child.readAllStandardOutput().trimmed().endsWith("/dev/carback"), "the child holds /dev/carback");
}

void tst_BacksightWindow::failedRequestsAreLogged()
{
    // The failures are switched on after the hand-shake, so its exit requests still succeed and
    // log nothing.
    makeWindow(0);
    for (unsigned long r : { 0x9A01ul, 0x9A02ul, 0x40049A09ul, 0x9A0Aul, 0x40049A0Cul })
        CarbackStandIn::setFails(r, true);
    QTest::ignoreMessage(QtDebugMsg, "CARBACK_IOCTL_APP_ENTER_DONE ioctl failed!");
    QTest::ignoreMessage(QtDebugMsg, "CARBACK_IOCTL_STRACK_OSD ioctl failed! true");
    m_window->startBacksight();
    // A failed request is logged but does not stop the change: the state and the notice follow as
    // usual.
    QVERIFY(m_window->isReversing());
    QCOMPARE(appStates(), QStringList { "1>1 0x5004 4" });

    QTest::ignoreMessage(QtDebugMsg, "updateRadarView ioctl failed!");
    send(angle(5));
    // The 2 in the message is the word that could not be sent: radar on, track off.
    QTest::ignoreMessage(QtDebugMsg, "CARBACK_IOCTL_STRACK_SETTING ioctl failed! 2");
    send(notice(APP_NOTIFY_DRIVER_RADAR, 1));

    // 0x9A0B was left working, so leaving logs a single failure.
    QTest::ignoreMessage(QtDebugMsg, "CARBACK_IOCTL_APP_EXIT_DONE ioctl failed!");
    m_window->endBacksight();
    QVERIFY(!m_window->isReversing());
    QCOMPARE(appStates(), (QStringList { "1>1 0x5004 4", "1>1 0x5005 4" }));
}

void tst_BacksightWindow::trackRecords_data()
{
    QTest::addColumn<QList<Notice>>("notices");
    QTest::addColumn<QStringList>("records");   // track records sent, hex

    // With the reversal on, the angle changes its sign before it is stored.
    const int sign = reversed() ? -1 : 1;
    // The index the driver gets for a stored angle (maximum 40 unless changed).
    auto idx = [](int storedAngle, int max = 40) {
        // The index counts from the leftmost image, with straight ahead at the maximum: angle 10
        // gives 50, or 30 when reversed, and a straight track stays at 40. Indexes run from 0 to
        // twice the maximum. The row that lowers the maximum writes its numbers out, because 20 +
        // 40 = 60 is cut to 40 and 20 - 40 to 0.
        return straightTrack() ? max : max + storedAngle;
    };
    QTest::newRow("angle 0") << QList<Notice> { angle(0) } << QStringList { record(idx(0), 0) };
    QTest::newRow("angle 10") << QList<Notice> { angle(10) } << QStringList { record(idx(10 * sign), 0) };
    // 55 is stored as 40, which gives index 80, or 0 when reversed; the next row is its mirror
    // image.
    QTest::newRow("angle 55 clamps") << QList<Notice> { angle(55) } << QStringList { record(idx(40 * sign), 0) };
    QTest::newRow("angle -55 clamps") << QList<Notice> { angle(-55) } << QStringList { record(idx(-40 * sign), 0) };
    // Rounded to the nearest whole degree, not cut off: 12.6 becomes 13 and the index 53.
    QTest::newRow("float angle rounds") << QList<Notice> { angle(12.6) } << QStringList { record(idx(13 * sign), 0) };
    QTest::newRow("angle as text") << QList<Notice> { angle(QStringLiteral("-7")) }
                                   << QStringList { record(idx(-7 * sign), 0) };
    // Each level takes one hex digit of the radar word, the first level the highest digit.
    QTest::newRow("levels 1..6, 0, 0")
            << QList<Notice> { notice(APP_NOTIFY_RADAR_LEVELS, 0, QByteArray::fromHex("0102030405060000")) }
            << QStringList { record(idx(0), 0x12345600) };
    // 0x0a gives the digit A and 0x13 the digit 3; the ninth byte is ignored.
    QTest::newRow("levels keep their low nibble")
            << QList<Notice> { notice(APP_NOTIFY_RADAR_LEVELS, 0, QByteArray::fromHex("0a13000000000000ff")) }
            << QStringList { record(idx(0), 0xA3000000) };
    // Fewer than eight bytes are dropped as a whole, without even a record of the old levels.
    QTest::newRow("7 radar bytes change nothing")
            << QList<Notice> { notice(APP_NOTIFY_RADAR_LEVELS, 0, QByteArray::fromHex("01020304050607")) }
            << QStringList();
    QTest::newRow("front takes the first 4 of 6")
            << QList<Notice> { notice(APP_NOTIFY_FRONT_RADAR, 0, QByteArray::fromHex("010203040506")) }
            << QStringList { record(idx(0), 0x12340000) };
    // The front levels fill the upper four digits and the rear levels the lower four, and each
    // notice leaves the other half alone.
    QTest::newRow("rear after front")
            << QList<Notice> { notice(APP_NOTIFY_FRONT_RADAR, 0, QByteArray::fromHex("01020304")),
                               notice(APP_NOTIFY_REAR_RADAR, 0, QByteArray::fromHex("05060708")) }
            << QStringList { record(idx(0), 0x12340000), record(idx(0), 0x12345678) };
    QTest::newRow("3 rear bytes change nothing")
            << QList<Notice> { notice(APP_NOTIFY_REAR_RADAR, 0, QByteArray::fromHex("050607")) } << QStringList();
    // Only the low byte of the maximum is kept: 300 - 256 = 44. The angle 60 is then cut to 44,
    // which gives index 88 on a curved track that is not reversed. Setting the maximum sends no
    // record itself.
    QTest::newRow("maximum 300 stores 44")
            << QList<Notice> { notice(APP_NOTIFY_TRACK_MAX_ANGLE, 300), angle(60) }
            << QStringList { record(idx(44 * sign, 44), 0) };
    // With a maximum of 0 every angle is cut to 0 and only index 0 is left, whatever the
    // configuration.
    QTest::newRow("maximum 0")
            << QList<Notice> { notice(APP_NOTIFY_TRACK_MAX_ANGLE, 0), angle(25) } << QStringList { record(0, 0) };
    // The stored angle is not clamped again when the maximum drops; the
    // index still stays within the driver's images.
    QTest::newRow("lowered maximum keeps the index in range")
            << QList<Notice> { angle(40), notice(APP_NOTIFY_TRACK_MAX_ANGLE, 20),
                               notice(APP_NOTIFY_FRONT_RADAR, 0, QByteArray::fromHex("01000000")) }
            << QStringList { record(idx(40 * sign), 0), record(straightTrack() ? 20 : (sign > 0 ? 40 : 0), 0x10000000) };
    QTest::newRow("doors and switches send no record")
            << QList<Notice> { notice(APP_NOTIFY_DOORS, 2), notice(APP_NOTIFY_RADAR_DOOR_SWITCH, 3) } << QStringList();
}

void tst_BacksightWindow::trackRecords()
{
    QFETCH(QList<Notice>, notices);
    QFETCH(QStringList, records);

    // Records are sent only in camera view, so the window starts in reverse.
    makeWindow(1);
    QVERIFY(m_window->isReversing());
    // Entering camera view sends no record by itself.
    QVERIFY(!BacksightTestRoot::driverLog().join('\n').contains(QLatin1String("0x40049a09")));
    BacksightTestRoot::clearLog();
    for (const Notice &n : notices)
        send(n);
    QStringList sent;
    for (const QString &line : BacksightTestRoot::driverLog()) {
        // Cut at spaces, the third field of such a line holds the record's bytes.
        if (line.startsWith(QLatin1String("carback_ioctl 0x40049a09 ")))
            sent << line.section(QLatin1Char(' '), 2, 2);
    }
    QCOMPARE(sent, records);

    // Outside camera view the driver gets nothing.
    m_window->endBacksight();
    BacksightTestRoot::clearLog();
    // The same notices once more; the window may store them but must not pass them on.
    for (const Notice &n : notices)
        send(n);
    QVERIFY(!BacksightTestRoot::driverLog().join('\n').contains(QLatin1String("0x40049a09")));
}

void tst_BacksightWindow::visibilityWord_data()
{
    QTest::addColumn<QList<Notice>>("notices");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("radar on") << QList<Notice> { notice(APP_NOTIFY_DRIVER_RADAR, 1) } << QStringList { "02000000" };
    QTest::newRow("track on") << QList<Notice> { notice(APP_NOTIFY_DRIVER_TRACK, 1) } << QStringList { "01000000" };
    // Only the value 1 switches on, so 2 clears the radar bit and the word goes from 3 to 1.
    QTest::newRow("both, then radar with 2 is off")
            << QList<Notice> { notice(APP_NOTIFY_DRIVER_RADAR, 1), notice(APP_NOTIFY_DRIVER_TRACK, 1),
                               notice(APP_NOTIFY_DRIVER_RADAR, 2) }
            << QStringList { "02000000", "03000000", "01000000" };
    // The master switch only masks the two others: they keep their state, and switching it on
    // again brings back 3.
    QTest::newRow("master switch off hides both")
            << QList<Notice> { notice(APP_NOTIFY_DRIVER_RADAR, 1), notice(APP_NOTIFY_DRIVER_TRACK, 1),
                               notice(APP_NOTIFY_TRACK_RADAR_ENABLE, 0), notice(APP_NOTIFY_TRACK_RADAR_ENABLE, 1) }
            << QStringList { "02000000", "03000000", "00000000", "03000000" };
    // The value is compared in full width; cut to 32 bits it would be 1 and the word "02000000".
    QTest::newRow("1 in the high bits is not 1")
            << QList<Notice> { notice(APP_NOTIFY_DRIVER_RADAR, 0x100000001ull) } << QStringList { "00000000" };
}

void tst_BacksightWindow::visibilityWord()
{
    QFETCH(QList<Notice>, notices);
    QFETCH(QStringList, words);

    // Sent whether or not camera view is on.
    for (int status : { 0, 1 }) {
        makeWindow(status);
        // This also removes the status request of this window from the log. Otherwise makeWindow()
        // would find it on the second pass and return before the new hand-shake.
        BacksightTestRoot::clearLog();
        for (const Notice &n : notices)
            send(n);
        QStringList sent;
        for (const QString &line : BacksightTestRoot::driverLog()) {
            if (line.startsWith(QLatin1String("carback_ioctl 0x40049a0c ")))
                sent << line.section(QLatin1Char(' '), 2, 2);
        }
        QCOMPARE(sent, words);
        // The first window has to be gone before the second opens the same FIFO; two readers would
        // compete for the bytes.
        delete m_window;
    }
}

void tst_BacksightWindow::keysInCameraView_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint64>("appState");
    QTest::addColumn<bool>("passes");

    // These keys pass whether or not there is a call.
    const struct { const char *name; Qt::Key key; } passed[] = {
        { "escape", Qt::Key_Escape }, { "enter", Qt::Key_Enter }, { "left", Qt::Key_Left },
        { "up", Qt::Key_Up }, { "right", Qt::Key_Right }, { "down", Qt::Key_Down },
        { "back", Qt::Key_Back }, { "volume down", Qt::Key_VolumeDown },
        { "volume mute", Qt::Key_VolumeMute }, { "volume up", Qt::Key_VolumeUp },
        { "select", Qt::Key_Select },
    };
    // The casts and the ull suffix matter: QTest wants each value to have exactly the type of its
    // column.
    for (const auto &row : passed)
        QTest::newRow(row.name) << int(row.key) << 3ull << true;
    QTest::newRow("media next") << int(Qt::Key_MediaNext) << 3ull << false;
    QTest::newRow("home") << int(Qt::Key_Home) << 3ull << false;
    QTest::newRow("letter") << int(Qt::Key_A) << 3ull << false;
    QTest::newRow("call, no call") << int(Qt::Key_Call) << 3ull << false;
    // Call keys pass only with the incoming bit 0x1000000 or the in-call bit 0x2000000; the
    // 0x800000 in the last row is not enough.
    QTest::newRow("call, incoming") << int(Qt::Key_Call) << (3ull | 0x1000000) << true;
    QTest::newRow("hang up, in call") << int(Qt::Key_Hangup) << (3ull | 0x2000000) << true;
    QTest::newRow("call toggle, phone only") << int(Qt::Key_ToggleCallHangup) << (3ull | 0x800000) << false;
}

// What another widget of the unit receives while the camera view is on.
class KeyReceiver : public QWidget
{
public:
    // A press is noted as the key and a release as its negative, so { key, -key } proves that both
    // came, in that order.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
    void keyReleaseEvent(QKeyEvent *e) override { keys << -e->key(); }
};

void tst_BacksightWindow::keysInCameraView()
{
    QFETCH(int, key);
    QFETCH(quint64, appState);
    QFETCH(bool, passes);

    KeyReceiver receiver;
    receiver.show();
    makeWindow(0);
    // Set after the window is made and kept through all three phases, so the call bits are the
    // same in each.
    app()->setTag(APP_TAG_APP_STATE, appState);

    // Normal state: every key passes.
    keyClick(&receiver, key);
    QCOMPARE(receiver.keys, (QList<int> { key, -key }));

    QVERIFY(BacksightTestRoot::writeState(1));
    QTRY_VERIFY(m_window->isAppForeground());
    // Delivers what is still posted to the window, so the key meets a window that has finished
    // changing state.
    QCoreApplication::sendPostedEvents(m_window);
    receiver.keys.clear();
    keyClick(&receiver, key);
    QCOMPARE(receiver.keys, passes ? (QList<int> { key, -key }) : QList<int>());

    QVERIFY(BacksightTestRoot::writeState(0));
    QTRY_VERIFY(!m_window->isAppForeground());
    QCoreApplication::sendPostedEvents(m_window);
    receiver.keys.clear();
    keyClick(&receiver, key);
    // The filter must not outlast camera view: a key that was held back gets through again.
    QCOMPARE(receiver.keys, (QList<int> { key, -key }));
}

void tst_BacksightWindow::settingsDialog()
{
    makeWindow(1);
    // The dialog is built later from the event loop, not during the hand-shake. It is created even
    // if the configuration switches it off; it just does not open then.
    QTRY_VERIFY(m_window->dvrSetDialog());
    DVRSetDialog *dialog = m_window->dvrSetDialog();
    QCOMPARE(dialog->parentWidget(), m_window.data());
    QVERIFY(!dialog->isVisible());
    BacksightTestRoot::clearLog();

    // A touch on the picture opens it: OSD1 on, the driver's track off.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 240));
    QCOMPARE(dialog->isVisible(), dialogEnabled());
    // With the dialog switched off, neither touch nor keys may open it or send the driver
    // anything, and the rest does not apply.
    if (!dialogEnabled()) {
        keyClick(m_window, Qt::Key_Select);
        keyClick(m_window, Qt::Key_Enter);
        QVERIFY(!dialog->isVisible());
        QVERIFY(BacksightTestRoot::driverLog().isEmpty());
        return;
    }
    // The display command is the same as on leaving camera view, but the window is still
    // reversing; only the layers have changed.
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 1", 5));
    QCOMPARE(BacksightTestRoot::driverLog(), QStringList { request(0x9A0B) });
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("BacksightWindow-settings"));

    // Back closes it and gives the picture its track again; a second Back
    // does nothing and camera view stays.
    keyClick(m_window, Qt::Key_Back);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 0", 5));
    QCOMPARE(BacksightTestRoot::driverLog(), (QStringList { request(0x9A0B), request(0x9A0A) }));
    keyClick(m_window, Qt::Key_Back);
    // Still the two requests from opening and closing: the second Back found nothing to close.
    QCOMPARE(BacksightTestRoot::driverLog().size(), 2);
    QVERIFY(m_window->isReversing());
    QVERIFY(m_window->isVisible());

    // Select and Enter open it; the close button hides it.
    for (Qt::Key key : { Qt::Key_Select, Qt::Key_Enter }) {
        keyClick(m_window, key);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    // Leaving camera view closes an open dialog.
    keyClick(m_window, Qt::Key_Select);
    QVERIFY(dialog->isVisible());
    QVERIFY(BacksightTestRoot::writeState(0));
    // The byte was handled before writeState() returned, so dialog and window can be checked at
    // once.
    QVERIFY(!dialog->isVisible());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(BacksightTestRoot::display(), QByteArray("24 1", 5));
}

void tst_BacksightWindow::overlayFollowsNotices()
{
    // Starts in normal state, because the overlay is only shown outside camera view.
    makeWindow(0);
    RadarDialog *overlay = m_window->radarDialog();
    // It hangs on the window manager and not on the reversing window, so it can be seen while that
    // window is hidden.
    QCOMPARE(overlay->parentWidget(), ZovWindowManager::instance()->centralWidget());

    // The value is made of two bits, 1 for the radar and 2 for the door prompt.
    send(notice(APP_NOTIFY_RADAR_DOOR_SWITCH, 2));   // doors only
    QVERIFY(!overlay->isRadarEnable());
    QVERIFY(overlay->isDoorPrompt());
    // Doors are bits as well: 4 is bit 2 and fills picture 2.
    send(notice(APP_NOTIFY_DOORS, 4));
    QVERIFY(overlay->isVisible());
    QVERIFY(!overlay->doorPixmap(2).isNull());

    send(notice(APP_NOTIFY_RADAR_DOOR_SWITCH, 1));   // radar only
    QVERIFY(overlay->isRadarEnable());
    QVERIFY(!overlay->isDoorPrompt());
    send(notice(APP_NOTIFY_REAR_RADAR, 0, QByteArray::fromHex("00000300")));
    QCOMPARE(overlay->radarPixmap(3).size(), QSize(74, 80));   // RR_30
    QVERIFY(overlay->isVisible());

    // Camera view hides it and takes the levels to the driver instead.
    QVERIFY(BacksightTestRoot::writeState(1));
    QVERIFY(!overlay->isVisible());
    // The overlay does not take these zeros. It keeps the 3 from before, which is why it appears
    // again after leaving.
    send(notice(APP_NOTIFY_REAR_RADAR, 0, QByteArray::fromHex("00000000")));
    QVERIFY(!overlay->isVisible());
    // Back in normal state it judges the levels it had, then the new ones.
    QVERIFY(BacksightTestRoot::writeState(0));
    QVERIFY(overlay->isVisible());
    // All eight levels at zero leave nothing to warn about, and the open door does not count while
    // the door prompt is off.
    send(notice(APP_NOTIFY_RADAR_LEVELS, 0, QByteArray(8, '\0')));
    QVERIFY(!overlay->isVisible());

    send(notice(APP_NOTIFY_RADAR_DOOR_SWITCH, 0));
    QVERIFY(!overlay->isRadarEnable());
    QVERIFY(!overlay->isDoorPrompt());
}

ZOV_TEST_MAIN(tst_BacksightWindow)
#include "tst_BacksightWindow.moc"
