#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan07.h"
#include "MCUAdapter_Orvan09.h"
#include "MCUAdapter_Orvan21.h"
#include "PtyPair.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <linux/input.h>

#include <cstring>
#include <termios.h>

// The key boxes of fixed-length frames: McuType 7 and 9 (six bytes with a
// check) and 21 (five bytes), each with a pseudo-terminal as the box, the
// launcher (10) and the music app (2) as stubs, the touch device as a file
// under the root and the test's own clock. The adapter and its key and touch
// state are process-wide: each box runs in processes of its own, its
// functions in the order listed.
class tst_MCUAdapter_KeyBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // McuType 7
    void orvan07StartUp();
    void orvan07ToBox_data();
    void orvan07ToBox();
    void orvan07Keys_data();
    void orvan07Keys();
    void orvan07HeldKey_data();
    void orvan07HeldKey();
    void orvan07Touches();
    void orvan07DataSet_data();
    void orvan07DataSet();
    void orvan07Cutting();
    void orvan07Simulator();

    // McuType 9
    void orvan09StartUp();
    void orvan09Keys_data();
    void orvan09Keys();
    void orvan09EnterKey();
    void orvan09MediaSource_data();
    void orvan09MediaSource();
    void orvan09Touches();
    void orvan09TenTaps_data();
    void orvan09TenTaps();
    void orvan09Led();
    void orvan09Cutting();
    void orvan09Simulator();

    // McuType 21
    void orvan21StartUp();
    void orvan21Keys_data();
    void orvan21Keys();
    void orvan21Touches();
    void orvan21Cutting();
    void orvan21Simulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // Creates the process's adapter of that type once; false when it did
    // not come up.
    bool start(MCUAdapter::McuType type);
    // The frames the box got from now on, the last one a marker the test
    // queues behind them.
    QByteArray toBox();
    // What the frames did: internal frames to the main program, events the
    // main program got from the box and the stubs' lines, in that order; the
    // keys reach m_keys.
    QStringList feed(const QList<QByteArray> &frames);
    QStringList injectedKeys() { return m_keys->takeUntilSentinel(false); }
    void clear();
    // mcu-sim playing the box of that type on "/dev/ttyS2", then the
    // adapter started on it; its output collects in m_simOutput.
    bool startWithSimulator(MCUAdapter::McuType type);
    void stopSimulator();

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
    QProcess m_sim;
    QByteArray m_simOutput;
};

namespace {

using namespace KanvioTest;

quint64 &clockMs()
{
    static quint64 now = 100000;
    return now;
}

quint64 testClock()
{
    return clockMs();
}

// The six-byte box frame: flags, d1..d4, the complement of their sum.
QByteArray box(quint8 flags, quint8 d1, quint8 d2, quint8 d3, quint8 d4)
{
    QByteArray frame;
    frame.append(char(flags)).append(char(d1)).append(char(d2)).append(char(d3)).append(char(d4));
    quint8 sum = 0;
    for (char c : frame)
        sum = quint8(sum + quint8(c));
    return frame.append(char(~sum));
}

QByteArray key(int action, unsigned code)
{
    return box(quint8(0x11 | action << 6), 0, quint8(code & 0xFF), quint8(code >> 8), 0);
}

QByteArray touchAt(int action, int x, int y)
{
    return box(quint8(0x21 | action << 6), quint8(x & 0xFF), quint8(x >> 8), quint8(y & 0xFF), quint8(y >> 8));
}

// The five-byte frame: type and two values in 7-bit groups.
QByteArray shortFrame(quint8 type, unsigned first, unsigned second = 0)
{
    QByteArray frame;
    frame.append(char(type)).append(char(first >> 7)).append(char(first & 0x7F));
    return frame.append(char(second >> 7)).append(char(second & 0x7F));
}

// The headlight notice as the main program gets it.
QString lights(bool on)
{
    return QStringLiteral("main 0x%1 8").arg(on ? 0x5004 : 0x5005, 0, 16);
}

// The touch device's records since the last call: one "press X Y",
// "move X Y" or "release" per injected touch.
QStringList touches()
{
    static int seen = 0;
    const QByteArray bytes = ZovTest::readFile(QStringLiteral("/dev/input/event0"));
    QStringList out;
    int x = -1;
    int y = -1;
    int pressure = -1;
    int touch = -1;
    bool afterPress = false;
    for (int at = seen; at + int(sizeof(input_event)) <= bytes.size(); at += int(sizeof(input_event))) {
        input_event record;
        std::memcpy(&record, bytes.constData() + at, sizeof record);
        if (record.type == EV_ABS && record.code == ABS_X)
            x = record.value;
        else if (record.type == EV_ABS && record.code == ABS_Y)
            y = record.value;
        else if (record.type == EV_ABS && record.code == ABS_PRESSURE)
            pressure = record.value;
        else if (record.type == EV_KEY && record.code == BTN_TOUCH)
            touch = record.value;
        if (record.type != EV_SYN)
            continue;
        if (touch == 0) {
            out << QStringLiteral("release");
            afterPress = false;
        } else if (pressure == 255) {
            out << QStringLiteral("press %1 %2").arg(x).arg(y);
            afterPress = true;
        } else if (afterPress) {
            afterPress = false;   // the press's second report
        } else {
            out << QStringLiteral("move %1 %2").arg(x).arg(y);
        }
    }
    seen = bytes.size() - bytes.size() % int(sizeof(input_event));
    return out;
}

// The action and key number of each internal key frame the main program got.
QStringList internalKeys()
{
    QStringList keys;
    for (const QString &call : qAsConst(static_cast<TestHostApp *>(ZovApplication::instance())->calls)) {
        if (call.startsWith(QLatin1String("onRecvMessage ")))
            keys << call.mid(14 + 10, 4);
    }
    return keys;
}

bool writeGpioFiles()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray());
    for (int pin : { 9, 37, 96 }) {
        for (const char *file : { "direction", "value" })
            ok = ok && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(pin).arg(QLatin1String(file)),
                                          QByteArray());
    }
    return ok;
}

QByteArray gpio(int pin, const char *file)
{
    QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(pin).arg(QLatin1String(file)));
    const int nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

} // namespace

void tst_MCUAdapter_KeyBox::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    SetTickCountSource(testClock);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(writeGpioFiles());
    for (const char *stub : { "Launcher", "Melodeck" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(stub)));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_KeyBox::cleanupTestCase()
{
    delete m_keys;
    SetTickCountSource(nullptr);
}

bool tst_MCUAdapter_KeyBox::start(MCUAdapter::McuType type)
{
    if (m_adapter)
        return m_adapter->getMcuType() == type;
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    m_adapter = MCUAdapter::getAdapterInstance(type);
    if (!m_adapter || !m_adapter->isInited())
        return false;
    // The start work has run: the "Exit" icon's title is set (7, 9), the
    // AV-input icon removed (21; posted).
    return QTest::qWaitFor([type] {
        if (type == 21)
            return !logLines(QStringLiteral("Launcher event")).isEmpty();
        return AppTitleFromAppId(513) == AppTitleFromAppId(APP_ID_EXIT);
    });
}

void tst_MCUAdapter_KeyBox::clear()
{
    m_keys->takeUntilSentinel();
    app()->calls.clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    touches();
}

QByteArray tst_MCUAdapter_KeyBox::toBox()
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    m_adapter->writeDatas(marker);
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return "marker not seen: " + got.toHex(' ');
    got.chop(marker.size());
    return got.toHex(' ');
}

QStringList tst_MCUAdapter_KeyBox::feed(const QList<QByteArray> &frames)
{
    app()->calls.clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    QStringList seen;
    // Internal frames; the main program's beeps for injected keys are not
    // the box's doing.
    for (const QString &call : qAsConst(app()->calls)) {
        if (!call.startsWith(QLatin1String("onRecvMessage ")))
            continue;
        const QByteArray frame = QByteArray::fromHex(call.mid(14).toLatin1());
        const ZovFrameView view(frame);
        if (view.isValid() && view.group() == 19 && view.command() == 33 && view.data().size() == 2)
            seen << QStringLiteral("key %1 %2").arg(quint8(view.data().at(0))).arg(quint8(view.data().at(1)));
        else
            seen << call;
    }
    for (const TestHostApp::Received &r : qAsConst(app()->received)) {
        if (r.source == APP_ID_MCU || r.source == APP_ID_MAIN)
            seen << QStringLiteral("main 0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    for (const QString &line : ZovTest::stubLog()) {
        if (line.contains(QLatin1String(" event ")))
            seen << line.trimmed();
    }
    return seen;
}

bool tst_MCUAdapter_KeyBox::startWithSimulator(MCUAdapter::McuType type)
{
    connect(&m_sim, &QProcess::readyReadStandardOutput, this, [this] { m_simOutput += m_sim.readAllStandardOutput(); });
    m_sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(m_sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QString::number(type), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    m_sim.start();
    if (!m_sim.waitForStarted(10000) || !QTest::qWaitFor([this] { return m_simOutput.contains("link: "); }, 10000))
        return false;
    return start(type);
}

void tst_MCUAdapter_KeyBox::stopSimulator()
{
    m_sim.write("quit\n");
    QVERIFY(m_sim.waitForFinished(10000));
}

// ---------------------------------------------------------------- McuType 7

// 38400 8N1, the start frame, the launcher's icons (AV input gone, "Exit"
// with the title of app 204), GPIO 9 driven low.
void tst_MCUAdapter_KeyBox::orvan07StartUp()
{
    QVERIFY(start(7));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan07 7")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray("52 00 26 02 00 85"));
    QTRY_COMPARE(logLines(QStringLiteral("Launcher event")),
                 QStringList({ "Launcher event 51014 400 10 9 0 ",
                               "Launcher event 51013 400 10 513 0 :/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png" }));
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));
    QVERIFY(!AppTitleFromAppId(513).isEmpty());
    QCOMPARE(gpio(9, "direction"), QByteArray("out"));
    QCOMPARE(gpio(9, "value"), QByteArray("0"));
}

// Frames to the box at their moments.
void tst_MCUAdapter_KeyBox::orvan07ToBox_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<quint64>("first");
    QTest::addColumn<quint64>("second");
    QTest::addColumn<QByteArray>("wire");

    // the launcher's "Exit" icon
    QTest::newRow("exit") << "show" << 513ull << 0ull << QByteArray("51 00 9c 00 00 12");
    QTest::newRow("other app") << "show" << 514ull << 0ull << QByteArray();
    // calls: exactly one call bit changed
    QTest::newRow("Bluetooth call") << "state" << 0x1000003ull << 0x1000000ull << QByteArray("51 00 fd 00 01 b0");
    QTest::newRow("Bluetooth call ended") << "state" << 3ull << 0x1000000ull << QByteArray("51 00 fd 00 00 b1");
    QTest::newRow("other call") << "state" << 0x2000003ull << 0x2000000ull << QByteArray("51 00 fd 00 02 af");
    QTest::newRow("other call ended") << "state" << 3ull << 0x2000000ull << QByteArray("51 00 fd 00 00 b1");
    QTest::newRow("both call bits") << "state" << 0x3000003ull << 0x3000000ull << QByteArray();
    QTest::newRow("talking bit") << "state" << 0x4000003ull << 0x4000000ull << QByteArray();
    QTest::newRow("headlights") << "state" << 0xBull << 0x8ull << QByteArray();
    // the audio-channel notice, twice
    QTest::newRow("channel 0") << "notify" << 0x5035ull << 1ull << QByteArray("51 00 fe 01 01 ae 51 00 fe 01 01 ae");
    QTest::newRow("other channel") << "notify" << 0x5035ull << 0ull << QByteArray("51 00 fe 01 00 af 51 00 fe 01 00 af");
    QTest::newRow("low byte only") << "notify" << 0x5035ull << 0x102ull << QByteArray("51 00 fe 01 02 ad 51 00 fe 01 02 ad");
    QTest::newRow("other notice") << "notify" << 0x5004ull << 1ull << QByteArray();
    // the mode app
    QTest::newRow("music") << "mode" << 2ull << 0ull << QByteArray("51 00 fe 00 01 af");
    QTest::newRow("Bluetooth") << "mode" << 3ull << 0ull << QByteArray("51 00 fe 00 03 ad");
    QTest::newRow("CarPlay") << "mode" << 4ull << 0ull << QByteArray("51 00 fe 00 04 ac");
    QTest::newRow("CarLife") << "mode" << 5ull << 0ull << QByteArray("51 00 fe 00 06 aa");
    QTest::newRow("radio") << "mode" << 6ull << 0ull << QByteArray("51 00 fe 00 00 b0");
    QTest::newRow("video") << "mode" << 7ull << 0ull << QByteArray("51 00 fe 00 02 ae");
    QTest::newRow("mirroring") << "mode" << 11ull << 0ull << QByteArray("51 00 fe 00 07 a9");
    QTest::newRow("Android Auto") << "mode" << 13ull << 0ull << QByteArray("51 00 fe 00 05 ab");
    QTest::newRow("none") << "mode" << 1ull << 0ull << QByteArray("51 00 fe 00 00 b0");
    QTest::newRow("above 13") << "mode" << 14ull << 0ull << QByteArray("51 00 fe 00 00 b0");
}

void tst_MCUAdapter_KeyBox::orvan07ToBox()
{
    QFETCH(QString, what);
    QFETCH(quint64, first);
    QFETCH(quint64, second);
    QFETCH(QByteArray, wire);
    QVERIFY(start(7));
    toBox();
    if (what == QLatin1String("show")) {
        m_adapter->showApp(unsigned(first));
    } else if (what == QLatin1String("state")) {
        m_adapter->zovAppStateChange(first, second);
    } else if (what == QLatin1String("notify")) {
        ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
        event.setParams(first, second);
        m_adapter->zovAppNotify(&event);
    } else {
        emit app()->modeAppChanged(uint(first), 9);
    }
    QCOMPARE(toBox(), wire);
}

// Key frames: internal key frames with the frame's action, the light codes
// whatever the action; everything else nothing.
void tst_MCUAdapter_KeyBox::orvan07Keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("seen");

    using Frames = QList<QByteArray>;
    // the worked examples
    QTest::newRow("press 0x87") << Frames{ QByteArray::fromHex("510087000027") } << QStringList{ "key 1 1" };
    QTest::newRow("release 0x87") << Frames{ QByteArray::fromHex("d100870000a7") } << QStringList{ "key 3 1" };
    QTest::newRow("action 0, 0x80") << Frames{ QByteArray::fromHex("11008000006e") } << QStringList();
    // the table, press, held and release
    const struct { unsigned code; int number; } table[] = {
        { 0x80, 7 }, { 0x81, 6 }, { 0x84, 12 }, { 0x85, 13 }, { 0x86, 2 }, { 0x88, 4 }, { 0x89, 5 },
        { 0x8A, 3 }, { 0x9C, 23 }, { 0x9D, 8 }, { 0x9E, 9 }, { 0xA0, 22 }, { 0xA1, 21 }, { 0xA2, 24 },
    };
    for (const auto &row : table) {
        QTest::addRow("0x%X", row.code) << Frames{ key(1, row.code), key(2, row.code), key(3, row.code) }
                                        << QStringList{ QStringLiteral("key 1 %1").arg(row.number),
                                                        QStringLiteral("key 2 %1").arg(row.number),
                                                        QStringLiteral("key 3 %1").arg(row.number) };
    }
    // headlights, whatever the action
    QTest::newRow("lights on") << Frames{ key(1, 0x8E) } << QStringList{ lights(true) };
    QTest::newRow("lights on, action 0") << Frames{ key(0, 0x8E) } << QStringList{ lights(true) };
    QTest::newRow("lights off, release") << Frames{ key(3, 0x8D) } << QStringList{ lights(false) };
    // nothing
    QTest::newRow("unknown code") << Frames{ key(1, 0x82), key(3, 0x82) } << QStringList();
    QTest::newRow("code above 255") << Frames{ key(1, 0x187) } << QStringList();
    QTest::newRow("0x9F press and held") << Frames{ key(1, 0x9F), key(2, 0x9F) } << QStringList();
    QTest::newRow("touch action 0") << Frames{ touchAt(0, 5, 5) } << QStringList();
    QTest::newRow("neither key nor touch") << Frames{ box(0x41, 0, 0x87, 0, 0) } << QStringList();
}

void tst_MCUAdapter_KeyBox::orvan07Keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, seen);
    QVERIFY(start(7));
    clear();
    QCOMPARE(feed(frames), seen);
    QCOMPARE(touches(), QStringList());
}

// Code 0x9F: one press frame at the release, key 23 after more than 749 ms
// since the last key press, else 7; the press time is used once.
void tst_MCUAdapter_KeyBox::orvan07HeldKey_data()
{
    QTest::addColumn<int>("pressToReleaseMs");   // -1: no press before
    QTest::addColumn<QString>("sent");

    QTest::newRow("500 ms") << 500 << "key 1 7";
    QTest::newRow("749 ms") << 749 << "key 1 7";
    QTest::newRow("750 ms") << 750 << "key 1 23";
    QTest::newRow("800 ms") << 800 << "key 1 23";
    QTest::newRow("release again, no press") << -1 << "key 1 7";
}

void tst_MCUAdapter_KeyBox::orvan07HeldKey()
{
    QFETCH(int, pressToReleaseMs);
    QFETCH(QString, sent);
    QVERIFY(start(7));
    clear();
    if (pressToReleaseMs >= 0) {
        QCOMPARE(feed({ key(1, 0x9F) }), QStringList());
        clockMs() += quint64(pressToReleaseMs) / 2;
        QCOMPARE(feed({ key(2, 0x9F) }), QStringList());   // a repeat is no new press
        clockMs() += quint64(pressToReleaseMs) - quint64(pressToReleaseMs) / 2;
    } else {
        clockMs() += 5000;
    }
    QCOMPARE(feed({ key(3, 0x9F) }), QStringList{ sent });
}

void tst_MCUAdapter_KeyBox::orvan07Touches()
{
    QVERIFY(start(7));
    clear();
    // the worked example: a press at 16, 32
    QCOMPARE(feed({ QByteArray::fromHex("61100020006e"), touchAt(2, 300, 470), touchAt(2, 799, 479),
                    touchAt(0, 1, 1), touchAt(3, 799, 479) }),
             QStringList());
    QCOMPARE(touches(), QStringList({ "press 16 32", "move 300 470", "move 799 479", "release" }));
}

// The data-set request 51 FF FF hi lo: the first file of "/zovprofile/vyrdata/"
// named "vyrdata<N>_*.ini", switched when it is not the current one, the
// unit rebooted (through the reboot lock) only after a good switch.
void tst_MCUAdapter_KeyBox::orvan07DataSet_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("current");   // what fw_printenv prints
    QTest::addColumn<int>("toolRc");           // change-vyrdata: 1 is success
    QTest::addColumn<bool>("locked");          // the reboot lock held
    QTest::addColumn<QString>("switchedTo");   // empty: no switch
    QTest::addColumn<bool>("reboots");

    const QByteArray other = "change-vyrdata-name=vyrdata1_1024x600.ini\n";
    QTest::newRow("set 3") << QByteArray::fromHex("51ffff0003ad") << other << 1 << false
                           << "vyrdata3_800x480.ini" << true;
    QTest::newRow("set 3 already in use") << QByteArray::fromHex("51ffff0003ad")
                                          << QByteArray("change-vyrdata-name=vyrdata3_800x480.ini\n") << 1 << false
                                          << "" << false;
    QTest::newRow("tool fails") << box(0x51, 0xFF, 0xFF, 0, 3) << other << 0 << false << "vyrdata3_800x480.ini"
                                << false;
    QTest::newRow("reboot locked") << box(0x51, 0xFF, 0xFF, 0, 3) << other << 1 << true << "vyrdata3_800x480.ini"
                                   << false;
    QTest::newRow("set 259, high byte first") << box(0x51, 0xFF, 0xFF, 1, 3) << other << 1 << false
                                              << "vyrdata259_1280x720.ini" << true;
    QTest::newRow("no such set") << box(0x51, 0xFF, 0xFF, 0, 7) << other << 1 << false << "" << false;
    QTest::newRow("held frame is a key") << box(0x91, 0xFF, 0xFF, 0, 3) << other << 1 << false << "" << false;
    QTest::newRow("one FF is a key") << box(0x51, 0xFF, 0x00, 0, 3) << other << 1 << false << "" << false;
}

void tst_MCUAdapter_KeyBox::orvan07DataSet()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, current);
    QFETCH(int, toolRc);
    QFETCH(bool, locked);
    QFETCH(QString, switchedTo);
    QFETCH(bool, reboots);
    QVERIFY(start(7));

    // One good file per set, beside names that only look like one.
    const QString folder = QStringLiteral("/zovprofile/vyrdata/");
    for (const char *name : { "vyrdata3_800x480.ini", "vyrdata259_1280x720.ini", "vyrdata3.ini", "vyrdata31_x.ini",
                              "vyrdata3_x.txt", "Vyrdata3_x.ini", "vyrdata3_x.ini.bak", "vyrdata7.ini" })
        QVERIFY(ZovTest::writeFile(folder + QLatin1String(name), "lcd\n"));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(folder + QStringLiteral("vyrdata7_dir.ini"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/vyrdata7_elsewhere.ini"), "lcd\n"));
    QFile::remove(ZovTest::rootPath(folder + QStringLiteral("vyrdata7_link.ini")));
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/vyrdata7_elsewhere.ini")),
                        ZovTest::rootPath(folder + QStringLiteral("vyrdata7_link.ini"))));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), current);
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    clear();
    LogCapture::clear();
    if (locked)
        LockRebootSystem();
    const int reboots0 = RebootSystemRunCount();
    const QStringList seen = feed({ frame });
    const int rebootsNow = RebootSystemRunCount() - reboots0;
    if (locked)
        UnLockRebootSystem();

    QStringList tool;
    for (const QStringList &call : ZovTest::fakeCalls(QStringLiteral("change-vyrdata")))
        tool << call.join(QLatin1Char(' '));
    if (switchedTo.isEmpty()) {
        QVERIFY(tool.isEmpty());
    } else {
        QCOMPARE(tool, QStringList{ "change-vyrdata " + ZovTest::rootPath(folder + switchedTo) });
        QVERIFY(LogCapture::contains(QStringLiteral("Recv change vyrdata name: \"%1\" \"%2\"")
                                             .arg(switchedTo, QString::fromLatin1(current.mid(20).trimmed()))));
    }
    QCOMPARE(rebootsNow, reboots ? 1 : 0);
    // The lock only defers it: the last unlock reboots.
    if (locked)
        QCOMPARE(RebootSystemRunCount() - reboots0, 1);
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), RebootSystemRunCount() - reboots0);
    if (frame.at(0) == char(0x51) && frame.at(2) == char(0xFF))
        QCOMPARE(seen, QStringList());   // a data-set request is no key
}

// Frames as they come from the line: cut after garbage and false start
// bytes; a bad check drops the candidate, not the frame after it.
void tst_MCUAdapter_KeyBox::orvan07Cutting()
{
    QVERIFY(start(7));
    clear();
    QByteArray badCheck = key(1, 0x86);
    badCheck[5] = char(badCheck.at(5) ^ 0x01);
    const QByteArray bytes = QByteArray::fromHex("00ff22") + key(1, 0x87)      // garbage, then a key
            + QByteArray::fromHex("01") + key(3, 0x87)                           // a false start byte
            + badCheck + QByteArray::fromHex("31") + touchAt(1, 40, 50)          // bad check, false start
            + key(1, 0x9D).left(3);
    QVERIFY(m_pty.write(bytes));
    QVERIFY(m_pty.write(key(1, 0x9D).mid(3) + key(3, 0x9D)));               // a frame over two reads
    const QString last = QString::fromLatin1(makeProtocolPackage(0, 19, 33, reinterpret_cast<const quint8 *>("\x03\x08"), 2).toHex());
    QTRY_VERIFY(app()->calls.contains(QStringLiteral("onRecvMessage ") + last));
    const QStringList keys = internalKeys();
    QCOMPARE(keys.join(' '), QStringLiteral("0101 0301 0108 0308"));
    QCOMPARE(touches(), QStringList({ "press 40 50" }));
}

// The simulator's named keys, touches, lights and data-set request, and what
// the unit sends it, decoded.
void tst_MCUAdapter_KeyBox::orvan07Simulator()
{
    QVERIFY(startWithSimulator(7));
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains(" recv 52 00 26 02 00 85 ok start\n"), 10000);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata3_800x480.ini"), "lcd\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata3_800x480.ini\n");
    clear();
    m_sim.write("key up\nkey back held\ntap 16 32\nlights on\ndataset 3\n");
    QTRY_COMPARE(internalKeys().size(), 7);
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("Recv change vyrdata name: \"vyrdata3_800x480.ini\"")));
    // The lights off behind the press mark it as taken.
    m_sim.write("key homevoice press\nlights off\n");
    QTRY_COMPARE(app()->received.size(), 2);
    clockMs() += 800;
    m_sim.write("key homevoice release\n");
    QTRY_COMPARE(internalKeys().size(), 8);
    const QStringList keys = internalKeys();
    // up, back with three repeats, then 0x9F released 800 ms after its press: voice
    QCOMPARE(keys.join(' '), QStringLiteral("0101 0301 0106 0206 0206 0206 0306 0117"));
    QCOMPARE(touches(), QStringList({ "press 16 32", "release" }));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("change-vyrdata")).size(), 0);   // in use already

    emit app()->modeAppChanged(APP_ID_MUSIC, APP_ID_RADIO);
    m_adapter->showApp(513);
    QTRY_VERIFY(m_simOutput.contains(" recv 51 00 FE 00 01 AF ok source 1\n"));
    QTRY_VERIFY(m_simOutput.contains(" recv 51 00 9C 00 00 12 ok exit\n"));
    stopSimulator();
}

// ---------------------------------------------------------------- McuType 9

void tst_MCUAdapter_KeyBox::orvan09StartUp()
{
    app()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("Orvan-L2"));
    QVERIFY(start(9));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan09 9")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray("51 00 88 01 00 25"));
    QTRY_COMPARE(logLines(QStringLiteral("Launcher event")),
                 QStringList({ "Launcher event 51013 400 10 513 0 :/launcher/exitcar_di_n.png,:/launcher/exitcar_di_h.png" }));
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));
    // Not an Orvan-L3: no LED.
    QVERIFY(ZovTest::passTimers(1200));
    QCOMPARE(gpio(37, "value"), QByteArray());

    m_adapter->showApp(513);
    QCOMPARE(toBox(), QByteArray("51 00 88 a0 00 86"));
    m_adapter->showApp(10);
    QCOMPARE(toBox(), QByteArray());
}

// Qt keys injected straight, press, held (a repeat) and release; the light
// codes and the music key act on their own. No enter key comes first: no
// long press is pending.
void tst_MCUAdapter_KeyBox::orvan09Keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("seen");

    using Frames = QList<QByteArray>;
    const struct { unsigned code; int qtKey; } table[] = {
        { 1, 0x01000013 }, { 2, 0x01000015 }, { 3, 0x010000A7 }, { 4, 0x010000A8 }, { 5, 0x01000061 },
        { 6, 0x01000010 }, { 8, 0x01000014 }, { 9, 0x01000012 }, { 161, 0x01000086 }, { 162, 0x01000082 },
        { 163, 0x01000083 }, { 164, 0x01000072 }, { 165, 0x01000070 }, { 166, 0x01100007 },
        { 167, 0x01000071 }, { 168, 0x01100008 }, { 169, 0x010000D7 },
    };
    for (const auto &row : table) {
        QTest::addRow("code %u", row.code) << Frames{ key(1, row.code), key(2, row.code), key(3, row.code) }
                                           << QStringList{ press(row.qtKey), repeat(row.qtKey), release(row.qtKey) }
                                           << QStringList();
    }
    QTest::newRow("action 0") << Frames{ key(0, 1) } << QStringList() << QStringList();
    QTest::newRow("lights on") << Frames{ key(1, 208) } << QStringList() << QStringList{ lights(true) };
    QTest::newRow("lights off, action 0") << Frames{ key(0, 209) } << QStringList() << QStringList{ lights(false) };
    QTest::newRow("music") << Frames{ key(1, 170), key(3, 170) } << QStringList()
                           << QStringList{ "Melodeck event 51001 401 2 0 0" };
    QTest::newRow("unknown code") << Frames{ key(1, 10), key(3, 0x107) } << QStringList() << QStringList();
}

void tst_MCUAdapter_KeyBox::orvan09Keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, seen);
    QVERIFY(start(9));
    clear();
    QCOMPARE(feed(frames).join(QLatin1Char('|')), seen.join(QLatin1Char('|')));
    QCOMPARE(injectedKeys(), keys);
    QCOMPARE(static_cast<MCUAdapter_Orvan09 *>(m_adapter)->pendingLongPressKey(), unsigned(MCUAdapter_Orvan09::NoKey));
}

// The enter key (code 7): Enter when released before the 1000 ms timer
// fires, voice dialling (the call toggle in a call) when it fires; every
// frame of it arms the long press again, so after a late release the next
// key waits for its own release.
void tst_MCUAdapter_KeyBox::orvan09EnterKey()
{
    QVERIFY(start(9));
    auto *adapter = static_cast<MCUAdapter_Orvan09 *>(m_adapter);
    const int enter = 0x01000005;
    const int voice = 0x01100008;
    const int toggle = 0x01100007;
    const int up = 0x01000013;
    clear();

    // Released in time (no event loop between: the timer cannot fire).
    feed({ key(1, 7), key(2, 7), key(3, 7) });
    QCOMPARE(injectedKeys(), click(enter));
    QCOMPARE(adapter->pendingLongPressKey(), unsigned(MCUAdapter_Orvan09::NoKey));
    // Up goes straight again.
    feed({ key(1, 1), key(3, 1) });
    QCOMPARE(injectedKeys(), click(up));

    // Held: voice dialling when the timer fires, before the release; the
    // release then injects nothing and leaves voice dialling pending.
    feed({ key(1, 7) });
    QTRY_COMPARE(m_keys->entries.size(), 2);
    QCOMPARE(injectedKeys(), click(voice));
    feed({ key(2, 7), key(3, 7) });
    QCOMPARE(injectedKeys(), QStringList());
    QCOMPARE(adapter->pendingLongPressKey(), unsigned(voice));
    // Up now waits for its release and comes as press and release.
    feed({ key(1, 1) });
    QCOMPARE(injectedKeys(), QStringList());
    feed({ key(3, 1) });
    QCOMPARE(injectedKeys(), click(up));
    QCOMPARE(adapter->pendingLongPressKey(), unsigned(MCUAdapter_Orvan09::NoKey));

    // After another late release, Up held 1000 ms gives voice dialling;
    // its release then finds nothing pending and goes straight.
    feed({ key(1, 7) });
    QTRY_COMPARE(m_keys->entries.size(), 2);
    injectedKeys();
    feed({ key(3, 7), key(1, 1) });
    QTRY_COMPARE(m_keys->entries.size(), 2);
    QCOMPARE(injectedKeys(), click(voice));
    feed({ key(3, 1) });
    QCOMPARE(injectedKeys(), QStringList{ release(up) });

    // In a call (either call bit) the long press toggles the call.
    for (qulonglong call : { 0x1000003ull, 0x2000003ull }) {
        app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(call));
        feed({ key(1, 7) });
        QTRY_COMPARE(m_keys->entries.size(), 2);
        QCOMPARE(injectedKeys(), click(toggle));
        feed({ key(3, 7) });
    }
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));

    // Down released in time clears what the last release left pending.
    const int down = 0x01000015;
    feed({ key(1, 2) });
    QCOMPARE(injectedKeys(), QStringList());
    feed({ key(3, 2) });
    QCOMPARE(injectedKeys(), click(down));
    QCOMPARE(adapter->pendingLongPressKey(), unsigned(MCUAdapter_Orvan09::NoKey));
    // An action-0 frame of the enter key arms the long press too, without a
    // timer: Down then waits for its release.
    feed({ key(0, 7) });
    QCOMPARE(adapter->pendingLongPressKey(), unsigned(voice));
    QVERIFY(ZovTest::passTimers(1200));
    QCOMPARE(injectedKeys(), QStringList());
    feed({ key(1, 2) });
    QCOMPARE(injectedKeys(), QStringList());
    feed({ key(3, 2) });
    QCOMPARE(injectedKeys(), click(down));
}

// Media sources to the box on product Orvan-L2: one frame per change of
// exactly one source bit.
void tst_MCUAdapter_KeyBox::orvan09MediaSource_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("disk mounted") << 0x20003ull << 0x20000ull << QByteArray("51 00 88 02 00 24");
    QTest::newRow("disk removed") << 3ull << 0x20000ull << QByteArray("51 00 88 00 00 26");
    QTest::newRow("Apple phone") << 0x200003ull << 0x200000ull << QByteArray("51 00 88 02 00 24");
    QTest::newRow("Android phone gone") << 3ull << 0x400000ull << QByteArray("51 00 88 00 00 26");
    QTest::newRow("two bits") << 0x220003ull << 0x220000ull << QByteArray();
    QTest::newRow("call") << 0x1000003ull << 0x1000000ull << QByteArray();
}

void tst_MCUAdapter_KeyBox::orvan09MediaSource()
{
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(QByteArray, wire);
    QVERIFY(start(9));
    toBox();
    m_adapter->zovAppStateChange(states, changed);
    QCOMPARE(toBox(), wire);
}

// Press, move and release; a second press is a move, an action-0 frame a
// move while down; a release carries the last point when it says 0/0.
void tst_MCUAdapter_KeyBox::orvan09Touches()
{
    QVERIFY(start(9));
    clear();
    feed({ touchAt(1, 100, 200), touchAt(2, 110, 210), touchAt(1, 120, 220), touchAt(0, 130, 230),
           touchAt(3, 0, 0), touchAt(0, 1, 1), touchAt(2, 5, 6), touchAt(3, 5, 6) });
    QCOMPARE(touches(), QStringList({ "press 100 200", "move 110 210", "move 120 220", "move 130 230", "release",
                                      "move 5 6", "release" }));
}

// Ten presses within 3 s: the tenth opens the touch calibration (0x5021 to
// the main program) instead of touching, while no disk is mounted and no
// phone is linked; otherwise the tenth touches too. A press more than 3 s
// after the window opened starts a new window and is not counted.
void tst_MCUAdapter_KeyBox::orvan09TenTaps_data()
{
    QTest::addColumn<bool>("disk");
    QTest::addColumn<unsigned>("linkedApp");
    QTest::addColumn<int>("gapMs");        // between presses
    QTest::addColumn<int>("taps");
    QTest::addColumn<int>("calibrations");

    QTest::newRow("ten within 3 s") << false << 0u << 300 << 10 << 1;
    QTest::newRow("nine") << false << 0u << 300 << 9 << 0;
    QTest::newRow("tenth 2997 ms after the first") << false << 0u << 333 << 10 << 1;
    QTest::newRow("tenth 3006 ms after the first") << false << 0u << 334 << 10 << 0;
    QTest::newRow("disk mounted") << true << 0u << 100 << 10 << 0;
    QTest::newRow("phone linked") << false << unsigned(APP_ID_CARPLAY) << 100 << 10 << 0;
    QTest::newRow("twenty") << false << 0u << 100 << 20 << 2;
}

void tst_MCUAdapter_KeyBox::orvan09TenTaps()
{
    QFETCH(bool, disk);
    QFETCH(unsigned, linkedApp);
    QFETCH(int, gapMs);
    QFETCH(int, taps);
    QFETCH(int, calibrations);
    QVERIFY(start(9));
    // A window that opens now: the last one has run out, and this press
    // starts the next (uncounted) window.
    clockMs() += 10000;
    feed({ touchAt(1, 1, 1), touchAt(3, 1, 1) });
    clockMs() += 10000;
    feed({ touchAt(1, 1, 1), touchAt(3, 1, 1) });
    clear();
    if (disk)
        FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, ZovTest::rootPath(QStringLiteral("/mnt/udisk")));
    app()->setTag(APP_TAG_LINKED_APP, linkedApp);

    QStringList seen;
    QStringList expected;
    int presses = 0;
    for (int i = 1; i <= taps; ++i) {
        seen += feed({ touchAt(1, 10 * i, 20), touchAt(3, 10 * i, 20) });
        const bool opens = calibrations > 0 && i % 10 == 0;
        if (opens)
            expected << QStringLiteral("main 0x5021 0");
        else
            ++presses;
        clockMs() += quint64(gapMs);
    }
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    QCOMPARE(seen, expected);
    const QStringList records = touches();
    QCOMPARE(records.count(QStringLiteral("release")), taps);
    QCOMPARE(records.size() - taps, presses);
}

// Product Orvan-L3: GPIO 96 high, the LED on GPIO 37 on, then toggled every
// second.
void tst_MCUAdapter_KeyBox::orvan09Led()
{
    // Set up before the application object by main() (ctest sets
    // ZOV_TEST_PRODUCT_INFO and ZOV_TEST_FACTORY_CONFIG for this scenario).
    QCOMPARE(app()->getZovProductValue(QStringLiteral("ProductId")).toString(), QStringLiteral("Orvan-L3"));
    QVERIFY(start(9));
    QCOMPARE(gpio(96, "direction"), QByteArray("out"));
    QCOMPARE(gpio(96, "value"), QByteArray("1"));
    QCOMPARE(gpio(37, "direction"), QByteArray("out"));
    QCOMPARE(gpio(37, "value"), QByteArray("1"));
    QTRY_COMPARE_WITH_TIMEOUT(gpio(37, "value"), QByteArray("0"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(gpio(37, "value"), QByteArray("1"), 3000);
    // Without "EnableBackToCar" no "Exit" icon.
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(logLines(QStringLiteral("Launcher event")), QStringList());
}

void tst_MCUAdapter_KeyBox::orvan09Cutting()
{
    QVERIFY(start(9));
    clear();
    QByteArray badCheck = key(1, 2);
    badCheck[5] = char(badCheck.at(5) + 1);
    QVERIFY(m_pty.write(QByteArray::fromHex("a5a5") + key(1, 1) + QByteArray::fromHex("11") + key(3, 1) + badCheck
                        + key(1, 208)));
    QTRY_VERIFY(!app()->received.isEmpty());
    QCOMPARE(injectedKeys(), click(0x01000013));
}

// Ten taps in one command open the touch calibration; the enter key held
// 1200 ms is voice dialling; the unit's frames decoded.
void tst_MCUAdapter_KeyBox::orvan09Simulator()
{
    QVERIFY(startWithSimulator(9));
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains(" recv 51 00 88 01 00 25 ok start\n"), 10000);
    clear();
    m_sim.write("taps 10 400 240 20\n");
    QTRY_COMPARE(app()->received.size(), 1);
    QCOMPARE(app()->received.first().p1, quint64(APP_NOTIFY_CALIBRATE_SHOW));
    QStringList records;
    QTRY_COMPARE((records += touches()).count(QStringLiteral("press 400 240")), 9);
    m_sim.write("key enter hold 1200\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(injectedKeys(), click(0x01100008));
    // After the late release (it arms the long press again), home comes
    // whole at its release.
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<MCUAdapter_Orvan09 *>(m_adapter)->pendingLongPressKey(), 0x01100008u, 10000);
    m_sim.write("key home\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(injectedKeys(), click(0x01000010));
    m_adapter->showApp(513);
    QTRY_VERIFY(m_simOutput.contains(" recv 51 00 88 A0 00 86 ok exit\n"));
    stopSimulator();
}

// ---------------------------------------------------------------- McuType 21

void tst_MCUAdapter_KeyBox::orvan21StartUp()
{
    QVERIFY(start(21));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan21 21")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(logLines(QStringLiteral("Launcher event")), QStringList({ "Launcher event 51014 401 10 9 0 " }));
    // Nothing for the box, ever.
    m_adapter->showApp(513);
    m_adapter->zovAppStateChange(0x1000003, 0x1000000);
    QCOMPARE(toBox(), QByteArray());
}

void tst_MCUAdapter_KeyBox::orvan21Keys_data()
{
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("keys");   // at press, then release
    QTest::addColumn<QStringList>("seen");

    const struct { unsigned code; int qtKey; } table[] = {
        { 128, 0x01000010 }, { 143, 0x01000010 }, { 129, 0x01000061 }, { 152, 0x01000061 }, { 132, 0x01000012 },
        { 138, 0x01000012 }, { 133, 0x01000014 }, { 136, 0x01000014 }, { 134, 0x01000015 }, { 135, 0x01000013 },
        { 137, 0x01000005 }, { 140, 0x01100004 }, { 141, 0x01100005 }, { 144, 0x010000FF },
        { 146, 0x01100008 }, { 155, 0x01000086 }, { 156, 0x01000086 }, { 157, 0x01000082 },
        { 158, 0x01000083 }, { 162, 0x010000FD }, { 164, 0x010000F3 }, { 167, 0x01100007 },
        { 186, 0x010000A7 }, { 187, 0x010000A8 },
    };
    for (const auto &row : table)
        QTest::addRow("code %u", row.code) << row.code << 3ull << click(row.qtKey) << QStringList();
    QTest::newRow("142, no call") << 142u << 3ull << click(0x01100008) << QStringList();
    QTest::newRow("142, Bluetooth call") << 142u << 0x1000003ull << click(0x01100007) << QStringList();
    QTest::newRow("142, other call") << 142u << 0x2000003ull << click(0x01100007) << QStringList();
    QTest::newRow("lights on") << 177u << 3ull << QStringList() << QStringList{ lights(true) };
    QTest::newRow("lights off") << 176u << 3ull << QStringList() << QStringList{ lights(false) };
    QTest::newRow("unknown code") << 130u << 3ull << QStringList() << QStringList();
    QTest::newRow("code in two groups") << 0x100u + 137u << 3ull << QStringList() << QStringList();
}

void tst_MCUAdapter_KeyBox::orvan21Keys()
{
    QFETCH(unsigned, code);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, seen);
    QVERIFY(start(21));
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(appState));
    clear();
    // The press, then the release (the lights only at the press).
    QCOMPARE(feed({ shortFrame(0x91, code, 0x7F7F), shortFrame(0x90, code) }), seen);
    QCOMPARE(injectedKeys(), keys);
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
}

void tst_MCUAdapter_KeyBox::orvan21Touches()
{
    QVERIFY(start(21));
    clear();
    feed({ shortFrame(0x81, 300, 470), shortFrame(0x81, 1279, 719), shortFrame(0x80, 1279, 719) });
    QCOMPARE(touches(), QStringList({ "press 300 470", "press 1279 719", "release" }));
    QCOMPARE(QByteArray(shortFrame(0x81, 300, 470)).toHex(' '), QByteArray("81 02 2c 03 56"));
}

// The earliest start byte wins: a key press before a touch release is cut
// as its own frame, not skipped for the later 0x80.
void tst_MCUAdapter_KeyBox::orvan21Cutting()
{
    QVERIFY(start(21));
    clear();
    QVERIFY(m_pty.write(QByteArray::fromHex("0102") + QByteArray::fromHex("9101070000") + shortFrame(0x80, 10, 20)
                        + shortFrame(0x81, 30, 40).left(2)));
    QVERIFY(m_pty.write(shortFrame(0x81, 30, 40).mid(2) + shortFrame(0x90, 135) + shortFrame(0x91, 177)));
    QTRY_VERIFY(!app()->received.isEmpty());
    QCOMPARE(injectedKeys(), QStringList({ press(0x01000013), release(0x01000013) }));
    QCOMPARE(touches(), QStringList({ "release", "press 30 40" }));
}

void tst_MCUAdapter_KeyBox::orvan21Simulator()
{
    QVERIFY(startWithSimulator(21));
    clear();
    m_sim.write("key home\nkey phone held\ntap 300 470\nlights on\n");
    QTRY_COMPARE(app()->received.size(), 1);
    QCOMPARE(injectedKeys(), click(0x01000010) + click(0x01100008));
    QCOMPARE(touches(), QStringList({ "press 300 470", "release" }));
    QVERIFY(m_sim.write("touch move 1 1\n") > 0);
    QTRY_VERIFY(m_simOutput.contains("mcu-sim: "));   // not understood: no move on this box
    stopSimulator();
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it;
    // product values and factory settings a scenario asks for, there before
    // the application object reads them.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()) || !ZovTest::writeFactoryConfigFromEnv())
        return 1;
    const QByteArray product = qgetenv("ZOV_TEST_PRODUCT_INFO");
    if (!product.isEmpty() && !ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product + '\n'))
        return 1;
    TestHostApp app(argc, argv);
    tst_MCUAdapter_KeyBox tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_KeyBox.moc"
