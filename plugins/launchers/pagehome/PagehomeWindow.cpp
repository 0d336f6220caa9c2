// The paged launcher's own part of the window: twelve titled tiles on two
// pages, turned by swipes on wide screens and by kinetic scrolling that
// rests on page boundaries below, with the two page dots kept in step.
#include "LauncherWindow.h"

#include "FlickCharm.h"
#include "StatusBar.h"
#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QApplication>
#include <QRadioButton>

namespace {

// The vehicle tile is usable for this CAN type alone; a missing tag reads as 0 and so counts as no
// vehicle information.
constexpr unsigned kCanTypeVehicleInfo = 7;
constexpr int kPageCount = 2;
constexpr int kDotSize = 12;

bool pagehomeHasAndroidAuto()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getModeAppList().contains(APP_ID_ANDROID_AUTO);
}

bool pagehomeVehicleInfo()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getTag(APP_TAG_CAN_TYPE, 0).toUInt() == kCanTypeVehicleInfo;
}

// The share of the designed 1024x600 that the screen offers, at most 1.
float pagehomeFit(const QSize &size)
{
    // The tighter direction decides, so the whole form fits. 800x480 gives min(0.78125, 0.8) =
    // 0.78125, while 1280x480 gives min(1.25, 0.8) = 0.8.
    const float fit = qMin(float(size.width()) / 1024.0f, float(size.height()) / 600.0f);
    return qMin(fit, 1.0f);
}

} // namespace

// The order matters: names are settled before titles and sizes, the tiles' layout moves to new
// content near the end, and the page dots come last because they need the finished form.
void LauncherWindow::buildForm()
{
    ui = new Ui_LauncherWindow;
    ui->setupUi(this);
    const QSize size = ZovApplication::getAppWindowSize();
    resize(size);

    int top = 0;
    // Without a status bar the top margin stays 0 and the form starts at the screen's upper edge.
    if (StatusBar *bar = ZovWindowManager::getStatusBar()) {
        bar->setStyleSheet(QStringLiteral("StatusBar{background:rgba(0, 0, 0, 100);border-bottom:0px;}"));
        top = ZovWindowManager::getStatusBarHeight();
    }
    ui->layoutMain->setContentsMargins(0, top, 0, 0);
    // setLayout() takes layoutMain off the holder widget it was built on and brings its widgets
    // under centralWidget.
    ui->centralWidget->setLayout(ui->layoutMain);

    // The phone-link tile takes the pictures of its new name.
    ui->btnAndroidLink->setObjectName(pagehomeHasAndroidAuto() ? QStringLiteral("btnAndroidAuto")
                                                              : QStringLiteral("btnCarLife"));
    ui->btnAndroidLink->setStyleSheet(QString());
    // This must follow the renaming, because retranslateUi() reads the object name to choose
    // between the Android Auto and CarLife titles.
    retranslateUi();

    // The tile is blanked rather than hidden, so it keeps its place below the DVR tile. Its new
    // name matches no picture rule, and the title just set by retranslateUi() has to be cleared
    // here.
    if (!pagehomeVehicleInfo()) {
        ui->btnCarInfos->setEnabled(false);
        ui->btnCarInfos->setObjectName(QStringLiteral("DisableButton"));
        ui->btnCarInfos->setText(QString());
        ui->btnCarInfos->setStyleSheet(QStringLiteral("background:transparent"));
    }

    // Tall tiles fill the height of a page; small ones stand in stacked pairs, so they get about
    // half that height and half the text padding.
    const QList<ZovPushButton *> tall = { ui->btnCarPlay, ui->btnAndroidLink, ui->btnMirroring, ui->btnVideo };
    const QList<ZovPushButton *> small = { ui->btnRadio, ui->btnBluetooth, ui->btnMusic, ui->btnSetting,
                                           ui->btnPhoto, ui->btnAVin, ui->btnDVR, ui->btnCarInfos };
    int tallPadding = 20;
    int smallPadding = 10;
    const float fit = pagehomeFit(size);
    if (fit < 1.0f) {
        // Below the designed 1024x600 the form shrinks to the screen, so
        // that a page stays as wide as the screen and no tile overlaps.
        ui->scrollArea->setMinimumSize(size.width(), int(378 * fit));
        for (QHBoxLayout *page : { ui->layoutPage1, ui->layoutPage2 }) {
            page->setSpacing(int(10 * fit));
            page->setContentsMargins(int(20 * fit), 0, int(20 * fit), 0);
        }
        for (QVBoxLayout *column : { ui->verticalLayout_2, ui->verticalLayout_3, ui->verticalLayout_8,
                                     ui->verticalLayout_9 })
            column->setSpacing(int(8 * fit));
        // Rounding down keeps four tiles, three gaps and two margins within the screen. At 800x480
        // the margins are 15 and the gaps 7, so (800 - 30 - 21) / 4 = 187, and 4 * 187 + 21 + 30 =
        // 799.
        const int width = (size.width() - 2 * int(20 * fit) - 3 * int(10 * fit)) / 4;
        for (ZovPushButton *tile : tall)
            tile->setMinimumSize(width, int(372 * fit));
        for (ZovPushButton *tile : small)
            tile->setMinimumSize(width, int(181 * fit));
        // The search text must match the size in the form's style sheet letter for letter, or the
        // titles stay at 32px. At 800x480 the size becomes 25px.
        QString sheet = ui->centralWidget->styleSheet();
        sheet.replace(QLatin1String("font-size:32px;"), QStringLiteral("font-size:%1px;").arg(int(32 * fit)));
        restyleForm(ui->centralWidget, sheet);
        tallPadding = int(20 * fit);
        smallPadding = int(10 * fit);
    } else if (size.width() >= 1280) {
        // Reached with a fit of 1, so the height is at least 600. The page margins stay 20: 2 * 20
        // + 3 * 16 + 4 * 297 = 1276, which fits 1280. A small pair takes 2 * 226 + 8 = 460 of the
        // 466 beside it.
        ui->scrollArea->setMinimumSize(size.width(), 470);
        ui->layoutPage1->setSpacing(16);
        ui->layoutPage2->setSpacing(16);
        for (ZovPushButton *tile : tall)
            tile->setMinimumSize(297, 466);
        for (ZovPushButton *tile : small)
            tile->setMinimumSize(297, 226);
    }
    for (ZovPushButton *tile : tall)
        tile->setTextPadding(0, 0, 0, tallPadding);
    for (ZovPushButton *tile : small)
        tile->setTextPadding(0, 0, 0, smallPadding);

    m_pageScrollArea = ui->scrollArea;
    // The two ways of turning pages exclude each other; a width of exactly 1024 still gets the
    // kinetic one.
    if (size.width() > 1024) {
        if (m_app)
            m_app->installEventFilter(this);
    } else {
        m_flickCharm = new FlickCharm(this);
        m_flickCharm->activateOn(ui->scrollArea, 0, QPoint(size.width(), 0));
        connect(m_flickCharm, &FlickCharm::autoScrollFinished, this, &LauncherWindow::onScrollFinished);
    }
    connect(&m_pageButtons, &QButtonGroup::idClicked, this, &LauncherWindow::onPageButtonClicked);
    // The knob reaching a tile on the other page turns the strip a whole
    // page, as a swipe does, after the scroll area's own nudge.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The content is looked up on each focus change because it is replaced further down. Focus
        // leaving the application, or going to a widget outside the strip, turns nothing.
        QWidget *content = ui && ui->scrollArea ? ui->scrollArea->widget() : nullptr;
        if (!now || !content || !content->isAncestorOf(now) || width() <= 0)
            return;
        // The tile's horizontal middle decides the page, so an edge near a boundary cannot. In a
        // 1024 wide window a middle at 883 gives page 0 and one at 1161 gives page 1.
        const int page = qBound(0, now->mapTo(content, QPoint(now->width() / 2, 0)).x() / width(),
                                m_pageButtons.buttons().size() - 1);
        // Queued, so the page turn has the last word over the scrolling done while focus moves.
        // With this as context, the call is dropped if the window is gone by then.
        QMetaObject::invokeMethod(this, [this, page] {
            // setChecked() does not emit idClicked, so the slot is called by hand afterwards.
            if (QAbstractButton *dot = m_pageButtons.button(page))
                dot->setChecked(true);
            onPageButtonClicked(page);
        }, Qt::QueuedConnection);
    });

    // The layout must move to the new widget before setWidget(), which deletes the old content and
    // would take the tiles with it. After that scrollAreaWidgetContents and horizontalLayoutWidget
    // in ui must not be used.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("layoutListWidget"));
    content->setLayout(ui->layoutList);
    // setWidget() switches on the content's background fill, so clearing it has to come
    // afterwards.
    ui->scrollArea->setWidget(content);
    // The screen background shows between the tiles.
    content->setAutoFillBackground(false);
    ui->scrollArea->viewport()->setAutoFillBackground(false);

    updatePageIndicate();
}

// Two round dots, dark grey off and near white on; made once.
void LauncherWindow::updatePageIndicate()
{
    if (!ui)
        return;
    if (m_pageButtons.buttons().isEmpty()) {
        // Whole steps of the scale only, and never below the designed size.
        const QSize dot = getUIScaleSize(QSize(kDotSize, kDotSize), float(qMax(1, int(getUIScaleWith800x480()))));
        // A radius of half the width makes the square indicator round: 12px wide gives 6px.
        const QString style = QStringLiteral(
            "QRadioButton{spacing:0px;}QRadioButton::indicator{width:%1px;height:%2px;image:none;"
            "border-radius:%3px;}QRadioButton::indicator:unchecked{background:#333;}"
            "QRadioButton::indicator:checked{background:#eee;}")
            .arg(dot.width()).arg(dot.height()).arg(dot.width() / 2);
        for (int page = 0; page < kPageCount; ++page) {
            auto *button = new QRadioButton(this);
            button->setObjectName(QStringLiteral("pageButton%1").arg(page));
            button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
            // Without focus the dots are skipped by the knob, which then walks the tiles alone.
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(dot);
            button->setStyleSheet(style);
            // The id is the page index, which the focus handler and idClicked both rely on.
            m_pageButtons.addButton(button, page);
            ui->layoutPageIndicate->addWidget(button);
        }
    }
    // A dot that is already checked is left alone, so a repeated call does not jump back to the
    // first page.
    if (!m_pageButtons.buttons().isEmpty() && !m_pageButtons.checkedButton())
        m_pageButtons.buttons().first()->setChecked(true);
}

// The phone-link tile's title follows its name, so it always names the app
// the tile starts.
void LauncherWindow::retranslateUi()
{
    if (!ui)
        return;
    ui->btnCarPlay->setText(AppTitleFromAppId(APP_ID_CARPLAY));
    const bool androidAuto = ui->btnAndroidLink->objectName().startsWith(QLatin1String("btnAndroidAuto"));
    ui->btnAndroidLink->setText(AppTitleFromAppId(androidAuto ? APP_ID_ANDROID_AUTO : APP_ID_CARLIFE));
    ui->btnBluetooth->setText(AppTitleFromAppId(APP_ID_BLUETOOTH));
    ui->btnMusic->setText(AppTitleFromAppId(APP_ID_MUSIC));
    ui->btnRadio->setText(AppTitleFromAppId(APP_ID_RADIO));
    ui->btnSetting->setText(AppTitleFromAppId(APP_ID_SETTING));
    ui->btnMirroring->setText(AppTitleFromAppId(APP_ID_MIRRORING));
    ui->btnVideo->setText(AppTitleFromAppId(APP_ID_VIDEO));
    ui->btnPhoto->setText(AppTitleFromAppId(APP_ID_PHOTO));
    ui->btnAVin->setText(AppTitleFromAppId(APP_ID_AVIN));
    ui->btnDVR->setText(AppTitleFromAppId(APP_ID_DVR));
    // A tile disabled by buildForm() keeps its empty title when the language changes.
    if (ui->btnCarInfos->isEnabled())
        ui->btnCarInfos->setText(AppTitleFromAppId(APP_ID_VEHICLE_INFO));
}

// The handlers from here on are empty because this form has no backlight button, media display or
// clock to refresh.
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

void LauncherWindow::onUpdateTime()
{
}

void LauncherWindow::onModeAppChange(uint to, uint from)
{
    Q_UNUSED(to)
    Q_UNUSED(from)
}
