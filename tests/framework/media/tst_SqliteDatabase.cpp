/*
 * Exercises SqliteDatabase on real files in a temporary folder: opening, return codes, quoting of
 * values, the integrity check and the retry loop for a locked database. Each run starts with a
 * path that has no file and with an emptied log, both prepared by init(). The lock tests open a
 * second, raw sqlite3 connection to hold an exclusive lock, then judge the retries by return code,
 * elapsed time and captured log lines.
 */
#include "SqliteDatabase.h"
#include "LogCapture.h"
#include "ZovTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <thread>

namespace {

// Also called just to discard what was logged so far, so that later counts cover one step alone.
QStringList takeLog()
{
    return LogCapture::take();
}

} // namespace

class tst_SqliteDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void openCreatesFileAndCloses();
    void openFailsInMissingFolder();
    void closedConnectionGivesMinusOne();
    void execAndFetchRows();
    void formatQuotesValues_data();
    void formatQuotesValues();
    void syntaxErrorGivesCode();
    void integrityCheck_data();
    void integrityCheck();
    void busyGivesUpAfterTwentyAttempts();
    void busyRetriesUntilLockReleased();

private:
    LogCapture m_log;
    // Removes the folder with the database files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_SqliteDatabase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log.install(LogCapture::ForwardAll);
}

void tst_SqliteDatabase::cleanupTestCase()
{
}

void tst_SqliteDatabase::init()
{
    // Data rows of one function share this name, so the file left by the previous row has to be
    // removed before the next.
    m_path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    QFile::remove(m_path);
    takeLog();
}

void tst_SqliteDatabase::openCreatesFileAndCloses()
{
    SqliteDatabase db;
    QVERIFY(!db.isOpen());
    QVERIFY(db.openDatabase(m_path));
    QVERIFY(db.isOpen());
    QVERIFY(QFile::exists(m_path));
    db.closeDatabase();
    QVERIFY(!db.isOpen());
    // Closing a second time must be harmless.
    db.closeDatabase();
    QVERIFY(!db.isOpen());
}

void tst_SqliteDatabase::openFailsInMissingFolder()
{
    SqliteDatabase db;
    // SQLite creates a missing file but not the folders leading to it.
    QVERIFY(!db.openDatabase(m_dir.filePath(QStringLiteral("no/such/folder/x.sqlite"))));
    QVERIFY(!db.isOpen());
}

void tst_SqliteDatabase::closedConnectionGivesMinusOne()
{
    SqliteDatabase db;
    QList<QStringList> rows;
    // SQLite's own result codes are not negative, so -1 cannot be confused with an error from the
    // library.
    QCOMPARE(db.execSql(QStringLiteral("select 1")), -1);
    QCOMPARE(db.execSql(QStringLiteral("select '%q'"), QStringLiteral("a"), QString(), QString()), -1);
    QCOMPARE(db.fetchSql(QStringLiteral("select 1"), rows), -1);
    QVERIFY(!db.isValidaDB());
}

void tst_SqliteDatabase::execAndFetchRows()
{
    SqliteDatabase db;
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.execSql(QStringLiteral("create table t (a, b)")), 0);
    QCOMPARE(db.execSql(QStringLiteral("insert into t values (1, 'x'), (2, NULL)")), 0);
    QList<QStringList> rows;
    // fetchSql() appends to the list it is given: one row kept plus two fetched makes three.
    rows.append(QStringList { QStringLiteral("kept") });
    QCOMPARE(db.fetchSql(QStringLiteral("select a, b from t order by a"), rows), 0);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringList { QStringLiteral("kept") });
    QCOMPARE(rows.at(1), (QStringList { QStringLiteral("1"), QStringLiteral("x") }));
    QCOMPARE(rows.at(2).at(0), QStringLiteral("2"));
    // An SQL NULL arrives as a null QString, which isNull() tells apart from an empty text.
    QVERIFY(rows.at(2).at(1).isNull());
}

void tst_SqliteDatabase::formatQuotesValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("song.mp3");
    QTest::newRow("single quote") << QStringLiteral("it's.mp3");
    // Pasted in unquoted, this value would close the string and run a second statement. It must
    // come back as plain text.
    QTest::newRow("statement in a name") << QStringLiteral("x'); drop table t; --");
    QTest::newRow("non-ascii") << QStringLiteral("Lied \u00fc\u00e4 \u4e2d.mp3");
}

void tst_SqliteDatabase::formatQuotesValues()
{
    QFETCH(QString, value);
    SqliteDatabase db;
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.execSql(QStringLiteral("create table t (a, b, c)")), 0);
    // %q doubles single quotes, turning it's into it''s, but adds none around the value, so the
    // format itself carries them.
    QCOMPARE(db.execSql(QStringLiteral("insert into t values('%q', '%q', '%q')"), value, value + value,
                        QStringLiteral("3")), 0);
    QList<QStringList> rows;
    QCOMPARE(db.fetchSql(QStringLiteral("select a, b, c from t"), rows), 0);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), (QStringList { value, value + value, QStringLiteral("3") }));
}

void tst_SqliteDatabase::syntaxErrorGivesCode()
{
    SqliteDatabase db;
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.execSql(QStringLiteral("selec nothing")), SQLITE_ERROR);
    const QString line = takeLog().join(QLatin1Char('\n'));
    // The counter stands at 19 after the first of twenty attempts, so an error other than a lock
    // ends the loop at once without a retry.
    QVERIFY2(line.contains(QLatin1String("execSql")) && line.contains(QLatin1String("retryCount: 19")),
             qPrintable(line));
}

void tst_SqliteDatabase::integrityCheck_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    // With empty content no file is written, and openDatabase() creates a new one.
    QTest::newRow("new file") << QByteArray() << true;
    QTest::newRow("not a database") << QByteArray(8192, 'x') << false;
}

void tst_SqliteDatabase::integrityCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    if (!content.isEmpty()) {
        // The QFile is closed at the end of this block, so its bytes are on file before the
        // database is opened.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SqliteDatabase db;
    // Opening succeeds even for 8192 bytes of 'x', since SQLite does not read the file until it is
    // first needed. The integrity check is what finds it out.
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.isValidaDB(), valid);
}

void tst_SqliteDatabase::busyGivesUpAfterTwentyAttempts()
{
    SqliteDatabase db;
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.execSql(QStringLiteral("create table t (a)")), 0);

    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &holder), SQLITE_OK);
    // An exclusive transaction takes its lock at once and keeps other connections from reading as
    // well as writing, so the fetch further down is refused too.
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    takeLog();

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(db.execSql(QStringLiteral("insert into t values (1)")), SQLITE_BUSY);
    // Twenty attempts have 19 pauses of 100 ms between them, about 1900 ms, and the limit of 1800
    // leaves some slack.
    QVERIFY2(clock.elapsed() >= 1800, "20 attempts 100 ms apart");
    const QStringList log = takeLog();
    // The last attempt is followed by no retry, so there are 19 messages for twenty attempts. The
    // final counter of -1 shows that the loop ran out.
    QCOMPARE(log.filter(QStringLiteral("sql is lock or busy, retry")).size(), 19);
    QVERIFY(log.last().startsWith(QLatin1String("execSql")));
    QVERIFY2(log.last().contains(QLatin1String("retryCount: -1")), qPrintable(log.last()));

    QList<QStringList> rows;
    QCOMPARE(db.fetchSql(QStringLiteral("select * from t"), rows), SQLITE_BUSY);
    QVERIFY(takeLog().last().contains(QLatin1String("retryCount: -1")));

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

void tst_SqliteDatabase::busyRetriesUntilLockReleased()
{
    SqliteDatabase db;
    QVERIFY(db.openDatabase(m_path));
    QCOMPARE(db.execSql(QStringLiteral("create table t (a)")), 0);

    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &holder), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Lets go of the lock after 300 ms, which is around three retries and well within the roughly
    // two seconds the loop lasts. The main thread leaves holder alone until the join.
    std::thread releaser([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    });
    const int rc = db.execSql(QStringLiteral("insert into t values ('%q')"), QStringLiteral("v"), QString(),
                              QString());
    // Joined before holder is closed, because the thread still uses it, and before any check: a
    // failing QCOMPARE returns early, and destroying a thread that was not joined ends the
    // program.
    releaser.join();
    sqlite3_close(holder);
    QCOMPARE(rc, 0);
    // At least one retry must have been logged, which proves that the insert met the lock and did
    // not simply run after it was gone.
    QVERIFY(!takeLog().filter(QStringLiteral("sql is lock or busy, retry")).isEmpty());
    QList<QStringList> rows;
    QCOMPARE(db.fetchSql(QStringLiteral("select a from t"), rows), 0);
    QCOMPARE(rows, (QList<QStringList> { QStringList { QStringLiteral("v") } }));
}

QTEST_GUILESS_MAIN(tst_SqliteDatabase)

#include "tst_SqliteDatabase.moc"
