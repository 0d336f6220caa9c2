#include "BoundedImageReader.h"

#include "ZovLogging.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// Formats whose decoders size the image from the header that size() reads.
// Others are refused: an ICO directory, for one, may say 16x16 and hold a
// PNG of any size.
bool formatTaken(const QByteArray &format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "bmp"
            || format == "gif";
}

// Qt's GIF reader tells the size of the first frame but allocates the
// logical screen: "GIF89a", then width and height, little-endian.
QSize gifScreen(const QByteArray &head)
{
    if (head.size() < 10)
        return QSize();
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    return QSize(p[6] | p[7] << 8, p[8] | p[9] << 8);
}

QImage give(BoundedImageReader::Result *result, BoundedImageReader::Result value,
            const QImage &image = QImage())
{
    if (result)
        *result = value;
    return image;
}

} // namespace

QSize BoundedImageReader::decodeSize(const QSize &size, const QSize &shownSize)
{
    if (shownSize.isEmpty() || size.isEmpty())
        return size;
    if (size.width() <= shownSize.width() || size.height() <= shownSize.height())
        return size;
    // Both sides are larger: shrink until the first side meets the shown size.
    const double factor = std::max(double(shownSize.width()) / size.width(),
                                   double(shownSize.height()) / size.height());
    return QSize(std::max(1, int(std::ceil(size.width() * factor - 1e-9))),
                 std::max(1, int(std::ceil(size.height() * factor - 1e-9))));
}

QImage BoundedImageReader::readData(const QByteArray &bytes, const QString &origin,
                                    const QSize &shownSize, Result *result)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, origin, shownSize, result);
}

QImage BoundedImageReader::readFile(const QString &path, const QSize &shownSize, Result *result)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcZovPicture, "picture not read: %s: %s", qUtf8Printable(path),
                  qUtf8Printable(file.errorString()));
        return give(result, Damaged);
    }
    return read(&file, path, shownSize, result);
}

QImage BoundedImageReader::read(QIODevice *device, const QString &origin, const QSize &shownSize,
                                Result *result)
{
    const QByteArray head = device->peek(10);
    QImageReader reader(device);
    const QByteArray format = reader.format();
    if (!formatTaken(format)) {
        qCWarning(lcZovPicture, "picture not read: %s: %s", qUtf8Printable(origin),
                  format.isEmpty() ? "not a picture" : qPrintable("format " + format + " not taken"));
        return give(result, Damaged);
    }
    QSize size = reader.size();
    if (format == "gif")
        size = size.expandedTo(gifScreen(head));
    if (size.isEmpty()) {
        qCWarning(lcZovPicture, "picture not read: %s: no size in its header", qUtf8Printable(origin));
        return give(result, Damaged);
    }

    // What the decoder allocates for the whole picture, whatever it is
    // scaled to afterwards.
    const int depth = std::max(32, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 bytes = (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
    if (pixels > kMaxPixels || bytes > kMaxBytes) {
        qCWarning(lcZovPicture, "picture refused: %s: %dx%d pixels, above %dx%d pixels or %lld MB",
                  qUtf8Printable(origin), size.width(), size.height(), kMaxSide, kMaxSide,
                  kMaxBytes / (1024 * 1024));
        return give(result, TooLarge);
    }

    const QSize target = decodeSize(size, shownSize);
    if (target != size)
        reader.setScaledSize(target);
    QImage image;
    if (!reader.read(&image)) {
        qCWarning(lcZovPicture, "picture not read: %s: %s", qUtf8Printable(origin),
                  qUtf8Printable(reader.errorString()));
        return give(result, Damaged);
    }
    if (image.size() != target) {
        qCWarning(lcZovPicture, "picture not read: %s: decoded at %dx%d, its header says %dx%d",
                  qUtf8Printable(origin), image.width(), image.height(), size.width(), size.height());
        return give(result, Damaged);
    }
    return give(result, Read, image);
}
