/*
 * Drives a settings page that lists car settings, lets the user pick a value for each and passes
 * the choice to the adapter, which sends it to its box. A constant table holds what differs per
 * adapter; the constructor copies a row's items, margins and widths, and initPage then builds the
 * view, attaches the page, loads the stored indexes and fills the rows. A click goes through the
 * option dialog, the model row and the store, and ends in sendSettingToMcu, which gets the index
 * read back from the store. The option dialog and the parsed defaults are shared by lists with the
 * same class name.
 */
#include "CarSettingList.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "FlickCharm.h"
#include "OptionListDialog.h"
#include "TableItemDelegate.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"
#include "ZovSettingText.h"
#include "ZovUIScale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QIcon>
#include <QVBoxLayout>

namespace {

// Sent as the first event parameter, where the receiver sees plain numbers, so the values have to
// stay as they are.
enum PageOperation : quint64 { PageAttach = 1, PageRetranslate = 2 };

const char kPageKey[] = "CarSetting";
const char kIcon[] = ":/mcuimages/xiala.png";
// An index that stands for no value: a CarSetDefValue entry "7=FFFF" gives item 7 the index 65535,
// and its value column stays blank.
const int kNoIndex = 0xFFFF;

// Per adapter class, for the life of the process.
struct ClassState {
    // A flag of its own, because an empty table is also a valid result and must not cause another
    // read.
    bool defaultsRead = false;
    QMap<int, int> defaults;
    OptionListDialog *dialog = nullptr;
};

ClassState &classState(const QByteArray &className)
{
    static QHash<QByteArray, ClassState> states;
    // operator[] creates a default entry the first time a class name is asked for.
    return states[className];
}

// Reads base 16 with or without the "0x" prefix: "0x12" and "12" both give 18. On failure *value
// is left untouched, so callers must check the result before using it.
bool readHex(const QString &text, int *value)
{
    bool ok = false;
    const uint number = text.trimmed().toUInt(&ok, 16);
    // Rejecting numbers above INT_MAX keeps the cast below from turning them negative.
    if (!ok || number > uint(INT_MAX))
        return false;
    *value = int(number);
    return true;
}

// The rows are filled by position, so a new field in CarSettingFamily must keep the order used
// here. The context in QT_TRANSLATE_NOOP has to equal the row's className, since translateApp
// looks the meter title up under that name.
const CarSettingFamily kFamily[] = {
    { 6, "MCUAdapter_Orvan06", {}, 35, QMargins(25, 0, 20, 0), { 50, 40, 10 },
      514, 18, QT_TRANSLATE_NOOP("MCUAdapter_Orvan06", "Auto Meter"), 0, nullptr, false, false,
      "0x0, 0x7, 0x8, 0x9, 0xA, 0xB, 0xD, 0xF, 0x10, 0x11, 0x87" },
    { 18, "MCUAdapter_Orvan18", { 0, 7, 8, 9, 10, 11, 12, 13, 14 }, 35, QMargins(25, 10, 20, 10), { 55, 35, 10 },
      514, 23, nullptr, 514, ":/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png", true, true },
    { 22, "McuAdapter_Orvan22", { 1, 0xFE, 0xFF }, 30, QMargins(25, 10, 20, 10), { 50, 40, 10 },
      612, 6, nullptr, 612, ":/launcher/radio_di_n.png,:/launcher/radio_di_h.png", false, false },
    { 14, "MCUAdapter_Orvan14", { 16 }, 10, QMargins(25, 10, 20, 10), { 50, 40, 10 },
      0, 0, nullptr, 0, nullptr, false, false },
    { 24, "MCUAdapter_Orvan24", { 0xA0 }, 35, QMargins(25, 10, 20, 10), { 50, 40, 10 },
      0, 0, nullptr, 0, nullptr, false, false },
    { 26, "MCUAdapter_Orvan26", {}, 35, QMargins(25, 0, 20, 0), { 50, 40, 10 },
      514, 18, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Auto Meter"), 0, nullptr, false, false },
    { 29, "MCUAdapter_Orvan29", { 7, 8 }, 10, QMargins(25, 0, 20, 0), { 50, 40, 10 },
      0, 0, nullptr, 0, nullptr, false, false },
    { 16, "MCUAdapter_ZovDecoder", {}, 30, QMargins(25, 10, 20, 20), { 55, 35, 10 },
      513, APP_ID_EXIT, nullptr, 0, nullptr, false, false, "", true, 55 },
    { 4, "MCUAdapter_Orvan04", { 2 }, 10, QMargins(25, 0, 20, 0), { 50, 40, 10 },
      0, 0, nullptr, 0, nullptr, false, false, nullptr, false, 60, "车辆设置" },
};

const char kDefaultItemTypes[] = "0x0, 0x7, 0x8, 0x9, 0xB, 0x12, 0x11, 0x13";
enum : unsigned { APP_ID_AUTO_METER = 515, APP_ID_OLD_ENTRY = 9 };

} // namespace

// The drop-down picture travels with the list; referencing its bundle keeps
// it in every program and plugin the list is linked into.
static void initCarSettingResources()
{
    // Qt does not allow Q_INIT_RESOURCE inside a namespace, which is why this function stands
    // outside the anonymous one.
    Q_INIT_RESOURCE(mcuimages);
}

// The result points into the constant table, so a list can keep it for its whole life.
const CarSettingFamily *CarSettingFamily::of(unsigned mcuType)
{
    for (const CarSettingFamily &family : kFamily) {
        if (family.mcuType == mcuType)
            return &family;
    }
    return nullptr;
}

CarSettingList::CarSettingList(const CarSettingFamily &family, CarSettingItems *items, QObject *parent)
    : CarSettingList(family.className, items, parent)
{
    // Only the address is kept, so the row must outlive the list; rows from CarSettingFamily::of
    // do.
    m_family = &family;
    // A row with fixed items never looks at SettingItemTypes. For the others the setting is read
    // once, here, so a later change to it does not alter this list.
    m_itemList = family.items.isEmpty()
            ? parseItemList(ZovSettingText(ZovApplication::instance()->getFactorySetting(
                      QStringLiteral("SettingItemTypes"),
                      QString::fromLatin1(family.defaultItemTypes ? family.defaultItemTypes : kDefaultItemTypes))))
            : family.items;
    m_margins = family.margins;
    setColumnWidths(family.widths[0], family.widths[1], family.widths[2]);
}

CarSettingList::CarSettingList(const char *className, CarSettingItems *items, QObject *parent,
                               unsigned senderApp)
    : QObject(parent)
    , m_className(className)
    , m_items(items)
    , m_senderApp(senderApp)
    , m_delegate(new TableItemDelegate)
{
    initCarSettingResources();
}

CarSettingList::~CarSettingList()
{
    // A Qt view does not take ownership of its delegate, so the list has to delete it.
    delete m_delegate;
}

void CarSettingList::setColumnWidths(int name, int value, int icon)
{
    m_widths[0] = name;
    m_widths[1] = value;
    m_widths[2] = icon;
}

QStringList CarSettingList::getSetItemValueTexts(int id) const
{
    return m_items->setItemValueTexts(id);
}

// Returns the name followed by the current value text. An index outside the value texts, such as 3
// with three values, adds no value text.
QStringList CarSettingList::getSetItemText(int id) const
{
    const int index = getSetItemValueIndex(id);
    const QStringList values = getSetItemValueTexts(id);
    QStringList texts;
    const QString name = m_items->setItemName(id);
    if (!name.isEmpty())
        texts << name;
    if (index != kNoIndex && index >= 0 && index < values.size())
        texts << values.at(index);
    // Callers read at(0) and at(1) unchecked, so short results are padded to two entries.
    while (texts.size() < 2)
        texts << QString();
    return texts;
}

// The adapter's own answer comes first, and -1 is passed on as it is, which leaves the value
// column blank. FactoryDefault (-2) leads to the class's table, where an id without an entry gets
// index 0.
int CarSettingList::getSetItemDefValueIndex(int id) const
{
    const int own = m_items->setItemDefaultIndex(id);
    if (own != CarSettingItems::FactoryDefault)
        return own;
    ClassState &state = classState(m_className);
    if (!state.defaultsRead) {
        // Set before the read, so the setting is asked for once per class, even if it turns out to
        // be empty.
        state.defaultsRead = true;
        const QVariant value = ZovApplication::instance()->getFactorySetting(QStringLiteral("CarSetDefValue"));
        state.defaults = parseDefaultValues(ZovSettingList(value));
    }
    return state.defaults.value(id, 0);
}

int CarSettingList::getSetItemValueIndex(int id) const
{
    // The default is worked out before the lookup, even when the store holds a value, so the first
    // call may read the factory setting.
    return m_store.value(itemKey(id), getSetItemDefValueIndex(id)).toInt();
}

// The visible row does not change here; resetListTexts has to follow if the page should show the
// new value. The index is not checked against the value texts.
void CarSettingList::setSetItemValueIndex(int id, int index)
{
    m_store.setValue(itemKey(id), index);
}

void CarSettingList::resetListTexts()
{
    const QIcon icon{ QString::fromLatin1(kIcon) };
    QList<TableViewItemDatas> rows;
    for (int id : qAsConst(m_itemList)) {
        const QStringList texts = getSetItemText(id);
        TableViewItemDatas row;
        // The row carries its item id, so a click finds the item without relying on its position
        // in m_itemList.
        row.setItemId(id);
        row << texts.at(0) << texts.at(1) << QVariant::fromValue(icon);
        rows << row;
    }
    m_model.setDataList(rows);
}

void CarSettingList::syncSettingDataToMcu(int id)
{
    // Ids outside the list are ignored, so an adapter can pass one on without checking it first.
    if (!m_itemList.contains(id))
        return;
    m_items->sendSettingToMcu(id, getSetItemValueIndex(id));
}

// Blocks until the dialog is closed and returns the chosen index, or -1 for a result other than 1.
// The dialog is reused, so title and options are set anew on each call.
int CarSettingList::showSelectDialog(const QString &title, const QStringList &options, int selected)
{
    ClassState &state = classState(m_className);
    if (!state.dialog) {
        state.dialog = new OptionListDialog;
        state.dialog->setObjectName(QString::fromLatin1(m_className) + QStringLiteral("_options"));
        state.dialog->setHideOnClickOutside(true);
    }
    OptionListDialog *dialog = state.dialog;
    dialog->setSelectTitle(title);
    dialog->setSelectOptions(options, selected);
    if (dialog->showModel() == 1)
        return dialog->getSelectedIndex();
    return -1;
}

void CarSettingList::initPage(StartSync sync)
{
    const float scale = getUIScaleWith800x480();
    m_layout = new QVBoxLayout;
    // Margins, column widths and the kinetic switch are read during this method, so setting them
    // afterwards does not change the page.
    m_layout->setContentsMargins(getUIScaleMargins(m_margins, scale));

    m_listView = new ZovListView;
    m_listView->setObjectName(QStringLiteral("carSettingListView"));
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_layout->addWidget(m_listView);

    if (m_kinetic) {
        auto *flick = new FlickCharm(m_listView);
        flick->activateOn(m_listView, 0, QPoint(0, 0));
    }

    m_model.setColumnCount(3, 100);
    m_model.setColumnWidthPercentMode(true);
    // In percent mode the widths are shares of the row, for example 50, 40 and 10.
    for (int column = 0; column < 3; ++column)
        m_model.setColumnWidth(column, m_widths[column]);
    m_model.setColumnTextFormat(1, Qt::AlignHCenter | Qt::AlignVCenter);
    // With a scale of 1.25, a height of 60 becomes 75 and is cut to 72, while 55 becomes 68.
    m_model.setRowHeight(qMin(int(scale * (m_family ? m_family->rowHeight : 60)), 72));

    m_listView->setItemDelegate(m_delegate);
    m_listView->setModel(&m_model);
    // A connection by text is checked at run time, so renaming the delegate's slot would still
    // compile but end the link.
    connect(m_listView, SIGNAL(pressed(QModelIndex)), m_delegate, SLOT(onItemPressed(QModelIndex)));
    connect(m_listView, &QAbstractItemView::clicked, this, &CarSettingList::onItemListViewClicked);

    if (!(m_family && m_family->pageOnlyWithItems && m_itemList.isEmpty()))
        sendPageEvent(PageAttach);

    // Must come before the sending and the row texts below, since both read the indexes from
    // m_store.
    m_store.loadConfig(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("carsetting.ini")));
    if (sync == SendItems) {
        for (int id : qAsConst(m_itemList))
            syncSettingDataToMcu(id);
    }
    resetListTexts();
}

void CarSettingList::translateApp()
{
    // For McuType 6, app 514 takes the title of app 18.
    if (m_family && m_family->titleApp)
        TranslateAppTitle(m_family->titleApp, AppTitleFromAppId(m_family->titleFrom));
    if (m_family && m_family->meterTitle)
        TranslateAppTitle(APP_ID_AUTO_METER, QCoreApplication::translate(m_className.constData(), m_family->meterTitle));
    // The model holds finished texts, so the rows must be rebuilt to appear in the new language.
    resetListTexts();
    sendPageEvent(PageRetranslate);
}

void CarSettingList::addLauncherEntry()
{
    if (!m_family || !m_family->launcherApp)
        return;
    ZovApplication *app = ZovApplication::instance();
    // postEvent takes ownership of the event, while sendEvent leaves it with the caller, hence the
    // delete in that branch only. Both ways need an event made with new.
    auto deliver = [this, app](ZovEvent *event) {
        if (m_family->launcherPosted) {
            QCoreApplication::postEvent(app, event);
        } else {
            QCoreApplication::sendEvent(app, event);
            delete event;
        }
    };
    // For McuType 18 the entry of app 9 goes first, then app 514 is added under the title of app
    // 23.
    if (m_family->removeApp9) {
        auto *remove = new ZovEvent(m_senderApp, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON);
        remove->setParams(APP_ID_OLD_ENTRY, 0);
        deliver(remove);
    }
    AppendAppTitle(m_family->launcherApp, AppTitleFromAppId(m_family->titleFrom));
    auto *add = new ZovEvent(m_senderApp, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
    add->setParams(m_family->launcherApp, 0);
    add->setStringParams(QString::fromLatin1(m_family->launcherIcons));
    deliver(add);
}

QString CarSettingList::pageTitle() const
{
    if (m_family && m_family->pageTitle)
        return QString::fromUtf8(m_family->pageTitle);
    return QCoreApplication::translate(m_className.constData(), "Car Setting");
}

void CarSettingList::sendPageEvent(quint64 operation)
{
    ZovEvent event(m_senderApp, APP_ID_SETTING, ZOV_EVENT_SETTING_ITEM);
    // The layout travels as an integer and only when attaching; a retranslation sends 0 and the
    // new title. The event can live on the stack because sendEvent returns after it has been
    // handled.
    event.setParams(operation, operation == PageAttach ? quint64(quintptr(m_layout)) : 0);
    event.setVariantParam(QStringList{ QString::fromLatin1(kPageKey), pageTitle() });
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

void CarSettingList::onItemListViewClicked(const QModelIndex &index)
{
    TableViewItemDatas row = m_model.getItemDatas(index.row());
    const int id = int(row.getItemId());
    const QString title = getSetItemText(id).at(0);
    const QStringList options = getSetItemValueTexts(id);
    const int current = getSetItemValueIndex(id);

    const int chosen = showSelectDialog(title, options, current);
    // Covers a cancelled dialog as well as an index with no option text; nothing is stored or sent
    // then.
    if (chosen == -1 || chosen >= options.size())
        return;
    // Taken again: a language change may have renamed it meanwhile.
    row = m_model.getItemDatas(index.row());
    row.replace(1, options.at(chosen));
    m_model.replaceRowDatas(index.row(), row);
    // Stored before the sync, because syncSettingDataToMcu reads the index back from the store.
    // Picking the current value again also sends it.
    m_store.setValue(itemKey(id), chosen);
    syncSettingDataToMcu(id);
}

// Keeps the order of the text and any duplicates. "0x12, 100, 7" gives 18 and 7, since 100 is read
// as 256 and skipped with a warning.
QList<int> CarSettingList::parseItemList(const QString &text)
{
    QList<int> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int id;
        if (!readHex(part, &id))
            continue;
        // An item id is one byte on the wire: a larger one would set another item.
        if (id > 0xFF) {
            qWarning() << "car setting: item id" << part.trimmed() << "is above 0xFF, skipped";
            continue;
        }
        ids << id;
    }
    return ids;
}

// Text that is not blank but holds no valid id, such as "word", gives an empty list and not the
// defaults.
QList<int> CarSettingList::itemListOr(const QString &text, const QList<int> &defaults)
{
    return text.trimmed().isEmpty() ? defaults : parseItemList(text);
}

QMap<int, int> CarSettingList::parseDefaultValues(const QStringList &entries)
{
    QMap<int, int> defaults;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // An entry without "=" has one part and is skipped; in "0x10=2=5" the third part is
        // ignored, so item 16 gets index 2.
        if (parts.size() < 2)
            continue;
        int id;
        int index;
        if (readHex(parts.at(0), &id) && readHex(parts.at(1), &index))
            defaults.insert(id, index);
    }
    return defaults;
}
