/*
 * Reads factory settings and product values through the application object after placing small ini
 * files under the test root. Factory values stay in memory between calls, and the fourth argument
 * of getFactorySetting asks for a reload; the tests therefore reload on their first read and leave
 * it out where the remembered values are what they check. Product values are read a single time
 * per process, so one test covers them all.
 */
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QTest>

// Factory settings and product values as every process reads them: the
// user-data copy first, the profile's copy otherwise.
class tst_ZovApplication_settings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void factoryGroups();
    void factoryLists();
    void factoryFallbackAndReload();
    void factoryWithoutFiles();
    void factoryNeverWritten();
    void productReadOnce();

private:
    ZovApplication *app() const { return ZovApplication::instance(); }
    static const QString dataFactory;
    static const QString profileFactory;
};

const QString tst_ZovApplication_settings::dataFactory = QStringLiteral("/data/zovcfg/FactoryConfig.ini");
const QString tst_ZovApplication_settings::profileFactory = QStringLiteral("/zovprofile/FactoryConfig.ini");

void tst_ZovApplication_settings::cleanup()
{
    // The ACC state is static and factoryNeverWritten turns it off, so it is turned on again here.
    // Removing the files does not clear the values already loaded; the next test's reload does
    // that.
    ZovIniConfig::setAccOn();
    QFile::remove(ZovTest::rootPath(dataFactory));
    QFile::remove(ZovTest::rootPath(profileFactory));
}

void tst_ZovApplication_settings::factoryGroups()
{
    QVERIFY(ZovTest::writeFile(dataFactory,
                               "EnableBackgroundMode=1\nBand=top\n[Radio]\nBand=fm\nArea=2\n"));
    QCOMPARE(app()->getFactorySetting("Band", "none", "Radio", true), QVariant("fm"));
    QCOMPARE(app()->getFactorySetting("Area", 0, "Radio"), QVariant("2"));
    // An empty group means the keys above the first section header, so the same key name can hold
    // "top" there and "fm" in Radio.
    QCOMPARE(app()->getFactorySetting("Band", "none", ""), QVariant("top"));
    QCOMPARE(app()->getFactorySetting("EnableBackgroundMode", 0).toInt(), 1);
    // Area exists only in Radio, and a read without a group does not search the sections.
    QCOMPARE(app()->getFactorySetting("Area", "none"), QVariant("none"));
    QCOMPARE(app()->getFactorySetting("Missing", 7, "Radio"), QVariant(7));
}

// Lists as the car-setting adapters read them: entries split at the commas,
// the "=" inside an entry kept.
void tst_ZovApplication_settings::factoryLists()
{
    QVERIFY(ZovTest::writeFile(dataFactory, "CarSetDefValue=0x7=0x1, 0x12=0x2\nOne=7=1\n"
                                            "SettingItemTypes=0x0, 0x7,, word\n"));
    QCOMPARE(app()->getFactorySetting("CarSetDefValue", QVariant(), QString(), true).toStringList(),
             QStringList({ "0x7=0x1", "0x12=0x2" }));
    // Only the first "=" parts key from value. Without a comma the value stays one string, which
    // toStringList turns into a list of one.
    QCOMPARE(app()->getFactorySetting("One").toStringList(), QStringList({ "7=1" }));
    // Blanks after a comma are dropped, but the empty entry between two commas stays, giving four
    // entries.
    QCOMPARE(app()->getFactorySetting("SettingItemTypes").toStringList().join(QLatin1Char(',')),
             QStringLiteral("0x0,0x7,,word"));
    // With no default given, a missing key yields an invalid variant.
    QVERIFY(!app()->getFactorySetting("Missing").isValid());
}

void tst_ZovApplication_settings::factoryFallbackAndReload()
{
    QVERIFY(ZovTest::writeFile(profileFactory, "ListItemFocusLoopMode=0\nOnlyInProfile=p\n"));
    QVERIFY(ZovTest::writeFile(dataFactory, "ListItemFocusLoopMode=5\n"));

    QCOMPARE(app()->getFactorySetting("ListItemFocusLoopMode", 1, QString(), true), QVariant("5"));
    // The fallback works by whole file, not by key: while the user-data copy exists, a key found
    // only in the profile's copy counts as missing.
    QCOMPARE(app()->getFactorySetting("OnlyInProfile", "none"), QVariant("none"));

    // Removing the file changes nothing until a reload.
    QVERIFY(QFile::remove(ZovTest::rootPath(dataFactory)));
    QCOMPARE(app()->getFactorySetting("ListItemFocusLoopMode", 1), QVariant("5"));
    // With the user-data copy gone, the reload turns to the profile: the value goes from 5 to 0,
    // and OnlyInProfile appears.
    QCOMPARE(app()->getFactorySetting("ListItemFocusLoopMode", 1, QString(), true), QVariant("0"));
    QCOMPARE(app()->getFactorySetting("OnlyInProfile", "none"), QVariant("p"));

    // A changed file is seen on reload.
    QVERIFY(ZovTest::writeFile(profileFactory, "ListItemFocusLoopMode=3\n"));
    QCOMPARE(app()->getFactorySetting("ListItemFocusLoopMode", 1), QVariant("0"));
    QCOMPARE(app()->getFactorySetting("ListItemFocusLoopMode", 1, QString(), true), QVariant("3"));
}

void tst_ZovApplication_settings::factoryWithoutFiles()
{
    // A reload that finds neither file must also empty what earlier tests loaded; the second read
    // goes without a reload and still gets its default.
    QCOMPARE(app()->getFactorySetting("EnableAircondition", 0, QString(), true), QVariant(0));
    QCOMPARE(app()->getFactorySetting("Band", "x", "Radio"), QVariant("x"));
}

void tst_ZovApplication_settings::factoryNeverWritten()
{
    // The blanks around the value make a rewrite visible, because the comparison is byte for byte.
    // ACC off is the moment at which changed stores get written.
    const QByteArray text("[Radio]\nBand = fm  \n");
    QVERIFY(ZovTest::writeFile(dataFactory, text));
    QCOMPARE(app()->getFactorySetting("Band", "", "Radio", true), QVariant("fm"));
    ZovIniConfig::setAccOff();
    QCOMPARE(ZovTest::readFile(dataFactory), text);
}

void tst_ZovApplication_settings::productReadOnce()
{
    // Both copies must be in place before the first product read of this process, as the result is
    // kept until it ends. The user-data copy wins over the profile's.
    QVERIFY(ZovTest::writeFile("/zovprofile/ZovProductInfo.ini", "ResourceName=profile\n"));
    QVERIFY(ZovTest::writeFile("/data/zovcfg/ZovProductInfo.ini",
                               "ResourceName=Car-T909\nProductType=2\n[Other]\nMcuType=9\n"));
    QCOMPARE(app()->getZovProductValue("ResourceName"), QVariant("Car-T909"));
    QCOMPARE(app()->getZovProductValue("ProductType", 1).toUInt(), 2u);
    // A bare key does not reach into a section; the "Other/McuType" form does.
    QCOMPARE(app()->getZovProductValue("McuType", -1), QVariant(-1));
    QCOMPARE(app()->getZovProductValue("Other/McuType", -1), QVariant("9"));

    // Never re-read by the same process.
    QVERIFY(ZovTest::writeFile("/data/zovcfg/ZovProductInfo.ini", "ResourceName=changed\n"));
    QCOMPARE(app()->getZovProductValue("ResourceName"), QVariant("Car-T909"));
}

ZOV_TEST_MAIN(tst_ZovApplication_settings)
#include "tst_ZovApplication_settings.moc"
