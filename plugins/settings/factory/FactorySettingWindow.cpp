#include "FactorySettingWindow.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QFile>

namespace {

struct ItemDef {
    int type;
    const char *key;
    const char *name;
};

const ItemDef kItems[] = {
    { FactorySettingWindow::McuType, "McuType", QT_TRANSLATE_NOOP("FactorySettingWindow", "Mcu Type") },
    { FactorySettingWindow::CanType, "CanType", QT_TRANSLATE_NOOP("FactorySettingWindow", "Can Type") },
    { FactorySettingWindow::SoundType, "SoundType", QT_TRANSLATE_NOOP("FactorySettingWindow", "Sound Type") },
    { FactorySettingWindow::RadioType, "RadioType", QT_TRANSLATE_NOOP("FactorySettingWindow", "Radio Type") },
    { FactorySettingWindow::BlueToothType, "BlueToothType",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "BlueTooth Type") },
    { FactorySettingWindow::TVType, "TVType", QT_TRANSLATE_NOOP("FactorySettingWindow", "TV Type") },
    { FactorySettingWindow::DVRType, "DVRType", QT_TRANSLATE_NOOP("FactorySettingWindow", "DVR Type") },
    { FactorySettingWindow::WLANType, "WLANType", QT_TRANSLATE_NOOP("FactorySettingWindow", "WLAN Type") },
    { FactorySettingWindow::RadioArea, "RadioArea", QT_TRANSLATE_NOOP("FactorySettingWindow", "Radio Area") },
    { FactorySettingWindow::Language, "Language",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "Default Language") },
    { FactorySettingWindow::AndroidLinkType, "AndroidLinkType",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "Android Link Type") },
    { FactorySettingWindow::IPhoneLinkType, "IPhoneLinkType",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "IPhone Link Type") },
    { FactorySettingWindow::MirroringLinkType, "MirroringLinkType",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "Mirroring Link Type") },
    { FactorySettingWindow::AECDelay, "AECDelay", QT_TRANSLATE_NOOP("FactorySettingWindow", "AEC Delay") },
    { FactorySettingWindow::ScreenRatio, "ScreenRatio",
      QT_TRANSLATE_NOOP("FactorySettingWindow", "Scree Aspect Ratio") },
};

const ItemDef *findItem(int type)
{
    for (const ItemDef &item : kItems) {
        if (item.type == type)
            return &item;
    }
    return nullptr;
}

struct OptionTable {
    QList<unsigned> values;
    QStringList texts;
};

OptionTable table(std::initializer_list<std::pair<unsigned, const char *>> entries)
{
    OptionTable t;
    for (const auto &e : entries) {
        t.values << e.first;
        t.texts << QString::fromUtf8(e.second);
    }
    return t;
}

const OptionTable &mcuTypes()
{
    static const OptionTable t = table({
            { 3, "zov_stm32" }, { 5, "zov_stm8" }, { 10, "zov_stm8_9600" }, { 4, "Nedwarth" },
            { 6, "Sarnip" }, { 7, "Hexbourne" }, { 8, "Vestrick" }, { 9, "Bruxo" },
            { 11, "Gandorivelle" }, { 12, "Orvan12" }, { 13, "Orvan13" }, { 14, "Orvan14B" },
            { 15, "Semmarde" }, { 16, "zov_box" }, { 17, "wupa" }, { 18, "dor mela vik" },
            { 19, "jtwb" }, { 20, "zov_hud" }, { 21, "GIRM" }, { 22, "XBS_32PIN" },
            { 23, "zov_nordic" }, { 24, "Tolvex" }, { 26, "QWV" }, { 27, "BenzBox" },
            { 28, "Orvan28" }, { 29, "Orvan29" }, { 30, "Orvan30" } });
    return t;
}

// Changed in place on a "Car-T906" product, hence not const.
OptionTable &canTypes()
{
    static OptionTable t = table({
            { 0, "OFF" }, { 1, "JMC_E200N" }, { 2, "KZU_ZD" }, { 3, "Raise_Volkswagen" },
            { 4, "XinHang_Decoder" }, { 5, "XBS_Mazda" }, { 6, "KTRW_Ulvenka" }, { 7, "Raise_Honda" },
            { 8, "Raise_Nissan" }, { 9, "Raise_Toyota" }, { 10, "Raise_GM" }, { 11, "Raise_Haval" },
            { 12, "Raise_GAC" }, { 13, "Raise_Venucia" }, { 14, "Raise_Renault" }, { 15, "Raise_JEEP" } });
    return t;
}

const OptionTable *optionTable(int type)
{
    static const OptionTable sound = table({ { 0, "OFF" }, { 2, "PT2312" }, { 3, "BD37033" }, { 4, "PT2313" } });
    static const OptionTable radio = table({ { 0, "OFF" }, { 2, "SI4730" }, { 3, "ST7708" }, { 4, "ST7786" },
                                             { 5, "QN8035" }, { 6, "ST7708LX" }, { 7, "ST7708L" },
                                             { 8, "7786C" }, { 9, "ST7703" } });
    static const OptionTable bluetooth = table({ { 0, "OFF" }, { 2, "SD-851" }, { 3, "SD-RDA5876" },
                                                 { 4, "SD-968" }, { 5, "BW-121" }, { 6, "BW-122" },
                                                 { 7, "SD-8822" } });
    static const OptionTable tv = table({ { 0, "OFF" }, { 1, "Zindrow_TP" }, { 2, "IR_0xAA55" },
                                          { 3, "PCBA_0x55AA" } });
    static const OptionTable dvr = table({ { 0, "OFF" }, { 1, "Ebbrisk" } });
    static const OptionTable wlan = table({ { 0, "Auto" }, { 1, "rtl8189fs" }, { 2, "rtl8821cs" },
                                            { 3, "rtl8811cu" }, { 4, "rtl8821cu" }, { 5, "rtl8822cs" } });
    static const OptionTable area = table({ { 1, "Europe_OIRT" }, { 2, "Europe、China、South Africa" },
                                            { 3, "Japan" }, { 4, "U.S.A1" }, { 5, "U.S.A2" },
                                            { 6, "South America" }, { 7, "S.Arabia、Australia" },
                                            { 8, "Latin America" }, { 9, "Middle East" }, { 10, "Aust" },
                                            { 11, "Brazil" }, { 12, "Russia" }, { 13, "TaiWan" },
                                            { 14, "Korea" } });
    static const OptionTable android = table({ { 0, "OFF" }, { 1, "USB CarLife" }, { 2, "USB Android Auto" },
                                               { 3, "Wireless CarLife" }, { 4, "USB & Wireless CarLife" },
                                               { 5, "Wireless Android Auto" },
                                               { 6, "USB && Wireless Android Auto" },
                                               { 7, "HUAWEI HiCar(Test)" } });
    static const OptionTable iphone = table({ { 0, "OFF" }, { 1, "USB CarPlay" }, { 2, "Wireless CarPlay" },
                                              { 3, "USB & Wireless CarPlay" } });
    static const OptionTable mirroring = table({ { 0, "OFF" }, { 1, "USB Mirroring" },
                                                 { 2, "Wireless Mirroring" } });
    static const OptionTable ratio = table({ { 0, "Auto" }, { 1, "16:9" }, { 2, "16:10" }, { 3, "4:3" },
                                             { 4, "8:3" }, { 5, "5:3" } });

    switch (type) {
    case FactorySettingWindow::McuType: return &mcuTypes();
    case FactorySettingWindow::CanType: return &canTypes();
    case FactorySettingWindow::SoundType: return &sound;
    case FactorySettingWindow::RadioType: return &radio;
    case FactorySettingWindow::BlueToothType: return &bluetooth;
    case FactorySettingWindow::TVType: return &tv;
    case FactorySettingWindow::DVRType: return &dvr;
    case FactorySettingWindow::WLANType: return &wlan;
    case FactorySettingWindow::RadioArea: return &area;
    case FactorySettingWindow::AndroidLinkType: return &android;
    case FactorySettingWindow::IPhoneLinkType: return &iphone;
    case FactorySettingWindow::MirroringLinkType: return &mirroring;
    case FactorySettingWindow::ScreenRatio: return &ratio;
    default: return nullptr;
    }
}

QStringList s_aecDelayTypes;
QList<unsigned> s_aecDelayValues;

void fillAecDelay()
{
    if (!s_aecDelayValues.isEmpty())
        return;
    for (unsigned ms = 0; ms <= 1500; ms += 50) {
        s_aecDelayValues << ms;
        s_aecDelayTypes << QString::number(ms);
    }
}

// The user-data copy when there is one, else the profile's.
QString storePath(const QString &name)
{
    const QString user = FileSystemService::GetUserDataAbsolutePath(name);
    return QFile::exists(user) ? user : ZovPath(QStringLiteral("/zovprofile/") + name);
}

} // namespace

FactorySettingWindow::FactorySettingWindow(AppIdDefine id, QWidget *parent)
    : QWidget(parent)
    , m_appId(id)
{
    fillAecDelay();
    m_productConfig = new ZovIniConfig(storePath(QStringLiteral("ZovProductInfo.ini")), 0);
    m_factoryConfig = new ZovIniConfig(storePath(QStringLiteral("FactoryConfig.ini")), 0);
    updateCanTypeNames(m_productConfig->value(QStringLiteral("ResourceName")).toString());
}

FactorySettingWindow::~FactorySettingWindow()
{
    delete m_productConfig;
    delete m_factoryConfig;
}

QList<int> FactorySettingWindow::allItems()
{
    QList<int> items;
    for (const ItemDef &item : kItems)
        items << item.type;
    return items;
}

QString FactorySettingWindow::getSelItemKeyName(int type)
{
    const ItemDef *item = findItem(type);
    return item ? QLatin1String(item->key) : QString();
}

QString FactorySettingWindow::getSelItemDisplayName(int type)
{
    const ItemDef *item = findItem(type);
    return item ? QCoreApplication::translate("FactorySettingWindow", item->name) : QString();
}

QList<unsigned> FactorySettingWindow::getTypeValueList(int type)
{
    if (type == Language)
        return GetLanguageValueList();
    if (type == AECDelay)
        return s_aecDelayValues;
    const OptionTable *t = optionTable(type);
    return t ? t->values : QList<unsigned>();
}

QStringList FactorySettingWindow::getTypeNameList(int type)
{
    if (type == Language)
        return GetLanguageNameList();
    if (type == AECDelay)
        return s_aecDelayTypes;
    const OptionTable *t = optionTable(type);
    return t ? t->texts : QStringList();
}

QString FactorySettingWindow::getTypeNameFromValue(int type, unsigned value)
{
    static const QString unknown = QStringLiteral("Unkown");
    if (!findItem(type))
        return unknown;
    const int index = getTypeValueList(type).indexOf(value);
    const QStringList texts = getTypeNameList(type);
    return index >= 0 && index < texts.size() ? texts.at(index) : unknown;
}

QStringList FactorySettingWindow::getKanvioSubTypeNameList(unsigned canType)
{
    switch (canType) {
    case 3:
        return { "PQ", "MQB" };
    case 7:
        return { "Default", "2013_CRV", "2015_CRV" };
    case 10:
        return { "New Regal", "New CRUZE", "Old MRLIBU-Low level", "Old MRLIBU-High level",
                 "Old Regal-Low level", "Old Regal-High level", "SRX-Low level", "SRX-High level",
                 "New Excelle XT-Low level", "New Excelle XT-High level", "New GL8 ES-Low level",
                 "New GL8 ES-High level", "VERANO-Low level", "VERANO-High level",
                 "Old Excelle XT-Low level", "Old Excelle XT-High level", "CTS-Low level",
                 "CTS-High level", "MRLIBU XL-Low level", "MRLIBU XL-High level",
                 "New LaCROSSE-Low level", "New LaCROSSE-High level", "Old LaCROSSE-Low level",
                 "Old LaCROSSE-High level", "ATS L-Low level", "ATS L-High level",
                 "Old MRLIBU-Top level", "New CRUZE-Top level", "ORLANDO-Lanscape-Low level",
                 "ORLANDO-Lanscape-Top level" };
    case 11:
        return { "Default", "2014_H2", "H2-Blue", "H2-Red", "H2s-Red/Blue", "2017_H6-Sport/2017_M6",
                 "2017_H6-Couple-Red", "2017_H6-Couple-Blue", "2018_H6", "H9", "2017_H6-Couple",
                 "2019_H6-Couple", "2018-2019_H6" };
    case 12:
        return { "Default", "2018_GA4", "2018_GA4-Hybrid", "2018_GE3", "2018_2019_GS4",
                 QString::fromUtf8("2019_祺智EV") };
    case 13:
        return { "Default", "2017_T90", "2018_D60", "2018_T70" };
    case 14:
        return { "Default", "2018_Koleos-Low-Config", "2018_Koleos-Medium-Config",
                 "2018_Koleos-High-Config" };
    default:
        return {};
    }
}

QString FactorySettingWindow::getKanvioSubTypeName(unsigned canType, int index)
{
    const QStringList names = getKanvioSubTypeNameList(canType);
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void FactorySettingWindow::updateCanTypeNames(const QString &resourceName)
{
    if (resourceName != QLatin1String("Car-T906"))
        return;
    QStringList &texts = canTypes().texts;
    for (QString &text : texts)
        text.replace(QLatin1String("Raise"), QLatin1String("PERNICO"));
}

const QStringList &FactorySettingWindow::aecDelayTypes()
{
    fillAecDelay();
    return s_aecDelayTypes;
}

const QList<unsigned> &FactorySettingWindow::aecDelayValues()
{
    fillAecDelay();
    return s_aecDelayValues;
}

bool FactorySettingWindow::isItemDisabled(int type) const
{
    // The text as written: the list form of the store would drop the blanks
    // that keep a number from matching. A quoted text counts without its quotes.
    int ret = 0;
    const std::string raw = m_factoryConfig->getStringValue(std::string(), "DisableFactorySetItems", &ret);
    if (ret != 0)
        return false;
    QString text = QString::fromUtf8(raw.c_str());
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text.split(QLatin1Char(',')).contains(QString::number(type));
}

bool FactorySettingWindow::isMcuTypeLocked()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getFactorySetting(QStringLiteral("DisableSetMCUType"), 0).toInt() == 1;
}

QString FactorySettingWindow::getItemSelectText(int type) const
{
    const QString key = getSelItemKeyName(type);
    if (key.isEmpty())
        return QString();
    if (type < 0x200)
        return getTypeNameFromValue(type, m_productConfig->value(key, 0).toUInt());
    if (type == RadioArea) {
        m_factoryConfig->beginGroup(QStringLiteral("Radio"));
        const unsigned area = m_factoryConfig->value(key, 2).toUInt();
        m_factoryConfig->endGroup();
        return getTypeNameFromValue(type, area);
    }
    if (type == AECDelay)
        return m_factoryConfig->value(key, 0).toString();
    const unsigned def = type == Language ? 0x1001 : (type == ScreenRatio ? 0 : 1);
    return getTypeNameFromValue(type, m_factoryConfig->value(key, def).toUInt());
}

QList<FactorySettingWindow::SwitchItem> FactorySettingWindow::switchItems() const
{
    const bool full = m_appId != APP_ID_LINK_SETTING;
    const unsigned productType = m_productConfig->value(QStringLiteral("ProductType"), 0).toUInt();
    QList<SwitchItem> items;
    items << SwitchItem{ "AndroidAutoUseTS", tr("Android auto use touch"), 1 }
          << SwitchItem{ "RightHandCarDriver", tr("Right hand car driver"), 0 };
    if (!full)
        return items;
    items << SwitchItem{ "DrivingRadar", tr("Driving radar"), 0 }
          << SwitchItem{ "DoorPrompt", tr("Door prompt"), 0 }
          << SwitchItem{ "EnableRightView", tr("Enable Right view"), 0 };
    if (productType == 1)
        items << SwitchItem{ "EnableAvin", tr("Enable AV in"), 1 };
    if (productType % 2 == 1) {
        items << SwitchItem{ "EnableFactory", tr("Enable factory mode"), 1 }
              << SwitchItem{ "EnableFKLearn", tr("Enable SWC Learning"),
                             ZovApplication::isBoxProduct() ? 0 : 1 };
    }
    items << SwitchItem{ "EnableAircondition", tr("Enable Aircondition display"), 1 };
    return items;
}
