/*
 * Runs a MelodeckWindow inside a test host application with a scripted mplayer and checks four
 * traces it leaves: command lines the player read, requests the host received, events the launcher
 * stub logged and values in the config file. Before a test, init() rebuilds the config folder, the
 * song list, the disk bindings and the logs. The test then writes its config, makes the window and
 * uses playing() to reach a known point, after which m_before splits old commands from new ones.
 * Song files and folders under the test root outlive a single test, so files that are renamed or
 * added have to be put back or removed.
 */
#include "MelodeckWindow.h"
#include "MediaDatabase.h"
#include "LogCapture.h"
#include "MusicFixtures.h"
#include "PictureBombs.h"
#include "PlayListDlg.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "LoadingDlg.h"
#include "TipsDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovThread.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <sys/resource.h>

using namespace MusicFixtures;

namespace {

// Lets a lambda run as a slot, because scan() hands the thread an object and a SLOT() name rather
// than a callable.
class Job : public QObject
{
    Q_OBJECT

public:
    // Has to be set before run() is called: an empty std::function throws std::bad_function_call.
    std::function<void()> work;

public slots:
    void run() { work(); }
};

// The cast is unchecked, so it holds only while the application object of this program is a
// TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

QString rootFile(const QString &name)
{
    return ZovTest::root() + QLatin1Char('/') + name;
}

// The folder is numbered by the enum value, which keeps the files of two disks apart. Renaming one
// folder can therefore stand for pulling that disk without touching the other.
QString diskDir(DiskDeviceType disk)
{
    return rootFile(QStringLiteral("media/disk%1").arg(int(disk)));
}

// Stores a disk's files as the media scanner does, from a worker thread.
void scan(DiskDeviceType disk, const QStringList &paths)
{
    // The job's lambda takes db, names and list by reference, so these locals must outlive the
    // thread's work; that is why the function waits before it returns.
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    QStringList names;
    // Keeps names parallel to the paths: entry i of names is the bare file name of entry i of the
    // path list.
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    QStringList list = paths;
    ZovThread thread;
    Job job;
    job.work = [&] { db.appendMediaList(names, list, disk); };
    thread.connectRunMeoth(&job, SLOT(run()));
    thread.start();
    // In Qt Test a failed QVERIFY leaves the function it stands in. Inside a helper like this one
    // the failure is recorded, but the calling test goes on with its next line.
    QVERIFY(thread.wait(30000));
}

// Sets the registry only. A test that wants an existing window to notice a change emits
// host()->diskDeviceStatusChange() itself, after the registry has been updated.
void bindDisk(DiskDeviceType disk, DiskDeviceStatus status)
{
    FileSystemService::BindDiskMountedDiskPath(disk, diskDir(disk));
    FileSystemService::UpdateDiskDeviceScanerStatus(disk, status);
}

// Command lines the scripted player read.
QStringList commands()
{
    // The log does not exist until the player has started, since init() removes it. A missing file
    // therefore counts as no commands, not as an error.
    QFile file(rootFile(QStringLiteral("mplayer-stdin.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    // A log that ends in a line break splits into one entry too many: "a\nb\n" gives a, b and an
    // empty string. Just that last empty entry is dropped, so a blank line the player really read
    // would stay visible.
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The music player's command line; a start second is not part of it.
QStringList playerCall()
{
    // The program name comes first and the order counts, because tests compare this list as a
    // whole with what fakeCalls() recorded.
    return { QStringLiteral("mplayer"), QStringLiteral("-slave"), QStringLiteral("-idle"), QStringLiteral("-quiet"),
             QStringLiteral("-msglevel"), QStringLiteral("demux=1"), QStringLiteral("-ao"), QStringLiteral("alsa"),
             QStringLiteral("-novideo"), QStringLiteral("-vo"), QStringLiteral("null") };
}

// The quotes belong to the command. shuffleStaysInList() undoes this format by cutting 10
// characters in front (loadfile, a blank, a quote) and one at the end, so the two have to change
// together.
QString load(const QString &path)
{
    return QStringLiteral("loadfile \"%1\"").arg(path);
}

// Covers the time since init(), so its size counts file starts and its last entry is the file
// started most recently. The pattern is anchored so that a path containing the word loadfile
// cannot match elsewhere in a line.
QStringList loads()
{
    return commands().filter(QRegularExpression(QStringLiteral("^loadfile ")));
}

// Makes the scripted player print a line.
void say(const QByteArray &line)
{
    // Appending keeps earlier lines in their order, so several calls in a row reach the player as
    // a sequence. init() empties the file, which keeps one test's lines from the next.
    QFile file(rootFile(QStringLiteral("mplayer-out")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(line + '\n');
}

// Audio requests (51010) the window sent to the main program.
QStringList audioRequests()
{
    // Keeps the order of arrival and prints p1 in hex without padding, giving entries such as "2
    // 0x1006" where 2 is the source.
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST)
            list << QStringLiteral("%1 0x%2").arg(r.source).arg(r.p1, 0, 16);
    }
    return list;
}

// Notices the launcher stub received: "5002 <state>" or "5003 <title>|<artist>".
QStringList launcherNotices()
{
    QStringList list;
    // The log holds the code and state in decimal, the rest of the line is free text. An entry
    // with 20482 and 1 after the fixed part has the code 0x5002 and becomes "5002 1".
    const QRegularExpression line(QStringLiteral("^Launcher event 51007 2 10 (\\d+) (\\d+) ?(.*)$"));
    for (const QString &entry : ZovTest::stubLog()) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        const int code = m.captured(1).toInt();
        if (code == 0x5002) {
            list << QStringLiteral("5002 ") + m.captured(2);
        } else if (code == 0x5003) {
            // Title and artist share the tail of the line: "Song 1 variant=QString:Artist 1"
            // becomes "5003 Song 1|Artist 1". Without the variant part the artist stays empty and
            // the entry ends in the bar, which untaggedFileShowsName() relies on.
            QString text = m.captured(3);
            const int variant = text.indexOf(QLatin1String(" variant=QString:"));
            QString artist;
            if (variant >= 0) {
                // The artist has to be copied out before the next line cuts the text off at the
                // marker.
                artist = text.mid(variant + int(qstrlen(" variant=QString:")));
                text.truncate(variant);
            }
            list << QStringLiteral("5003 %1|%2").arg(text, artist);
        }
    }
    return list;
}

QMap<QString, QString> storedConfig()
{
    // The save comes before the file is read, so that values the window has set but not yet
    // written are seen too. A key that was not stored is simply absent from the map, and value()
    // then returns an empty string.
    ZovIniConfig::saveAllConfigOnACCOff();
    ZovIniConfig config(ZovPath(QStringLiteral("/data/zovcfg/Melodeck.config")), 0);
    QMap<QString, QString> map;
    for (const QString &key : config.allKeys())
        map.insert(key, config.value(key).toString());
    return map;
}

// Call this before makeWindow(), as the tests here do, so that the recorded values are in place
// when the window starts.
void writeConfig(const QByteArray &text)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/Melodeck.config"), text));
}

// Looks a widget up by object name and returns null if there is none. Names also carry state: the
// mode button is one object that answers to btnShuffleMode, btnRepeatMode and btnOrderMode in
// turn. A pointer fetched earlier follows such a change, while a lookup by the old name finds
// nothing.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, and Qt Test calls init()
// and cleanup() around each row. Rows can thus rename disks or break off early without preparing
// the next one.
class tst_MelodeckWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startAndResume_data();
    void startAndResume();
    void recordedPauseBlocksResume();
    void eventsInOrder();
    void playModes_data();
    void playModes();
    void shuffleStaysInList();
    void seeking();
    void positionStoredEveryTenSeconds();
    void audioFocus();
    void mediaKeys_data();
    void mediaKeys();
    void keyBeforeShown_data();
    void keyBeforeShown();
    void noDiskRefusesToShow();
    void registryReadyWithoutDisk();
    void shownFromUnderTopWindowWithoutDisk();
    void lastDiskRemovedBacksOut();
    void oneOfTwoDisksRemoved_data();
    void oneOfTwoDisksRemoved();
    void scanningDiskPulled_data();
    void scanningDiskPulled();
    void rebuiltListFollowsTheFile_data();
    void rebuiltListFollowsTheFile();
    void diskMountedOrScanned_data();
    void diskMountedOrScanned();
    void buttonsSendRequests();
    void playListPicksRow();
    void metadataShownAndElided_data();
    void metadataShownAndElided();
    void untaggedFileShowsName();
    void coverBombShowsDefaultCover();
    void chineseFileName();
    void unsafeFileNameIsRefused();
    void realPlayerWritesWav();

private:
    // With show false the window exists but has not loaded its skin, so part() finds no
    // sliderPlayed until a key or show() brings the widgets in.
    void makeWindow(bool show = true);
    void waitForList();
    void playing(const QString &path);
    // A command the player writes at once, so that everything before it has
    // been read: a seek, kept paused when paused.
    void marker(int second);

    // Owned by the test and deleted in cleanup(), also when a test breaks off half way.
    MelodeckWindow *m_window = nullptr;
    LogCapture m_log;
    QStringList m_songs;   // disk 3 (first USB disk), three rows
    // PATH as it was before the scripted player's folder was put in front; realPlayerWritesWav()
    // goes back to it to reach the installed player.
    QByteArray m_path;
    int m_before = 0;      // commands seen before the step under test
};

void tst_MelodeckWindow::initTestCase()
{
    // Saved before the change below, so init() can build PATH afresh from it instead of adding the
    // folder once more per row.
    m_path = qgetenv("PATH");
    // The scripted player's folder goes first so that the name mplayer resolves to it, while other
    // tools are still found through the rest.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_MPLAYER_DIR).toLocal8Bit() + ':' + m_path);
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Cinevra")));
    host()->setTag(APP_TAG_SOUND_TYPE, 1);

    // Three tagged songs on the first USB disk, made once.
    QVERIFY(QDir().mkpath(diskDir(DISK_TYPE_UDISK)));
    // Lies beside the disk folders, not in one. Its length of 3 seconds matters to
    // realPlayerWritesWav(), which measures the recording.
    const QString base = rootFile(QStringLiteral("media/base.mp3"));
    QVERIFY(makeAudio(base, 3));
    // Files are numbered from 1 but rows from 0: Song 1 is m_songs.at(0), and the count label
    // shows it as 1/3.
    for (int i = 1; i <= 3; ++i) {
        const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/song%1.mp3").arg(i);
        QVERIFY(QFile::copy(base, path));
        QVERIFY(setTexts(path, QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i),
                         QStringLiteral("Album")));
        m_songs << path;
    }
    // Just song 1 gets a cover. Tests that need a file without one, or want to add their own
    // picture, copy another song.
    QVERIFY(addId3Picture(m_songs.at(0), png(Qt::red, 64)));
    m_log.install();

    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    // The windows under test are shown later within this manager, so it has to be on screen before
    // the first test.
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_MelodeckWindow::init()
{
    // Set again for each row because realPlayerWritesWav() takes the scripted player out of PATH.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_MPLAYER_DIR).toLocal8Bit() + ':' + m_path);
    // Without this a position, mode or pause recorded by the previous row would decide what the
    // next window plays. The folder is created again at once because writeConfig() needs it.
    QDir(ZovPath(QStringLiteral("/data/zovcfg"))).removeRecursively();
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    // Clears second disks too: several tests bind an SD card and leave it bound.
    for (int slot = 1; slot <= 10; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    // Two tests set s_IsInited to false; repeating the call lets a row start with the disk
    // registry ready even if one of them broke off.
    FileSystemService::Inited();
    { MediaDatabase create(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE); }
    // Puts the three songs on rows 0 to 2, positions the tests use as plain numbers. A file
    // scanned afterwards lands on row 3, so its count reads 4/4.
    scan(DISK_TYPE_UDISK, m_songs);
    // Comes after the scan, so that the status "scanned" is true of the database by the time a
    // window asks.
    bindDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);

    QFile::remove(rootFile(QStringLiteral("mplayer-stdin.log")));
    QFile out(rootFile(QStringLiteral("mplayer-out")));
    // Truncating matters: lines said to the last player, such as an end of file, must not be there
    // for the next one.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.close();
    // The logs are emptied last, so that what the setup above may have caused is not counted as
    // the window's doing.
    host()->received.clear();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    m_before = 0;
}

void tst_MelodeckWindow::cleanup()
{
    // The window goes before the events are flushed below, so notices it queues while being
    // destroyed are delivered now and not during the next test.
    delete m_window;
    m_window = nullptr;
    ZovWindowManager::backAllDialog();
    // Notices still queued belong to this test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString usbDir = diskDir(DISK_TYPE_UDISK);
    // rebuiltListFollowsTheFile() leaves the folder renamed on purpose, and other tests may stop
    // before they rename it back. Without this the following tests would find no songs.
    if (QFileInfo::exists(usbDir + QStringLiteral(".gone")))
        QDir().rename(usbDir + QStringLiteral(".gone"), usbDir);
    // Brings back songs that realPlayerWritesWav() had set aside, in case it stopped before doing
    // so itself.
    for (const QString &song : m_songs) {
        if (QFileInfo::exists(song + QStringLiteral(".off")))
            QFile::rename(song + QStringLiteral(".off"), song);
    }
}

void tst_MelodeckWindow::makeWindow(bool show)
{
    // Stored in the member before show(), so cleanup() deletes the window even if a check below
    // fails.
    m_window = new MelodeckWindow;
    if (show) {
        m_window->show();
        // The window reaches the front through the event loop, not within show(), hence the wait
        // with retries.
        QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
        waitForList();
    }
}

void tst_MelodeckWindow::waitForList()
{
    auto *list = m_window->findChild<PlayListDlg *>();
    QVERIFY(list);
    // A model, even one without rows, marks the list as loaded, so this also works for a disk that
    // holds nothing yet. The events it queued are then delivered, so callers see the window after
    // it has reacted.
    QTRY_VERIFY(list->listView()->model() != nullptr);
    QCoreApplication::processEvents();
}

// The window started path and the player took it (as after its length line).
void tst_MelodeckWindow::playing(const QString &path)
{
    // Looks at the last loadfile, so it also works for the second or later file of a test. On an
    // empty list value(-1) yields an empty string instead of failing, and the comparison just goes
    // on waiting.
    QTRY_COMPARE_WITH_TIMEOUT(loads().value(loads().size() - 1), load(path), 10000);
    // A length of 180 seconds gives the slider the range that seeking() and marker() work in;
    // waiting for it shows that the window has read the player's output.
    say("ANS_LENGTH=180");
    auto *slider = part<QSlider>(m_window, "sliderPlayed");
    QTRY_COMPARE(slider->maximum(), 180);
    // From here commands().mid(m_before) holds what was written after the file had started.
    m_before = commands().size();
}

void tst_MelodeckWindow::marker(int second)
{
    auto *slider = part<QSlider>(m_window, "sliderPlayed");
    // QSlider cuts a value down to its maximum, so the range is widened first in case the second
    // lies beyond it.
    slider->setMaximum(qMax(slider->maximum(), second));
    slider->setValue(second);
    // Calls the slot directly, which seeks to the slider's value without depending on mouse
    // coordinates.
    m_window->on_sliderPlayed_sliderReleased();
    const QString seek = QStringLiteral("seek %1 2").arg(second);
    const QString paused = QStringLiteral("pausing_keep_force ") + seek;
    // Either form is accepted, as the caller may have paused the player. Give a second that
    // differs from a seek already at the end of the log, or the old line would satisfy the wait at
    // once.
    QTRY_VERIFY(commands().value(commands().size() - 1) == seek || commands().value(commands().size() - 1) == paused);
}

void tst_MelodeckWindow::startAndResume_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("index");   // PlayIndex in the file afterwards

    QTest::newRow("first start") << QByteArray() << 0 << 0 << "btnOrderMode" << "1/3" << "0";
    // startAndResume() replaces @1 with the path of m_songs.at(1). Mode 102 shows as
    // btnRepeatMode, and 42 seconds come back as a seek after the file is loaded.
    QTest::newRow("restart resumes the recorded file")
            << QByteArray("PlayFilePath=@1\nPlayIndex=1\nPlayedTimes=42\nPlayMode=102\nPlayState=1\n")
            << 1 << 42 << "btnRepeatMode" << "2/3" << "1";
    // The recorded 30 seconds belong to a file that is not in the list, so row 0 starts from 0 and
    // the stored index changes from 2 to 0. The mode is kept.
    QTest::newRow("recorded file gone")
            << QByteArray("PlayFilePath=/media/gone.mp3\nPlayIndex=2\nPlayedTimes=30\nPlayMode=101\n")
            << 0 << 0 << "btnShuffleMode" << "1/3" << "0";
    // The path alone picks the file, so row 2 plays. Time and mode fall back to 0 and order, while
    // the count stays at 1/3 and the text x stays in the file.
    QTest::newRow("values that are not numbers")
            << QByteArray("PlayFilePath=@2\nPlayIndex=x\nPlayedTimes=ten\nPlayMode=order\nPlayState=?\n")
            << 2 << 0 << "btnOrderMode" << "1/3" << "x";
}

void tst_MelodeckWindow::startAndResume()
{
    QFETCH(QByteArray, config);
    QFETCH(int, row);
    QFETCH(int, start);
    QFETCH(QString, modeButton);
    QFETCH(QString, count);
    QFETCH(QString, index);
    // Filled before the placeholders are replaced. That is enough, because just PlayMode and
    // PlayState are looked up in it later.
    QMap<QString, QString> recorded;
    for (const QByteArray &line : config.split('\n')) {
        if (line.contains('='))
            recorded.insert(QString::fromLatin1(line.left(line.indexOf('='))), QString::fromLatin1(line.mid(line.indexOf('=') + 1)));
    }
    // Replaces @0 to @2 with real paths, which are known only once initTestCase() has made the
    // songs.
    for (int i = 0; i < m_songs.size(); ++i)
        config.replace(QByteArray("@") + QByteArray::number(i), m_songs.at(i).toLocal8Bit());
    // No file at all is written for the first row, so it covers a start without any recorded
    // config.
    if (!config.isEmpty())
        writeConfig(config);

    makeWindow();
    playing(m_songs.at(row));
    // Compares the whole call list: one process was started, and with these arguments only. The
    // start second has to show up as a seek command instead.
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")), QList<QStringList> { playerCall() });
    QStringList loaded { load(m_songs.at(row)) };
    if (start > 0)
        loaded << QStringLiteral("seek %1 2").arg(start);
    // An exact comparison, so an extra load or a seek to 0 would fail here. For row 1 it is the
    // loadfile line followed by "seek 42 2".
    QTRY_COMPARE(commands(), loaded);
    QCOMPARE(part<QPushButton>(m_window, modeButton.toLatin1().constData())->objectName(), modeButton);
    QTRY_COMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), count);
    QVERIFY(part<QPushButton>(m_window, "btnPause"));

    const QMap<QString, QString> stored = storedConfig();
    QCOMPARE(stored.value(QStringLiteral("PlayFilePath")), m_songs.at(row));
    QCOMPARE(stored.value(QStringLiteral("PlayedTimes")), QString::number(start));
    // Still 0 although the player has already reported 180 seconds to the window.
    QCOMPARE(stored.value(QStringLiteral("PlayTotolTime")), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("PlayIndex")), index);
    // The mode and the play state are written only when they change.
    QCOMPARE(stored.value(QStringLiteral("PlayMode")), recorded.value(QStringLiteral("PlayMode")));
    // A key missing on both sides compares as two empty strings, so the first row also proves that
    // neither value was written unasked.
    QCOMPARE(stored.value(QStringLiteral("PlayState")), recorded.value(QStringLiteral("PlayState")));
}

void tst_MelodeckWindow::recordedPauseBlocksResume()
{
    // PlayState=2 is a pause the user made in the last run; the disk and the file are both there,
    // so nothing else can hold the music back.
    writeConfig(QByteArray("PlayFilePath=") + m_songs.at(1).toLocal8Bit()
                + "\nPlayIndex=1\nPlayedTimes=20\nPlayState=2\n");
    makeWindow();
    waitForList();
    // Neither showing, nor a disk report, nor the focus coming back plays.
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    QCoreApplication::processEvents();
    // The first argument is the app that now has the audio focus, the second the one that had it.
    m_window->zovAudioFocusChange(APP_ID_MUSIC, APP_ID_RADIO);
    // Called by hand in place of the delay after the focus returns, so the test need not sleep to
    // show that nothing starts.
    m_window->onAudioFocusReleaseTimer();
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 0);
    QVERIFY(part<QPushButton>(m_window, "btnPlay"));

    // Pressing play does, and remembers it.
    QTest::mouseClick(part<QPushButton>(m_window, "btnPlay"), Qt::LeftButton);
    playing(m_songs.at(1));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")), QList<QStringList> { playerCall() });
    // The recorded position outlives the blocked start: the file is loaded and then moved to
    // second 20.
    QTRY_COMPARE(commands(), (QStringList { load(m_songs.at(1)), QStringLiteral("seek 20 2") }));
    QCOMPARE(storedConfig().value(QStringLiteral("PlayState")), QStringLiteral("1"));

    // Pausing is recorded as 2 again.
    QTest::mouseClick(part<QPushButton>(m_window, "btnPause"), Qt::LeftButton);
    QTRY_COMPARE(commands().value(commands().size() - 1), QStringLiteral("pausing_keep_force pause"));
    QCOMPARE(storedConfig().value(QStringLiteral("PlayState")), QStringLiteral("2"));

    // Playing on from the pause is recorded as 1, so a restart resumes.
    QTest::mouseClick(part<QPushButton>(m_window, "btnPlay"), Qt::LeftButton);
    // The name change of the button shows that playing has resumed; only then is the stored state
    // worth reading.
    QTRY_VERIFY(m_window->findChild<QPushButton *>(QStringLiteral("btnPause")));
    QTRY_COMPARE(storedConfig().value(QStringLiteral("PlayState")), QStringLiteral("1"));
}

// Fixes the order of messages on two separate channels, the audio requests to the host and the
// notices to the launcher. Order across the two channels is not compared.
void tst_MelodeckWindow::eventsInOrder()
{
    makeWindow();
    playing(m_songs.at(0));
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5003 Song 1|Artist 1")));

    // Audio requests: the skin load's stopped player, the file about to
    // start, then playing.
    const QStringList requests = audioRequests();
    // Checks the last two from the end and the first one on its own, which leaves open how many
    // come between.
    QCOMPARE(requests.mid(requests.size() - 2), (QStringList { QStringLiteral("2 0x1006"), QStringLiteral("2 0x1007") }));
    QCOMPARE(requests.first(), QStringLiteral("2 0x1006"));
    // The launcher hears the states in order, the texts after playing.
    const QStringList notices = launcherNotices();
    QCOMPARE(notices.first(), QStringLiteral("5002 0"));
    QCOMPARE(notices.mid(notices.size() - 2),
             (QStringList { QStringLiteral("5002 1"), QStringLiteral("5003 Song 1|Artist 1") }));
    QVERIFY(host()->windowRequests().contains(QStringLiteral("2 0x1000")));

    // The end of the file: mute, state 3, then the next file.
    host()->received.clear();
    // Both logs are emptied before the end of file is reported, so the lists below can be compared
    // in full.
    ZovTest::clearStubLog();
    say("EOF code: 1  ");
    QTRY_COMPARE(loads().value(loads().size() - 1), load(m_songs.at(1)));
    // The texts are the last notice of a start, so waiting for them means that the lists compared
    // next are complete.
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5003 Song 2|Artist 2")));
    // The first 0x1006 belongs to the file that ended, the second to the one about to start, then
    // 0x1007 follows once it plays.
    QCOMPARE(audioRequests(), (QStringList { QStringLiteral("2 0x1006"), QStringLiteral("2 0x1006"),
                                             QStringLiteral("2 0x1007") }));
    QCOMPARE(launcherNotices(), (QStringList { QStringLiteral("5002 3"), QStringLiteral("5002 1"),
                                               QStringLiteral("5003 Song 2|Artist 2") }));
}

void tst_MelodeckWindow::playModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    // Steps joined by a plus sign are carried out from left to right. The last one is eof, pre,
    // next or stateN, where N is passed to onPlayStateChange() as a number.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("next");   // -1: nothing starts

    // Rows wrap at both ends: after row 2 of three comes row 0, and before row 0 comes row 2.
    QTest::newRow("order: end of the last row") << 100 << 2 << "eof" << 0;
    QTest::newRow("order: end of row 0") << 100 << 0 << "eof" << 1;
    QTest::newRow("order: previous on row 0") << 100 << 0 << "pre" << 2;
    QTest::newRow("order: next on the last row") << 100 << 2 << "next" << 0;
    // Mode 102 repeats at the end of a file, while the two buttons still move: from row 1 the end
    // gives 1, next gives 2 and previous gives 0.
    QTest::newRow("repeat: end of row 1") << 102 << 1 << "eof" << 1;
    QTest::newRow("repeat: next") << 102 << 1 << "next" << 2;
    QTest::newRow("repeat: previous") << 102 << 1 << "pre" << 0;
    QTest::newRow("order: file not found") << 100 << 1 << "state4" << 2;
    QTest::newRow("order: no playable stream") << 100 << 1 << "state6" << 2;
    // The same state follows the mode: order moves on from row 1 to row 2, repeat starts row 1
    // again.
    QTest::newRow("repeat: no playable stream") << 102 << 1 << "state6" << 1;
    QTest::newRow("order: player process error") << 100 << 1 << "state5" << -1;
    QTest::newRow("order: stopped") << 100 << 1 << "state0" << -1;
    // The pair with the row below: an end that arrives after the user's pause must not start
    // another file, but once the user has played on the list advances again.
    QTest::newRow("order: end while paused by the user") << 100 << 1 << "pause+state3" << -1;
    QTest::newRow("order: end after the user paused and played on") << 100 << 1 << "pause+play+eof" << 2;
}

void tst_MelodeckWindow::playModes()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(int, next);
    // The recorded path and index put the window on the wanted row, so no click is needed to get
    // there.
    writeConfig(QStringLiteral("PlayFilePath=%1\nPlayIndex=%2\nPlayMode=%3\n").arg(m_songs.at(row)).arg(row).arg(mode).toLocal8Bit());
    makeWindow();
    playing(m_songs.at(row));
    const int loadsBefore = loads().size();

    if (action.startsWith(QLatin1String("pause+"))) {
        QTest::mouseClick(part<QPushButton>(m_window, "btnPause"), Qt::LeftButton);
        // Cuts the finished step off the front: "pause+play+eof" becomes "play+eof" after 6
        // characters and "eof" after 5 more.
        action = action.mid(6);
    }
    if (action.startsWith(QLatin1String("play+"))) {
        // The button has to have taken the name btnPlay before it can be found and clicked, so the
        // test waits for the pause to show.
        QTRY_VERIFY(m_window->findChild<QPushButton *>(QStringLiteral("btnPlay")));
        QTest::mouseClick(part<QPushButton>(m_window, "btnPlay"), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QPushButton *>(QStringLiteral("btnPause")));
        action = action.mid(5);
    }
    if (action == QLatin1String("eof")) {
        say("EOF code: 1  ");
    } else if (action == QLatin1String("pre")) {
        QTest::mouseClick(part<QPushButton>(m_window, "btnPre"), Qt::LeftButton);
    } else if (action == QLatin1String("next")) {
        QTest::mouseClick(part<QPushButton>(m_window, "btnNext"), Qt::LeftButton);
    } else {
        // The player's late failure states, as a scripted player cannot time them.
        m_window->onPlayStateChange(MediaPlayerState(action.mid(5).toInt()));
    }

    if (next >= 0) {
        // One more load is expected even when the same row plays again, which is why the count is
        // awaited and not the path.
        QTRY_COMPARE_WITH_TIMEOUT(loads().size(), loadsBefore + 1, 10000);
        QCOMPARE(loads().last(), load(m_songs.at(next)));
        QCOMPARE(storedConfig().value(QStringLiteral("PlayIndex")), QString::number(next));
    } else {
        QCOMPARE(audioRequests().last(), QStringLiteral("2 0x1006"));
        // That nothing happened cannot be awaited. The seek goes the same way as a loadfile would,
        // so once it is in the log an earlier loadfile would be there too.
        marker(7);
        QCOMPARE(loads().size(), loadsBefore);
        QCOMPARE(storedConfig().value(QStringLiteral("PlayIndex")), QString::number(row));
    }
}

// The pick is random, so the test checks for one new load per click and for a path from the list,
// and expects no particular row.
void tst_MelodeckWindow::shuffleStaysInList()
{
    writeConfig("PlayMode=101\n");
    makeWindow();
    playing(m_songs.at(0));
    for (int i = 0; i < 4; ++i) {
        const int before = loads().size();
        QTest::mouseClick(part<QPushButton>(m_window, "btnNext"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(loads().size(), before + 1, 10000);
        // Recovers the path from the command by removing the 10 characters in front of it and the
        // closing quote.
        const QString path = loads().last().mid(10).chopped(1);
        QVERIFY2(m_songs.contains(path), qPrintable(path));
        // playing() cannot be used, as it needs to know the path in advance; the length line is
        // given here instead. Waiting for the stored path makes sure one file has settled before
        // the next click.
        say("ANS_LENGTH=180");
        QTRY_COMPARE(storedConfig().value(QStringLiteral("PlayFilePath")), path);
    }
    // The mode button cycles shuffle, repeat, order and stores each.
    auto *button = part<QPushButton>(m_window, "btnShuffleMode");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->objectName(), QStringLiteral("btnRepeatMode"));
    QCOMPARE(storedConfig().value(QStringLiteral("PlayMode")), QStringLiteral("102"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->objectName(), QStringLiteral("btnOrderMode"));
    QCOMPARE(storedConfig().value(QStringLiteral("PlayMode")), QStringLiteral("100"));
}

// Walks through the slider's states in one go: following the player, held, released, pressed but
// cancelled, and used after the player has quit.
void tst_MelodeckWindow::seeking()
{
    makeWindow();
    playing(m_songs.at(0));
    auto *slider = part<QSlider>(m_window, "sliderPlayed");
    auto *played = part<QLabel>(m_window, "txtPlayedTime");
    say("ANS_TIME_POSITION=20.0");
    QTRY_COMPARE(played->text(), QStringLiteral("00:20"));
    QCOMPARE(part<QLabel>(m_window, "txtTotolTime")->text(), QStringLiteral("03:00"));
    QCOMPARE(slider->value(), 20);

    // A press at the middle: orange time, the position no longer follows the player.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, slider->height() / 2));
    QCOMPARE(played->styleSheet(), QStringLiteral("color:rgb(255, 106, 0)"));
    // The middle of a range of 180 is about 90. The exact value depends on how the style draws the
    // slider, so it is read back and only bounded.
    const int target = slider->value();
    QVERIFY(target > 80 && target < 100);
    // Reports while held are kept but not shown.
    say("ANS_TIME_POSITION=30.0");
    // The stored 30 proves that the report has arrived. Without this wait the unchanged label
    // below could just mean that it was not read yet.
    QTRY_COMPARE(storedConfig().value(QStringLiteral("PlayedTimes")), QStringLiteral("30"));
    QCOMPARE(played->text(), QStringLiteral("00:20"));
    QCOMPARE(slider->value(), target);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, slider->height() / 2));
    QTRY_COMPARE(commands().value(commands().size() - 1), QStringLiteral("seek %1 2").arg(target));
    QCOMPARE(played->styleSheet(), QString());

    // A press taken away (the slider loses the focus) seeks nowhere.
    const int seeks = commands().filter(QStringLiteral("seek")).size();
    // A quarter of the width is about second 45, well away from the target, so a position wrongly
    // kept would show in the check of the slider below.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 4, slider->height() / 2));
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(slider, &focusOut);
    QCOMPARE(played->styleSheet(), QString());
    QCOMPARE(slider->value(), target);
    const int before = commands().size();
    QTest::mouseClick(part<QPushButton>(m_window, "btnPause"), Qt::LeftButton);
    // Here the pause button serves as the marker, because marker() is itself a seek and would
    // spoil the count. One new line, the pause, means the cancelled press wrote nothing.
    QTRY_COMPARE(commands().mid(before), QStringList { QStringLiteral("pausing_keep_force pause") });
    QCOMPARE(commands().filter(QStringLiteral("seek")).size(), seeks);

    // With the player quit, a release puts the slider back to 0.
    m_window->onBackEvent();
    // Wait until the player has been told to quit, so that the click after it meets a window
    // without a running player.
    QTRY_VERIFY(commands().contains(QStringLiteral("quit")));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, slider->height() / 2));
    QCOMPARE(slider->value(), 0);
}

void tst_MelodeckWindow::positionStoredEveryTenSeconds()
{
    makeWindow();
    playing(m_songs.at(0));
    auto *played = part<QLabel>(m_window, "txtPlayedTime");
    // Pairs of reported position and stored value. 9.9 leaves 0 in the file and 10.0 writes 10;
    // 15.2 changes nothing, 30.0 writes 30 and 31.0 keeps it.
    const QList<QPair<QByteArray, QString>> steps = {
        { "0.0", "0" }, { "9.9", "0" }, { "10.0", "10" }, { "15.2", "10" }, { "30.0", "30" }, { "31.0", "30" },
    };
    for (const auto &step : steps) {
        say("ANS_TIME_POSITION=" + step.first);
        // The label follows each report, so it tells when the stored value may be read. It drops
        // fractions: 9.9 shows as 9 seconds.
        QTRY_COMPARE(played->text(), MediaPlayer::convertTimeToString(int(step.first.toDouble())));
        QCOMPARE(storedConfig().value(QStringLiteral("PlayedTimes")), step.second);
    }
}

void tst_MelodeckWindow::audioFocus()
{
    makeWindow();
    playing(m_songs.at(0));
    // Between two other apps: nothing.
    m_window->zovAudioFocusChange(APP_ID_RADIO, APP_ID_BLUETOOTH);
    // Lost: paused, and no file starts until the focus is back.
    m_window->zovAudioFocusChange(APP_ID_RADIO, APP_ID_MUSIC);
    // Comparing everything since the start also shows that the focus change between two other apps
    // wrote no command.
    QTRY_COMPARE(commands().mid(m_before), QStringList { QStringLiteral("pausing_keep_force pause") });
    // The click falls in the time without focus. That it starts nothing is proved by the exact
    // list further down, which has no loadfile in it.
    QTest::mouseClick(part<QPushButton>(m_window, "btnNext"), Qt::LeftButton);
    // Back: resumed after 500 ms, and only that.
    QElapsedTimer clock;
    clock.start();
    m_window->zovAudioFocusChange(APP_ID_MUSIC, APP_ID_RADIO);
    QTRY_COMPARE(commands().mid(m_before), (QStringList { QStringLiteral("pausing_keep_force pause"), QStringLiteral("u") }));
    // 450 leaves some slack below the 500 ms, since Qt's coarse timers may fire up to 5 percent
    // early.
    QVERIFY(clock.elapsed() >= 450);
    QVERIFY(part<QPushButton>(m_window, "btnPause"));
}

void tst_MelodeckWindow::mediaKeys_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("command");   // empty: none
    QTest::addColumn<QString>("seek");      // the marker's seek after it

    // The form of the marker's seek tells whether the player counts as paused after the key, so a
    // row checks the resulting state as well as the command.
    const QString seek = QStringLiteral("seek 9 2");
    const QString pausedSeek = QStringLiteral("pausing_keep_force seek 9 2");
    QTest::newRow("play while paused") << true << int(Qt::Key_MediaPlay) << false << "u" << seek;
    QTest::newRow("play while playing") << false << int(Qt::Key_MediaPlay) << false << "" << seek;
    QTest::newRow("pause while playing") << false << int(Qt::Key_MediaPause) << false << "pausing_keep_force pause"
                                         << pausedSeek;
    QTest::newRow("pause while paused") << true << int(Qt::Key_MediaPause) << false << "" << pausedSeek;
    QTest::newRow("toggle while playing") << false << int(Qt::Key_MediaTogglePlayPause) << false
                                          << "pausing_keep_force pause" << pausedSeek;
    QTest::newRow("toggle while paused") << true << int(Qt::Key_MediaTogglePlayPause) << false << "u" << seek;
    // An entry with @ stands for loading that song: from row 0 next gives song 1, and previous
    // wraps round to song 2.
    QTest::newRow("next") << false << int(Qt::Key_MediaNext) << false << "@1" << seek;
    QTest::newRow("previous") << false << int(Qt::Key_MediaPrevious) << false << "@2" << seek;
    // A held key repeats its press events; the row makes sure that holding next does not race
    // through the list.
    QTest::newRow("auto-repeated next") << false << int(Qt::Key_MediaNext) << true << "" << seek;
    QTest::newRow("other key") << false << int(Qt::Key_A) << false << "" << seek;
}

void tst_MelodeckWindow::mediaKeys()
{
    QFETCH(bool, paused);
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(QString, command);
    QFETCH(QString, seek);
    makeWindow();
    playing(m_songs.at(0));
    if (paused) {
        QTest::mouseClick(part<QPushButton>(m_window, "btnPause"), Qt::LeftButton);
        QTRY_COMPARE(commands().size(), m_before + 1);
        // Moves the starting point past the pause made for the setup, so that expected holds just
        // what the key caused.
        m_before = commands().size();
    }
    // Built by hand because the auto-repeat flag is part of the event, and passed straight to the
    // handler so that keyboard focus plays no part.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    m_window->keyPressEvent(&press);
    marker(9);
    QStringList expected;
    if (command.startsWith(QLatin1Char('@')))
        expected << load(m_songs.at(command.mid(1).toInt()));
    else if (!command.isEmpty())
        expected << command;
    expected << seek;
    QCOMPARE(commands().mid(m_before), expected);
}

void tst_MelodeckWindow::keyBeforeShown_data()
{
    QTest::addColumn<bool>("disk");
    QTest::newRow("disk mounted") << true;
    QTest::newRow("no disk") << false;
}

// A media key can arrive while the window was made but not shown. With a disk it has to start
// playing in the background; without one it must not start a player or ask for a window.
void tst_MelodeckWindow::keyBeforeShown()
{
    QFETCH(bool, disk);
    if (!disk)
        FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    makeWindow(false);
    // The slider comes with the skin, so its absence here and its presence after the key show that
    // the key loaded the skin.
    QVERIFY(!part<QWidget>(m_window, "sliderPlayed"));
    waitForList();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_MediaNext, Qt::NoModifier);
    m_window->keyPressEvent(&press);
    QVERIFY(part<QWidget>(m_window, "sliderPlayed"));   // the skin is loaded
    if (disk) {
        // The exact list rules out a request that would bring the window to the front; it ends up
        // in the background and plays.
        QCOMPARE(host()->windowRequests(), (QStringList { QStringLiteral("2 0x1000"), QStringLiteral("2 0x1002") }));
        QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
        // Next counts from row 0, the start row without a recorded file, so the first load is
        // already song 2.
        QTRY_COMPARE(loads(), QStringList { load(m_songs.at(1)) });
    } else {
        QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5002 0")));
        QCOMPARE(launcherNotices().count(QStringLiteral("5002 0")), 2);   // skin load and the key
        QVERIFY(host()->windowRequests().isEmpty());
        QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 0);
    }
}

void tst_MelodeckWindow::noDiskRefusesToShow()
{
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    makeWindow(false);
    m_window->show();
    auto *list = m_window->findChild<PlayListDlg *>();
    // The dialog is there right after show() returns. The events are run afterwards to make sure
    // that no queued step brings the window up after all.
    QVERIFY(list->noDiskDlg());
    QVERIFY(list->noDiskDlg()->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QVERIFY(!m_window->isVisible());
}

// Shown before the disk watcher is ready: the list's busy dialog, then the
// watcher's "no disk at all" report sends the app back.
void tst_MelodeckWindow::registryReadyWithoutDisk()
{
    // Has to be false before the window is made. An unbound disk then means "not known yet", so
    // the window does come to the front, unlike in noDiskRefusesToShow().
    FileSystemService::s_IsInited = false;
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    makeWindow();
    auto *list = m_window->findChild<PlayListDlg *>();
    QVERIFY(list->loadingDlg() && list->loadingDlg()->isVisible());

    // Emptied before the report, so that the last notice checked below stems from the app going
    // back.
    ZovTest::clearStubLog();
    FileSystemService::Inited();
    emit host()->diskDeviceStatusChange(DISK_TYPE_NONE, DISK_STATUS_UNMOUNTED);
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QVERIFY(!list->loadingDlg()->isVisible());
    QVERIFY(host()->windowRequests().contains(QStringLiteral("2 0x1003")));
    QTRY_COMPARE(launcherNotices().value(launcherNotices().size() - 1), QStringLiteral("5002 4"));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 0);
}

// Shown under a top window (the reversing camera at start-up) before the disk
// watcher is ready: its "no disk at all" report finds the window not yet in
// front. When the top window leaves, the window backs out instead of staying
// in front as an empty player.
void tst_MelodeckWindow::shownFromUnderTopWindowWithoutDisk()
{
    // A local object that lives until the end of the test, so it can be hidden midway and is gone
    // before cleanup().
    TestTopWindow top(APP_ID_BACKSIGHT);
    top.show();
    QTRY_VERIFY(top.isVisible());
    FileSystemService::s_IsInited = false;
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    makeWindow(false);
    m_window->show();
    QCoreApplication::processEvents();
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));

    FileSystemService::Inited();
    emit host()->diskDeviceStatusChange(DISK_TYPE_NONE, DISK_STATUS_UNMOUNTED);
    // Delivers the report while the window is still covered. What happens after the logs are
    // emptied is then due to the top window leaving.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    host()->received.clear();
    ZovTest::clearStubLog();

    top.hide();
    QTRY_VERIFY(host()->windowRequests().contains(QStringLiteral("2 0x1003")));
    QTRY_COMPARE(launcherNotices().value(launcherNotices().size() - 1), QStringLiteral("5002 4"));
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(ZovWindowManager::getCurWindowAppId() != APP_ID_MUSIC);
    // As the last request, 0x1003 also shows that the window did not ask for the front again after
    // backing out.
    QCOMPARE(host()->windowRequests().value(host()->windowRequests().size() - 1), QStringLiteral("2 0x1003"));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 0);
}

void tst_MelodeckWindow::lastDiskRemovedBacksOut()
{
    makeWindow();
    playing(m_songs.at(0));
    host()->received.clear();
    ZovTest::clearStubLog();
    // The registry changes before the signal goes out, so a handler that looks up the disk already
    // finds it gone.
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_UNMOUNTED);
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    // The exact list fixes the order, stop before quit, and rules out an attempt to play another
    // row of the vanished disk.
    QTRY_COMPARE(commands().mid(m_before), (QStringList { QStringLiteral("stop"), QStringLiteral("quit") }));
    QVERIFY(host()->windowRequests().contains(QStringLiteral("2 0x1003")));
    QCOMPARE(audioRequests().first(), QStringLiteral("2 0x1006"));
    QTRY_COMPARE(launcherNotices().value(launcherNotices().size() - 1), QStringLiteral("5002 4"));
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("0/0"));
}

void tst_MelodeckWindow::oneOfTwoDisksRemoved_data()
{
    QTest::addColumn<bool>("playingOnRemoved");
    QTest::newRow("current file on the other disk") << false;
    QTest::newRow("current file on the removed disk") << true;
}

void tst_MelodeckWindow::oneOfTwoDisksRemoved()
{
    QFETCH(bool, playingOnRemoved);
    // A second disk (an SD card) with two songs, listed after the USB disk's.
    const QString sdDir = diskDir(DISK_TYPE_SDISK);
    // The folder is left behind by earlier rows and tests, and QFile::copy() refuses to overwrite,
    // so the card has to start empty.
    QDir(sdDir).removeRecursively();
    QVERIFY(QDir().mkpath(sdDir));
    QStringList sdSongs;
    for (int i = 1; i <= 2; ++i) {
        sdSongs << sdDir + QStringLiteral("/card%1.mp3").arg(i);
        QVERIFY(QFile::copy(m_songs.at(2), sdSongs.last()));
    }
    scan(DISK_TYPE_SDISK, sdSongs);
    bindDisk(DISK_TYPE_SDISK, DISK_STATUS_SCANNED);

    // Rows: song1..3 (USB), card1, card2.
    const QString current = playingOnRemoved ? m_songs.at(1) : sdSongs.at(1);
    // Row and file have to agree: song 2 is row 1 and shows as 2/5, card 2 is row 4 and shows as
    // 5/5.
    const int row = playingOnRemoved ? 1 : 4;
    writeConfig(QStringLiteral("PlayFilePath=%1\nPlayIndex=%2\n").arg(current).arg(row).toLocal8Bit());
    makeWindow();
    playing(current);
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("%1/5").arg(row + 1));

    // The USB disk goes: its folder is no more.
    const QString usbDir = diskDir(DISK_TYPE_UDISK);
    // Renaming makes the paths fail to open as after a real removal, and it can be undone. Files,
    // registry and signal change in this order, so the window does not hear of it too early.
    QVERIFY(QDir().rename(usbDir, usbDir + QStringLiteral(".gone")));
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_UNMOUNTED);
    if (playingOnRemoved) {
        // The playing file went with its disk: it is stopped and the first of the two remaining
        // rows starts, hence 1/2.
        QTRY_COMPARE(commands().mid(m_before), (QStringList { QStringLiteral("stop"), load(sdSongs.at(0)) }));
        QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("1/2"));
    } else {
        QTRY_COMPARE(m_window->findChild<PlayListDlg *>()->getPlayListCount(), 2);
        // Sent once the list has shrunk to two rows. The seek being the sole command proves that
        // the file on the other disk played on without a stop or a new load.
        marker(3);
        QCOMPARE(commands().mid(m_before), QStringList { QStringLiteral("seek 3 2") });
    }
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QVERIFY(QDir().rename(usbDir + QStringLiteral(".gone"), usbDir));
}

// A USB disk pulled before its scan listed anything: the busy box stays only
// while another disk is still to be scanned; otherwise it goes and stops
// animating, whether the window stays (another disk, no music) or backs out.
void tst_MelodeckWindow::scanningDiskPulled_data()
{
    QTest::addColumn<int>("otherDisk");   // status of the SD card, 0 for none
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("front");

    // Nothing is left to scan, so the box goes, but a disk is still there and the window stays in
    // front with an empty list.
    QTest::newRow("SD card without music left") << int(DISK_STATUS_SCANNED) << false << true;
    QTest::newRow("SD card still scanning") << int(DISK_STATUS_SCANNING) << true << true;
    QTest::newRow("SD card not yet scanned") << int(DISK_STATUS_MOUNTED) << true << true;
    // Without another disk both flags are false: the box disappears and the window backs out.
    QTest::newRow("only disk") << 0 << false << false;
}

void tst_MelodeckWindow::scanningDiskPulled()
{
    QFETCH(int, otherDisk);
    QFETCH(bool, busy);
    QFETCH(bool, front);
    // Nothing of the USB disk is listed yet; the SD card holds no music.
    { MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE); QVERIFY(db.deleteMediaList(DISK_TYPE_UDISK)); }
    if (otherDisk != 0) {
        QVERIFY(QDir().mkpath(diskDir(DISK_TYPE_SDISK)));
        // Bound before the window is made and not announced by a signal, so the window can learn
        // of the card only from the registry.
        bindDisk(DISK_TYPE_SDISK, DiskDeviceStatus(otherDisk));
    }
    bindDisk(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    makeWindow();
    auto *list = m_window->findChild<PlayListDlg *>();
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    QTRY_VERIFY(list->loadingDlg() && list->loadingDlg()->isVisible());
    LoadingDlg *box = list->loadingDlg();
    // Watched separately from the box because a hidden box could go on animating unseen.
    auto *animation = box->findChild<QTimer *>(QStringLiteral("animationTimer"));
    QVERIFY(animation);
    QVERIFY(animation->isActive());
    // First the registry, then the signal, as with the other changes; the disk is now in the
    // middle of its scan when it is pulled.
    FileSystemService::UpdateDiskDeviceScanerStatus(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);

    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_UNMOUNTED);
    QCoreApplication::sendPostedEvents();
    // Backing out takes a few turns of the event loop, whereas staying in front leaves nothing to
    // wait for.
    if (!front)
        QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QCOMPARE(list->getPlayListCount(), 0);
    QCOMPARE(m_window->getAppRunningState(), int(front ? ZovMainWindow::Foreground : ZovMainWindow::NotRunning));
    QCOMPARE(m_window->isVisible(), front);
    // isVisible() is also false when just the window around the box is hidden. The check of
    // isHidden() that follows looks at the box's own state.
    QCOMPARE(box->isVisible(), busy);
    // A box left shown would come back with the window.
    QCOMPARE(box->isHidden(), !busy);
    QCOMPARE(animation->isActive(), busy);
    if (busy)
        QCOMPARE(box->findChild<QLabel *>(QStringLiteral("txtLoad"))->text(), QStringLiteral("Scanning media files..."));
}

// The play list rebuilt while a file plays (a disk gone, a disk scanned
// again whose rows now come last): the current row follows the file, so the
// count and the next row are the file's.
void tst_MelodeckWindow::rebuiltListFollowsTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("file");       // 0..2 songs on the USB disk, 3..4 on the SD card
    QTest::addColumn<int>("row");        // its row afterwards
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("next");       // the file Next plays

    // Card 1 is row 3 of five. With the three USB rows gone it is row 0 of two, shown as 1/2, and
    // next plays card 2, number 4 in the test's list.
    QTest::newRow("disk before it removed") << "remove" << 3 << 0 << "1/2" << 4;
    // The new order is card 1, card 2, song 1, song 2, song 3. Song 2 moves from row 1 to row 3,
    // shown as 4/5, and next plays song 3, number 2 in the test's list.
    QTest::newRow("disk scanned again") << "rescan" << 1 << 3 << "4/5" << 2;
}

void tst_MelodeckWindow::rebuiltListFollowsTheFile()
{
    QFETCH(QString, change);
    QFETCH(int, file);
    QFETCH(int, row);
    QFETCH(QString, count);
    QFETCH(int, next);
    // A second disk (an SD card) with two songs, listed after the USB disk's.
    const QString sdDir = diskDir(DISK_TYPE_SDISK);
    QDir(sdDir).removeRecursively();
    QVERIFY(QDir().mkpath(sdDir));
    // One numbering for both disks, fixed for the whole test: 0 to 2 are the USB songs, 3 and 4
    // the cards. Rows change, these numbers do not.
    QStringList songs = m_songs;
    for (int i = 1; i <= 2; ++i) {
        songs << sdDir + QStringLiteral("/card%1.mp3").arg(i);
        QVERIFY(QFile::copy(m_songs.at(2), songs.last()));
    }
    scan(DISK_TYPE_SDISK, songs.mid(3));
    bindDisk(DISK_TYPE_SDISK, DISK_STATUS_SCANNED);
    writeConfig(QStringLiteral("PlayFilePath=%1\nPlayIndex=%2\n").arg(songs.at(file)).arg(file).toLocal8Bit());
    makeWindow();
    playing(songs.at(file));
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("%1/5").arg(file + 1));

    if (change == QLatin1String("remove")) {
        const QString usbDir = diskDir(DISK_TYPE_UDISK);
        // The folder keeps this name until cleanup() puts it back.
        QVERIFY(QDir().rename(usbDir, usbDir + QStringLiteral(".gone")));
        FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
        emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_UNMOUNTED);
    } else {
        { MediaDatabase(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE).deleteMediaList(DISK_TYPE_UDISK); }
        // Storing the rows again is what moves them to the end; the signal follows when the
        // database is complete.
        scan(DISK_TYPE_UDISK, m_songs);
        emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    }
    QTRY_COMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), count);
    // Entry 2 of the row's file info is the path, so this ties the new row number to the file that
    // is playing.
    QCOMPARE(m_window->findChild<PlayListDlg *>()->getFileInfoFromIndex(row).value(2), songs.at(file));
    QCOMPARE(storedConfig().value(QStringLiteral("PlayIndex")), QString::number(row));

    QTest::mouseClick(part<QPushButton>(m_window, "btnNext"), Qt::LeftButton);
    QTRY_COMPARE(loads().value(loads().size() - 1), load(songs.at(next)));
    // One load from the start and one from next: rebuilding the list did not start the playing
    // file again.
    QCOMPARE(loads().size(), 2);
}

void tst_MelodeckWindow::diskMountedOrScanned_data()
{
    // Values of DiskDeviceStatus, given as plain numbers; 1 is the status compared with
    // DISK_STATUS_MOUNTED below.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("count");
    QTest::newRow("mounted") << 1 << "0/0";
    QTest::newRow("scanning") << 2 << "1/3";
    QTest::newRow("scanned") << 3 << "1/3";
}

void tst_MelodeckWindow::diskMountedOrScanned()
{
    QFETCH(int, status);
    QFETCH(QString, count);
    // The disk is there but not scanned yet: nothing to list, nothing plays.
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, diskDir(DISK_TYPE_UDISK));
    // The database already holds the three songs from init(). The empty list therefore comes from
    // the disk's status, not from missing entries.
    makeWindow();
    waitForList();
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5002 4")));
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("0/0"));

    // Mounted only: the play list stays empty and 4 goes to the launcher
    // again; scanning or scanned: the list fills and row 0 plays.
    ZovTest::clearStubLog();
    FileSystemService::UpdateDiskDeviceScanerStatus(DISK_TYPE_UDISK, DiskDeviceStatus(status));
    emit host()->diskDeviceStatusChange(DISK_TYPE_UDISK, status);
    if (status == DISK_STATUS_MOUNTED) {
        QTRY_COMPARE(launcherNotices(), QStringList { QStringLiteral("5002 4") });
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("mplayer")).size(), 0);
    } else {
        // The full list is compared, so the one report may start a single file, and it has to be
        // row 0.
        QTRY_COMPARE(loads(), QStringList { load(m_songs.at(0)) });
    }
    QTRY_COMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), count);
}

void tst_MelodeckWindow::buttonsSendRequests()
{
    makeWindow();
    waitForList();
    QVERIFY(part<QPushButton>(m_window, "btnEqSet")->isVisible());    // the product has a sound processor
    QVERIFY(!part<QPushButton>(m_window, "btnVideo")->isVisible());   // no media mode
    ZovTest::clearStubLog();
    QTest::mouseClick(part<QPushButton>(m_window, "btnEqSet"), Qt::LeftButton);
    // Called as a slot because the button is hidden, as checked above, and so cannot be clicked.
    m_window->on_btnVideo_clicked();
    m_window->on_btnBtMusic_clicked();
    const QStringList log = ZovTest::stubLog();
    // Entries are compared whole, including the blank at the end. On failure the complete log is
    // printed, which shows the entry that came instead.
    QVERIFY2(log.contains(QStringLiteral("Setting event 51009 2 8 4100 0 ")), qPrintable(log.join('\n')));
    QVERIFY2(log.contains(QStringLiteral("Cinevra event 51001 10 7 1 0 ")), qPrintable(log.join('\n')));
    QVERIFY2(log.contains(QStringLiteral("BlueTooth event 51001 2 26 1 0 ")), qPrintable(log.join('\n')));
}

void tst_MelodeckWindow::playListPicksRow()
{
    makeWindow();
    playing(m_songs.at(0));
    auto *list = m_window->findChild<PlayListDlg *>();
    QTest::mouseClick(part<QPushButton>(m_window, "btnPlayList"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    // The list opens on the row that is playing, not on the one last touched.
    QCOMPARE(list->listView()->currentIndex().row(), 0);
    // A press on the window itself only hides it.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 300));
    QVERIFY(!list->isVisible());
    QCOMPARE(loads().size(), 1);

    QTest::mouseClick(part<QPushButton>(m_window, "btnPlayList"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    // Passes the index to the slot directly, which avoids working out where row 2 is drawn.
    list->on_listView_clicked(list->listView()->model()->index(2, 0));
    QTRY_COMPARE(loads().value(loads().size() - 1), load(m_songs.at(2)));
    QVERIFY(!list->isVisible());
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("3/3"));

    // Home takes it away with the window; the music plays on, and the
    // window comes back without it.
    QTest::mouseClick(part<QPushButton>(m_window, "btnPlayList"), Qt::LeftButton);
    QVERIFY(list->isVisible());
    const int before = commands().size();
    m_window->home();
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Background));
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    QVERIFY(m_window->isVisible());
    QVERIFY(!list->isVisible());
    // Looks just for commands that would interrupt the music, as other lines may appear while the
    // window is away.
    QCOMPARE(commands().mid(before).filter(QRegularExpression(QStringLiteral("^(stop|quit|loadfile)"))), QStringList());
}

void tst_MelodeckWindow::metadataShownAndElided_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("window shown") << false;
    QTest::newRow("started by the play key before the window was shown") << true;
}

void tst_MelodeckWindow::metadataShownAndElided()
{
    QFETCH(bool, byKey);
    const QString title = QStringLiteral("A very long title that cannot fit on the info button of the music window at all");
    const QString artist = QStringLiteral("An artist whose name is also far too long for the button beside its icon");
    const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/long.mp3");
    // The file stays in the folder after the first row, and QFile::copy() would fail on it in the
    // second.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_songs.at(1), path));
    // The blanks around the title have to be gone from what is shown, and the empty album has to
    // appear as the placeholder text.
    QVERIFY(setTexts(path, QStringLiteral("  ") + title + QStringLiteral("  "), artist, QString()));
    scan(DISK_TYPE_UDISK, { path });
    writeConfig(QStringLiteral("PlayFilePath=%1\nPlayIndex=3\n").arg(path).toLocal8Bit());
    makeWindow(!byKey);
    if (byKey) {
        waitForList();
        // The key starts the file while the window is hidden, so the texts arrive before it is
        // shown. Both rows expect the same shortened result in the end.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
        m_window->keyPressEvent(&press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
        m_window->keyReleaseEvent(&release);
    }
    playing(path);
    if (byKey) {
        m_window->show();
        QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    }

    auto *name = part<QToolButton>(m_window, "btnInfoName");
    auto *art = part<QToolButton>(m_window, "btnInfoArt");
    // Repeats the window's own calculation, button width less 5 pixels, since the result depends
    // on the font in use. The leading blank is added after shortening.
    const QString shownTitle = QFontMetrics(name->font()).elidedText(title, Qt::ElideRight, name->width() - 5);
    const QString shownArtist = QFontMetrics(art->font()).elidedText(artist, Qt::ElideRight, art->width() - 5);
    // A guard on the test data: if the title did fit, the comparisons below would say nothing
    // about shortening.
    QVERIFY(shownTitle.endsWith(QChar(0x2026)));
    QTRY_COMPARE(name->text(), QStringLiteral(" ") + shownTitle);
    QCOMPARE(art->text(), QStringLiteral(" ") + shownArtist);
    QCOMPARE(part<QToolButton>(m_window, "btnInfoAlbum")->text(), QStringLiteral(" Unkown"));
    QCOMPARE(part<QLabel>(m_window, "txtMusicName")->text(), QStringLiteral("long"));
    // The launcher gets the title in full but the artist in its shortened form.
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5003 %1|%2").arg(title, shownArtist)));
    // No cover on this file.
    QVERIFY(part<QLabel>(m_window, "imageCoverBk")->pixmap(Qt::ReturnByValue).isNull());

    // The player's own metadata lines show as they come, not elided.
    m_window->onMetaInfoChange(QStringLiteral("Title"), title);
    QCOMPARE(name->text(), QStringLiteral(" ") + title);
    m_window->onMetaInfoChange(QStringLiteral("ARTIST"), artist);
    QCOMPARE(art->text(), QStringLiteral(" ") + artist);
    m_window->onMetaInfoChange(QStringLiteral("Album"), QStringLiteral("Live"));
    QCOMPARE(part<QToolButton>(m_window, "btnInfoAlbum")->text(), QStringLiteral(" Live"));
    // An unknown key changes neither the name nor the artist.
    m_window->onMetaInfoChange(QStringLiteral("genre"), QStringLiteral("Pop"));
    QCOMPARE(name->text(), QStringLiteral(" ") + title);
    QCOMPARE(art->text(), QStringLiteral(" ") + artist);

    // Song 1 has a red cover: scaled to the count label.
    m_window->onPlayListItemSelected(0);
    playing(m_songs.at(0));
    auto *coverLabel = part<QLabel>(m_window, "imageCoverBk");
    QTRY_VERIFY(!coverLabel->pixmap(Qt::ReturnByValue).isNull());
    const QPixmap cover = coverLabel->pixmap(Qt::ReturnByValue);
    QCOMPARE(cover.size(), part<QLabel>(m_window, "musicCountAndCover")->size());
    // One pixel inside the picture is enough, as the cover is plain red.
    QCOMPARE(QColor(cover.toImage().pixel(10, 10)), QColor(Qt::red));
}

void tst_MelodeckWindow::untaggedFileShowsName()
{
    const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/plain tone.wav");
    QVERIFY(makeAudio(path, 1));
    scan(DISK_TYPE_UDISK, { path });
    writeConfig(QStringLiteral("PlayFilePath=%1\nPlayIndex=3\n").arg(path).toLocal8Bit());
    makeWindow();
    playing(path);
    // With no tags the launcher is given the file name without its ending as the title and no
    // artist, while the window's info buttons show the placeholder.
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5003 plain tone|")));
    QCOMPARE(part<QToolButton>(m_window, "btnInfoName")->text(), QStringLiteral(" Unkown"));
    QCOMPARE(part<QToolButton>(m_window, "btnInfoArt")->text(), QStringLiteral(" Unkown"));
    QCOMPARE(part<QLabel>(m_window, "txtMusicName")->text(), QStringLiteral("plain tone"));
    QCOMPARE(part<QLabel>(m_window, "musicCountAndCover")->text(), QStringLiteral("4/4"));
    // The disk folder is shared with later tests, so the extra file is taken away again.
    QFile::remove(path);
}

// A song whose cover is a 16000x16000 PNG (1 GB decoded, a 750 KB tag): the
// default cover shows for it, memory stays put and the list plays on.
void tst_MelodeckWindow::coverBombShowsDefaultCover()
{
    const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/bomb.mp3");
    QFile::remove(path);
    // Copied from a song without a cover, so the oversized picture is the one picture in the file.
    QVERIFY(QFile::copy(m_songs.at(1), path));
    QVERIFY(setTexts(path, QStringLiteral("Bomb"), QStringLiteral("Artist"), QStringLiteral("Album")));
    QVERIFY(addId3Picture(path, PictureBombs::png(QSize(16000, 16000))));
    scan(DISK_TYPE_UDISK, { path });   // the fourth row
    makeWindow();
    playing(m_songs.at(0));
    auto *coverLabel = part<QLabel>(m_window, "imageCoverBk");
    // Wait for song 1's cover first: the empty label after the switch then means that it was
    // cleared, not that it was never filled.
    QTRY_VERIFY(!coverLabel->pixmap(Qt::ReturnByValue).isNull());
    LogCapture::clear();

    // ru_maxrss is the highest memory use so far, in KB on Linux, and does not fall again. Even a
    // short peak during decoding shows up in the difference.
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const long peakBefore = usage.ru_maxrss;
    // Previous on row 0 wraps to the last row, which is the file added above.
    QTest::mouseClick(part<QPushButton>(m_window, "btnPre"), Qt::LeftButton);
    playing(path);
    // The title shows that the file's tags have been dealt with, so the empty cover checked next
    // is the final state.
    QTRY_COMPARE(part<QToolButton>(m_window, "btnInfoName")->text(), QStringLiteral(" Bomb"));
    QVERIFY(coverLabel->pixmap(Qt::ReturnByValue).isNull());
    const QStringList lines = LogCapture::lines().filter(QRegularExpression(QStringLiteral("^picture ")));
    QVERIFY(!lines.isEmpty());
    // The picture may be looked at more than once, so the number of lines is left open, but each
    // has to be this refusal.
    for (const QString &line : lines) {
        QCOMPARE(line, QStringLiteral("picture refused: %1: 16000x16000 pixels, above 4096x4096 pixels or 64 MB")
                               .arg(path));
    }

    // The end of the song moves on to the next row, cover and all.
    say("EOF code: 1  ");
    playing(m_songs.at(0));
    QTRY_VERIFY(!coverLabel->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(QColor(coverLabel->pixmap(Qt::ReturnByValue).toImage().pixel(10, 10)), QColor(Qt::red));
    getrusage(RUSAGE_SELF, &usage);
    // The limit is 64 * 1024 KB, or 64 MB. Decoding would need 16000 * 16000 * 4 bytes, about 1
    // GB, so the margin is wide on both sides.
    QVERIFY2(usage.ru_maxrss - peakBefore < 64 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KB").arg(usage.ru_maxrss - peakBefore)));
    QFile::remove(path);
}

void tst_MelodeckWindow::chineseFileName()
{
    const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/月亮代表我的心.mp3");
    QVERIFY(QFile::copy(m_songs.at(2), path));
    // The tags hold GBK bytes marked as Latin-1. The window has to show the right characters all
    // the same, so it cannot go by the marked encoding.
    QVERIFY(setLatin1Texts(path, gbk(QStringLiteral("月亮代表我的心")), gbk(QStringLiteral("邓丽君")), "Best"));
    scan(DISK_TYPE_UDISK, { path });
    makeWindow();
    playing(m_songs.at(0));
    m_window->onPlayListItemSelected(3);
    playing(path);
    QTRY_VERIFY(launcherNotices().contains(QStringLiteral("5003 月亮代表我的心|邓丽君")));
    QCOMPARE(part<QLabel>(m_window, "txtMusicName")->text(), QStringLiteral("月亮代表我的心"));
    QCOMPARE(part<QToolButton>(m_window, "btnInfoName")->text(), QStringLiteral(" 月亮代表我的心"));
    QFile::remove(path);
}

// A name the player cannot take whole is refused: no command runs, the
// player reports the file as not found 2 s later and the next row plays.
void tst_MelodeckWindow::unsafeFileNameIsRefused()
{
    // Put into a loadfile line unchanged, this name would reach the player as three lines: a
    // loadfile ending after the letter a, then quit, then ".mp3" in quotes.
    const QString path = diskDir(DISK_TYPE_UDISK) + QStringLiteral("/a\"\nquit\n\".mp3");
    QVERIFY(QFile::copy(m_songs.at(2), path));
    scan(DISK_TYPE_UDISK, { path });
    makeWindow();
    playing(m_songs.at(0));
    auto *list = m_window->findChild<PlayListDlg *>();
    // The file is listed like the others; it is turned down when it is to be played, not when the
    // list is built.
    QCOMPARE(list->getPlayListCount(), 4);
    QCOMPARE(list->getFileInfoFromIndex(3).value(2), path);

    ZovTest::clearStubLog();
    const int loadsBefore = loads().size();
    m_window->onPlayListItemSelected(3);
    QTRY_COMPARE_WITH_TIMEOUT(launcherNotices().count(QStringLiteral("5002 4")), 1, 10000);
    // The single new load is song 1, reached by wrapping from row 3 to row 0. A loadfile for the
    // refused name would raise the count as well.
    QTRY_COMPARE_WITH_TIMEOUT(loads().size(), loadsBefore + 1, 10000);
    QCOMPARE(loads().last(), load(m_songs.at(0)));
    const QStringList written = commands().mid(m_before);
    // The song playing before is stopped first. The two checks after this look for the second and
    // third line the name would have split into.
    QCOMPARE(written.first(), QStringLiteral("stop"));
    QVERIFY(!written.contains(QStringLiteral("quit")));
    QVERIFY(!written.contains(QStringLiteral("\".mp3\"")));
    QFile::remove(path);
}

// Debian's player through a test ALSA configuration whose default device
// writes a WAV file: the first file plays to its end and the window goes on.
void tst_MelodeckWindow::realPlayerWritesWav()
{
    // Takes the scripted player out of reach; init() puts it back for the next test.
    qputenv("PATH", m_path);
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    const QString wav = home + QStringLiteral("/played.wav");
    // ALSA and mplayer read their per-user settings from HOME, so both files have to be written
    // before the window starts the player.
    QFile asoundrc(home + QStringLiteral("/.asoundrc"));
    QVERIFY(asoundrc.open(QIODevice::WriteOnly));
    asoundrc.write(QStringLiteral("pcm.play_file { type file; slave.pcm \"null\"; file \"%1\"; format \"wav\" }\n"
                                  "pcm.!default \"play_file\"\n").arg(wav).toLocal8Bit());
    asoundrc.close();
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.mplayer")));
    QFile config(home + QStringLiteral("/.mplayer/config"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("msglevel=global=6\nnojoystick=yes\nnolirc=yes\n");
    config.close();

    // Rows 1 and 2 are gone: after row 0 ends the player is 2 s late with
    // "not found", so the output holds the one file.
    for (int i = 1; i <= 2; ++i)
        QVERIFY(QFile::rename(m_songs.at(i), m_songs.at(i) + QStringLiteral(".off")));
    makeWindow();
    // State 3 is the end of the file. The wait is long because the song is played by a real
    // player.
    QTRY_VERIFY_WITH_TIMEOUT(launcherNotices().contains(QStringLiteral("5002 3")), 20000);
    QVERIFY(launcherNotices().contains(QStringLiteral("5003 Song 1|Artist 1")));
    QCOMPARE(launcherNotices().mid(launcherNotices().indexOf(QStringLiteral("5002 1"))),
             (QStringList { QStringLiteral("5002 1"), QStringLiteral("5003 Song 1|Artist 1"), QStringLiteral("5002 3") }));
    // The window has already moved on to row 1, although its file is missing and cannot play.
    QCOMPARE(storedConfig().value(QStringLiteral("PlayIndex")), QStringLiteral("1"));

    // Asks sox for the length of the recording in seconds. If sox gives no output the result is 0,
    // which fails the range check and leads to another try.
    auto duration = [&wav] {
        QProcess sox;
        sox.start(QStringLiteral("sox"), { QStringLiteral("--i"), QStringLiteral("-D"), wav });
        sox.waitForFinished(10000);
        return sox.readAllStandardOutput().trimmed().toDouble();
    };
    // The source is 3 seconds long, so 2.9 to 3.3 means it was played once and to its end. The 1.5
    // seconds of retries stay below the 2 seconds after which the missing next file is reported.
    QTRY_VERIFY2_WITH_TIMEOUT(duration() > 2.9 && duration() < 3.3, qPrintable(QString::number(duration())), 1500);
    // Leaves the player before the songs are renamed back, so it cannot start one of them.
    m_window->onBackEvent();
    for (int i = 1; i <= 2; ++i)
        QVERIFY(QFile::rename(m_songs.at(i) + QStringLiteral(".off"), m_songs.at(i)));
}

// The .moc include below is needed because Job and the test class declare Q_OBJECT in a .cpp file.
ZOV_TEST_MAIN(tst_MelodeckWindow)
#include "tst_MelodeckWindow.moc"
