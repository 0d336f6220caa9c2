/*
 * Turns SIGINT and SIGHUP into a normal quit: the handler writes the signal number to one end of a
 * socket pair, and a notifier on the other end lets the event loop read it and call quit(), which
 * a handler must not do itself.
 */
#include "SignalStop.h"

#include "ZovHubLogging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_fds[2] = { -1, -1 };   // written by the handler, read by the event loop
}

SignalStop::SignalStop(QObject *parent)
    : QObject(parent)
{
    if (s_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0) {
        qCWarning(lcZovHub) << "no signal stop:" << strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalStop::onReadable);

    struct sigaction action = {};
    action.sa_handler = &SignalStop::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction old = {};
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalStop::~SignalStop()
{
    signal(SIGINT, SIG_DFL);
    struct sigaction old = {};
    // Reset only while the handler is still this one, so an ignored SIGHUP stays ignored.
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == &SignalStop::onSignal)
        signal(SIGHUP, SIG_DFL);
}

void SignalStop::onSignal(int sig)
{
    // write() may change errno under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    ssize_t rc = ::write(s_fds[0], &byte, 1);
    (void)rc;
    errno = saved;
}

void SignalStop::onReadable()
{
    unsigned char byte = 0;
    // The socket is non-blocking, so read() gives -1 once drained and the loop ends.
    while (::read(s_fds[1], &byte, 1) == 1) {
        qCInfo(lcZovHub) << "ZovHub stops on signal" << int(byte);
        m_stopRequested = true;
        QCoreApplication::quit();
    }
}
