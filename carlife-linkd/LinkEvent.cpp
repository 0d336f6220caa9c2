/*
 * Builds wait events from a flag, a mutex and a condition variable, and keeps a table of
 * process-wide ones. The flag holds the signal, so a set that comes before the wait is not lost.
 */
#include "LinkEvent.h"

#include <atomic>
#include <chrono>

LinkEvent *eventCreate(bool manualReset, bool initiallySignalled)
{
    LinkEvent *event = new LinkEvent;
    event->manualReset = manualReset;
    event->signalled = initiallySignalled;
    return event;
}

void eventDestroy(LinkEvent *event)
{
    delete event;
}

int eventWait(LinkEvent *event, int milliseconds)
{
    if (!event)
        return -1;
    std::unique_lock<std::mutex> guard(event->lock);
    // A fixed deadline on the steady clock: spurious wake-ups do not lengthen the wait, and
    // changes of the system time do not affect it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!event->cond.wait_until(guard, deadline, [event] { return event->signalled; }))
        return 1;
    // Cleared under the same lock, so only one waiter takes the signal.
    if (!event->manualReset)
        event->signalled = false;
    return 0;
}

void eventSet(LinkEvent *event)
{
    if (!event)
        return;
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = true;
    if (event->manualReset)
        event->cond.notify_all();
    else
        event->cond.notify_one();
}

void eventReset(LinkEvent *event)
{
    if (!event)
        return;
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = false;
}

static std::atomic<LinkEvent *> g_linkEvents[LinkEventCount];

void createLinkEvents()
{
    for (auto &slot : g_linkEvents) {
        if (!slot.load()) {
            LinkEvent *event = eventCreate(true, false);
            LinkEvent *expected = nullptr;
            // If another thread filled the slot first, its event stays and this one is dropped.
            if (!slot.compare_exchange_strong(expected, event))
                eventDestroy(event);
        }
    }
}

LinkEvent *linkEvent(LinkEventId id)
{
    return g_linkEvents[id].load();
}
