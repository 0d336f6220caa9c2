#include "MusicFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <apeitem.h>
#include <apetag.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <tag.h>
#include <textidentificationframe.h>

namespace MusicFixtures {

namespace {

TagLib::ByteVector bytes(const QByteArray &data)
{
    return TagLib::ByteVector(data.constData(), unsigned(data.size()));
}

TagLib::String latin1(const QByteArray &text)
{
    return TagLib::String(std::string(text.constData(), size_t(text.size())), TagLib::String::Latin1);
}

TagLib::String unicode(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

QByteArray atom(const char *type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

} // namespace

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
    auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(bytes(picture));
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData(), false);
        file.ID3v2Tag(true)->addFrame(frame);
        return file.save();
    }
    TagLib::MPEG::File file(name.constData(), false);
    file.ID3v2Tag(true)->addFrame(frame);
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

bool addId3TextOnly(const QString &path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    file.ID3v2Tag(true)->setTitle("no picture here");
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

bool addApeCover(const QString &path, const QByteArray &picture)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // File name, NUL, picture.
    const QByteArray value = QByteArray("cover.png") + '\0' + picture;
    TagLib::APE::Item item;
    item.setKey("COVER ART (FRONT)");
    item.setType(TagLib::APE::Item::Binary);
    item.setBinaryData(bytes(value));
    file.APETag(true)->setItem("COVER ART (FRONT)", item);
    return file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone);
}

bool addFlacPicture(const QString &path, const QByteArray &picture)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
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
    mvhd[14] = char(0x03);   // time scale 1000
    mvhd[15] = char(0xe8);
    out.write(atom("moov", atom("mvhd", mvhd)));
    out.close();

    TagLib::MP4::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    TagLib::MP4::CoverArtList list;
    for (const QByteArray &cover : covers)
        list.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, bytes(cover)));
    file.tag()->setItem("covr", TagLib::MP4::Item(list));
    file.tag()->setTitle("mp4 title");
    return file.save();
}

} // namespace MusicFixtures
