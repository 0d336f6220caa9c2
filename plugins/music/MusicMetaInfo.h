#pragma once

#include <QSize>
#include <QString>

#include <fileref.h>

class QImage;
class QTextCodec;

namespace TagLib {
class ByteVector;
class Tag;
namespace APE { class Tag; }
namespace ASF { class File; }
namespace FLAC { class File; }
namespace ID3v2 { class Tag; }
namespace MP4 { class File; }
}

// Title, artist, album and embedded cover of one audio file. Tag texts that
// are GBK bytes stored as Latin-1 characters come back decoded as GBK. Only
// the tags are parsed; the audio properties are never read. A file that
// nests its tags deeper than real files do is read as one without tags.
// Where a cover goes: the file it came from (named when it is refused) and
// the size it is shown at (none: its own size).
struct CoverTarget
{
    QString file;
    QSize shownSize;
};

class MusicMetaInfo
{
public:
    MusicMetaInfo();
    explicit MusicMetaInfo(QString path);
    ~MusicMetaInfo();

    QString getMusicTitle();
    QString getMusicArtist();
    QString getMusicAlbum();
    // A cover above the picture reader's cap, or one that does not decode,
    // counts as found with a null image.
    bool getMusicCover(QImage &image, const QSize &shownSize = QSize());

private:
    TagLib::Tag *tag = nullptr;
    TagLib::FileRef fileRef;
    QString m_path;

    Q_DISABLE_COPY(MusicMetaInfo)
};

// The "GBK" codec, looked up once when the library is loaded.
extern QTextCodec *GBKCodec;

// Every cover is decoded by BoundedImageReader.
bool GetEmbedded(TagLib::FileRef const &fileRef, QImage &image, const CoverTarget &target = CoverTarget());
bool ExtractID3(TagLib::ID3v2::Tag *tag, QImage &image, const CoverTarget &target = CoverTarget());
bool ExtractFLAC(TagLib::FLAC::File *file, QImage &image, const CoverTarget &target = CoverTarget());
bool ExtractMP4(TagLib::MP4::File *file, QImage &image, const CoverTarget &target = CoverTarget());
bool ExtractAPE(TagLib::APE::Tag *tag, QImage &image, const CoverTarget &target = CoverTarget());
bool ExtractASF(TagLib::ASF::File *file, QImage &image, const CoverTarget &target = CoverTarget());
bool WriteCover(TagLib::ByteVector const &data, QImage &image, const CoverTarget &target = CoverTarget());
// True when every character above 0x7F is a GBK lead byte (0x81..0xFE)
// followed by a trail byte (0x40..0xFE): the text is GBK read as Latin-1.
bool isGBKString(const wchar_t *text);
