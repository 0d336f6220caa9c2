/*
 * Checks FactorySettingWindow in two ways. Lookup tests query its static tables directly, with
 * rows for hits, gaps and values outside the range. Store tests write the two ini files, construct
 * a window, call reLoadConfigs and only then compare what the window reports. Some tables are
 * shared by the whole process and are filled or renamed by window instances, so what one test does
 * to them is still there for the tests that run after it.
 */
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "factory/FactorySettingWindow.h"

#include <QFile>
#include <QTest>

// The product-configuration vocabulary: item keys and names, option tables,
// CAN variants, the shown options and the lookups over the editor's stores.

using FSW = FactorySettingWindow;

namespace {

// The cast is unchecked, so the running application object must be a TestHostApp, and it must
// already exist when a test calls this.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kProduct[] = "/data/zovcfg/ZovProductInfo.ini";
const char kFactory[] = "/data/zovcfg/FactoryConfig.ini";

// A failing QVERIFY returns from this helper only. The calling test is marked failed but goes on
// running, so later mismatches in the same row may just follow from a failed write.
void writeStores(const QByteArray &product, const QByteArray &factory)
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kProduct), product));
    QVERIFY(ZovTest::writeFile(QLatin1String(kFactory), factory));
    // The returned value is dropped: the call is made for its effect on the host, and it comes
    // after both files have their new content.
    host()->getFactorySetting(QStringLiteral("DisableFactorySetItems"), QString(), QString(), true);
}

// Keeps the order of the items, so comparing the result with an expected list checks the order of
// the switches as well as which ones are present.
QStringList keys(const QList<FSW::SwitchItem> &items)
{
    QStringList list;
    for (const FSW::SwitchItem &item : items)
        list << item.key;
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test from the slot
// of the same name ending in _data. The order matters here: typeNames and selectText expect names
// such as Raise_JEEP and Raise_GM, so they must stay above raiseOnT906, which changes the CAN
// names for the rest of the process.
class tst_FactorySettingWindow : public QObject
{
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void typeNames_data();
    void typeNames();
    void tablesParallel();
    void variants_data();
    void variants();
    void selectText_data();
    void selectText();
    void raiseOnT906();
    void switches_data();
    void switches();
    void disabledItems_data();
    void disabledItems();
    void aecDelayStays31();
};

void tst_FactorySettingWindow::items_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "McuType" << "Mcu Type";
    QTest::newRow("1") << 1 << "CanType" << "Can Type";
    QTest::newRow("4") << 4 << "BlueToothType" << "BlueTooth Type";
    QTest::newRow("7") << 7 << "WLANType" << "WLAN Type";
    QTest::newRow("513") << 513 << "RadioArea" << "Radio Area";
    QTest::newRow("514") << 514 << "Language" << "Default Language";
    QTest::newRow("518") << 518 << "AECDelay" << "AEC Delay";
    QTest::newRow("519") << 519 << "ScreenRatio" << "Scree Aspect Ratio";
    // The item numbers form two blocks, 0 to 7 and 513 to 519. The rows 8, 512, 520 and -1 sit
    // just outside the edges of those blocks and must give empty strings.
    QTest::newRow("8 no item") << 8 << "" << "";
    QTest::newRow("512 no item") << 512 << "" << "";
    QTest::newRow("520 no item") << 520 << "" << "";
    QTest::newRow("-1 no item") << -1 << "" << "";
}

void tst_FactorySettingWindow::items()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QCOMPARE(FSW::getSelItemKeyName(type), key);
    QCOMPARE(FSW::getSelItemDisplayName(type), name);
    // 15 is the 8 items from 0 to 7 plus the 7 items from 513 to 519. Adding an item means
    // changing this number as well as the rows.
    QCOMPARE(FSW::allItems().size(), 15);
}

void tst_FactorySettingWindow::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("mcu 0 absent") << 0 << 0u << "Unkown";
    QTest::newRow("mcu 3 first") << 0 << 3u << "zov_stm32";
    QTest::newRow("mcu 24") << 0 << 24u << "Tolvex";
    // The MCU values have a hole: 24 and 30 have names but 25 does not. A lookup that used the
    // value as a list position would go wrong here.
    QTest::newRow("mcu 25 no entry") << 0 << 25u << "Unkown";
    QTest::newRow("mcu 30 last") << 0 << 30u << "Orvan30";
    QTest::newRow("can 0") << 1 << 0u << "OFF";
    QTest::newRow("can 15") << 1 << 15u << "Raise_JEEP";
    QTest::newRow("can 16") << 1 << 16u << "Unkown";
    QTest::newRow("sound 1") << 2 << 1u << "Unkown";
    QTest::newRow("sound 4") << 2 << 4u << "PT2313";
    QTest::newRow("radio 1") << 3 << 1u << "Unkown";
    QTest::newRow("radio 9") << 3 << 9u << "ST7703";
    QTest::newRow("bt 7") << 4 << 7u << "SD-8822";
    QTest::newRow("tv 2") << 5 << 2u << "IR_0xAA55";
    QTest::newRow("dvr 1") << 6 << 1u << "Ebbrisk";
    QTest::newRow("wlan 0") << 7 << 0u << "Auto";
    QTest::newRow("area 0") << 513 << 0u << "Unkown";
    QTest::newRow("area 2") << 513 << 2u << QString::fromUtf8("Europe、China、South Africa");
    QTest::newRow("area 7") << 513 << 7u << QString::fromUtf8("S.Arabia、Australia");
    QTest::newRow("area 14") << 513 << 14u << "Korea";
    // The raw strings are compared, so the doubled ampersand is part of this expected name, while
    // the iPhone row below has a single one.
    QTest::newRow("android 6") << 515 << 6u << "USB && Wireless Android Auto";
    QTest::newRow("iphone 3") << 516 << 3u << "USB & Wireless CarPlay";
    QTest::newRow("mirroring 2") << 517 << 2u << "Wireless Mirroring";
    QTest::newRow("aec 1500") << 518 << 1500u << "1500";
    // The delays are a fixed set of values, not a free range. 175 lies below the largest entry,
    // 1500, yet has no name because it is not in the table.
    QTest::newRow("aec 175") << 518 << 175u << "Unkown";
    QTest::newRow("ratio 5") << 519 << 5u << "5:3";
    QTest::newRow("ratio 6") << 519 << 6u << "Unkown";
    QTest::newRow("no item") << 8 << 0u << "Unkown";
}

void tst_FactorySettingWindow::typeNames()
{
    QFETCH(int, type);
    QFETCH(uint, value);
    QFETCH(QString, text);
    FSW window;   // fills the echo-delay table
    QCOMPARE(FSW::getTypeNameFromValue(type, value), text);
}

void tst_FactorySettingWindow::tablesParallel()
{
    FSW window;
    // 27 agrees with the rows of typeNames: 3 to 30 is 28 values, less the missing 25.
    QCOMPARE(FSW::getTypeValueList(FSW::McuType).size(), 27);
    QCOMPARE(FSW::getTypeValueList(FSW::CanType).size(), 16);
    QCOMPARE(FSW::getTypeValueList(FSW::RadioArea).size(), 14);
    // Values and names are kept in two separate lists. A size mismatch would leave a value without
    // a name or a name without a value, so an entry has to be added to both.
    for (int type : FSW::allItems())
        QCOMPARE(FSW::getTypeValueList(type).size(), FSW::getTypeNameList(type).size());
    // Languages: the framework's lists, paired by index.
    const int index = GetLanguageValueList().indexOf(0x1001);
    // indexOf gives -1 when the value is missing, and at() must not be called with that, so this
    // check has to come before the name is fetched.
    QVERIFY(index >= 0);
    QCOMPARE(FSW::getTypeNameFromValue(FSW::Language, 0x1001), GetLanguageNameList().at(index));
}

void tst_FactorySettingWindow::variants_data()
{
    QTest::addColumn<uint>("canType");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 MQB") << 3u << 1 << 2 << "MQB";
    QTest::newRow("7 first") << 7u << 0 << 3 << "Default";
    // The three rows for type 10 test both ends of a list of 30: index 29 is the last valid one,
    // while 30 and -1 must give an empty string instead of reading outside the list.
    QTest::newRow("10 29") << 10u << 29 << 30 << "ORLANDO-Lanscape-Top level";
    QTest::newRow("10 30 out") << 10u << 30 << 30 << "";
    QTest::newRow("10 -1 out") << 10u << -1 << 30 << "";
    QTest::newRow("11 last") << 11u << 12 << 13 << "2018-2019_H6";
    QTest::newRow("12 UTF-8") << 12u << 5 << 6 << QString::fromUtf8("2019_祺智EV");
    QTest::newRow("13") << 13u << 3 << 4 << "2018_T70";
    QTest::newRow("14") << 14u << 2 << 4 << "2018_Koleos-Medium-Config";
    // A CAN type without variants has an empty list, so even index 0 is out of range and gives an
    // empty string.
    QTest::newRow("8 none") << 8u << 0 << 0 << "";
    QTest::newRow("0 none") << 0u << 0 << 0 << "";
}

void tst_FactorySettingWindow::variants()
{
    QFETCH(uint, canType);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(FSW::getKanvioSubTypeNameList(canType).size(), count);
    QCOMPARE(FSW::getKanvioSubTypeName(canType, index), text);
    // Built anew: a caller's change stays its own.
    QStringList mine = FSW::getKanvioSubTypeNameList(canType);
    mine.clear();
    QCOMPARE(FSW::getKanvioSubTypeNameList(canType).size(), count);
}

void tst_FactorySettingWindow::selectText_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    const QByteArray none;
    QTest::newRow("mcu absent") << none << none << 0 << "Unkown";
    QTest::newRow("mcu 24") << QByteArray("McuType=24\n") << none << 0 << "Tolvex";
    // A stored CanSubType does not show up in the text: only the name of the main CAN type is
    // expected.
    QTest::newRow("can 10") << QByteArray("CanType=10\nCanSubType=2\n") << none << 1 << "Raise_GM";
    QTest::newRow("wlan absent") << none << none << 7 << "Auto";
    QTest::newRow("area absent is 2") << none << none << 513 << QString::fromUtf8("Europe、China、South Africa");
    // The same key is stored twice with different values, so the expected text shows which of the
    // two is used.
    QTest::newRow("area in Radio") << none << QByteArray("RadioArea=5\n[Radio]\nRadioArea=3\n") << 513 << "Japan";
    // A stored 0 is not the same as a missing key. Missing falls back to area 2 and its text,
    // while 0 is looked up as it is and has no name.
    QTest::newRow("area 0") << none << QByteArray("[Radio]\nRadioArea=0\n") << 513 << "Unkown";
    QTest::newRow("android absent is 1") << none << none << 515 << "USB CarLife";
    QTest::newRow("iphone 2") << none << QByteArray("IPhoneLinkType=2\n") << 516 << "Wireless CarPlay";
    QTest::newRow("ratio absent") << none << none << 519 << "Auto";
    QTest::newRow("aec absent") << none << none << 518 << "0";
    // Differs from the table lookup in typeNames, where 175 gives "Unkown": for the delay the
    // window shows the stored number itself, even when the table lacks it.
    QTest::newRow("aec 175 as stored") << none << QByteArray("AECDelay=175\n") << 518 << "175";
    // An unknown item gives an empty text here, whereas getTypeNameFromValue gives "Unkown" for
    // one.
    QTest::newRow("no item") << QByteArray("McuType=3\n") << none << 512 << "";
}

void tst_FactorySettingWindow::selectText()
{
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, factory);
    QFETCH(int, type);
    QFETCH(QString, text);
    writeStores(product, factory);
    FSW window;
    // The stores must be written before this call, and the text read after it, for the row's
    // values to be the ones compared.
    window.reLoadConfigs();
    QCOMPARE(window.getItemSelectText(type), text);
}

void tst_FactorySettingWindow::raiseOnT906()
{
    // Last: the rename lasts for the process.
    writeStores("ResourceName=Car-T800\n", "");
    { FSW window; window.reLoadConfigs(); }
    // Loading with another resource name must leave the names alone. This also proves that the
    // rename checked below comes from the T906 store and was not already in place.
    QCOMPARE(FSW::getTypeNameFromValue(FSW::CanType, 7), QStringLiteral("Raise_Honda"));
    writeStores("ResourceName=Car-T906\nCanType=7\n", "");
    FSW window;
    window.reLoadConfigs();
    QCOMPARE(FSW::getTypeNameFromValue(FSW::CanType, 7), QStringLiteral("PERNICO_Honda"));
    QCOMPARE(window.getItemSelectText(FSW::CanType), QStringLiteral("PERNICO_Honda"));
    // Entry 1 does not carry the Raise prefix, so the rename must pass over it.
    QCOMPARE(FSW::getTypeNameFromValue(FSW::CanType, 1), QStringLiteral("JMC_E200N"));
    { FSW again; again.reLoadConfigs(); }
    // A second window has loaded the same store by now. The names must still carry the new prefix
    // exactly once, up to the last entry, 15.
    QCOMPARE(FSW::getTypeNameFromValue(FSW::CanType, 15), QStringLiteral("PERNICO_JEEP"));
    // Only the names change. The value list keeps 7 at position 7, so stored CAN types still point
    // to the same entries.
    QCOMPARE(FSW::getTypeValueList(FSW::CanType).at(7), 7u);
}

void tst_FactorySettingWindow::switches_data()
{
    QTest::addColumn<int>("appId");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QStringList>("shown");
    const QStringList common = { "AndroidAutoUseTS", "RightHandCarDriver", "DrivingRadar", "DoorPrompt",
                                 "EnableRightView" };
    // For app id 308 the list stays at two switches even with ProductType=1, which adds three
    // switches under app id 303.
    QTest::newRow("phone links") << 308 << QByteArray("ProductType=1\n")
                                 << QStringList{ "AndroidAutoUseTS", "RightHandCarDriver" };
    // A missing ProductType must give the same list as type 2. Type 1 adds three switches before
    // EnableAircondition, and type 3 adds the same ones without EnableAvin.
    QTest::newRow("type absent") << 303 << QByteArray() << common + QStringList{ "EnableAircondition" };
    QTest::newRow("type 1") << 303 << QByteArray("ProductType=1\n")
                            << common + QStringList{ "EnableAvin", "EnableFactory", "EnableFKLearn",
                                                     "EnableAircondition" };
    QTest::newRow("type 2") << 303 << QByteArray("ProductType=2\n") << common + QStringList{ "EnableAircondition" };
    QTest::newRow("type 3") << 303 << QByteArray("ProductType=3\n")
                            << common + QStringList{ "EnableFactory", "EnableFKLearn", "EnableAircondition" };
}

void tst_FactorySettingWindow::switches()
{
    QFETCH(int, appId);
    QFETCH(QByteArray, product);
    QFETCH(QStringList, shown);
    writeStores(product, "");
    FSW window(unsigned(appId), nullptr);
    window.reLoadConfigs();
    QCOMPARE(keys(window.switchItems()), shown);
    for (const FSW::SwitchItem &item : window.switchItems()) {
        // EnableFKLearn is listed only in the rows for types 1 and 3, so the other rows never
        // reach this comparison. The expected default depends on the product the test runs as: 0
        // for a box product, 1 otherwise.
        if (item.key == QLatin1String("EnableFKLearn"))
            QCOMPARE(item.defaultValue, ZovApplication::isBoxProduct() ? 0 : 1);
        if (item.key == QLatin1String("AndroidAutoUseTS"))
            QCOMPARE(item.text, QStringLiteral("Android auto use touch"));
    }
}

void tst_FactorySettingWindow::disabledItems_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("mcuLocked");
    QTest::newRow("absent") << QByteArray() << QList<int>() << false;
    QTest::newRow("2,4") << QByteArray("DisableFactorySetItems=2,4\n") << QList<int>{ 2, 4 } << false;
    QTest::newRow("under [General]") << QByteArray("[General]\nDisableFactorySetItems=2,4\n")
                                     << QList<int>{ 2, 4 } << false;
    QTest::newRow("1,513") << QByteArray("DisableFactorySetItems=1,513\n") << QList<int>{ 1, 513 } << false;
    // The blank after the comma stays part of the second entry, so it does not match item 513 and
    // only item 1 is hidden. The quoted rows below show that quotes do not change this.
    QTest::newRow("1, 513: blank not matched") << QByteArray("DisableFactorySetItems=1, 513\n")
                                               << QList<int>{ 1 } << false;
    QTest::newRow("1,513 quoted") << QByteArray("DisableFactorySetItems=\"1,513\"\n") << QList<int>{ 1, 513 }
                                  << false;
    QTest::newRow("1, 513 quoted: blank not matched") << QByteArray("DisableFactorySetItems=\"1, 513\"\n")
                                                      << QList<int>{ 1 } << false;
    QTest::newRow("one item") << QByteArray("DisableFactorySetItems=519\nDisableSetMCUType=1\n")
                              << QList<int>{ 519 } << true;
    // Entries are matched as plain decimal text, not as numbers: 0x201 equals 513 and 01 equals 1,
    // yet neither item is hidden. The value 2 for DisableSetMCUType does not lock the MCU type;
    // the row above does so with 1.
    QTest::newRow("hex not matched") << QByteArray("DisableFactorySetItems=0x201,01\nDisableSetMCUType=2\n")
                                     << QList<int>() << false;
}

void tst_FactorySettingWindow::disabledItems()
{
    QFETCH(QByteArray, factory);
    QFETCH(QList<int>, hidden);
    QFETCH(bool, mcuLocked);
    writeStores("", factory);
    // writeStores makes this call for DisableFactorySetItems only, so the second key this test
    // depends on needs its own, also after the files are written.
    host()->getFactorySetting(QStringLiteral("DisableSetMCUType"), 0, QString(), true);
    FSW window;
    window.reLoadConfigs();
    // Goes through all items, not just the listed ones, so an item hidden by mistake fails too.
    // For "2,4" two items must be disabled and the other 13 not.
    for (int type : FSW::allItems())
        QCOMPARE(window.isItemDisabled(type), hidden.contains(type));
    QCOMPARE(FSW::isMcuTypeLocked(), mcuLocked);
}

void tst_FactorySettingWindow::aecDelayStays31()
{
    // The delay tables are static but filled when a window is constructed. If each construction
    // appended its entries again, the second pass would already find 62 instead of 31.
    for (int i = 0; i < 5; ++i) {
        FSW window;
        QCOMPARE(FSW::aecDelayValues().size(), 31);
        QCOMPARE(FSW::aecDelayTypes().size(), 31);
    }
    // The size and these two entries fit steps of 50 starting from 0: position 1 is 50 and
    // position 30 is 30 x 50 = 1500.
    QCOMPARE(FSW::aecDelayValues().last(), 1500u);
    QCOMPARE(FSW::aecDelayTypes().at(1), QStringLiteral("50"));
}

// The test class is declared in this source file with Q_OBJECT, so the moc output has to be
// included here, after the class, for its meta-object code to be built.
ZOV_TEST_MAIN(tst_FactorySettingWindow)

#include "tst_FactorySettingWindow.moc"
