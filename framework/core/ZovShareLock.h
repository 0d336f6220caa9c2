#pragma once

#include <QSharedMemory>

#include <pthread.h>

// A lock two processes share by name: a process-shared, robust POSIX mutex
// in a shared-memory segment whose key is the name. Locks of one object nest.
class Q_DECL_EXPORT ZovShareLock
{
public:
    explicit ZovShareLock(const char *name);
    ~ZovShareLock();

    void lock();
    void unlock();

    bool isValid() const { return m_mutex != nullptr; }
    int lockCount() const { return m_count; }

private:
    int m_count = 0;
    QSharedMemory m_segment;
    pthread_mutex_t *m_mutex = nullptr;
    pthread_mutexattr_t m_attr;
    bool m_created = false;

    Q_DISABLE_COPY(ZovShareLock)
};
