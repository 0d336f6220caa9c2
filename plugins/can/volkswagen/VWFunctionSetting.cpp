/*
 * Shows the car's setting pages as lists, one window class for all pages, with the app id
 * selecting rows, requests and click rules from a catalogue. onLoadUiSkin builds the rows and asks
 * the box for the current state; the answers arrive in onRecvCanDatas, which updates rows found by
 * item id. Clicks open a SelectDialog or flip a switch, and the result goes back to the box with
 * the item id as command. Frames can change the model while a dialog is open, so ids identify rows
 * and positions are looked up again.
 */
#include "VWFunctionSetting.h"

#include "FlickCharm.h"
#include "Kanvio_Raise_Volkswagen.h"
#include "SelectDialog.h"
#include "VWSettingCatalogue.h"
#include "ZovApplication.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QSize>
#include <QVBoxLayout>

using namespace VWSettings;

namespace {

// Dialogs opened with this window as parent inherit the sheet. SelectDialog sets its own indicator
// images, and a widget's own sheet wins over an inherited one.
const char kWindowStyle[] =
        "QCheckBox::indicator:unchecked{image:url(:/images/off.png);}"
        "QCheckBox::indicator:checked{image:url(:/images/on.png);}"
        "QScrollBar:vertical{width:60px;margin:4px 0px 4px 20px;border:none;padding-top:40px;"
        "padding-bottom:40px;background:transparent;}"
        "QScrollBar::handle:vertical{background:#fff;min-height:30px;margin-left:16px;margin-right:16px;}"
        "QScrollBar::handle:vertical:pressed{background:#f80;}"
        "QScrollBar::sub-line:vertical{height:29px;subcontrol-position:top;subcontrol-origin:margin;"
        "border-image:url(:/images/hd_shang_n.png);}"
        "QScrollBar::sub-line:vertical:pressed{border-image:url(:/images/hd_shang_h.png);}"
        "QScrollBar::add-line:vertical{height:29px;subcontrol-position:bottom;subcontrol-origin:margin;"
        "border-image:url(:/images/hd_xia_n.png);}"
        "QScrollBar::add-line:vertical:pressed{border-image:url(:/images/hd_xia_h.png);}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#555;margin-left:16px;"
        "margin-right:16px;}"
        "QListView::item{height:56px;border-radius:5px;background:rgb(219, 218, 224);}"
        "QListView::item:selected{color:#000;}"
        "QListView::item:hover{color:#fff;background:rgb(82, 82, 82);}";

const QPoint kIndent(10, 0);

const quint8 kTypeStartStop = 0x60;
const quint8 kTypeReports = 0x61;
const quint8 kTypeConsumers = 0x62;

// For texts from the catalogue, which are filed under kContext. Texts written in this class go
// through tr and its class context, so the two are not interchangeable.
QString translated(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// These pages take their rows entirely from frames through setStatusRows and get none from the
// catalogue.
bool isStatusPage(unsigned appId)
{
    return appId == PageStartStop || appId == PageReports || appId == PageConsumers;
}

// How the window treats a row follows from its bound data and cells.
Kind kindOf(const TableViewItemDatas &row)
{
    // Has to mirror makeRow, which binds the data tested here. The first trait found decides, so a
    // row with options counts as a choice whatever else is bound to it.
    if (!row.getBindData(VWFunctionSetting::ItemBindOptions).toStringList().isEmpty())
        return Kind::Choice;
    if (row.getBindData(VWFunctionSetting::ItemBindStep).toInt() != 0)
        return Kind::Slider;
    if (row.getBindData(VWFunctionSetting::ItemBindSubPage).toUInt() != 0)
        return Kind::Link;
    // A switch is known only by the type of its cell, so code that changes it must store a real
    // bool and not a text.
    if (row.at(2).userType() == QMetaType::Bool)
        return Kind::Switch;
    return row.count() > 2 ? Kind::Text : Kind::Heading;
}

// Days and distances of the service data:
//   D1 bits 0-2 mode (1 due in, 2 overdue), bits 4-6 non-zero: miles
//   D2, D3 the count, little-endian
QString daysText(const quint8 *data)
{
    // Low byte first: 0x2C 0x01 gives 44 + 256 = 300.
    const int n = data[2] | (data[3] << 8);
    switch (data[1] & 7) {
    case 1: return QStringLiteral("%1 ").arg(n) + translated(kDays);
    case 2: return translated(kOverdueBy) + QStringLiteral(" %1 ").arg(n) + translated(kDays);
    default: return QStringLiteral("--");
    }
}

// Reads mode and count as daysText does and adds the unit. With D1 = 0x12 the mode is 2 and bits
// 4-6 hold 1, so a count of 300 is shown as overdue by 300 mi.
QString distanceText(const quint8 *data)
{
    const int n = data[2] | (data[3] << 8);
    const QString unit = ((data[1] >> 4) & 7) ? QStringLiteral("mi") : QStringLiteral("km");
    switch (data[1] & 7) {
    case 1: return QStringLiteral(" %1 %2").arg(n).arg(unit);
    case 2: return translated(kOverdueBy) + QStringLiteral(" %1 %2").arg(n).arg(unit);
    default: return QStringLiteral("--");
    }
}

} // namespace

VWFunctionSetting::VWFunctionSetting(unsigned appId)
    : ZovMainWindow(appId)
    , m_model(this)
    , m_delegate(this)
{
    // The cast gives null when the active adapter is of another class. The page then still opens,
    // but it sends nothing and receives no frames.
    m_adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(KanvioType(3)));
    // A direct connection runs the slot inside the emit. A queued one would deliver the data
    // pointer after the frame it points to is gone.
    if (m_adapter)
        connect(m_adapter, &KanvioRaiseAdapter::recvCanDatas, this, &VWFunctionSetting::onRecvCanDatas,
                Qt::DirectConnection);
}

VWFunctionSetting::~VWFunctionSetting()
{
    // The widgets are children of the window and are destroyed with it; only the holder of their
    // pointers is freed here.
    delete m_form;
}

ZovListView *VWFunctionSetting::listView() const
{
    return m_form ? m_form->listView : nullptr;
}

// Renews the title only. Row texts are translated in makeRow, so they keep the language in which
// they were built.
void VWFunctionSetting::retranslateUi()
{
    setWindowTitle(getAppTitleFromId(getAppId()));
}

// Works in order: widgets, model columns, rows from the catalogue, then the connections. The first
// size and margins are provisional and are replaced further down by those of the real app window.
void VWFunctionSetting::onLoadUiSkin()
{
    const unsigned appId = getAppId();
    m_form = new Form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VWFunctionSetting"));
    resize(800, 480);
    setWindowTitle(QString());
    setStyleSheet(QLatin1String(kWindowStyle));

    m_form->centralwidget = new QWidget(this);
    m_form->centralwidget->setObjectName(QStringLiteral("centralwidget"));
    m_form->centralwidget->setLayoutDirection(Qt::LeftToRight);
    m_form->centralwidget->setStyleSheet(QString());
    m_form->verticalLayoutWidget = new QWidget(m_form->centralwidget);
    m_form->verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    m_form->verticalLayoutWidget->setGeometry(QRect(0, 0, 800, 480));
    m_form->verticalLayout = new QVBoxLayout(m_form->verticalLayoutWidget);
    m_form->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_form->verticalLayout->setContentsMargins(20, 70, 20, 10);
    ZovListView *list = new ZovListView(m_form->verticalLayoutWidget);
    m_form->listView = list;
    list->setObjectName(QStringLiteral("listView"));
    list->setStyleSheet(QString());
    list->setEditTriggers(QAbstractItemView::SelectedClicked);
    list->setTabKeyNavigation(false);
    list->setProperty("showDropIndicator", QVariant(false));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSpacing(0);
    m_form->verticalLayout->addWidget(list);
    setCentralWidget(m_form->centralwidget);
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(getAppTitleFromId(appId));

    // The layout fills the app window, below the status bar.
    resize(ZovApplication::getAppWindowSize());
    m_form->verticalLayout->setContentsMargins(20, ZovWindowManager::getStatusBarHeight() + 15, 20, 10);
    // Qt moves the layout, and the list in it, from verticalLayoutWidget to the central widget.
    // The list then follows the window size instead of the fixed 800 by 480 holder.
    m_form->centralwidget->setLayout(m_form->verticalLayout);
    m_dropDownIcon = QIcon(QStringLiteral(":/dazhong/set/xiala.png"));

    // A window 480 high gets rows of 72, one of 600 or more gets 84.
    m_model.setRowHeight(ZovApplication::getAppWindowSize().height() < 600 ? 72 : 84);
    // The columns are icon, text, value and drop-down icon. Code throughout this class addresses
    // the value as column 2.
    m_model.setColumnCount(4, 100);
    m_model.setColumnWidthPercentMode(true);
    m_model.setColumnTextFormat(2, Qt::AlignHCenter | Qt::AlignVCenter);
    const PageSpec *spec = page(appId);
    const int *widths = spec ? spec->widths : nullptr;
    // Shares of the width in percent, adding up to 100; used when the page is unknown or names no
    // widths of its own.
    static const int kDefault[4] = { 5, 60, 25, 10 };
    for (int column = 0; column < 4; ++column)
        m_model.setColumnWidth(column, widths ? widths[column] : kDefault[column]);
    m_model.setColumnCanEditor(2);
    m_model.setToolTipColumn(1);

    QList<TableViewItemDatas> rows;
    // Catalogue pages appear at once with their initial values and are corrected by the box's
    // answers; status pages stay empty until their first frame.
    if (spec && !isStatusPage(appId)) {
        for (const Row &row : spec->rows)
            rows << makeRow(row);
    }
    sendRequests();

    m_model.setDataList(rows);
    list->setModel(&m_model);
    list->setItemDelegate(&m_delegate);
    // A tap has two routes: the delegate reports the column, which flips switches, and the list's
    // clicked signal opens dialogs and sub-pages and applies the click rules.
    connect(&m_delegate, &TableItemDelegate::itemColumnClicked, this, &VWFunctionSetting::onItemColumnClicked);
    connect(list, &QAbstractItemView::pressed, &m_delegate, &TableItemDelegate::onItemPressed);
    connect(list, &QAbstractItemView::clicked, this, &VWFunctionSetting::onItemClicked);
    auto *flick = new FlickCharm(this);
    flick->activateOn(list, 0, QPoint(0, 0));
}

// Turns a catalogue entry into a model row. Cells are appended in column order, so a branch that
// leaves one out moves the cells after it. The bound data decide later, in kindOf and
// onItemClicked, how the row behaves.
TableViewItemDatas VWFunctionSetting::makeRow(const Row &spec) const
{
    TableViewItemDatas row;
    row.clear();
    const bool noIcon = spec.flags & NoIcon;
    // Without an icon an empty text fills column 0, otherwise the caption would slip into it.
    if (spec.icon && !noIcon)
        row << QIcon(QString::fromLatin1(spec.icon));
    else
        row << QString();
    row << translated(spec.text);
    switch (spec.kind) {
    case Kind::Link:
        // The extra empty cell puts a following drop-down icon in column 3; without it the icon
        // lands in column 2.
        if (noIcon)
            row << QString();
        row.setBindData(ItemBindSubPage, spec.subPage);
        break;
    case Kind::Switch:
        // The conversion matters: kindOf recognises a switch by the bool type, and a plain number
        // would make it a text row.
        row << bool(spec.flags & StartsOn);
        break;
    case Kind::Choice: {
        row << QString::fromUtf8(spec.initial);
        QStringList options;
        // FixedTexts options are shown as they stand, the others are translated. Their order is
        // what counts for the box, since indexes are sent and received, not texts.
        for (const char *option : spec.options)
            options << ((spec.flags & FixedTexts) ? QString::fromUtf8(option) : translated(option));
        row.setBindData(ItemBindOptions, options);
        break;
    }
    case Kind::Slider:
        row << QString();
        // QSize serves as a pair here: width is the minimum, height the maximum.
        row.setBindData(ItemBindRange, QSize(spec.minimum, spec.maximum));
        row.setBindData(ItemBindStep, spec.step);
        if (spec.unit && *spec.unit)
            row.setBindData(ItemBindUnit, QString::fromUtf8(spec.unit));
        break;
    case Kind::Text:
        row << QString();
        break;
    case Kind::Heading:
        break;
    }
    if (spec.flags & DropIcon)
        row << m_dropDownIcon;
    // The id finds the row when a frame arrives, and its low byte is the command when the row is
    // written.
    row.setItemId(spec.id);
    if (spec.flags & Indented)
        row.setItemPaddingPercent(kIndent);
    return row;
}

// Asks for each group the page's catalogue entry lists. Settings need only a group number, other
// data also their type. The answers come back through onRecvCanDatas, not from these calls.
void VWFunctionSetting::sendRequests()
{
    const PageSpec *spec = page(getAppId());
    if (!spec || !m_adapter)
        return;
    for (const Request &request : spec->requests) {
        if (request.dataType == TypeSettings)
            m_adapter->syncSettingData(request.group);
        else
            m_adapter->syncData(request.dataType, request.group);
    }
}

void VWFunctionSetting::onHomeEvent()
{
    onBackEvent();
}

void VWFunctionSetting::onBackEvent()
{
    // Deletion waits for the event loop, so the handler that called this can still return into a
    // living window.
    deleteLater();
}

// Nothing is paused while the page is hidden; the adapter stays connected and frames keep the rows
// current.
void VWFunctionSetting::onVisibleChange(bool)
{
}

// Titles other than the main page's come from the catalogue without translation. An unknown id
// gives an empty title.
QString VWFunctionSetting::getAppTitleFromId(unsigned appId)
{
    if (appId == PageMain)
        return tr("Car Setting");
    const PageSpec *spec = page(appId);
    return spec ? QString::fromLatin1(spec->title) : QString();
}

// Joins the bound value and unit, for example "50 km/h", so both must be bound before the call.
// Without a unit the blank remains at the end.
QString VWFunctionSetting::getItemSliderValueText(TableViewItemDatas &row)
{
    return row.getBindData(ItemBindValue).toString() + QLatin1Char(' ') + row.getBindData(ItemBindUnit).toString();
}

// An index outside the options gives an empty text, so values straight from a frame can be passed
// in.
QString VWFunctionSetting::getItemText(TableViewItemDatas &row, int index)
{
    const QStringList options = row.getBindData(ItemBindOptions).toStringList();
    return index >= 0 && index < options.size() ? options.at(index) : QString();
}

QString VWFunctionSetting::getItemText(int row, int index)
{
    TableViewItemDatas datas = m_model.getItemDatas(row);
    return getItemText(datas, index);
}

namespace {
// The row of an item now. The box's frames add and drop rows while a dialog
// is up (the model is reset then), so a row is found again by its item:
// where it was if it is still there, else the first row of that item.
int rowNow(const TableViewModel &model, long id, int former)
{
    if (former >= 0 && former < model.rowCount() && model.getItemDatas(former).getItemId() == id)
        return former;
    int row = -1;
    model.getItemDatasFromId(id, &row);
    return row;
}
} // namespace

// Lets the user pick an option and writes its text into the row. Returns the option's index, or -1
// when the dialog was cancelled, nothing was checked or the item has left the list meanwhile.
int VWFunctionSetting::showSelectCheckBoxModeDialog(QStringList options, int column, QModelIndex index)
{
    // Taken before the dialog opens: frames are handled while it is up, and afterwards the
    // position may belong to another item.
    const long id = m_model.getItemDatas(index.row()).getItemId();
    SelectDialog dialog(this);
    dialog.setWindowTitle(index.data(Qt::ToolTipRole).toString());
    const QString current = m_model.index(index.row(), column).data(Qt::DisplayRole).toString();
    dialog.setCheckBoxListMode(options, current, true);
    if (dialog.showModel() != 1)
        return -1;
    const int row = rowNow(m_model, id, index.row());
    const int chosen = dialog.getCheckedIndex();
    if (row < 0 || chosen < 0 || chosen >= options.size())
        return -1;
    m_model.setData(m_model.index(row, column), options.at(chosen), Qt::EditRole);
    return chosen;
}

// The slider counterpart of the option dialog: stores the value in the row and returns it, or -1
// on cancel or when the item is gone.
int VWFunctionSetting::showSelectSliderModeDialog(int min, int max, int step, QString unit, int column,
                                                  QModelIndex index)
{
    const long id = m_model.getItemDatas(index.row()).getItemId();
    SelectDialog dialog(this);
    dialog.setWindowTitle(index.data(Qt::ToolTipRole).toString());
    int start = m_model.getItemDatas(index.row()).getBindData(ItemBindValue).toInt();
    // A row the box has not reported yet has no bound value and reads as 0; with a range of 30 to
    // 240 the slider then starts at 30.
    if (start < min || start > max)
        start = min;
    dialog.setSliderMode(min, max, step, start, unit);
    if (dialog.showModel() != 1)
        return -1;
    const int position = rowNow(m_model, id, index.row());
    if (position < 0)
        return -1;
    const int value = dialog.getSliderValue();
    TableViewItemDatas row = m_model.getItemDatas(position);
    // Bound before the text is made, because getItemSliderValueText reads it from the row.
    row.setBindData(ItemBindValue, value);
    row.replace(column, getItemSliderValueText(row));
    m_model.replaceRowDatas(position, row);
    return value;
}

// Handles a tap by what is bound to the row: options or a step open a dialog first, a sub-page
// opens a new window, and what remains goes to applyClickRule. A result of -1 there means no
// dialog ran or none was confirmed.
void VWFunctionSetting::onItemClicked(QModelIndex index)
{
    if (!index.isValid() || index.model() != &m_model)
        return;
    TableViewItemDatas row = m_model.getItemDatas(index.row());
    int chosenIndex = -1;
    int sliderValue = -1;
    const QStringList options = row.getBindData(ItemBindOptions).toStringList();
    const int step = row.getBindData(ItemBindStep).toInt();
    if (!options.isEmpty()) {
        chosenIndex = showSelectCheckBoxModeDialog(options, 2, index);
    } else if (step != 0) {
        const QSize range = row.getBindData(ItemBindRange).toSize();
        // SelectDialog puts number and unit together without a gap, so the blank is passed along
        // with the unit.
        sliderValue = showSelectSliderModeDialog(range.width(), range.height(), step,
                                                 QLatin1Char(' ') + row.getBindData(ItemBindUnit).toString(),
                                                 2, index);
        // The dialog replaced the row inside the model; the copy taken before it is out of date
        // and is fetched again.
        if (sliderValue != -1)
            row = m_model.getItemDatas(rowNow(m_model, row.getItemId(), index.row()));
    }

    const unsigned subPage = row.getBindData(ItemBindSubPage).toUInt();
    if (subPage != 0) {
        // Sub-pages open only from the main page; elsewhere a tap on such a row ends here without
        // effect.
        if (getAppId() == PageMain) {
            // No pointer is kept: the new window removes itself in onBackEvent.
            auto *window = new VWFunctionSetting(subPage);
            window->setVisible(true);
        }
        return;
    }
    applyClickRule(row, chosenIndex, sliderValue);
}

// Sends the outcome of a tap to the box in the form the catalogue's rule asks for. The rule
// depends on page, id and kind of row; without one, or with a negative id, nothing is written.
void VWFunctionSetting::applyClickRule(const TableViewItemDatas &row, int chosenIndex, int sliderValue)
{
    const long id = row.getItemId();
    const ClickRule *rule = clickRule(getAppId(), id, kindOf(row));
    if (!rule || id < 0)
        return;
    // Cleared when a choice, slider or confirmation was cancelled, so that the rows at the end are
    // removed only after a confirmed write.
    bool written = true;
    switch (rule->write) {
    case Write::Index:
    case Write::IndexPlusOne:
    case Write::ClimateIndex:
        if (chosenIndex < 0) {
            written = false;
            break;
        }
        // Some settings count from one, so option 0 goes out as 1. The climate rule sends option 1
        // as 2 and leaves other indexes alone. applyField undoes both conversions with
        // ChoiceLessOne and ChoiceClimate; a change here needs its counterpart there.
        writeSetting(id, rule->write == Write::IndexPlusOne                        ? chosenIndex + 1
                         : rule->write == Write::ClimateIndex && chosenIndex == 1 ? 2
                                                                                   : chosenIndex);
        break;
    case Write::SliderValue:
    case Write::SliderAtMostNine:
        if (sliderValue < 0) {
            written = false;
            break;
        }
        // The capped rule sends a 12 as 9.
        writeSetting(id, rule->write == Write::SliderAtMostNine ? qMin(sliderValue, 9) : sliderValue);
        break;
    case Write::One:
        writeSetting(id, 1);
        break;
    case Write::ConfirmDrivingData:
    case Write::ConfirmFactory: {
        // The caption of the tapped row becomes part of the question, so the user sees what would
        // be reset.
        const QString text = row.at(1).toString();
        const bool accepted = rule->write == Write::ConfirmDrivingData
                ? confirm(tr(kDrivingDataTitle), tr(kAreYouSure) + text + QLatin1Char('?'))
                : confirm(tr(kFactoryTitle),
                          QStringLiteral("%1 %2 %3 ?").arg(tr(kAreYouSureRestore), text, tr(kSettings)));
        if (accepted)
            writeSetting(id, 1);
        written = accepted;
        break;
    }
    }
    // The profile's rows come back with the box's next frame.
    if (written && rule->trimRows && m_model.rowCount() > 3)
        m_model.removeRows(3, -1);
}

// Shows the question as a plain message; only Ok counts as consent, and closing it another way
// returns false.
bool VWFunctionSetting::confirm(const QString &title, const QString &text)
{
    SelectDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setContentText(text);
    return dialog.showModel() == 1;
}

// Only the low byte of each number goes out: command 0x121 is sent as 0x21. Without an adapter the
// call does nothing, and the row keeps what the user chose.
void VWFunctionSetting::writeSetting(long command, int value)
{
    if (m_adapter)
        m_adapter->writeSettingData(quint8(command & 0xFF), quint8(value & 0xFF));
}

// Flips a switch when its value cell is tapped. The list shows the new state at once; a later
// frame from the box sets it again through setSwitch.
void VWFunctionSetting::onItemColumnClicked(QAbstractItemModel *model, const QModelIndex index)
{
    if (!model || !index.isValid() || index.column() != 2 || index.row() >= model->rowCount())
        return;
    // A bool cell reads as "true" or "false"; any other text in column 2 belongs to a row of
    // another kind and is left to onItemClicked.
    const QString text = model->data(index, Qt::DisplayRole).toString();
    if (text != QLatin1String("true") && text != QLatin1String("false"))
        return;
    const bool on = text != QLatin1String("true");
    model->setData(index, on, Qt::EditRole);
    const long id = m_model.getItemDatas(index.row()).getItemId();
    if (model == &m_model && id != -1)
        writeSetting(id, on ? 1 : 0);
}

//  0x40 settings state: D0 group, D1.. the group's fields (at least 5 bytes)
//  0x63 service data:   D0 group, D1.. (at least 4 bytes)
//  0x60 start-stop (page 783), 0x61 reports (784), 0x62 consumers (786)
// The data live only during the call.
void VWFunctionSetting::onRecvCanDatas(quint8 dataType, const quint8 *data, quint8 length)
{
    const unsigned appId = getAppId();
    if (!data)
        return;
    switch (dataType) {
    case kTypeStartStop:
        // Each minimum covers the bytes the reader uses without a check of its own: showStartStop
        // reads up to D7, showConsumers up to D3. showReports starts with two bytes and tests the
        // length for each code.
        if (appId == PageStartStop && length >= 8)
            showStartStop(data);
        return;
    case kTypeReports:
        if (appId == PageReports && length >= 2)
            showReports(data, length);
        return;
    case kTypeConsumers:
        if (appId == PageConsumers && length >= 4)
            showConsumers(data);
        return;
    default:
        break;
    }
    if (dataType == TypeSettings) {
        // applyField indexes the frame without looking at its length, so a field's byte has to lie
        // within these minimum lengths.
        if (length < kMinSettingsLength)
            return;
    } else if (dataType == TypeService) {
        if (length < kMinServiceLength)
            return;
    } else {
        return;
    }
    // Every open page receives every frame, so a group that belongs to another page is dropped
    // here.
    if (pageOfGroup(dataType, data[0]) != appId)
        return;
    // One frame may feed several rows, hence no stop at the first match. Fields run in table
    // order: an entry that appends rows has to precede those that fill them, since the setters
    // ignore missing rows.
    for (const Field &field : fields()) {
        if (field.dataType == dataType && field.group == data[0] && field.page == appId)
            applyField(field, data, length);
    }
}

void VWFunctionSetting::applyField(const Field &field, const quint8 *data, quint8 length)
{
    // Shift first, then mask: a byte of 0x34 with shift 4 and mask 7 gives 3.
    const int value = (data[field.byte] >> field.shift) & field.mask;
    switch (field.update) {
    case Update::Switch:
        setSwitch(field.row, value != 0);
        break;
    case Update::Choice:
        setChoice(field.row, value);
        break;
    // A value of 0 becomes -1, which setChoice ignores, so the row keeps its text.
    case Update::ChoiceLessOne:
        setChoice(field.row, value - 1);
        break;
    case Update::ChoiceClimate:
        setChoice(field.row, value == 2 ? 1 : value);
        break;
    case Update::ChoiceOfRowZero:
        // Addresses the first row by position, not by id, so this row has to stay at the top of
        // its page.
        if (m_model.rowCount() > 0)
            m_model.setData(m_model.index(0, 2), getItemText(0, value), Qt::EditRole);
        break;
    case Update::Slider:
        setSlider(field.row, value);
        break;
    case Update::Number:
        setNumber(field.row, value);
        break;
    case Update::SpeedUnit:
        setSpeedUnit(value != 0);
        break;
    case Update::DrivingMode:
        setDrivingMode(value);
        break;
    case Update::OffRoadRows:
        appendOffRoadRows();
        break;
    case Update::ServiceText: {
        QByteArray text;
        // The text ends at the first zero byte or at the frame's end, whichever comes first; a
        // terminator is not required.
        for (int i = 1; i < length && data[i] != 0; ++i)
            text.append(char(data[i]));
        setText(field.row, QString::fromLatin1(text));
        break;
    }
    // These two take the whole frame, because mode, unit and count lie in different bytes; the
    // value extracted above is not used.
    case Update::Days:
        setText(field.row, daysText(data));
        break;
    case Update::Distance:
        setText(field.row, distanceText(data));
        break;
    }
}

// Like the setters below it works on a copy of the row, which reaches the list only through
// replaceRowDatas. An id not in the list is ignored, as rows come and go with the driving mode.
void VWFunctionSetting::setSwitch(long id, bool on)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(id, &position);
    if (position < 0)
        return;
    row.replace(2, on);
    m_model.replaceRowDatas(position, row);
}

// An index beyond the options leaves the previous text standing instead of clearing it.
void VWFunctionSetting::setChoice(long id, int index)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(id, &position);
    const QStringList options = row.getBindData(ItemBindOptions).toStringList();
    if (position < 0 || index < 0 || index >= options.size())
        return;
    row.replace(2, options.at(index));
    m_model.replaceRowDatas(position, row);
}

// Takes the box's value without a range check; the slider dialog falls back to the minimum if it
// lies outside.
void VWFunctionSetting::setSlider(long id, int value)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(id, &position);
    if (position < 0)
        return;
    row.setBindData(ItemBindValue, value);
    row.replace(2, getItemSliderValueText(row));
    m_model.replaceRowDatas(position, row);
}

void VWFunctionSetting::setText(long id, const QString &text)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(id, &position);
    if (position < 0)
        return;
    row.replace(2, text);
    m_model.replaceRowDatas(position, row);
}

// Shows the bare number without a unit and binds it too, so that the row can be asked for its
// value later.
void VWFunctionSetting::setNumber(long id, int value)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(id, &position);
    if (position < 0)
        return;
    row.setBindData(ItemBindValue, value);
    row.replace(2, QString::number(value));
    m_model.replaceRowDatas(position, row);
}

// The tyre page's speed row follows the car's unit on every frame.
void VWFunctionSetting::setSpeedUnit(bool miles)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(0x21, &position);
    if (position < 0)
        return;
    // Range, step and unit change together: 20 to 150 mph by 5, or 30 to 240 km/h by 10. The
    // visible text is not rebuilt here; it takes the new unit at the next setSlider.
    row.setBindData(ItemBindRange, miles ? QSize(20, 150) : QSize(30, 240));
    row.setBindData(ItemBindStep, miles ? 5 : 10);
    row.setBindData(ItemBindUnit, miles ? QStringLiteral("mph") : QStringLiteral("km/h"));
    m_model.replaceRowDatas(position, row);
}

// Clears what depends on the mode and keeps the mode row itself. A permanent row must therefore
// not stand below it.
void VWFunctionSetting::removeRowsAfterDrivingMode()
{
    int position = -1;
    m_model.getItemDatasFromId(kDrivingModeRow, &position);
    if (position >= 0 && position + 1 < m_model.rowCount())
        m_model.removeRows(position + 1, -1);
}

// Group 0xA0: the mode, then the "Individual" rows in mode 3 only.
void VWFunctionSetting::setDrivingMode(int mode)
{
    int position = -1;
    TableViewItemDatas row = m_model.getItemDatasFromId(kDrivingModeRow, &position);
    if (position < 0)
        return;
    // Kept even for modes without a text, because appendOffRoadRows decides by this value.
    row.setBindData(ItemBindValue, mode);
    // Modes from 7 on leave the old text in place.
    if (mode < 7)
        row.replace(2, getItemText(row, mode));
    m_model.replaceRowDatas(position, row);
    // Runs for every report, so a second frame with mode 3 replaces the individual rows instead of
    // doubling them. The new rows start with their catalogue values and wait for fields to fill
    // them.
    removeRowsAfterDrivingMode();
    if (mode != kIndividualMode)
        return;
    QList<TableViewItemDatas> rows;
    for (const Row &spec : individualRows())
        rows << makeRow(spec);
    m_model.appendDataList(rows);
}

// Group 0xB1 in mode 6: the "Off-road individual" rows, one set however
// often the box sends the group.
void VWFunctionSetting::appendOffRoadRows()
{
    int position = -1;
    const TableViewItemDatas row = m_model.getItemDatasFromId(kDrivingModeRow, &position);
    // Until a mode has been reported there is no bound value, and the off-road rows have to wait
    // for it.
    if (position < 0 || row.getBindData(ItemBindValue).toInt() != kOffRoadMode
            || !row.getBindData(ItemBindValue).isValid())
        return;
    removeRowsAfterDrivingMode();
    QList<TableViewItemDatas> rows;
    for (const Row &spec : offRoadRows())
        rows << makeRow(spec);
    m_model.appendDataList(rows);
}

// The code is the position in the table, from 0 to 33: code 3 gives "No driver detected". Codes 13
// and 28 share a text, so repeated entries must stay, and new ones belong at the end.
QString VWFunctionSetting::getStartStopInfo(int code)
{
    // Translations key on these texts as they stand.
    static const char *const kTexts[] = {
        QT_TR_NOOP("Trailer mode"),
        QT_TR_NOOP("Windscreen could become fogged"),
        QT_TR_NOOP("Operating temperature not maintained"),
        QT_TR_NOOP("No driver detected"),
        QT_TR_NOOP("Gearbox requires engine to be running"),
        QT_TR_NOOP("Power consumption is high"),
        QT_TR_NOOP("Starting start-stop system"),
        QT_TR_NOOP("Engine must be running"),
        QT_TR_NOOP("Gradient too steep"),
        QT_TR_NOOP("Start-stop system is currently not  available"),
        QT_TR_NOOP("Emergency brake function intervention"),
        QT_TR_NOOP("Brake requires engine to be running"),
        QT_TR_NOOP("Power consumption is hight"),
        QT_TR_NOOP("Air conditioning requires engine to be running"),
        QT_TR_NOOP("Steering angle too great"),
        QT_TR_NOOP("Manoeuvering mode"),
        QT_TR_NOOP("Defrost function is switched on"),
        QT_TR_NOOP("Driver seatbelt not fastened"),
        QT_TR_NOOP("Driver door open"),
        QT_TR_NOOP("Accelerator is depressed"),
        QT_TR_NOOP("Wndscreen heating is switched on"),
        QT_TR_NOOP("Maximum air conditioning requires engine to be running"),
        QT_TR_NOOP("Bonnet has been opened"),
        QT_TR_NOOP("Engine stop currently not possible"),
        QT_TR_NOOP("Off-road mode is activated"),
        QT_TR_NOOP("System protection intervention Button lever activated too often"),
        QT_TR_NOOP("Gear is engaged"),
        QT_TR_NOOP("Start-stop button pressed"),
        QT_TR_NOOP("Air conditioning requires engine to be running"),
        QT_TR_NOOP("ACC intervention"),
        QT_TR_NOOP("Park Assist is activated"),
        QT_TR_NOOP("ESC is switched off"),
        QT_TR_NOOP("Power consumption is hight"),
        QT_TR_NOOP("Start-stop system requires engine to be running"),
    };
    // An unknown code gives an empty text, which still takes a row in the list.
    if (code < 0 || code >= int(sizeof(kTexts) / sizeof(kTexts[0])))
        return QString();
    return tr(kTexts[code]);
}

// Consumer codes begin at 1, so the null entry only holds place 0. Code 1 gives "Air conditioning"
// and code 18 "Drink holder"; codes outside that span give an empty text.
QString VWFunctionSetting::getConvConsumerInfo(int code)
{
    static const char *const kTexts[] = {
        nullptr,
        QT_TR_NOOP("Air conditioning"),
        QT_TR_NOOP("Auxiliary heater"),
        QT_TR_NOOP("Rear window heating"),
        QT_TR_NOOP("Left seat heating"),
        QT_TR_NOOP("Right seat heating"),
        QT_TR_NOOP("Left seat ventilation"),
        QT_TR_NOOP("Right seat ventilation"),
        QT_TR_NOOP("Left head area heating"),
        QT_TR_NOOP("Right head area heating"),
        QT_TR_NOOP("Front fog light"),
        QT_TR_NOOP("Rear fog light"),
        QT_TR_NOOP("Windscreen heating"),
        QT_TR_NOOP("Steering whell heating"),
        QT_TR_NOOP("Mirror heating"),
        QT_TR_NOOP("Rear seat heating"),
        QT_TR_NOOP("Rear seat ventilation"),
        QT_TR_NOOP("Socket"),
        QT_TR_NOOP("Drink holder"),
    };
    if (code <= 0 || code >= int(sizeof(kTexts) / sizeof(kTexts[0])))
        return QString();
    return tr(kTexts[code]);
}

// A status frame carries the full list, so the old rows go even when nothing replaces them. The
// empty first cell keeps the text in column 1.
void VWFunctionSetting::setStatusRows(const QStringList &texts)
{
    QList<TableViewItemDatas> rows;
    for (const QString &text : texts) {
        TableViewItemDatas row;
        row.clear();
        row << QString() << text;
        rows << row;
    }
    m_model.clearDataList();
    if (!rows.isEmpty())
        m_model.appendDataList(rows);
}

//  D0 count, D1..D6 codes, D7 bit 0 system active (count 0 only)
void VWFunctionSetting::showStartStop(const quint8 *data)
{
    QStringList texts;
    // The frame has room for six codes, D1 to D6; a count of 9 still shows six.
    const int count = qMin(int(data[0]), 6);
    for (int k = 1; k <= count; ++k)
        texts << getStartStopInfo(data[k]);
    // The on or off line appears only when no reason is listed, so the page does not stay blank.
    if (data[0] == 0)
        texts << ((data[7] & 1) ? tr("Start-stop system is activated") : tr("Start-stop system is deactivated"));
    setStatusRows(texts);
}

//  D0 D1 count (little-endian, at most 7 shown), then two bytes per code;
//  a code cut off by the frame's end is left out.
void VWFunctionSetting::showReports(const quint8 *data, quint8 length)
{
    QStringList texts;
    // Both count bytes are read, low byte first, before the limit: 0x03 0x00 gives 3, and 0x00
    // 0x01 gives 256, shown as 7.
    const int count = qMin(data[0] | (data[1] << 8), 7);
    if (count == 0)
        texts << tr("No entries available");
    // Code i lies in bytes 2i and 2i + 1, so it needs a frame of 2i + 2 bytes: six bytes hold two
    // codes even if the count says three.
    for (int i = 1; i <= count && length >= 2 * i + 2; ++i)
        texts << tr("Report code") + QStringLiteral(" : ") + QString::number(data[2 * i] | (data[2 * i + 1] << 8));
    setStatusRows(texts);
}

//  D0 count, D1..D3 codes
void VWFunctionSetting::showConsumers(const quint8 *data)
{
    QStringList texts;
    // Three codes at most, which keeps the reads within the four bytes checked by onRecvCanDatas.
    // A count of 0 empties the page without a placeholder line, unlike showReports.
    const int count = qMin(int(data[0]), 3);
    for (int k = 1; k <= count; ++k)
        texts << getConvConsumerInfo(data[k]);
    setStatusRows(texts);
}
