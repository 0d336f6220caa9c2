/*
 * Keeps rows of file name, path and device in one SQLite file per media kind, and keeps that file
 * in step with the record of scanned disks. Constructing a write-mode object checks the file,
 * replaces a damaged one and creates a missing table with its index; a read-mode object just opens
 * it. appendMediaList() adds a batch as one transaction, while getMediaList() reads through a
 * connection of its own and returns rows of disks being scanned or already scanned. Removing a
 * damaged file also drops the disk record and raises a process-wide counter, under one static
 * lock.
 */
#include "MediaDatabase.h"

#include "SmartMutex.h"
#include "ZovRoot.h"
#include "ZovThread.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <atomic>

namespace {

const int kDeleteAttempts = 10;
const int kDeleteRetrySleepMs = 50;
const int kSqliteCorrupt = 11;

// Removes a file with up to 10 attempts, 50 ms apart; returns 10 minus the
// failed attempts (10 when there was no file).
int removeFileWithRetries(const QString &path)
{
    // Success at the first attempt gives 10, at the third gives 8; ten failures give 0 after about
    // 500 ms of sleeping in the calling thread.
    int left = kDeleteAttempts;
    if (!QFile::exists(path))
        return left;
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        // A file that something else removed in the meantime counts as a success too.
        if (QFile::remove(path) || !QFile::exists(path))
            break;
        --left;
        QThread::msleep(kDeleteRetrySleepMs);
    }
    return left;
}

// Raised under diskIdentifyLock(), but removedDbFileCount() reads it without taking that lock
// itself, hence the atomic.
std::atomic<int> s_removedDbFiles { 0 };

// Caller holds MediaDatabase::diskIdentifyLock().
void removeDiskIdentify()
{
    // Removed with a file call: the path never goes through a shell.
    const QString path = FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DiskIdentify.config"));
    const int left = removeFileWithRetries(path);
    qDebug() << "Delete DiskIndentify" << path << left;
}

} // namespace

QString getSqlEscapeString(QString text)
{
    // The slash is the escape character and must be doubled first: done later, it would double the
    // slashes added below. "a_b/c" becomes "a_b//c" here and "a/_b//c" at the end.
    text.replace(QLatin1String("/"), QLatin1String("//"));
    text.replace(QLatin1String("'"), QLatin1String("/'"));
    text.replace(QLatin1String("["), QLatin1String("/["));
    text.replace(QLatin1String("]"), QLatin1String("/]"));
    text.replace(QLatin1String("%"), QLatin1String("/%"));
    text.replace(QLatin1String("&"), QLatin1String("/&"));
    text.replace(QLatin1String("_"), QLatin1String("/_"));
    text.replace(QLatin1String("("), QLatin1String("/("));
    text.replace(QLatin1String(")"), QLatin1String("/)"));
    return text;
}

MediaDatabase::MediaDatabase(MediaFileType type, DBOPT option)
    : m_option(option)
    , m_fileType(type)
{
    m_tableName = FileSystemService::GetTableNameFromMediaFileType(type);
    // Without a table name the path stays empty, and initTable(), deleteMediaList() and
    // getListCount() return early.
    if (!m_tableName.isEmpty())
        m_dbPath = ZovPath(QStringLiteral("/data/zovcfg/")) + QStringLiteral("%1.sqlite").arg(m_tableName);
    initDatabase();
}

MediaDatabase::~MediaDatabase()
{
    m_db.closeDatabase();
}

MediaFileType MediaDatabase::getMediaFileType() const
{
    return m_fileType;
}

// Runs once, from the constructor. A damaged file is closed, deleted and opened anew; the new file
// has no table, so the same pass goes on to create it.
void MediaDatabase::initDatabase()
{
    bool opened = m_db.openDatabase(m_dbPath);
    if (!isWriteMode() || !opened)
        return;

    const SqliteDatabase::Integrity integrity = m_db.checkIntegrity();
    if (integrity == SqliteDatabase::Integrity::Damaged) {
        m_db.closeDatabase();
        deleteBadDbFile();
        opened = m_db.openDatabase(m_dbPath);
    }
    if (integrity == SqliteDatabase::Integrity::Unknown) {
        // Most likely another scan's connection holding its lock past the
        // retries: the file and its rows stay. Its table cannot be looked
        // up now either; whoever writes the file has created it.
        qWarning() << "integrity check not run, database kept:" << m_dbPath;
    } else if (!hasTable(m_tableName)) {
        // A table about to be created holds no rows, so a disk record left over from before would
        // name disks as scanned whose files are not listed.
        deleteDiskIdentify();
        initTable();
    }
    // SQLite keeps this setting per connection and not in the file, so it is made on each
    // write-mode open.
    if (opened)
        m_db.execSql(QStringLiteral("pragma synchronous = normal;"));
}

// False also means a closed connection or a failed query, not just a missing table. The caller
// therefore skips this check when the integrity result is Unknown. The name is compared with its
// exact case.
bool MediaDatabase::hasTable(const QString &name)
{
    if (!m_db.isOpen())
        return false;
    QList<QStringList> rows;
    if (m_db.fetchSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"), rows) != 0)
        return false;
    for (const QStringList &row : qAsConst(rows)) {
        if (!row.isEmpty() && row.first() == name)
            return true;
    }
    return false;
}

void MediaDatabase::initTable()
{
    if (!isWriteMode() || m_tableName.isEmpty())
        return;
    // SQLite takes this setting without a rebuild only before the first table exists, so it has to
    // precede the CREATE TABLE.
    m_db.execSql(QStringLiteral("PRAGMA auto_vacuum = 1;"));
    // The column order matters: appendMediaList() inserts by position, with NULL first so that
    // SQLite assigns the id. The integer type of the device column turns the quoted number of an
    // insert back into an integer.
    const int tableRc = m_db.execSql(
        QStringLiteral("CREATE TABLE '%1' (id INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, "
                       "'filename' VARCHAR(255), 'filepath' VARCHAR(512), 'device' int(4));").arg(m_tableName));
    qDebug() << "Create Table" << tableRc;
    const int indexRc = m_db.execSql(
        QStringLiteral("create index device_index_%1 on %1(device);").arg(m_tableName));
    qDebug() << "Create Index" << indexRc;
}

QMutex &MediaDatabase::diskIdentifyLock()
{
    // The mutex is not recursive: code that already holds it must call removeDiskIdentify(), since
    // deleteDiskIdentify() would lock again and hang.
    static QMutex lock;
    return lock;
}

int MediaDatabase::removedDbFileCount()
{
    return s_removedDbFiles;
}

void MediaDatabase::deleteDiskIdentify()
{
    QMutexLocker lock(&diskIdentifyLock());
    removeDiskIdentify();
}

void MediaDatabase::deleteBadDbFile()
{
    if (!isWriteMode())
        return;
    qDebug() << "deleteBadDbFile";
    // The connection has to be closed before its file is removed. Nothing here opens it again;
    // only initDatabase() does.
    m_db.closeDatabase();
    // The record and the file go together: a scan that finishes meanwhile
    // sees the count changed and records no disk whose rows went with it.
    QMutexLocker lock(&diskIdentifyLock());
    ++s_removedDbFiles;
    removeDiskIdentify();
    if (QFile::exists(m_dbPath)) {
        const int left = removeFileWithRetries(m_dbPath);
        qDebug() << "Delete Bad DB" << m_dbPath << left;
    }
}

bool MediaDatabase::deleteMediaList(DiskDeviceType device)
{
    if (!isWriteMode() || m_tableName.isEmpty() || !m_db.isOpen())
        return false;
    SmartMutex lock;
    lock.setMutex(&m_mutex);
    // Success means the statement ran; a device without rows also returns true.
    return m_db.execSql(QStringLiteral("delete from %1 where device = %2")
                            .arg(m_tableName).arg(int(device))) == 0;
}

// Returns -1 when the number cannot be had, so that 0 keeps its meaning of a device with no files.
int MediaDatabase::getListCount(DiskDeviceType device)
{
    if (m_tableName.isEmpty() || !m_db.isOpen())
        return -1;
    QList<QStringList> rows;
    if (m_db.fetchSql(QStringLiteral("select count(*) from %1 where device = %2")
                          .arg(m_tableName).arg(int(device)), rows) != 0)
        return -1;
    if (rows.isEmpty() || rows.first().isEmpty())
        return -1;
    bool ok = false;
    const int count = rows.first().first().toInt(&ok);
    return ok ? count : -1;
}

bool MediaDatabase::getMediaList(QList<QStringList> &result)
{
    return getMediaList(result, 0);
}

bool MediaDatabase::getMediaList(QList<QStringList> &result, int id)
{
    // Cleared before anything can fail: a false return leaves the caller with an empty list, not
    // the rows of an earlier call.
    result.clear();
    SqliteDatabase reader;
    if (!reader.openDatabase(m_dbPath))
        return false;

    SmartMutex lock;
    lock.setMutex(&m_mutex);

    QStringList devices;
    const QList<DiskDeviceType> mounted = FileSystemService::GetMounteDiskTypes();
    for (DiskDeviceType type : mounted) {
        const DiskDeviceStatus status = FileSystemService::GetDiskDeviceStatus(type);
        if (status == DISK_STATUS_SCANNING || status == DISK_STATUS_SCANNED)
            devices.append(QString::number(int(type)));
    }
    // No disk in a fitting state gives false, like a failed query; a query that runs but finds
    // nothing gives true and an empty list.
    if (devices.isEmpty())
        return false;

    QList<QStringList> rows;
    // The id bound lets a caller fetch just the rows added since the last one it saw. Ids start at
    // 1, so 0 asks for all rows of these devices.
    const QString sql = QStringLiteral("select * from %1 where device in (%2) and id > %3")
                            .arg(m_tableName, devices.join(QLatin1Char(',')), QString::number(id));
    if (reader.fetchSql(sql, rows) != 0)
        return false;
    result = rows;
    return true;
}

bool MediaDatabase::appendMediaList(QList<QString> &names, QList<QString> &paths, DiskDeviceType device)
{
    // The cast gives null in a thread that is not a ZovThread; the interrupt flag polled below
    // exists only there.
    auto *thread = qobject_cast<ZovThread *>(QThread::currentThread());
    if (!isWriteMode() || !thread || !m_db.isOpen())
        return false;
    if (thread->isInterrupted()) {
        qDebug() << "Thread interrupted!";
        return true;
    }

    SmartMutex lock;
    lock.setMutex(&m_mutex);

    m_db.execSql(QStringLiteral("BEGIN"));
    const QString insert = QStringLiteral("insert into ") + m_tableName
                           + QStringLiteral(" values(NULL, '%q', '%q', '%q')");
    const QString deviceText = QString::number(int(device));
    // Names and paths are paired by index; surplus entries of the longer list are ignored.
    const int count = qMin(names.size(), paths.size());
    bool stored = true;
    for (int i = 0; i < count; ++i) {
        if (thread->isInterrupted()) {
            qDebug() << "Thread interrupted!";
            break;
        }
        const int rc = m_db.execSql(insert, names.at(i), paths.at(i), deviceText);
        if (rc == kSqliteCorrupt) {
            qWarning() << "Insert sql failed, The database disk image is malformed";
            // This closes the connection and removes the whole file, earlier batches included, so
            // there is no transaction left to end. Later calls on this object fail the isOpen()
            // check.
            deleteBadDbFile();
            return false;
        }
        // A busy database has had its retries: the row is not written.
        if (rc != 0)
            stored = false;
    }
    // Asked again after the loop: an interrupt that arrives after the last insert still discards
    // the whole batch.
    if (thread->isInterrupted()) {
        m_db.execSql(QStringLiteral("ROLLBACK"));
    } else if (m_db.execSql(QStringLiteral("COMMIT")) != 0) {
        // A COMMIT that failed leaves the transaction open and its locks held.
        m_db.execSql(QStringLiteral("ROLLBACK"));
        stored = false;
    }
    return stored;
}
