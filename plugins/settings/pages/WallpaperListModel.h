#pragma once

#include <QMap>
#include <QStringListModel>

class QPixmap;

// Picture file names of one folder with a lazily filled picture cache: a
// name's picture is loaded the first time it is asked for, from the
// thumbnail folder when the file is there, else from the picture folder.
// Role 0 gives the name, role 1 the picture as a void* (the model keeps
// it). Used by the wallpaper page and the factory boot-logo window.
class WallpaperListModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit WallpaperListModel(QObject *parent = nullptr);
    ~WallpaperListModel() override;

    void setPixmapPath(const QString &path);
    QString getPixmapPath() const;
    void setThumbPath(const QString &path);
    QString getThumbPath() const;

    void setStringList(const QStringList &names);
    // Every name gets a new empty picture; loaded again as it is painted.
    void reloadPixmapList();
    void clearPixmapList();
    // Null for a name without a cache entry; a failed load stays empty.
    QPixmap *getPixmap(const QString &name);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_pixmapPath;
    QString m_thumbPath;
    QMap<QString, QPixmap *> m_pixmaps;

    Q_DISABLE_COPY(WallpaperListModel)
};
