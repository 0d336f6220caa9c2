#pragma once

#include "AppIdDefine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ZovIniConfig;

// The product-configuration editor (app 303, and 308 for the phone links):
// its items, their option tables and the lookups from a stored value to the
// text shown. The editor's screen builds on these.
class FactorySettingWindow : public QWidget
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

    explicit FactorySettingWindow(AppIdDefine id = APP_ID_FACTORY_SET, QWidget *parent = nullptr);
    ~FactorySettingWindow() override;

    AppIdDefine appId() const { return m_appId; }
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

private:
    AppIdDefine m_appId;
    ZovIniConfig *m_productConfig = nullptr;
    ZovIniConfig *m_factoryConfig = nullptr;
};
