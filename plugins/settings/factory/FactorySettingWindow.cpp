/*
 * Shows the factory settings as a two-column list and edits them in two ini stores, the product
 * file and the factory file. reLoadConfigs() loads both stores, preferring the user-data copy over
 * the profile's, and builds the rows from them. A click either flips a switch or opens the shared
 * chooser, and the result goes into the store in memory and into the row. Nothing reaches the ini
 * files until Apply, Export or Sync: the first two save to user data, Sync saves to the profile
 * and removes the user-data copies. One static pointer holds the current window, and the
 * application id decides between the full list and the short link-setting list.
 */
#include "FactorySettingWindow.h"

#include "../SettingLogging.h"
#include "FileSystemService.h"
#include "FlickCharm.h"
#include "OptionListDialog.h"
#include "SystemHelpers.h"
#include "Ui_FactorySettingWindow.h"
#include "ZovApplication.h"
#include "ZovChooseDialog.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

namespace {

// One choice row: the item number, the ini key it is stored under and the untranslated display
// name. Types below 0x200 are kept in the product store, the others in the factory store.
struct ItemDef {
    int type;
    const char *key;
    const char *name;
};

// QT_TRANSLATE_NOOP just marks the names for extraction; getSelItemDisplayName() translates them
// when called, so a language change needs no new table. allItems() follows the order here, while
// the window lists the items by ascending type number.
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

// Linear search that answers null for a number without an entry. The key and display name getters
// turn that null into an empty string, which their callers use as the test for an unknown item.
const ItemDef *findItem(int type)
{
    for (const ItemDef &item : kItems) {
        if (item.type == type)
            return &item;
    }
    return nullptr;
}

// Two parallel lists: a value and its text share the same index. The ini files store the value,
// not the index, so entries may be moved as long as the pairs stay together; SoundType index 1,
// for example, is stored as 2.
struct OptionTable {
    QList<unsigned> values;
    QStringList texts;
};

// Fills both lists from one list of pairs, which keeps them equally long.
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

// The tables are function-local statics, built on the first call, so the pointers handed out stay
// valid while the program runs. Language and AECDelay get null here because getTypeValueList() and
// getTypeNameList() answer them from elsewhere before asking.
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

// Fills the two delay lists once; a second call sees the values and returns, so nothing is
// appended twice. getTypeValueList() and getTypeNameList() do not call it themselves and rely on a
// window having been constructed or on one of the aecDelay accessors.
void fillAecDelay()
{
    if (!s_aecDelayValues.isEmpty())
        return;
    // The upper limit is included: 0, 50, 100 up to 1500 gives 31 entries, and the text is the
    // plain number.
    for (unsigned ms = 0; ms <= 1500; ms += 50) {
        s_aecDelayValues << ms;
        s_aecDelayTypes << QString::number(ms);
    }
}

const char kProductFile[] = "ZovProductInfo.ini";
const char kFactoryConfigFile[] = "FactoryConfig.ini";
// Product store key holding the index into getKanvioSubTypeNameList() of the stored CAN type. It
// has no meaning without that type.
const char kSubTypeKey[] = "CanSubType";
const int kTipMs = 2000;

// The window that showFuncSettingWindow() shows again. It is cleared by leave() and by the
// destructor, so it does not outlive the object.
FactorySettingWindow *s_window = nullptr;

QString profilePath(const QString &name)
{
    return ZovPath(QStringLiteral("/zovprofile/") + name);
}

// The user-data copy when there is one, else the profile's.
QString storePath(const QString &name)
{
    const QString user = FileSystemService::GetUserDataAbsolutePath(name);
    return QFile::exists(user) ? user : profilePath(name);
}

void showTip(const QString &text)
{
    ZovWindowManager::showAlertTips(text, kTipMs);
}

// One file into the export folder, replacing what is there and synced to
// the disk; the factory settings without their access codes.
bool exportFile(const QString &source, const QString &target, bool factorySettings)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcSetting) << "FactorySettingWindow: cannot read" << source << in.errorString();
        return false;
    }
    // readAll() returns whatever it got before an error, so the error state is checked separately;
    // otherwise a half-read file would be exported as if it were whole.
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        qCWarning(lcSetting) << "FactorySettingWindow: cannot read" << source << in.errorString();
        return false;
    }
    if (factorySettings)
        bytes = FactorySettingWindow::withoutAccessCodes(bytes);
    return WriteFileSynced(target, bytes);
}

} // namespace

FactorySettingWindow::FactorySettingWindow(unsigned mode, QWidget *parent)
    : ZovMainWindow(mode)
    , m_productConfig(new ZovIniConfig)
    , m_factoryConfig(new ZovIniConfig)
{
    // The parent is not handed to the base class, so this constructor gives the window no owner;
    // it lives until leave() schedules its deletion.
    Q_UNUSED(parent)
    fillAecDelay();
    // Written only on request: Apply, Export or Sync.
    m_productConfig->setAutoSaveType(0);
    m_factoryConfig->setAutoSaveType(0);
}

FactorySettingWindow::~FactorySettingWindow()
{
    // After leave() a new window may already be registered while this one waits for its deferred
    // deletion, so the pointer is cleared only if it still means this object.
    if (s_window == this)
        s_window = nullptr;
    if (m_chooser)
        m_chooser->deleteLater();
    // This frees the struct of pointers; the widgets themselves were created with Qt parents and
    // go with those.
    delete m_ui;
    delete m_productConfig;
    delete m_factoryConfig;
}

// The mode takes effect only when a window is created. A window that already exists is shown again
// with the mode it was made with.
void FactorySettingWindow::showFuncSettingWindow(unsigned mode)
{
    if (!s_window)
        s_window = new FactorySettingWindow(mode);
    s_window->setVisible(true);
}

FactorySettingWindow *FactorySettingWindow::getInstance()
{
    return s_window;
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

// Answers the storable values of an item, index for index with getTypeNameList(). An item without
// a table gives an empty list.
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

// Finds the position of the value and takes the text at the same position. McuType 10 is at index
// 2 and gives "zov_stm8_9600"; 25 has no entry and gives the unknown text, as does a type that is
// not in the item table.
QString FactorySettingWindow::getTypeNameFromValue(int type, unsigned value)
{
    static const QString unknown = QStringLiteral("Unkown");
    if (!findItem(type))
        return unknown;
    const int index = getTypeValueList(type).indexOf(value);
    const QStringList texts = getTypeNameList(type);
    // The upper bound matters for Language, whose two lists come from separate functions, so their
    // lengths are not tied together here.
    return index >= 0 && index < texts.size() ? texts.at(index) : unknown;
}

// The position in the list is what gets stored as the sub type, so the order is part of the file
// format: inserting a name in the middle would change the meaning of stored settings. New names
// belong at the end. A CAN type without variants gives an empty list.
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

// Type 7 with index 2 gives "2015_CRV". A negative or too large index gives an empty string, which
// the callers take as "no variant" and then add no suffix.
QString FactorySettingWindow::getKanvioSubTypeName(unsigned canType, int index)
{
    const QStringList names = getKanvioSubTypeNameList(canType);
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void FactorySettingWindow::updateCanTypeNames(const QString &resourceName)
{
    if (resourceName != QLatin1String("Car-T906"))
        return;
    // The shared table itself is altered, so the new texts hold for the whole process and for
    // later windows. A second run finds nothing left to replace, and the stored values are not
    // touched.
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
    // that keep a number from matching.
    const QString text = m_factoryConfig->text(QStringLiteral("DisableFactorySetItems"));
    // Whole entries are compared as decimal numbers: "3,7" hides types 3 and 7, while "3, 7" hides
    // just 3. A missing key gives a null text and hides nothing.
    return !text.isNull() && text.split(QLatin1Char(',')).contains(QString::number(type));
}

bool FactorySettingWindow::isMcuTypeLocked()
{
    ZovApplication *app = ZovApplication::instance();
    // The lock is read through the application, not from this window's store. Just the value 1
    // locks; without an application object the item stays open.
    return app && app->getFactorySetting(QStringLiteral("DisableSetMCUType"), 0).toInt() == 1;
}

// Builds the text of the value column from the stores as they are in memory, so choices not yet
// saved are included. The CAN variant is not part of it; initListViewItemDataList() and
// showSelectDialog() append that themselves.
QString FactorySettingWindow::getItemSelectText(int type) const
{
    const QString key = getSelItemKeyName(type);
    if (key.isEmpty())
        return QString();
    // A missing key counts as 0 here: CanType then reads "OFF", while McuType, whose table has no
    // 0, reads as unknown.
    if (type < 0x200)
        return getTypeNameFromValue(type, m_productConfig->value(key, 0).toUInt());
    // This item is kept in the "Radio" group of the factory store. The group has to be closed
    // again at once, because the other lookups share the store object and expect their keys at the
    // top level. A missing key counts as 2.
    if (type == RadioArea) {
        m_factoryConfig->beginGroup(QStringLiteral("Radio"));
        const unsigned area = m_factoryConfig->value(key, 2).toUInt();
        m_factoryConfig->endGroup();
        return getTypeNameFromValue(type, area);
    }
    // The stored text is shown as it is, so a delay outside the 50 ms steps, such as 75, still
    // appears in the row; the chooser then simply has no current entry.
    if (type == AECDelay)
        return m_factoryConfig->value(key, 0).toString();
    // Defaults for a missing key: the link types fall back to 1, so AndroidLinkType reads "USB
    // CarLife", and ScreenRatio falls back to 0, "Auto".
    const unsigned def = type == Language ? 0x1001 : (type == ScreenRatio ? 0 : 1);
    return getTypeNameFromValue(type, m_factoryConfig->value(key, def).toUInt());
}

// Lists the on/off rows with their factory store keys and the value assumed when a key is missing.
// The link-setting window gets the first two; the full list depends on the product type in the
// product store.
QList<FactorySettingWindow::SwitchItem> FactorySettingWindow::switchItems() const
{
    const bool full = getAppId() != APP_ID_LINK_SETTING;
    const unsigned productType = m_productConfig->value(QStringLiteral("ProductType"), 0).toUInt();
    QList<SwitchItem> items;
    items << SwitchItem{ "AndroidAutoUseTS", tr("Android auto use touch"), 1 }
          << SwitchItem{ "RightHandCarDriver", tr("Right hand car driver"), 0 };
    if (!full)
        return items;
    items << SwitchItem{ "DrivingRadar", tr("Driving radar"), 0 }
          << SwitchItem{ "DoorPrompt", tr("Door prompt"), 0 }
          << SwitchItem{ "EnableRightView", tr("Enable Right view"), 0 };
    // Product type 1 gets the AV input row and, being odd, the two rows below as well. Type 3 gets
    // just those two, and type 2 gets none of the three.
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

// Works on the raw text instead of a parsed store, so the lines that stay keep their order,
// comments and spacing. The trimmed copy of a line is used for the test alone.
QByteArray FactorySettingWindow::withoutAccessCodes(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // Runs from the end so that removing a line does not shift the ones still to be looked at.
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QByteArray line = lines.at(i).trimmed();
        const int eq = line.indexOf('=');
        // A line counts as a key when it has at least one character before the '='. Section
        // headers and comment lines stay even if they contain an '='.
        if (eq > 0 && !line.startsWith('[') && !line.startsWith(';') && !line.startsWith('#')
                && IsAccessCodeKey(line.left(eq)))
            lines.removeAt(i);
    }
    return lines.join('\n');
}

// The form as designed for 800 x 480, scaled to the window.
void FactorySettingWindow::onLoadUiSkin()
{
    // The form is built once. A later call must not build a second set of widgets and connections
    // over the first.
    if (m_ui)
        return;
    m_ui = new Ui_FactorySettingWindow;
    Ui_FactorySettingWindow &ui = *m_ui;

    // 1. Form and window.
    setObjectName(QStringLiteral("FactorySettingWindow"));
    resize(ZovApplication::getAppWindowSize());
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(QStringLiteral(
            "QPushButton{background-color:rgba(60,60,60,160);border-radius:8px;color:#ffffff;}"
            "QPushButton:pressed,QPushButton:checked{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
            "stop:0 rgba(255,114,2,255),stop:1 rgba(255,251,0,255));}"));
    ui.verticalLayoutWidget = new QWidget(ui.centralwidget);
    ui.verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    // This container stays hidden because the main layout is put on the central widget itself in
    // step 2.
    ui.verticalLayoutWidget->hide();
    ui.mainLayout = new QVBoxLayout;
    ui.mainLayout->setObjectName(QStringLiteral("mainLayout"));
    ui.mainLayout->setSpacing(20);
    ui.mainLayout->setContentsMargins(40, 20, 40, 20);

    ui.listView = new ZovListView(ui.centralwidget);
    ui.listView->setObjectName(QStringLiteral("listView"));
    ui.listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.listView->setProperty("showDropIndicator", false);
    ui.listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui.listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui.mainLayout->addWidget(ui.listView);

    ui.layoutButtons = new QHBoxLayout;
    ui.layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
    ui.layoutButtons->setSpacing(20);
    ui.layoutButtons->setContentsMargins(-1, 0, 0, 0);
    ui.horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.layoutButtons->addItem(ui.horizontalSpacer);
    // Each entry pairs the member to fill with its object name and text. The names must stay in
    // step with the on_..._clicked slots, since the connection below is made by name.
    const struct {
        QPushButton **button;
        const char *name;
        QString text;
    } buttons[] = {
        { &ui.btnSaveToSystem, "btnSaveToSystem", tr("Sync") },
        { &ui.btnExport, "btnExport", tr("Export") },
        { &ui.btnApply, "btnApply", tr("Apply") },
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(ui.centralwidget);
        button->setObjectName(QLatin1String(b.name));
        button->setText(b.text);
        button->setMinimumSize(150, 52);
        ui.layoutButtons->addWidget(button);
        *b.button = button;
    }
    ui.mainLayout->addLayout(ui.layoutButtons);
    setCentralWidget(ui.centralwidget);
    // Connects slots such as on_btnApply_clicked and on_listView_clicked by object name. It has to
    // run after the widgets are created, named and placed under this window; a widget added later
    // would stay unconnected.
    QMetaObject::connectSlotsByName(this);

    // 2. Put the layout on the central widget, scaled, below the status bar.
    ui.centralwidget->setLayout(ui.mainLayout);
    // Factor from the 800 x 480 design to the real window. At 1.5 the row height of 52 below
    // becomes int(78.0), that is 78.
    const float scale = getUIScaleWith800x480();
    QMargins margins = getUIScaleMargins(ui.mainLayout->contentsMargins(), scale);
    // The status bar height is added after the scaling, so it enters as it is and is not
    // multiplied by the factor.
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.mainLayout->setContentsMargins(margins);
    setUILayoutSpaceScale(ui.mainLayout, scale);
    setUIScaleSize(ui.btnSaveToSystem, scale);
    setUIScaleSize(ui.btnExport, scale);
    setUIScaleSize(ui.btnApply, scale);
    setUILayoutMarginsAndSpaceScale(ui.layoutButtons, scale);

    // 3. The two columns: name 60 %, value 40 % centred.
    m_model.setRowHeight(int(52 * scale));
    m_model.setColumnCount(2, 100);
    m_model.setColumnWidthPercentMode(true);
    m_model.setColumnWidth(0, 60);
    m_model.setColumnWidth(1, 40);
    m_model.setColumnTextFormat(1, Qt::AlignCenter);
    // The view does not take ownership of the model or the delegate; both are members of this
    // window and are shared with the click handlers.
    ui.listView->setModel(&m_model);
    ui.listView->setItemDelegate(&m_delegate);

    // 4. No column is editable: switches flip through the row click alone.
    connect(ui.listView, &QAbstractItemView::pressed, &m_delegate, &TableItemDelegate::onItemPressed);
    connect(&m_delegate, &TableItemDelegate::itemColumnClicked, this, &FactorySettingWindow::onItemColumnClicked);

    // 5. The chooser and touch scrolling.
    m_chooser = new OptionListDialog(this);
    // One chooser serves both showSelectDialog() and showCanSubTypeDlg(). Each sets the title and
    // the options before showing it, so nothing may be assumed to remain from the previous use.
    m_chooser->setObjectName(QStringLiteral("FactorySettingWindow_options"));
    auto *charm = new FlickCharm(this);
    charm->activateOn(ui.listView, 0);
}

void FactorySettingWindow::onVisibleChange(bool visible)
{
    if (visible)
        reLoadConfigs();
}

// The pointer is cleared before the deletion is scheduled. deleteLater() leaves the object alive
// until the event loop runs, and a call to showFuncSettingWindow() in between must create a new
// window, not show the dying one. Nothing is saved here.
void FactorySettingWindow::leave()
{
    if (s_window == this)
        s_window = nullptr;
    deleteLater();
}

void FactorySettingWindow::onHomeEvent()
{
    leave();
}

void FactorySettingWindow::onBackEvent()
{
    leave();
}

void FactorySettingWindow::resizeEvent(QResizeEvent *event)
{
    qDebug() << "FactorySettingWindow::resizeEvent" << size();
    ZovMainWindow::resizeEvent(event);
}

void FactorySettingWindow::reLoadConfigs()
{
    m_productConfig->setAutoSaveType(0);
    // Closes a group that may still be open, so that the lookups after loading start at the top
    // level.
    m_productConfig->endGroup();
    m_productConfig->loadConfig(storePath(QLatin1String(kProductFile)));
    m_factoryConfig->setAutoSaveType(0);
    m_factoryConfig->endGroup();
    m_factoryConfig->loadConfig(storePath(QLatin1String(kFactoryConfigFile)));
    // Needs the product store loaded, and must come before the rows are built, because they show
    // the CAN type names.
    updateCanTypeNames(m_productConfig->value(QStringLiteral("ResourceName")).toString());
    initListViewItemDataList();
}

// Rebuilds the list from the stores: first the choice rows, then the switches. A choice row
// carries its type as item id, which showSelectDialog() uses to find it again. In both kinds the
// store key is bound to column 1.
void FactorySettingWindow::initListViewItemDataList()
{
    m_model.clearDataList();
    const unsigned mode = getAppId();
    const bool full = mode == APP_ID_FACTORY_SET;
    if (m_ui) {
        m_ui->btnExport->setVisible(full);
        m_ui->btnSaveToSystem->setVisible(full);
    }

    QList<int> items;
    if (full) {
        // Walks the type numbers upwards, across the gaps between them; a number that is not an
        // item has an empty display name and is skipped, as is one disabled in the factory store.
        for (int type = 0; type <= AECDelay + 1; ++type) {
            if (!getSelItemDisplayName(type).isEmpty() && !isItemDisabled(type))
                items << type;
        }
    } else if (mode == APP_ID_LINK_SETTING) {
        items << AndroidLinkType << IPhoneLinkType << MirroringLinkType;
    } else {
        // Any other application id leaves the list empty.
        return;
    }

    QList<TableViewItemDatas> rows;
    for (int type : items) {
        TableViewItemDatas row;
        QString text = getItemSelectText(type);
        // The stored index is turned into a suffix: type 3 with sub type 1 reads
        // "Raise_Volkswagen_MQB". An index outside the variants of the type adds nothing.
        if (type == CanType) {
            const unsigned canType = m_productConfig->value(QStringLiteral("CanType"), 0).toUInt();
            const int subType = m_productConfig->value(QLatin1String(kSubTypeKey), 0).toInt();
            const QString variant = getKanvioSubTypeName(canType, subType);
            if (!variant.isEmpty())
                text += QLatin1Char('_') + variant;
        }
        row << getSelItemDisplayName(type) << text;
        row.setItemId(type);
        row.setBindData(1, getSelItemKeyName(type));
        rows << row;
    }
    for (const SwitchItem &item : switchItems()) {
        TableViewItemDatas row;
        // The cell holds a bool, not a text; on_listView_clicked() recognises a switch row by
        // that. Just the stored value 1 means on.
        row << item.text << (m_factoryConfig->value(item.key, item.defaultValue).toInt() == 1);
        row.setBindData(1, item.key);
        rows << row;
    }
    m_model.appendDataList(rows);
}

void FactorySettingWindow::on_listView_clicked(const QModelIndex &index)
{
    const TableViewItemDatas row = m_model.getItemDatas(index.row());
    const QString value = row.at(1).toString();
    // A bool cell reads as "true" or "false" when converted to text, and none of the option tables
    // here contains those words. Other rows are choices and open the chooser for their item id.
    if (value == QLatin1String("true") || value == QLatin1String("false"))
        onItemColumnClicked(&m_model, index);
    else
        showSelectDialog(int(row.getItemId()));
}

// Flips the switch in the factory store, in memory, and puts the changed row back into the model
// so that the view shows it. A row without a bound key is left alone.
void FactorySettingWindow::onItemColumnClicked(QAbstractItemModel *model, const QModelIndex &index)
{
    Q_UNUSED(model)
    TableViewItemDatas row = m_model.getItemDatas(index.row());
    const QString key = row.getBindData(1).toString();
    if (key.isEmpty())
        return;
    const bool on = !row.at(1).toBool();
    row.replace(1, on);
    m_factoryConfig->setValue(key, on ? 1 : 0);
    m_model.replaceRowDatas(index.row(), row);
}

// Runs the whole choice for one item: preselect the current text, show the chooser, store the
// picked value and update the row. For the CAN type a second round asks for the variant.
// Cancelling the first dialog changes nothing.
void FactorySettingWindow::showSelectDialog(int type)
{
    if (!m_chooser)
        return;
    if (type == McuType && isMcuTypeLocked())
        return;
    const QString key = getSelItemKeyName(type);
    if (key.isEmpty())
        return;

    const QList<unsigned> values = getTypeValueList(type);
    const QStringList texts = getTypeNameList(type);
    int rowIndex = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(type, &rowIndex);
    // The type is valid but not listed, for instance because it is disabled, so there is no row to
    // update.
    if (rowIndex < 0) {
        qCWarning(lcSetting) << "FactorySettingWindow: no row for item" << type;
        return;
    }
    // The CAN row may carry a variant suffix that is not in the option texts, so its plain name is
    // taken from the store. A text that is not among the options gives index -1, no current entry.
    const QString current = type == CanType ? getItemSelectText(CanType) : row.at(1).toString();
    const int currentIndex = texts.indexOf(current);

    m_chooser->setSelectTitle(getSelItemDisplayName(type));
    m_chooser->setSelectOptions(texts, currentIndex);
    // The window may be destroyed while the chooser is open. The guarded pointer turns null then,
    // and no member may be touched after showModel() before it has been checked.
    QPointer<FactorySettingWindow> self(this);
    const int result = m_chooser->showModel();
    if (!self)
        return;
    const int chosen = m_chooser->getSelectedIndex();
    // The index is checked against both lists because the value and the text are taken from them
    // separately.
    if (result != QDialog::Accepted || chosen < 0 || chosen >= values.size() || chosen >= texts.size()) {
        qCInfo(lcSetting) << "FactorySettingWindow: no choice for item" << type << "result" << result;
        return;
    }

    // The stored index belongs to the variant list of the old type and would name something
    // unrelated under the new one. Picking the same type again keeps it, so the variant dialog
    // opens on the present variant.
    if (type == CanType && chosen != currentIndex)
        m_productConfig->setValue(QLatin1String(kSubTypeKey), 0);
    const unsigned value = values.at(chosen);
    QString text = texts.at(chosen);
    if (type < 0x200) {
        m_productConfig->setValue(key, value);
        if (type == CanType) {
            const int stored = m_productConfig->value(QLatin1String(kSubTypeKey), 0).toInt();
            // A cancelled variant dialog answers the index passed in. After changing from type 7
            // to type 3 that is 0, so the row reads "Raise_Volkswagen_PQ".
            const int subType = showCanSubTypeDlg(value, stored);
            if (!self)
                return;
            const QString variant = getKanvioSubTypeName(value, subType);
            if (!variant.isEmpty()) {
                m_productConfig->setValue(QLatin1String(kSubTypeKey), subType);
                text += QLatin1Char('_') + variant;
            } else {
                // The type has no variants, or the index lies outside them; 0 is stored so that no
                // stale index stays behind.
                m_productConfig->setValue(QLatin1String(kSubTypeKey), 0);
            }
        }
    } else if (type == RadioArea) {
        // Written to the same group that getItemSelectText() reads from, and closed again so that
        // the following keys land at the top level.
        m_factoryConfig->beginGroup(QStringLiteral("Radio"));
        m_factoryConfig->setValue(key, value);
        m_factoryConfig->endGroup();
    } else {
        m_factoryConfig->setValue(key, value);
    }
    row.replace(1, text);
    m_model.replaceRowDatas(rowIndex, row);

    if (type == SoundType) {
        // The settings keep the sound processor's limits; a new processor
        // reports its own.
        const QString limits = FileSystemService::GetUserDataAbsolutePath(QStringLiteral("MaxSoundValue.config"));
        // The file is removed at once, while the chosen type itself waits in memory for a save. A
        // failure is just logged.
        if (QFileInfo::exists(limits) && !QFile::remove(limits))
            qCWarning(lcSetting) << "FactorySettingWindow: cannot remove" << limits;
    }
}

// Asks for the variant of a CAN type, with the type's name as title. Answers -1 without a dialog
// when the type has no variants, the picked index when accepted, and otherwise the index given as
// current.
int FactorySettingWindow::showCanSubTypeDlg(unsigned canType, int current)
{
    const QStringList variants = getKanvioSubTypeNameList(canType);
    if (variants.isEmpty() || !m_chooser)
        return -1;
    m_chooser->setSelectTitle(getTypeNameFromValue(CanType, canType));
    m_chooser->setSelectOptions(variants, current);
    if (m_chooser->showModel() == QDialog::Accepted && m_chooser->getSelectedIndex() >= 0)
        return m_chooser->getSelectedIndex();
    return current;
}

// Left and Up step back, Right and Down on, in a focused list; past the
// first row the focus goes to the previous widget (row 0 stays current),
// past the last row to the next (row 0 becomes current).
void FactorySettingWindow::keyPressEvent(QKeyEvent *event)
{
    const int step = event ? listStepOfKey(event->key()) : 0;
    // Works on whatever item view has the focus, not specifically on this window's list; a focus
    // widget of another kind gives null here.
    auto *view = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
    QAbstractItemModel *model = view ? view->model() : nullptr;
    const int rows = model ? model->rowCount(view->rootIndex()) : 0;
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // Keys that do not step, and lists that are empty or have no current row, go to the base
    // class, so its normal key handling still applies.
    if (step == 0 || rows < 1 || !current.isValid() || current.row() >= rows) {
        ZovMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // With 5 rows, a step on from row 4 gives 5 and leaves the list forwards; a step back from row
    // 0 gives -1 and leaves it backwards.
    const int row = current.row() + step;
    if (row < 0) {
        view->setCurrentIndex(model->index(0, 0, view->rootIndex()));
        focusNextPrevChild(false);
    } else if (row >= rows) {
        view->setCurrentIndex(model->index(0, 0, view->rootIndex()));
        focusNextPrevChild(true);
    } else {
        view->setCurrentIndex(model->index(row, 0, view->rootIndex()));
    }
}

// With ACC off the stores write nothing, yet say they did: nothing is
// saved then, and the user is told so.
bool FactorySettingWindow::refusedAtAccOff(const char *what)
{
    if (ZovIniConfig::isAccOn())
        return false;
    qCWarning(lcSetting) << "FactorySettingWindow: ACC off, nothing" << what;
    showTip(tr("Failed to save the factory configuration!"));
    return true;
}

// Saves to user data and answers whether all went well. A failure of the first file does not keep
// the second from being written, but the user gets a single message for both.
bool FactorySettingWindow::applyConfigs()
{
    if (refusedAtAccOff("saved"))
        return false;
    bool ok = m_factoryConfig->saveFile(FileSystemService::GetUserDataAbsolutePath(QLatin1String(kFactoryConfigFile)),
                                        true, true);
    if (!ok)
        qCWarning(lcSetting) << "FactorySettingWindow: cannot save" << kFactoryConfigFile;
    // The link-setting window edits the factory store alone, so the product file is written just
    // in the full window.
    if (getAppId() == APP_ID_FACTORY_SET
            && !m_productConfig->saveFile(FileSystemService::GetUserDataAbsolutePath(QLatin1String(kProductFile)),
                                          true, true)) {
        qCWarning(lcSetting) << "FactorySettingWindow: cannot save" << kProductFile;
        ok = false;
    }
    showTip(ok ? tr("Successful change, effective after restart!")
               : tr("Failed to save the factory configuration!"));
    return ok;
}

void FactorySettingWindow::on_btnApply_clicked()
{
    applyConfigs();
}

// Copies the configuration files to a folder on an external disk, then saves the present settings
// like Apply. The exported factory file passes through withoutAccessCodes(); the others are copied
// unchanged.
void FactorySettingWindow::on_btnExport_clicked()
{
    const QString target = FileSystemService::FindDiskFolder(QStringLiteral("zov_factory_configs"));
    if (target.isEmpty()) {
        showTip(tr("SD card or USB device was not found!"));
        return;
    }
    if (!FileSystemService::CheckPath(target)) {
        showTip(tr("Failed to create factory configuration directory!"));
        return;
    }

    static const char *const names[] = { "IRKey.config", "VirKey.config", kFactoryConfigFile, kProductFile,
                                          "DoziDeve.config" };
    int copied = 0;
    bool failed = false;
    // The user-data copy is preferred, then the profile's. A file found in neither place is
    // skipped without being counted, so with two of the five absent the message reports 3. The
    // first copy that fails ends the loop. The target folder is joined to the name without a
    // separator, so it must end with one.
    for (const char *name : names) {
        const QString file = QLatin1String(name);
        QString source = FileSystemService::GetUserDataAbsolutePath(file);
        if (!QFileInfo::exists(source))
            source = profilePath(file);
        if (!QFileInfo::exists(source))
            continue;
        if (!exportFile(source, target + file, file == QLatin1String(kFactoryConfigFile))) {
            failed = true;
            break;
        }
        ++copied;
    }

    // When this save fails, applyConfigs() has already told the user, and the success message
    // below is left out so that it does not replace that tip.
    const bool applied = applyConfigs();
    // Waits for buffered writes to reach the disks before the message appears, since the user may
    // pull the stick once it does.
    if (RunProgram(QStringLiteral("sync")) != 0)
        qCWarning(lcSetting) << "FactorySettingWindow: sync failed";
    if (failed)
        showTip(tr("Export factory configuration file failed! %1 file(s) copied.").arg(copied));
    else if (applied)
        showTip(tr("Export factory configuration %1 file successed!").arg(copied));
}

void FactorySettingWindow::on_btnSaveToSystem_clicked()
{
    // The window can go while the question is open, so it is checked again before any member is
    // used.
    QPointer<FactorySettingWindow> self(this);
    // A child of the window: gone with it should the window go meanwhile.
    QPointer<ZovChooseDialog> question = new ZovChooseDialog(this);
    question->setObjectName(QStringLiteral("FactorySettingWindow_sync"));
    question->setTipsText(tr("Are you sure to synchronize the factory configuration to the system?"
                             "After synchronization, you will not be able to restore to the factory "
                             "configuration!"));
    const int answer = question->showModel();
    // The guarded pointer is null if the dialog was already destroyed along with the window, and
    // deleting null does nothing.
    delete question.data();
    if (!self || answer != QDialog::Accepted)
        return;
    // Nothing would reach the profile, and the user-data copies would go.
    if (refusedAtAccOff("synchronized"))
        return;
    const QString root = ZovPath(QStringLiteral("/"));
    // The profile lies on a file system that is made writable just for this save and set back to
    // read-only at the end.
    if (RunProgram(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,rw"), root }) != 0) {
        qCWarning(lcSetting) << "FactorySettingWindow: cannot remount / writable";
        return;
    }

    // The product file is not tried once the factory file has failed. The user-data copies are
    // removed just when both were written; until then storePath() keeps choosing them, so a failed
    // Sync leaves the settings in use as they were.
    const bool ok = m_factoryConfig->saveFile(profilePath(QLatin1String(kFactoryConfigFile)), true, true)
            && m_productConfig->saveFile(profilePath(QLatin1String(kProductFile)), true, true);
    if (ok)
        onRestoryConfigs();
    else
        qCWarning(lcSetting) << "FactorySettingWindow: cannot save the profile's configuration; user data kept";

    // Flushes the writes while the file system is still writable, ahead of the switch back to
    // read-only.
    if (RunProgram(QStringLiteral("sync")) != 0)
        qCWarning(lcSetting) << "FactorySettingWindow: sync failed";
    if (RunProgram(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,ro"), root }) != 0)
        qCWarning(lcSetting) << "FactorySettingWindow: cannot remount / read-only";
    showTip(ok ? tr("Successful change, effective after restart!")
               : tr("Failed to save the factory configuration!"));
}

// The user-data copies go, so that the unit reads the profile's from now on.
void FactorySettingWindow::onRestoryConfigs()
{
    // Removing these two files is enough, because storePath() falls back to the profile when there
    // is no user-data copy. A file that cannot be removed is logged and goes on overriding the
    // profile's.
    for (const char *name : { kProductFile, kFactoryConfigFile }) {
        const QString path = FileSystemService::GetUserDataAbsolutePath(QLatin1String(name));
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qCWarning(lcSetting) << "FactorySettingWindow: cannot remove" << path;
    }
}
