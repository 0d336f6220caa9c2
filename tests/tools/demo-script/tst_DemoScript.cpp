/*
 * Runs scripts/demo.sh with various options and checks what it prints and leaves on disk.
 * prepareRoot makes a demo root through the ZovTest helper and returns its path, or an empty
 * string on failure, which its callers test before they open anything in it. They then compare
 * setting lines, INI values or whole files. refused calls the helper itself, as it needs the exit
 * code and message of a failure, and noUnitWithoutFakes fills a bare build folder with stubs and
 * starts the script directly. All share one demo-root path, so the tests must run one after
 * another.
 */
#include "IniFile.h"
#include "SystemHelpers.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// scripts/demo.sh --prepare (no install, no build, no unit started): the
// product values the demo's options write into the root's
// "data/zovcfg/ZovProductInfo.ini", and the options it refuses before it
// makes anything; and that it starts no unit without the recording fakes.
class tst_DemoScript : public QObject
{
    Q_OBJECT

private slots:
    void prepared_data();
    void prepared();
    void factorySettings_data();
    void factorySettings();
    void appPlugins_data();
    void appPlugins();
    // This slot and systemVersion have no rows: each prepares one root without options.
    void playerBuild();
    void systemVersion();
    void refused_data();
    void refused();
    void noUnitWithoutFakes_data();
    void noUnitWithoutFakes();
};

namespace {

// The demo root prepared with these options (its output in *output); empty,
// with the script's errors as a warning, when it failed.
QString prepareRoot(const QStringList &options, QByteArray *output = nullptr)
{
    // The same path for each call, so a root is good only until the next call prepares its own
    // there.
    const QString root = ZovTest::rootPath(QStringLiteral("/demo-root"));
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
    // The return value and the exit code are separate: refused gets true together with exit code
    // 2. Both have to be good here, and exitCode starts at -1 so that a value never filled in does
    // not pass for success.
    if (!ZovTest::prepareDemoRoot(root, options, &exitCode, &out, &errors) || exitCode != 0) {
        qWarning("demo.sh --prepare failed: %s", errors.constData());
        return QString();
    }
    // Written on success alone; after a failure the caller's array is unchanged.
    if (output)
        *output = out;
    return root;
}

} // namespace

void tst_DemoScript::prepared_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("values");   // lines of ZovProductInfo.ini

    // the unit's own MCUs, each with the MCU's tuner
    QTest::newRow("default") << QStringList() << QStringList{ "McuType=3", "RadioType=1", "CanType=7", "CanSubType=0" };
    // A row lists just the lines its options decide; the rest of the file is not looked at.
    QTest::newRow("mcu 1") << QStringList{ "--mcu", "1" } << QStringList{ "McuType=1", "RadioType=1" };
    QTest::newRow("mcu 5") << QStringList{ "--mcu", "5" } << QStringList{ "McuType=5", "RadioType=1" };
    QTest::newRow("mcu 10") << QStringList{ "--mcu", "10" } << QStringList{ "McuType=10", "RadioType=1" };
    QTest::newRow("mcu 23") << QStringList{ "--mcu", "23" } << QStringList{ "McuType=23", "RadioType=1" };
    // CAN boxes and their sub-types
    QTest::newRow("honda:0") << QStringList{ "--can", "honda:0" } << QStringList{ "CanType=7", "CanSubType=0" };
    QTest::newRow("honda:1") << QStringList{ "--can", "honda:1" } << QStringList{ "CanType=7", "CanSubType=1" };
    QTest::newRow("honda:2") << QStringList{ "--can", "honda:2" } << QStringList{ "CanType=7", "CanSubType=2" };
    QTest::newRow("vw1") << QStringList{ "--can", "vw1" } << QStringList{ "CanType=3", "CanSubType=1" };
    QTest::newRow("gm:7") << QStringList{ "--can", "gm:7" } << QStringList{ "CanType=10", "CanSubType=7" };
    // The later --can replaces the earlier one whole: sub-type 7 of gm must not stay behind, and
    // honda without a sub-type gives 0.
    QTest::newRow("a later box without one") << QStringList{ "--can", "gm:7", "--can", "honda" }
                                             << QStringList{ "CanType=7", "CanSubType=0" };
    // tuner chips
    for (const char *type : { "2", "3", "4", "5", "6", "7", "8", "9" })
        QTest::newRow(qPrintable(QStringLiteral("radio %1").arg(QLatin1String(type))))
                << QStringList{ "--radio", type } << QStringList{ QStringLiteral("RadioType=") + type };
    // key remappers
    QTest::newRow("no remapper") << QStringList() << QStringList{ "KeyRedefine=0" };
    // Names on the command line become numbers in the file: quellant is 1 and hud is 2, with 0 for
    // no remapper.
    QTest::newRow("remap quellant") << QStringList{ "--remap", "quellant" } << QStringList{ "KeyRedefine=1" };
    QTest::newRow("remap hud") << QStringList{ "--remap", "hud" } << QStringList{ "KeyRedefine=2" };
}

void tst_DemoScript::prepared()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, values);
    QByteArray output;
    const QString root = prepareRoot(options, &output);
    QVERIFY(!root.isEmpty());
    // The complete output is compared, so one more line printed by the script would fail here.
    QCOMPARE(output, "demo root prepared: " + QFile::encodeName(root) + '\n');

    QFile info(root + QStringLiteral("/data/zovcfg/ZovProductInfo.ini"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    // Split into lines because contains on a list matches whole entries: McuType=1 is not
    // satisfied by McuType=10, as it would be in a search through the undivided text.
    const QStringList lines = QString::fromUtf8(info.readAll()).split(QLatin1Char('\n'));
    for (const QString &value : values)
        QVERIFY2(lines.contains(value), qPrintable(value + QStringLiteral(" not in ") + lines.join(QLatin1Char(' '))));
}

void tst_DemoScript::factorySettings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("values");   // "group/key=value", no group: the top level

    // The text starts with the slash, so the group part is empty. The rows expect the wallpaper
    // beside the option's own settings, to show that the added groups have not swallowed it.
    const QString wallpaper = QStringLiteral("/Wallpaper=dusk.jpg");
    const QString itemTypes = QStringLiteral("/SettingItemTypes=0x83, 0x84, 0x87, 0x89, 0x90, 0x93, 0x94");
    QTest::newRow("radio 4") << QStringList{ "--radio", "4" } << QStringList{ wallpaper, "Radio/EnableRDS=1" };
    // Every tuner chip carries the FM transmitter beside it.
    for (const char *type : { "2", "3", "5", "6", "7", "8", "9" })
        QTest::newRow(qPrintable(QStringLiteral("radio %1").arg(QLatin1String(type))))
                << QStringList{ "--radio", type } << QStringList{ wallpaper, "/EnableFMTransmiter=1" };
    QTest::newRow("sound freq") << QStringList{ "--sound", "freq" }
                                << QStringList{ wallpaper, "Sound/EnableFreqSet=1" };
    QTest::newRow("mcu 16") << QStringList{ "--mcu", "16" } << QStringList{ wallpaper, itemTypes };
    // All groups at once. A key in an INI file belongs to the last group header above it, so a
    // top-level key written below the Radio or Sound header would no longer be found at the top.
    QTest::newRow("mcu 16, radio 4, sound freq")
            << QStringList{ "--mcu", "16", "--radio", "4", "--sound", "freq" }
            << QStringList{ wallpaper, itemTypes, "Radio/EnableRDS=1", "Sound/EnableFreqSet=1" };
}

// The prepared factory settings as the unit reads them: top-level keys stay
// out of the groups the options add.
void tst_DemoScript::factorySettings()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, values);
    const QString root = prepareRoot(options);
    QVERIFY(!root.isEmpty());

    inifile::IniFile ini;
    // load returns 0 when the file was read.
    QCOMPARE(ini.load(QFile::encodeName(root + QStringLiteral("/data/zovcfg/FactoryConfig.ini")).toStdString()), 0);
    for (const QString &value : values) {
        // Cuts the row's text at the first slash and the first equals sign. Radio/EnableRDS=1 has
        // them at 5 and 15, so the group is Radio, the key is the 9 characters from 6 on, and the
        // value starts at 16. With /Wallpaper=dusk.jpg the slash is at 0 and the group is empty.
        const int slash = value.indexOf(QLatin1Char('/'));
        const int equals = value.indexOf(QLatin1Char('='));
        const std::string group = value.left(slash).toStdString();
        const std::string key = value.mid(slash + 1, equals - slash - 1).toStdString();
        // Starts as a failure, so a lookup that leaves ret alone cannot pass.
        int ret = -1;
        const std::string found = ini.getStringValue(group, key, &ret);
        QVERIFY2(ret == 0, qPrintable(value));
        QCOMPARE(QString::fromStdString(found), value.mid(equals + 1));
    }
}

void tst_DemoScript::appPlugins_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::newRow("DVR (app 23)") << QStringLiteral("DVR");
    QTest::newRow("DVR view (app 25)") << QStringLiteral("Roadglass");
}

// Apps the demo's steps open without a real plugin: the root's usr/lib holds
// the stub, so the unit shows its window instead of failing to load it.
void tst_DemoScript::appPlugins()
{
    QFETCH(QString, plugin);
    const QString root = prepareRoot(QStringList());
    QVERIFY(!root.isEmpty());
    // One name for both sides: DVR gives /libDVR.so, looked up in the root's usr/lib and among the
    // test plugins.
    const QByteArray file = "/lib" + plugin.toLatin1() + ".so";
    QFile installed(root + QStringLiteral("/usr/lib") + QString::fromLatin1(file));
    QFile stub(ZovTest::testPluginPath(file.constData()));
    // Both opens are checked before the comparison: a file that is not open reads as an empty
    // array, and two empty arrays would be equal.
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
    QVERIFY2(stub.open(QIODevice::ReadOnly), qPrintable(stub.fileName()));
    QVERIFY(installed.readAll() == stub.readAll());
}

// The unit's player build in the root's usr/bin, which the unit finds
// before the machine's mplayer.
void tst_DemoScript::playerBuild()
{
    const QString root = prepareRoot(QStringList());
    QVERIFY(!root.isEmpty());
    // ZOV_DEMO_MPLAYER_DIR has to be defined as a quoted string, since it is joined to the literal
    // beside it at compile time.
    QFile built(ZovTest::buildPath(ZOV_DEMO_MPLAYER_DIR "/mplayer"));
    QFile player(root + QStringLiteral("/usr/bin/mplayer"));
    QVERIFY(built.open(QIODevice::ReadOnly));
    QVERIFY(player.open(QIODevice::ReadOnly));
    QVERIFY(player.readAll() == built.readAll());
    // Equal bytes say nothing about the file's mode, and a copy without the execute permission
    // could not be started.
    QVERIFY(QFileInfo(player.fileName()).isExecutable());
}

// The kernel's build line in the root's proc: the system information's
// "System :" row shows the unit's label and the build date.
void tst_DemoScript::systemVersion()
{
    const QString root = prepareRoot(QStringList());
    QVERIFY(!root.isEmpty());
    QFile kernel(root + QStringLiteral("/proc/sys/kernel/version"));
    QVERIFY(kernel.open(QIODevice::ReadOnly));
    // The text comes from the prepared root, so the machine's own kernel line plays no part. The
    // label is passed in separately and is expected in front of the date.
    const QString shown = SystemVersionFromKernelText(QString::fromUtf8(kernel.readAll()),
                                                      QStringLiteral("Linux_3.4.0_"));
    // Anchored at both ends, so anything before the label or after the date fails. The digits are
    // checked for their 4-2-2 layout, not for being a real day.
    const QRegularExpression dated(QStringLiteral("^Linux_3\\.4\\.0_ \\d{4}-\\d{2}-\\d{2}$"));
    QVERIFY2(dated.match(shown).hasMatch(), qPrintable(shown));
}

void tst_DemoScript::refused_data()
{
    QTest::addColumn<QStringList>("options");
    // The whole of standard error without its final newline, so the wording has to match the
    // script exactly.
    QTest::addColumn<QByteArray>("message");

    // MCU types beyond the adapter table
    QTest::newRow("mcu 0") << QStringList{ "--mcu", "0" } << QByteArray("unknown MCU type: 0");
    QTest::newRow("mcu 32") << QStringList{ "--mcu", "32" } << QByteArray("unknown MCU type: 32");
    // sub-types a box does not have
    QTest::newRow("honda:3") << QStringList{ "--can", "honda:3" }
                             << QByteArray("the Honda box has CAN sub-types 0, 1 and 2: honda:3");
    QTest::newRow("vw0:5") << QStringList{ "--can", "vw0:5" } << QByteArray("the CAN sub-type of vw0 is fixed: vw0:5");
    // vw1 already stands for CAN type 3 with sub-type 1, so a number after the colon is refused.
    QTest::newRow("vw1:0") << QStringList{ "--can", "vw1:0" } << QByteArray("the CAN sub-type of vw1 is fixed: vw1:0");
    QTest::newRow("toyota:2") << QStringList{ "--can", "toyota:2" }
                              << QByteArray("the CAN sub-type of toyota is fixed: toyota:2");
    // Something that is not a number has its own message, apart from the one for a number out of
    // range such as honda:3.
    QTest::newRow("honda:x") << QStringList{ "--can", "honda:x" } << QByteArray("bad CAN sub-type: honda:x");
    // radio types without an adapter, remappers that do not exist
    QTest::newRow("radio 0") << QStringList{ "--radio", "0" } << QByteArray("unknown radio type: 0");
    QTest::newRow("radio 10") << QStringList{ "--radio", "10" } << QByteArray("unknown radio type: 10");
    QTest::newRow("remap 3") << QStringList{ "--remap", "3" } << QByteArray("unknown key remapper: 3");
}

void tst_DemoScript::refused()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    const QString root = ZovTest::rootPath(QStringLiteral("/demo-root"));
    // With the root gone beforehand, finding it at the end would mean that the script made it
    // before it refused. The call also succeeds when there is no such folder.
    QVERIFY(QDir(root).removeRecursively());
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    // True here means that the script was run, not that it was content; its verdict is in
    // exitCode.
    QVERIFY(ZovTest::prepareDemoRoot(root, options, &exitCode, &output, &errors));
    QCOMPARE(exitCode, 2);
    QCOMPARE(errors, message + '\n');
    // A refusal goes to standard error alone, and the line that reports a prepared root must not
    // appear.
    QVERIFY(output.isEmpty());
    QVERIFY(!QFileInfo::exists(root));
}

void tst_DemoScript::noUnitWithoutFakes_data()
{
    QTest::addColumn<QStringList>("fakes");   // what the build's fakebin holds
    QTest::addColumn<QByteArray>("missing");

    // Without the folder the script stops at date. In the next row date and eight others are
    // there, so the check has to get as far as hostapd.
    QTest::newRow("no fakebin") << QStringList() << QByteArray("date");
    QTest::newRow("no hostapd") << QStringList{ "date", "hwclock", "reboot", "mount", "umount", "insmod",
                                                "ifconfig", "fw_setenv", "sync" }
                                << QByteArray("hostapd");
}

// A build folder whose main program only leaves a mark: the script must
// refuse before it starts anything.
void tst_DemoScript::noUnitWithoutFakes()
{
    QFETCH(QStringList, fakes);
    QFETCH(QByteArray, missing);
    const QString build = ZovTest::rootPath(QStringLiteral("/bare-build"));
    const QString root = ZovTest::rootPath(QStringLiteral("/demo-root"));
    const QString mark = ZovTest::rootPath(QStringLiteral("/started"));
    // Emptied first, so a fake written for the row before cannot fill the gap this row is about.
    QVERIFY(QDir(build).removeRecursively());
    QVERIFY(QDir().mkpath(build + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(build + QStringLiteral("/fakebin")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/run")));
    // The main program and the fakes all get this script, so the mark appears whichever of them is
    // run. The single quotes keep a path with spaces in one piece.
    const QByteArray stub = "#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\n";
    QStringList programs{ QStringLiteral("bin/ZovHub") };
    for (const QString &fake : fakes)
        programs << QStringLiteral("fakebin/") + fake;
    for (const QString &program : programs) {
        QFile file(build + QLatin1Char('/') + program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stub);
        // Closing writes the buffered text out, so the stub is complete before the script can run
        // it.
        file.close();
        // The shell has to read the stub as well as execute it. A stub that could not run would
        // leave no mark, and the check for the mark would prove nothing.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The loop wrote only the main program in this case; the row needs fakebin itself to be
    // missing, not just empty.
    if (fakes.isEmpty())
        QVERIFY(QDir(build + QStringLiteral("/fakebin")).removeRecursively());

    QProcess script;
    // A copy of the test's own environment, so PATH and the rest stay, with the two folders added.
    // It has to be set before start, when the new process receives it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOV_BUILD_DIR"), build);
    env.insert(QStringLiteral("ZOV_DEMO_ROOT"), root);
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"), QStringList{ ZovTest::sourcePath("/scripts/demo.sh"), QStringLiteral("--inside") });
    QVERIFY(script.waitForFinished(60000));
    // The same exit code as for a refused option.
    QCOMPARE(script.exitCode(), 2);
    // Compared as a whole, so the message must name just the one missing program and nothing else
    // may be printed to standard error.
    QCOMPARE(script.readAllStandardError(),
             "demo.sh: " + QFile::encodeName(build) + "/fakebin holds no recording fake " + missing
                     + " (build it: scripts/build.sh)\n");
    // No mark means that neither the main program nor one of the fakes was run before the refusal.
    QVERIFY(!QFileInfo::exists(mark));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/fake-calls.log")));
}

// Needs no display: the script is run as a separate process and only its files and output are
// looked at.
QTEST_GUILESS_MAIN(tst_DemoScript)

#include "tst_DemoScript.moc"
