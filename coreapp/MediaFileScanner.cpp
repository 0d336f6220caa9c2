/*
 * Walks a folder tree, sorts files into music, video and image by suffix, and writes their names
 * and paths to that type's database for one disk. A scan first deletes the disk's old entries,
 * then collects files in pairs of lists that carry over from folder to folder; a full list is
 * written during the walk, the rest at the end. Interruption is polled between the steps, and what
 * is still pending then stays unwritten. A failed delete or write sets a flag and the scan goes
 * on.
 */
#include "MediaFileScanner.h"

#include "ZovThread.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

const char *const kMusic[] = { "MP2", "MP3", "WMA", "M4A", "FLAC", "APE", "OGG",
                               "AC3", "AAC", "WAV", "AMR", "RA",  "AU",  "MMF" };
const char *const kVideo[] = { "AVI", "MP4", "MPG", "M4V", "MKV", "3GP", "ASF", "MOV", "MPEG",
                               "VOB", "TS",  "WMV", "RM",  "RMVB", "DIVX", "FLV", "OGM", "DAT" };
const char *const kImage[] = { "JPG", "BMP", "JPEG", "PNG", "GIF" };

const int kBatch = 30;
// In bytes: a file of 32767 is skipped, one of 32768 is kept.
const qint64 kSmallestFile = 32768;

template <size_t N>
QString joinPattern(const char *const (&suffixes)[N])
{
    QStringList parts;
    for (const char *suffix : suffixes)
        parts << QLatin1String(suffix);
    // join() puts "$|" between the entries, so the last one needs its own "$": JPG and BMP give
    // "JPG$|BMP$". The anchor is at the end alone, so "mts" matches through "TS$".
    return parts.join(QLatin1String("$|")) + QLatin1Char('$');
}

// Music, video, image in that order; the first group that matches decides.
const QRegularExpression &combinedPattern()
{
    // Built on the first call and reused afterwards; C++ makes this initialisation thread-safe.
    static const QRegularExpression pattern(
            QStringLiteral("(%1)|(%2)|(%3)")
                    .arg(MediaFileScanner::getFilterPattern(MEDIA_FILE_MUSIC),
                         MediaFileScanner::getFilterPattern(MEDIA_FILE_VIDEO),
                         MediaFileScanner::getFilterPattern(MEDIA_FILE_IMAGE)),
            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

MediaFileScanner::MediaFileScanner(DiskDeviceType disk, QObject *parent)
    : QObject(parent)
    , m_disk(disk)
    , m_music(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE)
    , m_video(MEDIA_FILE_VIDEO, MediaDatabase::DB_WRITE)
    , m_image(MEDIA_FILE_IMAGE, MediaDatabase::DB_WRITE)
{
}

MediaFileScanner::~MediaFileScanner() = default;

QString MediaFileScanner::getFilterPattern(MediaFileType type)
{
    switch (type) {
    case MEDIA_FILE_MUSIC: return joinPattern(kMusic);
    case MEDIA_FILE_VIDEO: return joinPattern(kVideo);
    case MEDIA_FILE_IMAGE: return joinPattern(kImage);
    }
    return QString();
}

int MediaFileScanner::mediaTypeOfSuffix(const QString &suffix)
{
    const QRegularExpressionMatch match = combinedPattern().match(suffix);
    if (!match.hasMatch())
        return 0;
    // A group that took no part in the match starts at -1. For "mp4" group 1 gives -1 and group 2
    // gives 0, so the file is video.
    if (match.capturedStart(1) >= 0)
        return MEDIA_FILE_MUSIC;
    if (match.capturedStart(2) >= 0)
        return MEDIA_FILE_VIDEO;
    return MEDIA_FILE_IMAGE;
}

bool MediaFileScanner::isEmptyDataBase()
{
    return m_music.getListCount(m_disk) == 0 && m_video.getListCount(m_disk) == 0
            && m_image.getListCount(m_disk) == 0;
}

bool MediaFileScanner::interrupted() const
{
    // On a thread that is not a ZovThread the cast gives null and the scan counts as interrupted,
    // so startScannerFiles() returns before it deletes anything.
    auto *thread = qobject_cast<ZovThread *>(QThread::currentThread());
    return !thread || thread->isInterrupted();
}

void MediaFileScanner::flush(int type)
{
    QStringList *paths = &m_musicPaths;
    QStringList *names = &m_musicNames;
    MediaDatabase *database = &m_music;
    if (type == MEDIA_FILE_VIDEO) {
        paths = &m_videoPaths;
        names = &m_videoNames;
        database = &m_video;
    } else if (type == MEDIA_FILE_IMAGE) {
        paths = &m_imagePaths;
        names = &m_imageNames;
        database = &m_image;
    }
    if (paths->isEmpty())
        return;
    if (!database->appendMediaList(*names, *paths, m_disk))
        m_writeFailed = true;
    // Entry i of both lists describes the same file, so they are cleared together. A batch that
    // failed is dropped here, not tried again.
    paths->clear();
    names->clear();
}

void MediaFileScanner::startScannerFiles(const QString &path)
{
    if (interrupted())
        return;
    for (MediaDatabase *database : { &m_music, &m_video, &m_image }) {
        if (!database->deleteMediaList(m_disk))
            m_writeFailed = true;
    }
    // The deletes may have waited for a busy database.
    if (interrupted())
        return;
    emit mediaFileScanning(m_disk, DISK_STATUS_SCANNING);
    scannerFiles(path);
    if (interrupted())
        return;
    // Writes the remainders below a full batch: of 65 songs, 60 were written during the walk and
    // the last 5 go out here.
    for (int type : { MEDIA_FILE_MUSIC, MEDIA_FILE_VIDEO, MEDIA_FILE_IMAGE })
        flush(type);
}

void MediaFileScanner::scannerFiles(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    // Without NoSymLinks a link to a parent folder could send the recursion round in circles.
    const QFileInfoList entries = dir.entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList folders;
    for (const QFileInfo &entry : entries) {
        if (interrupted())
            break;
        if (entry.isDir()) {
            folders << entry.absoluteFilePath();
            continue;
        }
        if (entry.size() < kSmallestFile)
            continue;
        const int type = mediaTypeOfSuffix(entry.suffix());
        if (!type)
            continue;
        QStringList &paths = type == MEDIA_FILE_MUSIC ? m_musicPaths
                : type == MEDIA_FILE_VIDEO             ? m_videoPaths
                                                       : m_imagePaths;
        QStringList &names = type == MEDIA_FILE_MUSIC ? m_musicNames
                : type == MEDIA_FILE_VIDEO             ? m_videoNames
                                                       : m_imageNames;
        names << entry.fileName();
        paths << entry.absoluteFilePath();
        if (paths.size() >= kBatch) {
            if (interrupted())
                break;
            flush(type);
            // Asked again after the write, so that an interrupted scan reports no further
            // progress.
            if (interrupted())
                break;
            emit mediaFileScanning(m_disk, DISK_STATUS_SCANNING);
        }
    }
    for (const QString &folder : qAsConst(folders)) {
        if (interrupted())
            return;
        scannerFiles(folder);
        QThread::msleep(5);
    }
}
