/*
 * Test doubles for the two objects that a connection gets from its host: a transport that moves
 * bytes over a socket, and callbacks that turn each call into a line of text. The connection's
 * reader thread and the test thread use them at the same time, so the records are guarded by
 * mutexes and handed out as copies, and the read counter is atomic.
 */
#pragma once

#include "IReceiveWifiMessageCallbacks.h"
#include "IRfcommTransport.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <functional>

#include <sys/socket.h>

// The host's side of the stream: one end of a socket pair. Every write call
// is also recorded whole, so that a test sees how frames were handed over.
class SocketTransport final : public IRfcommTransport
{
public:
    // The descriptor is borrowed: whoever opened it closes it, and not before the reader has
    // ended.
    explicit SocketTransport(int fd) : m_fd(fd) {}

    // Records before sending, so once the peer has the bytes the call is sure to be in writes(); a
    // failed send is recorded too. Returns the full length or -1, never a partial count.
    int32_t write(const uint8_t *data, int32_t length) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_writes << QByteArray(reinterpret_cast<const char *>(data), length);
        }
        int32_t done = 0;
        while (done < length) {
            // MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE would end the test
            // process.
            const ssize_t n = ::send(m_fd, data + done, size_t(length - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            done += int32_t(n);
        }
        return done;
    }

    // Blocks until the whole length is there. A smaller result means that the stream ended or
    // failed: 3 if it closes after 3 of 4 header bytes, 0 if it closes before the first, -1 for an
    // error with nothing read.
    int32_t read(uint8_t *buffer, int32_t length) override
    {
        // Counted before blocking, so a test can wait for the reader to have entered its read.
        ++m_reads;
        int32_t done = 0;
        while (done < length) {
            const ssize_t n = ::recv(m_fd, buffer + done, size_t(length - done), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return done ? done : -1;
            if (n == 0)
                return done;
            done += int32_t(n);
        }
        return done;
    }

    QList<QByteArray> writes() const
    {
        QMutexLocker locker(&m_mutex);
        return m_writes;
    }

    // How often read() was entered.
    int reads() const { return m_reads; }

private:
    int m_fd;
    std::atomic<int> m_reads{0};
    mutable QMutex m_mutex;
    QList<QByteArray> m_writes;
};

// Records every callback as one line: "version|major|minor|serial|status|channel",
// "start|address|port", "info", "connect|status".
class RecordingCallbacks final : public IReceiveWifiMessageCallbacks
{
public:
    void onVersionResponse(int32_t majorVersion, int32_t minorVersion, std::string &deviceSerial,
                           int32_t versionStatus, int32_t selectedWifiChannelType) override
    {
        record(QStringLiteral("version|%1|%2|%3|%4|%5")
                   .arg(majorVersion)
                   .arg(minorVersion)
                   .arg(QString::fromStdString(deviceSerial))
                   .arg(versionStatus)
                   .arg(selectedWifiChannelType));
    }

    void onStartResponse(std::string &ipAddress, int32_t port) override
    {
        record(QStringLiteral("start|%1|%2").arg(QString::fromStdString(ipAddress)).arg(port));
    }

    void onRequestWifiInfo() override
    {
        record(QStringLiteral("info"));
        // Runs on the calling thread after record() has released the mutex, so the hook may itself
        // call calls().
        if (onInfoRequest)
            onInfoRequest();
    }

    void onConnectStatus(int32_t connectStatus) override
    {
        record(QStringLiteral("connect|%1").arg(connectStatus));
    }

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    // Not guarded by the mutex, so it has to be set before the connection starts.
    std::function<void()> onInfoRequest;

private:
    void record(const QString &call)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << call;
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
};
