#pragma once

#include <QObject>

class QSocketNotifier;

// SIGHUP and SIGINT end the main program through its event loop, so that what
// it holds system-wide (the window effect's shared memory and locks) is given
// back on the way out. A SIGHUP ignored from the start (nohup) stays ignored.
// SIGTERM stays with the crash handler.
class SignalStop : public QObject
{
    Q_OBJECT

public:
    explicit SignalStop(QObject *parent = nullptr);
    ~SignalStop() override;

    // A stop signal was taken in before the event loop ran.
    bool stopRequested() const { return m_stopRequested; }

private:
    static void onSignal(int sig);
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_stopRequested = false;
};
