#include "TouchDevice.h"
#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <QProcess>

// The real ZovHub as a Volkswagen unit (CAN type 3, sub-type 1): the grid
// launcher, the real CAN plugin with the CAN-box simulator on its port and a
// touch screen. A touch on the launcher's "Car Infos" tile opens the
// vehicle-information window of the CAN plugin's sub-app 769, and the window
// asks the box for its driving data.
class tst_ZovHubVehicleInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void carInfosTileOpensVehicleInformation();

private:
    // The box's driving-data requests so far (D1 of each 0x90 {0x50, D1}).
    QStringList drivingRequests();
    bool hubSaid(const QByteArray &text) const { return m_hubOutput.contains(text); }

    QProcess m_box;
    QProcess m_hub;
    QByteArray m_hubOutput;
    QByteArray m_boxOutput;
};

void tst_ZovHubVehicleInfo::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Dashhome\nProductType=1\nCanType=3\nCanSubType=1\n"));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Dashhome")));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Kanvio")));
    const QString resources = ZovTest::rootPath(QStringLiteral("/zovprofile/resources"));
    QVERIFY(QDir().mkpath(resources));
    const QDir built(ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources"));
    const QStringList bundles = built.entryList({ QStringLiteral("Dashhome-*.rcc") });
    QVERIFY(!bundles.isEmpty());
    for (const QString &bundle : bundles)
        QVERIFY(QFile::copy(built.filePath(bundle), resources + QLatin1Char('/') + bundle));
    for (const char *folder : { "/proc", "/tmp", "/dev" })
        QVERIFY(QDir().mkpath(ZovTest::rootPath(QLatin1String(folder))));
}

void tst_ZovHubVehicleInfo::cleanupTestCase()
{
    for (QProcess *process : { &m_hub, &m_box }) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
}

QStringList tst_ZovHubVehicleInfo::drivingRequests()
{
    m_boxOutput += m_box.readAllStandardOutput();
    static const QRegularExpression request(QStringLiteral("recv 90 request len=2 data=50([0-9A-F]{2}) ok"));
    QStringList subs;
    auto it = request.globalMatch(QString::fromLatin1(m_boxOutput));
    while (it.hasNext())
        subs << it.next().captured(1);
    return subs;
}

void tst_ZovHubVehicleInfo::carInfosTileOpensVehicleInformation()
{
    ZovTest::setProgram(m_box, ZovTest::binPath("/can-sim"),
                        { QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyHS0")),
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0"),
                          QStringLiteral("--profile"), QStringLiteral("vw1") });
    m_box.start();
    QVERIFY(m_box.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/dev/ttyHS0"))), 10000);

    TouchDevice screen(QStringLiteral("/dev/input/event0"));
    QVERIFY(screen.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    screen.screenEnvironment(env);
    m_hub.setProcessEnvironment(env);
    m_hub.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_hub, &QProcess::readyRead, this, [this] { m_hubOutput += m_hub.readAll(); });
    ZovTest::setProgram(m_hub, ZovTest::binPath("/ZovHub"));
    m_hub.start();
    QVERIFY(m_hub.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(hubSaid("ZovHub End init"), 30000);
    // The box gave its version: the CAN plugin talks to it.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/can_version")),
                              QByteArray("RAISE-VW-SIM V1.0\n"), 10000);
    QVERIFY(hubSaid("ZovMainWindow::setRealVisible LauncherWindow("));
    // Touches count once the drivers are loaded.
    QTRY_VERIFY_WITH_TIMEOUT(hubSaid("input open"), 30000);
    QVERIFY(!hubSaid("VolkswagenWindow"));
    QCOMPARE(drivingRequests(), QStringList());

    // The launcher's "Car Infos" tile on the 800x600 screen (the page's
    // fourth column, lower tile, partly scrolled out on the right).
    QVERIFY(screen.tap(740, 340));
    QTRY_VERIFY_WITH_TIMEOUT(hubSaid("zovtesttouch: release 740 340 (ZovWindowManagerWindow)"), 10000);
    const QRegularExpression shown(QStringLiteral("ZovMainWindow::setRealVisible VolkswagenWindow\\(\\S+\\) true"));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.match(QString::fromUtf8(m_hubOutput)).hasMatch(), m_hubOutput.constData(), 10000);
    QVERIFY(hubSaid("ZovMainWindow::setRealVisible LauncherWindow(") && hubSaid("\"LauncherWindow_1280x480\") false"));
    // The form built: the four values of the first trip memory; then shown:
    // the range.
    QTRY_COMPARE_WITH_TIMEOUT(drivingRequests(), (QStringList{ "20", "30", "40", "50", "10" }), 10000);

    // Its right arrow: the next trip memory's four values.
    QVERIFY(screen.tap(661, 144));
    QTRY_COMPARE_WITH_TIMEOUT(drivingRequests().mid(5), (QStringList{ "21", "31", "41", "51" }), 10000);
}

QTEST_GUILESS_MAIN(tst_ZovHubVehicleInfo)

#include "tst_ZovHubVehicleInfo.moc"
