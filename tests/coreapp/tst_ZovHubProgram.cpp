#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <csignal>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

// The real ZovHub program, started in the test's root as the unit starts it.
class tst_ZovHubProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsAndExits_data();
    void printsAndExits();
    void secondInstanceExitsAndRaisesFirst();
    void launcherFallback_data();
    void launcherFallback();
    void stopSignalGivesBackSharedMemory_data();
    void stopSignalGivesBackSharedMemory();
    void ownMcuSimulator();
    void damagedTranslation_data();
    void damagedTranslation();
    void clockNeverSet_data();
    void clockNeverSet();

private:
    static QString program() { return ZovTest::binPath("/ZovHub"); }
    // Starts the program as the unit does; its output gathers in output.
    bool startHub(QProcess &hub, QByteArray &output);
};

bool tst_ZovHubProgram::startHub(QProcess &hub, QByteArray &output)
{
    hub.setProcessChannelMode(QProcess::MergedChannels);
    connect(&hub, &QProcess::readyRead, this, [&hub, &output] { output += hub.readAll(); });
    ZovTest::setProgram(hub, program());
    hub.start();
    return hub.waitForStarted(10000);
}

void tst_ZovHubProgram::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    for (const char *name : { "Launcher", "Dashhome", "Cratehome" })
        QVERIFY(ZovTest::installPlugin(QString::fromLatin1(name)));
    // A launcher whose copy stopped halfway through its loaded part.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher"), QStringLiteral("CutLauncher")));
    QFile cut(ZovTest::rootPath(QStringLiteral("/usr/lib/libCutLauncher.so")));
    QVERIFY(cut.open(QIODevice::ReadWrite));
    const qint64 loadsEnd = ZovTest::elfLoadsEnd(cut.readAll());
    QVERIFY(loadsEnd > 0);
    QVERIFY(cut.resize(loadsEnd / 2));
    cut.close();
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/proc"))));
}

void tst_ZovHubProgram::printsAndExits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");   // a pattern

    QTest::newRow("-v") << QStringList{ "-v" } << "^ZovHub version: V\\d+\\.\\d+\\.\\d+\\.\\d{4} \\n$";
    QTest::newRow("-v x") << QStringList{ "-v", "x" }
                          << "^ZovHub version: V\\d+\\.\\d+\\.\\d+\\.\\d{4} \\n$";
    QTest::newRow("-h") << QStringList{ "-h" }
                        << "^Usage: ZovHub \\[options\\]\\nOptions:\\n void\\tRun ZovHub\\n"
                           " -v\\tDisplay ZovHub version information\\n"
                           " -h\\tDisplay help information\\n$";
}

void tst_ZovHubProgram::printsAndExits()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);

    QProcess process;
    ZovTest::setProgram(process, program(), arguments);
    process.start();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(QRegularExpression(output).match(printed).hasMatch(), qPrintable(printed));
    // Nothing of the start-up ran.
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/platform-calls.log"))));
}

void tst_ZovHubProgram::secondInstanceExitsAndRaisesFirst()
{
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray firstOutput;
    connect(&first, &QProcess::readyRead, this, [&] { firstOutput += first.readAll(); });
    // Only the first argument counts: "x -v" runs the unit.
    ZovTest::setProgram(first, program(), { QStringLiteral("x"), QStringLiteral("-v") });
    first.start();
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("ZovHub End init"), 30000);

    // The display driver heard of the first frame before the start-up app.
    QCOMPARE(ZovTest::readFile(QStringLiteral("/proc/display")), QByteArray("23\n"));
    QVERIFY(ZovTest::stubLog().contains(QStringLiteral("Launcher event 51001 1 10 0 0 ")));
    QVERIFY(!firstOutput.contains("ZovApplication::showMainWindow"));

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(second, program());
    second.start();
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 255);   // -1
    QVERIFY(!second.readAll().contains("ZovHub End init"));

    QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("ZovApplication::showMainWindow"), 10000);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(10000));
}

void tst_ZovHubProgram::launcherFallback_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QString>("launcher");

    QTest::newRow("named launcher") << QByteArray("LauncherName=Launcher\nProductType=1\n") << "Launcher";
    QTest::newRow("car, missing launcher") << QByteArray("LauncherName=Clockless\nProductType=1\n") << "Dashhome";
    QTest::newRow("car, launcher cut short") << QByteArray("LauncherName=CutLauncher\nProductType=1\n") << "Dashhome";
    QTest::newRow("box, missing launcher") << QByteArray("LauncherName=Clockless\nProductType=2\n") << "Cratehome";
    QTest::newRow("box, no name") << QByteArray("ProductType=3\n") << "Cratehome";
}

// The launcher the product names, else the product kind's default, loaded as
// app 10 and shown.
void tst_ZovHubProgram::launcherFallback()
{
    QFETCH(QByteArray, product);
    QFETCH(QString, launcher);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product));
    ZovTest::clearStubLog();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/proc/display")));
    QProcess hub;
    QByteArray output;
    QVERIFY(startHub(hub, output));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ZovHub End init"), 30000);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/proc/display")), QByteArray("23\n"));   // first frame
    hub.kill();
    QVERIFY(hub.waitForFinished(10000));

    const QStringList log = ZovTest::stubLog();
    QVERIFY2(log.contains(launcher + QStringLiteral(" event 51001 1 10 0 0 ")), qPrintable(log.join('\n')));
    for (const char *other : { "Launcher", "Dashhome", "Cratehome" }) {
        if (launcher != QLatin1String(other))
            QVERIFY(log.filter(QString::fromLatin1(other) + QLatin1Char(' ')).isEmpty());
    }
}

namespace {

// System V keys of the shared memory and semaphores Qt made for this test's
// processes: its key files live in TMPDIR.
struct IpcKeys {
    QList<key_t> memory;
    QList<key_t> semaphores;
};

IpcKeys ipcKeys()
{
    IpcKeys keys;
    const QDir tmp(QDir::tempPath());
    for (const QString &name : tmp.entryList({ QStringLiteral("qipc_*") }, QDir::Files)) {
        const key_t key = ftok(QFile::encodeName(tmp.filePath(name)).constData(), 'Q');
        if (name.startsWith(QLatin1String("qipc_sharedmemory_")))
            keys.memory << key;
        else if (name.startsWith(QLatin1String("qipc_systemsem_")))
            keys.semaphores << key;
    }
    return keys;
}

} // namespace

void tst_ZovHubProgram::stopSignalGivesBackSharedMemory_data()
{
    QTest::addColumn<bool>("nohup");
    QTest::addColumn<QList<int>>("stopSignals");
    QTest::newRow("SIGHUP") << false << QList<int>{ SIGHUP };
    QTest::newRow("SIGINT") << false << QList<int>{ SIGINT };
    // Under nohup SIGHUP stays ignored; SIGINT still stops it.
    QTest::newRow("SIGHUP ignored, then SIGINT") << true << QList<int>{ SIGHUP, SIGINT };
}

// The window effect's shared memory and its locks are gone after a stop by
// signal, and no crash log is written.
void tst_ZovHubProgram::stopSignalGivesBackSharedMemory()
{
    QFETCH(bool, nohup);
    QFETCH(QList<int>, stopSignals);

    QProcess hub;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DisableWindowEffect"), QStringLiteral("0"));
    hub.setProcessEnvironment(env);
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&hub, &QProcess::readyRead, this, [&] { output += hub.readAll(); });
    QStringList command = ZovTest::programCommand(program());
    if (nohup)
        command.prepend(QStringLiteral("nohup"));
    hub.start(command.takeFirst(), command);
    QVERIFY(hub.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ZovHub End init"), 30000);

    const IpcKeys keys = ipcKeys();
    QCOMPARE(keys.memory.size(), 2);       // the hand-off block and the lock
    QCOMPARE(keys.semaphores.size(), 2);
    for (key_t key : keys.memory)
        QVERIFY(shmget(key, 0, 0) >= 0);
    for (key_t key : keys.semaphores)
        QVERIFY(semget(key, 0, 0) >= 0);

    // Both at once when two: a SIGHUP that were not ignored would be taken
    // first (the lower number) and logged.
    for (int sig : stopSignals)
        QCOMPARE(::kill(pid_t(hub.processId()), sig), 0);
    QVERIFY(hub.waitForFinished(30000));
    output += hub.readAll();
    QCOMPARE(hub.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hub.exitCode(), 0);
    QVERIFY2(output.contains("ZovHub stops on signal " + QByteArray::number(stopSignals.last())), output.constData());
    QCOMPARE(output.count("ZovHub stops on signal"), 1);

    for (key_t key : keys.memory) {
        QCOMPARE(shmget(key, 0, 0), -1);
        QCOMPARE(errno, ENOENT);
    }
    for (key_t key : keys.semaphores) {
        QCOMPARE(semget(key, 0, 0), -1);
        QCOMPARE(errno, ENOENT);
    }
    QCOMPARE(QDir(ZovTest::rootPath(QStringLiteral("/data/minidump")))
                 .entryList({ QStringLiteral("err-*.log") }, QDir::Files),
             QStringList());
}

// The unit as an own-MCU unit (McuType 3) with the MCU simulator of tools/
// on its MCU port: the ready frames reach the simulator, the simulator's
// clock and ACC messages reach the system programs.
void tst_ZovHubProgram::ownMcuSimulator()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\nMcuType=3\n"));
    const QString pelmora = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    QFile::remove(pelmora);
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPelmora.so"), pelmora));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));

    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyS2")),
                        QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("pty: "), 10000);

    QProcess hub;
    QByteArray output;
    QVERIFY(startHub(hub, output));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ZovHub End init"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(simOutput.count("data=0100 check=B3 ok ready\n"), 3, 10000);

    // The program's status bar reads the real clock, and in hours 0, 4, 8, ...
    // reads the hardware clock back ("hwclock -s"): only the write-back
    // belongs to the simulator's clock message.
    const auto clockWrites = [] {
        QList<QStringList> writes;
        for (const QStringList &call : ZovTest::fakeCalls(QStringLiteral("hwclock"))) {
            if (call != QStringList({ "hwclock", "-s" }))
                writes << call;
        }
        return writes;
    };
    ZovTest::clearFakeCalls();
    sim.write("clock 2024-05-17 08:30:00\n");
    QTRY_VERIFY_WITH_TIMEOUT(clockWrites().size() == 1, 10000);
    const QList<QStringList> date = { { "date", "-s", "2024-05-17 08:30:00", "-u" } };
    const QList<QStringList> hwclock = { { "hwclock", "-w" } };
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("date")), date);
    QCOMPARE(clockWrites(), hwclock);
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("sync")).isEmpty());

    sim.write("acc off\n");
    QTRY_VERIFY_WITH_TIMEOUT(!ZovTest::fakeCalls(QStringLiteral("sync")).isEmpty(), 10000);
    QVERIFY2(output.contains("processCarSignalProtocol Acc off"), output.constData());

    hub.kill();
    QVERIFY(hub.waitForFinished(10000));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

void tst_ZovHubProgram::damagedTranslation_data()
{
    QTest::addColumn<QByteArray>("content");   // of the start-up language's file
    QTest::addColumn<bool>("loaded");

    QFile fixture(ZovTest::buildPath(ZOV_TEST_QM_DIR "/lang_zh-cn.qm"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray good = fixture.readAll();
    // The top bit of each message's translation length (the field 0x03 a
    // message starts with; the hash table, block 0x42 of hash[4] offset[4],
    // gives where each message starts in the messages, block 0x69): a lookup
    // of an app title then steps 2 GB back to read the next field.
    int hashes = 0;
    int hashesLength = 0;
    int messages = 0;
    for (int pos = 16; pos + 5 <= good.size();) {
        const int length = int(qFromBigEndian<quint32>(good.constData() + pos + 1));
        if (good.at(pos) == 0x42) {
            hashes = pos + 5;
            hashesLength = length;
        } else if (good.at(pos) == 0x69) {
            messages = pos + 5;
        }
        pos += 5 + length;
    }
    QVERIFY(hashes > 0 && messages > 0);
    QByteArray flipped = good;
    for (int entry = hashes; entry < hashes + hashesLength; entry += 8) {
        const int message = messages + int(qFromBigEndian<quint32>(good.constData() + entry + 4));
        QCOMPARE(good.at(message), char(0x03));
        flipped[message + 1] = char(good.at(message + 1) ^ 0x80);
    }
    const int half = good.size() / 2;
    const QByteArray zeroTail = good.left(half) + QByteArray(good.size() - half, '\0');
    QByteArray random(good.size(), '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);

    QTest::newRow("good") << good << true;
    QTest::newRow("flipped bytes") << flipped << false;
    QTest::newRow("cut to its header") << good.left(16) << false;
    QTest::newRow("zero tail") << zeroTail << false;
    QTest::newRow("random file") << random << false;
}

// The factory default language (Chinese) loaded at start-up from its file:
// a damaged file is refused, the program runs on in the language it had
// (none yet) and reaches its first frame.
void tst_ZovHubProgram::damagedTranslation()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/lng"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/lng/lang_zh-cn.qm"), content));
    ZovTest::clearStubLog();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/proc/display")));

    QProcess hub;
    QByteArray output;
    QVERIFY(startHub(hub, output));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ZovHub End init") || hub.state() == QProcess::NotRunning, 30000);
    QVERIFY2(hub.state() == QProcess::Running,
             (QByteArray(hub.exitStatus() == QProcess::CrashExit ? "crashed\n" : "ended\n") + output).constData());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/proc/display")), QByteArray("23\n"));   // first frame
    QCOMPARE(output.contains("setCurLanguage  not support language!"), !loaded);
    // Plugins are told to retranslate only after a switch.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::stubLog().contains(QStringLiteral("Launcher event 51007 1 0 20486 0 ")),
                              loaded, 5000);
    hub.kill();
    QVERIFY(hub.waitForFinished(10000));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/lng/lang_zh-cn.qm")));
}

void tst_ZovHubProgram::clockNeverSet_data()
{
    QTest::addColumn<bool>("unset");
    QTest::newRow("never set") << true;
    QTest::newRow("set") << false;
}

// A unit whose clock was never set (a flat clock battery) starts at 09:09:30
// on the day the program was built and writes the hardware clock; a clock
// that was set is left alone.
void tst_ZovHubProgram::clockNeverSet()
{
    QFETCH(bool, unset);
    if (unset && ZovTest::underEmulator())
        QSKIP("the emulator gives the program a preload of its own");
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    ZovTest::clearFakeCalls();
    QProcess hub;
    if (unset) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), ZovTest::buildPath(ZOV_UNSET_CLOCK_LIB));
        hub.setProcessEnvironment(env);
    }
    QByteArray output;
    QVERIFY(startHub(hub, output));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ZovHub End init"), 30000);
    hub.kill();
    QVERIFY(hub.waitForFinished(10000));

    QStringList clockCalls;   // date -s and hwclock -w, in order
    for (const QStringList &call : ZovTest::fakeCalls()) {
        if ((call.value(0) == QLatin1String("date") && call.value(1) == QLatin1String("-s"))
                || (call.value(0) == QLatin1String("hwclock") && call.value(1) == QLatin1String("-w")))
            clockCalls << call.join(QLatin1Char(' '));
    }
    if (!unset) {
        QCOMPARE(clockCalls, QStringList());
        return;
    }
    QCOMPARE(clockCalls.size(), 2);
    QCOMPARE(clockCalls.at(1), QStringLiteral("hwclock -w"));
    const QRegularExpressionMatch set = QRegularExpression(
            QStringLiteral("^date -s (\\d{4}-\\d\\d-\\d\\d) 09:09:30 -u$")).match(clockCalls.at(0));
    QVERIFY2(set.hasMatch(), qPrintable(clockCalls.at(0)));
    // The build day: a real date, not after today.
    const QDate built = QDate::fromString(set.captured(1), Qt::ISODate);
    QVERIFY2(built.isValid() && built.year() >= 2024 && built <= QDate::currentDate(),
             qPrintable(set.captured(1)));
}

QTEST_GUILESS_MAIN(tst_ZovHubProgram)

#include "tst_ZovHubProgram.moc"
