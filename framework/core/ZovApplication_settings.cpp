/*
 * Looks up factory settings and product values in two ini stores held by the application object,
 * each loaded at its first lookup. Factory lookups pass through factoryConfig(), which loads the
 * store and switches it to the wanted group before the value or raw text is read.
 */
#include "ZovApplication.h"

#include "ZovRoot.h"

#include <QFile>

namespace {

// The unit's own copy in the user-data folder wins over the profile's.
QString configFilePath(const QString &name)
{
    const QString userData = ZovPath(QStringLiteral("/data/zovcfg/") + name);
    if (QFile::exists(userData))
        return userData;
    return ZovPath(QStringLiteral("/zovprofile/") + name);
}

} // namespace

ZovIniConfig &ZovApplication::factoryConfig(const QString &group, bool reload)
{
    if (m_factoryConfig.fileName().isEmpty() || reload) {
        m_factoryConfig.loadConfig(configFilePath(QStringLiteral("FactoryConfig.ini")));
        m_factoryConfig.setAutoSaveType(0);
    }
    // The open group stays open between calls, so it is switched only when it differs. After a
    // lookup in group A, one with an empty group leaves A and opens none.
    if (m_factoryConfig.group() != group) {
        m_factoryConfig.endGroup();
        if (!group.isEmpty())
            m_factoryConfig.beginGroup(group);
    }
    return m_factoryConfig;
}

QVariant ZovApplication::getFactorySetting(const QString &key, const QVariant &defaultValue,
                                           const QString &group, bool reload)
{
    return factoryConfig(group, reload).value(key, defaultValue);
}

QString ZovApplication::getFactorySettingText(const QString &key, const QString &defaultValue)
{
    return factoryConfig(QString(), false).text(key, defaultValue);
}

QVariant ZovApplication::getZovProductValue(const QString &key, const QVariant &defaultValue)
{
    if (m_productConfig.fileName().isEmpty()) {
        m_productConfig.loadConfig(configFilePath(QStringLiteral("ZovProductInfo.ini")));
        m_productConfig.setAutoSaveType(0);
    }
    // Product keys are read at the top level, so a group left open is closed first.
    if (!m_productConfig.group().isEmpty())
        m_productConfig.endGroup();
    return m_productConfig.value(key, defaultValue);
}
