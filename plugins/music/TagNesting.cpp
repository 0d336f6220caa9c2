#include "TagNesting.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVarLengthArray>

#include <cstring>
#include <limits>

// Each walk below follows the reader of TagLib 1.13 step by step (sizes,
// skips, what ends a list), so that it meets the same atoms and frames, but
// keeps its open levels in a list of its own instead of on the stack.

namespace {

quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[3]) << 24 | quint32(u[2]) << 16 | quint32(u[1]) << 8 | u[0];
}

template<size_t N>
bool isOneOf(const char *name, const char (&names)[N][5])
{
    for (const char *known : names) {
        if (!memcmp(name, known, 4))
            return true;
    }
    return false;
}

struct Reader
{
    QFile &file;
    qint64 size;

    // Exactly count bytes at offset.
    bool read(qint64 offset, void *to, qint64 count) const
    {
        return offset >= 0 && offset <= size - count && file.seek(offset)
                && file.read(static_cast<char *>(to), count) == count;
    }

    // Up to count bytes at offset, fewer at the end of the file.
    QByteArray readUpTo(qint64 offset, qint64 count) const
    {
        if (offset < 0 || offset >= size || !file.seek(offset))
            return QByteArray();
        return file.read(qMin(count, size - offset));
    }
};

// ---- MP4 atoms -------------------------------------------------------------
//
//   size (4, big-endian; 0: to the end of the file, 1: 8 more bytes follow)
//   type (4), [64-bit size], contents
//
// A container's children run from its header to its end; "meta" first skips
// 4 bytes (version and flags) unless a child's name follows at once, "stsd"
// skips 8. Any other atom is passed by its size. A header that does not read,
// or a size below 8, ends the reading.

const char kContainers[][5] = { "moov", "udta", "mdia", "meta", "ilst", "stbl",
                                "minf", "moof", "traf", "trak", "stsd" };
const char kMetaChildren[][5] = { "hdlr", "ilst", "mhdr", "ctry", "lang" };

// TagLib keeps atom sizes and offsets in a long: 64 bits here, 32 on the
// unit, where a size from 2 GiB on reads as negative, a 64-bit size is cut
// to its low half and a file from 2 GiB on has no length.
bool atomsTooDeep(const Reader &in, bool longIs32)
{
    const auto asLong = [longIs32](qint64 v) { return longIs32 ? qint64(qint32(quint32(quint64(v)))) : v; };
    if (longIs32 && in.size > std::numeric_limits<qint32>::max())
        return false;
    QVarLengthArray<qint64, kMaxTagNesting + 1> ends;   // of the open containers
    qint64 pos = 0;
    for (;;) {
        if (!ends.isEmpty() && pos >= ends.last()) {
            ends.removeLast();
            continue;
        }
        if (ends.isEmpty() && pos > in.size - 8)
            return false;
        char header[8];
        if (!in.read(pos, header, 8))
            return false;
        const qint64 offset = pos;
        pos += 8;
        qint64 length = asLong(be32(header));
        if (length == 0) {
            length = in.size - offset;
        } else if (length == 1) {
            char wide[8];
            if (!in.read(pos, wide, 8))
                return false;
            length = asLong(qint64(quint64(be32(wide)) << 32 | be32(wide + 4)));
            pos += 8;
        }
        if (length < 8)
            return false;
        // The sum wraps negative past the largest long.
        qint64 end = -1;
        if (longIs32)
            end = asLong(offset + length);
        else if (length <= std::numeric_limits<qint64>::max() - offset)
            end = offset + length;
        if (!isOneOf(header + 4, kContainers)) {
            // A seek that fails (to a negative offset, or past what the file
            // system allows) leaves the reading after the header; one past
            // the end that works ends the reading: the walk goes on there.
            if (end >= 0 && end <= in.size)
                pos = end;
            continue;
        }
        if (ends.size() == kMaxTagNesting)
            return true;
        if (!memcmp(header + 4, "meta", 4)) {
            char next[8];
            if (!in.read(pos, next, 8) || !isOneOf(next + 4, kMetaChildren))
                pos += 4;
        } else if (!memcmp(header + 4, "stsd", 4)) {
            pos += 8;
        }
        ends.append(end);   // a negative end: no children
    }
}

// ---- ID3v2 tags --------------------------------------------------------------
//
//   "ID3" major revision flags size(4, 7 bits a byte), [extended header],
//   frames, [padding], [footer]
//   frame (v2.3, v2.4): id(4) size(4) flags(2) contents
//   CHAP contents: element id, NUL, 4 times (4), embedded frames
//   CTOC contents: element id, NUL, flags(1), count(1), count child ids
//                  each ending in NUL, embedded frames
//
// Sizes are unsigned 32-bit sums, as in TagLib.

// Bytes [begin, end) of a shared buffer.
struct Span
{
    QByteArray bytes;
    int begin = 0;
    int end = 0;

    int size() const { return end - begin; }
    const char *data() const { return bytes.constData() + begin; }
    char at(quint32 i) const { return i < quint32(size()) ? data()[i] : 0; }
    Span mid(quint32 from, quint32 count = std::numeric_limits<quint32>::max()) const
    {
        Span part = *this;
        part.begin = from < quint32(size()) ? begin + int(from) : end;
        part.end = count < quint32(end - part.begin) ? part.begin + int(count) : end;
        return part;
    }
};

Span spanOf(const QByteArray &bytes)
{
    return Span { bytes, 0, bytes.size() };
}

// Seven bits a byte, or a plain big-endian number when a byte has its top
// bit set; of the up to 4 bytes at from.
quint32 synchsafe(const Span &span, quint32 from)
{
    const Span bytes = span.mid(from, 4);
    quint32 safe = 0;
    quint32 plain = 0;
    bool isSafe = true;
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.data()[i]);
        isSafe = isSafe && !(b & 0x80);
        safe = safe << 7 | (b & 0x7f);
        plain = plain << 8 | b;
    }
    return isSafe ? safe : plain;
}

// Each 0xFF 0x00 pair loses its 0x00.
QByteArray unsynchronised(const Span &span)
{
    QByteArray out;
    out.reserve(span.size());
    const char *p = span.data();
    for (int i = 0; i < span.size(); ++i) {
        out.append(p[i]);
        if (uchar(p[i]) == 0xff && i + 1 < span.size() && p[i + 1] == 0)
            ++i;
    }
    return out;
}

bool isIdChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isFrameId(const Span &span, quint64 at)
{
    if (at + 4 > quint64(span.size()))
        return false;
    const char *id = span.data() + at;
    return isIdChar(id[0]) && isIdChar(id[1]) && isIdChar(id[2]) && isIdChar(id[3]);
}

enum class FrameKind { Bad, Other, Chapters, Compressed };

// The frame at the start of view (which runs to the end of its list).
// Chapters: its contents in fields, their embedded frames from children on.
FrameKind readFrame(const Span &view, int version, bool tagUnsynchronised, quint32 *frameSize,
                    Span *fields, quint32 *children)
{
    if (view.size() < 10)
        return FrameKind::Bad;
    const char *h = view.data();
    const uchar flags = uchar(h[9]);
    quint32 size = 0;
    bool compressed = false;
    bool encrypted = false;
    bool unsynchronised = false;
    bool lengthGiven = false;
    if (version == 3) {
        size = be32(h + 4);
        compressed = flags & 0x80;
        encrypted = flags & 0x40;
    } else {
        size = synchsafe(view, 4);
        // iTunes writes plain sizes in v2.4 tags: taken when only they lead
        // to a frame id.
        if (size > 127 && !isFrameId(view, quint32(size + 10)) && isFrameId(view, quint32(be32(h + 4) + 10)))
            size = be32(h + 4);
        compressed = flags & 0x08;
        encrypted = flags & 0x04;
        unsynchronised = flags & 0x02;
        lengthGiven = flags & 0x01;
    }
    if (size <= (lengthGiven ? 4u : 0u) || size > quint32(view.size()))
        return FrameKind::Bad;
    // iTunes: a v2.2 frame (3-letter id) in a v2.3 tag.
    const int idLength = version == 3 && h[3] == 0 ? 3 : 4;
    for (int i = 0; i < idLength; ++i) {
        if (!isIdChar(h[i]))
            return FrameKind::Bad;
    }
    *frameSize = size;
    const bool chapter = idLength == 4 && !memcmp(h, "CHAP", 4);
    const bool contents = idLength == 4 && !memcmp(h, "CTOC", 4);
    if ((!chapter && !contents) || encrypted)
        return FrameKind::Other;
    if (compressed)
        return FrameKind::Compressed;

    Span frame = view;
    if (version >= 4 && (tagUnsynchronised || unsynchronised))
        frame = spanOf(QByteArray(h, 10) + ::unsynchronised(view.mid(10, size)));
    quint32 from = 10;
    quint32 length = size;
    if (lengthGiven) {
        length = synchsafe(frame, 10);
        from = 14;
    }
    *fields = frame.mid(from, length);

    // After a string ending in NUL; where it was without a NUL.
    auto afterText = [fields](quint32 pos) {
        const Span &f = *fields;
        if (pos < quint32(f.size())) {
            const void *nul = memchr(f.data() + pos, 0, size_t(f.size()) - pos);
            if (nul)
                return quint32(static_cast<const char *>(nul) - f.data()) + 1;
        }
        return pos;
    };
    quint32 pos = 0;
    if (chapter) {
        if (fields->size() < 18)
            return FrameKind::Other;
        pos = afterText(0) + 16;
    } else {
        if (fields->size() < 6)
            return FrameKind::Other;
        pos = afterText(0) + 1;
        const int count = uchar(fields->at(pos++));
        for (int i = 0; i < count; ++i)
            pos = afterText(pos);
    }
    *children = pos;
    return FrameKind::Chapters;
}

// A list of frames: the next at pos, for as long as pos < limit.
struct FrameList
{
    Span data;
    quint32 pos;
    quint32 limit;
};

bool id3TooDeep(const Reader &in, qint64 offset)
{
    char header[10];
    if (!in.read(offset, header, 10))
        return false;
    for (int i = 6; i < 10; ++i) {
        if (uchar(header[i]) & 0x80)
            return false;   // taken as no tag
    }
    const int version = uchar(header[3]);
    if (version < 3)
        return false;   // 3-letter ids: no chapters
    const uchar flags = uchar(header[5]);
    const quint32 size = synchsafe(spanOf(QByteArray(header + 6, 4)), 0);
    if (size == 0)
        return false;
    QByteArray bytes = in.readUpTo(offset + 10, size);
    if ((flags & 0x80) && version <= 3)
        bytes = unsynchronised(spanOf(bytes));
    const Span data = spanOf(bytes);
    quint32 pos = 0;
    quint32 length = quint32(data.size());
    if (flags & 0x40) {
        const quint32 extended = synchsafe(data, 0);
        if (extended <= length) {
            pos += extended;
            length -= extended;
        }
    }
    if ((flags & 0x10) && length >= 10)
        length -= 10;

    QVarLengthArray<FrameList, kMaxTagNesting + 1> lists;
    lists.append(FrameList { data, pos, length - 10 });
    for (;;) {
        FrameList &list = lists.last();
        if (list.pos >= list.limit) {
            lists.removeLast();
            if (lists.isEmpty())
                return false;
            continue;
        }
        // In the tag itself a NUL where a frame would start is padding.
        if (lists.size() == 1 && list.data.at(list.pos) == 0)
            return false;
        quint32 frameSize = 0;
        Span fields;
        quint32 children = 0;
        const FrameKind kind = readFrame(list.data.mid(list.pos), version, flags & 0x80, &frameSize, &fields,
                                         &children);
        if (kind == FrameKind::Bad) {
            // This list ends; its frame goes on after it.
            lists.removeLast();
            if (lists.isEmpty())
                return false;
            continue;
        }
        list.pos += frameSize + 10;
        if (kind == FrameKind::Other)
            continue;
        if (kind == FrameKind::Compressed || lists.size() > kMaxTagNesting)
            return true;
        const quint32 rest = quint32(fields.size()) - children;
        lists.append(FrameList { fields.mid(children), 0, rest < 10 ? 0 : rest - 10 });
    }
}

// ---- Where TagLib parses ID3v2 tags -------------------------------------------

// An MPEG frame header that TagLib's MPEG reader takes as one: known version,
// layer, bit rate and sample rate, and a header of the same kind right after
// the frame.
bool mpegFrameAt(const Reader &in, qint64 offset)
{
    static const int kBitrates[2][3][16] = {
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } }
    };
    static const int kSampleRates[3][4] = {
        { 44100, 48000, 32000, 0 }, { 22050, 24000, 16000, 0 }, { 11025, 12000, 8000, 0 }
    };
    static const int kSamplesPerFrame[3][2] = { { 384, 384 }, { 1152, 1152 }, { 1152, 576 } };

    char h[4];
    if (!in.read(offset, h, 4))
        return false;
    const uchar b1 = uchar(h[1]);
    const uchar b2 = uchar(h[2]);
    if (uchar(h[0]) != 0xff || b1 == 0xff || (b1 & 0xe0) != 0xe0)
        return false;
    const int versionBits = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    if (versionBits == 1 || layerBits == 0)
        return false;
    const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;   // 1, 2, 2.5
    const int layerIndex = 3 - layerBits;                                   // layer I, II, III
    const int bitrate = kBitrates[version == 0 ? 0 : 1][layerIndex][b2 >> 4];
    const int sampleRate = kSampleRates[version][(b2 >> 2) & 3];
    if (bitrate == 0 || sampleRate == 0)
        return false;
    int length = kSamplesPerFrame[layerIndex][version == 0 ? 0 : 1] * bitrate * 125 / sampleRate;
    if (b2 & 2)
        length += layerIndex == 0 ? 4 : 1;
    char next[4];
    return in.read(offset + length, next, 4) && (be32(h) & 0xfffe0c00) == (be32(next) & 0xfffe0c00);
}

// Where TagLib's MPEG reader takes its ID3v2 tag: at the first "ID3" before
// the first valid frame. Up to limit; -1 for none.
qint64 mpegTagOffset(const Reader &in, qint64 limit, bool stopAtFrame)
{
    const qint64 block = 4096;
    for (qint64 at = 0; at < qMin(limit, in.size); at += block) {
        const QByteArray bytes = in.readUpTo(at, block + 2);
        const char *p = bytes.constData();
        for (int i = 0; i < bytes.size() && i < block && at + i < limit; ++i) {
            if (i + 3 <= bytes.size() && !memcmp(p + i, "ID3", 3))
                return at + i;
            if (stopAtFrame && uchar(p[i]) == 0xff && i + 1 < bytes.size() && (uchar(p[i + 1]) & 0xe0) == 0xe0
                    && mpegFrameAt(in, at + i))
                return -1;
        }
    }
    return -1;
}

bool isChunkName(const char *name)
{
    for (int i = 0; i < 4; ++i) {
        if (uchar(name[i]) < 0x20 || uchar(name[i]) > 0x7f)
            return false;
    }
    return true;
}

// The chunks of a WAV (little-endian) or AIFF (big-endian) file as TagLib
// lists them after the 12-byte file header, and the ID3v2 tag of each one
// named "ID3 " or "id3 ". An odd end is followed by a pad byte when it is 0
// or when a chunk name follows it.
bool chunksTooDeep(const Reader &in, bool bigEndian)
{
    qint64 offset = 12;
    while (offset + 8 <= in.size) {
        char head[8];
        if (!in.read(offset, head, 8) || !isChunkName(head))
            return false;
        const quint32 size = bigEndian ? be32(head + 4) : le32(head + 4);
        if (offset + 8 + size > in.size)
            return false;
        if ((!memcmp(head, "ID3 ", 4) || !memcmp(head, "id3 ", 4)) && id3TooDeep(in, quint32(offset + 8)))
            return true;
        offset = quint32(offset + 8 + size);
        char pad;
        char name[4];
        if ((offset & 1) && in.read(offset, &pad, 1)
                && (pad == 0 || (in.read(offset + 1, name, 4) && isChunkName(name))))
            ++offset;
    }
    return false;
}

} // namespace

bool TagNestingTooDeep(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Reader in { file, file.size() };

    // TagLib picks its reader by the text after the path's last dot, and by
    // the content when that reader does not take the file; any reader that
    // may get the file is walked.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toUpper();
    char head[8] = {};
    in.read(0, head, qMin<qint64>(in.size, 8));

    static const QStringList mp4 = { "M4A", "M4R", "M4B", "M4P", "MP4", "3G2", "M4V" };
    if ((mp4.contains(ext) || !memcmp(head + 4, "ftyp", 4)) && (atomsTooDeep(in, false) || atomsTooDeep(in, true)))
        return true;

    // FLAC and TrueAudio take a tag at the start; MPEG the first one before
    // a frame, searched in the whole of an .mp3, else within the first KiB
    // that tells MPEG by its content.
    const bool mp3 = ext == QLatin1String("MP3");
    const qint64 tagAt = mpegTagOffset(in, mp3 ? in.size : 1024, mp3);
    if (tagAt >= 0 && id3TooDeep(in, tagAt))
        return true;

    if ((ext == QLatin1String("WAV") || !memcmp(head, "RIFF", 4)) && chunksTooDeep(in, false))
        return true;
    static const QStringList aiff = { "AIF", "AIFF", "AIFC", "AFC" };
    return (aiff.contains(ext) || !memcmp(head, "FORM", 4)) && chunksTooDeep(in, true);
}
