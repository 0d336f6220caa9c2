/*
 * Exercises the IniFile reader and writer against real files in a temporary folder, comparing
 * exact bytes, return codes and printed messages. Most tests write an input, load it into a model,
 * change or query the model, then save and read the result back. The libc calls open, getline and
 * fdatasync are replaced here by wrappers that pass through to the real ones unless a global arms
 * them to record or fail. Tests that arm a wrapper must disarm it again, because those globals
 * outlive a single test. Guard objects redirect output or use up descriptors for the length of a
 * block.
 */
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include <algorithm>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using inifile::IniFile;
using inifile::IniSection;

namespace {

// Captures what the file layer prints on standard output or error, through
// a pipe (a file would fall under the file-size limit of the tests below).
class FdCapture
{
public:
    // Redirects fd into a pipe and keeps a duplicate of the old target for restoring it. Nothing
    // reads the pipe before finish(), so the captured text has to fit in the pipe's buffer or the
    // writer would block.
    explicit FdCapture(int fd)
        : m_fd(fd)
    {
        // Text already buffered by stdio belongs to the old target; unflushed, it would turn up
        // later in the captured text.
        fflush(nullptr);
        m_saved = dup(fd);
        if (pipe(m_pipe) == 0)
            dup2(m_pipe[1], fd);
    }
    // Puts the descriptor back even when a failed QCOMPARE returns from the test early.
    ~FdCapture() { finish(); }
    // Restores the descriptor and returns what was written meanwhile. Once m_saved is -1 a further
    // call, including the one from the destructor, skips the work and returns the same text.
    QByteArray finish()
    {
        if (m_saved >= 0) {
            // Output still in stdio's buffers must reach the pipe before the descriptor points
            // elsewhere.
            fflush(nullptr);
            dup2(m_saved, m_fd);
            close(m_saved);
            m_saved = -1;
            // The dup2 above dropped one write end and this drops the other. With either still
            // open, the read loop below would wait forever instead of seeing the end of the pipe.
            close(m_pipe[1]);
            char buf[4096];
            ssize_t n;
            while ((n = ::read(m_pipe[0], buf, sizeof buf)) > 0)
                m_text.append(buf, int(n));
            close(m_pipe[0]);
        }
        return m_text;
    }

private:
    int m_fd;
    // Doubles as the state flag: -1 means nothing is redirected, or that it has already been
    // restored.
    int m_saved = -1;
    int m_pipe[2] = { -1, -1 };
    QByteArray m_text;
};

std::string s(const QByteArray &a) { return a.toStdString(); }

// Every descriptor below a lowered limit taken while it lives: the next
// open fails with EMFILE, as in a program that leaks them.
class NoFreeDescriptors
{
public:
    // Opens /dev/null until the process reaches its limit. Anything that needs a descriptor of its
    // own, such as FdCapture, has to be constructed before this object.
    NoFreeDescriptors()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        struct rlimit limit = m_old;
        // Keeps the filling loop short: a soft limit of 1024 becomes 256, while one of 100 stays
        // 100. The hard limit is left alone, so the old soft limit can be set again without
        // privileges.
        limit.rlim_cur = std::min<rlim_t>(m_old.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &limit);
        int fd;
        while ((fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0)
            m_fds.append(fd);
    }
    ~NoFreeDescriptors()
    {
        for (int fd : m_fds)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &m_old);
    }

private:
    struct rlimit m_old;
    QList<int> m_fds;
};

// The creation modes of the files the store makes, while recording.
bool g_recordCreates = false;
// Grows only while g_recordCreates is set; a test clears it before arming so that it holds the
// modes of one save.
QList<mode_t> g_createModes;

// Shared body of both open wrappers. It notes the mode requested, before the kernel applies the
// umask, then calls the real function of the same name.
int forwardOpen(const char *symbol, const char *path, int flags, va_list args)
{
    using OpenFn = int (*)(const char *, int, ...);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    if (g_recordCreates && (flags & O_CREAT))
        g_createModes.append(mode);
    // RTLD_NEXT finds the definition after this program's own; a plain call to open() here would
    // come straight back to the wrapper.
    static OpenFn realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    static OpenFn realOpen64 = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open64"));
    return (qstrcmp(symbol, "open64") == 0 ? realOpen64 : realOpen)(path, flags, mode);
}

} // namespace

// Both symbols by their own names: with 64-bit file offsets on a 32-bit
// machine the headers turn open() into open64().
extern "C" int recordingOpen(const char *path, int flags, ...) __asm__("open");
extern "C" int recordingOpen64(const char *path, int flags, ...) __asm__("open64");

// Defined in the test program under libc's name, this is found ahead of libc's by code that calls
// open through dynamic linking. A variadic function cannot hand on its arguments directly, hence
// the va_list.
extern "C" int recordingOpen(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forwardOpen("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int recordingOpen64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forwardOpen("open64", path, flags, args);
    va_end(args);
    return fd;
}

// Armed, the line read that many calls on fails as with no memory left.
int g_getlineFailsIn = -1;

// Counts down one step per line read and fails exactly once. Set to 1, the first call lowers it to
// 0 and reads normally; the second finds 0, fails and leaves -1, which disarms it. At -1 the first
// test stops the decrement, so the counter stays put.
static bool getlineFailsNow()
{
    if (g_getlineFailsIn >= 0 && g_getlineFailsIn-- == 0) {
        errno = ENOMEM;
        return true;
    }
    return false;
}

// Both symbols by their own names: optimised, the headers turn getline()
// into an inline call of __getdelim().
extern "C" ssize_t failingGetline(char **line, size_t *capacity, FILE *stream) __asm__("getline");
extern "C" ssize_t failingGetdelim(char **line, size_t *capacity, int delimiter, FILE *stream) __asm__("__getdelim");

// The real function also returns -1 at the end of a file, so only errno (ENOMEM here) and the
// stream's state let a caller tell the two apart.
extern "C" ssize_t failingGetline(char **line, size_t *capacity, FILE *stream)
{
    using GetlineFn = ssize_t (*)(char **, size_t *, FILE *);
    static GetlineFn realGetline = reinterpret_cast<GetlineFn>(dlsym(RTLD_NEXT, "getline"));
    return getlineFailsNow() ? -1 : realGetline(line, capacity, stream);
}

extern "C" ssize_t failingGetdelim(char **line, size_t *capacity, int delimiter, FILE *stream)
{
    using GetdelimFn = ssize_t (*)(char **, size_t *, int, FILE *);
    static GetdelimFn realGetdelim = reinterpret_cast<GetdelimFn>(dlsym(RTLD_NEXT, "__getdelim"));
    return getlineFailsNow() ? -1 : realGetdelim(line, capacity, delimiter, stream);
}

// Armed, each data sync is recorded: the file synced and what the target
// held at that moment; with an error set, the sync fails with it.
struct SyncRecord
{
    // Full path of the file behind the descriptor, which shows whether the temporary copy or the
    // target itself was synced.
    QString synced;
    // Stays empty when the target could not be opened at that moment.
    QByteArray target;
};
bool g_recordSyncs = false;
// An errno value to fail with, or 0 to carry out the real sync. It has an effect only while
// g_recordSyncs is set.
int g_syncError = 0;
QString g_syncTarget;
QList<SyncRecord> g_syncs;

extern "C" int recordingFdatasync(int fd) __asm__("fdatasync");

// Takes its snapshot of the target before syncing, so a test can prove that the old content was
// still in place at that point.
extern "C" int recordingFdatasync(int fd)
{
    using SyncFn = int (*)(int);
    static SyncFn realSync = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fdatasync"));
    if (g_recordSyncs) {
        QFile target(g_syncTarget);
        const QByteArray held = target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray();
        // The kernel's link under /proc/self/fd gives the name of an open descriptor, which is all
        // that fdatasync receives.
        g_syncs.append({ QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget(), held });
        if (g_syncError != 0) {
            errno = g_syncError;
            return -1;
        }
    }
    return realSync(fd);
}

// Qt Test calls init() before every test function and again for each data row, so files never
// carry over from one case to the next. The _data slots supply rows to the slot of the same name.
class tst_IniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rewrite_data();
    void rewrite();
    void withoutHeaders();
    void lookups();
    void caseInsensitiveKeys();
    void setValueComments();
    void sectionComments();
    void deleteSection();
    void numbers();
    void missingFile();
    void longLine();
    void emptyFlagMakesEverythingComment();
    void messages_data();
    void messages();
    void parseAndTrim();
    void print();

    void saveFailures_data();
    void saveFailures();
    void unreadableFileNeverWrittenOver_data();
    void unreadableFileNeverWrittenOver();
    void failedWriteKeepsOldFile();
    void syncedBeforeReplacing_data();
    void syncedBeforeReplacing();
    void saveKeepsFileMode_data();
    void saveKeepsFileMode();
    void privateFileNeverReadable();
    void leftoversOfCutSaveRemoved();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool write(const QString &name, const QByteArray &text) const;
    QByteArray read(const QString &name) const;

    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
    // contents.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Replaces an existing file and reports a short write as failure, so callers wrap it in QVERIFY.
bool tst_IniFile::write(const QString &name, const QByteArray &text) const
{
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A file that cannot be opened reads as empty text; tests that care about absence look at the
// folder or call QFile::exists.
QByteArray tst_IniFile::read(const QString &name) const
{
    QFile f(path(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A QVERIFY failing in init() makes Qt Test skip the test function, so no test runs without a
// usable folder.
void tst_IniFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Each row pairs an input with the exact text written after loading it. Sections come out in byte
// order, so [B] precedes [General] and [S] follows it, wherever they stood in the input. Entries
// before any header belong to General.
void tst_IniFile::rewrite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("sections in byte order")
            << QByteArray("a=1\n[B]\nb=2\n") << QByteArray("[B]\nb=2\n[General]\na=1\n");
    QTest::newRow("General always written")
            << QByteArray("[S]\nk=v\n") << QByteArray("[General]\n[S]\nk=v\n");
    QTest::newRow("spaces and CRLF")
            << QByteArray("  key  =  some value \r\n") << QByteArray("[General]\nkey=some value\n");
    // A comment is stored with the entry it describes and written above it. Here the line above
    // and the inline part are joined without a separator: #c1 and #c2 become #c1#c2.
    QTest::newRow("inline comment joins comment line")
            << QByteArray("#c1\nk=v #c2\n") << QByteArray("[General]\n#c1#c2\nk=v\n");
    QTest::newRow("inline comment alone")
            << QByteArray("k=v ;note\n") << QByteArray("[General]\n;note\nk=v\n");
    // There is no quoting or escaping: a comment character inside a value cuts it, and the rest
    // moves to the comment line above.
    QTest::newRow("url cut at hash")
            << QByteArray("url=http://x/a#frag\n") << QByteArray("[General]\n#frag\nurl=http://x/a\n");
    QTest::newRow("quoted semicolon cut")
            << QByteArray("k=\"a;b\"\n") << QByteArray("[General]\n;b\"\nk=\"a\n");
    // A repeated header continues the existing section. The comment that stood above the second
    // [A] ends up above b, the next entry read.
    QTest::newRow("two headers one section")
            << QByteArray("[A]\na=1\n#c\n[A]\nb=2\n") << QByteArray("[A]\na=1\n#c\nb=2\n[General]\n");
    // The section's comment is written before its header, so it lands below [General]. Loading it
    // again attaches it to [S] once more, which keeps a second rewrite unchanged.
    QTest::newRow("section comment")
            << QByteArray("#top\n#second\n[S]\nk=v\n") << QByteArray("[General]\n#top\n#second\n[S]\nk=v\n");
    // Comments are held until an entry or header follows; those at the end of the file have
    // nothing to attach to.
    QTest::newRow("trailing comments and blank lines lost")
            << QByteArray("\n\nk=v\n\n#end\n") << QByteArray("[General]\nk=v\n");
    QTest::newRow("value with equals")
            << QByteArray("k=a=b\n=empty key\n") << QByteArray("[General]\nk=a=b\n=empty key\n");
    QTest::newRow("text after bracket ignored")
            << QByteArray("[S] junk\nk=v\n") << QByteArray("[General]\n[S]\nk=v\n");
    // The pending comment #c goes with the dropped line instead of passing to k.
    QTest::newRow("line without equals dropped")
            << QByteArray("#c\nnonsense\nk=v\n") << QByteArray("[General]\nk=v\n");
    QTest::newRow("duplicate keys kept")
            << QByteArray("K=1\nk=2\n") << QByteArray("[General]\nK=1\nk=2\n");
    QTest::newRow("utf-8 bytes kept")
            << QByteArray("名字=值\n") << QByteArray("[General]\n名字=值\n");
    // A broken header costs only its own entries.
    QTest::newRow("header without bracket")
            << QByteArray("[A]\na=1\n[B\nb=2\n[C]\nc=3\n") << QByteArray("[A]\na=1\n[C]\nc=3\n[General]\n");
    // x=9 must not slip into [A], the last good section: entries after a bad header are dropped
    // until the next good one.
    QTest::newRow("empty header")
            << QByteArray("[A]\na=1\n[]\nx=9\n[C]\nc=3\n") << QByteArray("[A]\na=1\n[C]\nc=3\n[General]\n");
    QTest::newRow("empty file")
            << QByteArray() << QByteArray("[General]\n");
    // A byte-order mark from a Windows editor.
    QTest::newRow("byte-order mark before an entry")
            << QByteArray("\xEF\xBB\xBFProductType=1\r\nMcuType=3\r\n")
            << QByteArray("[General]\nProductType=1\nMcuType=3\n");
    // Left in place, the mark would hide the opening bracket and the header would not be
    // recognised.
    QTest::newRow("byte-order mark before a header")
            << QByteArray("\xEF\xBB\xBF[DISPLAY_INTERFACE]\r\nLVDSChannel=1\r\n")
            << QByteArray("[DISPLAY_INTERFACE]\nLVDSChannel=1\n[General]\n");
    // The first comment character starts the comment.
    QTest::newRow("comment from the first flag")
            << QByteArray("k=v;x #c\n") << QByteArray("[General]\n;x #c\nk=v\n");
    QTest::newRow("hash before semicolon")
            << QByteArray("k=v#x ;c\n") << QByteArray("[General]\n#x ;c\nk=v\n");
    // Zero bytes (a power cut on flash) cost only the damaged line.
    QTest::newRow("line starting with zero bytes")
            << QByteArrayLiteral("[S]\na=1\n\0junk\nb=2\n[T]\nc=3\n")
            << QByteArray("[General]\n[S]\na=1\nb=2\n[T]\nc=3\n");
    // QByteArrayLiteral takes its length from the array, so the embedded zero survives;
    // QByteArray("...") would stop at it. The whole line goes, including the readable a=1 before
    // the zero.
    QTest::newRow("zero byte inside a line")
            << QByteArrayLiteral("[S]\na=1\0x\nb=2\nc=3\n") << QByteArray("[General]\n[S]\nb=2\nc=3\n");
    // The 8192 zeros run up to the next line end and so count as one damaged line; b=2 after it is
    // still read into [S].
    QTest::newRow("block of zero bytes")
            << QByteArray("[S]\na=1\n") + QByteArray(8192, '\0') + QByteArray("\nb=2\n")
            << QByteArray("[General]\n[S]\na=1\nb=2\n");
    QTest::newRow("zero bytes at the end")
            << QByteArray("[S]\na=1\n") + QByteArray(100, '\0') << QByteArray("[General]\n[S]\na=1\n");
}

// Loads the input, writes it to a second file and compares bytes, then repeats the round trip on
// the output.
void tst_IniFile::rewrite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    QVERIFY(write("in.ini", input));
    IniFile ini;
    // Some rows make the parser complain on standard error; capturing it keeps those messages out
    // of the test's output. Their wording is checked in messages().
    FdCapture err(2);
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    err.finish();
    QCOMPARE(ini.saveas(s(path("out.ini").toUtf8())), 0);
    QCOMPARE(read("out.ini"), output);

    // Reading the written file and writing it again changes nothing.
    IniFile again;
    QCOMPARE(again.load(s(path("out.ini").toUtf8())), 0);
    // save() writes back to the name given to load(), so out.ini is rewritten in place.
    QCOMPARE(again.save(), 0);
    QCOMPARE(read("out.ini"), output);
}

// Leaving out the headers does not change the order: the entries of [B] still precede those of
// General, although a=1 came first in the input.
void tst_IniFile::withoutHeaders()
{
    QVERIFY(write("in.ini", "a=1\n[B]\nb=2\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    QCOMPARE(ini.saveas(s(path("out.conf").toUtf8()), true, false), 0);
    QCOMPARE(read("out.conf"), QByteArray("b=2\na=1\n"));
}

// An empty section name stands for General. Section names are case-sensitive while keys are not,
// so "net" is not found but "SSID" finds ssid.
void tst_IniFile::lookups()
{
    QVERIFY(write("in.ini", "#c\nx=1\n[Net]\nssid = car\n#pw\npass=abc\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    QCOMPARE(ini.getFileName(), s(path("in.ini").toUtf8()));

    QVERIFY(ini.hasSection(""));
    QVERIFY(ini.hasSection("General"));
    QVERIFY(ini.hasSection("Net"));
    QVERIFY(!ini.hasSection("net"));
    QVERIFY(ini.hasKey("Net", "SSID"));
    QVERIFY(!ini.hasKey("Net", "x"));
    QVERIFY(!ini.hasKey("Nope", "x"));

    std::string value = "untouched";
    std::string comment = "untouched";
    QCOMPARE(ini.getValue("Net", "pass", &value, &comment), 0);
    QCOMPARE(value, std::string("abc"));
    QCOMPARE(comment, std::string("#pw"));
    QCOMPARE(ini.getValue("", "x", &value, &comment), 0);
    QCOMPARE(value, std::string("1"));
    QCOMPARE(comment, std::string("#c"));
    // A failed getValue returns -1 and leaves both outputs as they were, so a caller may preset a
    // default.
    value = comment = "untouched";
    QCOMPARE(ini.getValue("Net", "missing", &value, &comment), -1);
    QCOMPARE(ini.getValue("Missing", "x", &value), -1);
    QCOMPARE(value, std::string("untouched"));
    QCOMPARE(comment, std::string("untouched"));

    IniSection *net = ini.getSection("Net");
    QVERIFY(net);
    QCOMPARE(net->items.size(), size_t(2));
    QVERIFY(!ini.getSection("Missing"));
}

// With keys that differ only in case, getValue, setValue and deleteKey act on the first match,
// while getValues collects them all in file order.
void tst_IniFile::caseInsensitiveKeys()
{
    QVERIFY(write("in.ini", "Key=1\nkey=2\nother=3\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);

    std::string value;
    QCOMPARE(ini.getValue("", "KEY", &value), 0);
    QCOMPARE(value, std::string("1"));

    std::vector<std::string> values;
    std::vector<std::string> comments;
    QCOMPARE(ini.getValues("", "key", &values, &comments), 0);
    QCOMPARE(values, (std::vector<std::string>{ "1", "2" }));
    QCOMPARE(comments.size(), size_t(2));
    QCOMPARE(ini.getValues("", "none", &values), -1);
    QVERIFY(values.empty());
    // No such section: both lists emptied all the same.
    values = { "stale" };
    // Unlike getValue, getValues empties its outputs on failure.
    comments = { "stale" };
    QCOMPARE(ini.getValues("Missing", "key", &values, &comments), -1);
    QVERIFY(values.empty());
    QVERIFY(comments.empty());

    // The entry keeps the spelling from the file: setting KEY changes Key=1 to Key=9 and leaves
    // key=2 alone.
    QCOMPARE(ini.setValue("", "KEY", "9"), 0);
    ini.deleteKey("", "other");
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("in.ini"), QByteArray("[General]\nKey=9\nkey=2\n"));

    // Removes Key=9, now the first match. The two calls after it name a missing key and a missing
    // section and change nothing.
    ini.deleteKey("", "kEy");
    ini.deleteKey("", "absent");
    ini.deleteKey("Absent", "key");
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("in.ini"), QByteArray("[General]\nkey=2\n"));
}

// setValue creates the section and key when absent and puts the comment flag in front of the
// comment text, so "first" is written as #first.
void tst_IniFile::setValueComments()
{
    IniFile ini;
    QCOMPARE(ini.setValue("", "a", "1", "first"), 0);
    QCOMPARE(ini.setValue("S", "b", "2"), 0);
    QCOMPARE(ini.saveas(s(path("out.ini").toUtf8())), 0);
    QCOMPARE(read("out.ini"), QByteArray("[General]\n#first\na=1\n[S]\nb=2\n"));

    // An empty comment removes the stored one, and the existing key keeps its lower-case name
    // although A was passed.
    QCOMPARE(ini.setValue("", "A", "3", ""), 0);
    QCOMPARE(ini.saveas(s(path("out.ini").toUtf8())), 0);
    QCOMPARE(read("out.ini"), QByteArray("[General]\na=3\n[S]\nb=2\n"));

    // New comments take their prefix from the current flags, so "semi" is written as ;semi.
    ini.setCommentFlags({ ";" });
    QCOMPARE(ini.setValue("S", "c", "4", "semi"), 0);
    std::vector<std::string> flags;
    ini.getCommentFlags(&flags);
    QCOMPARE(flags, std::vector<std::string>{ ";" });
    QCOMPARE(ini.saveas(s(path("out.ini").toUtf8())), 0);
    QCOMPARE(read("out.ini"), QByteArray("[General]\na=3\n[S]\nb=2\n;semi\nc=4\n"));
}

void tst_IniFile::sectionComments()
{
    QVERIFY(write("in.ini", "#about s\n[S]\nk=v\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    std::string comment = "x";
    QCOMPARE(ini.getSectionComment("S", &comment), 0);
    QCOMPARE(comment, std::string("#about s"));
    QCOMPARE(ini.getSectionComment("Missing", &comment), -1);
    // The output string is cleared when the section is missing, in contrast to getValue.
    QCOMPARE(comment, std::string());
    QCOMPARE(ini.setSectionComment("Missing", "x"), -1);
    // This text already starts with a comment character and is written as given.
    QCOMPARE(ini.setSectionComment("S", "; new"), 0);
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("in.ini"), QByteArray("[General]\n; new\n[S]\nk=v\n"));
}

// General is written only while the model holds it: loading creates it, deleting it removes its
// header from the output as well. Deleting a missing section does nothing.
void tst_IniFile::deleteSection()
{
    QVERIFY(write("in.ini", "g=1\n[S]\nk=v\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    ini.deleteSection("");
    ini.deleteSection("Missing");
    QVERIFY(!ini.hasSection("General"));
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("in.ini"), QByteArray("[S]\nk=v\n"));

    // clearDatas() empties the model but keeps the file name, so saving truncates the file.
    // release() drops the name too, after which save() has no target and returns -1.
    ini.clearDatas();
    QCOMPARE(ini.getFileName(), s(path("in.ini").toUtf8()));
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("in.ini"), QByteArray());
    ini.release();
    QCOMPARE(ini.getFileName(), std::string());
    QCOMPARE(ini.save(), -1);
}

// The status tells whether the key exists, not whether its text is a number: "text" gives 0 with
// status 0, a missing key gives 0 with status -1. Conversion stops at the first character that
// does not fit, so "-7x" gives -7.
void tst_IniFile::numbers()
{
    QVERIFY(write("in.ini", "i=42\nn=-7x\nd=2.5\nt=text\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    int status = 1;
    QCOMPARE(ini.getIntValue("", "i", &status), 42);
    QCOMPARE(status, 0);
    QCOMPARE(ini.getIntValue("", "n", &status), -7);
    QCOMPARE(ini.getIntValue("", "t", &status), 0);
    QCOMPARE(status, 0);
    QCOMPARE(ini.getIntValue("", "missing", &status), 0);
    QCOMPARE(status, -1);
    QCOMPARE(ini.getDoubleValue("", "d", &status), 2.5);
    QCOMPARE(status, 0);
    QCOMPARE(ini.getDoubleValue("", "missing", &status), 0.0);
    QCOMPARE(status, -1);
    QCOMPARE(ini.getStringValue("", "t", &status), std::string("text"));
    QCOMPARE(status, 0);
    QCOMPARE(ini.getStringValue("", "missing", &status), std::string());
    QCOMPARE(status, -1);
}

// A failed load still discards the previous model and adopts the new name, so a later save creates
// the file. No General appears, since nothing was loaded and only S was set.
void tst_IniFile::missingFile()
{
    IniFile ini;
    ini.setValue("", "old", "1");
    QCOMPARE(ini.load(s(path("new.ini").toUtf8())), -1);
    QVERIFY(!ini.hasSection(""));
    QCOMPARE(ini.getFileName(), s(path("new.ini").toUtf8()));
    ini.setValue("S", "k", "v");
    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("new.ini"), QByteArray("[S]\nk=v\n"));
}

void tst_IniFile::longLine()
{
    const QByteArray value(5000, 'v');
    QVERIFY(write("in.ini", "k=" + value + "\nnext=1\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    std::string got;
    QCOMPARE(ini.getValue("", "k", &got), 0);
    QCOMPARE(got, value.toStdString());
    QCOMPARE(ini.getValue("", "next", &got), 0);
    QCOMPARE(got, std::string("1"));

    // getline itself keeps the line end and reports the length.
    FILE *fp = fopen(QFile::encodeName(path("in.ini")).constData(), "r");
    QVERIFY(fp);
    std::string line;
    // Two characters for "k=", 5000 for the value and one for the line end make 5003; "next=1"
    // with its line end makes 7. The end of the file is reported as 0.
    QCOMPARE(ini.getline(&line, fp), 5003);
    QCOMPARE(line.back(), '\n');
    QCOMPARE(ini.getline(&line, fp), 7);
    QCOMPARE(ini.getline(&line, fp), 0);
    fclose(fp);
}

// An empty flag is a prefix of any line, so k=v is taken for a comment and no section gets items.
void tst_IniFile::emptyFlagMakesEverythingComment()
{
    QVERIFY(write("in.ini", "[S]\nk=v\n"));
    IniFile ini;
    ini.setCommentFlags({ "#", "" });
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    // Headers are still headers; every other line is a comment.
    QVERIFY(ini.hasSection("S"));
    QVERIFY(ini.getSection("S")->items.empty());
    QVERIFY(ini.getSection("")->items.empty());
}

void tst_IniFile::messages_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stderrText");

    // The inline comment is cut and the space trimmed before the message is made, so the brackets
    // hold just "bad line".
    QTest::newRow("no equals") << QByteArray("bad line ;c\n") << QByteArray("解析参数失败[bad line]\n");
    QTest::newRow("empty section") << QByteArray("[]\n") << QByteArray("段为空\n");
    QTest::newRow("unclosed header")
            << QByteArray("[Wifi\n") << QByteArray("没有找到匹配的]\nskipped line:[[Wifi]\n");
}

void tst_IniFile::messages()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stderrText);

    QVERIFY(write("in.ini", input));
    IniFile ini;
    FdCapture err(2);
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    // Compares the entire captured text, so an additional message fails the case as well.
    QCOMPARE(err.finish(), stderrText);
}

// Splitting happens at the first separator only, with both sides trimmed: " a = b = c " gives "a"
// and "b = c". Empty text or text without the separator makes parse return false.
void tst_IniFile::parseAndTrim()
{
    IniFile ini;
    std::string key;
    std::string value;
    QVERIFY(ini.parse(" a = b = c ", &key, &value));
    QCOMPARE(key, std::string("a"));
    QCOMPARE(value, std::string("b = c"));
    QVERIFY(ini.parse("x:y", &key, &value, ':'));
    QCOMPARE(value, std::string("y"));
    QVERIFY(!ini.parse("", &key, &value));
    QVERIFY(!ini.parse("novalue", &key, &value));

    QVERIFY(ini.isComment("#x"));
    QVERIFY(ini.isComment(";x"));
    // Only the start of the text counts here; inline comments are cut while loading.
    QVERIFY(!ini.isComment("x#"));

    std::string t = "xxabcxx";
    IniFile::trimleft(t, 'x');
    QCOMPARE(t, std::string("abcxx"));
    IniFile::trimright(t, 'x');
    QCOMPARE(t, std::string("abc"));
    t = " \t\r\nabc d \n";
    IniFile::trim(t);
    QCOMPARE(t, std::string("abc d"));
    t = "   ";
    IniFile::trim(t);
    QCOMPARE(t, std::string());
}

// Fixes the printed layout, including the two spaces between flags, which come from one space on
// either side of each flag.
void tst_IniFile::print()
{
    QVERIFY(write("in.ini", "#c\nk=v\n"));
    IniFile ini;
    QCOMPARE(ini.load(s(path("in.ini").toUtf8())), 0);
    FdCapture out(1);
    ini.print();
    QCOMPARE(out.finish(),
             "filename:[" + path("in.ini").toUtf8() + "]\n"
             "flags_:[ #  ; ]\n"
             "section:[General]\n"
             "comment:[]\n"
             "    comment:#c\n"
             "    parm   :k=v\n");
}

void tst_IniFile::saveFailures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("stdoutText");

    // Root ignores permissions, so the failures come from the paths.
    QTest::newRow("parent is a file") << QStringLiteral("afile/x.ini")
            << QByteArray("save ini config, can not open file:%1\n");
    QTest::newRow("missing folder") << QStringLiteral("nofolder/x.ini")
            << QByteArray("save ini config, can not open file:%1\n");
    // The temporary copy can be created beside the folder, so this case gets as far as the rename
    // and fails there; the other two already fail to open the copy.
    QTest::newRow("target is a folder") << QStringLiteral("adir")
            << QByteArray("save ini config, can not rename file:%1 (Is a directory)\n");
}

void tst_IniFile::saveFailures()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, stdoutText);

    QVERIFY(write("afile", "x"));
    // Both obstacles exist in every row, which lets the folder listing at the end be the same for
    // all three.
    QVERIFY(QDir(m_dir->path()).mkpath("adir/inner"));

    IniFile ini;
    ini.setValue("", "k", "v");
    FdCapture out(1);
    QCOMPARE(ini.saveas(s(path(target).toUtf8())), -1);
    // The %1 in the row is filled in here because the temporary folder's path is not known when
    // the rows are built.
    QCOMPARE(out.finish(), QString::fromUtf8(stdoutText).arg(path(target)).toUtf8());
    QCOMPARE(ini.saveas(std::string()), -1);

    // Nothing is left behind in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({ "adir", "afile" }));
}

// A file that could not be read for want of descriptors or memory is not
// taken for an empty or a shorter one: the model read is written neither
// over it nor to another file, until it is emptied on purpose. A file that
// cannot be read for itself (here a folder's read error) leaves the empty
// model, written as any other.
void tst_IniFile::unreadableFileNeverWrittenOver_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("noMemory");   // for the second line
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("no free descriptor") << false << false << QByteArray(": can not read (Too many open files)\n");
    QTest::newRow("no memory for a line") << false << true << QByteArray(": can not read (Cannot allocate memory)\n");
    QTest::newRow("read error") << true << false << QByteArray();
}

void tst_IniFile::unreadableFileNeverWrittenOver()
{
    QFETCH(bool, folder);
    QFETCH(bool, noMemory);
    QFETCH(QByteArray, logged);
    const QByteArray old("[General]\nProductType=2\n[Radio]\nArea=3\n");
    const QString source = path("FactoryConfig.ini");
    if (folder)
        QVERIFY(QDir().mkpath(source));
    else
        QVERIFY(write("FactoryConfig.ini", old));

    IniFile ini;
    {
        FdCapture err(2);
        if (folder) {
            QCOMPARE(ini.load(s(source.toUtf8())), -1);
        } else if (noMemory) {
            // Lets the first line through and fails the second, leaving a partly read model, the
            // case most easily mistaken for a shorter file.
            g_getlineFailsIn = 1;
            QCOMPARE(ini.load(s(source.toUtf8())), -1);
            g_getlineFailsIn = -1;
        } else {
            // Created after the capture, which needs free descriptors for its pipe, and destroyed
            // at the end of this branch so that later file access works again.
            NoFreeDescriptors none;
            QCOMPARE(ini.load(s(source.toUtf8())), -1);
        }
        QCOMPARE(err.finish(), logged.isEmpty() ? QByteArray() : source.toUtf8() + logged);
    }
    // Changing a value must not lift the refusal to write; the saves below still fail.
    ini.setValue("", "KeyMaps-16", "new");
    if (folder) {
        QCOMPARE(ini.saveas(s(path("copy.ini").toUtf8())), 0);
        QCOMPARE(read("copy.ini"), QByteArray("[General]\nKeyMaps-16=new\n"));
        return;
    }
    {
        FdCapture out(1);
        QCOMPARE(ini.save(), -1);
        QCOMPARE(ini.saveas(s(path("copy.ini").toUtf8())), -1);
        // Both refusals name the file that could not be read, even when the save was aimed at
        // copy.ini.
        const QByteArray refused = " (" + source.toUtf8() + " could not be read)\n";
        QCOMPARE(out.finish(), "save ini config, not written:" + source.toUtf8() + refused
                 + "save ini config, not written:" + path("copy.ini").toUtf8() + refused);
    }
    QCOMPARE(read("FactoryConfig.ini"), old);
    QVERIFY(!QFile::exists(path("copy.ini")));

    // Emptying the model on purpose ends the refusal, so the same value can now be written.
    ini.clearDatas();
    ini.setValue("", "KeyMaps-16", "new");
    QCOMPARE(ini.saveas(s(path("copy.ini").toUtf8())), 0);
    QCOMPARE(read("copy.ini"), QByteArray("[General]\nKeyMaps-16=new\n"));
}

void tst_IniFile::failedWriteKeepsOldFile()
{
    const QByteArray old("[General]\nold=value that is long enough\n");
    QVERIFY(write("unit.ini", old));

    IniFile ini;
    QCOMPARE(ini.load(s(path("unit.ini").toUtf8())), 0);
    ini.setValue("", "new", "1");
    {
        // The limit applies only within this block. The same model is saved again afterwards,
        // which shows that a failed save loses no changes.
        FileSizeLimit limit(8);
        FdCapture out(1);
        QCOMPARE(ini.save(), -1);
        QVERIFY(out.finish().startsWith("save ini config, can not write file:"));
    }
    QCOMPARE(read("unit.ini"), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "unit.ini" }));

    QCOMPARE(ini.save(), 0);
    QCOMPARE(read("unit.ini"), QByteArray("[General]\nold=value that is long enough\nnew=1\n"));
}

// The new text is on the disk before it takes the file's name; a sync that
// fails leaves the old file.
void tst_IniFile::syncedBeforeReplacing_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("synced") << 0;
    QTest::newRow("sync fails") << EIO;
}

void tst_IniFile::syncedBeforeReplacing()
{
    QFETCH(int, error);
    const QByteArray old("[General]\nold=1\n");
    QVERIFY(write("unit.ini", old));
    IniFile ini;
    QCOMPARE(ini.load(s(path("unit.ini").toUtf8())), 0);
    ini.setValue("", "new", "1");

    g_syncs.clear();
    // The target and error are set before arming, since the wrapper reads both on each recorded
    // sync.
    g_syncTarget = path("unit.ini");
    g_syncError = error;
    g_recordSyncs = true;
    FdCapture out(1);
    const int saved = ini.save();
    // Disarmed before the first comparison: a failing QCOMPARE returns at once and would leave the
    // wrapper active for later tests.
    g_recordSyncs = false;
    g_syncError = 0;
    const QByteArray said = out.finish();

    QCOMPARE(g_syncs.size(), 1);
    // The sync has to be on the temporary copy, and the next check shows that unit.ini still held
    // the old text then, so the rename came later.
    QVERIFY2(g_syncs.at(0).synced.startsWith(path("unit.ini.tmp")), qPrintable(g_syncs.at(0).synced));
    QCOMPARE(g_syncs.at(0).target, old);
    if (error != 0) {
        QCOMPARE(saved, -1);
        QCOMPARE(said, QStringLiteral("save ini config, can not sync file:%1 (Input/output error)\n")
                               .arg(path("unit.ini")).toUtf8());
        QCOMPARE(read("unit.ini"), old);
    } else {
        QCOMPARE(saved, 0);
        QCOMPARE(read("unit.ini"), QByteArray("[General]\nold=1\nnew=1\n"));
    }
    // In both rows the copy is gone: renamed over the target, or removed after the failed sync.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "unit.ini" }));
}

void tst_IniFile::saveKeepsFileMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    // With the umask 022 set below, a file created with 0666 would get 0644, so this row passes
    // only if the mode is set explicitly.
    QTest::newRow("writable by all, past the umask") << 0666;
}

void tst_IniFile::saveKeepsFileMode()
{
    QFETCH(int, mode);
    QVERIFY(write("unit.ini", "k=v\n"));
    QCOMPARE(::chmod(QFile::encodeName(path("unit.ini")).constData(), mode_t(mode)), 0);
    // The umask belongs to the whole process, so it is restored right after the save, before a
    // failing check could return.
    const mode_t oldMask = ::umask(022);
    IniFile ini;
    QCOMPARE(ini.load(s(path("unit.ini").toUtf8())), 0);
    const int saved = ini.save();
    ::umask(oldMask);
    QCOMPARE(saved, 0);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path("unit.ini")).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), mode);
}

// A file only its owner may read is not readable by anyone else while it is
// rewritten: the new copy is made with its mode, not the umask's.
void tst_IniFile::privateFileNeverReadable()
{
    // The passphrase is sample text; what matters is that the file exists with owner-only access
    // before it is loaded.
    QVERIFY(write("private.conf", "wpa_passphrase=Sunny-Road-42\n"));
    QVERIFY(QFile::setPermissions(path("private.conf"), QFile::ReadOwner | QFile::WriteOwner));
    IniFile ini;
    QCOMPARE(ini.load(s(path("private.conf").toUtf8())), 0);
    ini.setValue("", "ssid", "carplay_1a2b");
    g_createModes.clear();
    g_recordCreates = true;
    const int saved = ini.save();
    g_recordCreates = false;
    QCOMPARE(saved, 0);
    // One creation is expected, that of the temporary copy. Its requested mode must already be
    // 0600, since tightening it afterwards would leave a moment when others could open it.
    QCOMPARE(g_createModes.size(), 1);
    QCOMPARE(g_createModes.value(0) & 0777, mode_t(0600));
    // In QFile's permission flags, 0x0070 covers the group and 0x0007 everyone else.
    QCOMPARE(QFileInfo(path("private.conf")).permissions() & 0x0077, QFile::Permissions());

    // A new file is made under the umask, as before.
    g_createModes.clear();
    g_recordCreates = true;
    const int made = ini.saveas(s(path("new.conf").toUtf8()));
    g_recordCreates = false;
    QCOMPARE(made, 0);
    // This is the mode requested; the kernel then takes away the umask bits.
    QCOMPARE(g_createModes, QList<mode_t>{ 0666 });
}

// A power cut between the copy and the rename leaves the copy; the next
// save removes it: one of an earlier boot whatever its pid (pids start over
// at boot), one of this boot when its writer is gone. A running writer's
// copy, a link and other names are kept.
void tst_IniFile::leftoversOfCutSaveRemoved()
{
    // The first eight digits of this id, 0a1b2c3d, are the boot tag that the names below use for
    // the current boot.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/random/boot_id"),
                               "0a1b2c3d-0000-4000-8000-000000000000\n"));
    // Yields a pid whose process has ended. The child leaves through _exit so that it runs none of
    // the test program's exit handlers, and waitpid reaps it, because an unreaped child would
    // still count as existing.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    QCOMPARE(waitpid(gone, nullptr, 0), gone);
    // Builds names such as unit.ini.tmp123-0a1b2c3d.7 from file, pid, boot tag and final number.
    // With an empty tag the dash is left out too: unit.ini.tmp123.7.
    auto tmp = [](const QString &file, qint64 pid, const char *boot, const char *rest) {
        return QStringLiteral("%1.tmp%2%3%4.%5").arg(file).arg(pid)
                .arg(QLatin1String(*boot ? "-" : "")).arg(QLatin1String(boot)).arg(QLatin1String(rest));
    };
    const qint64 self = getpid();
    // The parent serves as a running process other than this one.
    const qint64 live = getppid();
    // The last two carry the pids of running processes but another boot's tag, so the pid must not
    // protect them.
    const QStringList removed = { tmp("unit.ini", gone, "", "0"), tmp("unit.ini", gone, "0a1b2c3d", "7"),
                                  tmp("unit.ini", self, "99887766", "0"), tmp("unit.ini", live, "99887766", "1") };
    // Besides copies of running writers, this lists names that only resemble one: no digits after
    // tmp, a minus sign, other endings, a tag of nine digits, another file's copy. The final entry
    // is a link whose name would otherwise qualify for removal.
    const QStringList kept = { "unit.ini", tmp("unit.ini", live, "", "0"), tmp("unit.ini", live, "0a1b2c3d", "2"),
                               tmp("unit.ini", self, "0a1b2c3d", "3"), "unit.ini.tmpabc.0", "unit.ini.tmp-1.0",
                               "unit.ini.tmp5-backup.txt", "unit.ini.tmp2024-12-01.bak",
                               tmp("unit.ini", gone, "0a1b2c3d4", "0"),
                               tmp("other.ini", gone, "", "0"), tmp("unit.ini", gone, "", "9") };
    // The last kept name is skipped here because it is created as a link just below.
    for (const QString &name : removed + kept.mid(0, kept.size() - 1))
        QVERIFY(write(name, "[General]\nk=v\n"));
    // It points to an existing file that is kept as well, since QDir leaves out broken links
    // unless asked for system entries.
    QVERIFY(QFile::link(path(tmp("other.ini", gone, "", "0")), path(tmp("unit.ini", gone, "", "9"))));

    IniFile ini;
    QCOMPARE(ini.load(s(path("unit.ini").toUtf8())), 0);
    ini.setValue("", "k", "w");
    QCOMPARE(ini.save(), 0);
    QStringList left = QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // Sorting both lists the same way makes the comparison independent of the order in which the
    // folder is listed.
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
    QCOMPARE(read("unit.ini"), QByteArray("[General]\nk=w\n"));
}

// Supplies main() with a QCoreApplication and no GUI. The moc file has to be included here because
// the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
