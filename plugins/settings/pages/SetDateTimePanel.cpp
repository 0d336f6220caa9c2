/*
 * Shows the running clock and lets the user pick a date and time on five scrolling wheels, applied
 * with the OK button. Each wheel is a list view over a string model whose first row is empty;
 * three rows show, and the scroll position divided by the row height leads to the chosen middle
 * one. Wheels seem endless because growWheel appends entries as the scrolling nears the end. The
 * year and month wheels keep the flags from which daysOfMonth derives the length of the day wheel.
 * Nothing on the wheels works before onFirstPaintEvent has measured the row height, and each later
 * showing of the page puts them back to the present time.
 */
#include "SetDateTimePanel.h"

#include "SettingWindow.h"
#include "Ui_SetDateTimePanel.h"

#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "FlickCharm.h"
#include "StatusBar.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimerEvent>

namespace {

// The year wheel offers these 38 years and then begins again with the first.
const int kFirstYear = 2000;
const int kLastYear = 2037;
const int kClockPeriod = 1000;
const int kStartAnimation = 1000;
// Entries a wheel gains each time it enters the last quarter of its range.
const int kGrowth = 5;
// The clock is always set to this second.
const int kAppliedSecond = 30;

const AppTagId kTagSyncNetworkTime = AppTagId(0x1100F);

QDateTime systemNow()
{
    return QDateTime::currentDateTime();
}

// Shared by all panels and never null, since setCurrentTimeSource puts systemNow in place of a
// null source.
SetDateTimePanel::CurrentTimeSource s_now = systemNow;

// The value after `value` on each wheel; `days` is the day wheel's month length.
int nextYear(int value, int)
{
    return value >= kLastYear ? kFirstYear : value + 1;
}

int nextMonth(int value, int)
{
    return value >= 12 ? 1 : value + 1;
}

int nextDay(int value, int days)
{
    // The comparison is >= so that an entry beyond the month's length wraps too: 31 with 30 days
    // gives 1.
    return value >= days ? 1 : value + 1;
}

int nextHour(int value, int)
{
    // Hours start at 0, so the remainder alone wraps them: 23 gives 0.
    return (value + 1) % 24;
}

int nextMinute(int value, int)
{
    return (value + 1) % 60;
}

// The empty first row, then (i mod count) + offset for i = 0 ... last.
QStringList wheelList(int last, int count, int offset)
{
    // The empty row lets the first value stand in the middle of the three visible rows.
    // wheelList(14, 12, 1) gives the empty row, 1 to 12, then 1, 2, 3.
    QStringList list{ QString() };
    for (int i = 0; i <= last; ++i)
        list << QString::number(i % count + offset);
    return list;
}

} // namespace

void SetDateTimePanel::setCurrentTimeSource(CurrentTimeSource source)
{
    s_now = source ? source : systemNow;
}

SetDateTimePanel::SetDateTimePanel(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_SetDateTimePanel)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. Scale.
    const float s = getUIScaleWith800x480();
    ui->gridLayout->setRowMinimumHeight(0, int(26 * s));
    ui->gridLayout->setRowMinimumHeight(1, int(144 * s));
    for (int column = 0; column < 6; ++column)
        ui->gridLayout->setColumnMinimumWidth(column, int((column == 3 ? 20 : 100) * s));
    setUILayoutMarginsAndSpaceScale(ui->verticalLayout, s);
    const QSize okSize = getUIScaleSize(QSize(150, 52), s);
    ui->btnOk->setMinimumSize(okSize);
    ui->btnOk->setMaximumSize(okSize);

    // 3. Network time on the one product that offers it.
    ZovApplication *app = ZovApplication::instance();
    // Without an application the name stays empty, and the network time box is hidden.
    const QString resource = app ? app->getZovProductValue(QStringLiteral("ResourceName")).toString() : QString();
    SettingWindow *settings = SettingWindow::getInstance();
    if (resource == QLatin1String("Car-T909") && settings) {
        ui->chkSyncNetworkTime->show();
        // Synchronising counts as on until the user has chosen, so the wheels then start out
        // disabled.
        const bool sync = settings->getSettingValue(QStringLiteral("SyncNetWorkTime"), true).toBool();
        ui->chkSyncNetworkTime->setChecked(sync);
        setDateTimeSetEnable(!sync);
    } else {
        ui->chkSyncNetworkTime->setChecked(false);
        ui->chkSyncNetworkTime->hide();
    }

    // 4. Wheels after the first paint.
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstPaintEvent()));
}

SetDateTimePanel::~SetDateTimePanel()
{
    m_clockTimer.stop();
    delete ui;
}

void SetDateTimePanel::onFirstPaintEvent()
{
    // The group doubles as the mark that the wheels are set up. A second run would connect the
    // scroll bars twice, and each move would then grow a wheel twice.
    if (m_animationGroup)
        return;
    updateDateTime();

    // Three rows show in a wheel; the middle one is the choice.
    m_itemWidth = ui->listviewYear->width();
    // A view 144 pixels high gives rows of 48. The scroll targets and selectedValue count in this
    // height, so it has to be known before the lists are filled.
    m_itemHeight = ui->listviewYear->height() / 3;
    const QSize itemSize(m_itemWidth, m_itemHeight);
    for (DateTimeModel *model : { &m_yearModel, &m_monthModel, &m_dayModel, &m_hourModel, &m_minuteModel })
        model->setItemSize(itemSize);

    m_flickCharm = new FlickCharm(this);
    connect(m_flickCharm, &FlickCharm::autoScrollFinished, this, &SetDateTimePanel::onAutoScrollFinished);
    // Other methods take a null group to mean that the wheels are not ready.
    m_animationGroup = new QParallelAnimationGroup(this);

    const struct {
        QListView *view;
        void (SetDateTimePanel::*slot)(int);
    } wheels[] = {
        { ui->listviewYear, &SetDateTimePanel::onYearSliderValueChange },
        { ui->listviewMonth, &SetDateTimePanel::onMonthSliderValueChange },
        { ui->listviewDay, &SetDateTimePanel::onDaySliderValueChange },
        { ui->listviewHour, &SetDateTimePanel::onHourSliderValueChange },
        { ui->listviewMinute, &SetDateTimePanel::onMinuteSliderValueChange },
    };
    for (const auto &wheel : wheels) {
        // Both scroll bars hidden; a flick comes to rest on a whole row.
        m_flickCharm->activateOn(wheel.view, 3, QPoint(0, m_itemHeight));
        // Connected before the first animation starts, so that the wheels already grow while they
        // roll to their start positions.
        connect(wheel.view->verticalScrollBar(), &QScrollBar::valueChanged, this, wheel.slot);
    }
    // Comes last, as it needs the row height, the models' item size and the group.
    resetDateTimeLists();
}

// Start positions ------------------------------------------------------------

void SetDateTimePanel::resetDateTimeLists()
{
    if (!m_animationGroup)
        return;
    // Stopping and clearing deletes the animations of the previous reset; left in place, they
    // would pull the same scroll bars to old targets.
    m_animationGroup->stop();
    m_animationGroup->clear();
    if (m_flickCharm)
        m_flickCharm->resetAutoScrollStates();
    // One reading for all wheels: read one by one, a new hour, day or year
    // between two readings would mix two moments.
    const QDateTime now = s_now();
    // Year and month come before the day, because initDayScroll takes the month's length from the
    // flags they set.
    initYearScroll(now);
    initMonthScroll(now);
    initDayScroll(now);
    initHourScroll(now);
    initMinuteScroll(now);
    m_animationGroup->start();
}

void SetDateTimePanel::setWheelList(QListView *view, DateTimeModel &model, const QStringList &list)
{
    model.setStringList(list);
    view->setModel(&model);
    // The scroll range follows the new rows at once, not at the next layout.
    view->doItemsLayout();
}

void SetDateTimePanel::initYearScroll(const QDateTime &now)
{
    // A clock that stands before 2000, such as 1970, starts the wheel at 2000.
    const int year = qMax(now.date().year(), kFirstYear);
    m_isLeapYear = isLeapYear(year);
    setWheelList(ui->listviewYear, m_yearModel, wheelList(kLastYear - kFirstYear, kLastYear - kFirstYear + 1, kFirstYear));
    // With rows of 48, the year 2024 scrolls to 24 * 48 = 1152; selectedValue turns that into row
    // 25, which holds 2024.
    addInitScrollAnimation(ui->listviewYear->verticalScrollBar(), m_itemHeight * (year - kFirstYear));
}

void SetDateTimePanel::initMonthScroll(const QDateTime &now)
{
    const int month = now.date().month();
    m_isBigMonth = isBigMonth(month);
    m_isFebruary = month == 2;
    // The list ends three entries after the current month, and growWheel adds the rest on demand.
    // In December it is 1 to 12 followed by 1, 2, 3.
    setWheelList(ui->listviewMonth, m_monthModel, wheelList(month + 2, 12, 1));
    addInitScrollAnimation(ui->listviewMonth->verticalScrollBar(), m_itemHeight * (month - 1));
}

void SetDateTimePanel::initDayScroll(const QDateTime &now)
{
    const int day = now.date().day();
    // Wraps at the real length of the current month: on the 30th of a 31-day month the list runs 1
    // to 31, then 1, 2.
    setWheelList(ui->listviewDay, m_dayModel, wheelList(day + 2, daysOfMonth(), 1));
    addInitScrollAnimation(ui->listviewDay->verticalScrollBar(), m_itemHeight * (day - 1));
}

void SetDateTimePanel::initHourScroll(const QDateTime &now)
{
    const int hour = now.time().hour();
    setWheelList(ui->listviewHour, m_hourModel, wheelList(hour + 2, 24, 0));
    // Hour 0 is the first entry after the empty row, so the hour is used without the - 1 of months
    // and days; minutes are alike.
    addInitScrollAnimation(ui->listviewHour->verticalScrollBar(), m_itemHeight * hour);
}

void SetDateTimePanel::initMinuteScroll(const QDateTime &now)
{
    const int minute = now.time().minute();
    setWheelList(ui->listviewMinute, m_minuteModel, wheelList(minute + 2, 60, 0));
    addInitScrollAnimation(ui->listviewMinute->verticalScrollBar(), m_itemHeight * minute);
}

void SetDateTimePanel::addInitScrollAnimation(QScrollBar *pScrollBar, int endValue)
{
    if (!pScrollBar || !m_animationGroup)
        return;
    auto *animation = new QPropertyAnimation(pScrollBar, "value");
    animation->setDuration(kStartAnimation);
    // Starts from the present position, so a wheel rolls on from where it stands instead of
    // jumping.
    animation->setStartValue(pScrollBar->value());
    animation->setEndValue(endValue);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    // The group takes ownership, and its clear() deletes the animation.
    m_animationGroup->addAnimation(animation);
}

// Endless wheels -------------------------------------------------------------

void SetDateTimePanel::growWheel(int value, DateTimeModel &model, int (*next)(int, int))
{
    // The slots call this directly, so sender() is still the scroll bar that moved. Called outside
    // a signal it would be null, and nothing would grow.
    auto *bar = qobject_cast<QScrollBar *>(sender());
    if (!bar || double(value) < 0.75 * double(bar->maximum()))
        return;
    QStringList list = model.stringList();
    // New entries continue from the last one: a month wheel ending in 11 gains 12, 1, 2, 3, 4.
    int last = list.isEmpty() ? 0 : list.last().toInt(nullptr, 10);
    const int days = daysOfMonth();
    for (int i = 0; i < kGrowth; ++i) {
        last = next(last, days);
        list << QString::number(last);
    }
    // Entries are only appended, so existing rows keep their index and the same scroll position
    // still means the same choice.
    model.setStringList(list);
    for (QListView *view : { ui->listviewYear, ui->listviewMonth, ui->listviewDay, ui->listviewHour,
                             ui->listviewMinute }) {
        // Only the view that shows this model is laid out anew, which extends its scroll range for
        // the movement in progress.
        if (view->model() == &model)
            view->doItemsLayout();
    }
}

void SetDateTimePanel::onYearSliderValueChange(int value)
{
    // The five slots differ only in the model and in the function that gives the next value.
    growWheel(value, m_yearModel, nextYear);
}

void SetDateTimePanel::onMonthSliderValueChange(int value)
{
    growWheel(value, m_monthModel, nextMonth);
}

void SetDateTimePanel::onDaySliderValueChange(int value)
{
    growWheel(value, m_dayModel, nextDay);
}

void SetDateTimePanel::onHourSliderValueChange(int value)
{
    growWheel(value, m_hourModel, nextHour);
}

void SetDateTimePanel::onMinuteSliderValueChange(int value)
{
    growWheel(value, m_minuteModel, nextMinute);
}

// Choices --------------------------------------------------------------------

int SetDateTimePanel::selectedValue(QListView *view, const DateTimeModel &model) const
{
    // Before the first paint the height is not known; this avoids dividing by zero and gives 0 as
    // the choice.
    if (m_itemHeight <= 0)
        return 0;
    // The division finds the top visible row, and + 1 moves to the middle one. With rows of 48,
    // position 96 gives row 3, and so does 140, in the midst of a scroll.
    const int row = view->verticalScrollBar()->value() / m_itemHeight + 1;
    return model.getString(row).toInt(nullptr, 10);
}

int SetDateTimePanel::getSelectYear()
{
    return selectedValue(ui->listviewYear, m_yearModel);
}

int SetDateTimePanel::getSelectMonth()
{
    return selectedValue(ui->listviewMonth, m_monthModel);
}

int SetDateTimePanel::getSelectDay()
{
    return selectedValue(ui->listviewDay, m_dayModel);
}

bool SetDateTimePanel::isLeapYear(int year)
{
    // Years divisible by 100 are leap years only if 400 divides them as well: 2000 is one, 2100 is
    // not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The range test comes before the shift, which a month of 0 would make negative. August shifts
// 0xAD5 by 7 to 0x15, whose lowest bit is set; September shifts by 8 to 0xA, whose lowest bit is
// clear.
bool SetDateTimePanel::isBigMonth(int month)
{
    // 1, 3, 5, 7, 8, 10, 12 as bits of month - 1.
    return month >= 1 && month <= 12 && ((0xAD5 >> (month - 1)) & 1);
}

int SetDateTimePanel::daysOfMonth() const
{
    // February is asked first, because it is not a big month either and would otherwise get 30
    // days.
    if (m_isFebruary)
        return m_isLeapYear ? 29 : 28;
    return m_isBigMonth ? 31 : 30;
}

void SetDateTimePanel::onAutoScrollFinished(QAbstractScrollArea *widget)
{
    if (widget == ui->listviewYear) {
        // The old state is kept for the comparison below, as the flag is overwritten before it.
        const bool wasLeap = m_isLeapYear;
        const int year = getSelectYear();
        m_isLeapYear = isLeapYear(year);
        qDebug() << "Year scroll end" << year << (m_isLeapYear ? "true" : "false");
        // The leap year matters to the day wheel only in February. An unchanged length leaves the
        // wheel alone, so it does not move without need.
        if (m_isFebruary && wasLeap != m_isLeapYear)
            resetDayModel(getSelectDay());
    } else if (widget == ui->listviewMonth) {
        const int month = getSelectMonth();
        const bool wasFebruary = m_isFebruary;
        const bool wasBig = m_isBigMonth;
        m_isFebruary = month == 2;
        m_isBigMonth = isBigMonth(month);
        // Both flags are compared: April and February are both not big, yet differ in length.
        // January to March changes neither, and the day wheel stays. The chosen day is read before
        // its list is replaced.
        if (wasFebruary != m_isFebruary || wasBig != m_isBigMonth)
            resetDayModel(getSelectDay());
        qDebug() << "Month scroll end" << month << (m_isBigMonth ? "true" : "false");
    }
}

void SetDateTimePanel::resetDayModel(int day)
{
    // Uses the flags, so the caller must have updated them already.
    const int days = daysOfMonth();
    m_dayModel.setStringList(wheelList(days + 2, days, 1));
    // The scroll range has to fit the new list first, since setValue cuts its argument to the
    // current range. Going from January 31 to February of a leap year then gives (29 - 1) rows,
    // which selects the 29th.
    ui->listviewDay->doItemsLayout();
    // A day the month lacks becomes its last day.
    ui->listviewDay->verticalScrollBar()->setValue((qMin(days, day) - 1) * m_itemHeight);
}

// Actions --------------------------------------------------------------------

void SetDateTimePanel::refreshStatusBarClock()
{
    if (StatusBar *bar = ZovWindowManager::getStatusBar())
        bar->updateTime();
}

void SetDateTimePanel::on_btnOk_clicked()
{
    // The choices are read from the scroll positions at the moment of the click.
    const int year = getSelectYear();
    const int month = getSelectMonth();
    const int day = getSelectDay();
    const int hour = selectedValue(ui->listviewHour, m_hourModel);
    const int minute = selectedValue(ui->listviewMinute, m_minuteModel);
    // Runs "date" and "hwclock" by name with argument lists.
    ZovApplication::setDateTime(year, month, day, hour, minute, kAppliedSecond, true);
    // Updates the status bar at once rather than leaving it with the old time.
    refreshStatusBarClock();
}

void SetDateTimePanel::on_chk12HourClock_clicked(bool checked)
{
    // This tag is what setVisible reads back into the check box; the setting below is stored
    // beside it. The time line of this page follows at the next timer tick.
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(APP_TAG_CLOCK_12H, checked ? 1 : 0);
    refreshStatusBarClock();
    if (SettingWindow *settings = SettingWindow::getInstance())
        settings->setSettingValue(QStringLiteral("12HourClock"), checked ? 1 : 0);
}

void SetDateTimePanel::on_chkSyncNetworkTime_clicked(bool checked)
{
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(kTagSyncNetworkTime, checked ? 1 : 0);
    if (SettingWindow *settings = SettingWindow::getInstance())
        settings->setSettingValue(QStringLiteral("SyncNetWorkTime"), checked);
    // Network time and setting by hand exclude each other.
    setDateTimeSetEnable(!checked);
}

void SetDateTimePanel::setDateTimeSetEnable(bool enable)
{
    // The button disappears, while the wheels stay visible and only refuse input.
    ui->btnOk->setVisible(enable);
    for (QListView *view : { ui->listviewYear, ui->listviewMonth, ui->listviewDay, ui->listviewHour,
                             ui->listviewMinute })
        view->setEnabled(enable);
}

void SetDateTimePanel::updateDateTime()
{
    // With "ap" in the format, h counts 1 to 12, so 15:04 shows as 3:04; HH counts 0 to 23.
    const QString format = ui->chk12HourClock->isChecked() ? QStringLiteral("yyyy-MM-dd h:mm:ss ap")
                                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    ui->txtCurDateTime->setText(Ui_SetDateTimePanel::tr("DateTime") + QStringLiteral("  :  ")
                                + s_now().toString(format));
}

// Showing and layout ---------------------------------------------------------

void SetDateTimePanel::setVisible(bool visible)
{
    ZovPanel::setVisible(visible);
    if (!visible) {
        // The clock line is not updated while the page is hidden.
        m_clockTimer.stop();
        return;
    }
    // Positions that were not applied are lost.
    if (m_animationGroup)
        resetDateTimeLists();
    // Starting a timer that already runs restarts it, so repeated calls do not add timers.
    m_clockTimer.start(kClockPeriod, this);
    ZovApplication *app = ZovApplication::instance();
    // setChecked does not emit clicked, so showing the state does not store it again.
    ui->chk12HourClock->setChecked(app && app->getTag(APP_TAG_CLOCK_12H, 0).toInt() == 1);
}

void SetDateTimePanel::timerEvent(QTimerEvent *event)
{
    // Timers other than the clock's belong to the base class and must be passed on.
    if (event->timerId() == m_clockTimer.timerId())
        updateDateTime();
    else
        ZovPanel::timerEvent(event);
}

void SetDateTimePanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->verticalLayoutWidget->resize(event->size());
}

void SetDateTimePanel::retranslateUi()
{
    // The word before the date is translated again by each updateDateTime, so it follows the new
    // language at the next tick.
    ui->retranslateUi(this);
}
