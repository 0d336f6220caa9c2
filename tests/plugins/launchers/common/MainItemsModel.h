#pragma once

#include "ZovRoot.h"

#include <QFile>
#include <QString>

// Stands in for the launcher item model: records the calls the window makes
// in <root>/stub-events.log, next to the stub plugins' lines.
class MainItemsModel
{
public:
    void appendAppIcon(unsigned appId, const QString &normalPath, const QString &pressedPath)
    {
        log(QStringLiteral("Launcher model append %1 [%2] [%3]").arg(appId).arg(normalPath, pressedPath));
    }
    void removeAppItem(unsigned appId)
    {
        log(QStringLiteral("Launcher model remove %1").arg(appId));
    }

private:
    static void log(const QString &line)
    {
        QFile file(ZovPath(QStringLiteral("/stub-events.log")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }
};
