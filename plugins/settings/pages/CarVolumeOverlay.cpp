/*
 * Shows a channel's volume in one shared pop-up near the bottom of the screen. showVolumeOverlay()
 * makes the instance if needed, sets icon and level, and only then makes it visible, so old values
 * do not appear first. Later calls update the visible pop-up in place and set its hide time anew.
 */
#include "CarVolumeOverlay.h"

#include "../SettingWindow.h"
#include "Ui_CarVolumeOverlay.h"

#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QStyle>

namespace {

// Set by the constructor and cleared by the destructor, so the static methods can test it for an
// existing pop-up.
CarVolumeOverlay *s_overlay = nullptr;

// The first time is set at construction, the second by each update that finds the pop-up already
// visible.
const unsigned long kShowMs = 2000;
const unsigned long kUpdateMs = 3000;

// The names serve as style-sheet selectors for the pictures, so renaming one here needs the same
// change in the style.
const char *iconName(int type)
{
    switch (type) {
    case 1:
        return "iconVolumeNavi";
    case 2:
        return "iconVolumeMic";
    case 3:
        return "iconVolumeCall";
    case 4:
        return "iconVolumeMedia";
    default:
        return "iconVolumeDefault";
    }
}

} // namespace

CarVolumeOverlay::CarVolumeOverlay(QWidget *parent)
    : ZovDialog(parent, false)
    , ui(new Ui_CarVolumeOverlay)
{
    ui->setupUi(this);
    ZovApplication *app = ZovApplication::instance();
    setStyleSheet(styleSheet() + (app ? app->getDefaultSliderStyleSheet() : QString()));

    const float scale = getUIScaleWith800x480();
    QSize scaled = getUIScaleSize(size(), scale);
    // Keeps the pop-up at least 32 pixels high when the scale is small.
    scaled.setHeight(qMax(scaled.height(), 32));
    resize(scaled);
    setUIScaleSize(ui->iconVolume, scale);
    setUIScaleHeight(ui->progressVolume, scale);
    setUILayoutMarginsAndSpaceScale(ui->horizontalLayout, scale);
    setLayout(ui->horizontalLayout);

    // Centred, 30 scaled pixels above the bottom edge.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const QSize screen = ZovApplication::getAppWindowSize();
    // On an 800x480 window at scale 1, a pop-up of 300x60 goes to x 250 and y 480 - 30 - 60 = 390.
    move((screen.width() - width()) / 2, int(float(screen.height()) - 30 * scale - float(height())));

    setHideOnClickOutside(true);
    setAutoHideTime(kShowMs, true);
    s_overlay = this;
}

CarVolumeOverlay::~CarVolumeOverlay()
{
    if (s_overlay == this)
        s_overlay = nullptr;
    delete ui;
}

void CarVolumeOverlay::showVolumeOverlay(int type, int volume, int maximum)
{
    // The result of new is not kept here because the constructor registers itself in s_overlay.
    if (!s_overlay)
        new CarVolumeOverlay;
    s_overlay->setChannelType(type);
    s_overlay->updateVolumeDatas(volume, maximum);
    if (!s_overlay->isVisible()) {
        s_overlay->setVisible(true);
        s_overlay->raise();
    }
}

void CarVolumeOverlay::hideVolumeOverlay()
{
    if (s_overlay)
        s_overlay->setVisible(false);
}

void CarVolumeOverlay::setChannelType(int type)
{
    QPushButton *icon = ui->iconVolume;
    icon->setObjectName(QLatin1String(iconName(type)));
    // Only the plain speaker reads the mute setting; without a settings window it shows as not
    // muted.
    if (type < 1 || type > 4) {
        SettingWindow *window = SettingWindow::getInstance();
        icon->setChecked(window && window->getSettingValue(QStringLiteral("Mute"), false).toBool());
    }
    // The rule for the new name takes effect only when the style is applied
    // again.
    icon->setStyleSheet(icon->styleSheet());
    icon->style()->unpolish(icon);
    icon->style()->polish(icon);
    icon->update();
}

void CarVolumeOverlay::updateVolumeDatas(int volume, int maximum)
{
    ui->progressVolume->blockSignals(true);
    // A bar of range 0..0 turns into a busy indicator, and a value past the
    // end is not taken: a box that gives no maximum fills the bar instead.
    ui->progressVolume->setRange(0, qMax(maximum, qMax(volume, 1)));
    // Set after the range, since a progress bar ignores values outside it. Volume 12 with maximum
    // 40 gives 12 of 40; with maximum 0 the range becomes 0..12 and the bar is full.
    ui->progressVolume->setValue(volume);
    ui->progressVolume->blockSignals(false);
    ui->labVolume->setText(QString::number(volume));
    if (isVisible())
        setAutoHideTime(kUpdateMs, false);
}

void CarVolumeOverlay::on_btnVolDown_clicked()
{
}

void CarVolumeOverlay::on_btnVolUp_clicked()
{
}

void CarVolumeOverlay::on_iconVolume_clicked(bool)
{
}

void CarVolumeOverlay::on_volumeSlider_valueChanged(int)
{
}
