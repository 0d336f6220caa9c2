/*
 * Checks transRadarLevel, switchVyrdata and buildVyrdata with rows from the matching _data
 * functions. The switch test scripts fake command-line tools, then compares the returned result
 * and the exact order of the tool calls. The builder test writes a base ini file, has a new one
 * built from raw bytes and reads its keys back. Files live under the root that ZovTest::rootPath
 * gives, and a test puts them in place before the call it checks.
 */
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/CarSettingBox.h"

#include <QDir>
#include <QTest>

// The helpers every car-setting box adapter shares: the parking-sensor level
// of a distance and the switch of the display data set, with the recording
// fakes as "fw_printenv", "change-vyrdata", "sync" and "reboot".
class tst_CarSettingBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void radarLevel_data();
    void radarLevel();
    void vyrdata_data();
    void vyrdata();
    void buildLittleEndian_data();
    void buildLittleEndian();
};

// addColumn and QFETCH carry values in a QVariant, which needs the enum known as a metatype.
// VyrdataBuild is compared directly and needs no such line.
Q_DECLARE_METATYPE(VyrdataSwitch)

void tst_CarSettingBox::initTestCase()
{
    // The update dialog shows on the window manager.
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_CarSettingBox::radarLevel_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("level");

    // Both edges of every band.
    const int edges[][3] = { { 0, 15, 1 }, { 16, 45, 2 }, { 46, 75, 3 }, { 76, 105, 4 },
                             { 106, 135, 5 }, { 136, 165, 6 }, { 166, 255, 0 } };
    // An entry is lowest distance, highest distance, level. The bands join without a gap from 0 to
    // 255, so 15 expects level 1 and 16 level 2; the farthest band goes back to 0 rather than on
    // to 7.
    for (const auto &band : edges) {
        QTest::addRow("%d", band[0]) << band[0] << band[2];
        QTest::addRow("%d", band[1]) << band[1] << band[2];
    }
}

void tst_CarSettingBox::radarLevel()
{
    QFETCH(int, distance);
    QFETCH(int, level);
    QCOMPARE(int(transRadarLevel(quint8(distance))), level);
}

void tst_CarSettingBox::vyrdata_data()
{
    QTest::addColumn<QByteArray>("inUse");       // what fw_printenv prints
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("toolRc");             // change-vyrdata: 1 is success
    QTest::addColumn<bool>("updateShown");
    QTest::addColumn<VyrdataSwitch>("result");

    const QByteArray other("change-vyrdata-name=vyrdata1.ini\n");
    QTest::newRow("new set") << other << true << 1 << false << VyrdataSwitch::Rebooting;
    QTest::newRow("nothing in use yet") << QByteArray() << true << 1 << false << VyrdataSwitch::Rebooting;
    QTest::newRow("set in use") << QByteArray("change-vyrdata-name=vyrdata3.ini\n") << true << 1 << false
                                << VyrdataSwitch::AlreadyInUse;
    QTest::newRow("no file") << other << false << 1 << false << VyrdataSwitch::NoFile;
    // The usual exit code for success, 0, counts as a failure here, and so does 2: non-zero alone
    // is not enough.
    QTest::newRow("tool fails") << other << true << 0 << false << VyrdataSwitch::ToolFailed;
    QTest::newRow("tool exits 2") << other << true << 2 << false << VyrdataSwitch::ToolFailed;
    QTest::newRow("update dialog shown") << other << true << 1 << true << VyrdataSwitch::Installed;
}

void tst_CarSettingBox::vyrdata()
{
    QFETCH(QByteArray, inUse);
    QFETCH(bool, fileThere);
    QFETCH(int, toolRc);
    QFETCH(bool, updateShown);
    QFETCH(VyrdataSwitch, result);

    const QString path = QStringLiteral("/zovprofile/vyrdata/vyrdata3.ini");
    // A file left by an earlier row would keep the "no file" row from reaching its case.
    QFile::remove(ZovTest::rootPath(path));
    if (fileThere)
        QVERIFY(ZovTest::writeFile(path, "lcd 1024x600\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), inUse);
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    ZovTest::clearFakeCalls();
    UpdateDialog dialog;
    if (updateShown) {
        dialog.setVisible(true);
        QVERIFY(dialog.isVisible());
    }
    // The counter runs on through the rows, so only the difference to this value belongs to the
    // current one.
    const int reboots = RebootSystemRunCount();

    QCOMPARE(switchVyrdata(path, &dialog), result);

    // fw_printenv is expected in every row, even where the file is missing. The tool follows only
    // if the set is not in use and the file exists; sync and then reboot come only after it
    // succeeded with no update dialog visible.
    QList<QStringList> calls{ { "fw_printenv", "change-vyrdata-name" } };
    if (result != VyrdataSwitch::AlreadyInUse && result != VyrdataSwitch::NoFile)
        calls << QStringList{ "change-vyrdata", ZovTest::rootPath(path) };
    if (result == VyrdataSwitch::Rebooting)
        calls << QStringList{ "sync" } << QStringList{ "reboot" };
    QCOMPARE(ZovTest::fakeCalls(), calls);
    QCOMPARE(RebootSystemRunCount() - reboots, result == VyrdataSwitch::Rebooting ? 1 : 0);
    dialog.setVisible(false);
}

void tst_CarSettingBox::buildLittleEndian_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("values");   // empty: refused

    // 33 MHz, width 800, polarity byte 2, then 0 and 1.
    QTest::newRow("polarity above 1") << QByteArray::fromHex("408af701200302")
                                      << "CLKSource=1 CLKDIV1=5 CLKDIV2=2 CLKPolarity=1 Width=800";
    QTest::newRow("polarity 1") << QByteArray::fromHex("408af701200301")
                                << "CLKSource=1 CLKDIV1=5 CLKDIV2=2 CLKPolarity=0 Width=800";
    // Read low byte first, 00 00 00 80 is 0x80000000, one more than a signed 32-bit integer holds.
    QTest::newRow("clock 2^31") << QByteArray::fromHex("00000080200302") << QString();
    // 21 03 is 0x0321, or 801, one above the field's limit of 800: the data is refused, not
    // clamped.
    QTest::newRow("width 801") << QByteArray::fromHex("408af701210302") << QString();
    QTest::newRow("6 bytes") << QByteArray::fromHex("408af7012003") << QString();
    // A surplus byte does not change the values, but it does become part of the output file's
    // name.
    QTest::newRow("8 bytes") << QByteArray::fromHex("408af70120030201")
                             << "CLKSource=1 CLKDIV1=5 CLKDIV2=2 CLKPolarity=1 Width=800";
}

// The builder with another box's field table: little-endian numbers and a
// flag set above 1.
void tst_CarSettingBox::buildLittleEndian()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, values);
    // Width starts as 1, so the 800 read back below must come from the data bytes.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata.ini"), "[LCD_TIMMING]\nWidth=1\n"));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    // Polarity is one byte at offset 6: 2 gives CLKPolarity=1, while 1 gives 0. Width is two bytes
    // at offset 4: 20 03 is 0x0320, or 800, the top of its range of 1 to 800.
    const VyrdataLayout layout = {
        7, false, 0,
        {
            { "LCD_CLOCK", "CLKPolarity", 6, 1, VyrdataField::AboveOneIsSet, 0, 0 },
            { "LCD_TIMMING", "Width", 4, 2, VyrdataField::Number, 1, 800 },
        },
    };
    QString path;
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    const VyrdataBuild built = buildVyrdata(layout, bytes, data.size(), "test box", &path);
    // The output is named after all input bytes in upper-case hex, as in /tmp/408AF701200302.ini.
    // Rows therefore do not share a file, and the check that a refused row wrote nothing cannot
    // trip over another row's output.
    const QString name = QStringLiteral("/tmp/") + QString::fromLatin1(data.toHex().toUpper()) + QStringLiteral(".ini");
    if (values.isEmpty()) {
        QCOMPARE(built, VyrdataBuild::Refused);
        QVERIFY(!QFile::exists(ZovTest::rootPath(name)));
        return;
    }
    QCOMPARE(built, VyrdataBuild::Written);
    QCOMPARE(path, name);
    ZovIniConfig written(ZovTest::rootPath(path), 0);
    QStringList got;
    for (const char *key : { "LCD_CLOCK/CLKSource", "LCD_CLOCK/CLKDIV1", "LCD_CLOCK/CLKDIV2", "LCD_CLOCK/CLKPolarity",
                             "LCD_TIMMING/Width" }) {
        const QString path = QString::fromLatin1(key);
        got << path.section(QLatin1Char('/'), 1) + QLatin1Char('=') + written.value(path).toString();
    }
    QCOMPARE(got.join(QLatin1Char(' ')), values);
}

ZOV_TEST_MAIN(tst_CarSettingBox)
#include "tst_CarSettingBox.moc"
