#include "PictureBombs.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace {

quint32 crc32(const QByteArray &bytes)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Deflate's bit order: values go in from the lowest bit, Huffman codes from
// their first (highest) bit.
class BitWriter
{
public:
    void bits(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    void code(quint32 code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1);
    }
    QByteArray take()
    {
        if (m_used)
            m_out.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
        return m_out;
    }

private:
    void bit(quint32 b)
    {
        m_byte |= quint8(b << m_used);
        if (++m_used == 8) {
            m_out.append(char(m_byte));
            m_byte = 0;
            m_used = 0;
        }
    }

    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
};

// A zlib stream of `count` zero bytes in one dynamic-Huffman block whose
// codes are: length 258 "0", literal 0 "10", end of block "11", distance 1
// "0". So one literal, then a 2-bit match per 258 bytes.
QByteArray zlibZeros(quint64 count)
{
    BitWriter w;
    w.bits(1, 1);          // last block
    w.bits(2, 2);          // dynamic codes
    w.bits(286 - 257, 5);  // HLIT: literal/length codes up to 285
    w.bits(0, 5);          // HDIST: one distance code
    w.bits(18 - 4, 4);     // HCLEN: code-length codes up to symbol 1's slot
    // Code-length code lengths in their fixed order 16 17 18 0 8 7 9 6 10 5
    // 11 4 12 3 13 2 14 1: symbol 18 gets 1 bit, symbols 1 and 2 get 2 bits,
    // giving the codes 18 "0", 1 "10", 2 "11".
    const int order[18] = { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2 };
    for (int length : order)
        w.bits(quint32(length), 3);
    auto zeros = [&w](int n) {   // symbol 18: 11..138 zero lengths
        w.code(0, 1);
        w.bits(quint32(n - 11), 7);
    };
    // Literal/length lengths: 0 -> 2, 1..255 -> 0, 256 -> 2, 257..284 -> 0, 285 -> 1.
    w.code(3, 2);   // 2
    zeros(138);
    zeros(117);
    w.code(3, 2);   // 2
    zeros(28);
    w.code(2, 2);   // 1
    // Distance lengths: code 0 -> 1.
    w.code(2, 2);   // 1

    quint64 left = count;
    if (left > 0) {
        w.code(2, 2);   // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        w.code(0, 1);   // length 258
        w.code(0, 1);   // distance 1
    }
    for (; left > 0; --left)
        w.code(2, 2);
    w.code(3, 2);       // end of block

    QByteArray stream("\x78\x01", 2);
    stream += w.take();
    // Adler-32 of zeros: a stays 1, b grows by 1 per byte.
    stream += be32(quint32(count % 65521) << 16 | 1);
    return stream;
}

QByteArray pngOf(const QSize &size, quint64 rows)
{
    QByteArray header;
    header += be32(quint32(size.width()));
    header += be32(quint32(size.height()));
    header += QByteArray("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB, no interlace
    const quint64 rowBytes = 1 + 3 * quint64(size.width());
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += PictureBombs::pngChunk("IHDR", header);
    png += PictureBombs::pngChunk("IDAT", zlibZeros(rowBytes * rows));
    png += PictureBombs::pngChunk("IEND", QByteArray());
    return png;
}

} // namespace

namespace PictureBombs {

QByteArray pngChunk(const char type[4], const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + typed + be32(crc32(typed));
}

QByteArray png(const QSize &size)
{
    return pngOf(size, quint64(size.height()));
}

QByteArray pngWithRows(const QSize &size, int rows)
{
    return pngOf(size, quint64(rows));
}

QByteArray jpeg(const QSize &size)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(small))
        return QByteArray();
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return QByteArray();
    // FF C0, length, precision, then height and width.
    qToBigEndian(quint16(size.height()), bytes.data() + sof + 5);
    qToBigEndian(quint16(size.width()), bytes.data() + sof + 7);
    return bytes;
}

QByteArray bmpRle(const QSize &size)
{
    const QByteArray palette = QByteArray::fromHex("00000000ffffff00");
    const QByteArray pixels("\x00\x01", 2);   // end of bitmap
    const quint32 offset = 14 + 40 + quint32(palette.size());
    QByteArray bmp("BM", 2);
    bmp += le32(offset + quint32(pixels.size()));
    bmp += le32(0);
    bmp += le32(offset);
    bmp += le32(40);
    bmp += le32(quint32(size.width()));
    bmp += le32(quint32(size.height()));
    bmp += le16(1);                        // planes
    bmp += le16(8);                        // bits a pixel
    bmp += le32(1);                        // BI_RLE8
    bmp += le32(quint32(pixels.size()));
    bmp += le32(2835) + le32(2835);
    bmp += le32(2) + le32(0);              // colours used, important
    return bmp + palette + pixels;
}

QByteArray gif(const QSize &size)
{
    QByteArray gif("GIF89a", 6);
    gif += le16(quint16(size.width()));
    gif += le16(quint16(size.height()));
    gif += QByteArray("\x80\x00\x00", 3);              // two-colour global table
    gif += QByteArray::fromHex("000000ffffff");
    gif += QByteArray("\x2c", 1) + le16(0) + le16(0) + le16(1) + le16(1) + QByteArray(1, '\0');
    // LZW, 2-bit minimum: clear (4), 0, end (5) in 3-bit codes.
    gif += QByteArray::fromHex("0202440100");
    gif += QByteArray("\x3b", 1);
    return gif;
}

QByteArray icoHoldingPng(const QSize &size)
{
    const QByteArray picture = png(size);
    QByteArray ico;
    ico += le16(0) + le16(1) + le16(1);                  // reserved, icon, one image
    ico += QByteArray("\x10\x10\x00\x00", 4);            // 16x16, no palette
    ico += le16(1) + le16(32);                           // planes, bits
    ico += le32(quint32(picture.size()));
    ico += le32(6 + 16);
    return ico + picture;
}

} // namespace PictureBombs
