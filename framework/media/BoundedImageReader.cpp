#include "BoundedImageReader.h"

#include "ZovLogging.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// libpng allocates each chunk at the length its header gives, before
// reading it: a damaged length costs up to 2 GB. The chunks up to IEND must
// lie inside the bytes there are. A device that cannot seek is not walked.
bool pngChunksFit(QIODevice *device, qint64 start)
{
    if (device->isSequential())
        return true;
    const qint64 resume = device->pos();
    const qint64 end = device->size();
    qint64 at = start + 8;   // the signature
    bool fit = true;
    while (fit) {
        uchar header[8];
        if (!device->seek(at) || device->read(reinterpret_cast<char *>(header), 8) != 8) {
            fit = false;
            break;
        }
        const quint32 length = quint32(header[0]) << 24 | quint32(header[1]) << 16
                | quint32(header[2]) << 8 | header[3];
        const qint64 next = at + 12 + qint64(length);
        if (next > end) {
            fit = false;
            break;
        }
        if (memcmp(header + 4, "IEND", 4) == 0)
            break;
        at = next;
    }
    device->seek(resume);
    return fit;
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
    const qint64 start = device->pos();
    const QByteArray head = device->peek(10);
    QImageReader reader(device);
    const QByteArray format = reader.format();
    if (!formatTaken(format)) {
        qCWarning(lcZovPicture, "picture not read: %s: %s", qUtf8Printable(origin),
                  format.isEmpty() ? "not a picture" : qPrintable("format " + format + " not taken"));
        return give(result, Damaged);
    }
    if (format == "png" && !pngChunksFit(device, start)) {
        qCWarning(lcZovPicture, "picture not read: %s: a chunk runs past its end", qUtf8Printable(origin));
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
