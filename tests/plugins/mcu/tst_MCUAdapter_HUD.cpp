#include "MCUAdapter_HUD.h"
#include "CtrlKeyPair.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <termios.h>

// The HUD adapter (McuType 20) with a pseudo-terminal as its MCU, the
// settings app (8), the launcher (10) and the MCU plugin's slot (401) as
// stubs, and the test's own clock. Each scenario runs in its own process:
// the adapter and its backlight and key state are process-wide.
class tst_MCUAdapter_HUD : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void baseFrames();
    void backlightForLight_data();
    void backlightForLight();
    void backlightWalk();
    void smallChange();
    void autoBacklightSwitch();
    void longPress_data();
    void longPress();
    void shortPress_data();
    void shortPress();
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    MCUAdapter_HUD *startAdapter(bool autoBacklight);
    void light(unsigned value);

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_HUD *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

const AppTagId kTagAutoBacklight = AppTagId(0x11019);

QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

QByteArray lightFrame(unsigned value)
{
    return frame(0x17, 0x11, QByteArray(1, char(value >> 8)) + char(value & 0xFF));
}

// The backlight values sent to the settings app, oldest first.
QList<int> backlightSent()
{
    const QString prefix = QStringLiteral("Setting event 51007 401 8 %1 ").arg(APP_NOTIFY_BACKLIGHT);
    QList<int> values;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            values << line.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toInt();
    }
    return values;
}

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1)
        values << v;
    return values;
}

// The tag-change notice as the framework posts it to the MCU plugin, which
// hands it to its adapter.
void tagChanged(MCUAdapter_HUD *adapter)
{
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_TAG_CHANGED, 0x11019);
    adapter->zovAppNotify(&event);
}

} // namespace

void tst_MCUAdapter_HUD::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    ZovTest::useTickClock(true);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    for (const char *stub : { "Setting", "Launcher", "Pelmora" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(stub)));
}

void tst_MCUAdapter_HUD::cleanupTestCase()
{
    delete m_keys;
    ZovTest::useTickClock(false);
}

MCUAdapter_HUD *tst_MCUAdapter_HUD::startAdapter(bool autoBacklight)
{
    if (m_adapter)
        return m_adapter;
    app()->setTag(kTagAutoBacklight, autoBacklight);
    app()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    m_adapter = qobject_cast<MCUAdapter_HUD *>(MCUAdapter::getAdapterInstance(20));
    // The start work ends with the key map handed to the main program.
    if (!m_adapter || !QTest::qWaitFor([] { return !app()->received.isEmpty(); }))
        return nullptr;
    return m_adapter;
}

void tst_MCUAdapter_HUD::light(unsigned value)
{
    m_adapter->onRecvMcuProtocol(lightFrame(value));
}

void tst_MCUAdapter_HUD::startUp()
{
    MCUAdapter_HUD *adapter = startAdapter(false);
    QVERIFY(adapter);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_HUD 20")));
    QCOMPARE(adapter->qt_metacast("ZovKeyFilter"), static_cast<void *>(static_cast<ZovKeyFilter *>(adapter)));
    QVERIFY(adapter->qt_metacast("MCUAdapter_Orvan03"));

    // 115200 8N1 and the base's three ready frames.
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
    const QByteArray ready = frame(0x13, 0x59, QByteArray("\x01\x00", 2));
    QCOMPARE(m_pty.readPumping(3 * ready.size()).toHex(), (ready + ready + ready).toHex());

    // The video icon removed, one filter, the wheel's map from the CAN id.
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral("Launcher event")),
             QStringList({ "Launcher event 51014 401 10 7 0 " }));
    QCOMPARE(app()->swcFilters, QList<ZovKeyFilter *>({ adapter }));
    QVERIFY(app()->panelFilters.isEmpty());
    QCOMPARE(app()->received.size(), 1);
    const TestHostApp::Received &map = app()->received.first();
    QCOMPARE(map.type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(map.source, unsigned(APP_ID_CAN));
    QCOMPARE(map.p1, quint64(APP_NOTIFY_REPLACE_CTRLKEY_MAP));
    QCOMPARE(map.p2, quint64(21));
    QStringList pairs;
    for (const CtrlKeyPair &pair : *static_cast<const QList<CtrlKeyPair> *>(map.variant.value<void *>()))
        pairs << QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
    QCOMPARE(pairs, QStringList({ "1000013=ff02bc", "1000015=ff0258", "1000012=ff00c8", "1000005=ff0064",
                                  "1000014=ff01f4", "1000010=ff012c", "1000061=ff0190" }));

    // Registered for the automatic-backlight tag: its change reaches app 401.
    ZovTest::clearStubLog();
    app()->setTag(kTagAutoBacklight, true);
    QTRY_COMPARE(ZovTest::stubLog().filter(QStringLiteral("Pelmora event")),
                 QStringList({ "Pelmora event 51007 1 401 20519 69657 " }));

    // The update file of this product.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p1/flashwright_hud.bin"), "x"));
    const QString disk = ZovTest::rootPath(QStringLiteral("/mnt/udisk/p1/"));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    UpdateDialog *dialog = ZovWindowManager::instance()->findChild<UpdateDialog *>();
    QVERIFY(dialog && !dialog->isHidden());
    QVERIFY(LogCapture::anyContains(QStringLiteral("find update file: \"") + disk
                                    + QStringLiteral("flashwright_hud.bin\"")));
}

// Frames from the line: the light sensor is the adapter's, group 22 the
// base's update, the rest goes to the main program unchanged.
void tst_MCUAdapter_HUD::baseFrames()
{
    // Product 4, whose own MCU drives GPIO 35.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "ProductNumber=4\n"));
    for (const char *file : { "export", "gpio35/direction", "gpio35/value" })
        QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/") + QLatin1String(file), ""));
    QVERIFY(startAdapter(true));
    const QByteArray ready = frame(0x13, 0x59, QByteArray("\x01\x00", 2));
    QCOMPARE(m_pty.readPumping(3 * ready.size()).size(), 3 * ready.size());
    app()->calls.clear();
    ZovTest::clearStubLog();

    const QByteArray key = frame(0x13, 0x15, QByteArray("\x02\xBC\xFF\xFF", 4));
    const QByteArray bt = frame(0x10, 0x01, QByteArray());
    const QByteArray noData = frame(0x17, 0x11, QByteArray());
    const QByteArray oneByte = frame(0x17, 0x11, QByteArray("\x03", 1));
    QVERIFY(m_pty.write(key + frame(0x16, 0x01, QByteArray()) + frame(0x17, 0x12, QByteArray("\x01\x02", 2))
                        + noData + oneByte + lightFrame(1164) + bt));
    QTRY_COMPARE(app()->calls, QStringList({ "onRecvMessage " + key.toHex(), "onRecvMessage " + bt.toHex() }));
    // The light frame (target 6) started a walk; the short ones are dropped with a word.
    QTRY_COMPARE(backlightSent(), range(1, 6));
    QVERIFY(LogCapture::anyContains(QStringLiteral("light frame without its two data bytes, ignored: ")
                                    + QString::fromLatin1(noData.toHex().toUpper())));
    QVERIFY(LogCapture::anyContains(QStringLiteral("light frame without its two data bytes, ignored: ")
                                    + QString::fromLatin1(oneByte.toHex().toUpper())));
    // The own MCU's GPIO rule is not this product's.
    m_adapter->zovAppStateChange(0x83, 0x80);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio35/value")), QByteArray());
}

void tst_MCUAdapter_HUD::backlightForLight_data()
{
    QTest::addColumn<unsigned>("light");
    QTest::addColumn<int>("backlight");

    // Straight lines up to 40.
    QTest::newRow("dark") << 0u << 100;
    QTest::newRow("1") << 1u << 99;
    QTest::newRow("20") << 20u << 80;
    QTest::newRow("21") << 21u << 79;
    QTest::newRow("40") << 40u << 60;
    // The curve, truncated.
    QTest::newRow("41") << 41u << 38;
    QTest::newRow("50") << 50u << 38;
    QTest::newRow("51") << 51u << 37;
    QTest::newRow("500") << 500u << 22;
    QTest::newRow("1000") << 1000u << 10;
    QTest::newRow("1001") << 1001u << 9;
    QTest::newRow("1683") << 1683u << 1;
    QTest::newRow("1684") << 1684u << 0;
    // Bright: nothing below 0.
    QTest::newRow("2000") << 2000u << 0;
    QTest::newRow("5000") << 5000u << 0;
    QTest::newRow("highest reading") << 65535u << 0;
}

void tst_MCUAdapter_HUD::backlightForLight()
{
    QFETCH(unsigned, light);
    QFETCH(int, backlight);
    QCOMPARE(MCUAdapter_HUD::backlightForLight(light), backlight);
}

// Steps of 1 every 100 ms to the goal; the goal follows a new target past 5
// while idle, past 14 while walking. The clock stands still, so no small
// change is applied at once.
void tst_MCUAdapter_HUD::backlightWalk()
{
    QVERIFY(startAdapter(true));
    QElapsedTimer walk;
    walk.start();
    light(1164);   // 6
    // Walking towards 6: 3 and 14 away leave the goal, 15 away moves it.
    light(1001);   // 9
    light(551);    // 20
    light(517);    // 21
    QTRY_COMPARE(backlightSent(), range(1, 21));
    QVERIFY2(walk.elapsed() >= 1800, qPrintable(QString::number(walk.elapsed())));
    QVERIFY(ZovTest::passTimers(250));
    QCOMPARE(backlightSent(), range(1, 21));

    // Idle: 5 away does not start a walk, 6 away does.
    ZovTest::clearStubLog();
    light(357);   // 26
    QVERIFY(ZovTest::passTimers(250));
    QVERIFY(backlightSent().isEmpty());
    light(736);   // 15
    QTRY_COMPARE(backlightSent(), range(20, 15));
    QVERIFY(ZovTest::passTimers(250));
    QCOMPARE(backlightSent(), range(20, 15));
}

// A target within 5 of the goal is applied at once, at most every 5000 ms
// and never while the value walks.
void tst_MCUAdapter_HUD::smallChange()
{
    QVERIFY(startAdapter(true));
    const struct {
        quint64 advanceMs;
        unsigned light;
        QList<int> sent;   // at once
    } steps[] = {
        { 0, 2000, {} },       // 0: the first frame starts the 5 s
        { 4999, 1453, {} },    // 2
        { 1, 1453, { 2 } },
        { 4999, 1226, {} },    // 5
        { 1, 1226, { 5 } },
        { 10000, 1000, { 10 } },   // 5 away is still small
        { 1, 1106, {} },           // 7: too soon
    };
    for (const auto &step : steps) {
        ZovTest::clearStubLog();
        ZovTest::tickClockMs() += step.advanceMs;
        light(step.light);
        QCOMPARE(backlightSent(), step.sent);
    }

    // Walking from 10 to 1: a small change is not applied.
    ZovTest::clearStubLog();
    light(1553);   // 1
    ZovTest::tickClockMs() += 10000;
    light(2000);   // 0
    QTRY_COMPARE(backlightSent(), range(9, 1));
    QVERIFY(ZovTest::passTimers(250));
    QCOMPARE(backlightSent(), range(9, 1));
    // Idle again, 10 s on: applied.
    ZovTest::clearStubLog();
    light(2000);
    QCOMPARE(backlightSent(), QList<int>({ 0 }));
}

// Off: values are walked and kept but not sent; on: the current value at once.
void tst_MCUAdapter_HUD::autoBacklightSwitch()
{
    MCUAdapter_HUD *adapter = startAdapter(false);
    QVERIFY(adapter);
    light(1164);   // 6
    QVERIFY(ZovTest::passTimers(1000));
    QVERIFY(backlightSent().isEmpty());

    app()->setTag(kTagAutoBacklight, true);
    tagChanged(adapter);
    QCOMPARE(backlightSent(), QList<int>({ 6 }));
    QVERIFY(LogCapture::contains(QStringLiteral("recv auto bakclight notifiy true")));

    // Other notices change nothing.
    ZovTest::clearStubLog();
    const quint64 others[][2] = { { APP_NOTIFY_TAG_CHANGED, 0x11000 }, { 0x5026, 0x11019 }, { 0x5035, 3 } };
    for (const auto &other : others) {
        ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
        event.setParams(other[0], other[1]);
        adapter->zovAppNotify(&event);
    }
    QVERIFY(backlightSent().isEmpty());

    app()->setTag(kTagAutoBacklight, false);
    tagChanged(adapter);
    QVERIFY(LogCapture::contains(QStringLiteral("recv auto bakclight notifiy false")));
    light(860);   // 12
    QVERIFY(ZovTest::passTimers(1000));
    QVERIFY(backlightSent().isEmpty());
    app()->setTag(kTagAutoBacklight, true);
    tagChanged(adapter);
    QCOMPARE(backlightSent(), QList<int>({ 12 }));
}

// Held keys, as the main program asks the filter: the first press, repeats
// every 250 ms, the release. A long press acts once at 1500 ms and swallows
// its release; other keys act at their release.
void tst_MCUAdapter_HUD::longPress_data()
{
    QTest::addColumn<unsigned>("key");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("atLongPress");
    QTest::addColumn<QStringList>("atRelease");
    QTest::addColumn<QStringList>("notices");   // to the main program

    using namespace KanvioTest;
    const QStringList none;
    QTest::newRow("up: previous") << 0x1000013u << 2000 << 3ull << click(0x1000082) << none << none;
    QTest::newRow("down: next") << 0x1000015u << 1500 << 3ull << click(0x1000083) << none << none;
    QTest::newRow("enter: voice dial") << 0x1000005u << 1750 << 3ull << click(0x1100008) << none << none;
    QTest::newRow("left: screen off") << 0x1000012u << 1500 << 3ull << none << none
                                      << QStringList({ "0x5004 0x4000" });
    QTest::newRow("left: screen on") << 0x1000012u << 1500 << 0x4003ull << none << none
                                     << QStringList({ "0x5005 0x4000" });
    QTest::newRow("right: at release") << 0x1000014u << 2000 << 3ull << none << click(0x1000014) << none;
    QTest::newRow("home: at release") << 0x1000010u << 2000 << 3ull << none << click(0x1000010) << none;
    QTest::newRow("up, 1499 ms: short") << 0x1000013u << 1499 << 3ull << none << click(0x1000013) << none;
}

void tst_MCUAdapter_HUD::longPress()
{
    QFETCH(unsigned, key);
    QFETCH(int, holdMs);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, atLongPress);
    QFETCH(QStringList, atRelease);
    QFETCH(QStringList, notices);

    QVERIFY(startAdapter(false));
    if (!m_keys) {
        ZovWindowManager::instance()->show();
        QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
        m_keys = new KanvioTest::KeyLog;
    }
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(appState));
    app()->received.clear();
    m_keys->takeUntilSentinel();
    ZovKeyFilter *filter = app()->swcFilters.value(0);
    QVERIFY(filter);

    const quint64 start = ZovTest::tickClockMs();
    QVERIFY(filter->filterKey(key, true, false));
    // Repeats up to just before 1500 ms: nothing yet.
    for (int at = 250; at < qMin(holdMs, 1500); at += 250) {
        ZovTest::tickClockMs() = start + quint64(at);
        QVERIFY(filter->filterKey(key, true, true));
    }
    ZovTest::tickClockMs() = start + quint64(qMin(holdMs, 1499));
    QVERIFY(filter->filterKey(key, true, true));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    // 1500 ms and on.
    for (int at = 1500; at <= holdMs; at += 250) {
        ZovTest::tickClockMs() = start + quint64(at);
        QVERIFY(filter->filterKey(key, true, true));
    }
    QCOMPARE(m_keys->takeUntilSentinel(false), atLongPress);
    QVERIFY(filter->filterKey(key, false, false));
    QCOMPARE(m_keys->takeUntilSentinel(false), atRelease);

    QStringList got;
    for (const TestHostApp::Received &r : qAsConst(app()->received)) {
        QCOMPARE(r.source, unsigned(APP_ID_MCU));
        got << QStringLiteral("0x%1 0x%2").arg(r.p1, 0, 16).arg(r.p2, 0, 16);
    }
    QCOMPARE(got, notices);
}

// Short presses act at their release; Home and Back become the call keys
// during a call; the no-key code is taken without a word.
void tst_MCUAdapter_HUD::shortPress_data()
{
    QTest::addColumn<unsigned>("key");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("injected");

    using namespace KanvioTest;
    QTest::newRow("home") << 0x1000010u << 3ull << click(0x1000010);
    QTest::newRow("back") << 0x1000061u << 3ull << click(0x1000061);
    QTest::newRow("home, Bluetooth call") << 0x1000010u << 0x1000003ull << click(0x1100004);
    QTest::newRow("back, Bluetooth call") << 0x1000061u << 0x1000003ull << click(0x1100005);
    QTest::newRow("home, other call") << 0x1000010u << 0x2000003ull << click(0x1100004);
    QTest::newRow("back, other call") << 0x1000061u << 0x2000003ull << click(0x1100005);
    QTest::newRow("back, talking only") << 0x1000061u << 0x4000003ull << click(0x1000061);
    QTest::newRow("right, call") << 0x1000014u << 0x1000003ull << click(0x1000014);
    QTest::newRow("enter") << 0x1000005u << 3ull << click(0x1000005);
    QTest::newRow("no key") << 0x1FFFFFFu << 3ull << QStringList();
}

void tst_MCUAdapter_HUD::shortPress()
{
    QFETCH(unsigned, key);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, injected);

    QVERIFY(startAdapter(false));
    if (!m_keys) {
        ZovWindowManager::instance()->show();
        QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
        m_keys = new KanvioTest::KeyLog;
    }
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(appState));
    m_keys->takeUntilSentinel();
    ZovKeyFilter *filter = app()->swcFilters.value(0);
    QVERIFY(filter);

    QVERIFY(filter->filterKey(key, true, false));
    ZovTest::tickClockMs() += 250;
    QVERIFY(filter->filterKey(key, true, true));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    ZovTest::tickClockMs() += 100;
    QVERIFY(filter->filterKey(key, false, false));
    QCOMPARE(m_keys->takeUntilSentinel(false), injected);
}

// The MCU simulator of tools/ playing the HUD's MCU: its light readings and
// wheel samples as the adapter gets them.
void tst_MCUAdapter_HUD::drivenBySimulator()
{
    QProcess sim;
    QByteArray out;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { out += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyS2")),
                          QStringLiteral("--stay") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(out.contains("link: "), 10000);
    QVERIFY(startAdapter(true));
    QTRY_COMPARE_WITH_TIMEOUT(out.count(" ok ready\n"), 3, 10000);

    sim.write("light 1164\n");
    QTRY_COMPARE(backlightSent(), range(1, 6));
    // Four readings, 100 ms apart, 2000 down to 1000.
    sim.write("light ramp 2000 1000 300\n");
    for (const char *reading : { "07 D0", "06 83", "05 36", "03 E8" })
        QTRY_VERIFY2(out.contains(QByteArray(" 17 11 02 ") + reading + ' '), reading);

    // Samples of the first line, then both lines released.
    const auto swcFrames = [] {
        QStringList data;
        for (const QString &call : qAsConst(app()->calls)) {
            if (call.startsWith(QLatin1String("onRecvMessage fa")) && call.mid(18, 6) == QLatin1String("131504"))
                data << call.mid(24, 8);
        }
        return data;
    };
    sim.write("swc hold up 300\n");
    QTRY_VERIFY(swcFrames().contains(QStringLiteral("ffffffff")));
    QStringList frames = swcFrames();
    QCOMPARE(frames.takeLast(), QStringLiteral("ffffffff"));
    QVERIFY2(!frames.isEmpty() && frames.count(QStringLiteral("02bcffff")) == frames.size(),
             qPrintable(frames.join(' ')));
    QVERIFY(out.contains("swc: press ADC 700 for 300 ms\n"));

    app()->calls.clear();
    sim.write("swc press home\n");
    QTRY_VERIFY(swcFrames().size() >= 3);
    QVERIFY(!swcFrames().contains(QStringLiteral("ffffffff")));
    sim.write("swc release\n");
    QTRY_COMPARE(swcFrames().last(), QStringLiteral("ffffffff"));
    QVERIFY(swcFrames().count(QStringLiteral("012cffff")) == swcFrames().size() - 1);

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

ZOV_TEST_MAIN(tst_MCUAdapter_HUD)
#include "tst_MCUAdapter_HUD.moc"
