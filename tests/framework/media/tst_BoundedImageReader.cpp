/*
 * Checks a picture reader that must decode ordinary pictures exactly as Qt does, shrink larger
 * ones to the size shown, and turn away oversized or broken ones before they cost memory or time.
 * Test pictures are painted and encoded in memory, loaded from stored files, or built by
 * PictureBombs, whose small inputs claim huge sizes. Rows from the _data functions pass through
 * readData() or decodeSize(), while readsFiles() goes through the disk. The log is shared by the
 * tests, so those that inspect it clear it before calling the reader.
 */
#include "BoundedImageReader.h"
#include "LogCapture.h"
#include "PictureBombs.h"
#include "ZovTestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

#include <sys/resource.h>

// Lets the enum travel in a QVariant, which addColumn() and QFETCH need for the result column of
// refused_data().
Q_DECLARE_METATYPE(BoundedImageReader::Result)

namespace {

// A picture with four coloured quarters and a gradient band, so that a
// changed pixel shows.
QImage sample(const QSize &size)
{
    // QImage leaves its pixels uninitialised here, so the four fills below must cover the whole
    // area.
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, QColor(200, 30, 30));
    // Taking w - w / 2 rather than w / 2 gives the odd column to the right side: at a width of 5
    // the parts are 2 and 3, with no gap.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 30));
    painter.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 30, 200));
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(220, 220, 40));
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0, Qt::black);
    band.setColorAt(1, Qt::white);
    // Four rows centred on the seam between upper and lower quarters; at a height of 240 they are
    // rows 118 to 121.
    painter.fillRect(0, h / 2 - 2, w, 4, band);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    // A failed write gives an empty array, which normalPicturesAsAPlainDecode() rejects before it
    // calls the reader.
    return writer.write(image) ? bytes : QByteArray();
}

// Peak resident memory of the process so far, in KB.
long peakKb()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this value in kilobytes. It never falls, so the difference of two readings
    // shows only growth beyond the highest earlier use.
    return usage.ru_maxrss;
}

// Qt reads GIF but has no writer for it, so the GIF rows take stored files instead of encoded(). A
// file that cannot be opened gives an empty array.
QByteArray fixture(const QString &name)
{
    QFile file(ZovTest::sourcePath(ZOV_TEST_SOURCE_SUBDIR "/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the position as fractions of the sides, so the same spot can be compared in two pictures
// of different size. Both fractions must stay below 1, since 1.0 would point one pixel past the
// edge.
QColor at(const QImage &image, double fx, double fy)
{
    return QColor(image.pixel(int(image.width() * fx), int(image.height() * fy)));
}

} // namespace

class tst_BoundedImageReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void normalPicturesAsAPlainDecode_data();
    void normalPicturesAsAPlainDecode();
    void largePictureDecodedAtShownSize_data();
    void largePictureDecodedAtShownSize();
    void refused_data();
    void refused();
    void decodeSize_data();
    void decodeSize();
    void readsFiles();

private:
    // Installed once in initTestCase(); the tests then read the captured lines through static
    // calls of LogCapture.
    LogCapture m_log;
};

void tst_BoundedImageReader::initTestCase()
{
    m_log.install();
    // Qt loads some image formats from plugins. A missing one fails here by name, and Qt Test then
    // skips the other tests instead of reporting puzzling decode errors.
    for (const char *format : { "png", "jpeg", "bmp", "gif" })
        QVERIFY2(QImageReader::supportedImageFormats().contains(format), format);
}

// An empty shown size asks for the picture at its full size. The rows that do give one have at
// least one side that already fits, so nothing is scaled.
void tst_BoundedImageReader::normalPicturesAsAPlainDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("size");

    const QImage cover = sample(QSize(300, 240));
    QTest::newRow("PNG cover") << encoded(cover, "png") << QSize() << QSize(300, 240);
    QTest::newRow("JPEG cover") << encoded(cover, "jpeg") << QSize() << QSize(300, 240);
    QTest::newRow("BMP cover") << encoded(cover, "bmp") << QSize() << QSize(300, 240);
    QTest::newRow("GIF cover") << fixture(QStringLiteral("cover.gif")) << QSize() << QSize(300, 240);
    QTest::newRow("cover smaller than shown") << encoded(cover, "png") << QSize(400, 400) << QSize(300, 240);
    // The height equals the shown 240, so shrinking the width from 300 towards 100 would leave the
    // picture too low to fill the frame. It stays at 300x240.
    QTest::newRow("one side within the shown size") << encoded(cover, "jpeg") << QSize(100, 240)
                                                    << QSize(300, 240);
    // The limit itself is allowed: 4096 x 4096 pixels at four bytes each are exactly 64 MB. The
    // row in refused_data() that is one pixel wider is turned away.
    QTest::newRow("PNG at the cap") << PictureBombs::png(QSize(4096, 4096)) << QSize() << QSize(4096, 4096);
}

void tst_BoundedImageReader::normalPicturesAsAPlainDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QSize, size);
    QVERIFY(!bytes.isEmpty());
    // Keeps the inputs small even for the 4096x4096 row, whose decoded form is hundreds of times
    // larger.
    QVERIFY(bytes.size() < 256 * 1024);
    LogCapture::clear();

    // Starts at a value the test does not expect, so the check below also proves that the reader
    // sets it.
    BoundedImageReader::Result result = BoundedImageReader::Damaged;
    const QImage image = BoundedImageReader::readData(bytes, QStringLiteral("cover.bin"), shown, &result);
    QCOMPARE(result, BoundedImageReader::Read);
    QCOMPARE(image.size(), size);
    // Asks for equality with Qt's own decode, so even a slight change of one pixel fails.
    QVERIFY(image == QImage::fromData(bytes));
    // A successful read must log nothing about this picture; lines that do not name it are
    // ignored.
    QVERIFY2(LogCapture::lines().filter(QStringLiteral("cover.bin")).isEmpty(),
             qPrintable(LogCapture::lines().join('\n')));
}

// The expected size covers the frame and keeps the proportions, so one side may stick out. For
// 1000x500 in 200x200 the ratios are 0.2 and 0.4; the larger gives 400x200. In 500x100 they are
// 0.5 and 0.2, giving 500x250.
void tst_BoundedImageReader::largePictureDecodedAtShownSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("size");

    const QImage wide = sample(QSize(1000, 500));
    QTest::newRow("PNG, wider than shown") << encoded(wide, "png") << QSize(200, 200) << QSize(400, 200);
    QTest::newRow("JPEG, wider than shown") << encoded(wide, "jpeg") << QSize(200, 200) << QSize(400, 200);
    QTest::newRow("BMP, to a wide frame") << encoded(wide, "bmp") << QSize(500, 100) << QSize(500, 250);
    QTest::newRow("GIF, taller than shown") << fixture(QStringLiteral("tall.gif")) << QSize(100, 100)
                                            << QSize(100, 300);
}

void tst_BoundedImageReader::largePictureDecodedAtShownSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QSize, size);

    BoundedImageReader::Result result = BoundedImageReader::Damaged;
    const QImage image = BoundedImageReader::readData(bytes, QStringLiteral("wide.bin"), shown, &result);
    QCOMPARE(result, BoundedImageReader::Read);
    QCOMPARE(image.size(), size);
    // The quarters keep their place and colour (JPEG within a few steps).
    const QImage plain = QImage::fromData(bytes);
    // The points lie well inside the quarters, away from the seams and the gradient band, where
    // scaling would blend neighbouring colours.
    for (const QPointF &f : { QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.2, 0.8), QPointF(0.8, 0.8) }) {
        const QColor want = at(plain, f.x(), f.y());
        // The same fractions land on different pixels: 0.2, 0.2 is 200, 100 in the 1000x500
        // picture and 80, 40 at 400x200.
        const QColor got = at(image, f.x(), f.y());
        QVERIFY2(qAbs(want.red() - got.red()) < 12 && qAbs(want.green() - got.green()) < 12
                         && qAbs(want.blue() - got.blue()) < 12,
                 qPrintable(QStringLiteral("%1 != %2").arg(got.name(), want.name())));
    }
}

// Each row is refused without the picture being decoded: a plain decode of
// the bombs takes 1 GB (PNG, JPEG, GIF, ICO; 256 MB for the BMP) and seconds.
void tst_BoundedImageReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BoundedImageReader::Result>("result");
    QTest::addColumn<QString>("line");   // after "picture ...: <origin>: "

    const QSize huge(16000, 16000);
    const QString tooLarge = QStringLiteral("16000x16000 pixels, above 4096x4096 pixels or 64 MB");
    // bombs
    QTest::newRow("PNG bomb") << PictureBombs::png(huge) << BoundedImageReader::TooLarge << tooLarge;
    QTest::newRow("JPEG bomb") << PictureBombs::jpeg(huge) << BoundedImageReader::TooLarge << tooLarge;
    QTest::newRow("BMP RLE bomb") << PictureBombs::bmpRle(huge) << BoundedImageReader::TooLarge << tooLarge;
    QTest::newRow("GIF bomb") << PictureBombs::gif(huge) << BoundedImageReader::TooLarge << tooLarge;
    QTest::newRow("PNG one pixel above the cap") << PictureBombs::png(QSize(4097, 4096))
            << BoundedImageReader::TooLarge
            << QStringLiteral("4097x4096 pixels, above 4096x4096 pixels or 64 MB");
    // The width alone breaks the side limit. At four bytes a pixel, 17 rows also make 68,000,000
    // bytes, just above 64 MB (67,108,864), while 16 rows would stay below it.
    QTest::newRow("PNG of long rows") << PictureBombs::png(QSize(1000000, 17))
            << BoundedImageReader::TooLarge
            << QStringLiteral("1000000x17 pixels, above 4096x4096 pixels or 64 MB");
    // pictures that lie about their size in a header
    QTest::newRow("ICO saying 16x16, holding a PNG bomb") << PictureBombs::icoHoldingPng(huge)
            << BoundedImageReader::Damaged << QStringLiteral("format ico not taken");
    // The size in the header decides first, so the missing rows do not matter. The next row has
    // the same lack of data but an allowed size, and so fails only when it is decoded.
    QTest::newRow("PNG saying 16000x16000, holding 8 rows") << PictureBombs::pngWithRows(huge, 8)
            << BoundedImageReader::TooLarge << tooLarge;
    QTest::newRow("PNG saying 64x64, holding 8 rows") << PictureBombs::pngWithRows(QSize(64, 64), 8)
            << BoundedImageReader::Damaged << QStringLiteral("Unable to read image data");
    // damaged pictures
    const QByteArray good = encoded(sample(QSize(64, 64)), "png");
    QByteArray badCrc = good;
    // The signature takes 8 bytes, then the chunk's length 4, its type 4 and its data 13, so the
    // checksum starts at byte 29. The XOR with a nonzero value is certain to change it.
    badCrc[29] = char(badCrc.at(29) ^ 0x55);   // the IHDR checksum
    // libpng allocates a chunk at its stated length before reading it,
    // the header's size included
    QByteArray longChunk = good;
    // Goes in right after the 8-byte signature and the 25-byte IHDR chunk. The stated length
    // 0x2d000000 is 754,974,720 bytes, but only four bytes of data follow before the next real
    // chunk.
    longChunk.insert(8 + 25, QByteArray::fromHex("2d000000" "74455874") + "date");
    QTest::newRow("PNG with a chunk said to be 754 MB") << longChunk << BoundedImageReader::Damaged
                                                        << QStringLiteral("a chunk runs past its end");
    QTest::newRow("PNG cut in half") << good.left(good.size() / 2) << BoundedImageReader::Damaged
                                     << QStringLiteral("a chunk runs past its end");
    QTest::newRow("PNG with a bad header checksum") << badCrc << BoundedImageReader::Damaged
                                                    << QStringLiteral("no size in its header");
    // The first 120 bytes end before the frame header, the part of a JPEG that holds width and
    // height.
    QTest::newRow("JPEG without its frame") << encoded(sample(QSize(64, 64)), "jpeg").left(120)
                                            << BoundedImageReader::Damaged
                                            << QStringLiteral("no size in its header");
    QTest::newRow("text") << QByteArray("this is no picture") << BoundedImageReader::Damaged
                          << QStringLiteral("not a picture");
    QTest::newRow("nothing") << QByteArray() << BoundedImageReader::Damaged << QStringLiteral("not a picture");
}

void tst_BoundedImageReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(BoundedImageReader::Result, result);
    QFETCH(QString, line);
    // The input is under 1 MB, so any large growth measured below would come from decoding.
    QVERIFY(bytes.size() < 1024 * 1024);
    LogCapture::clear();

    // Must be read before the call, as the check below compares the peak after it with this value.
    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    // Starts at success, the one outcome no row expects, so a reader that leaves it untouched
    // fails.
    BoundedImageReader::Result got = BoundedImageReader::Read;
    const QImage image = BoundedImageReader::readData(bytes, QStringLiteral("/media/disk1/song.mp3"),
                                                      QSize(200, 200), &got);
    // Refused before decoding: well under the 100 ms it takes unloaded.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // Dividing by 1024 turns the byte limit into the kilobytes that peakKb() returns.
    QVERIFY2(peakKb() - before < BoundedImageReader::kMaxBytes / 1024,
             qPrintable(QStringLiteral("peak grew by %1 KB").arg(peakKb() - before)));
    QVERIFY(image.isNull());
    QCOMPARE(got, result);
    const QString verb = result == BoundedImageReader::TooLarge ? QStringLiteral("refused")
                                                                 : QStringLiteral("not read");
    const QStringList lines = LogCapture::lines().filter(QStringLiteral("/media/disk1/song.mp3"));
    // Comparing the whole list demands exactly one line for the picture, so a second message fails
    // as well as a missing one.
    QCOMPARE(lines, QStringList(QStringLiteral("picture %1: /media/disk1/song.mp3: %2").arg(verb, line)));
}

// The picture is scaled by the larger of the two side ratios, and only if both sides exceed the
// frame. For 800x1600 in 400x100 the ratios are 0.5 and 0.0625, which gives 400x800. An empty
// frame, or a side that already fits, leaves the size as it is.
void tst_BoundedImageReader::decodeSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("nothing shown") << QSize(4000, 3000) << QSize() << QSize(4000, 3000);
    QTest::newRow("empty frame") << QSize(4000, 3000) << QSize(0, 0) << QSize(4000, 3000);
    QTest::newRow("smaller") << QSize(100, 80) << QSize(200, 200) << QSize(100, 80);
    QTest::newRow("same") << QSize(200, 200) << QSize(200, 200) << QSize(200, 200);
    QTest::newRow("one side smaller") << QSize(150, 900) << QSize(200, 200) << QSize(150, 900);
    QTest::newRow("square in square") << QSize(1600, 1600) << QSize(200, 200) << QSize(200, 200);
    QTest::newRow("wide in square") << QSize(1600, 800) << QSize(200, 200) << QSize(400, 200);
    QTest::newRow("tall in wide") << QSize(800, 1600) << QSize(400, 100) << QSize(400, 800);
    // The ratios are 0.3 and about 0.297, so the height becomes 333 x 0.3 = 99.9. Cutting off the
    // fraction would give 99 instead of 100.
    QTest::newRow("rounded up") << QSize(1000, 333) << QSize(300, 99) << QSize(300, 100);
    QTest::newRow("wallpaper") << QSize(2048, 1200) << QSize(1024, 600) << QSize(1024, 600);
}

void tst_BoundedImageReader::decodeSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(QSize, decoded);
    QCOMPARE(BoundedImageReader::decodeSize(size, shown), decoded);
}

void tst_BoundedImageReader::readsFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("wall.jpg"));
    const QString bomb = dir.filePath(QStringLiteral("bomb.png"));
    QVERIFY(sample(QSize(640, 480)).save(good, "png"));   // the suffix does not decide
    QFile file(bomb);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PictureBombs::png(QSize(16000, 16000)));
    // Closing writes out buffered data, so that the reader finds the complete file when it opens
    // it by path.
    file.close();
    LogCapture::clear();

    // Shared by the three calls below. Each expects a value other than the one left before it, so
    // a call that fails to set it is noticed.
    BoundedImageReader::Result result = BoundedImageReader::Damaged;
    QCOMPARE(BoundedImageReader::readFile(good, QSize(320, 240), &result).size(), QSize(320, 240));
    QCOMPARE(result, BoundedImageReader::Read);
    QVERIFY(BoundedImageReader::readFile(bomb, QSize(320, 240), &result).isNull());
    QCOMPARE(result, BoundedImageReader::TooLarge);
    // A file that does not exist counts as Damaged and gives a null image, just like unreadable
    // content.
    QVERIFY(BoundedImageReader::readFile(dir.filePath(QStringLiteral("none.png")), QSize(), &result).isNull());
    QCOMPARE(result, BoundedImageReader::Damaged);
    const QStringList lines = LogCapture::lines().filter(QRegularExpression(QStringLiteral("^picture ")));
    // One line for the bomb and one for the missing file, in call order; the good picture adds
    // none.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("picture refused: %1: 16000x16000 pixels, above 4096x4096 pixels or 64 MB").arg(bomb));
    // Only the start is fixed, leaving the wording of the reason after the path open.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("picture not read: %1: ").arg(dir.filePath(QStringLiteral("none.png")))),
             qPrintable(lines.at(1)));
}

// Runs with a QCoreApplication and needs no display, since painting filled rectangles on a QImage
// works without one.
QTEST_GUILESS_MAIN(tst_BoundedImageReader)
#include "tst_BoundedImageReader.moc"
