/*
 * Reads tag texts and the embedded cover of an audio file through TagLib. The constructor opens
 * the file once and keeps the tag pointer, which the text getters pass through fieldText. A cover
 * request goes to GetEmbedded, which picks an extractor by the concrete TagLib file class, and
 * each extractor hands its bytes to WriteCover for decoding. The tag, file and frame pointers used
 * on the way belong to TagLib and are not deleted here.
 */
#include "MusicMetaInfo.h"

#include "BoundedImageReader.h"
#include "TagNesting.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTextCodec>

#include <apefile.h>
#include <apeitem.h>
#include <apetag.h>
#include <asffile.h>
#include <asfpicture.h>
#include <attachedpictureframe.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <tag.h>
#include <wavpackfile.h>

// Null if Qt has no such codec, hence the test in fieldText. Qt owns the codec, so it must not be
// deleted.
QTextCodec *GBKCodec = QTextCodec::codecForName("GBK");

namespace {

Q_LOGGING_CATEGORY(lcMusicTags, "zov.plugin.melodeck", QtInfoMsg)

// The file's tags through TagLib; none for a file nested so deep that
// TagLib's reading would run the stack out.
TagLib::FileRef openTags(const QString &path)
{
    if (TagNestingTooDeep(path)) {
        qCWarning(lcMusicTags, "tags refused: %s: nested deeper than %d levels", qPrintable(path), kMaxTagNesting);
        return TagLib::FileRef();
    }
    // With false as the second argument no audio properties are read, so the Average style has no
    // effect.
    return TagLib::FileRef(QFile::encodeName(path).constData(), false, TagLib::AudioProperties::Average);
}

// The text of one tag field: GBK bytes read as Latin-1 are decoded as GBK,
// anything else is taken as it is. Ends at the first NUL either way.
QString fieldText(const TagLib::String &field)
{
    QString text;
    const std::wstring wide = field.toWString();
    // Plain ASCII passes this test too and decodes to itself. Real Unicode text such as U+4F60
    // lies above 0xFE, fails it and is kept unchanged.
    if (isGBKString(wide.c_str()) && GBKCodec) {
        // to8Bit(false) gives one Latin-1 byte per character, which restores the original GBK
        // bytes: U+00C4 U+00E3 become C4 E3, decoded as U+4F60. UTF-8 output would break the
        // pairs.
        const std::string bytes = field.to8Bit(false);
        text = GBKCodec->toUnicode(bytes.data(), int(bytes.size()));
    } else {
        text = QString::fromStdWString(wide);
    }
    // Passing a bare char pointer makes fromUtf8 measure the length itself, which is what cuts the
    // text at a NUL.
    return QString::fromUtf8(text.toUtf8().constData());
}

} // namespace

// Walks the text as a two-state machine: trailDue says that the previous character was a lead
// byte. Null and empty text count as GBK. C4 E3 passes, while a lone E9 at the end fails because
// its trail byte never came.
bool isGBKString(const wchar_t *text)
{
    if (!text)
        return true;
    bool trailDue = false;
    for (const wchar_t *p = text; *p; ++p) {
        const unsigned long c = static_cast<unsigned long>(*p);
        if (trailDue) {
            trailDue = false;
            // The trail range overlaps ASCII, so a letter such as 0x41 is valid here, but a space
            // (0x20) after a lead byte rejects the text.
            if (c < 0x40 || c > 0xFE)
                return false;
        } else if (c > 0x7F) {
            if (c < 0x81 || c > 0xFE)
                return false;
            trailDue = true;
        }
    }
    return !trailDue;
}

MusicMetaInfo::MusicMetaInfo() = default;

MusicMetaInfo::MusicMetaInfo(QString path)
    : fileRef(openTags(path))
    , m_path(path)
{
    // Set in the body because tag is declared before fileRef: in the initializer list it would be
    // read from a FileRef not yet constructed. A null FileRef gives a null tag, and the getters
    // then return empty strings.
    tag = fileRef.tag();
}

MusicMetaInfo::~MusicMetaInfo() = default;

QString MusicMetaInfo::getMusicTitle()
{
    return tag ? fieldText(tag->title()) : QString();
}

QString MusicMetaInfo::getMusicArtist()
{
    return tag ? fieldText(tag->artist()) : QString();
}

QString MusicMetaInfo::getMusicAlbum()
{
    return tag ? fieldText(tag->album()) : QString();
}

// On false the image is left as it was, since only WriteCover assigns it.
bool MusicMetaInfo::getMusicCover(QImage &image, const QSize &shownSize)
{
    if (fileRef.isNull())
        return false;
    return GetEmbedded(fileRef, image, CoverTarget { m_path, shownSize });
}

bool GetEmbedded(TagLib::FileRef const &fileRef, QImage &image, const CoverTarget &target)
{
    TagLib::File *file = fileRef.file();
    if (!file)
        return false;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        // False means that TagLib must not create a missing tag. The APE tag is tried only if
        // ID3v2 holds no picture; one that is found but does not decode still ends the search.
        if (mpeg->hasID3v2Tag() && ExtractID3(mpeg->ID3v2Tag(false), image, target))
            return true;
        return mpeg->hasAPETag() && ExtractAPE(mpeg->APETag(false), image, target);
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file))
        return mp4->tag() && ExtractMP4(mp4, image, target);
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        // FLAC's own picture blocks come before an ID3v2 tag attached to the same file.
        if (ExtractFLAC(flac, image, target))
            return true;
        return flac->hasID3v2Tag() && ExtractID3(flac->ID3v2Tag(false), image, target);
    }
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file))
        return ExtractASF(asf, image, target);
    if (auto *ape = dynamic_cast<TagLib::APE::File *>(file))
        return ape->hasAPETag() && ExtractAPE(ape->APETag(false), image, target);
    if (auto *mpc = dynamic_cast<TagLib::MPC::File *>(file))
        return mpc->hasAPETag() && ExtractAPE(mpc->APETag(false), image, target);
    if (auto *wavpack = dynamic_cast<TagLib::WavPack::File *>(file))
        return wavpack->hasAPETag() && ExtractAPE(wavpack->APETag(false), image, target);
    // File types not tested above, such as Ogg Vorbis, report no cover.
    return false;
}

bool ExtractID3(TagLib::ID3v2::Tag *tag, QImage &image, const CoverTarget &target)
{
    if (!tag)
        return false;
    // A tag without this frame yields an empty list. Only the first frame is used, whatever
    // picture type it declares.
    const TagLib::ID3v2::FrameList &frames = tag->frameListMap()["APIC"];
    if (frames.isEmpty())
        return false;
    // The cast gives null if TagLib kept the frame as another class; later frames are not tried
    // then.
    auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frames.front());
    if (!picture)
        return false;
    return WriteCover(picture->picture(), image, target);
}

bool ExtractFLAC(TagLib::FLAC::File *file, QImage &image, const CoverTarget &target)
{
    if (!file)
        return false;
    const TagLib::List<TagLib::FLAC::Picture *> pictures = file->pictureList();
    if (pictures.isEmpty())
        return false;
    return WriteCover(pictures.front()->data(), image, target);
}

bool ExtractMP4(TagLib::MP4::File *file, QImage &image, const CoverTarget &target)
{
    if (!file || !file->tag())
        return false;
    const TagLib::MP4::ItemMap &items = file->tag()->itemMap();
    const auto it = items.find("covr");
    if (it == items.end())
        return false;
    const TagLib::MP4::CoverArtList covers = it->second.toCoverArtList();
    if (covers.isEmpty())
        return false;
    const TagLib::ByteVector data = covers.front().data();
    // An empty entry counts as no cover here, while the ID3v2 and FLAC routes pass their bytes on
    // unchecked.
    if (data.isEmpty())
        return false;
    return WriteCover(data, image, target);
}

bool ExtractAPE(TagLib::APE::Tag *tag, QImage &image, const CoverTarget &target)
{
    if (!tag)
        return false;
    const TagLib::APE::ItemListMap &items = tag->itemListMap();
    // TagLib stores APE item keys in upper case, so the search key must be upper case as well.
    const auto it = items.find("COVER ART (FRONT)");
    if (it == items.end())
        return false;
    // File name, a NUL byte, then the picture.
    const TagLib::ByteVector value = it->second.binaryData();
    // For "a.jpg", NUL, picture, the NUL is at 5 and the picture starts at 6. A value without a
    // NUL is treated as having no cover.
    const int nul = value.find('\0');
    if (nul < 0)
        return false;
    return WriteCover(value.mid(static_cast<unsigned>(nul) + 1), image, target);
}

bool ExtractASF(TagLib::ASF::File *file, QImage &image, const CoverTarget &target)
{
    if (!file || !file->tag())
        return false;
    const TagLib::ASF::AttributeListMap &attributes = file->tag()->attributeListMap();
    const auto it = attributes.find("WM/Picture");
    if (it == attributes.end() || it->second.isEmpty())
        return false;
    const TagLib::ASF::Picture picture = it->second.front().toPicture();
    // An attribute that does not hold a well-formed picture is rejected here, before its bytes are
    // used.
    if (!picture.isValid())
        return false;
    return WriteCover(picture.picture(), image, target);
}

bool WriteCover(TagLib::ByteVector const &data, QImage &image, const CoverTarget &target)
{
    // fromRawData does not copy, so bytes is valid only as long as data is and must not be kept
    // beyond this call.
    const QByteArray bytes = QByteArray::fromRawData(data.data(), int(data.size()));
    const QString origin = target.file.isEmpty() ? QStringLiteral("embedded cover") : target.file;
    image = BoundedImageReader::readData(bytes, origin, target.shownSize);
    // True means that cover bytes were found, not that they decoded, so callers must check the
    // image for null.
    return true;
}
