/*
 * Holds the ordered app ids of the row and, apart from them, one normal and one pressed picture
 * per id. Views get the pictures as raw pointers through data(), while the model owns them. Since
 * pictures are kept by id and not by row, switching or sorting rows reuses what is loaded, and
 * pictures brought by an icon message outlive a change of row.
 */
#include "MainItemsModel.h"

#include <QHash>
#include <QPixmap>

namespace {

const QHash<unsigned, QString> &iconPrefixes()
{
    // An id outside this table has an empty prefix and gets no picture from the skin, only one
    // from an icon message. The entry 205 is the launcher window's back tile.
    static const QHash<unsigned, QString> table = {
        { APP_ID_MUSIC, QStringLiteral("music_di_") },
        { APP_ID_BLUETOOTH, QStringLiteral("bt_di_") },
        { APP_ID_CARPLAY, QStringLiteral("carplay_di_") },
        { APP_ID_CARLIFE, QStringLiteral("hulian_di_") },
        { APP_ID_RADIO, QStringLiteral("radio_di_") },
        { APP_ID_VIDEO, QStringLiteral("video_di_") },
        { APP_ID_SETTING, QStringLiteral("set_di_") },
        { APP_ID_AVIN, QStringLiteral("avin_di_") },
        { APP_ID_MIRRORING, QStringLiteral("mirror_di_") },
        { APP_ID_ANDROID_AUTO, QStringLiteral("androidauto_di_") },
        { APP_ID_DTV, QStringLiteral("dtv_di_") },
        { APP_ID_AUX, QStringLiteral("avin_di_") },
        { APP_ID_VIDEO_IN, QStringLiteral("avin_di_") },
        { APP_ID_PHOTO, QStringLiteral("phote_di_") },
        { APP_ID_DVR, QStringLiteral("dvr_di_") },
        { APP_ID_MEDIA, QStringLiteral("media_di_") },
        { APP_ID_HICAR, QStringLiteral("hicar_di_") },
        { APP_ID_EXIT, QStringLiteral("mycar_di_") },
        { 205, QStringLiteral("mycar_di_") },
    };
    return table;
}

// The prefix "music_di_" gives ":/launcher/music_di_n.png" here and "music_di_h.png" for the
// pressed picture below.
QString normalPicture(const QString &prefix) { return QStringLiteral(":/launcher/%1n.png").arg(prefix); }
QString pressedPicture(const QString &prefix) { return QStringLiteral(":/launcher/%1h.png").arg(prefix); }

void replaceIcon(QMap<int, QPixmap *> &icons, int appId, QPixmap *pixmap)
{
    // A missing id yields null, which delete accepts. Pointers handed out by data() before this
    // are dead afterwards, so callers must fetch them afresh for each paint.
    delete icons.value(appId);
    icons.insert(appId, pixmap);
}

} // namespace

MainItemsModel::MainItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

MainItemsModel::~MainItemsModel()
{
    qDeleteAll(m_normalIcons);
    qDeleteAll(m_pressedIcons);
}

int MainItemsModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_items.size();
}

QVariant MainItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const unsigned int appId = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return getAppTextFromId(appId);
    case NormalIconRole:
        // The delegate casts this back to a QPixmap pointer; both sides have to agree on the type.
        return QVariant::fromValue(static_cast<void *>(m_normalIcons.value(int(appId))));
    case PressedIconRole:
        return QVariant::fromValue(static_cast<void *>(m_pressedIcons.value(int(appId))));
    case AppIdRole:
        return int(appId);
    default:
        return QVariant();
    }
}

// Pictures are loaded once per id; one missing from the skin falls back to
// the Android Auto pair.
void MainItemsModel::setMainItems(const QList<unsigned int> &items)
{
    beginResetModel();
    m_items = items;
    for (unsigned int appId : items) {
        const QString prefix = iconPrefixes().value(appId);
        // Skipping known ids saves the loading and also protects pictures set by an icon message
        // from being replaced by the skin's.
        if (prefix.isEmpty() || m_normalIcons.contains(int(appId)))
            continue;
        auto *normal = new QPixmap(normalPicture(prefix));
        auto *pressed = new QPixmap(pressedPicture(prefix));
        // Only the normal picture decides. Both are swapped together, so a tile never mixes two
        // apps' pictures.
        if (normal->isNull()) {
            const QString fallback = QStringLiteral("androidauto_di_");
            *normal = QPixmap(normalPicture(fallback));
            *pressed = QPixmap(pressedPicture(fallback));
        }
        replaceIcon(m_normalIcons, int(appId), normal);
        replaceIcon(m_pressedIcons, int(appId), pressed);
    }
    endResetModel();
}

void MainItemsModel::appendAppIcon(unsigned int appId, const QString &normalPath,
                                   const QString &pressedPath)
{
    beginResetModel();
    appendBeforeSettings(m_items, appId);
    // A path that does not load leaves a null pixmap, not the fallback pair, and the delegate then
    // draws the title alone.
    replaceIcon(m_normalIcons, int(appId), new QPixmap(normalPath));
    replaceIcon(m_pressedIcons, int(appId), new QPixmap(pressedPath));
    endResetModel();
}

void MainItemsModel::setAppIcon(unsigned int appId, const QString &normalPath,
                                const QString &pressedPath)
{
    replaceIcon(m_normalIcons, int(appId), new QPixmap(normalPath));
    replaceIcon(m_pressedIcons, int(appId), new QPixmap(pressedPath));
    // When the id is not in the row nothing is signalled; its pictures wait until a row contains
    // it.
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row) == appId)
            emit dataChanged(index(row), index(row), { NormalIconRole, PressedIconRole });
    }
}

void MainItemsModel::appendBeforeSettings(QList<unsigned int> &items, unsigned int appId)
{
    // CarPlay, media, settings plus radio becomes CarPlay, media, radio, settings. Without a
    // settings tile the id simply goes to the end.
    const bool settingsLast = items.removeOne(APP_ID_SETTING);
    items.append(appId);
    if (settingsLast)
        items.append(APP_ID_SETTING);
}

void MainItemsModel::removeAppItem(unsigned int appId)
{
    beginResetModel();
    // The pictures stay in the maps, so the id has them at once if a later row brings it back.
    m_items.removeAll(appId);
    endResetModel();
}

QString MainItemsModel::getAppTextFromId(AppIdDefine id)
{
    // The title is asked for on each read and not kept here, which is why a repaint is enough
    // after a language change.
    return AppTitleFromAppId(id);
}
