#include "ZovApplication.h"

#include "ZovRoot.h"

#include <QFile>

// pending: a plain reader of "FactoryConfig.ini" (key=value lines, [group]
// sections, top level before the first section) until the configuration
// store takes over.
QVariant ZovApplication::getFactorySetting(const QString &key, const QVariant &defaultValue,
                                           const QString &group, bool reload)
{
    Q_UNUSED(reload)
    QFile file(ZovPath(QStringLiteral("/data/zovcfg/FactoryConfig.ini")));
    if (!file.exists())
        file.setFileName(ZovPath(QStringLiteral("/zovprofile/FactoryConfig.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;

    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || section != group)
            continue;
        if (line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return defaultValue;
}
