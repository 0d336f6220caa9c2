#include "ZovShareLock.h"

#include <QDebug>

#include <cerrno>

ZovShareLock::ZovShareLock(const char *name)
{
    pthread_mutexattr_init(&m_attr);
    m_segment.setKey(QString::fromUtf8(name));
    if (m_segment.create(int(sizeof(pthread_mutex_t)), QSharedMemory::ReadWrite))
        m_created = true;
    else if (!m_segment.attach(QSharedMemory::ReadWrite))
        return;

    m_mutex = static_cast<pthread_mutex_t *>(m_segment.data());
    // Only the creator initialises the mutex: another process may hold it.
    if (m_created) {
        pthread_mutexattr_setpshared(&m_attr, PTHREAD_PROCESS_SHARED);
        // Robust: a holder that dies does not leave the lock taken for ever.
        pthread_mutexattr_setrobust(&m_attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(m_mutex, &m_attr);
    }
}

ZovShareLock::~ZovShareLock()
{
    if (m_mutex) {
        if (m_count > 0)
            pthread_mutex_unlock(m_mutex);
        // Not destroyed: the effect process may still be attached, and a
        // restarted main program attaches to this mutex as it is.
        m_mutex = nullptr;
        m_segment.detach();
    }
    pthread_mutexattr_destroy(&m_attr);
}

void ZovShareLock::lock()
{
    if (!m_mutex)
        return;
    if (m_count++ > 0)
        return;
    const int rc = pthread_mutex_lock(m_mutex);
    if (rc == EOWNERDEAD) {
        qWarning() << "ZovShareLock: previous holder died, taking the lock over";
        pthread_mutex_consistent(m_mutex);
    }
}

void ZovShareLock::unlock()
{
    if (!m_mutex || m_count == 0)
        return;   // never below 0: a stray unlock must not disable the lock
    if (--m_count == 0)
        pthread_mutex_unlock(m_mutex);
}
