/*
 * Checks that a TiedProcess child behaves like a QProcess child while its owner lives, and that it
 * dies when the owner is killed. The second test needs an owner it can kill without ending itself,
 * so it starts a helper program as the owner and learns the child's pid from a file. It then kills
 * the owner and polls until the child is gone.
 */
#include "TiedProcess.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class tst_TiedProcess : public QObject
{
    Q_OBJECT

private slots:
    void runsLikeQProcess();
    void endsWithKilledOwner();
};

// Started by a living owner, the program runs and ends as with QProcess.
void tst_TiedProcess::runsLikeQProcess()
{
    TiedProcess child;
    child.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("echo tied; exit 3") });
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("tied\n"));
}

// The owner killed outright (a watchdog's SIGKILL) takes its program along.
void tst_TiedProcess::endsWithKilledOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    QProcess owner;
    ZovTest::setProgram(owner, ZovTest::binPath("/zovtesthelper"),
                        { QStringLiteral("tied"), pidFile, QStringLiteral("sleep"), QStringLiteral("600") });
    owner.start();
    QVERIFY(owner.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 30000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().toLongLong();
    // Text that is no number reads as 0, and kill() with 0 or a negative pid would signal a
    // process group.
    QVERIFY(child > 0);
    // Not left behind for ten minutes by a failed run.
    const auto cleanup = qScopeGuard([child] {
        if (ZovTest::processRunning(child))
            ::kill(pid_t(child), SIGKILL);
    });
    // Without this, a child that never ran would pass the final check.
    QVERIFY(ZovTest::processRunning(child));

    QCOMPARE(::kill(pid_t(owner.processId()), SIGKILL), 0);
    QVERIFY(owner.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!ZovTest::processRunning(child), 10000);
}

QTEST_GUILESS_MAIN(tst_TiedProcess)

#include "tst_TiedProcess.moc"
