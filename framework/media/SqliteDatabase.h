#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// Row callback of fetchSql: appends one QStringList per row to the
// QList<QStringList> passed as the first argument.
int callback(void *result, int columnCount, char **values, char **names);

// One SQLite connection with a retry policy for a busy or locked database:
// up to 20 attempts, 100 ms apart.
class SqliteDatabase
{
public:
    SqliteDatabase();
    ~SqliteDatabase();

    bool isOpen() const;
    bool openDatabase(const QString &path);
    void closeDatabase();

    int execSql(const QString &sql);
    // The format's %q conversions quote the three values (sqlite3_mprintf).
    int execSql(const QString &format, QString arg1, QString arg2, QString arg3);
    int fetchSql(const QString &sql, QList<QStringList> &result);

    // "pragma integrity_check;" answered "ok".
    bool isValidaDB();

    // What the integrity check tells about the file: Damaged when SQLite
    // found it damaged or the check could not run on it; Unknown while
    // another connection holds it (busy, locked) or none is open.
    enum class Integrity {
        Ok,
        Damaged,
        Unknown,
    };
    Integrity checkIntegrity();

private:
    sqlite3 *m_db = nullptr;
    QString m_path;

    Q_DISABLE_COPY(SqliteDatabase)
};
