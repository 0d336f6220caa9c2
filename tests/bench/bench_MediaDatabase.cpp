// Figures for the media database: 10,000 files appended the way the media
// scanner does it (a ZovThread, batches of 30 files, one transaction per
// batch), beside a plain SQLite bulk insert of the same rows in one
// transaction with one prepared statement.
//
//   scripts/bench.sh bench_MediaDatabase [folder] [files] [batch]
//
// The folder (default: a temporary one) stands in for the root of the unit;
// the database lands in <folder>/data/zovcfg/. Each commit of the scan path
// syncs at "synchronous = normal", so the disk sets the pace.
#include "BenchWrapper.h"
#include "MediaDatabase.h"
#include "ZovRoot.h"
#include "ZovThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// main() fills the fields before the thread starts and leaves them alone until wait() has
// returned, so they need no lock. The database is borrowed from main()'s stack, where it is
// declared ahead of the job.
class ScanJob : public QObject
{
    Q_OBJECT

public:
    MediaDatabase *db = nullptr;
    QStringList names;
    QStringList paths;
    int batch = 30;

public slots:
    void run()
    {
        // mid() cuts the last batch short by itself: 10,000 names in batches of 30 make 333 full
        // calls and one of 10. Both lists are cut at the same start, so equal positions in n and p
        // stay the same file.
        for (int start = 0; start < names.size(); start += batch) {
            QStringList n = names.mid(start, batch);
            QStringList p = paths.mid(start, batch);
            db->appendMediaList(n, p, DISK_TYPE_UDISK);
        }
    }
};

// Returns the seconds from just before BEGIN to just after COMMIT. Creating the file, table and
// index stays outside the clock; preparing the statement is inside it.
double plainBulkInsert(const QString &path, const QStringList &names, const QStringList &paths)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // SQLite switches a new database to auto-vacuum only before its first table exists, so this
    // comes ahead of CREATE TABLE.
    sqlite3_exec(db, "PRAGMA auto_vacuum = 1;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE 'Plain' (id INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, "
                     "'filename' VARCHAR(255), 'filepath' VARCHAR(512), 'device' int(4));", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "create index device_index_Plain on Plain(device);", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "pragma synchronous = normal;", nullptr, nullptr, nullptr);

    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "insert into Plain values(NULL, ?, ?, ?)", -1, &stmt, nullptr);
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray n = names.at(i).toLocal8Bit();
        const QByteArray p = paths.at(i).toLocal8Bit();
        // The byte arrays die at the end of each pass while bindings outlast sqlite3_reset(),
        // hence SQLITE_TRANSIENT, which makes SQLite take its own copy.
        sqlite3_bind_text(stmt, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, p.constData(), p.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, 3);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    // sqlite3_close() refuses a connection that still has an open statement, so the statement goes
    // first.
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = clock.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_MediaDatabase"))
        return 2;
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (folder.isEmpty())
        folder = temp.path();   // never the unit's own /data
    const int files = argc > 2 ? atoi(argv[2]) : 10000;
    const int batch = argc > 3 ? atoi(argv[3]) : 30;
    qputenv("ZOV_ROOT", QFile::encodeName(folder));
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg")));
    // Rows left by an earlier run in the same folder would otherwise count as stored by this one.
    QFile::remove(ZovPath(QStringLiteral("/data/zovcfg/MusicFileList.sqlite")));

    QStringList names;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // Each name holds an apostrophe, which an SQL text literal has to double but a bound
        // parameter takes as it is. File 25 becomes "Track 00025 - Artist's Song.mp3" in "Album
        // 2", since 25 / 12 is 2.
        const QString name = QStringLiteral("Track %1 - Artist's Song.mp3").arg(i, 5, 10, QLatin1Char('0'));
        names << name;
        paths << QStringLiteral("/media/udisk/p1/Music/Album %1/").arg(i / 12) + name;
    }

    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    ScanJob job;
    job.db = &db;
    job.names = names;
    job.paths = paths;
    job.batch = batch;
    ZovThread thread;
    thread.connectRunMeoth(&job, SLOT(run()));
    QElapsedTimer clock;
    clock.start();
    // The clock spans start() to the return of wait(), so starting and ending the thread count as
    // scan time.
    thread.start();
    thread.wait();
    const double scanSeconds = clock.nsecsElapsed() / 1e9;
    const int stored = db.getListCount(DISK_TYPE_UDISK);

    const double plainSeconds =
        plainBulkInsert(ZovPath(QStringLiteral("/data/zovcfg/Plain.sqlite")), names, paths);

    std::printf("folder: %s\n", qPrintable(folder));
    std::printf("files: %d, batch: %d, rows stored by the scan path: %d\n", files, batch, stored);
    std::printf("scan path (ZovThread, %d-file transactions, %%q statements): %8.3f s  %10.0f rows/s\n", batch,
                scanSeconds, files / scanSeconds);
    std::printf("plain SQLite (one transaction, prepared statement):      %8.3f s  %10.0f rows/s\n", plainSeconds,
                files / plainSeconds);
    // Above 1 the plain insert was faster: 4 s for the scan path against 0.5 s prints 8.0.
    std::printf("ratio plain / scan path: %.1f\n", scanSeconds / plainSeconds);
    return stored == files ? 0 : 1;
}

#include "bench_MediaDatabase.moc"
