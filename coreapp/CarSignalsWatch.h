#pragma once

#include "GPIOOperater.h"
#include "ZovThread.h"

#include <QMap>
#include <QObject>

class QTimer;

// Watches the car-signal lines wired to the SoC, both active low, and turns
// their changes into app-state bits: GPIO 30 (edges, 300 ms settling) into
// 0x10, GPIO 31 (sampled ~10 times a second, reported per ten samples) into
// 0x08, headlights on. A thread of its own waits and reads; every decision
// runs on the GUI thread.
class CarSignalsWatch : public QObject
{
    Q_OBJECT

public:
    // How the watch thread gets a pin's value file and which epoll events
    // mean an edge: the sysfs file and EPOLLPRI on the unit. Tests use pipes.
    struct EdgeSource {
        int (*open)(unsigned pin);
        unsigned events;
    };
    static void setEdgeSource(const EdgeSource &source);

    explicit CarSignalsWatch(QObject *parent = nullptr);
    ~CarSignalsWatch() override;

    void startWatchSignals();
    bool isWatching() const { return m_watchThread.isRunning(); }
    void gpioValueChange(GPIOOperater *gpio, quint8 value);

signals:
    void epollWatchValueChange(int fd, quint8 value);

public slots:
    void onEpollWatchValueChange(int fd, quint8 value);
    void onWatchGPIOThreadProc();
    void onReadIRQTimer();

private:
    GPIOOperater m_gpio30;
    GPIOOperater m_gpio31;
    ZovThread m_watchThread;
    QMap<GPIOOperater *, QTimer *> m_pinTimers;
    QMap<int, GPIOOperater *> m_watchedFds;
    int m_sampleCount = 0;
    int m_lowCount = 0;
    int m_polledFd = -1;

    Q_DISABLE_COPY(CarSignalsWatch)
};
