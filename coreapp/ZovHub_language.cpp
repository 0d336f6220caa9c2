#include "ZovHub.h"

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
    qDebug() << "ZovHub::onWallpaperChange" << path;
}
