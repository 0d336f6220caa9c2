#pragma once

#include "ZovMainWindow.h"

#include <QList>
#include <QTimer>

#include <memory>

class GPIOOperater;
class QPainter;

// Sub-app 773 of the electric vehicle: the trip summary the box sends
// (score, average consumption, the consumption of the last 20 samples,
// distance, hard brakings and accelerations), painted without a form.
// While shown it holds touch and key input away from every other window
// and GPIO 34 is 0. The Back key, the box's power-on frame and a time-out
// close it. One instance, created by the first showWindow() and kept.
class DrivingScoreWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum { AppId = 773, GraphSamples = 20 };

    // Applies data of 8 bytes or more (else the last values stay) and shows
    // the window, creating it on the first call.
    static void showWindow(const char *data = nullptr, int len = 0);
    // Closes the window when there is one.
    static void hideWindow();
    static DrivingScoreWindow *instance() { return s_instance; }
    // How long the window stays up by itself (30 s unless set).
    static void setAutoCloseTimeout(int ms);
    static int autoCloseTimeout();

    ~DrivingScoreWindow() override;

    void setDrivingScoreDatas(const char *data, int len);
    float getAVGPowerConsumption() const;

    quint8 score() const { return m_score; }
    quint8 hardAccelerations() const { return m_hardAccelerations; }
    quint8 hardBrakings() const { return m_hardBrakings; }
    quint16 tripDistance() const { return m_tripDistance; }
    quint16 avgConsumption() const { return m_avgConsumption; }
    QList<float> samples() const { return m_samples; }
    bool autoCloseActive() const { return m_autoClose.isActive(); }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void setRealVisible(bool visible) override;

public slots:
    void onAutoCloseTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DrivingScoreWindow();
    void drawDrivingScore(QPainter &painter);
    void drawDrivingGraph(QPainter &painter);
    void setGpio34(unsigned value);

    static DrivingScoreWindow *s_instance;
    static int s_autoCloseMs;
    quint8 m_score = 0;
    quint8 m_hardAccelerations = 0;
    quint8 m_hardBrakings = 0;
    quint16 m_tripDistance = 0;
    quint16 m_avgConsumption = 0;
    QList<float> m_samples;
    bool m_filtering = false;
    QTimer m_autoClose;
    std::unique_ptr<GPIOOperater> m_gpio34;

    Q_DISABLE_COPY(DrivingScoreWindow)
};
