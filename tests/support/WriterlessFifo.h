#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO that no one writes to, at a name where the code under test looks
// for a file. An open for reading of such a FIFO waits for a writer for
// ever; should the code under test wait so, a guard thread opens the FIFO
// for writing once limitMs have passed without the test ending, so that the
// open returns and the test fails (rescued()) instead of hanging. Made
// ForWriting, no one reads it either, and the guard frees an open for
// writing by opening the FIFO for reading. The FIFO is removed with the
// object.
class WriterlessFifo
{
public:
    enum Awaited { ForReading, ForWriting };

    explicit WriterlessFifo(const QString &path, int limitMs = 10000, Awaited awaited = ForReading)
        : m_path(QFile::encodeName(path))
    {
        ::unlink(m_path.constData());
        if (::mkfifo(m_path.constData(), 0600) != 0)
            return;
        m_valid = true;
        m_guard = std::thread([this, limitMs, awaited] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_cond.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_done; })) {
                if (awaited == ForWriting) {
                    // Any writer waiting in its open goes on.
                    if (m_readEnd < 0)
                        m_readEnd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    m_rescued = true;
                    continue;
                }
                // Succeeds only while a reader waits in its open.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_rescued = true;
                    ::close(fd);
                }
            }
        });
    }
    ~WriterlessFifo()
    {
        if (m_guard.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_done = true;
            }
            m_cond.notify_all();
            m_guard.join();
        }
        if (m_readEnd >= 0)
            ::close(m_readEnd);
        ::unlink(m_path.constData());
    }
    WriterlessFifo(const WriterlessFifo &) = delete;
    WriterlessFifo &operator=(const WriterlessFifo &) = delete;

    bool isValid() const { return m_valid; }
    // True when an open had waited until the guard freed it.
    bool rescued() const { return m_rescued; }

private:
    const QByteArray m_path;
    bool m_valid = false;
    std::atomic<bool> m_rescued{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_done = false;
    int m_readEnd = -1;
    std::thread m_guard;
};
