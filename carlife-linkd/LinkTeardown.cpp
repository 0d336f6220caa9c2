/*
 * Runs posted jobs one at a time, in posting order, on a detached thread that loops for ever.
 */
#include "LinkTeardown.h"

#include <thread>

LinkTeardown *LinkTeardown::instance()
{
    static LinkTeardown *teardown = new LinkTeardown;   // lives as long as the process
    return teardown;
}

LinkTeardown::LinkTeardown()
{
    std::thread(&LinkTeardown::loop, this).detach();
}

void LinkTeardown::post(std::function<void()> job)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
}

void LinkTeardown::drain()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // An empty queue is not enough, as a running job has already left it. A job must not call
    // this: it would wait for itself.
    m_idle.wait(guard, [this] { return m_jobs.empty() && !m_busy; });
}

void LinkTeardown::loop()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return !m_jobs.empty(); });
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        guard.unlock();
        // Run without the lock, so a job may itself post another.
        job();
        job = nullptr;
        guard.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
