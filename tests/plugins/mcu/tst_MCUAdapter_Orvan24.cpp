#include "CarSetBoxTest.h"
#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "StatusBar.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/MCUAdapter_Orvan24.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan24 car-setting box (McuType 24) with a pseudo-terminal as the
// box, the settings app (8) as a stub, GPIO 98 as files under the root and
// the recording fakes as "date", "fw_printenv", "change-vyrdata" and
// "reboot". Each scenario runs in its own process with its own root: the
// adapter, its long-press and touch state are process-wide.
class tst_MCUAdapter_Orvan24 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void displayRequests();
    void displayRequestsEnd();
    void keys_data();
    void keys();
    void homeKey_data();
    void homeKey();
    void repeatedPress();
    void displaySwitch_data();
    void displaySwitch();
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
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    McuWire readFrames(int count, int timeoutMs = 10000) const
    {
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize, timeoutMs);
    }
    void clear();

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan24 *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

using namespace CarSetBoxTest;

namespace {

using namespace KanvioTest;

const unsigned kHome = Qt::Key_Home;
const unsigned kUnknown = Qt::Key_unknown;

QByteArray gpio98(const char *file)
{
    QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio98/%1").arg(QLatin1String(file)));
    const int nul = text.indexOf('\0');
    return (nul < 0 ? text : text.left(nul)).trimmed();
}

bool setGpio98(const QByteArray &value)
{
    return ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio98/value"), value);
}

// A panel-timing frame: clock, width, height, HBP, HFP, HSW, VBP, VFP, VSW,
// IHS and IVS bytes, big-endian; the unused bytes carry marks.
struct Panel {
    quint32 clock;
    int width, height, hbp, hfp, hsw, vbp, vfp, vsw, ihs, ivs;
};

QByteArray panelData(const Panel &p)
{
    QByteArray d(26, 0);
    auto put16 = [&d](int at, int value) {
        d[at] = char(value >> 8);
        d[at + 1] = char(value);
    };
    for (int i = 0; i < 4; ++i)
        d[i] = char(p.clock >> (24 - 8 * i));
    d[4] = char(0x5A);
    put16(5, p.width);
    put16(7, p.height);
    put16(9, 0xA5A5);
    put16(11, p.hbp);
    put16(13, p.hfp);
    put16(15, p.hsw);
    put16(17, 0x5A5A);
    put16(19, p.vbp);
    put16(21, p.vfp);
    d[23] = char(p.vsw);
    d[24] = char(p.ihs);
    d[25] = char(p.ivs);
    return d;
}

QString dataSetPath(const QByteArray &data)
{
    return QStringLiteral("/tmp/") + QString::fromLatin1(data.toHex().toUpper()) + QStringLiteral(".ini");
}

const QByteArray kProfile = "[DISPLAY_INTERFACE]\nScreenType=1\nFormat=3\nBusWidth=24\n"
                            "[LCD_CLOCK]\nCLKPolarity=0\nCLKSource=0\nCLKFreq=0\nCLKDIV1=1\nCLKDIV2=1\n"
                            "[LCD_TIMMING]\nWidth=1\nHeight=1\nIOE=1\nDither=2\n";

} // namespace

void tst_MCUAdapter_Orvan24::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray()));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio98/direction"), QByteArray()));
    QVERIFY(setGpio98("1"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan24::cleanupTestCase()
{
    delete m_keys;
}

bool tst_MCUAdapter_Orvan24::start()
{
    if (m_adapter)
        return true;
    m_adapter = qobject_cast<MCUAdapter_Orvan24 *>(MCUAdapter::getAdapterInstance(24));
    // The start work ends with the filter registered.
    return m_adapter && QTest::qWaitFor([this] { return app()->swcFilters.contains(m_adapter); });
}

void tst_MCUAdapter_Orvan24::clear()
{
    m_keys->takeUntilSentinel();
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    ZovTest::injectedTouches();
    m_pty.drain();
}

// The version and clock requests, the panel-timing request and the setting
// of the one item from the factory default, 35 ms apart at 19200 8N1; the
// page in the settings; GPIO 98 an output at 0; the filter registered once.
void tst_MCUAdapter_Orvan24::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan24 24")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const McuWire wire = readFrames(4);
    QCOMPARE(wire.frames.size(), 4);
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e f1 01 71 9c"));
    QCOMPARE(wire.frames.at(1).toHex(' '), QByteArray("2e f1 01 04 09"));
    QCOMPARE(wire.frames.at(2).toHex(), box(0xFD, QByteArray(26, 0)).toHex());
    QCOMPARE(wire.frames.at(3).toHex(' '), QByteArray("2e cf 02 a0 02 8c"));
    // Three intervals of 35 ms, of which a busy machine may hide one in a
    // late read of the first frame.
    QVERIFY2(wire.times.at(3) - wire.times.at(0) >= 70,
             qPrintable(QStringLiteral("four frames in %1 ms").arg(wire.times.at(3) - wire.times.at(0))));

    QCOMPARE(gpio98("direction"), QByteArray("out"));
    QCOMPARE(gpio98("value"), QByteArray("0"));
    QCOMPARE(app()->swcFilters, QList<ZovKeyFilter *>({ m_adapter }));
    QCOMPARE(m_adapter->qt_metacast("ZovKeyFilter"), static_cast<void *>(static_cast<ZovKeyFilter *>(m_adapter)));
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);
    QCOMPARE(m_adapter->settingList()->pageTitle(), QStringLiteral("Car Setting"));
    QCOMPARE(m_adapter->settingList()->itemList(), QList<int>({ 0xA0 }));
    QCOMPARE(m_adapter->settingList()->getSetItemText(0xA0), QStringList({ "Reversing camera", "AfterMarket 360" }));
    QCOMPARE(m_adapter->settingList()->pageLayout()->contentsMargins(), QMargins(25, 10, 20, 10));

    // A language change renames the page; a setting goes out as 0xCF.
    ZovTest::clearStubLog();
    m_adapter->translateApp();
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 2 ")).size(), 1);
    m_adapter->sendSettingToMcu(0xA0, 1);
    // The unanswered panel-timing request repeats every 500 ms: on a busy
    // machine one may leave before the setting.
    const QByteArray request = box(0xFD, QByteArray(26, 0));
    QByteArray sent;
    do {
        sent = readFrames(1).frames.value(0);
    } while (sent == request);
    QCOMPARE(sent.toHex(' '), QByteArray("2e cf 02 a0 01 8d"));
}

// The panel timing is asked for every interval until a frame that passes
// its checks comes, at most twenty times after the first.
void tst_MCUAdapter_Orvan24::displayRequests()
{
    MCUAdapter_Orvan24::setDisplayRequestInterval(60);
    QVERIFY(start());
    const QByteArray request = box(0xFD, QByteArray(26, 0));
    McuWire wire = readFrames(6);
    QCOMPARE(wire.frames.size(), 6);
    QCOMPARE(wire.frames.count(request), 3);

    // A refused frame leaves the requests running; a good one stops them,
    // also without a profile to build a data set from.
    m_adapter->onRecvMcuProtocol(box(0xFD, QByteArray(25, 1)));
    QVERIFY(readFrames(2).frames.count(request) == 2);
    const QByteArray good = panelData({ 33000000, 800, 480, 46, 210, 1, 23, 22, 1, 0, 0 });
    m_adapter->onRecvMcuProtocol(box(0xFD, good));
    QVERIFY(!QFile::exists(ZovTest::rootPath(dataSetPath(good))));
    // Requests queued before the answer may still leave (on a busy machine
    // more than one); none after it.
    QVERIFY(ZovTest::passTimers(300));
    const QByteArray queued = m_pty.drain();
    QCOMPARE(queued, request.repeated(queued.size() / request.size()));
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

void tst_MCUAdapter_Orvan24::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    const struct {
        int code;
        unsigned key;
    } table[] = {
        { 5, Qt::Key_Back }, { 16, Qt::Key_Enter }, { 17, Qt::Key_Up }, { 18, Qt::Key_Down },
        { 19, Qt::Key_MediaPrevious }, { 20, Qt::Key_MediaNext }, { 21, Qt::Key_MediaTogglePlayPause },
        { 22, Qt::Key_VoiceDial }, { 23, Qt::Key_ToggleCallHangup },
        { 6, kUnknown }, { 15, kUnknown }, { 24, kUnknown },
        { 0, kUnknown }, { 3, kUnknown }, { 27, kUnknown }, { 255, kUnknown },
    };
    for (const auto &row : table) {
        QTest::addRow("code %d", row.code) << QList<QByteArray>{ keyFrame(row.code, 1), keyFrame(row.code, 0) }
                                           << click(int(row.key));
    }
    // Any state but 1 is a release.
    QTest::newRow("state 2 releases") << QList<QByteArray>{ keyFrame(17, 1), keyFrame(17, 2) } << click(Qt::Key_Up);
    QTest::newRow("unknown code held") << QList<QByteArray>{ keyFrame(40, 1), keyFrame(40, 1), keyFrame(40, 0) }
                                       << QStringList{ press(int(kUnknown)), press(int(kUnknown)),
                                                       release(int(kUnknown)) };
    // 25 and 26: a click per frame, whatever the state.
    QTest::newRow("left") << QList<QByteArray>{ keyFrame(25, 1), keyFrame(25, 0) }
                          << click(Qt::Key_Left) + click(Qt::Key_Left);
    QTest::newRow("right released") << QList<QByteArray>{ keyFrame(26, 0) } << click(Qt::Key_Right);
    QTest::newRow("right with state 7") << QList<QByteArray>{ keyFrame(26, 7) } << click(Qt::Key_Right);
}

// From the line: the key table, unknown codes with the frame's state.
void tst_MCUAdapter_Orvan24::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    clear();
    QByteArray line;
    for (const QByteArray &frame : frames)
        line += frame;
    QVERIFY(m_pty.write(line));
    QTRY_COMPARE(m_keys->entries.size(), keys.size());
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
}

void tst_MCUAdapter_Orvan24::homeKey_data()
{
    QTest::addColumn<bool>("pressFromBox");
    QTest::addColumn<bool>("releaseFromBox");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("pressAgain");   // once toggled, the press comes again

    QTest::newRow("box short") << true << true << false << false;
    QTest::newRow("wheel short") << false << false << false << false;
    QTest::newRow("box long") << true << true << true << false;
    QTest::newRow("wheel long") << false << false << true << false;
    QTest::newRow("box press, wheel release") << true << false << false << false;
    QTest::newRow("wheel press, box release, long") << false << true << true << false;
    QTest::newRow("box long, press frame again") << true << true << true << true;
    QTest::newRow("wheel long, repeated") << false << false << true << true;
}

// Short: one Home click at the release, the switch untouched. Long: the
// switch toggled once at the time, nothing at the release, however long the
// key is held. The box and the wheel share the press.
void tst_MCUAdapter_Orvan24::homeKey()
{
    QFETCH(bool, pressFromBox);
    QFETCH(bool, releaseFromBox);
    QFETCH(bool, held);
    QFETCH(bool, pressAgain);
    MCUAdapter_Orvan24::setLongPressDelay(200);
    QVERIFY(start());
    clear();
    const QByteArray before = gpio98("value");
    const QByteArray toggled = before == "1" ? "0" : "1";

    if (pressFromBox)
        m_adapter->onRecvMcuProtocol(keyFrame(4, 1));
    else
        QVERIFY(m_adapter->filterKey(kHome, true, false));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("start switch display timer")));
    if (held) {
        QTRY_COMPARE(gpio98("value"), toggled);
        QVERIFY(LogCapture::lines().contains(QStringLiteral("switchDisplay 0")));
    }
    if (pressAgain) {
        // Still held: the wheel repeats every 250 ms, the box may send its
        // press frame again; held on past another long-press time.
        if (pressFromBox)
            m_adapter->onRecvMcuProtocol(keyFrame(4, 1));
        else
            QVERIFY(m_adapter->filterKey(kHome, true, true));
        QVERIFY(ZovTest::passTimers(300));
        QCOMPARE(gpio98("value"), toggled);
    }
    if (releaseFromBox)
        m_adapter->onRecvMcuProtocol(keyFrame(4, 0));
    else
        QVERIFY(m_adapter->filterKey(kHome, false, false));

    QCOMPARE(m_keys->takeUntilSentinel(false), held ? QStringList() : click(int(kHome)));
    // Nothing more later: no second toggle, no late click.
    QVERIFY(ZovTest::passTimers(500));
    QCOMPARE(gpio98("value"), held ? toggled : before);
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    // A release alone does nothing.
    m_adapter->onRecvMcuProtocol(keyFrame(4, 0));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
}

// A second press while the time runs does not restart it; other wheel keys
// are not the filter's.
void tst_MCUAdapter_Orvan24::repeatedPress()
{
    QVERIFY(start());
    clear();
    auto *timer = m_adapter->findChild<QTimer *>(QStringLiteral("longPressTimer"));
    QVERIFY(timer);
    QVERIFY(m_adapter->filterKey(kHome, true, false));
    QVERIFY(timer->isActive());
    QVERIFY(ZovTest::passTimers(100));
    const int left = timer->remainingTime();
    QVERIFY2(left >= 0 && left < 1000, qPrintable(QString::number(left)));
    m_adapter->onRecvMcuProtocol(keyFrame(4, 1));
    QVERIFY(m_adapter->filterKey(kHome, true, true));
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= left);

    for (unsigned key : { unsigned(Qt::Key_Back), unsigned(Qt::Key_Left), unsigned(Qt::Key_VolumeUp), kUnknown }) {
        QVERIFY(!m_adapter->filterKey(key, true, false));
        QVERIFY(!m_adapter->filterKey(key, false, false));
    }
    QVERIFY(m_adapter->filterKey(kHome, false, false));
    QVERIFY(!timer->isActive());
    QCOMPARE(m_keys->takeUntilSentinel(false), click(int(kHome)));
}

// Without an answer the request goes twenty times more, then no more.
void tst_MCUAdapter_Orvan24::displayRequestsEnd()
{
    MCUAdapter_Orvan24::setDisplayRequestInterval(40);
    QVERIFY(start());
    const QByteArray request = box(0xFD, QByteArray(26, 0));
    const McuWire wire = readFrames(4 + 20, 20000);
    QCOMPARE(wire.frames.count(request), 21);
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
    QVERIFY(LogCapture::anyContains(QStringLiteral("no panel timing from the box after 21 requests")));
}

void tst_MCUAdapter_Orvan24::displaySwitch_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("Exit") << "showApp" << 204u << QByteArray("1") << QByteArray("0");
    QTest::newRow("another app") << "showApp" << 203u << QByteArray("1") << QByteArray("1");
    for (unsigned mode : { 2u, 4u, 5u, 7u, 13u })
        QTest::addRow("mode app %u", mode) << "modeApp" << mode << QByteArray("0") << QByteArray("1");
    QTest::newRow("radio") << "modeApp" << 6u << QByteArray("0") << QByteArray("0");
    QTest::newRow("main") << "modeApp" << 1u << QByteArray("0") << QByteArray("0");
    QTest::newRow("other type") << "switch" << 3u << QByteArray("1") << QByteArray("1");
    QTest::newRow("toggle from 0") << "switch" << 0u << QByteArray("0") << QByteArray("1");
}

void tst_MCUAdapter_Orvan24::displaySwitch()
{
    QFETCH(QString, caller);
    QFETCH(unsigned, value);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(start());
    QVERIFY(setGpio98(before));
    if (caller == QLatin1String("showApp"))
        m_adapter->showApp(value);
    else if (caller == QLatin1String("modeApp"))
        emit app()->modeAppChanged(value, 1);
    else
        m_adapter->switchDisplay(int(value));
    QCOMPARE(gpio98("value"), after);
}

void tst_MCUAdapter_Orvan24::clock_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("tag");   // -1: not set

    QTest::newRow("24-hour") << bytes({ 0, 26, 12, 14, 15, 4, 59 }) << QStringList{ "date -s 2026-12-14 15:04:59 -u" }
                             << 0;
    QTest::newRow("12-hour") << bytes({ 0x03, 0, 1, 1, 0, 0, 0 }) << QStringList{ "date -s 2000-01-01 00:00:00 -u" }
                             << 1;
    QTest::newRow("leap day") << bytes({ 0, 28, 2, 29, 23, 59, 59 })
                              << QStringList{ "date -s 2028-02-29 23:59:59 -u" } << 0;
    QTest::newRow("month 0") << bytes({ 1, 26, 0, 14, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("month 13") << bytes({ 1, 26, 13, 14, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("day 0") << bytes({ 1, 26, 12, 0, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("February 30") << bytes({ 1, 26, 2, 30, 15, 4, 59 }) << QStringList() << -1;
    QTest::newRow("hour 24") << bytes({ 1, 26, 12, 14, 24, 4, 59 }) << QStringList() << -1;
    QTest::newRow("minute 60") << bytes({ 1, 26, 12, 14, 15, 60, 59 }) << QStringList() << -1;
    QTest::newRow("second 60") << bytes({ 1, 26, 12, 14, 15, 4, 60 }) << QStringList() << -1;
    QTest::newRow("byte 255") << bytes({ 1, 26, 255, 255, 255, 255, 255 }) << QStringList() << -1;
}

// The time set without the hardware clock, the 12-hour flag in its tag; a
// clock out of range changes nothing.
void tst_MCUAdapter_Orvan24::clock()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, dates);
    QFETCH(int, tag);
    QVERIFY(start());
    clear();
    app()->setTag(APP_TAG_CLOCK_12H, QVariant());
    m_adapter->onRecvMcuProtocol(box(0x04, data));
    QCOMPARE(dateCalls(), dates);
    const QVariant value = app()->getTag(APP_TAG_CLOCK_12H);
    QCOMPARE(value.isValid() ? value.toInt() : -1, tag);
}

// The status bar's clock is switched on by the first good clock frame only.
void tst_MCUAdapter_Orvan24::clockShownOnce()
{
    QVERIFY(start());
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    bar->setTimeVisible(false);
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 13, 1, 0, 0, 0 })));
    QVERIFY(!bar->isTimeVisible());
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 12, 14, 15, 4, 59 })));
    QVERIFY(bar->isTimeVisible());
    bar->setTimeVisible(false);
    m_adapter->onRecvMcuProtocol(box(0x04, bytes({ 0, 26, 12, 14, 15, 5, 0 })));
    QVERIFY(!bar->isTimeVisible());
    QCOMPARE(dateCalls().size(), 2);
}

// Raw points on a 4096 scale to the window: a release before any press at
// the start position, press, moves, release, press again.
void tst_MCUAdapter_Orvan24::touches()
{
    // The screen of this run (ZOV_TEST_SCREEN), before the box scales to it.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start());
    clear();
    const QSize size = ZovApplication::getAppWindowSize();
    auto touch = [](int state, int x, int y) { return box(0x05, bytes({ state, x >> 8, x & 0xFF, y >> 8, y & 0xFF })); };
    QVERIFY(m_pty.write(touch(0, 2048, 2048) + touch(1, 2048, 1024) + touch(1, 4095, 4095) + touch(7, 0, 1)
                        + touch(0, 9, 9) + touch(1, 1024, 3072)));
    QStringList records;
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

// The version text in its file, through no shell.
void tst_MCUAdapter_Orvan24::version()
{
    QVERIFY(start());
    clear();
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 3, 7, 26, 5, 9, 0xEE, 0x01, 0x02, 0x03 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("Tolvex_2026-5-9_V66051_CAR_3-7\n"));
    m_adapter->onRecvMcuProtocol(box(0x71, bytes({ 255, 0, 0, 12, 31, 0, 0xFF, 0xFF, 0xFF, 0x27, 0x22 })));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("Tolvex_2000-12-31_V16777215_CAR_255-0\n"));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

void tst_MCUAdapter_Orvan24::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("values");   // "GROUP/Key=value", empty: nothing written

    const QString fixed = QStringLiteral("DISPLAY_INTERFACE/ScreenType=2 DISPLAY_INTERFACE/Format=7 "
                                         "LCD_CLOCK/CLKPolarity=1 LCD_TIMMING/IOE=0");
    auto expect = [&fixed](const char *text) {
        return (fixed + QLatin1Char(' ') + QLatin1String(text)).split(QLatin1Char(' '));
    };
    // Of the divider pairs giving one clock, the one Qt's sort leaves first:
    // 33 MHz is 330 MHz / 5 / 2, 69.6 MHz is 696 MHz / 5 / 2, 49.7 MHz is
    // 696 MHz / 14 / 1; the slowest clock is 330 MHz / 15 / 7.
    QTest::newRow("800x480 at 33 MHz, source 1")
            << panelData({ 33000000, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 })
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_TIMMING/Width=800 LCD_TIMMING/Height=480 LCD_TIMMING/HBP=46 LCD_TIMMING/HFP=210 "
                      "LCD_TIMMING/HSW=1 LCD_TIMMING/VBP=23 LCD_TIMMING/VFP=22 LCD_TIMMING/VSW=1 "
                      "LCD_TIMMING/IHS=0 LCD_TIMMING/IVS=1");
    QTest::newRow("1024x600 at 69.6 MHz, source 0")
            << panelData({ 69600000, 1024, 600, 160, 160, 20, 23, 12, 10, 1, 0 })
            << expect("LCD_CLOCK/CLKSource=0 LCD_CLOCK/CLKFreq=0 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_TIMMING/Width=1024 LCD_TIMMING/Height=600 LCD_TIMMING/HBP=160 LCD_TIMMING/HFP=160 "
                      "LCD_TIMMING/HSW=20 LCD_TIMMING/VBP=23 LCD_TIMMING/VFP=12 LCD_TIMMING/VSW=10 "
                      "LCD_TIMMING/IHS=1 LCD_TIMMING/IVS=0");
    QTest::newRow("1280x720 at 49.7 MHz, flags 2 and 255")
            << panelData({ 49714285, 1280, 720, 1024, 0, 1024, 1024, 0, 255, 2, 255 })
            << expect("LCD_CLOCK/CLKSource=0 LCD_CLOCK/CLKFreq=0 LCD_CLOCK/CLKDIV1=14 LCD_CLOCK/CLKDIV2=1 "
                      "LCD_TIMMING/Width=1280 LCD_TIMMING/Height=720 LCD_TIMMING/HBP=1024 LCD_TIMMING/HFP=0 "
                      "LCD_TIMMING/HSW=1024 LCD_TIMMING/VBP=1024 LCD_TIMMING/VFP=0 LCD_TIMMING/VSW=255 "
                      "LCD_TIMMING/IHS=0 LCD_TIMMING/IVS=0");
    QTest::newRow("4096x4096 at the lowest clock")
            << panelData({ 1, 4096, 4096, 0, 0, 0, 0, 0, 0, 1, 1 })
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=15 LCD_CLOCK/CLKDIV2=7 "
                      "LCD_TIMMING/Width=4096 LCD_TIMMING/Height=4096 LCD_TIMMING/HBP=0 LCD_TIMMING/HFP=0 "
                      "LCD_TIMMING/HSW=0 LCD_TIMMING/VBP=0 LCD_TIMMING/VFP=0 LCD_TIMMING/VSW=0 "
                      "LCD_TIMMING/IHS=1 LCD_TIMMING/IVS=1");

    const QByteArray good = panelData({ 33000000, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 });
    QTest::newRow("25 bytes") << good.left(25) << QStringList();
    // A byte past the timing is not read but names the file.
    QTest::newRow("27 bytes")
            << good + '\0'
            << expect("LCD_CLOCK/CLKSource=1 LCD_CLOCK/CLKFreq=330000000 LCD_CLOCK/CLKDIV1=5 LCD_CLOCK/CLKDIV2=2 "
                      "LCD_TIMMING/Width=800 LCD_TIMMING/Height=480 LCD_TIMMING/HBP=46 LCD_TIMMING/HFP=210 "
                      "LCD_TIMMING/HSW=1 LCD_TIMMING/VBP=23 LCD_TIMMING/VFP=22 LCD_TIMMING/VSW=1 "
                      "LCD_TIMMING/IHS=0 LCD_TIMMING/IVS=1");
    // Its name is too long to be a file's.
    QTest::newRow("255 bytes") << good + QByteArray(255 - 26, 'A') << QStringList();
    QTest::newRow("no bytes") << QByteArray() << QStringList();
    QTest::newRow("width 0") << panelData({ 33000000, 0, 480, 46, 210, 1, 23, 22, 1, 0, 1 }) << QStringList();
    QTest::newRow("height 4097") << panelData({ 33000000, 800, 4097, 46, 210, 1, 23, 22, 1, 0, 1 }) << QStringList();
    QTest::newRow("HFP 1025") << panelData({ 33000000, 800, 480, 46, 1025, 1, 23, 22, 1, 0, 1 }) << QStringList();
    QTest::newRow("VFP 65535") << panelData({ 33000000, 800, 480, 46, 210, 1, 23, 65535, 1, 0, 1 })
                               << QStringList();
    QTest::newRow("clock 0") << panelData({ 0, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 }) << QStringList();
    QTest::newRow("clock 2^31") << panelData({ 0x80000000u, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 })
                                << QStringList();
    QTest::newRow("clock 2^32 - 1") << panelData({ 0xFFFFFFFFu, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 })
                                    << QStringList();
    QTest::newRow("clock above the fastest") << panelData({ 700000000, 800, 480, 46, 210, 1, 23, 22, 1, 0, 1 })
                                             << QStringList();
}

// The profile's data set with the box's values, saved under the frame's hex
// name; the profile itself and its other keys kept. The data set in use
// here is this one: nothing is installed.
void tst_MCUAdapter_Orvan24::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, values);
    QVERIFY(start());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    const QString path = dataSetPath(data);
    QFile::remove(ZovTest::rootPath(path));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"),
                        "change-vyrdata-name=" + QFileInfo(path).fileName().toLatin1() + '\n');
    clear();

    m_adapter->onRecvMcuProtocol(box(0xFD, data));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/zovprofile/vyrdata.ini")), kProfile);
    if (values.isEmpty()) {
        QVERIFY(!QFile::exists(ZovTest::rootPath(path)));
        QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
        return;
    }
    QVERIFY(QFile::exists(ZovTest::rootPath(path)));
    ZovIniConfig written(ZovTest::rootPath(path), 0);
    for (const QString &entry : values)
        QCOMPARE(entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                         + written.value(entry.section(QLatin1Char('='), 0, 0)).toString(),
                 entry);
    QCOMPARE(written.value(QStringLiteral("DISPLAY_INTERFACE/BusWidth")).toString(), QStringLiteral("24"));
    QCOMPARE(written.value(QStringLiteral("LCD_TIMMING/Dither")).toString(), QStringLiteral("2"));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>({ { "fw_printenv", "change-vyrdata-name" } }));
}

void tst_MCUAdapter_Orvan24::dataSetInstall_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<int>("extra");    // data bytes after the 26 of the timing
    QTest::addColumn<int>("toolRc");   // change-vyrdata: 1 is success
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("reboot");

    QTest::newRow("installed") << true << 0 << 1 << false << true;
    QTest::newRow("27 bytes installed") << true << 1 << 1 << false << true;
    QTest::newRow("tool fails") << true << 0 << 0 << false << false;
    QTest::newRow("no profile") << false << 0 << 1 << false << false;
    QTest::newRow("255 bytes, name too long") << true << 255 - 26 << 1 << true << false;
}

// Another data set in use: the new one is installed and the unit rebooted,
// unless the tool fails; without a profile, or when the file cannot be
// written, nothing is installed.
void tst_MCUAdapter_Orvan24::dataSetInstall()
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
    QByteArray data = panelData({ 51200000, 1024, 600, 140, 160, 20, 20, 12, 3, 0, 0 });
    for (int i = 0; i < extra; ++i)
        data.append(char(0xA0 + i % 16));
    const QString path = dataSetPath(data);
    QFile::remove(ZovTest::rootPath(path));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata2.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    clear();
    LogCapture::clear();
    const int reboots = RebootSystemRunCount();

    m_adapter->onRecvMcuProtocol(box(0xFD, data));
    QCOMPARE(QFile::exists(ZovTest::rootPath(path)), profile && !saveFails);
    QCOMPARE(LogCapture::anyContains(QStringLiteral("cannot write the display data set")), saveFails);
    QList<QStringList> calls;
    if (profile && !saveFails) {
        calls << QStringList{ "fw_printenv", "change-vyrdata-name" }
              << QStringList{ "change-vyrdata", ZovTest::rootPath(path) };
    }
    if (reboot)
        calls << QStringList{ "sync" } << QStringList{ "reboot" };
    QCOMPARE(ZovTest::fakeCalls(), calls);
    QCOMPARE(RebootSystemRunCount() - reboots, reboot ? 1 : 0);
}

// Frames shorter than their type reads, or whose length byte promises more
// than they hold, do nothing.
void tst_MCUAdapter_Orvan24::shortFrames()
{
    QVERIFY(start());
    clear();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    const QByteArray before = gpio98("value");
    const QList<QByteArray> frames = {
        box(0x02, bytes({ 4 })), box(0x02, QByteArray()), box(0x02, bytes({ 16 })),
        box(0x04, bytes({ 0, 26, 12, 14, 15, 4 })), box(0x05, bytes({ 1, 8, 0, 8 })),
        box(0x71, bytes({ 3, 7, 26, 5, 9, 0, 1, 2 })), box(0x04, bytes({ 0, 26, 12, 14, 15, 4, 59 })).left(9),
        box(0x02, bytes({ 16, 1 })).left(4), QByteArray(), QByteArray("\x2e"), QByteArray("\x2e\x02"),
    };
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    QCOMPARE(ZovTest::injectedTouches(), QStringList());
    QCOMPARE(dateCalls(), QStringList());
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version"))));
    QCOMPARE(gpio98("value"), before);
}

// mcu-sim --box 24 plays the box: it answers the requests and sends keys
// and touches; the unit's setting frames show in its output.
void tst_MCUAdapter_Orvan24::drivenBySimulator()
{
    MCUAdapter_Orvan24::setLongPressDelay(200);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), kProfile));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata2.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), 1);
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("24"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());

    // The requests answered: version, clock, and the 800x480 panel, which
    // becomes a data set that is installed.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok setting item 160 = 2"), 10000);
    QVERIFY(output.contains("ok request version"));
    QVERIFY(output.contains("ok request clock"));
    QVERIFY(output.contains("ok request panel"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")),
                              QByteArray("Tolvex_2026-12-1_V66051_CAR_3-7\n"), 10000);
    const QString dataSet = dataSetPath(QByteArray::fromHex("01f78a4000032001e00000002e00d20001000000170016010000"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ZovTest::rootPath(dataSet)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ZovTest::fakeCalls().contains(QStringList{ "reboot" }), 10000);
    QVERIFY(ZovTest::fakeCalls().contains(QStringList({ "change-vyrdata", ZovTest::rootPath(dataSet) })));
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
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Left));

    const QByteArray before = gpio98("value");
    sim.write("key home hold 600\n");
    QTRY_COMPARE_WITH_TIMEOUT(gpio98("value"), QByteArray(before == "1" ? "0" : "1"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("2E 02 02 04 00"), 10000);
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());

    sim.write("tap 2048 2048\n");
    QStringList records;
    QTRY_COMPARE_WITH_TIMEOUT((records += ZovTest::injectedTouches()).size(), 2, 10000);
    const QSize size = ZovApplication::getAppWindowSize();
    QCOMPARE(records, QStringList({ QStringLiteral("press %1 %2").arg(size.width() / 2).arg(size.height() / 2),
                                    QStringLiteral("release") }));

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens
    // it; the factory default of the one item, there before the
    // application object reads the factory settings; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            || !ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0xA0=0x2\n")
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan24 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan24.moc"
