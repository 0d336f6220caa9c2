#pragma once

#include <QDateTime>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <QTimer>

class Ui_StatusBar;

// The strip across the top of the screen: home button, the title and
// sub-title of the window in front, outside temperature, volume button,
// state icons, clock and back button. The window manager owns the one bar
// and feeds it.
class StatusBar : public QFrame
{
    Q_OBJECT

public:
    enum StatusBarItem {
        StatusBarItemNone = 0,
    };
    Q_ENUM(StatusBarItem)

    explicit StatusBar(QWidget *parent = nullptr);
    ~StatusBar() override;

    void setTitle(const QString &title);
    void setSubTitle(const QString &subTitle);
    void setTemperature(int temperature);
    void setTimeVisible(bool visible);
    bool isTimeVisible() const;
    void updateTime();
    void setVisible(bool visible) override;
    void setHomeBackButtonVisible(bool visible);
    void setButtonFocusPolicy(Qt::FocusPolicy policy);
    QMargins getLayoutMargins() const;
    void setLayoutMargins(QMargins &margins);
    void setObjSize(const QMargins &barMargins, const QMargins &contentsMargins,
                    int contentsSpacing, int iconWidth, int iconHeight,
                    int homeBackWidth, int homeBackHeight, int volumeWidth, int volumeHeight);
    void updateAppStates(unsigned long states);
    void retranslateUi();

    // Where the clock reads the time; the system clock unless replaced
    // (nullptr brings it back).
    using CurrentTimeSource = QDateTime (*)();
    static void setCurrentTimeSource(CurrentTimeSource source);
    // How often a shown clock is refreshed (5 s); applies from the next
    // time the clock is switched on.
    static void setClockRefreshInterval(int milliseconds);

signals:
    void statusBarClickItem(StatusBar::StatusBarItem item);

public slots:
    void onItemClick();
    void on_btnHome_clicked();
    void on_btnBack_clicked();
    void onUpdateTime();
    void onDiskStatusChange(int device, int status);
    void on_btnVolume_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadSkin();
    void applySettings();

    QTimer m_clockTimer;   // child of the bar
    Ui_StatusBar *m_ui = nullptr;
    bool m_sizesGiven = false;

    Q_DISABLE_COPY(StatusBar)
};
