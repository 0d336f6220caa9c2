#pragma once

#include "AppIdDefine.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

class QPixmap;

// The app row of a launcher: app ids in display order, each with the normal
// and pressed icon of its id. Titles are looked up when asked for, so a
// language change needs no update. A virtual count makes the row longer than
// its list, repeating the list (an endless row).
class MainItemsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The roles past the first user role of Qt 4 (32), which the launchers
    // and their senders number by; Qt 5 leaves them unused.
    enum Role {
        NormalIconRole = 33,    // QPixmap* as void*, null when none
        PressedIconRole = 34,
        AppIdRole = 35,         // int
    };

    explicit MainItemsModel(QObject *parent = nullptr);
    ~MainItemsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QList<unsigned> getMainItems() const { return m_items; }
    int virtualCount() const { return m_virtualCount; }

    void setMainItems(const QList<unsigned> &items);
    void appendAppIcon(unsigned appId, const QString &normalPath, const QString &pressedPath);
    void removeAppItem(unsigned appId);
    void addVirtualCount();

    static QString getAppTextFromId(AppIdDefine id);

private:
    static void setIcon(QMap<unsigned, QPixmap *> &icons, unsigned appId, const QString &path);

    int m_virtualCount = 0;
    QList<unsigned> m_items;
    QMap<unsigned, QPixmap *> m_normalIcons;
    QMap<unsigned, QPixmap *> m_pressedIcons;

    Q_DISABLE_COPY(MainItemsModel)
};
