/*
 * Edits four setup bytes that live in three places: the ini file, an application tag and this
 * window's own members. loadMCUSetupDatas fills the tag from the file, and updateUIValues copies
 * the tag into the members and widgets. A click or slider move changes only the members and
 * restarts a single-shot timer; when it runs out, syncDatas pushes the bytes to the tag, the file
 * and the MCU plugin, in that order. The form is built by the first onLoadUiSkin, and before that
 * the widget code does nothing.
 */
#include "MCUSettingWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "Ui_MCUSettingWindow.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "QZovSlider.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

MCUSettingWindow *s_mcuSettingWindow = nullptr;
// Read again at every start of the timer, so a new delay also applies to a window that already
// exists, from its next edit on.
int s_mcuSyncMs = 1000;
const char kMcuSetupFile[] = "mcusetup.ini";
// Index i is the byte at bits 8 * i of the packed value. Loading and saving both rely on this
// order, so moving an entry would swap bytes.
const char *const kMcuDataKeys[] = { "DataA", "DataB", "DataC", "DataD" };

QString mcuSetupPath()
{
    return FileSystemService::GetUserDataAbsolutePath(QLatin1String(kMcuSetupFile));
}

QLabel *mcuCentredLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Registers itself as the single instance here, so instance() also finds a window made directly
// and not through showWindow.
MCUSettingWindow::MCUSettingWindow(QWidget *parent)
    : ZovMainWindow(APP_ID_MCU_SETUP)
{
    Q_UNUSED(parent)
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(s_mcuSyncMs);
    s_mcuSettingWindow = this;
}

// The pointer is cleared only if it still refers to this object, so destroying an older window
// does not hide a newer one. The widgets hang below centralwidget and go with the window; only the
// struct that points to them is deleted here.
MCUSettingWindow::~MCUSettingWindow()
{
    if (s_mcuSettingWindow == this)
        s_mcuSettingWindow = nullptr;
    delete m_ui;
}

MCUSettingWindow *MCUSettingWindow::instance()
{
    return s_mcuSettingWindow;
}

void MCUSettingWindow::showWindow()
{
    qCInfo(lcSetting) << "MCUSettingWindow::showWindow";
    if (!s_mcuSettingWindow)
        s_mcuSettingWindow = new MCUSettingWindow;
    s_mcuSettingWindow->setVisible(true);
}

void MCUSettingWindow::setSyncDelay(int milliseconds)
{
    s_mcuSyncMs = milliseconds;
}

void MCUSettingWindow::loadMCUSetupDatas()
{
    ZovIniConfig config(mcuSetupPath(), 0);
    quint32 value = 0;
    // A missing key counts as 0, and the mask keeps an oversized number from spilling into the
    // next byte. DataA = 5 and DataB = 2 with the others 0 give 0x0205, which is 517.
    for (int i = 0; i < 4; ++i)
        value |= (config.value(QLatin1String(kMcuDataKeys[i]), 0).toUInt() & 0xFF) << (8 * i);
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(APP_TAG_MCU_SETUP, QVariant(value));
}

// The settings application's skin.
QString MCUSettingWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

quint32 MCUSettingWindow::datas() const
{
    // Each byte is widened to quint32 before the shift. As a plain int, a D of 0x80 or more
    // shifted by 24 would run into the sign bit.
    return quint32(m_dataA) | quint32(m_dataB) << 8 | quint32(m_dataC) << 16 | quint32(m_dataD) << 24;
}

void MCUSettingWindow::buildForm()
{
    m_ui = new Ui_MCUSettingWindow;
    Ui_MCUSettingWindow &ui = *m_ui;
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(QStringLiteral(
            "QLabel{color:#ffffff;}"
            "QPushButton{border:none;background-image:url(:/images/unchecked.png);"
            "background-position:center;background-repeat:no-repeat;}"
            "QPushButton:checked{background-image:url(:/images/checked.png);}"));

    ui.horizontalLayout = new QHBoxLayout(ui.centralwidget);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(0);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacers on both sides, together with those above and below the grid, keep the
    // grid centred when its cells stop growing.
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.mainLayout = new QVBoxLayout;
    ui.mainLayout->setObjectName(QStringLiteral("mainLayout"));
    ui.mainLayout->setSpacing(0);
    ui.mainLayout->setContentsMargins(0, 0, 0, 0);
    ui.mainLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.gridLayout = new QGridLayout;
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.gridLayout->setSpacing(10);

    ui.labLeft = mcuCentredLabel(ui.centralwidget, QString());
    ui.labLeft->setObjectName(QStringLiteral("labLeft"));
    ui.gridLayout->addWidget(ui.labLeft, 0, 0);
    for (int bit = 0; bit < 8; ++bit)
        ui.gridLayout->addWidget(mcuCentredLabel(ui.centralwidget, QString::number(bit)), 0, bit + 1);
    const char letters[] = { 'A', 'B', 'C' };
    for (int row = 0; row < 3; ++row) {
        ui.gridLayout->addWidget(mcuCentredLabel(ui.centralwidget, QString(QLatin1Char(letters[row]))), row + 1, 0);
        for (int bit = 0; bit < 8; ++bit) {
            auto *button = new QPushButton(ui.centralwidget);
            // The name carries the row letter and the bit, such as "chkB3". onLoadUiSkin finds the
            // button by it and on_chkButton_clicked decodes it, so all three places must change
            // together.
            button->setObjectName(QStringLiteral("chk%1%2").arg(QLatin1Char(letters[row])).arg(bit));
            button->setCheckable(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            ui.gridLayout->addWidget(button, row + 1, bit + 1);
        }
    }
    ui.labSlider = mcuCentredLabel(ui.centralwidget, QStringLiteral("D"));
    ui.labSlider->setObjectName(QStringLiteral("labSlider"));
    ui.gridLayout->addWidget(ui.labSlider, 4, 0);
    ui.sliderD0 = new QZovSlider(Qt::Horizontal, ui.centralwidget);
    ui.sliderD0->setObjectName(QStringLiteral("sliderD0"));
    // The slider holds the low seven bits of D, 0 to 127; bit 7 has its own button, chkD7. The
    // slider spans columns 1 to 6, the number stands in column 7, and chkD7 lands in column 8
    // below the header "7".
    ui.sliderD0->setRange(0, 127);
    ui.gridLayout->addWidget(ui.sliderD0, 4, 1, 1, 6);
    ui.txtD6 = mcuCentredLabel(ui.centralwidget, QStringLiteral("0"));
    ui.txtD6->setObjectName(QStringLiteral("txtD6"));
    ui.gridLayout->addWidget(ui.txtD6, 4, 7);
    ui.chkD7 = new QPushButton(ui.centralwidget);
    ui.chkD7->setObjectName(QStringLiteral("chkD7"));
    ui.chkD7->setCheckable(true);
    ui.chkD7->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.gridLayout->addWidget(ui.chkD7, 4, 8);

    ui.mainLayout->addLayout(ui.gridLayout);
    ui.mainLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.horizontalLayout->addLayout(ui.mainLayout);
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setCentralWidget(ui.centralwidget);
    // Connects sliderD0 to on_sliderD0_valueChanged through its object name, so the names must be
    // set before this call. No widget is called "chkButton", which is why onLoadUiSkin connects
    // the check buttons itself.
    QMetaObject::connectSlotsByName(this);
}

void MCUSettingWindow::onLoadUiSkin()
{
    // Later calls stop here, so the form is built once and no handler is connected twice.
    if (m_ui)
        return;
    // 1. The form.
    buildForm();
    Ui_MCUSettingWindow &ui = *m_ui;
    resize(ZovApplication::getAppWindowSize());

    // 2. Margins below the status bar, spacings scaled from 800 x 480.
    const float scale = getUIScaleWith800x480();
    QMargins margins = getUIScaleMargins(ui.mainLayout->contentsMargins(), scale);
    // The status bar height is added after the scaling because it is already in real pixels.
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.mainLayout->setContentsMargins(margins);
    const int hs = int(ui.gridLayout->horizontalSpacing() * scale);
    const int vs = int(ui.gridLayout->verticalSpacing() * scale);
    ui.gridLayout->setHorizontalSpacing(hs);
    ui.gridLayout->setVerticalSpacing(vs);

    // 3. Cells of at most 64 pixels; the header row and the label column
    // smaller.
    const int columnWidth = std::min(64, (width() - 8 * hs - margins.left() - margins.right()) / 9);
    // Five rows have four gaps between them, as nine columns have eight. For the width, 800 pixels
    // with gaps of 10 and no side margins give (800 - 80) / 9 = 80, which is cut to 64.
    const int rowHeight = std::min(64, (height() - 4 * vs - margins.top() - margins.bottom()) / 5);
    for (int row = 0; row < 4; ++row)
        ui.gridLayout->setRowMinimumHeight(row, rowHeight);
    for (int column = 0; column < 9; ++column)
        ui.gridLayout->setColumnMinimumWidth(column, columnWidth);
    // These two calls override what the loops above set for row 0 and column 0, so they must
    // follow them. Cells of 64 give a header 21 high and a label column 41 wide.
    ui.gridLayout->setRowMinimumHeight(0, rowHeight / 3);
    ui.gridLayout->setColumnMinimumWidth(0, int(columnWidth * 0.65));
    // The slider row takes the slider's height; its check button keeps a
    // whole box.
    ui.chkD7->setMinimumHeight(rowHeight);

    // 4. The buttons of each byte in bit order.
    QList<QPushButton *> *lists[] = { &m_buttonsA, &m_buttonsB, &m_buttonsC };
    const char letters[] = { 'A', 'B', 'C' };
    // Position in the list equals bit number; updateUIValues depends on that when it tests 1 <<
    // bit.
    for (int i = 0; i < 3; ++i) {
        lists[i]->clear();
        for (int bit = 0; bit < 8; ++bit)
            lists[i]->append(findChild<QPushButton *>(QStringLiteral("chk%1%2").arg(QLatin1Char(letters[i])).arg(bit)));
    }

    // 5. The tag's bytes, then 6. the handlers.
    updateUIValues();
    for (QList<QPushButton *> *list : lists) {
        for (QPushButton *button : qAsConst(*list))
            connect(button, &QPushButton::clicked, this, &MCUSettingWindow::on_chkButton_clicked);
    }
    connect(ui.chkD7, &QPushButton::clicked, this, &MCUSettingWindow::on_chkButton_clicked);
    connect(&m_syncTimer, &QTimer::timeout, this, &MCUSettingWindow::onSyncDatasTimeout);
}

void MCUSettingWindow::updateUIValues()
{
    qCInfo(lcSetting) << "MCUSettingWindow::updateUIValues";
    ZovApplication *app = ZovApplication::instance();
    const quint32 value = app ? app->getTag(APP_TAG_MCU_SETUP, 0).toUInt() : 0;
    // Equal values need no work, because the handlers keep widgets and members in step and a new
    // form shows zeros just as the members start at zero. It also ends the round if setting the
    // tag in syncDatas leads back here.
    if (!m_ui || value == datas())
        return;
    m_dataA = quint8(value);
    m_dataB = quint8(value >> 8);
    m_dataC = quint8(value >> 16);
    m_dataD = quint8(value >> 24);
    const quint8 bytes[] = { m_dataA, m_dataB, m_dataC };
    const QList<QPushButton *> *lists[] = { &m_buttonsA, &m_buttonsB, &m_buttonsC };
    for (int i = 0; i < 3; ++i) {
        for (int bit = 0; bit < lists[i]->size(); ++bit) {
            QPushButton *button = lists[i]->at(bit);
            const QSignalBlocker blocker(button);
            button->setChecked(bytes[i] & (1 << bit));
        }
    }
    {
        // The slider is already connected when this runs. Without the blocker, setValue would call
        // on_sliderD0_valueChanged and start the timer, sending back a value that had just come
        // from the tag. The text beside it is therefore set by hand below.
        const QSignalBlocker blocker(m_ui->sliderD0);
        m_ui->sliderD0->setValue(m_dataD & 0x7F);
    }
    m_ui->txtD6->setText(QString::number(m_ui->sliderD0->value()));
    const QSignalBlocker blocker(m_ui->chkD7);
    m_ui->chkD7->setChecked(m_dataD & 0x80);
}

// One slot serves all the check buttons and tells them apart by the sender's object name. Called
// directly, without a sender, it gets an empty name and changes nothing.
void MCUSettingWindow::on_chkButton_clicked(bool checked)
{
    const QString name = sender() ? sender()->objectName() : QString();
    if (name.startsWith(QLatin1String("chkD"))) {
        // Only bit 7 changes and the slider's seven bits stay: 0x25 becomes 0xA5 when checked and
        // 0x25 again when unchecked.
        m_dataD = checked ? quint8(m_dataD | 0x80) : quint8(m_dataD & 0x7F);
        m_syncTimer.start(s_mcuSyncMs);
        return;
    }
    quint8 *byte = nullptr;
    if (name.startsWith(QLatin1String("chkA")))
        byte = &m_dataA;
    else if (name.startsWith(QLatin1String("chkB")))
        byte = &m_dataB;
    else if (name.startsWith(QLatin1String("chkC")))
        byte = &m_dataC;
    bool ok = false;
    // The digit after the four-letter prefix is the bit: "chkB3" gives 3, so mask 0x08 in B. A
    // name that fits no byte or no bit from 0 to 7 leaves the bytes and the timer alone.
    const int bit = name.mid(4).toInt(&ok, 10);
    if (!byte || !ok || bit < 0 || bit > 7)
        return;
    *byte = checked ? quint8(*byte | (1 << bit)) : quint8(*byte & ~(1 << bit));
    m_syncTimer.start(s_mcuSyncMs);
}

void MCUSettingWindow::on_sliderD0_valueChanged(int value)
{
    // Keeps bit 7, which belongs to chkD7. With that bit set, a slider value of 100 (0x64) makes D
    // 0xE4.
    m_dataD = quint8((m_dataD & 0x80) | (value & 0x7F));
    if (m_ui)
        m_ui->txtD6->setText(QString::number(value));
    // Restarting a running timer begins the wait anew, so a drag across many values ends in one
    // send.
    m_syncTimer.start(s_mcuSyncMs);
}

void MCUSettingWindow::onSyncDatasTimeout()
{
    syncDatas();
}

void MCUSettingWindow::syncDatas()
{
    const quint32 value = datas();
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // The tag is set before the notify goes out, so a receiver that reads the tag already finds
    // the new value.
    app->setTag(APP_TAG_MCU_SETUP, QVariant(value));
    // Saved at once: the page may never hide with the write gate open.
    saveFile();
    ZovEvent event(APP_ID_MCU_SETUP, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_MCU_SETUP, value);
    app->dispatchZovEvent(&event);
}

void MCUSettingWindow::onVisibleChange(bool visible)
{
    ZovApplication *app = ZovApplication::instance();
    if (visible) {
        if (app)
            app->registerTagChangeNotify(APP_TAG_MCU_SETUP, APP_ID_MCU_SETUP);
        // Bytes still waiting for the timer are newer than the tag.
        if (!m_syncTimer.isActive())
            updateUIValues();
        return;
    }
    if (app)
        app->unRegisterTagChangeNotify(APP_TAG_MCU_SETUP, APP_ID_MCU_SETUP);
    // Saves the members, including edits the timer has not sent yet. The timer is not stopped by
    // hiding, so those edits still reach the tag and the MCU plugin when it fires.
    saveFile();
}

void MCUSettingWindow::saveFile()
{
    ZovIniConfig store;
    const quint8 bytes[] = { m_dataA, m_dataB, m_dataC, m_dataD };
    for (int i = 0; i < 4; ++i)
        store.setValue(QLatin1String(kMcuDataKeys[i]), unsigned(bytes[i]));
    // With ACC off nothing is written, but the bytes stay in the members, so a later sync or hide
    // with ACC on stores them.
    if (!ZovIniConfig::isAccOn()) {
        qCWarning(lcSetting) << "MCUSettingWindow: ACC off, mcusetup.ini not written";
        return;
    }
    if (!store.saveFile(mcuSetupPath(), true, true))
        qCWarning(lcSetting) << "MCUSettingWindow: cannot write mcusetup.ini";
}
