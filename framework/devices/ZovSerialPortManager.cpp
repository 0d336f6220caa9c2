/*
 * Runs a single background thread that waits on serial descriptors and passes their input to the
 * registered adapters. instance() creates the epoll set and the control socket pair, then starts
 * the thread. Adding or removing a port updates the atomic table m_ports in the calling thread,
 * then sends a command through the pair and waits until the reader has changed the epoll set.
 * processIOEvents() serves both commands and port input, so the two never overlap. Socket end 0
 * belongs to the callers, end 1 to the reader.
 */
#include "ZovSerialPortManager.h"
#include "ProtocolUtils.h"
#include "ZovFdIo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>

#include <errno.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

ZovSerialPortManager *gSerialPortManager = nullptr;

namespace {

enum ControlCommand : char { CMD_STOP = 0, CMD_ADD = 1, CMD_REMOVE = 2 };

// The application object is going away: the reader ends with it, so that no
// adapter is called and nothing is logged from that thread during the
// program's teardown (plugins unloaded, loggers closed).
void stopReaderWithApplication()
{
    // Uses the pointer and not instance(), which would create a manager and a thread during
    // teardown if none existed.
    if (gSerialPortManager)
        gSerialPortManager->stop();
}

} // namespace

ZovSerialPortManager::ZovSerialPortManager()
{
    // Before C++20 a default-constructed atomic holds no defined value, so each slot is cleared
    // explicitly.
    for (auto &port : m_ports)
        port.store(nullptr);
}

ZovSerialPortManager::~ZovSerialPortManager()
{
    // The reader must be joined before the epoll descriptor it waits on is closed.
    stop();
    cleanupEpollEvents();
}

ZovSerialPortManager *ZovSerialPortManager::instance()
{
    // The static initialiser runs once even when several threads arrive together. The global
    // pointer is set before the thread starts.
    static ZovSerialPortManager *manager = [] {
        auto *created = new ZovSerialPortManager;
        gSerialPortManager = created;
        created->setupEpollEvents();
        created->start();
        return created;
    }();
    return manager;
}

void ZovSerialPortManager::setupEpollEvents()
{
    // Makes repeated calls harmless: instance() calls this first and start() calls it again.
    if (m_epollFd != -1)
        return;
    m_epollFd = epoll_create(MAX_FD_COUNT);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_controlSockets) != 0) {
        const int err = errno;
        qWarning("Error, socketpair create failed, errno(%d): %s\n", err, strerror(err));
        // With both ends at -1, addSerialPort() and removeSerialPort() return early.
        m_controlSockets[0] = m_controlSockets[1] = -1;
        return;
    }
    if (addIOMonitor(m_controlSockets[1]) != 0) {
        const int err = errno;
        qWarning("Error, add socketpair to epoll failed, errno(%d): %s\n", err, strerror(err));
    }
}

void ZovSerialPortManager::cleanupEpollEvents()
{
    if (m_epollFd == -1)
        return;
    for (auto &port : m_ports)
        port.store(nullptr);
    ::close(m_epollFd);
    m_epollFd = -1;
}

void ZovSerialPortManager::start()
{
    // Must be set before the thread exists, because its loop tests the flag first and would
    // otherwise end at once.
    m_running = true;
    setupEpollEvents();
    drainControlSocket();
    if (pthread_create(&m_thread, nullptr, &ZovSerialPortManager::serialPortProcessProc, this) != 0) {
        qWarning("ZovSerialPortManager::start failed!\n");
        return;
    }
    m_threadCreated = true;
    qAddPostRoutine(&stopReaderWithApplication);
}

// A reader that left its loop on the flag, or on an epoll error, leaves a
// stop byte behind: the next reader must not take it for its own.
void ZovSerialPortManager::drainControlSocket()
{
    if (m_controlSockets[1] == -1)
        return;
    char stale[64];
    while (::recv(m_controlSockets[1], stale, sizeof(stale), MSG_DONTWAIT) > 0) {
    }
}

void ZovSerialPortManager::stop()
{
    // The flag is cleared before the stop byte is sent. In the other order the reader could leave
    // its loop with the flag still set and mark itself as gone for good. The byte is needed as
    // well, since epoll_wait() has no timeout.
    m_running = false;
    if (!m_threadCreated)
        return;
    const char command = CMD_STOP;
    ZovWriteFull(m_controlSockets[0], &command, 1);
    pthread_join(m_thread, nullptr);
    m_threadCreated = false;
}

int ZovSerialPortManager::addIOMonitor(int fd)
{
    struct epoll_event event;
    memset(&event, 0, sizeof(event));
    // Without EPOLLET the monitoring is level-triggered: a descriptor with unread bytes is
    // reported again on the next wait.
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
}

int ZovSerialPortManager::removeIOMonitor(int fd)
{
    struct epoll_event event;
    memset(&event, 0, sizeof(event));
    return epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, &event);
}

// Blocks until the reader answers, so it must not be called from the reader thread, for instance
// inside an adapter's onReadDeviceDatas(). True means the command was answered, not that
// epoll_ctl() succeeded; the reader logs that failure itself.
bool ZovSerialPortManager::sendCommand(char command, int fd)
{
    char message[1 + sizeof(int)];
    message[0] = command;
    memcpy(message + 1, &fd, sizeof(int));
    if (!ZovWriteFull(m_controlSockets[0], message, sizeof(message)))
        return false;
    char answer = 0;
    return ZovReadFull(m_controlSockets[0], &answer, 1);
}

void ZovSerialPortManager::addSerialPort(int fd, ProtocolUtils *adapter)
{
    if (m_epollFd == -1 || fd < 0 || !adapter || m_controlSockets[0] == -1) {
        qWarning("%s invalid param\n", "addSerialPort");
        return;
    }
    // The descriptor is the index into m_ports, so only 0 to 1023 fit.
    if (fd >= MAX_FD_COUNT) {
        qWarning("%s fd index outof index, fd:%d max:%d!\n", "addSerialPort", fd, int(MAX_FD_COUNT));
        return;
    }
    if (m_ports[fd].load()) {
        qWarning("%s epoll_ctl add failed, fd:%d is already added!\n", "addSerialPort", fd);
        return;
    }
    // The table entry comes before the epoll registration, so the first input already finds its
    // adapter.
    m_ports[fd].store(adapter);
    adapter->setWriteFileDescription(fd);
    if (m_readerGone) {
        // Writes still go out; nothing reads the line.
        qWarning("%s fd:%d gets no input, the reader thread has ended\n", "addSerialPort", fd);
        addIOMonitor(fd);
        return;
    }
    if (!m_threadCreated)   // stopped with an application before: a new one reads again
        start();
    // No reader to ask, or it ended before it answered.
    if (!m_threadCreated || !sendCommand(CMD_ADD, fd))
        addIOMonitor(fd);
}

void ZovSerialPortManager::removeSerialPort(int fd)
{
    if (fd < 0 || fd >= MAX_FD_COUNT || !m_ports[fd].load() || m_controlSockets[0] == -1)
        return;
    // Cleared first, so that later events find no adapter. Once the reader has answered the
    // command, it is past any call into the old one. The descriptor should still be open here, as
    // epoll_ctl() refuses a closed one.
    m_ports[fd].store(nullptr);
    // No reader to ask (stopped with the application, or ended on an error):
    // nothing else touches the set.
    if (!m_threadCreated || m_readerGone || !sendCommand(CMD_REMOVE, fd))
        removeIOMonitor(fd);
}

ProtocolUtils *ZovSerialPortManager::serialPortAdapter(int fd) const
{
    if (fd < 0 || fd >= MAX_FD_COUNT)
        return nullptr;
    return m_ports[fd].load();
}

// Reader thread only: it changes the epoll set directly, where removeSerialPort() would wait for
// an answer from its own thread.
void ZovSerialPortManager::removePortInThread(int fd)
{
    m_ports[fd].store(nullptr);
    removeIOMonitor(fd);
}

void *ZovSerialPortManager::serialPortProcessProc(void *manager)
{
    auto *self = static_cast<ZovSerialPortManager *>(manager);
    qDebug("\nstart serialPortProcessProc\n");
    while (self->m_running) {
        if (self->processIOEvents() == -1)
            break;
    }
    if (self->m_running) {
        // Not asked to stop: no one answers commands any more. A caller
        // waiting for an answer reads end of file instead; its command bytes
        // still fit in the socket, so a write does not fail with EPIPE.
        self->m_readerGone = true;
        ::shutdown(self->m_controlSockets[1], SHUT_WR);
    }
    qDebug("\nend serialPortProcessProc\n");
    return nullptr;
}

int ZovSerialPortManager::processIOEvents()
{
    if (m_epollFd == -1)
        return 0;

    struct epoll_event events[MAX_FD_COUNT];
    // Waits without limit; only input, a control command or a signal ends it.
    const int count = epoll_wait(m_epollFd, events, MAX_FD_COUNT, -1);
    if (count < 0) {
        const int err = errno;
        if (err == EINTR || err == EAGAIN)
            return 0;
        qWarning() << "epoll wait error:" << err << " str:" << strerror(err);
        return -1;
    }

    char buffer[READ_BUFFER_SIZE];
    const int controlFd = m_controlSockets[1];
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == controlFd) {
            char command = 0;
            if (::read(controlFd, &command, 1) != 1)
                continue;
            // The same result as for an epoll error; serialPortProcessProc() tells them apart by
            // m_running.
            if (command == CMD_STOP)
                return -1;
            if (command != CMD_ADD && command != CMD_REMOVE)
                continue;
            int portFd = -1;
            char answer = 0;
            if (ZovReadFull(controlFd, &portFd, sizeof(portFd))) {
                // Tells that the command was read in full. A failed epoll_ctl() is logged below
                // and still answered with 1, and an incomplete command with 0, so the caller is
                // not left waiting.
                answer = 1;
                if (command == CMD_ADD) {
                    if (addIOMonitor(portFd) != 0) {
                        const int err = errno;
                        qWarning("%s addIOMonitor failed, errno:%d errstr:%s\n",
                                 "processIOEvents", err, strerror(err));
                    }
                } else if (removeIOMonitor(portFd) != 0) {
                    const int err = errno;
                    qWarning("%s removeIOMonitor failed, errno:%d errstr:%s\n",
                             "processIOEvents", err, strerror(err));
                }
            }
            ZovWriteFull(controlFd, &answer, 1);
            continue;
        }

        // Looked up anew for each event, because a port may have been removed after epoll_wait()
        // collected this batch.
        ProtocolUtils *adapter = (fd >= 0 && fd < MAX_FD_COUNT) ? m_ports[fd].load() : nullptr;
        if (!adapter) {
            qWarning("%s do not match io:%d from read list\n", "processIOEvents", fd);
            continue;
        }
        memset(buffer, 0, sizeof(buffer));
        // Takes at most 8192 bytes per event. If 10000 are waiting, the other 1808 come with a
        // later wait.
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            // The chunk borrows the read buffer: valid for this call only.
            adapter->onReadDeviceDatas(QByteArray::fromRawData(buffer, int(n)));
        } else if (n == 0) {
            qWarning("%s read fd:%d closed!\n", "processIOEvents", fd);
            // A descriptor at end of file stays readable, so leaving it in the set would wake the
            // loop endlessly.
            removePortInThread(fd);
        } else {
            const int err = errno;
            qWarning("%s read fd:%d error, errno:%d str:%s!\n", "processIOEvents", fd, err,
                     strerror(err));
            // These two errors are temporary and keep the port; any other takes it out of the set.
            if (err != EAGAIN && err != EINTR)
                removePortInThread(fd);
        }
    }
    return 0;
}
