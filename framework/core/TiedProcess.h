#pragma once

#include <QProcess>

#include <sys/types.h>

// A child program that does not outlive its starter: when the thread that
// started it ends, the kernel sends the program SIGTERM. So it also goes when
// this process is killed outright (SIGKILL from a watchdog or the out-of-
// memory killer), which no handler of ours sees. The kernel ties the program
// to the starting thread, not to the process: start it from a thread that
// lives as long as the program means to (the GUI thread).
class TiedProcess : public QProcess
{
    Q_OBJECT

public:
    explicit TiedProcess(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    const pid_t m_starter;

    Q_DISABLE_COPY(TiedProcess)
};
