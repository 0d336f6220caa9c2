/*
 * Shows and changes volume and mute values that live in the settings window, not here. User input
 * goes out to that window as a key press, a mute setting or a slider value, and
 * updateVolumeDatas() reads the stored values back into the widgets. The window pointer is shared
 * by the whole file, is fetched when a pop-up is constructed, and nothing is forwarded while it is
 * null.
 */
#include "VolumeOverlay.h"

#include "../SettingWindow.h"
#include "Ui_VolumeOverlay.h"

#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QKeyEvent>

namespace {

SettingWindow *s_settingWindow = nullptr;

const unsigned long kAutoHideMs = 3000;

} // namespace

VolumeOverlay::VolumeOverlay(QWidget *parent)
    : ZovDialog(parent, false)
    , ui(new Ui_VolumeOverlay)
{
    ui->setupUi(this);
    ZovApplication *app = ZovApplication::instance();
    setStyleSheet(styleSheet() + (app ? app->getDefaultSliderStyleSheet() : QString()));

    const float scale = getUIScaleWith800x480();
    QSize scaled = getUIScaleSize(size(), scale);
    // A scaled height of 30 becomes 48, while one of 60 is kept.
    scaled.setHeight(qMax(scaled.height(), 48));
    resize(scaled);
    setUIScaleSize(ui->btnVolDown, scale);
    setUIScaleSize(ui->btnVolUp, scale);
    setUIScaleSize(ui->iconVolume, scale);
    setUILayoutMarginsAndSpaceScale(ui->horizontalLayout, scale);
    setLayout(ui->horizontalLayout);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const QSize screen = ZovApplication::getAppWindowSize();
    // Centring uses the scaled width, so resize() has to come first: a 400 pixel pop-up on a 1024
    // pixel screen starts at x = 312.
    move((screen.width() - width()) / 2, 100);

    s_settingWindow = SettingWindow::getInstance();
    ui->volumeSlider->setMaximum(
            s_settingWindow ? s_settingWindow->getSoundMaxValue(QStringLiteral("Volume"), 32).toInt() : 32);

    setHideOnClickOutside(true);
    setAutoHideTime(kAutoHideMs, false);
}

VolumeOverlay::~VolumeOverlay()
{
    delete ui;
}

void VolumeOverlay::showVolumeOverlay()
{
    updateVolumeDatas();
    if (isVisible())
        return;
    setVisible(true);
    raise();
    // The restart in updateVolumeDatas() is skipped for a hidden pop-up, so the first showing has
    // to start the countdown itself.
    setAutoHideTime(kAutoHideMs, false);
}

void VolumeOverlay::updateVolumeDatas()
{
    if (!s_settingWindow)
        return;
    const int volume = s_settingWindow->getSettingValue(QStringLiteral("Volume"), 20).toInt();
    // With signals on, setValue() would run on_volumeSlider_valueChanged() and send the value just
    // read back to the settings window as if the user had moved the slider. The label is therefore
    // set separately below.
    ui->volumeSlider->blockSignals(true);
    ui->volumeSlider->setValue(volume);
    ui->volumeSlider->blockSignals(false);
    ui->labVolume->setText(QString::number(volume));
    // A checked icon stands for sound on, the inverse of the setting; on_iconVolume_clicked()
    // inverts it in the same way.
    ui->iconVolume->setChecked(!s_settingWindow->getSettingValue(QStringLiteral("Mute"), false).toBool());
    if (isVisible())
        setAutoHideTime(kAutoHideMs, false);
}

void VolumeOverlay::on_btnVolDown_clicked()
{
    sendVolumeKey(Qt::Key_VolumeDown);
}

void VolumeOverlay::on_btnVolUp_clicked()
{
    sendVolumeKey(Qt::Key_VolumeUp);
}

void VolumeOverlay::on_iconVolume_clicked(bool checked)
{
    if (!s_settingWindow)
        return;
    s_settingWindow->setSettingValue(QStringLiteral("Mute"), !checked);
    s_settingWindow->updateCommonPanelDatas();
}

void VolumeOverlay::on_volumeSlider_valueChanged(int value)
{
    ui->labVolume->setText(QString::number(value));
    if (s_settingWindow)
        s_settingWindow->setVolume(value, true);
    setAutoHideTime(kAutoHideMs, false);
}

// The settings window's key handler steps the volume and refreshes the
// pop-up, as for the unit's own volume keys.
void VolumeOverlay::sendVolumeKey(int key)
{
    if (!s_settingWindow)
        return;
    // The event lives on the stack and is delivered by a direct call; a posted event would have to
    // be on the heap, because Qt's queue deletes it.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    s_settingWindow->keyPressEvent(&event);
}
