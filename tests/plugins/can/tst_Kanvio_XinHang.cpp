#include "AppIdDefine.h"
#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "XinHangFrame.h"
#include "ZovDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "xinhang/Kanvio_XinHang.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <termios.h>

#include <functional>

using namespace KanvioTest;

// The XinHang decoder box (CAN type 4) behind a pseudo-terminal at
// "/dev/ttyHS0"; apps 8 (the settings stub, or the real settings app for
// the page), 10, 12 and 25 are recording stubs, the main program the test
// host, the GPIO and touch device files live under the root. The adapter is
// process-wide: each function is a scenario of its own process.
namespace {

QByteArray xh(quint8 cmd, const QByteArray &data)
{
    return XinHangFrame::make(cmd, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray xh(quint8 cmd, const char *hex)
{
    return xh(cmd, QByteArray::fromHex(hex));
}

const QByteArray kReady = QByteArray::fromHex("f0038101017c");

TestHostApp *app()
{
    return static_cast<TestHostApp *>(ZovApplication::instance());
}

QString camera(quint64 code, quint64 value, const QString &more = QString())
{
    return QStringLiteral("Backsight event 51007 400 12 %1 %2 %3").arg(code).arg(value).arg(more);
}

QString wire(const QByteArray &frame)
{
    return QStringLiteral("wire ") + QString::fromLatin1(frame.toHex(' '));
}

// The touches injected since the last call, as "touch press X Y" ...
QStringList touches()
{
    QStringList out;
    for (const QString &touch : ZovTest::injectedTouches())
        out << QStringLiteral("touch ") + touch;
    return out;
}

QByteArray gpioFile(int pin, const char *file)
{
    return ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(pin).arg(QLatin1String(file)));
}

} // namespace

class tst_Kanvio_XinHang : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readyUntilCarType();
    void readyGivesUp();
    void framing();
    void frameWorkedExamples();
    void commands_data();
    void commands();
    void shortFramesIgnored_data();
    void shortFramesIgnored();
    void noticesAndSubApps();
    void gpioAndKeyFilter();
    void itemsSentWithCarType();
    void storedItemsAfterRestart();
    void carSettingPage();
    void pickAndCancel();
    void drivenBySimulator();

private:
    bool prepare(const QByteArray &factory = QByteArray(), bool realSettings = false);
    Kanvio_XinHang *create(const QByteArray &factory = QByteArray(), bool realSettings = false);
    // Started once per process with car type 2 (the ready command stops),
    // the start-up traffic read.
    Kanvio_XinHang *ensureStarted();
    // Frames the adapter wrote to the box.
    QList<QByteArray> written(int count, int timeoutMs = 3000);
    // The same after a car type went to the box: ready commands that
    // crossed it on the line left out.
    QList<QByteArray> afterCarType(int count);
    // What the unit did with the bytes from the box, as the user would
    // see it: "wire ..." frames to the box, the stub apps' lines, "main
    // 0x<code> <value>" notices the main program got, injected keys and
    // touches. A version frame and a backlight notice behind them mark
    // the end.
    QStringList observe(const QByteArray &fromBox, const std::function<void()> &first = {});
    QStringList rows() const;
    QListView *carSettingView() const;
    QStringList settingsPages() const;
    void answerDialog(int pick, std::function<void()> whileOpen = {});

    LogCapture m_log;
    PtyPair m_pty;
    QByteArray m_pending;
    KeyLog *m_keys = nullptr;
    Kanvio_XinHang *m_started = nullptr;
};

void tst_Kanvio_XinHang::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    for (const char *name : { "Backsight", "Roadglass", "Launcher" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(name)));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    for (int pin : { 30, 33, 34 }) {
        QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio%1/direction").arg(pin), ""));
        QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(pin), ""));
    }
    ZovIniConfig::setSaveDelay(100);
}

// Product and factory values first (read once per process), then the unit's
// screen, which injected keys and the page need.
bool tst_Kanvio_XinHang::prepare(const QByteArray &factory, bool realSettings)
{
    if (realSettings) {
        if (!DialogTestScreen::setUp() || !SettingTestRoot::setUp()
            || !ZovTest::installBuiltPlugin(QStringLiteral("Setting")))
            return false;
    } else if (!ZovTest::installPlugin(QStringLiteral("Setting"))) {
        return false;
    }
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CanType=4\n")
        || !ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory))
        return false;
    ZovWindowManager::instance()->show();
    return QTest::qWaitForWindowExposed(ZovWindowManager::instance());
}

Kanvio_XinHang *tst_Kanvio_XinHang::create(const QByteArray &factory, bool realSettings)
{
    if (!m_pty.link(QStringLiteral("/dev/ttyHS0")) || !prepare(factory, realSettings))
        return nullptr;
    return qobject_cast<Kanvio_XinHang *>(KanvioAdapter::getAdapterInstance(KANVIO_XINHANG));
}

Kanvio_XinHang *tst_Kanvio_XinHang::ensureStarted()
{
    if (m_started)
        return m_started;
    Kanvio_XinHang *adapter = create();
    if (!adapter || written(1) != QList<QByteArray>({ kReady }))
        return nullptr;
    // Car type 2: the ready command stops, item 1 goes out (behind a ready
    // command or two sent meanwhile).
    if (!m_pty.write(xh(0x0A, "0002")))
        return nullptr;
    QList<QByteArray> frames;
    while (frames.size() < 4 && !frames.contains(xh(0x82, "0000"))) {
        const QList<QByteArray> more = written(1);
        if (more.isEmpty())
            return nullptr;
        frames += more;
    }
    if (frames.last() != xh(0x82, "0000") || frames.count(kReady) != frames.size() - 1)
        return nullptr;
    if (!QTest::qWaitFor([] { return ZovTest::stubLog().contains(camera(0x501D, 0)); }, 5000))
        return nullptr;
    m_keys = new KeyLog;
    m_keys->takeUntilSentinel();
    touches();
    m_started = adapter;
    return adapter;
}

QList<QByteArray> tst_Kanvio_XinHang::written(int count, int timeoutMs)
{
    QList<QByteArray> frames;
    QElapsedTimer clock;
    clock.start();
    while (frames.size() < count && clock.elapsed() < timeoutMs) {
        m_pending += m_pty.read(1, 50);
        while (m_pending.size() >= 2) {
            const int size = XinHangFrame::packageSize(m_pending, 0);
            if (m_pending.size() < size)
                break;
            frames << m_pending.left(size);
            m_pending.remove(0, size);
        }
        QCoreApplication::processEvents();
    }
    return frames;
}

QList<QByteArray> tst_Kanvio_XinHang::afterCarType(int count)
{
    QList<QByteArray> frames;
    for (int tries = 0; frames.size() < count && tries < count + 3; ++tries) {
        for (const QByteArray &frame : written(1)) {
            if (frame != kReady)
                frames << frame;
        }
    }
    return frames;
}

QStringList tst_Kanvio_XinHang::observe(const QByteArray &fromBox, const std::function<void()> &first)
{
    static int mark = 0;
    ++mark;
    app()->received.clear();
    ZovTest::clearStubLog();
    if (first)
        first();
    const QByteArray text = "mark " + QByteArray::number(mark);
    if (!m_pty.write(fromBox + xh(0x05, text)))
        return { QStringLiteral("pty write failed") };
    if (!QTest::qWaitFor([&] { return ZovTest::readFile(QStringLiteral("/tmp/can_version")).endsWith("_" + text + '\n'); },
                         5000))
        return { QStringLiteral("marker not seen") };

    QStringList seen;
    // The frames to the box up to the backlight notice's frame.
    ZovEvent backlight(APP_ID_SETTING, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    const quint8 level = quint8(0x40 + mark % 0x40);
    backlight.setParams(APP_NOTIFY_BACKLIGHT, level);
    KanvioAdapter::getAdapterInstance(KANVIO_XINHANG)->zovAppNotify(&backlight);
    const QByteArray end = xh(0x89, QByteArray(1, char(level)));
    QElapsedTimer clock;
    clock.start();
    for (bool done = false; !done && clock.elapsed() < 5000;) {
        for (const QByteArray &frame : written(1, 200)) {
            if (frame == end) {
                done = true;
                break;
            }
            seen << wire(frame);
        }
    }
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.endsWith(QLatin1String(" create")))
            seen << line;
    }
    for (const TestHostApp::Received &r : app()->received) {
        if (r.source == APP_ID_CAN)
            seen << QStringLiteral("main 0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    if (m_keys) {
        for (const QString &key : m_keys->takeUntilSentinel(false))
            seen << QStringLiteral("key ") + key;
    }
    seen << touches();
    return seen;
}

// The ready command at start and every 500 ms, until a car type arrives.
void tst_Kanvio_XinHang::readyUntilCarType()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_XinHang *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(adapter->metaObject()->className(), "Kanvio_XinHang");
    QVERIFY(LogCapture::lines().contains(QStringLiteral("KanvioAdapter: Kanvio_XinHang 4")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    QCOMPARE(written(2, 3000), QList<QByteArray>({ kReady, kReady }));
    // Two periods of 500 ms after the first, sent at start; measured from
    // before the start, as the first may be read late on a busy machine (a
    // coarse timer may fire up to 5 % early).
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));

    // The car type stops it (a ready command may cross it on the line).
    QVERIFY(m_pty.write(xh(0x0A, "0007")));
    QTRY_COMPARE(adapter->carType(), quint16(7));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("Recv Xinghang Decoder Car Type: 7")));
    QCOMPARE(adapter->updateFileName(), QStringLiteral("can_xinhang_7.bin"));
    QList<QByteArray> frames = written(1);
    if (frames == QList<QByteArray>({ kReady }))
        frames = written(1);
    QCOMPARE(frames, QList<QByteArray>({ xh(0x82, "0000") }));
    QCOMPARE(written(1, 1200), QList<QByteArray>());
}

// No answer: 51 ready commands, then none.
void tst_Kanvio_XinHang::readyGivesUp()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(create());
    const QList<QByteArray> frames = written(51, 45000);
    QCOMPARE(frames.size(), 51);
    QCOMPARE(frames.count(kReady), 51);
    QVERIFY2(clock.elapsed() >= 50 * 470, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(written(1, 1500), QList<QByteArray>());
}

// Frames split, joined, among garbage and with 0xF0 in their data; bad
// checks dropped; nothing acknowledged.
void tst_Kanvio_XinHang::framing()
{
    QVERIFY(ensureStarted());
    const QByteArray doors1 = xh(0x01, "10010000");
    QByteArray badCheck = xh(0x01, "10020000");
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    const QByteArray startInData = xh(0x01, "f0f30000");   // doors 3
    const QByteArray doors0 = xh(0x01, "00f0f000");        // F0 in every byte but s3
    // Garbage, a false start with a small length, a good frame, a bad
    // check, a frame with F0 in its data, two joined; in three pieces.
    const QByteArray stream = QByteArray::fromHex("001122f00233") + doors1 + badCheck + startInData + doors0;
    const QStringList seen = observe(stream.mid(19), [&] {
        m_pty.write(stream.left(7));
        QTest::qWait(30);
        m_pty.write(stream.mid(7, 12));
        QTest::qWait(30);
    });
    QCOMPARE(seen.join(QLatin1Char('|')),
             QStringList({ camera(0x501A, 1), camera(0x501A, 3), camera(0x501A, 0), "main 0x5004 8" })
                     .join(QLatin1Char('|')));
    // No acknowledgement bytes: nothing on the line.
    QCOMPARE(m_pty.read(1, 300), QByteArray());
}

void tst_Kanvio_XinHang::frameWorkedExamples()
{
    QCOMPARE(Kanvio_XinHang::makeMcuProtocol(0x81, reinterpret_cast<const unsigned char *>("\x01\x01"), 2).toHex(' '),
             QByteArray("f0 03 81 01 01 7c"));
    QCOMPARE(Kanvio_XinHang::makeMcuProtocol(0x83, reinterpret_cast<const unsigned char *>("\x02"), 1).toHex(' '),
             QByteArray("f0 02 83 02 7a"));
    QCOMPARE(Kanvio_XinHang::makeMcuProtocol(0x0A, nullptr, 0).toHex(' '), QByteArray("f0 01 0a f5"));
    const QByteArray frame = QByteArray::fromHex("f003810101" "7c");
    QCOMPARE(Kanvio_XinHang::makeMcuProtocolCheckSum(frame, 2, 3), quint8(0x7C));
    QCOMPARE(Kanvio_XinHang::makeMcuProtocolCheckSum(frame, 4, 3), quint8(0xFF));   // past the end
    QCOMPARE(Kanvio_XinHang::makeMcuProtocolCheckSum(frame, 1, 0), quint8(0xFF));
    QCOMPARE(Kanvio_XinHang::getPackageCheckSum(frame, 2, 3), quint8(0x7C));
    QCOMPARE(XinHangFrame::dataLength(QByteArray::fromHex("f00301")), -1);
    QCOMPARE(XinHangFrame::dataLength(QByteArray::fromHex("f000ff00")), -1);
}

using Lines = QStringList;
void tst_Kanvio_XinHang::commands_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<Lines>("expected");
    const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right;
    auto keys = [](const QStringList &entries) {
        QStringList lines;
        for (const QString &entry : entries)
            lines << QStringLiteral("key ") + entry;
        return lines;
    };

    // State: doors and lights on change only; rows depend on the one before.
    QTest::newRow("first state, all zero") << xh(0x01, "10000000") << Lines();
    QTest::newRow("doors 0x15") << xh(0x01, "10150000") << Lines{ camera(0x501A, 5) };
    QTest::newRow("doors 0x25: the same four") << xh(0x01, "10250000") << Lines{ camera(0x501A, 5) };
    QTest::newRow("same state again") << xh(0x01, "10250000") << Lines();
    QTest::newRow("only s3") << xh(0x01, "10250007") << Lines();
    QTest::newRow("lights on") << xh(0x01, "10250107") << Lines{ "main 0x5004 8" };
    QTest::newRow("lights 2: still on") << xh(0x01, "10250207") << Lines{ "main 0x5004 8" };
    QTest::newRow("lights off") << xh(0x01, "00250007") << Lines{ "main 0x5005 8" };

    // Radar against full scale 7, steering with the track's 40 degrees.
    QTest::newRow("radar, steering +5") << xh(0x02, "85" "0007080102030405")
                                        << Lines{ camera(0x5017, 0, " bytes=0006070102030405"),
                                                  camera(0x501C, 0, " variant=int:5") };
    QTest::newRow("steering -5") << xh(0x02, "05" "0000000000000000")
                                 << Lines{ camera(0x5017, 0, " bytes=0000000000000000"),
                                           camera(0x501C, 0, " variant=int:-5") };
    QTest::newRow("steering 0x80") << xh(0x02, "80" "0000000000000000")
                                   << Lines{ camera(0x5017, 0, " bytes=0000000000000000"), camera(0x501C, 0) };
    QTest::newRow("steering 0x7f: -127") << xh(0x02, "7f" "0000000000000000")
                                        << Lines{ camera(0x5017, 0, " bytes=0000000000000000"),
                                                  camera(0x501C, 0, " variant=int:-127") };
    // New full scales 0..7: position 0 has none and gives 0.
    QTest::newRow("radar maxima") << xh(0x09, "0001020304050607") << Lines();
    QTest::newRow("radar against new maxima") << xh(0x02, "00" "0505050505050505")
                                              << Lines{ camera(0x5017, 0, " bytes=001e0f0a08060505"),
                                                        camera(0x501C, 0) };

    // Keys: steering-wheel (3) and panel (0x0B), state 0 up, 1 down, 2 repeat.
    QTest::newRow("wheel VolumeUp") << xh(0x03, "010d") + xh(0x03, "000d")
                                    << keys(click(Qt::Key_VolumeUp));
    QTest::newRow("wheel Call held") << xh(0x03, "010f") + xh(0x03, "020f") + xh(0x03, "000f")
                                     << keys({ press(Qt::Key_Call), repeat(Qt::Key_Call), release(Qt::Key_Call) });
    QTest::newRow("panel 254 Left, 255 Right")
            << xh(0x0B, "01fe") + xh(0x0B, "00fe") + xh(0x0B, "01ff") + xh(0x0B, "00ff")
            << keys(click(left) + click(right));
    QTest::newRow("digit keys, mode switch")
            << xh(0x0B, "011d") + xh(0x0B, "001d") + xh(0x03, "0111") + xh(0x03, "0011")
            << keys(click(Qt::Key_1) + click(Qt::Key_Mode_switch));
    QTest::newRow("no key: 0, 28, 35, 200, state 3")
            << xh(0x03, "0100") + xh(0x03, "011c") + xh(0x0B, "0123") + xh(0x03, "01c8") + xh(0x03, "030d")
            << Lines();

    // Direction steps and touches.
    QTest::newRow("directions") << xh(0x87, "00") + xh(0x87, "01") + xh(0x87, "02") + xh(0x87, "03") + xh(0x87, "04")
                                << keys(click(up) + click(down) + click(left) + click(right));
    QTest::newRow("touch press, move, release")
            << xh(0x04, "01012c00c8") + xh(0x04, "02031f01df") + xh(0x04, "0000000000") + xh(0x04, "0300100010")
            << Lines{ "touch press 300 200", "touch move 799 479", "touch release" };

    // The DVR view's camera.
    QTest::newRow("camera front, right, off, 3")
            << xh(0x0C, "01") + xh(0x0C, "02") + xh(0x0C, "00") + xh(0x0C, "03")
            << Lines{ "Roadglass event 51001 400 25 770 2 ", "Roadglass event 51001 400 25 771 1 ",
                      "Roadglass event 51003 400 25 0 0 " };

    // Car type 4: items sent again (item 1 "Original car" with the 0x40 flag).
    QTest::newRow("car type 4") << xh(0x0A, "0004")
                                << Lines{ wire(xh(0x82, "4000")), camera(0x501E, 0), camera(0x501D, 0) };
    QTest::newRow("car type with one byte") << xh(0x0A, "00") << Lines();
    QTest::newRow("update and unknown commands") << xh(0x08, "0102") + xh(0x33, "01") + xh(0x86, "00") << Lines();
}

void tst_Kanvio_XinHang::commands()
{
    QFETCH(QByteArray, frames);
    QFETCH(Lines, expected);
    QVERIFY(ensureStarted());
    QStringList seen = observe(frames);
    // Events of two stubs may interleave by app; the order within one app holds.
    std::stable_sort(seen.begin(), seen.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char(' '), 0, 0) < b.section(QLatin1Char(' '), 0, 0);
    });
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char(' '), 0, 0) < b.section(QLatin1Char(' '), 0, 0);
    });
    QCOMPARE(seen, expected);
}

// Each command with one data byte less than it reads: nothing happens. A
// cut frame handed on directly is not read past its end either.
void tst_Kanvio_XinHang::shortFramesIgnored_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("state, 3 bytes") << xh(0x01, "102501");
    QTest::newRow("radar and steering, 8 bytes") << xh(0x02, "8507070707070707");
    QTest::newRow("key, 1 byte") << xh(0x03, "01");
    QTest::newRow("touch, 4 bytes") << xh(0x04, "01012c00");
    QTest::newRow("radar maxima, 7 bytes") << xh(0x09, "01010101010101");
    QTest::newRow("car type, 1 byte") << xh(0x0A, "04");
    QTest::newRow("panel key, 1 byte") << xh(0x0B, "01");
    QTest::newRow("camera view, none") << xh(0x0C, "");
    QTest::newRow("direction, none") << xh(0x87, "");
    QTest::newRow("length byte past the end") << QByteArray::fromHex("f00a01102501");
    QTest::newRow("length 0") << QByteArray::fromHex("f000ff00");
    QTest::newRow("start byte only") << QByteArray::fromHex("f0");
    QTest::newRow("empty") << QByteArray();
}

void tst_Kanvio_XinHang::shortFramesIgnored()
{
    QFETCH(QByteArray, frame);
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    // The exact size, so AddressSanitizer sees a read past it.
    const QByteArray exact(frame.constData(), frame.size());
    QCOMPARE(observe(QByteArray(), [&] { adapter->onRecvMcuProtocol(exact); }), QStringList());
    QCOMPARE(adapter->carType(), quint16(2));
}

// Notices from apps, the sub-apps, their titles and the version file.
void tst_Kanvio_XinHang::noticesAndSubApps()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);

    ZovEvent backlight(APP_ID_SETTING, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    backlight.setParams(APP_NOTIFY_BACKLIGHT, 0x1A3);
    adapter->zovAppNotify(&backlight);
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x89, "a3") }));

    ZovEvent view(APP_ID_DVR_VIEW, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    view.setParams(0x5024, 1);
    adapter->zovAppNotify(&view);
    view.setParams(0x5024, 0);
    adapter->zovAppNotify(&view);
    ZovEvent other(APP_ID_SETTING, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    other.setParams(0x5031, 1);
    adapter->zovAppNotify(&other);
    QCOMPARE(written(2, 600), QList<QByteArray>({ xh(0x8A, "00") }));

    // 770 and 771: the box's view, then the DVR view app; 769 nothing yet.
    ZovTest::clearStubLog();
    adapter->showApp(770);
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x8A, "01") }));
    QCOMPARE(logLines("Roadglass event"), QStringList("Roadglass event 51001 400 25 770 2 "));
    adapter->showApp(771);
    adapter->showApp(769);
    adapter->showApp(772);
    QCOMPARE(written(2, 600), QList<QByteArray>({ xh(0x8A, "02") }));
    QCOMPARE(logLines("Roadglass event").last(), QStringLiteral("Roadglass event 51001 400 25 771 1 "));
    QCOMPARE(logLines("Roadglass event").size(), 2);

    QCOMPARE(AppTitleFromAppId(770), QStringLiteral("Front View"));
    QCOMPARE(AppTitleFromAppId(771), QStringLiteral("Right View"));
    QCOMPARE(AppTitleFromAppId(769), QString::fromUtf8("返回原车"));
    adapter->translateApp();
    QCOMPARE(AppTitleFromAppId(769), AppTitleFromAppId(APP_ID_EXIT));

    // Version: "xh_", the car type, "_", the text.
    QVERIFY(m_pty.write(xh(0x05, QByteArray("XH-V2.1 \xe9"))));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("xh_2_XH-V2.1 \xc3\xa9\n"));

    // Radar maxima logged.
    QVERIFY(m_pty.write(xh(0x09, "0a0b0c0d0e0f1011")));
    QTRY_VERIFY(LogCapture::lines().contains(QStringLiteral("Recv Radar Max Levels: 0A 0B 0C 0D 0E 0F 10 11")));
    // Keys logged as they come.
    QVERIFY(m_pty.write(xh(0x03, "010d") + xh(0x03, "000d")));
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("recv key: 13 1000072 0 3")));
}

// GPIO 30 at 0 from the start, 33 claimed, 34 an output at 0 with car type
// 4; the adapter is the steering-wheel key filter, which lets keys pass.
void tst_Kanvio_XinHang::gpioAndKeyFilter()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    QCOMPARE(gpioFile(30, "direction"), QByteArray("out", 4));
    QCOMPARE(gpioFile(30, "value"), QByteArray("0", 2));
    QCOMPARE(gpioFile(33, "direction"), QByteArray());
    QCOMPARE(gpioFile(34, "direction"), QByteArray());
    QCOMPARE(app()->swcFilters, QList<ZovKeyFilter *>({ adapter }));
    QCOMPARE(adapter->getDisplay(), quint8(1));

    QVERIFY(m_pty.write(xh(0x0A, "0004")));
    QTRY_COMPARE(gpioFile(34, "direction"), QByteArray("out", 4));
    QCOMPARE(gpioFile(34, "value"), QByteArray("0", 2));
    QCOMPARE(adapter->updateFileName(), QStringLiteral("can_xinhang_4.bin"));
    QVERIFY(!adapter->filterKey(Qt::Key_Call, true, false));
    QVERIFY(!adapter->filterPanelKey(Qt::Key_Home, true, false));

    // The state's picture bit sets the source, with no frame and no GPIO.
    QVERIFY(m_pty.write(xh(0x01, "00000000")));
    QTRY_COMPARE(adapter->getDisplay(), quint8(2));
    QCOMPARE(gpioFile(30, "value"), QByteArray("0", 2));
    QCOMPARE(written(2, 400), QList<QByteArray>({ xh(0x82, "4000") }));
}

// No item goes out at start; with the car type every active item goes out
// in list order, defaults from CarSetDefValue.
void tst_Kanvio_XinHang::itemsSentWithCarType()
{
    Kanvio_XinHang *adapter = create("SettingItemTypes=1,3,80,84,85,87,89,94\nCarSetDefValue=84=3, 87=1, 1=2\n");
    QVERIFY(adapter);
    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    // Radar and track display on, nothing else.
    QTRY_COMPARE(logLines("Backsight event"), QStringList({ camera(0x501D, 1), camera(0x501E, 1) }));
    QCOMPARE(adapter->settingList()->itemList(), QList<int>({ 1, 3, 0x80, 0x84, 0x85, 0x87, 0x89, 0x94 }));
    // The launcher icons of 770 and 771 (0x84 and 0x87 are active), posted.
    QTRY_COMPARE(logLines("Launcher event"),
                 QStringList({ "Launcher event 51013 400 10 770 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png",
                               "Launcher event 51013 400 10 771 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png" }));
    ZovTest::clearStubLog();

    QVERIFY(m_pty.write(xh(0x0A, "0003")));
    QCOMPARE(afterCarType(5), QList<QByteArray>({ xh(0x82, "0100"), xh(0x8B, "0400"), xh(0x8B, "010f"),
                                             xh(0x8B, "0300"), xh(0x8B, "0201") }));
    QCOMPARE(logLines("Backsight event"), QStringList({ camera(0x501E, 0), camera(0x501D, 0) }));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// Stored choices from an earlier run: none at start, all with the car type;
// a stored index past the options still goes out.
void tst_Kanvio_XinHang::storedItemsAfterRestart()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"),
                               "[General]\nSetItem1=0\nSetItem2=1\nSetItem3=1\nSetItem4=1\nSetItem128=9\n"));
    Kanvio_XinHang *adapter = create("SettingItemTypes=1,2,3,4,80\n");
    QVERIFY(adapter);
    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    QTRY_COMPARE(logLines("Backsight event"), QStringList({ camera(0x501D, 1), camera(0x501E, 1) }));
    ZovTest::clearStubLog();
    QVERIFY(m_pty.write(xh(0x0A, "0004")));
    QCOMPARE(afterCarType(2), QList<QByteArray>({ xh(0x82, "4000"), xh(0x8B, "0409") }));
    QCOMPARE(logLines("Backsight event"), QStringList({ camera(0x501E, 1), camera(0x501D, 1) }));
    QCOMPARE(adapter->settingList()->getSetItemText(0x80), QStringList({ "Car type", "" }));
    // A second car type sends them all again.
    QVERIFY(m_pty.write(xh(0x0A, "0001")));
    QCOMPARE(written(2), QList<QByteArray>({ xh(0x82, "0000"), xh(0x8B, "0409") }));
    QCOMPARE(adapter->updateFileName(), QStringLiteral("can_xinhang.bin"));
}

QListView *tst_Kanvio_XinHang::carSettingView() const
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("carSettingListView"))
            return qobject_cast<QListView *>(widget);
    }
    return nullptr;
}

QStringList tst_Kanvio_XinHang::settingsPages() const
{
    ZovPlugin *plugin = app()->getPlugin(APP_ID_SETTING);
    ZovMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    auto *list = window ? window->findChild<QListView *>(QStringLiteral("setItemListView")) : nullptr;
    QStringList texts;
    for (int row = 0; list && row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

// "title | value" per row, " | no icon" when the drop-down mark is missing.
QStringList tst_Kanvio_XinHang::rows() const
{
    QListView *view = carSettingView();
    if (!view)
        return { QStringLiteral("no list view") };
    QStringList texts;
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QIcon icon = model->index(row, 2).data().value<QIcon>();
        texts << QStringLiteral("%1 | %2%3")
                         .arg(model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                              icon.isNull() || icon.availableSizes().isEmpty() ? QStringLiteral(" | no icon")
                                                                              : QString());
    }
    return texts;
}

void tst_Kanvio_XinHang::answerDialog(int pick, std::function<void()> whileOpen)
{
    ZovTest::answerOptionDialog(this, QStringLiteral("Kanvio_XinHang_options"), pick, whileOpen);
}

// The page in the real settings app: rows from SettingItemTypes, texts from
// CarSetDefValue, the drop-down mark, and a picture of it.
void tst_Kanvio_XinHang::carSettingPage()
{
    Kanvio_XinHang *adapter = create("SettingItemTypes=80,84,87,1,zz,3,90\nCarSetDefValue=84=3\n", true);
    QVERIFY(adapter);
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "Car type | 1", "Starting front view | 15S", "Dedicated right view | Off",
                                   "Reversing camera | Original car", "Reversing track | Off",
                                   "Front view mirror | Off" }));
    QCOMPARE(adapter->settingList()->getSetItemValueTexts(0x91),
             QStringList({ "Off", "Horizontal", "Vertical", "Horizontal and vertical" }));
    QVERIFY(adapter->settingList()->getSetItemValueTexts(0x42).isEmpty());

    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *pages = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    window->setVisible(true);
    emit pages->clicked(pages->model()->index(settingsPages().indexOf(QStringLiteral("Car Setting")), 0));
    QTRY_VERIFY(carSettingView()->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("xinhang-car-setting-page"));
}

// A pick changes row, file and wire (or the camera notice), also with box
// frames arriving while the dialog is open; Cancel changes nothing.
void tst_Kanvio_XinHang::pickAndCancel()
{
    // A box product: the store is written 100 ms after a change.
    qputenv("ZOV_TEST_VARIANT", "box");
    Kanvio_XinHang *adapter = create("SettingItemTypes=1,3,87,89\n", true);
    QVERIFY(adapter);
    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    QVERIFY(m_pty.write(xh(0x0A, "0004")));
    QCOMPARE(afterCarType(2), QList<QByteArray>({ xh(0x82, "4000"), xh(0x8B, "0200") }));
    QTRY_VERIFY(logLines("Backsight event").contains(camera(0x501E, 0)));
    // No launcher icon without 0x84; the one of 771 with 0x87.
    QTRY_COMPARE(logLines("Launcher event").size(), 1);
    QVERIFY(logLines("Launcher event").first().contains(QLatin1String(" 771 ")));
    QListView *view = carSettingView();
    QVERIFY(view);
    const QString store = QStringLiteral("/data/zovcfg/carsetting.ini");
    ZovTest::clearStubLog();

    // "Add camera", with a version frame cut in two and doors arriving
    // during the pick.
    const QByteArray version = xh(0x05, QByteArray("XH-V3"));
    answerDialog(2, [&] {
        m_pty.write(version.left(4));
        QTest::qWait(20);
        m_pty.write(version.mid(4) + xh(0x01, "10030000"));
        QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("xh_4_XH-V3\n"));
        QTRY_VERIFY(logLines("Backsight event").contains(camera(0x501A, 3)));
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("xinhang-car-setting-options"));
    });
    emit view->clicked(view->model()->index(0, 0));
    QCOMPARE(rows().at(0), QStringLiteral("Reversing camera | Add camera"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x82, "0100") }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem1=2\n"));

    // Cancel: row, file, wire and notices untouched.
    ZovTest::clearStubLog();
    answerDialog(-1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(rows().at(1), QStringLiteral("Reversing track | Off"));
    QCOMPARE(written(1, 400), QList<QByteArray>());
    QVERIFY(logLines("Backsight event").isEmpty());

    // "On" for the track: a notice, no frame; for the right view: 0x8B {2, 1};
    // the video format only stored; "Original car" with car type 4: 0x40.
    answerDialog(1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(logLines("Backsight event"), QStringList({ camera(0x501E, 1) }));
    answerDialog(1);
    emit view->clicked(view->model()->index(2, 0));
    answerDialog(1);
    emit view->clicked(view->model()->index(3, 0));
    answerDialog(0);
    emit view->clicked(view->model()->index(0, 0));
    QCOMPARE(written(2), QList<QByteArray>({ xh(0x8B, "0201"), xh(0x82, "4000") }));
    QCOMPARE(rows(), QStringList({ "Reversing camera | Original car", "Reversing track | On",
                                   "Dedicated right view | On", "Rear video format | VGA" }));
    QTRY_COMPARE(ZovTest::readFile(store),
                 QByteArray("[General]\nSetItem1=0\nSetItem3=1\nSetItem135=1\nSetItem137=1\n"));
    // Not in the active list: nothing.
    adapter->syncSettingDataToMcu(0x80);
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// can-sim as the box: it answers the ready command with car type 4 and
// drives state, keys and radar; it prints what it got.
void tst_Kanvio_XinHang::drivenBySimulator()
{
    constexpr int kSimWait = 30000;
    QVERIFY(prepare());
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0", "--profile", "xinhang",
                          "--car-type", "4" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")), kSimWait);

    auto *adapter = qobject_cast<Kanvio_XinHang *>(KanvioAdapter::getAdapterInstance(KANVIO_XINHANG));
    QVERIFY(adapter);
    QTRY_COMPARE_WITH_TIMEOUT(adapter->carType(), quint16(4), kSimWait);
    KeyLog keys;
    sim.write("doors 3\n"
              "radar 0 7 0 0 0 0 0 0\n"
              "steering 20\n"
              "key 13\n"
              "version XH-SIM\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("xh_4_XH-SIM\n"),
                              kSimWait);
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_VolumeUp));
    const QStringList events = logLines("Backsight event");
    QVERIFY(events.contains(camera(0x501A, 3)));
    QVERIFY(events.contains(camera(0x5017, 0, " bytes=0006000000000000")));
    QVERIFY(events.contains(camera(0x501C, 0, " variant=int:20")));

    // The simulator saw the ready command and the settings of the car type.
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += QString::fromLocal8Bit(sim.readAllStandardOutput()),
                              printed.contains(QStringLiteral("recv 82 camera len=2 data=40 00 ok"))), kSimWait);
    QVERIFY(printed.contains(QStringLiteral("recv 81 ready len=2 data=01 01 ok")));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()))
        return 1;
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Kanvio_XinHang tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_XinHang.moc"
