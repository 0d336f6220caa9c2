#include "ImageFileWriter.h"

#include "ZovLogging.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool ImageFileWriter::write(const QImage &image, const QString &path, const char *format, int quality)
{
    const QString temporary = path + QLatin1String(".tmp");
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    if (!format && !suffix.isEmpty())
        format = suffix.constData();
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcZovPicture) << "cannot write" << temporary << ":" << file.errorString();
        return false;
    }
    const bool encoded = image.save(&file, format, quality);
    bool ok = encoded && file.flush() && ::fsync(file.handle()) == 0;
    const int syncError = errno;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                : !encoded ? QStringLiteral("the picture was not encoded")
                           : QString::fromLocal8Bit(std::strerror(syncError));
        qCWarning(lcZovPicture) << "cannot write" << temporary << ":" << reason;
    } else if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcZovPicture) << "cannot rename" << temporary << "to" << path << ":" << std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
