#include "ZovTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSaveFile>
#include <QTest>

namespace {
// The mode file of the USB controller the phone is on.
const char *const kPortMode = "/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0/mode";
} // namespace

// The daemon as a program on a private session bus, with the scripted phone
// (tools/carlife-phone) serving its channels on a local socket and a fake
// sysfs tree under the test root.
class tst_CarlifeDbus : public QObject
{
    Q_OBJECT

public slots:
    void onStatus(int type, int status) { m_status.append(qMakePair(type, status)); }
    void onDialNumber(int type, const QString &number) { m_dialed.append(QVariantList{type, number}); }
    void onMediaInfo(int type, const QString &song, const QString &artist, const QString &album)
    {
        m_media.append(QVariantList{type, song, artist, album});
    }

private slots:
    void init();
    void cleanup();
    void serviceAndSecondDaemon();
    void androidSession();
    void accessorySessionEnds();
    void iphoneSession();
    void refusedStarts_data();
    void refusedStarts();
    void endBeforeLinkStart_data();
    void endBeforeLinkStart();
    void requestsWithoutSession_data();
    void requestsWithoutSession();
    void exitAndStartWhileStarting_data();
    void exitAndStartWhileStarting();
    void keysAndKnob_data();
    void keysAndKnob();
    void hostCommands_data();
    void hostCommands();
    void commandChannel();
    void phoneStopsReading_data();
    void phoneStopsReading();

private:
    enum Phone { NoPhone, Android, Iphone };
    void hookSignals(bool on);
    void makeSysfs(Phone phone);
    void startPhone();
    void startDaemon(Phone phone);
    bool call(const QString &method, const QVariantList &args, int timeout = 30000);
    void settle();
    bool waitStatus(int type, int status, int timeout = 20000);
    bool waitPhone(const QByteArray &line, int timeout = 20000);
    QList<QPair<int, int>> statusSince(int from) const { return m_status.mid(from); }

    QProcess *m_daemon = nullptr;
    QProcess *m_phone = nullptr;
    QByteArray m_phoneOut;
    QList<QPair<int, int>> m_status;
    QList<QVariantList> m_dialed;
    QList<QVariantList> m_media;
    QMap<QString, QString> m_env;
};

// The daemon's signals to the host, each to its recorder.
void tst_CarlifeDbus::hookSignals(bool on)
{
    static const struct { const char *name; const char *slot; } hooks[] = {
        { "onLinkStatusChange", SLOT(onStatus(int,int)) },
        { "onLinkDialNumber", SLOT(onDialNumber(int,QString)) },
        { "onLinkMediaInfo", SLOT(onMediaInfo(int,QString,QString,QString)) },
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString path = QStringLiteral("/com/vyrnetic/carlife");
    const QString iface = QStringLiteral("Local.DbusServer.Carlife");
    for (const auto &hook : hooks) {
        const QString name = QLatin1String(hook.name);
        if (on)
            bus.connect(QString(), path, iface, name, this, hook.slot);
        else
            bus.disconnect(QString(), path, iface, name, this, hook.slot);
    }
}

void tst_CarlifeDbus::init()
{
    m_status.clear();
    m_dialed.clear();
    m_media.clear();
    m_phoneOut.clear();
    hookSignals(true);
    QDir().mkpath(ZovTest::rootPath("/dev"));
    QDir().mkpath(ZovTest::rootPath("/tmp"));
    ZovTest::scriptFake("adb", "device\nu0_a91 2411 180 S com.baidu.carlife:remote\n");
}

void tst_CarlifeDbus::cleanup()
{
    for (QProcess *p : {m_daemon, m_phone}) {
        if (p) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    m_daemon = m_phone = nullptr;
    m_env.clear();
    hookSignals(false);
    QDir(ZovTest::rootPath("/sys")).removeRecursively();
    QFile::remove(ZovTest::rootPath("/tmp/carlife"));
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("com.vyrnetic.carlife")), 5000);
}

// One phone on controller 0: the device and two interfaces of class ff,
// linked before and after the device, so the search sees one after it
// whatever the directory order.
void tst_CarlifeDbus::makeSysfs(Phone phone)
{
    const QString devices = ZovTest::rootPath("/sys/bus/usb/devices");
    QDir().mkpath(devices);
    if (phone == NoPhone)
        return;
    const QString device = QStringLiteral("devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1");
    const QString dir = ZovTest::rootPath("/sys/" + device);
    QDir().mkpath(dir + "/1-1:1.0");
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/idVendor", phone == Iphone ? "05ac\n" : "18d1\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/idProduct", phone == Iphone ? "12a8\n" : "4ee7\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/1-1:1.0/bInterfaceClass", "ff\n"));
    QVERIFY(QFile::link("../../../" + device + "/1-1:1.0", devices + "/1-1:1.0"));
    QVERIFY(QFile::link("../../../" + device, devices + "/1-1"));
    QVERIFY(QFile::link("../../../" + device + "/1-1:1.0", devices + "/1-1:1.1"));
}

void tst_CarlifeDbus::startPhone()
{
    m_phone = new QProcess(this);
    connect(m_phone, &QProcess::readyReadStandardOutput, this,
            [this] { m_phoneOut += m_phone->readAllStandardOutput(); });
    ZovTest::setProgram(*m_phone, QCoreApplication::applicationDirPath() + "/carlife-phone",
                        {QDir::tempPath() + "/phone.sock"});
    m_phone->start();
    QVERIFY(waitPhone("listening"));
}

void tst_CarlifeDbus::startDaemon(Phone phone)
{
    makeSysfs(phone);
    startPhone();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CARLIFE_PHONE_SOCKET", QDir::tempPath() + "/phone.sock");
    env.insert("CARLIFE_EAP", "1");
    env.insert("ZOV_PAUSE_DIVISOR", "100");
    for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
        env.insert(it.key(), it.value());
    if (phone == Iphone)
        QVERIFY(ZovTest::writeFile("/dev/eap", "1"));
    m_daemon = new QProcess(this);
    m_daemon->setProcessEnvironment(env);
    ZovTest::setProgram(*m_daemon, QCoreApplication::applicationDirPath() + "/carlife-linkd");
    m_daemon->start();
    QVERIFY(m_daemon->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("com.vyrnetic.carlife")), 10000);
}

bool tst_CarlifeDbus::call(const QString &method, const QVariantList &args, int timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("com.vyrnetic.carlife"), QStringLiteral("/com/vyrnetic/carlife"),
        QStringLiteral("Local.DbusServer.Carlife"), method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, timeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// A request the daemon ignores (type 2), answered after every request before
// it: the signals those sent arrive before the answer and are taken in here.
void tst_CarlifeDbus::settle()
{
    QVERIFY(call("requestLinkStatus", {2, 3}));
    QCoreApplication::sendPostedEvents();
}

bool tst_CarlifeDbus::waitStatus(int type, int status, int timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_status.contains(qMakePair(type, status)) && timer.elapsed() < timeout)
        QTest::qWait(20);
    return m_status.contains(qMakePair(type, status));
}

bool tst_CarlifeDbus::waitPhone(const QByteArray &line, int timeout)
{
    QElapsedTimer timer;
    timer.start();
    auto seen = [&] {
        for (const QByteArray &l : m_phoneOut.split('\n'))
            if (l.startsWith(line))
                return true;
        return false;
    };
    while (!seen() && timer.elapsed() < timeout)
        QTest::qWait(20);
    return seen();
}

void tst_CarlifeDbus::serviceAndSecondDaemon()
{
    startDaemon(Android);
    // Start-up with an Android phone on the port: (1, 9), then (3, 9).
    QVERIFY(waitStatus(3, 9));
    QCOMPARE(m_status.mid(0, 2), (QList<QPair<int, int>>{{1, 9}, {3, 9}}));

    // Exactly the interface's methods and signals; no relay or timer slot.
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        "com.vyrnetic.carlife", "/com/vyrnetic/carlife", "org.freedesktop.DBus.Introspectable", "Introspect");
    const QString xml = QDBusConnection::sessionBus().call(introspect).arguments().value(0).toString();
    QVERIFY(xml.contains("<interface name=\"Local.DbusServer.Carlife\">"));
    for (const char *name : {"requestLinkStatus", "requestWheelStatus", "requestTouchStatus",
                             "requestKeyValue", "reqeustBTInfo"})
        QVERIFY2(xml.contains(QStringLiteral("<method name=\"%1\">").arg(name)), name);
    for (const char *name : {"onLinkStatusChange", "onLinkDialNumber", "onLinkMediaInfo"})
        QVERIFY2(xml.contains(QStringLiteral("<signal name=\"%1\">").arg(name)), name);
    for (const char *name : {"onSendSignal", "onSendPhoneNumberSignal", "onSendMediaInfoSignal",
                             "OnVideoTimer", "OnLinkTimer"})
        QVERIFY2(!xml.contains(name), name);
    QVERIFY(!call("onSendSignal", {1, 15}));

    QProcess second;
    ZovTest::setProgram(second, QCoreApplication::applicationDirPath() + "/carlife-linkd");
    second.start();
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(m_daemon->state(), QProcess::Running);
}

void tst_CarlifeDbus::androidSession()
{
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 3}, {1, 4}}));
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(waitPhone("sent VideoEncoderInitDone"));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    // The phone's encoder is ready: the head unit's microphone streams to it.
    QVERIFY2(waitPhone("recv sendVRRecordData", 5000), "no microphone data reached the phone");

    // Touch on an Android phone: down and up where pressed; the bus value
    // beyond the screen is clamped to its last pixel.
    const QString touch = QStringLiteral(
        "<TouchEvent><TouchPoint><Index:0><State>%1</State><X>%2</X><Y>%3</Y></Index:0></TouchPoint></TouchEvent>");
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(1).arg(100).arg(200)}));
    QVERIFY(waitPhone("recv ctrlTouchActionDown x=100 y=200"));
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(8).arg(5000).arg(-7)}));
    QVERIFY(waitPhone("recv ctrlTouchActionUp x=799 y=0"));

    // Background and foreground.
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 6}));
    QVERIFY(waitStatus(1, 6));
    QVERIFY(waitPhone("recv cmdVideoEncoderPause"));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 6}, {1, 4}}), 20000);

    // Exit, then a second start restarts the link.
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 7}));
    QVERIFY(waitStatus(1, 7));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 7}, {1, 4}}), 20000);
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));

    // Background and foreground act on the restarted projection as before.
    QVERIFY(call("requestKeyValue", {778}));   // after the restart's messages
    QVERIFY(waitPhone("recv ctrlTouchCarHardKeyCode keycode=778"));
    const int pauses = m_phoneOut.count("recv cmdVideoEncoderPause");
    const int starts = m_phoneOut.count("recv cmdVideoEncoderStart");
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 6}));
    QTRY_COMPARE_WITH_TIMEOUT(m_phoneOut.count("recv cmdVideoEncoderPause"), pauses + 1, 10000);
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 6}, {1, 4}}), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_phoneOut.count("recv cmdVideoEncoderStart"), starts + 1, 10000);

    // The host ends the session: the marker goes, the link closes.
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 24}));
    QVERIFY(waitStatus(1, 5));
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(waitPhone("channel command closed"));
    QTRY_VERIFY_WITH_TIMEOUT(!statusSince(mark).isEmpty(), 5000);
    for (const auto &s : statusSince(mark))
        QCOMPARE(s, qMakePair(1, 5));
    QVERIFY(!QFile::exists(ZovTest::rootPath(kPortMode)));   // adb: the port's mode stays

    // Gone from the port meanwhile? The phone check still finds it, so a new
    // start is accepted again.
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).value(0), qMakePair(1, 3), 10000);
}

// An Android phone in accessory mode: when its session ends, the port goes
// back to otg, so that the phone enumerates afresh.
void tst_CarlifeDbus::accessorySessionEnds()
{
    m_env.insert("CARLIFE_AOA", "1");
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(waitPhone("channel head connected"));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    QVERIFY(!QFile::exists(ZovTest::rootPath(kPortMode)));
    const int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 24}));
    QVERIFY(waitStatus(1, 5));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(kPortMode), QByteArray("otg\n"), 5000);
    settle();
    for (const auto &s : statusSince(mark))
        QCOMPARE(s, qMakePair(1, 5));
}

void tst_CarlifeDbus::iphoneSession()
{
    startDaemon(Iphone);
    QVERIFY(waitStatus(4, 9));
    QCOMPARE(m_status.mid(0, 2), (QList<QPair<int, int>>{{1, 9}, {4, 9}}));
    int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {4, 3}));
    QVERIFY(waitStatus(1, 4, 30000));
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{4, 3}, {1, 4}}));
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));

    const QString touch = QStringLiteral(
        "<TouchEvent><TouchPoint><Index:0><State>%1</State><X>%2</X><Y>%3</Y></Index:0></TouchPoint></TouchEvent>");
    // Press at (100, 100), release at (108, 91): a click where it was pressed.
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(1).arg(100).arg(100)}));
    QVERIFY(waitPhone("recv ctrlTouchActionDown x=100 y=100"));
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(8).arg(108).arg(91)}));
    QVERIFY(waitPhone("recv ctrlTouchSigleClick x=100 y=100"));
    // Press, two moves: a long press, then a move; a far release sends nothing.
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(1).arg(300).arg(300)}));
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(2).arg(320).arg(300)}));
    QVERIFY(waitPhone("recv ctrlTouchLongPress x=320 y=300"));
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(2).arg(340).arg(300)}));
    QVERIFY(waitPhone("recv ctrlTouchActionMove x=340 y=300"));
    QVERIFY(call("requestTouchStatus", {1, 0, touch.arg(8).arg(340).arg(300)}));
    QVERIFY(call("requestKeyValue", {9}));
    QVERIFY(waitPhone("recv ctrlTouchCarHardKeyCode keycode=2"));
    QVERIFY(!m_phoneOut.contains("ctrlTouchSigleClick x=300"));
    QVERIFY(!m_phoneOut.contains("ctrlTouchActionUp"));

    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {4, 6}));
    QVERIFY(waitStatus(1, 6));
    QVERIFY(call("requestLinkStatus", {4, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).size(), 2, 30000);
    QVERIFY(call("requestLinkStatus", {4, 7}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).size(), 3, 30000);
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 6}, {1, 4}, {1, 7}}));

    // The phone hangs up: the link is lost, the marker goes, (1, 8).
    m_phone->write("hangup\n");
    QVERIFY(waitStatus(1, 8));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(ZovTest::rootPath("/tmp/carlife")), 5000);
}

void tst_CarlifeDbus::refusedStarts_data()
{
    QTest::addColumn<int>("phone");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("carplay");
    QTest::addColumn<int>("answer");
    QTest::newRow("no phone") << int(NoPhone) << 1 << false << 2;
    QTest::newRow("iPhone asked of an Android phone") << int(Android) << 4 << false << 255;
    QTest::newRow("Android asked of an iPhone") << int(Iphone) << 3 << false << 255;
    QTest::newRow("type 8 never matches") << int(NoPhone) << 8 << false << 255;
    QTest::newRow("CarPlay running") << int(Android) << 1 << true << 255;
}

void tst_CarlifeDbus::refusedStarts()
{
    QFETCH(int, phone);
    QFETCH(int, type);
    QFETCH(bool, carplay);
    QFETCH(int, answer);
    if (carplay)
        QVERIFY(ZovTest::writeFile("/tmp/carplay", "1"));
    startDaemon(Phone(phone));
    settle();   // the start-up statuses are in
    const int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {type, 3}));
    QVERIFY(waitStatus(type, answer));
    QTest::qWait(800);   // the link timer would have fired by now
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{type, answer}}));
    QVERIFY(!m_phoneOut.contains("channel command connected"));
    // Other types are ignored.
    QVERIFY(call("requestLinkStatus", {2, 3}));
    settle();
    QCOMPARE(statusSince(mark).size(), 1);
    QFile::remove(ZovTest::rootPath("/tmp/carplay"));
}

void tst_CarlifeDbus::endBeforeLinkStart_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("answer");
    QTest::newRow("switch-off") << 24 << 5;
    QTest::newRow("exit") << 7 << 7;
}

// The link starts 500 ms after a first start is accepted. The host ending it
// within that time calls the start off: no session comes up, and the next
// start is a first start again.
void tst_CarlifeDbus::endBeforeLinkStart()
{
    QFETCH(int, request);
    QFETCH(int, answer);
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(call("requestLinkStatus", {1, request}));
    QVERIFY(waitStatus(1, answer));
    QVERIFY(ZovTest::passTimers(1000));   // the link timer had its turn
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 3}, {1, answer}}));
    QVERIFY(!m_phoneOut.contains("channel command connected"));
    QVERIFY(!m_phoneOut.contains("recv cmdVideoEncoderStart"));
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));

    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 3}, {1, 4}}));
    QCOMPARE(m_phoneOut.count("recv cmdVideoEncoderStart"), 1);
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
}

void tst_CarlifeDbus::requestsWithoutSession_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("request");
    QTest::newRow("exit before any start") << QString() << 7;
    QTest::newRow("exit after the phone hangs up") << QStringLiteral("hangup") << 7;
    QTest::newRow("exit after switch-off") << QStringLiteral("switch-off") << 7;
    QTest::newRow("background before any start") << QString() << 6;
    QTest::newRow("background after the phone hangs up") << QStringLiteral("hangup") << 6;
    QTest::newRow("background after switch-off") << QStringLiteral("switch-off") << 6;
}

// Back pressed, or the projection sent to the background, while no session
// runs: the request answers nothing, and the next start is a first start
// that brings a session up, not a restart that only reports one.
void tst_CarlifeDbus::requestsWithoutSession()
{
    QFETCH(QString, before);
    QFETCH(int, request);
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    int sessions = 0;
    if (!before.isEmpty()) {
        QVERIFY(call("requestLinkStatus", {1, 3}));
        QVERIFY(waitStatus(1, 4));
        QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
        sessions = 1;
        if (before == QLatin1String("hangup"))
            m_phone->write("hangup\n");
        else
            QVERIFY(call("requestLinkStatus", {1, 24}));
        QVERIFY(waitStatus(1, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(ZovTest::rootPath("/tmp/carlife")), 5000);
    }
    settle();
    int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, request}));
    // Sound resumed (15) is answered from the daemon's command queue: by
    // then a command the request queued has been carried out too.
    QVERIFY(call("requestLinkStatus", {1, 15}));
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).contains(qMakePair(1, 15)), 10000);
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 15}}));
    mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    // An earlier session's (1, 4) is in the list already: wait for a new one.
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).contains(qMakePair(1, 4)), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_phoneOut.count("recv cmdVideoEncoderStart"), sessions + 1, 20000);
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 3}, {1, 4}}));
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
}

namespace {
typedef QList<QPair<int, int>> Statuses;

// The scripted adb's steps, put in place in one go: a call already reading
// the earlier script goes on with it.
bool setAdbScript(const QByteArray &steps)
{
    QSaveFile file(ZovTest::rootPath("/fake/adb.script"));
    return file.open(QIODevice::WriteOnly) && file.write(steps) == steps.size() && file.commit();
}
} // namespace

void tst_CarlifeDbus::exitAndStartWhileStarting_data()
{
    QTest::addColumn<bool>("switchOff");
    QTest::addColumn<Statuses>("answers");
    // The start fails, the second start is carried out as a first start,
    // which fails the same way.
    QTest::newRow("Android-adb") << false << Statuses{{1, 3}, {1, 5}, {1, 3}, {1, 5}};
    // The session ends (5), the switch-off answers (5); nothing starts.
    QTest::newRow("switch-off") << true << Statuses{{1, 3}, {1, 5}, {1, 5}};
}

// Back and a start again while the link is still starting (adb waits for the
// phone), and the start then fails: the exit and the restart queued behind it
// find no session. Neither reports a link that is not there.
void tst_CarlifeDbus::exitAndStartWhileStarting()
{
    QFETCH(bool, switchOff);
    QFETCH(Statuses, answers);
    QFile::remove(ZovTest::rootPath("/fake/adb.go"));
    QVERIFY(setAdbScript("record adb-held\nwait\nunauthorized\n"));
    m_env.insert("PATH", ZovTest::buildPath(ZOV_FAKE_ADB_DIR) + ':' + qEnvironmentVariable("PATH"));
    ZovTest::clearFakeCalls();
    const int logStart = ZovTest::readFile("/dev/ttyS0").size();
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    int mark = m_status.size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::fakeCalls("adb-held").size(), 1, 20000);
    QVERIFY(setAdbScript("unauthorized\n"));   // the link's further checks
    QVERIFY(call("requestLinkStatus", {1, 7}));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QDBusPendingCall off = QDBusPendingCall::fromError(QDBusError());
    if (switchOff) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            "com.vyrnetic.carlife", "/com/vyrnetic/carlife", "Local.DbusServer.Carlife", "requestLinkStatus");
        message.setArguments({1, 24});
        off = QDBusConnection::sessionBus().asyncCall(message, 30000);
        // The daemon's bus connection answers a ping itself, after taking
        // the switch-off in: that is then queued ahead of what the link
        // commands queue for the daemon's main thread.
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            "com.vyrnetic.carlife", "/", "org.freedesktop.DBus.Peer", "Ping");
        QCOMPARE(QDBusConnection::sessionBus().call(ping, QDBus::Block, 10000).type(),
                 QDBusMessage::ReplyMessage);
    }
    QVERIFY(ZovTest::writeFile("/fake/adb.go", ""));
    // The exit and the restart were handled.
    QTRY_VERIFY_WITH_TIMEOUT(ZovTest::readFile("/dev/ttyS0").mid(logStart).contains("MsgID = 5, type = 1"), 20000);
    if (switchOff) {
        off.waitForFinished();
        QVERIFY(!off.isError());
    }
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).size() >= answers.size(), 20000);
    settle();
    QCOMPARE(statusSince(mark), answers);
    QVERIFY(!m_phoneOut.contains("channel command connected"));
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));

    // The phone lets adb in: the next start brings a session up.
    QVERIFY(setAdbScript("device\nu0_a91 2411 180 S com.baidu.carlife:remote\n"));
    mark = m_status.size();
    const int sessionLog = ZovTest::readFile("/dev/ttyS0").size();
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).contains(qMakePair(1, 4)), 20000);
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    // Its video is set up for the screen, not held back as for a link in
    // the background.
    QTRY_VERIFY_WITH_TIMEOUT(ZovTest::readFile("/dev/ttyS0").mid(sessionLog).contains("first decode ++"), 20000);
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 3}, {1, 4}}));
    QCOMPARE(m_phoneOut.count("recv cmdVideoEncoderStart"), 1);
    QVERIFY(QFile::exists(ZovTest::rootPath("/tmp/carlife")));
}

void tst_CarlifeDbus::keysAndKnob_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("key 2 unchanged") << "requestKeyValue" << QVariantList{2} << QByteArray("keycode=2");
    QTest::newRow("key 14") << "requestKeyValue" << QVariantList{14} << QByteArray("keycode=29");
    QTest::newRow("key 1") << "requestKeyValue" << QVariantList{1} << QByteArray("keycode=30");
    QTest::newRow("key 0") << "requestKeyValue" << QVariantList{0} << QByteArray("keycode=0");
    const QList<QPair<int, int>> mapped = {{3, 14}, {4, 33}, {5, 31}, {6, 32}, {7, 16}, {8, 15}, {10, 3}};
    for (const auto &key : mapped)
        QTest::addRow("key %d", key.first) << "requestKeyValue" << QVariantList{key.first}
                                          << "keycode=" + QByteArray::number(key.second);
    QTest::newRow("knob step 5") << "requestWheelStatus" << QVariantList{1, 0, 5} << QByteArray("keycode=5");
    QTest::newRow("knob type 2 ignored") << "requestWheelStatus" << QVariantList{2, 0, 5} << QByteArray();
}

void tst_CarlifeDbus::keysAndKnob()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    QFETCH(QByteArray, sent);
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(call(method, args));
    QVERIFY(call("requestKeyValue", {777}));   // a marker after the request
    QVERIFY(waitPhone("recv ctrlTouchCarHardKeyCode keycode=777"));
    const QList<QByteArray> keys = [this] {
        QList<QByteArray> out;
        for (const QByteArray &line : m_phoneOut.split('\n'))
            if (line.startsWith("recv ctrlTouchCarHardKeyCode "))
                out.append(line.mid(29));
        return out;
    }();
    QList<QByteArray> expected;
    if (!sent.isEmpty())
        expected.append(sent);
    expected.append("keycode=777");
    QCOMPARE(keys, expected);
}

void tst_CarlifeDbus::hostCommands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QByteArrayList>("sent");   // command frames to the phone, in order
    QTest::addColumn<Statuses>("answers");
    const QByteArray identify = "recv cmdBTStartIdentifyReq address=00:1A:7D:DA:71:13";
    QTest::newRow("stop sound") << "requestLinkStatus" << QVariantList{1, 14} << QByteArrayList() << Statuses{{1, 14}};
    QTest::newRow("resume sound") << "requestLinkStatus" << QVariantList{1, 15} << QByteArrayList()
                                  << Statuses{{1, 15}};
    QTest::newRow("incoming call") << "requestLinkStatus" << QVariantList{1, 100}
                                   << QByteArrayList{"recv ctrlTouchCarHardKeyCode keycode=29",
                                                     "recv cmdBtHfpIndication state=1 phoneNumber= phoneName= address="}
                                   << Statuses();
    QTest::newRow("encoder start") << "requestLinkStatus" << QVariantList{1, 200}
                                   << QByteArrayList{"recv cmdVideoEncoderStart"} << Statuses();
    QTest::newRow("encoder pause") << "requestLinkStatus" << QVariantList{1, 201}
                                   << QByteArrayList{"recv cmdVideoEncoderPause"} << Statuses();
    QTest::newRow("pairing by hand") << "requestLinkStatus" << QVariantList{1, 98}
        << QByteArrayList{"recv cmdFeatureConfigResponse count=2 BLUETOOTH_AUTO_PAIR=0 BLUETOOTH_INTERNAL_UI=0", identify}
        << Statuses();
    QTest::newRow("automatic pairing") << "requestLinkStatus" << QVariantList{1, 99}
        << QByteArrayList{"recv cmdFeatureConfigResponse count=2 BLUETOOTH_AUTO_PAIR=1 BLUETOOTH_INTERNAL_UI=1", identify}
        << Statuses();
    QTest::newRow("microphone control") << "requestLinkStatus" << QVariantList{1, 41} << QByteArrayList() << Statuses();
    QTest::newRow("bluetooth identification") << "reqeustBTInfo" << QVariantList{2}
                                              << QByteArrayList{"recv cmdBTStartIdentifyReq address="} << Statuses();
    QTest::newRow("bluetooth disconnected") << "reqeustBTInfo" << QVariantList{1} << QByteArrayList()
                                            << Statuses{{1, 18}};
    const QString threePoints = QStringLiteral(
        "<TouchEvent><TouchPoint><Index:0><State>1</State><X>10</X><Y>11</Y></Index:0>"
        "<Index:1><State>1</State><X>20</X><Y>21</Y></Index:1>"
        "<Index:2><State>1</State><X>30</X><Y>31</Y></Index:2></TouchPoint></TouchEvent>");
    QTest::newRow("three touch points, two handled")
        << "requestTouchStatus" << QVariantList{1, 0, threePoints}
        << QByteArrayList{"recv ctrlTouchActionDown x=10 y=11", "recv ctrlTouchActionDown x=20 y=21"} << Statuses();
}

// The host's commands during a session: what reaches the phone on the
// command channel, and the statuses that answer them.
void tst_CarlifeDbus::hostCommands()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    QFETCH(QByteArrayList, sent);
    QFETCH(Statuses, answers);
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothpin", "4827\n"));
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothaddress", "00:1A:7D:DA:71:13\n"));
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    settle();
    const int mark = m_status.size();
    const int from = m_phoneOut.size();
    QVERIFY(call(method, args));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), answers, 10000);
    // Link commands run on the daemon's queue: a foreground request queued
    // behind the command, then a key, mark the end of what it sent.
    QVERIFY(call("requestLinkStatus", {1, 3}));
    const Statuses foreground = answers + Statuses{{1, 4}};
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), foreground, 10000);
    QVERIFY(call("requestKeyValue", {777}));
    QVERIFY(waitPhone("recv ctrlTouchCarHardKeyCode keycode=777"));
    QByteArrayList frames;
    for (const QByteArray &line : m_phoneOut.mid(from).split('\n'))
        if (line.startsWith("recv ") && !line.startsWith("recv sendVRRecordData"))
            frames.append(line);
    const QByteArrayList expected = sent + QByteArrayList{"recv cmdVideoEncoderStart",
                                                          "recv ctrlTouchCarHardKeyCode keycode=777"};
    QCOMPARE(frames, expected);
    QFile::remove(ZovTest::rootPath("/tmp/bluetoothpin"));
    QFile::remove(ZovTest::rootPath("/tmp/bluetoothaddress"));
}

// The phone's command messages reach the host as link-status signals and
// are answered on the command channel.
void tst_CarlifeDbus::commandChannel()
{
    m_env.insert("CARLIFE_HAVE_KNOB", "1");
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));

    m_phone->write("send 0 MdAuthenResponse encryptValue=abc\n");
    QVERIFY(waitPhone("recv cmdHuAuthenResult result=1"));
    m_phone->write("send 0 FeatureConfigRequest\n");
    QVERIFY(waitPhone("recv cmdFeatureConfigResponse count=1 FOCUS_UI=1"));

    int mark = m_status.size();
    m_phone->write("send 0 BtHfpRequest command=1 phoneNum=10086 dtmfCode=0\n");
    QVERIFY(waitPhone("recv cmdBTHfpResponse status=1 command=1 dtmfCode=0"));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 101}, {1, 101}}), 10000);
    // The number to dial reaches the host.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialed, (QList<QVariantList>{{1, QStringLiteral("10086")}}), 10000);
    // An unknown DTMF character raises 0 (no signal) and is still answered.
    m_phone->write("send 0 BtHfpRequest command=5 dtmfCode=65\n");
    QVERIFY(waitPhone("recv cmdBTHfpResponse status=1 command=5 dtmfCode=65"));

    // The playing title, in UTF-8.
    m_phone->write(QStringLiteral("send 0 MediaInfo source=1 song=S\u00fc artist=A album=B\n").toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(m_media, (QList<QVariantList>{{1, QStringLiteral("S\u00fc"), QStringLiteral("A"),
                                                            QStringLiteral("B")}}), 10000);

    // Idle without a call raises nothing; ringing then idle gives 12, 13; a
    // second idle ends no call. The foreground notice (17) comes after them.
    m_phone->write("send 0 TelStateChangeIdle\n");
    m_phone->write("send 0 TelStateChangeIncoming\n");
    m_phone->write("send 0 TelStateChangeIdle\n");
    m_phone->write("send 0 TelStateChangeIdle\n");
    m_phone->write("send 0 Foreground\n");
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).contains(qMakePair(1, 17)), 10000);
    settle();
    QCOMPARE(statusSince(mark).mid(2), (QList<QPair<int, int>>{{1, 12}, {1, 13}, {1, 17}}));

    // Module 2 on, then off: 35 and 28, then 36 and 29; id 9 changes nothing.
    // Modules 3 and 4 the same way with 39, 40 and 33, 34.
    mark = m_status.size();
    m_phone->write("send 0 ModuleStatus modules=2:1,9:1\n");
    m_phone->write("send 0 ModuleStatus modules=2:0\n");
    m_phone->write("send 0 ModuleStatus modules=3:1\n");
    m_phone->write("send 0 ModuleStatus modules=3:0\n");
    m_phone->write("send 0 ModuleStatus modules=4:1\n");
    m_phone->write("send 0 ModuleStatus modules=4:0\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).size(), 12, 10000);
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 35}, {1, 28}, {1, 36}, {1, 29},
                                                       {1, 39}, {1, 28}, {1, 40}, {1, 29},
                                                       {1, 33}, {1, 28}, {1, 34}, {1, 29}}));

    // The phone goes to its desktop: background (6); foreground notice (17).
    mark = m_status.size();
    m_phone->write("send 0 GoToDeskTop\n");
    m_phone->write("send 0 Foreground\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 6}, {1, 17}}), 20000);

    // The phone's app goes to the background: no data (16). Brought to the
    // foreground meanwhile, the session is up (4) and still has none (16);
    // once the app is back (17), the foreground reports the session alone.
    mark = m_status.size();
    m_phone->write("send 0 Background\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 16}}), 10000);
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 16}, {1, 4}, {1, 16}}), 10000);
    m_phone->write("send 0 Foreground\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).size(), 4, 10000);
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark).size(), 5, 10000);
    settle();
    QCOMPARE(statusSince(mark), (QList<QPair<int, int>>{{1, 16}, {1, 4}, {1, 16}, {1, 17}, {1, 4}}));

    // Navigation voice on its own channel: on when it opens (35), off when
    // it stops (36).
    mark = m_status.size();
    m_phone->write("send 3 init sampleRate=16000 channelConfig=1 sampleFormat=16\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 35}}), 10000);
    m_phone->write("send 3 stop\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 35}, {1, 36}}), 10000);

    // Command frames to the phone from a point on, the microphone's left out.
    const auto framesSince = [this](int from) {
        QByteArrayList frames;
        for (const QByteArray &line : m_phoneOut.mid(from).split('\n'))
            if (line.startsWith("recv ") && !line.startsWith("recv sendVRRecordData"))
                frames.append(line);
        return frames;
    };

    // Dialling out and an answered call are calls as ringing is: 12, and
    // 13 at the idle after them.
    for (const QByteArray state : {"TelStateChangeOutGoing", "TelStateChangeInCalling"}) {
        mark = m_status.size();
        m_phone->write("send 0 " + state + "\nsend 0 TelStateChangeIdle\n");
        QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, 12}, {1, 13}}), 10000);
    }

    // The phone's call commands: the code twice, the call state told to
    // the phone between the two, then the answer to the request.
    const struct { int command; int code; const char *indication; } callCommands[] = {
        {1, 101, "recv cmdBtHfpIndication state=2 phoneNumber= phoneName= address="},
        {2, 102, "recv cmdBtHfpIndication state=4 phoneNumber= phoneName= address="},
        {3, 103, "recv cmdBtHfpIndication state=3 phoneNumber= phoneName= address="},
        {4, 104, "recv cmdBtHfpIndication state=4 phoneNumber= phoneName= address="},
    };
    for (const auto &c : callCommands) {
        mark = m_status.size();
        const int from = m_phoneOut.size();
        m_phone->write(QByteArray("send 0 BtHfpRequest command=") + QByteArray::number(c.command)
                       + " phoneNum=10010 dtmfCode=0\n");
        const QByteArray answer = "recv cmdBTHfpResponse status=1 command=" + QByteArray::number(c.command)
                                  + " dtmfCode=0";
        QTRY_COMPARE_WITH_TIMEOUT(framesSince(from), (QByteArrayList{c.indication, answer}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(statusSince(mark), (QList<QPair<int, int>>{{1, c.code}, {1, c.code}}), 10000);
    }

    // The phone's pairing data: the head unit answers with its own, first
    // with status (1, 0), then (2, 1).
    const int from = m_phoneOut.size();
    m_phone->write("send 0 MDBTPairInfro address=AA:BB:CC:DD:EE:FF name=Pixel status=1\n");
    const QByteArray pairing = "recv cmdHUBTPairInfro address= passKey= hash= randomizer= "
                               "uuid=00001101-0000-1000-8000-00805F9B0000 name=CAR WL ";
    QTRY_COMPARE_WITH_TIMEOUT(framesSince(from), (QByteArrayList{pairing + "status=1 secondStatus=0",
                                                                 pairing + "status=2 secondStatus=1"}), 10000);
    settle();
}

void tst_CarlifeDbus::phoneStopsReading_data()
{
    QTest::addColumn<QByteArray>("phoneEnds");   // phone command; empty: the host switches off
    QTest::newRow("host switches off") << QByteArray();
    QTest::newRow("phone drops its video channel") << QByteArray("hangup 1\n");
}

// The phone stops reading its command channel: keys pile up in the socket
// until one finds no room. The session still ends at once, by the host's
// switch-off or by the phone dropping a channel, and the bus is served.
void tst_CarlifeDbus::phoneStopsReading()
{
    QFETCH(QByteArray, phoneEnds);
    startDaemon(Android);
    QVERIFY(waitStatus(3, 9));
    QVERIFY(call("requestLinkStatus", {1, 3}));
    QVERIFY(waitStatus(1, 4));
    QVERIFY(waitPhone("recv cmdVideoEncoderStart"));
    // A word that names no channel holds none.
    m_phone->write("hold video\n");
    QVERIFY(waitPhone("no channel video"));
    m_phone->write("hold 0\n");
    QVERIFY(waitPhone("held command"));

    // A key not answered within 500 ms waits on the full socket.
    int keys = 0;
    while (keys < 20000 && call("requestKeyValue", {9}, 500))
        ++keys;
    QVERIFY2(keys < 20000, "every key was taken: the command channel never filled");
    const int mark = m_status.size();
    // A held sender gives up after 1 s; a busy machine may add seconds to
    // the tear-down, but a bus left blocked never answers.
    if (phoneEnds.isEmpty())
        QVERIFY(call("requestLinkStatus", {1, 24}, 20000));
    else
        m_phone->write(phoneEnds);
    QTRY_VERIFY_WITH_TIMEOUT(statusSince(mark).contains(qMakePair(1, 5)), 20000);
    settle();
    for (const auto &s : statusSince(mark))
        QCOMPARE(s, qMakePair(1, 5));
    QVERIFY(!QFile::exists(ZovTest::rootPath("/tmp/carlife")));
}

QTEST_GUILESS_MAIN(tst_CarlifeDbus)
#include "tst_CarlifeDbus.moc"
