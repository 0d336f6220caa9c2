#pragma once

#include <QByteArray>
#include <QSize>

// Small files that decode to huge pictures, built byte by byte so that
// making one never needs the memory that decoding it would. Every picture is
// all black (or all zero) and valid for its format unless said otherwise.
namespace PictureBombs {

// PNG, 8-bit RGB: one IDAT holding a hand-made deflate stream of zeros at
// about 1000:1 (16000x16000 is some 750 KB and decodes to 1 GB).
QByteArray png(const QSize &size);
// A PNG whose header says `size` but whose IDAT holds only `rows` rows.
QByteArray pngWithRows(const QSize &size, int rows);
// JPEG: a small real picture whose frame header is patched to `size`; the
// decoder runs out of data and fills the rest of the frame.
QByteArray jpeg(const QSize &size);
// BMP, 8-bit RLE: the header and one "end of bitmap" code.
QByteArray bmpRle(const QSize &size);
// GIF: a logical screen of `size` holding one 1x1 image.
QByteArray gif(const QSize &size);
// ICO: a directory that says 16x16, its one image a PNG of `size`.
QByteArray icoHoldingPng(const QSize &size);

// Bytes of a PNG chunk (length, type, data, CRC).
QByteArray pngChunk(const char type[4], const QByteArray &data);

} // namespace PictureBombs
