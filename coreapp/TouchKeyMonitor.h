#pragma once

#include "CtrlKeyPair.h"
#include "SimulateCtrlKey.h"

#include <QList>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// Reads a touch input device beside the window system. With a tslib-driven
// screen it watches for what should start the touch calibration (a touch
// held still 10 s on the launcher, or a first touch without a usable
// calibration file); with a multi-touch screen it turns touches at learned
// positions into keys (the virtual keys of "VirKey.config").
class TouchKeyMonitor : public QObject
{
    Q_OBJECT

public:
    explicit TouchKeyMonitor(QObject *parent = nullptr);
    ~TouchKeyMonitor() override;

    void startMonitor();
    bool isMonitoring() const { return m_device >= 0; }
    bool isTslibMode() const { return m_tslibMode; }
    bool isCalibrationPending() const { return m_calibrationTimer.isActive(); }
    QList<CtrlKeyPair> virtualKeys() const { return m_virtualKeys; }

    // Tests: the still-touch delay (10 s on the unit).
    static void setCalibrationDelay(int milliseconds);

public slots:
    void onReloadConfig();
    void onTouchActive(int fd);
    void onTouchCalibrateTimeout();

private:
    int m_device = -1;
    unsigned m_calibrationAction = 0;
    bool m_tslibMode = false;
    QTimer m_calibrationTimer;
    SimulateCtrlKey m_key;
    QSocketNotifier *m_notifier = nullptr;
    QList<CtrlKeyPair> m_virtualKeys;

    Q_DISABLE_COPY(TouchKeyMonitor)
};
