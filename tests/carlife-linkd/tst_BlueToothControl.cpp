/*
 * Drives the one BlueToothControl object and compares the commands the fake phone records with the
 * expected text, field by field. The link is made once in initTestCase(); init() clears the
 * recorded calls and both Bluetooth files but not the object, which keeps its address and PIN from
 * test to test. Qt Test runs the slots in the order they are declared, and the first test depends
 * on that.
 */
#include "BlueToothControl.h"
#include "CarLifeFakePhone.h"
#include "CCarLifeLib.h"
#include "LogCapture.h"
#include "ZovTestSupport.h"

#include <QTest>

class tst_BlueToothControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Must stay ahead of the tests that call configMDBT(): the object is shared, and an address
    // set earlier would show up in place of the empty one.
    void hfpBeforeConfigCarriesEmptyAddress();
    void request98WithoutFiles();
    void request99WithFiles();
    void pairStatus();
    void identifyAndSetters();
    void secretsNeverLogged();

private:
    static std::string fields(const std::string &op, int index = 0);
    LogCapture m_log;
};

// Gives the fields of the recorded call of op at index, counted from 0. With too few calls it
// returns a fixed text, so a command that was not sent shows up as a mismatch and not as an
// exception from at().
std::string tst_BlueToothControl::fields(const std::string &op, int index)
{
    const auto calls = CarLifeFakePhone::calls(op);
    return int(calls.size()) > index ? calls.at(size_t(index)).fields : std::string("<none>");
}

void tst_BlueToothControl::initTestCase()
{
    m_log.install();
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    QCOMPARE(CCarLifeLibH::CCarLifeLib::getInstance()->connectionSetup(), 0);
}

void tst_BlueToothControl::init()
{
    CarLifeFakePhone::clearCalls();
    // readBluetoothFiles() reads these two, so a file left by one test would feed the next.
    QFile::remove(ZovTest::rootPath("/tmp/bluetoothpin"));
    QFile::remove(ZovTest::rootPath("/tmp/bluetoothaddress"));
}

void tst_BlueToothControl::hfpBeforeConfigCarriesEmptyAddress()
{
    BlueToothControl::instance()->sendHfpIndication(1, "10086");
    QCOMPARE(fields("cmdBtHfpIndication"), std::string("state=1\nphoneNumber=10086\nphoneName=\naddress=\n"));
    QVERIFY(m_log.contains(QStringLiteral("ret  = 0 bt hfp indication \r\n")));
}

void tst_BlueToothControl::request98WithoutFiles()
{
    // Filled beforehand to show that missing files empty both strings and do not leave them as
    // they were.
    std::string address = "x", pin = "y";
    BlueToothControl::readBluetoothFiles(&address, &pin);
    QCOMPARE(address, std::string());
    QCOMPARE(pin, std::string());
    BlueToothControl::instance()->configMDBT(address, pin, false);
    const auto calls = CarLifeFakePhone::calls();
    // Two commands go out in this order even without an address: the features, then the identify
    // request. The flag false gives 0 for both features; true in the next test gives 1.
    QCOMPARE(int(calls.size()), 2);
    QCOMPARE(calls.at(0).op, std::string("cmdFeatureConfigResponse"));
    QCOMPARE(calls.at(0).fields, std::string("count=2\nBLUETOOTH_AUTO_PAIR=0\nBLUETOOTH_INTERNAL_UI=0\n"));
    QCOMPARE(calls.at(1).op, std::string("cmdBTStartIdentifyReq"));
    QCOMPARE(calls.at(1).fields, std::string("address=\n"));
    QCOMPARE(BlueToothControl::instance()->address(), std::string());
}

void tst_BlueToothControl::request99WithFiles()
{
    // The PIN is the first line without its line end; the address is the first word, with the
    // leading blanks and whatever follows it dropped.
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothpin", "4827\nsecond line\n"));
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothaddress", "  00:1A:7D:DA:71:13 extra\n"));
    std::string address, pin;
    BlueToothControl::readBluetoothFiles(&address, &pin);
    QCOMPARE(address, std::string("00:1A:7D:DA:71:13"));
    QCOMPARE(pin, std::string("4827"));
    BlueToothControl::instance()->configMDBT(address, pin, true);
    QCOMPARE(fields("cmdFeatureConfigResponse"),
             std::string("count=2\nBLUETOOTH_AUTO_PAIR=1\nBLUETOOTH_INTERNAL_UI=1\n"));
    QCOMPARE(fields("cmdBTStartIdentifyReq"), std::string("address=00:1A:7D:DA:71:13\n"));
    QCOMPARE(BlueToothControl::instance()->address(), std::string("00:1A:7D:DA:71:13"));
}

void tst_BlueToothControl::pairStatus()
{
    BlueToothControl::instance()->configMDBT("00:1A:7D:DA:71:13", "4827", true);
    // Drops what configMDBT() sent. The object still holds the address and the PIN, which the pair
    // status must carry, the PIN as both passKey and randomizer.
    CarLifeFakePhone::clearCalls();
    BlueToothControl::instance()->sendPairStatus(1, 0);
    BlueToothControl::instance()->sendPairStatus(2, 1);
    QCOMPARE(fields("cmdHUBTPairInfro", 0),
             std::string("address=00:1A:7D:DA:71:13\npassKey=4827\nhash=\nrandomizer=4827\n"
                         "uuid=00001101-0000-1000-8000-00805F9B0000\nname=CAR WL\nstatus=1\nsecondStatus=0\n"));
    // Only the end of the second call is compared. The search is case-sensitive, so "status=" does
    // not match inside "secondStatus=".
    QCOMPARE(fields("cmdHUBTPairInfro", 1).substr(fields("cmdHUBTPairInfro", 1).find("status=")),
             std::string("status=2\nsecondStatus=1\n"));
    BlueToothControl::instance()->sendHfpIndication(4, std::string());
    QCOMPARE(fields("cmdBtHfpIndication"),
             std::string("state=4\nphoneNumber=\nphoneName=\naddress=00:1A:7D:DA:71:13\n"));
}

void tst_BlueToothControl::identifyAndSetters()
{
    BlueToothControl *bt = BlueToothControl::instance();
    bt->setState(2);
    bt->setName("CAR WL");
    bt->BTBeginIdentify();
    QCOMPARE(bt->state(), 2);
    QCOMPARE(bt->name(), std::string("CAR WL"));
    QCOMPARE(int(CarLifeFakePhone::calls("cmdBTStartIdentifyReq").size()), 1);
    BlueToothControl::MDBTRequest request;
    request.osType = 2;
    request.address = "AA:BB:CC:DD:EE:FF";
    // The phone's address comes from the request first and is then replaced by the one in the
    // identify result.
    bt->setCurMDBTInfo(request);
    QCOMPARE(bt->phoneAddress(), std::string("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(bt->phoneOsType(), 2);
    BlueToothControl::IdentifyResult result;
    result.address = "11:22:33:44:55:66";
    bt->setIdentifyResult(result);
    QCOMPARE(bt->phoneAddress(), std::string("11:22:33:44:55:66"));
}

void tst_BlueToothControl::secretsNeverLogged()
{
    m_log.clear();
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothpin", "735194\n"));
    QVERIFY(ZovTest::writeFile("/tmp/bluetoothaddress", "00:1A:7D:DA:71:13\n"));
    std::string address, pin;
    BlueToothControl::readBluetoothFiles(&address, &pin);
    BlueToothControl::instance()->configMDBT(address, pin, true);
    BlueToothControl::instance()->sendPairStatus(0, 0);
    BlueToothControl::instance()->sendHfpIndication(1, "10086");
    // Without this check and the next one the test could pass on a PIN that was not read or a log
    // that took in nothing.
    QCOMPARE(pin, std::string("735194"));
    QVERIFY(!m_log.lines().isEmpty());
    QVERIFY2(!m_log.anyContains(QStringLiteral("735194")), qPrintable(m_log.lines().join('|')));
    // The address is expected in the log; for the PIN it is just two fixed marker lines.
    QVERIFY(m_log.contains(QStringLiteral("configMDBT addr = 00:1A:7D:DA:71:13\r\n")));
    QVERIFY(m_log.contains(QStringLiteral("pin ++\r")));
    QVERIFY(m_log.contains(QStringLiteral("pin --\r")));
}

QTEST_GUILESS_MAIN(tst_BlueToothControl)
#include "tst_BlueToothControl.moc"
