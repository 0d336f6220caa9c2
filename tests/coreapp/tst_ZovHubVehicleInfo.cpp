#include "TouchDevice.h"
#include "ZovTestSupport.h"

#include <QtTest>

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
    // The launcher's tile with the vehicle information on an 800x600 screen.
    static constexpr int kTileX = 0;
    static constexpr int kTileY = 0;

    QString boxOutput();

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
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/proc"))));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
}

void tst_ZovHubVehicleInfo::cleanupTestCase()
{
    if (m_hub.state() != QProcess::NotRunning) {
        m_hub.kill();
        m_hub.waitForFinished(10000);
    }
    if (m_box.state() != QProcess::NotRunning) {
        m_box.kill();
        m_box.waitForFinished(10000);
    }
}

QString tst_ZovHubVehicleInfo::boxOutput()
{
    m_boxOutput += m_box.readAllStandardOutput();
    return QString::fromLocal8Bit(m_boxOutput);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_hubOutput.contains("ZovHub End init"), 30000);
    // The box gave its version: the CAN plugin talks to it.
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/can_version")),
                              QByteArray("RAISE-VW-SIM V1.0\n"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_hubOutput.contains("LauncherWindow"), 10000);
    QVERIFY(!m_hubOutput.contains("VolkswagenWindow"));
    QVERIFY(!boxOutput().contains(QStringLiteral("box: request driving data")));

    QVERIFY(screen.tap(kTileX, kTileY));
    QTRY_VERIFY_WITH_TIMEOUT(m_hubOutput.contains("zovtesttouch: release"), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(m_hubOutput.contains("VolkswagenWindow"), m_hubOutput.constData(), 10000);
    // Built and shown: the range, then the four values of the first trip memory.
    QTRY_VERIFY_WITH_TIMEOUT(boxOutput().contains(QStringLiteral("box: request driving data 0x10 (range)")), 10000);
    for (const char *line : { "0x20 (Since start distance)", "0x30 (Since start average consumption)",
                              "0x40 (Since start average speed)", "0x50 (Since start time)" })
        QTRY_VERIFY2_WITH_TIMEOUT(boxOutput().contains(QStringLiteral("box: request driving data ") + QLatin1String(line)),
                                  qPrintable(boxOutput()), 10000);
}

QTEST_GUILESS_MAIN(tst_ZovHubVehicleInfo)

#include "tst_ZovHubVehicleInfo.moc"
