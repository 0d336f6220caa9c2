#include "HubTestHelpers.h"

#include "MediaDatabase.h"
#include "MediaFileScanner.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <sys/resource.h>

// Disks mounted in the registry are scanned into the real media databases on
// threads of their own. Disk trees live under the root's mount points; file
// sizes come from sparse files; the disks' block counts from a table.
using namespace HubTest;

namespace {

// A scan of a few hundred real files; a loaded machine may take long.
constexpr int kScanWait = 120000;

QMap<QString, quint64> s_freeBlocks;

bool tableDiskStat(const QString &path, quint64 &freeBlocks, quint64 &totalBlocks, quint64 &blockSize)
{
    freeBlocks = s_freeBlocks.value(path, 1000);
    totalBlocks = 8000;
    blockSize = 4096;
    return true;
}

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "AutoStartMedia=0\n");
    for (const char *name : { "Launcher", "Setting", "Backsight", "Melodeck", "Cinevra" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// A sparse file of the given size under the root.
bool makeFile(const QString &path, qint64 size)
{
    const QString full = ZovTest::rootPath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

QString partition(int slot)
{
    return FileSystemService::GetDiskWillMountPathEx(DiskDeviceType(slot), QStringLiteral("/dev/sdx1"));
}

// What the disk watcher does when it has mounted a disk.
void mount(int slot)
{
    FileSystemService::BindDiskType(slot == 3 ? QStringLiteral("/dev/sda") : QStringLiteral("/dev/sdb"),
                                    DiskDeviceType(slot));
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), { partition(slot) });
    FileSystemService::BindDiskMountedDiskPath(DiskDeviceType(slot),
                                               FileSystemService::GetDiskWillMountPath(DiskDeviceType(slot)));
    QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, slot), Q_ARG(int, 1));
}

void unmount(int slot)
{
    FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, slot), Q_ARG(int, 0));
}

QStringList names(MediaFileType type, int slot)
{
    MediaDatabase database(type, MediaDatabase::DB_READ);
    QList<QStringList> rows;
    database.getMediaList(rows);
    QStringList result;
    for (const QStringList &row : rows) {
        if (row.size() > 3 && row.at(3).toInt() == slot)
            result << row.at(1);
    }
    result.sort();
    return result;
}

// Scan threads that reached their end, from their last log line.
std::atomic<int> s_threadEnds { 0 };
QtMessageHandler s_previousHandler = nullptr;

// Their first and last log lines, in order; the thread that started last.
QMutex s_threadLinesMutex;
QStringList s_threadLines;
QPointer<QThread> s_lastStarted;

// The scan of this slot waits at its last log line until it is let go.
std::atomic<int> s_holdSlot { 0 };
std::atomic<bool> s_held { false };
QSemaphore s_letGo;

void holdScanEnd(int slot)
{
    s_held = false;
    s_holdSlot = slot;
}

void letScanEnd()
{
    if (s_holdSlot.exchange(0) != 0)
        s_letGo.release();
}

void countThreadEnds(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (s_holdSlot != 0 && text.startsWith(QLatin1String("onScannerFiles thread end:"))) {
        auto *scan = qobject_cast<ZovThread *>(QThread::currentThread());
        if (scan && scan->getLongParam() == s_holdSlot) {
            s_held = true;
            s_letGo.acquire();
        }
    }
    if (text.startsWith(QLatin1String("onScannerFiles thread end:")))
        ++s_threadEnds;
    if (text.startsWith(QLatin1String("onScannerFiles thread "))) {
        QMutexLocker guard(&s_threadLinesMutex);
        s_threadLines << text.section(QLatin1Char(':'), 0, 0);
        if (text.startsWith(QLatin1String("onScannerFiles thread start:")))
            s_lastStarted = QThread::currentThread();
    }
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

// Fills every page of a database file after the first (the schema's)
// with garbage.
bool damageDatabase(const QString &table)
{
    QFile file(ZovTest::rootPath(QStringLiteral("/data/zovcfg/%1.sqlite").arg(table)));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    return size > 4096 && file.seek(4096) && file.write(QByteArray(int(size - 4096), char(0xa5))) == size - 4096;
}

QString storedIdentity(int slot)
{
    ZovIniConfig store(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config")), 0);
    return store.value(QStringLiteral("Disk-%1").arg(slot), QStringLiteral("(none)")).toString();
}

} // namespace

class tst_ZovHubMediaScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void suffixRules_data();
    void suffixRules();
    void diskScannedInBatches();
    void sameDiskNotScannedAgain();
    void clearedListScannedAgain();
    void changedDiskScannedAgain();
    void diskPulledDuringScan();
    void diskReseatedDuringScan();
    void twoDisksAtOnce();
    void oldScanReportsAfterAnotherDisk();
    void mountedReportAfterRemoval();
    void autoStartMedia_data();
    void autoStartMedia();
    void dataPartitionFull_data();
    void dataPartitionFull();
    void databaseRemovedDuringAnotherScan_data();
    void databaseRemovedDuringAnotherScan();
    void linksNotFollowed();
    void scanRunningAtTheEnd();   // last: main() checks it once the hub has gone

private:
    QList<QVariantList> statuses(QSignalSpy &spy, int slot) const;
};

void tst_ZovHubMediaScan::initTestCase()
{
    ZovHub::setDiskStatSource(tableDiskStat);
    // At idle priority a scan gets no time at all while other work keeps
    // every core busy; these cases are about what a scan stores.
    ZovHub::setScanPriority(QThread::NormalPriority);
    s_previousHandler = qInstallMessageHandler(countThreadEnds);
    hub()->checkMediaDatabases();
}

QList<QVariantList> tst_ZovHubMediaScan::statuses(QSignalSpy &spy, int slot) const
{
    QList<QVariantList> result;
    for (const QVariantList &args : spy) {
        if (args.at(0).toInt() == slot)
            result << args;
    }
    return result;
}

void tst_ZovHubMediaScan::suffixRules_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("type");
    QTest::newRow("MP3") << "MP3" << int(MEDIA_FILE_MUSIC);
    QTest::newRow("flac, lower case") << "flac" << int(MEDIA_FILE_MUSIC);
    QTest::newRow("m2ts ends in ts") << "m2ts" << int(MEDIA_FILE_VIDEO);
    QTest::newRow("rmvb") << "rmvb" << int(MEDIA_FILE_VIDEO);
    QTest::newRow("jpeg") << "jpeg" << int(MEDIA_FILE_IMAGE);
    QTest::newRow("tar") << "tar" << 0;
    QTest::newRow("no suffix") << "" << 0;
    QTest::newRow("mp3x") << "mp3x" << 0;
}

void tst_ZovHubMediaScan::suffixRules()
{
    QFETCH(QString, suffix);
    QFETCH(int, type);
    QCOMPARE(MediaFileScanner::mediaTypeOfSuffix(suffix), type);
    QVERIFY(MediaFileScanner::getFilterPattern(MEDIA_FILE_MUSIC).startsWith(QLatin1String("MP2$|MP3$|")));
    QVERIFY(MediaFileScanner::getFilterPattern(MEDIA_FILE_MUSIC).endsWith(QLatin1String("|MMF$")));
}

void tst_ZovHubMediaScan::diskScannedInBatches()
{
    const QString p = QStringLiteral("/media/udisk/p1/");
    QVERIFY(makeFile(p + "song.MP3", 40000) && makeFile(p + "small.mp3", 20000)
            && makeFile(p + "movie.m2ts", 50000) && makeFile(p + "archive.tar", 50000)
            && makeFile(p + "noext", 50000) && makeFile(p + "photo.JPG", 33000));
    for (int i = 0; i < 61; ++i)
        QVERIFY(makeFile(p + QStringLiteral("album/track%1.mp3").arg(i, 2, 10, QLatin1Char('0')), 32768));

    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 3).contains(QVariantList({ 3, 3 })), kScanWait);
    // Mounted, scanning at the start and after each batch of 30, finished.
    QCOMPARE(statuses(spy, 3), QList<QVariantList>({ { 3, 1 }, { 3, 2 }, { 3, 2 }, { 3, 2 }, { 3, 3 } }));
    QVERIFY(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & 0x20000);
    QCOMPARE(names(MEDIA_FILE_MUSIC, 3).size(), 62);
    QVERIFY(names(MEDIA_FILE_MUSIC, 3).contains("song.MP3"));
    QVERIFY(!names(MEDIA_FILE_MUSIC, 3).contains("small.mp3"));
    QCOMPARE(names(MEDIA_FILE_VIDEO, 3), QStringList({ "movie.m2ts" }));
    QCOMPARE(names(MEDIA_FILE_IMAGE, 3), QStringList({ "photo.JPG" }));
    QCOMPARE(storedIdentity(3), partition(3) + ":1000/8000/4096");
    QCOMPARE(FileSystemService::GetDiskDeviceStatus(DISK_TYPE_UDISK), DISK_STATUS_SCANNED);
}

void tst_ZovHubMediaScan::sameDiskNotScannedAgain()
{
    unmount(3);
    QVERIFY(!(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & 0x20000));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    QTest::ignoreMessage(QtDebugMsg, "Insert Same Disk, Do not scanner!");
    mount(3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 3).contains(QVariantList({ 3, 3 })), kScanWait);
    QCOMPARE(statuses(spy, 3), QList<QVariantList>({ { 3, 1 }, { 3, 3 } }));
    QCOMPARE(names(MEDIA_FILE_MUSIC, 3).size(), 62);
}

// The same disk again, but its rows went meanwhile: it is listed anew.
void tst_ZovHubMediaScan::clearedListScannedAgain()
{
    unmount(3);
    for (MediaFileType type : { MEDIA_FILE_MUSIC, MEDIA_FILE_VIDEO, MEDIA_FILE_IMAGE })
        QVERIFY(MediaDatabase(type, MediaDatabase::DB_WRITE).deleteMediaList(DISK_TYPE_UDISK));
    const QString identity = storedIdentity(3);
    QVERIFY(!identity.isEmpty());
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 3).contains(QVariantList({ 3, 3 })), kScanWait);
    QVERIFY(statuses(spy, 3).contains(QVariantList({ 3, 2 })));
    QCOMPARE(names(MEDIA_FILE_MUSIC, 3).size(), 62);
    QCOMPARE(names(MEDIA_FILE_VIDEO, 3), QStringList({ "movie.m2ts" }));
    QCOMPARE(storedIdentity(3), identity);
}

void tst_ZovHubMediaScan::changedDiskScannedAgain()
{
    unmount(3);
    // A file was copied on it elsewhere: fewer free blocks.
    s_freeBlocks[partition(3)] = 990;
    QVERIFY(makeFile(QStringLiteral("/media/udisk/p1/new.wav"), 40000));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(3);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 3).contains(QVariantList({ 3, 3 })), kScanWait);
    QVERIFY(statuses(spy, 3).contains(QVariantList({ 3, 2 })));
    QCOMPARE(names(MEDIA_FILE_MUSIC, 3).size(), 63);
    QCOMPARE(storedIdentity(3), partition(3) + ":990/8000/4096");
}

void tst_ZovHubMediaScan::diskPulledDuringScan()
{
    unmount(3);
    // Many folders: the walk sleeps 5 ms after each.
    for (int i = 0; i < 400; ++i)
        QVERIFY(makeFile(QStringLiteral("/media/udisk2/p1/d%1/x.mp3").arg(i), 32768));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(4);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 4).contains(QVariantList({ 4, 2 })), kScanWait);
    QCOMPARE(storedIdentity(4), QString());
    const int ends = s_threadEnds;
    unmount(4);
    QTRY_COMPARE_WITH_TIMEOUT(s_threadEnds.load(), ends + 1, kScanWait);
    QCoreApplication::processEvents();
    QCOMPARE(statuses(spy, 4).last(), QVariantList({ 4, 0 }));
    QVERIFY(!statuses(spy, 4).contains(QVariantList({ 4, 3 })));
    QCOMPARE(storedIdentity(4), QString());
}

// Pulled and put back while its scan runs: the new scan starts once the
// old one ended, and the disk's files are all listed.
void tst_ZovHubMediaScan::diskReseatedDuringScan()
{
    // Many folders: the walk sleeps 5 ms after each.
    for (int i = 0; i < 400; ++i)
        QVERIFY(makeFile(QStringLiteral("/media/udisk2/p1/d%1/x.mp3").arg(i), 32768));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(4);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 4).contains(QVariantList({ 4, 2 })), kScanWait);
    {
        QMutexLocker guard(&s_threadLinesMutex);
        s_threadLines.clear();
    }
    unmount(4);
    mount(4);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 4).contains(QVariantList({ 4, 3 })), kScanWait);
    QCoreApplication::processEvents();
    {
        QMutexLocker guard(&s_threadLinesMutex);
        QCOMPARE(s_threadLines, QStringList({ "onScannerFiles thread end", "onScannerFiles thread start",
                                              "onScannerFiles thread end" }));
    }
    QCOMPARE(statuses(spy, 4).last(), QVariantList({ 4, 3 }));
    QCOMPARE(names(MEDIA_FILE_MUSIC, 4).size(), 400);
    QCOMPARE(storedIdentity(4), partition(4) + ":1000/8000/4096");
    unmount(4);
}

void tst_ZovHubMediaScan::twoDisksAtOnce()
{
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    s_freeBlocks[partition(3)] = 980;
    s_freeBlocks[partition(4)] = 970;
    mount(3);
    mount(4);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 3).contains(QVariantList({ 3, 3 }))
                                     && statuses(spy, 4).contains(QVariantList({ 4, 3 })),
                             kScanWait);
    QCOMPARE(storedIdentity(3), partition(3) + ":980/8000/4096");
    QCOMPARE(storedIdentity(4), partition(4) + ":970/8000/4096");
    QCOMPARE(names(MEDIA_FILE_MUSIC, 4).size(), 400);
    // The mounted bit stays while one of them is left.
    unmount(3);
    QVERIFY(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & 0x20000);
    unmount(4);
    QVERIFY(!(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & 0x20000));
}

// The disk goes while reports of its scan wait for the GUI thread, and
// another disk takes the slot before they are handled: the old scan's
// reports are not passed on, and at each "scanning" report the slot lists
// no file that is not there.
void tst_ZovHubMediaScan::oldScanReportsAfterAnotherDisk()
{
    const QString p = QStringLiteral("/media/udisk4/p1/");
    // Many folders: the walk sleeps 5 ms after each.
    for (int i = 0; i < 400; ++i)
        QVERIFY(makeFile(p + QStringLiteral("d%1/old.mp3").arg(i), 32768));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    QStringList missing;
    QObject receiver;
    connect(hub(), &ZovApplication::diskDeviceStatusChange, &receiver, [&](int slot, int status) {
        if (slot != 6 || status != DISK_STATUS_SCANNING)
            return;
        MediaDatabase database(MEDIA_FILE_MUSIC, MediaDatabase::DB_READ);
        QList<QStringList> rows;
        database.getMediaList(rows);
        for (const QStringList &row : rows) {
            if (row.size() > 3 && row.at(3).toInt() == slot && !QFileInfo::exists(row.at(2)))
                missing << row.at(2);
        }
    });

    mount(6);
    const auto unmountAtEnd = qScopeGuard([] { unmount(6); });
    // No events are handled here, so the scan's reports stay queued. Two
    // batches stored: the first one's report has been sent.
    MediaDatabase music(MEDIA_FILE_MUSIC, MediaDatabase::DB_READ);
    const QDeadlineTimer deadline(kScanWait);
    while (music.getListCount(DiskDeviceType(6)) < 60 && !deadline.hasExpired())
        QThread::msleep(5);
    QVERIFY(music.getListCount(DiskDeviceType(6)) >= 60);
    unmount(6);
    QVERIFY(QDir(ZovTest::rootPath(p)).removeRecursively());
    for (const char *name : { "a.mp3", "b.mp3", "c.mp3" })
        QVERIFY(makeFile(p + QStringLiteral("new/") + QLatin1String(name), 40000));
    spy.clear();
    mount(6);

    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 6).contains(QVariantList({ 6, 3 })), kScanWait);
    QCOMPARE(missing.size(), 0);
    QCOMPARE(statuses(spy, 6), QList<QVariantList>({ { 6, 1 }, { 6, 2 }, { 6, 3 } }));
    QCOMPARE(names(MEDIA_FILE_MUSIC, 6), QStringList({ "a.mp3", "b.mp3", "c.mp3" }));
}

// A mounted report that comes after the disk's removal (the registry has no
// mount path for it): nothing is set, scanned or passed on; the next mount
// of the slot is reported and scanned as usual.
void tst_ZovHubMediaScan::mountedReportAfterRemoval()
{
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    {
        QMutexLocker guard(&s_threadLinesMutex);
        s_threadLines.clear();
    }
    QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, 5), Q_ARG(int, 1));
    QCOMPARE(spy.size(), 0);
    QVERIFY(!(hub()->getTag(APP_TAG_APP_STATE).toULongLong() & 0x20000));

    mount(5);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 5).contains(QVariantList({ 5, 3 })), kScanWait);
    QCoreApplication::processEvents();
    QCOMPARE(statuses(spy, 5), QList<QVariantList>({ { 5, 1 }, { 5, 2 }, { 5, 3 } }));
    {
        QMutexLocker guard(&s_threadLinesMutex);
        QCOMPARE(s_threadLines, QStringList({ "onScannerFiles thread start", "onScannerFiles thread end" }));
    }
    unmount(5);
}

void tst_ZovHubMediaScan::autoStartMedia_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("shown");   // the show requests the apps got

    QTest::newRow("0: none") << QByteArray("0") << QStringList();
    QTest::newRow("1: music") << QByteArray("1") << QStringList({ "Melodeck event 51001 1 2 0 0 " });
    QTest::newRow("2: video") << QByteArray("2") << QStringList({ "Cinevra event 51001 1 7 0 0 " });
    QTest::newRow("3: the media app, music") << QByteArray("3")
                                             << QStringList({ "Melodeck event 51001 1 2 0 0 " });
    QTest::newRow("5: music") << QByteArray("5") << QStringList({ "Melodeck event 51001 1 2 0 0 " });
}

// A disk mounted shows the media app the factory setting names.
void tst_ZovHubMediaScan::autoStartMedia()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, shown);

    const auto setValue = [](const QByteArray &text) {
        // The program keeps what it read first: read again.
        return ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "AutoStartMedia=" + text + '\n')
                && hub()->getFactorySetting(QStringLiteral("AutoStartMedia"), 0, QString(), true).toByteArray() == text;
    };
    QVERIFY(setValue(value));
    const auto restore = qScopeGuard([&] {
        setValue("0");
        unmount(1);
    });
    QVERIFY(QDir().mkpath(partition(1)));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    ZovTest::clearStubLog();
    mount(1);
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral(" event 51001 ")), shown);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 1).contains(QVariantList({ 1, 3 })), kScanWait);
}

void tst_ZovHubMediaScan::dataPartitionFull_data()
{
    // How far the process may write into any file while the disk is
    // scanned: the music database's size (it cannot grow), or less than a
    // page (no journal either, so the old rows cannot be deleted).
    QTest::addColumn<bool>("noJournal");
    QTest::newRow("database cannot grow") << false;
    QTest::newRow("no journal") << true;
}

// The data partition is full while a disk is scanned: the scan ends, but the
// disk is not recorded as scanned; once there is room again the same disk
// is scanned again and listed in full.
void tst_ZovHubMediaScan::dataPartitionFull()
{
    QFETCH(bool, noJournal);
    const int slot = 7;
    const QString p = QStringLiteral("/media/udisk5/p1/");
    QDir(ZovTest::rootPath(p)).removeRecursively();
    // Another disk was scanned in the slot before.
    QVERIFY(makeFile(p + "old/old.mp3", 40000));
    s_freeBlocks[partition(slot)] = noJournal ? 700 : 600;
    {
        QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
        mount(slot);
        QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
        QCOMPARE(names(MEDIA_FILE_MUSIC, slot), QStringList({ "old.mp3" }));
        unmount(slot);
    }

    QVERIFY(QDir(ZovTest::rootPath(p)).removeRecursively());
    const int files = 150;
    for (int i = 0; i < files; ++i)
        QVERIFY(makeFile(p + QStringLiteral("album/track%1.mp3").arg(i, 3, 10, QLatin1Char('0')), 32768));
    s_freeBlocks[partition(slot)] -= 10;
    const QString identity = partition(slot) + QStringLiteral(":%1/8000/4096").arg(s_freeBlocks[partition(slot)]);
    {
        const qint64 databaseSize = QFileInfo(ZovTest::rootPath(QStringLiteral("/data/zovcfg/MusicFileList.sqlite"))).size();
        QVERIFY(databaseSize > 2048);
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit cap = old;
        cap.rlim_cur = rlim_t(noJournal ? 2048 : databaseSize);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &cap), 0);
        const auto lift = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        });
        QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
        QTest::ignoreMessage(QtWarningMsg, "media scan: database write failed; the disk is scanned again next time");
        mount(slot);
        QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
    }
    const QStringList cutShort = names(MEDIA_FILE_MUSIC, slot);
    QVERIFY(cutShort.size() < files || cutShort.contains("old.mp3"));
    QCOMPARE(storedIdentity(slot), QString());
    unmount(slot);

    // Room again; the same disk.
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(slot);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
    QVERIFY(statuses(spy, slot).contains(QVariantList({ slot, 2 })));
    const QStringList listed = names(MEDIA_FILE_MUSIC, slot);
    QCOMPARE(listed.size(), files);
    QVERIFY(!listed.contains("old.mp3"));
    QCOMPARE(storedIdentity(slot), identity);
    unmount(slot);
}

void tst_ZovHubMediaScan::databaseRemovedDuringAnotherScan_data()
{
    QTest::addColumn<QString>("table");   // the database found damaged
    QTest::addColumn<int>("freeBlocks");
    QTest::newRow("music") << QStringLiteral("MusicFileList") << 950;
    QTest::newRow("images") << QStringLiteral("ImageFileList") << 940;
}

// A disk's scan has written its rows and is about to end when another
// disk's scan finds a media database damaged and removes it: the first
// disk is not recorded as scanned; plugged in again, it is scanned again
// and listed in full.
void tst_ZovHubMediaScan::databaseRemovedDuringAnotherScan()
{
    QFETCH(QString, table);
    QFETCH(int, freeBlocks);
    constexpr int slot = 8;
    constexpr int other = 9;
    const QString p = QStringLiteral("/media/udisk6/p1/");
    QVERIFY(makeFile(p + "b.mp3", 40000) && makeFile(p + "b.mp4", 40000) && makeFile(p + "b.jpg", 40000)
            && makeFile(QStringLiteral("/media/udisk7/p1/a.mp3"), 40000));
    s_freeBlocks[partition(slot)] = quint64(freeBlocks);
    const auto listed = [] {
        return QList<QStringList>({ names(MEDIA_FILE_MUSIC, slot), names(MEDIA_FILE_VIDEO, slot),
                                    names(MEDIA_FILE_IMAGE, slot) });
    };
    const QList<QStringList> disk({ QStringList({ "b.mp3" }), QStringList({ "b.mp4" }), QStringList({ "b.jpg" }) });

    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    holdScanEnd(slot);
    const auto unmountAtEnd = qScopeGuard([&] {
        letScanEnd();
        unmount(slot);
        unmount(other);
    });
    mount(slot);
    QTRY_VERIFY_WITH_TIMEOUT(s_held.load(), kScanWait);
    QTRY_COMPARE_WITH_TIMEOUT(listed(), disk, kScanWait);

    QVERIFY(damageDatabase(table));
    mount(other);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, other).contains(QVariantList({ other, 3 })), kScanWait);
    letScanEnd();
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
    QCOMPARE(storedIdentity(slot), QString());
    unmount(slot);

    spy.clear();
    mount(slot);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
    QCOMPARE(statuses(spy, slot), QList<QVariantList>({ { slot, 1 }, { slot, 2 }, { slot, 3 } }));
    QCOMPARE(listed(), disk);
    QCOMPARE(storedIdentity(slot), partition(slot) + QStringLiteral(":%1/8000/4096").arg(freeBlocks));
}

// Symbolic links on a disk, to a file or back up the tree, are not
// followed: each file is listed once.
void tst_ZovHubMediaScan::linksNotFollowed()
{
    constexpr int slot = 10;
    const QString p = QStringLiteral("/media/udisk8/p1/");
    QVERIFY(makeFile(p + "song.mp3", 40000));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(p + "album")));
    QVERIFY(QFile::link(QStringLiteral("song.mp3"), ZovTest::rootPath(p + "link.mp3")));
    QVERIFY(QFile::link(QStringLiteral(".."), ZovTest::rootPath(p + "album/again")));
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(slot);
    const auto unmountAtEnd = qScopeGuard([] { unmount(slot); });
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, slot).contains(QVariantList({ slot, 3 })), kScanWait);
    QCOMPARE(names(MEDIA_FILE_MUSIC, slot), QStringList({ "song.mp3" }));
}

// A changed disk is scanned again, and the program ends during the scan.
void tst_ZovHubMediaScan::scanRunningAtTheEnd()
{
    s_freeBlocks[partition(4)] = 960;
    QSignalSpy spy(hub(), &ZovApplication::diskDeviceStatusChange);
    mount(4);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(spy, 4).contains(QVariantList({ 4, 2 })), kScanWait);
    QMutexLocker guard(&s_threadLinesMutex);
    QVERIFY(s_lastStarted && s_lastStarted->isRunning());
}

int main(int argc, char **argv)
{
    const int failures = HubTest::runHubTests<tst_ZovHubMediaScan>(argc, argv, prepareRoot);
    // The hub has gone: the scan left running had ended before.
    QMutexLocker guard(&s_threadLinesMutex);
    if (s_lastStarted && !s_lastStarted->isFinished()) {
        std::fprintf(stderr, "FAIL!  : a scan thread still runs after the hub has gone\n");
        return failures + 1;
    }
    return failures;
}

#include "tst_ZovHubMediaScan.moc"
