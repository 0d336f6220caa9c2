#include "AppIdDefine.h"
#include "DialogTestScreen.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "SettingPages.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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
    void itemListWithoutNumbers();
    void carSettingPage();
    void pickAndCancel();
    void drivenBySimulator();

    void displaySwitches();
    void longPress();
    void cameraRule();
    void keyRules_data();
    void keyRules();
    void keysBeforeCarType();
    void leftRightGate();
    void updateFileNames();
    void updateOffer();
    void updateExchange_data();
    void updateExchange();
    void updateFailures_data();
    void updateFailures();
    void updateReopen();
    void updateBySimulator();

private:
    void fromBox(const QByteArray &frame);
    void setCarAndSource(int carType, int source);
    QString dialogText() const;
    int progress() const;
    bool clickDialog(const char *button);
    void mountDisk(int slot, const QStringList &partitions);
    bool offerAndAccept(const QByteArray &content,
                        const QString &name = QStringLiteral("can_xinhang_2.bin"));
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
    // "title | value" per row, " | no icon" when the drop-down mark is missing.
    QStringList rows() const { return SettingPages::carSettingRows(SettingPages::Icons::Checked); }
    QListView *carSettingView() const { return SettingPages::carSettingView(); }
    QStringList settingsPages() const { return SettingPages::titles(); }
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
    // Keys logged as they come; an unmapped index or a state above 2 is
    // ignored without a line.
    QVERIFY(m_pty.write(xh(0x03, "011c") + xh(0x03, "030f") + xh(0x03, "010d") + xh(0x03, "000d")));
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("recv key: 13 1000072 0 3")));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("recv key: 28 ")));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("recv key: 15 ")));
}

// GPIO 30 at 0 from the start, 33 claimed, 34 an output at 0 with car type
// 4; the adapter is the steering-wheel key filter.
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
    // Source 1: the unit's keys are the car's.
    QVERIFY(adapter->filterKey(Qt::Key_VolumeUp, true, false));
    QVERIFY(adapter->filterPanelKey(Qt::Key_Enter, true, false));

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
    Kanvio_XinHang *adapter = create("SettingItemTypes=1,3,80,81,82,83,84,85,86,87,88,89,94\n"
                                     "CarSetDefValue=84=3, 85=2, 86=4, 88=5, 81=1, 82=2, 83=3, 87=1, 1=2\n");
    QVERIFY(adapter);
    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    // Radar and track display on, nothing else.
    QTRY_COMPARE(logLines("Backsight event"), QStringList({ camera(0x501D, 1), camera(0x501E, 1) }));
    QCOMPARE(adapter->settingList()->itemList(),
             QList<int>({ 1, 3, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x94 }));
    // The launcher icons of 770 and 771 (0x84 and 0x87 are active), posted.
    QTRY_COMPARE(logLines("Launcher event"),
                 QStringList({ "Launcher event 51013 400 10 770 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png",
                               "Launcher event 51013 400 10 771 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png" }));
    ZovTest::clearStubLog();

    QVERIFY(m_pty.write(xh(0x0A, "0003")));
    // Front-view times go out in seconds; 0x86, 0x88 and 0x89 are stored only.
    QCOMPARE(afterCarType(8), QList<QByteArray>({ xh(0x82, "0100"), xh(0x8B, "0400"), xh(0x8B, "0501"),
                                             xh(0x8B, "0602"), xh(0x8B, "0003"), xh(0x8B, "010f"),
                                             xh(0x8B, "030a"), xh(0x8B, "0201") }));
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

// A list with nothing that reads as a number is an empty list, not the
// default one.
void tst_Kanvio_XinHang::itemListWithoutNumbers()
{
    Kanvio_XinHang *adapter = create("SettingItemTypes=zz\n");
    QVERIFY(adapter);
    QCOMPARE(written(1), QList<QByteArray>({ kReady }));
    QVERIFY(adapter->settingList()->itemList().isEmpty());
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

// ---- Display source, key rules, box firmware update ----

namespace {

void setAppState(quint64 bits)
{
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, QVariant(qulonglong(bits)));
}

QByteArray block(const QByteArray &image, int n)
{
    QByteArray bytes = image.mid(n * 128, 128);
    return bytes + QByteArray(128 - bytes.size(), char(0xFF));
}

QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
    return bytes;
}

} // namespace

// The box's report handed on as the plug-in does, in the GUI thread.
void tst_Kanvio_XinHang::fromBox(const QByteArray &frame)
{
    m_started->onRecvMcuProtocol(frame);
}

// Car type and source as the box reports them; the frames the car type
// sends (the items) are drained.
void tst_Kanvio_XinHang::setCarAndSource(int carType, int source)
{
    static int serial = 0;
    if (m_started->carType() != carType) {
        fromBox(xh(0x0A, QByteArray(1, char(carType >> 8)) + char(carType)));
        written(4, 400);
    }
    if (m_started->getDisplay() != source) {
        ++serial;
        fromBox(xh(0x01, QByteArray(1, char(source == 1 ? 0x10 : 0)) + QByteArray(2, '\0') + char(serial)));
    }
}

void tst_Kanvio_XinHang::displaySwitches()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    ZovApplication *zov = ZovApplication::instance();
    const QByteArray to1 = xh(0x83, "01"), to2 = xh(0x83, "02");
    auto expect = [&](const QList<QByteArray> &frames, const char *gpio) {
        if (written(frames.size(), 3000) != frames || written(1, frames.isEmpty() ? 300 : 100) != QList<QByteArray>())
            return false;
        return gpioFile(30, "value") == QByteArray(gpio, 2);
    };

    // Sub-app 769 on source 1: no frame, GPIO 30 untouched.
    adapter->showApp(769);
    QVERIFY(expect({}, "0"));
    // Mode apps: the radio and others leave it, the media and phone apps
    // switch to the unit; 769 back to the car.
    for (uint other : { 1u, 3u, 6u, 12u, 14u }) {
        emit zov->modeAppChanged(other, 2);
        QVERIFY2(expect({}, "0"), qPrintable(QString::number(other)));
    }
    for (uint media : { 2u, 4u, 5u, 7u, 13u }) {
        emit zov->modeAppChanged(media, 6);
        QVERIFY2(expect({ to2 }, "1"), qPrintable(QString::number(media)));
        emit zov->modeAppChanged(media, 6);
        QVERIFY(expect({}, "1"));
        adapter->showApp(769);
        QVERIFY(expect({ to1 }, "0"));
    }
    QVERIFY(LogCapture::lines().contains(QStringLiteral("switch display source: 2")));

    // A call: to the unit and back.
    adapter->zovAppStateChange(0x1000001, 0x1000000);
    QVERIFY(expect({ to2 }, "1"));
    adapter->zovAppStateChange(0x1, 0x1000000);
    QVERIFY(expect({ to1 }, "0"));
    // A second call bit during a call remembers source 2: both ended, the
    // unit stays.
    adapter->zovAppStateChange(0x2000000, 0x2000000);
    QVERIFY(expect({ to2 }, "1"));
    adapter->zovAppStateChange(0x3000000, 0x1000000);
    adapter->zovAppStateChange(0x1000000, 0x2000000);
    adapter->zovAppStateChange(0, 0x1000000);
    QVERIFY(expect({}, "1"));
    QCOMPARE(adapter->getDisplay(), quint8(2));
    adapter->showApp(769);
    QVERIFY(expect({ to1 }, "0"));
    // Both bits at once, or other bits: no call change.
    adapter->zovAppStateChange(0x3000000, 0x3000000);
    adapter->zovAppStateChange(0x4, 0x4);
    adapter->zovAppStateChange(0x1000004, 0x1000004);
    QVERIFY(expect({}, "0"));

    // Without the GPIO: the frame alone.
    adapter->switchDisplay(2, false);
    QVERIFY(expect({ to2 }, "0"));
    adapter->switchDisplay(2, true);
    QVERIFY(expect({}, "0"));
    adapter->switchDisplay(1, true);
    QVERIFY(expect({ to1 }, "0"));
}

// Car type 1: Hangup held 1500 ms toggles the source unless a call or the
// reversing camera is on; released earlier it is Hangup.
void tst_Kanvio_XinHang::longPress()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    setCarAndSource(1, 2);
    written(4, 300);
    const unsigned hangup = Qt::Key_Hangup;

    QElapsedTimer clock;
    clock.start();
    QVERIFY(adapter->filterKey(hangup, true, false));
    QCOMPARE(written(1, 4000), QList<QByteArray>({ xh(0x83, "01") }));
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(gpioFile(30, "value"), QByteArray("0", 2));
    QVERIFY(adapter->filterKey(hangup, false, false));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());

    // The timer's slot called at once: 1 to 2; repeats of the held key
    // neither restart the hold nor end in a Hangup.
    QVERIFY(adapter->filterKey(hangup, true, false));
    adapter->onSwitchDisplayTimer();
    QVERIFY(adapter->filterKey(hangup, true, true));
    QVERIFY(adapter->filterKey(hangup, true, true));
    QVERIFY(adapter->filterKey(hangup, false, false));
    QCOMPARE(written(2, 400), QList<QByteArray>({ xh(0x83, "02") }));
    QCOMPARE(gpioFile(30, "value"), QByteArray("1", 2));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());

    // A call or the reversing camera: held, nothing.
    for (quint64 bits : { 0x1000000ull, 0x2000000ull, 0x4ull }) {
        setAppState(0x3 | bits);
        QVERIFY(adapter->filterKey(hangup, true, false));
        adapter->onSwitchDisplayTimer();
        QVERIFY(adapter->filterKey(hangup, false, false));
        QCOMPARE(written(1, 300), QList<QByteArray>());
        QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    }
    setAppState(0x3);

    // A short press: Hangup, no switch.
    QVERIFY(adapter->filterKey(hangup, true, false));
    QVERIFY(adapter->filterKey(hangup, false, false));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Hangup));
    QCOMPARE(written(1, 300), QList<QByteArray>());

    // Panel Launch0: the release goes back to the car's picture.
    QVERIFY(adapter->filterPanelKey(Qt::Key_Launch0, true, false));
    QCOMPARE(written(1, 300), QList<QByteArray>());
    QVERIFY(adapter->filterPanelKey(Qt::Key_Launch0, false, false));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "01") }));
    QCOMPARE(gpioFile(30, "value"), QByteArray("0", 2));
}

// Car type 1 only: the 360 view (bit 5 or 6, camera choice 360) or the
// right camera (bit 6, right camera on) holds the car's picture.
void tst_Kanvio_XinHang::cameraRule()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    adapter->sendSettingToMcu(1, 1);
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x82, "0000") }));
    // Car type 2: the bits change nothing.
    fromBox(xh(0x01, "20000001"));
    QCOMPARE(written(1, 300), QList<QByteArray>());
    QVERIFY(!adapter->isAutoSwitched());

    // Car type 1 sends the stored items again: the choice set anew.
    setCarAndSource(1, 1);
    adapter->sendSettingToMcu(1, 1);
    written(4, 300);
    emit ZovApplication::instance()->modeAppChanged(2, 0);
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "02") }));
    QCOMPARE(gpioFile(30, "value"), QByteArray("1", 2));

    fromBox(xh(0x01, "20000002"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "01") }));
    QVERIFY(adapter->isAutoSwitched());
    QCOMPARE(gpioFile(30, "value"), QByteArray("1", 2));
    // Held: no other switch.
    adapter->showApp(769);
    emit ZovApplication::instance()->modeAppChanged(7, 2);
    adapter->zovAppStateChange(0x1000000, 0x1000000);
    adapter->zovAppStateChange(0, 0x1000000);
    adapter->switchDisplay(2, true);
    fromBox(xh(0x01, "30000003"));
    QCOMPARE(written(1, 400), QList<QByteArray>());
    // The camera off: back to the unit, GPIO untouched.
    fromBox(xh(0x01, "10000004"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "02") }));
    QVERIFY(!adapter->isAutoSwitched());
    QCOMPARE(gpioFile(30, "value"), QByteArray("1", 2));
    // The 360 camera on bit 6 alone holds it too.
    fromBox(xh(0x01, "40000008"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "01") }));
    fromBox(xh(0x01, "10000009"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "02") }));

    // The right camera: bit 6 only.
    adapter->sendSettingToMcu(1, 0);
    adapter->sendSettingToMcu(2, 1);
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x82, "0000") }));
    fromBox(xh(0x01, "20000005"));
    QCOMPARE(written(1, 300), QList<QByteArray>());
    fromBox(xh(0x01, "40000006"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "01") }));
    fromBox(xh(0x01, "00000007"));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x83, "02") }));
}

using Keys = QStringList;
void tst_Kanvio_XinHang::keyRules_data()
{
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("carType");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("event");   // press, repeat, release or click (press, then release)
    QTest::addColumn<qulonglong>("callBits");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<Keys>("injected");
    const qulonglong bt = 0x1000000, other = 0x2000000;
    const Keys none;
    auto row = [](bool panel, int type, int source, int key, const char *event, qulonglong bits, bool consumed,
                  const Keys &keys) {
        QTest::addRow("%s type %d source %d key %x %s bits %llx", panel ? "panel" : "wheel", type, source, key, event,
                      bits)
                << panel << type << source << key << QString::fromLatin1(event) << bits << consumed << keys;
    };
    // Steering-wheel keys.
    row(false, 1, 2, Qt::Key_Hangup, "click", 0, true, click(Qt::Key_Hangup));
    row(false, 1, 1, Qt::Key_Hangup, "click", 0, true, click(Qt::Key_Hangup));
    row(false, 1, 2, Qt::Key_Mode_switch, "press", 0, true, none);
    row(false, 1, 2, Qt::Key_VolumeUp, "press", 0, true, none);
    row(false, 1, 2, Qt::Key_VolumeDown, "release", 0, true, none);
    row(false, 1, 2, Qt::Key_Call, "press", bt, true, click(Qt::Key_Call));
    row(false, 1, 2, Qt::Key_Call, "press", other, true, click(Qt::Key_Call));
    row(false, 1, 2, Qt::Key_Call, "press", 0, true, click(Qt::Key_VoiceDial));
    row(false, 1, 2, Qt::Key_Call, "repeat", 0, true, none);
    row(false, 1, 2, Qt::Key_Call, "release", bt, true, none);
    row(false, 1, 1, Qt::Key_Call, "press", bt, true, none);
    row(false, 1, 2, Qt::Key_MediaNext, "press", 0, false, none);
    row(false, 1, 1, Qt::Key_MediaNext, "press", 0, true, none);
    row(false, 4, 1, Qt::Key_Call, "click", 0, true, none);
    row(false, 4, 2, Qt::Key_Call, "click", 0, true, click(Qt::Key_VoiceDial));
    row(false, 4, 2, Qt::Key_Call, "click", bt, true, click(Qt::Key_Call));
    row(false, 4, 2, Qt::Key_VolumeUp, "press", 0, false, none);
    row(false, 4, 1, Qt::Key_VolumeUp, "press", 0, true, none);
    row(false, 5, 2, Qt::Key_VolumeMute, "press", 0, true, none);
    row(false, 5, 2, Qt::Key_MediaNext, "release", 0, false, none);
    row(false, 5, 1, Qt::Key_MediaNext, "press", 0, true, none);
    row(false, 2, 2, Qt::Key_Call, "press", 0, false, none);
    row(false, 2, 1, Qt::Key_Call, "press", 0, true, none);
    row(false, 3, 2, Qt::Key_Hangup, "press", 0, false, none);
    row(false, 6, 1, Qt::Key_Up, "press", 0, true, none);
    row(false, 300, 2, Qt::Key_VolumeUp, "press", 0, false, none);
    // Panel keys.
    row(true, 1, 1, Qt::Key_VolumeUp, "press", 0, true, { press(Qt::Key_Right) });
    row(true, 1, 2, Qt::Key_VolumeUp, "repeat", 0, true, { repeat(Qt::Key_Right) });
    row(true, 1, 2, Qt::Key_VolumeDown, "release", 0, true, { release(Qt::Key_Left) });
    row(true, 1, 1, Qt::Key_VolumeMute, "press", 0, true, { press(Qt::Key_Enter) });
    row(true, 1, 1, Qt::Key_1, "click", 0, true, click(Qt::Key_Up));
    row(true, 1, 1, Qt::Key_2, "click", 0, true, click(Qt::Key_Down));
    row(true, 1, 2, Qt::Key_3, "click", 0, true, click(Qt::Key_Launch5));
    row(true, 1, 2, Qt::Key_4, "click", 0, true, click(Qt::Key_Launch6));
    row(true, 1, 2, Qt::Key_5, "press", 0, false, none);
    row(true, 1, 1, Qt::Key_5, "press", 0, true, none);
    row(true, 1, 1, Qt::Key_Launch0, "press", 0, true, none);
    row(true, 4, 2, Qt::Key_Home, "click", 0, true, click(Qt::Key_Home));
    row(true, 4, 1, Qt::Key_Home, "click", 0, true, none);
    row(true, 4, 1, Qt::Key_Menu, "press", 0, true, none);
    row(true, 4, 2, Qt::Key_Menu, "press", 0, true, { press(Qt::Key_Back) });
    row(true, 4, 2, Qt::Key_Menu, "release", 0, true, { release(Qt::Key_Back) });
    row(true, 4, 2, Qt::Key_VolumeUp, "press", 0, true, none);
    row(true, 4, 2, Qt::Key_VolumeMute, "press", 0, true, none);
    row(true, 4, 2, Qt::Key_Enter, "press", 0, false, none);
    row(true, 4, 1, Qt::Key_Enter, "press", 0, true, none);
    row(true, 5, 2, Qt::Key_Home, "click", 0, true, click(Qt::Key_Home));
    row(true, 5, 2, Qt::Key_VolumeDown, "press", 0, true, none);
    row(true, 5, 2, Qt::Key_Up, "press", 0, false, none);
    row(true, 5, 1, Qt::Key_Up, "press", 0, true, none);
    row(true, 2, 2, Qt::Key_Home, "press", 0, false, none);
    row(true, 6, 1, Qt::Key_Home, "press", 0, true, none);
}

void tst_Kanvio_XinHang::keyRules()
{
    QFETCH(bool, panel);
    QFETCH(int, carType);
    QFETCH(int, source);
    QFETCH(int, key);
    QFETCH(QString, event);
    QFETCH(qulonglong, callBits);
    QFETCH(bool, consumed);
    QFETCH(Keys, injected);
    QVERIFY(ensureStarted());
    setCarAndSource(carType, source);
    QCOMPARE(m_started->carType(), quint16(carType));
    QCOMPARE(m_started->getDisplay(), quint8(source));
    setAppState(0x3 | callBits);
    auto filter = [&](bool pressed, bool autoRepeat) {
        return panel ? m_started->filterPanelKey(unsigned(key), pressed, autoRepeat)
                     : m_started->filterKey(unsigned(key), pressed, autoRepeat);
    };
    bool answer = false;
    if (event == QLatin1String("click")) {
        QVERIFY(filter(true, false));
        answer = filter(false, false);
    } else {
        answer = filter(event != QLatin1String("release"), event == QLatin1String("repeat"));
    }
    setAppState(0x3);
    QCOMPARE(answer, consumed);
    QCOMPARE(m_keys->takeUntilSentinel(false), injected);
}

// Before the box reports its car type every key is consumed.
void tst_Kanvio_XinHang::keysBeforeCarType()
{
    Kanvio_XinHang *adapter = create();
    QVERIFY(adapter);
    KeyLog keys;
    for (bool shown : { false, true }) {
        if (shown)
            adapter->onRecvMcuProtocol(xh(0x01, "00000000"));
        QCOMPARE(adapter->getDisplay(), quint8(shown ? 2 : 1));
        for (unsigned key : { unsigned(Qt::Key_Call), unsigned(Qt::Key_Hangup), unsigned(Qt::Key_VolumeUp),
                              unsigned(Qt::Key_Home), unsigned(Qt::Key_Right), unsigned(Qt::Key_1) }) {
            for (int state : { 1, 2, 0 }) {
                QVERIFY(adapter->filterKey(key, state != 0, state == 2));
                QVERIFY(adapter->filterPanelKey(key, state != 0, state == 2));
            }
        }
    }
    // Through the box's frames too: nothing reaches the window.
    QVERIFY(m_pty.write(xh(0x03, "010d") + xh(0x03, "000d") + xh(0x0B, "01ff") + xh(0x0B, "00ff")
                        + xh(0x05, QByteArray("end"))));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("xh_0_end\n"));
    QCOMPARE(keys.takeUntilSentinel(false), QStringList());
}

// Car type 4, shown: one time for Left and Right, events less than 100 ms
// after the last accepted one are consumed.
void tst_Kanvio_XinHang::leftRightGate()
{
    QVERIFY(ensureStarted());
    setCarAndSource(4, 2);
    ZovTest::useTickClock(true);
    quint64 &now = ZovTest::tickClockMs();
    struct Step { int at; unsigned key; bool pressed; bool consumed; };
    const Step steps[] = {
        { 0, Qt::Key_Right, true, false },   { 50, Qt::Key_Right, true, true },
        { 99, Qt::Key_Right, false, true },  { 100, Qt::Key_Right, false, false },
        { 150, Qt::Key_Left, true, true },   { 199, Qt::Key_Left, false, true },
        { 200, Qt::Key_Left, true, false },  { 400, Qt::Key_Left, false, false },
    };
    const quint64 start = now;
    for (const Step &step : steps) {
        now = start + quint64(step.at);
        QVERIFY2(m_started->filterPanelKey(step.key, step.pressed, false) == step.consumed,
                 qPrintable(QString::number(step.at)));
    }
    // Source 1: consumed whatever the time.
    setCarAndSource(4, 1);
    now += 1000;
    QVERIFY(m_started->filterPanelKey(Qt::Key_Right, true, false));
    ZovTest::useTickClock(false);
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
}

// ---- The box firmware update ----

QString tst_Kanvio_XinHang::dialogText() const
{
    UpdateDialog *dialog = m_started ? m_started->updateDialog() : nullptr;
    if (!dialog)
        return QStringLiteral("no dialog");
    if (!dialog->isVisible())
        return QStringLiteral("hidden");
    return dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text();
}

int tst_Kanvio_XinHang::progress() const
{
    auto *bar = m_started->updateDialog()->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    return bar->isVisible() ? bar->value() : -1;
}

bool tst_Kanvio_XinHang::clickDialog(const char *button)
{
    UpdateDialog *dialog = m_started ? m_started->updateDialog() : nullptr;
    auto *widget = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    widget->click();
    return true;
}

// Folders under the root as the disk's partitions, announced mounted.
void tst_Kanvio_XinHang::mountDisk(int slot, const QStringList &partitions)
{
    QStringList paths;
    for (const QString &partition : partitions) {
        QDir().mkpath(ZovTest::rootPath(partition));
        paths << ZovTest::rootPath(partition) + QLatin1Char('/');
    }
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), paths);
    emit ZovApplication::instance()->diskDeviceStatusChange(slot, 1);
}

// The update file on a USB disk, offered and accepted: the start frame.
bool tst_Kanvio_XinHang::offerAndAccept(const QByteArray &content, const QString &name)
{
    if (!ZovTest::writeFile(QStringLiteral("/media/usb/") + name, content))
        return false;
    mountDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb") });
    if (dialogText() != QLatin1String("Find MCU upgrade file, will update MCU?") || !clickDialog("btnOk"))
        return false;
    return written(1) == QList<QByteArray>({ xh(0x86, "0000") });
}

// No search before the car type; a disk mounted earlier is not searched
// later; the dialog made on the first mount, hidden.
void tst_Kanvio_XinHang::updateFileNames()
{
    Kanvio_XinHang *adapter = create();
    QVERIFY(adapter);
    m_started = adapter;
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/can_xinhang.bin"), image(300)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/can_xinhang_0.bin"), image(300)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/can_xinhang_7.bin"), image(300)));
    mountDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb") });
    QVERIFY(adapter->updateDialog());
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    QVERIFY(adapter->updateFilePath().isEmpty());
    QVERIFY(!LogCapture::anyContains(QStringLiteral("find update file:")));

    adapter->onRecvMcuProtocol(xh(0x0A, "0001"));
    QCOMPARE(adapter->updateFileName(), QStringLiteral("can_xinhang.bin"));
    QVERIFY(adapter->updateFilePath().isEmpty());
    mountDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb") });
    const QString path = ZovTest::rootPath(QStringLiteral("/media/usb/can_xinhang.bin"));
    QCOMPARE(adapter->updateFilePath(), path);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("find update file: \"%1\"").arg(path)));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
}

// The partitions in order, the first holding the file wins; one dialog,
// shown on each mount, connected once; nothing to the box before OK.
void tst_Kanvio_XinHang::updateOffer()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/p1/can_xinhang.bin"), image(300)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/p2/can_xinhang_2.bin"), image(300)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/p3/can_xinhang_2.bin"), image(500)));
    mountDisk(DISK_TYPE_UDISK2, { QStringLiteral("/media/usb/p0"), QStringLiteral("/media/usb/p1"),
                                  QStringLiteral("/media/usb/p2"), QStringLiteral("/media/usb/p3") });
    QCOMPARE(adapter->updateFilePath(), ZovTest::rootPath(QStringLiteral("/media/usb/p2/can_xinhang_2.bin")));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    UpdateDialog *dialog = adapter->updateDialog();
    QVERIFY(clickDialog("btnCancel"));
    QCOMPARE(dialogText(), QStringLiteral("hidden"));

    // More mounts: the same dialog asks again, no new search.
    LogCapture::clear();
    for (int slot : { DISK_TYPE_UDISK, DISK_TYPE_SDISK, DISK_TYPE_UDISK2 }) {
        mountDisk(slot, { QStringLiteral("/media/usb/p3") });
        QCOMPARE(adapter->updateDialog(), dialog);
        QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    }
    QVERIFY(!LogCapture::anyContains(QStringLiteral("find update file:")));
    // Unmount and other statuses with the file there: nothing.
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 3);
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QCOMPARE(written(1, 400), QList<QByteArray>());

    // OK: one start frame (one connection), the progress at 0.
    QVERIFY(clickDialog("btnOk"));
    QCOMPARE(written(2, 600), QList<QByteArray>({ xh(0x86, "0000") }));
    QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));
    QCOMPARE(progress(), 0);
}

void tst_Kanvio_XinHang::updateExchange_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::newRow("300 bytes") << 300 << 3;
    QTest::newRow("256 bytes") << 256 << 2;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("1 MiB, the largest taken") << 1024 * 1024 << 8192;
}

// The whole exchange byte for byte: count, blocks in any order with their
// numbers echoed and the last one padded, percent, a block past the
// count refused, the end.
void tst_Kanvio_XinHang::updateExchange()
{
    QFETCH(int, size);
    QFETCH(int, count);
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    const QByteArray file = image(size);
    QVERIFY(offerAndAccept(file));

    QVERIFY(m_pty.write(xh(0x08, "01")));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, QByteArray("\x01\x00", 2) + be32(quint32(count))) }));
    QCOMPARE(adapter->updateBlockCount(), quint32(count));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("update file size: %1").arg(size)));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("update package count: %1").arg(count)));

    for (int n : { count - 1, 0, count / 2 }) {
        const QByteArray number = be32(quint32(n));
        QVERIFY(m_pty.write(xh(0x08, QByteArray("\x02\x5a", 2) + number)));
        QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, QByteArray("\x02\x00", 2) + number + block(file, n)) }));
        const int percent = int(float(n) / float(count) * 100.0f);
        QTRY_COMPARE(progress(), percent);
        QVERIFY(LogCapture::lines().contains(QStringLiteral("update percent: %1").arg(percent)));
        QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));
    }
    if (size == 300) {
        QCOMPARE(block(file, 2), file.mid(256) + QByteArray(84, char(0xFF)));
        QCOMPARE(progress(), 33);
    }
    // Another disk mounted meanwhile: the running update is not offered again.
    mountDisk(DISK_TYPE_SDISK, { QStringLiteral("/media/usb/p1") });
    QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));
    QCOMPARE(adapter->updateBlockCount(), quint32(count));

    // A block request without its whole number is passed over: nothing
    // sent, no failure shown.
    QVERIFY(m_pty.write(xh(0x08, QByteArray("\x02\x00\x00\x00\x00", 5))));
    QCOMPARE(written(1, 400), QList<QByteArray>());
    QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));

    // Past the count: the failure, nothing sent.
    QVERIFY(m_pty.write(xh(0x08, QByteArray("\x02\x00", 2) + be32(quint32(count)))));
    QTRY_COMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(LogCapture::anyContains(QStringLiteral("recv update packageid: %1").arg(count)));
    QCOMPARE(written(1, 400), QList<QByteArray>());
    // The next request still served.
    QVERIFY(m_pty.write(xh(0x08, QByteArray("\x02\x00", 2) + be32(0))));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, QByteArray("\x02\x00", 2) + be32(0) + block(file, 0)) }));

    // The end: acknowledged, the dialog hidden, the path forgotten.
    QVERIFY(m_pty.write(xh(0x08, "03")));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, "0300") }));
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    QVERIFY(adapter->updateFilePath().isEmpty());
    QCOMPARE(adapter->updateBlockCount(), quint32(0));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("End Update Can!")));
    // Afterwards nothing is served.
    QVERIFY(m_pty.write(xh(0x08, "01") + xh(0x08, QByteArray("\x02\x00", 2) + be32(0))));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

void tst_Kanvio_XinHang::updateFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("count before OK") << "count before OK";
    QTest::newRow("empty file") << "empty file";
    QTest::newRow("larger than 1 MiB") << "larger than 1 MiB";
    QTest::newRow("disk pulled") << "disk pulled";
    QTest::newRow("file cut after the count") << "file cut after the count";
    QTest::newRow("file gone before OK") << "file gone before OK";
}

// Each failure shows its text and sends nothing; a disk mounted afterwards
// asks again; the box's end clears it.
void tst_Kanvio_XinHang::updateFailures()
{
    QFETCH(QString, how);
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    const QString name = QStringLiteral("/media/usb/can_xinhang_2.bin");
    const QByteArray count = xh(0x08, "01");
    const QByteArray block0 = xh(0x08, QByteArray("\x02\x00", 2) + be32(0));
    const QString failed = QStringLiteral("Read upgrade file failed!");
    auto offer = [&](const QByteArray &content) {
        return ZovTest::writeFile(name, content) && (mountDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb") }), true)
                && dialogText() == QLatin1String("Find MCU upgrade file, will update MCU?");
    };

    if (how == QLatin1String("count before OK")) {
        QVERIFY(offer(image(300)));
        QVERIFY(m_pty.write(count + block0));
    } else if (how == QLatin1String("empty file") || how == QLatin1String("larger than 1 MiB")) {
        QVERIFY(offer(how.startsWith(QLatin1String("empty")) ? QByteArray() : image(1024 * 1024 + 1)));
        QVERIFY(clickDialog("btnOk"));
        QVERIFY(LogCapture::anyContains(QStringLiteral("update file refused, size:")));
        QVERIFY(m_pty.write(count + block0));
    } else if (how == QLatin1String("disk pulled")) {
        QVERIFY(offerAndAccept(image(300)));
        QVERIFY(m_pty.write(count));
        QCOMPARE(written(1).size(), 1);
        QVERIFY(QFile::remove(ZovTest::rootPath(name)));
        emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
        QCOMPARE(dialogText(), failed);
        QVERIFY(m_pty.write(block0));
    } else if (how == QLatin1String("file cut after the count")) {
        // Counted at 300 bytes, 200 left: block 1 holds 72 of its 128.
        QVERIFY(offerAndAccept(image(300)));
        QVERIFY(m_pty.write(count));
        QCOMPARE(written(1).size(), 1);
        QFile file(ZovTest::rootPath(name));
        QVERIFY(file.resize(200));
        QVERIFY(m_pty.write(xh(0x08, QByteArray("\x02\x00", 2) + be32(1))));
        QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("update file changed:")));
    } else {
        QVERIFY(offer(image(300)));
        QVERIFY(QFile::remove(ZovTest::rootPath(name)));
        QVERIFY(clickDialog("btnOk"));
        QVERIFY(LogCapture::anyContains(QStringLiteral("open update file failed:")));
        QVERIFY(m_pty.write(count));
    }
    QTRY_COMPARE(dialogText(), failed);
    QCOMPARE(written(1, 500), QList<QByteArray>());
    // Another disk mounted after the failure: the question again.
    mountDisk(DISK_TYPE_SDISK, { QStringLiteral("/media/sd") });
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QCOMPARE(written(1, 400), QList<QByteArray>());

    QVERIFY(m_pty.write(xh(0x08, "03")));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, "0300") }));
    QVERIFY(adapter->updateFilePath().isEmpty());
    QFile::remove(ZovTest::rootPath(name));
}

// A read error fails one request; the file is opened anew for the next.
void tst_Kanvio_XinHang::updateReopen()
{
    Kanvio_XinHang *adapter = ensureStarted();
    QVERIFY(adapter);
    const QByteArray file = image(300);
    QVERIFY(offerAndAccept(file));
    QVERIFY(m_pty.write(xh(0x08, "01")));
    QCOMPARE(written(1).size(), 1);

    // The open file's descriptor made a folder's: the next read fails.
    QVERIFY(failReadsOf(adapter->updateFilePath()));

    const QByteArray block1 = xh(0x08, QByteArray("\x02\x00", 2) + be32(1));
    QVERIFY(m_pty.write(block1));
    QTRY_COMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(LogCapture::anyContains(QStringLiteral("read update file failed:")));
    QCOMPARE(written(1, 400), QList<QByteArray>());
    // Opened anew: the box's next request is served.
    QVERIFY(m_pty.write(block1));
    QCOMPARE(written(1), QList<QByteArray>({ xh(0x86, QByteArray("\x02\x00", 2) + be32(1) + block(file, 1)) }));
    QTRY_COMPARE(progress(), 33);
}

// can-sim plays the box: the whole image arrives, with a pause between
// blocks, a block asked twice and one past the end; a picture of the
// dialog meanwhile.
void tst_Kanvio_XinHang::updateBySimulator()
{
    constexpr int kSimWait = 40000;
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(prepare());
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    const QString got = ZovTest::rootPath(QStringLiteral("/tmp/got.bin"));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0", "--profile", "xinhang",
                          "--car-type", "4" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")), kSimWait);
    auto *adapter = qobject_cast<Kanvio_XinHang *>(KanvioAdapter::getAdapterInstance(KANVIO_XINHANG));
    QVERIFY(adapter);
    m_started = adapter;
    QTRY_COMPARE_WITH_TIMEOUT(adapter->carType(), quint16(4), kSimWait);
    sim.write(QStringLiteral("update %1 pause 20 repeat 3 past\n").arg(got).toLocal8Bit());
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += QString::fromLocal8Bit(sim.readAllStandardOutput()),
                              printed.contains(QStringLiteral("box: update armed"))), kSimWait);

    const QByteArray file = image(128 * 40 + 77);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb/can_xinhang_4.bin"), file));
    mountDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb") });
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(clickDialog("btnOk"));
    const bool halfway = QTest::qWaitFor([&] {
        printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
        return adapter->updateDialog()->isVisible() && progress() >= 40;
    }, kSimWait);
    QVERIFY2(halfway, qPrintable(printed));
    DialogTestScreen::shot(adapter->updateDialog(), QStringLiteral("xinhang-box-update"));
    QTRY_VERIFY_WITH_TIMEOUT((printed += QString::fromLocal8Bit(sim.readAllStandardOutput()),
                              printed.contains(QStringLiteral("box: update done"))), kSimWait);
    QVERIFY(printed.contains(QStringLiteral("box: update 41 blocks")));
    QVERIFY(printed.contains(QStringLiteral("box: update block 3 again")));
    QFile out(got);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), file + QByteArray(128 - 77, char(0xFF)));
    QTRY_COMPARE(dialogText(), QStringLiteral("hidden"));
    QVERIFY(adapter->updateFilePath().isEmpty());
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
