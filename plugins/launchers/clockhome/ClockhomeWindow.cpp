// The clock and mini-player launcher's own part of the window: the clock,
// the music mini-player with its tap area, the phone-link buttons and the
// endless icon row of the item model.
#include "LauncherWindow.h"

#include "FlickCharm.h"
#include "MainItemDelegate.h"
#include "MainItemsModel.h"
#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovUIScale.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// The music app's keys.
constexpr int kKeyPrevious = 0x01000082;
constexpr int kKeyPlayPause = 0x01000086;
constexpr int kKeyNext = 0x01000083;
constexpr int kPlayStatePlaying = 1;
constexpr int kPlayStateNothing = 4;
// In milliseconds. The clock shows no seconds, so a refresh at this pace puts a new minute on
// screen at most about five seconds late.
constexpr int kClockhomeRefreshMs = 5000;
constexpr double kGrowAt = 0.85;   // of the row's scroll range

// Sizes in pixels for one class of screen. buildForm fills it by position, so a member added in
// the middle shifts the values after it. links goes to clockhomeLinkStyleSheet, the rest to
// clockhomeStyleSheet.
struct ClockhomeStyle {
    int time, date, musicName, controlRadius, controlMargin, areaRadius, list, links;
    bool bigPlayButton;
};

// Each arg call fills the lowest marker left, so the calls must follow the numbers; controlMargin,
// the fifth, fills both places marked %5.
QString clockhomeStyleSheet(const ClockhomeStyle &s)
{
    QString sheet = QStringLiteral(
        "#txtTime{color:#fff;font-weight:450;font-size:%1px;}"
        "#txtDate{color:#fff;font-size:%2px;}"
        "#txtMusicName{color:#fff;font-size:%3px;}"
        "#widgetControl{background:rgba(0, 0, 0, 100);border-radius:%4px;margin-left:%5px;margin-right:%5px;}"
        "#widgetMusic,#widgetList{background:rgba(255, 255, 255, 20);border-radius:%6px;}"
        "#widgetLinks{background:rgba(255, 255, 255, 20);border-radius:20px;}"
        "#listviewMain{font-size:%7px;color:#fff;background:transparent;}")
        .arg(s.time).arg(s.date).arg(s.musicName).arg(s.controlRadius).arg(s.controlMargin)
        .arg(s.areaRadius).arg(s.list);
    // Checked means playing and shows the pause picture. The :checked:pressed rule is needed
    // because :pressed and :checked weigh the same: with both true the later :checked rule would
    // win, and the button would show no press.
    sheet += QStringLiteral(
        "#widgetMusicIcon{background-image:url(:/launcher/icn_music_n.png);background-repeat:no-repeat;"
        "background-position:center;}"
        "#widgetTime{background-image:url(:/launcher/time_bk.png);background-position:top;"
        "background-repeat:no-repeat;}"
        "#btnMusicCover{border:none;background:transparent;image:url(:/launcher/music_cover_noplay.png);}"
        "#btnMusicCover:checked{image:url(:/launcher/music_cover_play.png);}"
        "#btnPre{border:none;background:transparent;image:url(:/launcher/music_pre_n.png);}"
        "#btnPre:pressed{image:url(:/launcher/music_pre_h.png);}"
        "#btnNext{border:none;background:transparent;image:url(:/launcher/music_next_n.png);}"
        "#btnNext:pressed{image:url(:/launcher/music_next_h.png);}"
        "#btnPlayOrPause{border:none;background:transparent;image:url(:/launcher/music_play_n.png);}"
        "#btnPlayOrPause:pressed{image:url(:/launcher/music_play_h.png);}"
        "#btnPlayOrPause:checked{image:url(:/launcher/music_pause_n.png);}"
        "#btnPlayOrPause:checked:pressed{image:url(:/launcher/music_pause_h.png);}");
    if (s.bigPlayButton)
        sheet += QStringLiteral("#btnPlayOrPause{min-width:60px;max-width:60px;min-height:60px;max-height:60px;}");
    return sheet;
}

// The link buttons: the picture at the top centre, the title at the bottom.
QString clockhomeLinkStyleSheet(int fontSize)
{
    // The plain QPushButton selector is harmless to the player's buttons because buildForm sets
    // this sheet on widgetLinks alone.
    QString sheet = QStringLiteral(
        "QPushButton{border:none;background-color:transparent;background-position:top center;"
        "background-repeat:no-repeat;text-align:bottom;color:#fff;font-size:%1px;}").arg(fontSize);
    // Object name and picture prefix. There are four rows for three buttons: btnAndroidLink is
    // renamed to btnCarLife or btnAndroidAuto at load, and the row left over matches nothing.
    static const char *const icons[][2] = {
        { "btnCarPlay", "icn_carplay_" }, { "btnCarLife", "icn_carlife_" },
        { "btnAndroidAuto", "icn_aa_" },  { "btnMirroring", "icn_phonehulian_" },
    };
    for (const auto &icon : icons) {
        const QString name = QString::fromLatin1(icon[0]);
        const QString prefix = QString::fromLatin1(icon[1]);
        // The first row gives #btnCarPlay with icn_carplay_n.png, and icn_carplay_h.png while
        // pressed.
        sheet += QStringLiteral("#%1{background-image:url(:/launcher/%2n.png);}").arg(name, prefix);
        sheet += QStringLiteral("#%1:pressed{background-image:url(:/launcher/%2h.png);}").arg(name, prefix);
    }
    return sheet;
}

// False as well when there is no application object; the button then stands for CarLife.
bool clockhomeHasAndroidAuto()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getModeAppList().contains(APP_ID_ANDROID_AUTO);
}

} // namespace

// Creates the form and brings it to the screen's size. The order matters: setupUi makes the
// 800x480 sizes that are scaled afterwards, the delegate must exist before its item width gives
// the scroll step, and the first time and play state need the finished widgets.
void LauncherWindow::buildForm()
{
    const SResolutionCode code = ZovApplication::getMostSimilarSRCCode();
    const QSize size = ZovApplication::getAppWindowSize();
    ui = new Ui_LauncherWindow;
    ui->setupUi(this);
    const float scale = getUIScaleWith800x480();

    // Values stand in the member order of ClockhomeStyle: on the two large screens the time is 100
    // pixels high and the play button is enlarged, elsewhere the time is 80.
    const bool large = code == SRC_1024x600 || code == SRC_1280x720;
    ClockhomeStyle style = large ? ClockhomeStyle{ 100, 26, 20, 30, 10, 20, 22, 22, true }
                                 : ClockhomeStyle{ 80, 20, 16, 24, 8, 16, 17, 16, false };
    // The smallest screens shrink the 800x480 texts with the form.
    if (code == SRC_400x240) {
        // The cast cuts off the fraction: at a scale of 0.5, 80 becomes 40 and 17 becomes 8. The
        // radii and the control margin keep their values.
        for (int *pixels : { &style.time, &style.date, &style.musicName, &style.list, &style.links })
            *pixels = int(float(*pixels) * scale);
    }
    ui->centralWidget->setStyleSheet(clockhomeStyleSheet(style));
    ui->widgetLinks->setStyleSheet(clockhomeLinkStyleSheet(style.links));

    // setupUi fixes only the height of these two, while the four widgets below have a width and a
    // height to scale.
    setUIScaleHeight(ui->widgetList, scale);
    setUIScaleHeight(ui->widgetControl, scale);
    for (QWidget *w : { ui->widgetMusic, ui->widgetMusicIcon, static_cast<QWidget *>(ui->btnMusicCover),
                        ui->widgetLinks })
        setUIScaleSize(w, scale);
    // The casts give the braced list one element type; mixed layout pointers would not compile in
    // this loop.
    for (QLayout *l : { static_cast<QLayout *>(ui->layoutWidgetList), static_cast<QLayout *>(ui->layoutMain),
                        static_cast<QLayout *>(ui->layoutWidgets), static_cast<QLayout *>(ui->verticalLayout),
                        static_cast<QLayout *>(ui->layoutWidgetMusic),
                        static_cast<QLayout *>(ui->layoutWidgetControl),
                        static_cast<QLayout *>(ui->layoutWidgetLinks) })
        setUILayoutMarginsScale(l, scale);

    // Qt takes the layout from verticalLayoutWidget_2 and moves its widgets under centralWidget,
    // so the content follows the window instead of the fixed 800x480 rectangle.
    ui->centralWidget->setLayout(ui->layoutMain);
    ui->widgetTime->setLayout(ui->layoutDateTime);
    resize(size);

    ui->btnCarPlay->setText(AppTitleFromAppId(APP_ID_CARPLAY));
    ui->btnMirroring->setText(AppTitleFromAppId(APP_ID_MIRRORING));
    const bool androidAuto = clockhomeHasAndroidAuto();
    // The new name selects the picture rule and later tells retranslateUi which app was chosen.
    // setupUi has already connected the slots by then, so an automatic slot for this button goes
    // by the name btnAndroidLink.
    ui->btnAndroidLink->setObjectName(androidAuto ? QStringLiteral("btnAndroidAuto") : QStringLiteral("btnCarLife"));
    ui->btnAndroidLink->setText(AppTitleFromAppId(androidAuto ? APP_ID_ANDROID_AUTO : APP_ID_CARLIFE));
    ui->btnAndroidLink->setStyleSheet(QString());

    ui->playOrPause = findChild<QPushButton *>(QStringLiteral("btnPlayOrPause"));
    ui->listView = ui->listviewMain;

    m_itemModel = new MainItemsModel(this);
    m_itemModel->setMainItems({ APP_ID_RADIO, APP_ID_BLUETOOTH, APP_ID_VIDEO, APP_ID_AVIN, APP_ID_PHOTO,
                                APP_ID_SETTING });
    ui->listView->setModel(m_itemModel);
    m_itemDelegate = new MainItemDelegate(code, this);
    ui->listView->setItemDelegate(m_itemDelegate);

    // A flick comes to rest on whole items.
    const int step = m_itemDelegate->itemSize().width() + 2 * ui->listView->spacing();
    m_flickCharm = new FlickCharm(this);
    m_flickCharm->activateOn(ui->listView, 3, QPoint(step, 0));
    // Flick, list and auto-scroll margin share one step and must change together. With the spacing
    // of 0 from setupUi it is simply the item width.
    ui->listView->setItemMoveSize(step);
    // Lets the view measure one item and use its size for the others, so the delegate must give
    // every item the same size.
    ui->listView->setUniformItemSizes(true);

    connect(ui->listView, &QAbstractItemView::clicked, this, &LauncherWindow::onItemClicked);
    connect(ui->listView, &QAbstractItemView::pressed, m_itemDelegate, &MainItemDelegate::setPressItem);
    connect(ui->listView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &LauncherWindow::onListViewValueChange);
    ui->listView->setAutoScroll(true);
    ui->listView->setAutoScrollMargin(step);

    onUpdateTime();
    // State 0 unchecks the play button and the cover but leaves the title, which only the
    // "nothing" state clears.
    onUpdatePlayState(APP_ID_MUSIC, 0);
    m_clockTimer.start(kClockhomeRefreshMs);
    ui->widgetMusic->installEventFilter(this);
}

// Press and move on the music area are consumed; a release inside it opens
// the music app.
bool LauncherWindow::musicAreaEvent(QObject *watched, QEvent *event)
{
    // Returning false leaves an event to its normal handling: other objects, and calls before the
    // form exists.
    if (!ui || !event || watched != ui->widgetMusic)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        return true;
    case QEvent::MouseButtonRelease: {
        // The position is relative to widgetMusic, like rect(). The release goes to the widget
        // that was pressed even when the finger has left it, so the test is needed: on the
        // 320-pixel area x = 330 opens nothing.
        const QPoint at = static_cast<QMouseEvent *>(event)->pos();
        if (isVisible() && ui->widgetMusic->rect().contains(at))
            showAppFromButton(APP_ID_MUSIC);
        else
            qDebug() << "not inside";
        return true;
    }
    default:
        return false;
    }
}

// Sends one key to the current media app as two events, state 1 and then state 0. sendEvent
// delivers before it returns, so the event may live on the stack.
void LauncherWindow::sendPlayerKey(int key)
{
    if (!m_app)
        return;
    for (quint64 state : { quint64(1), quint64(0) }) {
        ZovEvent event(APP_ID_MAIN, m_mediaAppId, ZOV_EVENT_KEY);
        // The step through unsigned keeps the upper 32 bits zero.
        event.setParams(quint64(unsigned(key)), state);
        QCoreApplication::sendEvent(m_app, &event);
    }
}

void LauncherWindow::on_btnPre_clicked()
{
    sendPlayerKey(kKeyPrevious);
}

// The button's own checked state follows the play notices, not the click.
void LauncherWindow::on_btnPlayOrPause_clicked(bool checked)
{
    // Qt has already toggled the checkable button here; the next play notice for the media app
    // sets it to the real state.
    Q_UNUSED(checked)
    sendPlayerKey(kKeyPlayPause);
}

void LauncherWindow::on_btnNext_clicked()
{
    sendPlayerKey(kKeyNext);
}

// Past 85 % of the row, one more copy of the icons when the factory lets
// the row cycle.
void LauncherWindow::onListViewValueChange(int value)
{
    // -1 means not read yet. The setting is read on the first scroll and then kept for the whole
    // process, so a later change needs a restart; without m_app the row stays finite.
    static int cycle = -1;
    if (cycle < 0) {
        cycle = m_app ? m_app->getFactorySetting(QStringLiteral("EnableLauncherIconCycle"), 0).toInt() : 0;
    }
    if (cycle == 0 || !m_itemModel || !ui)
        return;
    // With a maximum of 1000, a value of 900 adds a copy and 800 does not. A row that fits the
    // screen has maximum 0 and never grows, as 0 is not greater than 0.
    if (value > kGrowAt * ui->listView->horizontalScrollBar()->maximum())
        m_itemModel->addVirtualCount();
}

void LauncherWindow::onUpdateTime()
{
    if (!ui)
        return;
    const QDateTime now = currentTime();
    ui->txtTime->setText(now.toString(QStringLiteral("HH:mm")));
    // QDate and QLocale both count days from 1 for Monday, so the number passes straight through;
    // the name comes in the application's default locale.
    ui->txtDate->setText(now.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ')
                         + QLocale().dayName(now.date().dayOfWeek(), QLocale::LongFormat));
}

void LauncherWindow::onUpdatePlayMediaName(uint fromApp, const QString &name, const QString &art)
{
    Q_UNUSED(art)
    if (!ui || fromApp != APP_ID_MUSIC)
        return;
    // Measures with the label's own font. The 10 pixels are the label's left padding: a 200-pixel
    // label leaves 190 for the text, and a longer name ends in an ellipsis.
    const QFontMetrics metrics(ui->txtMusicName->font());
    ui->txtMusicName->setText(metrics.elidedText(name, Qt::ElideRight, ui->txtMusicName->width() - 10,
                                                 Qt::TextWordWrap));
}

void LauncherWindow::onUpdatePlayState(uint fromApp, int state)
{
    if (fromApp != m_mediaAppId)
        return;
    if (state == kPlayStateNothing && ui)
        ui->txtMusicName->clear();
    if (ui && ui->playOrPause) {
        // setChecked emits no clicked signal, so showing a state sends no key back to the player.
        ui->playOrPause->setChecked(state == kPlayStatePlaying);
        ui->btnMusicCover->setChecked(state == kPlayStatePlaying);
    }
}

void LauncherWindow::onModeAppChange(uint to, uint from)
{
    // Leaving the music app puts the neutral title back; a notice from music to music changes
    // nothing.
    if (from == APP_ID_MUSIC && to != APP_ID_MUSIC && ui)
        ui->txtMusicName->setText(QStringLiteral("Music"));
}

void LauncherWindow::retranslateUi()
{
    if (!ui)
        return;
    ui->btnCarPlay->setText(AppTitleFromAppId(APP_ID_CARPLAY));
    ui->btnMirroring->setText(AppTitleFromAppId(APP_ID_MIRRORING));
    // Reads the choice buildForm stored in the object name, so a language change can't switch the
    // button to the other app.
    const bool androidAuto = ui->btnAndroidLink->objectName().startsWith(QLatin1String("btnAndroidAuto"));
    ui->btnAndroidLink->setText(AppTitleFromAppId(androidAuto ? APP_ID_ANDROID_AUTO : APP_ID_CARLIFE));
}

// The form has no page marks to update.
void LauncherWindow::updatePageIndicate()
{
}

// The form has no backlight button to update.
void LauncherWindow::updateBackLightModeBtn()
{
}
