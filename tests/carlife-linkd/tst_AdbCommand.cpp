/*
 * Checks AdbCommand against a scripted fake adb: each test sets or inherits what the command
 * prints, calls one function, then compares the command lines the fake recorded and, where there
 * is one, the answer. init() empties that record and scripts empty output before each test, so
 * nothing carries over from the one before. The tables pin down how the output is read, above all
 * where a line ends and how much of it counts.
 */
#include "AdbCommand.h"
#include "ZovTestSupport.h"

#include <QTest>

class tst_AdbCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void isDeviceConnected_data();
    void isDeviceConnected();
    void isAppLaunch_data();
    void isAppLaunch();
    void activateCarlifeApp();
    void killServer();
};

void tst_AdbCommand::init()
{
    ZovTest::clearFakeCalls();
    ZovTest::scriptFake("adb", QByteArray(), 0);
}

void tst_AdbCommand::isDeviceConnected_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("connected");
    QTest::newRow("device") << QByteArray("device\n") << true;
    QTest::newRow("unknown") << QByteArray("unknown\n") << false;
    QTest::newRow("nothing") << QByteArray() << false;
    // 300 spaces put the word beyond the first 256 bytes, where it must no longer count.
    QTest::newRow("past 256 bytes") << QByteArray(300, ' ') + "device\n" << false;
}

void tst_AdbCommand::isDeviceConnected()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, connected);
    ZovTest::scriptFake("adb", output);
    QCOMPARE(AdbCommand::isDeviceConnected(), connected);
    QCOMPARE(ZovTest::fakeCalls("adb"), (QList<QStringList>{{"adb", "get-state"}}));
}

void tst_AdbCommand::isAppLaunch_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("launched");

    const QByteArray remote = "u0_a91  2411  180 1630000 90000 SyS_epoll_ 0 S com.baidu.carlife:remote\n";
    const QByteArray app = "u0_a91  2400  180 1650000 99000 SyS_epoll_ 0 S com.baidu.carlife\n";
    QTest::newRow("app runs") << app << "com.baidu.carlife" << true;
    // The line holds the name asked for but goes on with ":remote"; the name has to reach the end
    // of the line to match.
    QTest::newRow("only the remote process") << remote << "com.baidu.carlife" << false;
    QTest::newRow("remote process asked") << remote << "com.baidu.carlife:remote" << true;
    QTest::newRow("remote then app") << remote + app << "com.baidu.carlife" << true;
    QTest::newRow("app line ends in CR LF") << QByteArray("u0_a91 2400 180 S com.baidu.carlife\r\n") << "com.baidu.carlife"
                                            << true;
    QTest::newRow("nothing runs") << QByteArray("u0_a1 1 0 com.android.systemui\n") << "com.baidu.carlife" << false;
    // Each remote line is 72 bytes, so four of them push the app's line to byte 288, beyond the
    // 256 that count.
    QTest::newRow("app past 256 bytes") << remote + remote + remote + remote + app << "com.baidu.carlife" << false;
    QTest::newRow("grep line ignored") << QByteArray("root 99 1 grep com.baidu.carlife \n") << "com.baidu.carlife" << false;
}

void tst_AdbCommand::isAppLaunch()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, name);
    QFETCH(bool, launched);
    ZovTest::scriptFake("adb", output);
    QCOMPARE(AdbCommand::isAppLaunch(name.toUtf8().constData()), launched);
    const QList<QStringList> calls = ZovTest::fakeCalls("adb");
    // A name that is not found is looked for with three forms of ps, in this order; the fake
    // prints the same text for each. When the name is found, only the first call is checked.
    if (launched) {
        QCOMPARE(calls.first(), (QStringList{"adb", "shell", "ps"}));
    } else {
        QCOMPARE(calls, (QList<QStringList>{{"adb", "shell", "ps"},
                                            {"adb", "shell", "ps", "-A"},
                                            {"adb", "shell", "ps", "-ef"}}));
    }
}

void tst_AdbCommand::activateCarlifeApp()
{
    QVERIFY(AdbCommand::activateCarlifeApp());
    QCOMPARE(ZovTest::fakeCalls("adb"),
             (QList<QStringList>{{"adb", "shell", "am", "start", "-n", "com.baidu.carlife/.CarlifeActivity"}}));
}

void tst_AdbCommand::killServer()
{
    AdbCommand::killServer();
    QCOMPARE(ZovTest::fakeCalls("adb"), (QList<QStringList>{{"adb", "kill-server"}}));
}

QTEST_GUILESS_MAIN(tst_AdbCommand)
#include "tst_AdbCommand.moc"
