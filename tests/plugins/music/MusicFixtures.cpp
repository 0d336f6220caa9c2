/*
 * Produces small media files in two stages. A carrier comes first, either real sound from sox or a
 * bare container skeleton, and then a tag writer opens it through TagLib and saves it in place.
 * Each writer opens the path anew and keeps no state outside the file, so several can be applied
 * to one path in turn. They open files without reading audio properties, which is what lets them
 * work on skeletons that hold no sound.
 */
#include "MusicFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <apeitem.h>
#include <apefile.h>
#include <apetag.h>
#include <asffile.h>
#include <asfpicture.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <tag.h>
#include <textidentificationframe.h>
#include <wavpackfile.h>

namespace MusicFixtures {

namespace {

// The length is passed explicitly, so zero bytes inside a picture do not cut it short.
TagLib::ByteVector bytes(const QByteArray &data)
{
    return TagLib::ByteVector(data.constData(), unsigned(data.size()));
}

// Each byte becomes the character with the same code: the GBK bytes D6 D0, one Chinese character,
// turn into the two characters U+00D6 and U+00D0.
TagLib::String latin1(const QByteArray &text)
{
    return TagLib::String(std::string(text.constData(), size_t(text.size())), TagLib::String::Latin1);
}

TagLib::String unicode(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// MP4 sizes are stored most significant byte first: 108 becomes 00 00 00 6c.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// The size field counts its own 8-byte header: a 100-byte mvhd payload gives 108, and the moov
// around it 116. The type must have at least four characters, since exactly four are copied.
QByteArray atom(const char *type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

} // namespace

// Waits for sox to finish. QProcess::execute returns a negative value when the program cannot be
// started or crashes, so that counts as failure just like a non-zero exit code. The extension of
// the path selects the output format.
bool makeAudio(const QString &path, int seconds)
{
    return QProcess::execute(QStringLiteral("sox"),
                             { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                               QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
                               QString::number(seconds), QStringLiteral("sine"), QStringLiteral("440") })
            == 0;
}

QByteArray png(const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

bool setLatin1Texts(const QString &path, const QByteArray &title, const QByteArray &artist,
                    const QByteArray &album)
{
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    // FileRef is null when TagLib does not recognise the file type or cannot open the file.
    if (file.isNull() || !file.tag())
        return false;
    file.tag()->setTitle(latin1(title));
    file.tag()->setArtist(latin1(artist));
    file.tag()->setAlbum(latin1(album));
    return file.save();
}

bool setTexts(const QString &path, const QString &title, const QString &artist, const QString &album)
{
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.tag())
        return false;
    file.tag()->setTitle(unicode(title));
    file.tag()->setArtist(unicode(artist));
    file.tag()->setAlbum(unicode(album));
    return file.save();
}

bool addId3Picture(const QString &path, const QByteArray &picture)
{
    // Allocated with new because addFrame() hands ownership to the tag, which deletes it.
    auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(bytes(picture));
    const QByteArray name = QFile::encodeName(path);
    // TagLib can also put an ID3v2 tag in a FLAC file. This is a different place from the picture
    // block that addFlacPicture() writes.
    if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData(), false);
        file.ID3v2Tag(true)->addFrame(frame);
        return file.save();
    }
    TagLib::MPEG::File file(name.constData(), false);
    file.ID3v2Tag(true)->addFrame(frame);
    // StripNone leaves other kinds of tag in place, so successive calls can give one MP3 both an
    // ID3v2 picture and an APE item.
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

// Sets a title and removes nothing: on a file that already has a picture frame, the picture stays.
bool addId3TextOnly(const QString &path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    file.ID3v2Tag(true)->setTitle("no picture here");
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

// Serves the file classes whose save() takes no arguments. MPEG files need the tag mask and strip
// mode, so addApeItem() handles them itself. APETag(true) creates the tag when the file has none.
template <class AudioFile> bool saveApeItem(const QByteArray &name, const TagLib::APE::Item &item)
{
    AudioFile file(name.constData(), false);
    file.APETag(true)->setItem(item.key(), item);
    return file.save();
}

bool addApeItem(const QString &path, const QByteArray &value)
{
    TagLib::APE::Item item;
    item.setKey("COVER ART (FRONT)");
    item.setType(TagLib::APE::Item::Binary);
    item.setBinaryData(bytes(value));
    const QByteArray name = QFile::encodeName(path);
    // The suffix is compared case-sensitively, and any other suffix is treated as MPEG.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("wv"))
        return saveApeItem<TagLib::WavPack::File>(name, item);
    if (suffix == QLatin1String("ape"))
        return saveApeItem<TagLib::APE::File>(name, item);
    if (suffix == QLatin1String("mpc"))
        return saveApeItem<TagLib::MPC::File>(name, item);
    TagLib::MPEG::File file(name.constData(), false);
    file.APETag(true)->setItem("COVER ART (FRONT)", item);
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

// Adding the character '\0' appends one zero byte, where an empty string literal would add
// nothing. "cover.png" has 9 characters, so the picture starts at offset 10.
bool addApeCover(const QString &path, const QByteArray &picture)
{
    // File name, NUL, picture.
    return addApeItem(path, QByteArray("cover.png") + '\0' + picture);
}

bool makeBare(const QString &path)
{
    QByteArray content;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("wma")) {
        // ASF header object holding the two objects TagLib requires: file
        // properties (80 bytes) and stream properties (78 bytes), zeroed.
        const auto le = [](quint64 v, int n) {
            // Lowest byte first, the reverse of be32(): le(104, 8) gives 68 followed by seven zero
            // bytes.
            QByteArray b;
            for (int i = 0; i < n; ++i)
                b += char(v >> (8 * i));
            return b;
        };
        // The length 16 is given because the identifier contains zero bytes. The stored size
        // includes the 24 bytes of identifier and size field, so this object takes 24 + 80 = 104
        // bytes.
        const QByteArray fileProps = QByteArray("\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65", 16)
                + le(24 + 80, 8) + QByteArray(80, '\0');
        const QByteArray streamProps = QByteArray("\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65", 16)
                + le(24 + 78, 8) + QByteArray(78, '\0');
        const QByteArray objects = fileProps + streamProps;
        // The fixed part is 16 + 8 + 4 + 2 = 30 bytes: identifier, size, object count and two more
        // bytes. With objects of 104 and 102 bytes the size field holds 236.
        content = QByteArray("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16)
                + le(quint64(30 + objects.size()), 8) + le(2, 4) + QByteArray("\x01\x02", 2) + objects;
    } else {
        content = QByteArray(64, '\0');
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size();
}

bool addAsfPicture(const QString &path, const QByteArray &picture)
{
    TagLib::ASF::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    TagLib::ASF::Picture asf;
    asf.setMimeType("image/png");
    asf.setType(TagLib::ASF::Picture::FrontCover);
    asf.setPicture(bytes(picture));
    // setAttribute() replaces earlier values of this name, so a second call leaves one picture.
    file.tag()->setAttribute("WM/Picture", TagLib::ASF::Attribute(asf));
    return file.save();
}

bool addFlacPicture(const QString &path, const QByteArray &picture)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
    // The file takes ownership in addPicture() and deletes the block. Pictures already present are
    // kept, so repeated calls add up.
    auto *block = new TagLib::FLAC::Picture;
    block->setType(TagLib::FLAC::Picture::FrontCover);
    block->setMimeType("image/png");
    block->setData(bytes(picture));
    file.addPicture(block);
    return file.save();
}

bool makeMp4WithCovers(const QString &path, const QList<QByteArray> &covers)
{
    // ftyp M4A, then a moov holding a zeroed 100-byte mvhd; TagLib adds
    // udta/meta/ilst when it saves the tag.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(atom("ftyp", QByteArray("M4A ") + be32(0) + QByteArray("M4A mp42isom")));
    QByteArray mvhd(100, '\0');
    // In this layout the time scale occupies bytes 12 to 15, after the flags and two 4-byte times.
    // Bytes 12 and 13 stay zero, giving 0x000003e8.
    mvhd[14] = char(0x03);   // time scale 1000
    mvhd[15] = char(0xe8);
    out.write(atom("moov", atom("mvhd", mvhd)));
    // Closing flushes the buffered atoms to disk; TagLib opens the path separately and would
    // otherwise find an incomplete file.
    out.close();

    TagLib::MP4::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    TagLib::MP4::CoverArtList list;
    // The entries keep the order of covers, and each is labelled PNG whatever bytes it holds.
    for (const QByteArray &cover : covers)
        list.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, bytes(cover)));
    file.tag()->setItem("covr", TagLib::MP4::Item(list));
    file.tag()->setTitle("mp4 title");
    return file.save();
}

} // namespace MusicFixtures
