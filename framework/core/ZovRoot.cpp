/*
 * Maps absolute paths and IPC names into the folder named by ZOV_ROOT, which is read afresh on
 * each call.
 */
#include "ZovRoot.h"

#include <QFile>

QString ZovRootDir()
{
    QString root = QString::fromLocal8Bit(qgetenv("ZOV_ROOT"));
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString ZovPath(const QString &absolutePath)
{
    const QString root = ZovRootDir();
    if (root.isEmpty() || !absolutePath.startsWith(QLatin1Char('/')))
        return absolutePath;
    // The added slash keeps siblings apart: with root /tmp/r, /tmp/r/a stays as it is, while
    // /tmp/rx/a becomes /tmp/r/tmp/rx/a.
    if (absolutePath.startsWith(root + QLatin1Char('/')) || absolutePath == root)
        return absolutePath;   // already inside the root
    return root + absolutePath;
}

QByteArray ZovPathNative(const QString &absolutePath)
{
    return QFile::encodeName(ZovPath(absolutePath));
}

QString ZovIpcKey(const QString &name)
{
    const QString root = ZovRootDir();
    return root.isEmpty() ? name : name + QLatin1Char('@') + root;
}
