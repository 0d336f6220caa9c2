#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// Test media for the music player: sox-made audio, tagged through TagLib.
namespace MusicFixtures {

// A 3 s sine of the given type ("mp3", "flac", "wav") at path; false when sox failed.
bool makeAudio(const QString &path, int seconds = 3);
// A small PNG of one colour.
QByteArray png(const QColor &color, int size = 8);

// Tags written through TagLib. Texts are stored as given: a QByteArray
// title is written byte for byte as Latin-1 characters (GBK read as Latin-1).
bool setLatin1Texts(const QString &path, const QByteArray &title, const QByteArray &artist,
                    const QByteArray &album);
bool setTexts(const QString &path, const QString &title, const QString &artist, const QString &album);
bool addId3Picture(const QString &path, const QByteArray &picture);    // MPEG or FLAC: ID3v2 APIC
bool addId3TextOnly(const QString &path);                              // ID3v2 tag without APIC
// APE "COVER ART (FRONT)" holding the value as written: MPEG, or the file
// type of the name (.wv, .ape, .mpc).
bool addApeItem(const QString &path, const QByteArray &value);
bool addApeCover(const QString &path, const QByteArray &picture);      // value: a file name, NUL, picture
bool addFlacPicture(const QString &path, const QByteArray &picture);   // FLAC picture block
// A bare file of the type of the name (.wv, .ape, .mpc, .wma), as far as
// TagLib reads it without the audio properties: no tag, no audio.
bool makeBare(const QString &path);
bool addAsfPicture(const QString &path, const QByteArray &picture);    // ASF "WM/Picture"
// A minimal MP4 (ftyp + moov) whose "covr" item holds the given entries.
bool makeMp4WithCovers(const QString &path, const QList<QByteArray> &covers);

} // namespace MusicFixtures
