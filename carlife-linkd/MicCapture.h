#pragma once

#include "Thread.h"

#include <atomic>

// The microphone thread of a link. Capture is not here yet: the thread idles
// while paused and sends nothing; it ends when stopped.
class MicCapture : public Thread
{
public:
    static MicCapture *instance();   // created on first use
    static MicCapture *current();    // null when none exists
    ~MicCapture() override;

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

protected:
    void run() override;

private:
    MicCapture();

    std::atomic<bool> m_paused{true};
};
