/*
 * Runs blkid on a device node and turns its key=value output into a short description. The text
 * starts as "data" and changes only when a type is reported, so a null node, a failed start or a
 * timeout all return "data".
 */
#include "detach.h"

#include "PlatformCallLog.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <string>

void initDetach(void)
{
    PlatformCallLog("initDetach");
}

const char *detach(const char *node)
{
    // Static so the returned pointer outlives the call, and per thread so that callers on
    // different threads don't overwrite each other's text.
    static thread_local std::string description;
    description = "data";
    if (!node)
        return description.c_str();

    QProcess blkid;
    blkid.start(QStringLiteral("blkid"),
                { QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"),
                  QString::fromLocal8Bit(node) });
    if (blkid.waitForFinished(10000)) {
        QMap<QByteArray, QByteArray> values;
        for (const QByteArray &line : blkid.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1));
        }
        const QByteArray type = values.value("TYPE");
        const QByteArray version = values.value("VERSION");
        if (type == "vfat") {
            // Version "FAT16" loses its first three letters and gives "FAT (16 bit)"; a version
            // without that prefix is reported as 32 bit.
            const QByteArray bits = version.startsWith("FAT") ? version.mid(3) : QByteArray("32");
            description = "FAT (" + bits.toStdString() + " bit)";
        } else if (type == "ntfs") {
            description = "NTFS";
        } else if (type == "ext2" || type == "ext3" || type == "ext4") {
            description = "Linux rev 1.0 " + type.toStdString() + " filesystem data";
        } else if (!type.isEmpty()) {
            description = type.toStdString() + " data";
        }
    }
    PlatformCallLog("detach %s -> %s", node, description.c_str());
    return description.c_str();
}
