/*
 * Wraps one SQLite handle and runs statements on it, waiting out locks held by other connections.
 * openDatabase must succeed first; without a handle the statement methods return -1. Otherwise
 * they return 0 on success or an SQLite result code, sleeping and retrying only on busy or locked.
 * Rows travel from sqlite3_exec through callback into the caller's list, and the integrity check
 * is built on that same path.
 */
#include "SqliteDatabase.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QThread>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcZovMediaDatabase, "zov.media.database", QtInfoMsg)

namespace {

const int kMaxAttempts = 20;
const int kRetrySleepMs = 100;

bool isBusy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

} // namespace

// A NULL column becomes a null QString, so each row keeps columnCount fields. Returning 0 lets
// sqlite3_exec go on; a non-zero value would abort the statement.
int callback(void *result, int columnCount, char **values, char **)
{
    auto *rows = static_cast<QList<QStringList> *>(result);
    QStringList row;
    row.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i)
        row.append(values[i] ? QString::fromLocal8Bit(values[i]) : QString());
    rows->append(row);
    return 0;
}

SqliteDatabase::SqliteDatabase() = default;

SqliteDatabase::~SqliteDatabase()
{
    closeDatabase();
}

bool SqliteDatabase::isOpen() const
{
    return m_db != nullptr;
}

bool SqliteDatabase::openDatabase(const QString &path)
{
    closeDatabase();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open(path.toLocal8Bit().constData(), &db);
    if (rc != SQLITE_OK) {
        qCWarning(lcZovMediaDatabase) << "cannot open database" << path << rc << (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // sqlite3_open can hand back a handle even when it fails, and that handle must still be
        // closed; closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    return true;
}

void SqliteDatabase::closeDatabase()
{
    if (!m_db)
        return;
    m_path.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Blocks the calling thread while it retries: 20 attempts have 19 sleeps of 100 ms between them,
// about 1.9 s besides the time spent in SQLite.
int SqliteDatabase::execSql(const QString &sql)
{
    if (!m_db)
        return -1;
    const QByteArray text = sql.toLocal8Bit();
    int rc = SQLITE_OK;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return 0;
        if (!isBusy(rc) || attempt == kMaxAttempts) {
            qWarning() << "execSql" << sql << rc << sqlite3_errmsg(m_db)
                       << "retryCount:" << (isBusy(rc) ? -1 : kMaxAttempts - attempt);
            return rc;
        }
        qDebug() << "sql is lock or busy, retry" << attempt;
        QThread::msleep(kRetrySleepMs);
    }
    return rc;
}

int SqliteDatabase::execSql(const QString &format, QString arg1, QString arg2, QString arg3)
{
    if (!m_db)
        return -1;
    const QByteArray fmt = format.toLocal8Bit();
    const QByteArray a1 = arg1.toLocal8Bit();
    const QByteArray a2 = arg2.toLocal8Bit();
    const QByteArray a3 = arg3.toLocal8Bit();
    int rc = SQLITE_OK;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // The text is built anew for each attempt and released with sqlite3_free right after use,
        // since sqlite3_mprintf allocates it.
        char *sql = sqlite3_mprintf(fmt.constData(), a1.constData(), a2.constData(), a3.constData());
        if (!sql) {
            qWarning() << "execSql" << format << 1 << "sqlite3_mprintf failed" << "retryCount:" << kMaxAttempts - attempt;
            return 1;
        }
        rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
        if (rc == SQLITE_OK)
            return 0;
        if (!isBusy(rc) || attempt == kMaxAttempts) {
            qWarning() << "execSql" << format << rc << sqlite3_errmsg(m_db)
                       << "retryCount:" << (isBusy(rc) ? -1 : kMaxAttempts - attempt);
            return rc;
        }
        qDebug() << "sql is lock or busy, retry" << attempt;
        QThread::msleep(kRetrySleepMs);
    }
    return rc;
}

// Appends to result and keeps what it already held. The size taken before each attempt marks where
// that attempt's rows begin: with 3 old rows and 2 fetched before a lock, the list is cut back to
// 3 before the retry.
int SqliteDatabase::fetchSql(const QString &sql, QList<QStringList> &result)
{
    if (!m_db)
        return -1;
    const QByteArray text = sql.toLocal8Bit();
    int rc = SQLITE_OK;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const int before = result.size();
        rc = sqlite3_exec(m_db, text.constData(), callback, &result, nullptr);
        if (rc == SQLITE_OK)
            return 0;
        if (!isBusy(rc) || attempt == kMaxAttempts) {
            qWarning() << "fetchSql" << sql << rc << sqlite3_errmsg(m_db)
                       << "retryCount:" << (isBusy(rc) ? -1 : kMaxAttempts - attempt);
            return rc;
        }
        // Rows of a statement that then met the lock are fetched again.
        while (result.size() > before)
            result.removeLast();
        QThread::msleep(kRetrySleepMs);
        qDebug() << "sql is lock or busy, retry" << attempt;
    }
    return rc;
}

// False also covers Integrity::Unknown, so it does not prove damage.
bool SqliteDatabase::isValidaDB()
{
    return checkIntegrity() == Integrity::Ok;
}

SqliteDatabase::Integrity SqliteDatabase::checkIntegrity()
{
    QList<QStringList> rows;
    const int rc = fetchSql(QStringLiteral("pragma integrity_check;"), rows);
    if (rc == 0) {
        const bool ok = !rows.isEmpty() && !rows.first().isEmpty() && rows.first().first() == QLatin1String("ok");
        return ok ? Integrity::Ok : Integrity::Damaged;
    }
    // Only a file another connection holds is left alone; a check that
    // cannot run for any other reason (a format or I/O error) would fail
    // on every start, so the file counts as damaged.
    const int primary = rc & 0xff;
    // The low byte of a result holds the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff
    // is 5, SQLITE_BUSY. The -1 for no connection is tested separately, as its low byte, 255,
    // matches neither code.
    if (rc < 0 || primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Integrity::Unknown;
    return Integrity::Damaged;
}
