/*
 * Drives the CarLife wrapper through whole links against a scripted phone and checks what it does
 * from set-up to tear-down. A typical test makes a Controller, brings the link up with startLink,
 * sends phone messages through CarLifeFakePhone, and compares the recorded library calls, the
 * raised events and the log. The wrapper is deleted in the link-lost callback, not by the test
 * body, so a test that started a link ends it with loseLink. The callbacks can run on other
 * threads, hence the atomics and the mutex in Controller. Before each test init puts the fakes,
 * environment and globals back, and afterwards cleanup checks that the link's channels are gone.
 */
#include "CarLife.h"
#include "AudioChannel.h"
#include "BlueToothControl.h"
#include "CarLifeFakePhone.h"
#include "CarlifeIdentity.h"
#include "CmdChannel.h"
#include "EapChannel.h"
#include "LinkGlobals.h"
#include "LinkTeardown.h"
#include "LinkdPause.h"
#include "LogCapture.h"
#include "MicCapture.h"
#include "VideoChannel.h"
#include "VyrStandIn.h"
#include "ZovTestSupport.h"
#include "iap2.h"

#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {
// Stands in for the session controller: the owner of the wrapper's callbacks.
struct Controller {
    // Created with new by the test and deleted by onLinkLost, which also nulls it. After a link is
    // lost the test must not use it again.
    CarLife *wrapper = nullptr;
    // Written last in onLinkLost. A thread that reads true here therefore also sees lostOn and the
    // nulled wrapper.
    std::atomic<bool> lost{false};
    std::atomic<bool> micEnded{false};
    // The thread that ran onLinkLost; linkLifecycle compares it with the test's own thread.
    std::thread::id lostOn;
    QList<int> events;
    QList<int> videoReady;
    // Guards events and videoReady, which the callbacks append to while the test thread may be
    // reading or clearing.
    std::mutex lock;

    // A test that failed half-way leaves its link up: it is ended here, so
    // that the channels of the next test start clean and the callbacks never
    // reach a controller that is gone.
    ~Controller()
    {
        // Nothing to end if no wrapper was made, or if loseLink has already seen the link lost.
        if (!wrapper || lost)
            return;
        CarLifeFakePhone::hangUp();
        // qWaitFor keeps the event loop turning while it waits. Running out of time gives only a
        // warning, and the destructor goes on.
        if (!QTest::qWaitFor([this] { return lost.load(); }, 20000))
            qWarning("link of a failed test not lost after 20 s");
        // lost turns true while onLinkLost is still running on another thread, so seeing it does
        // not mean that its caller has finished. The drain comes after the wait for that reason.
        LinkTeardown::instance()->drain();
    }
};

void onLinkLost(void *owner)
{
    Controller *c = static_cast<Controller *>(owner);
    c->lostOn = std::this_thread::get_id();
    // The handler needs the wrapper alive, so it runs before the delete. Since the wrapper goes
    // away inside its own callback, whoever calls this must not touch the wrapper once it returns.
    c->wrapper->DisconnectHandler();
    delete c->wrapper;
    c->wrapper = nullptr;
    // Nothing may use c after this store: the waiting test can go on from here, and its Controller
    // may go out of scope.
    c->lost = true;
}

int onMicEnded(void *owner)
{
    static_cast<Controller *>(owner)->micEnded = true;
    return 0;
}

bool hasEvent(Controller &c, int code)
{
    std::lock_guard<std::mutex> guard(c.lock);
    return c.events.contains(code);
}

void onEvent(int code, void *owner)
{
    Controller *c = static_cast<Controller *>(owner);
    std::lock_guard<std::mutex> guard(c->lock);
    c->events.append(code);
}

void onVideoReady(int code, void *owner)
{
    Controller *c = static_cast<Controller *>(owner);
    std::lock_guard<std::mutex> guard(c->lock);
    c->videoReady.append(code);
}

QList<int> events(Controller &c)
{
    // The copy is made before the guard lets go, so the caller compares a fixed list even if
    // another event arrives meanwhile.
    std::lock_guard<std::mutex> guard(c.lock);
    return c.events;
}

void clearEvents(Controller &c)
{
    // Drops what the start of the link raised, so that a test can compare the whole event list
    // exactly.
    std::lock_guard<std::mutex> guard(c.lock);
    c.events.clear();
}

// The command channel handles the phone's commands one after the other: once
// a Foreground sent after them has raised its event 11, they are all done.
bool commandsDone(Controller &c)
{
    // hasEvent searches the whole list, so an event 11 left from an earlier Foreground would end
    // the wait at once. Call this once per test, or clear the events first.
    if (!CarLifeFakePhone::send(CarLifeFakePhone::Command, "Foreground"))
        return false;
    return QTest::qWaitFor([&c] { return hasEvent(c, 11); }, 10000);
}

QStringList ops()
{
    QStringList out;
    for (const auto &call : CarLifeFakePhone::calls())
        out.append(QString::fromStdString(call.op));
    return out;
}

// The operations a touch or a key sent. The microphone, unpaused once the
// phone's encoder is ready, streams its blocks from its own thread meanwhile:
// those are no part of them.
QStringList touchOps()
{
    QStringList out = ops();
    out.removeAll(QStringLiteral("sendVRRecordData"));
    return out;
}

QString fields(const std::string &op)
{
    const auto calls = CarLifeFakePhone::calls(op);
    return calls.empty() ? QStringLiteral("<none>") : QString::fromStdString(calls.back().fields);
}
} // namespace

// Qt Test finds the private slots by name: initTestCase runs once, init and cleanup run around
// each test row, and a slot ending in _data supplies the rows for the slot it is named after.
class tst_CarLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linkLifecycle_data();
    void linkLifecycle();
    void nextLinkGetsNewChannels();
    void eapWithoutSession();
    void adbWithoutPhone();
    void adbStartsTheApp();
    void unknownKind();
    void openingMessageFails();
    void touchAndKeys_data();
    void touchAndKeys();
    void callState();
    void btAutoPair();
    void stopSound();
    void videoThroughTheLink();
    void encoderReadyBeforeChannelsStart();
    void encoderReadyReport_data();
    void encoderReadyReport();
    void featureConfig_data();
    void featureConfig();
    void handsFreeRequest_data();
    void handsFreeRequest();
    void moduleStatus_data();
    void moduleStatus();

private:
    void startLink(Controller &controller, int kind, bool eap, int vendor, const QString &address,
                   QTimer *videoTimer = nullptr);
    void loseLink(Controller &controller);

    // One log serves all the tests. It is installed once and emptied in init, so a test finds only
    // lines written since its own start.
    LogCapture m_log;
};

void tst_CarLife::initTestCase()
{
    setLinkdPauseDivisor(100);   // the daemon's settling waits, shortened
    m_log.install();
}

void tst_CarLife::init()
{
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    Iap2StandIn::clear();
    VyrStandIn::clear();
    ZovTest::clearFakeCalls();
    // By default adb reports a connected device and a process list holding the app's ":remote"
    // process, so set-up has no need to start the app. adbStartsTheApp scripts the same list
    // without that suffix and expects the start command.
    ZovTest::scriptFake("adb", "device\nu0_a91 2411 180 S com.baidu.carlife:remote\n");
    // These have to be unset before loadIdentity further down. A test that wants one of them sets
    // it and calls loadIdentity again before starting its link.
    qunsetenv("CARLIFE_AOA");
    qunsetenv("CARLIFE_WIDTH");
    qunsetenv("CARLIFE_HEIGHT");
    qunsetenv("CARLIFE_HAVE_KNOB");
    qunsetenv("CARLIFE_PHONE_MIC");
    // Earlier tests may have left these behind. Without a /dev/fb0 file the screen counts as
    // 800x480, the size that the touch test relies on.
    QFile::remove(ZovTest::rootPath("/dev/eap"));
    QFile::remove(ZovTest::rootPath("/dev/fb0"));
    // Tests change these globals: adbWithoutPhone clears the phone type, and videoThroughTheLink
    // sets g_exiting and would leave it set if it failed half-way.
    g_phone_type = 1;
    g_bluetooth_unmanaged = false;
    g_exiting = false;
    loadIdentity();
    m_log.clear();
}

void tst_CarLife::cleanup()
{
    // A test's local Controller is destroyed before cleanup runs, so these checks see the state
    // after the link has ended, even when the test failed early.
    QVERIFY(!m_log.contains(QStringLiteral("=== carlife thread stopped from itself\r")));
    QCOMPARE(VideoChannel::current(), nullptr);
    QCOMPARE(CmdChannel::current(), nullptr);
    QCOMPARE(EapChannel::current(), nullptr);
    QCOMPARE(MicCapture::current(), nullptr);
}

// Brings a link up in the order the wrapper needs: mode, kind and callbacks first, then the
// connection, the opening messages and last the channels. The callbacks come first because the
// channels can raise events as soon as they run. The controller must outlive the link, as its
// address is handed out as the callbacks' owner.
void tst_CarLife::startLink(Controller &controller, int kind, bool eap, int vendor, const QString &address,
                            QTimer *videoTimer)
{
    // On the heap, because onLinkLost deletes it.
    controller.wrapper = new CarLife;
    CarLife *w = controller.wrapper;
    w->setEapMode(eap);
    w->setLinkKind(kind);
    w->setLinkLostCallback(&onLinkLost, &controller);
    w->setMicEndedCallback(&onMicEnded, &controller);
    w->setEventCallback(&onEvent, &controller);
    w->setVideoReadyCallback(&onVideoReady, &controller);
    QCOMPARE(w->setupConnection(vendor, address), 0);
    QVERIFY(w->sendVideoInit(videoTimer, address));
    QVERIFY(w->startChannels(address));
}

void tst_CarLife::loseLink(Controller &controller)
{
    // Ends the link from the phone's side, waits for onLinkLost, then drains the tear-down so that
    // the caller can check what it logged and released.
    CarLifeFakePhone::hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(controller.lost.load(), 20000);
    LinkTeardown::instance()->drain();
}

void tst_CarLife::linkLifecycle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("eap");
    QTest::addColumn<bool>("aoa");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("setup");      // library calls up to the opening messages
    QTest::addColumn<QString>("closeOp");
    // Whether an EapChannel exists while the link is up. Accessory mode has one too, not just EAP.
    QTest::addColumn<bool>("headChannel");

    QTest::newRow("iPhone over tethering") << 2 << false << false << 0 << "172.20.10.1"
        << QStringList{"carLifeLibInit", "connectionSetup"} << "CloseSocket" << false;
    QTest::newRow("iPhone over EAP") << 2 << true << false << 0 << ""
        << QStringList{"carLifeLibInit", "connectionSetupEap"} << "FreeEap" << true;
    // The vendor id 0x18d1 is 6353 in decimal, the form in which the recorded call shows it.
    QTest::newRow("Android accessory mode") << 1 << false << true << 0x18d1 << ""
        << QStringList{"carLifeLibInit", "connectionSetupAOA", "InitializeAOA"} << "FreeAOA" << true;
    QTest::newRow("Android over adb") << 1 << false << false << 0 << ""
        << QStringList{"carLifeLibInit", "connectionSetup"} << "CloseSocket" << false;
}

void tst_CarLife::linkLifecycle()
{
    QFETCH(int, kind);
    QFETCH(bool, eap);
    QFETCH(bool, aoa);
    QFETCH(int, vendor);
    QFETCH(QString, address);
    QFETCH(QStringList, setup);
    QFETCH(QString, closeOp);
    QFETCH(bool, headChannel);

    // The mode must be in the environment and loaded before startLink, since init has loaded the
    // identity without it.
    if (aoa) {
        qputenv("CARLIFE_AOA", "1");
        loadIdentity();
    }
    if (eap)
        QVERIFY(ZovTest::writeFile("/dev/eap", "1"));
    // This size must come back in the encoder set-up: 1024x600 here gives width=1024 and
    // height=600 in cmdVideoEncoderInit.
    QVERIFY(ZovTest::writeFile("/dev/fb0", "1024x600"));

    Controller controller;
    QTimer videoTimer;   // the D-Bus service's watchdog
    startLink(controller, kind, eap, vendor, address, &videoTimer);

    // Set-up and the opening messages, in order.
    QStringList expected = setup;
    expected << "cmdHUProtoclVersion" << "cmdStatisticInfo" << "cmdVideoEncoderInit";
    // Only the head of the list is compared, because the channels are already running and may have
    // added calls of their own. Over EAP that is the first five calls, in accessory mode the first
    // six.
    QCOMPARE(ops().mid(0, expected.size()), expected);
    if (kind == 2 && !eap)
        QCOMPARE(fields("connectionSetup"), QStringLiteral("address=172.20.10.1\n"));
    if (aoa)
        QCOMPARE(fields("connectionSetupAOA"), QStringLiteral("vendorId=6353\n"));
    QCOMPARE(fields("cmdHUProtoclVersion"), QStringLiteral("majorVersion=1\nminorVersion=0\n"));
    QCOMPARE(fields("cmdStatisticInfo"),
             QStringLiteral("cuid=VYR_CARKIT\nversionName=1.0.0\nversionCode=1\nchannel=20022100\n"
                            "connectCount=1\nconnectSuccessCount=1\nconnectTime=5\ncrashLog=\n"));
    QCOMPARE(fields("cmdVideoEncoderInit"), QStringLiteral("width=1024\nheight=600\nframeRate=30\n"));
    // Only an iPhone over EAP starts the watchdog.
    if (eap) {
        QTRY_VERIFY_WITH_TIMEOUT(videoTimer.isActive(), 10000);
        QCOMPARE(videoTimer.interval(), 2000);
    } else {
        // Lets a queued start of the timer be delivered first; otherwise the check below could
        // pass merely because the event loop had not run.
        QCoreApplication::processEvents();
        QVERIFY(!videoTimer.isActive());
    }
    if (eap) {
        QCOMPARE(QString::fromStdString(Iap2StandIn::calls().front()), QStringLiteral("iap2_start"));
        QVERIFY(ops().contains("EapHeartbeat"));
    }

    // The channels run: the phone's commands reach the wrapper's owner.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- cmd run --\r")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- video run --\r")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- media run --\r")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- tts run --\r")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- vr run --\r")), 10000);
    QCOMPARE(EapChannel::current() != nullptr, headChannel);
    if (headChannel)
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(eap ? QStringLiteral("=== carlife eap\r")
                                                    : QStringLiteral("=== carlife aoa\r")), 10000);
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "Foreground"));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Media, "init", "sampleRate=48000\nchannelConfig=2\nsampleFormat=16\n"));
    // Sent in the rows without a head channel as well; only the sending itself is checked.
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Head, "heartbeat"));
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(controller, 11), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("\tmedia init sampleRate      :48000")), 10000);

    // The phone goes away: the link is torn down off the channel threads.
    loseLink(controller);
    QVERIFY(controller.lostOn != std::this_thread::get_id());
    QVERIFY(ops().contains(closeOp));
    QVERIFY(m_log.contains(QStringLiteral("=== carlife delete VideoChannel\r")));
    QVERIFY(m_log.contains(QStringLiteral("=== carlife delete MicCapture\r")));
    QCOMPARE(m_log.contains(QStringLiteral("=== carlife delete EapChannel\r")), headChannel);
    QVERIFY(m_log.contains(QStringLiteral("=== carlife ++ carLifeLibDestory ++\r")));
    // Accessory mode is kind 1 too but does not go through adb, so the adb server must be stopped
    // in the last row and left alone in the other three.
    const bool adb = kind == 1 && !aoa;
    QCOMPARE(ZovTest::fakeCalls("adb").contains(QStringList{"adb", "kill-server"}), adb);
    if (eap)
        QCOMPARE(QString::fromStdString(Iap2StandIn::calls().back()), QStringLiteral("iap2_stop"));
    QVERIFY(!controller.micEnded);   // the microphone was stopped, it did not end on its own
}

void tst_CarLife::nextLinkGetsNewChannels()
{
    Controller first;
    startLink(first, 2, false, 0, QStringLiteral("172.20.10.1"));
    VideoChannel *firstVideo = VideoChannel::current();
    QVERIFY(firstVideo);
    loseLink(first);

    Controller second;
    startLink(second, 2, false, 0, QStringLiteral("172.20.10.1"));
    QVERIFY(VideoChannel::current());
    // Background raises event 17. It must reach the second link's owner and not the first, whose
    // wrapper has been deleted.
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "Background"));
    QTRY_VERIFY_WITH_TIMEOUT(hasEvent(second, 17), 10000);
    QVERIFY(!hasEvent(first, 17));
    loseLink(second);
    QVERIFY(second.lost);
}

void tst_CarLife::eapWithoutSession()
{
    QVERIFY(ZovTest::writeFile("/dev/eap", "0"));
    // This wrapper can live on the stack because no link-lost callback is set, so onLinkLost never
    // deletes it.
    CarLife wrapper;
    wrapper.setLinkKind(2);
    wrapper.setEapMode(true);
    // The counter runs on across tests, so only the difference counts. It adds up the pauses as
    // asked for, not as shortened: 12000 ms take about 120 ms with the divisor of 100.
    const long long before = linkdPausesAskedMs();
    QCOMPARE(wrapper.setupConnection(0, QString()), -2);
    QVERIFY(linkdPausesAskedMs() - before >= 12000);   // ten seconds of polls, then the settling time
    // A session that was started must be stopped again when set-up gives up, and the library must
    // not be asked for an EAP connection.
    QCOMPARE(Iap2StandIn::calls(), (std::vector<std::string>{"iap2_start", "iap2_stop"}));
    QVERIFY(m_log.contains(QStringLiteral("=== carlife iap2_stop\r")));
    QVERIFY(!ops().contains("connectionSetupEap"));
}

void tst_CarLife::adbWithoutPhone()
{
    ZovTest::scriptFake("adb", "unknown\n");
    g_phone_type = 0;
    CarLife wrapper;
    wrapper.setLinkKind(1);
    QCOMPARE(wrapper.setupConnection(0, QString()), -1);
    QVERIFY(m_log.contains(QStringLiteral("go finished\r")));
    // The answer "unknown" ends set-up after a single adb call: no process list is asked for and
    // no app is started.
    QCOMPARE(ZovTest::fakeCalls("adb").size(), 1);
}

void tst_CarLife::adbStartsTheApp()
{
    // The app is not running yet: it is started, then seen.
    ZovTest::scriptFake("adb", "device\nu0_a91 2400 180 S com.baidu.carlife\n");
    CarLife wrapper;
    wrapper.setLinkKind(1);
    QCOMPARE(wrapper.setupConnection(0, QString()), 0);
    QVERIFY(ZovTest::fakeCalls("adb").contains(
        QStringList{"adb", "shell", "am", "start", "-n", "com.baidu.carlife/.CarlifeActivity"}));
    QVERIFY(m_log.contains(QStringLiteral("fisrt start carlife\r")));
    QVERIFY(ops().contains("connectionSetup"));
}

void tst_CarLife::unknownKind()
{
    CarLife wrapper;
    wrapper.setLinkKind(3);
    QCOMPARE(wrapper.setupConnection(0, QString()), -1);
    // The library is initialised before the kind is looked at, so this one call is recorded even
    // though set-up fails.
    QCOMPARE(ops(), QStringList{"carLifeLibInit"});
}

void tst_CarLife::openingMessageFails()
{
    CarLife wrapper;
    wrapper.setLinkKind(2);
    QCOMPARE(wrapper.setupConnection(0, QStringLiteral("172.20.10.1")), 0);
    // Fails the second of the three opening messages. It is set after the connection is up, so
    // sendVideoInit gets past the version message and must stop before the encoder set-up.
    CarLifeFakePhone::setResult("cmdStatisticInfo", -1);
    QVERIFY(!wrapper.sendVideoInit(nullptr, QString()));
    QVERIFY(m_log.contains(QStringLiteral("=== carlife send hu info failed\r")));
    QVERIFY(!ops().contains("cmdVideoEncoderInit"));
}

void tst_CarLife::touchAndKeys_data()
{
    // Types 0 to 5 are the known ones; 6 and -1 lie just outside either end. For those sendTouch
    // must also return false.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("op");   // empty: nothing is sent
    QTest::newRow("down") << 0 << "ctrlTouchActionDown";
    QTest::newRow("up") << 1 << "ctrlTouchActionUp";
    QTest::newRow("move") << 2 << "ctrlTouchActionMove";
    QTest::newRow("single click") << 3 << "ctrlTouchSigleClick";
    QTest::newRow("double click") << 4 << "ctrlTouchDoubleClick";
    QTest::newRow("long press") << 5 << "ctrlTouchLongPress";
    QTest::newRow("unknown type") << 6 << "";
    QTest::newRow("negative type") << -1 << "";
}

void tst_CarLife::touchAndKeys()
{
    QFETCH(int, type);
    QFETCH(QString, op);
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));   // screen 800x480
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                   "width=1280\nheight=720\nframeRate=30\n"));
    // The touch is scaled to the phone's picture, so its size has to have arrived before sendTouch
    // is called.
    QTRY_COMPARE_WITH_TIMEOUT(VideoChannel::current()->videoWidth(), 1280, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!CarLifeFakePhone::calls("cmdVideoEncoderStart").empty(), 10000);
    // The last call of the start: the microphone's stream has begun.
    QTRY_VERIFY_WITH_TIMEOUT(!CarLifeFakePhone::calls("sendVRRecordData").empty(), 10000);
    // Cleared only after the start's last call has been seen; an encoder start recorded later
    // would otherwise count as sent by the touch.
    CarLifeFakePhone::clearCalls();

    QCOMPARE(controller.wrapper->sendTouch(400, 120, type), !op.isEmpty());
    if (op.isEmpty()) {
        QCOMPARE(touchOps(), QStringList());
    } else {
        QCOMPARE(touchOps(), QStringList{op});
        // Screen points become picture points: 400 * 1280 / 800 = 640 and 120 * 720 / 480 = 180.
        QCOMPARE(fields(op.toStdString()), QStringLiteral("x=640\ny=180\n"));
    }
    controller.wrapper->sendHardKey(0x13);
    QCOMPARE(fields("ctrlTouchCarHardKeyCode"), QStringLiteral("keycode=19\n"));
    loseLink(controller);
}

void tst_CarLife::callState()
{
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    CarLife *w = controller.wrapper;
    CarLifeFakePhone::clearCalls();
    w->indicateIncomingCall(QStringLiteral("10086"));
    w->indicateOutgoingCall();
    w->indicateCallActive();
    w->indicateCallEnded();
    const auto calls = CarLifeFakePhone::calls("cmdBtHfpIndication");
    QCOMPARE(int(calls.size()), 4);
    // Only the beginning is compared, as more fields may follow. Incoming, outgoing, active and
    // ended are states 1 to 4, and an outgoing call carries no number.
    QVERIFY(calls[0].fields.find("state=1\nphoneNumber=10086\n") == 0);
    QVERIFY(calls[1].fields.find("state=2\nphoneNumber=\n") == 0);
    QVERIFY(calls[2].fields.find("state=3\n") == 0);
    QVERIFY(calls[3].fields.find("state=4\n") == 0);

    // The head unit's Bluetooth is not managed here: the phone's feature
    // request finds the marker, and no call state goes to the phone after.
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothunmanaged", ""));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "FeatureConfigRequest"));
    QVERIFY(commandsDone(controller));
    QVERIFY(QFile::remove(ZovTest::rootPath("/tmp/bluetoothunmanaged")));
    QVERIFY(!CarLifeFakePhone::calls("cmdFeatureConfigResponse").empty());
    CarLifeFakePhone::clearCalls();
    w->indicateIncomingCall(QStringLiteral("10086"));
    w->indicateOutgoingCall();
    w->indicateCallActive();
    w->indicateCallEnded();
    QCOMPARE(touchOps(), QStringList());
    loseLink(controller);
}

// The phone's automatic-pairing request: event 21, the phone's address and
// OS type kept, then pairing status (0, 0), each step bracketed in the log.
void tst_CarLife::btAutoPair()
{
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- cmd run --\r")), 10000);
    CarLifeFakePhone::clearCalls();
    m_log.clear();
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "StartBtAutoPairRequest",
                                   "osType=2\naddress=AA:BB:CC:DD:EE:FF\n"));
    // This is the last line of the last step, so once it is logged the event, the kept address and
    // the pairing status can be checked without further waiting.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("-- sendPairStatus --\r")), 10000);
    QVERIFY(hasEvent(controller, 21));
    QCOMPARE(QString::fromStdString(BlueToothControl::instance()->phoneAddress()), QStringLiteral("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(BlueToothControl::instance()->phoneOsType(), 2);
    QVERIFY(fields("cmdHUBTPairInfro").endsWith(QStringLiteral("status=0\nsecondStatus=0\n")));
    const QStringList steps{QStringLiteral("++ setCurMDBTInfo ++\r"), QStringLiteral("-- setCurMDBTInfo --\r"),
                            QStringLiteral("++ sendPairStatus ++\r"), QStringLiteral("----send bt auto pair info----"),
                            QStringLiteral("-- sendPairStatus --\r")};
    QStringList seen;
    // Other threads may log in between, so only the five step lines are kept. Comparing whole
    // lists catches a wrong order as well as a missing or repeated step.
    for (const QString &line : m_log.lines()) {
        if (steps.contains(line))
            seen.append(line);
    }
    QCOMPARE(seen, steps);
    loseLink(controller);
}

void tst_CarLife::stopSound()
{
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    QVERIFY(MicCapture::current()->isPaused());   // until the encoder is ready
    controller.wrapper->stopSound(true);
    QVERIFY(MediaChannel::current()->isPaused());
    QVERIFY(TTSChannel::current()->isPaused());
    QVERIFY(VRChannel::current()->isPaused());
    QVERIFY(m_log.contains(QStringLiteral("++ stop sound ++\r\n ")));
    controller.wrapper->stopSound(false);
    QVERIFY(!MediaChannel::current()->isPaused());
    // Resuming the sound unpauses the microphone too, although no encoder-ready report has come in
    // this test.
    QVERIFY(!MicCapture::current()->isPaused());
    QVERIFY(m_log.contains(QStringLiteral("-- resume sound --\r")));
    loseLink(controller);
}

void tst_CarLife::videoThroughTheLink()
{
    QVERIFY(ZovTest::writeFile("/tmp/dev/memalloc", ""));
    QVERIFY(ZovTest::writeFile("/dev/mem", ""));
    Controller controller;
    startLink(controller, 1, false, 0, QString());   // Android over adb
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                   "width=800\nheight=480\nframeRate=30\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!VyrStandIn::calls("vyrapi_init_fb_display").empty(), 10000);
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first one and be empty. The decoder must then report the same 19 bytes.
    const std::string idr("\x00\x00\x00\x01\x67\x42\x00\x00\x00\x01\x68\xce\x00\x00\x00\x01\x65\x88\x84", 19);
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Video, "data", idr));
    QTRY_COMPARE_WITH_TIMEOUT(int(VyrStandIn::calls("MFCDecode").size()), 1, 10000);
    QCOMPARE(VyrStandIn::calls("MFCDecode").front(), std::string("MFCDecode len=19 first=1 360"));
    QTRY_COMPARE_WITH_TIMEOUT(int(VyrStandIn::calls("vyrapi_set_fb_addr").size()), 1, 10000);
    QVERIFY(hasEvent(controller, 20));

    // Background, then the host leaves the projection: hidden, layer torn down.
    CarLife *w = controller.wrapper;
    w->showVideo(false);
    w->closeVideoLayer();
    w->pauseEncoder();
    g_exiting = true;
    w->setVideoPaused(true);
    w->uninitVideo();
    // The last number is the visibility: 0 hides the layer, and the 1 expected further down shows
    // it.
    QCOMPARE(VyrStandIn::calls("vyrapi_show_fb").back(), std::string("vyrapi_show_fb 3 0"));
    // Back in the foreground: the next key frame shows the layer again.
    g_exiting = false;
    w->setWaitForKeyFrame(true);
    w->initVideoLayer();
    w->setVideoPaused(false);
    w->startEncoder();
    // Counted after the resume and before the frame is sent, so the extra show the test waits for
    // cannot be one made by the resuming calls themselves.
    const int shows = int(VyrStandIn::calls("vyrapi_show_fb").size());
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Video, "data", std::string("\x00\x00\x00\x01\x65\x88\x84", 7)));
    QTRY_COMPARE_WITH_TIMEOUT(int(VyrStandIn::calls("vyrapi_set_fb_addr").size()), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(int(VyrStandIn::calls("vyrapi_show_fb").size()) > shows, 10000);
    QCOMPARE(VyrStandIn::calls("vyrapi_show_fb").back(), std::string("vyrapi_show_fb 3 1"));
    loseLink(controller);
    // Memory mapped for the video must all be given back by the time the link is gone.
    QCOMPARE(VyrStandIn::liveMappings(), 0);
    QVERIFY(!VyrStandIn::calls("vyrapi_close_carlink_fb").empty());
}

// The phone answers the encoder set-up at once: its answer is already waiting
// when the channels start. The microphone must still stream.
void tst_CarLife::encoderReadyBeforeChannelsStart()
{
    // startLink cannot be used here, because the phone's answer has to be sent between
    // sendVideoInit and startChannels.
    Controller controller;
    controller.wrapper = new CarLife;
    CarLife *w = controller.wrapper;
    w->setEapMode(false);
    w->setLinkKind(2);
    w->setLinkLostCallback(&onLinkLost, &controller);
    w->setEventCallback(&onEvent, &controller);
    QCOMPARE(w->setupConnection(0, QStringLiteral("172.20.10.1")), 0);
    QVERIFY(w->sendVideoInit(nullptr, QStringLiteral("172.20.10.1")));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone",
                                   "width=800\nheight=480\nframeRate=30\n"));
    QVERIFY(w->startChannels(QStringLiteral("172.20.10.1")));
    QTRY_VERIFY_WITH_TIMEOUT(!CarLifeFakePhone::calls("cmdVideoEncoderStart").empty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("==serial== mic capture thread start!!!\r")), 10000);
    const bool streamed = QTest::qWaitFor([] { return !CarLifeFakePhone::calls("sendVRRecordData").empty(); }, 3000);
    // Read before loseLink, which destroys the MicCapture. The results are checked only after the
    // link has ended, so a failure here does not leave it up.
    const bool micPaused = MicCapture::current() && MicCapture::current()->isPaused();
    loseLink(controller);
    QVERIFY2(!micPaused, "microphone still paused after the encoder-ready report");
    QVERIFY(streamed);
}

void tst_CarLife::encoderReadyReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("starts");
    // One complete report, then one row for each of the three values being zero; a single zero is
    // enough to hold back the start.
    QTest::newRow("all set") << "width=800\nheight=480\nframeRate=30\n" << true;
    QTest::newRow("no width") << "width=0\nheight=480\nframeRate=30\n" << false;
    QTest::newRow("no height") << "width=800\nheight=0\nframeRate=30\n" << false;
    QTest::newRow("no frame rate") << "width=800\nheight=480\nframeRate=0\n" << false;
}

// The phone's encoder-ready report is always passed on (event 20); only a
// complete one starts the encoder and the microphone.
void tst_CarLife::encoderReadyReport()
{
    QFETCH(QString, report);
    QFETCH(bool, starts);
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "VideoEncoderInitDone", report.toStdString()));
    // Also makes the negative rows sound: the report has been dealt with by now, so a missing
    // encoder start means it was refused, not that it is still to come.
    QVERIFY(commandsDone(controller));
    QVERIFY(hasEvent(controller, 20));
    QCOMPARE(!CarLifeFakePhone::calls("cmdVideoEncoderStart").empty(), starts);
    QVERIFY(MicCapture::current());
    QCOMPARE(MicCapture::current()->isPaused(), !starts);
    loseLink(controller);
}

void tst_CarLife::featureConfig_data()
{
    QTest::addColumn<bool>("knob");
    QTest::addColumn<bool>("phoneMic");
    QTest::addColumn<QString>("answer");   // after the Bluetooth relay's; empty: none
    // The count is the number of features that follow: the phone microphone brings two, the knob
    // one, so both together give 3, with the knob's last.
    QTest::newRow("knob") << true << false << "count=1\nFOCUS_UI=1\n";
    QTest::newRow("phone microphone") << false << true << "count=2\nVOICE_WAKEUP=1\nVOICE_MIC=1\n";
    QTest::newRow("knob and phone microphone") << true << true
        << "count=3\nVOICE_WAKEUP=1\nVOICE_MIC=1\nFOCUS_UI=1\n";
    QTest::newRow("neither") << false << false << "";
}

void tst_CarLife::featureConfig()
{
    QFETCH(bool, knob);
    QFETCH(bool, phoneMic);
    QFETCH(QString, answer);
    qputenv("CARLIFE_HAVE_KNOB", knob ? "1" : "0");
    qputenv("CARLIFE_PHONE_MIC", phoneMic ? "1" : "0");
    loadIdentity();
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    CarLifeFakePhone::clearCalls();
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "FeatureConfigRequest"));
    QVERIFY(commandsDone(controller));
    QStringList sent;
    for (const auto &call : CarLifeFakePhone::calls("cmdFeatureConfigResponse"))
        sent.append(QString::fromStdString(call.fields));
    // The relay answers first in each row, so with neither feature set its answer must be the only
    // one.
    QVERIFY(!sent.isEmpty());
    sent.removeFirst();   // the Bluetooth relay's own answer
    QCOMPARE(sent, answer.isEmpty() ? QStringList() : QStringList{answer});
    loseLink(controller);
}

void tst_CarLife::handsFreeRequest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("dtmf");
    QTest::addColumn<int>("event");
    // Commands 1 to 4 give events 101 to 104, and 6 and 7 give 105 and 106. Command 5 goes by its
    // tone code: digits give 107 plus the digit, so 9 gives 116, then * is 117 and # is 118.
    // Anything else still raises an event, with code 0.
    QTest::newRow("dial") << 1 << 0 << 101;
    QTest::newRow("hang up") << 2 << 0 << 102;
    QTest::newRow("answer") << 3 << 0 << 103;
    QTest::newRow("reject") << 4 << 0 << 104;
    QTest::newRow("command 6") << 6 << 0 << 105;
    QTest::newRow("command 7") << 7 << 0 << 106;
    QTest::newRow("DTMF 0") << 5 << int('0') << 107;
    QTest::newRow("DTMF 9") << 5 << int('9') << 116;
    QTest::newRow("DTMF *") << 5 << int('*') << 117;
    QTest::newRow("DTMF #") << 5 << int('#') << 118;
    QTest::newRow("DTMF A") << 5 << int('A') << 0;
    QTest::newRow("unknown command") << 8 << 0 << 0;
}

// Each hands-free request raises its event and is answered with status 1.
void tst_CarLife::handsFreeRequest()
{
    QFETCH(int, command);
    QFETCH(int, dtmf);
    QFETCH(int, event);
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    CarLifeFakePhone::clearCalls();
    clearEvents(controller);
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "BtHfpRequest",
                                   QStringLiteral("command=%1\nphoneNum=10086\ndtmfCode=%2\n")
                                       .arg(command).arg(dtmf).toStdString()));
    QVERIFY(commandsDone(controller));
    // The whole list is compared, so a second event for the same request would fail the test. The
    // 11 comes from commandsDone.
    QCOMPARE(events(controller), (QList<int>{event, 11}));
    QCOMPARE(fields("cmdBTHfpResponse"), QStringLiteral("status=1\ncommand=%1\ndtmfCode=%2\n").arg(command).arg(dtmf));
    loseLink(controller);
}

void tst_CarLife::moduleStatus_data()
{
    QTest::addColumn<QStringList>("reports");   // one ModuleStatus each
    QTest::addColumn<QList<int>>("raised");
    // A report reads "id:status". Going on raises the module's own event and then 28; going off
    // raises its off event and, when no module is left on, 29. So 2:1 gives 26, 28 and 2:0 gives
    // 27, 29.
    QTest::newRow("module 2 on, off") << QStringList{"2:1", "2:0"} << QList<int>{26, 28, 27, 29};
    QTest::newRow("module 3 on, off") << QStringList{"3:1", "3:0"} << QList<int>{32, 28, 33, 29};
    QTest::newRow("module 4 on, off") << QStringList{"4:1", "4:0"} << QList<int>{24, 28, 25, 29};
    // Module 1 has no event of its own, so only 28 and 29 appear.
    QTest::newRow("module 1 status 2, then 0") << QStringList{"1:2", "1:0"} << QList<int>{28, 29};
    // Status 2 counts as on for event 28 but does not raise the module's own event 32.
    QTest::newRow("module 3 status 2") << QStringList{"3:2"} << QList<int>{28};
    // One report may carry several modules, taken in turn: 3:1 gives 32, 28 and 4:1 gives 24, 28.
    // Then 3:0 gives 33 but no 29, since module 4 is still on.
    QTest::newRow("one of two still on") << QStringList{"3:1,4:1", "3:0"} << QList<int>{32, 28, 24, 28, 33};
    QTest::newRow("id 9 changes nothing") << QStringList{"9:1", "9:0"} << QList<int>{};
    QTest::newRow("off without on") << QStringList{"1:0"} << QList<int>{};
}

void tst_CarLife::moduleStatus()
{
    QFETCH(QStringList, reports);
    QFETCH(QList<int>, raised);
    Controller controller;
    startLink(controller, 2, false, 0, QStringLiteral("172.20.10.1"));
    clearEvents(controller);
    for (const QString &modules : reports)
        QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "ModuleStatus",
                                       "modules=" + modules.toStdString() + "\n"));
    QVERIFY(commandsDone(controller));
    // In the rows that raise nothing, the 11 alone proves that the reports were handled and stayed
    // silent.
    QCOMPARE(events(controller), raised + QList<int>{11});
    loseLink(controller);
}

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for the waits
// and the timer.
QTEST_GUILESS_MAIN(tst_CarLife)
#include "tst_CarLife.moc"
