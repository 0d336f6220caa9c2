#include "TiedProcess.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

TiedProcess::TiedProcess(QObject *parent)
    : QProcess(parent)
    , m_starter(getpid())
{
}

// Runs in the child between fork and exec.
void TiedProcess::setupChildProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The starter died before the line above: nobody would end the program.
    if (getppid() != m_starter)
        _exit(127);
}
