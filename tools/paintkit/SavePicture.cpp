/*
 * Encodes a QImage as a PNG file through libpng. The pixels are first scanned for transparency,
 * which decides between three and four bytes per pixel, then converted and handed over row by row.
 * A fatal libpng error does not return: pngError() jumps back to the setjmp in writePng(), which
 * turns it into a false result.
 */
#include "SavePicture.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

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

void pngError(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "png: %s\n", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "png: %s\n", message);
}

// Everything C++ is made before setjmp; nothing here is changed after it.
bool writePng(FILE *file, const QImage &rows, bool alpha)
{
    std::vector<png_bytep> lines(rows.height());
    // libpng's row type is not const, hence the cast. The pointers lead into the image's own
    // buffer, so rows must outlive the writing.
    for (int y = 0; y < rows.height(); ++y)
        lines[y] = const_cast<png_bytep>(rows.constScanLine(y));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass; a libpng error arrives here a second time with 1 and takes
    // the clean-up branch.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, rows.width(), rows.height(), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.dotsPerMeterX() > 0 && rows.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, rows.dotsPerMeterX(), rows.dotsPerMeterY(), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_write_info(png, info);
    png_write_image(png, lines.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool savePicture(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    const bool alpha = !opaque(image);
    // Both formats are defined by byte order, R, G, B and then A, which is the order PNG rows use.
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written = writePng(file, rows, alpha);
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // it also flushes, so its own result counts.
    return std::fclose(file) == 0 && written;
}
