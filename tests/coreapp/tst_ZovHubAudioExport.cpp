#include "AppIdDefine.h"
#include "ZovTestSupport.h"

#include <QTest>

#include <QProcess>

// The program's exported audio-processing interface: its dynamic symbols,
// and a plugin loaded into the running program that finds and runs it.
class tst_ZovHubAudioExport : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheInterfaceOnly();
    void runsInTheProgram();

private:
    static QString program() { return ZovTest::binPath("/ZovHub"); }
};

namespace {

// "name value..." lines of the probe's report, by name.
QMap<QString, QStringList> readReport(const QByteArray &text)
{
    QMap<QString, QStringList> report;
    for (const QByteArray &line : text.split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2)
            report.insert(words.mid(0, words.size() > 2 ? 2 : 1).join(QLatin1Char(' ')),
                          words.mid(words.size() > 2 ? 2 : 1));
    }
    return report;
}

} // namespace

// The eight functions, unmangled, and no other global function of the
// program but main (readelf reads the unit's ARM programs too).
void tst_ZovHubAudioExport::exportsTheInterfaceOnly()
{
#ifdef ZOV_SANITIZED
    QSKIP("the sanitizer runtime exports its interceptors from the program (sanitizer build)");
#endif
    QProcess readelf;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    readelf.setProcessEnvironment(env);
    readelf.start(QStringLiteral("readelf"), { QStringLiteral("--dyn-syms"), QStringLiteral("-W"), program() });
    QVERIFY(readelf.waitForFinished(30000));
    QCOMPARE(readelf.exitCode(), 0);
    // "Num: Value Size Type Bind Vis Ndx Name"
    QStringList functions;
    for (const QByteArray &line : readelf.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 8 && fields.at(3) == "FUNC" && fields.at(4) == "GLOBAL"
            && fields.at(6) != "UND")
            functions << QString::fromLatin1(fields.at(7));
    }
    functions.sort();
    QCOMPARE(functions, QStringList({ "FrameProcess", "GetInstance", "ReleaseInstance",
                                      "SetFrameParam", "SetWebRtcAecParam",
                                      "WebRtcAecFrameProcess", "WebRtcAecInit",
                                      "WebRtcAecRelease", "main" }));
}

void tst_ZovHubAudioExport::runsInTheProgram()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    // The probe stands in for the settings app, which the start-up loads.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovWebrtcProbe"), AppNameFromAppId(APP_ID_SETTING)));
    for (const char *dir : { "/proc", "/tmp" })
        QVERIFY(QDir().mkpath(ZovTest::rootPath(QLatin1String(dir))));
    const QString reportPath = ZovTest::rootPath(QStringLiteral("/tmp/webrtc-probe.txt"));
    QFile::remove(reportPath);

    QProcess hub;
    hub.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&hub, &QProcess::readyRead, this, [&] { output += hub.readAll(); });
    ZovTest::setProgram(hub, program());
    hub.start();
    QVERIFY(hub.waitForStarted(30000));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(reportPath), output.right(4000).constData(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("SetWebRtcAecParam nlpMode:1, skewMode:0, delay_logging:0.\n"),
                             30000);
    hub.kill();
    QVERIFY(hub.waitForFinished(30000));

    const QByteArray text = ZovTest::readFile(QStringLiteral("/tmp/webrtc-probe.txt"));
    qInfo().noquote() << "probe report:\n" + QString::fromUtf8(text);
    const QMap<QString, QStringList> report = readReport(text);

    // Found by name in the running program.
    for (const char *name : { "GetInstance", "ReleaseInstance", "SetFrameParam", "FrameProcess",
                              "WebRtcAecInit", "WebRtcAecRelease", "SetWebRtcAecParam",
                              "WebRtcAecFrameProcess" })
        QCOMPARE(report.value(QStringLiteral("symbol ") + QLatin1String(name)), QStringList{ "1" });

    // Samples per channel, rate and channels of the frame.
    QCOMPARE(report.value("frame 16000"), QStringList({ "10", "1", "->", "160", "16000", "1" }));
    QCOMPARE(report.value("frame 48000"), QStringList({ "10", "1", "->", "480", "48000", "1" }));
    QCOMPARE(report.value("frame 8000"), QStringList({ "20", "2", "->", "160", "8000", "2" }));

    // Noise suppression lowers the noise and keeps the tone.
    const QStringList noiseOnly = report.value("noise-only in");
    QCOMPARE(noiseOnly.size(), 3);
    QVERIFY2(noiseOnly.at(2).toDouble() < noiseOnly.at(0).toDouble() / 4,
             qPrintable(noiseOnly.join(' ')));
    const QStringList tone = report.value("tone in");
    QCOMPARE(tone.size(), 3);
    QVERIFY2(tone.at(2).toDouble() > tone.at(0).toDouble() / 2, qPrintable(tone.join(' ')));

    // Out-of-bounds frames change nothing and do not crash the program.
    QCOMPARE(report.value("over-long unchanged"), QStringList{ "1" });
    QCOMPARE(report.value("negative unchanged"), QStringList{ "1" });
    QCOMPARE(report.value("null buffer"), QStringList({ "survived", "1" }));

    // The echo canceller takes most of the echo away after a few seconds.
    const QStringList echo = report.value("echo near");
    QCOMPARE(echo.size(), 3);
    const double nearEnergy = echo.at(0).toDouble();
    const double outEnergy = echo.at(2).toDouble();
    QVERIFY(nearEnergy > 0);
    QVERIFY2(outEnergy < nearEnergy / 10, qPrintable(echo.join(' ')));
    QCOMPARE(report.value("null handle"), QStringList({ "untouched", "1" }));
}

QTEST_GUILESS_MAIN(tst_ZovHubAudioExport)
#include "tst_ZovHubAudioExport.moc"
