#include "SystemHelpers.h"
#include "ZovTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// A helper process installs the crash handler and fails; the test reads the
// crash log it leaves and what it asked of the recording fakes.
class tst_ExceptionHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void faultWritesLogAndReboots_data();
    void faultWritesLogAndReboots();
    void terminateEndsWithoutLooping_data();
    void terminateEndsWithoutLooping();
    void lockedRebootWaitsForLastUnlock();
    void brokenPipeAndChildrenAfterInit();
    void signalsOfChildBeforeItsProgram();

private:
    struct Run {
        int status = -1;   // shell status: 128 + signal
        QByteArray out;
        QByteArray err;
    };
    static Run runHelper(const QString &how);
    static QStringList crashLogs();
};

tst_ExceptionHandler::Run tst_ExceptionHandler::runHelper(const QString &how)
{
    // The shell reports how the helper ended (128 + the signal).
    QProcess process;
    process.start(QStringLiteral("sh"),
                  QStringList { QStringLiteral("-c"), QStringLiteral("\"$@\"; echo \"status=$?\""), QStringLiteral("sh") }
                      + ZovTest::programCommand(ZovTest::binPath("/zovtesthelper"),
                                                { QStringLiteral("crash"), how }));
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    const int at = run.out.lastIndexOf("status=");
    if (at >= 0)
        run.status = run.out.mid(at + 7).trimmed().toInt();
    return run;
}

QStringList tst_ExceptionHandler::crashLogs()
{
    return QDir(ZovTest::rootPath(QStringLiteral("/data/minidump")))
            .entryList({ QStringLiteral("err-*.log") }, QDir::Files);
}

void tst_ExceptionHandler::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"),
                               "#12 Tue Mar 7 10:20:30 CST 2023\n"));
    ZovTest::scriptFake(QStringLiteral("dmesg"), "[    0.000000] Booting Linux (fake)\n");
}

void tst_ExceptionHandler::init()
{
    ZovTest::clearFakeCalls();
    QDir(ZovTest::rootPath(QStringLiteral("/data/minidump"))).removeRecursively();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/minidump")));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp")));
}

void tst_ExceptionHandler::faultWritesLogAndReboots_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("linked");   // a link at the scratch log's name

    QTest::newRow("segmentation fault") << "segv" << 11 << false;
    QTest::newRow("stack overflow") << "overflow" << 11 << false;
    QTest::newRow("abort") << "abort" << 6 << false;
    QTest::newRow("floating point") << "fpe" << 8 << false;
    QTest::newRow("a link at the scratch log") << "segv" << 11 << true;
}

void tst_ExceptionHandler::faultWritesLogAndReboots()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(bool, linked);

    if (linked) {
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/kept.ini"), "kept"));
        QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/kept.ini")),
                            ZovTest::rootPath(QStringLiteral("/tmp/minidump"))));
    }
    const Run run = runHelper(how);
    if (linked)
        QCOMPARE(ZovTest::readFile(QStringLiteral("/data/kept.ini")), QByteArray("kept"));
    QCOMPARE(run.status, 128 + signal);   // ended by its own signal, not looping
    QVERIFY(!run.out.contains("still running"));

    const QStringList logs = crashLogs();
    QCOMPARE(logs.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^err-[0-9]\\.log$")).match(logs.first()).hasMatch());
    const QByteArray log = ZovTest::readFile(QStringLiteral("/data/minidump/") + logs.first());
    const QList<QByteArray> lines = log.split('\n');
    QVERIFY2(lines.size() > 7, log.constData());
    QCOMPARE(lines.at(0), "AppVer:" + GetAppVersionString().toUtf8());
    QCOMPARE(lines.at(1), QByteArray("SystemVer:Linux_3.4.0_ 2023-03-07"));
    QCOMPARE(lines.at(2), QByteArray("HardwareInfos:02-002a-00-00-11-00-00-00"));
    QCOMPARE(lines.at(3), "ErrorCode:" + QByteArray::number(signal));
    QCOMPARE(lines.at(4), QByteArray("CallStack:"));
    QVERIFY2(lines.at(5).contains("libZovbase") || lines.at(5).contains("zovtesthelper"),
             lines.at(5).constData());
    QVERIFY(log.endsWith("[    0.000000] Booting Linux (fake)\n"));

    // The log went to standard output too, and the reboot was asked for.
    QVERIFY(run.out.contains("ErrorCode:" + QByteArray::number(signal)));
    QVERIFY(run.err.contains("Record Error Log: " + ZovTest::rootPath(QStringLiteral("/data/minidump/")).toUtf8()));
    const QList<QStringList> calls = ZovTest::fakeCalls();
    QCOMPARE(calls.first(), QStringList{ "dmesg" });
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
    QCOMPARE(calls.last(), QStringList{ "reboot" });
}

void tst_ExceptionHandler::terminateEndsWithoutLooping_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("terminate") << "term";
    QTest::newRow("terminate, then a fault") << "term-then-segv";
    QTest::newRow("terminate inside malloc") << "term-in-malloc";
}

void tst_ExceptionHandler::terminateEndsWithoutLooping()
{
    QFETCH(QString, how);
#ifdef ZOV_SANITIZED
    // The sanitizer's allocator stands in for glibc's: its malloc_stats()
    // neither takes glibc's heap lock nor writes through stderr, so it
    // never blocks.
    if (how == QLatin1String("term-in-malloc"))
        QSKIP("glibc's allocator is replaced (sanitizer build)");
#endif

    const Run run = runHelper(how);
    QCOMPARE(run.status, 128 + 15);
    QVERIFY(!run.out.contains("still running"));
    const QStringList logs = crashLogs();
    QCOMPARE(logs.size(), 1);
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/minidump/") + logs.first())
                    .contains("\nErrorCode:15\n"));
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("reboot")).isEmpty());
}

void tst_ExceptionHandler::lockedRebootWaitsForLastUnlock()
{
    // The reboot lock is held; a second thread faults while the first fault
    // is handled; the holder unlocks once the log is written, and only then
    // the unit reboots and the process ends.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/unlocked")));
    const Run run = runHelper(QStringLiteral("locked-segv"));
    QCOMPARE(run.status, 128 + 11);
    QVERIFY(QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/tmp/unlocked"))));

    const QStringList logs = crashLogs();
    QCOMPARE(logs.size(), 1);
    const QByteArray log = ZovTest::readFile(QStringLiteral("/data/minidump/") + logs.first());
    QVERIFY(log.contains("\nErrorCode:11\n"));
    QCOMPARE(run.out.count("CallStack:"), 1);   // one log for two signals
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
}

void tst_ExceptionHandler::brokenPipeAndChildrenAfterInit()
{
    // A write to a closed pipe fails instead of ending the process, and how
    // a child ended is still known.
    const Run run = runHelper(QStringLiteral("pipe"));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("EPIPE\nqprocess=0 3\nsystem=768\nstatus=0\n"));
    QVERIFY(crashLogs().isEmpty());
}

void tst_ExceptionHandler::signalsOfChildBeforeItsProgram()
{
    // A child still between fork and exec has the handler too: a stop sent
    // to it, or its own fault, ends the child alone, with no crash log.
    const Run run = runHelper(QStringLiteral("child"));
    QCOMPARE(run.out, QByteArray("terminated=15\nfaulted=11\nstatus=0\n"));
    QVERIFY(crashLogs().isEmpty());
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("reboot")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ExceptionHandler)
#include "tst_ExceptionHandler.moc"
