/*
 * Declares the pthread wrapper whose subclasses supply run() and end it by polling isStopped(),
 * since stopping only sets a flag.
 */
#pragma once

#include <atomic>
#include <mutex>

#include <pthread.h>

// Base of every channel thread: start with an exit callback, stop and join.
class Thread
{
public:
    typedef void (*ExitCallback)();

    Thread();
    virtual ~Thread();

    bool start(ExitCallback exitCallback = nullptr);
    virtual void stop();
    virtual void stopWithoutJoin();
    bool isStopped() const { return m_stop.load(); }
    bool isRunning() const;

protected:
    virtual void run() = 0;

private:
    static void *entry(void *self);

    std::atomic<ExitCallback> m_exitCallback{nullptr};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    pthread_t m_thread{};
    // Guarded by m_lock together with m_thread; true means a join or detach is still due, even
    // after run() has returned.
    bool m_hasThread = false;

    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;
};
