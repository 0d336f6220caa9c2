#pragma once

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
// the tags are parsed; the audio properties are never read.
class MusicMetaInfo
{
public:
    MusicMetaInfo();
    explicit MusicMetaInfo(QString path);
    ~MusicMetaInfo();

    QString getMusicTitle();
    QString getMusicArtist();
    QString getMusicAlbum();
    bool getMusicCover(QImage &image);

private:
    TagLib::Tag *tag = nullptr;
    TagLib::FileRef fileRef;

    Q_DISABLE_COPY(MusicMetaInfo)
};

// The "GBK" codec, looked up once when the library is loaded.
extern QTextCodec *GBKCodec;

bool GetEmbedded(TagLib::FileRef const &fileRef, QImage &image);
bool ExtractID3(TagLib::ID3v2::Tag *tag, QImage &image);
bool ExtractFLAC(TagLib::FLAC::File *file, QImage &image);
bool ExtractMP4(TagLib::MP4::File *file, QImage &image);
bool ExtractAPE(TagLib::APE::Tag *tag, QImage &image);
bool ExtractASF(TagLib::ASF::File *file, QImage &image);
bool WriteCover(TagLib::ByteVector const &data, QImage &image);
// True when every character above 0x7F is a GBK lead byte (0x81..0xFE)
// followed by a trail byte (0x40..0xFE): the text is GBK read as Latin-1.
bool isGBKString(const wchar_t *text);
