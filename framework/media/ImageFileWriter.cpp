/*
 * Encodes a picture fully in memory before any file is touched, then hands the bytes to
 * WriteFileSynced.
 */
#include "ImageFileWriter.h"

#include "SystemHelpers.h"
#include "ZovLogging.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QString>

bool ImageFileWriter::write(const QImage &image, const QString &path, const char *format, int quality)
{
    // Must stay alive until save() returns, because format may point into its bytes.
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    if (!format && !suffix.isEmpty())
        format = suffix.constData();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) {
        qCWarning(lcZovPicture) << "cannot write" << path << ": the picture was not encoded";
        return false;
    }
    return WriteFileSynced(path, bytes);
}
