/*
 * Checks FMAdapter's static side: the lookups that turn an area number into band limits, the free
 * function bytesToInt, and the factory that hands out one shared tuner adapter. The table-driven
 * tests take their rows from the function of the same name ending in _data. The chip cases attach
 * a fake chip to a fake I2C bus, ask the factory for an adapter and then look at which address was
 * opened. Some go on to power up and tune the chip. They all meet in the adapter kept by the
 * factory: while one is installed, getInstance returns it whatever type is asked for, so a case
 * either removes its adapter or needs a process to itself.
 */
#include "FMAdapter.h"
#include "FMAdapter_MCU.h"
#include "FMAdapter_QN8035.h"
#include "FMAdapter_ST7703.h"
#include "FMAdapter_ST7708.h"
#include "FMAdapter_ST7786.h"
#include "FMAdapter_Zov4730.h"
#include "FakeQn8035Chip.h"
#include "FakeSi47xxChip.h"
#include "FakeTda7703Chip.h"
#include "FakeTda7708Chip.h"
#include "FakeTda7786Chip.h"

#include "TestHostApp.h"
#include "ZovTestSupport.h"

#include <QSignalSpy>
#include <QTest>

// The tuner adapter's factory, band tables and byte helper. The factory is
// process-wide: its cases are scenarios of their own processes.
namespace {

// A tuner that does nothing; the radio tests install such adapters.
class IdleAdapter : public FMAdapter
{
public:
    int inits = 0;
    void initAdpater() override { ++inits; }
    void powerUp(FMAdapter::PowerUpType) override {}
    void powerDown() override {}
    void onRecvProtocol(const QByteArray &) override {}
    void onSetLocation(FMAdapter::RadioArea) override {}
    void onStartSearch(quint16, int) override {}
    void onEndSearch() override {}
    void onSearchAMStation(quint16) override {}
    void onSearchFMStation(quint16) override {}
    void onSetAMFrequency(quint16) override {}
    void onSetFMFrequency(quint16) override {}
    void onSetStereoMode(bool) override {}
    void onSetLocMode(bool) override {}
    void onSetMute(bool) override {}
    // Returns without writing to either reference, so the caller's two values stay as they were.
    bool onGetStationStates(bool &, bool &) override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order declared here. The MCU, 7786 and QN8035 cases end
// with their adapter still installed, so a later slot in the same process that asks for another
// type would get that one back and fail its cast.
class tst_FMAdapter : public QObject
{
    Q_OBJECT

private slots:
    void bandTables_data();
    void bandTables();
    void overrides_data();
    void overrides();
    void bytesToInt_data();
    void bytesToInt();
    void factoryKeepsOneAdapter();
    void factoryWithoutAdapter();
    void factoryMcuAdapter();
    void factory7786Adapter();
    void factory4730Adapter_data();
    void factory4730Adapter();
    void factoryQN8035Adapter();
    void factory7708Adapter_data();
    void factory7708Adapter();
    void factory7703Adapter();
};

void tst_FMAdapter::bandTables_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QList<int>>("fm");   // min, max, step
    QTest::addColumn<QList<int>>("am");

    // Areas count from 1, so area n sits at index n - 1. FM values are in units of 10 kHz: area 5
    // is { 8750, 10790, 20 }, meaning 87.50 to 107.90 MHz in 200 kHz steps. Its upper limit is
    // 10790 because 102 steps of 20 from 8750 end there, and 10800 is not on that grid.
    const QList<QList<int>> fm = { { 6500, 10800, 5 },  { 8750, 10800, 5 },  { 7600, 9000, 10 },
                                   { 8750, 10800, 10 }, { 8750, 10790, 20 }, { 8750, 10800, 10 },
                                   { 8750, 10800, 10 }, { 8750, 10800, 10 }, { 8750, 10800, 10 },
                                   { 8750, 10800, 10 }, { 8750, 10800, 10 }, { 6500, 10800, 10 },
                                   { 8750, 10800, 10 }, { 8750, 10800, 10 } };
    // AM values are in kHz, in the same area order: area 5 runs from 530 to 1710 in steps of 10.
    const QList<QList<int>> am = { { 522, 1620, 9 },  { 522, 1620, 9 },  { 522, 1710, 9 }, { 530, 1710, 10 },
                                   { 530, 1710, 10 }, { 520, 1600, 5 },  { 531, 1602, 9 }, { 520, 1620, 5 },
                                   { 531, 1602, 9 },  { 522, 1710, 9 },  { 520, 1620, 10 }, { 522, 1620, 9 },
                                   { 531, 1629, 9 },  { 531, 1629, 9 } };
    // The bound has to equal the length of both lists, 14 each, as at() does not accept an index
    // past the end.
    for (int area = 1; area <= 14; ++area)
        QTest::addRow("area %d", area) << area << fm.at(area - 1) << am.at(area - 1);
    // Outside the table the callers' values stay.
    QTest::newRow("area 0") << 0 << QList<int>({ 0, 0, 0 }) << QList<int>({ 0, 0, 0 });
    QTest::newRow("area 15") << 15 << QList<int>({ 0, 0, 0 }) << QList<int>({ 0, 0, 0 });
}

void tst_FMAdapter::bandTables()
{
    QFETCH(int, area);
    QFETCH(QList<int>, fm);
    QFETCH(QList<int>, am);
    // Zero is in no table entry, so it shows whether a lookup wrote anything: areas 0 and 15 must
    // still read { 0, 0, 0 } afterwards.
    quint16 min = 0, max = 0, step = 0;
    FMAdapter::getFMLocationParams(area, min, max, step);
    QCOMPARE(QList<int>({ min, max, step }), fm);
    // Cleared between the lookups, or an AM lookup that wrote nothing would be compared with the
    // FM numbers left here.
    min = max = step = 0;
    FMAdapter::getAMLocationParams(area, min, max, step);
    QCOMPARE(QList<int>({ min, max, step }), am);
}

// The key's number is the area. Its three values replace the table's only if they are all numbers
// and the step equals the table's; area 4 has { 8750, 10800, 10 }, so a taken entry shows as 8800
// and an ignored one as 8750.
void tst_FMAdapter::overrides_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("area");
    QTest::addColumn<QList<int>>("fm");

    QTest::newRow("same step taken") << QByteArray("FMFreqRange4=\"8800,10800,10\"") << 4
                                     << QList<int>({ 8800, 10800, 10 });
    // Step 5 differs from area 4's 10, and the entry is dropped as a whole: its valid lower limit
    // 8800 is not used either.
    QTest::newRow("other step ignored") << QByteArray("FMFreqRange4=\"8800,10800,5\"") << 4
                                        << QList<int>({ 8750, 10800, 10 });
    QTest::newRow("two parts ignored") << QByteArray("FMFreqRange4=\"8800,10800\"") << 4
                                       << QList<int>({ 8750, 10800, 10 });
    // The last comma opens a fourth, empty part, and the entry is not cut down to its first three.
    QTest::newRow("trailing comma ignored") << QByteArray("FMFreqRange4=\"8800,10800,10,\"") << 4
                                            << QList<int>({ 8750, 10800, 10 });
    QTest::newRow("not a number ignored") << QByteArray("FMFreqRange4=\"88x0,10800,10\"") << 4
                                          << QList<int>({ 8750, 10800, 10 });
    // Area 0 has no table entry, so the step is still the caller's 0. The key's step 0 agrees with
    // it, and 100 and 200 are taken.
    QTest::newRow("area 0 with step 0") << QByteArray("FMFreqRange0=\"100,200,0\"") << 0
                                        << QList<int>({ 100, 200, 0 });
    // unquoted, the reader gives a list: read alike
    QTest::newRow("unquoted taken") << QByteArray("FMFreqRange4=8800,10800,10") << 4
                                    << QList<int>({ 8800, 10800, 10 });
    QTest::newRow("unquoted with blanks taken") << QByteArray("FMFreqRange4=8800, 10800, 10") << 4
                                                << QList<int>({ 8800, 10800, 10 });
    QTest::newRow("quoted with blanks taken") << QByteArray("FMFreqRange4=\"8800, 10800, 10\"") << 4
                                              << QList<int>({ 8800, 10800, 10 });
    QTest::newRow("unquoted other step ignored") << QByteArray("FMFreqRange4=8800,10800,5") << 4
                                                 << QList<int>({ 8750, 10800, 10 });
    QTest::newRow("unquoted trailing comma ignored") << QByteArray("FMFreqRange4=8800,10800,10,") << 4
                                                     << QList<int>({ 8750, 10800, 10 });
}

void tst_FMAdapter::overrides()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, area);
    QFETCH(QList<int>, fm);
    // Each row writes the [Radio] group with its single key, and does so before the settings call
    // and the lookup that depend on it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "[Radio]\n" + factory + "\n"));
    ZovApplication::instance()->getFactorySetting(QStringLiteral("RadioArea"), 2, QStringLiteral("Radio"), true);
    quint16 min = 0, max = 0, step = 0;
    FMAdapter::getFMLocationParams(area, min, max, step);
    QCOMPARE(QList<int>({ min, max, step }), fm);
    // The AM band has its own key.
    min = max = step = 0;
    // Asks for area 4 in every row, the area 0 row included, because the expected numbers are area
    // 4's AM entry. An FMFreqRange key must leave them alone.
    FMAdapter::getAMLocationParams(4, min, max, step);
    QCOMPARE(QList<int>({ min, max, step }), QList<int>({ 530, 1710, 10 }));
}

// Bytes fill the value from the top down: the first is shifted by 24 bits, and missing ones count
// as zero, so 12 gives 0x12000000 and not 0x12. From the fifth byte on, input is ignored.
void tst_FMAdapter::bytesToInt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("value");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("one") << QByteArray::fromHex("12") << 0x12000000u;
    QTest::newRow("two") << QByteArray::fromHex("1234") << 0x12340000u;
    QTest::newRow("three") << QByteArray::fromHex("123456") << 0x12345600u;
    QTest::newRow("four") << QByteArray::fromHex("ff345678") << 0xff345678u;
    QTest::newRow("five") << QByteArray::fromHex("0102030405") << 0x01020304u;
}

void tst_FMAdapter::bytesToInt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, value);
    // The leading :: is needed, since inside this class the plain name finds the test slot. The
    // cast gives both sides the type uint, as QCOMPARE demands, and keeps 0xff345678 from being
    // compared as a negative number.
    QCOMPARE(uint(::bytesToInt(bytes)), value);
}

void tst_FMAdapter::factoryKeepsOneAdapter()
{
    IdleAdapter adapter;
    FMAdapter::setInstance(&adapter);
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_QN8035), &adapter);
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_7703), &adapter);
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_NONE), &adapter);
    // The adapter lives on this function's stack, so the factory must drop its pointer before the
    // scope ends.
    FMAdapter::setInstance(nullptr);
}

// Holds only while no adapter is installed, since the factory would return an installed one for
// these types too. Type 10 is the first number above the 7703's type 9.
void tst_FMAdapter::factoryWithoutAdapter()
{
    // Types without a driver give none.
    for (int type : { 0, 10, -1 }) {
#ifdef ZOV_SANITIZED
        // -1 is outside the enum's range: C++ leaves the call undefined and
        // the sanitizer build stops there. The ordinary build checks it.
        if (type < 0) {
            qInfo("sanitizer build: type -1 left out (undefined in C++)");
            continue;
        }
#endif
        QVERIFY2(!FMAdapter::getInstance(FMAdapter::FMAdapterType(type)), qPrintable(QString::number(type)));
    }
}

void tst_FMAdapter::factoryMcuAdapter()
{
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FM_ADAPTER_MCU);
    QVERIFY(qobject_cast<FMAdapter_MCU *>(adapter));
    QCOMPARE(adapter->getAdapterType(), int(FMAdapter::FM_ADAPTER_MCU));
    // The one adapter of the process, whatever is asked later.
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_QN8035), adapter);
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_NONE), adapter);
}

void tst_FMAdapter::factory7786Adapter()
{
    FakeI2cBus bus;
    FakeTda7786Chip chip;
    // The bus takes the 7-bit address: 0x61 is 0xC2 shifted right by one. The chip must be
    // attached before getInstance, which already opens the bus while creating the adapter.
    bus.attach(2, 0x61, &chip);
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FM_ADAPTER_7786);
    QVERIFY(qobject_cast<FMAdapter_ST7786 *>(adapter));
    QCOMPARE(adapter->getAdapterType(), int(FMAdapter::FM_ADAPTER_7786));
    QVERIFY(adapter->isSupportRDS());
    // Made ready for RDS at once: the chip's bus 2 at 0xC2 was opened.
    const QList<QPair<int, int>> selects = { qMakePair(2, 0x61) };
    // Comparing the whole list also catches a second open or a different address, not just a
    // missing one.
    QCOMPARE(bus.slaveSelects(), selects);
    QCOMPARE(chip.csrStatus(), 7);
}

void tst_FMAdapter::factory4730Adapter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");   // 8-bit form

    QTest::newRow("type 2 at 0x22") << 2 << 0x22;
    QTest::newRow("type 8 at 0xC6") << 8 << 0xC6;
}

// The Si47xx rows: one adapter class, the type picks the address. Each row
// takes its adapter out of the factory again.
void tst_FMAdapter::factory4730Adapter()
{
    QFETCH(int, type);
    QFETCH(int, address);
    FakeI2cBus bus;
    FakeSi47xxChip chip;
    // The rows hold 8-bit addresses, whose lowest bit is I2C's read/write flag. Shifting it out
    // gives 0x11 for 0x22 and 0x63 for 0xC6.
    bus.attach(2, address >> 1, &chip);
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FMAdapterType(type));
    QVERIFY(qobject_cast<FMAdapter_Zov4730 *>(adapter));
    QCOMPARE(adapter->getAdapterType(), type);
    QVERIFY(adapter->isSupportAM());
    QVERIFY(!adapter->isSupportRDS());
    const QList<QPair<int, int>> selects = { qMakePair(2, address >> 1) };
    QCOMPARE(bus.slaveSelects(), selects);

    // The chip at that address is the one powered and tuned.
    QSignalSpy ready(adapter, &FMAdapter::powerupInited);
    adapter->powerUp(FMAdapter::POWERUP_FM);
    // wait() counts only signals that arrive after it is called, so powerupInited has to come
    // through the event loop and not from within powerUp itself.
    QVERIFY(ready.wait(5000));
    adapter->onSetFMFrequency(9810);
    // Read straight after the call, with no event loop in between: the tune must have reached the
    // chip by the time onSetFMFrequency returns.
    QCOMPARE(chip.tuned(), quint16(9810));
    // Without this the next row would be handed this row's adapter. The factory's pointer is
    // cleared first, and the adapter is deleted while the fake chip and bus still exist.
    FMAdapter::setInstance(nullptr);
    delete adapter;
}

void tst_FMAdapter::factoryQN8035Adapter()
{
    FakeI2cBus bus;
    FakeQn8035Chip chip;
    bus.attach(2, 0x10, &chip);
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FM_ADAPTER_QN8035);
    QVERIFY(qobject_cast<FMAdapter_QN8035 *>(adapter));
    QCOMPARE(adapter->getAdapterType(), int(FMAdapter::FM_ADAPTER_QN8035));
    // This tuner is FM only, whereas the 4730, 7708 and 7703 cases expect AM support.
    QVERIFY(!adapter->isSupportAM());
    const QList<QPair<int, int>> selects = { qMakePair(2, 0x10) };
    QCOMPARE(bus.slaveSelects(), selects);
    // Asked again with another type: the same adapter.
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_7703), adapter);
}

void tst_FMAdapter::factory7708Adapter_data()
{
    QTest::addColumn<int>("type");

    QTest::newRow("type 3") << 3;
    QTest::newRow("type 6") << 6;
    QTest::newRow("type 7") << 7;
}

// The TDA7708 rows: one adapter class, the type picks the boot image. Each
// row takes its adapter out of the factory again.
void tst_FMAdapter::factory7708Adapter()
{
    QFETCH(int, type);
    FakeI2cBus bus;
    FakeTda7708Chip chip;
    // The fake needs the image of the type under test before power-up, as it checks the download
    // against it. All three types share address 0x61, so the image is what tells them apart.
    chip.setImage(FMAdapter_ST7708::bootImage(type));
    bus.attach(2, 0x61, &chip);
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FMAdapterType(type));
    QVERIFY(qobject_cast<FMAdapter_ST7708 *>(adapter));
    QCOMPARE(adapter->getAdapterType(), type);
    QVERIFY(adapter->isSupportAM());
    QVERIFY(!adapter->isSupportRDS());
    const QList<QPair<int, int>> selects = { qMakePair(2, 0x61) };
    QCOMPARE(bus.slaveSelects(), selects);

    // The chip boots from the type's image only.
    QSignalSpy ready(adapter, &FMAdapter::powerupInited);
    // Registered before powerUp, since Qt Test also fails a test whose expected message never
    // comes. The text must match to the letter, spelling included, and ends in the row's type, for
    // example "RadioType: 3".
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("Read 7708 Init Sucess data: AFFE4200  RadioType: %1").arg(type)));
    adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    QVERIFY(chip.imageComplete());
    adapter->onSetFMFrequency(9810);
    // The adapter takes units of 10 kHz and this chip reports kHz, so 9810 becomes 98100.
    QCOMPARE(chip.tunedKHz(), quint32(98100));
    FMAdapter::setInstance(nullptr);
    delete adapter;
}

// The TDA7703 row (type 9): the adapter on bus 2 at 0xC2, brought up on the
// modelled chip.
void tst_FMAdapter::factory7703Adapter()
{
    FakeI2cBus bus;
    FakeTda7703Chip chip;
    chip.setImage(FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode));
    bus.attach(2, 0x61, &chip);
    FMAdapter *adapter = FMAdapter::getInstance(FMAdapter::FM_ADAPTER_7703);
    QVERIFY(qobject_cast<FMAdapter_ST7703 *>(adapter));
    QCOMPARE(adapter->getAdapterType(), int(FMAdapter::FM_ADAPTER_7703));
    QVERIFY(adapter->isSupportAM());
    QVERIFY(!adapter->isSupportRDS());
    const QList<QPair<int, int>> selects = { qMakePair(2, 0x61) };
    QCOMPARE(bus.slaveSelects(), selects);

    QSignalSpy ready(adapter, &FMAdapter::powerupInited);
    // The 7703 adapter logs the same text with 7708 in it; only the type 9 at the end differs from
    // the 7708 rows.
    QTest::ignoreMessage(QtDebugMsg, "Read 7708 Init Sucess data: AFFE4200  RadioType: 9");
    adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    QVERIFY(chip.imageComplete());
    adapter->onSetFMFrequency(9810);
    QCOMPARE(chip.tunedKHz(), quint32(98100));
    // Even after power-up and tuning, a request for another type gives back the installed adapter.
    QCOMPARE(FMAdapter::getInstance(FMAdapter::FM_ADAPTER_7708), adapter);
    FMAdapter::setInstance(nullptr);
    delete adapter;
}

int main(int argc, char **argv)
{
    // The application object has to exist before the tests run: the overrides use
    // ZovApplication::instance(), and the signal waits need an event loop. qExec reads function
    // names from the command line, which is how one process can run a single factory case.
    TestHostApp app(argc, argv);
    tst_FMAdapter tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMAdapter.moc"
