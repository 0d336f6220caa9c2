/*
 * Flattens a setting to one text, which the list reader then cuts again, so both follow the same
 * rules.
 */
#include "ZovSettingText.h"

#include "ZovIniConfig.h"

#include <QVariant>

QString ZovSettingText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    case QMetaType::QVariantList: {
        // A list with a marked entry ("@Point(1 2), x"): each entry as written.
        QStringList parts;
        // Strings are taken directly; only entries of other types go through variantToString().
        for (const QVariant &v : value.toList())
            parts << (v.userType() == QMetaType::QString ? v.toString() : ZovIniConfig::variantToString(v));
        return parts.join(QLatin1Char(','));
    }
    default:
        return value.toString();
    }
}

QStringList ZovSettingList(const QVariant &value)
{
    const QString text = ZovSettingText(value);
    QStringList parts;
    // Splitting an empty text would give one empty part instead of an empty list.
    if (text.isEmpty())
        return parts;
    for (const QString &part : text.split(QLatin1Char(',')))
        parts << part.trimmed();
    return parts;
}
