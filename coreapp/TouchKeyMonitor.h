#pragma once

#include <QObject>

// Reads the touch input devices beside the window system and turns touches
// in the learned areas into virtual keys.
class TouchKeyMonitor : public QObject
{
    Q_OBJECT

public:
    explicit TouchKeyMonitor(QObject *parent = nullptr);
    ~TouchKeyMonitor() override;

    void startMonitor();
    bool isMonitoring() const { return m_monitoring; }

public slots:
    void onReloadConfig();

private:
    bool m_monitoring = false;

    Q_DISABLE_COPY(TouchKeyMonitor)
};
