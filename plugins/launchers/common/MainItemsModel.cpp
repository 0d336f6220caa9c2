/*
 * Holds the app ids of a launcher row and owns the pixmaps that belong to them. setMainItems()
 * loads icons from the skin by a name prefix per id, while appendAppIcon() takes explicit paths.
 * Views read both through data(), which maps repeated rows back onto the list. Changes to the rows
 * are wrapped in a model reset.
 */
#include "MainItemsModel.h"

#include <QHash>
#include <QPixmap>

namespace {

// App id to the name prefix of its two skin images; filled once per process.
QHash<unsigned, QString> &iconPrefixes()
{
    static QHash<unsigned, QString> table;
    return table;
}

void fillIconPrefixes()
{
    QHash<unsigned, QString> &table = iconPrefixes();
    // A filled table marks the work as done, so later calls cost one check.
    if (!table.isEmpty())
        return;
    table.insert(APP_ID_MUSIC, QStringLiteral("icn_music_"));
    table.insert(APP_ID_BLUETOOTH, QStringLiteral("icn_bt_"));
    table.insert(APP_ID_CARPLAY, QStringLiteral("icn_carplay_"));
    table.insert(APP_ID_CARLIFE, QStringLiteral("icn_carlife_"));
    table.insert(APP_ID_RADIO, QStringLiteral("icn_radio_"));
    table.insert(APP_ID_VIDEO, QStringLiteral("icn_video_"));
    table.insert(APP_ID_SETTING, QStringLiteral("icn_set_"));
    table.insert(APP_ID_AVIN, QStringLiteral("icn_avin_"));
    table.insert(APP_ID_MIRRORING, QStringLiteral("icn_phonehulian_"));
    table.insert(APP_ID_ANDROID_AUTO, QStringLiteral("icn_aa_"));
    table.insert(APP_ID_DTV, QStringLiteral("icn_dtv_"));
    table.insert(APP_ID_DVD, QStringLiteral("icn_dvd_"));
    table.insert(APP_ID_AUX, QStringLiteral("icn_avin_"));
    table.insert(APP_ID_VIDEO_IN, QStringLiteral("icn_avin_"));
    table.insert(APP_ID_ECLINK, QStringLiteral("icn_phonehulian_"));
    table.insert(APP_ID_DOCUMENT, QStringLiteral("icn_doc_"));
    table.insert(APP_ID_PHOTO, QStringLiteral("icn_photo_"));
    table.insert(APP_ID_DVR, QStringLiteral("icn_dvr_"));
}

} // namespace

MainItemsModel::MainItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

MainItemsModel::~MainItemsModel()
{
    // Icons are deleted here or when setIcon() replaces them; removing an app from the list does
    // not free its pair.
    qDeleteAll(m_normalIcons);
    qDeleteAll(m_pressedIcons);
}

// With an empty list there is nothing to repeat: no rows, whatever the
// virtual count says.
int MainItemsModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    if (m_items.isEmpty())
        return 0;
    return m_items.size() + m_virtualCount;
}

QVariant MainItemsModel::data(const QModelIndex &index, int role) const
{
    // rowCount() is 0 for an empty list, so this check also keeps the modulo below from dividing
    // by zero.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    // With 5 apps and a virtual count of 5, row 7 shows app 7 % 5 = 2, the same as row 2.
    const unsigned appId = m_items.at(index.row() % m_items.size());
    switch (role) {
    case Qt::DisplayRole:
        return getAppTextFromId(appId);
    case NormalIconRole:
        // The model keeps ownership. A pointer fetched earlier dangles once setIcon() replaces the
        // icon of that id, so read it again for each use.
        return QVariant::fromValue(static_cast<void *>(m_normalIcons.value(appId)));
    case PressedIconRole:
        return QVariant::fromValue(static_cast<void *>(m_pressedIcons.value(appId)));
    case AppIdRole:
        return int(appId);
    default:
        return QVariant();
    }
}

void MainItemsModel::setIcon(QMap<unsigned, QPixmap *> &icons, unsigned appId, const QString &path)
{
    // value() gives null for a new id, and deleting null does nothing. An unreadable path still
    // stores a pixmap, an empty one, which the delegate checks with isNull().
    delete icons.value(appId);
    icons.insert(appId, new QPixmap(path));
}

void MainItemsModel::setMainItems(const QList<unsigned> &items)
{
    fillIconPrefixes();
    beginResetModel();
    m_items = items;
    for (unsigned appId : items) {
        // An id without a prefix keeps its row and title but gets no icon loaded here.
        const QString prefix = iconPrefixes().value(appId);
        if (prefix.isEmpty())
            continue;
        // The prefix icn_music_ gives :/launcher/icn_music_n.png, and the same name with h for the
        // pressed icon.
        setIcon(m_normalIcons, appId, QStringLiteral(":/launcher/%1n.png").arg(prefix));
        setIcon(m_pressedIcons, appId, QStringLiteral(":/launcher/%1h.png").arg(prefix));
    }
    endResetModel();
}

void MainItemsModel::appendAppIcon(unsigned appId, const QString &normalPath,
                                   const QString &pressedPath)
{
    // A reset, because repeats shift as well: a b a b a b with c added becomes a b c a b c a,
    // which is not one inserted row.
    beginResetModel();
    m_items.append(appId);
    setIcon(m_normalIcons, appId, normalPath);
    setIcon(m_pressedIcons, appId, pressedPath);
    endResetModel();
}

void MainItemsModel::removeAppItem(unsigned appId)
{
    beginResetModel();
    // Takes out every row of the id, should it have been appended twice.
    m_items.removeAll(appId);
    endResetModel();
}

void MainItemsModel::addVirtualCount()
{
    beginResetModel();
    // Each call adds one more list length: 6 apps give 6, then 12, then 18 rows.
    m_virtualCount += m_items.size();
    endResetModel();
}

QString MainItemsModel::getAppTextFromId(AppIdDefine id)
{
    return AppTitleFromAppId(id);
}
