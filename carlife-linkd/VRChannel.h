#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's voice-recognition stream. Playback is not here
// yet: the data is received and dropped; the pause flag is kept for it.
class VRChannel : public Thread
{
public:
    static VRChannel *instance();   // created on first use
    static VRChannel *current();    // null when none exists
    ~VRChannel() override;

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

protected:
    void run() override;

private:
    VRChannel();

    static void onInit(CommonUtilH::AudioInitParameter *param);
    static void onData(uint8_t *data, uint32_t length);
    static void onStop();

    std::atomic<bool> m_paused{false};
};
