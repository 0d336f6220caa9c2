/*
 * Runs a subclass's run() on a pthread and settles who joins or detaches it. The handle and
 * m_hasThread change under m_lock, and whichever stop call clears the flag takes on the join or
 * detach, so it happens once per thread.
 */
#include "Thread.h"

#include <QDebug>

Thread::Thread()
{
    qDebug("=== carlife thread constructor\r");
}

Thread::~Thread()
{
    qDebug("=== carlife thread destructor\r");
}

bool Thread::start(ExitCallback exitCallback)
{
    m_stop = false;
    m_exitCallback = exitCallback;
    std::lock_guard<std::mutex> guard(m_lock);
    // While a thread is still held, no second one is created and the call reports success.
    if (m_hasThread)
        return true;
    if (pthread_create(&m_thread, nullptr, &Thread::entry, this) != 0) {
        m_hasThread = false;
        qDebug("=== carlife thread failed\r");
        return false;
    }
    m_hasThread = true;
    return true;
}

void Thread::stop()
{
    m_stop = true;
    pthread_t thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_hasThread)
            return;
        thread = m_thread;
        m_hasThread = false;
    }
    // The lock is released by now, so isRunning() does not block during the join, and a second
    // stop() returns early instead of joining again.
    if (pthread_equal(thread, pthread_self())) {
        // A thread cannot wait for itself; let it end on its own.
        qWarning("=== carlife thread stopped from itself\r");
        pthread_detach(thread);
        return;
    }
    qDebug("++ join thread ++\r");
    pthread_join(thread, nullptr);
    qDebug("-- join thread --\r");
}

void Thread::stopWithoutJoin()
{
    m_stop = true;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_hasThread)
        pthread_detach(m_thread);
    m_hasThread = false;
}

bool Thread::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hasThread;
}

void *Thread::entry(void *self)
{
    Thread *thread = static_cast<Thread *>(self);
    thread->run();
    if (ExitCallback callback = thread->m_exitCallback.load())
        callback();
    return nullptr;
}
