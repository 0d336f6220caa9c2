#pragma once

#include "FileSystemService.h"
#include "SqliteDatabase.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// Text escape of the old LIKE helper; not for building SQL (use %q or
// bound values).
QString getSqlEscapeString(QString text);

// The media files found on the removable disks for one media kind: one
// SQLite file "<table>.sqlite" in the user-data folder with one table.
// A write-mode object checks and, where needed, rebuilds the file when it
// is built; rows are appended only from a ZovThread, in one transaction
// per batch.
class MediaDatabase
{
public:
    enum DBOPT {
        DB_READ  = 0,
        DB_WRITE = 1,
    };

    MediaDatabase(MediaFileType type, DBOPT option);
    ~MediaDatabase();

    MediaFileType getMediaFileType() const;

    bool deleteMediaList(DiskDeviceType device);
    int getListCount(DiskDeviceType device);
    bool getMediaList(QList<QStringList> &result, int id);
    bool getMediaList(QList<QStringList> &result);
    // False when rows of the batch may be missing: an insert or the COMMIT
    // failed (other than on a busy or locked database), the file is
    // damaged or the connection closed; also for a read-mode object or a
    // caller that is not a ZovThread. An interrupted batch is no failure.
    bool appendMediaList(QList<QString> &names, QList<QString> &paths, DiskDeviceType device);

    // Public: the main program also drops the scanned-disk record.
    void deleteDiskIdentify();

    // "DiskIdentify.config", the main program's record of the disks it has
    // scanned: every read, write and removal of it holds this lock.
    static QMutex &diskIdentifyLock();
    // Damaged database files removed so far; it changes under
    // diskIdentifyLock(). Rows written before a change may have gone with
    // the file, also those of a connection that stayed open.
    static int removedDbFileCount();

private:
    void initDatabase();
    bool hasTable(const QString &name);
    void initTable();
    void deleteBadDbFile();
    bool isWriteMode() const { return m_option == DB_WRITE; }

    DBOPT m_option;
    QMutex m_mutex;
    QString m_tableName;
    QString m_dbPath;
    MediaFileType m_fileType;
    SqliteDatabase m_db;

    Q_DISABLE_COPY(MediaDatabase)
};
