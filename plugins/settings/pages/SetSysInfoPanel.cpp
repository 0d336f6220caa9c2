#include "SetSysInfoPanel.h"

#include "SettingFactory.h"
#include "SettingLogging.h"
#include "SettingWindow.h"
#include "Ui_SetSysInfoPanel.h"
#include "factory/FKLearnWindow.h"
#include "factory/FactoryWindow.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "FlowLayout.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QResizeEvent>

#include <memory>

namespace {

// The vehicle-information window of the CAN plugin.
const unsigned kVehicleInfoSubApp = 771;
// Taps on the software version closer than this count as one sequence.
const quint64 kTapPauseMs = 699;
const int kTapsToShow = 4;

// A version file, opened at most once and never closed: its version is
// read only once.
struct VersionFile {
    std::unique_ptr<QFile> file;
    QString text;
};

// What the page keeps for the life of the process.
struct ProcessState {
    bool started = false;
    unsigned mcuType = 0;
    unsigned canType = 0;
    unsigned blueToothType = 0;
    VersionFile canFile;
    VersionFile blueToothFile;
    QString mcuVersion;
    bool tapped = false;
    quint64 previousTap = 0;
    int tapCount = 0;
};

ProcessState &processState()
{
    static ProcessState state;
    return state;
}

unsigned tagNumber(AppTagId id)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(id, 0).toUInt() : 0;
}

void setRowVisible(QLabel *label, QLabel *value, bool visible)
{
    label->setVisible(visible);
    value->setVisible(visible);
}

// A row from a version file: shown while the file exists and its type is
// set. The file is read at the first show that finds it readable (all of
// it, or its first line); a file that cannot be opened is tried again at
// the next show.
void updateFileRow(VersionFile &version, unsigned type, QLabel *label, QLabel *value, bool firstLineOnly)
{
    QFile &file = *version.file;
    // The path, not the open file: that may be a copy since replaced.
    if (type == 0 || !QFileInfo::exists(file.fileName())) {
        setRowVisible(label, value, false);
        return;
    }
    if (!value->isHidden())
        return;
    if (!file.isOpen()) {
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcSetting).noquote() << "cannot read" << file.fileName() << ":" << file.errorString();
            return;
        }
        QByteArray text = firstLineOnly ? file.readLine() : file.readAll();
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        version.text = QString::fromUtf8(text).trimmed();
    }
    // Read before (the file was away for a while, or another page read
    // it): the text it had then.
    value->setText(version.text);
    setRowVisible(label, value, true);
}

} // namespace

SetSysInfoPanel::SetSysInfoPanel(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_SetSysInfoPanel)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. The rows decided at each show.
    setRowVisible(ui->labBlueTooth, ui->txtBlueTooth, false);
    setRowVisible(ui->labMCUVersion, ui->txtMCUVersion, false);
    setRowVisible(ui->labCanVersion, ui->txtCanVersion, false);

    // 3. Buttons the factory settings switch off.
    const int learnDefault = ZovApplication::isBoxProduct() ? 0 : 1;
    if (settingFactory("EnableFKLearn", learnDefault).toUInt() == 0)
        ui->btnFkLearn->hide();
    if (settingFactory("EnableFactory", 1).toUInt() == 0)
        ui->btnFactoryMode->hide();

    // 4. Scale.
    const float s = getUIScaleWith800x480();
    ui->sysinfoPanel->setMinimumHeight(int(float(ui->sysinfoPanel->minimumHeight()) * s));
    ui->sysinfoPanel->setMaximumHeight(int(float(ui->sysinfoPanel->maximumHeight()) * s));
    ui->mainLayout->setContentsMargins(getUIScaleMargins(ui->mainLayout->contentsMargins(), s));
    const QSize buttonSize = getUIScaleSize(QSize(160, 52), s);
    ui->widgetBtns->setMinimumHeight(buttonSize.height() + 10);

    // 5. The vehicle information query on one product.
    ZovApplication *app = ZovApplication::instance();
    const QString productId = app ? app->getZovProductValue(QStringLiteral("ProductId"), QString()).toString()
                                  : QString();
    if (productId == QLatin1String("Car-T909"))
        ui->btnGuZhangChaXun->setMinimumSize(buttonSize);
    else
        ui->btnGuZhangChaXun->hide();

    // 6. The buttons flow left to right and wrap on a narrow page.
    m_flowLayout = new FlowLayout(-1, int(20 * s), int(10 * s));
    for (int row = 0; row < ui->gridLayout->rowCount(); ++row) {
        for (int column = 0; column < ui->gridLayout->columnCount(); ++column) {
            QLayoutItem *item = ui->gridLayout->itemAtPosition(row, column);
            QWidget *button = item ? item->widget() : nullptr;
            if (!button || !button->isEnabled())
                continue;
            button->setParent(nullptr);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
            button->setMinimumHeight(buttonSize.height());
            button->setMinimumWidth(buttonSize.width());
            m_flowLayout->addWidget(button);
        }
    }
    while (QLayoutItem *item = ui->gridLayout->takeAt(0))
        delete item;
    ui->widgetBtns->setLayout(m_flowLayout);

    // 7. Spacing of the version block.
    setUILayoutMarginsAndSpaceScale(ui->sysinfoLayout, s);
    setUILayoutMarginsAndSpaceScale(ui->layoutLabel, s);
    setUILayoutMarginsAndSpaceScale(ui->layoutValue, s);

    // 8. Fixed rows after the first paint; taps and resizes of the block.
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstPaintEvent()));
    ui->sysinfoPanel->installEventFilter(this);
}

SetSysInfoPanel::~SetSysInfoPanel()
{
    delete ui;
}

void SetSysInfoPanel::resetProcessState()
{
    processState() = ProcessState();
}

void SetSysInfoPanel::onFirstPaintEvent()
{
    ZovApplication *app = ZovApplication::instance();
    const QString productId = app ? app->getTag(APP_TAG_PRODUCT_ID, 0).toString() : QStringLiteral("0");
    ui->txtAppVersion->setText(productId + QLatin1Char(' ') + GetAppVersionString());
    ui->txtHardVersion->setText(GetHardwareInfoString());
    ui->txtSystem->setText(GetSystemVersionString());
}

void SetSysInfoPanel::retranslateUi()
{
    ui->retranslateUi(this);
    onFirstPaintEvent();
}

void SetSysInfoPanel::setVisible(bool visible)
{
    ZovPanel::setVisible(visible);
    if (visible)
        updateFileRows();
}

void SetSysInfoPanel::updateFileRows()
{
    ProcessState &state = processState();
    if (!state.started) {
        state.started = true;
        state.mcuType = tagNumber(APP_TAG_MCU_TYPE);
        state.canType = tagNumber(APP_TAG_CAN_TYPE);
        state.blueToothType = tagNumber(APP_TAG_BLUETOOTH_TYPE);
        state.canFile.file.reset(new QFile(ZovPath(QStringLiteral("/tmp/can_version"))));
        state.blueToothFile.file.reset(new QFile(ZovPath(QStringLiteral("/tmp/bluetooth_version"))));
    }

    updateFileRow(state.blueToothFile, state.blueToothType, ui->labBlueTooth, ui->txtBlueTooth, false);

    // The MCU's own version once it has been read; else what the main
    // program keeps of the MCU's version frame.
    if (state.mcuType > 0 && state.mcuVersion.isEmpty())
        state.mcuVersion = GetMCUVersion();
    const QString mcu = (state.mcuVersion.isEmpty() ? GetMCUVersion_ZOV() : state.mcuVersion).trimmed();
    if (!mcu.isEmpty())
        ui->txtMCUVersion->setText(mcu);
    setRowVisible(ui->labMCUVersion, ui->txtMCUVersion, !mcu.isEmpty());

    updateFileRow(state.canFile, state.canType, ui->labCanVersion, ui->txtCanVersion, true);
}

bool SetSysInfoPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->sysinfoPanel && event) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QRect version(ui->txtAppVersion->mapTo(ui->sysinfoPanel, QPoint(0, 0)),
                                ui->txtAppVersion->size());
            if (version.contains(static_cast<QMouseEvent *>(event)->pos()))
                countVersionTap();
        } else if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            QWidget *block = ui->sysinfoLayout->parentWidget();
            if (block && block != ui->sysinfoPanel)
                block->resize(size);
            for (QLayout *column : { static_cast<QLayout *>(ui->layoutLabel), static_cast<QLayout *>(ui->layoutValue) }) {
                QWidget *container = column->parentWidget();
                if (container && container != ui->sysinfoPanel)
                    container->resize(container->width(), size.height());
            }
        }
    }
    return ZovPanel::eventFilter(watched, event);
}

// The first sequence after start shows the button at its fifth quick tap;
// a later one at its sixth, its first tap only clearing the count.
void SetSysInfoPanel::countVersionTap()
{
    ProcessState &state = processState();
    if (!state.tapped) {
        state.tapped = true;
        state.previousTap = GetTickCountMs();
    }
    const quint64 now = GetTickCountMs();
    if (now - state.previousTap > kTapPauseMs) {
        state.tapCount = 0;
    } else if (state.tapCount + 1 > kTapsToShow) {
        state.tapCount = 0;
        ui->btnFactoryMode->show();
    } else {
        ++state.tapCount;
    }
    state.previousTap = now;
}

void SetSysInfoPanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->verticalLayoutWidget->resize(event->size());
    ui->sysinfoPanel->setLayout(ui->sysinfoLayout);
}

void SetSysInfoPanel::on_btnFkLearn_clicked()
{
    FKLearnWindow::showFKLearningWindow(APP_ID_SWC_LEARN);
}

void SetSysInfoPanel::on_btnFactoryReset_clicked()
{
    if (SettingWindow *window = SettingWindow::getInstance())
        window->onRestoryFactorySettings();
}

void SetSysInfoPanel::on_btnFactoryMode_clicked()
{
    FactoryWindow::showFactoryWindow();
}

void SetSysInfoPanel::on_btnGuZhangChaXun_clicked()
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_LAUNCHER, APP_ID_CAN, ZOV_EVENT_SHOW_APP);
    event.setParams(kVehicleInfoSubApp, 0);
    QCoreApplication::sendEvent(app, &event);
}
