/*
 * Tests MediaPlayer, which runs mplayer as a child process, writes slave commands to its input and
 * turns its output lines into state and time signals. Most tests put a scripted mplayer first on
 * PATH: it logs the commands it reads, which commands() returns, and prints what a test hands to
 * say() or print(). The realPlayer tests use the installed mplayer with ALSA writing to a file,
 * and ask it questions through a CommandFifo. Both sides run asynchronously, so tests wait for a
 * command or a state to appear, and use marker() to know that everything written earlier has been
 * read.
 */
#include "MediaPlayer.h"
#include "AlsaTestConfig.h"
#include "LogCapture.h"
#include "MusicFixtures.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The player's delays, shortened (500 ms and 2 s on the unit).
const int kRequestDelayMs = 200;
// A failure signal comes this long after the failure itself. Tests that expect none let twice this
// time pass, 600 ms, before they check.
const int kFailureReportMs = 300;

// The event a player failure is handled by, posted to the front end itself.
const QEvent::Type kPlayerErrorEvent = QEvent::Type(1100);

QString rootFile(const QString &name)
{
    return ZovTest::root() + QLatin1Char('/') + name;
}

// The real player and ALSA look for their configuration in HOME, so the files for them are placed
// there.
QString homeFile(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("HOME")) + QLatin1Char('/') + name;
}

// Command lines the scripted player read from its input.
QStringList commands()
{
    // The log does not exist until the scripted player has read a command; no file therefore means
    // no commands.
    QFile file(rootFile(QStringLiteral("mplayer-stdin.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    // Each command ends in a line break, so splitting "a\nb\n" gives "a", "b" and an empty piece,
    // which is removed. Empty lines in between would be kept.
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The last command the player program logged; empty until it logs one (the
// log is removed before each test, and a loaded machine starts it late).
QString lastCommand()
{
    const QStringList written = commands();
    return written.isEmpty() ? QString() : written.last();
}

// Makes the scripted player print bytes as they are.
void print(const QByteArray &bytes)
{
    // Appended and not rewritten, so that lines printed earlier in the test stay in place while
    // the player reads on.
    QFile file(rootFile(QStringLiteral("mplayer-out")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Makes the scripted player print a line.
void say(const QByteArray &line)
{
    print(line + '\n');
}

// Creates a file of four bytes. That is enough for the scripted player, which does not decode
// anything, while the front end sees a file that exists.
QString makeMedia(const QString &name)
{
    QDir().mkpath(rootFile(QStringLiteral("media")));
    const QString path = rootFile(QStringLiteral("media/") + name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("RIFF");
    return path;
}

// Gives the reported states in order, as numbers. In these tests 0 is stopped, 1 playing, 2
// paused, 3 end of file, 4 file not found or not passable, 5 player failure, 6 no playable stream
// and 7 quit.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &args : spy)
        list << int(args.at(0).value<MediaPlayerState>());
    return list;
}

// The options of a music player without the program name. The same list is expected with and
// without a start second, since that second is sent as a command after the load.
QStringList musicArgs()
{
    return { QStringLiteral("-slave"), QStringLiteral("-idle"), QStringLiteral("-quiet"),
             QStringLiteral("-msglevel"), QStringLiteral("demux=1"), QStringLiteral("-ao"),
             QStringLiteral("alsa"), QStringLiteral("-novideo"), QStringLiteral("-vo"), QStringLiteral("null") };
}

// Debian's mplayer, its sound going through ALSA into the WAV file out, as
// fast as it decodes. It prints the answer lines only when asked and "EOF
// code" only at a higher message level, so its config raises that level and,
// with a FIFO, adds that as a second command input through which a test asks
// for the length, the position and the pause state.
bool useRealPlayer(const QString &out, const QString &fifo)
{
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QFile asoundrc(home + QStringLiteral("/.asoundrc"));
    if (!asoundrc.open(QIODevice::WriteOnly))
        return false;
    // The file device writes the samples to the WAV file and passes them to the null device.
    // Nothing there runs at the speed of sound, so output is as fast as decoding.
    asoundrc.write(QStringLiteral("pcm.play_file { type file; slave.pcm \"null\"; file \"%1\"; format \"wav\" }\n"
                                  "pcm.!default \"play_file\"\n").arg(out).toLocal8Bit());
    asoundrc.close();
    if (!QDir().mkpath(home + QStringLiteral("/.mplayer")))
        return false;
    QFile config(home + QStringLiteral("/.mplayer/config"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("msglevel=global=6\n");
    if (!fifo.isEmpty())
        config.write(QStringLiteral("input=file=%1\n").arg(fifo).toLocal8Bit());
    return true;
}

// The FIFO the real player reads as its second command input. Held open for
// reading and writing, it never reports its end.
class CommandFifo
{
public:
    // Leaves m_fd at -1 when the FIFO cannot be made or opened, so a test has to check isOpen()
    // before it asks anything. O_RDWR lets the open succeed before the player has opened its end.
    explicit CommandFifo(const QString &path)
    {
        // mkfifo() fails on a path that exists, so a leftover has to go first.
        QFile::remove(path);   // one made by an earlier test
        if (mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    }
    ~CommandFifo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    // Sends one command line. The descriptor does not block, so a full FIFO makes this return
    // false instead of hanging the test; a partial write counts as a failure too.
    bool ask(const QByteArray &command) const
    {
        const QByteArray line = command + '\n';
        return ::write(m_fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    }

    // The player reads the FIFO from its start, before it has opened the
    // file: ask again until the answer comes.
    bool askUntil(const QByteArray &command, const std::function<bool()> &done) const
    {
        // Repeats the command every 200 ms for up to 20 s. It may therefore reach the player
        // several times, so it has to be a question and not something like a pause toggle. The
        // qWait() also runs the event loop, without which the player's answers would not be read
        // and done() could not become true.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000) {
            if (!ask(command))
                return false;
            QTest::qWait(200);
        }
        // Asks once more rather than judging by the clock, so an answer that arrived during the
        // last wait still counts.
        return done();
    }

private:
    int m_fd = -1;

    Q_DISABLE_COPY(CommandFifo)
};

// Makes requests with the running player stopped, so that they all wait in
// its input: unpaced output plays a file in a moment, and a busy machine
// could otherwise let it run on between them.
void requestWithPlayerStopped(const std::function<void()> &requests)
{
    // The list is taken before the requests. With no player running it is empty, and the requests
    // are simply made; a player they start is not stopped and gets no signal.
    const QList<qint64> running = ZovTest::childProcesses(QStringLiteral("mplayer"));
    for (qint64 pid : running)
        ::kill(pid_t(pid), SIGSTOP);
    // The stopped player does not read, but its input pipe takes the commands, which it then finds
    // one right behind the other.
    requests();
    for (qint64 pid : running)
        ::kill(pid_t(pid), SIGCONT);
}

// Runs a play request right before the front end handles its n-th player
// failure event, as a user picking a track at that moment.
class PlayBeforeFailure : public QObject
{
public:
    // Counts from 1: with nth 1 the request runs ahead of the first failure event, with 2 ahead of
    // the second.
    PlayBeforeFailure(int nth, std::function<void()> play)
        : m_nth(nth), m_play(std::move(play))
    {
    }
    bool played() const { return m_played; }

protected:
    // The counter moves only on failure events, so the request is made once, when the count equals
    // nth. It runs inside the filter, before the event is delivered; the base class then lets the
    // event through, and the front end handles a failure that belongs to the old player.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == kPlayerErrorEvent && ++m_seen == m_nth) {
            m_played = true;
            m_play();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_nth;
    int m_seen = 0;
    bool m_played = false;
    std::function<void()> m_play;
};

} // namespace

class tst_MediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void musicCommandLine_data();
    void musicCommandLine();
    void videoCommandLine_data();
    void videoCommandLine();
    void burstPlaysOnlyTheLast();
    void startSecondOnlyForTheFirstFile();
    void slowStartKeepsTheRequest();
    void lengthAndTimeLines();
    void outputWithoutLineBreakDropped();
    void stateLines_data();
    void stateLines();
    void missingFileReportedLate();
    void failureFollowedByLoadIsNotReported();
    void fatalErrorEndsProcess();
    void crashedPlayerReportsError();
    void playAroundCrashKeepsNewPlayer_data();
    void playAroundCrashKeepsNewPlayer();
    void namesThatCannotBePassedWhole_data();
    void namesThatCannotBePassedWhole();
    void transportCommands();
    void seekCommand_data();
    void seekCommand();
    void quitWithoutProcess();
    void missingPlayerProgram();
    void convertTimeToString_data();
    void convertTimeToString();
    void aspectRatioNumbers_data();
    void aspectRatioNumbers();

    void realPlayerPlaysSoxFile();
    void realPlayerResumesOnlyTheFirstFile();
    void realPlayerSeeksWhilePaused();
    void realPlayerIgnoresTagText_data();
    void realPlayerIgnoresTagText();
    void realPlayerEndedBySignal_data();
    void realPlayerEndedBySignal();
    void realPlayerEndedOnPurpose_data();
    void realPlayerEndedOnPurpose();
    void realPlayerEndsWithKilledOwner();

private:
    bool useRealPlayerWithTones(const QVector<QPair<QString, int>> &tones);
    bool startRealPlayer(MediaPlayer &player, const CommandFifo &fifo, const QString &file);
    void useFakePlayer();
    void marker(MediaPlayer &player);

    // PATH as it was before the scripted player's directory was put in front. Tests with the real
    // mplayer set it back to this.
    QByteArray m_path;
};

void tst_MediaPlayer::initTestCase()
{
    // The delays are static settings for all MediaPlayer objects, so setting them once covers the
    // whole program.
    MediaPlayer::setRequestDelay(kRequestDelayMs);
    MediaPlayer::setFailureReportDelay(kFailureReportMs);
    // Has to be saved here: init() runs before each test and changes PATH, and useFakePlayer()
    // builds on the saved value so that the directory is not added again and again.
    m_path = qgetenv("PATH");
}

void tst_MediaPlayer::init()
{
    // Both files belong to the scripted player: the log of what it read and the text it prints.
    // Left over, they would show a test the commands and answers of the one before.
    QFile::remove(rootFile(QStringLiteral("mplayer-stdin.log")));
    QFile::remove(rootFile(QStringLiteral("mplayer-out")));
    ZovTest::clearFakeCalls();
    useFakePlayer();
}

void tst_MediaPlayer::useFakePlayer()
{
    // Put in front of the old PATH: "mplayer" is found in the scripted directory first, while
    // other programs such as sox are still found.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_MPLAYER_DIR).toLocal8Bit() + ':' + m_path);
}

// Writes the three metadata queries and waits until the player has read
// them: every command written before has been read by then too.
void tst_MediaPlayer::marker(MediaPlayer &player)
{
    // Counted and compared with one more, because a test may call this several times. The album
    // query is the last of the three, so once it is logged the title and artist queries have been
    // read as well.
    const int before = commands().count(QStringLiteral("get_meta_album"));
    player.getMusicMetaInfos();
    QTRY_COMPARE_WITH_TIMEOUT(commands().count(QStringLiteral("get_meta_album")), before + 1, 10000);
}

void tst_MediaPlayer::musicCommandLine_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("afterLoad");
    QTest::newRow("from the start") << 0 << QStringList();
    // The start second turns into a seek after the load. The trailing 2 is mplayer's mode for an
    // absolute position in seconds.
    QTest::newRow("from second 30") << 30 << QStringList { QStringLiteral("seek 30 2") };
}

void tst_MediaPlayer::musicCommandLine()
{
    QFETCH(int, start);
    QFETCH(QStringList, afterLoad);
    // A blank and an apostrophe in the name must reach the player unchanged inside the double
    // quotes of loadfile.
    const QString file = makeMedia(QStringLiteral("My Song's.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);

    player.playMusicFile(file, start);
    // Playing is reported at once, before the player has answered anything, together with a time
    // of 0 of 0 that clears the display of an earlier track.
    QCOMPARE(states(stateSpy), QList<int> { 1 });
    QCOMPARE(timeSpy.size(), 1);
    QCOMPARE(timeSpy.first(), (QList<QVariant> { 0, 0 }));
    QCOMPARE(player.getCurMediaFilePath(), file);
    QTRY_COMPARE(commands(), QStringList { QStringLiteral("loadfile \"%1\"").arg(file) } + afterLoad);
    // Exactly one process with exactly these arguments; the file name is not among them.
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")),
             (QList<QStringList> { QStringList { QStringLiteral("mplayer") } + musicArgs() }));

    player.quit();
    QTRY_VERIFY(commands().contains(QStringLiteral("quit")));
}

void tst_MediaPlayer::videoCommandLine_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("aspect");
    // An invalid rectangle and a ratio of -1 tell the test to leave the setting alone, so this row
    // checks the player's own defaults.
    QTest::newRow("defaults") << QRect() << -1 << 0 << QStringLiteral("800x480+0+0") << QStringLiteral("0");
    // Geometry is width, height, x and y: QRect(10, 20, 640, 360) becomes 640x360+10+20. The ratio
    // is translated as well, here from 1 to mplayer's 5.
    QTest::newRow("window and ratio 1") << QRect(10, 20, 640, 360) << 1 << 12 << QStringLiteral("640x360+10+20")
                                        << QStringLiteral("5");
    QTest::newRow("ratio 4") << QRect(0, 0, 1024, 600) << 4 << 0 << QStringLiteral("1024x600+0+0") << QStringLiteral("1");
}

void tst_MediaPlayer::videoCommandLine()
{
    QFETCH(QRect, rect);
    QFETCH(int, ratio);
    QFETCH(int, start);
    QFETCH(QString, geometry);
    QFETCH(QString, aspect);
    const QString file = makeMedia(QStringLiteral("clip.mp4"));
    MediaPlayer player;
    QCOMPARE(player.getDisplayGeometry(), QRect(0, 0, 800, 480));
    if (rect.isValid())
        player.setDisplayGeometry(rect);
    if (ratio >= 0)
        player.setVideoAspectRatio(VideoAspectRatio(ratio));
    player.playVideoFile(file, start);
    QStringList expected { QStringLiteral("mplayer"), QStringLiteral("-slave"), QStringLiteral("-idle"),
                           QStringLiteral("-quiet"), QStringLiteral("-msglevel"), QStringLiteral("demux=1"),
                           QStringLiteral("-framedrop"), QStringLiteral("-nocache"),
                           QStringLiteral("-geometry"), geometry, QStringLiteral("-vo"), QStringLiteral("customfb"),
                           QStringLiteral("-aspect_ratio"), aspect, QStringLiteral("-ao"), QStringLiteral("alsa") };
    QStringList loaded { QStringLiteral("loadfile \"%1\"").arg(file) };
    if (start > 0)
        loaded << QStringLiteral("seek %1 2").arg(start);
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")), QList<QStringList> { expected });
    QTRY_COMPARE(commands(), loaded);
    QVERIFY(player.isVideoVisible());

    // With the player running, the same kinds of setting are sent as commands. The
    // pausing_keep_force prefix leaves a paused player paused; ratio 3 is sent as mplayer's number
    // 4.
    player.setVideoVisible(false);
    QVERIFY(!player.isVideoVisible());
    player.setVideoVisible(true);
    player.setVideoAspectRatio(VideoAspectRatio(3));
    QCOMPARE(int(player.getVideoAspectRatio()), 3);
    QTRY_COMPARE(commands().mid(loaded.size()), (QStringList { QStringLiteral("pausing_keep_force giveupvideo"),
                                                   QStringLiteral("pausing_keep_force takevideo"),
                                                   QStringLiteral("pausing_keep_force change_aspect_ratio 4") }));
    player.quit();
}

void tst_MediaPlayer::burstPlaysOnlyTheLast()
{
    const QString a = makeMedia(QStringLiteral("a.mp3"));
    const QString b = makeMedia(QStringLiteral("b.mp3"));
    const QString c = makeMedia(QStringLiteral("c.mp3"));
    MediaPlayer player;
    QElapsedTimer clock;
    clock.start();
    // The first request starts the player and goes with the start. The second and third come
    // within the request delay, where the later one replaces the earlier, so b.mp3 is not loaded
    // at all.
    player.playMusicFile(a, 0);
    player.playMusicFile(b, 0);
    player.playMusicFile(c, 0);
    const QString loadA = QStringLiteral("loadfile \"%1\"").arg(a);
    const QString loadC = QStringLiteral("loadfile \"%1\"").arg(c);
    QTRY_COMPARE_WITH_TIMEOUT(commands(), (QStringList { loadA, loadC }), 10000);
    // Just a lower bound is checked, since a busy machine can make the load later but not earlier.
    QVERIFY2(clock.elapsed() >= kRequestDelayMs, "the last request waits the request delay");
    QCOMPARE(player.getCurMediaFilePath(), c);
    player.quit();
}

// A start second belongs to the file asked for with the start of the
// player: the files after it start from their beginning.
void tst_MediaPlayer::startSecondOnlyForTheFirstFile()
{
    const QString a = makeMedia(QStringLiteral("a.mp3"));
    const QString b = makeMedia(QStringLiteral("b.mp3"));
    MediaPlayer player;
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);
    player.playMusicFile(a, 30);
    const QString loadA = QStringLiteral("loadfile \"%1\"").arg(a);
    QTRY_COMPARE(commands(), (QStringList { loadA, QStringLiteral("seek 30 2") }));
    // The position from before the seek is dropped, as after any seek.
    say("ANS_LENGTH=200");
    say("ANS_TIME_POSITION=1.0");
    // 31 lies past the requested second 30 and is accepted. Lines are read in order, so once it
    // has arrived the 1.0 before it has been dealt with, and the check below can tell that it was
    // dropped.
    say("ANS_TIME_POSITION=31.0");
    QTRY_COMPARE(player.getPlayedTime(), 31);
    QVERIFY(!timeSpy.contains(QList<QVariant> { 1, 200 }));

    player.playMusicFile(b, 0);
    marker(player);
    // The load is followed directly by the first of marker()'s queries: no seek was slipped in
    // between for the second file.
    QCOMPARE(commands().mid(2, 2), (QStringList { QStringLiteral("loadfile \"%1\"").arg(b),
                                                  QStringLiteral("get_meta_title") }));
    QCOMPARE(commands().filter(QStringLiteral("seek")).size(), 1);
    // Both files were played by the same process; the second one was only loaded into it.
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")),
             (QList<QStringList> { QStringList { QStringLiteral("mplayer") } + musicArgs() }));
    player.quit();
}

// A player not yet running after the short start wait (seen on a busy
// machine): the file asked for with the start is still loaded.
void tst_MediaPlayer::slowStartKeepsTheRequest()
{
    const QString file = makeMedia(QStringLiteral("slow.mp3"));
    // A wait of 0 makes the start look slow on any machine: the request is over before the process
    // is known to run, and the load has to be sent later.
    MediaPlayer::setMusicStartWait(0);
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    // The setting is static, so it is put back as soon as the request has been made and later
    // tests get the ordinary wait.
    MediaPlayer::setMusicStartWait(500);
    QCOMPARE(states(stateSpy), QList<int> { 1 });
    QTRY_COMPARE(commands(), QStringList { QStringLiteral("loadfile \"%1\"").arg(file) });
    player.quit();
}

void tst_MediaPlayer::lengthAndTimeLines()
{
    const QString file = makeMedia(QStringLiteral("long.mp3"));
    MediaPlayer player;
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);
    player.playMusicFile(file, 0);
    // Drops the 0 of 0 reported by the play request, so that the sizes below count answers alone.
    timeSpy.clear();

    say("ANS_LENGTH=215");
    QTRY_COMPARE(timeSpy.size(), 1);
    QCOMPARE(timeSpy.takeFirst(), (QList<QVariant> { 0, 215 }));
    QCOMPARE(player.getTotolTime(), 215);

    // The percent line must not cause a signal: after both lines there is still one, from the time
    // line, with 7.3 cut to 7 seconds.
    say("ANS_PERCENT_POSITION=12.5");
    say("ANS_TIME_POSITION=7.3");
    QTRY_COMPARE(timeSpy.size(), 1);
    QCOMPARE(timeSpy.takeFirst(), (QList<QVariant> { 7, 215 }));

    // After a seek the player may still print a position from before it. 42 is below the target of
    // 100 and is dropped, while 101 ends the wait, so the display does not jump back for a moment.
    player.setPlayedTime(100);
    QTRY_VERIFY(commands().contains(QStringLiteral("seek 100 2")));
    say("ANS_TIME_POSITION=42");
    say("ANS_TIME_POSITION=101");
    QTRY_COMPARE(timeSpy.size(), 1);
    QCOMPARE(timeSpy.takeFirst(), (QList<QVariant> { 101, 215 }));
    QCOMPARE(player.getPlayedTime(), 101);
    player.quit();
}

// Output without a line break is not kept while the player runs: past a
// bound it is dropped, with one warning for the process, and the answers
// after it are read as before.
void tst_MediaPlayer::outputWithoutLineBreakDropped()
{
    LogCapture capture;
    capture.install(LogCapture::ForwardAll);
    const QString warning = QStringLiteral("player output without a line break, dropped");
    const QString file = makeMedia(QStringLiteral("long.mp3"));
    MediaPlayer player;
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);
    player.playMusicFile(file, 0);
    timeSpy.clear();

    // One megabyte without a line break, 1,048,576 bytes, far more than an answer line needs.
    print(QByteArray(1 << 20, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(capture.countStartingWith(warning), 1, 10000);
    print(QByteArray(1 << 20, 'y'));
    // An empty line supplies the missing break, so that the length answer after it begins at the
    // start of a line and can be recognised.
    say(QByteArray());
    say("ANS_LENGTH=215");
    QTRY_COMPARE_WITH_TIMEOUT(timeSpy.size(), 1, 10000);
    QCOMPARE(timeSpy.takeFirst(), (QList<QVariant> { 0, 215 }));
    QCOMPARE(player.getTotolTime(), 215);
    QCOMPARE(capture.countStartingWith(warning), 1);
    player.quit();
}

void tst_MediaPlayer::stateLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("late");
    QTest::newRow("pause yes") << QByteArray("ANS_pause=yes") << 2 << false;
    // The line ends in two blanks, so the match may not depend on the exact end of the line.
    QTest::newRow("end of file") << QByteArray("EOF code: 1  ") << 3 << false;
    QTest::newRow("file not found") << QByteArray("File not found: '/x.mp3'") << 4 << true;
    QTest::newRow("no stream") << QByteArray("No stream found to handle url x") << 6 << true;
    QTest::newRow("incorrect streams") << QByteArray("incorrect streams in file") << 6 << true;
}

void tst_MediaPlayer::stateLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, state);
    QFETCH(bool, late);
    const QString file = makeMedia(QStringLiteral("s.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    QCOMPARE(states(stateSpy), QList<int> { 1 });

    QElapsedTimer clock;
    clock.start();
    say(line);
    // getPlayState() follows the line at once for all rows; only the signal is held back for the
    // failures, which is what the branch below separates.
    QTRY_COMPARE(int(player.getPlayState()), state);
    if (late) {
        QCOMPARE(states(stateSpy), QList<int> { 1 });
        QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 1, state }), 10000);
        // Qt's ordinary timers may fire slightly early, so three quarters of the delay, 225 ms of
        // 300, is taken as the lower limit.
        QVERIFY2(clock.elapsed() >= kFailureReportMs * 3 / 4, "failures are reported late");
    } else {
        QCOMPARE(states(stateSpy), (QList<int> { 1, state }));
    }
    player.quit();
}

void tst_MediaPlayer::missingFileReportedLate()
{
    const QString file = makeMedia(QStringLiteral("here.mp3"));
    const QString missing = rootFile(QStringLiteral("media/gone.mp3"));
    MediaPlayer player;
    player.playMusicFile(file, 0);
    say("ANS_LENGTH=30");   // the load is confirmed: the next request goes at once
    QTRY_COMPARE(player.getTotolTime(), 30);
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);

    player.playMusicFile(missing, 0);
    // The track playing before is stopped and the times are cleared right away, so the display
    // already belongs to the new name. State 4 follows after the report delay.
    QCOMPARE(states(stateSpy), QList<int> { 0 });
    QCOMPARE(timeSpy.size(), 1);
    QCOMPARE(timeSpy.first(), (QList<QVariant> { 0, 0 }));
    QCOMPARE(player.getCurMediaFilePath(), missing);
    QTRY_COMPARE(lastCommand(), QStringLiteral("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 0, 4 }), 10000);
    // The missing file is noticed before the player is asked, so it gets no load command for it.
    QVERIFY(!commands().contains(QStringLiteral("loadfile \"%1\"").arg(missing)));
    player.quit();
}

void tst_MediaPlayer::failureFollowedByLoadIsNotReported()
{
    const QString file = makeMedia(QStringLiteral("good.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    // An empty name counts as a file not found and schedules a late report. The good file right
    // behind it has to cancel that report.
    player.playMusicFile(QString(), 0);
    player.playMusicFile(file, 0);
    QTRY_VERIFY(commands().contains(QStringLiteral("loadfile \"%1\"").arg(file)));
    QVERIFY(ZovTest::passTimers(2 * kFailureReportMs));   // a failure report would have come
    QVERIFY(!states(stateSpy).contains(4));
    QCOMPARE(states(stateSpy).last(), 1);
    player.quit();
}

void tst_MediaPlayer::fatalErrorEndsProcess()
{
    const QString file = makeMedia(QStringLiteral("bad.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    say("Exiting...(Fatal error)");
    QTRY_VERIFY(commands().contains(QStringLiteral("quit")));
    // State and path change with the line itself; the signal for state 5 is still to come, as the
    // next check on the spy shows.
    QCOMPARE(int(player.getPlayState()), 5);
    QVERIFY(player.getCurMediaFilePath().isEmpty());
    QCOMPARE(states(stateSpy), QList<int> { 1 });
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 1, 5 }), 10000);

    // The next request starts a new player.
    QFile::remove(rootFile(QStringLiteral("mplayer-out")));
    // The output file is gone by now, so the new process has no fatal line to print again.
    player.playMusicFile(file, 0);
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 2);
    QCOMPARE(states(stateSpy).last(), 1);
    player.quit();
}

void tst_MediaPlayer::crashedPlayerReportsError()
{
    const QString file = makeMedia(QStringLiteral("c.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    QTRY_VERIFY(!commands().isEmpty());
    // The scripted player writes its own process id into this file. A missing or unreadable file
    // gives 0.
    const qint64 pid = ZovTest::readFile(QStringLiteral("/mplayer.pid")).trimmed().toLongLong();
    // Checked before the kill: to kill(), 0 means the whole process group of the test, and 1 is
    // the init process.
    QVERIFY(pid > 1);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 1, 5 }), 10000);
    // The path is cleared with the crash, so the request for the same file below counts as new and
    // starts a second process.
    QVERIFY(player.getCurMediaFilePath().isEmpty());

    player.playMusicFile(file, 0);
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 2);
    player.quit();
}

// A crash comes as a process error and as an end: a track picked before
// either is handled plays on in a new player, and no failure is reported.
void tst_MediaPlayer::playAroundCrashKeepsNewPlayer_data()
{
    QTest::addColumn<int>("nth");
    QTest::newRow("before the error") << 1;
    // Two failure events come from one crash. Here the new player is already running when the
    // second event, left over from the old one, is handled.
    QTest::newRow("between the error and the end") << 2;
}

void tst_MediaPlayer::playAroundCrashKeepsNewPlayer()
{
    QFETCH(int, nth);
    const QString file = makeMedia(QStringLiteral("c.mp3"));
    const QString next = makeMedia(QStringLiteral("next.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    QTRY_VERIFY(!commands().isEmpty());
    const qint64 pid = ZovTest::readFile(QStringLiteral("/mplayer.pid")).trimmed().toLongLong();
    QVERIFY(pid > 1);
    PlayBeforeFailure picker(nth, [&] { player.playMusicFile(next, 0); });
    // Installed on the player because the failure events are posted to that object; a filter sees
    // them before the object does.
    player.installEventFilter(&picker);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

    QTRY_VERIFY_WITH_TIMEOUT(picker.played(), 10000);
    // Two processes in all, the killed one and its replacement. A third would mean that the
    // leftover event had ended the new player too.
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 2);
    QTRY_VERIFY(commands().contains(QStringLiteral("loadfile \"%1\"").arg(next)));
    QVERIFY(ZovTest::passTimers(2 * kFailureReportMs));   // a failure report would have come
    QCOMPARE(states(stateSpy).last(), 1);
    QVERIFY(!states(stateSpy).contains(5));
    QCOMPARE(int(player.getPlayState()), 1);
    QCOMPARE(player.getCurMediaFilePath(), next);
    // The state alone could be right with a dead process behind it; the queries being read shows
    // that the new one is alive.
    marker(player);   // the new player still reads its commands
    player.removeEventFilter(&picker);
    player.quit();
}

void tst_MediaPlayer::namesThatCannotBePassedWhole_data()
{
    // Names are passed as loadfile "name" on one line. A double quote would end the name early, a
    // line break would end the command and start another, and a backslash at the end would escape
    // the closing quote. Names with one of these are refused whole instead of being altered.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("played");
    QTest::newRow("double quote") << QStringLiteral("a\"\nrun rm -rf x\n\".mp3") << false;
    QTest::newRow("only a quote") << QStringLiteral("say \"hi\".mp3") << false;
    QTest::newRow("line break") << QStringLiteral("a\nquit.mp3") << false;
    QTest::newRow("trailing backslash") << QStringLiteral("odd\\") << false;
    QTest::newRow("quote, blanks, brackets") << QStringLiteral("It's a [live] (take) & more.mp3") << true;
}

void tst_MediaPlayer::namesThatCannotBePassedWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, played);
    const QString good = makeMedia(QStringLiteral("first.mp3"));
    const QString file = makeMedia(name);
    // The file does exist under that name, so a refusal below is due to the name and not to a
    // missing file.
    QVERIFY(QFile::exists(file));
    MediaPlayer player;
    player.playMusicFile(good, 0);
    say("ANS_LENGTH=10");
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    // The answer confirms the first load, so the next request is not held back by the request
    // delay and comes right after it in the log.
    QTRY_COMPARE(player.getTotolTime(), 10);

    player.playMusicFile(file, 0);
    marker(player);
    const QStringList written = commands();
    if (played) {
        QCOMPARE(written.at(1), QStringLiteral("loadfile \"%1\"").arg(file));
        QCOMPARE(states(stateSpy), QList<int> { 1 });
    } else {
        QCOMPARE(written.at(1), QStringLiteral("stop"));
        // The exact number shows that no part of the name arrived as a command line of its own.
        QCOMPARE(written.size(), 5);   // first load, stop and the three queries
        QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 0, 4 }), 10000);
    }
    player.quit();
}

void tst_MediaPlayer::transportCommands()
{
    const QString file = makeMedia(QStringLiteral("t.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);

    // The state is already playing, so nothing is written: the four commands counted below are the
    // load and marker()'s three queries.
    player.play();              // only when paused
    marker(player);
    QCOMPARE(commands().size(), 4);

    player.pause();
    QCOMPARE(int(player.getPlayState()), 2);
    // Without effect, as the state is already paused. mplayer's pause command is a toggle, so a
    // second one would let the music run on.
    player.pause();             // only when playing
    player.play();
    QCOMPARE(int(player.getPlayState()), 1);
    say("ANS_pause=yes");
    QTRY_COMPARE(int(player.getPlayState()), 2);
    // The answers of the player set the state as well, in both directions, without a command being
    // written.
    say("ANS_pause=no");
    QTRY_COMPARE(int(player.getPlayState()), 1);
    player.stop();
    QCOMPARE(int(player.getPlayState()), 0);
    player.setPlayedTime(20);   // only when playing or paused
    marker(player);
    // The first four commands were checked above. The "u" stands for the resume: it has no
    // pausing_keep_force prefix, and a plain command lets a paused mplayer continue. The ignored
    // calls, among them the seek after the stop, leave no trace here.
    QCOMPARE(commands().mid(4), (QStringList { QStringLiteral("pausing_keep_force pause"), QStringLiteral("u"),
                                               QStringLiteral("stop"), QStringLiteral("get_meta_title"),
                                               QStringLiteral("get_meta_artist"), QStringLiteral("get_meta_album") }));
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2, 1, 2, 1, 0 }));

    player.quit();
    QCOMPARE(states(stateSpy).last(), 7);
    QTRY_COMPARE(lastCommand(), QStringLiteral("quit"));
    QVERIFY(player.getCurMediaFilePath().isEmpty());
}

// A seek while paused keeps the player paused; a plain command would resume it.
void tst_MediaPlayer::seekCommand_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("playing") << QString() << 1 << QStringList { QStringLiteral("seek 30 2") };
    QTest::newRow("paused") << QStringLiteral("pause") << 2
                            << QStringList { QStringLiteral("pausing_keep_force pause"),
                                             QStringLiteral("pausing_keep_force seek 30 2") };
    // The pause is known from the player's answer alone, with no pause command written. The prefix
    // of the seek therefore depends on the state and not on who caused it.
    QTest::newRow("paused, as the player answered") << QStringLiteral("answer paused") << 2
                                                    << QStringList { QStringLiteral("pausing_keep_force seek 30 2") };
    QTest::newRow("resumed") << QStringLiteral("pause and play") << 1
                             << QStringList { QStringLiteral("pausing_keep_force pause"), QStringLiteral("u"),
                                              QStringLiteral("seek 30 2") };
    // A stopped player has nothing to seek in, so the stop is all that is written.
    QTest::newRow("stopped") << QStringLiteral("stop") << 0 << QStringList { QStringLiteral("stop") };
}

void tst_MediaPlayer::seekCommand()
{
    QFETCH(QString, before);
    QFETCH(int, state);
    QFETCH(QStringList, written);
    const QString file = makeMedia(QStringLiteral("seek.mp3"));
    MediaPlayer player;
    player.playMusicFile(file, 0);
    marker(player);
    // Four at this point, the load and three queries; what follows is compared from here on.
    const int loaded = commands().size();

    if (before == QLatin1String("pause")) {
        player.pause();
    } else if (before == QLatin1String("answer paused")) {
        say("ANS_pause=yes");
        QTRY_COMPARE(int(player.getPlayState()), 2);
    } else if (before == QLatin1String("pause and play")) {
        player.pause();
        player.play();
    } else if (before == QLatin1String("stop")) {
        player.stop();
    }
    QCOMPARE(int(player.getPlayState()), state);
    player.setPlayedTime(30);
    // A seek may not change the state: a paused player stays paused and a stopped one stays
    // stopped.
    QCOMPARE(int(player.getPlayState()), state);
    marker(player);
    // The closing marker() adds its three queries. Having them in the expected list shows that
    // nothing stood between the last command and them.
    written << QStringLiteral("get_meta_title") << QStringLiteral("get_meta_artist") << QStringLiteral("get_meta_album");
    QCOMPARE(commands().mid(loaded), written);
    player.quit();
}

void tst_MediaPlayer::quitWithoutProcess()
{
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QCOMPARE(int(player.getPlayState()), 0);
    // Without a process these calls do nothing and start nothing. Only quit() reports, with state
    // 7, although there is no player to end.
    player.play();
    player.pause();
    player.setPlayedTime(3);
    player.quit();
    QCOMPARE(states(stateSpy), QList<int> { 7 });
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("mplayer")).isEmpty());
}

void tst_MediaPlayer::missingPlayerProgram()
{
    QTemporaryDir empty;
    // With an empty directory as the whole PATH the start fails because no program is found.
    qputenv("PATH", QFile::encodeName(empty.path()));
    const QString file = makeMedia(QStringLiteral("x.mp3"));
    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    // State 1 is not reported at all here, as the process did not start; the one signal is the
    // failure.
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), QList<int> { 5 }, 10000);
    QCOMPARE(int(player.getPlayState()), 5);
    useFakePlayer();
    // The failure does not stick to the object: with the program back on PATH the same player
    // starts it.
    player.playMusicFile(file, 0);
    QCOMPARE(states(stateSpy).last(), 1);
    player.quit();
}

void tst_MediaPlayer::convertTimeToString_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("00:00");
    QTest::newRow("59") << 59 << QStringLiteral("00:59");
    QTest::newRow("61") << 61 << QStringLiteral("01:01");
    QTest::newRow("3599") << 3599 << QStringLiteral("59:59");
    // The hours appear from 3600 seconds on; one second less is still written as 59:59.
    QTest::newRow("3600") << 3600 << QStringLiteral("01:00:00");
    QTest::newRow("3661") << 3661 << QStringLiteral("01:01:01");
    // 360000 / 3600 = 100: the hours are not cut to two digits.
    QTest::newRow("100 hours") << 360000 << QStringLiteral("100:00:00");
}

void tst_MediaPlayer::convertTimeToString()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(MediaPlayer::convertTimeToString(seconds), text);
}

void tst_MediaPlayer::aspectRatioNumbers_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("number");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 5;
    QTest::newRow("2") << 2 << 3;
    QTest::newRow("3") << 3 << 4;
    QTest::newRow("4") << 4 << 1;
    // A ratio that is not known falls back to mplayer's 0.
    QTest::newRow("9") << 9 << 0;
}

void tst_MediaPlayer::aspectRatioNumbers()
{
    QFETCH(int, ratio);
    QFETCH(int, number);
#ifdef ZOV_SANITIZED
    // 9 is outside the enum's range: C++ leaves the call undefined and the
    // sanitizer build stops there. The ordinary build checks the answer.
    if (ratio > 7)
        QSKIP("undefined in C++: a VideoAspectRatio past its range (sanitizer build)");
#endif
    QCOMPARE(MediaPlayer::getMplayerAspectRatioNum(VideoAspectRatio(ratio)), number);
}

void tst_MediaPlayer::realPlayerPlaysSoxFile()
{
    const QString wav = rootFile(QStringLiteral("media/tone.wav"));
    QVERIFY(useRealPlayerWithTones({ { wav, 120 } }));
    // Made before the player is started, since the configuration already names this path as an
    // input.
    const CommandFifo fifo(homeFile(QStringLiteral("commands")));
    QVERIFY(fifo.isOpen());

    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);
    player.playMusicFile(wav, 0);
    QCOMPARE(states(stateSpy), QList<int> { 1 });
    // Unpaced output plays the file in a moment: hold it right after the load.
    player.pause();
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2 }));

    // The prefix matters for the questions too: without it, asking a paused player would set it
    // going and the file would be over.
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_length", [&] { return player.getTotolTime() == 120; }));
    QVERIFY(timeSpy.contains(QList<QVariant> { 0, 120 }));
    const int reports = timeSpy.size();
    // The position is not known beforehand, so the test waits for one more time report and then
    // looks at its values.
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_pos", [&] { return timeSpy.size() > reports; }));
    QCOMPARE(timeSpy.last().at(1).toInt(), 120);
    QVERIFY(timeSpy.last().at(0).toInt() < 120);
    const int stateReports = stateSpy.size();
    // The player's answer is reported as a state again even though it is still paused, so a
    // growing spy shows that the answer came.
    QVERIFY(fifo.askUntil("pausing_keep_force get_property pause", [&] { return stateSpy.size() > stateReports; }));
    QCOMPARE(states(stateSpy).last(), 2);
    QCOMPARE(states(stateSpy).mid(0, 2), (QList<int> { 1, 2 }));

    // Written past MediaPlayer, straight to the process. The state changes are then driven by the
    // player's output alone, up to the end of file.
    QVERIFY(fifo.ask("pause"));   // resume: the rest plays out
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy).last(), 3, 30000);
    QVERIFY(!states(stateSpy).contains(5));

    player.quit();
    QCOMPARE(states(stateSpy).last(), 7);

    QProcess stat;
    // sox reads the recorded sound, discards it into -n and prints its statistics on standard
    // error, which is why that channel is read below.
    stat.start(QStringLiteral("sox"), { homeFile(QStringLiteral("played.wav")), QStringLiteral("-n"), QStringLiteral("stat") });
    QVERIFY(stat.waitForFinished(30000));
    const QString report = QString::fromLocal8Bit(stat.readAllStandardError());
    QRegularExpression length(QStringLiteral("Length \\(seconds\\):\\s+([0-9.]+)"));
    const QRegularExpressionMatch match = length.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    QVERIFY2(match.captured(1).toDouble() > 100.0, qPrintable(report));
}

// The player started for a resume at second 60: the next file, asked for
// from its start, plays from its start.
void tst_MediaPlayer::realPlayerResumesOnlyTheFirstFile()
{
    const QString first = rootFile(QStringLiteral("media/first.wav"));
    const QString second = rootFile(QStringLiteral("media/second.wav"));
    // Different lengths on purpose: the answer of 100 further down can only come from the second
    // file.
    QVERIFY(useRealPlayerWithTones({ { first, 120 }, { second, 100 } }));
    const CommandFifo fifo(homeFile(QStringLiteral("commands")));
    QVERIFY(fifo.isOpen());

    MediaPlayer player;
    QSignalSpy timeSpy(&player, &MediaPlayer::playTimeChange);
    player.playMusicFile(first, 60);
    player.pause();
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_length", [&] { return player.getTotolTime() == 120; }));
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_pos", [&] { return player.getPlayedTime() > 0; }));
    // A position of at least 60 in the paused player shows that the seek was carried out by
    // mplayer and not just written.
    QVERIFY2(player.getPlayedTime() >= 60 && player.getPlayedTime() < 120, qPrintable(QString::number(player.getPlayedTime())));

    player.playMusicFile(second, 0);
    player.pause();
    QCOMPARE(int(player.getPlayState()), 2);
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_length", [&] { return player.getTotolTime() == 100; }));
    const int reports = timeSpy.size();
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_pos", [&] { return timeSpy.size() > reports; }));
    // Had the start second stayed with the process, the second file would be at 60 or later.
    QVERIFY2(timeSpy.last().at(0).toInt() < 60, qPrintable(timeSpy.last().at(0).toString()));
    player.quit();
}

// A seek while paused leaves the player paused (the unpaced output would
// play the rest in a moment).
void tst_MediaPlayer::realPlayerSeeksWhilePaused()
{
    const QString wav = rootFile(QStringLiteral("media/tone.wav"));
    QVERIFY(useRealPlayerWithTones({ { wav, 120 } }));
    const CommandFifo fifo(homeFile(QStringLiteral("commands")));
    QVERIFY(fifo.isOpen());

    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QVERIFY(startRealPlayer(player, fifo, wav));
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2 }));

    player.setPlayedTime(30);
    QCOMPARE(int(player.getPlayState()), 2);
    const int reports = stateSpy.size();
    QVERIFY(fifo.askUntil("pausing_keep_force get_property pause", [&] { return stateSpy.size() > reports; }));
    // The first two entries are the play and pause made by startRealPlayer(). Whatever came after
    // them must be a pause report.
    for (int state : states(stateSpy).mid(2))
        QCOMPARE(state, 2);   // "ANS_pause=yes": neither playing nor at the end
    QCOMPARE(int(player.getPlayState()), 2);

    // The seek is kept for the resume: held again at once, the player is past second 30.
    requestWithPlayerStopped([&] {
        // Both commands wait in the stopped player's input, so it resumes and is held again almost
        // at once, with little played in between.
        player.play();
        player.pause();
    });
    QCOMPARE(int(player.getPlayState()), 2);
    QVERIFY(fifo.askUntil("pausing_keep_force get_time_pos", [&] { return player.getPlayedTime() >= 30; }));
    // Below the full length, so the player is held inside the tone and has not run to its end.
    QVERIFY2(player.getPlayedTime() < 120, qPrintable(QString::number(player.getPlayedTime())));
    player.quit();
}

// Tag texts and file names are the file's, printed by the player as they are
// (line breaks too): none of them is taken for an answer or a state line.
void tst_MediaPlayer::realPlayerIgnoresTagText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");

    QTest::newRow("plain tags") << "plain.mp3" << "Song" << "Artist" << "Album";
    QTest::newRow("title: pause answer, then end of file")
            << "pause.mp3" << "Song ANS_pause=yes\nEOF code: 1" << "Artist" << "Album";
    QTest::newRow("title: length answer on a line of its own")
            << "length.mp3" << "Song\nANS_LENGTH=999" << "Artist" << "Album";
    QTest::newRow("artist: fatal error") << "fatal.mp3" << "Song" << "Artist\nExiting...(Fatal error)" << "Album";
    QTest::newRow("album: file not found") << "missing.mp3" << "Song" << "Artist" << "Album\nFile not found: 'x'";
    QTest::newRow("flac title: end of file") << "end.flac" << "Song\nEOF code: 1" << "Artist" << "Album";
    // A null title tells the test to leave the tags alone; here the file name printed by the
    // player is what looks like an answer.
    QTest::newRow("file name: pause answer") << "ANS_pause=yes.mp3" << QString() << QString() << QString();
    QTest::newRow("file name: length answer") << "ANS_LENGTH=999.mp3" << QString() << QString() << QString();
}

void tst_MediaPlayer::realPlayerIgnoresTagText()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    qputenv("PATH", m_path);
    const QString file = rootFile(QStringLiteral("media/tags/") + name);
    QVERIFY(ZovTest::makeTone(file, 1));
    if (!title.isNull())
        QVERIFY(MusicFixtures::setTexts(file, title, artist, album));
    // No FIFO is passed, so no question is ever asked, and an answer seen by the front end could
    // only come from the tag or name text.
    QVERIFY(useRealPlayer(homeFile(QStringLiteral("played.wav")), QString()));

    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    player.playMusicFile(file, 0);
    // Waits for the end of the file or for a failure, so a fatal line wrongly taken for real ends
    // the wait at once and not after 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(states(stateSpy).contains(3) || states(stateSpy).contains(5), 20000);
    QVERIFY(ZovTest::passTimers(2 * kFailureReportMs));   // a late failure would have come
    QCOMPARE(states(stateSpy), (QList<int> { 1, 3 }));
    // The texts with ANS_LENGTH=999 would leave 999 here if they were taken for an answer.
    QCOMPARE(player.getTotolTime(), 0);   // nobody asked for the length
    player.quit();
}

// Debian's mplayer on PATH, playing into HOME/played.wav and taking
// questions through HOME/commands; each file made a tone of its seconds.
bool tst_MediaPlayer::useRealPlayerWithTones(const QVector<QPair<QString, int>> &tones)
{
    // Undoes what init() set up for the scripted player. The next init() switches back to it.
    qputenv("PATH", m_path);
    for (const auto &tone : tones) {
        if (!ZovTest::makeTone(tone.first, tone.second))
            return false;
    }
    return useRealPlayer(homeFile(QStringLiteral("played.wav")), homeFile(QStringLiteral("commands")));
}

// Plays file (a tone of 120 s) paused from its start and waits until the
// player has loaded it.
bool tst_MediaPlayer::startRealPlayer(MediaPlayer &player, const CommandFifo &fifo, const QString &file)
{
    // Unpaced output plays the file in a moment: hold it right after the load.
    requestWithPlayerStopped([&] {
        // When a player is already running it is stopped during these two calls and finds load and
        // pause together. On a first start there is no process to stop, and the pause simply
        // follows at once.
        player.playMusicFile(file, 0);
        player.pause();
    });
    // The length is compared with 120, so the helper works for tones of that length; with another
    // file it gives up after 20 s and returns false.
    return fifo.askUntil("pausing_keep_force get_time_length", [&] { return player.getTotolTime() == 120; });
}

// The player ended by a signal, whether Qt sees a crash (SIGKILL) or the
// player catches the signal and exits with code 1: the failure is reported
// late, and the next request starts a new player.
void tst_MediaPlayer::realPlayerEndedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    // SIGTERM and SIGHUP are signals the player can catch, in which case Qt sees an ordinary exit.
    // That still has to count as a failure, because nobody asked the player to end.
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_MediaPlayer::realPlayerEndedBySignal()
{
    QFETCH(int, signal);
    const QString wav = rootFile(QStringLiteral("media/tone.wav"));
    QVERIFY(useRealPlayerWithTones({ { wav, 120 } }));
    const CommandFifo fifo(homeFile(QStringLiteral("commands")));
    QVERIFY(fifo.isOpen());

    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QVERIFY(startRealPlayer(player, fifo, wav));
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2 }));
    const QList<qint64> pids = ZovTest::childProcesses(QStringLiteral("mplayer"));
    // Exactly one child is expected, so the signal goes to the right process and a player left
    // over from earlier would be noticed.
    QCOMPARE(pids.size(), 1);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(pids.first()), signal), 0);
    QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int> { 1, 2, 5 }), 10000);
    QVERIFY2(clock.elapsed() >= kFailureReportMs * 3 / 4, "failures are reported late");
    QCOMPARE(int(player.getPlayState()), 5);
    QVERIFY(player.getCurMediaFilePath().isEmpty());
    // Waits until the ended process is no longer listed, so that the count of 1 after the restart
    // means the new player.
    QTRY_COMPARE(ZovTest::childProcesses(QStringLiteral("mplayer")), QList<qint64>());
    QVERIFY(ZovTest::passTimers(2 * kFailureReportMs));   // reported once
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2, 5 }));

    stateSpy.clear();
    // The same FIFO serves the new process: the test holds it open, so it outlives the player that
    // was reading it.
    QVERIFY(startRealPlayer(player, fifo, wav));
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2 }));
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("mplayer")).size(), 1);
    player.quit();
    QCOMPARE(states(stateSpy).last(), 7);
}

// Stopping, the next track, quitting and the program's end end the file or
// the player on purpose: no failure is reported, and the next request plays.
void tst_MediaPlayer::realPlayerEndedOnPurpose_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<int>("players");
    QTest::newRow("stop") << QStringLiteral("stop") << QList<int> { 0 } << 1;
    // The next track is loaded into the running process, so one player remains and the states are
    // those of a new start, playing and then paused.
    QTest::newRow("next track") << QStringLiteral("next") << QList<int> { 1, 2 } << 1;
    QTest::newRow("quit") << QStringLiteral("quit") << QList<int> { 7 } << 0;
    // Nothing is reported, yet no process may remain: the player has to be ended with the event
    // loop although the MediaPlayer object still exists.
    QTest::newRow("program ends") << QStringLiteral("program end") << QList<int> {} << 0;
}

void tst_MediaPlayer::realPlayerEndedOnPurpose()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, reported);
    QFETCH(int, players);
    const QString first = rootFile(QStringLiteral("media/first.wav"));
    const QString second = rootFile(QStringLiteral("media/second.wav"));
    QVERIFY(useRealPlayerWithTones({ { first, 120 }, { second, 120 } }));
    const CommandFifo fifo(homeFile(QStringLiteral("commands")));
    QVERIFY(fifo.isOpen());

    MediaPlayer player;
    QSignalSpy stateSpy(&player, &MediaPlayer::playStateChange);
    QVERIFY(startRealPlayer(player, fifo, first));
    stateSpy.clear();
    if (action == QLatin1String("stop")) {
        player.stop();
    } else if (action == QLatin1String("next")) {
        QVERIFY(startRealPlayer(player, fifo, second));
    } else if (action == QLatin1String("quit")) {
        player.quit();
    } else {
        // The quit is queued first and takes effect once exec() runs. Leaving exec() emits
        // aboutToQuit, which is how the end of a program becomes known to its objects.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    QCOMPARE(states(stateSpy), reported);
    QTRY_COMPARE(ZovTest::childProcesses(QStringLiteral("mplayer")).size(), players);
    QVERIFY(ZovTest::passTimers(2 * kFailureReportMs));   // a failure report would have come
    // Checked again after the time for a late report, since the first check could have been too
    // early to see one.
    QCOMPARE(states(stateSpy), reported);
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("mplayer")).size(), players);

    stateSpy.clear();
    // Holds for all rows, even after the event loop has ended: the object accepts a new request
    // and has one player afterwards.
    QVERIFY(startRealPlayer(player, fifo, second));
    QCOMPARE(states(stateSpy), (QList<int> { 1, 2 }));
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("mplayer")).size(), 1);
    player.quit();
}

// The program that plays killed outright (a watchdog's SIGKILL): its player
// does not play on with nobody left to stop it. The player prints nothing
// meanwhile (its own message level), so no broken pipe ends it either.
void tst_MediaPlayer::realPlayerEndsWithKilledOwner()
{
    qputenv("PATH", m_path);
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    const QString wav = rootFile(QStringLiteral("media/tone.wav"));
    QVERIFY(ZovTest::makeTone(wav, 120));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(AlsaTestConfig::install(dir.path()));
    QFile::remove(home + QStringLiteral("/.mplayer/config"));   // an earlier test's
    const QString pidFile = dir.filePath(QStringLiteral("player.pid"));

    QProcess owner;
    // The owner is a separate helper program, as the test could not kill itself and still check
    // the result. It is given the file in which the player's process id is expected.
    ZovTest::setProgram(owner, ZovTest::binPath("/zovtesthelper"), { QStringLiteral("player"), pidFile, wav });
    owner.start();
    QVERIFY(owner.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 30000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 player = file.readAll().toLongLong();
    QVERIFY(player > 0);
    // If a check below fails, the player would go on without an owner; the guard ends it whichever
    // way the test is left.
    const auto cleanup = qScopeGuard([player] {
        if (ZovTest::processRunning(player))
            ::kill(pid_t(player), SIGKILL);
    });
    QVERIFY(ZovTest::processRunning(player));

    QCOMPARE(::kill(pid_t(owner.processId()), SIGKILL), 0);
    // Waits for the owner's end, so that from here on the player is really on its own.
    QVERIFY(owner.waitForFinished(30000));
    // The player was started by the owner and is no child of this program, so it is looked up by
    // its process id instead of through childProcesses().
    QTRY_VERIFY_WITH_TIMEOUT(!ZovTest::processRunning(player), 10000);
}

QTEST_GUILESS_MAIN(tst_MediaPlayer)

#include "tst_MediaPlayer.moc"
