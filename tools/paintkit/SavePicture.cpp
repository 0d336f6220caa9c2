#include "SavePicture.h"

#include <QImage>
#include <QString>

namespace {

bool opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool savePicture(const QImage &image, const QString &path)
{
    if (opaque(image))
        return image.convertToFormat(QImage::Format_RGB32).save(path, "PNG");
    return image.save(path, "PNG");
}
