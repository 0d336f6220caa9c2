#pragma once

#include "AppIdDefine.h"
#include "TableItemDelegate.h"
#include "TableViewModel.h"
#include "ZovMainWindow.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class OptionListDialog;
class QAbstractItemModel;
class QResizeEvent;
class ZovIniConfig;
struct Ui_FactorySettingWindow;

// The product-configuration editor: app 303 the full editor, 308 the
// phone-link editor. A list of items (name and value) and switches read from
// the product information and the factory settings; Apply writes them into
// the user data, Export copies the configuration files to a disk, Sync makes
// them the profile's defaults. Also the items, their option tables and the
// lookups from a stored value to the text shown.
class FactorySettingWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // Below 512 product values ("ZovProductInfo.ini"), above 512 factory
    // settings ("FactoryConfig.ini").
    enum SelectType {
        McuType = 0,
        CanType = 1,
        SoundType = 2,
        RadioType = 3,
        BlueToothType = 4,
        TVType = 5,
        DVRType = 6,
        WLANType = 7,
        RadioArea = 0x201,
        Language = 0x202,
        AndroidLinkType = 0x203,
        IPhoneLinkType = 0x204,
        MirroringLinkType = 0x205,
        AECDelay = 0x206,
        ScreenRatio = 0x207,
    };

    // An on/off option of the factory settings, as the editor shows it.
    struct SwitchItem {
        QString key;
        QString text;
        int defaultValue;
    };

    explicit FactorySettingWindow(unsigned mode = APP_ID_FACTORY_SET, QWidget *parent = nullptr);
    ~FactorySettingWindow() override;

    // The one editor of the process: made in the mode asked for when none
    // exists (an existing one keeps its mode), then shown.
    static void showFuncSettingWindow(unsigned mode);
    static FactorySettingWindow *getInstance();

    AppIdDefine appId() const { return AppIdDefine(getAppId()); }

    // Both stores from the user data, else the profile; the list rebuilt.
    void reLoadConfigs();
    void initListViewItemDataList();
    // Lets the user choose a new value of the item.
    void showSelectDialog(int type);
    // The car-model variant of a CAN type: the chosen index, the current one
    // after Cancel, -1 for a type without variants.
    int showCanSubTypeDlg(unsigned canType, int current);
    TableViewModel *listModel() { return &m_model; }
    // Every item number of the editor, in table order.
    static QList<int> allItems();
    static QString getSelItemKeyName(int type);
    static QString getSelItemDisplayName(int type);
    static QString getTypeNameFromValue(int type, unsigned value);
    static QList<unsigned> getTypeValueList(int type);
    static QStringList getTypeNameList(int type);
    static QStringList getKanvioSubTypeNameList(unsigned canType);
    static QString getKanvioSubTypeName(unsigned canType, int index);
    // The CAN type texts with "Raise" shown as "PERNICO" on a "Car-T906"
    // product; kept for the life of the process.
    static void updateCanTypeNames(const QString &resourceName);
    // The echo-delay choices: 0, 50 .. 1500 ms.
    static const QStringList &aecDelayTypes();
    static const QList<unsigned> &aecDelayValues();
    // Items left out of the full editor ("DisableFactorySetItems").
    bool isItemDisabled(int type) const;
    // "DisableSetMCUType": no choice for the MCU type.
    static bool isMcuTypeLocked();

    // The text of the item's current value in the editor's stores.
    QString getItemSelectText(int type) const;
    // The on/off options this editor shows for the product.
    QList<SwitchItem> switchItems() const;
    ZovIniConfig *productConfig() const { return m_productConfig; }
    ZovIniConfig *factoryConfig() const { return m_factoryConfig; }

    // "FactoryConfig.ini" as it goes to a disk: every access-code line left
    // out, the rest byte for byte.
    static QByteArray withoutAccessCodes(const QByteArray &text);

    void keyPressEvent(QKeyEvent *event) override;
    bool hasWinodwEffect() override { return false; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;

public slots:
    void onRestoryConfigs();
    void on_btnApply_clicked();
    void on_btnExport_clicked();
    void onItemColumnClicked(QAbstractItemModel *model, const QModelIndex &index);
    void on_listView_clicked(const QModelIndex &index);
    void on_btnSaveToSystem_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Apply's writes; true when every store was written.
    bool applyConfigs();
    bool refusedAtAccOff(const char *what);
    void leave();

    TableViewModel m_model;
    TableItemDelegate m_delegate;
    ZovIniConfig *m_productConfig = nullptr;
    ZovIniConfig *m_factoryConfig = nullptr;
    OptionListDialog *m_chooser = nullptr;
    Ui_FactorySettingWindow *m_ui = nullptr;

    Q_DISABLE_COPY(FactorySettingWindow)
};
