// The grid launcher's own part of the window: one page of fixed image
// buttons in one of two forms, chosen by the window height, and the
// multi-purpose button (key learning or vehicle information).
#include "LauncherWindow.h"

#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr unsigned kCanTypeRaise = 3;
constexpr unsigned kCanTypeVehicleInfo = 7;

unsigned canType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_CAN_TYPE, 0).toUInt() : 0;
}

unsigned canSubType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt() : 0;
}

// Moves the form's main layout onto the central widget and the page row into
// a plain widget that becomes the scroll area's content.
void installLayouts(QWidget *central, QVBoxLayout *layoutMain, int topMargin,
                    QScrollArea *scrollArea, QHBoxLayout *layoutList)
{
    QMargins margins = layoutMain->contentsMargins();
    margins.setTop(topMargin);
    layoutMain->setContentsMargins(margins);
    central->setLayout(layoutMain);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("layoutListWidget"));
    content->setLayout(layoutList);
    scrollArea->setWidget(content);
    // The screen background shows between the tiles.
    content->setAutoFillBackground(false);
    scrollArea->viewport()->setAutoFillBackground(false);
}

// The 1280x480 form's tiles, spacings, margins and area height by the factor.
void scaleForm(Ui_LauncherWindow_1280x480 *form, float scale)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             form->btnCarLife, form->btnBluetooth, form->btnCarPlay, form->btnSetting, form->btnMusic,
             form->btnRadio, form->btnDoziDeve, form->btnPhoto, form->btnMirroring, form->btnVideo,
             form->btnAVin })
        setUIScaleSize(w, scale);
    for (QLayout *l : std::initializer_list<QLayout *>{
             form->horizontalLayout, form->verticalLayout_7, form->verticalLayout, form->verticalLayout_5,
             form->verticalLayout_8, form->verticalLayout_2, form->verticalLayout_3 })
        setUILayoutSpaceScale(l, scale);
    setUILayoutMarginsAndSpaceScale(form->layoutMain, scale);
    form->scrollArea->setMinimumSize(getUIScaleSize(form->scrollArea->minimumSize(), scale));
}

} // namespace

void LauncherWindow::buildForm()
{
    const QSize size = ZovApplication::getAppWindowSize();
    const unsigned type = canType();
    const unsigned subType = canSubType();
    const bool vehicleButton = type == kCanTypeVehicleInfo || (type == kCanTypeRaise && subType == 1);

    QPushButton *multiPurpose = nullptr;
    if (size.height() >= 720) {
        ui = new Ui_LauncherWindow;
        ui->setupUi(this);
        multiPurpose = ui->btnDoziDeve;
    } else {
        ui_1280x480 = new Ui_LauncherWindow_1280x480;
        ui_1280x480->setupUi(this);
        multiPurpose = ui_1280x480->btnDoziDeve;
    }
    if (vehicleButton)
        multiPurpose->setObjectName(QStringLiteral("btnCarInfos"));

    resize(size);
    const int statusBar = ZovWindowManager::getStatusBarHeight();
    if (ui) {
        installLayouts(ui->centralWidget, ui->layoutMain, statusBar + 40, ui->scrollArea,
                       ui->layoutList);
    } else {
        // The smallest screens get the form at the 800x480 picture's scale.
        const float scale = ZovApplication::getMostSimilarSRCCode() == SRC_400x240
            ? getUIScaleWith800x480() : 1.0f;
        if (scale < 1.0f)
            scaleForm(ui_1280x480, scale);
        installLayouts(ui_1280x480->centralWidget, ui_1280x480->layoutMain, statusBar + int(50 * scale),
                       ui_1280x480->scrollArea, ui_1280x480->layoutList);
        // Screens narrower than the page scroll it with the horizontal bar;
        // the area grows by the bar so that the tiles stay whole.
        QScrollArea *scroll = ui_1280x480->scrollArea;
        scroll->setMinimumHeight(scroll->minimumHeight()
                                 + scroll->horizontalScrollBar()->sizeHint().height());
    }
    // A renamed button takes the images of its new name.
    QWidget *central = centralWidget();
    central->setStyleSheet(central->styleSheet());
}

// Named "btnCarInfos" by the CAN configuration: the vehicle information
// (the CAN plugin's first sub-app on Raise boxes of sub-type 1); otherwise
// the steering-wheel key learning of the settings.
void LauncherWindow::on_btnDoziDeve_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_app)
        return;
    if (button->objectName() == QLatin1String("btnCarInfos")) {
        const AppIdDefine target = canType() == kCanTypeRaise && canSubType() == 1
            ? AppIdDefine(APP_ID_CAN_SUB_FIRST)
            : AppIdDefine(APP_ID_VEHICLE_INFO);
        ZovEvent event(APP_ID_MAIN, target, ZOV_EVENT_SHOW_APP);
        QCoreApplication::sendEvent(m_app, &event);
        return;
    }
    ZovEvent event(APP_ID_LAUNCHER, APP_ID_SETTING, ZOV_EVENT_SETTING);
    event.setParams(ZOV_SETTING_SWC_LEARN, 0);
    QCoreApplication::sendEvent(m_app, &event);
}

void LauncherWindow::updatePageIndicate()
{
}

void LauncherWindow::updateBackLightModeBtn()
{
}

void LauncherWindow::retranslateUi()
{
}

void LauncherWindow::onUpdatePlayState(uint fromApp, int state)
{
    Q_UNUSED(fromApp)
    Q_UNUSED(state)
}

void LauncherWindow::onUpdatePlayMediaName(uint fromApp, const QString &name, const QString &art)
{
    Q_UNUSED(fromApp)
    Q_UNUSED(name)
    Q_UNUSED(art)
}

void LauncherWindow::onUpdateTime()
{
}

void LauncherWindow::onModeAppChange(uint to, uint from)
{
    Q_UNUSED(to)
    Q_UNUSED(from)
}
