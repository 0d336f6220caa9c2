/*
 * Counts its locks on a borrowed QMutex so that surplus unLock() calls leave it alone.
 */
#include "SmartMutex.h"

#include <QMutex>

SmartMutex::SmartMutex() = default;

SmartMutex::~SmartMutex()
{
    unLock();
}

void SmartMutex::setMutex(QMutex *mutex)
{
    m_count = 0;
    m_mutex = mutex;
    lock();
}

void SmartMutex::lock()
{
    // Surplus unLock() calls leave the count negative.
    if (m_count < 0)
        m_count = 0;
    if (!m_mutex)
        return;
    ++m_count;
    m_mutex->lock();
}

void SmartMutex::unLock()
{
    if (!m_mutex)
        return;
    --m_count;
    if (m_count >= 0)
        m_mutex->unlock();
}
