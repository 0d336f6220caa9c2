/*
 * Checks the six proxy classes in two ways: against a list of their members through the
 * meta-object, and live against the fake services on the session bus. The data functions name a
 * proxy by a short key, which makeProxy() and kLinks turn into an object and its bus address.
 * Method calls are checked in the log that the fake writes, signals with a spy on the proxy.
 * init() ends all fakes and empties the log before each test function and row, so a test can
 * expect exactly one call.
 */
#include "LinkBusTest.h"
#include "LogCapture.h"
#include "LocalDbusServerAirPlayInterface.h"
#include "LocalDbusServerAndroidCarlifeInterface.h"
#include "LocalDbusServerAutoInterface.h"
#include "LocalDbusServerCarplayInterface.h"
#include "LocalDbusServerECLinkInterface.h"
#include "LocalDbusServerMirrorInterface.h"
#include "TestHostApp.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The six service proxies: their members as declared, and that each method
// reaches the service and each bus signal comes out of the proxy.
class tst_LinkDbusInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void declaredMembers_data();
    void declaredMembers();
    void methodReachesService_data();
    void methodReachesService();
    void signalComesOutOfProxy_data();
    void signalComesOutOfProxy();

private:
    LogCapture *m_log = nullptr;
};

namespace {

// Where one service is reached. The proxies are built from service and path, while interface is
// what each proxy must report by itself.
struct Link {
    QString service;
    QString path;
    QString interface;
};

const QMap<QString, Link> kLinks = {
    { "carplay", { "com.vyrnetic.carplay", "/com/vyrnetic/carplay", "Local.DbusServer.Carplay" } },
    { "carlife", { "com.zovrena.carlife", "/com/zovrena/carlife", "Local.DbusServer.ZOVCarLife" } },
    { "auto", { "com.vyrnetic.auto", "/com/vyrnetic/auto", "Local.DbusServer.Auto" } },
    { "eclink", { "com.vyrnetic.eclink", "/com/vyrnetic/eclink", "Local.DbusServer.ECLink" } },
    { "mirror", { "com.zovrena.mirror", "/com/zovrena/mirror", "Local.DbusServer.ZOVMirror" } },
    { "airplay", { "com.zovrena.airplay", "/com/zovrena/airplay", "Local.DbusServer.AirPlay" } },
};

// Any key but the first five gives the AirPlay proxy, and a key that is not in kLinks gives it an
// empty address. A new service therefore needs an entry in kLinks and a branch here.
std::unique_ptr<QDBusAbstractInterface> makeProxy(const QString &key)
{
    const Link link = kLinks.value(key);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (key == QLatin1String("carplay"))
        return std::make_unique<LocalDbusServerCarplayInterface>(link.service, link.path, bus, nullptr);
    if (key == QLatin1String("carlife"))
        return std::make_unique<LocalDbusServerAndroidCarlifeInterface>(link.service, link.path, bus, nullptr);
    if (key == QLatin1String("auto"))
        return std::make_unique<LocalDbusServerAutoInterface>(link.service, link.path, bus, nullptr);
    if (key == QLatin1String("eclink"))
        return std::make_unique<LocalDbusServerECLinkInterface>(link.service, link.path, bus, nullptr);
    if (key == QLatin1String("mirror"))
        return std::make_unique<LocalDbusServerMirrorInterface>(link.service, link.path, bus, nullptr);
    return std::make_unique<LocalDbusServerAirPlayInterface>(link.service, link.path, bus, nullptr);
}

QMetaMethod findMember(const QMetaObject *meta, const QString &name)
{
    // Starting at methodOffset() leaves out the members inherited from QObject and
    // QDBusAbstractInterface. The first match by name wins, so overloads could not be told apart.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (QString::fromLatin1(meta->method(i).name()) == name)
            return meta->method(i);
    }
    // The default object is invalid; callers check isValid() before they use it.
    return QMetaMethod();
}

} // namespace

void tst_LinkDbusInterfaces::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_log = new LogCapture;
    m_log->install(LogCapture::ForwardAll);
}

void tst_LinkDbusInterfaces::init()
{
    QVERIFY(LinkBus::killAll());
    // killAll() empties the log before it waits for the processes to end, so this drops whatever
    // was written during the wait.
    LinkBus::clear();
}

void tst_LinkDbusInterfaces::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
    QCOMPARE(LinkBus::runningProcesses(), 0);
    delete m_log;
    m_log = nullptr;
}

// Members are written as the meta-object spells them: a kind prefix added by the test, then the
// normalised signature with types only and no spaces. The order within a row does not matter, as
// both sides are sorted before they are compared.
void tst_LinkDbusInterfaces::declaredMembers_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QStringList>("members");

    const QString status = QStringLiteral("signal onLinkStatusChange(int,int)");
    const QString touchSignal = QStringLiteral("signal onTouchStatusChange(int,int,int,int,int)");
    const QString linkStatus = QStringLiteral("method requestLinkStatus(int,int)");
    const QString touch = QStringLiteral("method requestTouchStatus(int,int,QString)");
    const QString action = QStringLiteral("method requestTouchAction(uint,uint,uint)");
    const QString wheel = QStringLiteral("method requestWheelStatus(int,int,int)");
    const QString key = QStringLiteral("method requestKeyValue(int)");
    // A method despite its name: the client calls it on the service, and a proxy that declared it
    // as a signal would fail the comparison.
    const QString exit = QStringLiteral("method onExitSignal()");

    QTest::newRow("carplay") << "carplay" << QStringList {
        status, touchSignal, QStringLiteral("signal onLinkDateTime(int,qlonglong)"),
        linkStatus, touch, wheel, key, QStringLiteral("method requestSetPhoneBTAddr(int,QString,int)") };
    QTest::newRow("mirror") << "mirror" << QStringList {
        status, exit, QStringLiteral("method releaseAudioSource(int)"), key, linkStatus, touch, action };
    QTest::newRow("carlife") << "carlife" << QStringList {
        status, QStringLiteral("signal onLinkDialNumber(int,QString)"), exit, key, linkStatus, touch,
        action, wheel, QStringLiteral("method setConnectIp(QString,QString)"),
        QStringLiteral("method setUSBVendorInfo(uint,uint)") };
    QTest::newRow("auto") << "auto" << QStringList { status, touchSignal, linkStatus, touch, wheel, key };
    QTest::newRow("eclink") << "eclink" << QStringList {
        status, QStringLiteral("signal onLinkChangeBT(int,bool)"),
        QStringLiteral("signal onLinkDialNumber(int,int,QString)"),
        QStringLiteral("signal onLinkAppInfo(int,QString,QString,QString)"),
        exit, key, linkStatus, touch, wheel };
    QTest::newRow("airplay") << "airplay" << QStringList { status, linkStatus, touch, wheel, key };
}

void tst_LinkDbusInterfaces::declaredMembers()
{
    QFETCH(QString, proxy);
    QFETCH(QStringList, members);

    const auto object = makeProxy(proxy);
    QCOMPARE(object->interface(), kLinks.value(proxy).interface);
    QCOMPARE(object->service(), kLinks.value(proxy).service);
    QCOMPARE(object->path(), kLinks.value(proxy).path);

    const QMetaObject *meta = object->metaObject();
    // The proxy must derive directly from QDBusAbstractInterface. With a class in between, the
    // loop below would miss the members declared there.
    QCOMPARE(meta->superClass(), &QDBusAbstractInterface::staticMetaObject);
    QStringList signalList;
    QStringList methodList;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            signalList.append(QStringLiteral("signal ") + QString::fromLatin1(method.methodSignature()));
        } else {
            // Every member that is not a signal must return an empty pending reply, so a plain
            // void slot fails here.
            QCOMPARE(QByteArray(method.typeName()), QByteArray("QDBusPendingReply<>"));
            methodList.append(QStringLiteral("method ") + QString::fromLatin1(method.methodSignature()));
        }
    }
    // The generator lists each kind by name.
    QStringList expectedSignals;
    QStringList expectedMethods;
    // Picks the target list by prefix: "signal onLinkStatusChange(int,int)" goes to the signals,
    // "method requestKeyValue(int)" to the methods. The prefix stays on the text, as it does in
    // the lists read from the proxy.
    for (const QString &member : members)
        (member.startsWith(QLatin1String("signal")) ? expectedSignals : expectedMethods).append(member);
    // Sorting removes the declaration order from the comparison, but a missing, extra or repeated
    // member still shows.
    expectedSignals.sort();
    expectedMethods.sort();
    signalList.sort();
    methodList.sort();
    QCOMPARE(signalList, expectedSignals);
    QCOMPARE(methodList, expectedMethods);
}

// The signature column holds D-Bus type codes as they arrive at the service: i for a 32-bit
// integer, u for an unsigned one, s for a string. The first loop gives three rows for each of the
// six proxies, 18 in all; the later ones cover members that only some proxies have.
void tst_LinkDbusInterfaces::methodReachesService_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QVariantList>("args");

    const QString xml = QStringLiteral("<TouchEvent/>");
    for (const char *proxy : { "carplay", "carlife", "auto", "eclink", "mirror", "airplay" }) {
        QTest::addRow("%s requestLinkStatus", proxy) << QString::fromLatin1(proxy) << "requestLinkStatus" << "ii" << QVariantList{ 5, 24 };
        QTest::addRow("%s requestTouchStatus", proxy) << QString::fromLatin1(proxy) << "requestTouchStatus" << "iis" << QVariantList{ 2, 1, xml };
        QTest::addRow("%s requestKeyValue", proxy) << QString::fromLatin1(proxy) << "requestKeyValue" << "i" << QVariantList{ 3 };
    }
    for (const char *proxy : { "carplay", "carlife", "auto", "eclink", "airplay" })
        QTest::addRow("%s requestWheelStatus", proxy) << QString::fromLatin1(proxy) << "requestWheelStatus" << "iii" << QVariantList{ 6, 0, 1 };
    for (const char *proxy : { "carlife", "mirror" })
        QTest::addRow("%s requestTouchAction", proxy) << QString::fromLatin1(proxy) << "requestTouchAction" << "uuu" << QVariantList{ 1u, 800u, 480u };
    // A call without arguments has an empty signature.
    for (const char *proxy : { "carlife", "eclink", "mirror" })
        QTest::addRow("%s onExitSignal", proxy) << QString::fromLatin1(proxy) << "onExitSignal" << "" << QVariantList{};
    QTest::newRow("mirror releaseAudioSource") << "mirror" << "releaseAudioSource" << "i" << QVariantList{ 2 };
    QTest::newRow("carlife setConnectIp") << "carlife" << "setConnectIp" << "ss" << QVariantList{ "10.0.0.2", "wlan0" };
    QTest::newRow("carlife setUSBVendorInfo") << "carlife" << "setUSBVendorInfo" << "uu" << QVariantList{ 0x18d1u, 0x4ee2u };
    QTest::newRow("carplay requestSetPhoneBTAddr") << "carplay" << "requestSetPhoneBTAddr" << "isi" << QVariantList{ 7, "AA:BB:CC:DD:EE:FF", 0 };
}

// The service is not started beforehand: the call itself has to bring it up by bus activation,
// which is part of what is tested.
void tst_LinkDbusInterfaces::methodReachesService()
{
    QFETCH(QString, proxy);
    QFETCH(QString, member);
    QFETCH(QString, signature);
    QFETCH(QVariantList, args);

    const auto object = makeProxy(proxy);
    const QMetaMethod method = findMember(object->metaObject(), member);
    QVERIFY(method.isValid());
    QCOMPARE(method.parameterCount(), args.size());

    // The conversion below changes the values in place, so it works on a copy, and args stays as
    // the expected content of the log.
    QVariantList typed = args;
    // The longest row has three arguments; a longer one needs more slots here and in the invoke
    // call. Slots left at their default mark the end of the argument list.
    QGenericArgument generic[3];
    for (int i = 0; i < typed.size(); ++i) {
        // invoke() compares type names exactly and converts nothing, so each value must already
        // have the parameter's type.
        QVERIFY(typed[i].convert(method.parameterType(i)));
        // Holds only pointers into typed, which must therefore not change until invoke() has
        // returned.
        generic[i] = QGenericArgument(typed[i].typeName(), typed[i].constData());
    }
    QDBusPendingReply<> reply;
    // A direct call is needed for the return value; a queued one cannot deliver it.
    QVERIFY(method.invoke(object.get(), Qt::DirectConnection,
                          Q_RETURN_ARG(QDBusPendingReply<>, reply),
                          generic[0], generic[1], generic[2]));
    // The fake logs a call before it replies, so once the reply is here the log can be read
    // without polling.
    reply.waitForFinished();
    QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));

    const Link link = kLinks.value(proxy);
    const QList<QJsonObject> calls = LinkBus::calls(link.service);
    // Control calls are not logged, so this counts only what the proxy sent.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).value(QStringLiteral("path")).toString(), link.path);
    QCOMPARE(calls.at(0).value(QStringLiteral("interface")).toString(), link.interface);
    QCOMPARE(calls.at(0).value(QStringLiteral("member")).toString(), member);
    QCOMPARE(calls.at(0).value(QStringLiteral("signature")).toString(), signature);
    // The fake logs integers as numbers and text as strings, so { 1u, 800u, 480u } must come back
    // as [1,800,480].
    QCOMPARE(calls.at(0).value(QStringLiteral("args")).toArray(), QJsonArray::fromVariantList(args));
}

// The type of each value matters, not only the value: it decides the D-Bus signature of the
// emitted signal, which must match the one the proxy declares.
void tst_LinkDbusInterfaces::signalComesOutOfProxy_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("args");

    for (const char *proxy : { "carplay", "carlife", "auto", "eclink", "mirror", "airplay" })
        QTest::addRow("%s onLinkStatusChange", proxy) << QString::fromLatin1(proxy) << "onLinkStatusChange" << QVariantList{ 0, 4 };
    QTest::newRow("carplay onTouchStatusChange") << "carplay" << "onTouchStatusChange" << QVariantList{ 0, 1, 2, 3, 4 };
    // Without the cast the number would travel as a 32-bit integer and would not match the
    // qlonglong parameter.
    QTest::newRow("carplay onLinkDateTime") << "carplay" << "onLinkDateTime" << QVariantList{ 0, qlonglong(1700000000) };
    QTest::newRow("carlife onLinkDialNumber") << "carlife" << "onLinkDialNumber" << QVariantList{ 1, "10086" };
    QTest::newRow("auto onTouchStatusChange") << "auto" << "onTouchStatusChange" << QVariantList{ 5, 1, 2, 3, 4 };
    QTest::newRow("eclink onLinkChangeBT") << "eclink" << "onLinkChangeBT" << QVariantList{ 6, true };
    QTest::newRow("eclink onLinkDialNumber") << "eclink" << "onLinkDialNumber" << QVariantList{ 6, 1, "112" };
    QTest::newRow("eclink onLinkAppInfo") << "eclink" << "onLinkAppInfo" << QVariantList{ 6, "id", "1.0", "x" };
}

void tst_LinkDbusInterfaces::signalComesOutOfProxy()
{
    QFETCH(QString, proxy);
    QFETCH(QString, member);
    QFETCH(QVariantList, args);

    const Link link = kLinks.value(proxy);
    // emitSignal() refuses a service that is not running, so the fake has to be started first.
    QVERIFY(QDBusConnection::sessionBus().interface()->startService(link.service).isValid());
    const auto object = makeProxy(proxy);
    const QMetaMethod signal = findMember(object->metaObject(), member);
    QVERIFY(signal.isValid());
    // The spy must be connected before the signal is sent, because a D-Bus signal is not kept for
    // later listeners.
    QSignalSpy spy(object.get(), signal);
    QVERIFY(spy.isValid());

    QVERIFY(LinkBus::emitSignal(link.service, link.path, link.interface, member, args));
    // emitSignal() returns once the fake has replied, but the proxy emits only when the event loop
    // runs, hence the wait of up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    // The arguments must arrive unchanged and in order: the eclink row { 6, true } comes out as 6
    // and true.
    QCOMPARE(spy.at(0), args);
}

ZOV_TEST_MAIN(tst_LinkDbusInterfaces)

#include "tst_LinkDbusInterfaces.moc"
