/*
 * Lets the user change the volume, the navigation volume and several switches. The constructor
 * only decides which rows show and scales them; the values are loaded by onFirstPaintEvent, and
 * the volumes and mute are read again whenever the page is shown. In the other direction, each
 * user action goes to the SettingWindow, to an application tag, to another program part as an
 * event, or to several of these. Loading must not look like a user action, so sliders are filled
 * with their signals blocked and the check boxes are handled on clicked, which setChecked does not
 * emit.
 */
#include "SetCommonPanel.h"

#include "SettingFactory.h"
#include "SettingWindow.h"
#include "Ui_SetCommonPanel.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>

namespace {

// Notices of this page: the soft volume of a channel to the main program,
// the driving-video switch to the video player.
const quint64 kNotifySoftVolume = 0x5030;
const quint64 kNotifyHandBreakVideo = 0x5011;
// Soft-volume channel 1 (navigation) in the notice's second byte.
const quint64 kNaviChannel = 0x100;

const AppTagId kTagHandBreakVideo = AppTagId(0x11007);
const AppTagId kTagAutoStartCarLink = AppTagId(0x11008);
const AppTagId kTagVolumeWithSpeed = AppTagId(0x11010);

QVariant tag(AppTagId id, const QVariant &defaultValue)
{
    // Without an application object the default stands in for the tag.
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(id, defaultValue) : defaultValue;
}

void publishTag(AppTagId id, const QVariant &value)
{
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(id, value);
}

void hideLayoutWidgets(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget() and are passed over, so only widgets placed
        // directly in the layout are hidden.
        if (QWidget *widget = layout->itemAt(i)->widget())
            widget->hide();
    }
}

} // namespace

SetCommonPanel::SetCommonPanel(QWidget *parent)
    : ZovPanel(parent)
    , m_settingWindow(SettingWindow::getInstance())
    , ui(new Ui_SetCommonPanel)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. Rows of the product: the navigation volume is for box products,
    // which have no beep, mute or video switch here.
    if (ZovApplication::isBoxProduct()) {
        // These rows are hidden explicitly, so showing the page later does not bring them back.
        ui->chkBeep->hide();
        ui->chkHandBreakVideo->hide();
        ui->chkMute->hide();
    } else {
        hideLayoutWidgets(ui->layoutVolumeNavi);
        // Only the value 1 keeps the mute switch; a missing setting counts as 1.
        if (settingFactory("EnableSettingMute", 1).toInt() != 1)
            ui->chkMute->hide();
    }

    // 3. No phone link at all: no automatic start.
    if (settingFactory("IphoneLinkType", 1).toInt() == 0 && settingFactory("AndroidLinkType", 1).toInt() == 0
        && settingFactory("EnableECLink", 0).toInt() == 0)
        ui->chkAutoLinkApp->hide();

    // 4. Scale.
    const float s = getUIScaleWith800x480();
    ui->verticalLayout->setSpacing(int(float(ui->verticalLayout->spacing()) * s));
    setUILayoutMarginsScale(ui->verticalLayout, s);
    // Read once before the loop, because the loop overwrites this minimum; reading it inside would
    // scale the width a second time.
    const int sliderWidth = int(float(ui->sliderVolume->minimumWidth()) * s);
    for (QZovSlider *slider : { ui->sliderVolume, ui->sliderVolumeNavi }) {
        // Equal minimum and maximum fix the width, so the layout cannot stretch the sliders.
        slider->setMinimumWidth(sliderWidth);
        slider->setMaximumWidth(sliderWidth);
    }

    // 5. Volume by speed where the product offers it.
    ui->chkVolumeAdjust->setVisible(settingFactory("EnableVolumeWithSpeed", 0).toInt() != 0);

    // 6. Values after the first paint.
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstPaintEvent()));
}

SetCommonPanel::~SetCommonPanel()
{
    delete ui;
}

void SetCommonPanel::onFirstPaintEvent()
{
    // Without a SettingWindow the form keeps its initial values.
    if (!m_settingWindow)
        return;
    ui->chkMute->setChecked(m_settingWindow->getSettingValue(QStringLiteral("Mute"), false).toBool());
    {
        // A lower maximum can pull the slider's value down and emit valueChanged, which would set
        // the volume while the page is only loading.
        const QSignalBlocker blocker(ui->sliderVolume);
        ui->sliderVolume->setMaximum(m_settingWindow->getSoundMaxValue(QStringLiteral("Volume"), 32).toInt());
    }
    // Must follow setMaximum, since setValue cuts a value to the range in force at that moment.
    showVolume();
    // isHidden() tells whether the slider itself was hidden, whatever the state of the page around
    // it.
    if (!ui->sliderVolumeNavi->isHidden())
        showNaviVolume();
    ui->chkBeep->setChecked(m_settingWindow->getSettingValue(QStringLiteral("Beep"), true).toBool());
    // The stored choice wins; the factory setting only supplies the default for a user who has not
    // chosen yet. The next two switches work the same way.
    ui->chkHandBreakVideo->setChecked(
            m_settingWindow->getSettingValue(QStringLiteral("HandBreakVideo"),
                                             settingFactory("HandBreakVideo", 1).toInt() == 1)
                    .toBool());
    ui->chkAutoLinkApp->setChecked(
            m_settingWindow->getSettingValue(QStringLiteral("AutoStartCarLink"),
                                             settingFactory("AutoStartCarLink", 0).toInt() == 1)
                    .toBool());
    ui->chkVolumeAdjust->setChecked(
            m_settingWindow->getSettingValue(QStringLiteral("VolumeWithSpeed"),
                                             settingFactory("VolumeWithSpeed", 0).toInt() == 1)
                    .toBool());
}

void SetCommonPanel::showVolume()
{
    // Only the low byte counts as the volume: 0x119 would show as 25.
    const int volume = int(m_settingWindow->getSettingValue(QStringLiteral("Volume")).toUInt() & 0xFF);
    const QSignalBlocker blocker(ui->sliderVolume);
    ui->sliderVolume->setValue(volume);
    // The blocked signal does not reach the slot that writes the label, so the label is set here.
    ui->txtVolume->setText(QString::number(volume));
}

void SetCommonPanel::showNaviVolume()
{
    // This volume comes from an application tag, not from the SettingWindow, and is 25 while the
    // tag is unset.
    const int volume = int(tag(APP_TAG_NAVI_VOLUME, 25).toUInt() & 0xFF);
    const QSignalBlocker blocker(ui->sliderVolumeNavi);
    ui->sliderVolumeNavi->setValue(volume);
    ui->txtVolumeNavi->setText(QString::number(volume));
}

void SetCommonPanel::updateUiValues()
{
    // A page that is not visible is skipped; setVisible calls this again when it is shown.
    if (!ui || !m_settingWindow || !isVisible())
        return;
    showVolume();
    if (!ui->sliderVolumeNavi->isHidden())
        showNaviVolume();
    // The remaining switches are not read again here; they keep what onFirstPaintEvent or the user
    // gave them.
    ui->chkMute->setChecked(m_settingWindow->getSettingValue(QStringLiteral("Mute"), false).toBool());
}

void SetCommonPanel::setVisible(bool visible)
{
    // The base class goes first, because updateUiValues does nothing until isVisible() is true.
    ZovPanel::setVisible(visible);
    if (visible)
        updateUiValues();
}

// User actions ---------------------------------------------------------------

void SetCommonPanel::on_sliderVolume_valueChanged(int value)
{
    if (m_settingWindow)
        m_settingWindow->setVolume(value, true);
    ui->txtVolume->setText(QString::number(value));
}

void SetCommonPanel::on_sliderVolumeNavi_valueChanged(int value)
{
    // The label follows even when there is no application to notify.
    ui->txtVolumeNavi->setText(QString::number(value));
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // Handled by the main program before this returns.
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    // Volume 25 is sent as 0x100 | 0x19 = 0x119. The event can live on the stack because
    // dispatching is finished when the call returns.
    event.setParams(kNotifySoftVolume, kNaviChannel | (quint64(value) & 0xFF));
    app->dispatchZovEvent(&event);
}

void SetCommonPanel::on_chkMute_clicked(bool checked)
{
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("Mute"), checked);
}

void SetCommonPanel::on_chkBeep_clicked(bool checked)
{
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("Beep"), checked);
}

void SetCommonPanel::on_chkHandBreakVideo_clicked(bool checked)
{
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("HandBreakVideo"), checked);
    // The choice goes three ways: stored as a setting, published as a tag, and posted as a notice.
    publishTag(kTagHandBreakVideo, checked);
    if (ZovApplication *app = ZovApplication::instance()) {
        // A posted event is delivered later and then deleted by Qt, so it must be on the heap and
        // must not be touched after postEvent.
        auto *event = new ZovEvent(APP_ID_SETTING, APP_ID_VIDEO, ZOV_EVENT_NOTIFY);
        event->setParams(kNotifyHandBreakVideo, checked ? 1 : 0);
        QCoreApplication::postEvent(app, event);
    }
}

void SetCommonPanel::on_chkAutoLinkApp_clicked(bool checked)
{
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("AutoStartCarLink"), checked);
    publishTag(kTagAutoStartCarLink, checked);
}

void SetCommonPanel::on_chkVolumeAdjust_clicked(bool checked)
{
    // The tag carries 1 or 0, the stored setting a bool.
    publishTag(kTagVolumeWithSpeed, checked ? 1 : 0);
    if (m_settingWindow)
        m_settingWindow->setSettingValue(QStringLiteral("VolumeWithSpeed"), checked);
}

// Layout ---------------------------------------------------------------------

void SetCommonPanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    // The form's inner widget is sized by hand to fill the panel.
    ui->verticalLayoutWidget->resize(event->size());
    // Once the widget has this layout, setting the same one again has no effect, so repeating it
    // at each resize does no harm.
    ui->verticalLayoutWidget->setLayout(ui->verticalLayout);
}

void SetCommonPanel::retranslateUi()
{
    ui->retranslateUi(this);
}
