/*
 * Runs a subclass's run() on one POSIX thread, which gets the object's own address, so the object
 * must outlive the thread.
 */
#include "Thread.h"

Thread::Thread() = default;

Thread::~Thread() = default;

bool Thread::start()
{
    // A second start is refused until join() has cleared the flag, even if run() has already
    // returned.
    if (m_started)
        return false;
    m_started = pthread_create(&m_thread, nullptr, &Thread::entry, this) == 0;
    return m_started;
}

void Thread::join()
{
    if (!m_started)
        return;
    pthread_join(m_thread, nullptr);
    m_started = false;
}

void *Thread::entry(void *self)
{
    static_cast<Thread *>(self)->run();
    return nullptr;
}
