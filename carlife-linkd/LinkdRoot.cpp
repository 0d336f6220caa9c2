/*
 * Places absolute paths below the folder in ZOV_ROOT, which is read on each call.
 */
#include "LinkdRoot.h"

#include <QFile>
#include <QFileInfo>

QString LinkdPath(const QString &absolutePath)
{
    QString root = QString::fromLocal8Bit(qgetenv("ZOV_ROOT"));
    // With root "/tmp/t/" the path "/dev" becomes "/tmp/t/dev", without a double slash.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || !absolutePath.startsWith(QLatin1Char('/')))
        return absolutePath;
    // A path already below the root stays as it is, so mapping twice does no harm.
    if (absolutePath.startsWith(root + QLatin1Char('/')) || absolutePath == root)
        return absolutePath;
    return root + absolutePath;
}

QByteArray LinkdPathNative(const QString &absolutePath)
{
    return QFile::encodeName(LinkdPath(absolutePath));
}

bool LinkdFileExists(const QString &absolutePath)
{
    return QFileInfo::exists(LinkdPath(absolutePath));
}
