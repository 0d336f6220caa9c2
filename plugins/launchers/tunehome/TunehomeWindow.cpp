// The clock and EQ launcher's own part of the window: one page with the
// clock tile, the phone-link tiles, the app tiles and the small buttons of
// settings, vehicle information, AV in and the EQ.
#include "LauncherWindow.h"

#include "StatusBar.h"
#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QFontInfo>
#include <QLocale>

namespace {

constexpr unsigned kCanTypeRaise = 3;
constexpr int kTileTextPadding = 20;
constexpr quint64 kSettingSoundPage = 0x1004;   // the settings' sound page

unsigned tunehomeCanType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_CAN_TYPE, 0).toUInt() : 0;
}

unsigned tunehomeCanSubType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getZovProductValue(QStringLiteral("CanSubType"), 0).toUInt() & 0xFF : 0;
}

// The phone-link tile by the mode-app list: Android Auto, else HiCar, else
// CarLife.
AppIdDefine tunehomeLinkApp()
{
    ZovApplication *app = ZovApplication::instance();
    const QList<unsigned> modeApps = app ? app->getModeAppList() : QList<unsigned>();
    if (modeApps.contains(APP_ID_ANDROID_AUTO))
        return APP_ID_ANDROID_AUTO;
    if (modeApps.contains(APP_ID_HICAR))
        return APP_ID_HICAR;
    return APP_ID_CARLIFE;
}

// The share of the designed 1280x720 that the screen offers, at most 1.
float tunehomeFit(const QSize &size)
{
    const float fit = qMin(float(size.width()) / 1280.0f, float(size.height()) / 720.0f);
    return qMin(fit, 1.0f);
}

void tunehomeShrink(QWidget *widget, float fit)
{
    widget->setMinimumSize(getUIScaleSize(widget->minimumSize(), fit));
}

} // namespace

void LauncherWindow::buildForm()
{
    ui = new Ui_LauncherWindow;
    ui->setupUi(this);
    const QSize size = ZovApplication::getAppWindowSize();
    resize(size);
    // Below the designed 1280x720 the form shrinks to the screen, so that
    // every tile stays whole and none overlaps another.
    const float fit = tunehomeFit(size);
    if (fit < 1.0f) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->widgetTime, ui->txtTime, ui->txtDate, ui->btnCarPlay, ui->btnAndroidLink, ui->btnMirroring,
                 ui->btnRadio, ui->btnMusic, ui->btnVideo, ui->btnPhoto, ui->btnBluetooth, ui->btnSetting,
                 ui->btnCarInfos, ui->btnAVin, ui->btnEQ })
            tunehomeShrink(w, fit);
        for (QPushButton *b : { ui->btnSetting, ui->btnCarInfos, ui->btnAVin, ui->btnEQ })
            b->setMaximumSize(b->minimumSize());
        // On a screen wider than the form's shape (1280x480) the rows would
        // stretch the tiles far past their pictures, which the style sheet
        // then draws twice: there the tiles keep their shrunk size.
        if (size.width() * 720 > size.height() * 1280) {
            for (QWidget *w : std::initializer_list<QWidget *>{ ui->widgetTime, ui->btnCarPlay, ui->btnAndroidLink,
                                                                ui->btnMirroring, ui->btnRadio, ui->btnMusic,
                                                                ui->btnVideo, ui->btnPhoto, ui->btnBluetooth })
                w->setMaximumSize(w->minimumSize());
        }
        setUILayoutMarginsAndSpaceScale(ui->layoutMain, fit);
        for (QLayout *l : std::initializer_list<QLayout *>{ ui->layoutPage, ui->verticalLayout,
                                                            ui->horizontalLayout_2, ui->horizontalLayout })
            setUILayoutSpaceScale(l, fit);
        ui->txtTime->setStyleSheet(QStringLiteral("QLabel{font-size:%1px ;}").arg(int(100 * fit)));
        QString sheet = ui->centralWidget->styleSheet();
        sheet.replace(QLatin1String("font-size:32px;"), QStringLiteral("font-size:%1px;").arg(int(32 * fit)));
        restyleForm(ui->centralWidget, sheet);
        // The date keeps the application's font down to 800x480; below, it
        // shrinks with the screen as the clock does.
        if (ZovApplication::getMostSimilarSRCCode() == SRC_400x240) {
            QFont font = ui->txtDate->font();
            font.setPixelSize(qMax(1, int(QFontInfo(font).pixelSize() * getUIScaleWith800x480())));
            ui->txtDate->setFont(font);
        }
    }

    if (StatusBar *bar = ZovWindowManager::getStatusBar())
        bar->setStyleSheet(QStringLiteral("StatusBar{background:rgba(0, 0, 0, 100);border-bottom:0px;}"));
    QMargins margins = ui->layoutMain->contentsMargins();
    margins.setTop(ZovWindowManager::getStatusBarHeight() + int(20 * fit));
    ui->layoutMain->setContentsMargins(margins);
    ui->centralWidget->setLayout(ui->layoutMain);

    ui->btnCarPlay->setText(AppTitleFromAppId(APP_ID_CARPLAY));
    const AppIdDefine link = tunehomeLinkApp();
    if (link == APP_ID_ANDROID_AUTO)
        ui->btnAndroidLink->setObjectName(QStringLiteral("btnAndroidAuto"));
    else if (link == APP_ID_HICAR)
        ui->btnAndroidLink->setObjectName(QStringLiteral("btnHiCar"));
    else
        ui->btnAndroidLink->setObjectName(QStringLiteral("btnCarLife"));
    ui->btnAndroidLink->setText(AppTitleFromAppId(link));
    // The pictures of the new name apply.
    ui->btnAndroidLink->setStyleSheet(QString());

    ui->btnBluetooth->setText(AppTitleFromAppId(APP_ID_BLUETOOTH));
    ui->btnMusic->setText(AppTitleFromAppId(APP_ID_MUSIC));
    ui->btnRadio->setText(AppTitleFromAppId(APP_ID_RADIO));
    ui->btnMirroring->setText(AppTitleFromAppId(APP_ID_MIRRORING));
    ui->btnVideo->setText(AppTitleFromAppId(APP_ID_VIDEO));
    ui->btnPhoto->setText(AppTitleFromAppId(APP_ID_PHOTO));

    for (ZovPushButton *tile : { ui->btnCarPlay, ui->btnAndroidLink, ui->btnMirroring, ui->btnRadio,
                                 ui->btnMusic, ui->btnVideo, ui->btnPhoto, ui->btnBluetooth })
        tile->setTextPadding(0, 0, 0, int(kTileTextPadding * fit));
}

// Vehicle information: Raise boxes of sub-type 1 through the CAN plugin's
// first sub-app, other Raise boxes none, every other car app 28.
void LauncherWindow::on_btnCarInfos_clicked()
{
    if (tunehomeCanType() == kCanTypeRaise) {
        if (tunehomeCanSubType() == 1)
            showAppFromButton(APP_ID_CAN_SUB_FIRST);
        return;
    }
    showAppFromButton(APP_ID_VEHICLE_INFO);
}

void LauncherWindow::on_btnEQ_clicked()
{
    if (!m_app)
        return;
    ZovEvent event(APP_ID_BT_MUSIC, APP_ID_SETTING, ZOV_EVENT_SETTING);
    event.setParams(kSettingSoundPage, 0);
    QCoreApplication::sendEvent(m_app, &event);
}

void LauncherWindow::onUpdateTime()
{
    if (!ui)
        return;
    const QDateTime now = currentTime();
    ui->txtTime->setText(QString::asprintf("%02d : %02d", now.time().hour(), now.time().minute()));
    ui->txtDate->setText(QLocale().toString(now.date(), QLocale::LongFormat));
}

// The phone-link tile's title follows its name, so it always names the app
// the tile starts.
void LauncherWindow::retranslateUi()
{
    if (!ui)
        return;
    ui->btnBluetooth->setText(AppTitleFromAppId(APP_ID_BLUETOOTH));
    ui->btnCarPlay->setText(AppTitleFromAppId(APP_ID_CARPLAY));
    const QString link = ui->btnAndroidLink->objectName();
    AppIdDefine linkApp = APP_ID_CARLIFE;
    if (link.startsWith(QLatin1String("btnAndroidAuto")))
        linkApp = APP_ID_ANDROID_AUTO;
    else if (link.startsWith(QLatin1String("btnHiCar")))
        linkApp = APP_ID_HICAR;
    ui->btnAndroidLink->setText(AppTitleFromAppId(linkApp));
    ui->btnMusic->setText(AppTitleFromAppId(APP_ID_MUSIC));
    ui->btnRadio->setText(AppTitleFromAppId(APP_ID_RADIO));
    ui->btnMirroring->setText(AppTitleFromAppId(APP_ID_MIRRORING));
    ui->btnVideo->setText(AppTitleFromAppId(APP_ID_VIDEO));
    ui->btnPhoto->setText(AppTitleFromAppId(APP_ID_PHOTO));
}

void LauncherWindow::updatePageIndicate()
{
}

void LauncherWindow::updateBackLightModeBtn()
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

void LauncherWindow::onModeAppChange(uint to, uint from)
{
    Q_UNUSED(to)
    Q_UNUSED(from)
}
