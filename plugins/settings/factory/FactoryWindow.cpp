/*
 * Runs the factory service menu, a window with three pages: code entry, ordinary functions and
 * admin functions. showFactoryWindow keeps one window in a file-level pointer. On the first skin
 * load the form is built, and its buttons are then shared out between the function and admin pages
 * by item number and product settings. The function page shows first; its admin button leads to
 * the code page, and an accepted code there opens the admin page. The button slots open other
 * windows, choose the reversing camera mode, or hand the screen to an external LCD test and take
 * it back when that ends. Leaving by Home or Back goes through close(), which forgets the window
 * and deletes it later.
 */
#include "FactoryWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "BootlogoWindow.h"
#include "EchoCancellationWindow.h"
#include "FKLearnWindow.h"
#include "FactorySettingWindow.h"
#include "MCUSettingWindow.h"
#include "ProtocolCaptureWindow.h"
#include "ScreenShotDialog.h"
#include "Ui_FactoryWindow.h"
#include "VKLearnWindow.h"

#include "AppIdDefine.h"
#include "FlowLayout.h"
#include "OptionListDialog.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Null when no window exists. close() clears it ahead of the deferred deletion, so a new window
// may already be stored here when the old one is destroyed; hence the comparison with this before
// it is cleared.
FactoryWindow *s_factoryWindow = nullptr;

// The reversing camera's modes, read once per process on the first press.
bool s_cameraLoaded = false;
// Whether the two 1080P modes are offered. Either the factory setting or the decoder's reported
// resolution can turn it on.
bool s_cameraAhd1080p = false;
// The index into the mode list of on_btnCameraType_clicked, and also the number stored in the boot
// environment and written to the decoder. 0 is "Auto", 3 is "AHD 720P 25FPS".
int s_cameraMode = 0;
// The trailing slash is needed: attribute names are appended directly.
const char kCameraDecoder[] = "/sys/devices/platform/i2c-gpio.1/i2c-1/1-002c/";

// The touch controller whose panel needs calibrating.
const char kCalibratedTouchName[] = "vyr4726-ts";

// Gives the default when there is no application object, so callers can convert the result without
// a check of their own.
QVariant factorySetting(const char *key, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(QLatin1String(key), defaultValue) : defaultValue;
}

// The first line of the touch controller's name, up to a NUL byte.
QString touchControllerName()
{
    QFile file(ZovPath(QStringLiteral("/sys/class/input/input0/name")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // trimmed() takes off the newline but not a NUL, which is no whitespace. For "vyr4726-ts",
    // NUL, newline it leaves the NUL at index 10, and the cut below leaves the bare name that
    // onLoadUiSkin compares.
    QByteArray line = file.readLine().trimmed();
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    return QString::fromLatin1(line);
}

// Takes a button out of the menu without deleting it, so its pointer in m_ui stays usable. The
// button grid is not installed on a page and therefore keeps its item for the button; the disabled
// state is what makes the loop in onLoadUiSkin pass over it.
void removeButton(QPushButton *button)
{
    button->setParent(nullptr);
    button->hide();
    button->setEnabled(false);
}

// The object name matters beyond styling: connectSlotsByName uses it to find the matching
// on_<name>_clicked slot.
QPushButton *factoryButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The form is not built here but in onLoadUiSkin, so slots that use m_ui depend on that having
// run. QOverload picks the finished signal that carries the exit status.
FactoryWindow::FactoryWindow(QWidget *parent)
    : ZovMainWindow(APP_ID_FACTORY_MODE)
{
    Q_UNUSED(parent)
    connect(&m_lcdTest, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &FactoryWindow::onLCDTestFinished);
}

FactoryWindow::~FactoryWindow()
{
    if (s_factoryWindow == this)
        s_factoryWindow = nullptr;
    // A test program still running is ended with the window; the interface
    // comes back in every case.
    if (m_lcdTest.state() != QProcess::NotRunning) {
        // Disconnected first, so that the end of the process does not call onLCDTestFinished on a
        // window being destroyed. The interface is brought back directly below instead.
        m_lcdTest.disconnect(this);
        m_lcdTest.kill();
        m_lcdTest.waitForFinished(500);
        if (ZovWindowManager *manager = ZovWindowManager::instance())
            manager->setVisible(true);
    }
    // This frees the record of pointers; widgets still in the window's tree are deleted by their
    // Qt parents.
    delete m_ui;
}

void FactoryWindow::showFactoryWindow()
{
    qCInfo(lcSetting) << "FactoryWindow::showFactoryWindow";
    if (!s_factoryWindow)
        s_factoryWindow = new FactoryWindow;
    s_factoryWindow->setVisible(true);
}

FactoryWindow *FactoryWindow::getInstance()
{
    return s_factoryWindow;
}

void FactoryWindow::setVisible(bool visible)
{
    ZovMainWindow::setVisible(visible);
}

void FactoryWindow::onVisibleChange(bool visible)
{
    Q_UNUSED(visible)
}

// The settings application's skin.
QString FactoryWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

// Creates the widgets at unscaled sizes and leaves the layouts uninstalled; onLoadUiSkin scales
// them, moves the function buttons and installs the layouts. It must run once per window, which
// the m_ui check there ensures.
void FactoryWindow::buildForm()
{
    m_ui = new Ui_FactoryWindow;
    Ui_FactoryWindow &ui = *m_ui;
    setWindowTitle(QStringLiteral("Factory Mode"));
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(QStringLiteral("QPushButton{padding-left:5px;padding-right:5px;}"));
    ui.verticalLayoutMain = new QVBoxLayout;
    ui.verticalLayoutMain->setObjectName(QStringLiteral("verticalLayoutMain"));
    ui.verticalLayoutMain->setSpacing(0);
    ui.verticalLayoutMain->setContentsMargins(20, 20, 20, 20);

    ui.tabFactory = new QTabWidget(ui.centralwidget);
    ui.tabFactory->setObjectName(QStringLiteral("tabFactory"));
    // The bar is hidden: it must not take the knob and turn pages.
    ui.tabFactory->setFocusPolicy(Qt::NoFocus);
    ui.tabFactory->setStyleSheet(QStringLiteral(
            "QTabBar::tab{width:0px;height:0px;border:none;}"
            "QTabWidget::pane{border:none;background:transparent;}"));

    ui.tabPassword = new QWidget;
    ui.tabPassword->setObjectName(QStringLiteral("tabPassword"));
    ui.tabPassword->setStyleSheet(QStringLiteral(
            "QPushButton{color:#ffffff;background-color:rgba(0,0,0,125);border:2px solid #555555;"
            "border-radius:5px;}"
            "QPushButton:pressed{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
            "stop:0 rgba(255,114,2,255),stop:1 rgba(255,251,0,255));}"
            "QLabel{color:#ffffff;border:2px solid #555555;}"));
    ui.gridLayoutPassword = new QGridLayout;
    ui.gridLayoutPassword->setObjectName(QStringLiteral("gridLayoutPassword"));
    ui.gridLayoutPassword->setSpacing(10);
    ui.gridLayoutPassword->setContentsMargins(15, 15, 15, 15);
    ui.txtPassword = new QLabel(ui.tabPassword);
    ui.txtPassword->setObjectName(QStringLiteral("txtPassword"));
    ui.txtPassword->setMinimumHeight(50);
    ui.txtPassword->setMaximumHeight(80);
    ui.gridLayoutPassword->addWidget(ui.txtPassword, 0, 0, 1, 5);
    ui.btnBackspace = factoryButton(ui.tabPassword, "btnBackspace");
    ui.gridLayoutPassword->addWidget(ui.btnBackspace, 0, 5);
    ui.btnClear = factoryButton(ui.tabPassword, "btnClear");
    ui.gridLayoutPassword->addWidget(ui.btnClear, 1, 5);
    ui.btnOk = factoryButton(ui.tabPassword, "btnOk");
    ui.gridLayoutPassword->addWidget(ui.btnOk, 2, 5);
    // Digits fill two rows of five below the display, leaving column 5 to Backspace, Clear and Ok.
    // Digit 7 lands in row 1 + 7 / 5 = 2, column 7 % 5 = 2.
    for (int digit = 0; digit < 10; ++digit) {
        QPushButton *button = factoryButton(ui.tabPassword, "");
        button->setObjectName(QStringLiteral("btnNum%1").arg(digit));
        button->setText(QString::number(digit));
        ui.gridLayoutPassword->addWidget(button, 1 + digit / 5, digit % 5);
        ui.btnNum[digit] = button;
    }
    for (QPushButton *button : { ui.btnBackspace, ui.btnClear, ui.btnOk }) {
        button->setMinimumSize(50, 50);
        button->setMaximumHeight(80);
    }
    for (QPushButton *button : ui.btnNum) {
        button->setMinimumSize(50, 50);
        button->setMaximumHeight(80);
    }
    // The order of the addTab calls fixes the page numbers used with setCurrentIndex: 0 for code
    // entry, 1 for functions, 2 for admin functions.
    ui.tabFactory->addTab(ui.tabPassword, QString());

    ui.tabFunction = new QWidget;
    ui.tabFunction->setObjectName(QStringLiteral("tabFunction"));
    ui.tabFunction->setStyleSheet(QStringLiteral(
            "QPushButton{padding:10px;outline:none;}"
            "QPushButton:focus:!pressed{border:3px solid rgba(0,128,250,230);border-radius:5px;}"));
    ui.gridLayoutButtons = new QGridLayout;
    ui.gridLayoutButtons->setObjectName(QStringLiteral("gridLayoutButtons"));
    // This array and the names below run in parallel: an entry added or moved in one needs the
    // same change in the other, and the loop's count of 15 must follow. A mismatch would connect a
    // button to another button's slot.
    QPushButton **buttons[] = { &ui.btnVirKeyLearn, &ui.btnIRKeyLearn, &ui.btnPanelKeyLearn, &ui.btnBootLogo,
                                &ui.btnFuncSetting, &ui.btnLCDTest, &ui.btnCalibration, &ui.btnAEC,
                                &ui.btnScreenShot, &ui.btnAdminSetting, &ui.btnPhoneLinkSetting, &ui.btnReboot,
                                &ui.btnProtocolCapture, &ui.btnCameraType, &ui.btnMCUSetup };
    const char *const names[] = { "btnVirKeyLearn", "btnIRKeyLearn", "btnPanelKeyLearn", "btnBootLogo",
                                  "btnFuncSetting", "btnLCDTest", "btnCalibration", "btnAEC", "btnScreenShot",
                                  "btnAdminSetting", "btnPhoneLinkSetting", "btnReboot", "btnProtocolCapture",
                                  "btnCameraType", "btnMCUSetup" };
    for (int i = 0; i < 15; ++i) {
        *buttons[i] = factoryButton(ui.tabFunction, names[i]);
        (*buttons[i])->setMinimumHeight(52);
        (*buttons[i])->setMaximumHeight(52);
        // The grid is a temporary holder, three to a row: index 7, btnAEC, goes to row 2, column
        // 1. onLoadUiSkin reads it row by row, so this order is also the order of buttons on the
        // final pages.
        ui.gridLayoutButtons->addWidget(*buttons[i], i / 3, i % 3);
    }
    ui.tabFactory->addTab(ui.tabFunction, QString());
    ui.tabAdminFunction = new QWidget;
    ui.tabAdminFunction->setObjectName(QStringLiteral("tabAdminFunction"));
    ui.tabFactory->addTab(ui.tabAdminFunction, QString());
    ui.verticalLayoutMain->addWidget(ui.tabFactory);

    ui.labMCUVersion = new QLabel(ui.centralwidget);
    ui.labMCUVersion->setObjectName(QStringLiteral("labMCUVersion"));
    ui.labMCUVersion->setTextFormat(Qt::PlainText);
    ui.labMCUVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.labMCUVersion->setStyleSheet(QStringLiteral("color:#ffffff;"));
    ui.verticalLayoutMain->addWidget(ui.labMCUVersion);

    // setTabOrder links one pair at a time, so previous carries the chain forward. Both widgets of
    // a pair must be in the same window, which holds here because the buttons have not yet been
    // taken off their pages.
    QWidget *previous = ui.btnNum[0];
    for (QWidget *next : { static_cast<QWidget *>(ui.btnNum[1]), static_cast<QWidget *>(ui.btnNum[2]),
                           static_cast<QWidget *>(ui.btnNum[3]), static_cast<QWidget *>(ui.btnNum[4]),
                           static_cast<QWidget *>(ui.btnNum[5]), static_cast<QWidget *>(ui.btnNum[6]),
                           static_cast<QWidget *>(ui.btnNum[7]), static_cast<QWidget *>(ui.btnNum[8]),
                           static_cast<QWidget *>(ui.btnNum[9]), static_cast<QWidget *>(ui.btnBackspace),
                           static_cast<QWidget *>(ui.btnClear), static_cast<QWidget *>(ui.btnOk),
                           static_cast<QWidget *>(ui.btnVirKeyLearn), static_cast<QWidget *>(ui.btnPanelKeyLearn),
                           static_cast<QWidget *>(ui.btnBootLogo), static_cast<QWidget *>(ui.btnFuncSetting),
                           static_cast<QWidget *>(ui.btnLCDTest), static_cast<QWidget *>(ui.btnCalibration) }) {
        setTabOrder(previous, next);
        previous = next;
    }

    retranslateUi();
    ui.tabFactory->setCurrentIndex(1);
    setCentralWidget(ui.centralwidget);
    // Looks for named children of this window, so it must come after the buttons are created and
    // before onLoadUiSkin detaches them. Connections made here survive the later change of parent.
    QMetaObject::connectSlotsByName(this);
}

void FactoryWindow::retranslateUi()
{
    Ui_FactoryWindow &ui = *m_ui;
    ui.btnBackspace->setText(tr("Backspace"));
    ui.btnClear->setText(tr("Clear"));
    ui.btnOk->setText(tr("Ok"));
    // The number is the button's identity in the "AdminSetItems" setting, carried in the status
    // tip. It is not the grid position, and changing one would move buttons on products that list
    // it.
    const struct { QPushButton *button; QString text; const char *number; } items[] = {
        { ui.btnVirKeyLearn, tr("VirKey Learn"), "1" },
        { ui.btnIRKeyLearn, tr("IR Key Learning"), "2" },
        { ui.btnPanelKeyLearn, tr("Panel Key Learning"), "3" },
        { ui.btnBootLogo, tr("Boot Logo"), "4" },
        { ui.btnFuncSetting, tr("Factory setting"), "5" },
        { ui.btnLCDTest, tr("LCD Test"), "6" },
        { ui.btnCalibration, tr("Touch calibration"), "7" },
        { ui.btnAEC, tr("Echo Cancellation"), "8" },
        { ui.btnScreenShot, tr("Screenshot"), "9" },
        { ui.btnAdminSetting, tr("Advanced setting"), "10" },
        { ui.btnPhoneLinkSetting, tr("Phone Link setting"), "11" },
        { ui.btnReboot, tr("Reboot"), "12" },
        { ui.btnProtocolCapture, tr("Protocol Capture"), "13" },
        { ui.btnCameraType, QStringLiteral("Reversing Camera mode"), "" },
        { ui.btnMCUSetup, QStringLiteral("MCU Setup"), "15" },
    };
    for (const auto &item : items) {
        item.button->setText(item.text);
        item.button->setStatusTip(QLatin1String(item.number));
    }
}

// Does its work once per window: a later call returns at once, so product settings that decide
// which buttons appear are read again only for a new window.
void FactoryWindow::onLoadUiSkin()
{
    if (m_ui)
        return;
    buildForm();
    Ui_FactoryWindow &ui = *m_ui;
    if (ZovApplication *app = ZovApplication::instance()) {
        setStyleSheet(app->getDefaultButtonStyleSheet() + app->getDefaultCheckBoxStyleSheet()
                      + app->getDefaultRadioBoxStyleSheet() + app->getDefaultScrollBarStyleSheet()
                      + app->getDefaultSliderStyleSheet());
    }
    resize(ZovApplication::getAppWindowSize());
    // Scaled sizes are cut to whole pixels: at a factor of 1.28 the 20-pixel margin becomes 25,
    // not 25.6.
    const float s = getUIScaleWith800x480();
    const int margin = int(s * 20);
    // The status bar's height is added at the top so that the pages start below the bar.
    ui.verticalLayoutMain->setContentsMargins(margin, margin + ZovWindowManager::getStatusBarHeight(), margin,
                                              margin);
    ui.gridLayoutPassword->setSpacing(int(s * 10));
    ui.tabFactory->setCurrentIndex(1);

    auto *functionLayout = new FlowLayout(-1, int(s * 20), int(s * 20));
    auto *adminLayout = new FlowLayout(-1, int(s * 20), int(s * 20));

    // On a box product the panel key button goes in every case, the virtual key button only when
    // the marker file is there.
    if (ZovApplication::isBoxProduct()) {
        if (QFileInfo::exists(ZovPath(QStringLiteral("/zovprofile/vyr4726_ts"))))
            removeButton(ui.btnVirKeyLearn);
        removeButton(ui.btnPanelKeyLearn);
    }
    // Hidden rather than removed: the button stays enabled, so the loop below still places it on a
    // page, where it remains invisible.
    ui.btnCalibration->setVisible(touchControllerName() == QLatin1String(kCalibratedTouchName));
    // Learning of IR keys is opt-in: a missing, zero or non-numeric setting removes the button.
    if (factorySetting("EnableIRKey", 0).toUInt() == 0)
        removeButton(ui.btnIRKeyLearn);

    // As written: read as a list, a plain "3,4,5" would place nothing here.
    ZovApplication *app = ZovApplication::instance();
    const QString defaultItems = QStringLiteral("3,4,5,6,9,13,15");
    // Entries are compared as exact text, so the setting must hold plain numbers separated by
    // commas alone; in "3, 4" the second entry is " 4" and does not match item 4. With the default
    // list, items such as "Factory setting" (5) and "MCU Setup" (15) go to the admin page.
    const QStringList adminItems = (app ? app->getFactorySettingText(QStringLiteral("AdminSetItems"), defaultItems)
                                        : defaultItems).split(QLatin1Char(','));
    const int height = int(s * 52);
    for (int row = 0; row < ui.gridLayoutButtons->rowCount(); ++row) {
        for (int column = 0; column < ui.gridLayoutButtons->columnCount(); ++column) {
            QLayoutItem *item = ui.gridLayoutButtons->itemAtPosition(row, column);
            QWidget *widget = item ? item->widget() : nullptr;
            if (!widget || !widget->isEnabled())
                continue;
            // Detaching the widget leaves its item in the uninstalled grid, so positions do not
            // shift during the walk. The items are cleared afterwards.
            widget->setParent(nullptr);
            widget->setMinimumHeight(height);
            widget->setMaximumHeight(height);
            // Passing through a number gives a blank tip the value 0. The camera button therefore
            // stays on the function page unless the setting lists "0".
            const QString number = QString::number(widget->statusTip().toUInt());
            if (adminItems.contains(number))
                adminLayout->addWidget(widget);
            else
                functionLayout->addWidget(widget);
        }
    }
    // takeAt hands over ownership of the item, hence the delete. A layout item does not own its
    // widget, so the buttons live on in the flow layouts.
    while (QLayoutItem *item = ui.gridLayoutButtons->takeAt(0))
        delete item;
    delete ui.gridLayoutButtons;
    ui.gridLayoutButtons = nullptr;

    // Installing a layout makes the page the parent of the widgets in it. Until this point the
    // moved buttons have no parent.
    ui.tabFunction->setLayout(functionLayout);
    ui.tabPassword->setLayout(ui.gridLayoutPassword);
    ui.tabAdminFunction->setLayout(adminLayout);
    ui.centralwidget->setLayout(ui.verticalLayoutMain);
    // Item 4 is placed like the others and then hidden explicitly, so showing the page does not
    // bring it up.
    ui.btnBootLogo->hide();
}

// Adds to the entry while it is shorter than eight characters; with one-character keys the ninth
// is ignored. A configured code longer than eight could not be typed in.
void FactoryWindow::onPressKey(const QString &key)
{
    if (m_ui && m_ui->txtPassword->text().size() < 8)
        m_ui->txtPassword->setText(m_ui->txtPassword->text() + key);
}

void FactoryWindow::on_btnBackspace_clicked()
{
    const QString text = m_ui->txtPassword->text();
    m_ui->txtPassword->setText(text.size() > 1 ? text.left(text.size() - 1) : QString());
}

void FactoryWindow::on_btnClear_clicked()
{
    m_ui->txtPassword->clear();
}

// The service code (a factory setting of its own so that a product can
// change it), the admin code when set, the factory code. Never logged.
void FactoryWindow::on_btnOk_clicked()
{
    const QString typed = m_ui->txtPassword->text().trimmed();
    // Typed text and stored codes are trimmed before comparison. A blank service or admin setting
    // switches that code off, because those two are compared only when not empty.
    const QString serviceCode = factorySetting("FactoryServicePassword", QStringLiteral("251473")).toString().trimmed();
    const QString adminCode = factorySetting("FactoryAdminPassword", QString()).toString().trimmed();
    const QString factoryCode = factorySetting("FactoryPassword", QStringLiteral("407395")).toString().trimmed();
    const bool accepted = (!serviceCode.isEmpty() && typed == serviceCode)
            || (!adminCode.isEmpty() && typed == adminCode) || typed == factoryCode;
    // A wrong code gives no message and leaves the page and the typed text as they are.
    if (!accepted)
        return;
    m_ui->tabFactory->setCurrentIndex(2);
    // The version label sits below the pages rather than on one of them, and has no text until a
    // code has been accepted.
    m_ui->labMCUVersion->setText(GetMCUVersion_ZOV().trimmed());
    m_ui->labMCUVersion->show();
}

// Leads to the code page, not straight to the admin page; on_btnOk_clicked makes that second step.
void FactoryWindow::on_btnAdminSetting_clicked()
{
    m_ui->tabFactory->setCurrentIndex(0);
}

void FactoryWindow::on_btnVirKeyLearn_clicked()
{
    VKLearnWindow::showVKLearningWindow(APP_ID_VIRKEY_LEARN);
}

// Uses the same learning window as the virtual keys; the application id tells the two uses apart.
void FactoryWindow::on_btnIRKeyLearn_clicked()
{
    VKLearnWindow::showVKLearningWindow(APP_ID_IRKEY_LEARN);
}

void FactoryWindow::on_btnPanelKeyLearn_clicked()
{
    FKLearnWindow::showFKLearningWindow(APP_ID_PANEL_LEARN);
}

void FactoryWindow::on_btnBootLogo_clicked()
{
    // The button stays hidden on every product.
    BootlogoWindow::showBootlogoWindow();
}

void FactoryWindow::on_btnFuncSetting_clicked()
{
    FactorySettingWindow::showFuncSettingWindow(APP_ID_FACTORY_SET);
}

// Opens the same single editor as on_btnFuncSetting_clicked. The mode passed counts only when no
// editor exists yet.
void FactoryWindow::on_btnPhoneLinkSetting_clicked()
{
    FactorySettingWindow::showFuncSettingWindow(APP_ID_LINK_SETTING);
}

void FactoryWindow::on_btnAEC_clicked()
{
    EchoCancellationWindow::showWindow();
}

void FactoryWindow::on_btnProtocolCapture_clicked()
{
    ProtocolCaptureWindow::showWindow();
}

void FactoryWindow::on_btnMCUSetup_clicked()
{
    MCUSettingWindow::showWindow();
}

void FactoryWindow::on_btnScreenShot_clicked()
{
    // One bar for the process, kept when the menu goes.
    static QPointer<ScreenShotDialog> s_screenShot;
    // The status bar is the parent, so the dialog does not go with this window. QPointer turns
    // null if the dialog is deleted, and the next press then makes a new one.
    if (!s_screenShot)
        s_screenShot = new ScreenShotDialog(ZovWindowManager::getStatusBar());
    s_screenShot->setVisible(true);
    s_screenShot->raise();
}

// Makes the next press of the camera button read the settings, the decoder and the boot
// environment again.
void FactoryWindow::resetCameraModeCache()
{
    s_cameraLoaded = false;
    s_cameraAhd1080p = false;
    s_cameraMode = 0;
}

// The decoder's attributes are read and written as files, the boot
// environment through fw_printenv/fw_setenv with argument lists.
void FactoryWindow::on_btnCameraType_clicked()
{
    if (!s_cameraLoaded) {
        s_cameraAhd1080p = factorySetting("EnableAHD1080P", 0).toUInt() == 1;
        QFile support(ZovPath(QLatin1String(kCameraDecoder) + QLatin1String("support_max_resolution")));
        if (support.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromLatin1(support.readLine()).remove(QLatin1Char('\n'));
            if (!line.isEmpty()) {
                qCInfo(lcSetting).noquote() << "get dvr support_max_resolution:" + line;
                // Takes the leading digits as a whole: "2" followed by other text counts as 2,
                // while "20" is 20 and does not match. A match can only add the 1080P modes, not
                // withdraw what the factory setting allowed.
                const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(line);
                if (number.hasMatch() && number.captured(1).toInt() == 2)
                    s_cameraAhd1080p = true;
            }
        }
        QByteArray output;
        RunProgram(QStringLiteral("fw_printenv"), { QStringLiteral("carback_camera_mode") }, 5000, &output);
        // The expected line has the form name=value: "carback_camera_mode=3" gives mode 3. With no
        // output or no '=' the mode stays 0, "Auto".
        const QByteArray line = output.split('\n').value(0);
        const int eq = line.indexOf('=');
        if (eq >= 0) {
            const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("^\\s*(\\d+)"))
                                                           .match(QString::fromLatin1(line.mid(eq + 1)));
            s_cameraMode = number.hasMatch() ? number.captured(1).toInt() : 0;
        }
        // Set even when a read failed, so a failure is not retried until resetCameraModeCache is
        // called.
        s_cameraLoaded = true;
    }

    // The position in this list is the stored value, so entries must not be reordered. The 1080P
    // modes are appended as 5 and 6, which leaves 0 to 4 the same on products without them.
    QStringList modes{ QStringLiteral("Auto"), QStringLiteral("CVBS-PAL"), QStringLiteral("CVBS-NTSC"),
                       QStringLiteral("AHD 720P 25FPS"), QStringLiteral("AHD 720P 30FPS") };
    if (s_cameraAhd1080p)
        modes << QStringLiteral("AHD 1080P 25FPS") << QStringLiteral("AHD 1080P 30FPS");
    auto *dialog = new OptionListDialog(this);
    dialog->setObjectName(QStringLiteral("cameraModeDialog"));
    dialog->setSelectTitle(m_ui->btnCameraType->text());
    dialog->setSelectOptions(modes, s_cameraMode);
    // Cancelling changes neither the cached mode nor the boot environment nor the decoder.
    if (dialog->showModel() == 1 && dialog->getSelectedIndex() >= 0) {
        s_cameraMode = dialog->getSelectedIndex();
        // The boot environment is in flash: a write past the limit goes on.
        RunProgram(QStringLiteral("fw_setenv"),
                   { QStringLiteral("carback_camera_mode"), QString::number(s_cameraMode) }, 30000, nullptr,
                   ProgramAtLimit::LeaveRunning);
        // The environment keeps the choice across a restart, while this attribute passes it to the
        // running driver, as "camera_mode 3" and a newline for index 3. A failure here is logged,
        // and the cached mode stays at the new choice.
        QFile dvr(ZovPath(QLatin1String(kCameraDecoder) + QLatin1String("dvr")));
        if (!dvr.open(QIODevice::WriteOnly) || dvr.write(QByteArray("camera_mode ") + QByteArray::number(s_cameraMode) + '\n') < 0)
            qCWarning(lcSetting) << "FactoryWindow: cannot write" << dvr.fileName() << dvr.errorString();
    }
    delete dialog;
}

// The restart is left to the settings window; without one the press does nothing.
void FactoryWindow::on_btnReboot_clicked()
{
    if (SettingWindow *settings = SettingWindow::getInstance())
        settings->onReboot();
}

// The test program gets the screen to itself while it runs.
void FactoryWindow::on_btnLCDTest_clicked()
{
    if (m_lcdTest.state() != QProcess::NotRunning)
        return;
    m_lcdTest.start(QStringLiteral("LCDTest"), { QStringLiteral("-qws") }, QIODevice::ReadWrite);
    // The interface is hidden only after the start is confirmed, within a second at most. A
    // program that cannot start thus leaves the menu on the screen.
    if (!m_lcdTest.waitForStarted(1000)) {
        qCWarning(lcSetting) << "FactoryWindow: LCDTest did not start:" << m_lcdTest.errorString();
        return;
    }
    if (ZovWindowManager *manager = ZovWindowManager::instance())
        manager->setVisible(false);
}

// Also reached when the program crashes, since finished reports that too. It may run during the
// waits in onBackEvent, which shows the interface again itself.
void FactoryWindow::onLCDTestFinished()
{
    if (ZovWindowManager *manager = ZovWindowManager::instance())
        manager->setVisible(true);
}

void FactoryWindow::on_btnCalibration_clicked()
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // Calibration is requested as a notification carrying the MCU and main application ids,
    // instead of through a window of its own. sendEvent returns after delivery, so the event can
    // live on the stack.
    ZovEvent event(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_CALIBRATE_SHOW, 0);
    QCoreApplication::sendEvent(app, &event);
}

// Deletion waits for the event loop, so a slot or event handler of this window can finish first.
// The pointer is cleared now so that a request to show the menu in between makes a new window
// instead of reviving this one.
void FactoryWindow::close()
{
    if (s_factoryWindow == this)
        s_factoryWindow = nullptr;
    deleteLater();
}

// A test program still running is not stopped here; the destructor kills it and restores the
// interface.
void FactoryWindow::onHomeEvent()
{
    close();
}

// Ends a running test program first (terminate, kill after 500 ms); the
// interface is shown again whether or not its end is still reported.
void FactoryWindow::onBackEvent()
{
    if (m_lcdTest.state() != QProcess::NotRunning) {
        m_lcdTest.terminate();
        // Gives the program the chance to exit by itself before it is killed. The two waits can
        // block the interface thread for about a second in total.
        if (!m_lcdTest.waitForFinished(500)) {
            m_lcdTest.kill();
            m_lcdTest.waitForFinished(500);
        }
        if (ZovWindowManager *manager = ZovWindowManager::instance())
            manager->setVisible(true);
    }
    close();
}
