/*
 * Answers settings lookups from two ini files, each opened at its first lookup and kept open
 * afterwards, and screen questions from Qt's primary screen, whose size is read afresh at every
 * call. The size class follows from that size through a chain of thresholds, and the class name
 * from the class.
 */
#include "ZovApplication.h"

#include "ZovRoot.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <memory>

// Stand-ins for the factory settings, product values and screen services,
// in their least form.

namespace {

QString configPath(const QString &fileName)
{
    // The copy under /data/zovcfg is taken when it exists. The fallback path is returned without a
    // check, so if neither file is there, lookups give the caller's default.
    const QString data = ZovPath(QStringLiteral("/data/zovcfg/") + fileName);
    if (QFile::exists(data))
        return data;
    return ZovPath(QStringLiteral("/zovprofile/") + fileName);
}

std::unique_ptr<QSettings> s_factory;
std::unique_ptr<QSettings> s_product;

} // namespace

QVariant ZovApplication::getFactorySetting(const QString &key, const QVariant &defaultValue,
                                           const QString &group, bool reload)
{
    // A reload chooses the path again too, so a copy that has since appeared under /data/zovcfg
    // takes over from the profile's.
    if (!s_factory || reload)
        s_factory = std::make_unique<QSettings>(configPath(QStringLiteral("FactoryConfig.ini")),
                                                QSettings::IniFormat);
    const QString path = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    return s_factory->value(path, defaultValue);
}

QVariant ZovApplication::getZovProductValue(const QString &key, const QVariant &defaultValue)
{
    if (!s_product)
        s_product = std::make_unique<QSettings>(configPath(QStringLiteral("ZovProductInfo.ini")),
                                                QSettings::IniFormat);
    return s_product->value(key, defaultValue);
}

QSize ZovApplication::getScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(-1, -1);
}

SResolutionCode ZovApplication::getMostSimilarSRCCode()
{
    const QSize size = getScreenSize();
    const int w = size.width();
    const int h = size.height();
    // The order matters: 1280x720 would also pass the next test, so the taller class is tried
    // first. An unknown size of -1x-1 falls through to w < 600 and gives SRC_400x240.
    if (w >= 1280 && h >= 720)
        return SRC_1280x720;
    if (w >= 1080 && h >= 400)
        return SRC_1280x480;
    if (w >= 1024 && w < 1080 && h >= 600)
        return SRC_1024x600;
    if (w < 600)
        return SRC_400x240;
    return h >= 380 ? SRC_800x480 : SRC_400x240;
}

QString ZovApplication::getSResolutionName(SResolutionCode code)
{
    switch (code) {
    case SRC_400x240:  return QStringLiteral("400x240");
    case SRC_800x480:  return QStringLiteral("800x480");
    case SRC_1280x480: return QStringLiteral("1280x480");
    case SRC_1024x600: return QStringLiteral("1024x600");
    case SRC_1280x720: return QStringLiteral("1280x720");
    }
    return QString();
}
