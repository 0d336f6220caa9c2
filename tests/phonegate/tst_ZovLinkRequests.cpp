/*
 * Sends link commands, input requests and set-up calls through ZovLink and compares the bus calls
 * recorded by LinkBus with expected ones. describe() turns a recorded call into one line of text,
 * and expected() passes a JSON object of its own through the same function, so both sides share
 * one format. The data tables hold the routing: link type and request in, service and arguments
 * out, plus the types that must send nothing. Services are killed and records cleared before each
 * row, so the start counts belong to that row alone.
 */
#include "LinkBusTest.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovLink.h"
#include "ZovTestSupport.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// What the link requests put on the bus: which service, path, interface,
// method, signature and arguments, for every link type of the routing table.
class tst_ZovLinkRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void linkCommand_data();
    void linkCommand();
    void carlifeCommandsOutsideItsListAreDropped_data();
    void carlifeCommandsOutsideItsListAreDropped();
    void unsupportedLinkCommand_data();
    void unsupportedLinkCommand();
    void inputRequest_data();
    void inputRequest();
    void inputRequestForOtherTypesSendsNothing_data();
    void inputRequestForOtherTypesSendsNothing();
    void failingReplyIsLogged_data();
    void failingReplyIsLogged();
    void setUpCalls();
    void usbInfoOnlyForCarlife();

private:
    LogCapture *m_log = nullptr;
};

namespace {

const QString kCarplay = QStringLiteral("com.vyrnetic.carplay");
const QString kCarlife = QStringLiteral("com.zovrena.carlife");
const QString kAuto = QStringLiteral("com.vyrnetic.auto");
const QString kEclink = QStringLiteral("com.vyrnetic.eclink");
const QString kMirror = QStringLiteral("com.zovrena.mirror");
const QString kAirplay = QStringLiteral("com.zovrena.airplay");

// The object path follows from the service name: com.vyrnetic.auto becomes /com/vyrnetic/auto. The
// copy is needed because replace() changes the string it is called on.
QString pathOf(const QString &service)
{
    return QLatin1Char('/') + QString(service).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// Interface names don't follow from the service names, so they are listed. A service that matches
// no line gets the AirPlay interface, so a new service needs a line of its own here.
QString interfaceOf(const QString &service)
{
    if (service == kCarplay) return QStringLiteral("Local.DbusServer.Carplay");
    if (service == kCarlife) return QStringLiteral("Local.DbusServer.ZOVCarLife");
    if (service == kAuto) return QStringLiteral("Local.DbusServer.Auto");
    if (service == kEclink) return QStringLiteral("Local.DbusServer.ECLink");
    if (service == kMirror) return QStringLiteral("Local.DbusServer.ZOVMirror");
    return QStringLiteral("Local.DbusServer.AirPlay");
}

// One recorded call as "path interface member signature [args]".
QString describe(const QJsonObject &call)
{
    // Key value 2 for CarPlay reads "/com/vyrnetic/carplay Local.DbusServer.Carplay
    // requestKeyValue i [2]". JSON numbers don't tell signed from unsigned, so the signature is
    // what separates "iii" from "uuu". Passing the parts to one arg() call keeps a percent sign
    // inside an argument from being taken for a placeholder.
    return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(call.value(QStringLiteral("path")).toString(),
                 call.value(QStringLiteral("interface")).toString(),
                 call.value(QStringLiteral("member")).toString(),
                 call.value(QStringLiteral("signature")).toString(),
                 QString::fromUtf8(QJsonDocument(call.value(QStringLiteral("args")).toArray())
                                           .toJson(QJsonDocument::Compact)));
}

// Path and interface are derived from the service, so a row names just the service, member,
// signature and arguments.
QString expected(const QString &service, const QString &member, const QString &signature,
                 const QVariantList &args)
{
    return describe({ { QStringLiteral("path"), pathOf(service) },
                      { QStringLiteral("interface"), interfaceOf(service) },
                      { QStringLiteral("member"), member },
                      { QStringLiteral("signature"), signature },
                      { QStringLiteral("args"), QJsonArray::fromVariantList(args) } });
}

// Keeps the recorded order, so comparing two lists checks the sequence and the number of calls as
// well as their content.
QStringList describeAll(const QList<QJsonObject> &calls)
{
    QStringList list;
    for (const QJsonObject &call : calls)
        list.append(describe(call));
    return list;
}

// One touch point, index 0 with state 1 at 120, 45. Its line breaks and angle brackets have to
// reach the service unchanged, because the text is compared as a whole.
const QString kTouchDocument = QStringLiteral(
        "<TouchEvent>\n <TouchPoint>\n  <Index:0>\n   <State>1</State>\n   <X>120</X>\n"
        "   <Y>45</Y>\n  </Index:0>\n </TouchPoint>\n</TouchEvent>\n");

} // namespace

void tst_ZovLinkRequests::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which would otherwise each fail for
    // want of a bus.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_log = new LogCapture;
    m_log->install(LogCapture::ForwardAll);
}

void tst_ZovLinkRequests::init()
{
    // A service still running from the previous row would not be started again, and the checks for
    // exactly one start would fail. Killing comes before clearing so that the old services can't
    // add to the fresh records.
    QVERIFY(LinkBus::killAll());
    LinkBus::clear();
    LogCapture::clear();
}

void tst_ZovLinkRequests::cleanup()
{
    // The next row gets a new client that has not yet started or seen a service.
    delete gLink;
}

void tst_ZovLinkRequests::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
    QCOMPARE(LinkBus::runningProcesses(), 0);
    delete m_log;
    m_log = nullptr;
}

// The sent type and command have their own columns because a handler may translate what it was
// given. The handler line is a regular expression, and startsService tells whether the client logs
// a StartService line of its own.
void tst_ZovLinkRequests::linkCommand_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("sentType");
    QTest::addColumn<int>("sentCommand");
    QTest::addColumn<QString>("handlerLine");    // pattern
    QTest::addColumn<bool>("startsService");

    // The dollar sign ends the pattern right after the command, so 3 doesn't also match 30.
    const QString carplay = QStringLiteral("^============== requestCarplayHandler ================ %1$");
    const QString carplayW = QStringLiteral("^============== requestCarplayWirelessHandler ================ %1$");
    const QString carlife = QStringLiteral("^==================== requestCarlifeHandler=================== %1$");
    const QString mirror = QStringLiteral("^requestMirrorHandler %1$");
    const QString autoLine = QStringLiteral("^====================== requestAutoHandler ====================== %1$");
    // This pattern and the next are left open at the end, since the text of a QDBusError follows
    // the command.
    const QString eclink = QStringLiteral("^==================== requestECLinkHandler=================== %1 QDBusError");
    const QString airplay = QStringLiteral("^==================== requestAirPlayHandler=================== %1 QDBusError");

    QTest::newRow("0 CarPlay")          << 0   << 3  << kCarplay << 0   << 3  << carplay.arg(3)   << true;
    QTest::newRow("7 CarPlay wireless") << 7   << 14 << kCarplay << 7   << 14 << carplayW.arg(14) << true;
    // CarLife rows expect no StartService line, yet linkCommand() still counts one start of the
    // service: it is brought up by the call itself.
    QTest::newRow("1 CarLife 3")        << 1   << 3  << kCarlife << 1   << 3  << carlife.arg(3)   << false;
    QTest::newRow("1 CarLife 6")        << 1   << 6  << kCarlife << 1   << 6  << carlife.arg(6)   << false;
    QTest::newRow("244 CarLife 7")      << 244 << 7  << kCarlife << 244 << 7  << carlife.arg(7)   << false;
    QTest::newRow("1 CarLife 8")        << 1   << 8  << kCarlife << 1   << 8  << carlife.arg(8)   << false;
    // CarLife gets 24 as 8. The handler line still shows 24, because it logs the command as
    // requested.
    QTest::newRow("244 CarLife 24 as 8") << 244 << 24 << kCarlife << 244 << 8 << carlife.arg(24)  << false;
    QTest::newRow("2 mirroring")        << 2   << 15 << kMirror  << 2   << 15 << mirror.arg(15)   << true;
    QTest::newRow("243 mirroring")      << 243 << 7  << kMirror  << 243 << 7  << mirror.arg(7)    << true;
    // Auto, unlike CarLife, sends 24 on unchanged.
    QTest::newRow("5 Auto 24")          << 5   << 24 << kAuto    << 5   << 24 << autoLine.arg(24) << true;
    QTest::newRow("11 Auto wireless 24") << 11 << 24 << kAuto    << 11  << 24 << autoLine.arg(24) << true;
    QTest::newRow("11 Auto wireless 6") << 11  << 6  << kAuto    << 11  << 6  << autoLine.arg(6)  << true;
    QTest::newRow("6 ECLink")           << 6   << 7  << kEclink  << 6   << 7  << eclink.arg(7)    << true;
    QTest::newRow("240 AirPlay")        << 240 << 3  << kAirplay << 240 << 3  << airplay.arg(3)   << true;
    QTest::newRow("241 AirPlay second") << 241 << 7  << kAirplay << 241 << 7  << airplay.arg(7)   << true;
}

void tst_ZovLinkRequests::linkCommand()
{
    QFETCH(int, linkType);
    QFETCH(int, command);
    QFETCH(QString, service);
    QFETCH(int, sentType);
    QFETCH(int, sentCommand);
    QFETCH(QString, handlerLine);
    QFETCH(bool, startsService);

    ZovLink *link = ZovLink::instance();
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("requestLinkStatus %1 %2").arg(linkType).arg(command)));
    // Both messages are registered before the request; Qt Test fails the row if either of them
    // doesn't appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(handlerLine));
    link->requestLinkStatus(linkType, command);

    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink StartService: \"%1\"").arg(service)),
             startsService ? 1 : 0);
    // The link command doesn't wait for its reply, so the record may come later. The count covers
    // all services, so a call to a wrong one is noticed as well.
    QTRY_COMPARE_WITH_TIMEOUT(LinkBus::calls().size(), 1, 10000);
    // value(0) gives an empty object when this service has no call, which ends in a readable
    // mismatch instead of an out-of-range access.
    QCOMPARE(describe(LinkBus::calls(service).value(0)),
             expected(service, QStringLiteral("requestLinkStatus"), QStringLiteral("ii"),
                      { sentType, sentCommand }));
    QCOMPARE(LinkBus::starts(service), 1);
    // Together with the line above: the expected service was started once and no other was
    // started.
    QCOMPARE(LinkBus::starts(), 1);
}

void tst_ZovLinkRequests::carlifeCommandsOutsideItsListAreDropped_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("command");
    // The linkCommand() rows show CarLife accepting 3, 6, 7, 8 and 24. The values here lie outside
    // that list, two of them right beside it: 5 next to 6, and 25 next to 24.
    QTest::newRow("1 14") << 1 << 14;
    QTest::newRow("244 0") << 244 << 0;
    QTest::newRow("1 5") << 1 << 5;
    QTest::newRow("244 25") << 244 << 25;
}

void tst_ZovLinkRequests::carlifeCommandsOutsideItsListAreDropped()
{
    QFETCH(int, linkType);
    QFETCH(int, command);

    ZovLink *link = ZovLink::instance();
    link->requestLinkStatus(linkType, command);
    // The handler logs the command before dropping it, so the line appears once even though the
    // command is not sent.
    QCOMPARE(LogCapture::count(QStringLiteral("==================== requestCarlifeHandler=================== %1")
                                       .arg(command)), 1);
    // A waited-for call behind it: anything sent before would be ahead of it.
    link->requestKeyValue(linkType, 3);
    // If the command had gone out, it would stand in front of the key request and the list would
    // have two entries.
    QCOMPARE(describeAll(LinkBus::calls()),
             QStringList { expected(kCarlife, QStringLiteral("requestKeyValue"), QStringLiteral("i"), { 3 }) });
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
}

void tst_ZovLinkRequests::unsupportedLinkCommand_data()
{
    QTest::addColumn<int>("linkType");
    // HiCar's types 9 and 16 are known to the client but have no bus service, so they are turned
    // down just like the unassigned numbers below.
    QTest::newRow("9 HiCar") << 9;
    QTest::newRow("16 HiCar second") << 16;
    QTest::newRow("3") << 3;
    QTest::newRow("242") << 242;
    QTest::newRow("255") << 255;
}

void tst_ZovLinkRequests::unsupportedLinkCommand()
{
    QFETCH(int, linkType);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("unsupport command: %1 24").arg(linkType)));
    ZovLink::instance()->requestLinkStatus(linkType, 24);
    // Leaves time for a call sent without waiting to be recorded.
    QTest::qWait(200);
    QCOMPARE(LinkBus::calls().size(), 0);
    // Checked besides the calls, because a service could be started without getting a recorded
    // call.
    QCOMPARE(LinkBus::starts(), 0);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
}

void tst_ZovLinkRequests::inputRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QVariantList>("args");

    const QString touch = QStringLiteral("requestTouchStatus");
    // Touch requests carry the link type, so the service can tell 1 from 244. The 2 and the
    // document are the fixed values of sendInput().
    QTest::newRow("touch 1 CarLife")    << "touch" << 1   << kCarlife << touch << "iis" << QVariantList{ 1, 2, kTouchDocument };
    QTest::newRow("touch 244 CarLife")  << "touch" << 244 << kCarlife << touch << "iis" << QVariantList{ 244, 2, kTouchDocument };
    QTest::newRow("touch 2 mirroring")  << "touch" << 2   << kMirror  << touch << "iis" << QVariantList{ 2, 2, kTouchDocument };
    QTest::newRow("touch 5 Auto")       << "touch" << 5   << kAuto    << touch << "iis" << QVariantList{ 5, 2, kTouchDocument };
    QTest::newRow("touch 11 Auto")      << "touch" << 11  << kAuto    << touch << "iis" << QVariantList{ 11, 2, kTouchDocument };
    QTest::newRow("touch 6 ECLink")     << "touch" << 6   << kEclink  << touch << "iis" << QVariantList{ 6, 2, kTouchDocument };
    QTest::newRow("touch 7 CarPlay")    << "touch" << 7   << kCarplay << touch << "iis" << QVariantList{ 7, 2, kTouchDocument };

    const QString action = QStringLiteral("requestTouchAction");
    // Touch actions carry no link type: both CarLife types send the same three unsigned numbers,
    // and just the service shows the routing.
    QTest::newRow("action 1 CarLife")   << "action" << 1   << kCarlife << action << "uuu" << QVariantList{ 3, 640, 360 };
    QTest::newRow("action 244 CarLife") << "action" << 244 << kCarlife << action << "uuu" << QVariantList{ 3, 640, 360 };
    QTest::newRow("action 2 mirroring") << "action" << 2   << kMirror  << action << "uuu" << QVariantList{ 3, 640, 360 };

    const QString wheel = QStringLiteral("requestWheelStatus");
    // The -2 makes sure that a negative value survives the trip, which the signed signature "iii"
    // allows.
    QTest::newRow("wheel 0 CarPlay")    << "wheel" << 0   << kCarplay << wheel << "iii" << QVariantList{ 0, 1, -2 };
    QTest::newRow("wheel 7 CarPlay")    << "wheel" << 7   << kCarplay << wheel << "iii" << QVariantList{ 7, 1, -2 };
    QTest::newRow("wheel 1 CarLife")    << "wheel" << 1   << kCarlife << wheel << "iii" << QVariantList{ 1, 1, -2 };
    QTest::newRow("wheel 244 CarLife")  << "wheel" << 244 << kCarlife << wheel << "iii" << QVariantList{ 244, 1, -2 };
    QTest::newRow("wheel 5 Auto")       << "wheel" << 5   << kAuto    << wheel << "iii" << QVariantList{ 5, 1, -2 };
    QTest::newRow("wheel 11 Auto")      << "wheel" << 11  << kAuto    << wheel << "iii" << QVariantList{ 11, 1, -2 };
    QTest::newRow("wheel 6 ECLink")     << "wheel" << 6   << kEclink  << wheel << "iii" << QVariantList{ 6, 1, -2 };

    const QString key = QStringLiteral("requestKeyValue");
    // The argument is the key value alone, so the 2 is the same in each row, whatever the link
    // type.
    QTest::newRow("key 1 CarLife")      << "key" << 1   << kCarlife << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 244 CarLife")    << "key" << 244 << kCarlife << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 2 mirroring")    << "key" << 2   << kMirror  << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 5 Auto")         << "key" << 5   << kAuto    << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 11 Auto")        << "key" << 11  << kAuto    << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 6 ECLink")       << "key" << 6   << kEclink  << key << "i" << QVariantList{ 2 };
    QTest::newRow("key 7 CarPlay")      << "key" << 7   << kCarplay << key << "i" << QVariantList{ 2 };
}

namespace {

// Shared by three tests. The numbers sent here are repeated in the args column of
// inputRequest_data(), so change both together. A word other than touch, action or wheel is sent
// as a key request.
void sendInput(ZovLink *link, const QString &request, int linkType)
{
    if (request == QLatin1String("touch"))
        link->requestTouchStatus(linkType, 2, kTouchDocument);
    else if (request == QLatin1String("action"))
        link->requestTouchAction(linkType, 3, 640, 360);
    else if (request == QLatin1String("wheel"))
        link->requestWheelStatus(linkType, 1, -2);
    else
        link->requestKeyValue(linkType, 2);
}

} // namespace

void tst_ZovLinkRequests::inputRequest()
{
    QFETCH(QString, request);
    QFETCH(int, linkType);
    QFETCH(QString, service);
    QFETCH(QString, member);
    QFETCH(QString, signature);
    QFETCH(QVariantList, args);

    // Wheel and key requests log one line on entry and one with the result; for touch and action
    // no line is expected here.
    if (request == QLatin1String("wheel")) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("requestWheelStatus %1 1 -2").arg(linkType)));
        QTest::ignoreMessage(QtDebugMsg, "requestWheelStatus true");
    } else if (request == QLatin1String("key")) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Link::requestKeyValue %1 2").arg(linkType)));
        QTest::ignoreMessage(QtDebugMsg, "requestKeyValue true");
    }
    sendInput(ZovLink::instance(), request, linkType);

    // The request waited for the reply: the call is there already.
    QCOMPARE(describeAll(LinkBus::calls()), QStringList { expected(service, member, signature, args) });
    // Input requests don't go through StartService, not even for services whose link commands do.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
    // The failure lines in failingReplyIsLogged_data() begin with these words, so a count of 0
    // means that no request failed.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("method call")), 0);
}

void tst_ZovLinkRequests::inputRequestForOtherTypesSendsNothing_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("linkType");

    // Type 243 takes link commands for mirroring but no input, and CarPlay touch works for 7 but
    // not for 0. The row names come out as "touch 0", "touch 9" and so on.
    for (int type : { 0, 9, 16, 240, 241, 243, 3 })
        QTest::addRow("touch %d", type) << "touch" << type;
    // Touch actions belong to CarLife and plain mirroring, so even Auto and ECLink, which take
    // touch documents, are listed here.
    for (int type : { 0, 5, 6, 7, 11, 243, 240, 9 })
        QTest::addRow("action %d", type) << "action" << type;
    // Mirroring type 2 takes touches and keys but no wheel, while CarPlay type 0 is absent because
    // it does take the wheel.
    for (int type : { 2, 243, 240, 241, 9, 16 })
        QTest::addRow("wheel %d", type) << "wheel" << type;
    for (int type : { 0, 240, 241, 243, 9, 16 })
        QTest::addRow("key %d", type) << "key" << type;
}

void tst_ZovLinkRequests::inputRequestForOtherTypesSendsNothing()
{
    QFETCH(QString, request);
    QFETCH(int, linkType);

    sendInput(ZovLink::instance(), request, linkType);
    // A short wait, so that a call sent without waiting for its reply would still be seen.
    QTest::qWait(50);
    QCOMPARE(LinkBus::calls().size(), 0);
    QCOMPARE(LinkBus::starts(), 0);
    // Nor may a success line appear for a request that was never sent.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("requestWheelStatus true")), 0);
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("requestKeyValue true")), 0);
}

void tst_ZovLinkRequests::failingReplyIsLogged_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QString>("failureLine");

    QTest::newRow("touch")  << "touch"  << 5 << "method call requestTouchStatus failed";
    QTest::newRow("action") << "action" << 2 << "method call requestTouchStatus failed";
    QTest::newRow("wheel")  << "wheel"  << 6 << "method call requestWheelStatus failed";
    QTest::newRow("key")    << "key"    << 1 << "method call requestKeyValue failed";
}

void tst_ZovLinkRequests::failingReplyIsLogged()
{
    QFETCH(QString, request);
    QFETCH(int, linkType);
    QFETCH(QString, failureLine);

    ZovLink *link = ZovLink::instance();
    link->checkServiceRunningState(linkType);
    // Covers just the four types in the data rows: 5, 2, 6, and 1 as the remaining case. A row
    // with another type needs its service added here.
    const QString service = linkType == 5 ? kAuto : linkType == 2 ? kMirror : linkType == 6 ? kEclink : kCarlife;
    // The error has to be in place before the request is sent, since the reply to that request is
    // what the client logs.
    QVERIFY(LinkBus::setReplyError(service, QStringLiteral("com.zovtest.Error.Refused"),
                                   QStringLiteral("link not ready")));

    // The line must hold the failure text, the error name and the message in this order. The
    // doubled backslashes make the dots of the error name literal.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            QStringLiteral("^%1 .*com\\.zovtest\\.Error\\.Refused.*link not ready").arg(failureLine)));
    sendInput(link, request, linkType);
    // A refused call still counts as received. It can be checked at once because input requests
    // wait for their reply.
    QCOMPARE(LinkBus::calls(service).size(), 1);
}

void tst_ZovLinkRequests::setUpCalls()
{
    ZovLink *link = ZovLink::instance();

    QTest::ignoreMessage(QtDebugMsg, "ZovLink StartService: \"com.zovrena.carlife\"");
    link->setCarlifeWifiConnectInfo(QStringLiteral("192.168.43.1"), QStringLiteral("wlan0"));
    // Waiting for each call before making the next one fixes the order in which the list below
    // expects them.
    QTRY_COMPARE_WITH_TIMEOUT(LinkBus::calls(kCarlife).size(), 1, 10000);

    // The leading 1 is the link type; it picks the service and is not sent. The other two numbers
    // travel as unsigned values and appear in the JSON text in decimal, as [6353,20194].
    link->setUSBConnectInfo(1, 0x18d1, 0x4ee2);
    QTRY_COMPARE_WITH_TIMEOUT(LinkBus::calls(kCarlife).size(), 2, 10000);

    QTest::ignoreMessage(QtDebugMsg, "ZovLink StartService: \"com.vyrnetic.carplay\"");
    QTest::ignoreMessage(QtDebugMsg, "requestSetPhoneBTAddr 7 \"11:22:33:AA:BB:CC\" 1");
    // The caller passes the address and the 1; the client puts link type 7, wireless CarPlay, in
    // front of them.
    link->setCarplayPhoneBTAddr(QStringLiteral("11:22:33:AA:BB:CC"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(LinkBus::calls(kCarplay).size(), 1, 10000);

    QCOMPARE(describeAll(LinkBus::calls(kCarlife)), QStringList({
            expected(kCarlife, QStringLiteral("setConnectIp"), QStringLiteral("ss"),
                     { QStringLiteral("192.168.43.1"), QStringLiteral("wlan0") }),
            expected(kCarlife, QStringLiteral("setUSBVendorInfo"), QStringLiteral("uu"),
                     { 0x18d1, 0x4ee2 }) }));
    QCOMPARE(describeAll(LinkBus::calls(kCarplay)), QStringList({
            expected(kCarplay, QStringLiteral("requestSetPhoneBTAddr"), QStringLiteral("isi"),
                     { 7, QStringLiteral("11:22:33:AA:BB:CC"), 1 }) }));
    // Two calls but one start: the second CarLife call reached the service that the first one had
    // brought up.
    QCOMPARE(LinkBus::starts(kCarlife), 1);
    QCOMPARE(LinkBus::starts(kCarplay), 1);
}

void tst_ZovLinkRequests::usbInfoOnlyForCarlife()
{
    ZovLink *link = ZovLink::instance();
    // Type 244 shares the CarLife service for commands and input, but its USB information is not
    // passed on; neither is that of CarPlay type 0.
    link->setUSBConnectInfo(244, 0x18d1, 0x4ee2);
    link->setUSBConnectInfo(0, 0x05ac, 0x12a8);
    // The set-up calls don't wait for a reply, so a stray one needs time to be recorded.
    QTest::qWait(200);
    QCOMPARE(LinkBus::calls().size(), 0);
    QCOMPARE(LinkBus::starts(), 0);
}

// The include that follows is needed because the Q_OBJECT class is declared in a source file, not
// in a header.
ZOV_TEST_MAIN(tst_ZovLinkRequests)

#include "tst_ZovLinkRequests.moc"
