#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::setCurLanguage(unsigned language)
{
    m_curLanguage = language;
    m_languageLoaded = true;
}

unsigned ZovHub::getCurLanguage()
{
    return m_curLanguage;
}

void ZovHub::onWallpaperChange(const QString &path)
{
    qCInfo(lcZovHub) << "ZovHub::onWallpaperChange" << path;
}
