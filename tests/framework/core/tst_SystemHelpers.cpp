/*
 * Runs the system helpers against real files below the test root, real child processes and
 * scripted fake tools, then looks for what they leave behind: file contents, open descriptors,
 * zombies, recorded calls. Some helpers keep state for the whole process, namely versions once
 * read, the reboot lock count and a reboot once requested, so the order of cases and of the calls
 * inside them matters. init() and cleanup() reset just the recorded calls, PATH and the time limit
 * cap.
 */
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "WriterlessFifo.h"
#include "ZovTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// qemu-user runs posix_spawnp()'s vfork-like child as a plain fork, so the
// error of its failed exec never reaches the caller.
#define SPAWN_ERROR_LOST "qemu-user loses posix_spawnp's exec error (the child just ends with 127)"

namespace {

// Our standard input, while it lives, is a pipe nobody writes to or closes:
// a child that read ours would wait on it.
class OpenPipeOnStdin
{
public:
    // The read end of a new pipe takes the place of descriptor 0. If pipe() fails, both members
    // stay -1 and the destructor has nothing to undo.
    OpenPipeOnStdin()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        m_saved = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        // The write end has to stay open: once it is closed, a child reading our input would see
        // its end at once and the test could not tell the difference.
        m_writer = ends[1];
    }
    ~OpenPipeOnStdin()
    {
        // Puts the former standard input back first, which also drops the last read end of the
        // pipe held here.
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        }
        if (m_writer >= 0)
            ::close(m_writer);
    }
    // A copy would restore and close the same descriptors a second time.
    OpenPipeOnStdin(const OpenPipeOnStdin &) = delete;
    OpenPipeOnStdin &operator=(const OpenPipeOnStdin &) = delete;

private:
    int m_saved = -1;
    int m_writer = -1;
};

} // namespace

// Qt Test runs the slots in the order declared here. rebootLock() has to stay ahead of
// flashToolLeftToEnd() and processLeftToEnd(), because its first check needs a process in which no
// reboot has been requested yet.
class tst_SystemHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void appVersion_data();
    void appVersion();
    void systemVersionText_data();
    void systemVersionText();
    void systemVersionFromKernelAndFactoryFiles();
    void hardwareInfo_data();
    void hardwareInfo();
    void mcuVersionReadOnce();
    void statusFileReplaces();
    void touchFile();
    void openRegularFile_data();
    void openRegularFile();

    void commandOutput();
    void runProgram_data();
    void runProgram();
    void runProgramTimeout();
    void startProgramDetached();
    void childProgramEnd_data();
    void childProgramEnd();
    void childProgramKilledWithItsObject();
    void commandOutputLines_data();
    void commandOutputLines();

    void rebootLock();

    void languages();
    void languageName_data();
    void languageName();

    void changeVyrdata_data();
    void changeVyrdata();
    void vyrdataChangeName_data();
    void vyrdataChangeName();
    void flashToolLeftToEnd_data();
    void flashToolLeftToEnd();
    void processLeftToEnd_data();
    void processLeftToEnd();

private:
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }

    // PATH as init() found it, put back by cleanup().
    QByteArray m_path;
};

void tst_SystemHelpers::initTestCase()
{
    // The helpers do not make missing folders, so /tmp below the test root has to exist before the
    // first status file is written.
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
}

void tst_SystemHelpers::init()
{
    ZovTest::clearFakeCalls();
    m_path = qgetenv("PATH");
}

void tst_SystemHelpers::cleanup()
{
    // flashToolLeftToEnd() puts a folder of its own in front of PATH and sets a cap of 300.
    // Undoing both here works even when that case stops at a failed check.
    qputenv("PATH", m_path);
    SetProgramTimeLimitCap(0);
}

void tst_SystemHelpers::appVersion_data()
{
    QTest::addColumn<QString>("buildDate");
    QTest::addColumn<QString>("version");

    // The last four digits are month and day, and the year is dropped: Oct 17 gives 1017.
    QTest::newRow("17 October 2022") << "Oct 17 2022" << "V3.16.00.1017";
    // The compiler's date pads a day below 10 with a second space, and the version pads it with a
    // zero: "Mar  5" gives 0305.
    QTest::newRow("day below 10")    << "Mar  5 2023" << "V3.16.00.0305";
    QTest::newRow("new year's eve")  << "Dec 31 2024" << "V3.16.00.1231";
}

void tst_SystemHelpers::appVersion()
{
    QFETCH(QString, buildDate);
    QFETCH(QString, version);
    QCOMPARE(AppVersionFromBuildDate(buildDate), version);
    // This version depends on the day of the build, so just its form can be checked.
    QVERIFY(QRegularExpression(QStringLiteral("^V3\\.16\\.00\\.\\d{4}$"))
                    .match(GetAppVersionString()).hasMatch());
}

void tst_SystemHelpers::systemVersionText_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("version");

    const QString label = QStringLiteral("Linux_3.4.0_");
    // The line break at the end, the time and the zone name do not reach the result.
    QTest::newRow("CST build")  << "#12 Tue Mar 7 10:20:30 CST 2023\n" << label << "Linux_3.4.0_ 2023-03-07";
    QTest::newRow("UTC build")  << "#3 Mon Oct 17 08:00:00 UTC 2022" << label << "Linux_3.4.0_ 2022-10-17";
    // The label is trimmed before one space and the date are added.
    QTest::newRow("own label")  << "#12 Tue Mar 7 10:20:30 CST 2023" << "  Zov_A  " << "Zov_A 2023-03-07";
    // With an empty label the separating space goes too.
    QTest::newRow("no label")   << "#12 Tue Mar 7 10:20:30 CST 2023" << "" << "2023-03-07";
    // Without a readable date the label and the space after it remain, and the date part is empty.
    QTest::newRow("not a date") << "#1 SMP PREEMPT_DYNAMIC Debian 6.1.0" << label << "Linux_3.4.0_ ";
    QTest::newRow("empty")      << "" << label << "Linux_3.4.0_ ";
}

void tst_SystemHelpers::systemVersionText()
{
    QFETCH(QString, kernel);
    QFETCH(QString, label);
    QFETCH(QString, version);
    QCOMPARE(SystemVersionFromKernelText(kernel, label), version);
}

// Works once per process: the first version read with success is kept, so no earlier case may read
// one.
void tst_SystemHelpers::systemVersionFromKernelAndFactoryFiles()
{
    // Unreadable: empty, and tried again on the next call.
    QCOMPARE(GetSystemVersionString(), QString());

    // The length 37 is 32 bytes of text with the line break, the zero byte and "junk". Without it
    // QByteArray would stop at the zero, and the case would not show that the text behind it is
    // ignored.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"),
                               QByteArray("#12 Tue Mar 7 10:20:30 CST 2023\n\0junk", 37)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                               "SysVersionLabel=Zov_Linux,4.9\n"));   // a list to the INI reader
    // The comma has to survive: the label is taken whole, not as the first entry of a list.
    QCOMPARE(GetSystemVersionString(), QStringLiteral("Zov_Linux,4.9 2023-03-07"));

    // Kept for the process.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"),
                               "#13 Wed Mar 8 10:20:30 CST 2023\n"));
    // The file now says March 8, the answer still March 7.
    QCOMPARE(GetSystemVersionString(), QStringLiteral("Zov_Linux,4.9 2023-03-07"));
}

void tst_SystemHelpers::hardwareInfo_data()
{
    QTest::addColumn<QList<uint>>("tags");   // product mcu bt radio can sound tv dvd
    QTest::addColumn<QString>("info");

    QTest::newRow("all zero") << QList<uint>{ 0, 0, 0, 0, 0, 0, 0, 0 } << "00-0000-00-00-00-00-00-00";
    QTest::newRow("typical") << QList<uint>{ 1, 0x2a, 3, 0x10, 0xab, 5, 0, 1 }
                             << "01-002a-03-10-ab-05-00-01";
    // 0x102 & 0xff is 2, so the product prints as 02.
    QTest::newRow("product keeps low 8 bits") << QList<uint>{ 0x102, 1, 0, 0, 0, 0, 0, 0 }
                                              << "02-0001-00-00-00-00-00-00";
    // The widths are minimums: 0x12345 keeps its five digits in the four-digit field, and 0x1ff
    // its three in a two-digit one.
    QTest::newRow("wide mcu type") << QList<uint>{ 2, 0x12345, 0x1ff, 0, 0, 0, 0, 0 }
                                   << "02-12345-1ff-00-00-00-00-00";
}

void tst_SystemHelpers::hardwareInfo()
{
    QFETCH(QList<uint>, tags);
    QFETCH(QString, info);
    const AppTagId ids[] = { APP_TAG_PRODUCT_TYPE, APP_TAG_MCU_TYPE, APP_TAG_BLUETOOTH_TYPE,
                             APP_TAG_RADIO_TYPE, APP_TAG_CAN_TYPE, APP_TAG_SOUND_TYPE,
                             APP_TAG_TV_TYPE, APP_TAG_DVD_TYPE };
    // All eight tags are set for each row, so no value from the row before shows through. The
    // order of ids has to match the order of the numbers in the column.
    for (int i = 0; i < 8; ++i)
        app()->setTag(ids[i], tags.at(i));
    QCOMPARE(GetHardwareInfoString(), info);
}

void tst_SystemHelpers::mcuVersionReadOnce()
{
    // An empty answer is not kept, otherwise the read after the file is written would still give
    // nothing.
    QCOMPARE(GetMCUVersion(), QString());   // no file yet: tried again later
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QStringLiteral("MCU_V1.2 20230307")));
    // The line break that WriteStatusFile() adds is part of the answer.
    QCOMPARE(GetMCUVersion(), QStringLiteral("MCU_V1.2 20230307\n"));
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QStringLiteral("MCU_V2")));
    // MCU_V2 is in the file by now, but the first version read stays for the process.
    QCOMPARE(GetMCUVersion(), QStringLiteral("MCU_V1.2 20230307\n"));

    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zov_mcu_version"), "ZOV-MCU-7\nsecond line\n"));
    // Comes from a file of its own and stops after the first line, line break included.
    QCOMPARE(GetMCUVersion_ZOV(), QStringLiteral("ZOV-MCU-7\n"));
}

// Created when missing, its time set to now when old; its content kept.
void tst_SystemHelpers::touchFile()
{
    const QString path = QStringLiteral("/tmp/touched");
    const QString file = ZovTest::rootPath(path);
    // A file left by an earlier run would hide a TouchFile() that cannot create one.
    QFile::remove(file);
    QVERIFY(TouchFile(path));
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFileInfo(file).size(), 0);

    QVERIFY(ZovTest::writeFile(path, "kept"));
    QFile old(file);
    // ReadWrite keeps the content, and setFileTime() needs the file open.
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    old.close();
    QVERIFY(TouchFile(path));
    // An untouched file would be off by decades, so a minute leaves room for a slow machine.
    QVERIFY(QFileInfo(file).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
    QCOMPARE(ZovTest::readFile(path), QByteArray("kept"));

    // Just the file itself is created, never the folder it should lie in.
    QVERIFY(!TouchFile(QStringLiteral("/tmp/no-such-folder/touched")));
}

// Only a regular file is opened; a FIFO without a writer, a device or a
// folder is refused at once instead of the open waiting on it.
void tst_SystemHelpers::openRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("writes");   // for writing, a missing file made (not asked of a link to a file)

    QTest::newRow("regular file") << "file" << true << true;
    QTest::newRow("link to a regular file") << "link to file" << true << false;
    QTest::newRow("FIFO") << "fifo" << false << false;
    QTest::newRow("link to a FIFO") << "link to fifo" << false << false;
    QTest::newRow("folder") << "folder" << false << false;
    QTest::newRow("character device") << "/dev/null" << false << false;
    QTest::newRow("link to a character device") << "link to /dev/null" << false << false;
    QTest::newRow("missing") << "missing" << false << true;
}

void tst_SystemHelpers::openRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(bool, writes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("update.bin"));
    {
        // The inner scope closes the file, so its 8 bytes are written out before the helper opens
        // it.
        QFile regular(file);
        QVERIFY(regular.open(QIODevice::WriteOnly));
        QCOMPARE(regular.write("firmware"), qint64(8));
    }
    // Lives through both halves of the case, because rescued() is asked after the open for reading
    // and again after the open for writing.
    WriterlessFifo fifo(dir.filePath(QStringLiteral("fifo.bin")));
    QVERIFY(fifo.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link to file"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo.bin")), dir.filePath(QStringLiteral("link to fifo"))));
    // A file name cannot hold a slash, so "link to /dev/null" is stored as "link to _dev_null".
    // The same replacement is made when the path is chosen below.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("link to /dev/null").replace('/', '_'))));

    // Apart from the regular file, the FIFO and the device, the kind is itself the file name. For
    // "missing" nothing was made at that name.
    QString path;
    if (kind == QLatin1String("file"))
        path = file;
    else if (kind == QLatin1String("fifo"))
        path = dir.filePath(QStringLiteral("fifo.bin"));
    else if (kind.startsWith(QLatin1Char('/')))
        path = kind;
    else
        path = dir.filePath(QString(kind).replace('/', '_'));

    // A refusal has to be logged too: Qt Test fails a case whose announced message does not come.
    if (!opens)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(not a regular file|cannot open)")));
    QFile under(path);
    QCOMPARE(OpenRegularFileReadOnly(under), opens);
    QVERIFY2(!fifo.rescued(), "the open waited for a writer");
    QCOMPARE(under.isOpen(), opens);
    if (opens) {
        QCOMPARE(under.size(), qint64(8));
        // Seeking shows that the open file allows random access: from offset 4 on, "firmware"
        // reads "ware".
        QVERIFY(under.seek(4));
        QCOMPARE(under.readAll(), QByteArray("ware"));
        // It keeps its name: closed, it opens again.
        under.close();
        QCOMPARE(under.fileName(), path);
        QVERIFY(OpenRegularFileReadOnly(under));
        QCOMPARE(under.readAll(), QByteArray("firmware"));
    }

    // For writing, the same refusals at once; a regular file is emptied.
    // A link to one is left to the caller (the capture log removes it).
    if (kind == QLatin1String("link to file"))
        return;
    if (!writes)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(not a regular file|cannot create)")));
    QFile target(path);
    QCOMPARE(OpenRegularFileWriteOnly(target), writes);
    QVERIFY2(!fifo.rescued(), "the open waited for a reader");
    QCOMPARE(target.isOpen(), writes);
    if (writes) {
        QCOMPARE(target.write("log"), qint64(3));
        target.close();
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // Exactly "log" means the 8 bytes of "firmware" were cut off, not just overwritten at the
        // start. In the "missing" row the file was newly made.
        QCOMPARE(back.readAll(), QByteArray("log"));
    }
}

void tst_SystemHelpers::statusFileReplaces()
{
    const QString path = QStringLiteral("/tmp/can_version");
    QVERIFY(WriteStatusFile(path, QStringLiteral("a much longer first version text")));
    // Shorter than the first text, so a file that was not emptied would show an old tail. The
    // quote and $(reboot) would take effect if the text went through a shell.
    QVERIFY(WriteStatusFile(path, QStringLiteral("CAN'1 $(reboot)")));
    QCOMPARE(ZovTest::readFile(path), QByteArray("CAN'1 $(reboot)\n"));
    // No fake program was called, so the $(reboot) in the text was stored and not run.
    QVERIFY(ZovTest::fakeCalls().isEmpty());

    // A link at the name is replaced; what it names is left alone.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/kept.ini"), "kept"));
    QVERIFY(QFile::remove(ZovTest::rootPath(path)));
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/kept.ini")), ZovTest::rootPath(path)));
    QVERIFY(WriteStatusFile(path, QStringLiteral("from the box")));
    // The name now holds a file of its own, which is why the linked file keeps its content.
    QVERIFY(!QFileInfo(ZovTest::rootPath(path)).isSymLink());
    QCOMPARE(ZovTest::readFile(path), QByteArray("from the box\n"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/kept.ini")), QByteArray("kept"));
    // The pattern matches names with a further suffix, so it would find a temporary copy left
    // beside the file.
    QCOMPARE(QDir(ZovTest::rootPath(QStringLiteral("/tmp"))).entryList({ QStringLiteral("can_version.*") }, QDir::Files),
             QStringList());

    // Nor is a link at a temporary name of an older writer (a disk brought in).
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/kept.ini")), ZovTest::rootPath(path + ".tmp")));
    // WriteFileSynced() takes the full path and adds no line break, unlike WriteStatusFile().
    QVERIFY(WriteFileSynced(ZovTest::rootPath(path), "after the link"));
    QCOMPARE(ZovTest::readFile(path), QByteArray("after the link"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/kept.ini")), QByteArray("kept"));
    QVERIFY(QFile::remove(ZovTest::rootPath(path + ".tmp")));

    // A copy a power cut left before the rename goes with the next write.
    const pid_t gone = fork();
    // _exit() ends the child without running the exit handlers or flushing the buffers it copied
    // from the test.
    if (gone == 0)
        _exit(0);
    // Once the child is collected, its number names no running process, so the copy named after it
    // below belongs to a writer that is gone.
    QCOMPARE(waitpid(gone, nullptr, 0), gone);
    QVERIFY(ZovTest::writeFile(QStringLiteral("%1.tmp%2.Ab3dEf").arg(path).arg(gone), "cut"));
    QVERIFY(WriteStatusFile(path, QStringLiteral("after the cut")));
    // The wider pattern matches the status file as well, and it must be the one name left.
    QCOMPARE(QDir(ZovTest::rootPath(QStringLiteral("/tmp"))).entryList({ QStringLiteral("can_version*") }, QDir::Files),
             QStringList(QStringLiteral("can_version")));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot write")));
    QVERIFY(!WriteStatusFile(QStringLiteral("/no/such/dir/mcu_version"), QStringLiteral("x")));
}

void tst_SystemHelpers::commandOutput()
{
    // The text goes through a shell, which the pipe in the next command needs, and the last line
    // break is kept.
    QCOMPARE(GetCMDOutput(QStringLiteral("printf 'one\\ntwo\\n'")), QStringLiteral("one\ntwo\n"));
    // Longer than one read piece.
    QCOMPARE(GetCMDOutput(QStringLiteral("head -c 3000 /dev/zero | tr '\\0' x")),
             QString(3000, QLatin1Char('x')));
}

void tst_SystemHelpers::runProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("exit 0 with output") << "sh" << QStringList{ "-c", "printf 'one\\ntwo'" } << 0
                                        << QByteArray("one\ntwo");
    QTest::newRow("exit code") << "sh" << QStringList{ "-c", "echo x; exit 3" } << 3 << QByteArray("x\n");
    QTest::newRow("errors not in the output") << "sh" << QStringList{ "-c", "echo err >&2; echo out" } << 0
                                               << QByteArray("out\n");
    // More than a pipe holds: read while the program runs.
    QTest::newRow("200 KiB") << "sh" << QStringList{ "-c", "head -c 204800 /dev/zero | tr '\\0' y" } << 0
                             << QByteArray(204800, 'y');
    // No shell comes between: $HOME and ;ls arrive as plain text, and "a b" stays one argument.
    // printf applies its format once per argument, hence the three bars.
    QTest::newRow("arguments stay whole") << "printf" << QStringList{ "%s|", "a b", "$HOME", ";ls" } << 0
                                          << QByteArray("a b|$HOME|;ls|");
    // cat ends by itself only when its input ends, so a program given our open pipe would run into
    // the time limit.
    QTest::newRow("standard input is empty") << "cat" << QStringList() << 0 << QByteArray();
    // -1 covers both a death by signal and a program that could not be started.
    QTest::newRow("killed by a signal") << "sh" << QStringList{ "-c", "kill -9 $$" } << -1 << QByteArray();
    QTest::newRow("no such program") << "zov-no-such-program" << QStringList() << -1 << QByteArray();
}

void tst_SystemHelpers::runProgram()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    if (program == QLatin1String("zov-no-such-program"))
        ZOV_SKIP_UNDER_EMULATOR(SPAWN_ERROR_LOST);

    const OpenPipeOnStdin ours;
    // The old text must be gone afterwards, also in the rows that expect no output: the buffer is
    // replaced, not added to.
    QByteArray got("left over");
    QCOMPARE(RunProgram(program, arguments, 10000, &got), exitCode);
    QCOMPARE(got, output);
    // Without an output buffer the exit code is the same.
    QCOMPARE(RunProgram(program, arguments, 10000), exitCode);
}

void tst_SystemHelpers::runProgramTimeout()
{
    // The program is killed at the time-out, also one that keeps its
    // output open; what it wrote before is kept, and no descriptor is left.
    const QString pidFile = ZovTest::rootPath(QStringLiteral("/tmp/sleeper.pid"));
    // Listing the folder opens a descriptor too, but it does so in both counts, so the comparison
    // still holds.
    const auto openFds = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    };
    const int fdsBefore = openFds();
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    // The second "sh" becomes $0 and the file path $1. exec turns the shell into the sleep, so the
    // number written to the file is that of the process to be killed.
    QCOMPARE(RunProgram(QStringLiteral("sh"),
                        { QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1\"; echo started; exec sleep 30"),
                          QStringLiteral("sh"), pidFile },
                        2000, &got),
             -1);
    // Long enough for the shell to start on a loaded machine; the sleep is
    // still cut 28 s short.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(got, QByteArray("started\n"));
    // Equal counts mean that both pipe ends were closed on the time-out path as well.
    QCOMPARE(openFds(), fdsBefore);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    // Signal 0 just asks whether the process exists. A zombie still does, so a failure here means
    // it was also waited for.
    QVERIFY(::kill(pid, 0) != 0);   // gone, and collected
}

void tst_SystemHelpers::startProgramDetached()
{
    // The caller goes on at once (the program waits at a gate the test
    // opens); the program runs to its end on its own, in a session of its
    // own, and leaves no zombie behind.
    const QString gate = ZovTest::rootPath(QStringLiteral("/tmp/detached-gate"));
    const QString done = ZovTest::rootPath(QStringLiteral("/tmp/detached-done"));
    QFile::remove(gate);
    QFile::remove(done);
    // The shell blocks while opening the FIFO for reading, until the test opens it for writing.
    QCOMPARE(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    // Fields 1 and 6 of /proc/<pid>/stat are the process number and the session. The result is
    // written under another name and then moved, so the test never reads half of it.
    QVERIFY(StartProgram(QStringLiteral("sh"),
                         { QStringLiteral("-c"),
                           QStringLiteral("read -r line < \"$1\"; set -- \"$2\" $(cut -d' ' -f1,6 /proc/$$/stat); "
                                          "echo \"$2 $3\" > \"$1.tmp\"; mv \"$1.tmp\" \"$1\""),
                           QStringLiteral("sh"), gate, done }));
    // The gate is still shut, so StartProgram() came back while the program was waiting.
    QVERIFY(!QFile::exists(done));
    QFile opener(gate);
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("go\n");
    opener.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
    QFile file(done);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = file.readAll().trimmed().split(' ');
    QCOMPARE(ids.size(), 2);
    // A process leads its own session exactly when both numbers are equal.
    QCOMPARE(ids.at(1), ids.at(0));   // its session is its own
    const pid_t pid = pid_t(ids.at(0).toInt());
    QVERIFY(pid > 0);
    // The number vanishes when the process has been collected, which may be a little after its
    // result appears, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);

    // Placed last, so that the checks above still run under the emulator.
    ZOV_SKIP_UNDER_EMULATOR(SPAWN_ERROR_LOST);
    QVERIFY(!StartProgram(QStringLiteral("zov-no-such-program")));
}

void tst_SystemHelpers::childProgramEnd_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("reported");   // in the order they came
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("started");

    QTest::newRow("ends with 0") << QStringList{ "sh", "-c", "exit 0" } << "finished" << 0 << true;
    QTest::newRow("ends with 3") << QStringList{ "sh", "-c", "exit 3" } << "finished" << 3 << true;
    // A death by signal is reported twice, first as an error and then as the end with code -1.
    QTest::newRow("killed by a signal") << QStringList{ "sh", "-c", "kill -9 $$" }
                                        << "error finished" << -1 << true;
    // A failed start gives the error but no end, so the exit code keeps the 0 it was set to
    // before.
    QTest::newRow("no such program") << QStringList{ "zov-no-such-program" } << "error" << 0 << false;
    // Its standard input is empty, not ours: a read ends at once.
    QTest::newRow("reads its input") << QStringList{ "sh", "-c", "read -r line; exit 5" }
                                     << "finished" << 5 << true;
}

// The end of a child comes as QProcess reports it, after start() returned.
void tst_SystemHelpers::childProgramEnd()
{
    QFETCH(QStringList, command);
    QFETCH(QString, reported);
    QFETCH(int, exitCode);
    QFETCH(bool, started);
    if (!started)
        ZOV_SKIP_UNDER_EMULATOR(SPAWN_ERROR_LOST);

    const OpenPipeOnStdin ours;
    ChildProgram child;
    QStringList seen;
    int code = 0;
    connect(&child, &ChildProgram::errorOccurred, this, [&] { seen << QStringLiteral("error"); });
    connect(&child, &ChildProgram::finished, this, [&](int c) {
        seen << QStringLiteral("finished");
        code = c;
    });
    // A program that cannot be started is told twice: by the false returned here and later by the
    // error signal.
    QCOMPARE(child.start(command.first(), command.mid(1)), started);
    // Nothing may be reported from inside start(), so a caller can finish its own set-up before a
    // slot runs.
    QVERIFY(seen.isEmpty());
    QCOMPARE(child.isRunning(), started);
    QTRY_COMPARE_WITH_TIMEOUT(seen.join(QLatin1Char(' ')), reported, 10000);
    QCOMPARE(code, exitCode);
    QVERIFY(!child.isRunning());
    // More time in the event loop shows that no second report follows.
    QVERIFY(ZovTest::passTimers(50));
    QCOMPARE(seen.join(QLatin1Char(' ')), reported);
}

// Its object gone, a running child is killed and collected; a second start
// while one runs is refused.
void tst_SystemHelpers::childProgramKilledWithItsObject()
{
    const QString pidFile = ZovTest::rootPath(QStringLiteral("/tmp/child-pid"));
    // The wait below takes a file with content as the sign that the child runs, so an old one
    // would mislead it.
    QFile::remove(pidFile);
    pid_t pid = 0;
    {
        ChildProgram child;
        QSignalSpy finished(&child, &ChildProgram::finished);
        QVERIFY(child.start(QStringLiteral("sh"),
                            { QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1\"; exec sleep 60"),
                              QStringLiteral("sh"), pidFile }));
        // The refusal must leave the first child alone: its number is read afterwards, and no end
        // has been reported.
        QVERIFY(!child.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 0") }));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 10000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        pid = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // The sleep is still running as the scope closes, so the destructor meets a living child.
        QVERIFY(finished.isEmpty());
    }
    // Gone, not a zombie: the waiting thread collected it.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
}

void tst_SystemHelpers::commandOutputLines_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("three lines, max 1") << "printf 'a\\nb\\nc\\n'" << 1 << QStringList{ "a" };
    QTest::newRow("three lines, max 5") << "printf 'a\\nb\\nc\\n'" << 5 << QStringList{ "a", "b", "c" };
    // Text counts as a line once its line break has come, so output without one gives no lines.
    QTest::newRow("no line break") << "printf 'x'" << 5 << QStringList();
    QTest::newRow("last line without break") << "printf 'a\\nb'" << 5 << QStringList{ "a" };
    // An empty line is stored as an empty string and counts towards the result.
    QTest::newRow("empty line") << "printf '\\nz\\n'" << 5 << QStringList{ "", "z" };
}

void tst_SystemHelpers::commandOutputLines()
{
    QFETCH(QString, cmd);
    QFETCH(int, max);
    QFETCH(QStringList, lines);

    // Eight slots are enough, as no row asks for more than 5 lines.
    char *stored[8] = {};
    const int count = get_command_output(cmd.toLocal8Bit().constData(), stored, max);
    QCOMPARE(count, lines.size());
    for (int i = 0; i < count; ++i)
        QCOMPARE(QString::fromLocal8Bit(stored[i]), lines.at(i));
    // The stored strings are the caller's to give back, with the count get_command_output()
    // returned. The slots are set to null, so none keeps a dangling pointer.
    free_command_output(stored, count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(stored[i], static_cast<char *>(nullptr));
}

void tst_SystemHelpers::rebootLock()
{
    auto reboots = [] { return ZovTest::fakeCalls(QStringLiteral("reboot")).size(); };

    // An unlock without a lock stays at 0 and, with nothing requested, does not reboot.
    UnLockRebootSystem();
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QCOMPARE(reboots(), 0);

    // The lock is a count: two locks need two unlocks before a reboot can run.
    LockRebootSystem();
    LockRebootSystem();
    QCOMPARE(GetRebootSystemLockCount(), 2);
    // Asked for under a lock, the reboot is remembered rather than dropped.
    RequestRebootSystem();
    QCOMPARE(reboots(), 0);
    UnLockRebootSystem();
    QCOMPARE(GetRebootSystemLockCount(), 1);
    QCOMPARE(reboots(), 0);
    UnLockRebootSystem();   // the last holder: the reboot runs now
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QCOMPARE(reboots(), 1);
    const QList<QStringList> calls = ZovTest::fakeCalls();
    QCOMPARE(calls.last(), QStringList{ "reboot" });
    // sync comes right before reboot, so that data still in memory reaches the disk first.
    QCOMPARE(calls.at(calls.size() - 2), QStringList{ "sync" });

    // Requested earlier: an unlock at 0 reboots again.
    UnLockRebootSystem();
    QCOMPARE(GetRebootSystemLockCount(), 0);
    // The reboot does not use the request up, so in later cases of this process too an unlock that
    // reaches 0 reboots.
    QCOMPARE(reboots(), 2);
}

void tst_SystemHelpers::languages()
{
    const QStringList names = GetLanguageNameList();
    const QList<unsigned> values = GetLanguageValueList();
    QCOMPARE(names.size(), 16);
    QCOMPARE(values.size(), 16);
    QCOMPARE(names.first(), QStringLiteral("English"));
    QCOMPARE(names.at(1), QString::fromUtf8("简体中文"));
    QCOMPARE(names.at(15), QString::fromUtf8("にほんご"));
    // The values do not follow their positions: index 14 holds 0x100C. A value must be looked up
    // in the list, never worked out from the index.
    QCOMPARE(values.mid(11, 4), (QList<unsigned>{ 0x100B, 0x100D, 0x100E, 0x100C }));
    QCOMPARE(LanguageNameList, names);
    QCOMPARE(LanguageValueList, values);
}

void tst_SystemHelpers::languageName_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("English") << 0x1000u << "English";
    QTest::newRow("Dutch out of order") << 0x100Cu << "Dutch";
    QTest::newRow("German") << 0x100Du << "Deutsch";
    QTest::newRow("Russian") << 0x100Au << QString::fromUtf8("Русский язык");
    // An unlisted value, like 0 below, gets a fixed text rather than an empty one.
    QTest::newRow("unknown") << 0x1010u << "Unkown";
    QTest::newRow("zero") << 0u << "Unkown";
}

void tst_SystemHelpers::languageName()
{
    QFETCH(uint, value);
    QFETCH(QString, name);
    QCOMPARE(GetLanguageName(value), name);
}

void tst_SystemHelpers::changeVyrdata_data()
{
    QTest::addColumn<int>("rc");
    QTest::addColumn<bool>("ok");

    // This tool turns the usual meaning round: 1 is success, and 0 counts as a failure.
    QTest::newRow("exit 1 is success") << 1 << true;
    QTest::newRow("exit 0 is failure") << 0 << false;
    QTest::newRow("exit 2 is failure") << 2 << false;
}

void tst_SystemHelpers::changeVyrdata()
{
    QFETCH(int, rc);
    QFETCH(bool, ok);
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), rc);
    // The space and the semicolon would split the name in a shell. The recorded call has to show
    // it as one argument.
    const QString name = QStringLiteral("lcd 1024x600; reboot");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("\n\nupdate vyrdata: \"%1\" %2")
                                                        .arg(name, ok ? " ok!\n\n" : " failed!\n\n")));
    QCOMPARE(ChangeVyrdata(name), ok);
    QCOMPARE(ZovTest::fakeCalls(), (QList<QStringList>{ { "change-vyrdata", name } }));
}

void tst_SystemHelpers::vyrdataChangeName_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("name");

    QTest::newRow("set") << QByteArray("change-vyrdata-name=lcd_1024x600\n") << "lcd_1024x600";
    // The spaces around the value are trimmed.
    QTest::newRow("spaces") << QByteArray("change-vyrdata-name= lcd_a \n") << "lcd_a";
    QTest::newRow("other variable") << QByteArray("bootdelay=1\n") << "";
    // A second equals sign makes the line unusable: the name comes back empty instead of as "a" or
    // "a=b".
    QTest::newRow("two equals") << QByteArray("change-vyrdata-name=a=b\n") << "";
    QTest::newRow("not set") << QByteArray("## Error: \"change-vyrdata-name\" not defined\n") << "";
    QTest::newRow("nothing") << QByteArray() << "";
}

void tst_SystemHelpers::vyrdataChangeName()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, name);
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), output);
    // The message is expected just when a name is found, as an announced message that does not
    // come fails the case.
    if (!name.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("GetVyrdataChangeName \"%1\"")
                                                            .arg(QString::fromUtf8(output).trimmed())));
    QCOMPARE(GetVyrdataChangeName(), name);
    QCOMPARE(ZovTest::fakeCalls(),
             (QList<QStringList>{ { "fw_printenv", "change-vyrdata-name" } }));
}

void tst_SystemHelpers::flashToolLeftToEnd_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("readOutput");

    QTest::newRow("display data set") << "change-vyrdata" << false;
    QTest::newRow("boot environment") << "fw_setenv" << false;
    QTest::newRow("boot environment, output read") << "fw_setenv" << true;
}

// A tool writing flash that is still at work at its time limit fails the
// call, is not cut off, writes on to its end and is collected. Until then it
// holds the reboot lock: a reboot asked for meanwhile runs after its end,
// and a second call of the same tool fails at once without starting it.
void tst_SystemHelpers::flashToolLeftToEnd()
{
    QFETCH(QString, tool);
    QFETCH(bool, readOutput);
    // With this folder in front, the fake flash tools are found before others of the same name.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_FLASH_DIR).toLocal8Bit() + ':' + m_path);
    // Cuts the 30000 ms asked for below down to 300, so the limit is reached quickly.
    SetProgramTimeLimitCap(300);
    // The .go file is the gate the script waits at. One left from the row before would let the
    // tool run straight through.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/%1.go").arg(tool)));
    // The script ends with exit 1, which ChangeVyrdata() takes as success. The failure expected
    // below can therefore come only from the time limit.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/%1.script").arg(tool),
                               "started\nwait\nwritten\nrecord " + tool.toUtf8() + "-end\nexit 1\n"));

    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    const auto call = [&] {
        if (tool == QLatin1String("change-vyrdata")) {
            // An announced message is used up when it comes, so it is announced anew on each call.
            QTest::ignoreMessage(QtDebugMsg, "\n\nupdate vyrdata: \"lcd_1024x600\"  failed!\n\n");
            QCOMPARE(ChangeVyrdata(QStringLiteral("lcd_1024x600")), false);
        } else {
            QCOMPARE(RunProgram(tool, { QStringLiteral("factory_reset"), QStringLiteral("1") }, 30000,
                                readOutput ? &output : nullptr, ProgramAtLimit::LeaveRunning),
                     -1);
        }
    };
    call();
    // Far below 30000 ms, so the cap was applied.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Under load the tool may not have got as far as its first line by the
    // limit: what was read is the start of what it printed.
    QVERIFY2(QByteArray(readOutput ? "started\n" : "").startsWith(output), output.constData());
    // Still running (it waits for its go): its start is recorded when it gets there.
    QTRY_COMPARE(ZovTest::fakeCalls(tool).size(), 1);
    // The tool is still a child of this process, so it was not cut off at the limit.
    QCOMPARE(ZovTest::childProcesses(tool).size(), 1);
    QCOMPARE(ZovTest::fakeCalls(tool + QStringLiteral("-end")).size(), 0);
    // The one lock is held for the tool, as the test itself has taken none.
    QCOMPARE(GetRebootSystemLockCount(), 1);

    // The same tool again while the first still writes: not started.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^run: %1 .*not started: an earlier %1 "
                                                                         "left running at its time limit has not ended$")
                                                                  .arg(tool)));
    call();
    QCOMPARE(ZovTest::childProcesses(tool).size(), 1);
    // The refused call takes no second lock, which would hold the reboot off for good.
    QCOMPARE(GetRebootSystemLockCount(), 1);

    const int rebootsBefore = RebootSystemRunCount();
    RequestRebootSystem();
    QCOMPARE(RebootSystemRunCount(), rebootsBefore);
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 0);

    // Opens the gate: the tool writes on, records its end and exits.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/%1.go").arg(tool), ""));
    QTRY_COMPARE(ZovTest::fakeCalls(tool + QStringLiteral("-end")).size(), 1);
    // An empty list means the tool was collected and is no zombie.
    QTRY_COMPARE(ZovTest::childProcesses(tool), QList<qint64>());
    QTRY_COMPARE_WITH_TIMEOUT(RebootSystemRunCount(), rebootsBefore + 1, 10000);
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QStringList programs;
    for (const QStringList &call : ZovTest::fakeCalls())
        programs << call.value(0);
    // The order shows that the reboot waited for the end of the tool. The tool is listed once, so
    // the second call never started it.
    QCOMPARE(programs, (QStringList{ tool, tool + QStringLiteral("-end"), "sync", "reboot" }));
}

void tst_SystemHelpers::processLeftToEnd_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("held");   // holds off a reboot until it is gone

    QTest::newRow("never started") << "" << false;
    // The failure to start has not been reported yet when the process is handed over, so it counts
    // as possibly running until the event loop brings the news.
    QTest::newRow("fails to start") << "zov-no-such-program" << true;
    QTest::newRow("runs to its end") << "cat" << true;
}

// A process handed over to end on its own holds off a reboot while it may
// still run, and gives the lock back once, however it goes.
void tst_SystemHelpers::processLeftToEnd()
{
    QFETCH(QString, program);
    QFETCH(bool, held);
    auto reboots = [] { return ZovTest::fakeCalls(QStringLiteral("reboot")).size(); };

    // LeaveProcessRunning() takes the object over and sees to its deletion, so the test must not
    // delete it.
    auto *process = new QProcess;
    // Set up before the hand-over, so a deletion that comes at once is counted as well.
    QSignalSpy gone(process, &QObject::destroyed);
    if (!program.isEmpty())
        process->start(program, QStringList());
    if (program == QLatin1String("cat"))
        QVERIFY(process->waitForStarted(10000));

    LeaveProcessRunning(process);
    QCOMPARE(GetRebootSystemLockCount(), held ? 1 : 0);
    QCOMPARE(IsProgramLeftRunning(program), held);
    RequestRebootSystem();
    QCOMPARE(reboots(), held ? 0 : 1);

    // cat reads from the open pipe until its end, so closing the write side is what lets it
    // finish.
    if (program == QLatin1String("cat"))
        process->closeWriteChannel();
    // If the object is already gone, wait() would look for a second signal and time out, so the
    // count is asked first.
    QVERIFY(gone.count() == 1 || gone.wait(10000));
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QCOMPARE(IsProgramLeftRunning(program), false);
    // One reboot in total also shows that the lock was given back once: the request stays pending,
    // so a second unlock at 0 would have rebooted again.
    QCOMPARE(reboots(), 1);
}

ZOV_TEST_MAIN(tst_SystemHelpers)
#include "tst_SystemHelpers.moc"
