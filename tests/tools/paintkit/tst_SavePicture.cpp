/*
 * Checks savePicture by writing images to a temporary folder and reading them back in two ways.
 * QImage decodes the file, and its pixels are compared with those of the same image saved by Qt.
 * readRows then walks the raw PNG chunks, because a decoded image no longer shows the stored
 * colour type or row filters. The data rows pair each image with its expected colour type; a
 * separate test covers saves that must fail.
 */
#include "SavePicture.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The PNG's IHDR colour type and its rows inflated, each with its filter byte.
struct PngRows {
    // Stays -1 when the file cannot be opened or has no IHDR, so it matches no expected type.
    int colourType = -1;
    QByteArray rows;
};

PngRows readRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    PngRows png;
    QByteArray idat;
    int width = 0, height = 0;
    // Starts after the 8-byte PNG signature. Each chunk is length, type, data and CRC, hence the
    // step of 12 plus the length.
    for (int at = 8; at + 8 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const QByteArray data = bytes.mid(at + 8, int(length));
        if (type == "IHDR") {
            width = int(qFromBigEndian<quint32>(data.constData()));
            height = int(qFromBigEndian<quint32>(data.constData() + 4));
            png.colourType = quint8(data.at(9));
        } else if (type == "IDAT") {
            idat += data;
        }
        at += 12 + int(length);
    }
    const int channels = png.colourType == 6 ? 4 : 3;
    // qUncompress wants the unpacked size as four big-endian bytes before the zlib stream. A 37 x
    // 21 RGB image gives (37 * 3 + 1) * 21 = 2352.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32((width * channels + 1) * height), sized.data());
    png.rows = qUncompress(sized + idat);
    return png;
}

} // namespace

class tst_SavePicture : public QObject
{
    Q_OBJECT

private slots:
    void savedAsDrawn_data();
    void savedAsDrawn();
    void unwritableFolder();
};

void tst_SavePicture::savedAsDrawn_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("colourType");

    QImage gradient(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        // Red peaks at 252 and blue at 240 or less is not assumed: x * y reaches 720, so it is
        // masked to a byte.
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 7, y * 12, (x * y) & 0xff));
    }
    QTest::newRow("opaque") << gradient << 2;
    QTest::newRow("alpha channel, every pixel opaque")
        << gradient.convertToFormat(QImage::Format_ARGB32_Premultiplied) << 2;

    QImage faded(gradient.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < faded.height(); ++y) {
        for (int x = 0; x < faded.width(); ++x) {
            const QRgb c = faded.pixel(x, y);
            // Alpha runs from 0 in the left column to 255 at x = 36.
            faded.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 255) / (faded.width() - 1)));
        }
    }
    QTest::newRow("transparent pixels") << faded << 6;
    QTest::newRow("transparent pixels, premultiplied")
        << faded.convertToFormat(QImage::Format_ARGB32_Premultiplied) << 6;
}

// The pixels come back as drawn (what Qt's own writer stores), opaque ones
// without alpha, and every row is stored unfiltered.
void tst_SavePicture::savedAsDrawn()
{
    QFETCH(QImage, image);
    QFETCH(int, colourType);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(savePicture(image, path));

    const QString reference = dir.filePath(QStringLiteral("qt.png"));
    QVERIFY(image.save(reference, "PNG"));
    const QImage read(path);
    QCOMPARE(read.size(), image.size());
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32),
             QImage(reference).convertToFormat(QImage::Format_ARGB32));

    const PngRows png = readRows(path);
    QCOMPARE(png.colourType, colourType);
    const int stride = image.width() * (colourType == 6 ? 4 : 3) + 1;
    // Must precede the loop: a failed comparison returns, so the row indexing below stays within
    // the data.
    QCOMPARE(png.rows.size(), stride * image.height());
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(int(png.rows.at(y * stride)), 0);
}

void tst_SavePicture::unwritableFolder()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(!savePicture(image, ZovTest::root() + QStringLiteral("/no/such/folder/a.png")));
    QVERIFY(!savePicture(QImage(), ZovTest::root() + QStringLiteral("/empty.png")));
}

ZOV_TEST_MAIN(tst_SavePicture)
#include "tst_SavePicture.moc"
