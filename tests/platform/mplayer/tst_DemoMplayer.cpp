#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

// The demo's player build over the machine's mplayer (null output, paced in
// real time), started with the front end's music command line: it prints
// the length, the position while a file plays and the end of the file
// without being asked, keeps a paused player paused, and ends with its
// input or its player.
class tst_DemoMplayer : public QObject
{
    Q_OBJECT

private slots:
    void playsToTheEnd_data();
    void playsToTheEnd();
    void pausedStaysPaused();
    void unreadableFileSaysNoStream();
    void ends_data();
    void ends();
};

namespace {

// The processes whose parent is pid.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const int close = stat.lastIndexOf(')');
        if (close >= 0 && stat.mid(close + 2).split(' ').value(1).toLongLong() == pid)
            pids << entry.toLongLong();
    }
    return pids;
}

// The program run as the front end runs it, its output kept line by line.
class DemoPlayer
{
public:
    explicit DemoPlayer(const QString &output = QStringLiteral("null"))
    {
        const QString dir = ZovTest::buildPath(ZOV_DEMO_MPLAYER_DIR);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), dir + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        ZovTest::setProgram(m_process, dir + QStringLiteral("/mplayer"),
                            { QStringLiteral("-slave"), QStringLiteral("-idle"), QStringLiteral("-quiet"),
                              QStringLiteral("-msglevel"), QStringLiteral("demux=1"), QStringLiteral("-ao"), output,
                              QStringLiteral("-novideo"), QStringLiteral("-vo"), QStringLiteral("null") });
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        });
    }
    ~DemoPlayer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    QProcess &process() { return m_process; }
    const QStringList &lines() const { return m_lines; }

    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(30000);
    }
    void send(const QByteArray &command) { m_process.write(command + '\n'); }

    // Lines from index from on that start with prefix.
    QStringList linesFrom(int from, const QString &prefix) const
    {
        QStringList found;
        for (int i = from; i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith(prefix))
                found << m_lines.at(i);
        }
        return found;
    }
    QList<double> positionsFrom(int from) const
    {
        QList<double> positions;
        for (const QString &line : linesFrom(from, QStringLiteral("ANS_TIME_POSITION=")))
            positions << line.section(QLatin1Char('='), 1).toDouble();
        return positions;
    }
    int indexOf(const QString &line) const { return m_lines.indexOf(line); }
    // The first and the last line that start with prefix, -1 for none.
    int firstStarting(const QString &prefix) const
    {
        for (int i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }
    int lastStarting(const QString &prefix) const
    {
        for (int i = m_lines.size() - 1; i >= 0; --i) {
            if (m_lines.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace

void tst_DemoMplayer::playsToTheEnd_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("null output") << QStringLiteral("null");
    // The unit's command line on a machine without a sound card.
    QTest::newRow("ALSA without a card") << QStringLiteral("alsa");
}

// Nobody asks: the length once, the position as it goes, then the end.
void tst_DemoMplayer::playsToTheEnd()
{
    QFETCH(QString, output);
    QFile asoundrc(QDir::homePath() + QStringLiteral("/.asoundrc"));
    QVERIFY(asoundrc.open(QIODevice::WriteOnly));
    asoundrc.write("pcm.!default { type hw card 99 }\n");
    asoundrc.close();
    const QString tone = ZovTest::rootPath(QStringLiteral("/tone.wav"));
    QVERIFY(ZovTest::makeTone(tone, 3));
    DemoPlayer player(output);
    QVERIFY(player.start());
    player.send("loadfile \"" + QFile::encodeName(tone) + '"');

    QTRY_VERIFY_WITH_TIMEOUT(!player.linesFrom(0, QStringLiteral("EOF code: 1")).isEmpty(), 20000);
    QCOMPARE(player.linesFrom(0, QStringLiteral("ANS_LENGTH=")), QStringList { QStringLiteral("ANS_LENGTH=3.00") });
    const QList<double> positions = player.positionsFrom(0);
    QVERIFY2(positions.size() >= 2, qPrintable(player.lines().join(QLatin1Char('\n'))));
    for (int i = 1; i < positions.size(); ++i)
        QVERIFY(positions.at(i) > positions.at(i - 1));
    QVERIFY(player.firstStarting(QStringLiteral("ANS_LENGTH=")) < player.firstStarting(QStringLiteral("ANS_TIME_POSITION=")));
    QVERIFY(player.lastStarting(QStringLiteral("ANS_TIME_POSITION=")) < player.firstStarting(QStringLiteral("EOF code: 1")));

    player.process().closeWriteChannel();
    QVERIFY(player.process().waitForFinished(10000));
    QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.process().exitCode(), 0);
}

// Paused, the player stays where it is: the positions it reports stay the
// same past the file's length, and it says it is paused.
void tst_DemoMplayer::pausedStaysPaused()
{
    const QString tone = ZovTest::rootPath(QStringLiteral("/tone.wav"));
    QVERIFY(ZovTest::makeTone(tone, 3));
    DemoPlayer player;
    QVERIFY(player.start());
    player.send("loadfile \"" + QFile::encodeName(tone) + '"');
    QTRY_VERIFY_WITH_TIMEOUT(!player.positionsFrom(0).isEmpty(), 20000);

    player.send("pausing_keep_force pause");
    player.send("pausing_keep_force get_property pause");
    QTRY_VERIFY_WITH_TIMEOUT(player.indexOf(QStringLiteral("ANS_pause=yes")) >= 0, 10000);
    const int paused = player.indexOf(QStringLiteral("ANS_pause=yes"));
    // Four reports take more than the rest of the file.
    QTRY_VERIFY_WITH_TIMEOUT(player.positionsFrom(paused).size() >= 4, 20000);
    const QList<double> positions = player.positionsFrom(paused);
    for (double position : positions)
        QCOMPARE(position, positions.first());
    QVERIFY(positions.first() < 3.0);
    QVERIFY(player.linesFrom(0, QStringLiteral("EOF code")).isEmpty());
    const int asked = player.lines().size();
    player.send("pausing_keep_force get_property pause");
    QTRY_VERIFY_WITH_TIMEOUT(!player.linesFrom(asked, QStringLiteral("ANS_pause=")).isEmpty(), 10000);
    QCOMPARE(player.linesFrom(asked, QStringLiteral("ANS_pause=")).first(), QStringLiteral("ANS_pause=yes"));

    player.send("pause");   // resumes: the rest plays out
    QTRY_VERIFY_WITH_TIMEOUT(!player.linesFrom(0, QStringLiteral("EOF code: 1")).isEmpty(), 20000);
    player.send("quit");
    QVERIFY(player.process().waitForFinished(10000));
    QCOMPARE(player.process().exitCode(), 0);
}

// It ends with its input or its player, and its player ends with it.
// A file the player cannot open gives the line the front end takes as no
// usable stream, once; the next file plays, and the stand-in's own questions
// never show.
void tst_DemoMplayer::unreadableFileSaysNoStream()
{
    const QString bad = ZovTest::rootPath(QStringLiteral("/bad.mp3"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/bad.mp3"), QByteArray(20000, 'x')));
    const QString tone = ZovTest::rootPath(QStringLiteral("/tone.wav"));
    QVERIFY(ZovTest::makeTone(tone, 1));
    DemoPlayer player;
    QVERIFY(player.start());
    player.send("loadfile \"" + QFile::encodeName(bad) + '"');
    QTRY_VERIFY_WITH_TIMEOUT(player.indexOf(QStringLiteral("No stream found")) >= 0, 20000);
    player.send("loadfile \"" + QFile::encodeName(tone) + '"');
    QTRY_VERIFY_WITH_TIMEOUT(!player.linesFrom(0, QStringLiteral("EOF code: 1")).isEmpty(), 20000);
    player.send("loadfile \"" + QFile::encodeName(tone) + '-' + '"');
    QTRY_VERIFY_WITH_TIMEOUT(!player.linesFrom(0, QStringLiteral("File not found")).isEmpty(), 20000);
    player.process().closeWriteChannel();
    QVERIFY(player.process().waitForFinished(10000));
    QCOMPARE(player.linesFrom(0, QStringLiteral("No stream found")).size(), 1);
    QCOMPARE(player.linesFrom(0, QStringLiteral("ANS_path")), QStringList());
    QCOMPARE(player.linesFrom(0, QStringLiteral("Starting playback...")).size(), 1);
}

void tst_DemoMplayer::ends_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("exitCode");   // -1: killed itself
    QTest::newRow("input closes") << QStringLiteral("close") << 0;
    QTest::newRow("quit") << QStringLiteral("quit") << 0;
    QTest::newRow("player killed") << QStringLiteral("kill player") << 128 + SIGKILL;
    QTest::newRow("killed outright") << QStringLiteral("kill") << -1;
}

void tst_DemoMplayer::ends()
{
    QFETCH(QString, action);
    QFETCH(int, exitCode);
    const QString tone = ZovTest::rootPath(QStringLiteral("/tone.wav"));
    QVERIFY(ZovTest::makeTone(tone, 60));
    DemoPlayer player;
    QVERIFY(player.start());
    player.send("loadfile \"" + QFile::encodeName(tone) + '"');
    QTRY_VERIFY_WITH_TIMEOUT(!player.positionsFrom(0).isEmpty(), 20000);
    const QList<qint64> real = childrenOf(player.process().processId());
    QCOMPARE(real.size(), 1);
    QVERIFY(ZovTest::processRunning(real.first()));

    if (action == QLatin1String("close"))
        player.process().closeWriteChannel();
    else if (action == QLatin1String("quit"))
        player.send("quit");
    else if (action == QLatin1String("kill player"))
        QCOMPARE(::kill(pid_t(real.first()), SIGKILL), 0);
    else
        QCOMPARE(::kill(pid_t(player.process().processId()), SIGKILL), 0);
    QVERIFY(player.process().waitForFinished(10000));
    if (exitCode >= 0) {
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), exitCode);
    } else {
        QCOMPARE(player.process().exitStatus(), QProcess::CrashExit);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ZovTest::processRunning(real.first()), 10000);
}

QTEST_GUILESS_MAIN(tst_DemoMplayer)

#include "tst_DemoMplayer.moc"
