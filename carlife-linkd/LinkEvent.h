#pragma once

#include <condition_variable>
#include <mutex>

// A wait event: manual reset (stays signalled until reset) or auto reset
// (one waiter takes the signal).
struct LinkEvent {
    bool signalled = false;
    bool manualReset = true;
    std::mutex lock;
    std::condition_variable cond;
};

LinkEvent *eventCreate(bool manualReset, bool initiallySignalled);
void eventDestroy(LinkEvent *event);
// 0 signalled, 1 time-out, -1 error (no event).
int eventWait(LinkEvent *event, int milliseconds);
void eventSet(LinkEvent *event);
void eventReset(LinkEvent *event);

// The five process-wide events of a session, created once by the session
// controller (manual reset, not signalled); null before.
enum LinkEventId { DecoderIdleEvent, RestartGateEvent, VideoInitDoneEvent, SpareEvent1, SpareEvent2, LinkEventCount };
void createLinkEvents();
LinkEvent *linkEvent(LinkEventId id);
