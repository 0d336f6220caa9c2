#pragma once

#include "AppIdDefine.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

class QPixmap;

// The box launcher's tile row: app ids in order, each with its normal and
// pressed picture ("_di_" pictures of the skin, or the paths an icon event
// brought). The settings tile stays last when icons are added.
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

    QList<unsigned int> getMainItems() const { return m_items; }
    void setMainItems(const QList<unsigned int> &items);
    void appendAppIcon(unsigned int appId, const QString &normalPath, const QString &pressedPath);
    void removeAppItem(unsigned int appId);
    // The id's pictures only, the items unchanged.
    void setAppIcon(unsigned int appId, const QString &normalPath, const QString &pressedPath);
    // The id appended to items, before the settings tile when that is there.
    static void appendBeforeSettings(QList<unsigned int> &items, unsigned int appId);

    static QString getAppTextFromId(AppIdDefine id);

private:
    QList<unsigned int> m_items;
    QMap<int, QPixmap *> m_normalIcons;
    QMap<int, QPixmap *> m_pressedIcons;

    Q_DISABLE_COPY(MainItemsModel)
};
