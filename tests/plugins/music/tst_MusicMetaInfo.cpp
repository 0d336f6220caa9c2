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
    QFile::remove(path);
    QFile::copy(mediaDir() + QStringLiteral("/base.") + type, path);
    return path;
}

QColor colourOf(const QImage &image)
{
    return image.isNull() ? QColor() : QColor(image.pixel(0, 0));
}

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
    if (kind == QLatin1String("mp4")) {
        const QString path = mediaDir() + QStringLiteral("/cover.m4a");
        return makeMp4WithCovers(path, { picture }) ? path : QString();
    }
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

} // namespace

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
    void chineseFileName();

private:
    LogCapture m_log;
};

void tst_MusicMetaInfo::initTestCase()
{
    QVERIFY(GBKCodec);
    m_log.install();
    QVERIFY(QDir().mkpath(mediaDir()));
    for (const char *type : { "mp3", "flac" })
        QVERIFY(makeAudio(mediaDir() + QStringLiteral("/base.") + QLatin1String(type), 1));
}

void tst_MusicMetaInfo::isGBKString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gbk");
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
    QTest::newRow("character above 0xFF") << QStringLiteral("Grüße Ω") << false;
    QTest::newRow("Chinese characters") << QStringLiteral("你好") << false;
}

void tst_MusicMetaInfo::isGBKString()
{
    QFETCH(QString, text);
    QFETCH(bool, gbk);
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
    QTest::newRow("mp3 lone 0xE9 is Latin-1") << "mp3" << QByteArray("Caf\xe9") << QStringLiteral("Café");
    QTest::newRow("mp3 0xFF is Latin-1") << "mp3" << QByteArray("\xff\x41") << QStringLiteral("ÿA");
    QTest::newRow("flac GBK words") << "flac" << gbk(QStringLiteral("月亮代表我的心")) << QStringLiteral("月亮代表我的心");
}

// The three texts share one reading: each field carries the same case.
void tst_MusicMetaInfo::latin1Texts()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, stored);
    QFETCH(QString, read);
    const QString path = fresh(type, QStringLiteral("texts.") + type);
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

    MusicMetaInfo empty;
    QVERIFY(empty.getMusicTitle().isEmpty());
    QImage image;
    QVERIFY(!empty.getMusicCover(image));
}

void tst_MusicMetaInfo::textEndsAtNul()
{
    const QString path = fresh(QStringLiteral("flac"), QStringLiteral("nul.flac"));
    QVERIFY(setLatin1Texts(path, QByteArray("Front\0Back", 10), "a", "b"));
    QCOMPARE(MusicMetaInfo(path).getMusicTitle(), QStringLiteral("Front"));
}

void tst_MusicMetaInfo::coverPrecedence_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("pictures");   // what the file carries, in the order written
    QTest::addColumn<bool>("found");
    QTest::addColumn<QColor>("colour");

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
    QTest::newRow("mp4 empty first cover") << "m4a" << QStringList { "covr:", "covr:red" } << false << QColor();
}

void tst_MusicMetaInfo::coverPrecedence()
{
    QFETCH(QString, type);
    QFETCH(QStringList, pictures);
    QFETCH(bool, found);
    QFETCH(QColor, colour);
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
        for (const QString &spec : pictures) {
            if (spec.startsWith(QLatin1String("id3text")))
                QVERIFY(addId3TextOnly(path));
            else if (spec.startsWith(QLatin1String("id3")))
                QVERIFY(addId3Picture(path, picture(spec)));
            else if (spec.startsWith(QLatin1String("ape")))
                QVERIFY(addApeCover(path, picture(spec)));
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

    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    MusicMetaInfo info(path);
    QImage image(2, 2, QImage::Format_RGB32);
    QVERIFY(info.getMusicCover(image, QSize(200, 200)));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(peakKb() - before < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));
    QVERIFY(image.isNull());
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
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MusicMetaInfo info(path);
    QVERIFY(info.getMusicTitle().isEmpty());
    QVERIFY(info.getMusicArtist().isEmpty());
    QVERIFY(info.getMusicAlbum().isEmpty());
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QVERIFY(!info.getMusicCover(image));
    QCOMPARE(colourOf(image), QColor(Qt::yellow));
}

void tst_MusicMetaInfo::chineseFileName()
{
    const QString path = fresh(QStringLiteral("mp3"), QStringLiteral("月亮代表我的心.mp3"));
    QVERIFY(QFile::exists(path));
    QVERIFY(setLatin1Texts(path, gbk(QStringLiteral("月亮")), "Teresa Teng", "Album"));
    QVERIFY(addId3Picture(path, png(Qt::red)));
    MusicMetaInfo info(path);
    QCOMPARE(info.getMusicTitle(), QStringLiteral("月亮"));
    QImage image;
    QVERIFY(info.getMusicCover(image));
    QCOMPARE(colourOf(image), QColor(Qt::red));
}

QTEST_GUILESS_MAIN(tst_MusicMetaInfo)
#include "tst_MusicMetaInfo.moc"
