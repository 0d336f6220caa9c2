#include "MusicFixtures.h"
#include "MusicMetaInfo.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextCodec>
#include <QtTest>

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
    void unreadableFileGivesNothing_data();
    void unreadableFileGivesNothing();
    void chineseFileName();
};

void tst_MusicMetaInfo::initTestCase()
{
    QVERIFY(GBKCodec);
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
