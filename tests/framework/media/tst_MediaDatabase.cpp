/*
 * Tests MediaDatabase on real SQLite files below the test root, one file for each media type.
 * Writers are built with DB_WRITE and filled through appendOnWorker(), because rows are accepted
 * from a ZovThread but refused from the main thread or a plain QThread. The results are checked
 * twice over: through the class itself and through query(), which opens a connection of its own. A
 * message handler collects the log, so tests can also check which path was taken, such as a busy
 * retry or the removal of a damaged file. Before each test init() empties the directory, the disk
 * slots and the log.
 */
#include "MediaDatabase.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

// Guards s_log, since messages arrive from worker threads as well as from the test's own.
QMutex s_logMutex;
QStringList s_log;
// Set from whichever thread logs a busy retry and polled by the test thread, hence atomic. It
// stays set until a test or init() clears it.
std::atomic<bool> s_busySeen { false };
QtMessageHandler s_previous = nullptr;

// Stores the message, notes a busy retry by the start of its text, then passes the message on to
// the handler that was installed before. The lock is released before that call, so the other
// handler runs without holding s_logMutex.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&s_logMutex);
        s_log.append(message);
    }
    if (message.startsWith(QLatin1String("sql is lock or busy")))
        s_busySeen = true;
    if (s_previous)
        s_previous(type, context, message);
}

// Returns the messages since the last call and empties the list in one locked step. Tests also
// call it just to throw away what their setup logged, so that the next call covers a single
// operation.
QStringList takeLog()
{
    QMutexLocker locker(&s_logMutex);
    const QStringList log = s_log;
    s_log.clear();
    return log;
}

QString dbPath(const QString &table)
{
    return ZovPath(QStringLiteral("/data/zovcfg/")) + table + QStringLiteral(".sqlite");
}

QString identityPath()
{
    return ZovPath(QStringLiteral("/data/zovcfg/DiskIdentify.config"));
}

// Rows or schema read through a connection of the test's own.
QList<QStringList> query(const QString &path, const QString &sql)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    // Opened read-only, so looking at a missing file does not create it. A failed open gives an
    // empty list, the same answer as a statement without rows.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    // The error code is not looked at: a statement that fails leaves the rows gathered up to then,
    // often none.
    sqlite3_exec(db, sql.toUtf8().constData(), callback, &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// Runs a job on a ZovThread, the way the media scanner does.
class Job : public QObject
{
    Q_OBJECT

public:
    // Must be set before the thread starts, as run() calls it without a check and an empty
    // std::function throws.
    std::function<void()> work;

public slots:
    void run() { work(); }
};

// Runs work on the given thread, or on a temporary one, and blocks until it has ended. Because of
// the wait, work may capture the caller's locals by reference. A test passes its own thread when
// it has to prepare it first, for instance by interrupting it.
void runOnWorker(const std::function<void()> &work, ZovThread *thread = nullptr)
{
    ZovThread own;
    ZovThread *worker = thread ? thread : &own;
    Job job;
    job.work = work;
    worker->connectRunMeoth(&job, SLOT(run()));
    worker->start();
    // A failed QVERIFY returns from this helper alone; the calling test carries on and is marked
    // as failed.
    QVERIFY(worker->wait(30000));
}

// Takes the lists by value, so tests can pass braced lists and the lambda still hands
// appendMediaList() named variables. The answer stays false if the job does not get as far as
// setting it.
bool appendOnWorker(MediaDatabase &db, QStringList names, QStringList paths, DiskDeviceType device)
{
    bool stored = false;
    runOnWorker([&] { stored = db.appendMediaList(names, paths, device); });
    return stored;
}

// Fills every page of the database file after the first (the schema's)
// with garbage; with bumpChangeCounter an open connection reads them anew.
bool garblePages(const QString &path, bool bumpChangeCounter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // A file of a single 4096-byte page has nothing to damage. Answering false makes the calling
    // test fail instead of passing with an intact file.
    if (bytes.size() <= 4096)
        return false;
    // The first page keeps the header and the schema, so the file still opens as a database and
    // the damage is met when a later page is read.
    for (int i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(0xa5);
    // Bytes 24 to 27 of the header are the change counter, highest byte first, so 27 is its lowest
    // byte. A connection compares the counter with the one it remembers and drops its cached pages
    // when they differ; a wrap from 0xff to 0 differs too.
    if (bumpChangeCounter)
        bytes[27] = char(bytes[27] + 1);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_MediaDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newDatabaseGetsSchema_data();
    void newDatabaseGetsSchema();
    void reopeningKeepsRowsAndRecord();
    void damagedFileIsRecreated_data();
    void damagedFileIsRecreated();
    void lockedFileIsKept();
    void readModeCreatesNothing();
    void damageMetWhileAppendingDropsFile();
    void appendFromGuiThreadIsRefused();
    void appendFromWorkerStoresBatches();
    void interruptedBeforeBatchAddsNothing();
    void appendReportsFailedWrites_data();
    void appendReportsFailedWrites();
    void interruptedBatchIsRolledBack();
    void readsOnlyScannedDisks();
    void readsRowsAfterId();
    void countAndDeletePerDisk();
    void writeOperationsNeedWriteMode();
    void busyDatabaseFailsWithCode();
    void escapeString_data();
    void escapeString();

private:
    void setDisk(DiskDeviceType type, DiskDeviceStatus status);
};

void tst_MediaDatabase::initTestCase()
{
    // The handler replaced here is kept for two uses: recordMessage() forwards to it and
    // cleanupTestCase() puts it back.
    s_previous = qInstallMessageHandler(recordMessage);
}

void tst_MediaDatabase::cleanupTestCase()
{
    qInstallMessageHandler(s_previous);
}

// Qt Test calls this before each test function and again for each data row, so rows of one test do
// not see each other's files either.
void tst_MediaDatabase::init()
{
    QDir(ZovPath(QStringLiteral("/data/zovcfg"))).removeRecursively();
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    // The disk bindings belong to the process, not to a database object. Without this a disk
    // marked as scanned by one test would make rows readable in the next.
    for (int slot = 1; slot <= 10; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    takeLog();
    s_busySeen = false;
}

// Binds a mount path to the slot and sets its scan state, the two things getMediaList() depends on
// in these tests. The path is built from the slot number: DISK_TYPE_UDISK is 3 and gets
// /media/udisk3/p1/. Stored rows use other paths, such as /media/udisk/p1/, and are still found,
// so rows are matched by device number.
void tst_MediaDatabase::setDisk(DiskDeviceType type, DiskDeviceStatus status)
{
    FileSystemService::BindDiskMountedDiskPath(type, ZovPath(QStringLiteral("/media/udisk%1/p1/").arg(int(type))));
    FileSystemService::UpdateDiskDeviceScanerStatus(type, status);
}

void tst_MediaDatabase::newDatabaseGetsSchema_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("table");
    QTest::newRow("music") << 257 << QStringLiteral("MusicFileList");
    QTest::newRow("video") << 258 << QStringLiteral("VideoFileList");
    QTest::newRow("image") << 259 << QStringLiteral("ImageFileList");
    // A type outside the three known ones still gets a working file, with the table name Unknown,
    // and getMediaFileType() gives the number back unchanged.
    QTest::newRow("unknown") << 7 << QStringLiteral("Unknown");
}

void tst_MediaDatabase::newDatabaseGetsSchema()
{
    QFETCH(int, type);
    QFETCH(QString, table);
    // The record of scanned disks is planted beforehand: an empty new table must not be paired
    // with a record saying that the disks were already scanned.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DiskIdentify.config"), "[General]\nDisk-3=abc\n"));

    {
        // The inner block closes the connection before the file is examined from outside.
        MediaDatabase db(MediaFileType(type), MediaDatabase::DB_WRITE);
        QCOMPARE(int(db.getMediaFileType()), type);
    }

    // The name filter leaves out SQLite's own objects, such as the sqlite_sequence table that
    // AUTOINCREMENT brings along. Ordering by type puts "index" before "table", which fixes the
    // two positions compared below.
    const QString path = dbPath(table);
    QVERIFY(QFile::exists(path));
    QVERIFY2(!QFile::exists(identityPath()), "the scanned-disk record goes with a new table");
    const QList<QStringList> schema =
        query(path, QStringLiteral("select type, name, sql from sqlite_master where name not like 'sqlite_%' order by type"));
    QCOMPARE(schema.size(), 2);
    // SQLite keeps the statement text but writes the leading keywords in
    // upper case.
    QCOMPARE(schema.at(0), (QStringList { QStringLiteral("index"), QStringLiteral("device_index_") + table,
                                          QStringLiteral("CREATE INDEX device_index_%1 on %1(device)").arg(table) }));
    QCOMPARE(schema.at(1), (QStringList { QStringLiteral("table"), table,
                                          QStringLiteral("CREATE TABLE '%1' (id INTEGER PRIMARY KEY AUTOINCREMENT "
                                                         "UNIQUE NOT NULL, 'filename' VARCHAR(255), 'filepath' "
                                                         "VARCHAR(512), 'device' int(4))").arg(table) }));
    // A value of 1 is full auto-vacuum. SQLite takes this setting before the first table is
    // created, so it has to come ahead of the schema. The value(0) calls give an empty string if
    // there is no row, so the comparison fails cleanly.
    QCOMPARE(query(path, QStringLiteral("pragma auto_vacuum")).value(0).value(0), QStringLiteral("1"));
}

void tst_MediaDatabase::reopeningKeepsRowsAndRecord()
{
    {
        MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
        appendOnWorker(db, { QStringLiteral("a.mp3") }, { QStringLiteral("/media/udisk/p1/a.mp3") }, DISK_TYPE_UDISK);
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DiskIdentify.config"), "[General]\nDisk-3=abc\n"));
    // The complete schema is compared before and after, so a table dropped and created again with
    // different text would show up.
    const QList<QStringList> before = query(dbPath(QStringLiteral("MusicFileList")), QStringLiteral("select * from sqlite_master"));
    takeLog();
    // The counter is static and runs on through the whole process, so tests compare it with a
    // value taken beforehand and not with a fixed number.
    const int removed = MediaDatabase::removedDbFileCount();
    {
        MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
        QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 1);
    }
    // The counterpart of newDatabaseGetsSchema(): the table was already there with its rows, so
    // the record still holds and has to stay.
    QVERIFY(QFile::exists(identityPath()));
    QCOMPARE(MediaDatabase::removedDbFileCount(), removed);
    QCOMPARE(query(dbPath(QStringLiteral("MusicFileList")), QStringLiteral("select * from sqlite_master")), before);
    QVERIFY(takeLog().filter(QStringLiteral("Create Table")).isEmpty());
}

void tst_MediaDatabase::damagedFileIsRecreated_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << QStringLiteral("not a database");
    QTest::newRow("damaged pages") << QStringLiteral("pages");
    // SQLite answers every statement with "unsupported file format": the
    // check cannot run, now or at any later start.
    QTest::newRow("unsupported schema format") << QStringLiteral("schema format");
}

void tst_MediaDatabase::damagedFileIsRecreated()
{
    // The value selects the kind of damage: "pages" garbles a real file behind its first page,
    // "schema format" changes one header byte, and "not a database" writes a file that lacks the
    // SQLite header altogether. All three must end in the same clean rebuild.
    QFETCH(QString, damage);
    const QString path = dbPath(QStringLiteral("MusicFileList"));
    if (damage != QLatin1String("not a database")) {
        // A real file with rows.
        {
            MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
            appendOnWorker(db, { QStringLiteral("a.mp3") }, { QStringLiteral("/a.mp3") }, DISK_TYPE_UDISK);
        }
        if (damage == QLatin1String("pages")) {
            QVERIFY(garblePages(path, false));   // the pages after the first are garbage
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(47));   // the header's schema format number, 4 at most
            QCOMPARE(file.write("\x05", 1), qint64(1));
        }
    } else {
        // Four pages' worth of one repeated byte, so the file has a plausible size but no SQLite
        // header.
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/MusicFileList.sqlite"), QByteArray(16384, '\x5a')));
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DiskIdentify.config"), "[General]\nDisk-3=abc\n"));
    // Building the file above logs messages too; they are dropped so that the log checked below
    // comes from the constructor under test.
    takeLog();
    const int removed = MediaDatabase::removedDbFileCount();

    // The constructor does all the work here: it finds the damage, deletes the file together with
    // the scanned-disk record, and creates an empty table in a new file.
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    const QStringList log = takeLog();
    QVERIFY2(log.contains(QStringLiteral("deleteBadDbFile")), qPrintable(log.join('\n')));
    QVERIFY(!log.filter(QStringLiteral("Delete Bad DB")).isEmpty());
    QVERIFY(!QFile::exists(identityPath()));
    // Exactly one removal: the new file must pass the check at once and not be deleted again.
    QCOMPARE(MediaDatabase::removedDbFileCount(), removed + 1);
    // 0 and not -1: the row of the old file is gone, but the same object already has a working
    // table.
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 0);
    const QList<QStringList> tables = query(path, QStringLiteral("select name from sqlite_master where type='table' and name='MusicFileList'"));
    QCOMPARE(tables.size(), 1);
    QCOMPARE(query(path, QStringLiteral("pragma integrity_check")).value(0).value(0), QStringLiteral("ok"));
}

// Another disk's scan holds the write lock past the busy retries while a
// writer opens the file: the file, its rows and the scanned-disk record
// stay, and both connections go on working once the lock is released.
void tst_MediaDatabase::lockedFileIsKept()
{
    const QString path = dbPath(QStringLiteral("MusicFileList"));
    {
        MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
        appendOnWorker(db, { QStringLiteral("a.mp3") }, { QStringLiteral("/a.mp3") }, DISK_TYPE_UDISK);
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DiskIdentify.config"), "[General]\nDisk-3=abc\n"));

    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    // An exclusive lock keeps out readers as well as writers, so the constructor below cannot even
    // run its check. The inserted row, on device 4, is not committed yet and would be lost if the
    // file were deleted.
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE; insert into MusicFileList values(NULL, 'b.mp3', '/b.mp3', 4);",
                          nullptr, nullptr, nullptr), SQLITE_OK);
    takeLog();

    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    const QStringList log = takeLog();
    // Being locked out is not damage. Treating the failed check like a bad file would delete the
    // rows and the record of a scan still in progress.
    QVERIFY2(!log.contains(QStringLiteral("deleteBadDbFile")), qPrintable(log.join('\n')));
    QVERIFY(QFile::exists(path));
    QVERIFY(QFile::exists(identityPath()));

    QCOMPARE(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    // The same object that met the lock in its constructor must be able to write now, without
    // being opened again.
    appendOnWorker(db, { QStringLiteral("c.mp3") }, { QStringLiteral("/c.mp3") }, DISK_TYPE_UDISK);
    QCOMPARE(query(path, QStringLiteral("select filename, device from MusicFileList order by id")),
             (QList<QStringList> { { QStringLiteral("a.mp3"), QStringLiteral("3") },
                                   { QStringLiteral("b.mp3"), QStringLiteral("4") },
                                   { QStringLiteral("c.mp3"), QStringLiteral("3") } }));
    // Two of the three rows, a.mp3 and c.mp3, are on device 3; b.mp3 came from the other
    // connection on device 4.
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 2);
    QCOMPARE(query(path, QStringLiteral("pragma integrity_check")).value(0).value(0), QStringLiteral("ok"));
}

void tst_MediaDatabase::damageMetWhileAppendingDropsFile()
{
    // This connection stays open during the whole test, so the damage is met by an insert and not
    // by the check made at opening.
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    appendOnWorker(db, { QStringLiteral("a.mp3") }, { QStringLiteral("/a.mp3") }, DISK_TYPE_UDISK);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DiskIdentify.config"), "[General]\nDisk-3=abc\n"));

    // Damage every page but the schema while the connection is open, and
    // bump the change counter so that the connection reads the pages anew.
    const QString path = dbPath(QStringLiteral("MusicFileList"));
    QVERIFY(garblePages(path, true));

    takeLog();
    const int removed = MediaDatabase::removedDbFileCount();
    // The failed insert must be reported to the caller, and the file must go at once, so that the
    // next opening starts afresh.
    QVERIFY(!appendOnWorker(db, { QStringLiteral("b.mp3"), QStringLiteral("c.mp3") },
                            { QStringLiteral("/b.mp3"), QStringLiteral("/c.mp3") }, DISK_TYPE_UDISK));
    const QStringList log = takeLog();
    QVERIFY2(log.contains(QStringLiteral("Insert sql failed, The database disk image is malformed")), qPrintable(log.join('\n')));
    QVERIFY(log.contains(QStringLiteral("deleteBadDbFile")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(identityPath()));
    // Rows of other connections to the file went with it.
    QCOMPARE(MediaDatabase::removedDbFileCount(), removed + 1);
    // -1 says that there is no database to ask, unlike 0 for a disk without rows. The object does
    // not build the file again by itself.
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), -1);
    QVERIFY(!db.deleteMediaList(DISK_TYPE_UDISK));

    // The next writer builds the file again.
    MediaDatabase again(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    QCOMPARE(again.getListCount(DISK_TYPE_UDISK), 0);
}

void tst_MediaDatabase::readModeCreatesNothing()
{
    // A scanned disk is provided, so that the failure below comes from the missing table and not
    // from having no disk to read.
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    MediaDatabase db(MEDIA_FILE_VIDEO, MediaDatabase::DB_READ);
    // The stale row shows that the output list is emptied even when the call fails, so a caller
    // cannot mistake old rows for new ones.
    QList<QStringList> rows { QStringList { QStringLiteral("stale") } };
    QVERIFY(!db.getMediaList(rows));
    QVERIFY(rows.isEmpty());
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), -1);
    // query() gives an empty list both for a missing file and for one without a schema; either
    // satisfies this check.
    QVERIFY(query(dbPath(QStringLiteral("VideoFileList")), QStringLiteral("select name from sqlite_master")).isEmpty());
}

void tst_MediaDatabase::appendFromGuiThreadIsRefused()
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    takeLog();
    QStringList names { QStringLiteral("a.mp3") };
    QStringList paths { QStringLiteral("/media/udisk/p1/a.mp3") };
    db.appendMediaList(names, paths, DISK_TYPE_UDISK);
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 0);
    // The refusal is silent: neither the append nor the count leaves a message in the log.
    QVERIFY(takeLog().isEmpty());

    // A plain QThread is no scan thread either.
    QThread plain;
    // Connected without a context object, the lambda runs in the thread that emits started(),
    // which is the new thread itself. Its quit() lets the thread's default event loop end, so that
    // wait() below returns.
    QObject::connect(&plain, &QThread::started, [&] { db.appendMediaList(names, paths, DISK_TYPE_UDISK); plain.quit(); });
    plain.start();
    QVERIFY(plain.wait(10000));
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 0);
}

void tst_MediaDatabase::appendFromWorkerStoresBatches()
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    QStringList names;
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        // Quotes, blanks and brackets must come back from the table exactly as given, so whatever
        // quoting the insert needs may not end up in the stored text.
        names << QStringLiteral("song %1's.mp3").arg(i);
        paths << QStringLiteral("/media/udisk/p1/dir [x]/song %1's.mp3").arg(i);
    }
    // 31 names against 30 paths: a name without a path is left out, and the batch still counts as
    // stored.
    names << QStringLiteral("extra name without a path.mp3");
    QVERIFY(appendOnWorker(db, names, paths, DISK_TYPE_UDISK));
    appendOnWorker(db, { QStringLiteral("b.mp3") }, { QStringLiteral("/media/udisk2/p1/b.mp3") }, DISK_TYPE_UDISK2);

    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 30);
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK2), 1);
    // typeof() shows that the device is kept as an integer, the form that comparisons such as
    // device = 3 rely on.
    const QList<QStringList> rows = query(dbPath(QStringLiteral("MusicFileList")),
                                          QStringLiteral("select id, filename, filepath, device, typeof(device) from MusicFileList order by id"));
    QCOMPARE(rows.size(), 31);
    // Ids start at 1 in a new file and follow the order of the list, which readers use when they
    // ask for the rows after a known id.
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(rows.at(i), (QStringList { QString::number(i + 1), names.at(i), paths.at(i), QStringLiteral("3"),
                                            QStringLiteral("integer") }));
    }
    QCOMPARE(rows.at(30).at(0), QStringLiteral("31"));
    QCOMPARE(rows.at(30).at(3), QStringLiteral("4"));
}

void tst_MediaDatabase::interruptedBeforeBatchAddsNothing()
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    ZovThread thread;
    // Interrupted before it is started: the request has to survive start() and be noticed before
    // the first row is written.
    thread.interrupt();
    takeLog();
    QStringList names { QStringLiteral("a.mp3") };
    QStringList paths { QStringLiteral("/a.mp3") };
    // Starts as false, so the true checked below was really returned. An interrupted append
    // therefore answers true with no row added: the answer tells of failed writes, not of how many
    // rows went in.
    bool stored = false;
    runOnWorker([&] { stored = db.appendMediaList(names, paths, DISK_TYPE_UDISK); }, &thread);
    QVERIFY(stored);   // no write failed
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 0);
    QVERIFY(takeLog().contains(QStringLiteral("Thread interrupted!")));
}

void tst_MediaDatabase::appendReportsFailedWrites_data()
{
    QTest::addColumn<bool>("full");   // the file cannot grow
    QTest::addColumn<bool>("busy");   // another connection holds the write lock
    QTest::addColumn<bool>("reading");   // another connection reads through the COMMIT
    QTest::addColumn<bool>("stored");
    QTest::newRow("room") << false << false << false << true;
    QTest::newRow("data partition full") << true << false << false << false;
    QTest::newRow("busy database") << false << true << false << false;
    QTest::newRow("reader through the commit") << false << false << true << false;
}

// A batch is reported stored only when every row is in the file: a database
// still busy after the retries has not taken the rows.
void tst_MediaDatabase::appendReportsFailedWrites()
{
    QFETCH(bool, full);
    QFETCH(bool, busy);
    QFETCH(bool, reading);
    QFETCH(bool, stored);
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    const QString path = dbPath(QStringLiteral("MusicFileList"));
    // Each insert waits through the busy retries: one file only.
    const int count = busy || reading ? 1 : 200;
    // Name and path take about 65 bytes a row, some 13,000 bytes for 200 rows. That is more than
    // the table's one 4096-byte page holds, so the file has to grow and runs into the size limit
    // in the "full" case.
    QStringList names;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("song %1.mp3").arg(i);
        paths << QStringLiteral("/media/udisk/p1/a rather long folder name/song %1.mp3").arg(i);
    }
    sqlite3 *holder = nullptr;
    if (busy) {
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock without writing anything, so the inserts of the
        // append find the database busy while reading stays possible.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (reading) {
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        // A plain BEGIN takes no lock; it is this SELECT that takes the read lock, which then
        // lasts until the ROLLBACK. The append can insert beside it, but its COMMIT needs the file
        // for itself and stays busy.
        QCOMPARE(sqlite3_exec(holder, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
    // makes the write fail with an error that SQLite can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (full) {
        struct rlimit cap = old;
        // The soft limit is set to the present file size, so existing pages can be rewritten but
        // none added. The hard limit is left alone, which allows raising the soft one again.
        cap.rlim_cur = rlim_t(QFileInfo(path).size());
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &cap), 0);
    }
    const bool result = appendOnWorker(db, names, paths, DISK_TYPE_UDISK);
    // Restored before the next check: a failing QCOMPARE leaves the function, and later tests
    // would otherwise run under the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    if (holder) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    QCOMPARE(result, stored);
    // What a reader finds: the rows are there exactly when they were stored
    // (a COMMIT left open would show them to this connection only).
    QCOMPARE(MediaDatabase(MEDIA_FILE_MUSIC, MediaDatabase::DB_READ).getListCount(DISK_TYPE_UDISK) == count, stored);
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK) == count, stored);
}

void tst_MediaDatabase::interruptedBatchIsRolledBack()
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    // A committed row from before, to show that the rollback takes back the interrupted batch and
    // nothing older.
    appendOnWorker(db, { QStringLiteral("first.mp3") }, { QStringLiteral("/first.mp3") }, DISK_TYPE_UDISK);
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 1);

    // Hold the write lock so that the batch's first insert waits in the
    // busy retries; interrupt the scan thread meanwhile, then let go.
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dbPath(QStringLiteral("MusicFileList"))).constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QStringList names;
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        names << QStringLiteral("%1.mp3").arg(i);
        paths << QStringLiteral("/%1.mp3").arg(i);
    }
    // The thread is run by hand here because runOnWorker() blocks until the job is over, while
    // this test has to act in the middle of it.
    ZovThread thread;
    Job job;
    job.work = [&] { db.appendMediaList(names, paths, DISK_TYPE_UDISK); };
    thread.connectRunMeoth(&job, SLOT(run()));
    s_busySeen = false;
    takeLog();
    thread.start();
    // The first busy message proves that the worker has entered the batch and is waiting at the
    // lock.
    QTRY_VERIFY_WITH_TIMEOUT(s_busySeen.load(), 10000);
    // Interrupt first, release second: the other way round the worker could finish its 30 inserts
    // before the interrupt arrives.
    thread.interrupt();
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QVERIFY(thread.wait(30000));

    QVERIFY(takeLog().contains(QStringLiteral("Thread interrupted!")));
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 1);
    // Asked through a second connection as well, which would not see rows left in an open
    // transaction of the first.
    QCOMPARE(query(dbPath(QStringLiteral("MusicFileList")), QStringLiteral("select count(*) from MusicFileList")).value(0).value(0),
             QStringLiteral("1"));
}

void tst_MediaDatabase::readsOnlyScannedDisks()
{
    MediaDatabase writer(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    appendOnWorker(writer, { QStringLiteral("a.mp3") }, { QStringLiteral("/media/udisk/p1/a.mp3") }, DISK_TYPE_UDISK);
    appendOnWorker(writer, { QStringLiteral("b.mp3") }, { QStringLiteral("/media/udisk2/p1/b.mp3") }, DISK_TYPE_UDISK2);
    appendOnWorker(writer, { QStringLiteral("c.mp3") }, { QStringLiteral("/media/udisk3/p1/c.mp3") }, DISK_TYPE_UDISK3);
    appendOnWorker(writer, { QStringLiteral("d.mp3") }, { QStringLiteral("/media/sdisk/p1/d.mp3") }, DISK_TYPE_SDISK);

    MediaDatabase reader(MEDIA_FILE_MUSIC, MediaDatabase::DB_READ);
    QList<QStringList> rows;
    // The table has rows, but no slot is bound. The call answers false here, so a caller can tell
    // this case from a disk without matching rows.
    QVERIFY2(!reader.getMediaList(rows), "no disk being scanned or scanned");
    QVERIFY(rows.isEmpty());

    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    setDisk(DISK_TYPE_UDISK2, DISK_STATUS_SCANNING);
    // Mounted but not yet scanned, this disk is left out although a row for it exists; the fourth
    // disk is not bound at all. Rows of a disk still being scanned are included.
    setDisk(DISK_TYPE_UDISK3, DISK_STATUS_MOUNTED);
    QVERIFY(reader.getMediaList(rows));
    QCOMPARE(rows, (QList<QStringList> {
                       { QStringLiteral("1"), QStringLiteral("a.mp3"), QStringLiteral("/media/udisk/p1/a.mp3"), QStringLiteral("3") },
                       { QStringLiteral("2"), QStringLiteral("b.mp3"), QStringLiteral("/media/udisk2/p1/b.mp3"), QStringLiteral("4") } }));

    // Unbinding hides the rows of a disk at once. They stay in the file; reading just no longer
    // selects them.
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    QVERIFY(reader.getMediaList(rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(1), QStringLiteral("b.mp3"));
}

void tst_MediaDatabase::readsRowsAfterId()
{
    MediaDatabase writer(MEDIA_FILE_VIDEO, MediaDatabase::DB_WRITE);
    QStringList names;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("v%1.mp4").arg(i);
        paths << QStringLiteral("/media/udisk/p1/v%1.mp4").arg(i);
    }
    appendOnWorker(writer, names, paths, DISK_TYPE_UDISK);
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);

    MediaDatabase reader(MEDIA_FILE_VIDEO, MediaDatabase::DB_READ);
    QList<QStringList> rows;
    QVERIFY(reader.getMediaList(rows));
    QCOMPARE(rows.size(), 5);
    // The highest id seen so far, 5 in this new file. A reader following a scan passes it back to
    // fetch just what has been added since.
    const int last = rows.last().at(0).toInt();

    // Nothing new is still a success: true with an empty list, unlike the false given when there
    // is no disk or table to read.
    QVERIFY(reader.getMediaList(rows, last));
    QVERIFY(rows.isEmpty());

    appendOnWorker(writer, { QStringLiteral("new.mp4") }, { QStringLiteral("/media/udisk/p1/new.mp4") }, DISK_TYPE_UDISK);
    QVERIFY(reader.getMediaList(rows, last));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0), QString::number(last + 1));
    QCOMPARE(rows.first().at(1), QStringLiteral("new.mp4"));

    // Ids 4, 5 and 6 are left after 3: the bound itself is excluded.
    QVERIFY(reader.getMediaList(rows, 3));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first().at(0), QStringLiteral("4"));
}

void tst_MediaDatabase::countAndDeletePerDisk()
{
    MediaDatabase db(MEDIA_FILE_IMAGE, MediaDatabase::DB_WRITE);
    appendOnWorker(db, { QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }, { QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg") },
                   DISK_TYPE_UDISK);
    appendOnWorker(db, { QStringLiteral("c.jpg") }, { QStringLiteral("/c.jpg") }, DISK_TYPE_SDISK);
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 2);
    QCOMPARE(db.getListCount(DISK_TYPE_SDISK), 1);
    // A disk without rows counts 0; -1 is kept for a database that cannot be asked.
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK8), 0);

    QVERIFY(db.deleteMediaList(DISK_TYPE_UDISK));
    QCOMPARE(db.getListCount(DISK_TYPE_UDISK), 0);
    QCOMPARE(db.getListCount(DISK_TYPE_SDISK), 1);
}

void tst_MediaDatabase::writeOperationsNeedWriteMode()
{
    {
        MediaDatabase writer(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
        appendOnWorker(writer, { QStringLiteral("a.mp3") }, { QStringLiteral("/a.mp3") }, DISK_TYPE_UDISK);
    }
    MediaDatabase reader(MEDIA_FILE_MUSIC, MediaDatabase::DB_READ);
    QVERIFY(!reader.deleteMediaList(DISK_TYPE_UDISK));
    // The append is made on a proper worker thread, so it is the read mode alone that keeps the
    // row out. The count of 1 below is the writer's row.
    appendOnWorker(reader, { QStringLiteral("b.mp3") }, { QStringLiteral("/b.mp3") }, DISK_TYPE_UDISK);
    QCOMPARE(reader.getListCount(DISK_TYPE_UDISK), 1);
}

void tst_MediaDatabase::busyDatabaseFailsWithCode()
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dbPath(QStringLiteral("MusicFileList"))).constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    takeLog();
    QVERIFY(!db.deleteMediaList(DISK_TYPE_UDISK));
    const QStringList log = takeLog();
    // The delete logs 19 retries before it gives up, followed by one last message with the
    // statement, the SQLite code 5 (busy) and the used-up retry counter.
    QCOMPARE(log.filter(QStringLiteral("sql is lock or busy, retry")).size(), 19);
    QVERIFY2(log.last().contains(QLatin1String("delete from MusicFileList where device = 3\" 5"))
                 && log.last().contains(QLatin1String("retryCount: -1")),
             qPrintable(log.last()));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The lock is gone and the same connection works again. The table is empty, so deleting no
    // rows counts as success too.
    QVERIFY(db.deleteMediaList(DISK_TYPE_UDISK));
}

// The escape character is the slash, put in front of each special character and of the slash
// itself.
void tst_MediaDatabase::escapeString_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The slash becomes two and the quote gets one. Were the slashes doubled after the quote had
    // been escaped, the result would be "a//b//'c", so the slash has to be handled first or
    // everything in a single pass.
    QTest::newRow("slash and quote") << QStringLiteral("a/b'c") << QStringLiteral("a//b/'c");
    QTest::newRow("percent underscore") << QStringLiteral("50%_x") << QStringLiteral("50/%/_x");
    QTest::newRow("brackets") << QStringLiteral("[a](b)&") << QStringLiteral("/[a/]/(b/)/&");
    QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("abc");
}

void tst_MediaDatabase::escapeString()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(getSqlEscapeString(input), expected);
}

QTEST_GUILESS_MAIN(tst_MediaDatabase)

#include "tst_MediaDatabase.moc"
