#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <QProcess>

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

private:
    static QString program() { return ZovTest::binPath("/ZovHub"); }
};

void tst_ZovHubProgram::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    for (const char *name : { "Launcher", "Dashhome", "Cratehome" })
        QVERIFY(ZovTest::installPlugin(QString::fromLatin1(name)));
    // A launcher whose copy stopped halfway.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher"), QStringLiteral("CutLauncher")));
    QFile cut(ZovTest::rootPath(QStringLiteral("/usr/lib/libCutLauncher.so")));
    QVERIFY(cut.resize(cut.size() / 2));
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
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&hub, &QProcess::readyRead, this, [&] { output += hub.readAll(); });
    ZovTest::setProgram(hub, program());
    hub.start();
    QVERIFY(hub.waitForStarted(10000));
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
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&hub, &QProcess::readyRead, this, [&] { output += hub.readAll(); });
    ZovTest::setProgram(hub, program());
    hub.start();
    QVERIFY(hub.waitForStarted(10000));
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

QTEST_GUILESS_MAIN(tst_ZovHubProgram)

#include "tst_ZovHubProgram.moc"
