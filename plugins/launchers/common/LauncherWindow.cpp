/*
 * Runs the part of the home screen that the launchers share. Icon messages go into the item model
 * when there is one, while clicks on row items or fixed buttons leave as show-app events for the
 * application object. Mouse events seen by the event filter are collected as samples until the
 * release, which turns them into a page change; page buttons and scroll area then follow each
 * other. Play notices and clock ticks end in slots that each launcher defines itself. The form is
 * built by onLoadUiSkin(), and a null application object or model makes the calls that need it do
 * nothing.
 */
#include "LauncherWindow.h"

#include "LauncherPlugin.h"
#include "MainItemsModel.h"
#include "SystemHelpers.h"
#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

#ifndef ZOV_LAUNCHER_SKIN_FALLBACK
// Must be a string literal, since getResourceName() wraps it in QLatin1String. A launcher with
// another shared skin defines it before this point.
#define ZOV_LAUNCHER_SKIN_FALLBACK "Dashhome"   // the car launchers' shared skin
#endif

namespace {

constexpr quint64 kSwipeWindowMs = 300;   // older samples only set the start
constexpr int kSwipeThreshold = 250;      // pixels, exclusive
constexpr int kClockRefreshMs = 5000;

// Gives s_currentTime a function to point at from the start, so the pointer is never null.
QDateTime systemTime()
{
    return QDateTime::currentDateTime();
}

LauncherWindow::CurrentTimeSource s_currentTime = systemTime;

} // namespace

LauncherWindow::LauncherWindow()
    : ZovMainWindow(APP_ID_LAUNCHER),
      m_app(ZovApplication::instance())
{
    // A child of the window, found by name.
    m_clockTimer.setParent(this);
    m_clockTimer.setObjectName(QStringLiteral("clockTimer"));
    // Sets the interval without starting the timer. With ZOV_LAUNCHER_CLOCK_WHILE_SHOWN,
    // onVisibleChange() starts and stops it.
    m_clockTimer.setInterval(kClockRefreshMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &LauncherWindow::onUpdateTime);
    if (m_app)
        connect(m_app, &ZovApplication::modeAppChanged, this, &LauncherWindow::onModeAppChange);
    setStatusBaBtnFocusPolicy(Qt::NoFocus);
}

// m_clockTimer is both a member and a child of the window. Members are destroyed before the
// QObject base deletes its children, and the timer takes itself off the child list then, so it is
// not deleted twice.
LauncherWindow::~LauncherWindow()
{
    delete ui;
#ifdef ZOV_LAUNCHER_GRID
    delete ui_1280x480;
#endif
}

void LauncherWindow::setCurrentTimeSource(CurrentTimeSource source)
{
    // The source is shared by the whole process. Null is replaced here, which lets currentTime()
    // call the pointer without a check.
    s_currentTime = source ? source : systemTime;
}

QDateTime LauncherWindow::currentTime()
{
    return s_currentTime();
}

void LauncherWindow::appendAppIcon(quint32 appId, const QString &normalPath,
                                   const QString &pressedPath)
{
    // Without a model the icon is dropped, not kept for a model made later.
    if (m_itemModel)
        m_itemModel->appendAppIcon(appId, normalPath, pressedPath);
}

void LauncherWindow::removeAppIcon(quint32 appId)
{
    if (m_itemModel)
        m_itemModel->removeAppItem(appId);
}

void LauncherWindow::startApp(AppIdDefine id)
{
    launcherShowApp(m_app, id);
}

void LauncherWindow::onItemClicked(const QModelIndex &index)
{
    // An index without data gives 0, which launcherShowApp() ignores.
    startApp(AppIdDefine(index.data(MainItemsModel::AppIdRole).toInt()));
}

// ------------------------------------------------------------ fixed buttons

void LauncherWindow::showAppFromButton(AppIdDefine target)
{
    if (!m_app)
        return;
    // Unlike launcherShowApp(), this names APP_ID_MAIN as the source and does not route sub-app
    // ids through their owner, so target has to be a main app. sendEvent() delivers before it
    // returns, so the event can live on the stack.
    ZovEvent event(APP_ID_MAIN, target, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(m_app, &event);
}

void LauncherWindow::on_btnMusic_clicked() { showAppFromButton(APP_ID_MUSIC); }
void LauncherWindow::on_btnBluetooth_clicked() { showAppFromButton(APP_ID_BLUETOOTH); }
void LauncherWindow::on_btnCarPlay_clicked() { showAppFromButton(APP_ID_CARPLAY); }
void LauncherWindow::on_btnCarLife_clicked() { showAppFromButton(APP_ID_CARLIFE); }
void LauncherWindow::on_btnRadio_clicked() { showAppFromButton(APP_ID_RADIO); }
void LauncherWindow::on_btnVideo_clicked() { showAppFromButton(APP_ID_VIDEO); }
void LauncherWindow::on_btnSetting_clicked() { showAppFromButton(APP_ID_SETTING); }
void LauncherWindow::on_btnAVin_clicked() { showAppFromButton(APP_ID_AVIN); }
void LauncherWindow::on_btnMirroring_clicked() { showAppFromButton(APP_ID_MIRRORING); }
void LauncherWindow::on_btnPhoto_clicked() { showAppFromButton(APP_ID_PHOTO); }
void LauncherWindow::on_btnDVR_clicked() { showAppFromButton(APP_ID_DVR); }
#ifndef ZOV_LAUNCHER_EQ_BUTTON   // the clock and EQ launcher has its own rule
void LauncherWindow::on_btnCarInfos_clicked() { showAppFromButton(APP_ID_VEHICLE_INFO); }
#endif

// The phone-link button is named by the launcher after the mode-app list;
// the slot keeps the button's first name, so the current name decides.
void LauncherWindow::on_btnAndroidLink_clicked()
{
    // sender() is null when the slot is called directly; the empty name then falls through to
    // CarLife, as does any name that matches no prefix.
    const QString name = sender() ? sender()->objectName() : QString();
    AppIdDefine target = APP_ID_CARLIFE;
    if (name.startsWith(QLatin1String("btnAndroidAuto")))
        target = APP_ID_ANDROID_AUTO;
#ifdef ZOV_LAUNCHER_HICAR_LINK
    else if (name.startsWith(QLatin1String("btnHiCar")))
        target = APP_ID_HICAR;
#endif
    showAppFromButton(target);
}

void LauncherWindow::onClickButton()
{
}

// ------------------------------------------------------------ notices, keys

void LauncherWindow::zovAppNotify(ZovEvent *event)
{
    if (!event || !ZovEvent::isSameType(event->type(), ZOV_EVENT_NOTIFY))
        return;
    // For a media text the string parameter is the name and the variant the art. For a play state
    // the low 32 bits of param2 are read as signed, so 0xFFFFFFFF arrives as -1.
    switch (event->getParam()) {
    case APP_NOTIFY_MEDIA_TEXT:
        onUpdatePlayMediaName(event->getSourceApp(), event->getStringParams(),
                              event->getVariantParam().toString());
        break;
    case APP_NOTIFY_PLAY_STATE:
        onUpdatePlayState(event->getSourceApp(), qint32(event->getParam2()));
        break;
    default:
        break;
    }
}

void LauncherWindow::sendMediaKey(int key, quint64 state)
{
    if (!m_app)
        return;
    // The state is 1 for a press, 2 for an auto-repeat and 0 for a release. Going through unsigned
    // keeps a key code with its top bit set from being sign-extended to 64 bits.
    ZovEvent event(APP_ID_LAUNCHER, m_mediaAppId, ZOV_EVENT_KEY);
    event.setParams(quint64(unsigned(key)), state);
    m_app->dispatchZovEvent(&event);
}

// Media keys on the home screen always go on to the music app.
void LauncherWindow::keyPressEvent(QKeyEvent *event)
{
    if (event && ZovApplication::isMediaKey(unsigned(event->key()))) {
        // An accepted key does not travel on to a parent widget, and the return keeps it from the
        // base window too.
        event->accept();
        sendMediaKey(event->key(), event->isAutoRepeat() ? 2 : 1);
        return;
    }
    ZovMainWindow::keyPressEvent(event);
}

void LauncherWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event && ZovApplication::isMediaKey(unsigned(event->key()))) {
        event->accept();
        sendMediaKey(event->key(), 0);
        return;
    }
    ZovMainWindow::keyReleaseEvent(event);
}

// ------------------------------------------------------------ paging

bool LauncherWindow::eventFilter(QObject *watched, QEvent *event)
{
#ifdef ZOV_LAUNCHER_MINI_PLAYER
    if (musicAreaEvent(watched, event))
        return true;
#endif
    if (event && isVisible()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Both lists grow together, so one index names the time and the place of a sample.
            // Global positions let samples from different watched widgets be compared, even when a
            // widget moves under the finger.
            m_swipeTimes.append(GetTickCountMs());
            m_swipePoints.append(static_cast<QMouseEvent *>(event)->globalPos());
            if (event->type() == QEvent::MouseButtonRelease)
                pageBySwipe(watched);
            break;
        default:
            break;
        }
    }
    // The samples are only read along the way: the base filter returns false, so the watched
    // widget still gets the event.
    return QObject::eventFilter(watched, event);
}

// Sums the horizontal moves of the last 300 ms of the gesture; past 250
// pixels the next (finger moved left) or previous page is shown.
void LauncherWindow::pageBySwipe(QObject *watched)
{
    if (m_swipePoints.size() < 2) {
        m_swipePoints.clear();
        m_swipeTimes.clear();
        return;
    }
    // With x at 600, 500, 400 and 200, and only the last two samples inside the window, the sum is
    // -100 - 200 = -300, which shows the next page. previousX also moves on for old samples, so
    // the first counted step starts at 500 and not at 600. The test time <= now keeps the unsigned
    // subtraction from wrapping.
    const quint64 now = GetTickCountMs();
    int sum = 0;
    int previousX = m_swipePoints.at(0).x();
    for (int i = 1; i < m_swipePoints.size(); ++i) {
        const quint64 time = m_swipeTimes.at(i);
        const int x = m_swipePoints.at(i).x();
        if (time <= now && now - time <= kSwipeWindowMs)
            sum += x - previousX;
        previousX = x;
    }
    // Cleared before the returns below, so a gesture that turns no page leaves nothing to the next
    // one.
    m_swipePoints.clear();
    m_swipeTimes.clear();

    const QList<QAbstractButton *> buttons = m_pageButtons.buttons();
    if (buttons.isEmpty() || qAbs(sum) <= kSwipeThreshold)
        return;
    // The id doubles as an index into buttons, so the group's ids must run from 0 in the order of
    // the list. With no button checked the id is -1: a left swipe then gives page 0, a right swipe
    // -2, which is rejected. Paging stops at both ends and does not wrap.
    int page = m_pageButtons.checkedId();
    page += sum < 0 ? 1 : -1;
    if (page < 0 || page >= buttons.size())
        return;
    // setChecked() does not emit clicked(), so the scrolling has to be called for by hand.
    buttons.at(page)->setChecked(true);
    onPageButtonClicked(page);
    // The release ends the swipe; it must not click the button under the finger.
    if (auto *button = qobject_cast<QAbstractButton *>(watched))
        button->setDown(false);
}

void LauncherWindow::onPageButtonClicked(int page)
{
    // Each page is as wide as the window: at width 1024, page 2 starts at 2048.
    if (m_pageScrollArea)
        m_pageScrollArea->horizontalScrollBar()->setValue(page * width());
}

void LauncherWindow::onScrollFinished(QAbstractScrollArea *scrollArea)
{
    if (!scrollArea || width() <= 0)
        return;
    // The added 0.1 forgives a scroll that stops just short of a page. At width 1024, value 1000
    // gives 1.08 and so page 1, while 900 gives 0.98 and stays page 0.
    const float page = float(scrollArea->horizontalScrollBar()->value()) / float(width()) + 0.1f;
    if (page < float(m_pageButtons.buttons().size())) {
        if (QAbstractButton *button = m_pageButtons.button(int(page)))
            button->setChecked(true);
    }
}

// ------------------------------------------------------------ window

// The launcher's own bundle when it exists, else the car launchers' shared
// one (the box launcher's for the box launcher). Only the file name is
// changed, so a root prefix is never touched.
QString LauncherWindow::getResourceName()
{
    const QString path = ZovMainWindow::getResourceName();
    if (path.isEmpty() || QFile::exists(path))
        return path;
    // With the default skin, /opt/Launcher/Launcher.rcc becomes /opt/Launcher/Dashhome.rcc. The
    // new path is returned without a check that the file exists.
    const QFileInfo info(path);
    QString fileName = info.fileName();
    fileName.replace(QLatin1String("Launcher"), QLatin1String(ZOV_LAUNCHER_SKIN_FALLBACK));
    return path.left(path.size() - info.fileName().size()) + fileName;
}

void LauncherWindow::onLoadUiSkin()
{
    // Either form means the build is done; a second one would overwrite the pointers that the
    // destructor deletes.
    if (ui || ui_1280x480)
        return;
    buildForm();
}

void LauncherWindow::onVisibleChange(bool visible)
{
    // Updates at once, as the first timer tick comes a full interval later.
    if (visible)
        onUpdateTime();
#ifdef ZOV_LAUNCHER_CLOCK_WHILE_SHOWN
    // The clock runs only while the home screen is shown.
    if (visible)
        m_clockTimer.start(kClockRefreshMs);
    else
        m_clockTimer.stop();
#endif
}

// These empty overrides replace the base window's handling, so home and back requests change
// nothing here.
void LauncherWindow::home()
{
}

void LauncherWindow::back()
{
}

void LauncherWindow::onHomeEvent()
{
}

void LauncherWindow::onBackEvent()
{
}

void LauncherWindow::paintEvent(QPaintEvent *event)
{
    // A QWidget subclass that paints itself gets its style sheet background only by drawing
    // PE_Widget.
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
