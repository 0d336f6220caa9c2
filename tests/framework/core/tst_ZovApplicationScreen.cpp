/*
 * Checks how a screen size turns into a resolution class and UI scale, how the clock is set
 * through outside programs, and how one running instance keeps a second from starting. The date
 * tests let recorded fake programs stand in for date and hwclock and compare the argument lists
 * they were called with. Screen detection and the second instance run in a helper process, judged
 * by its output and exit code. The slots run in the order declared, and the last three need it:
 * the stale-socket test makes this process the listening instance that the next test talks to.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovMainWindow.h"
#include "ZovTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString helper()
{
    return ZovTest::binPath("/zovtesthelper");
}

} // namespace

// Screen classes and scales, date and time through the system programs,
// and the single-instance guard with a real second process.
class tst_ZovApplicationScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void resolutionClass_data();
    void resolutionClass();
    void resolutionNames_data();
    void resolutionNames();
    void screenFromFramebuffer_data();
    void screenFromFramebuffer();

    void setDateTimeFields_data();
    void setDateTimeFields();
    void setDateTimeFromSeconds();
    void setDateTimeFromSecondsWithoutOutput();

    void staleSocketDoesNotBlockStart();
    void secondInstanceRaisesFirst();
    void cannotListenStartsAnyway();

private:
    // The cast is unchecked, so it holds only while the application object really is a
    // TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
};

void tst_ZovApplicationScreen::initTestCase()
{
    // QSignalSpy can record the arguments of finished(int, QProcess::ExitStatus) only when the
    // enum is a registered meta type; secondInstanceRaisesFirst spies on that signal.
    qRegisterMetaType<QProcess::ExitStatus>();
}

void tst_ZovApplicationScreen::init()
{
    // Scripted answers are files that outlive a test. Without removing them,
    // setDateTimeFromSecondsWithoutOutput would still get the text scripted by the test before it
    // and see three calls instead of one.
    ZovTest::clearFakeCalls();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/date.out")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/date.rc")));
}

void tst_ZovApplicationScreen::resolutionClass_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("scale");

    QTest::newRow("800x480")   << QSize(800, 480)   << 2 << 1.0f;
    QTest::newRow("1024x600")  << QSize(1024, 600)  << 4 << 1.0f;
    QTest::newRow("1280x720")  << QSize(1280, 720)  << 5 << 1.0f;
    QTest::newRow("1280x480")  << QSize(1280, 480)  << 3 << 1.0f;
    QTest::newRow("480x272")   << QSize(480, 272)   << 1 << 272.0f / 240.0f;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 5 << 1.5f;
    // The scales match the smaller of the width and height ratios to the class size. Here that is
    // min(1024/1024, 768/600) = 1.0, and for 1080x300 in class 1 it is min(1080/400, 300/240) =
    // 1.25.
    QTest::newRow("1024x768")  << QSize(1024, 768)  << 4 << 1.0f;
    QTest::newRow("1080x300")  << QSize(1080, 300)  << 1 << 1.25f;
    QTest::newRow("640x380")   << QSize(640, 380)   << 2 << 380.0f / 480.0f;
    // One row of pixels less than the case above moves the screen from class 2 to class 1, and the
    // scale jumps from about 0.79 to about 1.58 because the base height drops from 480 to 240.
    QTest::newRow("640x379")   << QSize(640, 379)   << 1 << 379.0f / 240.0f;
    QTest::newRow("1280x800")  << QSize(1280, 800)  << 5 << 1.0f;
    // A size that is not known still gets a usable answer: the smallest class, unscaled.
    QTest::newRow("unknown")   << QSize(-1, -1)     << 1 << 1.0f;
}

void tst_ZovApplicationScreen::resolutionClass()
{
    QFETCH(QSize, screen);
    QFETCH(int, code);
    QFETCH(float, scale);
    QCOMPARE(int(ZovApplication::getMostSimilarSRCCode(screen)), code);
    QCOMPARE(ZovApplication::getUIScale(screen), scale);
}

void tst_ZovApplicationScreen::resolutionNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("1") << 1 << "400x240" << QSize(400, 240);
    QTest::newRow("2") << 2 << "800x480" << QSize(800, 480);
    QTest::newRow("3") << 3 << "1280x480" << QSize(1280, 480);
    QTest::newRow("4") << 4 << "1024x600" << QSize(1024, 600);
    QTest::newRow("5") << 5 << "1280x720" << QSize(1280, 720);
    // Codes just outside 1 to 5 give an empty name and the size (-1, -1), the same size the
    // "unknown" row of resolutionClass feeds in.
    QTest::newRow("0") << 0 << "" << QSize(-1, -1);
    QTest::newRow("6") << 6 << "" << QSize(-1, -1);
}

void tst_ZovApplicationScreen::resolutionNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(ZovApplication::getSResolutionName(SResolutionCode(code)), name);
    QCOMPARE(ZovApplication::getSResolutionSize(SResolutionCode(code)), size);
}

void tst_ZovApplicationScreen::screenFromFramebuffer_data()
{
    QTest::addColumn<bool>("device");      // a /dev/fb0 under the root
    QTest::addColumn<QString>("answer");   // what the framebuffer query answers
    QTest::addColumn<QString>("output");   // size, class, scale, class name, 800x480 scaled

    // The offscreen Qt screen is 800x600.
    QTest::newRow("1024x600 framebuffer") << true << "1024x600" << "1024x600 4 1 1024x600 800x480";
    QTest::newRow("1280x720 framebuffer") << true << "1280x720" << "1280x720 5 1 1280x720 800x480";
    // Class 5 is 1280x720, so the scale is 1080/720 = 1.5 and 800x480 becomes 1200x720.
    QTest::newRow("1920x1080 framebuffer") << true << "1920x1080" << "1920x1080 5 1.5 1280x720 1200x720";
    // The scale is 272/240, printed with six digits. 800 times that is 906.67 and comes out as
    // 906, so scaled lengths are cut, not rounded.
    QTest::newRow("480x272 framebuffer") << true << "480x272" << "480x272 1 1.13333 400x240 906x544";
    // The answer is handed over although the device file is absent, and it must be ignored: the
    // 800x600 Qt screen counts, in class 2 with scale min(800/800, 600/480) = 1.
    QTest::newRow("no framebuffer") << false << "1280x720" << "800x600 2 1 800x480 800x480";
    QTest::newRow("framebuffer without answer") << true << "" << "800x600 2 1 800x480 800x480";
}

void tst_ZovApplicationScreen::screenFromFramebuffer()
{
    QFETCH(bool, device);
    QFETCH(QString, answer);
    QFETCH(QString, output);

    const QString fb = ZovTest::rootPath(QStringLiteral("/dev/fb0"));
    QFile::remove(fb);
    if (device)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()));

    // Each row starts a new helper process, so a size found for one row cannot carry over to the
    // next.
    QProcess process;
    QStringList arguments{ QStringLiteral("screen") };
    // An empty answer is left out altogether, so the helper gets the single argument "screen".
    if (!answer.isEmpty())
        arguments << answer;
    ZovTest::setProgram(process, helper(), arguments);
    process.start();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), output);
}

void tst_ZovApplicationScreen::setDateTimeFields_data()
{
    QTest::addColumn<bool>("hardwareClock");
    QTest::addColumn<int>("dateRc");
    QTest::addColumn<QList<QStringList>>("calls");

    // The month, day and time parts are padded to two digits, and the whole time is a single
    // argument without quotes.
    const QStringList date{ "date", "-s", "2024-03-05 07:08:09", "-u" };
    QTest::newRow("with hardware clock") << true << 0
                                         << QList<QStringList>{ date, { "hwclock", "-w" } };
    QTest::newRow("without hardware clock") << false << 0 << QList<QStringList>{ date };
    // A failing date must stop the sequence, otherwise the hardware clock would be written from a
    // system time that was not set.
    QTest::newRow("date fails: no hwclock") << true << 1 << QList<QStringList>{ date };
}

void tst_ZovApplicationScreen::setDateTimeFields()
{
    QFETCH(bool, hardwareClock);
    QFETCH(int, dateRc);
    QFETCH(QList<QStringList>, calls);

    ZovTest::scriptFake(QStringLiteral("date"), QByteArray(), dateRc);
    // The log shows the steps as one command line. QDebug puts quotes around a QString and escapes
    // those inside it, hence the backslashes. When date fails, "&& hwclock -w" is still in the
    // logged text although hwclock was not run.
    const QString command = hardwareClock
            ? QStringLiteral("date -s \\\"2024-03-05 07:08:09\\\" -u && hwclock -w")
            : QStringLiteral("date -s \\\"2024-03-05 07:08:09\\\" -u");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("SetTime: \"%1\" Ret: %2")
                                                        .arg(command).arg(dateRc)));
    ZovApplication::setDateTime(2024, 3, 5, 7, 8, 9, hardwareClock);
    QCOMPARE(ZovTest::fakeCalls(), calls);
}

void tst_ZovApplicationScreen::setDateTimeFromSeconds()
{
    // What date prints goes on as one argument, never through a shell.
    const QString text = QStringLiteral("2024-03-05 07:08:09\"; reboot; \"");
    // The newline stands for the one date prints at the end; it must be gone from the argument of
    // the second call.
    ZovTest::scriptFake(QStringLiteral("date"), text.toUtf8() + "\n");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^SetTime: .* Ret: 0$")));
    // 1709622489 is 2024-03-05 07:08:09 UTC. One date call turns the seconds into text, a second
    // one sets that text with -u, and the hardware clock follows.
    app()->setDateTime(qint64(1709622489), true);
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{
        { "date", "-d", "@1709622489", "+%F %H:%M:%S" },
        { "date", "-s", text, "-u" },
        { "hwclock", "-w" },
    }));
}

void tst_ZovApplicationScreen::setDateTimeFromSecondsWithoutOutput()
{
    // No output is scripted, so the first date call yields nothing to set, and neither the second
    // date call nor hwclock may follow. Zero seconds is a valid time and is still asked for.
    ZovApplication::setDateTime(qint64(0), true);
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{ { "date", "-d", "@0", "+%F %H:%M:%S" } }));
}

void tst_ZovApplicationScreen::staleSocketDoesNotBlockStart()
{
    // A socket file left by an instance that died: bound, never listening.
    const QString path = QDir::tempPath() + QStringLiteral("/ZovHub");
    // Closing a bound Unix socket leaves its file behind, which is what a dead instance looks
    // like. The bind works only if no file of that name exists yet, so this test has to come
    // before anything that listens as ZovHub.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
    QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    close(fd);
    QVERIFY(QFileInfo::exists(path));

    // Asking is also what claims the role: after the answer "not running" this process must be
    // listening under the name, which the probe below confirms by connecting.
    QVERIFY(!app()->isRunning());
    QLocalSocket probe;
    probe.connectToServer(QStringLiteral("ZovHub"));
    QVERIFY(probe.waitForConnected(5000));
}

void tst_ZovApplicationScreen::secondInstanceRaisesFirst()
{
    // This process is the first instance since staleSocketDoesNotBlockStart.
    TestWindow window(APP_ID_LAUNCHER);
    app()->setMainWindow(&window);
    QCOMPARE(app()->getMainWindow(), &window);

    QTest::ignoreMessage(QtDebugMsg, "ZovApplication::showMainWindow");
    QProcess second;
    QSignalSpy finished(&second, SIGNAL(finished(int, QProcess::ExitStatus)));
    ZovTest::setProgram(second, helper(), { QStringLiteral("second-instance") });
    second.start();
    // The spy's wait keeps the event loop of this process turning while the helper runs, so the
    // helper's connection can be answered. QProcess::waitForFinished would block that loop.
    QVERIFY(finished.wait(30000));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardOutput(), QByteArray("running\n"));
    QVERIFY(second.readAllStandardError().contains("\"ZovHub\"  is exist, will bring app to top!"));

    // The request to show the window may be handled after the helper has already ended, so the
    // count is polled. Exactly one show is expected.
    QTRY_COMPARE_WITH_TIMEOUT(window.shows, 1, 10000);
    QVERIFY(!window.isHidden());
    // The window lives on the stack; the application must not keep a pointer to it after this
    // function returns.
    app()->setMainWindow(nullptr);
}

void tst_ZovApplicationScreen::cannotListenStartsAnyway()
{
    // A socket folder whose path is too long for a local socket: nobody can
    // listen or answer there.
    const QString folder = ZovTest::rootPath(QStringLiteral("/tmp/%1/%2")
                                                     .arg(QString(60, QLatin1Char('a')),
                                                          QString(60, QLatin1Char('b'))));
    // The folder has to exist so that only its length stands in the way. Below the test root the
    // path is already 126 characters long, while a Linux socket address holds 108 bytes.
    QVERIFY(QDir().mkpath(folder));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket name is resolved inside the temporary folder, so TMPDIR takes the helper away
    // from the instance listening in this process, which would otherwise answer it.
    env.insert(QStringLiteral("TMPDIR"), folder);
    process.setProcessEnvironment(env);
    ZovTest::setProgram(process, helper(), { QStringLiteral("second-instance") });
    process.start();
    // Blocking is fine here, since the helper does not need an answer from this process.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("first\n"));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardError().contains("single instance: cannot listen as \"ZovHub\""));
}

ZOV_TEST_MAIN(tst_ZovApplicationScreen)
#include "tst_ZovApplicationScreen.moc"
