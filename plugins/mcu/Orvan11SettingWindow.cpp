/*
 * Builds the camera and FM transmitter controls, fills them from the store and hands the two page
 * layouts to the settings app by synchronous events. After that a user's action goes through
 * changed(), which writes the store, collects the group's bit in m_pendingGroups and restarts one
 * timer; when it runs out, onSendChangeTimer() emits the collected bits. setConfig() has to come
 * before onLoadUiSkin(), because the form is built only with a store.
 */
#include "Orvan11SettingWindow.h"

#include "AppIdDefine.h"
#include "Ui_Orvan11SettingWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovUIScale.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QStringList>

namespace {

enum : quint64 { Orvan11PageAttach = 1, Orvan11PageRetranslate = 2 };

const int kOrvan11ChangeDelayMs = 500;
// In the slider's unit, thousandths of a MHz: one step takes 97800 to 97900, shown as 97.9Mhz.
const int kOrvan11FrequencyStep = 100;

} // namespace

// The slider's scale picture is in the MCU pictures' bundle.
static void initOrvan11Resources()
{
    // The macro declares an external function, so it has to expand outside any namespace; hence a
    // helper at file level.
    Q_INIT_RESOURCE(mcuimages);
}

Orvan11SettingWindow::Orvan11SettingWindow()
    : ZovMainWindow(APP_ID_SETTING)
{
    initOrvan11Resources();
}

Orvan11SettingWindow::~Orvan11SettingWindow()
{
    // Frees only the struct of pointers; the widgets belong to their Qt parents.
    delete ui;
}

void Orvan11SettingWindow::onLoadUiSkin()
{
    // A second call finds the form built and leaves it, so the pages are attached once.
    if (!m_config || ui)
        return;
    ui = new Ui_Orvan11SettingWindow;
    ui->setupUi(this);
    const float scale = getUIScaleWith800x480();
    setUILayoutMarginsAndSpaceScale(ui->layoutCarSetting, scale);
    setUILayoutMarginsAndSpaceScale(ui->layoutFMTransmit, scale);
    // The box takes these, but this unit has no such cameras.
    ui->radio360->hide();
    ui->chkFront->hide();
    ui->chkRight->hide();
    ui->labFrontCam->hide();
    ui->labRightCam->hide();
    loadControls();
    ui->tabWidget->setCurrentIndex(0);

    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(kOrvan11ChangeDelayMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &Orvan11SettingWindow::onSendChangeTimer,
            Qt::UniqueConnection);

    // Comes last: the event is handled before sendEvent() returns, so the layouts must already be
    // scaled and filled.
    sendPageEvent(Orvan11PageAttach);
}

// Showing the stored values is no change: nothing is written or sent.
void Orvan11SettingWindow::loadControls()
{
    const unsigned cameraType = m_config->value(QStringLiteral("CameraType"), 0u).toUInt();
    if (cameraType == 1)
        ui->radioAdd->setChecked(true);
    else if (cameraType == 2)
        ui->radio360->setChecked(true);
    else
        ui->radioOriginal->setChecked(true);
    // setChecked() does not emit clicked(), the signal the slots are bound to, so check boxes and
    // radio buttons need no blocker; the slider's valueChanged() does.
    ui->chkFront->setChecked(m_config->value(QStringLiteral("FrontCamera"), false).toBool());
    ui->chkRight->setChecked(m_config->value(QStringLiteral("RightCamera"), false).toBool());
    ui->chkTrack->setChecked(m_config->value(QStringLiteral("ReverseTrack"), true).toBool());
    ui->chkRader->setChecked(m_config->value(QStringLiteral("ReverseRader"), true).toBool());
    ui->chkTransmiter->setChecked(m_config->value(QStringLiteral("FMTransmiter"), false).toBool());
    {
        const QSignalBlocker blocker(ui->sliderFrequency);
        ui->sliderFrequency->setValue(int(m_config->value(QStringLiteral("TransmiterFreq"), 97800u).toUInt()));
    }
    // The blocked signal would have updated the text, so it is set here by hand.
    showFrequency(ui->sliderFrequency->value());
}

void Orvan11SettingWindow::retranslateUi()
{
    if (!ui)
        return;
    ui->retranslateUi(this);
    // Follows the form's own retranslation, since the event carries the tab titles just changed.
    sendPageEvent(Orvan11PageRetranslate);
}

// 51015 to the settings app: attach (the layout's address) or rename, each
// page under its key and its tab's title.
void Orvan11SettingWindow::sendPageEvent(quint64 operation)
{
    // Same order as the form's tabs: the index i picks both the layout and the tab title.
    const struct {
        const char *key;
        QLayout *layout;
    } pages[] = {
        { "CarSetting", ui->layoutCarSetting },
        { "FMTransmit", ui->layoutFMTransmit },
    };
    for (int i = 0; i < 2; ++i) {
        ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING_ITEM);
        event.setParams(operation, operation == Orvan11PageAttach ? quint64(quintptr(pages[i].layout)) : 0);
        event.setVariantParam(QStringList{ QLatin1String(pages[i].key), ui->tabWidget->tabText(i) });
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
}

void Orvan11SettingWindow::changed(const char *key, const QVariant &value, Group group)
{
    if (!m_config)
        return;
    m_config->setValue(QLatin1String(key), value);
    m_pendingGroups |= group;
    // Starting a running timer restarts it: changes at 0 and 300 ms give one signal at 800 ms, and
    // a camera and an FM change together give groups 3.
    m_changeTimer.start();
}

void Orvan11SettingWindow::showFrequency(int value)
{
    ui->txtFreq->setText(QString::number(value / 1000.0, 'f', 1) + QStringLiteral("Mhz"));
}

void Orvan11SettingWindow::on_sliderFrequency_valueChanged(int value)
{
    showFrequency(value);
    changed("TransmiterFreq", unsigned(value), FmGroup);
}

// The slider clamps to its range; at an end nothing changes.
void Orvan11SettingWindow::on_pushButton_2_clicked()
{
    ui->sliderFrequency->setValue(ui->sliderFrequency->value() + kOrvan11FrequencyStep);
}

void Orvan11SettingWindow::on_pushButton_clicked()
{
    ui->sliderFrequency->setValue(ui->sliderFrequency->value() - kOrvan11FrequencyStep);
}

void Orvan11SettingWindow::on_radioOriginal_clicked()
{
    changed("CameraType", 0u, CameraGroup);
}

void Orvan11SettingWindow::on_radioAdd_clicked()
{
    changed("CameraType", 1u, CameraGroup);
}

void Orvan11SettingWindow::on_radio360_clicked()
{
    changed("CameraType", 2u, CameraGroup);
}

void Orvan11SettingWindow::on_chkFront_clicked(bool checked)
{
    changed("FrontCamera", checked, CameraGroup);
}

void Orvan11SettingWindow::on_chkRight_clicked(bool checked)
{
    changed("RightCamera", checked, CameraGroup);
}

void Orvan11SettingWindow::on_chkTrack_clicked(bool checked)
{
    changed("ReverseTrack", checked, CameraGroup);
}

void Orvan11SettingWindow::on_chkRader_clicked(bool checked)
{
    changed("ReverseRader", checked, CameraGroup);
}

void Orvan11SettingWindow::on_chkTransmiter_clicked(bool checked)
{
    changed("FMTransmiter", checked, FmGroup);
}

void Orvan11SettingWindow::onSendChangeTimer()
{
    const int groups = m_pendingGroups;
    // Cleared before the signal, so a change made by a receiver is kept for the next round.
    m_pendingGroups = 0;
    emit settingChange(groups);
}
