/*
 * Builds the top strip from a form object, scales it to the app window and keeps its clock, icons
 * and buttons current. The constructor registers the image bundle, sets up the form, applies the
 * product settings and the present state word, and then starts the clock if the product shows one.
 * After that, titles, temperature and state bits are pushed in through the setters, while a timer
 * and a disk signal make the bar fetch the time and mount state itself. Home and back clicks go to
 * the window manager, and a volume click becomes an application event. The time source, refresh
 * interval, last read-back hour and volume margin flag are shared by all bars of the process.
 */
#include "StatusBar.h"

#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "Ui_StatusBar.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovLogging.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLayout>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QResource>

namespace {

// Process-wide: one copy for every bar.
int s_lastRtcSyncHour = -1;
// Set by the first resize that adjusts the volume button, so the margins are worked out and added
// to its style sheet only once in the process.
bool s_volumeMarginsDone = false;
QString s_volumeStyleSheet;

QDateTime systemTime()
{
    return QDateTime::currentDateTime();
}

// Never null, because setCurrentTimeSource() puts systemTime in place of a null pointer;
// updateTime() calls it without a check for that reason.
StatusBar::CurrentTimeSource s_currentTime = systemTime;
int s_clockRefreshMs = 5000;

// Without an application object the result is an invalid QVariant, which toInt() and toULongLong()
// turn into 0, so callers then treat the feature as absent.
QVariant tag(AppTagId id)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(id) : QVariant();
}

QVariant factorySetting(const QString &key, int defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(key, defaultValue) : QVariant(defaultValue);
}

// Forms are drawn for 800x480; this is the factor to the app window.
float scaleWith800x480()
{
    const QSize size = ZovApplication::getAppWindowSize();
    const float byWidth = float(size.width()) / 800.0f;
    const float byHeight = float(size.height()) / 480.0f;
    // The smaller ratio wins, so that scaled parts fit both ways. A 1024x600 window gives 1.28 by
    // width and 1.25 by height, and the result is 1.25.
    return byWidth < byHeight ? byWidth : byHeight;
}

void scaleLayoutMargins(QLayout *layout, float scale)
{
    if (!layout)
        return;
    // Scales the margins the layout has now, so a second call would scale the already scaled
    // values again. It belongs in one-time setup.
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(int(float(m.left()) * scale), int(float(m.top()) * scale),
                               int(float(m.right()) * scale), int(float(m.bottom()) * scale));
}

void fixSize(QWidget *widget, const QSize &size)
{
    // Equal minimum and maximum sizes stop the layout from stretching or squeezing the widget.
    widget->setMinimumSize(size);
    widget->setMaximumSize(size);
}

// Every widget held by a layout, in order.
QList<QWidget *> layoutWidgets(QLayout *layout)
{
    QList<QWidget *> widgets;
    for (int i = 0; layout && i < layout->count(); ++i) {
        // widget() is null for spacers and nested layouts, which are left out of the list.
        if (QWidget *widget = layout->itemAt(i)->widget())
            widgets << widget;
    }
    return widgets;
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QFrame(parent)
    , m_clockTimer(this)
    , m_ui(new Ui_StatusBar)
{
    // The bundle must be registered before setupUi(), so that image paths used while the form is
    // built can be found.
    loadSkin();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Light text on the dark strip unless a style sheet says otherwise.
    for (QLabel *label : { m_ui->txtTitle, m_ui->txtTemp }) {
        QPalette textPalette = label->palette();
        textPalette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        label->setPalette(textPalette);
    }
    applySettings();

    // Starts the icons from the state word as it stands now instead of waiting for the next push.
    updateAppStates((unsigned long)tag(APP_TAG_APP_STATE).toULongLong());

    connect(&m_clockTimer, SIGNAL(timeout()), this, SLOT(onUpdateTime()));
    if (ZovApplication *app = ZovApplication::instance())
        connect(app, SIGNAL(diskDeviceStatusChange(int,int)), this, SLOT(onDiskStatusChange(int,int)));

    // A box product shows the clock only when EnableDateTime is 1, and a missing setting counts as
    // 0. Other products show it regardless.
    const bool noClock = ZovApplication::isBoxProduct()
            && factorySetting(QStringLiteral("EnableDateTime"), 0).toInt() != 1;
    setTimeVisible(!noClock);

    // Stays hidden until setTemperature() delivers a first reading.
    m_ui->txtTemp->hide();
}

StatusBar::~StatusBar()
{
    // Only the form object is freed here. The widgets it points to are children of the bar and go
    // with the QWidget base.
    delete m_ui;
}

// The bar's images come from a resource bundle in the profile folder, a
// product's own one when there is.
void StatusBar::loadSkin()
{
    const QString resources = ZovPath(QStringLiteral("/zovprofile/")) + QStringLiteral("resources/");
    QString bundle = resources + QStringLiteral("StatusBar.rcc");
    ZovApplication *app = ZovApplication::instance();
    const QString resourceName = app
            ? app->getZovProductValue(QStringLiteral("ResourceName"), QString()).toString()
            : QString();
    if (!resourceName.isEmpty()) {
        const QString own = resources + QStringLiteral("StatusBar-%1.rcc").arg(resourceName);
        // The product's own bundle is used only if the file exists; otherwise the common one
        // chosen above stays.
        if (QFile::exists(own))
            bundle = own;
    }
    QResource::registerResource(bundle, QString());
}

void StatusBar::applySettings()
{
    ZovApplication *app = ZovApplication::instance();
    const int subFontSize = app ? app->getSubFontSize() : 0;
    m_ui->txtSubTitle->setStyleSheet(QStringLiteral("QWidget{font-size:%1;color:#ccc;}").arg(subFontSize));

    // Spacing follows the width alone, while margins and icons use the smaller of the two ratios.
    // At 1024x600, f is 1.28 and the spacing becomes int(12.8) = 12; s is 1.25 and the icons
    // become 32x37, fractions being cut off.
    const float f = float(ZovApplication::getAppWindowSize().width()) / 800.0f;
    m_ui->layoutStatusBar->setSpacing(int(f * 10));
    m_ui->layoutIcons->setSpacing(int(2 * f));
    const float s = scaleWith800x480();
    scaleLayoutMargins(m_ui->layoutStatusBar, s);
    scaleLayoutMargins(m_ui->layoutContents, s);
    const QSize iconSize(int(26 * s), int(30 * s));
    for (QWidget *widget : layoutWidgets(m_ui->layoutIcons))
        fixSize(widget, iconSize);

    m_ui->iconBtState->setVisible(tag(APP_TAG_BLUETOOTH_TYPE).toInt() > 0);
    m_ui->btnVolume->setVisible(tag(APP_TAG_SOUND_TYPE).toInt() > 0);
    // The card icon appears once onDiskStatusChange() finds a card. The USB icon keeps its place
    // from the start and is only greyed out.
    m_ui->iconTfState->hide();
    m_ui->iconUsbState->setEnabled(false);

    // The phone icon goes only when all three link settings are 0. The first two default to 1, so
    // a product that does not set them keeps the icon.
    const bool noPhoneLink = factorySetting(QStringLiteral("IphoneLinkType"), 1).toInt() == 0
            && factorySetting(QStringLiteral("AndroidLinkType"), 1).toInt() == 0
            && factorySetting(QStringLiteral("EnableECLink"), 0).toInt() == 0;
    if (noPhoneLink)
        m_ui->iconPhoneState->hide();
    if (ZovApplication::isBoxProduct()
            || factorySetting(QStringLiteral("ForceAutoBacklight"), 0).toInt() == 2)
        m_ui->iconDayMode->hide();
    if (factorySetting(QStringLiteral("NoHomeKey"), 0).toInt() == 1)
        m_ui->btnHome->hide();
}

void StatusBar::setTitle(const QString &title)
{
    m_ui->txtTitle->setText(title);
    // A new text changes the width the title wants, so the parent is told and the bar's own layout
    // drops its cached sizes.
    updateGeometry();
    m_ui->layoutStatusBar->invalidate();
}

void StatusBar::setSubTitle(const QString &subTitle)
{
    m_ui->txtSubTitle->setFullText(subTitle);
}

void StatusBar::setTemperature(int temperature)
{
    m_ui->txtTemp->setText(QStringLiteral("%1\u00B0C").arg(temperature));
    // isHidden() looks at the label's own flag, so the test also works while the whole bar is
    // hidden.
    if (m_ui->txtTemp->isHidden())
        m_ui->txtTemp->show();
}

void StatusBar::setTimeVisible(bool visible)
{
    if (visible) {
        // The text is set before the timer starts; otherwise the label would show an old time for
        // up to one interval.
        updateTime();
        // start() on a running timer restarts it with the interval given, which is how a changed
        // refresh interval takes effect.
        m_clockTimer.start(s_clockRefreshMs);
        m_ui->txtTime->show();
    } else {
        m_clockTimer.stop();
        m_ui->txtTime->hide();
    }
}

// Whether the clock is switched on; also true while the bar itself is hidden.
bool StatusBar::isTimeVisible() const
{
    return !m_ui->txtTime->isHidden();
}

void StatusBar::updateTime()
{
    const QDateTime now = s_currentTime();
    // At five past three in the afternoon the 12-hour form gives "3:05 pm" and the other gives
    // "15:05".
    const bool twelveHour = tag(APP_TAG_CLOCK_12H).toUInt() == 1;
    m_ui->txtTime->setText(now.toString(twelveHour ? QStringLiteral("h:mm ap") : QStringLiteral("HH:mm")));

    // Read the hardware clock back into the system clock every four hours,
    // once in each such hour. Not while the system time came from a source
    // the hardware clock does not hold (a box's clock): the read-back would
    // put the stale hardware time back.
    const int hour = now.time().hour();
    // Matches hours 0, 4, 8, 12, 16 and 20. A refresh at 08:00 passes and stores 8, the next one
    // at 08:00:05 is stopped by the first test, and 12:00 passes again. A program started at 09:10
    // does nothing here until 12:00.
    if (hour != s_lastRtcSyncHour && hour % 4 == 0) {
        // Stored before the attempt, so a skipped or failed read-back is not repeated at every
        // tick of the same hour.
        s_lastRtcSyncHour = hour;
        if (ZovApplication::systemTimeOffHardwareClock()) {
            qCInfo(lcZovWindow) << "hardware clock read-back skipped at hour" << hour
                                << "- the system time was set without it";
        } else {
            const int ret = RunProgram(QStringLiteral("hwclock"), { QStringLiteral("-s") });
            qDebug() << "Sync RTC Time:" << hour << ret;
        }
    }
}

void StatusBar::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    // Brings the text up to date as the bar appears instead of at the next tick. A clock that is
    // switched off is left alone.
    if (visible && m_ui && isTimeVisible())
        updateTime();
}

void StatusBar::setHomeBackButtonVisible(bool visible)
{
    // Only the enabled state changes, so both buttons keep their place and the title does not
    // shift.
    m_ui->btnHome->setEnabled(visible);
    m_ui->btnBack->setEnabled(visible);
}

void StatusBar::setButtonFocusPolicy(Qt::FocusPolicy policy)
{
    m_ui->btnHome->setFocusPolicy(policy);
    m_ui->btnBack->setFocusPolicy(policy);
}

QMargins StatusBar::getLayoutMargins() const
{
    if (!m_ui->layoutStatusBar)
        return QMargins(0, 0, 0, 0);
    return m_ui->layoutStatusBar->contentsMargins();
}

void StatusBar::setLayoutMargins(QMargins &margins)
{
    if (m_ui->layoutStatusBar)
        m_ui->layoutStatusBar->setContentsMargins(margins);
}

void StatusBar::setObjSize(const QMargins &barMargins, const QMargins &contentsMargins,
                           int contentsSpacing, int iconWidth, int iconHeight,
                           int homeBackWidth, int homeBackHeight, int volumeWidth, int volumeHeight)
{
    // From now on resizeEvent() leaves the button sizes alone; without this flag the next resize
    // would overwrite the sizes given here.
    m_sizesGiven = true;
    m_ui->layoutStatusBar->setContentsMargins(barMargins);
    m_ui->layoutContents->setContentsMargins(contentsMargins);
    m_ui->layoutContents->setSpacing(contentsSpacing);
    for (QWidget *widget : layoutWidgets(m_ui->layoutIcons))
        fixSize(widget, QSize(iconWidth, iconHeight));
    fixSize(m_ui->btnBack, QSize(homeBackWidth, homeBackHeight));
    fixSize(m_ui->btnHome, QSize(homeBackWidth, homeBackHeight));
    // Replaces the button's whole style sheet. Both rules are needed, as updateAppStates()
    // switches between the two object names to change the picture.
    m_ui->btnVolume->setStyleSheet(QStringLiteral(
            "#btnVolumeMute{border-image:url(:/images/top_mute_h.png)}"
            "                             "
            "#btnVolume{border-image:url(:/images/top_sound_n.png)}"));
    fixSize(m_ui->btnVolume, QSize(volumeWidth, volumeHeight));
}

void StatusBar::updateAppStates(unsigned long states)
{
    const quint32 word = quint32(states);
    m_ui->iconBtState->setEnabled(word & 0x800000);
    // Either of the two bits is enough to light the phone icon.
    m_ui->iconPhoneState->setEnabled(word & (0x200000 | 0x400000));

    // Bit 0x8: the lights are on (night).
    const bool day = !(word & 0x8);
    m_ui->iconDayMode->setEnabled(day);
    // Shown at night even where applySettings() hid it; by day the visibility is left as it is.
    if (!day)
        m_ui->iconDayMode->show();

    // The object name works as a switch: bit 0x10000 selects the style sheet rules for
    // #btnVolumeMute, otherwise those for #btnVolume apply. Signal connections already made do not
    // depend on the name and survive the change.
    const QString volumeName = (word & 0x10000) ? QStringLiteral("btnVolumeMute")
                                                : QStringLiteral("btnVolume");
    m_ui->btnVolume->setObjectName(volumeName);
    // Selectors are matched when the sheet is set.
    m_ui->btnVolume->setStyleSheet(m_ui->btnVolume->styleSheet());
}

void StatusBar::retranslateUi()
{
}

void StatusBar::setCurrentTimeSource(CurrentTimeSource source)
{
    // Shown clocks pick up the new source at their next updateTime().
    s_currentTime = source ? source : systemTime;
}

void StatusBar::setClockRefreshInterval(int milliseconds)
{
    s_clockRefreshMs = milliseconds;
}

void StatusBar::onItemClick()
{
    emit statusBarClickItem(StatusBarItemNone);
}

void StatusBar::on_btnHome_clicked()
{
    ZovWindowManager::home();
}

void StatusBar::on_btnBack_clicked()
{
    ZovWindowManager::back();
}

void StatusBar::onUpdateTime()
{
    updateTime();
}

void StatusBar::onDiskStatusChange(int device, int status)
{
    // The arguments are not needed because both card slots and the mounted total are read afresh,
    // so the result does not depend on the order in which signals arrive.
    Q_UNUSED(device)
    Q_UNUSED(status)
    int sdCards = 0;
    if (FileSystemService::GetDiskDeviceStatus(DISK_TYPE_SDISK) != DISK_STATUS_UNMOUNTED)
        ++sdCards;
    if (FileSystemService::GetDiskDeviceStatus(DISK_TYPE_SDISK2) != DISK_STATUS_UNMOUNTED)
        ++sdCards;
    m_ui->iconTfState->setEnabled(sdCards > 0);
    if (sdCards > 0)
        m_ui->iconTfState->show();
    // What remains after taking the cards off the mounted total counts as USB. Three mounted disks
    // with one card leave 2 and light the icon; one disk that is the card leaves 0.
    m_ui->iconUsbState->setEnabled(FileSystemService::GetMounteDiskCount() - sdCards > 0);
}

void StatusBar::on_btnVolume_clicked()
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // The event may live on the stack because sendEvent() delivers it before returning. With
    // postEvent() it would have to be allocated on the heap.
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SETTING);
    event.setParams(ZOV_SETTING_VOLUME_BUTTON, 0);
    QCoreApplication::sendEvent(app, &event);
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!m_ui || !m_ui->horizontalLayoutWidget)
        return;

    const QSize size = event->size();
    if (!m_sizesGiven) {
        // The buttons take 70% of the bar's height and a width in proportion to the home picture,
        // or 1.56 times the height if that picture cannot be loaded. A bar 48 high without the
        // picture gives h = int(33.6) = 33 and w = int(51.48) = 51.
        const int h = int(size.height() * 0.7);
        const QPixmap home(QStringLiteral(":/images/top_home_n.png"));
        const int w = (!home.isNull() && home.height() > 0)
                ? int(double(h) * home.width() / home.height())
                : int(h * 1.56);
        fixSize(m_ui->btnBack, QSize(w, h));
        fixSize(m_ui->btnHome, QSize(w, h));
    }

    m_ui->horizontalLayoutWidget->resize(size);

    if (!s_volumeMarginsDone && !m_sizesGiven) {
        s_volumeMarginsDone = true;
        s_volumeStyleSheet = m_ui->btnVolume->styleSheet();
        const QSize minimum = m_ui->btnVolume->minimumSize();
        const QMargins margins = m_ui->layoutStatusBar->contentsMargins();
        // The widget grows while style margins hold the drawn part back. With a 40x30 minimum size
        // and 50 of usable height, x is 16 and y is 8; the button becomes 80x50 and draws within
        // 48x34.
        const int height = size.height() - margins.top() - margins.bottom();
        const int x = int(minimum.width() / 2.5);
        const int y = int((height - minimum.height()) / 2.5);
        // The margins are added to the existing rules, and since updateAppStates() sets the same
        // text again, they survive a mute change.
        m_ui->btnVolume->setStyleSheet(
                s_volumeStyleSheet
                + QStringLiteral("QPushButton{margin-left:%1;margin-top:%2;margin-right:%3;margin-bottom:%4;}")
                          .arg(x).arg(y).arg(x).arg(y));
        fixSize(m_ui->btnVolume, QSize(2 * minimum.width(), height));
    }
}
