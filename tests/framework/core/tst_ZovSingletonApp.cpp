/*
 * Tests the single-instance guard across processes. main() creates the application under the name
 * tst-singleton and runs the tests inside it, while helper processes claim the same name or
 * another. The guard listens on a local socket of its name, and the helper reports what it found
 * by its exit code and one line of output.
 */
#include "ZovSingletonApp.h"
#include "ZovTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <QLocalSocket>

// The guard of a process without a user interface; this test process is the
// first instance, the helper program the later ones.
class tst_ZovSingletonApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstInstanceListens();
    void secondProcessFindsTheFirst();
    void otherNameIsFree();

private:
    // The cast holds because main() creates the application object as a ZovSingletonApp.
    ZovSingletonApp *app() const { return static_cast<ZovSingletonApp *>(QCoreApplication::instance()); }
    static QString helper() { return ZovTest::binPath("/zovtesthelper"); }
};

void tst_ZovSingletonApp::initTestCase()
{
    // QSignalSpy can record arguments only of types the meta-type system knows.
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QLocalSocket *>();
}

void tst_ZovSingletonApp::firstInstanceListens()
{
    QVERIFY(!app()->isRunning());

    QSignalSpy connections(app(), &ZovSingletonApp::newConnection);
    QLocalSocket client;
    client.connectToServer(QStringLiteral("tst-singleton"));
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(connections.wait(10000));
    QVERIFY(connections.first().first().value<QLocalSocket *>() != nullptr);
}

void tst_ZovSingletonApp::secondProcessFindsTheFirst()
{
    QProcess second;
    QSignalSpy finished(&second, SIGNAL(finished(int, QProcess::ExitStatus)));
    ZovTest::setProgram(second, helper(), { QStringLiteral("singleton"), QStringLiteral("tst-singleton") });
    second.start();
    // Waiting through the spy keeps this process's event loop running, so the first instance can
    // still handle connections while the helper runs.
    QVERIFY(finished.wait(30000));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray("running\n"));
    QVERIFY(second.readAllStandardError().contains("ZovHubApplication is running: \"tst-singleton\""));
}

void tst_ZovSingletonApp::otherNameIsFree()
{
    QProcess other;
    ZovTest::setProgram(other, helper(), { QStringLiteral("singleton"), QStringLiteral("tst-other") });
    other.start();
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(other.readAllStandardOutput(), QByteArray("first\n"));
    // Its socket went with it.
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/tst-other")));
}

int main(int argc, char **argv)
{
    ZovSingletonApp app("tst-singleton", argc, argv);
    tst_ZovSingletonApp tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ZovSingletonApp.moc"
