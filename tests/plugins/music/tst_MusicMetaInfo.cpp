/*
 * Qt tests that check what MusicMetaInfo reads from music files: title, artist, album and cover,
 * and what it refuses to read. Each test builds its file under the test root's media directory,
 * from a base file made once in initTestCase or from raw bytes assembled by the helpers here, then
 * opens it by path with a fresh MusicMetaInfo. The byte helpers stack up: integer encoders feed
 * frame and atom builders, these feed whole tags, and withNesting sets the result into a container
 * whose sizes agree. Tests of refusals also compare the captured log, so they clear it after the
 * file is built and before it is read.
 */
#include "LogCapture.h"
#include "MusicFixtures.h"
#include "MusicMetaInfo.h"
#include "PictureBombs.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextCodec>

#include <sys/resource.h>

using namespace MusicFixtures;

namespace {

QString mediaDir()
{
    return ZovTest::root() + QStringLiteral("/media");
}

// A fresh copy of a sox-made file of the type, under a new name.
QString fresh(const QString &type, const QString &name)
{
    const QString path = mediaDir() + QLatin1Char('/') + name;
    // QFile::copy does not overwrite an existing file, so without this removal a name used by an
    // earlier row would keep that row's tags. The covers.mp3 file, for example, is made anew for
    // each mp3 row of coverPrecedence.
    QFile::remove(path);
    QFile::copy(mediaDir() + QStringLiteral("/base.") + type, path);
    return path;
}

QColor colourOf(const QImage &image)
{
    // A null image gives an invalid QColor, which differs from each real colour, so a missing
    // picture cannot pass for a coloured one and pixel() is not called out of range.
    return image.isNull() ? QColor() : QColor(image.pixel(0, 0));
}

// No title, artist, album or cover, and the image handed in left as it was.
bool nothingRead(MusicMetaInfo &info)
{
    // The yellow fill is a marker: if getMusicCover touched the image although it found nothing,
    // the last comparison would fail. The chain stops at the first text that is not empty, so the
    // cover is asked for only when all three texts are.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return info.getMusicTitle().isEmpty() && info.getMusicArtist().isEmpty() && info.getMusicAlbum().isEmpty()
            && !info.getMusicCover(image) && colourOf(image) == QColor(Qt::yellow);
}

// The highest resident size the process has reached so far, which Linux reports in kilobytes. It
// is a high-water mark that never drops, so callers compare two readings instead of using one by
// itself.
long peakKb()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A fresh file of the tag kind ("id3", "ape", "mp4", "flac", "flac-id3")
// whose one cover is the given picture.
QString withCover(const QString &kind, const QByteArray &picture)
{
    // An MP4 is written whole with its cover, while the other kinds start from a base file and
    // have a picture added to it. Failure gives an empty path in both branches, which callers
    // check before reading.
    if (kind == QLatin1String("mp4")) {
        const QString path = mediaDir() + QStringLiteral("/cover.m4a");
        return makeMp4WithCovers(path, { picture }) ? path : QString();
    }
    // The prefix test sends both "flac" and "flac-id3" to a FLAC file. Below, only the exact
    // "flac" gets a FLAC picture block, so "flac-id3" and "id3" share the last branch and get an
    // ID3v2 picture.
    const QString type = kind.startsWith(QLatin1String("flac")) ? QStringLiteral("flac") : QStringLiteral("mp3");
    const QString path = fresh(type, QStringLiteral("cover.") + type);
    bool added = false;
    if (kind == QLatin1String("ape"))
        added = addApeCover(path, picture);
    else if (kind == QLatin1String("flac"))
        added = addFlacPicture(path, picture);
    else
        added = addId3Picture(path, picture);
    return added ? path : QString();
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// Most significant byte first, as MP4 atoms, AIFF chunks and ID3v2.3 frame sizes have it: 200
// becomes 00 00 00 C8.
QByteArray be32(quint32 v)
{
    const char b[4] = { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    return QByteArray(b, 4);
}

// Least significant byte first, as RIFF chunk sizes have it: 200 becomes C8 00 00 00.
QByteArray le32(quint32 v)
{
    const char b[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
    return QByteArray(b, 4);
}

// Seven bits to a byte with the top bit clear, as ID3v2 tag sizes and v2.4 frame sizes have it:
// 200 is 1 * 128 + 72, so it becomes 00 00 01 48. Only the low 28 bits are kept, so v must stay
// below 2^28.
QByteArray synchsafe(quint32 v)
{
    const char b[4] = { char((v >> 21) & 0x7f), char((v >> 14) & 0x7f), char((v >> 7) & 0x7f), char(v & 0x7f) };
    return QByteArray(b, 4);
}

// depth MP4 atoms of the type, each holding the next (after the bytes of
// skip), the innermost holding nothing; wide: with 64-bit sizes.
QByteArray nestedAtoms(const char *type, int depth, const QByteArray &skip = QByteArray(), bool wide = false)
{
    const int each = (wide ? 16 : 8) + skip.size();
    QByteArray out;
    out.reserve(depth * each);
    for (int i = 0; i < depth; ++i) {
        // Each size counts the atom's own header and all that follows it, so every atom ends at
        // the same byte. With depth 3 and no skip the sizes are 24, 16 and 8.
        const quint32 size = quint32((depth - i) * each);
        // In the wide form the 32-bit size field holds 1, which tells a reader that a 64-bit size
        // follows the type. Its upper half is written as zero and its lower half as the size.
        out += wide ? be32(1) + QByteArray(type, 4) + be32(0) + be32(size) : be32(size) + QByteArray(type, 4);
        out += skip;
    }
    return out;
}

// An ID3v2 frame; sizes are plain numbers in v2.3, 7 bits a byte in v2.4.
QByteArray id3Frame(const char *id, const QByteArray &body, int version = 3, char flags = 0)
{
    // The size leaves out the ten header bytes: id, size and two flag bytes. The flags argument
    // goes into the second flag byte, where v2.4 keeps 0x08 for compression and 0x01 for a data
    // length indicator. The body must already have the form these flags announce.
    return QByteArray(id, 4) + (version == 3 ? be32(quint32(body.size())) : synchsafe(quint32(body.size())))
            + '\0' + flags + body;
}

// depth CHAP or CTOC frames, each embedding the next, the innermost a title.
QByteArray nestedChapters(const char *id, int depth, int version = 3)
{
    // The fixed fields that come before embedded frames. CHAP has an element id ended by NUL and
    // four 4-byte times and offsets, 18 bytes in all; CTOC has its id, a flags byte and an entry
    // count of zero, 4 bytes. The lengths are given outright because the literals contain NULs.
    const QByteArray fields = !qstrcmp(id, "CHAP") ? QByteArray("c\0", 2) + QByteArray(16, '\0')
                                                   : QByteArray("c\0\x03\x00", 4);
    // The first body byte is the text encoding, 0 for Latin-1. The title differs from the "outer"
    // that id3Tag writes, so a reader that took the inner title would be noticed.
    QByteArray inner = id3Frame("TIT2", QByteArray("\0deep", 5), version);
    // Sizes are known only from the inside out, but the bytes are written from the outside in. So
    // the headers are gathered in reverse and joined once at the end, which avoids copying the
    // growing contents again at each of up to 100000 levels.
    QList<QByteArray> heads;
    quint32 size = quint32(inner.size());
    for (int i = 0; i < depth; ++i) {
        // Here size is the length of the frame's body: its fields and everything embedded. For
        // CHAP the innermost title frame is 15 bytes, so the first body is 33; the 10 added after
        // the header is stored make that frame 43 bytes, and the next body is 61.
        size += quint32(fields.size());
        heads.prepend(QByteArray(id, 4) + (version == 3 ? be32(size) : synchsafe(size)) + QByteArray(2, '\0') + fields);
        size += 10;
    }
    QByteArray out;
    out.reserve(int(size));
    for (const QByteArray &head : heads)
        out += head;
    return out + inner;
}

// Each 0xFF followed by a 0x00, as a writer unsynchronises.
QByteArray unsynchronise(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        out += c;
        if (uchar(c) == 0xff)
            out += '\0';
    }
    return out;
}

// A CHAP frame whose element id is a 0xFF byte, embedding depth more; in
// v2.4 its contents unsynchronised. Read as written, the 0x00 after the 0xFF
// ends the id a byte early and the chapters inside are missed.
QByteArray chaptersBehindFF(int depth, int version = 3)
{
    // The NUL after the 0xFF ends the id, so undoing the unsynchronisation has to bring back
    // exactly these two bytes. Unsynchronised they are FF 00 00, and a reader that skips the
    // undoing sees all later fields one byte off.
    const QByteArray contents = QByteArray("\xff\0", 2) + QByteArray(16, '\0')
            + nestedChapters("CHAP", depth, version);
    // A v2.3 frame is left as it is here because id3Tag converts the whole tag when given 0x80.
    // For v2.4 the frame size is taken after the conversion, so it counts the inserted bytes. Both
    // versions need 0x80 passed to id3Tag as well.
    return id3Frame("CHAP", version == 3 ? contents : unsynchronise(contents), version);
}

// An ID3v2 tag: the title "outer", then the frames. Flags 0x80: a v2.3 tag
// unsynchronised as a whole (v2.4 frames come unsynchronised); 0x10: a
// footer after the frames.
QByteArray id3Tag(const QByteArray &frames, int version = 3, char flags = 0)
{
    // The title goes first, so that a reader meets it before any nesting. An "outer" read back
    // therefore shows that the tag was accepted, and an empty title that it was refused.
    QByteArray all = id3Frame("TIT2", QByteArray("\0outer", 6), version) + frames;
    if ((flags & 0x80) && version == 3)
        all = unsynchronise(all);
    // The tag size is taken after unsynchronisation and leaves out the ten-byte header and the
    // footer. The footer repeats the header's fields behind the reversed marker "3DI".
    const QByteArray head = char(version) + QByteArray(1, '\0') + flags + synchsafe(quint32(all.size()));
    return "ID3" + head + all + ((flags & 0x10) ? "3DI" + head : QByteArray());
}

// An ID3v1 tag titled title.
QByteArray id3v1Tag(const QByteArray &title)
{
    // An ID3v1 tag is exactly 128 bytes: 3 for the marker, 30 for the title, 94 for the fields
    // left blank and 1 for the genre. The title is padded with NULs and cut at 30 bytes, since a
    // tag of another length would not be found at the end of the file.
    return "TAG" + title.leftJustified(30, '\0', true) + QByteArray(94, '\0') + char(12);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file named name: the fixtures' audio of its kind with the nesting put
// where TagLib reads it. Kinds: "m4a" (atoms at the end of a tagged MP4),
// "mp3" (a tag before the audio), "mp3 after junk", "mp3 in audio" (the
// nesting amid the audio, an ID3v1 tag titled "v1" at the end), "flac" (a
// tag before the stream), "wav" and "aiff" (an "ID3 " chunk at the end), "wav id3"
// (the chunk named "id3 "), "wav after odd chunk" (an odd-sized chunk and
// its pad byte before it).
QString withNesting(const QString &kind, const QString &name, const QByteArray &nesting)
{
    const QString path = mediaDir() + QLatin1Char('/') + name;
    QByteArray bytes;
    if (kind == QLatin1String("m4a")) {
        if (!makeMp4WithCovers(path, { png(Qt::red) }))
            return QString();
        // The nesting goes behind a finished MP4, so it stands as one more top-level atom and the
        // sizes and offsets written before it stay valid.
        bytes = readAll(path) + nesting;
    } else if (kind == QLatin1String("mp3 in audio")) {
        // This exact kind has to be tested before the "mp3" prefix below, which would match it
        // too. The ID3v1 tag is added after the nesting is inserted because it must be the last
        // 128 bytes of the file.
        bytes = readAll(mediaDir() + QStringLiteral("/base.mp3"));
        bytes.insert(bytes.size() / 2, nesting);
        bytes += id3v1Tag("v1");
    } else if (kind.startsWith(QLatin1String("mp3"))) {
        // For "mp3 after junk" 100 filler bytes come first, so the tag does not begin at offset 0
        // and has to be searched for. Plain "mp3" gets none.
        const QByteArray junk = kind.endsWith(QLatin1String("junk")) ? QByteArray(100, '\x01') : QByteArray();
        bytes = junk + nesting + readAll(mediaDir() + QStringLiteral("/base.mp3"));
    } else if (kind == QLatin1String("flac")) {
        bytes = nesting + readAll(mediaDir() + QStringLiteral("/base.flac"));
    } else if (kind.startsWith(QLatin1String("wav")) || kind == QLatin1String("aiff")) {
        // RIFF sizes are little-endian, AIFF ones big-endian.
        const bool aiff = kind == QLatin1String("aiff");
        const auto size = [aiff](int n) { return aiff ? be32(quint32(n)) : le32(quint32(n)); };
        bytes = readAll(mediaDir() + QStringLiteral("/base.") + (aiff ? QStringLiteral("aiff") : QStringLiteral("wav")));
        if (kind.endsWith(QLatin1String("odd chunk")))
            bytes += "note" + size(3) + QByteArray("abc\0", 4);
        // The chunk size counts only the nesting. Chunks start on even offsets, so an odd-sized
        // one is followed by a pad byte its own size leaves out, as with the 3-byte "note" chunk
        // above.
        bytes += (kind.endsWith(QLatin1String("id3")) ? "id3 " : "ID3 ") + size(nesting.size()) + nesting;
        if (nesting.size() % 2)
            bytes += '\0';
        // The container's size field at offset 4 counts everything after the first 8 bytes, pad
        // bytes included. It is rewritten last, when the length is final; with the old value the
        // added chunk would lie outside the container.
        bytes.replace(4, 4, size(bytes.size() - 8));
    }
    // A kind that matches no branch leaves bytes empty and gives an empty path, as a failed write
    // does.
    return !bytes.isEmpty() && writeAll(path, bytes) ? path : QString();
}

} // namespace

// QtTest runs the private slots in the order declared, initTestCase before the others. A slot
// ending in _data fills a table, and the slot of the same name without the ending runs once for
// each row, so the two must agree on column names and types.
class tst_MusicMetaInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void isGBKString_data();
    void isGBKString();
    void latin1Texts_data();
    void latin1Texts();
    void unicodeTextsStayAsTheyAre();
    void textEndsAtNul();
    void coverPrecedence_data();
    void coverPrecedence();
    void undecodableCoverIsFoundButNull();
    void largeCoverDecodedAtShownSize_data();
    void largeCoverDecodedAtShownSize();
    void coverBombRefused_data();
    void coverBombRefused();
    void unreadableFileGivesNothing_data();
    void unreadableFileGivesNothing();
    void deepNestingRefused_data();
    void deepNestingRefused();
    void nestingUpToLimitRead_data();
    void nestingUpToLimitRead();
    void chineseFileName();

private:
    // A member and not a local, so that it outlives initTestCase, which installs it. The tests
    // reach the captured lines through the static clear() and lines().
    LogCapture m_log;
};

void tst_MusicMetaInfo::initTestCase()
{
    // The GBK expectations below mean nothing without the codec, so a Qt that lacks it fails here
    // at once instead of in many rows.
    QVERIFY(GBKCodec);
    m_log.install();
    QVERIFY(QDir().mkpath(mediaDir()));
    // These base files are the sources for fresh() and withNesting(). A failure here stops the
    // run, as QtTest skips the tests when initTestCase fails.
    for (const char *type : { "mp3", "flac", "wav", "aiff" })
        QVERIFY(makeAudio(mediaDir() + QStringLiteral("/base.") + QLatin1String(type), 1));
    for (const char *type : { "wv", "ape", "mpc", "wma" })
        QVERIFY(makeBare(mediaDir() + QStringLiteral("/base.") + QLatin1String(type)));
}

void tst_MusicMetaInfo::isGBKString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gbk");
    // Here fromLatin1 turns each byte into one character of the same value, which is how a tag's
    // undecoded bytes look as text. The rows mark the limits: a lead byte of 0x81 passes while
    // 0x80 and 0xFF fail, and a trail byte of 0x40 passes while 0x20 and 0xFF fail.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("plain ASCII") << QStringLiteral("Hello World") << true;
    QTest::newRow("lead and trail pair") << QString::fromLatin1("\xc4\xe3") << true;
    QTest::newRow("two pairs and ASCII") << QString::fromLatin1("a\xc4\xe3\xba\xc3 b") << true;
    QTest::newRow("trail at 0x40") << QString::fromLatin1("\x81\x40") << true;
    QTest::newRow("lone lead at the end") << QString::fromLatin1("\xe9") << false;
    QTest::newRow("lead 0x80") << QString::fromLatin1("\x80\x41") << false;
    QTest::newRow("lead 0xFF") << QString::fromLatin1("\xff\x41") << false;
    QTest::newRow("trail below 0x40") << QString::fromLatin1("\xc4\x20") << false;
    QTest::newRow("trail 0xFF") << QString::fromLatin1("\xc4\xff") << false;
    // The letters ü and ß are 0xFC and 0xDF, which together make a valid pair, so it is the Ω,
    // above 0xFF, that decides this row.
    QTest::newRow("character above 0xFF") << QStringLiteral("Grüße Ω") << false;
    QTest::newRow("Chinese characters") << QStringLiteral("你好") << false;
}

void tst_MusicMetaInfo::isGBKString()
{
    QFETCH(QString, text);
    QFETCH(bool, gbk);
    // The string has to live in a named variable, because c_str() points into it. The call below
    // needs the leading :: since the slot has the same name as the function under test.
    const std::wstring wide = text.toStdWString();
    QCOMPARE(::isGBKString(wide.c_str()), gbk);
}

void tst_MusicMetaInfo::latin1Texts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("read");

    QTest::newRow("mp3 ASCII") << "mp3" << QByteArray("Plain Title") << QStringLiteral("Plain Title");
    QTest::newRow("mp3 one GBK character") << "mp3" << QByteArray("\xc4\xe3") << QStringLiteral("你");
    QTest::newRow("mp3 GBK words") << "mp3" << gbk(QStringLiteral("你好 世界 01")) << QStringLiteral("你好 世界 01");
    // A lead byte with nothing after it is not GBK. In the artist and album the 0xE9 is followed
    // by the space of the suffix, 0x20, which is too low for a trail byte, so these read as
    // Latin-1 too.
    QTest::newRow("mp3 lone 0xE9 is Latin-1") << "mp3" << QByteArray("Caf\xe9") << QStringLiteral("Café");
    QTest::newRow("mp3 0xFF is Latin-1") << "mp3" << QByteArray("\xff\x41") << QStringLiteral("ÿA");
    QTest::newRow("flac GBK words") << "flac" << gbk(QStringLiteral("月亮代表我的心")) << QStringLiteral("月亮代表我的心");
    QTest::newRow("wav ASCII") << "wav" << QByteArray("Plain Title") << QStringLiteral("Plain Title");
}

// The three texts share one reading: each field carries the same case.
void tst_MusicMetaInfo::latin1Texts()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, stored);
    QFETCH(QString, read);
    const QString path = fresh(type, QStringLiteral("texts.") + type);
    // The suffixes tell the three fields apart, so a mix-up of artist and album would show. They
    // start with a space, which cannot complete a pair, so they do not change how the bytes before
    // them are judged.
    QVERIFY(setLatin1Texts(path, stored, stored + " A", stored + " B"));

    MusicMetaInfo info(path);
    QCOMPARE(info.getMusicTitle(), read);
    QCOMPARE(info.getMusicArtist(), read + QStringLiteral(" A"));
    QCOMPARE(info.getMusicAlbum(), read + QStringLiteral(" B"));
}

void tst_MusicMetaInfo::unicodeTextsStayAsTheyAre()
{
    const QString path = fresh(QStringLiteral("mp3"), QStringLiteral("unicode.mp3"));
    QVERIFY(setTexts(path, QStringLiteral("月亮代表我的心"), QStringLiteral("Grüße – Ω"), QStringLiteral("Ωμέγα")));
    MusicMetaInfo info(path);
    QCOMPARE(info.getMusicTitle(), QStringLiteral("月亮代表我的心"));
    QCOMPARE(info.getMusicArtist(), QStringLiteral("Grüße – Ω"));
    QCOMPARE(info.getMusicAlbum(), QStringLiteral("Ωμέγα"));

    // An object made without a path gives no title and reports no cover.
    MusicMetaInfo empty;
    QVERIFY(empty.getMusicTitle().isEmpty());
    QImage image;
    QVERIFY(!empty.getMusicCover(image));
}

void tst_MusicMetaInfo::textEndsAtNul()
{
    const QString path = fresh(QStringLiteral("flac"), QStringLiteral("nul.flac"));
    // The length of 10 is given because the literal holds a NUL after its first five characters;
    // without it the array would end there and the test would prove nothing.
    QVERIFY(setLatin1Texts(path, QByteArray("Front\0Back", 10), "a", "b"));
    QCOMPARE(MusicMetaInfo(path).getMusicTitle(), QStringLiteral("Front"));
}

void tst_MusicMetaInfo::coverPrecedence_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("pictures");   // what the file carries, in the order written
    QTest::addColumn<bool>("found");
    QTest::addColumn<QColor>("colour");

    // The expected colours and the pictures are both made from colour names. This matters for
    // green: the name means 0, 128, 0, while Qt::green is 0, 255, 0.
    const QColor red("red"), blue("blue"), green("green");
    QTest::newRow("mp3 ID3v2 before APE") << "mp3" << QStringList { "id3:red", "ape:blue" } << true << red;
    QTest::newRow("mp3 ID3v2 without APIC, APE") << "mp3" << QStringList { "id3text", "ape:blue" } << true << blue;
    QTest::newRow("mp3 APE only") << "mp3" << QStringList { "ape:blue" } << true << blue;
    QTest::newRow("mp3 ID3v2 only") << "mp3" << QStringList { "id3:red" } << true << red;
    QTest::newRow("mp3 no picture") << "mp3" << QStringList { "id3text" } << false << QColor();
    QTest::newRow("mp3 no tag") << "mp3" << QStringList() << false << QColor();
    QTest::newRow("flac block before ID3v2") << "flac" << QStringList { "id3:red", "flac:green" } << true << green;
    QTest::newRow("flac ID3v2 without blocks") << "flac" << QStringList { "id3:red" } << true << red;
    QTest::newRow("flac nothing") << "flac" << QStringList() << false << QColor();
    QTest::newRow("mp4 first cover") << "m4a" << QStringList { "covr:green", "covr:red" } << true << green;
    // An empty first cover settles the result: the red one behind it is not used in its place.
    QTest::newRow("mp4 empty first cover") << "m4a" << QStringList { "covr:", "covr:red" } << false << QColor();
    QTest::newRow("mp3 APE item without a NUL") << "mp3" << QStringList { "apename" } << false << QColor();
    QTest::newRow("WavPack APE") << "wv" << QStringList { "ape:blue" } << true << blue;
    QTest::newRow("WavPack APE item without a NUL") << "wv" << QStringList { "apename" } << false << QColor();
    QTest::newRow("Monkey's Audio APE") << "ape" << QStringList { "ape:red" } << true << red;
    QTest::newRow("Musepack APE") << "mpc" << QStringList { "ape:green" } << true << green;
    QTest::newRow("ASF picture") << "wma" << QStringList { "asf:green" } << true << green;
    QTest::newRow("ASF nothing") << "wma" << QStringList() << false << QColor();
}

void tst_MusicMetaInfo::coverPrecedence()
{
    QFETCH(QString, type);
    QFETCH(QStringList, pictures);
    QFETCH(bool, found);
    QFETCH(QColor, colour);
    // The part after the colon names the picture's colour. With nothing there, as in "covr:", the
    // picture is an empty array.
    auto picture = [](const QString &spec) {
        const QString name = spec.section(QLatin1Char(':'), 1);
        return name.isEmpty() ? QByteArray() : png(QColor(name));
    };

    QString path;
    if (type == QLatin1String("m4a")) {
        path = mediaDir() + QStringLiteral("/covers.m4a");
        QList<QByteArray> covers;
        for (const QString &spec : pictures)
            covers << picture(spec);
        QVERIFY(makeMp4WithCovers(path, covers));
    } else {
        path = fresh(type, QStringLiteral("covers.") + type);
        // The order of the tests matters, as "id3text" also starts with "id3" and "apename" with
        // "ape". The longer names have to be checked first, or they would be written as pictures.
        for (const QString &spec : pictures) {
            if (spec.startsWith(QLatin1String("id3text")))
                QVERIFY(addId3TextOnly(path));
            else if (spec.startsWith(QLatin1String("id3")))
                QVERIFY(addId3Picture(path, picture(spec)));
            else if (spec == QLatin1String("apename"))
                QVERIFY(addApeItem(path, "cover.png"));   // the name alone
            else if (spec.startsWith(QLatin1String("ape")))
                QVERIFY(addApeCover(path, picture(spec)));
            else if (spec.startsWith(QLatin1String("asf")))
                QVERIFY(addAsfPicture(path, picture(spec)));
            else if (spec.startsWith(QLatin1String("flac")))
                QVERIFY(addFlacPicture(path, picture(spec)));
        }
    }

    MusicMetaInfo info(path);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QCOMPARE(info.getMusicCover(image), found);
    if (found)
        QCOMPARE(colourOf(image), colour);
    else
        QCOMPARE(colourOf(image), QColor(Qt::yellow));   // left as it was
}

void tst_MusicMetaInfo::undecodableCoverIsFoundButNull()
{
    const QString path = fresh(QStringLiteral("mp3"), QStringLiteral("badcover.mp3"));
    QVERIFY(addId3Picture(path, QByteArray("this is no picture")));
    // The image starts out valid, so a null image afterwards shows that the call replaced it. This
    // is how callers tell a cover that cannot be decoded from no cover at all, where the result is
    // false and the image keeps its content.
    QImage image(2, 2, QImage::Format_RGB32);
    QVERIFY(MusicMetaInfo(path).getMusicCover(image));
    QVERIFY(image.isNull());
}

void tst_MusicMetaInfo::largeCoverDecodedAtShownSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("ID3v2") << "id3";
    QTest::newRow("APE") << "ape";
    QTest::newRow("MP4") << "mp4";
    QTest::newRow("FLAC") << "flac";
}

void tst_MusicMetaInfo::largeCoverDecodedAtShownSize()
{
    QFETCH(QString, kind);
    const QString path = withCover(kind, png(Qt::green, 1200));
    QVERIFY(!path.isEmpty());
    QImage image;
    QVERIFY(MusicMetaInfo(path).getMusicCover(image, QSize(240, 200)));
    // The cover is scaled to fill the asked size with its proportions kept, so the larger ratio
    // wins: 240/1200 is 0.2 and 200/1200 about 0.17, and 0.2 * 1200 gives 240 both ways. The
    // height may thus exceed the 200 asked for.
    QCOMPARE(image.size(), QSize(240, 240));
    QCOMPARE(colourOf(image), QColor(Qt::green));
    // Without a size, as it is.
    QVERIFY(MusicMetaInfo(path).getMusicCover(image));
    QCOMPARE(image.size(), QSize(1200, 1200));
}

// Each tag kind with a bomb of each format: found, but no picture, one line
// naming the file, and no time or memory spent on it.
void tst_MusicMetaInfo::coverBombRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("picture");
    // At four bytes a pixel a decoded picture of this size takes 1,024,000,000 bytes, far beyond
    // the 64 MB by which the test lets the peak grow.
    const QSize huge(16000, 16000);
    QTest::newRow("ID3v2 PNG") << "id3" << PictureBombs::png(huge);
    QTest::newRow("ID3v2 JPEG") << "id3" << PictureBombs::jpeg(huge);
    QTest::newRow("APE BMP RLE") << "ape" << PictureBombs::bmpRle(huge);
    QTest::newRow("APE GIF") << "ape" << PictureBombs::gif(huge);
    QTest::newRow("MP4 PNG") << "mp4" << PictureBombs::png(huge);
    QTest::newRow("MP4 JPEG") << "mp4" << PictureBombs::jpeg(huge);
    QTest::newRow("FLAC GIF") << "flac" << PictureBombs::gif(huge);
    QTest::newRow("ID3v2 in FLAC BMP RLE") << "flac-id3" << PictureBombs::bmpRle(huge);
}

void tst_MusicMetaInfo::coverBombRefused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, picture);
    const QString path = withCover(kind, picture);
    QVERIFY(!path.isEmpty());
    LogCapture::clear();

    // Read after the file is built, so the memory used to make the picture is already in the
    // baseline and only opening and reading the file count against the limit.
    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    MusicMetaInfo info(path);
    QImage image(2, 2, QImage::Format_RGB32);
    QVERIFY(info.getMusicCover(image, QSize(200, 200)));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(peakKb() - before < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));
    QVERIFY(image.isNull());
    // The filter keeps only lines about pictures, so other messages do not matter, but a second
    // refusal line for the same cover would fail the comparison.
    QCOMPARE(LogCapture::lines().filter(QStringLiteral("picture ")),
             QStringList(QStringLiteral("picture refused: %1: 16000x16000 pixels, above 4096x4096 pixels or 64 MB")
                                 .arg(path)));
}

void tst_MusicMetaInfo::unreadableFileGivesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << "missing.mp3" << QByteArray();
    QTest::newRow("unknown type") << "notes.txt" << QByteArray("just text");
    QTest::newRow("garbage mp3") << "garbage.mp3" << QByteArray(64, '\x55');
}

void tst_MusicMetaInfo::unreadableFileGivesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = mediaDir() + QLatin1Char('/') + name;
    // Empty content means the file is not created at all, which makes the "missing file" row. The
    // braces close the file, and so flush it, before MusicMetaInfo opens it.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MusicMetaInfo info(path);
    QVERIFY(nothingRead(info));
}

// Files nested far deeper than TagLib's reading survives on an 8 MiB stack:
// read as files without tags, with a line naming the file.
void tst_MusicMetaInfo::deepNestingRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("nesting");

    // The 200000 headers of 8 bytes make only 1.6 MB, so it is the depth and not the size that is
    // out of the ordinary. The same bytes serve under two names, to show that the .aac ending does
    // not avoid the check.
    const QByteArray moov = nestedAtoms("moov", 200000);
    QTest::newRow("m4a moov atoms") << "m4a" << "moov.m4a" << moov;
    QTest::newRow("aac named, MP4 by its ftyp") << "m4a" << "moov.aac" << moov;
    // The four skipped bytes are the version and flags that a meta atom holds before its children.
    // The stsd row skips eight, as an entry count follows there.
    QTest::newRow("m4a meta atoms") << "m4a" << "meta.m4a" << nestedAtoms("meta", 200000, QByteArray(4, '\0'));
    QTest::newRow("m4a 64-bit sizes") << "m4a" << "wide.m4a" << nestedAtoms("trak", 200000, QByteArray(), true);
    QTest::newRow("m4a stsd atoms") << "m4a" << "stsd.m4a" << nestedAtoms("stsd", 200000, QByteArray(8, '\0'));

    QTest::newRow("mp3 CHAP frames") << "mp3" << "chap.mp3" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("mp3 CTOC frames") << "mp3" << "ctoc.mp3" << id3Tag(nestedChapters("CTOC", 100000));
    QTest::newRow("mp3 v2.4 CHAP frames") << "mp3" << "chap24.mp3" << id3Tag(nestedChapters("CHAP", 100000, 4), 4);
    QTest::newRow("mp3 tag after junk") << "mp3 after junk" << "junk.mp3" << id3Tag(nestedChapters("CHAP", 100000));
    const QByteArray chapters = QByteArray("c\0", 2) + QByteArray(16, '\0') + nestedChapters("CHAP", 100000, 4);
    // In front of the zlib stream qCompress puts a 4-byte length that is not part of the ID3
    // format. The frame carries the unpacked size in synchsafe form instead, and its flags 0x09
    // announce both compression and that size. The nesting shows only once the frame is unpacked.
    const QByteArray zipped = qCompress(chapters).mid(4);   // without Qt's length
    QTest::newRow("mp3 compressed CHAP frame")
            << "mp3" << "zipped.mp3" << id3Tag(id3Frame("CHAP", synchsafe(quint32(chapters.size())) + zipped, 4, 0x09), 4);
    QTest::newRow("mp2 CHAP frames, MPEG by content") << "mp3" << "chap.mp2" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("flac CHAP frames") << "flac" << "chap.flac" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("wav CHAP frames") << "wav" << "chap.wav" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("wav chunk named id3") << "wav id3" << "lower.wav" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("wav chunk after a pad byte")
            << "wav after odd chunk" << "padded.wav" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("aiff CHAP frames") << "aiff" << "chap.aiff" << id3Tag(nestedChapters("CHAP", 100000));
    QTest::newRow("aif CTOC frames")
            << "aiff" << "ctoc.aif" << id3Tag(nestedChapters("CTOC", 100000));
}

void tst_MusicMetaInfo::deepNestingRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, nesting);
    const QString path = withNesting(kind, name, nesting);
    QVERIFY(!path.isEmpty());
    LogCapture::clear();

    MusicMetaInfo info(path);
    QVERIFY(nothingRead(info));
    // The whole log is compared, unfiltered, so the refusal must be the single line written,
    // although nothingRead asks for the texts and the cover one after another.
    QCOMPARE(LogCapture::lines(), QStringList(QStringLiteral("tags refused: %1: nested deeper than 32 levels").arg(path)));
}

// Real files nest a few levels; up to 32 are read, one more is refused.
// Bytes TagLib does not take as a tag leave the file readable: "ID3" in an
// .mp3's audio, a frame too near the footer to be read.
void tst_MusicMetaInfo::nestingUpToLimitRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("nesting");
    QTest::addColumn<QString>("title");

    // A row's title tells the outcome: the outer title when the tags are read, an empty one when
    // they are refused. The rows with 32 chapters also hold a title frame inside the innermost
    // chapter, and they are still expected to be read, so that frame does not count as a level.
    QTest::newRow("m4a 32 atoms") << "m4a" << nestedAtoms("trak", 32) << "mp4 title";
    QTest::newRow("m4a 33 atoms") << "m4a" << nestedAtoms("trak", 33) << "";
    QTest::newRow("mp3 32 chapters") << "mp3" << id3Tag(nestedChapters("CHAP", 32)) << "outer";
    QTest::newRow("mp3 33 chapters") << "mp3" << id3Tag(nestedChapters("CHAP", 33)) << "";
    QTest::newRow("mp3 32 contents") << "mp3" << id3Tag(nestedChapters("CTOC", 32)) << "outer";
    // Counted after the tag's unsynchronisation is undone.
    for (int version : { 3, 4 }) {
        const QByteArray name = "mp3 v2." + QByteArray::number(version) + " unsynchronised, ";
        // The outer chapter with the 0xFF id is a level itself, so 31 embedded ones make 32 and 32
        // make 33. A check that counted the bytes as written would miss the inner ones and let the
        // second row through.
        QTest::newRow(name + "32 chapters") << "mp3" << id3Tag(chaptersBehindFF(31, version), version, char(0x80))
                                            << "outer";
        QTest::newRow(name + "33 chapters") << "mp3" << id3Tag(chaptersBehindFF(32, version), version, char(0x80))
                                            << "";
    }
    // The outer atom sized 0: it runs to the end of the file.
    QTest::newRow("m4a 33 atoms, the outer to the end")
            << "m4a" << be32(0) + nestedAtoms("trak", 33).mid(4) << "";
    // Behind an extended header; in a frame with a data length indicator.
    const QByteArray titled = id3Frame("TIT2", QByteArray("\0outer", 6), 4);
    // An extended header of the smallest size in v2.4: the 6 counts its own four bytes, the number
    // of flag bytes and one empty flag byte. The tag is put together by hand because id3Tag would
    // place the title ahead of it; 0x40 in the tag's flags announces it.
    const QByteArray extended = synchsafe(6) + QByteArray("\x01\x00", 2);
    for (int depth : { 32, 33 }) {
        const QByteArray all = extended + titled + nestedChapters("CHAP", depth, 4);
        QTest::newRow("mp3 " + QByteArray::number(depth) + " chapters behind an extended header")
                << "mp3" << "ID3" + QByteArray("\x04\x00\x40", 3) + synchsafe(quint32(all.size())) + all
                << (depth == 32 ? "outer" : "");
    }
    // The 32 embedded chapters and the frame around them make 33. That frame's flag 0x01 puts a
    // 4-byte length before its contents, so a reader that does not step over it would look for the
    // chapters in the wrong place.
    const QByteArray inner = QByteArray("c\0", 2) + QByteArray(16, '\0') + nestedChapters("CHAP", 32, 4);
    QTest::newRow("mp3 33 chapters, the outer with its data length")
            << "mp3" << id3Tag(id3Frame("CHAP", synchsafe(quint32(inner.size())) + inner, 4, 0x01), 4) << "";
    // Amid the audio these bytes are not taken as a tag, so their depth does not matter and the
    // title comes from the ID3v1 tag at the end.
    QTest::newRow("mp3 33 chapters in its audio") << "mp3 in audio" << id3Tag(nestedChapters("CHAP", 33)) << "v1";
    // A compressed CHAP frame in the last 20 bytes: refused wherever it is read.
    const QByteArray zipped = id3Frame("CHAP", QByteArray(10, '\0'), 4, 0x09);
    QTest::newRow("mp3 frame before the footer") << "mp3" << id3Tag(zipped, 4, 0x10) << "outer";
    QTest::newRow("mp3 frame before no footer") << "mp3" << id3Tag(zipped, 4) << "";
    QTest::newRow("wav 32 chapters") << "wav" << id3Tag(nestedChapters("CHAP", 32)) << "outer";
    QTest::newRow("wav 33 chapters") << "wav" << id3Tag(nestedChapters("CHAP", 33)) << "";
    QTest::newRow("aiff 32 chapters") << "aiff" << id3Tag(nestedChapters("CHAP", 32)) << "outer";
    QTest::newRow("aiff 33 chapters") << "aiff" << id3Tag(nestedChapters("CHAP", 33)) << "";
}

void tst_MusicMetaInfo::nestingUpToLimitRead()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, nesting);
    QFETCH(QString, title);
    // The first word of the kind is the file's ending, so "mp3 in audio" gives limit.mp3. Rows of
    // one type share a name, as each writes the file anew.
    const QString path = withNesting(kind, QStringLiteral("limit.") + kind.section(QLatin1Char(' '), 0, 0), nesting);
    QVERIFY(!path.isEmpty());
    QCOMPARE(MusicMetaInfo(path).getMusicTitle(), title);
}

void tst_MusicMetaInfo::chineseFileName()
{
    const QString path = fresh(QStringLiteral("mp3"), QStringLiteral("月亮代表我的心.mp3"));
    QVERIFY(QFile::exists(path));
    // The title is stored as GBK bytes in a file whose name is Chinese too, so the path and the
    // tag text each have to be decoded in their own way.
    QVERIFY(setLatin1Texts(path, gbk(QStringLiteral("月亮")), "Teresa Teng", "Album"));
    QVERIFY(addId3Picture(path, png(Qt::red)));
    MusicMetaInfo info(path);
    QCOMPARE(info.getMusicTitle(), QStringLiteral("月亮"));
    QImage image;
    QVERIFY(info.getMusicCover(image));
    QCOMPARE(colourOf(image), QColor(Qt::red));
}

// The guiless main sets up a QCoreApplication, so the tests run without a display. The .moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_MusicMetaInfo)
#include "tst_MusicMetaInfo.moc"
