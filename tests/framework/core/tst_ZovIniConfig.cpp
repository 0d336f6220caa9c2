/*
 * Exercises an ini-file store from value text up to the moment it is written. The first part
 * compares the exact bytes written and the typed values read back, the second covers how group and
 * key name a section and an entry, and the third covers when a changed store reaches its file.
 * That last question depends on the store's save type, on static state shared by all stores (ACC,
 * car signal, save delay) and on the product type, so init() resets these before each row. Stores
 * of type 0 are used where only an explicit save may write.
 */
#include "FileSizeLimit.h"
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovSettingText.h"
#include "ZovTestSupport.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeySequence>
#include <QPoint>
#include <QRect>

#include <limits>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

// Every save puts a new file in place, so the inode tells saves apart.
quint64 inodeOf(const QString &path)
{
    // A file that cannot be examined gives 0, so a missing file is not mistaken for an unchanged
    // one.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

// The deferred save's quiet time, shortened (1 s on the unit).
const int kSaveDelayMs = 200;

// A deferred save already pending has had its turn after this.
void passSaveDelay()
{
    // Twice the delay, 400 ms, leaves room for a timer that was started just before the call.
    QVERIFY(ZovTest::passTimers(2 * kSaveDelayMs));
}

} // namespace

// Each data row gets its own temporary folder, and the static settings are put back around it.
// Most value tests write through one store and look at the file itself or at a second store, so
// that nothing is answered from the first store's memory.
class tst_ZovIniConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // value text
    void written_data();
    void written();
    void roundTrip_data();
    void roundTrip();
    void readRaw_data();
    void readRaw();
    void unescapeDirect();
    void splitArgs();
    void settingText_data();
    void settingText();

    // key paths
    void keyPaths_data();
    void keyPaths();
    void normalizedKey_data();
    void normalizedKey();
    void removeTakesWholeKey();
    void allKeysAndContains();
    void metaCasts();

    // writing
    void flushWritesOnlyWhenDirty();
    void saveFileToOtherPath();
    void clearWithSave();
    void deferredSaveWritesOnceAfterQuietTime();
    void deferredSaveByType_data();
    void deferredSaveByType();
    void destructorByType_data();
    void destructorByType();
    void accOffWritesBitOneStores();
    void storesOnTwoThreads();
    void nothingWrittenWhileAccOff();
    void failedWriteIsRetried();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray read(const QString &name) const;
    bool write(const QString &name, const QByteArray &text) const;
    void setBoxProduct(bool box);

    // Replaced by init(); resetting the pointer also deletes the previous folder with its files.
    QScopedPointer<QTemporaryDir> m_dir;
};

QByteArray tst_ZovIniConfig::read(const QString &name) const
{
    QFile f(path(name));
    // A missing file must differ from an empty one: clearWithSave expects an empty file,
    // accOffWritesBitOneStores a missing one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool tst_ZovIniConfig::write(const QString &name, const QByteArray &text) const
{
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

void tst_ZovIniConfig::setBoxProduct(bool box)
{
    // The tag decides whether stores of type 1 and 4 get a deferred save, see
    // deferredSaveByType_data.
    ZovApplication::instance()->setTag(APP_TAG_PRODUCT_TYPE, box ? 2 : 1);
}

void tst_ZovIniConfig::init()
{
    // These are static and affect every store in the process, so a value left by one row would
    // change the outcome of the next.
    ZovIniConfig::setSaveDelay(kSaveDelayMs);
    ZovIniConfig::setAccOn();
    ZovIniConfig::setAccSourcePresent(false);
    setBoxProduct(false);
    ZovTest::clearFakeCalls();
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_ZovIniConfig::cleanup()
{
    // Several tests end with ACC off, in which state stores write nothing.
    ZovIniConfig::setAccOn();
}

// ---- value text ----------------------------------------------------------

void tst_ZovIniConfig::written_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("text");

    // plain values
    QTest::newRow("int") << QVariant(5) << QByteArray("5");
    QTest::newRow("bool") << QVariant(true) << QByteArray("true");
    QTest::newRow("double") << QVariant(2.5) << QByteArray("2.5");
    QTest::newRow("string") << QVariant("plain text") << QByteArray("plain text");
    QTest::newRow("empty string") << QVariant(QString()) << QByteArray("");
    QTest::newRow("invalid") << QVariant() << QByteArray("@Invalid()");
    // A leading @ introduces a typed value in the file. Doubling it keeps a plain text such as
    // "@Rect(1 2 3 4)" apart from a real rectangle.
    QTest::newRow("at sign doubled") << QVariant("@x") << QByteArray("@@x");
    QTest::newRow("rect text doubled") << QVariant("@Rect(1 2 3 4)") << QByteArray("@@Rect(1 2 3 4)");
    // quoting
    QTest::newRow("comma") << QVariant("a,b") << QByteArray("\"a,b\"");
    // Quotes appear where the reader would otherwise split or trim: marks such as a comma, and
    // blanks at either end.
    QTest::newRow("equals") << QVariant("a=b") << QByteArray("\"a=b\"");
    QTest::newRow("leading space") << QVariant(" lead") << QByteArray("\" lead\"");
    QTest::newRow("trailing space") << QVariant("trail ") << QByteArray("\"trail \"");
    // escapes
    QTest::newRow("e-acute then digit") << QVariant(QString::fromUtf8("\xc3\xa9" "1"))
                                        << QByteArray("\\xe9\\x31");
    QTest::newRow("cjk") << QVariant(QString::fromUtf8("\xe4\xb8\xad")) << QByteArray("\\x4e2d");
    QTest::newRow("controls") << QVariant("a\tb\nc\rd\ae\bf\fg\vh") << QByteArray("a\\tb\\nc\\rd\\ae\\bf\\fg\\vh");
    // Inner quotes and backslashes are escaped, which is enough by itself; no outer quotes are
    // added.
    QTest::newRow("quote and backslash") << QVariant("say \"hi\"\\") << QByteArray("say \\\"hi\\\"\\\\");
    // The b is escaped as \x62 because it is a hex digit directly after an escape.
    QTest::newRow("nul then hex letter") << QVariant(QString::fromLatin1("a\0b", 3)) << QByteArray("a\\0\\x62");
    QTest::newRow("other control") << QVariant(QString(QChar(0x1b)) + "[") << QByteArray("\\x1b[");
    QTest::newRow("delete") << QVariant(QString(QChar(0x7f))) << QByteArray("\\x7f");
    // comment characters are escaped so the file layer keeps them
    QTest::newRow("hash") << QVariant("#") << QByteArray("\\x23");
    // The t after \x23 is not a hex digit and can stay as it is.
    QTest::newRow("url fragment") << QVariant("http://h/p#top") << QByteArray("http://h/p\\x23top");
    // Hex escapes have no fixed length, so a hex digit right behind one would be taken as part of
    // it: "\x231a" would be one code. Both the 1 and the a are therefore escaped as well.
    QTest::newRow("hash then digit") << QVariant("#1a") << QByteArray("\\x23\\x31\\x61");
    // A semicolon is both escaped and a reason for quotes, unlike the hash above.
    QTest::newRow("pass phrase") << QVariant("pass;word") << QByteArray("\"pass\\x3bword\"");
    // typed values
    QTest::newRow("bytes") << QVariant(QByteArray("\0A", 2)) << QByteArray("@ByteArray(\\0\\x41)");
    QTest::newRow("rect") << QVariant(QRect(1, 2, 3, 4)) << QByteArray("@Rect(1 2 3 4)");
    QTest::newRow("size") << QVariant(QSize(800, 480)) << QByteArray("@Size(800 480)");
    QTest::newRow("point") << QVariant(QPoint(-5, 7)) << QByteArray("@Point(-5 7)");
    // lists
    QTest::newRow("string list") << QVariant(QStringList{ "a", "b c" }) << QByteArray("a, b c");
    // An empty list has no text of its own and is written like an invalid value, so the two cannot
    // be told apart on reading.
    QTest::newRow("empty list") << QVariant(QStringList()) << QByteArray("@Invalid()");
    // The blank after the comma is part of the separator, and the trailing comma alone keeps the
    // empty last element.
    QTest::newRow("last element empty") << QVariant(QStringList{ "a", "" }) << QByteArray("a, ");
    QTest::newRow("list with marks") << QVariant(QStringList{ "@a", "x,y" }) << QByteArray("@@a, \"x,y\"");
    // Each element carries its own mark, so types survive inside a list.
    QTest::newRow("variant list") << QVariant(QVariantList{ 1, QSize(2, 3) }) << QByteArray("1, @Size(2 3)");
    QTest::newRow("empty variant list") << QVariant(QVariantList()) << QByteArray("@Invalid()");
}

void tst_ZovIniConfig::written()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, text);

    ZovIniConfig store(path("v.ini"), 0);
    store.setValue("k", value);
    // The store is changed, so saving to its own path writes. A key without a group or slash lands
    // in the General section.
    QVERIFY(store.saveFile(path("v.ini")));
    QCOMPARE(read("v.ini"), "[General]\nk=" + text + "\n");
}

void tst_ZovIniConfig::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // Each possible byte once, so every escape and each pairing with the following byte in this
    // order is passed through.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    QString allCodes;
    // Codes 1 to 0x24f cover controls, quotes, comment characters and letters beyond Latin-1. Zero
    // is left out here; the "every byte" row has it.
    for (int i = 1; i < 0x250; ++i)
        allCodes.append(QChar(i));
    const QVariant oneRect = QVariant(QVariantList{ QRect(0, 0, 8, 8) });

    // numbers, booleans and key sequences come back as text
    QTest::newRow("bool") << QVariant(false) << QVariant("false");
    // Numbers are written without a type, so the expected value is a string, not an int.
    QTest::newRow("int") << QVariant(-42) << QVariant("-42");
    QTest::newRow("uint") << QVariant(42u) << QVariant("42");
    QTest::newRow("longlong") << QVariant(Q_INT64_C(-9000000000)) << QVariant("-9000000000");
    QTest::newRow("ulonglong") << QVariant(Q_UINT64_C(18000000000000000000)) << QVariant("18000000000000000000");
    QTest::newRow("double") << QVariant(0.1) << QVariant("0.1");
    QTest::newRow("key sequence") << QVariant(QKeySequence(QStringLiteral("Ctrl+S"))) << QVariant("Ctrl+S");
    // texts
    QTest::newRow("empty") << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("spaces") << QVariant("  a b  ") << QVariant("  a b  ");
    // A bare tab at the end could be trimmed like a blank; as an escape it survives.
    QTest::newRow("tab at end") << QVariant("a\t") << QVariant("a\t");
    QTest::newRow("at signs") << QVariant("@@Invalid()") << QVariant("@@Invalid()");
    // Has to come back as a string although it looks like a typed value; the doubled @ in the file
    // makes the difference.
    QTest::newRow("mark text") << QVariant("@Rect(1 2 3 4)") << QVariant("@Rect(1 2 3 4)");
    QTest::newRow("every code") << QVariant(allCodes) << QVariant(allCodes);
    QTest::newRow("wifi pass phrase") << QVariant("p#ss;w=rd,\"x\"") << QVariant("p#ss;w=rd,\"x\"");
    QTest::newRow("url") << QVariant("http://host/a?b=1;c=2#frag") << QVariant("http://host/a?b=1;c=2#frag");
    // typed values
    QTest::newRow("invalid") << QVariant() << QVariant();
    QTest::newRow("every byte") << QVariant(allBytes) << QVariant(allBytes);
    QTest::newRow("empty bytes") << QVariant(QByteArray("")) << QVariant(QByteArray(""));
    QTest::newRow("rect") << QVariant(QRect(-1, 2, 300, 400)) << QVariant(QRect(-1, 2, 300, 400));
    // From the lowest to the highest int the width is 2 to the power of 32, which no int can hold,
    // so position and width cannot describe this rectangle. It must still come back equal.
    const QRect farEdges(QPoint(std::numeric_limits<int>::min(), 0), QPoint(std::numeric_limits<int>::max(), 0));
    QTest::newRow("rect wider than int") << QVariant(farEdges) << QVariant(farEdges);
    QTest::newRow("size") << QVariant(QSize(800, 480)) << QVariant(QSize(800, 480));
    QTest::newRow("point") << QVariant(QPoint(-5, 7)) << QVariant(QPoint(-5, 7));
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("color") << QVariant(QColor(255, 136, 0)) << QVariant(QColor(255, 136, 0));
    // Unlike a double, which comes back as text, a float keeps its type.
    QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5f);
    QTest::newRow("map") << QVariant(QVariantMap{ { "a", 1 }, { "b", "x#y" } })
                         << QVariant(QVariantMap{ { "a", 1 }, { "b", "x#y" } });
    // lists
    QTest::newRow("string list") << QVariant(QStringList{ "a", "b,c", " d " })
                                 << QVariant(QStringList{ "a", "b,c", " d " });
    // With a single element there is no comma to show that it was a list, so a plain string comes
    // back.
    QTest::newRow("list of one") << QVariant(QStringList{ "only" }) << QVariant("only");
    QTest::newRow("empty list") << QVariant(QStringList()) << QVariant();
    QTest::newRow("last empty") << QVariant(QStringList{ "a", "" }) << QVariant(QStringList{ "a", "" });
    QTest::newRow("list with at") << QVariant(QStringList{ "@a", "b" }) << QVariant(QStringList{ "@a", "b" });
    QTest::newRow("list of comment chars") << QVariant(QStringList{ "#", ";" })
                                           << QVariant(QStringList{ "#", ";" });
    QTest::newRow("variant list typed") << QVariant(QVariantList{ QRect(1, 2, 3, 4), QString("a") })
                                        << QVariant(QVariantList{ QRect(1, 2, 3, 4), QString("a") });
    // A list inside a list cannot be flattened into comma-separated entries without losing its
    // borders; the nesting has to survive.
    QTest::newRow("string list inside, read whole")
            << QVariant(QVariantList{ QStringList{ "x", "y" }, QRect(1, 2, 3, 4) })
            << QVariant(QVariantList{ QStringList{ "x", "y" }, QRect(1, 2, 3, 4) });
    // When no element needs a mark, the text is the same as for a string list, and that is what
    // the reader returns.
    QTest::newRow("variant list plain") << QVariant(QVariantList{ 1, "a" })
                                        << QVariant(QStringList{ "1", "a" });
    // A typed element alone stays wrapped in its list, in contrast to the list of one string
    // above.
    QTest::newRow("variant list of one") << oneRect << oneRect;
}

void tst_ZovIniConfig::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    {
        // The inner block ends the writing store before the reading one opens the file. The value
        // goes in through a group and comes out by the path "Group/k", so both ways must name the
        // same entry.
        ZovIniConfig store(path("r.ini"), 0);
        store.beginGroup("Group");
        store.setValue("k", value);
        QVERIFY(store.saveFile(path("r.ini")));
    }
    ZovIniConfig store(path("r.ini"), 0);
    // The default is a text no row expects, so a lost key cannot pass for a value.
    const QVariant got = store.value("Group/k", QStringLiteral("default"));
    // Equality between variants may convert, so the number 5 could match the text "5"; comparing
    // the types first rules that out.
    QCOMPARE(got.userType(), expected.userType());
    QCOMPARE(got, expected);
}

void tst_ZovIniConfig::readRaw_data()
{
    QTest::addColumn<QByteArray>("line");
    // A mark that cannot be turned into a value comes back as its text with the escapes undone,
    // not as the caller's default. Such texts may hold nul bytes, so their length is given: 9
    // characters for "@Variant(", 8 bytes and the closing bracket make 18.
    QTest::addColumn<QVariant>("expected");

    // files written before still read as before
    QTest::newRow("raw hash cuts") << QByteArray("k=a#b") << QVariant("a");
    // Raw bytes above 127 are taken one by one, so the two bytes of a UTF-8 letter become two
    // characters. Written values avoid this by using hex escapes.
    QTest::newRow("raw utf-8 as latin-1") << QByteArray("k=\xc3\xa9") << QVariant(QString::fromLatin1("\xc3\xa9"));
    QTest::newRow("empty value") << QByteArray("k=") << QVariant(QString(""));
    QTest::newRow("number") << QByteArray("k=12") << QVariant("12");
    // A rectangle needs four numbers; with three the text is kept.
    QTest::newRow("three-part rect") << QByteArray("k=@Rect(1 2 3)") << QVariant("@Rect(1 2 3)");
    // x plus width is 2147483648, one more than an int can hold, so the rectangle is not built.
    QTest::newRow("rect right edge past int") << QByteArray("k=@Rect(2147483647 0 1 1)")
                                              << QVariant("@Rect(2147483647 0 1 1)");
    // The same at the lower end: -2147483648 plus -1 falls below the range of int.
    QTest::newRow("rect bottom edge past int") << QByteArray("k=@Rect(0 -2147483648 1 -1)")
                                               << QVariant("@Rect(0 -2147483648 1 -1)");
    // The sum would fit here, at -2147483643, so this row fixes that the lowest int is not
    // accepted as a width.
    QTest::newRow("rect of int-min width") << QByteArray("k=@Rect(5 0 -2147483648 1)")
                                           << QVariant("@Rect(5 0 -2147483648 1)");
    // a list that claims 2^30 strings (Qt gives up with bad_alloc)
    QTest::newRow("variant of a huge list kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x0b\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x0b\x40\0\0\0)", 18));
    // a list that claims more strings than its bytes can hold (not even reserved)
    QTest::newRow("variant of a list longer than its bytes kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x0b\\x01\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x0b\x01\0\0\0)", 18));
    // a list of byte arrays that claims more than its bytes can hold
    QTest::newRow("variant of a byte array list longer than its bytes kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x31\\x05\\0\\0\\0\\x12)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x31\x05\0\0\0\x12)", 19));
    // polygons, pens, brushes ... are not read from files: their readers crash on a damaged length
    QTest::newRow("variant of a polygon kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0G\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0G\x40\0\0\0)", 18));
    QTest::newRow("variant of a region holding a damaged polygon kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0H\\0\\0\\0\\x08\\0\\0\\0\\x03\\x0f\\xff\\xff\\xff)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0H\0\0\0\x08\0\0\0\x03\x0f\xff\xff\xff)", 26));
    // a gradient brush claiming 2^30 stops, alone and as a palette's first brush
    QTest::newRow("variant of a brush with a damaged gradient kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x42\\x0f\\x01\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\x01\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x42\x0f\x01\xff\xff\0\0\0\0\0\0\0\0\0\0\0\x01\x40\0\0\0)", 34));
    QTest::newRow("variant of a palette with a damaged gradient kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x44\\x0f\\x01\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\x01\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x44\x0f\x01\xff\xff\0\0\0\0\0\0\0\0\0\0\0\x01\x40\0\0\0)", 34));
    // This row and the next two hide the polygon inside a list, a variant and a map. Looking at
    // the outermost type is not enough; the contents have to be checked before Qt reads them.
    QTest::newRow("polygon in a variant list kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x09\\0\\0\\0\\x01\\0\\0\\0G\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x09\0\0\0\x01\0\0\0G\x40\0\0\0)", 26));
    QTest::newRow("polygon in a variant kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x8a\\0\\0\\0G\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x8a\0\0\0G\x40\0\0\0)", 22));
    QTest::newRow("polygon in a variant map kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x08\\0\\0\\0\\x01\\0\\0\\0\\x02\\0k\\0\\0\\0G\\x40\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x08\0\0\0\x01\0\0\0\x02\0k\0\0\0G\x40\0\0\0)", 32));
    // a type id past 30 bits, which QVariant would take for a palette
    QTest::newRow("variant of a type id past 30 bits kept as text")
            << QByteArray("k=@Variant(\\x40\\0\\0\\xa5\\x0b@)")
            << QVariant(QString::fromLatin1("@Variant(\x40\0\0\xa5\x0b@)", 16));
    // an invalid value is written with an empty string after it
    QTest::newRow("invalid in a variant list read whole")
            << QByteArray("k=@Variant(\\0\\0\\0\\x09\\0\\0\\0\\x02\\0\\0\\0\\0\\xff\\xff\\xff\\xff\\0\\0\\0\\x02\\0\\0\\0\\x05)")
            << QVariant(QVariantList{ QVariant(), 5 });
    // a void value is read as an invalid one, a string after it
    QTest::newRow("polygon after a void in a variant list kept as text")
            << QByteArray("k=@Variant(\\0\\0\\0\\x09\\0\\0\\0\\x02\\0\\0\\0\\x8c\\0\\0\\0\\0\\0\\0\\0G\\0\\0\\0\\0)")
            << QVariant(QString::fromLatin1("@Variant(\0\0\0\x09\0\0\0\x02\0\0\0\x8c\0\0\0\0\0\0\0G\0\0\0\0)", 34));
    // x plus width is -1, well inside int, so the rectangle is built. The lowest int is spelled as
    // a subtraction because the literal 2147483648 does not fit an int.
    QTest::newRow("widest rect kept") << QByteArray("k=@Rect(-2147483648 0 2147483647 1)")
                                      << QVariant(QRect(-2147483647 - 1, 0, 2147483647, 1));
    QTest::newRow("bad size") << QByteArray("k=@Size(1)") << QVariant("@Size(1)");
    QTest::newRow("unknown mark") << QByteArray("k=@Foo(1)") << QVariant("@Foo(1)");
    // One @ is taken off and the rest is then plain text, not parsed as a rectangle.
    QTest::newRow("doubled at") << QByteArray("k=@@Rect(1 2 3 4)") << QVariant("@Rect(1 2 3 4)");
    QTest::newRow("invalid mark") << QByteArray("k=@Invalid()") << QVariant();
    // A comma inside quotes does not split, and blanks around an entry are dropped whether or not
    // it is quoted.
    QTest::newRow("quoted list") << QByteArray("k=\"a, b\" , c ,d") << QVariant(QStringList{ "a, b", "c", "d" });
    // Octal 101 is 65, the letter A, and hex 42 is B. The unknown escape \X leaves nothing behind.
    QTest::newRow("octal and hex") << QByteArray("k=\\101\\x42\\X") << QVariant("AB");
    QTest::newRow("hex upper case") << QByteArray("k=\\x4E2D") << QVariant(QString::fromUtf8("\xe4\xb8\xad"));
    // All five digits are consumed, and 0x10041 cut to 16 bits is 0x41, the letter A.
    QTest::newRow("hex kept to 16 bits") << QByteArray("k=\\x10041") << QVariant("A");
    // Without a digit the \x vanishes and the z is kept as ordinary text.
    QTest::newRow("hex without digits") << QByteArray("k=a\\xz") << QVariant("az");
    // Known escapes give their character; for the unknown \q both characters are dropped.
    QTest::newRow("escaped oddities") << QByteArray("k=\\?\\'\\q") << QVariant("?'");
    QTest::newRow("backslash at end") << QByteArray("k=ab\\") << QVariant("ab");
    QTest::newRow("escaped tab kept") << QByteArray("k=a\\t") << QVariant("a\t");
    QTest::newRow("variant list") << QByteArray("k=@Point(1 2), x") << QVariant(QVariantList{ QPoint(1, 2), "x" });
    // An entry starting with @ makes the result a variant list even when it turns out to be plain
    // text; without one, a string list is returned.
    QTest::newRow("lone at in list") << QByteArray("k=@, x") << QVariant(QVariantList{ "@", "x" });
}

void tst_ZovIniConfig::readRaw()
{
    QFETCH(QByteArray, line);
    QFETCH(QVariant, expected);

    QVERIFY(write("raw.ini", "[S]\n" + line + "\n"));
    ZovIniConfig store(path("raw.ini"), 0);
    // The default shows up if the line was not recognised as an entry at all.
    const QVariant got = store.value("S/k", QStringLiteral("default"));
    QCOMPARE(got.userType(), expected.userType());
    QCOMPARE(got, expected);
}

void tst_ZovIniConfig::unescapeDirect()
{
    // The function answers whether the text is a list and fills only the matching output: the
    // string for false, the list for true.
    QString single;
    QStringList list;
    // line continuations give nothing, in all four spellings
    QVERIFY(!ZovIniConfig::iniUnescapedStringList("a\\\r\nb\\\n\rc\\\nd\\\re", 0, 15, single, list, nullptr));
    QCOMPARE(single, QString("abcde"));

    // only the given range is read
    single.clear();
    // The range starts at 2 and ends before 7, which is " a ,b"; the x and y characters around it
    // must not leak in.
    QVERIFY(ZovIniConfig::iniUnescapedStringList("xx a ,b yy", 2, 7, single, list, nullptr));
    QCOMPARE(list, QStringList({ "a", "b" }));

    QByteArray out;
    ZovIniConfig::iniEscapedStringList({ "a", "b" }, out, nullptr);
    QCOMPARE(out, QByteArray("a, b"));
    // The text is appended to the buffer and does not replace what is there, so the key part
    // written earlier stays in front.
    out = "x=";
    ZovIniConfig::iniEscapedString(" y", out, nullptr);
    QCOMPARE(out, QByteArray("x=\" y\""));
}

void tst_ZovIniConfig::splitArgs()
{
    // The number is the position of the opening bracket, 5 after "@Rect" and 6 after "@Point".
    QCOMPARE(ZovIniConfig::splitArgs("@Rect(1 2 3 4)", 5), QStringList({ "1", "2", "3", "4" }));
    // Each blank separates, so two in a row give an empty argument, and empty brackets give one
    // empty argument, not none. The count thus reveals a malformed mark.
    QCOMPARE(ZovIniConfig::splitArgs("@Size(1  2)", 5), QStringList({ "1", "", "2" }));
    QCOMPARE(ZovIniConfig::splitArgs("@Point()", 6), QStringList({ "" }));
}

void tst_ZovIniConfig::settingText_data()
{
    QTest::addColumn<QByteArray>("line");   // read from a file; none: "value" as given
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");

    // the same setting, unquoted (read back as a list) and quoted
    QTest::newRow("unquoted") << QByteArray("k=9000,9100") << QVariant()
                              << QString("9000,9100") << QStringList{ "9000", "9100" };
    QTest::newRow("quoted") << QByteArray("k=\"9000,9100\"") << QVariant()
                            << QString("9000,9100") << QStringList{ "9000", "9100" };
    QTest::newRow("unquoted entries") << QByteArray("k=7=1,0x87=2") << QVariant()
                                      << QString("7=1,0x87=2") << QStringList{ "7=1", "0x87=2" };
    QTest::newRow("quoted entries") << QByteArray("k=\"7=1,0x87=2\"") << QVariant()
                                    << QString("7=1,0x87=2") << QStringList{ "7=1", "0x87=2" };
    QTest::newRow("single value") << QByteArray("k=9000") << QVariant()
                                  << QString("9000") << QStringList{ "9000" };
    // An empty value means no entries, not one empty entry.
    QTest::newRow("empty") << QByteArray("k=") << QVariant() << QString() << QStringList();
    QTest::newRow("quoted empty") << QByteArray("k=\"\"") << QVariant() << QString() << QStringList();
    QTest::newRow("missing key") << QByteArray("other=1") << QVariant() << QString() << QStringList();
    QTest::newRow("value with spaces") << QByteArray("k=Front AUX") << QVariant()
                                       << QString("Front AUX") << QStringList{ "Front AUX" };
    // the reader trims unquoted entries; the list trims quoted ones alike
    QTest::newRow("unquoted with blanks") << QByteArray("k=70, 95 ,150") << QVariant()
                                          << QString("70,95,150") << QStringList{ "70", "95", "150" };
    // Quoted, the value is one string and its text keeps the blanks; only splitting it into a list
    // trims them. Unquoted, as in the row before, the blanks are already gone on reading, so the
    // two texts differ while the lists agree.
    QTest::newRow("quoted with blanks") << QByteArray("k=\"70, 95 ,150\"") << QVariant()
                                        << QString("70, 95 ,150") << QStringList{ "70", "95", "150" };
    // The comma at the end counts as the start of an empty last entry, quoted or not.
    QTest::newRow("trailing comma") << QByteArray("k=1=2,3=4,") << QVariant()
                                    << QString("1=2,3=4,") << QStringList{ "1=2", "3=4", "" };
    QTest::newRow("quoted trailing comma") << QByteArray("k=\"1=2,3=4,\"") << QVariant()
                                           << QString("1=2,3=4,") << QStringList{ "1=2", "3=4", "" };
    QTest::newRow("empty entry") << QByteArray("k=1,,2") << QVariant()
                                 << QString("1,,2") << QStringList{ "1", "", "2" };
    QTest::newRow("list as written") << QByteArray("k=10, 11, 12") << QVariant()
                                     << QString("10,11,12") << QStringList{ "10", "11", "12" };
    // The reader turns the first entry into a point, and the text form has to bring back its mark
    // as it stood in the file.
    QTest::newRow("marked entry") << QByteArray("k=@Point(1 2), x") << QVariant()
                                  << QString("@Point(1 2),x") << QStringList{ "@Point(1 2)", "x" };

    // defaults and values handed over by callers
    QTest::newRow("string list") << QByteArray() << QVariant(QStringList{ "a", "b" })
                                 << QString("a,b") << QStringList{ "a", "b" };
    QTest::newRow("empty string list") << QByteArray() << QVariant(QStringList())
                                       << QString() << QStringList();
    QTest::newRow("int") << QByteArray() << QVariant(12) << QString("12") << QStringList{ "12" };
    // Elements that are not strings are converted one by one.
    QTest::newRow("variant list of ints") << QByteArray() << QVariant(QVariantList{ 1, 2 })
                                          << QString("1,2") << QStringList{ "1", "2" };
    QTest::newRow("no value") << QByteArray() << QVariant() << QString() << QStringList();
}

void tst_ZovIniConfig::settingText()
{
    QFETCH(QByteArray, line);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(QStringList, list);

    // A null line marks the rows that pass their value directly. "k=" is empty after the key but
    // not null, so it still goes through a file.
    if (!line.isNull()) {
        QVERIFY(write("text.ini", "[S]\n" + line + "\n"));
        ZovIniConfig store(path("text.ini"), 0);
        value = store.value("S/k");
    }
    QCOMPARE(ZovSettingText(value), text);
    QCOMPARE(ZovSettingList(value), list);
}

// ---- key paths -------------------------------------------------------------

void tst_ZovIniConfig::keyPaths_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("name");

    // A path with several parts overrides the current group.
    QTest::newRow("two parts ignore group") << "Radio" << "Audio/Volume" << QByteArray("Audio") << QByteArray("Volume");
    // The first part names the section and the last one the entry; the b in between is dropped.
    QTest::newRow("three parts") << "" << "a/b/c" << QByteArray("a") << QByteArray("c");
    QTest::newRow("slashes collapse") << "" << "//Audio//Volume/" << QByteArray("Audio") << QByteArray("Volume");
    // With just one real part the key is not treated as a path: it keeps its slashes and goes into
    // the current group.
    QTest::newRow("one part between slashes") << "G" << "/k/" << QByteArray("G") << QByteArray("/k/");
    QTest::newRow("no group") << "" << "k" << QByteArray("General") << QByteArray("k");
    QTest::newRow("group") << "Radio" << "Band" << QByteArray("Radio") << QByteArray("Band");
    QTest::newRow("group trimmed") << "  Radio " << "Band" << QByteArray("Radio") << QByteArray("Band");
    // Names are written as plain UTF-8 bytes, unlike values, whose letters beyond ASCII are
    // escaped.
    QTest::newRow("utf-8 names") << QString::fromUtf8("\xe9\x9f\xb3") << QString::fromUtf8("\xe9\x87\x8f")
                                 << QByteArray("\xe9\x9f\xb3") << QByteArray("\xe9\x87\x8f");
}

void tst_ZovIniConfig::keyPaths()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, name);

    ZovIniConfig store(path("k.ini"), 0);
    store.beginGroup(group);
    store.setValue(key, "v");
    QVERIFY(store.contains(key));
    QCOMPARE(store.value(key), QVariant("v"));
    QVERIFY(store.saveFile(path("k.ini")));

    // A bare IniFile reads the result, so section and name are checked as they stand in the file,
    // without the path rules of the store under test.
    inifile::IniFile file;
    QCOMPARE(file.load(path("k.ini").toStdString()), 0);
    std::string value;
    QCOMPARE(file.getValue(section.toStdString(), name.toStdString(), &value), 0);
    QCOMPARE(value, std::string("v"));

    store.endGroup();
    QCOMPARE(store.group(), QString());
}

void tst_ZovIniConfig::normalizedKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << "a/b" << "a/b";
    QTest::newRow("leading") << "///a/b" << "a/b";
    QTest::newRow("runs") << "a//b///c" << "a/b/c";
    QTest::newRow("trailing") << "a/" << "a";
    // Only separators leave an empty key.
    QTest::newRow("only slashes") << "///" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_ZovIniConfig::normalizedKey()
{
    QFETCH(QString, key);
    QFETCH(QString, normalized);
    QCOMPARE(ZovIniConfig::normalizedKey(key), normalized);
}

void tst_ZovIniConfig::removeTakesWholeKey()
{
    ZovIniConfig store(path("rm.ini"), 0);
    store.setValue("Audio/Volume", 5);
    // Goes to the base class directly, because the store's own setValue would split the slash and
    // use the Audio section.
    store.IniFile::setValue("G", "Audio/Volume", "x");
    // Leaves the store clean, so the later flush writes only if the removal itself marks it as
    // changed.
    QVERIFY(store.forceSync());
    store.beginGroup("G");
    // Here the key is taken as it stands within the group. "G" loses its entry with the slash in
    // the name, while Volume in Audio stays.
    store.remove("Audio/Volume");
    QVERIFY(!store.hasKey("G", "Audio/Volume"));
    QVERIFY(store.hasKey("Audio", "Volume"));
    // The removal reaches the file at the next flush.
    QVERIFY(store.flush());
    // A section that has lost its last entry keeps its header in the file.
    QCOMPARE(read("rm.ini"), QByteArray("[Audio]\nVolume=5\n[G]\n"));
}

void tst_ZovIniConfig::allKeysAndContains()
{
    QVERIFY(write("keys.ini", "[S]\nb=1\na=2\nB=3\n"));
    ZovIniConfig store(path("keys.ini"), 0);
    // Without a group no keys are listed, not even those of the file's sections.
    QCOMPARE(store.allKeys(), QStringList());
    store.beginGroup("S");
    // Keys come in file order, and b and B are listed as two entries.
    QCOMPARE(store.allKeys(), QStringList({ "b", "a", "B" }));
    // Only a lower-case a is in the file, so the lookup ignores case.
    QVERIFY(store.contains("A"));
    QVERIFY(!store.contains("c"));
    QVERIFY(store.contains("S/a"));
    QCOMPARE(store.value("missing", 7), QVariant(7));
    QCOMPARE(store.value("Nope/k", "d"), QVariant("d"));
    store.beginGroup("None");
    QCOMPARE(store.allKeys(), QStringList());
}

void tst_ZovIniConfig::metaCasts()
{
    ZovIniConfig store;
    QCOMPARE(store.qt_metacast("ZovIniConfig"), static_cast<void *>(&store));
    // The cast to the base comes first, since the IniFile part may lie at another address than the
    // store itself; a direct cast to void would compare the wrong pointer.
    QCOMPARE(store.qt_metacast("IniFile"), static_cast<void *>(static_cast<inifile::IniFile *>(&store)));
    QCOMPARE(store.autoSaveType(), 1);
    QVERIFY(store.fileName().isEmpty());
    QVERIFY(!store.parent());
}

// ---- writing -----------------------------------------------------------------

void tst_ZovIniConfig::flushWritesOnlyWhenDirty()
{
    ZovIniConfig store(path("f.ini"), 0);
    // Nothing to write counts as success and must not create an empty file.
    QVERIFY(store.flush());
    QVERIFY(!QFile::exists(path("f.ini")));

    store.setValue("Audio/Volume", 12);
    QVERIFY(store.isDirty());
    QVERIFY(store.forceSync());
    QVERIFY(!store.isDirty());
    QCOMPARE(read("f.ini"), QByteArray("[Audio]\nVolume=12\n"));

    const quint64 inode = inodeOf(path("f.ini"));
    QVERIFY(store.flush());
    // A second save would have put a new file in place with a new inode.
    QCOMPARE(inodeOf(path("f.ini")), inode);
}

void tst_ZovIniConfig::saveFileToOtherPath()
{
    QVERIFY(write("a.ini", "[S]\nk=1\n"));
    ZovIniConfig store(path("a.ini"), 0);
    // The store is unchanged, but another path is still written. With these two flags the section
    // header is left out, and the store belongs to the new path from now on.
    QVERIFY(store.saveFile(path("b.conf"), true, false));
    QCOMPARE(read("b.conf"), QByteArray("k=1\n"));
    QCOMPARE(store.fileName(), path("b.conf"));

    // Same path, nothing changed: no write.
    QVERIFY(QFile::remove(path("b.conf")));
    QVERIFY(store.saveFile(path("b.conf")));
    QVERIFY(!QFile::exists(path("b.conf")));
}

void tst_ZovIniConfig::clearWithSave()
{
    QVERIFY(write("c.ini", "[S]\nk=1\n"));
    ZovIniConfig store(path("c.ini"), 0);
    // Clears the memory only; the file keeps its content until the second call, which writes an
    // empty file and leaves the store clean.
    QVERIFY(store.clear(false));
    QCOMPARE(read("c.ini"), QByteArray("[S]\nk=1\n"));
    QVERIFY(store.clear(true));
    QCOMPARE(read("c.ini"), QByteArray());
    QVERIFY(!store.isDirty());
}

void tst_ZovIniConfig::deferredSaveWritesOnceAfterQuietTime()
{
    // Every change has to restart the quiet time. The changes come at about 0, 40, 80 and 120 ms;
    // a timer running from the first one would fire at 200, only 80 ms after the last, and fail
    // the 180 ms check below.
    ZovIniConfig store(path("d.ini"), 3);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 4; ++i) {
        store.setValue("Audio/Volume", i);
        sinceLast.start();
        QTest::qWait(kSaveDelayMs / 5);
        // On a slow machine the wait may last longer than the quiet time, and then the file may
        // rightly exist, so the check is skipped. The tenth taken off allows for a timer that
        // fires slightly early.
        if (sinceLast.elapsed() < kSaveDelayMs * 9 / 10)
            QVERIFY2(!QFile::exists(path("d.ini")), "written before the quiet time");
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path("d.ini")), 10000);
    QVERIFY2(sinceLast.elapsed() >= kSaveDelayMs * 9 / 10, qPrintable(QString::number(sinceLast.elapsed())));
    QCOMPARE(read("d.ini"), QByteArray("[Audio]\nVolume=3\n"));
    QVERIFY(!store.isDirty());

    // One burst of changes leads to one write: the inode stays the same through another full
    // delay.
    const quint64 inode = inodeOf(path("d.ini"));
    passSaveDelay();
    QCOMPARE(inodeOf(path("d.ini")), inode);
}

void tst_ZovIniConfig::deferredSaveByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("carSignal");   // a car-signal frame came in this run
    QTest::addColumn<bool>("written");

    QTest::newRow("type 0 box") << 0 << true << false << false;
    // On a car, type 1 gets a deferred save only as long as no car signal has come in, as the next
    // row shows; on a box it gets one either way.
    QTest::newRow("type 1 car") << 1 << false << true << false;
    QTest::newRow("type 1 car, no car signal") << 1 << false << false << true;
    QTest::newRow("type 1 box") << 1 << true << true << true;
    QTest::newRow("type 1 box, no car signal") << 1 << true << false << true;
    QTest::newRow("type 2 car") << 2 << false << true << true;
    QTest::newRow("type 3 car") << 3 << false << true << true;
    QTest::newRow("type 3 car, no car signal") << 3 << false << false << true;
    QTest::newRow("type 4 box") << 4 << true << true << true;
    // Type 4 is saved on a box only. Unlike type 1, a missing car signal does not bring the
    // deferred save back.
    QTest::newRow("type 4 car") << 4 << false << true << false;
    QTest::newRow("type 4 car, no car signal") << 4 << false << false << false;
}

void tst_ZovIniConfig::deferredSaveByType()
{
    QFETCH(int, type);
    QFETCH(bool, box);
    QFETCH(bool, carSignal);
    QFETCH(bool, written);

    // Product type and car signal are set before the store exists, so they already hold when the
    // change is made.
    setBoxProduct(box);
    ZovIniConfig::setAccSourcePresent(carSignal);
    ZovIniConfig store(path("t.ini"), type);
    store.setValue("k", "v");
    if (written) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path("t.ini")), 10000);
        QCOMPARE(read("t.ini"), QByteArray("[General]\nk=v\n"));
    } else {
        // Absence can only be shown by waiting the delay out. The store must stay dirty, so that a
        // later occasion can still write the change.
        passSaveDelay();
        QVERIFY(!QFile::exists(path("t.ini")));
        QVERIFY(store.isDirty());
    }
}

void tst_ZovIniConfig::destructorByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("written");
    QTest::newRow("type 0") << 0 << false;
    QTest::newRow("type 1") << 1 << true;
    QTest::newRow("type 2") << 2 << true;
}

void tst_ZovIniConfig::destructorByType()
{
    QFETCH(int, type);
    QFETCH(bool, written);
    {
        // No event loop runs before the check, so a deferred save cannot have written the file;
        // only the destructor can.
        ZovIniConfig store(path("x.ini"), type);
        store.setValue("k", 1);
    }
    QCOMPARE(QFile::exists(path("x.ini")), written);
}

void tst_ZovIniConfig::accOffWritesBitOneStores()
{
    QScopedPointer<ZovIniConfig> stores[5];
    // Types with the lowest bit set, 1 and 3, are written at ACC off; 0 and 2 are not. No events
    // are processed in between, so the deferred save has no part in this.
    for (int type = 0; type < 4; ++type) {
        stores[type].reset(new ZovIniConfig(path(QStringLiteral("type%1.ini").arg(type)), type));
        stores[type]->setValue("k", type);
    }
    // A clean store is not rewritten.
    QVERIFY(write("clean.ini", "k=raw\n"));
    // Of a type that would be written, but without a change.
    stores[4].reset(new ZovIniConfig(path("clean.ini"), 3));

    ZovIniConfig::setAccOff();

    QCOMPARE(read("type0.ini"), QByteArray("<missing>"));
    QCOMPARE(read("type1.ini"), QByteArray("[General]\nk=1\n"));
    QCOMPARE(read("type2.ini"), QByteArray("<missing>"));
    QCOMPARE(read("type3.ini"), QByteArray("[General]\nk=3\n"));
    QCOMPARE(read("clean.ini"), QByteArray("k=raw\n"));
    // One sync covers both written stores; it is not run per store.
    QCOMPARE(ZovTest::fakeCalls("sync"), QList<QStringList>({ { "sync" } }));
    QVERIFY(!ZovIniConfig::isAccOn());
    // A store that is passed over keeps its change pending.
    QVERIFY(stores[2]->isDirty());
}

// The media scan reads and writes its stores on its own thread while the GUI
// thread makes and drops its own.
void tst_ZovIniConfig::storesOnTwoThreads()
{
    // setAccOff is static and reaches the live stores, so making and dropping a store touches
    // state shared between threads. The loops do this 20000 times on each side to provoke a
    // collision.
    const QString scanPath = path("scan.ini"), guiPath = path("gui.ini");
    auto churn = [](const QString &file) {
        for (int i = 0; i < 20000; ++i) {
            ZovIniConfig store(file, 0);
            store.value("k", 1);
        }
    };
    QScopedPointer<QThread> scan(QThread::create([&] { churn(scanPath); }));
    scan->start();
    churn(guiPath);
    // The thread uses local variables by reference, so it has to end before they go; the time
    // limit turns a deadlock into a failure.
    QVERIFY(scan->wait(60000));
    // A store made after the churn must still be found and written, which shows that the shared
    // state came through intact.
    ZovIniConfig kept(path("kept.ini"), 1);
    kept.setValue("k", 2);
    ZovIniConfig::setAccOff();
    QCOMPARE(read("kept.ini"), QByteArray("[General]\nk=2\n"));
}

void tst_ZovIniConfig::nothingWrittenWhileAccOff()
{
    // With a box, type 3 and a change pending, only the ACC state can be what holds the writes
    // back.
    setBoxProduct(true);
    ZovIniConfig::setAccOff();
    {
        // Its destructor runs with ACC off and must leave no file.
        ZovIniConfig dying(path("dying.ini"), 3);
        dying.setValue("k", 1);
    }
    ZovIniConfig store(path("off.ini"), 3);
    store.setValue("k", "v");
    // All three calls report success although nothing reaches the disk. The change stays in
    // memory, and the last flush shows that saveFile did not move the store to other.ini.
    QVERIFY(store.flush());
    QVERIFY(store.saveFile(path("other.ini")));
    QVERIFY(store.clear(true));
    store.setValue("k", "w");
    passSaveDelay();   // the deferred save is used up without writing
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QVERIFY(store.isDirty());

    // Turning ACC on does not by itself catch up on the skipped save; it takes a flush or another
    // occasion.
    ZovIniConfig::setAccOn();
    passSaveDelay();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QVERIFY(store.flush());
    // Only the value set after clear() is left.
    QCOMPARE(read("off.ini"), QByteArray("[General]\nk=w\n"));
}

void tst_ZovIniConfig::failedWriteIsRetried()
{
    const QByteArray old("[General]\nssid=old network name\n");
    QVERIFY(write("net.ini", old));
    ZovIniConfig store(path("net.ini"), 1);
    store.setValue("ssid", "new");
    {
        // The new text has 19 bytes, more than the limit of 8, so the write fails partway. The
        // block lifts the limit again before the retry.
        FileSizeLimit limit(8);
        QVERIFY(!store.flush());
    }
    // The new content replaces the old file only when complete, so the old text is still whole,
    // and the folder listing below shows that no partial file is left behind.
    QCOMPARE(read("net.ini"), old);
    QVERIFY(store.isDirty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "net.ini" }));

    // Nothing changed since, and the next occasion (ACC off) writes it.
    ZovIniConfig::setAccOff();
    QCOMPARE(read("net.ini"), QByteArray("[General]\nssid=new\n"));
    QVERIFY(!store.isDirty());
}

ZOV_TEST_MAIN(tst_ZovIniConfig)
#include "tst_ZovIniConfig.moc"
