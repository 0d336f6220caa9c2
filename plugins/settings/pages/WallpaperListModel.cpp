/*
 * Serves file names to a view together with pictures that are loaded on demand. Setting the names
 * creates an empty picture for each, and data() has getPixmap() fill it when the decoration role
 * is first read. The model owns the pictures and hands out bare pointers, which are valid until
 * the cache is next cleared.
 */
#include "WallpaperListModel.h"

#include <QFileInfo>
#include <QPixmap>

WallpaperListModel::WallpaperListModel(QObject *parent)
    : QStringListModel(parent)
{
}

WallpaperListModel::~WallpaperListModel()
{
    clearPixmapList();
}

void WallpaperListModel::setPixmapPath(const QString &path)
{
    m_pixmapPath = path;
}

QString WallpaperListModel::getPixmapPath() const
{
    return m_pixmapPath;
}

void WallpaperListModel::setThumbPath(const QString &path)
{
    m_thumbPath = path;
}

QString WallpaperListModel::getThumbPath() const
{
    return m_thumbPath;
}

// The names go in first because reloadPixmapList() builds the cache from them. The base method is
// not virtual, so a call through a QStringListModel pointer would leave the cache as it was.
void WallpaperListModel::setStringList(const QStringList &names)
{
    QStringListModel::setStringList(names);
    reloadPixmapList();
}

void WallpaperListModel::reloadPixmapList()
{
    clearPixmapList();
    for (const QString &name : stringList())
        m_pixmaps.insert(name, new QPixmap);
}

void WallpaperListModel::clearPixmapList()
{
    qDeleteAll(m_pixmaps);
    m_pixmaps.clear();
}

QPixmap *WallpaperListModel::getPixmap(const QString &name)
{
    QPixmap *pixmap = m_pixmaps.value(name, nullptr);
    // A loaded picture is returned at once, while one that failed to load is still null and is
    // tried again on the next request.
    if (!pixmap || !pixmap->isNull() || name.isEmpty())
        return pixmap;
    // Folder and name are joined as they stand, so both folder paths must end with a separator.
    const QString thumb = m_thumbPath + name;
    if (!m_thumbPath.isEmpty() && QFileInfo(thumb).isFile())
        pixmap->load(thumb);
    else
        pixmap->load(m_pixmapPath + name);
    return pixmap;
}

QVariant WallpaperListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const QString name = stringList().at(index.row());
    if (role == Qt::DisplayRole)
        return name;
    if (role == Qt::DecorationRole) {
        // Loading fills the cache; the list of names stays as it is.
        QPixmap *pixmap = const_cast<WallpaperListModel *>(this)->getPixmap(name);
        return QVariant::fromValue(static_cast<void *>(pixmap));
    }
    return QVariant();
}
