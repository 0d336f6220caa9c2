#pragma once

#include <pthread.h>

#include <atomic>

class ProtocolUtils;

// The one serial reader thread of the process. It sleeps in epoll on every
// registered serial descriptor and on the reader end of a control socket
// pair, reads what arrives and hands each chunk to the descriptor's adapter,
// which cuts frames in this thread and passes them on as queued signals.
//
// Control commands, written into the first end of the socket pair:
//   1 <int fd>  add fd to the epoll set        answer 1
//   2 <int fd>  take fd out of the epoll set   answer 1
//   0           end the thread                 no answer
// The thread ends with the application object (a post routine of it); a
// port added after that starts it again. A thread that ended on its own (an
// epoll error) is gone for good: ports are then added and removed without
// it, and their input is no longer read.
class ZovSerialPortManager
{
public:
    enum { MAX_FD_COUNT = 1024, READ_BUFFER_SIZE = 8192 };

    static ZovSerialPortManager *instance();

    void addSerialPort(int fd, ProtocolUtils *adapter);
    void removeSerialPort(int fd);
    // The adapter registered for fd, or null.
    ProtocolUtils *serialPortAdapter(int fd) const;

    void start();
    void stop();
    void setupEpollEvents();
    void cleanupEpollEvents();
    int addIOMonitor(int fd);
    int removeIOMonitor(int fd);
    int processIOEvents();
    static void *serialPortProcessProc(void *manager);

private:
    ZovSerialPortManager();
    ~ZovSerialPortManager();

    bool sendCommand(char command, int fd);
    void removePortInThread(int fd);
    void drainControlSocket();

    std::atomic<bool> m_running{ false };
    std::atomic<bool> m_readerGone{ false };   // ended without stop()
    int m_controlSockets[2] = { -1, -1 };
    int m_epollFd = -1;
    pthread_t m_thread;
    bool m_threadCreated = false;
    std::atomic<ProtocolUtils *> m_ports[MAX_FD_COUNT];

    ZovSerialPortManager(const ZovSerialPortManager &) = delete;
    ZovSerialPortManager &operator=(const ZovSerialPortManager &) = delete;
};

extern ZovSerialPortManager *gSerialPortManager;
