/*
 * Feeds touch records into a FIFO and checks what a TouchKeyMonitor makes of them: key events
 * caught by an application-wide filter, a position event in the stub plugin log, or calibration
 * notifications received by the host application. The scenarios with QWS_MOUSE_PROTO unset use
 * event1 and test key areas; those with tslib set use event0 and test calibration. Environment,
 * config files and the FIFO are set up before the monitor is started. Since the monitor's reaction
 * comes later, results are polled, and a reaction that must not come is checked after a marker or
 * a fixed wait.
 */
#include "TouchKeyMonitor.h"

#include "AppTagId.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "TouchDevice.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>

// The touch key monitor reading a FIFO that stands in for the touch input
// device under the root. Each function is a scenario of its own process
// (the tslib choice and the factory setting are read once).
namespace {

// Keys the window system delivers.
class KeyLog : public QObject
{
public:
    QStringList keys;

protected:
    // Installed on qApp, the filter also sees keys on their way to non-widget objects such as the
    // native window; the widget test keeps those from being logged as well. Returning true ends
    // delivery, so no widget acts on the key.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Base 16 gives the same digits as the config file: Qt::Key_Home is 0x1000010 and is
            // logged as "press 1000010".
            keys << QStringLiteral("%1 %2").arg(event->type() == QEvent::KeyPress ? "press" : "release")
                            .arg(key->key(), 0, 16);
            return true;
        }
        return false;
    }
};

} // namespace

class tst_TouchKeyMonitor : public QObject
{
    Q_OBJECT

private slots:
    void virtualKeys();
    void learningSendsPositions();
    void stillTouchOnLauncher_data();
    void stillTouchOnLauncher();
    void firstTouchChecksCalibrationFile_data();
    void firstTouchChecksCalibrationFile();
    void calibrationDisabled();
    void readErrorsStopTheMonitor();

private:
    // The cast is unchecked and holds because main() creates a TestHostApp as the application
    // object.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // The device FIFO under the root, opened for the test's writes.
    bool makeDevice(const char *node);
    void send(quint16 type, quint16 code, qint32 value);
    void touchAt(int x, int y, bool down);
    int calibrationRequests() const;
    void showLauncher();

    std::unique_ptr<TouchDevice> m_device;
    // Collects over the whole process and is not cleared, so expected lists include the earlier
    // keys.
    KeyLog m_keys;
};

bool tst_TouchKeyMonitor::makeDevice(const char *node)
{
    m_device.reset(new TouchDevice(QStringLiteral("/dev/input/") + QLatin1String(node)));
    return m_device->isValid();
}

// A failing QVERIFY returns from this helper alone: the test is marked as failed, but the calling
// scenario runs on. The same goes for touchAt() and showLauncher().
void tst_TouchKeyMonitor::send(quint16 type, quint16 code, qint32 value)
{
    QVERIFY(m_device->record(type, code, value));
}

void tst_TouchKeyMonitor::touchAt(int x, int y, bool down)
{
    QVERIFY(m_device->keyArea(x, y, down));
}

// Counts over the whole received list, so a caller either clears the list first or compares with a
// count taken earlier.
int tst_TouchKeyMonitor::calibrationRequests() const
{
    int count = 0;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.p1 == APP_NOTIFY_CALIBRATE_SHOW)
            ++count;
    }
    return count;
}

void tst_TouchKeyMonitor::showLauncher()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    ZovEvent show(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    app()->dispatchZovEvent(&show);
    // The monitor's decision depends on the app on top, so callers must not go on before the
    // launcher has become current.
    QTRY_COMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_LAUNCHER));
}

void tst_TouchKeyMonitor::virtualKeys()
{
    qunsetenv("QWS_MOUSE_PROTO");
    // Key_Home at (400, 250), in the user data; the profile's copy is not read.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/VirKey.config"),
                               "1000010=" + QByteArray::number(400 * 65536 + 250) + "\nzz=5\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/VirKey.config"), "1000011=1000\n"));
    QVERIFY(makeDevice("event1"));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    qApp->installEventFilter(&m_keys);

    TouchKeyMonitor monitor;
    QVERIFY(!monitor.isTslibMode());
    monitor.startMonitor();
    QVERIFY(monitor.isMonitoring());
    QCOMPARE(monitor.virtualKeys().size(), 1);

    // Inside the area (30 across, 25 down): pressed at once, released.
    touchAt(420, 270, true);
    QTRY_COMPARE(m_keys.keys, QStringList({ "press 1000010" }));
    touchAt(430, 260, false);
    QTRY_COMPARE(m_keys.keys, QStringList({ "press 1000010", "release 1000010" }));
    // Outside every area: nothing.
    touchAt(431, 250, true);
    // One step past the edge: 276 - 250 = 26 down, as 431 - 400 = 31 across was in the touch
    // before.
    touchAt(400, 276, true);
    touchAt(500, 250, false);
    touchAt(400, 250, true);   // a sentinel inside
    // Records are read in order, so the sentinel's press comes after the three touches before it
    // were handled. The first press and release plus this press make 3.
    QTRY_COMPARE(m_keys.keys.size(), 3);
    QCOMPARE(m_keys.keys.last(), QStringLiteral("press 1000010"));
}

void tst_TouchKeyMonitor::learningSendsPositions()
{
    qunsetenv("QWS_MOUSE_PROTO");
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/VirKey.config"),
                               "1000010=" + QByteArray::number(400 * 65536 + 250) + "\n"));
    QVERIFY(makeDevice("event1"));
    qApp->installEventFilter(&m_keys);
    // The touch below hits the centre of the Key_Home area; with this state set it must reach
    // Setting as a position and give no key.
    app()->setTag(APP_TAG_APP_STATE, quint64(3 | 0x800));

    TouchKeyMonitor monitor;
    monitor.startMonitor();
    touchAt(400, 250, true);
    touchAt(400, 250, false);
    // After the leading 1 come x and y, high byte first: 0x0190 = 400 and 0x00FA = 250.
    const quint8 data[] = { 1, 0x01, 0x90, 0x00, 0xFA };
    const QString frame = QString::fromLatin1(makeProtocolPackage(0, 19, 35, data, 5).toHex());
    QTRY_COMPARE(ZovTest::stubLog().filter(" event 51005 ").size(), 1);
    QCOMPARE(ZovTest::stubLog().filter(" event 51005 ").first(),
             QStringLiteral("Setting event 51005 1 8 0 0  bytes=") + frame);
    QVERIFY(m_keys.keys.isEmpty());
}

// A still touch starts the timer when the launcher is on top and the mode app is either the main
// program or the launcher itself.
void tst_TouchKeyMonitor::stillTouchOnLauncher_data()
{
    QTest::addColumn<unsigned>("window");    // the app on top
    QTest::addColumn<unsigned>("modeApp");
    QTest::addColumn<bool>("starts");

    QTest::newRow("launcher, no mode app") << unsigned(APP_ID_LAUNCHER) << unsigned(APP_ID_MAIN) << true;
    QTest::newRow("launcher, launcher as mode app") << unsigned(APP_ID_LAUNCHER) << unsigned(APP_ID_LAUNCHER) << true;
    QTest::newRow("launcher, radio as mode app") << unsigned(APP_ID_LAUNCHER) << unsigned(APP_ID_RADIO) << false;
    QTest::newRow("another app's window") << unsigned(APP_ID_SETTING) << unsigned(APP_ID_MAIN) << false;
}

void tst_TouchKeyMonitor::stillTouchOnLauncher()
{
    QFETCH(unsigned, window);
    QFETCH(unsigned, modeApp);
    QFETCH(bool, starts);
    LogCapture log;
    log.install(LogCapture::ForwardAll);
    // The counts below are absolute, so requests left from an earlier data row must go.
    app()->received.clear();
    qputenv("QWS_MOUSE_PROTO", "tslib:/dev/input/event0");
    TouchKeyMonitor::setCalibrationDelay(300);
    showLauncher();
    if (window != APP_ID_LAUNCHER) {
        QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
        ZovEvent show(APP_ID_MAIN, window, ZOV_EVENT_SHOW_APP);
        app()->dispatchZovEvent(&show);
        QTRY_COMPARE(ZovWindowManager::getCurWindowAppId(), window);
    }
    app()->modeApp = modeApp;
    // Runs on the early returns too, including those inside a failing QVERIFY, so the next row
    // does not inherit this mode app.
    const auto mainAgain = qScopeGuard([] { app()->modeApp = APP_ID_MAIN; });
    QVERIFY(makeDevice("event0"));
    TouchKeyMonitor monitor;
    QVERIFY(monitor.isTslibMode());
    monitor.startMonitor();
    QVERIFY(monitor.isMonitoring());

    if (!starts) {
        // Down and still, read: no timer runs, so no request comes.
        LogCapture::clear();
        send(EV_ABS, ABS_X, 100);
        send(EV_ABS, ABS_Y, 100);
        send(EV_KEY, BTN_TOUCH, 1);
        // The log line shows that the press was read: type EV_KEY is 1, code BTN_TOUCH is 330,
        // value 1. Without this wait the next check could pass just because nothing had been read
        // yet.
        QTRY_VERIFY(LogCapture::contains(QStringLiteral("onTouchActive 1 330 1")));
        QVERIFY(!monitor.isCalibrationPending());
        send(EV_KEY, BTN_TOUCH, 0);
        QTRY_VERIFY(LogCapture::contains(QStringLiteral("onTouchActive 1 330 0")));
        QCOMPARE(calibrationRequests(), 0);
        return;
    }

    // Down and still: one request after the delay.
    send(EV_ABS, ABS_X, 100);
    send(EV_ABS, ABS_Y, 100);
    send(EV_KEY, BTN_TOUCH, 1);
    QTRY_VERIFY(monitor.isCalibrationPending());
    QTRY_COMPARE(calibrationRequests(), 1);
    // The timer fires once and does not rearm while the finger stays down.
    QVERIFY(!monitor.isCalibrationPending());
    send(EV_KEY, BTN_TOUCH, 0);

    // A drag of exactly 60 keeps the timer; 61 stops it.
    send(EV_ABS, ABS_X, 100);
    send(EV_ABS, ABS_Y, 100);
    send(EV_KEY, BTN_TOUCH, 1);
    QTRY_VERIFY(monitor.isCalibrationPending());
    send(EV_ABS, ABS_X, 160);
    send(EV_ABS, ABS_Y, 100);
    // Long enough for the move to be read, yet well short of the delay of 300, so a pending timer
    // here means that the move of 160 - 100 = 60 was tolerated.
    QTest::qWait(50);
    QVERIFY(monitor.isCalibrationPending());
    send(EV_ABS, ABS_X, 161);
    send(EV_ABS, ABS_Y, 100);
    // This would also hold if the timer had simply fired; the final count of 1 rules that out.
    QTRY_VERIFY(!monitor.isCalibrationPending());
    send(EV_KEY, BTN_TOUCH, 0);

    // A lift stops it too.
    send(EV_ABS, ABS_X, 10);
    send(EV_ABS, ABS_Y, 10);
    send(EV_KEY, BTN_TOUCH, 1);
    QTRY_VERIFY(monitor.isCalibrationPending());
    send(EV_KEY, BTN_TOUCH, 0);
    QTRY_VERIFY(!monitor.isCalibrationPending());
    // Outlasts the delay, so a timer that survived the drag or the lift would have raised the
    // count by now.
    QTest::qWait(400);
    QCOMPARE(calibrationRequests(), 1);
}

void tst_TouchKeyMonitor::firstTouchChecksCalibrationFile_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<int>("requests");
    // what ts_calibrate leaves when the power goes while it writes
    QTest::newRow("missing") << QByteArray() << 1;
    // Empty but not null, so a file of zero length is written, unlike in the row above.
    QTest::newRow("empty") << QByteArray("") << 1;
    QTest::newRow("cut short") << QByteArray("5765 -3 -1839112 23 44") << 1;
    QTest::newRow("six integers") << QByteArray("5765 -3 -1839112 23 4409 -1404596\n") << 1;
    QTest::newRow("not a number") << QByteArray("5765 -3 -1839112 23 4409 -14x4596 65536\n") << 1;
    QTest::newRow("zero bytes") << QByteArray(40, '\0') << 1;
    // what tslib reads
    QTest::newRow("seven integers") << QByteArray("5765 -3 -1839112 23 4409 -1404596 65536\n") << 0;
    // Further numbers and a trailing blank after the seven values are accepted.
    QTest::newRow("with resolution") << QByteArray("5765 -3 -1839112 23 4409 -1404596 65536 800 480 \n") << 0;
}

void tst_TouchKeyMonitor::firstTouchChecksCalibrationFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, requests);
    LogCapture log;
    log.install(LogCapture::ForwardAll);
    qputenv("QWS_MOUSE_PROTO", "tslib");
    qputenv("TSLIB_CALIBFILE", QFile::encodeName(ZovTest::rootPath(QStringLiteral("/etc/pointercal"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "TouchCalibrateAction=2\n"));
    // Clears what an earlier row may have left; with null content the file then stays missing.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/etc/pointercal")));
    if (!content.isNull())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/etc/pointercal"), content));
    QVERIFY(makeDevice("event0"));
    const int before = calibrationRequests();
    TouchKeyMonitor monitor;
    monitor.startMonitor();
    LogCapture::clear();
    send(EV_KEY, BTN_TOUCH, 1);
    QTRY_VERIFY(LogCapture::contains(QStringLiteral("onTouchActive 1 330 1")));
    // Delivers what was posted while the touch was handled, so that a request is counted now and
    // not after the comparison.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calibrationRequests() - before, requests);
    // Only the first touch is looked at.
    send(EV_KEY, BTN_TOUCH, 0);
    send(EV_KEY, BTN_TOUCH, 1);
    QTest::qWait(300);
    QCOMPARE(calibrationRequests() - before, requests);
}

// The FIFO exists and is valid, so it is the setting of 0 that keeps the monitor from running.
// QTest fails the test if an announced message does not appear, which makes both ignoreMessage()
// calls checks; they have to precede startMonitor().
void tst_TouchKeyMonitor::calibrationDisabled()
{
    qputenv("QWS_MOUSE_PROTO", "tslib");
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "TouchCalibrateAction=0\n"));
    QVERIFY(makeDevice("event0"));
    TouchKeyMonitor monitor;
    QTest::ignoreMessage(QtDebugMsg, "Touch Calibrate is disable!");
    QTest::ignoreMessage(QtDebugMsg, "Open touch input event failed!");
    monitor.startMonitor();
    QVERIFY(!monitor.isMonitoring());
}

void tst_TouchKeyMonitor::readErrorsStopTheMonitor()
{
    qunsetenv("QWS_MOUSE_PROTO");
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/VirKey.config"),
                               "1000010=" + QByteArray::number(400 * 65536 + 250) + "\n"));
    QVERIFY(makeDevice("event1"));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    qApp->installEventFilter(&m_keys);
    TouchKeyMonitor monitor;
    monitor.startMonitor();

    // A record's worth of bytes is not there: every read is an error. After
    // 101 errors the 102nd disconnects the monitor for good.
    static int s_errors = 0;
    // A message handler is a plain function pointer, so the lambda can capture nothing and counts
    // in a static variable. Other messages are swallowed until the previous handler is back.
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (text == QLatin1String("keypad read error"))
                    ++s_errors;
            });
    // Waiting for the error after each single byte keeps bytes from piling up in the FIFO and
    // being read together, which would upset the count.
    for (int i = 1; i <= 102; ++i) {
        QVERIFY(m_device->write("x"));
        QTRY_COMPARE(s_errors, i);
    }
    qInstallMessageHandler(previous);
    QTest::qWait(100);
    // In virtualKeys() a press at this spot gives a key; here it must give none.
    touchAt(400, 250, true);
    QTest::qWait(300);
    QVERIFY(m_keys.keys.isEmpty());
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    // Declared after the application, so it is destroyed first, while qApp still exists for the
    // key filter it holds.
    tst_TouchKeyMonitor tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_TouchKeyMonitor.moc"
