#include "LinkBusTest.h"
#include "ZovTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QTest>

// link-sim, the phone side of the HiCar and mirroring links, on the tests'
// private bus: the mirroring and AirPlay services are the stand-in link
// service, and another copy of it stands in for the demo's phone library in
// the unit (org.zovtest.DemoPhone), so that every call link-sim makes lands in
// the calls log. Also the demo root that scripts/demo.sh prepares for the
// phone links.
class tst_LinkSim : public QObject, protected QDBusContext
{
    Q_OBJECT

public slots:
    void onStatus(int type, int status);

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void refused_data();
    void refused();
    // Leaves com.zovrena.mirror stopped, so it has to stay behind commands(), whose mirroring rows
    // need that service. Qt Test runs the slots in the order they are declared.
    void serviceNotRunning();
    void demoRoot_data();
    void demoRoot();

private:
    // Runs link-sim with the commands as its arguments until it ends by
    // itself; its standard error in *errors.
    bool runSim(const QString &profile, const QStringList &commands, QByteArray *errors);
    // What reached the bus since init(): "call MEMBER ARGS" of the phone
    // library's stand-in and "signal INTERFACE TYPE STATUS" of the services.
    QStringList seen() const;

    QProcess m_phone;
    QStringList m_signals;
};

namespace {

const QString kPhone = QStringLiteral("org.zovtest.DemoPhone");

QString argsText(const QJsonArray &args)
{
    QStringList words;
    // Writes each argument as one word, so [true] becomes "true" and [2] becomes "2". The JSON
    // type is lost on the way: the number 123456 and the string "123456" give the same text.
    for (const QJsonValue &v : args)
        words << (v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                             : v.isDouble() ? QString::number(v.toInt()) : v.toString());
    return words.join(QLatin1Char(' '));
}

} // namespace

void tst_LinkSim::onStatus(int type, int status)
{
    // message() is valid only while the slot is being called from the bus. Its interface tells the
    // two services apart, as both signals are connected to this one slot.
    m_signals << QStringLiteral("signal %1 %2 %3").arg(message().interface()).arg(type).arg(status);
}

void tst_LinkSim::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    ZovTest::setProgram(m_phone, ZovTest::binPath("/fake-link-service"), { kPhone });
    m_phone.start();
    QVERIFY(m_phone.waitForStarted(10000));
    // A started process may not have claimed its bus name yet, so the name is waited for
    // separately.
    QVERIFY(LinkBus::waitRunning(kPhone, true));
    // Both services are started here, ahead of the first init(), so that commands() can expect no
    // further start in its rows.
    for (const QString &service : { QStringLiteral("com.zovrena.mirror"), QStringLiteral("com.zovrena.airplay") })
        QVERIFY(QDBusConnection::sessionBus().interface()->startService(service).isValid());
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from any sender; path, interface and member select
    // it.
    QVERIFY(bus.connect(QString(), QStringLiteral("/com/zovrena/mirror"), QStringLiteral("Local.DbusServer.ZOVMirror"),
                        QStringLiteral("onLinkStatusChange"), this, SLOT(onStatus(int,int))));
    QVERIFY(bus.connect(QString(), QStringLiteral("/com/zovrena/airplay"), QStringLiteral("Local.DbusServer.AirPlay"),
                        QStringLiteral("onLinkStatusChange"), this, SLOT(onStatus(int,int))));
}

void tst_LinkSim::init()
{
    // Qt Test calls this before each data row, so a row sees only its own events.
    LinkBus::clear();
    m_signals.clear();
}

void tst_LinkSim::cleanupTestCase()
{
    LinkBus::quit(kPhone);
    m_phone.waitForFinished(5000);
    QVERIFY(LinkBus::killAll());
}

bool tst_LinkSim::runSim(const QString &profile, const QStringList &commands, QByteArray *errors)
{
    // Each command is a single argument with its spaces inside, such as "phone android". The
    // result is true only for a normal end with code 0. A refused command also ends that way, so
    // callers have to look at *errors to tell success from refusal.
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/link-sim"),
                        QStringList{ QStringLiteral("--profile"), profile, QStringLiteral("--delay"), QStringLiteral("0") }
                                + commands);
    sim.start();
    if (!sim.waitForStarted(10000))
        return false;
    sim.closeWriteChannel();   // the end of input ends it after the commands
    // Waiting here does not run the test's event loop, so status signals sent meanwhile reach
    // onStatus() only later, once the caller lets events through.
    const bool ended = sim.waitForFinished(20000);
    *errors = sim.readAllStandardError();
    return ended && sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0;
}

QStringList tst_LinkSim::seen() const
{
    // Calls come first and signals after them, whatever their order in time. A row that expects
    // both has to list them that way, and its match does not prove which happened first.
    QStringList events;
    for (const QJsonObject &call : LinkBus::calls(kPhone))
        events << QStringLiteral("call %1 %2").arg(call.value(QStringLiteral("member")).toString(),
                                                   argsText(call.value(QStringLiteral("args")).toArray()));
    return events + m_signals;
}

void tst_LinkSim::commands_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("expected");

    // phones, either profile
    QTest::newRow("Android phone on USB") << "mirroring" << QStringList{ "phone android" }
                                          << QStringList{ "call UsbPhone 2" };
    QTest::newRow("iPhone on USB") << "hicar" << QStringList{ "phone iphone" } << QStringList{ "call UsbPhone 1" };
    QTest::newRow("phone on Bluetooth") << "hicar" << QStringList{ "phone bluetooth" }
                                        << QStringList{ "call BluetoothPhone true" };
    // One command clears both connections, so two calls are expected: USB back to 0 and Bluetooth
    // to false.
    QTest::newRow("phone out") << "mirroring" << QStringList{ "phone out" }
                               << QStringList{ "call UsbPhone 0", "call BluetoothPhone false" };
    // mirroring: statuses from the mirroring and AirPlay services
    QTest::newRow("linked, by name") << "mirroring" << QStringList{ "status linked" }
                                     << QStringList{ "signal Local.DbusServer.ZOVMirror 2 4" };
    // A number is passed on as it stands, while names are translated: linked is 4, failed 5,
    // connecting 3 and unsupported 255.
    QTest::newRow("status by number") << "mirroring" << QStringList{ "status 10" }
                                      << QStringList{ "signal Local.DbusServer.ZOVMirror 2 10" };
    // The commands of one run share state: the type set first goes out with the status after it,
    // here 243 in place of the 2 seen in the rows above.
    QTest::newRow("Android over Wi-Fi") << "mirroring" << QStringList{ "type 243", "status failed" }
                                        << QStringList{ "signal Local.DbusServer.ZOVMirror 243 5" };
    // Plugging in the iPhone changes the link type as well, so the status leaves through the
    // AirPlay interface with type 240 although no type command was given.
    QTest::newRow("iPhone plugged, then linked") << "mirroring" << QStringList{ "phone iphone", "status linked" }
                                                 << QStringList{ "call UsbPhone 1",
                                                                 "signal Local.DbusServer.AirPlay 240 4" };
    QTest::newRow("iPhone over Wi-Fi") << "mirroring" << QStringList{ "type 241", "status unsupported" }
                                       << QStringList{ "signal Local.DbusServer.AirPlay 241 255" };
    // hicar: the adapter's callbacks
    QTest::newRow("HiCar linked") << "hicar" << QStringList{ "status linked" }
                                  << QStringList{ "call HiCarLinkStatus 16 4" };
    // Replaces the type 16 that the hicar profile uses when none is set.
    QTest::newRow("HiCar first type") << "hicar" << QStringList{ "type 9", "status connecting" }
                                      << QStringList{ "call HiCarLinkStatus 9 3" };
    QTest::newRow("connect code") << "hicar" << QStringList{ "code 123456" }
                                  << QStringList{ "call HiCarConnectCode 123456" };
    QTest::newRow("audio focus") << "hicar" << QStringList{ "audio on", "audio off" }
                                 << QStringList{ "call HiCarAudio true", "call HiCarAudio false" };
}

void tst_LinkSim::commands()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, expected);

    QByteArray errors;
    QVERIFY(runSim(profile, commands, &errors));
    QVERIFY2(errors.isEmpty(), errors.constData());
    // Polls, because the signals are delivered only while events are processed, which runSim()
    // does not do.
    QTRY_COMPARE(seen(), expected);
    // The stand-in services were only used, never started again.
    QCOMPARE(LinkBus::starts(), 0);
}

void tst_LinkSim::refused_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("command");

    QTest::newRow("status without a value") << "mirroring" << "status";
    QTest::newRow("status name unknown") << "mirroring" << "status linkd";
    // The first number past the range; 255 itself is a valid status, sent above as unsupported.
    QTest::newRow("status above 255") << "mirroring" << "status 256";
    QTest::newRow("negative status") << "hicar" << "status -1";
    // The types belong to their profile: 16 is what hicar sends by default and 2 what mirroring
    // does, and each is refused by the other.
    QTest::newRow("HiCar type on mirroring") << "mirroring" << "type 16";
    QTest::newRow("mirroring type on HiCar") << "hicar" << "type 2";
    QTest::newRow("type not a number") << "mirroring" << "type usb";
    QTest::newRow("unknown phone") << "mirroring" << "phone tablet";
    QTest::newRow("two phones") << "hicar" << "phone android iphone";
    QTest::newRow("code on mirroring") << "mirroring" << "code 123456";
    QTest::newRow("code of two words") << "hicar" << "code 123 456";
    QTest::newRow("code with a sign") << "hicar" << "code 12-34";
    // Digits alone are not enough: these 17 are too many.
    QTest::newRow("code too long") << "hicar" << "code 12345678901234567";
    QTest::newRow("audio neither on nor off") << "hicar" << "audio loud";
    QTest::newRow("unknown command") << "hicar" << "unplug";
}

void tst_LinkSim::refused()
{
    QFETCH(QString, profile);
    QFETCH(QString, command);

    QByteArray errors;
    QVERIFY(runSim(profile, { command }, &errors));
    QVERIFY2(errors.contains("link-sim: not understood: " + command.toUtf8()), errors.constData());
    // An absence cannot be polled for, since an empty list would match at once. The pause gives a
    // stray call or signal the chance to arrive before the single comparison.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(seen(), QStringList());
}

// The phone side never starts a service: the unit does when it asks for the link.
void tst_LinkSim::serviceNotRunning()
{
    QVERIFY(LinkBus::quit(QStringLiteral("com.zovrena.mirror")));
    QVERIFY(LinkBus::waitRunning(QStringLiteral("com.zovrena.mirror"), false));
    // Comes after the shutdown, so that the checks below see only what link-sim itself causes.
    LinkBus::clear();

    QByteArray errors;
    QVERIFY(runSim(QStringLiteral("mirroring"), { QStringLiteral("status linked") }, &errors));
    QVERIFY2(errors.contains("link-sim: com.zovrena.mirror does not run"), errors.constData());
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(seen(), QStringList());
    // The bus starts an activatable service when an ordinary call is addressed to it, so link-sim
    // must find out that the name is absent without calling it. Both the count of starts and the
    // name itself are checked.
    QCOMPARE(LinkBus::starts(QStringLiteral("com.zovrena.mirror")), 0);
    QVERIFY(!LinkBus::isRunning(QStringLiteral("com.zovrena.mirror")));
}

void tst_LinkSim::demoRoot_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("androidLinkType");
    QTest::addColumn<QString>("launcher");

    // The link chosen decides the default home screen too: Dashhome for type 1, Tunehome for type
    // 7.
    QTest::newRow("CarLife, the default") << QStringList() << "1" << "Dashhome";
    QTest::newRow("HiCar") << QStringList{ "--link", "hicar" } << "7" << "Tunehome";
    // A launcher named outright replaces that default and leaves the link type at 7.
    QTest::newRow("HiCar on a home screen named") << QStringList{ "--link", "hicar", "--launcher", "Clockhome" }
                                                  << "7" << "Clockhome";
    QTest::newRow("HiCar on the box") << QStringList{ "--box", "--link", "hicar" } << "7" << "Cratehome";
}

// The demo root holds the link setting and a bus configuration under which
// the six link services are the built stand-in, activatable.
void tst_LinkSim::demoRoot()
{
    QFETCH(QStringList, options);
    QFETCH(QString, androidLinkType);
    QFETCH(QString, launcher);

    const QString root = ZovTest::rootPath(QStringLiteral("/demo"));
    int exitCode = -1;
    QByteArray output, errors;
    QVERIFY(ZovTest::prepareDemoRoot(root, options, &exitCode, &output, &errors));
    QVERIFY2(exitCode == 0, (output + errors).constData());

    // Both settings are keys without a group, which QSettings looks up in the General section of
    // an INI file.
    QSettings factory(root + QStringLiteral("/data/zovcfg/FactoryConfig.ini"), QSettings::IniFormat);
    QCOMPARE(factory.value(QStringLiteral("AndroidLinkType")).toString(), androidLinkType);
    QSettings product(root + QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), QSettings::IniFormat);
    QCOMPARE(product.value(QStringLiteral("LauncherName")).toString(), launcher);

    const QString exec = ZovTest::binPath("/fake-link-service");
    for (const QString &name : LinkBus::kServices) {
        QSettings service(root + QStringLiteral("/linkbus/services/%1.service").arg(name), QSettings::IniFormat);
        QCOMPARE(service.value(QStringLiteral("D-BUS Service/Exec")).toString(), exec + QLatin1Char(' ') + name);
    }
    // A bus run with the root's configuration offers them.
    QProcess bus;
    bus.setProcessChannelMode(QProcess::MergedChannels);
    // dbus-run-session starts a bus with the given configuration, runs dbus-send on it and ends
    // the bus with that command. Listing the activatable names starts none of the services.
    bus.start(QStringLiteral("dbus-run-session"),
              { QStringLiteral("--config-file=") + root + QStringLiteral("/linkbus/session.conf"), QStringLiteral("--"),
                QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.ListActivatableNames") });
    QVERIFY(bus.waitForFinished(20000));
    const QByteArray names = bus.readAll();
    // dbus-send prints strings in double quotes; searching with them keeps a longer name from
    // matching by a part of it.
    for (const QString &name : LinkBus::kServices)
        QVERIFY2(names.contains('"' + name.toLatin1() + '"'), names.constData());
}

QTEST_GUILESS_MAIN(tst_LinkSim)

#include "tst_LinkSim.moc"
