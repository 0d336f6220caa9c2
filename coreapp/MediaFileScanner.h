#pragma once

#include "FileSystemService.h"
#include "MediaDatabase.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

// Walks a mounted disk on a scan thread and fills the music, video and image
// databases in batches of 30 files per type. Made on the scan thread.
class MediaFileScanner : public QObject
{
    Q_OBJECT

public:
    explicit MediaFileScanner(DiskDeviceType disk, QObject *parent = nullptr);
    ~MediaFileScanner() override;

    void startScannerFiles(const QString &path);
    void scannerFiles(const QString &path);
    bool isEmptyDataBase();
    // A delete or a batch of this scan was not written: the list is not
    // the disk's.
    bool writeFailed() const { return m_writeFailed; }
    // "MP2$|MP3$|...|MMF$" for music and likewise for video and images.
    static QString getFilterPattern(MediaFileType type);
    // The type a file's suffix belongs to, 0 when none.
    static int mediaTypeOfSuffix(const QString &suffix);

signals:
    void mediaFileScanning(int disk, int status);

private:
    bool interrupted() const;
    void flush(int type);

    DiskDeviceType m_disk;
    MediaDatabase m_music;
    MediaDatabase m_video;
    MediaDatabase m_image;
    QStringList m_musicPaths, m_musicNames;
    QStringList m_videoPaths, m_videoNames;
    QStringList m_imagePaths, m_imageNames;
    bool m_writeFailed = false;

    Q_DISABLE_COPY(MediaFileScanner)
};
