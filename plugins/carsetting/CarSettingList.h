#pragma once

#include "TableViewModel.h"
#include "ZovIniConfig.h"

#include <QList>
#include <QMap>
#include <QMargins>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

class QVBoxLayout;
class TableItemDelegate;
class ZovListView;

// What a car-setting adapter tells its list: the names and value texts of
// its items and how one setting reaches its box.
class CarSettingItems
{
public:
    virtual ~CarSettingItems() = default;
    // The translated item name; empty for an id without one.
    virtual QString setItemName(int id) const = 0;
    // The value texts in index order (translated where the box's are); empty
    // for an unknown id.
    virtual QStringList setItemValueTexts(int id) const = 0;
    // The setting frame for (id, value index) and the notices tied to the item.
    virtual void sendSettingToMcu(int id, int valueIndex) = 0;
    // A box with defaults of its own answers them here (-1: none for the
    // id); the others keep FactoryDefault, CarSetDefValue's.
    enum { FactoryDefault = -2 };
    virtual int setItemDefaultIndex(int id) const
    {
        Q_UNUSED(id);
        return FactoryDefault;
    }
};

// What differs between the car-setting adapters of McuType 4, 6, 16, 18, 22,
// 24, 26 and 29; everything else of the list is the same for all.
struct CarSettingFamily {
    unsigned mcuType;
    const char *className;         // the context of the adapter's texts
    QList<int> items;              // empty: from the factory setting SettingItemTypes
    int writeInterval;             // ms between two frames to the box
    QMargins margins;              // of the page, for 800x480
    int widths[3];                 // percent of the row: name, value, icon
    // translateApp: the title of titleApp becomes that of titleFrom (0: none);
    // meterTitle, when set, the translated title of app 515.
    unsigned titleApp;
    unsigned titleFrom;
    const char *meterTitle;
    // A launcher entry for launcherApp (0: none), with the title of titleFrom.
    unsigned launcherApp;
    const char *launcherIcons;     // "normal,highlighted"
    bool launcherPosted;           // posted (else sent at once) to the application
    bool removeApp9;               // the entry of app 9 removed first
    // The items while SettingItemTypes is not set (null: the shared default).
    const char *defaultItemTypes = nullptr;
    // No settings page while the list has no items.
    bool pageOnlyWithItems = false;
    int rowHeight = 60;            // for 800x480; never above 72
    // A page title of the box's own, not translated (null: "Car Setting").
    const char *pageTitle = nullptr;

    // The row of an McuType; null for one outside the family.
    static const CarSettingFamily *of(unsigned mcuType);
};

// The car-setting list every car-setting adapter shows as the page
// "CarSetting" of the settings app: one row per item, the chosen value index
// of each item in "carsetting.ini" ("SetItem<id>", no group) and on the box.
// Defaults come from the factory setting CarSetDefValue ("id=index" entries,
// hexadecimal). The option dialog and the default table belong to the
// adapter class (className) and live as long as the process. The page and
// launcher events go out from senderApp: the MCU plugin (401) or the CAN
// plugin (400).
class CarSettingList : public QObject
{
    Q_OBJECT

public:
    // className: the adapter's class, the context of its translations.
    CarSettingList(const char *className, CarSettingItems *items, QObject *parent = nullptr,
                   unsigned senderApp = 401);
    // An adapter of the family: items, margins and widths of its row.
    CarSettingList(const CarSettingFamily &family, CarSettingItems *items, QObject *parent = nullptr);
    ~CarSettingList() override;

    const CarSettingFamily *family() const { return m_family; }
    // The family row's launcher entry, with the sub-app's title.
    void addLauncherEntry();
    // The family row's extra titles, the rows and the page title again, in
    // that order, after the language changed.
    void translateApp();

    // Set by the adapter's constructor.
    void setItemList(const QList<int> &ids) { m_itemList = ids; }
    QList<int> itemList() const { return m_itemList; }
    void setPageMargins(const QMargins &margins) { m_margins = margins; }
    void setColumnWidths(int name, int value, int icon);
    // Kinetic scrolling of the page (on unless switched off before initPage).
    void setKineticScrolling(bool on) { m_kinetic = on; }

    QStringList getSetItemValueTexts(int id) const;
    QStringList getSetItemText(int id) const;
    int getSetItemDefValueIndex(int id) const;
    int getSetItemValueIndex(int id) const;
    // Stores an item's value index (the box is not told).
    void setSetItemValueIndex(int id, int index);
    void resetListTexts();
    void syncSettingDataToMcu(int id);
    int showSelectDialog(const QString &title, const QStringList &options, int selected);

    // The list part of the adapter's onInited: the page built and attached,
    // the store loaded, every item sent (unless KeepItems: the box gets them
    // later, from syncSettingDataToMcu), the rows built.
    enum StartSync { SendItems, KeepItems };
    void initPage(StartSync sync = SendItems);

    QString pageTitle() const;
    QVBoxLayout *pageLayout() const { return m_layout; }
    ZovListView *listView() const { return m_listView; }
    TableViewModel *listModel() { return &m_model; }

    // "0x0, 0x7, 8, word" -> 0, 7, 8: hexadecimal parts, empty parts, words
    // and ids above 0xFF dropped.
    static QList<int> parseItemList(const QString &text);
    // The items of a list with a default set: defaults while the setting
    // text is blank, else its parsed ids (possibly none).
    static QList<int> itemListOr(const QString &text, const QList<int> &defaults);
    // "id=index" entries, both hexadecimal: split at "=" with empty parts
    // kept, an entry whose first two parts are not numbers is skipped, a
    // later one for the same id wins.
    static QMap<int, int> parseDefaultValues(const QStringList &entries);

public slots:
    void onItemListViewClicked(const QModelIndex &index);

private:
    static QString itemKey(int id) { return QStringLiteral("SetItem%1").arg(id); }
    void sendPageEvent(quint64 operation);

    QByteArray m_className;
    const CarSettingFamily *m_family = nullptr;
    CarSettingItems *m_items;
    unsigned m_senderApp;
    QList<int> m_itemList;
    QMargins m_margins{ 25, 0, 20, 0 };
    int m_widths[3] = { 50, 40, 10 };
    bool m_kinetic = true;
    ZovIniConfig m_store;
    TableViewModel m_model;
    TableItemDelegate *m_delegate;
    QVBoxLayout *m_layout = nullptr;
    ZovListView *m_listView = nullptr;

    Q_DISABLE_COPY(CarSettingList)
};
