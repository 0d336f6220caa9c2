#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QByteArray;
class QIODevice;

// The one way to decode a picture whose bytes come from outside the unit (a
// cover in a music file, a wallpaper on a disk, a picture from a phone).
// The header is read first and a picture is refused before any decoding
// when it is above the cap: more than 4096 x 4096 pixels, or more than
// 64 MB decoded (counted at 4 bytes a pixel at least). Only PNG, JPEG, BMP
// and GIF are taken: their decoders allocate what the header says. A picture
// larger than the size it is shown at is decoded at the smallest size that
// still covers it, aspect ratio kept. A PNG whose chunks run past its end is
// refused unread (libpng would allocate each at its stated length). A refused or unreadable picture gives
// a null image and one warning naming its origin.
class BoundedImageReader
{
public:
    static constexpr int kMaxSide = 4096;
    static constexpr qint64 kMaxPixels = qint64(kMaxSide) * kMaxSide;
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    enum Result {
        Read,        // the image holds the picture
        Damaged,     // no picture, an unknown format, or the decoder failed
        TooLarge,    // refused before decoding
    };

    // `origin` names the bytes in the log line (a file, "file (cover)").
    // An empty or invalid `shownSize` decodes at the picture's own size.
    static QImage readData(const QByteArray &bytes, const QString &origin,
                           const QSize &shownSize = QSize(), Result *result = nullptr);
    static QImage readFile(const QString &path, const QSize &shownSize = QSize(),
                           Result *result = nullptr);
    static QImage read(QIODevice *device, const QString &origin,
                       const QSize &shownSize = QSize(), Result *result = nullptr);

    // The size a picture of `size` is decoded at when shown at `shownSize`:
    // `size` itself, or scaled down until one side meets the shown size.
    static QSize decodeSize(const QSize &size, const QSize &shownSize);

private:
    BoundedImageReader() = delete;
};
