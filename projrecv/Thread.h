#pragma once

#include <pthread.h>

// A POSIX thread that runs the virtual run(). The subclass joins it before
// it is destroyed.
class Thread
{
public:
    Thread();
    virtual ~Thread();

    // Creates the thread with default attributes; false when it could not be.
    bool start();
    // Waits until run() has returned; returns at once when no thread runs.
    void join();

protected:
    virtual void run() = 0;

private:
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    static void *entry(void *self);

    pthread_t m_thread;
    bool m_started = false;
};
