#include "AppIdDefine.h"
#include "AppTagId.h"
#include "DialogTestScreen.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "KeyBoxFrame.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan07.h"
#include "MCUAdapter_Orvan09.h"
#include "MCUAdapter_Orvan12.h"
#include "MCUAdapter_Orvan17.h"
#include "MCUAdapter_Orvan21.h"
#include "MCUAdapter_Orvan27.h"
#include "MCUAdapter_Orvan30.h"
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

#include <termios.h>

// The key boxes: McuType 7 and 9 (six bytes with a check), 21 (five bytes),
// 12, 17 and 27 (frames with a length and a sum) and 30 (a bare byte
// stream), each with a pseudo-terminal as the box, the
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

    // McuType 12
    void orvan12StartUp();
    void orvan12Keys_data();
    void orvan12Keys();
    void orvan12Touches();
    void orvan12ShortFrames_data();
    void orvan12ShortFrames();
    void orvan12Cutting();
    void orvan12Simulator();

    // McuType 17
    void orvan17StartUp();
    void orvan17Touches();
    void orvan17ShortFrames_data();
    void orvan17ShortFrames();
    void orvan17Cutting();
    void orvan17Simulator();

    // McuType 27
    void orvan27StartUp();
    void orvan27Keys_data();
    void orvan27Keys();
    void orvan27Headlights();
    void orvan27ShortFrames();
    void orvan27Cutting();
    void orvan27Simulator();

    // McuType 30
    void orvan30StartUp();
    void orvan30Streams_data();
    void orvan30Streams();
    void orvan30Chunks();
    void orvan30Simulator();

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

QStringList touches()
{
    return ZovTest::injectedTouches();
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
    ZovTest::useTickClock(true);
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
    ZovTest::useTickClock(false);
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
    // AV-input icon removed (21; posted), the start hook's timer gone
    // (the others).
    if (type != 7 && type != 9 && type != 21)
        return ZovTest::passTimers(200);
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
    // a language change titles the icon again
    AppendAppTitle(513, QStringLiteral("old"));
    m_adapter->translateApp();
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));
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
        ZovTest::tickClockMs() += quint64(pressToReleaseMs) / 2;
        QCOMPARE(feed({ key(2, 0x9F) }), QStringList());   // a repeat is no new press
        ZovTest::tickClockMs() += quint64(pressToReleaseMs) - quint64(pressToReleaseMs) / 2;
    } else {
        ZovTest::tickClockMs() += 5000;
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
    ZovTest::tickClockMs() += 800;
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
    ZovTest::tickClockMs() += 10000;
    feed({ touchAt(1, 1, 1), touchAt(3, 1, 1) });
    ZovTest::tickClockMs() += 10000;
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
        ZovTest::tickClockMs() += quint64(gapMs);
    }
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    QCOMPARE(seen, expected);
    const QStringList records = touches();
    QCOMPARE(records.count(QStringLiteral("release")), taps);
    QCOMPARE(records.size() - taps, presses);
}

// Product Orvan-L3: GPIO 96 high, the LED on GPIO 37 on, then toggled every
// second; no media-source frames.
void tst_MCUAdapter_KeyBox::orvan09Led()
{
    // Set up before the application object by main() (ctest sets
    // ZOV_TEST_PRODUCT_INFO and ZOV_TEST_FACTORY_CONFIG for this scenario).
    QCOMPARE(app()->getZovProductValue(QStringLiteral("ProductId")).toString(), QStringLiteral("Orvan-L3"));
    app()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("Orvan-L3"));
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

    // Media sources are told to the box on Orvan-L2 only.
    toBox();
    for (quint64 source : { 0x20000ull, 0x200000ull, 0x400000ull }) {
        m_adapter->zovAppStateChange(source | 3, source);
        m_adapter->zovAppStateChange(3, source);
    }
    QCOMPARE(toBox(), QByteArray());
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

// ---------------------------------------------------------------- McuType 12

namespace {

// A 93 frame of the box: type, data, the sum of both.
QByteArray frame93(quint8 type, const QByteArray &data)
{
    return KeyBoxFrame::make93(0x93, type, data.constData(), data.size());
}

QByteArray key12(quint8 code)
{
    return frame93(0x10, QByteArray(1, char(code)));
}

QByteArray touch12(int x, int y)
{
    const char data[5] = { 0x32, char(x >> 8), char(x & 0xFF), char(y >> 8), char(y & 0xFF) };
    return frame93(0x11, QByteArray(data, 5));
}

} // namespace

// 115200 8N1 and the one start frame.
void tst_MCUAdapter_KeyBox::orvan12StartUp()
{
    QVERIFY(start(12));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan12 12")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray("92 04 01 22 01 24"));
    QCOMPARE(MCUAdapter_Orvan12::getPackageCheckSum(QByteArray::fromHex("93031017"), 2, 2), quint8(0x27));
    QCOMPARE(MCUAdapter_Orvan12::getPackageCheckSum(QByteArray::fromHex("9303"), 1, 2), quint8(0));
}

// The held key: one press, auto-repeat presses while the box repeats the
// frame, one release at a code without a key or before another key. Every
// row ends with nothing held.
void tst_MCUAdapter_KeyBox::orvan12Keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    using Frames = QList<QByteArray>;
    const int enter = 0x01000005;
    const int up = 0x01000013;
    const int down = 0x01000015;
    // the worked examples
    QTest::newRow("Enter held") << Frames{ QByteArray::fromHex("9303101727"), key12(0x17), key12(0x17),
                                           QByteArray::fromHex("9303100010") }
                                << QStringList{ press(enter), repeat(enter), repeat(enter), release(enter) };
    QTest::newRow("Up then Down") << Frames{ QByteArray::fromHex("9303101323"), QByteArray::fromHex("9303101424"),
                                             key12(0) }
                                  << QStringList{ press(up), release(up), press(down), release(down) };
    QTest::newRow("code without a key, nothing held") << Frames{ key12(0), key12(0xFF) } << QStringList();
    QTest::newRow("held, then an unknown code") << Frames{ key12(19), key12(19), key12(4) }
                                                << QStringList{ press(up), repeat(up), release(up) };
    // two codes of one key: the second repeats the first
    QTest::newRow("Right by 22 and 24") << Frames{ key12(22), key12(24), key12(0) }
                                        << QStringList{ press(0x01000014), repeat(0x01000014), release(0x01000014) };
    // the table
    const struct { quint8 code; int qtKey; } table[] = {
        { 2, 0x01100008 }, { 3, 0x01000086 }, { 5, 0x01000082 }, { 6, 0x01000083 }, { 10, 0x01000072 },
        { 11, 0x01000070 }, { 12, 0x01000071 }, { 16, 0x010000FF }, { 19, 0x01000013 }, { 20, 0x01000015 },
        { 21, 0x01000012 }, { 22, 0x01000014 }, { 23, 0x01000005 }, { 24, 0x01000014 }, { 25, 0x01000012 },
        { 26, 0x01000061 }, { 27, 0x01000010 },
    };
    for (const auto &row : table)
        QTest::addRow("code %d", row.code) << Frames{ key12(row.code), key12(0) } << click(row.qtKey);
    for (quint8 code : { 1, 4, 7, 13, 17, 18, 28 })
        QTest::addRow("code %d, no key", code) << Frames{ key12(code) } << QStringList();
    // the length
    QTest::newRow("L 75") << Frames{ frame93(0x10, QByteArray(1, 23) + QByteArray(72, 0)), key12(0) } << click(enter);
    QTest::newRow("L 76 ignored") << Frames{ frame93(0x10, QByteArray(1, 23) + QByteArray(73, 0)), key12(0) }
                                  << QStringList();
    QTest::newRow("other type") << Frames{ frame93(0x12, QByteArray(1, 23)) } << QStringList();
}

void tst_MCUAdapter_KeyBox::orvan12Keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QVERIFY(start(12));
    clear();
    QCOMPARE(feed(frames), QStringList());
    QCOMPARE(injectedKeys(), keys);
    QCOMPARE(touches(), QStringList());
}

// A release before any touch, then press, the same point again (a move),
// another, the release; type 0x11 with another sub-type does nothing.
void tst_MCUAdapter_KeyBox::orvan12Touches()
{
    QVERIFY(start(12));
    clear();
    feed({ QByteArray::fromHex("93071132ffffffff3f") });
    QCOMPARE(touches(), QStringList{ "release" });
    feed({ QByteArray::fromHex("93071132019000f0c4") });
    feed({ QByteArray::fromHex("93071132019000f0c4"), touch12(799, 479), frame93(0x11, QByteArray::fromHex("3301000100")),
           QByteArray::fromHex("93071132ffffffff3f"), touch12(1, 2), touch12(0xFFFF, 0xFFFF) });
    QCOMPARE(touches(), QStringList({ "press 400 240", "move 400 240", "move 799 479", "release", "press 1 2",
                                      "release" }));
    QCOMPARE(injectedKeys(), QStringList());
}

// A frame shorter than what its decoder reads is dropped with a line, cut
// from the line or handed over whole.
void tst_MCUAdapter_KeyBox::orvan12ShortFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("line");   // empty: dropped silently

    QTest::newRow("touch, 3 of 4 coordinate bytes") << frame93(0x11, QByteArray::fromHex("32019000"))
            << "MCUAdapter_Orvan12: dropped a frame of type 0x11 with 4 data bytes";
    QTest::newRow("touch, no coordinates") << frame93(0x11, QByteArray::fromHex("32"))
            << "MCUAdapter_Orvan12: dropped a frame of type 0x11 with 1 data bytes";
    QTest::newRow("L short of the frame") << QByteArray::fromHex("93031132019000f0c4")
            << "MCUAdapter_Orvan12: dropped a frame of type 0x11 with 1 data bytes";
    QTest::newRow("L beyond the frame") << QByteArray::fromHex("93401132019000")
            << "MCUAdapter_Orvan12: dropped a frame of type 0x11 with 3 data bytes";
    QTest::newRow("four bytes") << QByteArray::fromHex("93021017") << QString();
}

void tst_MCUAdapter_KeyBox::orvan12ShortFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, line);
    QVERIFY(start(12));
    clear();
    LogCapture::clear();
    feed({ frame });
    QCOMPARE(touches(), QStringList());
    QCOMPARE(injectedKeys(), QStringList());
    if (!line.isEmpty())
        QVERIFY2(LogCapture::contains(line), qPrintable(LogCapture::lines().join('\n')));
    else
        QVERIFY(!LogCapture::anyContains(QStringLiteral("dropped")));
}

// Garbage, a false start too short to be a frame, a frame split over two
// reads, a bad sum: only the good frames act.
void tst_MCUAdapter_KeyBox::orvan12Cutting()
{
    QVERIFY(start(12));
    clear();
    QByteArray badSum = key12(19);
    badSum[4] = char(badSum.at(4) + 1);
    const QByteArray enter = key12(23);
    QVERIFY(m_pty.write(QByteArray::fromHex("00a593021017") + enter.left(2)));
    QVERIFY(ZovTest::passTimers(20));
    QVERIFY(m_pty.write(enter.mid(2) + badSum + key12(0) + touch12(10, 20)));
    QStringList records;
    QTRY_COMPARE((records += touches()).size(), 1);
    QCOMPARE(records, QStringList{ "press 10 20" });
    QCOMPARE(injectedKeys(), click(0x01000005));
}

// The start frame printed; a key held 350 ms repeats at the box's pace; a tap.
void tst_MCUAdapter_KeyBox::orvan12Simulator()
{
    QVERIFY(startWithSimulator(12));
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains(" recv 92 04 01 22 01 24 ok start\n"), 10000);
    clear();
    m_sim.write("key down hold 550\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_keys->entries.contains(release(0x01000015)), 10000);
    const QStringList keys = injectedKeys();
    QCOMPARE(keys.first(), press(0x01000015));
    QCOMPARE(keys.last(), release(0x01000015));
    QVERIFY2(keys.count(repeat(0x01000015)) >= 2, qPrintable(keys.join(' ')));
    m_sim.write("tap 400 240\ntouch press 10 10\ntouch move 20 20\ntouch release 0 0\n");
    QStringList records;
    QTRY_COMPARE((records += touches()).size(), 5);
    QCOMPARE(records, QStringList({ "press 400 240", "release", "press 10 10", "move 20 20", "release" }));
    stopSimulator();
}

// ---------------------------------------------------------------- McuType 17

namespace {

// A touch frame of the box: action, a byte not read, x, y and, for press
// and release, the box's resolution.
QByteArray touch17(int action, int x, int y, int width = -1, int height = -1)
{
    QByteArray data;
    data.append(char(action)).append('\0').append(char(x >> 8)).append(char(x & 0xFF));
    data.append(char(y >> 8)).append(char(y & 0xFF));
    if (width >= 0)
        data.append(char(width >> 8)).append(char(width & 0xFF)).append(char(height >> 8)).append(char(height & 0xFF));
    return KeyBoxFrame::makeAA(0x40, 0x13, 0x84, data.constData(), data.size());
}

} // namespace

// 38400 8N1, the three start frames with the sequence numbers 0, 1 and 2;
// the sequence goes on from there for the process and wraps at 256.
void tst_MCUAdapter_KeyBox::orvan17StartUp()
{
    QVERIFY(start(17));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan17 17")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray("aa 07 00 11 81 01 00 00 9a 55 aa 06 01 01 01 82 01 8c 55 "
                                 "aa 06 02 11 41 01 01 5c 55"));
    QCOMPARE(MCUAdapter_Orvan17::makeMcuProtocol(0x01, 0x02, nullptr, 3).toHex(' '), QByteArray("aa 04 03 01 02 0a 55"));
    for (int sequence = 4; sequence < 256; ++sequence)
        MCUAdapter_Orvan17::makeMcuProtocol(0x01, 0x02, "\x05", 1);
    QCOMPARE(MCUAdapter_Orvan17::makeMcuProtocol(0x01, 0x02, "\x05", 1).toHex(' '),
             QByteArray("aa 05 00 01 02 05 0d 55"));
    QCOMPARE(MCUAdapter_Orvan17::getPackageCheckSum(QByteArray::fromHex("aa0700"), 1, 3), quint8(0));
}

// Touches scaled from the box's resolution (press and release frames) to
// the screen (800x480, or ZOV_TEST_SCREEN), read once; nothing before a
// valid resolution or with a zero one.
void tst_MCUAdapter_KeyBox::orvan17Touches()
{
    QVERIFY(DialogTestScreen::setUp());
    const QSize screen = DialogTestScreen::size();
    const int w = screen.width();
    const int h = screen.height();
    QVERIFY(start(17));
    clear();
    auto at = [](const char *what, int x, int y) { return QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(x).arg(y); };

    // no resolution yet
    feed({ touch17(2, 100, 100) });
    QCOMPARE(touches(), QStringList());
    // a zero one, from a press and from a release
    feed({ touch17(0, 100, 100, 0, 600), touch17(2, 100, 100), touch17(1, 100, 100, 1024, 0), touch17(2, 5, 5) });
    QCOMPARE(touches(), QStringList());
    // the worked example and the corners
    feed({ touch17(0, 512, 300, 1024, 600), touch17(2, 1024, 600), touch17(2, 1, 1), touch17(2, 1023, 599),
           touch17(1, 0, 0, 1024, 600) });
    QCOMPARE(touches(), QStringList({ at("press", w / 2, h / 2), at("move", w, h),
                                      at("move", int(1.0f / 1024 * w), int(1.0f / 600 * h)),
                                      at("move", int(1023.0f / 1024 * w), int(599.0f / 600 * h)), "release" }));
    // the release's resolution holds for the moves after it
    feed({ touch17(0, 10, 10, 100, 100), touch17(1, 0, 0, 200, 100), touch17(2, 100, 50) });
    QCOMPARE(touches(), QStringList({ at("press", w / 10, h / 10), "release", at("move", w / 2, h / 2) }));
    // other actions and commands
    const QByteArray otherCommand = KeyBoxFrame::makeAA(0, 0x13, 0x85, "\x00\x00\x01\x00\x01\x00\x64\x00\x64", 9);
    feed({ touch17(3, 10, 10, 100, 100), otherCommand });
    QCOMPARE(touches(), QStringList());
    QCOMPARE(injectedKeys(), QStringList());
}

void tst_MCUAdapter_KeyBox::orvan17ShortFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("line");

    const QByteArray full = touch17(0, 512, 300, 1024, 600);
    QTest::newRow("press without its resolution") << touch17(0, 512, 300)
            << "MCUAdapter_Orvan17: dropped a touch frame of action 0 with 6 data bytes";
    QTest::newRow("release, height cut") << KeyBoxFrame::makeAA(0, 0x13, 0x84, "\x01\x00\x00\x01\x00\x01\x04\x00\x02", 9)
            << "MCUAdapter_Orvan17: dropped a touch frame of action 1 with 9 data bytes";
    QTest::newRow("move without y") << KeyBoxFrame::makeAA(0, 0x13, 0x84, "\x02\x00\x00\x01", 4)
            << "MCUAdapter_Orvan17: dropped a touch frame of action 2 with 4 data bytes";
    QTest::newRow("no action") << KeyBoxFrame::makeAA(0, 0x13, 0x84, nullptr, 0)
            << "MCUAdapter_Orvan17: dropped a touch frame without its action";
    // L says less than the frame holds: the bytes after L are the sum and 55
    QByteArray shortL = full;
    shortL[1] = char(10);
    QTest::newRow("L short of the frame") << shortL
            << "MCUAdapter_Orvan17: dropped a touch frame of action 0 with 6 data bytes";
    QTest::newRow("frame cut after the width") << full.left(13) + QByteArray::fromHex("0055")
            << "MCUAdapter_Orvan17: dropped a touch frame of action 0 with 8 data bytes";
}

void tst_MCUAdapter_KeyBox::orvan17ShortFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, line);
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start(17));
    feed({ touch17(0, 1, 1, 100, 100), touch17(1, 1, 1, 100, 100) });
    clear();
    LogCapture::clear();
    feed({ frame });
    QCOMPARE(touches(), QStringList());
    QVERIFY2(LogCapture::contains(line), qPrintable(LogCapture::lines().join('\n')));
}

// Garbage, a false start, a frame split over reads, a bad sum, and a
// trailing byte other than 55 (not checked).
void tst_MCUAdapter_KeyBox::orvan17Cutting()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start(17));
    clear();
    const QByteArray press = touch17(0, 512, 300, 1024, 600);
    QByteArray badSum = touch17(2, 0, 0);
    badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) + 1);
    QByteArray otherEnd = touch17(1, 0, 0, 1024, 600);
    otherEnd[otherEnd.size() - 1] = char(0x66);
    QVERIFY(m_pty.write(QByteArray::fromHex("0055aa0200") + press.left(9)));
    QVERIFY(ZovTest::passTimers(20));
    QVERIFY(m_pty.write(press.mid(9) + badSum + otherEnd));
    QStringList records;
    QTRY_COMPARE((records += touches()).size(), 2);
    const QSize screen = DialogTestScreen::size();
    QCOMPARE(records, QStringList({ QStringLiteral("press %1 %2").arg(screen.width() / 2).arg(screen.height() / 2),
                                    "release" }));
}

// The three start frames printed; taps in two box resolutions.
void tst_MCUAdapter_KeyBox::orvan17Simulator()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(startWithSimulator(17));
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains(" recv AA 06 02 11 41 01 01 5C 55 ok start 3\n"), 10000);
    QVERIFY(m_simOutput.contains(" recv AA 07 00 11 81 01 00 00 9A 55 ok start 1\n"));
    QVERIFY(m_simOutput.contains(" recv AA 06 01 01 01 82 01 8C 55 ok start 2\n"));
    clear();
    m_sim.write("tap 512 300\nresolution 2048 1200\ntouch press 2048 1200\ntouch move 0 0\ntouch release 0 0\n");
    QStringList records;
    QTRY_COMPARE((records += touches()).size(), 5);
    QCOMPARE(records, QStringList({ "press 400 240", "release", "press 800 480", "move 0 0", "release" }));
    stopSimulator();
}

// ---------------------------------------------------------------- McuType 27

namespace {

QByteArray frame27(quint8 command, const QByteArray &data)
{
    return KeyBoxFrame::make0D0A(command, data.constData(), data.size());
}

} // namespace

// 38400 8N1; nothing for the box, ever.
void tst_MCUAdapter_KeyBox::orvan27StartUp()
{
    QVERIFY(start(27));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan27 27")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    m_adapter->showApp(513);
    m_adapter->zovAppStateChange(0x1000003, 0x1000000);
    QCOMPARE(toBox(), QByteArray());
    QCOMPARE(MCUAdapter_Orvan27::getPackageCheckSum(QByteArray::fromHex("0d0a037217"), 2, 3), quint8(0x73));
    QCOMPARE(MCUAdapter_Orvan27::getPackageCheckSum(QByteArray::fromHex("0d0a03"), 2, 3), quint8(0xFF));
}

// One click per key frame; 0x16 and 0x17 by the call state.
void tst_MCUAdapter_KeyBox::orvan27Keys_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("keys");

    // the worked example
    QTest::newRow("0x17, no call") << QByteArray::fromHex("0d0a03721773") << 3ull << click(0x01000083);
    QTest::newRow("0x17, Bluetooth call") << QByteArray::fromHex("0d0a03721773") << 0x1000003ull << click(0x01100004);
    QTest::newRow("0x17, other call") << frame27(0x72, "\x17") << 0x2000003ull << click(0x01100004);
    QTest::newRow("0x17, talking only") << frame27(0x72, "\x17") << 0x4000003ull << click(0x01000083);
    QTest::newRow("0x16, no call") << frame27(0x72, "\x16") << 3ull << click(0x01000082);
    QTest::newRow("0x16, call") << frame27(0x72, "\x16") << 0x1000003ull << click(0x01100005);
    const struct { quint8 code; int qtKey; } table[] = {
        { 0x18, 0x010000A7 }, { 0x19, 0x01000013 }, { 0x1A, 0x01000015 }, { 0x1B, 0x010000A8 },
        { 0x1C, 0x01000005 }, { 0x37, 0x01100008 }, { 0x4B, 0x01000061 }, { 0x4C, 0x01000010 },
        { 0x4D, 0x01000012 }, { 0x4E, 0x01000014 },
    };
    for (const auto &row : table) {
        QTest::addRow("0x%02X", row.code) << frame27(0x72, QByteArray(1, char(row.code))) << 3ull << click(row.qtKey);
        QTest::addRow("0x%02X in a call", row.code) << frame27(0x72, QByteArray(1, char(row.code))) << 0x1000003ull
                                                   << click(row.qtKey);
    }
    for (quint8 code : { 0x00, 0x15, 0x1D, 0x36, 0x4F, 0xFF })
        QTest::addRow("0x%02X, no key", code) << frame27(0x72, QByteArray(1, char(code))) << 3ull << QStringList();
    QTest::newRow("other command") << frame27(0x73, "\x17") << 3ull << QStringList();
    QTest::newRow("more data bytes") << frame27(0x72, QByteArray::fromHex("190000")) << 3ull << click(0x01000013);
}

void tst_MCUAdapter_KeyBox::orvan27Keys()
{
    QFETCH(QByteArray, frame);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, keys);
    QVERIFY(start(27));
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(appState));
    clear();
    QCOMPARE(feed({ frame }), QStringList());
    QCOMPARE(injectedKeys(), keys);
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
}

// Bit 3 of the status byte, passed on once per change, off at start.
void tst_MCUAdapter_KeyBox::orvan27Headlights()
{
    QVERIFY(start(27));
    clear();
    auto status = [](quint8 bits) { return frame27(0x71, QByteArray(1, char(bits))); };
    QCOMPARE(feed({ status(0x00), status(0xF7) }), QStringList());
    QCOMPARE(feed({ status(0x08), status(0x08), status(0xFF) }), QStringList{ lights(true) });
    QCOMPARE(feed({ status(0x07) }), QStringList{ lights(false) });
    QCOMPARE(feed({ status(0x00), status(0x08), status(0x00) }), QStringList({ lights(true), lights(false) }));
    QCOMPARE(injectedKeys(), QStringList());
}

// A frame without its data byte is dropped with a line, never read past.
void tst_MCUAdapter_KeyBox::orvan27ShortFrames()
{
    QVERIFY(start(27));
    clear();
    LogCapture::clear();
    for (const QByteArray &frame : { QByteArray::fromHex("0d0a02728b"), QByteArray::fromHex("0d0a0271"),
                                     QByteArray::fromHex("0d0a0172178d") })
        QCOMPARE(feed({ frame }), QStringList());
    QCOMPARE(injectedKeys(), QStringList());
    QCOMPARE(LogCapture::count(QStringLiteral("MCUAdapter_Orvan27: dropped a frame of command 0x72 without its data byte")), 2);
    QCOMPARE(LogCapture::count(QStringLiteral("MCUAdapter_Orvan27: dropped a frame of command 0x71 without its data byte")), 1);
}

// Garbage, a frame split between 0D and 0A, a frame too short to be one, a
// bad check, a lone 0D before a frame; a 0D that ends a full read, the rest
// of its frame in the next. The status frames mark each read as handled.
void tst_MCUAdapter_KeyBox::orvan27Cutting()
{
    QVERIFY(start(27));
    clear();
    const QByteArray next = frame27(0x72, "\x17");
    QByteArray badCheck = frame27(0x72, "\x19");
    badCheck[5] = char(badCheck.at(5) + 1);
    QVERIFY(m_pty.write(QByteArray::fromHex("0a0d0a02728b0d")));
    QVERIFY(ZovTest::passTimers(20));
    QVERIFY(m_pty.write(next.mid(1) + badCheck + QByteArray::fromHex("0d") + frame27(0x72, "\x4c") + frame27(0x71, "\x08")));
    QTRY_COMPARE(app()->received.size(), 1);
    QCOMPARE(injectedKeys(), click(0x01000083) + click(0x01000010));

    QVERIFY(m_pty.write(frame27(0x71, QByteArray(1, '\0')) + QByteArray::fromHex("01020304050d")));
    QTRY_COMPARE(app()->received.size(), 2);
    QVERIFY(m_pty.write(QByteArray::fromHex("0a03721773") + frame27(0x71, "\x08")));
    QTRY_COMPARE(app()->received.size(), 3);
    QCOMPARE(injectedKeys(), click(0x01000083));
}

void tst_MCUAdapter_KeyBox::orvan27Simulator()
{
    QVERIFY(startWithSimulator(27));
    clear();
    m_sim.write("key next\nkey voice\nlights on\n");
    QTRY_COMPARE(app()->received.size(), 1);
    QCOMPARE(app()->received.first().p1, quint64(APP_NOTIFY_ADD_APP_STATES));
    QCOMPARE(injectedKeys(), click(0x01000083) + click(0x01100008));
    stopSimulator();
}

// ---------------------------------------------------------------- McuType 30

// 9600 8N1; nothing for the box.
void tst_MCUAdapter_KeyBox::orvan30StartUp()
{
    QVERIFY(start(30));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan30 30")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray());
}

// Byte streams with their timing ("MS:HEX" chunks, MS after the chunk
// before), on the test's clock while the 10 ms release timer runs: the keys
// clicked while the bytes come, then those 150 ms after the last byte (and
// none at 149 ms).
void tst_MCUAdapter_KeyBox::orvan30Streams_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("whileHeld");
    QTest::addColumn<QStringList>("atRelease");

    const int enter = 0x01000005;
    const int voice = 0x01100008;
    const QStringList none;
    auto every50 = [](const char *byte, int count) {
        QStringList chunks;
        for (int i = 0; i < count; ++i)
            chunks << QStringLiteral("%1:%2").arg(i ? 50 : 0).arg(QLatin1String(byte));
        return chunks;
    };
    // byte 9: Enter at a short release, voice dialling at the eighth byte
    QTest::newRow("09 three times") << every50("09", 3) << 3ull << none << click(enter);
    QTest::newRow("09 seven times") << every50("09", 7) << 3ull << none << click(enter);
    QTest::newRow("09 eight times") << every50("09", 8) << 3ull << click(voice) << none;
    QTest::newRow("09 twelve times") << every50("09", 12) << 3ull << click(voice) << none;
    QTest::newRow("09 in a call") << every50("09", 2) << 0x1000003ull << none << click(enter);
    QTest::newRow("09 eight in one chunk") << QStringList{ "0:0909090909090909" } << 3ull << click(voice) << none;
    // a change of key drops the held one
    QTest::newRow("09 09 03") << every50("09", 2) + QStringList{ "50:03" } << 3ull << click(0x01000083) << none;
    QTest::newRow("06 then 09") << QStringList{ "0:06", "50:09" } << 3ull << click(0x01000012) << click(enter);
    // repeats: one click
    QTest::newRow("01 four times") << every50("01", 4) << 3ull << click(0x01000082) << none;
    QTest::newRow("08 149 ms apart") << QStringList{ "0:08", "149:08" } << 3ull << click(0x01000014) << none;
    QTest::newRow("08 150 ms apart") << QStringList{ "0:08", "150:08" } << 3ull << click(0x01000014) + click(0x01000014)
                                     << none;
    // two keys in one chunk
    QTest::newRow("06 08 in one chunk") << QStringList{ "0:0608" } << 3ull << click(0x01000012) + click(0x01000014)
                                        << none;
    // previous and next by the call state
    QTest::newRow("01, Bluetooth call") << QStringList{ "0:01" } << 0x1000003ull << click(0x01100004) << none;
    QTest::newRow("03, other call") << QStringList{ "0:03" } << 0x2000003ull << click(0x01100005) << none;
    QTest::newRow("03, talking only") << QStringList{ "0:03" } << 0x4000003ull << click(0x01000083) << none;
    // bytes without a key
    QTest::newRow("noise") << QStringList{ "0:0002040507", "10:0aff10", "10:06" } << 3ull << click(0x01000012) << none;
    QTest::newRow("noise between repeats") << QStringList{ "0:06", "50:00", "50:06" } << 3ull << click(0x01000012)
                                           << none;
    QTest::newRow("empty chunk") << QStringList{ "0:" } << 3ull << none << none;
}

void tst_MCUAdapter_KeyBox::orvan30Streams()
{
    QFETCH(QStringList, chunks);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, whileHeld);
    QFETCH(QStringList, atRelease);
    QVERIFY(start(30));
    auto *box = static_cast<MCUAdapter_Orvan30 *>(m_adapter);
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(appState));
    clear();
    for (const QString &chunk : chunks) {
        ZovTest::tickClockMs() += chunk.section(QLatin1Char(':'), 0, 0).toULongLong();
        // the release timer has its turns at this time before the bytes come
        QVERIFY(ZovTest::passTimers(30));
        feed({ QByteArray::fromHex(chunk.section(QLatin1Char(':'), 1).toLatin1()) });
    }
    QCOMPARE(injectedKeys(), whileHeld);
    ZovTest::tickClockMs() += 149;
    QVERIFY(ZovTest::passTimers(30));
    QCOMPARE(injectedKeys(), QStringList());
    ZovTest::tickClockMs() += 1;
    QVERIFY(ZovTest::passTimers(30));
    QCOMPARE(injectedKeys(), atRelease);
    QCOMPARE(box->currentKey(), unsigned(KeyBoxAdapter::NoKey));
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
}

// Each read from the line goes on whole: a chunk of two keys is two clicks.
void tst_MCUAdapter_KeyBox::orvan30Chunks()
{
    QVERIFY(start(30));
    clear();
    QVERIFY(m_pty.write(QByteArray::fromHex("0608")));
    QTRY_COMPARE(m_keys->entries.size(), 4);
    QCOMPARE(injectedKeys(), click(0x01000012) + click(0x01000014));
    ZovTest::tickClockMs() += 1000;
}

// On the real clock: the box's byte every 50 ms while held.
void tst_MCUAdapter_KeyBox::orvan30Simulator()
{
    ZovTest::useTickClock(false);
    QVERIFY(startWithSimulator(30));
    clear();
    m_sim.write("key enter hold 500\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(injectedKeys(), click(0x01100008));
    // nothing more at the release
    QVERIFY(ZovTest::passTimers(600));
    m_sim.write("key enter\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(injectedKeys(), click(0x01000005));
    m_sim.write("key next\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(injectedKeys(), click(0x01000083));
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
