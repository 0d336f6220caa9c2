#include "ZovTestSupport.h"

#include <QtTest>

#include <QProcess>

// The real ZovHub program, started in the test's root as the unit starts it.
class tst_ZovHubProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsAndExits_data();
    void printsAndExits();
    void secondInstanceExitsAndRaisesFirst();

private:
    static QString program() { return QStringLiteral(ZOV_BIN_DIR "/ZovHub"); }
};

void tst_ZovHubProgram::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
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
    process.start(program(), arguments);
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
    first.start(program(), { QStringLiteral("x"), QStringLiteral("-v") });
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("ZovHub End init"), 30000);

    // The display driver heard of the first frame before the start-up app.
    QCOMPARE(ZovTest::readFile(QStringLiteral("/proc/display")), QByteArray("23\n"));
    QVERIFY(ZovTest::stubLog().contains(QStringLiteral("Launcher event 51001 1 10 0 0 ")));
    QVERIFY(!firstOutput.contains("ZovApplication::showMainWindow"));

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program(), QStringList());
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 255);   // -1
    QVERIFY(!second.readAll().contains("ZovHub End init"));

    QTRY_VERIFY_WITH_TIMEOUT(firstOutput.contains("ZovApplication::showMainWindow"), 10000);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(tst_ZovHubProgram)

#include "tst_ZovHubProgram.moc"
