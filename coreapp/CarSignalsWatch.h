#pragma once

#include <QObject>

// Watches the car-signal lines (GPIO) and turns them into app-state bits.
class CarSignalsWatch : public QObject
{
    Q_OBJECT

public:
    explicit CarSignalsWatch(QObject *parent = nullptr);
    ~CarSignalsWatch() override;

    void startWatchSignals();
    bool isWatching() const { return m_watching; }

private:
    bool m_watching = false;

    Q_DISABLE_COPY(CarSignalsWatch)
};
