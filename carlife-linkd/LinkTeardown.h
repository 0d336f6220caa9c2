#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The one thread on which a lost link is torn down. A channel thread that
// ends cannot join and delete itself, so it hands the teardown over here.
class LinkTeardown
{
public:
    static LinkTeardown *instance();

    void post(std::function<void()> job);
    // Blocks until every job posted so far has run (tests, shutdown).
    void drain();

private:
    LinkTeardown();
    void loop();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;

    LinkTeardown(const LinkTeardown &) = delete;
    LinkTeardown &operator=(const LinkTeardown &) = delete;
};
