/*
 * Plays the MCU's side of a serial line: frames written to a pseudo-terminal pass through the real
 * MCU plugin to the hub, and the tests check the key events, touch records, system commands, files
 * and plugin events that result. feed() ends each batch with a version frame whose text shows up
 * in a file, which tells that the batch has been handled; lineFrames() collects what the unit
 * sends back. The line, the key log, the touch file and the hub live through the whole run, so
 * init() drains them before each test. Some tests rely on being the first to send a certain frame,
 * so their order matters.
 */
#include "KeyTestHelpers.h"
#include "FileSystemService.h"
#include "PtyPair.h"
#include "SimulateCtrlKey.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <linux/input.h>

// The own MCU on a pseudo-terminal at "/dev/ttyS2": the real MCU plugin
// (McuType 3) hands its frames to the main program, which turns them into
// keys, touches, the clock, ACC and the version file; the plugin's ready
// frames and the firmware update from a test disk.
using namespace HubTest;
using namespace KeyTest;

namespace {

// The two keys of Knob-22 in the factory file, in its order: direction byte 1 gives the first, 0
// the second.
const unsigned kLeft = 0x01000012;
const unsigned kRight = 0x01000014;

// The size goes out as one byte, so data may be 255 bytes at most; the largest used here is an
// update packet of 4 + 128 = 132.
QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

// Group 0x13 is the one whose frames the hub handles itself; other groups are built with frame().
QByteArray sys(quint8 command, const QByteArray &data)
{
    return frame(0x13, command, data);
}

bool prepareRoot()
{
    // The key maps hold hexadecimal line values: FF0190 is 400 on the first line, 12C is 300 on
    // the second, and 12C00C80064 packs three lines with the first in the lowest 16 bits. The IR
    // map is decimal, 255 standing for the bytes 00 00 00 FF. keys_data() depends on these
    // numbers.
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nMcuType=3\nCanType=0\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                                  "Knob-22=1000012,1000014\nKeyMaps-16=1000012=FF0190\nKeyMaps-17=1000014=12C\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/DoziDeve.config"),
                                  "KeyMaps-26=1000015=12C00C80064\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/IRKey.config"), "1000013=255\n")
            && ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray());
    // No sound-processor plugin: its frames are dropped.
    for (const char *name : { "Launcher", "Setting", "Kanvio", "BlueTooth", "Tunerix" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    // The version text that feed() waits for is written to this directory.
    ok = ok && QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp")));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    // QFile::copy() doesn't overwrite, so a library left from before has to go first.
    QFile::remove(to);
    return ok && QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to);
}

// Whole internal frames out of what the line got.
QList<QByteArray> cutFrames(QByteArray &buffer)
{
    // Takes the buffer by reference and leaves an unfinished frame in it, so that the next call
    // can complete it with newly read bytes.
    QList<QByteArray> frames;
    for (;;) {
        // Bytes ahead of a start byte are thrown away; with no start byte at all the whole buffer
        // is.
        const int s = buffer.indexOf(char(ZOV_FRAME_START));
        if (s < 0) {
            buffer.clear();
            break;
        }
        buffer.remove(0, s);
        if (buffer.size() < ZOV_FRAME_MIN_SIZE)
            break;
        // Byte 4 counts the data alone, and ZOV_FRAME_MIN_SIZE is what a frame takes without data.
        // Until that many bytes are there the frame stays in the buffer.
        const int size = quint8(buffer.at(4)) + ZOV_FRAME_MIN_SIZE;
        if (buffer.size() < size)
            break;
        frames << buffer.left(size);
        buffer.remove(0, size);
    }
    return frames;
}

// The touch device's records since the last call, as "press x y" and so on.
QStringList touches()
{
    // Offset of the first record not yet returned. The device file is an ordinary file that keeps
    // growing, so without it each call would return the old touches again.
    static int seen = 0;
    const QByteArray bytes = ZovTest::readFile(QStringLiteral("/dev/input/event0"));
    QStringList out;
    // Values are gathered until a sync record closes the group. touch starts at -1, which counts
    // as down, so a group that carries a position and no BTN_TOUCH still reads as "down x y".
    int x = -1;
    int y = -1;
    int touch = -1;
    for (int at = seen; at + int(sizeof(input_event)) <= bytes.size(); at += sizeof(input_event)) {
        input_event record;
        // Copied out because the bytes at this offset needn't be aligned for the struct.
        memcpy(&record, bytes.constData() + at, sizeof record);
        if (record.type == EV_ABS && record.code == ABS_X)
            x = record.value;
        else if (record.type == EV_ABS && record.code == ABS_Y)
            y = record.value;
        else if (record.type == EV_KEY && record.code == BTN_TOUCH)
            touch = record.value;
        else if (record.type == EV_SYN)
            out << (touch ? QStringLiteral("down %1 %2").arg(x).arg(y) : QStringLiteral("up"));
    }
    // Rounded down to whole records: with 24-byte records, 50 bytes give 48, and the two left over
    // are read again next time.
    seen = bytes.size() - bytes.size() % int(sizeof(input_event));
    return out;
}

} // namespace

// Qt Test runs the slots in the order declared here. clock() needs to send the first time frame
// and accOffAndOn() the first car-signal frame, so a new test that sends either belongs after
// them.
class tst_ZovHubMcu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readyFrames();
    void keys_data();
    void keys();
    void knobs_data();
    void knobs();
    void knobCanKeys();
    void touch_data();
    void touch();
    void clock();
    void version_data();
    void version();
    void learningWindows_data();
    void learningWindows();
    void groupsToApps();
    void accOffAndOn();

    void updateFromDisk();
    void updateFailures();

private:
    // Writes the frames on the line and waits until the main program has
    // taken them: a version frame written after them is the marker.
    void feed(const QList<QByteArray> &frames);
    // Returns as soon as atLeast frames have come, or whatever there is at the timeout. Asking for
    // one frame and expecting an empty list is how the tests check for silence.
    QList<QByteArray> lineFrames(int atLeast, int timeoutMs = 5000);
    UpdateDialog *dialog() const;
    void mountDisk(int slot, const QString &dir);

    PtyPair m_pty;
    // Keeps a frame that was cut off at the end of one read until the next.
    QByteArray m_lineBuffer;
    QWidget m_window;
    KeyRecorder m_recorder;
    // Frames sent during start, kept for readyFrames(), as they come before any test can read the
    // line.
    QList<QByteArray> m_startFrames;
    // Makes each marker text new, so the file left by an earlier feed() can't end the wait.
    int m_marker = 0;
};

void tst_ZovHubMcu::initTestCase()
{
    QVERIFY(m_pty.isValid());
    // The device name has to exist before startHub(), as the plugin looks for its serial port
    // there.
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(startHub());
    // The unit announces itself three times whatever the MCU answers.
    m_startFrames = lineFrames(3);
    QVERIFY(showKeyWindow(&m_window));
    hub()->installEventFilter(&m_recorder);
}

void tst_ZovHubMcu::init()
{
    // The lone marker makes sure that frames left by the last test have been handled; the logs are
    // cleared after that, or late effects would count for the next test. The call to touches()
    // just moves its offset to the end of the file.
    feed({});
    settle();
    log().clear();
    touches();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
}

void tst_ZovHubMcu::feed(const QList<QByteArray> &frames)
{
    QByteArray bytes;
    for (const QByteArray &f : frames)
        bytes += f;
    // The marker goes last in the same write. Frames are taken in order, so once its text is in
    // the version file the frames before it have been through the hub.
    const QString marker = QStringLiteral("marker-%1").arg(++m_marker);
    bytes += sys(50, marker.toLatin1());
    // A failed check leaves feed() but not the test that called it, which goes on to its own
    // comparisons.
    QVERIFY(m_pty.write(bytes));
    QTRY_COMPARE(QString::fromLatin1(ZovTest::readFile(QStringLiteral("/tmp/zov_mcu_version"))),
                 marker + QLatin1Char('\n'));
    // Handling a frame can leave events in the queue, so they are let through before the caller
    // looks at the results.
    settle();
}

QList<QByteArray> tst_ZovHubMcu::lineFrames(int atLeast, int timeoutMs)
{
    QList<QByteArray> frames;
    // Running out of time is no failure here, so the result is dropped and the caller judges by
    // the frames it gets.
    static_cast<void>(QTest::qWaitFor([&] {
        m_lineBuffer += m_pty.drain();
        frames += cutFrames(m_lineBuffer);
        return frames.size() >= atLeast;
    }, timeoutMs));
    return frames;
}

UpdateDialog *tst_ZovHubMcu::dialog() const
{
    return ZovWindowManager::instance()->findChild<UpdateDialog *>();
}

void tst_ZovHubMcu::mountDisk(int slot, const QString &dir)
{
    // The path is bound before the signal goes out, so that a slot called by it can already find
    // the disk. Status 1 reports a disk and 0 its loss.
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), { dir + QLatin1Char('/') });
    emit hub()->diskDeviceStatusChange(slot, 1);
}

void tst_ZovHubMcu::readyFrames()
{
    // The length is given because the data contains a zero byte, at which a plain literal would
    // end.
    const QByteArray ready = sys(0x59, QByteArray("\x01\x00", 2));
    QCOMPARE(m_startFrames.size(), 3);
    for (const QByteArray &f : qAsConst(m_startFrames))
        QCOMPARE(f.toHex(), ready.toHex());
    // No fourth: the repeats are counted once per process.
    QVERIFY(lineFrames(1, 1000).isEmpty());
}

void tst_ZovHubMcu::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    // The first byte is the action, 1 press, 2 repeat and 3 release; the second is a key code,
    // 0x05 giving 1000005.
    QTest::newRow("press, repeat, release")
            << QList<QByteArray>{ sys(33, QByteArray("\x01\x05", 2)), sys(33, QByteArray("\x02\x05", 2)),
                                  sys(33, QByteArray("\x03\x05", 2)) }
            // Enter activates the focused window with Key_Select.
            << QStringList{ "press 1000005", "press 1010000", "press 1000005 repeat", "release 1000005",
                            "release 1010000" };
    QTest::newRow("unknown code, bad action")
            << QList<QByteArray>{ sys(33, QByteArray("\x01\x0E", 2)), sys(33, QByteArray("\x04\x05", 2)),
                                  sys(33, QByteArray("\x00\x05", 2)) }
            << QStringList();
    QTest::newRow("key frame of the wrong length")
            << QList<QByteArray>{ sys(33, QByteArray("\x01", 1)), sys(33, QByteArray("\x01\x05\x00", 3)) }
            << QStringList();
    // Each frame gives a press without a release: 1 plays, 0 pauses.
    QTest::newRow("play, pause")
            << QList<QByteArray>{ sys(48, QByteArray("\x01", 1)), sys(48, QByteArray("\x00", 1)) }
            << QStringList{ "press 1020005", "press 1000008" };
    QTest::newRow("play value 2, play of two bytes")
            << QList<QByteArray>{ sys(48, QByteArray("\x02", 1)), sys(48, QByteArray("\x01\x00", 2)) }
            << QStringList();
    // The four bytes form one number, high byte first: 0x000000FF is 255, the code mapped to
    // 1000013.
    QTest::newRow("IR code")
            << QList<QByteArray>{ sys(24, QByteArray("\x00\x00\x00\xFF", 4)) }
            << QStringList{ "press 1000013", "release 1000013" };
    QTest::newRow("IR code cut short")
            << QList<QByteArray>{ sys(24, QByteArray("\x00\x00\xFF", 3)) } << QStringList();

    // ADC key lines: five samples press, all lines at 0xFFFF release.
    const auto held = [](quint8 channel, const QByteArray &sample, const QByteArray &released) {
        // The last frame has each line at 0xFFFF; without it the key would stay held into the next
        // row.
        return QList<QByteArray>{ sys(channel, sample), sys(channel, sample), sys(channel, sample),
                                  sys(channel, sample), sys(channel, sample), sys(channel, released) };
    };
    const QByteArray up2(4, '\xFF');
    const QByteArray up3(6, '\xFF');
    // 0x0190 is 400 on the first line, the value learned as FF0190; the second line is idle.
    QTest::newRow("panel, first line")
            << held(16, QByteArray("\x01\x90\xFF\xFF", 4), up2) << QStringList{ "press 1000012", "release 1000012" };
    // The mirror case: the first line is idle and 0x012C, 300, sits on the second.
    QTest::newRow("second panel, second line")
            << held(17, QByteArray("\xFF\xFF\x01\x2C", 4), up2) << QStringList{ "press 1000014", "release 1000014" };
    // The lines read 0x0064, 0x00C8 and 0x012C, which packed from the lowest 16 bits up give
    // 12C00C80064. The next row has the same values in reverse and so must not match.
    QTest::newRow("three-line wheel")
            << held(26, QByteArray("\x00\x64\x00\xC8\x01\x2C", 6), up3)
            << QStringList{ "press 1000015", "release 1000015" };
    QTest::newRow("three-line wheel, no match")
            << held(26, QByteArray("\x01\x2C\x00\xC8\x00\x64", 6), up3) << QStringList();
}

void tst_ZovHubMcu::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    feed(frames);
    QStringList got;
    // A log line begins with the receiver and the word "key"; cutting from the third word leaves
    // "press 1000005".
    for (const QString &line : log())
        got << line.section(QLatin1Char(' '), 2);
    QCOMPARE(got, keys);
}

void tst_ZovHubMcu::knobs_data()
{
    // The first byte chooses the key and the second is the number of steps, each step giving a
    // press and a release: 01 03 means three times 1000012.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lefts");
    QTest::addColumn<int>("rights");

    QTest::newRow("three to the first key") << QByteArray("\x01\x03", 2) << 3 << 0;
    QTest::newRow("two to the second key") << QByteArray("\x00\x02", 2) << 0 << 2;
    QTest::newRow("no steps") << QByteArray("\x01\x00", 2) << 0 << 0;
    QTest::newRow("cut short") << QByteArray("\x01", 1) << 0 << 0;
}

void tst_ZovHubMcu::knobs()
{
    QFETCH(QByteArray, data);
    QFETCH(int, lefts);
    QFETCH(int, rights);
    // Shows that Knob-22 was read from the factory file; otherwise a missing map would look like a
    // decoding error further down.
    QCOMPARE(hub()->knobKeyMap(22), (QList<unsigned>{ kLeft, kRight }));

    // Channel 20 has no map: nothing.
    feed({ sys(22, data), sys(20, QByteArray("\x01\x05", 2)) });
    // Built as one ordered list, so a step from channel 20 or a press without its release fails
    // the comparison.
    QStringList expected;
    for (int i = 0; i < lefts; ++i)
        expected << "press 1000012" << "release 1000012";
    for (int i = 0; i < rights; ++i)
        expected << "press 1000014" << "release 1000014";
    QStringList got;
    for (const QString &line : log())
        got << line.section(QLatin1Char(' '), 2);
    QCOMPARE(got, expected);
}

// Codes above the Qt range are keys of the CAN plugin: down, then up.
void tst_ZovHubMcu::knobCanKeys()
{
    // The notice carries just the address of the list, so the list is static to stay valid for as
    // long as the hub may read it.
    static const QList<unsigned> canKeys = { 0x2000001, 0x2000002 };
    notify(APP_ID_SETTING, APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 20,
           QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&canKeys))));
    ZovTest::clearStubLog();
    feed({ sys(20, QByteArray("\x00\x02", 2)) });
    // Direction 0 picks the second key, 0x2000002 or 33554434 in decimal. Two steps give two pairs
    // of 1 for down and 0 for up.
    QCOMPARE(stubLines(QStringLiteral("Kanvio event 51006")),
             QStringList({ "Kanvio event 51006 1 400 33554434 1 ", "Kanvio event 51006 1 400 33554434 0 ",
                           "Kanvio event 51006 1 400 33554434 1 ", "Kanvio event 51006 1 400 33554434 0 " }));
    QVERIFY(log().filter(QStringLiteral(" key ")).isEmpty());
    // An empty list takes the keys off channel 20 again, which knobs() expects to have none.
    static const QList<unsigned> none;
    notify(APP_ID_SETTING, APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 20,
           QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&none))));
}

void tst_ZovHubMcu::touch_data()
{
    // Command 32 sends positions as a share of 0xFFFF and command 35 sends pixels. Exactly five
    // bytes are accepted: the action, then x and y with the high byte first.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("records");

    // The test screen is 800x600.
    QTest::newRow("scaled press at the far corner")
            << sys(32, QByteArray("\x01\xFF\xFF\xFF\xFF", 5)) << QStringList{ "down 800 600", "down 800 600" };
    // 0x8000 is half of the range, so 800x600 gives 400 and 300.
    QTest::newRow("scaled move to the middle")
            << sys(32, QByteArray("\x02\x80\x00\x80\x00", 5)) << QStringList{ "down 400 300" };
    // 0x012C is 300 and 0x0064 is 100, taken as they are. A press closes two groups of records,
    // hence the two equal entries.
    QTest::newRow("absolute press")
            << sys(35, QByteArray("\x01\x01\x2C\x00\x64", 5)) << QStringList{ "down 300 100", "down 300 100" };
    QTest::newRow("absolute release")
            << sys(35, QByteArray("\x03\x01\x2C\x00\x64", 5)) << QStringList{ "up" };
    QTest::newRow("unknown action") << sys(35, QByteArray("\x04\x01\x2C\x00\x64", 5)) << QStringList();
    QTest::newRow("four bytes") << sys(32, QByteArray("\x01\x01\x2C\x00", 4)) << QStringList();
    QTest::newRow("six bytes") << sys(35, QByteArray("\x01\x01\x2C\x00\x64\x00", 6)) << QStringList();
}

void tst_ZovHubMcu::touch()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, records);
    // The expected positions of the scaled rows hold for this size alone.
    QCOMPARE(ZovApplication::getAppWindowSize(), QSize(800, 600));
    feed({ frame });
    QCOMPARE(touches(), records);
}

void tst_ZovHubMcu::clock()
{
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    bar->setTimeVisible(false);
    // Year from 2000, month, day, hour, minute and second, one byte each: 0x18 is 24, 0x11 is 17
    // and 0x1E is 30.
    const QByteArray time("\x18\x05\x11\x08\x1E\x00", 6);

    // The first valid time frame of the run, which is why the status bar starts to show the time
    // here and not for the frames below.
    feed({ sys(34, time) });
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{ { "date", "-s", "2024-05-17 08:30:00", "-u" },
                                                        { "hwclock", "-w" } }));
    QVERIFY(bar->isTimeVisible());

    // Later frames only set the time; wrong lengths nothing.
    bar->setTimeVisible(false);
    ZovTest::clearFakeCalls();
    // One good frame with others of five and seven bytes; a single pair of commands shows that the
    // odd lengths set nothing.
    feed({ sys(34, QByteArray("\x19\x01\x02\x03\x04\x05", 6)), sys(34, time.left(5)),
           sys(34, time + '\x00') });
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{ { "date", "-s", "2025-01-02 03:04:05", "-u" },
                                                        { "hwclock", "-w" } }));
    QVERIFY(!bar->isTimeVisible());
}

void tst_ZovHubMcu::version_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("MCU_V1.2 20240517");
    // The text has to arrive in the file unchanged and must not be run as a command: /tmp/x would
    // appear if a shell had read it.
    QTest::newRow("quotes and a shell") << QByteArray("V1'; touch /tmp/x; echo '\"$(id)\"");
}

void tst_ZovHubMcu::version()
{
    QFETCH(QByteArray, text);
    // Written directly, since feed() would replace the text with its marker.
    QVERIFY(m_pty.write(sys(50, text)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/zov_mcu_version")), text + '\n');
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/x"))));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

void tst_ZovHubMcu::learningWindows_data()
{
    QTest::addColumn<quint64>("state");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("keys");

    // An ADC value of 0 on one line, with the other idle, is a reading that the learning window
    // has to receive as it is.
    const QByteArray panel = sys(16, QByteArray("\x00\x00\xFF\xFF", 4));   // first line, ADC 0
    const QByteArray swc = sys(21, QByteArray("\xFF\xFF\x00\x00", 4));
    const QByteArray ir = sys(24, QByteArray("\x00\x00\x00\xFF", 4));
    const QByteArray swc3 = sys(26, QByteArray("\x00\x00\x00\x00\x00\x00", 6));
    QTest::newRow("IR window") << quint64(0x200) << ir << QStringList();
    QTest::newRow("panel window") << quint64(0x400) << panel << QStringList();
    QTest::newRow("steering-wheel window") << quint64(0x1000) << swc << QStringList();
    QTest::newRow("three-line window") << quint64(0x1000) << swc3 << QStringList();
    // The state bit holds back just the frames of its own window: with 0x400 set an IR code still
    // becomes a key.
    QTest::newRow("IR frame in the panel window")
            << quint64(0x400) << ir << QStringList{ "press 1000013", "release 1000013" };
}

void tst_ZovHubMcu::learningWindows()
{
    QFETCH(quint64, state);
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, keys);

    // The state is set before the frame and removed after feed() has waited for it, so the frame
    // is handled while the window counts as open.
    notify(APP_ID_SETTING, APP_NOTIFY_ADD_APP_STATES, state);
    ZovTest::clearStubLog();
    feed({ frame });
    notify(APP_ID_SETTING, APP_NOTIFY_REMOVE_APP_STATES, state);

    const QStringList toSetting = stubLines(QStringLiteral("Setting event 51005"));
    if (keys.isEmpty()) {
        // The settings app gets the complete frame, header included, which is what its learning
        // window then decodes.
        QCOMPARE(toSetting, QStringList{ QStringLiteral("Setting event 51005 1 8 0 0  bytes=%1")
                                                 .arg(QString::fromLatin1(frame.toHex())) });
    } else {
        QVERIFY(toSetting.isEmpty());
    }
    QStringList got;
    for (const QString &line : log())
        got << line.section(QLatin1Char(' '), 2);
    QCOMPARE(got, keys);
    // Keys the ADC lines may have started are let go.
    for (int channel : { 16, 21, 26 }) {
        if (SimulateCtrlKey *key = SimulateCtrlKeyMap.value(channel)) {
            key->releaseHightKey();
            key->releaseLowKey();
        }
    }
}

void tst_ZovHubMcu::groupsToApps()
{
    const QByteArray bt = frame(0x10, 0x01, QByteArray("\x01\x02", 2));
    const QByteArray sound = frame(0x11, 0x57, QByteArray("\x03", 1));
    const QByteArray radio = frame(0x12, 0x20, QByteArray("\x04", 1));
    // The last frame carries a whole Bluetooth frame as its data. If the plugin looked for frames
    // inside the data, BlueTooth would get a second event and the comparison below would fail.
    feed({ bt, sound, radio, frame(0x14, 0x01, QByteArray("\x01", 1)), frame(0x50, 0x24, bt) });
    QCOMPARE(stubLines(QStringLiteral("BlueTooth event 51005")),
             QStringList{ "BlueTooth event 51005 1 3 0 0  bytes=" + QString::fromLatin1(bt.toHex()) });
    QCOMPARE(stubLines(QStringLiteral("Tunerix event 51005")),
             QStringList{ "Tunerix event 51005 1 6 0 0  bytes=" + QString::fromLatin1(radio.toHex()) });
    // No sound-processor plugin, no other app: nothing else anywhere.
    QCOMPARE(stubLines(QStringLiteral("")).filter(QStringLiteral("event 51005")).size(), 2);
    QVERIFY(hub()->isPluginLoaded(APP_ID_MCU));
}

// The first car-signal frame of this program's run comes here.
void tst_ZovHubMcu::accOffAndOn()
{
    // A shorter delay keeps the waits brief. The guard puts 1000 back even when a failed check
    // leaves the test early.
    ZovIniConfig::setSaveDelay(200);
    const auto restoreDelay = qScopeGuard([] { ZovIniConfig::setSaveDelay(1000); });
    const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/AccTest.config"));
    // The second argument decides which store is written at ACC off: the one opened with 1 is, the
    // one opened with 4 is not.
    ZovIniConfig bitOne(path, 1);
    const QString otherPath = ZovTest::rootPath(QStringLiteral("/data/zovcfg/AccOther.config"));
    ZovIniConfig other(otherPath, 4);
    // Bit 0x08 of the first byte is ACC; other bits may be set beside it, as in the 0x0A further
    // down.
    const QByteArray accOn = sys(19, QByteArray("\x08", 1));
    const QByteArray accOff = sys(19, QByteArray("\x00", 1));

    // No car-signal frame yet, so no ACC off to wait for: the deferred
    // save writes the store.
    bitOne.setValue(QStringLiteral("Volume"), 6);
    QTRY_VERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AccTest.config")).contains("Volume=6"));

    // ACC already on at start: nothing.
    QTest::ignoreMessage(QtDebugMsg, "Recv Car Signal Protocol: \"08\"");
    feed({ accOn });
    QVERIFY(ZovTest::fakeCalls().isEmpty());
    // Bit 2 of the app states mirrors ACC and was already set, so this frame brings no change and
    // no command.
    QVERIFY(hub()->getAppStatesWord() & 2);

    // From now on the store waits for ACC off.
    bitOne.setValue(QStringLiteral("Volume"), 7);
    other.setValue(QStringLiteral("Volume"), 9);
    // Goes well past the delay of 200, so an unchanged file means that the save was held back and
    // not merely late.
    QVERIFY(ZovTest::passTimers(400));
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AccTest.config")).contains("Volume=6"));
    QVERIFY(!QFile::exists(otherPath));

    // Expected messages have to be announced before the frames are fed, and one that never comes
    // fails the test. Both frames are logged as received, but ACC goes off once.
    QTest::ignoreMessage(QtDebugMsg, "processCarSignalProtocol Acc off");
    QTest::ignoreMessage(QtDebugMsg, "Recv Car Signal Protocol: \"00\"");
    QTest::ignoreMessage(QtDebugMsg, "Recv Car Signal Protocol: \"00\"");
    feed({ accOff, accOff });
    QVERIFY(!(hub()->getAppStatesWord() & 2));
    // Two ACC off frames and a single sync: the second finds ACC already off.
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>{ { "sync" } });
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AccTest.config")).contains("Volume=7"));
    QVERIFY(!QFile::exists(otherPath));
    // Writes wait for ACC.
    bitOne.setValue(QStringLiteral("Volume"), 8);
    QVERIFY(!ZovIniConfig::isAccOn());
    // Even a direct flush leaves 7 in the file while ACC is off; the 8 gets there after ACC is
    // back on.
    bitOne.flush();
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AccTest.config")).contains("Volume=7"));
    QVERIFY(stubLines(QStringLiteral("Setting event 51007")).filter(QStringLiteral(" 20523 ")).isEmpty());

    QTest::ignoreMessage(QtDebugMsg, "processCarSignalProtocol Acc on");
    QTest::ignoreMessage(QtDebugMsg, "Recv Car Signal Protocol: \"0A01\"");
    // 0x0A contains bit 0x08, so ACC is on, and the extra byte does no harm.
    feed({ sys(19, QByteArray("\x0A\x01", 2)) });
    QVERIFY(hub()->getAppStatesWord() & 2);
    // The settings app hears of ACC coming on through notice 20523 (0x502B); the check before made
    // sure that going off sent none.
    QCOMPARE(stubLines(QStringLiteral("Setting event 51007")).filter(QStringLiteral(" 20523 ")),
             QStringList{ "Setting event 51007 1 8 20523 0 " });
    QVERIFY(bitOne.flush());
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AccTest.config")).contains("Volume=8"));
    // The count is still one, so neither ACC on nor the flush runs another sync.
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>{ { "sync" } });
}

// 300 bytes: three packets, the last padded with 0xFF.
void tst_ZovHubMcu::updateFromDisk()
{
    QByteArray firmware;
    // The values wrap at a byte, so the pattern starts again after 256 bytes. The first two
    // packets differ, and the third is told from the first by its padding.
    for (int i = 0; i < 300; ++i)
        firmware.append(char(i * 7));
    const QString disk = ZovTest::rootPath(QStringLiteral("/mnt/udisk/p1"));
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p1/cb_carplay_upgrade.bin"), firmware));
    // The marker no longer starts the update for the user.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p1/auto_upgrade.txt"), ""));
    mountDisk(3, disk);

    QVERIFY(dialog());
    QTRY_VERIFY(!dialog()->isHidden());
    QCOMPARE(dialog()->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
             QStringLiteral("Find MCU upgrade file, will update MCU?"));
    // Finding the file must not send anything to the MCU before the user agrees.
    QVERIFY(lineFrames(1, 500).isEmpty());

    dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(lineFrames(1), QList<QByteArray>{ frame(0x16, 0xF0, QByteArray()) });

    QVERIFY(m_pty.write(frame(0x16, 0x01, QByteArray())));
    // The MCU's command 0x01 is answered with the number of packets in four bytes, high byte
    // first: 300 bytes at 128 each make 3.
    QCOMPARE(lineFrames(1), QList<QByteArray>{ frame(0x16, 0xF1, QByteArray("\x00\x00\x00\x03", 4)) });

    QProgressBar *progress = dialog()->findChild<QProgressBar *>();
    for (int index = 0; index < 3; ++index) {
        // Three zero bytes and the index, the same layout as the packet count. The answer repeats
        // it ahead of the data.
        const QByteArray indexBytes = QByteArray(3, 0) + char(index);
        QVERIFY(m_pty.write(frame(0x16, 0x02, indexBytes)));
        QByteArray packet = firmware.mid(index * 128, 128);
        // Packet 2 has the 44 bytes from 256 to 299 and gets 84 bytes of 0xFF; for full packets
        // nothing is added.
        packet.append(QByteArray(128 - packet.size(), char(0xFF)));
        const QList<QByteArray> got = lineFrames(1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().toHex(), frame(0x16, 0xF2, indexBytes + packet).toHex());
        // Progress follows the requested index, so it reads 0, 33 and 66 and does not reach 100 in
        // this loop.
        QCOMPARE(progress->value(), index * 100 / 3);
    }
    // Update frames never reach the main program's dispatch.
    QVERIFY(ZovTest::readFile(QStringLiteral("/tmp/zov_mcu_version")).startsWith("marker-"));

    // Command 0x03 ends the update, and the dialog closes without the user.
    QVERIFY(m_pty.write(frame(0x16, 0x03, QByteArray())));
    QTRY_VERIFY(dialog()->isHidden());
}

void tst_ZovHubMcu::updateFailures()
{
    const QString disk = ZovTest::rootPath(QStringLiteral("/mnt/udisk2/p1"));
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk2/p1/cb_carplay_upgrade.bin"), QByteArray(300, 'x')));
    mountDisk(4, disk);
    QTRY_VERIFY(!dialog()->isHidden());
    dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QVERIFY(m_pty.write(frame(0x16, 0x01, QByteArray())));
    // The click and the MCU's answer follow each other at once, so both frames are collected
    // together here.
    QCOMPARE(lineFrames(2).size(), 2);   // start, count

    QLabel *content = dialog()->findChild<QLabel *>(QStringLiteral("txtContent"));
    // Past the end; a request cut short.
    QVERIFY(m_pty.write(frame(0x16, 0x02, QByteArray("\x00\x00\x00\x03", 4))));
    QTRY_COMPARE(content->text(), QStringLiteral("Read upgrade file failed!"));
    // Two bytes can't hold an index. The feed() after it makes sure the request has been handled
    // before the line is checked for silence.
    QVERIFY(m_pty.write(frame(0x16, 0x02, QByteArray("\x00\x00", 2))));
    feed({});
    QVERIFY(lineFrames(1, 300).isEmpty());

    // The disk goes with the file: failure.
    dialog()->updatePercent(10);
    // The file is gone before the signal reports the loss, as with a disk pulled out.
    QVERIFY(QFile::remove(disk + QStringLiteral("/cb_carplay_upgrade.bin")));
    emit hub()->diskDeviceStatusChange(4, 0);
    // Compared without waiting, so the text has to be set while the signal is being emitted.
    QCOMPARE(content->text(), QStringLiteral("Read upgrade file failed!"));
    // Packet 0 was a valid request before the disk went; now it has to stay unanswered.
    QVERIFY(m_pty.write(frame(0x16, 0x02, QByteArray("\x00\x00\x00\x00", 4))));
    feed({});
    QVERIFY(lineFrames(1, 300).isEmpty());
    // The end frame closes the dialog after a failure as well.
    QVERIFY(m_pty.write(frame(0x16, 0x03, QByteArray())));
    QTRY_VERIFY(dialog()->isHidden());
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubMcu>(argc, argv, prepareRoot);
}

#include "tst_ZovHubMcu.moc"
