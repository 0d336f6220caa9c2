/*
 * Checks the lookups from application id to name and title, and how titles added or changed at run
 * time fare when TranslateGloabText() runs. The tests share one title map and Qt Test runs them in
 * the order declared, so the first one sees the map unfilled and its retranslation supplies the
 * built-in titles that titles() looks up.
 */
#include "AppIdDefine.h"
#include "TestHostApp.h"

#include <QTest>

class tst_AppTables : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: the title map is still empty.
    void pluginTitlesDoNotFillBuiltIns();
    void names_data();
    void names();
    void titles_data();
    void titles();
    void appendedTitleSurvivesRetranslation();
    void builtInTitleRestoredByRetranslation();
};

void tst_AppTables::pluginTitlesDoNotFillBuiltIns()
{
    AppendAppTitle(600, QStringLiteral("Plugin window"));
    QCOMPARE(AppTitleFromAppId(600), QStringLiteral("Plugin window"));
    // Adding a plugin title must leave the built-in ones unset; they appear only with the
    // retranslation below.
    QCOMPARE(AppTitleFromAppId(2), QString());
    TranslateGloabText();
    QCOMPARE(AppTitleFromAppId(2), QStringLiteral("Music"));
    QCOMPARE(AppTitleFromAppId(600), QStringLiteral("Plugin window"));
}

void tst_AppTables::names_data()
{
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("name");
    // The u suffix matters: the value's type has to match the unsigned column.
    QTest::newRow("main program") << 1u << "ZovHub";
    QTest::newRow("settings") << 8u << "Setting";
    QTest::newRow("MCU setup shares settings") << 311u << "Setting";
    QTest::newRow("AUX") << 17u << "Avin";
    QTest::newRow("video in") << 18u << "Avin";
    QTest::newRow("bluetooth music") << 26u << "BlueTooth";
    QTest::newRow("HiCar") << 29u << "Duovane";
    QTest::newRow("CAN") << 400u << "Kanvio";
    QTest::newRow("MCU") << 401u << "Pelmora";
    QTest::newRow("Bluetooth sender") << 404u << "Airlute";
    QTest::newRow("TPMS has none") << 20u << "";
    QTest::newRow("media has none") << 24u << "";
    QTest::newRow("MCU sub-app has none") << 513u << "";
    QTest::newRow("broadcast has none") << 0u << "";
}

void tst_AppTables::names()
{
    QFETCH(unsigned, id);
    QFETCH(QString, name);
    // Qt treats null and empty strings as equal, so the rows without a name accept either.
    QCOMPARE(AppNameFromAppId(id), name);
}

void tst_AppTables::titles_data()
{
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("music") << 2u << "Music";
    QTest::newRow("media") << 24u << "Media";
    QTest::newRow("HiCar") << 29u << "HUAWEI HiCar";
    QTest::newRow("MCU setup") << 311u << "MCU Setup";
    QTest::newRow("exit") << 204u << "Exit";
    QTest::newRow("reversing camera has none") << 12u << "";
    QTest::newRow("CAN plugin has none") << 400u << "";
}

void tst_AppTables::titles()
{
    QFETCH(unsigned, id);
    QFETCH(QString, title);
    QCOMPARE(AppTitleFromAppId(id), title);
}

void tst_AppTables::appendedTitleSurvivesRetranslation()
{
    // Uses an id of its own, so the title from the first test can't make this pass.
    AppendAppTitle(601, QStringLiteral("Door settings"));
    TranslateGloabText();
    QCOMPARE(AppTitleFromAppId(601), QStringLiteral("Door settings"));
}

void tst_AppTables::builtInTitleRestoredByRetranslation()
{
    TranslateAppTitle(2, QStringLiteral("My music"));
    QCOMPARE(AppTitleFromAppId(2), QStringLiteral("My music"));
    // Unlike an appended title, a changed built-in one is overwritten, which also leaves the map
    // as it was.
    TranslateGloabText();
    QCOMPARE(AppTitleFromAppId(2), QStringLiteral("Music"));
}

ZOV_TEST_MAIN(tst_AppTables)
#include "tst_AppTables.moc"
