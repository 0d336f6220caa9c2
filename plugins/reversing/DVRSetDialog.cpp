/*
 * Builds the camera settings dialog and moves each choice between its controls, the ini file and
 * the hardware. The constructor sets up and scales the form, fills the view-mode group, reads the
 * display's current picture values and last calls loadUserDVRConfig, which relies on all of these.
 * A picture value is taken from mConfig first, then from the factory setting, then from what the
 * display reported at construction. After that the slots do the work: sliders store a value and
 * set it through the display library, while switches and view modes are stored and sent out as
 * events.
 */
#include "DVRSetDialog.h"

#include "FileSystemService.h"
#include "Ui_DVRSetDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"
#include "vyrapi.h"

#include <QDebug>

#include <cmath>

namespace {

const int kHondaCanType = 7;

// Factory switch defaults, read once per process.
int factorySwitch(const char *key)
{
    // Only the number 1 means on, so a setting of 2 gives 0 just as a missing one does.
    return ZovApplication::instance()->getFactorySetting(QLatin1String(key), 0).toInt() == 1 ? 1 : 0;
}

int factoryRadarDefault()
{
    static const int value = factorySwitch("EnableRadar");
    return value;
}

int factoryTrackDefault()
{
    static const int value = factorySwitch("EnableTrack");
    return value;
}

} // namespace

DVRSetDialog::DVRSetDialog(int handle, QWidget *parent)
    : ZovDialog(parent, true)
    , mDvrHandle(handle)
    , ui(new Ui_DVRSetDialog)
{
    ui->setupUi(this);

    const float scale = getUIScaleWith800x480();
    // 450 by 330 is the size the form is drawn at; a scale of 1.5 gives 675 by 495.
    resize(int(std::lround(scale * 450)), int(std::lround(scale * 330)));
    setUILayoutMarginsAndSpaceScale(ui->verticalLayout, scale);
    // The casts give the braced list a single element type, which labels and check boxes would not
    // yield by themselves.
    for (QWidget *w : { static_cast<QWidget *>(ui->labLight), static_cast<QWidget *>(ui->labDbd),
                        static_cast<QWidget *>(ui->labBhd), static_cast<QWidget *>(ui->chkRadar),
                        static_cast<QWidget *>(ui->chkTrack), static_cast<QWidget *>(ui->labRadar),
                        static_cast<QWidget *>(ui->labTrack) })
        setUIScaleSize(w, scale);
    // The form sets no width for these sliders and buttons, so only their height is scaled and the
    // layout shares out the width.
    for (QWidget *w : { static_cast<QWidget *>(ui->sliderBrightness), static_cast<QWidget *>(ui->sliderContrast),
                        static_cast<QWidget *>(ui->sliderSaturation), static_cast<QWidget *>(ui->btnClose),
                        static_cast<QWidget *>(ui->btnDefault) })
        setUIScaleHeight(w, scale);

    ZovApplication *app = ZovApplication::instance();
    const int canType = app->getTag(APP_TAG_CAN_TYPE, 0).toInt();
    if (canType == kHondaCanType) {
        // With any other CanSubType the group stays empty, so loadUserDVRConfig finds no button
        // and sends no view mode.
        if (app->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt() == 0) {
            QPushButton *buttons[3] = { ui->btnViewMode1, ui->btnViewMode2, ui->btnViewMode3 };
            for (int id = 0; id < 3; ++id) {
                setUIScaleSize(buttons[id], scale);
                // The id is the index 0 to 2; it is also what gets stored as "ViewMode" and sent
                // in the event.
                mViewModeGroup.addButton(buttons[id], id);
            }
            connect(&mViewModeGroup, SIGNAL(buttonClicked(int)), this, SLOT(onBtnViewModeClicked(int)));
        }
    } else {
        // loadUserDVRConfig tests the enabled flag, not visibility, because the dialog itself is
        // not shown yet at that point.
        ui->widgetViewMode->setEnabled(false);
        ui->widgetViewMode->hide();
    }

    // The shared sheets are appended, so the form's own rules by object name stay in force.
    setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet() + app->getDefaultCheckBoxStyleSheet());

    // Read before loadUserDVRConfig sets the user's values; afterwards the display would report
    // those, and the fallback for "Default" would be lost.
    mDefaultBrightness = quint8(VYRAPI_DVR_GET_BRIGHTNESS(mDvrHandle));
    mDefaultContrast = quint8(VYRAPI_DVR_GET_CONTRAST(mDvrHandle));
    mDefaultSaturation = quint8(VYRAPI_DVR_GET_SATURATION(mDvrHandle));

    loadUserDVRConfig();
}

DVRSetDialog::~DVRSetDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// show() and hide() end up here too, so the signal goes out on every such call, even if the
// visibility stays the same.
void DVRSetDialog::setVisible(bool visible)
{
    ZovDialog::setVisible(visible);
    qDebug() << "DVRSetDialog visibale change:" << (visible ? "true" : "false");
    emit dlgVisibleChange(visible);
}

// Fills all three outputs, using the display's own value where a factory setting is missing. The
// casts keep the low byte, so 300 would become 44.
void DVRSetDialog::factoryPicture(quint8 *brightness, quint8 *contrast, quint8 *saturation)
{
    ZovApplication *app = ZovApplication::instance();
    *brightness = quint8(app->getFactorySetting(QStringLiteral("DVRBrightness"), mDefaultBrightness).toUInt());
    *contrast = quint8(app->getFactorySetting(QStringLiteral("DVRContrast"), mDefaultContrast).toUInt());
    *saturation = quint8(app->getFactorySetting(QStringLiteral("DVRSaturation"), mDefaultSaturation).toUInt());
}

void DVRSetDialog::loadUserDVRConfig()
{
    mConfig.loadConfig(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("DVRConfig.ini")));
    mConfig.setAutoSaveType(3);

    quint8 brightness, contrast, saturation;
    factoryPicture(&brightness, &contrast, &saturation);
    // The factory value serves as the default here, so a key the user never changed keeps
    // following the factory setting.
    brightness = quint8(mConfig.value(QStringLiteral("DVRBrightness"), brightness).toUInt());
    contrast = quint8(mConfig.value(QStringLiteral("DVRContrast"), contrast).toUInt());
    saturation = quint8(mConfig.value(QStringLiteral("DVRSaturation"), saturation).toUInt());

    // The CAN box gets the view mode at every start.
    const int viewMode = mConfig.value(QStringLiteral("ViewMode"), 1).toInt();
    if (ui->widgetViewMode->isEnabled()) {
        // The default 1 is the second button. An id outside 0 to 2 finds no button, and then
        // nothing is sent.
        if (QAbstractButton *button = mViewModeGroup.button(viewMode)) {
            button->setChecked(true);
            // setChecked emits no clicked signal, so the slot is called directly to send the mode.
            onBtnViewModeClicked(viewMode);
        }
    }

    // Unblocked, setValue would run the valueChanged slots, which store and apply the slider's
    // clamped value. The range starts at 32, so a stored 20 would be overwritten with 32.
    for (QSlider *slider : { static_cast<QSlider *>(ui->sliderBrightness),
                             static_cast<QSlider *>(ui->sliderContrast),
                             static_cast<QSlider *>(ui->sliderSaturation) })
        slider->blockSignals(true);
    ui->sliderBrightness->setValue(brightness);
    ui->sliderContrast->setValue(contrast);
    ui->sliderSaturation->setValue(saturation);
    for (QSlider *slider : { static_cast<QSlider *>(ui->sliderBrightness),
                             static_cast<QSlider *>(ui->sliderContrast),
                             static_cast<QSlider *>(ui->sliderSaturation) })
        slider->blockSignals(false);

    if (ZovApplication::isBoxProduct()) {
        ui->widgetSettings->hide();
    } else {
        const bool radar = isRadarEnable();
        ui->chkRadar->setChecked(radar);
        // setChecked does not trigger the clicked slot, so the state is sent here, without writing
        // a factory default into the user's file.
        sendSwitch(APP_NOTIFY_DRIVER_RADAR, radar);
        const bool track = isTrackEnable();
        ui->chkTrack->setChecked(track);
        sendSwitch(APP_NOTIFY_DRIVER_TRACK, track);
    }

    // The stored values, not the slider's clamped ones.
    VYRAPI_DVR_SET_BRIGHTNESS(mDvrHandle, brightness);
    VYRAPI_DVR_SET_CONTRAST(mDvrHandle, contrast);
    VYRAPI_DVR_SET_SATURATION(mDvrHandle, saturation);
}

// Signals stay live here, so a slider that moves stores and applies its new value through its
// slot. The switches and the view mode are not reset.
void DVRSetDialog::resetDVRConfig()
{
    quint8 brightness, contrast, saturation;
    factoryPicture(&brightness, &contrast, &saturation);
    ui->sliderBrightness->setValue(brightness);
    ui->sliderContrast->setValue(contrast);
    ui->sliderSaturation->setValue(saturation);
}

// The user's stored choice wins over the factory default, and only 1 counts as on.
bool DVRSetDialog::isRadarEnable()
{
    return mConfig.value(QStringLiteral("EnableRadar"), factoryRadarDefault()).toInt() == 1;
}

bool DVRSetDialog::isTrackEnable()
{
    return mConfig.value(QStringLiteral("EnableTrack"), factoryTrackDefault()).toInt() == 1;
}

void DVRSetDialog::setRadarEnable(bool enable)
{
    // The check box is not moved here; after a click it already shows the new state.
    mConfig.setValue(QStringLiteral("EnableRadar"), enable ? 1 : 0);
    sendSwitch(APP_NOTIFY_DRIVER_RADAR, enable);
}

void DVRSetDialog::setTrackEnable(bool enable)
{
    mConfig.setValue(QStringLiteral("EnableTrack"), enable ? 1 : 0);
    sendSwitch(APP_NOTIFY_DRIVER_TRACK, enable);
}

// The switches go to the reversing window, which hands them to the driver.
void DVRSetDialog::sendSwitch(quint64 code, bool on)
{
    ZovEvent event(APP_ID_BACKSIGHT, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, on ? 1 : 0);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void DVRSetDialog::on_btnDefault_clicked()
{
    resetDVRConfig();
}

void DVRSetDialog::on_btnClose_clicked()
{
    // Only hides the dialog; the object and its settings remain for the next time it is shown.
    setVisible(false);
}

void DVRSetDialog::onBtnViewModeClicked(int id)
{
    ZovEvent event(APP_ID_BACKSIGHT, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_DVR_VIEW_MODE, quint64(qint64(id)));
    ZovApplication::instance()->dispatchZovEvent(&event);
    mConfig.setValue(QStringLiteral("ViewMode"), id);
}

void DVRSetDialog::on_sliderBrightness_valueChanged(int value)
{
    // The mask keeps the stored number within the one byte that loadUserDVRConfig reads back.
    // Slider values of 32 to 219 pass unchanged.
    mConfig.setValue(QStringLiteral("DVRBrightness"), value & 0xFF);
    VYRAPI_DVR_SET_BRIGHTNESS(mDvrHandle, value);
}

void DVRSetDialog::on_sliderContrast_valueChanged(int value)
{
    mConfig.setValue(QStringLiteral("DVRContrast"), value & 0xFF);
    VYRAPI_DVR_SET_CONTRAST(mDvrHandle, value);
}

void DVRSetDialog::on_sliderSaturation_valueChanged(int value)
{
    mConfig.setValue(QStringLiteral("DVRSaturation"), value & 0xFF);
    VYRAPI_DVR_SET_SATURATION(mDvrHandle, value);
}

void DVRSetDialog::on_chkRadar_clicked(bool checked)
{
    setRadarEnable(checked);
}

void DVRSetDialog::on_chkTrack_clicked(bool checked)
{
    setTrackEnable(checked);
}

// Camera selection: the form has no control for it.
void DVRSetDialog::on_pushButton_clicked()
{
    // Hiding first means dlgVisibleChange(false) goes out before the request for the other dialog.
    setVisible(false);
    emit showCameraConfigDlg();
}
