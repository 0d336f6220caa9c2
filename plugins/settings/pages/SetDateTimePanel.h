#pragma once

#include "DateTimeModel.h"
#include "ZovPanel.h"

#include <QBasicTimer>
#include <QDateTime>

class FlickCharm;
class QAbstractScrollArea;
class QListView;
class QParallelAnimationGroup;
class QScrollBar;
struct Ui_SetDateTimePanel;

// The settings page "DateTime": the current date and time, refreshed every
// second while shown; five wheels (year, month, day, hour, minute) whose
// choice "Ok" writes to the system clock and the RTC; the 12-hour switch;
// on the "Car-T909" product the network-time switch, which locks the
// wheels while on. A wheel is a list view scrolled by whole rows; its lists
// grow by five entries, wrapping, whenever it is scrolled into its last
// quarter.
class SetDateTimePanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetDateTimePanel(QWidget *parent = nullptr);
    ~SetDateTimePanel() override;

    void setVisible(bool visible) override;
    void retranslateUi() override;

    void setDateTimeSetEnable(bool enable);
    void updateDateTime();
    int getSelectYear();
    int getSelectMonth();
    int getSelectDay();
    static bool isLeapYear(int year);
    static bool isBigMonth(int month);
    void initYearScroll(const QDateTime &now);
    void initMonthScroll(const QDateTime &now);
    void initDayScroll(const QDateTime &now);
    void initHourScroll(const QDateTime &now);
    void initMinuteScroll(const QDateTime &now);
    void resetDateTimeLists();
    void resetDayModel(int day);

    int itemHeight() const { return m_itemHeight; }

    // Where the page reads "now"; the system clock unless replaced (nullptr
    // brings it back).
    using CurrentTimeSource = QDateTime (*)();
    static void setCurrentTimeSource(CurrentTimeSource source);

public slots:
    void onFirstPaintEvent();
    void onYearSliderValueChange(int value);
    void onMonthSliderValueChange(int value);
    void onDaySliderValueChange(int value);
    void onHourSliderValueChange(int value);
    void onMinuteSliderValueChange(int value);
    void addInitScrollAnimation(QScrollBar *pScrollBar, int endValue);
    void on_btnOk_clicked();
    void onAutoScrollFinished(QAbstractScrollArea *widget);
    void on_chk12HourClock_clicked(bool checked);
    void on_chkSyncNetworkTime_clicked(bool checked);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int daysOfMonth() const;
    int selectedValue(QListView *view, const DateTimeModel &model) const;
    void setWheelList(QListView *view, DateTimeModel &model, const QStringList &list);
    void growWheel(int value, DateTimeModel &model, int (*next)(int, int));
    static void refreshStatusBarClock();

    bool m_isLeapYear = false;
    bool m_isBigMonth = false;
    bool m_isFebruary = false;
    int m_itemWidth = -1;
    int m_itemHeight = -1;
    QBasicTimer m_clockTimer;
    FlickCharm *m_flickCharm = nullptr;
    DateTimeModel m_yearModel;
    DateTimeModel m_monthModel;
    DateTimeModel m_dayModel;
    DateTimeModel m_hourModel;
    DateTimeModel m_minuteModel;
    Ui_SetDateTimePanel *ui = nullptr;
    QParallelAnimationGroup *m_animationGroup = nullptr;

    Q_DISABLE_COPY(SetDateTimePanel)
};
