/*
 * Gathers the fault codes of ten control units and shows them in a list, one text line per unit.
 * Each report adds its new codes to the per-unit lists, and the displayed lines are rebuilt from
 * those and put in the model. The clear button empties both and sends a command to the box. The
 * model exists from construction, so reports may arrive before the skin is loaded; the list view
 * attaches to it later.
 */
#include "CarReportWindow_Ulvenka.h"

#include "Kanvio_Ulvenka.h"
#include "OptionListDelegate.h"
#include "ZovApplication.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// The order is that of the report bytes and of m_codes: byte 2 belongs to BMS, the third name.
// Moving a name would list codes under the wrong unit.
const char *const kUlvenkaUnitNames[CarReportWindow_Ulvenka::UnitCount] = {
    "VCU", "MCU", "BMS", "OBC", "COMP", "ACU", "LSA", "EPS", "A/C", "ABS",
};

} // namespace

CarReportWindow_Ulvenka *CarReportWindow_Ulvenka::s_instance = nullptr;

CarReportWindow_Ulvenka *CarReportWindow_Ulvenka::getInstance()
{
    if (!s_instance)
        s_instance = new CarReportWindow_Ulvenka;
    return s_instance;
}

void CarReportWindow_Ulvenka::showWindow()
{
    getInstance()->setVisible(true);
}

CarReportWindow_Ulvenka::CarReportWindow_Ulvenka()
    : ZovMainWindow(AppId)
    , m_model(new QStringListModel(this))
    , m_delegate(new OptionListDelegate(this))
{
}

CarReportWindow_Ulvenka::~CarReportWindow_Ulvenka()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CarReportWindow_Ulvenka::onLoadUiSkin()
{
    setObjectName(QStringLiteral("CarReportWindow_Ulvenka"));
    resize(ZovApplication::getAppWindowSize());
    setStyleSheet(QStringLiteral("#listView{background:transparent;border:none;color:white;font-size:24px;}"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(42);
    layout->setContentsMargins(42, 90, 42, 42);
    m_listView = new QListView(central);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_listView);
    auto *row = new QHBoxLayout;
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnClearReport = new QPushButton(QStringLiteral("一键清除"), central);
    m_btnClearReport->setObjectName(QStringLiteral("btnClearReport"));
    m_btnClearReport->setMinimumSize(200, 54);
    row->addWidget(m_btnClearReport);
    layout->addLayout(row);
    setCentralWidget(central);
    // Connects the button to on_btnClearReport_clicked by its object name, so the button must
    // exist and be named before this call.
    QMetaObject::connectSlotsByName(this);

    ZovApplication *app = ZovApplication::instance();
    // setStyleSheet replaces the whole sheet, so the list view's rules set above are carried over
    // in front of the application's.
    setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet() + app->getDefaultScrollBarStyleSheet());
    m_delegate->setItemSize(QSize(900, 60));
    m_listView->setItemDelegate(m_delegate);
    m_listView->setModel(m_model);
    setWindowTitle(AppTitleFromAppId(AppId));
}

void CarReportWindow_Ulvenka::onHomeEvent()
{
}

void CarReportWindow_Ulvenka::onBackEvent()
{
}

void CarReportWindow_Ulvenka::onRecvReportDatas(const char *data, int len)
{
    // A report that is too short is dropped whole and the list stays as it was; bytes past
    // UnitCount are ignored.
    if (!data || len < UnitCount)
        return;
    m_displayList.clear();
    for (int i = 0; i < UnitCount; ++i) {
        const unsigned code = quint8(data[i]);
        const QString text = QString::number(code);
        // 0 and 251 to 255 add nothing, but codes already kept stay listed. Reports of 12, 0, 7
        // and 12 for the first unit leave "VCU : 12 , 7".
        if (code >= 1 && code <= 250 && !m_codes[i].contains(text))
            m_codes[i] << text;
        if (!m_codes[i].isEmpty()) {
            m_displayList << QStringLiteral("%1 : %2")
                                     .arg(QLatin1String(kUlvenkaUnitNames[i]), m_codes[i].join(QStringLiteral(" , ")));
        }
    }
    m_model->setStringList(m_displayList);
}

void CarReportWindow_Ulvenka::on_btnClearReport_clicked()
{
    // Only the collected codes go: one that the box still reports is listed again with the next
    // report.
    for (QStringList &codes : m_codes)
        codes.clear();
    m_displayList.clear();
    m_model->setStringList(m_displayList);
    // The cast gives null for an adapter of another class, and the clearing then stays local.
    if (auto *adapter = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA))) {
        const quint8 clear = 0x01;
        adapter->writeKanvioData(0x85, &clear, 1);
    }
}
