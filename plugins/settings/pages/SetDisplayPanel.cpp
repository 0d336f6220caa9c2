/*
 * Shows the backlight and picture sliders and passes each change straight to the settings window,
 * keeping no copy of the values itself. The constructor reads the factory settings once and hides
 * what they turn off; the values follow after the first paint in onFirstPaintEvent, and
 * updateUiValues later brings the backlight levels up to date. Loading runs with slider signals
 * blocked, so only user moves and the default button reach the valueChanged handlers. When the
 * forced automatic backlight is in mode 2, one slider serves both levels and isNight decides which
 * of them it edits.
 */
#include "SetDisplayPanel.h"

#include "SettingFactory.h"
#include "SettingWindow.h"
#include "Ui_SetDisplayPanel.h"

#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QResizeEvent>

namespace {

// The blocker puts the earlier signal state back when it leaves scope. The slider still repaints,
// since only its signals are held back, not the move itself.
void setBlocked(QSlider *slider, int value)
{
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
}

} // namespace

SetDisplayPanel::SetDisplayPanel(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_SetDisplayPanel)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. Scale of the toggle.
    const float s = getUIScaleWith800x480();
    setUIScaleSize(ui->chkTabSel, s);

    // 3, 4. Which tabs: without backlight control only the picture, without
    // picture settings only the backlight (which wins when both are off).
    m_backLightEnabled = SettingWindow::getInstance() && SettingWindow::getInstance()->isEnableBackLight();
    if (!m_backLightEnabled) {
        ui->tabWidget->setCurrentIndex(1);
        ui->chkTabSel->hide();
    }
    // Only the value 1 turns the picture tab on; 0, 2 or a text that is no number counts as off.
    m_displayColorEnabled = settingFactory("EnableDisplayColor", 1).toUInt() == 1;
    if (!m_displayColorEnabled) {
        ui->tabWidget->setCurrentIndex(0);
        ui->chkTabSel->hide();
    }

    // 5. The store and services.
    m_settingWindow = SettingWindow::getInstance();

    // 6, 7. Forced automatic backlight; mode 2 and a hidden night level
    // leave one slider, titled "Backlight".
    m_forceAutoBacklight = settingFactory("ForceAutoBacklight", 0).toUInt();
    if (m_forceAutoBacklight != 0)
        ui->chkAutoBacklight->hide();
    const unsigned hideNight = settingFactory("HideNightBackLight", 0).toUInt();
    // The hidden state set here is read again later: retranslateUi uses it to tell whether the
    // title must be replaced.
    if (m_forceAutoBacklight == 2 || hideNight == 1) {
        ui->labelNightBacklight->hide();
        ui->sliderNightBackLight->hide();
        ui->labDayBacklight->setText(Ui_SetDisplayPanel::tr("Backlight"));
    }

    // 8. Sizes.
    for (QSlider *slider : { static_cast<QSlider *>(ui->sliderDayBackLight),
                             static_cast<QSlider *>(ui->sliderNightBackLight),
                             static_cast<QSlider *>(ui->sliderBrightness),
                             static_cast<QSlider *>(ui->sliderContrast),
                             static_cast<QSlider *>(ui->sliderSaturation) })
        slider->setMinimumWidth(int(200 * s));
    setUIScaleSize(ui->btnDisplayDefault, s);
    setUILayoutMarginsAndSpaceScale(ui->vLayoutColor, s);
    setUILayoutMarginsAndSpaceScale(ui->vLayoutBacklight, s);

    // 9. Values after the first paint.
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstPaintEvent()));
}

SetDisplayPanel::~SetDisplayPanel()
{
    delete ui;
}

bool SetDisplayPanel::isNight() const
{
    // Night means the headlight bit is set in the application state tag; without an application
    // object it counts as day.
    ZovApplication *app = ZovApplication::instance();
    return app && (app->getTag(APP_TAG_APP_STATE, 0).toULongLong() & APP_STATE_HEADLIGHT);
}

// Filling the page applies nothing: every slider is set with its signals
// blocked.
void SetDisplayPanel::onFirstPaintEvent()
{
    if (!m_settingWindow)
        return;
    if (m_backLightEnabled) {
        ui->tabWidget->setCurrentIndex(0);
        setBlocked(ui->sliderDayBackLight,
                   m_settingWindow->getSettingValue(QStringLiteral("DayBackLight"), 100).toInt());
        setBlocked(ui->sliderNightBackLight,
                   m_settingWindow->getSettingValue(QStringLiteral("NightBackLight"), 30).toInt());
        // isHidden is true only for a widget hidden by hand, so the test still works while the
        // page itself is not visible. setChecked emits no clicked signal, hence nothing is written
        // back to the store here.
        if (!ui->chkAutoBacklight->isHidden())
            ui->chkAutoBacklight->setChecked(
                    m_settingWindow->getSettingValue(QStringLiteral("AutoBacklight"), false).toBool());
    }
    if (m_displayColorEnabled) {
        setBlocked(ui->sliderBrightness, m_settingWindow->getBrightnessValue());
        setBlocked(ui->sliderContrast, m_settingWindow->getContrastValue());
        setBlocked(ui->sliderSaturation, m_settingWindow->getSaturationValue());
    }
}

void SetDisplayPanel::updateUiValues()
{
    if (!m_settingWindow)
        return;
    // With 100 stored for day and 30 for night, mode 2 shows 30 while the headlight is on and 100
    // otherwise. In the other modes both sliders are set, even if the night one is hidden.
    const int day = m_settingWindow->getSettingValue(QStringLiteral("DayBackLight"), 100).toInt();
    const int night = m_settingWindow->getSettingValue(QStringLiteral("NightBackLight"), 30).toInt();
    if (m_forceAutoBacklight == 2) {
        // The one slider shows the level of the current state.
        setBlocked(ui->sliderDayBackLight, isNight() ? night : day);
    } else {
        setBlocked(ui->sliderDayBackLight, day);
        setBlocked(ui->sliderNightBackLight, night);
    }
}

// User actions ---------------------------------------------------------------

void SetDisplayPanel::on_sliderDayBackLight_valueChanged(int value)
{
    if (!m_settingWindow)
        return;
    // Must choose the level by the same test as updateUiValues; otherwise a move would overwrite
    // the level the slider is not showing.
    if (m_forceAutoBacklight == 2 && isNight())
        m_settingWindow->setNightBackLightValue(value);
    else
        m_settingWindow->setDayBackLightValue(value);
}

void SetDisplayPanel::on_sliderNightBackLight_valueChanged(int value)
{
    if (m_settingWindow)
        m_settingWindow->setNightBackLightValue(value);
}

void SetDisplayPanel::on_sliderBrightness_valueChanged(int value)
{
    if (m_settingWindow)
        m_settingWindow->setBrightnessValue(value);
}

void SetDisplayPanel::on_sliderContrast_valueChanged(int value)
{
    if (m_settingWindow)
        m_settingWindow->setContrastValue(value);
}

void SetDisplayPanel::on_sliderSaturation_valueChanged(int value)
{
    if (m_settingWindow)
        m_settingWindow->setSaturationValue(value);
}

void SetDisplayPanel::on_chkAutoBacklight_clicked(bool checked)
{
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("AutoBacklight"), checked);
}

void SetDisplayPanel::on_chkTabSel_clicked()
{
    // Tab 0 holds the backlight, tab 1 the picture settings.
    ui->tabWidget->setCurrentIndex(ui->chkTabSel->isChecked() ? 1 : 0);
}

void SetDisplayPanel::on_btnDisplayDefault_clicked()
{
    if (!m_settingWindow)
        return;
    m_settingWindow->resetDisplayParams();
    // Not blocked: a slider that moves applies the same value once more.
    ui->sliderBrightness->setValue(m_settingWindow->getBrightnessValue());
    ui->sliderContrast->setValue(m_settingWindow->getContrastValue());
    ui->sliderSaturation->setValue(m_settingWindow->getSaturationValue());
}

// Layout ---------------------------------------------------------------------

void SetDisplayPanel::retranslateUi()
{
    ui->retranslateUi(this);
    // The form's own translation may have just put its text back into the title, so the
    // single-slider title is set again.
    if (ui->sliderNightBackLight->isHidden())
        ui->labDayBacklight->setText(Ui_SetDisplayPanel::tr("Backlight"));
}

void SetDisplayPanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->horizontalLayoutWidget_2->resize(event->size());
    // Each tab's rows fill the tab page.
    ui->layoutMain->activate();
    // The activate call applies a pending layout at once; without it the tab widget could still
    // have its old size here and the rows would be fitted to that.
    const QSize tabSize = ui->tabWidget->size();
    ui->verticalLayoutWidget_2->resize(tabSize);
    ui->verticalLayoutWidget_3->resize(tabSize);
    // The page starts at the left edge of the page area, its right edge kept.
    if (x() != 0)
        setGeometry(0, y(), width() + x(), height());
}
