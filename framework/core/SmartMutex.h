#pragma once

class QMutex;

// Scope guard of a QMutex: setMutex() locks, the destructor unlocks once.
class SmartMutex
{
public:
    SmartMutex();
    ~SmartMutex();

    void setMutex(QMutex *mutex);
    void lock();
    void unLock();

private:
    int m_count = 0;
    QMutex *m_mutex = nullptr;

    SmartMutex(const SmartMutex &) = delete;
    SmartMutex &operator=(const SmartMutex &) = delete;
};
